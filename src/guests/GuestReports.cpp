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
    GuestSheet(GuestStore& store, SheetPage& page)
        : m_store(store), m_page(page), m_device(page.device()), m_table(store.guestTable()),
          m_record(store.guestRecord()), m_middle(page.middle()) {}

    // Draws the page; false when an engine failure stopped it early.
    bool Draw();

  private:
    int Y(int line) const { return m_page.y(line); }
    int Width(const QString& text) const { return m_page.textWidth(text); }
    QString Field(guest::Field field) const { return FieldText(m_table, m_record, field); }
    void Text(int x, int line, const QString& text) { m_page.text(x, line, text); }
    // A field's text from x to the right edge of its column, made smaller
    // (or at last cut) when it is wider.
    void Fitted(int x, int line, const QString& text, int right) {
        TextOutFitted(m_device, x, Y(line), text, right - x);
    }
    // The right edge of the left column: one space short of the middle.
    int LeftColumnEnd() const { return m_middle - Width(QStringLiteral(" ")); }
    void Address(int indent);
    void Centred(int line, const QString& text) { m_page.centred(line, text); }
    // Draws the members from line 7 on; the last line used (6 without members).
    int Members();

    GuestStore& m_store;
    SheetPage& m_page;
    PrintDevice& m_device;
    engine::TableHandle m_table;
    engine::RecordHandle m_record;
    int m_middle = 0;
};

int GuestSheet::Members() {
    const TableRecord& members = m_store.members();
    const int indent = m_middle + Width(QStringLiteral("XXX"));
    int line = 6;
    ForEachMatch(members, {m_store.currentFamilyId()}, [&] {
        ++line;
        if (EngineFailed(engine::ReadRecord(members.record()))) {
            return false;
        }
        Fitted(indent, line, FieldText(members.table(), members.record(), names::Name),
               m_page.width());
        return true;
    });
    return line;
}

// The address in its box of four lines beside "Address:", up to the middle.
// Lines that fit are laid out in the box as they stand; a line wider than
// the box is made smaller, or at last cut, rather than clipped mid-letter.
void GuestSheet::Address(int indent) {
    const QString address = Field(guest::Address);
    const PrintRect box{indent, Y(5), m_middle, Y(9)};
    const unsigned flags = PrintDevice::DrawLeft | PrintDevice::DrawExternalLeading;
    const QStringList lines = SplitLines(address).mid(0, 4);
    const bool fits = std::all_of(lines.cbegin(), lines.cend(),
                                  [&](const QString& text) { return Width(text) <= box.width(); });
    if (fits) {
        m_device.drawText(box, address, flags);
        return;
    }
    for (qsizetype k = 0; k < lines.size(); ++k) {
        Fitted(indent, 5 + static_cast<int>(k), lines.at(k), m_middle);
    }
}

bool GuestSheet::Draw() {
    const int addressIndent = Width(QStringLiteral("Address: "));
    const int storeIndent = Width(QStringLiteral("Store: "));
    const int thanksIndent = Width(QStringLiteral("Thank-you note sent? "));

    Centred(2, QStringLiteral("*** Guest Info Sheet ***"));
    Centred(3, Field(guest::FamilyName));

    Text(0, 5, QStringLiteral("Address:"));
    Address(addressIndent);
    Text(0, 9, QStringLiteral("Phone:"));
    Text(addressIndent, 9, Field(guest::Phone));

    std::int16_t flags = 0;
    if (!GetShortOrZero(m_record, guest::Flags, flags)) {
        return false;
    }
    const auto has = [flags](std::uint16_t bit) { return (flags & bit) != 0; };
    if (has(guest::GuestOfGroom)) {
        Text(m_middle, 5, QStringLiteral("Guest of Groom"));
    } else if (has(guest::GuestOfBride)) {
        Text(m_middle, 5, QStringLiteral("Guest of Bride"));
    }
    Text(m_middle, 6, QStringLiteral("Family Members"));
    Text(m_middle, 6, QStringLiteral("______________"));

    const int gifts = std::max(Members(), 9) + 2;
    Text(0, gifts, QStringLiteral("Wedding Gift"));
    Text(0, gifts, QStringLiteral("____________"));
    Text(m_middle, gifts, QStringLiteral("Shower Gift"));
    Text(m_middle, gifts, QStringLiteral("___________"));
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
        Text(0, line, label);
        Fitted(storeIndent, line, Field(row.wedding), LeftColumnEnd());
        Text(m_middle, line, label);
        Fitted(m_middle + storeIndent, line, Field(row.shower), m_page.width());
        ++line;
    }
    const QString thanks = QStringLiteral("Thank-you note sent?");
    const auto yesNo = [](bool yes) { return yes ? QStringLiteral("Yes") : QStringLiteral("No"); };
    Text(0, line, thanks);
    Text(thanksIndent, line, yesNo(has(guest::WeddingThanksSent)));
    Text(m_middle, line, thanks);
    Text(m_middle + thanksIndent, line, yesNo(has(guest::ShowerThanksSent)));

    line = gifts + 6;
    const struct {
        guest::FlagBit bit;
        const char* text;
    } invitations[] = {{guest::SendAnnouncement, "Send Announcement."},
                       {guest::InviteCeremony, "Send invitation to ceremony"},
                       {guest::InviteReception, "Send invitation to reception"}};
    for (const auto& invitation : invitations) {
        if (has(invitation.bit)) {
            Text(0, line, QString::fromLatin1(invitation.text));
            ++line;
        }
    }

    const int notesLine = line + 1;
    return m_page.notes(notesLine, m_record, guest::Notes);
}

// ---- The guest list ------------------------------------------------------------

class GuestList {
  public:
    GuestList(PrintDevice& device, TableRecord& guests, TableRecord& members, TableRecord* seats)
        : m_page(device, QStringLiteral("Guest list as of ")), m_guests(guests), m_members(members),
          m_seats(seats) {
        m_page.setColumnHeadings([this](ReportPage&) { ColumnHeadings(); });
        m_memberIndent = m_page.left() + device.textExtent(QStringLiteral("   ")).width();
    }

    void Families(std::int32_t count);
    void Totals();
    void EndLastPage() { m_page.endLastPage(); }

  private:
    struct Column {
        const char* heading;
        int width;  // characters
        int offset; // average character widths from the left margin
    };
    static constexpr Column kColumns[] = {{"Family Members ", 15, 0},
                                          {"Tbl", 3, 16},
                                          {"RSVP", 4, 20},
                                          {"Child", 5, 25},
                                          {"Address", 30, 31}};
    enum ColumnIndex { FamilyColumn, TableColumn, RsvpColumn, ChildColumn, AddressColumn };

    int ColumnX(ColumnIndex column) const {
        return m_page.left() + kColumns[column].offset * m_page.charWidth();
    }
    void Text(int x, int line, const QString& text) { m_page.text(x, line, text); }
    // A text already cut to its column's characters, also kept inside the
    // column's width (wide characters take more than one).
    void ColumnText(int x, int line, const QString& text, int width) {
        TextOutFitted(m_page.device(), x, m_page.y(line), text, width * m_page.charWidth());
    }
    void ColumnHeadings();
    void Family();
    bool Member(int line);
    QString TableOf(std::int16_t family, std::int16_t member);

    ReportPage m_page;
    TableRecord& m_guests;
    TableRecord& m_members;
    TableRecord* m_seats;
    int m_memberIndent = 0;
    int m_families = 0;
    int m_individuals = 0;
    int m_children = 0;
    int m_rsvps = 0;
};

void GuestList::ColumnHeadings() {
    for (int c = FamilyColumn; c <= AddressColumn; ++c) {
        const int x = ColumnX(static_cast<ColumnIndex>(c));
        Text(x, 8, QString::fromLatin1(kColumns[c].heading));
        Text(x, 8, QString(kColumns[c].width, QLatin1Char('_')));
    }
    m_page.setLine(9);
}

QString GuestList::TableOf(std::int16_t family, std::int16_t member) {
    const QString none = QStringLiteral("N/A");
    if (!m_seats) {
        return none;
    }
    const engine::RecordHandle seat = m_seats->record();
    bool found = false;
    if (!FindKey(*m_seats, {family, member}, found) || !found ||
        EngineFailed(engine::ReadRecord(seat))) {
        return none;
    }
    bool blank = true;
    if (EngineFailed(engine::IsBlank(seat, seat::TableID, blank)) || blank) {
        return none;
    }
    return FieldText(m_seats->table(), seat, seat::TableID);
}

bool GuestList::Member(int line) {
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
    ColumnText(m_memberIndent, line, name.left(12), 12);
    Text(ColumnX(TableColumn), line, TableOf(family, member).left(3));
    const bool rsvp = (flags & names::MemberHasRSVP) != 0;
    const bool child = (flags & names::MemberIsChild) != 0;
    Text(ColumnX(RsvpColumn), line, rsvp ? QStringLiteral("Yes") : QStringLiteral("No"));
    Text(ColumnX(ChildColumn), line, child ? QStringLiteral("Yes") : QStringLiteral("No"));
    m_rsvps += rsvp ? 1 : 0;
    m_children += child ? 1 : 0;
    ++m_individuals;
    return true;
}

void GuestList::Family() {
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
    ColumnText(m_page.left(), top, name.left(15), 15);
    const QStringList lines = AddressLines(address);
    for (qsizetype k = 0; k < lines.size(); ++k) {
        ColumnText(ColumnX(AddressColumn), top + static_cast<int>(k), lines.at(k).left(30), 30);
    }
    const auto addressLines = static_cast<int>(lines.size());

    int row = 1;
    ForEachMatch(m_members, {id}, [&] {
        const bool shown = Member(top + row);
        ++row;
        return shown;
    });
    m_page.setLine(row < addressLines ? top + addressLines + 1 : top + row + 1);
}

void GuestList::Families(std::int32_t count) {
    if (count <= 0 || EngineFailed(engine::GotoFirst(m_guests.table()))) {
        return;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        Family();
        engine::GotoNext(m_guests.table());
        ++m_families;
    }
}

void GuestList::Totals() {
    m_page.advance(2);
    const struct {
        const char* text;
        int count;
    } totals[] = {{"List contains %1 families.", m_families},
                  {"List contains %1 individual guests.", m_individuals},
                  {"List contains %1 children.", m_children},
                  {"List contains %1 RSVP's.", m_rsvps}};
    for (const auto& total : totals) {
        m_page.breakIfNeeded();
        Text(m_page.left(), m_page.line(), QString::fromLatin1(total.text).arg(total.count));
        m_page.advance();
    }
}

void NoGuests() {
    notify::Show(QStringLiteral("There are no guests to print"), QStringLiteral("Guests"),
                 notify::Icon::Stop, notify::Buttons::Ok);
}

} // namespace

void PrintGuestSheet(GuestStore& store, PrintDevice& device) {
    PrintSheet(device, QStringLiteral("Guest Info"),
               [&](SheetPage& page) { GuestSheet(store, page).Draw(); });
}

void PrintGuestList(PrintDevice& device) {
    Busy busy;
    TableRecord guests;
    TableRecord members;
    TableRecord seats;
    bool exists = false;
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
    if (!seats.openExisting(seat::Schema, seated)) {
        return;
    }
    std::int32_t count = 0;
    if (EngineFailed(engine::CountRecords(guests.table(), count))) {
        return;
    }
    if (!StartDocOrWarn(device, QStringLiteral("Guest List"))) {
        return;
    }
    GuestList report(device, guests, members, seated ? &seats : nullptr);
    report.Families(count);
    report.Totals();
    report.EndLastPage();
    device.endDoc();
}
