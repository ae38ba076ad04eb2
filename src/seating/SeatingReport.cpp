#include "seating/SeatingReport.h"

#include "platform/Busy.h"
#include "platform/PrintDevice.h"
#include "print/PrintSettings.h"
#include "seating/SeatingRecords.h"
#include "store/Errors.h"
#include "store/Notify.h"
#include "text/FieldText.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <vector>

namespace {

const QString kGuestTable = QStringLiteral("Guest");
const QString kNamesTable = QStringLiteral("Names");
constexpr engine::FieldNumber kGuestID = 1;
constexpr engine::FieldNumber kGuestFamilyName = 2;
constexpr engine::FieldNumber kNamesFamilyID = 1;
constexpr engine::FieldNumber kNamesMemberID = 2;
constexpr engine::FieldNumber kNamesName = 3;

constexpr int kReservedLines = 6;
constexpr int kNameLimit = 25;
constexpr int kNoTable = -40000;

// One table of the report with its record buffer, closed on every path out.
struct ReportSource {
    engine::TableHandle table = 0;
    engine::RecordHandle record = 0;

    ReportSource() = default;
    ReportSource(const ReportSource&) = delete;
    ReportSource& operator=(const ReportSource&) = delete;
    ~ReportSource() {
        if (record) {
            engine::CloseRecord(record);
        }
        if (table) {
            engine::CloseTable(table);
        }
    }
};

struct Seat {
    std::int16_t table = 0;
    std::int16_t family = 0;
    std::int16_t member = 0;
};

// Exists, or the box with its text and caption; false on a failure too.
bool Present(const QString& name, const char* text, const char* caption) {
    bool exists = false;
    if (EngineFailed(engine::TableExists(name, exists))) {
        return false;
    }
    if (!exists) {
        notify::Show(QString::fromLatin1(text), QString::fromLatin1(caption), notify::Icon::Stop,
                     notify::Buttons::Ok);
    }
    return exists;
}

bool OpenSource(const QString& name, ReportSource& source) {
    return !EngineFailed(engine::OpenTable(name, source.table, 0, 1)) &&
           !EngineFailed(engine::OpenRecord(source.table, source.record));
}

// Searches on the leading key fields; true with `found` telling whether the
// row is there, false on a failure.
bool Lookup(const ReportSource& source, std::initializer_list<std::int16_t> key, bool& found) {
    found = false;
    if (EngineFailed(engine::ClearRecord(source.record))) {
        return false;
    }
    engine::FieldNumber field = 1;
    for (const std::int16_t value : key) {
        if (EngineFailed(engine::PutShort(source.record, field, value))) {
            return false;
        }
        ++field;
    }
    const engine::Result result = engine::SearchKey(
        source.table, source.record, static_cast<int>(key.size()), engine::SearchFirst);
    if (result == engine::RecordNotFound || result == engine::EndOfTable) {
        return true;
    }
    if (EngineFailed(result) || EngineFailed(engine::ReadRecord(source.record))) {
        return false;
    }
    found = true;
    return true;
}

class SeatingList {
  public:
    SeatingList(PrintDevice& device, ReportSource& guests, ReportSource& members,
                ReportSource& tables)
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
    bool Row(const Seat& seat);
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
    ReportSource& m_guests;
    ReportSource& m_members;
    ReportSource& m_tables;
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

bool SeatingList::Row(const Seat& seat) {
    QString seats;
    if (seat.table != m_lastTable) {
        bool found = false;
        if (!Lookup(m_tables, {seat.table}, found)) {
            return false;
        }
        if (!found) {
            return true; // the table is gone: its rows are not part of the plan
        }
        seats = FieldText(m_tables.table, m_tables.record, tables::NumOfPeople);
    }
    bool family = false;
    bool member = false;
    if (!Lookup(m_guests, {seat.family}, family) ||
        !Lookup(m_members, {seat.family, seat.member}, member)) {
        return false;
    }
    const QString familyName = family ? FieldText(m_guests.table, m_guests.record, kGuestFamilyName)
                                      : QStringLiteral("*** Last name not found ***");
    const QString name = member ? FieldText(m_members.table, m_members.record, kNamesName)
                                : QStringLiteral("*** First name not found ***");
    if (m_line > m_linesPerPage - 2 * kReservedLines) {
        NewPage();
    }
    if (seat.table != m_lastTable) {
        Heading(seat.table, seats);
    }
    Text(m_indent, (familyName + QStringLiteral(", ") + name).left(kNameLimit));
    ++m_line;
    return true;
}

// Every assignment, by table and then by family and member.
bool ReadSeats(const ReportSource& source, std::vector<Seat>& seats) {
    std::int32_t count = 0;
    if (EngineFailed(engine::CountRecords(source.table, count))) {
        return false;
    }
    seats.reserve(static_cast<size_t>(count));
    if (count > 0 && EngineFailed(engine::GotoFirst(source.table))) {
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        Seat seat;
        if (EngineFailed(engine::ReadRecord(source.record)) ||
            EngineFailed(engine::GetShort(source.record, seating::FamilyID, seat.family)) ||
            EngineFailed(engine::GetShort(source.record, seating::MemberID, seat.member)) ||
            EngineFailed(engine::GetShort(source.record, seating::TableID, seat.table)) ||
            (i + 1 < count && EngineFailed(engine::GotoNext(source.table)))) {
            return false;
        }
        seats.push_back(seat);
    }
    std::stable_sort(seats.begin(), seats.end(), [](const Seat& a, const Seat& b) {
        return std::tie(a.table, a.family, a.member) < std::tie(b.table, b.family, b.member);
    });
    return true;
}

} // namespace

void PrintSeatingList(PrintDevice& device) {
    Busy busy;
    ReportSource seats;
    ReportSource guests;
    ReportSource members;
    ReportSource tablesSource;
    const char* noGuests = "There are no guests to print";
    if (!Present(seating::TableName(), "There is no seating list to print", "Seating") ||
        !OpenSource(seating::TableName(), seats) || !Present(kGuestTable, noGuests, "Guests") ||
        !OpenSource(kGuestTable, guests) || !Present(kNamesTable, noGuests, "Guests") ||
        !OpenSource(kNamesTable, members) ||
        !Present(tables::TableName(), "There are no tables defined", "Tables") ||
        !OpenSource(tables::TableName(), tablesSource)) {
        return;
    }
    std::vector<Seat> rows;
    if (!ReadSeats(seats, rows) || !StartDocOrWarn(device, QStringLiteral("Seating List"))) {
        return;
    }
    SeatingList report(device, guests, members, tablesSource);
    for (const Seat& seat : rows) {
        if (!report.Row(seat)) {
            break;
        }
    }
    report.End();
    device.EndDoc();
}
