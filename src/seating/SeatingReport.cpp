#include "seating/SeatingReport.h"

#include "device/PrintDevice.h"
#include "print/PrintSettings.h"
#include "seating/SeatingRecords.h"
#include "store/Errors.h"
#include "store/Notify.h"
#include "store/Records.h"
#include "text/FieldText.h"
#include "toolkit/Busy.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr int kReservedLines = 6;
constexpr int kNameLimit = 25;
constexpr int kNoTable = -40000;

struct Seat {
    std::int16_t table = 0;
    std::int16_t family = 0;
    std::int16_t member = 0;
};

// Opens the table when it exists, or shows the box with its text and
// caption; false then, and on a failure.
bool OpenPresent(TableRecord& source, const schema::Table& table, const char* text,
                 const char* caption) {
    bool exists = false;
    if (!source.OpenExisting(table, exists)) {
        return false;
    }
    if (!exists) {
        notify::Show(QString::fromLatin1(text), QString::fromLatin1(caption), notify::Icon::Stop,
                     notify::Buttons::Ok);
    }
    return exists;
}

// Finds and reads the row with these leading key fields; true with `found`
// telling whether it is there, false on a failure.
bool Lookup(const TableRecord& source, std::initializer_list<std::int16_t> key, bool& found) {
    return FindKey(source, key, found) &&
           (!found || !EngineFailed(engine::ReadRecord(source.record())));
}

class SeatingList {
  public:
    SeatingList(PrintDevice& device, TableRecord& guests, TableRecord& members, TableRecord& tables)
        : m_device(device), m_guests(guests), m_members(members), m_tables(tables) {
        const TextMetrics metrics = device.GetTextMetrics();
        m_lineHeight = metrics.externalLeading != 0 ? metrics.height + metrics.externalLeading
                                                    : metrics.height + metrics.height / 4;
        m_linesPerPage = device.PrintableHeight() / std::max(m_lineHeight, 1);
        m_left = 8 * metrics.aveCharWidth;
        m_right = device.PrintableWidth() - m_left;
        m_indent = m_left + 3 * metrics.aveCharWidth;
    }

    // False when an engine failure stopped the list.
    bool Row(const Seat& row);
    void End() {
        if (m_page > 0) {
            m_device.EndPage();
        }
    }

  private:
    void Text(int x, const QString& text) {
        m_device.TextOut(x, m_line * m_lineHeight, text,
                         PrintDevice::AlignLeft | PrintDevice::AlignTop);
    }
    void NewPage();
    void Heading(std::int16_t table, const QString& seats);

    PrintDevice& m_device;
    TableRecord& m_guests;
    TableRecord& m_members;
    TableRecord& m_tables;
    int m_lineHeight = 1;
    int m_linesPerPage = 0;
    int m_left = 0;
    int m_right = 0;
    int m_indent = 0;
    int m_line = 9999;
    int m_page = 0;
    // The last table printed; none at first (no stored ID is this low).
    int m_lastTable = kNoTable;
};

void SeatingList::NewPage() {
    if (m_page > 0) {
        m_device.EndPage();
    }
    m_line = kReservedLines;
    ++m_page;
    m_device.StartPage();
    Text(m_left, QStringLiteral("Seating list as of ") + TodayText());
    m_device.TextOut(m_right, m_line * m_lineHeight, QStringLiteral("Page: %1").arg(m_page),
                     PrintDevice::AlignRight | PrintDevice::AlignTop);
    ++m_line;
}

void SeatingList::Heading(std::int16_t table, const QString& seats) {
    ++m_line;
    const QString heading = QStringLiteral("Table ") + NumberText(table, 0) +
                            QStringLiteral(" (maximum of ") + seats + QStringLiteral(" people)");
    Text(m_left, heading);
    Text(m_left, QString(heading.size(), QLatin1Char('_')));
    m_lastTable = table;
    ++m_line;
}

bool SeatingList::Row(const Seat& row) {
    QString seats;
    if (row.table != m_lastTable) {
        bool found = false;
        if (!Lookup(m_tables, {row.table}, found)) {
            return false;
        }
        if (!found) {
            return true; // the table is gone: its rows are not part of the plan
        }
        seats = FieldText(m_tables.table(), m_tables.record(), tables::NumOfPeople);
    }
    bool family = false;
    bool member = false;
    if (!Lookup(m_guests, {row.family}, family) ||
        !Lookup(m_members, {row.family, row.member}, member)) {
        return false;
    }
    const QString familyName =
        family ? FieldText(m_guests.table(), m_guests.record(), guest::FamilyName)
               : QStringLiteral("*** Last name not found ***");
    const QString name = member ? FieldText(m_members.table(), m_members.record(), names::Name)
                                : QStringLiteral("*** First name not found ***");
    if (m_line > m_linesPerPage - 2 * kReservedLines) {
        NewPage();
    }
    if (row.table != m_lastTable) {
        Heading(row.table, seats);
    }
    Text(m_indent, (familyName + QStringLiteral(", ") + name).left(kNameLimit));
    ++m_line;
    return true;
}

// Every assignment, by table and then by family and member.
bool ReadSeats(const TableRecord& source, std::vector<Seat>& seats) {
    std::int32_t count = 0;
    if (EngineFailed(engine::CountRecords(source.table(), count))) {
        return false;
    }
    seats.reserve(static_cast<size_t>(count));
    if (count > 0 && EngineFailed(engine::GotoFirst(source.table()))) {
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        Seat row;
        if (EngineFailed(engine::ReadRecord(source.record())) ||
            EngineFailed(engine::GetShort(source.record(), seat::FamilyID, row.family)) ||
            EngineFailed(engine::GetShort(source.record(), seat::MemberID, row.member)) ||
            EngineFailed(engine::GetShort(source.record(), seat::TableID, row.table)) ||
            (i + 1 < count && EngineFailed(engine::GotoNext(source.table())))) {
            return false;
        }
        seats.push_back(row);
    }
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
    if (!OpenPresent(seats, seat::Schema, "There is no seating list to print", "Seating") ||
        !OpenPresent(guests, guest::Schema, noGuests, "Guests") ||
        !OpenPresent(members, names::Schema, noGuests, "Guests") ||
        !OpenPresent(plan, tables::Schema, "There are no tables defined", "Tables")) {
        return;
    }
    std::vector<Seat> rows;
    if (!ReadSeats(seats, rows) || !StartDocOrWarn(device, QStringLiteral("Seating List"))) {
        return;
    }
    SeatingList report(device, guests, members, plan);
    for (const Seat& row : rows) {
        if (!report.Row(row)) {
            break;
        }
    }
    report.End();
    device.EndDoc();
}
