#include "seating/SeatingRecords.h"

#include "platform/Busy.h"
#include "store/Errors.h"
#include "store/Notify.h"

namespace tables {

const QString& TableName() {
    static const QString name = QStringLiteral("Tables");
    return name;
}

const QStringList& FieldNames() {
    static const QStringList names = {"ID", "X", "Y", "B", "R", "Type", "NumOfPeople", "TableNum"};
    return names;
}

const QStringList& TypeCodes() {
    static const QStringList codes(FieldCount, QStringLiteral("S"));
    return codes;
}

} // namespace tables

namespace seating {

const QString& TableName() {
    static const QString name = QStringLiteral("Seating");
    return name;
}

const QStringList& FieldNames() {
    static const QStringList names = {"FamilyID", "MemberID", "TableID"};
    return names;
}

const QStringList& TypeCodes() {
    static const QStringList codes(FieldCount, QStringLiteral("S"));
    return codes;
}

} // namespace seating

namespace {

// A search answer that only says there is no (further) match.
bool NoMatch(engine::Result code) {
    return code == engine::RecordNotFound || code == engine::EndOfTable;
}

// A table with its record buffer, both closed when it goes.
struct Handles {
    engine::TableHandle table = 0;
    engine::RecordHandle record = 0;

    Handles() = default;
    Handles(const Handles&) = delete;
    Handles& operator=(const Handles&) = delete;
    ~Handles() { Close(); }

    // Opens the table and its buffer, every failure through EngineFailed.
    bool Open(const QString& name) {
        if (EngineFailed(engine::OpenTable(name, table, 0, 1))) {
            table = 0;
            return false;
        }
        return !EngineFailed(engine::OpenRecord(table, record));
    }
    void Close() {
        if (record) {
            engine::CloseRecord(record);
        }
        if (table) {
            engine::CloseTable(table);
        }
        table = 0;
        record = 0;
    }
};

bool DeleteRowsOf(engine::TableHandle table, engine::RecordHandle record, std::int16_t tableId) {
    if (EngineFailed(engine::ClearRecord(record)) ||
        EngineFailed(engine::PutShort(record, seating::TableID, tableId))) {
        return false;
    }
    for (;;) {
        const engine::Result found =
            engine::SearchField(table, record, seating::TableID, engine::SearchFirst);
        if (NoMatch(found)) {
            return true;
        }
        if (EngineFailed(found) || EngineFailed(engine::DeleteCurrent(table))) {
            return false;
        }
    }
}

bool PutEntry(engine::RecordHandle record, const TableEntry& entry) {
    const std::pair<tables::Field, std::int16_t> values[] = {{tables::ID, entry.id},
                                                             {tables::X, entry.left},
                                                             {tables::Y, entry.top},
                                                             {tables::B, entry.bottom},
                                                             {tables::R, entry.right},
                                                             {tables::Type, entry.type},
                                                             {tables::NumOfPeople, entry.seats}};
    for (const auto& [field, value] : values) {
        if (EngineFailed(engine::PutShort(record, field, value))) {
            return false;
        }
    }
    return true;
}

// Reads the current row of Tables; false when any field cannot be read.
bool ReadEntry(engine::RecordHandle record, TableEntry& entry) {
    std::int16_t* const targets[] = {&entry.id,    &entry.left, &entry.top,  &entry.bottom,
                                     &entry.right, &entry.type, &entry.seats};
    if (engine::ReadRecord(record) != engine::Ok) {
        return false;
    }
    engine::FieldNumber field = tables::ID;
    for (std::int16_t* target : targets) {
        if (engine::GetShort(record, field, *target) != engine::Ok) {
            return false;
        }
        ++field;
    }
    entry.placed = true;
    return true;
}

} // namespace

int DrawnTableType(int type) {
    return type >= 1 && type <= TableTypeCount ? type : 1;
}

QString TableTypeName(int type) {
    static const char* const names[TableTypeCount] = {"Round",       "Oval",    "Square",
                                                      "Rectangular", "Octagon", "Other"};
    return QString::fromLatin1(names[DrawnTableType(type) - 1]);
}

void TableEntry::PlaceAt(int x, int y) {
    const int half = TablePictureSize / 2;
    left = static_cast<std::int16_t>(x - half);
    top = static_cast<std::int16_t>(y - half);
    right = static_cast<std::int16_t>(x + half);
    bottom = static_cast<std::int16_t>(y + half);
    placed = true;
}

int TableList::HitTest(int x, int y) const {
    for (int i = 0; i < size(); ++i) {
        if (at(i).Contains(x, y)) {
            return i;
        }
    }
    return -1;
}

void TableList::RemoveCurrent() {
    if (m_current < 0) {
        return;
    }
    const int removed = m_current;
    m_entries.erase(m_entries.begin() + removed);
    m_current = m_entries.empty() ? -1 : (removed == 0 ? 0 : removed - 1);
}

bool InOneTransaction(const std::function<bool()>& body) {
    if (engine::InTransaction()) {
        return body();
    }
    // After an earlier failure of the run EngineFailed reports failure even
    // when the transaction did begin; it is then ended again by its raw state.
    const engine::Result begun = engine::BeginTransaction();
    const bool done = !EngineFailed(begun) && body() && !EngineFailed(engine::CommitTransaction());
    if (!done && engine::InTransaction()) {
        EngineFailed(engine::RollbackTransaction());
    }
    return done;
}

void ShowCorruptedTable(const QString& name) {
    notify::Show(name + QStringLiteral(" database is corrupted.\n\r") +
                     QStringLiteral("Please re-install the software."),
                 QStringLiteral("Error..."), notify::Icon::Stop, notify::Buttons::Ok);
}

TablesState LoadTables(TableList& list) {
    Busy busy;
    list.Clear();
    const QString& name = tables::TableName();
    bool exists = false;
    if (engine::TableExists(name, exists) == engine::Ok && !exists) {
        return TablesState::Missing;
    }
    // The answers are checked by hand: a table that cannot be read is told
    // apart from a failure of the run, and says so in its own words.
    Handles stored;
    std::int32_t count = 0;
    bool read = engine::OpenTable(name, stored.table, 0, 1) == engine::Ok &&
                engine::OpenRecord(stored.table, stored.record) == engine::Ok &&
                engine::CountRecords(stored.table, count) == engine::Ok &&
                (count == 0 || engine::GotoFirst(stored.table) == engine::Ok);
    for (std::int32_t i = 0; read && i < count; ++i) {
        TableEntry entry;
        read = ReadEntry(stored.record, entry) &&
               (i + 1 == count || engine::GotoNext(stored.table) == engine::Ok);
        if (read) {
            list.Append(entry);
        }
    }
    list.SetCurrent(-1);
    if (!read) {
        stored.Close();
        list.Clear();
        ShowCorruptedTable(name);
        return TablesState::Damaged;
    }
    return TablesState::Loaded;
}

bool SaveTables(const TableList& list, const std::vector<std::int16_t>& deletedTables) {
    Busy busy;
    const QString& name = tables::TableName();
    bool exists = false;
    if (EngineFailed(engine::TableExists(name, exists))) {
        return false;
    }
    const auto removeAssignments = [&] {
        for (const std::int16_t id : deletedTables) {
            if (!DeleteTableAssignments(id)) {
                return false;
            }
        }
        return true;
    };
    if (list.empty()) {
        // The rows and the assignments go together; the file itself can only
        // go once the transaction no longer holds it.
        return InOneTransaction([&] {
                   return (!exists || !EngineFailed(engine::EmptyTable(name))) &&
                          removeAssignments();
               }) &&
               (!exists || !EngineFailed(engine::DeleteTable(name)));
    }
    if (!exists) {
        if (EngineFailed(engine::CreateTable(name, tables::FieldNames(), tables::TypeCodes()))) {
            return false;
        }
        if (EngineFailed(engine::AddIndex(name, 1, {tables::TableNum}, engine::PrimaryIndex)) ||
            EngineFailed(
                engine::AddIndex(name, 1, {tables::TableNum}, engine::MaintainedSecondaryIndex))) {
            engine::DeleteTable(name);
            return false;
        }
    }
    const bool saved = InOneTransaction([&] {
        if (exists && EngineFailed(engine::EmptyTable(name))) {
            return false;
        }
        Handles stored;
        if (engine::OpenTable(name, stored.table, 0, 1) != engine::Ok) {
            stored.table = 0;
            ShowCorruptedTable(name);
            return false;
        }
        if (EngineFailed(engine::OpenRecord(stored.table, stored.record))) {
            return false;
        }
        for (const TableEntry& entry : list.entries()) {
            if (!PutEntry(stored.record, entry) ||
                EngineFailed(engine::InsertRecord(stored.record))) {
                return false;
            }
        }
        stored.Close();
        return removeAssignments();
    });
    if (!saved && !exists) {
        // The table made for this save holds nothing worth keeping.
        engine::DeleteTable(name);
    }
    return saved;
}

bool UpdateTableSeats(std::int16_t tableId, std::int16_t seats) {
    bool exists = false;
    if (EngineFailed(engine::TableExists(tables::TableName(), exists))) {
        return false;
    }
    Handles stored;
    if (!exists) {
        return true;
    }
    if (!stored.Open(tables::TableName()) ||
        EngineFailed(engine::PutShort(stored.record, tables::ID, tableId))) {
        return false;
    }
    const engine::Result found =
        engine::SearchKey(stored.table, stored.record, 1, engine::SearchFirst);
    if (NoMatch(found)) {
        return true;
    }
    return !EngineFailed(found) && !EngineFailed(engine::ReadRecord(stored.record)) &&
           !EngineFailed(engine::PutShort(stored.record, tables::NumOfPeople, seats)) &&
           !EngineFailed(engine::UpdateRecord(stored.record));
}

bool OpenSeatingTable(engine::TableHandle& table, engine::RecordHandle& record) {
    table = 0;
    record = 0;
    const QString& name = seating::TableName();
    bool exists = false;
    if (EngineFailed(engine::TableExists(name, exists))) {
        return false;
    }
    if (!exists &&
        (EngineFailed(engine::CreateTable(name, seating::FieldNames(), seating::TypeCodes())) ||
         EngineFailed(engine::AddIndex(name, seating::KeyFieldCount, {}, engine::PrimaryIndex)))) {
        return false;
    }
    if (engine::OpenTable(name, table, 0, 1) != engine::Ok) {
        table = 0;
        ShowCorruptedTable(name);
        return false;
    }
    if (EngineFailed(engine::OpenRecord(table, record))) {
        engine::CloseTable(table);
        table = 0;
        record = 0;
        return false;
    }
    return true;
}

bool DeleteTableAssignments(std::int16_t tableId) {
    bool exists = false;
    if (EngineFailed(engine::TableExists(seating::TableName(), exists))) {
        return false;
    }
    if (!exists) {
        return true;
    }
    Handles seats;
    return seats.Open(seating::TableName()) && DeleteRowsOf(seats.table, seats.record, tableId);
}

bool DeleteAssignmentsOf(const std::vector<std::int16_t>& tableIds) {
    if (tableIds.empty()) {
        return true;
    }
    return InOneTransaction([&] {
        for (const std::int16_t id : tableIds) {
            if (!DeleteTableAssignments(id)) {
                return false;
            }
        }
        return true;
    });
}

bool FindAssignment(engine::TableHandle table, engine::RecordHandle record, std::int16_t familyId,
                    std::int16_t memberId, std::optional<std::int16_t>& tableId) {
    tableId.reset();
    if (EngineFailed(engine::ClearRecord(record)) ||
        EngineFailed(engine::PutShort(record, seating::FamilyID, familyId)) ||
        EngineFailed(engine::PutShort(record, seating::MemberID, memberId))) {
        return false;
    }
    const engine::Result found = engine::SearchKey(table, record, 2, engine::SearchFirst);
    if (NoMatch(found)) {
        return true;
    }
    std::int16_t seatedAt = 0;
    if (EngineFailed(found) || EngineFailed(engine::ReadRecord(record)) ||
        EngineFailed(engine::GetShort(record, seating::TableID, seatedAt))) {
        return false;
    }
    tableId = seatedAt;
    return true;
}

bool ReplaceTableAssignments(engine::TableHandle table, engine::RecordHandle record,
                             std::int16_t tableId, const std::vector<SeatedMember>& members) {
    return InOneTransaction([&] {
        if (!DeleteRowsOf(table, record, tableId)) {
            return false;
        }
        for (const auto& [familyId, memberId] : members) {
            if (EngineFailed(engine::PutShort(record, seating::FamilyID, familyId)) ||
                EngineFailed(engine::PutShort(record, seating::MemberID, memberId)) ||
                EngineFailed(engine::PutShort(record, seating::TableID, tableId)) ||
                EngineFailed(engine::InsertRecord(record))) {
                return false;
            }
        }
        return true;
    });
}

bool CountTableAssignments(std::int16_t tableId, int& count) {
    count = 0;
    bool exists = false;
    if (EngineFailed(engine::TableExists(seating::TableName(), exists))) {
        return false;
    }
    if (!exists) {
        return true;
    }
    Handles seats;
    if (!seats.Open(seating::TableName()) ||
        EngineFailed(engine::PutShort(seats.record, seating::TableID, tableId))) {
        return false;
    }
    int mode = engine::SearchFirst;
    for (;;) {
        const engine::Result found =
            engine::SearchField(seats.table, seats.record, seating::TableID, mode);
        if (NoMatch(found)) {
            return true;
        }
        if (EngineFailed(found)) {
            return false;
        }
        ++count;
        mode = engine::SearchNext;
    }
}
