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

// What the list prints beside the seat rows, read once from each table:
// the families' and members' names and the tables' seat counts.
struct Names {
    QHash<std::int16_t, QString> families;
    QHash<quint32, QString> members;
    QHash<std::int16_t, QString> seats;
};

bool ReadNames(const TableRecord& guests, const TableRecord& members, const TableRecord& plan,
               Names& read) {
    std::int32_t count = 0;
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

class SeatingList {
  public:
    SeatingList(PrintDevice& device, const Names& names) : m_device(device), m_names(names) {
        const TextMetrics metrics = device.GetTextMetrics();
        m_lineHeight = metrics.externalLeading != 0 ? metrics.height + metrics.externalLeading
                                                    : metrics.height + metrics.height / 4;
        m_linesPerPage = device.PrintableHeight() / std::max(m_lineHeight, 1);
        m_left = 8 * metrics.aveCharWidth;
        m_right = device.PrintableWidth() - m_left;
        m_indent = m_left + 3 * metrics.aveCharWidth;
    }

    void Row(const Seat& row);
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
    const Names& m_names;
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

void SeatingList::Row(const Seat& row) {
    const auto seats = m_names.seats.constFind(row.table);
    if (seats == m_names.seats.cend()) {
        return; // the table is gone: its rows are not part of the plan
    }
    const auto family = m_names.families.constFind(row.family);
    const auto member = m_names.members.constFind(MemberKey(row.family, row.member));
    const QString familyName =
        family != m_names.families.cend() ? *family : QStringLiteral("*** Last name not found ***");
    const QString name =
        member != m_names.members.cend() ? *member : QStringLiteral("*** First name not found ***");
    if (m_line > m_linesPerPage - 2 * kReservedLines) {
        NewPage();
    }
    if (row.table != m_lastTable) {
        Heading(row.table, *seats);
    }
    Text(m_indent, (familyName + QStringLiteral(", ") + name).left(kNameLimit));
    ++m_line;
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
    Names names;
    if (!ReadSeats(seats, rows) || !ReadNames(guests, members, plan, names) ||
        !StartDocOrWarn(device, QStringLiteral("Seating List"))) {
        return;
    }
    SeatingList report(device, names);
    for (const Seat& row : rows) {
        report.Row(row);
    }
    report.End();
    device.EndDoc();
}
