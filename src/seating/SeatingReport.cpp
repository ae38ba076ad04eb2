// SPDX-License-Identifier: GPL-3.0-or-later
#include "seating/SeatingReport.h"

#include "device/PrintDevice.h"
#include "print/PrintSettings.h"
#include "print/ReportPage.h"
#include "seating/SeatingRecords.h"
#include "store/Errors.h"
#include "store/MissingNames.h"
#include "store/Notify.h"
#include "store/Records.h"
#include "text/FieldText.h"
#include "toolkit/Busy.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <vector>

namespace {

// Prints the seat assignments grouped by table. PrintSeatingList opens the four tables and reads
// them completely into memory: the seat rows sorted by table, and the names and seat counts as
// lookups. SeatingList then turns each row into a line and prints a heading when the table number
// differs from that of the line before, so the grouping depends on the sort. Since reading comes
// before the print job starts, a failed read leaves no job behind.
constexpr int kNameLimit = 25;
// Lies below -32768, the least std::int16_t, so no table ID can equal it. This is why
// `m_lastTable` is an int.
constexpr int kNoTable = -40000;

struct Seat {
    std::int16_t table = 0;
    std::int16_t family = 0;
    std::int16_t member = 0;
};

// What the list prints beside the seat rows, read once from each table:
// the families' and members' names and the tables' seat counts.
struct Names {
    QHash<std::int16_t, QString> families;
    // Looked up by MemberKey, which joins both IDs, so equal member IDs in different families stay
    // apart: family 3, member 2 gives 3 * 65536 + 2 = 196610.
    QHash<quint32, QString> members;
    // Kept as text because the count is only printed. Having an entry here is also how
    // SeatingList::row tells that a table still exists.
    QHash<std::int16_t, QString> seats;
};

bool ReadNames(const TableRecord& guests, const TableRecord& members, const TableRecord& plan,
               Names& read) {
    std::int32_t count = 0;
    // `id` and `member` are shared by the three visitors. This works because the passes run one
    // after another and each visitor reads its IDs before using them.
    std::int16_t id = 0;
    std::int16_t member = 0;
    const auto family = [&] {
        if (EngineFailed(engine::GetShort(guests.record(), guest::ID, id))) {
            return false;
        }
        read.families.insert(id, FieldText(guests.table(), guests.record(), guest::FamilyName));
        return true;
    };
    return ForEachRow(guests, count, family) &&
           ForEachRow(
               members, count,
               [&] {
                   if (EngineFailed(engine::GetShort(members.record(), names::FamilyID, id)) ||
                       EngineFailed(engine::GetShort(members.record(), names::MemberID, member))) {
                       return false;
                   }
                   read.members.insert(MemberKey(id, member),
                                       FieldText(members.table(), members.record(), names::Name));
                   return true;
               }) &&
           ForEachRow(plan, count, [&] {
               if (EngineFailed(engine::GetShort(plan.record(), tables::ID, id))) {
                   return false;
               }
               read.seats.insert(id, FieldText(plan.table(), plan.record(), tables::NumOfPeople));
               return true;
           });
}

// The seat's line: "FamilyName, Name" cut to the widest name. A family or
// member no longer on the guest list shows as kNameGoneMark beside what is still
// known, and the mark is never cut off.
QString SeatName(const QString* family, const QString* member) {
    const QString separator = QStringLiteral(", ");
    const QString gone = QString::fromLatin1(kNameGoneMark);
    // The family part alone is shortened, by the length of the separator and the mark, so the
    // whole still fits in 25 characters.
    if (!member) {
        const QString tail = separator + gone;
        return (family ? *family : gone).left(kNameLimit - tail.size()) + tail;
    }
    // A family name of 20 characters and a name of 10 make 32 with the separator; the cut to 25
    // leaves the first three characters of the name.
    return ((family ? *family : gone) + separator + *member).left(kNameLimit);
}

class SeatingList {
  public:
    SeatingList(PrintDevice& device, const Names& names)
        : m_page(device, QStringLiteral("Seating list as of ")), m_names(names),
          m_indent(m_page.left() + 3 * m_page.charWidth()) {}

    void row(const Seat& row);
    void end() { m_page.endLastPage(); }

  private:
    void heading(std::int16_t table, const QString& seats);

    // Has to stay declared before `m_indent`, which is computed from it: members are initialised
    // in the order of their declaration.
    ReportPage m_page;
    // Only a reference, so the Names object must outlive the list.
    const Names& m_names;
    int m_indent;
    // The last table printed; none at first (no stored ID is this low).
    int m_lastTable = kNoTable;
};

void SeatingList::heading(std::int16_t table, const QString& seats) {
    m_page.advance(); // a blank line before each table
    const QString text = QStringLiteral("Table ") + NumberText(table, 0) +
                         QStringLiteral(" (maximum of ") + seats + QStringLiteral(" people)");
    m_page.text(m_page.left(), m_page.line(), text);
    // Drawn at the same position as the heading, without advancing in between, so the underscores
    // form its underline. There is one for each character: "Table 4 (maximum of 8 people)" gets
    // 29.
    m_page.text(m_page.left(), m_page.line(), QString(text.size(), QLatin1Char('_')));
    m_lastTable = table;
    m_page.advance();
}

void SeatingList::row(const Seat& row) {
    const auto seats = m_names.seats.constFind(row.table);
    // Checked before anything is drawn, so a row without its table causes neither a page break nor
    // a heading.
    if (seats == m_names.seats.cend()) {
        return; // the table is gone: its rows are not part of the plan
    }
    const auto family = m_names.families.constFind(row.family);
    const auto member = m_names.members.constFind(MemberKey(row.family, row.member));
    m_page.breakIfNeeded();
    // A page break does not reset `m_lastTable`, so a table that continues on the next page gets
    // no second heading.
    if (row.table != m_lastTable) {
        heading(row.table, *seats);
    }
    m_page.text(m_indent, m_page.line(),
                SeatName(family != m_names.families.cend() ? &*family : nullptr,
                         member != m_names.members.cend() ? &*member : nullptr));
    m_page.advance();
}

// Every assignment, by table and then by family and member.
bool ReadSeats(const TableRecord& source, std::vector<Seat>& seats) {
    std::int32_t count = 0;
    const engine::RecordHandle record = source.record();
    if (!ForEachRow(source, count, [&] {
            Seat row;
            if (EngineFailed(engine::GetShort(record, seat::FamilyID, row.family)) ||
                EngineFailed(engine::GetShort(record, seat::MemberID, row.member)) ||
                EngineFailed(engine::GetShort(record, seat::TableID, row.table))) {
                return false;
            }
            seats.push_back(row);
            return true;
        })) {
        return false;
    }
    // Brings the rows of one table together, which SeatingList::row relies on. As (table, family,
    // member), the rows (2,1,1), (1,5,1), (1,3,2) become (1,3,2), (1,5,1), (2,1,1).
    std::stable_sort(seats.begin(), seats.end(), [](const Seat& a, const Seat& b) {
        return std::tie(a.table, a.family, a.member) < std::tie(b.table, b.family, b.member);
    });
    return true;
}

} // namespace

void PrintSeatingList(PrintDevice& device) {
    Busy busy;
    TableRecord seats;
    TableRecord guests;
    TableRecord members;
    TableRecord plan;
    const char* noGuests = "There are no guests to print";
    // The first table that fails to open ends the chain, so the ones after it are not tried.
    // Guests and names share their texts, since both make up the guest list for the user.
    if (!OpenRequired(seats, seat::Schema, "There is no seating list to print", "Seating") ||
        !OpenRequired(guests, guest::Schema, noGuests, "Guests") ||
        !OpenRequired(members, names::Schema, noGuests, "Guests") ||
        !OpenRequired(plan, tables::Schema, "There are no tables defined", "Tables")) {
        return;
    }
    std::vector<Seat> rows;
    Names names;
    // The print job is started last. Nothing after this point returns early, so a started job
    // reaches endDoc.
    if (!ReadSeats(seats, rows) || !ReadNames(guests, members, plan, names) ||
        !StartDocOrWarn(device, QStringLiteral("Seating List"))) {
        return;
    }
    SeatingList report(device, names);
    for (const Seat& row : rows) {
        report.row(row);
    }
    // The last page has to be ended before the document is.
    report.end();
    device.endDoc();
}
