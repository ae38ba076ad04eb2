// SPDX-License-Identifier: GPL-3.0-or-later
#include "guests/GuestReports.h"

#include "device/PrintDevice.h"
#include "guests/GuestRecords.h"
#include "print/FitLine.h"
#include "print/PrintSettings.h"
#include "print/ReportPage.h"
#include "print/SheetPage.h"
#include "store/Errors.h"
#include "store/Notify.h"
#include "text/FieldText.h"
#include "text/LineBreaks.h"
#include "toolkit/Busy.h"

#include <QStringList>
#include <algorithm>

namespace {

// ---- The guest info sheet ----------------------------------------------------

class GuestSheet {
  public:
    // The handles are taken from the store once, so the store's tables must stay open for as long
    // as the sheet exists. The family is printed from the Guest buffer while putMembers reads into
    // the separate Names buffer, so the family's fields are still there after the members have
    // been drawn.
    GuestSheet(GuestStore& store, SheetPage& page)
        : m_store(store), m_page(page), m_device(page.device()), m_table(store.guestTable()),
          m_record(store.guestRecord()), m_middle(page.middle()) {}

    // Draws the page; false when an engine failure stopped it early.
    bool draw();

  private:
    int lineY(int line) const { return m_page.y(line); }
    int textWidth(const QString& text) const { return m_page.textWidth(text); }
    QString fieldText(guest::Field field) const { return FieldText(m_table, m_record, field); }
    void putText(int x, int line, const QString& text) { m_page.text(x, line, text); }
    // A field's text from x to the right edge of its column, made smaller
    // (or at last cut) when it is wider.
    void putFitted(int x, int line, const QString& text, int right) {
        // The parameter is an edge, but TextOutFitted takes a width: a text from x 60 in a column
        // ending at 290 gets 230.
        TextOutFitted(m_device, x, lineY(line), text, right - x);
    }
    // The right edge of the left column: one space short of the middle.
    int leftColumnEnd() const { return m_middle - textWidth(QStringLiteral(" ")); }
    void putAddress(int indent);
    void putCentred(int line, const QString& text) { m_page.centred(line, text); }
    // Draws the members from line 7 on; the last line used (6 without members).
    int putMembers();

    GuestStore& m_store;
    SheetPage& m_page;
    PrintDevice& m_device;
    engine::TableHandle m_table;
    engine::RecordHandle m_record;
    int m_middle = 0;
};

// The result is a line, not a success flag, because draw() places the gift block by it. A member
// whose read fails has already raised the line, so its line counts as used.
int GuestSheet::putMembers() {
    const TableRecord& members = m_store.members();
    // Measured on the device, so the names' indent under their heading follows the font in use.
    const int indent = m_middle + textWidth(QStringLiteral("XXX"));
    int line = 6;
    ForEachMatch(members, {m_store.currentFamilyId()}, [&] {
        ++line;
        if (EngineFailed(engine::ReadRecord(members.record()))) {
            return false;
        }
        putFitted(indent, line, FieldText(members.table(), members.record(), names::Name),
                  m_page.width());
        return true;
    });
    return line;
}

// The address in its box of four lines beside "Address:", up to the middle.
// Lines that fit are laid out in the box as they stand; a line wider than
// the box is made smaller, or at last cut, rather than clipped mid-letter.
void GuestSheet::putAddress(int indent) {
    const QString address = fieldText(guest::Address);
    const PrintRect box{indent, lineY(5), m_middle, lineY(9)};
    const unsigned flags = PrintDevice::DrawLeft | PrintDevice::DrawExternalLeading;
    // Lines past the fourth are dropped before the width test, so an overlong fifth line cannot
    // send the address down the fitting path.
    const QStringList lines = SplitLines(address).mid(0, 4);
    const bool fits = std::all_of(lines.cbegin(), lines.cend(), [&](const QString& text) {
        return textWidth(text) <= box.width();
    });
    if (fits) {
        m_device.drawText(box, address, flags);
        return;
    }
    // Each line is fitted on its own: one long line is reduced while the short ones keep their
    // size.
    for (qsizetype k = 0; k < lines.size(); ++k) {
        putFitted(indent, 5 + static_cast<int>(k), lines.at(k), m_middle);
    }
}

bool GuestSheet::draw() {
    const int addressIndent = textWidth(QStringLiteral("Address: "));
    // "Store:" is measured for all three gift rows, so the values under "Gift:" and "Date:" start
    // at the same x.
    const int storeIndent = textWidth(QStringLiteral("Store: "));
    const int thanksIndent = textWidth(QStringLiteral("Thank-you note sent? "));

    putCentred(2, QStringLiteral("*** Guest Info Sheet ***"));
    putCentred(3, fieldText(guest::FamilyName));

    putText(0, 5, QStringLiteral("Address:"));
    putAddress(addressIndent);
    putText(0, 9, QStringLiteral("Phone:"));
    putText(addressIndent, 9, fieldText(guest::Phone));

    std::int16_t flags = 0;
    // The family's side, the thank-you notes and the invitations all depend on the flags, so a
    // failure ends the page here, after the address and phone.
    if (!GetShortOrZero(m_record, guest::Flags, flags)) {
        return false;
    }
    const auto has = [flags](std::uint16_t bit) { return (flags & bit) != 0; };
    // Groom is tested first, so a record with both bits prints as a guest of the groom; with
    // neither bit the line stays empty.
    if (has(guest::GuestOfGroom)) {
        putText(m_middle, 5, QStringLiteral("Guest of Groom"));
    } else if (has(guest::GuestOfBride)) {
        putText(m_middle, 5, QStringLiteral("Guest of Bride"));
    }
    putText(m_middle, 6, QStringLiteral("Family Members"));
    // Drawn on the same line as the heading, so the underscores underline it; the gift headings
    // are done the same way.
    putText(m_middle, 6, QStringLiteral("______________"));

    // The 9 keeps the block below the phone line. Without members putMembers gives 6, so 9 is used
    // and the block starts at 11; with five members the last name is on 11 and the block starts at
    // 13.
    const int gifts = std::max(putMembers(), 9) + 2;
    putText(0, gifts, QStringLiteral("Wedding Gift"));
    putText(0, gifts, QStringLiteral("____________"));
    putText(m_middle, gifts, QStringLiteral("Shower Gift"));
    putText(m_middle, gifts, QStringLiteral("___________"));
    const struct {
        const char* label;
        guest::Field wedding;
        guest::Field shower;
    } rows[] = {{"Gift:", guest::WeddingGift, guest::ShowerGift},
                {"Store:", guest::WeddingStore, guest::ShowerStore},
                {"Date:", guest::WeddingDate, guest::ShowerDate}};
    int line = gifts + 1;
    for (const auto& row : rows) {
        const QString label = QString::fromLatin1(row.label);
        putText(0, line, label);
        putFitted(storeIndent, line, fieldText(row.wedding), leftColumnEnd());
        putText(m_middle, line, label);
        putFitted(m_middle + storeIndent, line, fieldText(row.shower), m_page.width());
        ++line;
    }
    const QString thanks = QStringLiteral("Thank-you note sent?");
    const auto yesNo = [](bool yes) { return yes ? QStringLiteral("Yes") : QStringLiteral("No"); };
    putText(0, line, thanks);
    putText(thanksIndent, line, yesNo(has(guest::WeddingThanksSent)));
    putText(m_middle, line, thanks);
    putText(m_middle + thanksIndent, line, yesNo(has(guest::ShowerThanksSent)));

    // The thank-you row is at gifts + 4, so this leaves one blank line: with gifts at 11 the
    // invitations start at 17.
    line = gifts + 6;
    const struct {
        guest::FlagBit bit;
        const char* text;
    } invitations[] = {{guest::SendAnnouncement, "Send Announcement."},
                       {guest::InviteCeremony, "Send invitation to ceremony"},
                       {guest::InviteReception, "Send invitation to reception"}};
    // The line moves on only for a choice that is set, so the printed ones follow each other
    // without gaps.
    for (const auto& invitation : invitations) {
        if (has(invitation.bit)) {
            putText(0, line, QString::fromLatin1(invitation.text));
            ++line;
        }
    }

    // With gifts at 11 and two invitations on 17 and 18, line is 19 and the notes start at 20.
    const int notesLine = line + 1;
    return m_page.notes(notesLine, m_record, guest::Notes);
}

// ---- The guest list ------------------------------------------------------------

class GuestList {
  public:
    GuestList(PrintDevice& device, TableRecord& guests, TableRecord& members, TableRecord* seats)
        : m_page(device, QStringLiteral("Guest list as of ")), m_guests(guests), m_members(members),
          m_seats(seats) {
        // The callback keeps this object's address, so the list must stay where it was constructed
        // while the page can still call it.
        m_page.setColumnHeadings([this](ReportPage&) { putColumnHeadings(); });
        m_memberIndent = m_page.left() + device.textExtent(QStringLiteral("   ")).width();
    }

    void putFamilies(std::int32_t count);
    void putTotals();
    void endLastPage() { m_page.endLastPage(); }

  private:
    struct Column {
        const char* heading;
        int width;  // characters
        int offset; // average character widths from the left margin
    };
    // Each offset is the previous one plus that column's width and one space: 0 + 15 + 1 = 16, 16
    // + 3 + 1 = 20, and so on to 31. Widening a column means moving all those after it.
    static constexpr Column kColumns[] = {{"Family Members ", 15, 0},
                                          {"Tbl", 3, 16},
                                          {"RSVP", 4, 20},
                                          {"Child", 5, 25},
                                          {"Address", 30, 31}};
    // These index kColumns, so both must keep the same order; putColumnHeadings also runs from the
    // first to the last.
    enum ColumnIndex { FamilyColumn, TableColumn, RsvpColumn, ChildColumn, AddressColumn };

    int columnX(ColumnIndex column) const {
        return m_page.left() + kColumns[column].offset * m_page.charWidth();
    }
    void putText(int x, int line, const QString& text) { m_page.text(x, line, text); }
    // A text already cut to its column's characters, also kept inside the
    // column's width (wide characters take more than one).
    void putColumnText(int x, int line, const QString& text, int width) {
        TextOutFitted(m_page.device(), x, m_page.y(line), text, width * m_page.charWidth());
    }
    void putColumnHeadings();
    void putFamily();
    bool putMember(int line);
    QString tableOf(std::int16_t family, std::int16_t member);

    ReportPage m_page;
    TableRecord& m_guests;
    TableRecord& m_members;
    // Null when there is no Seating table.
    TableRecord* m_seats;
    int m_memberIndent = 0;
    // The running counts: putFamilies raises the families, putMember the other three, and
    // putTotals prints them, so it has to come last.
    int m_families = 0;
    int m_individuals = 0;
    int m_children = 0;
    int m_rsvps = 0;
};

void GuestList::putColumnHeadings() {
    for (int c = FamilyColumn; c <= AddressColumn; ++c) {
        const int x = columnX(static_cast<ColumnIndex>(c));
        putText(x, 8, QString::fromLatin1(kColumns[c].heading));
        putText(x, 8, QString(kColumns[c].width, QLatin1Char('_')));
    }
    m_page.setLine(9);
}

// A missing Seating table, a member without a row, a failed lookup or read and a blank table
// number all give "N/A": seating trouble costs the member this one entry, not the whole row.
QString GuestList::tableOf(std::int16_t family, std::int16_t member) {
    const QString none = QStringLiteral("N/A");
    if (!m_seats) {
        return none;
    }
    const engine::RecordHandle seat = m_seats->record();
    bool found = false;
    // The order matters: the record is read only after the search has succeeded and found the
    // member's row.
    if (!FindKey(*m_seats, {family, member}, found) || !found ||
        EngineFailed(engine::ReadRecord(seat))) {
        return none;
    }
    bool blank = true;
    // The local variable does not hide the namespace here, because a name before :: is looked up
    // only among namespaces, types and templates.
    if (EngineFailed(engine::IsBlank(seat, seat::TableID, blank)) || blank) {
        return none;
    }
    return FieldText(m_seats->table(), seat, seat::TableID);
}

// All fields are fetched before anything is drawn, so a failure leaves the row empty and the
// counts untouched.
bool GuestList::putMember(int line) {
    const engine::RecordHandle record = m_members.record();
    QString name;
    std::int16_t family = 0;
    std::int16_t member = 0;
    std::int16_t flags = 0;
    if (EngineFailed(engine::ReadRecord(record)) ||
        EngineFailed(engine::GetText(record, names::Name, 81, name)) ||
        EngineFailed(engine::GetShort(record, names::FamilyID, family)) ||
        EngineFailed(engine::GetShort(record, names::MemberID, member)) ||
        !GetShortOrZero(record, names::Flags, flags)) {
        return false;
    }
    // Twelve characters after the three-space indent keep the name within the fifteen of the
    // family column.
    putColumnText(m_memberIndent, line, name.left(12), 12);
    putText(columnX(TableColumn), line, tableOf(family, member).left(3));
    const bool rsvp = (flags & names::MemberHasRSVP) != 0;
    const bool child = (flags & names::MemberIsChild) != 0;
    putText(columnX(RsvpColumn), line, rsvp ? QStringLiteral("Yes") : QStringLiteral("No"));
    putText(columnX(ChildColumn), line, child ? QStringLiteral("Yes") : QStringLiteral("No"));
    m_rsvps += rsvp ? 1 : 0;
    m_children += child ? 1 : 0;
    ++m_individuals;
    return true;
}

void GuestList::putFamily() {
    // Checked before top is fixed, since the name, the address and the members are all placed
    // relative to top.
    m_page.breakIfNeeded();
    const int top = m_page.line();
    const engine::RecordHandle record = m_guests.record();
    QString name;
    QString address;
    std::int16_t id = 0;
    if (EngineFailed(engine::ReadRecord(record)) ||
        EngineFailed(engine::GetText(record, guest::FamilyName, 81, name)) ||
        EngineFailed(engine::GetText(record, guest::Address, 129, address)) ||
        EngineFailed(engine::GetShort(record, guest::ID, id))) {
        return;
    }
    putColumnText(m_page.left(), top, name.left(15), 15);
    const QStringList lines = AddressLines(address);
    for (qsizetype k = 0; k < lines.size(); ++k) {
        putColumnText(columnX(AddressColumn), top + static_cast<int>(k), lines.at(k).left(30), 30);
    }
    const auto addressLines = static_cast<int>(lines.size());

    // The family name takes row 0, so the members start one line below it, beside the second
    // address line.
    int row = 1;
    ForEachMatch(m_members, {id}, [&] {
        const bool shown = putMember(top + row);
        ++row;
        return shown;
    });
    m_page.setLine(row < addressLines ? top + addressLines + 1 : top + row + 1);
}

void GuestList::putFamilies(std::int32_t count) {
    // An empty table returns before any positioning; the totals are still printed, as zeros.
    if (count <= 0 || EngineFailed(engine::GotoFirst(m_guests.table()))) {
        return;
    }
    // putFamily searches members and seats through tables of their own, so the Guest table still
    // stands on the printed family when the loop moves on.
    for (std::int32_t i = 0; i < count; ++i) {
        putFamily();
        engine::GotoNext(m_guests.table());
        ++m_families;
    }
}

void GuestList::putTotals() {
    m_page.advance(2);
    const struct {
        const char* text;
        int count;
    } totals[] = {{"List contains %1 families.", m_families},
                  {"List contains %1 individual guests.", m_individuals},
                  {"List contains %1 children.", m_children},
                  {"List contains %1 RSVP's.", m_rsvps}};
    for (const auto& total : totals) {
        // Asked before each total, so they can continue on a new page.
        m_page.breakIfNeeded();
        putText(m_page.left(), m_page.line(), QString::fromLatin1(total.text).arg(total.count));
        m_page.advance();
    }
}

void NoGuests() {
    notify::Show(QStringLiteral("There are no guests to print"), QStringLiteral("Guests"),
                 notify::Icon::Stop, notify::Buttons::Ok);
}

} // namespace

void PrintGuestSheet(GuestStore& store, PrintDevice& device) {
    // The sheet is a temporary holding references to the store and the page, which need to last
    // only for this one draw() call.
    PrintSheet(device, QStringLiteral("Guest Info"),
               [&](SheetPage& page) { GuestSheet(store, page).draw(); });
}

void PrintGuestList(PrintDevice& device) {
    Busy busy;
    // Declared before the report, which refers to them, so they are destroyed after it.
    TableRecord guests;
    TableRecord members;
    TableRecord seats;
    bool exists = false;
    // Two separate answers: a false result is a failure and ends the report, while exists tells
    // whether there is a table at all, and its absence gets the "no guests" message.
    if (!guests.openExisting(guest::Schema, exists)) {
        return;
    }
    if (!exists) {
        NoGuests();
        return;
    }
    if (!members.openExisting(names::Schema, exists)) {
        return;
    }
    if (!exists) {
        NoGuests();
        return;
    }
    bool seated = false;
    // Unlike the other two tables, a missing Seating table does not stop the report; the list is
    // then given a null pointer.
    if (!seats.openExisting(seat::Schema, seated)) {
        return;
    }
    std::int32_t count = 0;
    // Counted before the document is started, so a failure here leaves no open print job behind.
    if (EngineFailed(engine::CountRecords(guests.table(), count))) {
        return;
    }
    if (!StartDocOrWarn(device, QStringLiteral("Guest List"))) {
        return;
    }
    GuestList report(device, guests, members, seated ? &seats : nullptr);
    report.putFamilies(count);
    report.putTotals();
    // The page in progress has to be closed before the document is.
    report.endLastPage();
    device.endDoc();
}
