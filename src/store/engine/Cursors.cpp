// SPDX-License-Identifier: GPL-3.0-or-later
// Open tables and their cursors.
//
// A table is walked in its order: a secondary field's order, the primary
// key's, or stored order, with the rowid last so that the order is total.
// The cursor keeps the current record's rowid and its values in the order
// fields. Every step is a statement that SQLite answers through an index:
// a walk is one statement stepped record after record; after a change the
// next record is found again by seeking past the current record's place,
// so that a write costs the cursor a few index lookups, not a re-read of
// the table.
//
// Seeking past a place (v1, ..., vm, rowid) takes up to m + 1 statements,
// tried from the deepest: the records with the same v1..vm and a larger
// rowid, then those with the same v1..vm-1 and a larger vm, and so on. Each
// statement covers a run of the order that follows the one before, so a walk
// goes on from one to the next. A blank field (NULL) comes before every
// value, as in SQLite's ORDER BY.

#include "store/engine/State.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::detail {

namespace {

bool Indexed(const File& file, int field) {
    return field <= file.keyCount || file.secondary.contains(field);
}

// The smallest value of a field's kind: "greater than blank".
QByteArray Lowest(const FieldDef& def) {
    return def.kind == Kind::Text ? QByteArrayLiteral("''") : QByteArrayLiteral("-9e999");
}

QByteArray SelectAll(const File& file) {
    return "SELECT rowid, " + file.columns + " FROM records";
}

// The statement `sql` of this table, prepared once for the session.
sqlite3_stmt* Borrow(Table& t, const QByteArray& sql, Result& result) {
    result = Ok;
    for (auto& [text, stmt] : t.borrowed) {
        if (text == sql) {
            if (t.row == stmt) {
                t.row = nullptr;
                t.level = -1;
            }
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
            return stmt;
        }
    }
    sqlite3_stmt* stmt = nullptr;
    auto idle = t.file->idle.find(sql);
    if (idle != t.file->idle.end() && !idle->second.empty()) {
        stmt = idle->second.back();
        idle->second.pop_back();
    } else {
        const int rc = sqlite3_prepare_v3(t.file->db, sql.constData(), static_cast<int>(sql.size()),
                                          SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            result = MapSqlite(rc);
            return nullptr;
        }
    }
    t.borrowed.emplace_back(sql, stmt);
    return stmt;
}

void LetGo(Table& t) {
    if (t.row) {
        sqlite3_reset(t.row);
        t.row = nullptr;
    }
    t.level = -1;
}

QVector<QVariant> KeyFromValues(const Table& t, const QVector<QVariant>& values) {
    QVector<QVariant> key;
    key.reserve(t.orderFields.size());
    for (int field : t.orderFields) {
        QVariant value = values.value(field - 1);
        // SQLite stores a NaN as NULL.
        if (!value.isNull() && t.file->fields[field - 1].kind != Kind::Text &&
            std::isnan(value.toDouble())) {
            value = QVariant();
        }
        key.push_back(value);
    }
    return key;
}

void StandOn(Table& t, sqlite3_stmt* st, int level, bool keyOnly = false) {
    t.current = sqlite3_column_int64(st, 0);
    // The key is read into the vector the table keeps, which a walk's
    // every step reuses.
    t.key.resize(t.orderFields.size());
    for (qsizetype i = 0; i < t.orderFields.size(); ++i) {
        const int field = t.orderFields[i];
        ReadColumn(st, field, t.file->fields[field - 1], t.key[i]);
    }
    t.vanished = false;
    t.rowStale = false;
    t.row = st;
    t.level = level;
    t.keyOnly = keyOnly;
}

// Conditions on fields that a search asks for, with their parameters.
struct Match {
    QVector<int> fields;
    const QVector<QVariant>* values = nullptr; // by field number - 1
};

QByteArray MatchSql(const File& file, const Match& match, int& param) {
    QByteArray sql;
    for (int field : match.fields) {
        if (!sql.isEmpty()) {
            sql += " AND ";
        }
        sql += MatchColumn(file, field) + " IS ?" + QByteArray::number(param++);
    }
    return sql;
}

void BindMatch(sqlite3_stmt* st, const File& file, const Match& match, int& param) {
    for (int field : match.fields) {
        BindValue(st, param++, file.fields[field - 1], match.values->value(field - 1));
    }
}

// The statement of level `level` (1..m+1) past the place (key, rowid).
QByteArray LevelSql(const Table& t, const Match& match, const QVector<QVariant>& key, int level) {
    const File& file = *t.file;
    int param = 1;
    QByteArray where = MatchSql(file, match, param);
    const int m = static_cast<int>(t.orderFields.size());
    for (int i = 1; i <= level && i <= m; ++i) {
        const int field = t.orderFields[i - 1];
        if (!where.isEmpty()) {
            where += " AND ";
        }
        where += OrderColumn(file, field);
        if (i < level) {
            where += " IS ?" + QByteArray::number(param++);
        } else if (key[i - 1].isNull()) {
            where += " >= " + Lowest(file.fields[field - 1]);
        } else {
            where += " > ?" + QByteArray::number(param++);
        }
    }
    if (level == m + 1) {
        if (!where.isEmpty()) {
            where += " AND ";
        }
        where += "rowid > ?" + QByteArray::number(param++);
    }
    return SelectAll(file) + " WHERE " + where + t.orderBy;
}

void BindLevel(sqlite3_stmt* st, const Table& t, const Match& match, const QVector<QVariant>& key,
               qint64 rowid, int level) {
    const File& file = *t.file;
    int param = 1;
    BindMatch(st, file, match, param);
    const int m = static_cast<int>(t.orderFields.size());
    for (int i = 1; i <= level && i <= m; ++i) {
        const int field = t.orderFields[i - 1];
        if (i < level || !key[i - 1].isNull()) {
            BindValue(st, param++, file.fields[field - 1], key[i - 1]);
        }
    }
    if (level == m + 1) {
        sqlite3_bind_int64(st, param++, rowid);
    }
}

// Stands on the first record after the place (key, rowid), from level
// `level` down; RecordNotFound when there is none.
Result SeekFrom(Table& t, const Match& match, const QVector<QVariant>& key, qint64 rowid,
                int level) {
    for (; level >= 1; --level) {
        Result r = Ok;
        sqlite3_stmt* st = Borrow(t, LevelSql(t, match, key, level), r);
        if (!st) {
            return r;
        }
        BindLevel(st, t, match, key, rowid, level);
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            StandOn(t, st, level);
            t.from = key;
            t.from.push_back(rowid);
            return Ok;
        }
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) {
            return MapSqlite(rc);
        }
    }
    return RecordNotFound;
}

Result SeekAfterCurrent(Table& t, const Match& match) {
    return SeekFrom(t, match, t.key, t.current, static_cast<int>(t.orderFields.size()) + 1);
}

// Starts a walk with `sql` (all records in order, from an offset when
// `offset` > 0) and stands on its first record.
Result StartWalk(Table& t, const QByteArray& sql, qint64 offset) {
    Result r = Ok;
    sqlite3_stmt* st = Borrow(t, sql, r);
    if (!st) {
        return r;
    }
    if (offset > 0) {
        sqlite3_bind_int64(st, 1, offset);
    }
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        StandOn(t, st, 0);
        return Ok;
    }
    sqlite3_reset(st);
    return rc == SQLITE_DONE ? RecordNotFound : MapSqlite(rc);
}

Result WalkFirst(Table& t) {
    return StartWalk(t, SelectAll(*t.file) + t.orderBy, 0);
}

Result WalkLast(Table& t) {
    QByteArray desc = t.orderBy;
    desc.replace(",", " DESC,");
    Result r = Ok;
    sqlite3_stmt* st = Borrow(t, SelectAll(*t.file) + desc + " DESC LIMIT 1", r);
    if (!st) {
        return r;
    }
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        StandOn(t, st, -1);
        return Ok;
    }
    sqlite3_reset(st);
    return rc == SQLITE_DONE ? RecordNotFound : MapSqlite(rc);
}

// One step of a walk standing on the current record.
Result StepWalk(Table& t) {
    const int rc = sqlite3_step(t.row);
    if (rc == SQLITE_ROW) {
        StandOn(t, t.row, t.level);
        return Ok;
    }
    const int level = t.level;
    LetGo(t);
    if (rc != SQLITE_DONE) {
        return MapSqlite(rc);
    }
    if (level <= 1) {
        return RecordNotFound;
    }
    // The next run of the order, past the same place.
    const QVector<QVariant> key = t.from.mid(0, t.from.size() - 1);
    const qint64 rowid = t.from.last().toLongLong();
    return SeekFrom(t, Match{}, key, rowid, level - 1);
}

bool StandsOnCurrent(const Table& t) {
    return t.row && !t.vanished && t.current != 0 && sqlite3_stmt_busy(t.row) &&
           sqlite3_column_int64(t.row, 0) == t.current;
}

} // namespace

// ---- Order -------------------------------------------------------------------------------

QByteArray OrderColumn(const File& file, int field) {
    return file.fields[field - 1].kind == Kind::Text ? Column(field) + " COLLATE PLANNER"
                                                     : Column(field);
}

QByteArray MatchColumn(const File& file, int field) {
    return Indexed(file, field) ? OrderColumn(file, field) : Column(field);
}

void SetupOrder(Table& t) {
    const File& file = *t.file;
    t.orderFields.clear();
    t.searches.clear(); // made again for the new order; `borrowed` keeps the statements
    if (t.index > 0) {
        t.orderFields.push_back(t.index);
    } else {
        for (int i = 1; i <= file.keyCount; ++i) {
            t.orderFields.push_back(i);
        }
    }
    t.orderBy = " ORDER BY ";
    for (int field : t.orderFields) {
        t.orderBy += OrderColumn(file, field) + ", ";
    }
    t.orderBy += "rowid";
}

Table::~Table() {
    for (auto& [sql, stmt] : borrowed) {
        sqlite3_finalize(stmt);
    }
}

void ResetWalks(File& file) {
    for (auto& [handle, table] : g.tables) {
        if (table->file == &file) {
            LetGo(*table);
        }
    }
}

namespace {

// Whether a change of the fields `changed` may have moved a record in the
// table's order.
bool OrderTouched(const Table& t, quint64 changed) {
    for (int field : t.orderFields) {
        if (field > 64 || (changed >> (field - 1)) & 1) {
            return true;
        }
    }
    return false;
}

} // namespace

void RecordChanged(File& file, qint64 rowid, Change change, const QVector<QVariant>* after,
                   quint64 changed) {
    for (auto& [handle, table] : g.tables) {
        Table& t = *table;
        if (t.file != &file) {
            continue;
        }
        // Record numbers shift when a record comes, goes, or moves in the
        // table's order (or may have moved: the fields changed not known).
        const bool touched = change != Change::Updated || OrderTouched(t, changed);
        if (touched) {
            t.position = 0;
        }
        if (change == Change::Inserted || t.current != rowid || t.vanished) {
            continue;
        }
        if (change == Change::Updated) {
            if (touched) {
                QVector<QVariant> key = KeyFromValues(t, *after);
                if (key != t.key) {
                    LetGo(t); // moved in this table's order: the next step seeks
                }
                t.key = std::move(key);
            }
            t.rowStale = true;
        } else {
            t.vanished = true;
            LetGo(t);
        }
    }
}

void OrderChanged(File& file) {
    for (auto& [handle, table] : g.tables) {
        Table& t = *table;
        if (t.file != &file) {
            continue;
        }
        LetGo(t);
        SetupOrder(t);
        t.position = 0;
        t.rowStale = false;
        if (t.current == 0) {
            continue;
        }
        Result r = Ok;
        sqlite3_stmt* st = Prepare(file, file.readSql, r);
        bool found = false;
        if (st) {
            sqlite3_bind_int64(st, 1, t.current);
            if (sqlite3_step(st) == SQLITE_ROW) {
                QVector<QVariant> values(file.fields.size());
                for (int i = 0; i < file.fields.size(); ++i) {
                    values[i] = ColumnValue(st, i, file.fields[i]);
                }
                t.key = KeyFromValues(t, values);
                found = true;
            }
            sqlite3_reset(st);
        }
        if (!found) {
            // Gone: the next step starts from the first record.
            t.current = 0;
            t.vanished = false;
            t.key.clear();
        }
    }
}

bool StandsOnStored(const Table& t) {
    return !t.rowStale && !t.keyOnly && StandsOnCurrent(t);
}

namespace {

// The storage class SQLite keeps a field's values in (see BuildSchema).
int StorageOf(Kind kind) {
    switch (kind) {
    case Kind::Text:
        return SQLITE_TEXT;
    case Kind::Short:
    case Kind::Date:
        return SQLITE_INTEGER;
    case Kind::Amount:
    case Kind::Number:
        return SQLITE_FLOAT;
    case Kind::Memo:
        return SQLITE_BLOB;
    }
    return SQLITE_NULL;
}

// Whether writing `value` would store exactly what the field holds: the
// same storage class and the same value (numbers to the bit, texts and
// memos to the byte), so that a field left out of an update keeps what it
// would have been given.
bool StoredAlready(sqlite3_value* stored, const FieldDef& def, const QVariant& value) {
    const int type = sqlite3_value_type(stored);
    if (value.isNull()) {
        return type == SQLITE_NULL;
    }
    if (type != StorageOf(def.kind)) {
        return false;
    }
    switch (def.kind) {
    case Kind::Text: {
        if (value.metaType() != QMetaType::fromType<QString>()) {
            return false;
        }
        const QString& text = *static_cast<const QString*>(value.constData());
        const auto* bytes = sqlite3_value_text(stored);
        const int length = sqlite3_value_bytes(stored);
        // Plain ASCII is compared as it stands; anything else as UTF-8.
        if (text.size() == length) {
            bool ascii = true;
            for (qsizetype i = 0; i < length && ascii; ++i) {
                const char16_t unit = text.at(i).unicode();
                if (unit >= 0x80) {
                    ascii = false;
                } else if (unit != bytes[i]) {
                    return false;
                }
            }
            if (ascii) {
                return true;
            }
        }
        const QByteArray utf8 = text.toUtf8();
        return utf8.size() == length &&
               std::memcmp(utf8.constData(), bytes, static_cast<size_t>(length)) == 0;
    }
    case Kind::Short:
    case Kind::Date:
        return value.metaType() == QMetaType::fromType<int>() &&
               sqlite3_value_int64(stored) == *static_cast<const int*>(value.constData());
    case Kind::Amount:
    case Kind::Number: {
        if (value.metaType() != QMetaType::fromType<double>()) {
            return false;
        }
        const double a = *static_cast<const double*>(value.constData());
        const double b = sqlite3_value_double(stored);
        return std::memcmp(&a, &b, sizeof a) == 0;
    }
    case Kind::Memo: {
        if (value.metaType() != QMetaType::fromType<QByteArray>()) {
            return false;
        }
        const QByteArray& bytes = *static_cast<const QByteArray*>(value.constData());
        const void* blob = sqlite3_value_blob(stored);
        return bytes.size() == sqlite3_value_bytes(stored) &&
               (bytes.isEmpty() ||
                std::memcmp(bytes.constData(), blob, static_cast<size_t>(bytes.size())) == 0);
    }
    }
    return false;
}

} // namespace

quint64 FieldsChanged(const Table& t, const QVector<QVariant>& values) {
    const File& file = *t.file;
    if (file.fields.size() > 64) {
        return ~quint64(0);
    }
    quint64 changed = 0;
    for (int i = 0; i < file.fields.size(); ++i) {
        if (!StoredAlready(sqlite3_column_value(t.row, i + 1), file.fields[i], values[i])) {
            changed |= quint64(1) << i;
        }
    }
    return changed;
}

void FileReverted(File& file) {
    ResetWalks(file);
    file.count = -1;
}

bool ReadFromRow(Table& t, QVector<QVariant>& values, const QVector<FieldNumber>* only) {
    if (t.rowStale || !StandsOnCurrent(t)) {
        return false;
    }
    if (t.keyOnly) {
        LetGo(t); // a search's statement: let go of the file's read transaction
        return false;
    }
    const File& file = *t.file;
    if (only) {
        for (const FieldNumber field : *only) {
            ReadColumn(t.row, field, file.fields[field - 1], values[field - 1]);
        }
    } else {
        for (int i = 0; i < file.fields.size(); ++i) {
            ReadColumn(t.row, i + 1, file.fields[i], values[i]);
        }
    }
    if (t.level < 0) {
        LetGo(t); // a search's statement: let go of the file's read transaction
    }
    return true;
}

void StandOnNew(Table& t, qint64 rowid, const QVector<QVariant>& values) {
    LetGo(t);
    t.current = rowid;
    t.vanished = false;
    t.rowStale = false;
    t.position = 0;
    t.key = KeyFromValues(t, values);
}

Result CountOf(File& file, std::int32_t& count) {
    if (file.count < 0) {
        Result r = Ok;
        sqlite3_stmt* st = Prepare(file, QByteArrayLiteral("SELECT count(*) FROM records"), r);
        if (!st) {
            return r;
        }
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            file.count = sqlite3_column_int(st, 0);
        }
        sqlite3_reset(st);
        if (rc != SQLITE_ROW) {
            return MapSqlite(rc);
        }
    }
    count = file.count;
    return Ok;
}

namespace {

Result TableFor(const char* operation, TableHandle table, Table*& t) {
    t = nullptr;
    if (Result r = Enter(operation); r != Ok) {
        return r;
    }
    t = FindTable(table);
    if (!t) {
        return InvalidTableHandle;
    }
    BeginRead(*t->file);
    return Ok;
}

// A table with at least one record.
Result FilledTableFor(const char* operation, TableHandle table, Table*& t) {
    Result r = TableFor(operation, table, t);
    std::int32_t count = 0;
    if (r == Ok) {
        r = CountOf(*t->file, count);
    }
    if (r == Ok && count == 0) {
        r = TableEmpty;
    }
    return r;
}

} // namespace

} // namespace engine::detail

// ---- Operations ------------------------------------------------------------------------

namespace engine {

using namespace detail;

Result OpenTable(const QString& name, TableHandle& table, FieldNumber index, int saveEveryChange) {
    table = 0;
    if (Result r = Enter("OpenTable"); r != Ok) {
        return r;
    }
    Q_UNUSED(saveEveryChange);
    if (!ValidTableName(name)) {
        return TableNameInvalid;
    }
    const TableHandle h = FreeHandle(g.tables);
    if (h == 0) {
        return NoMoreTableHandles;
    }
    File* file = nullptr;
    Result r = AcquireFile(name, file);
    if (r != Ok) {
        return r;
    }
    if (r = HealIndexes(*file, name); r != Ok) {
        ReleaseFile(file);
        return r;
    }
    if (index != 0 && !file->secondary.contains(index)) {
        const bool noSuchField = index < 0 || index > file->fields.size();
        ReleaseFile(file);
        return noSuchField ? InvalidFieldHandle : SecondaryIndexNotFound;
    }
    auto t = std::make_unique<Table>();
    t->file = file;
    t->index = index;
    SetupOrder(*t);
    // The first record is current. The walk that found it stays standing,
    // inside the file's read transaction, so that a walk from the first
    // record (GotoFirst, then GotoNext) goes on from it.
    BeginRead(*file);
    r = WalkFirst(*t);
    t->position = r == Ok ? 1 : 0;
    if (r != Ok && r != RecordNotFound) {
        ReleaseFile(file);
        return r;
    }
    g.tables.emplace(h, std::move(t));
    table = h;
    return Ok;
}

Result CloseTable(TableHandle table) {
    if (Result r = Enter("CloseTable"); r != Ok) {
        return r;
    }
    auto it = g.tables.find(table);
    if (it == g.tables.end()) {
        return InvalidTableHandle;
    }
    // Record buffers and memos of the table go with it.
    for (auto rec = g.records.begin(); rec != g.records.end();) {
        if (rec->second->table == table) {
            const RecordHandle rh = rec->first;
            for (auto m = g.memos.begin(); m != g.memos.end();) {
                m = m->second->record == rh ? g.memos.erase(m) : std::next(m);
            }
            rec = g.records.erase(rec);
        } else {
            ++rec;
        }
    }
    Table& t = *it->second;
    File* file = t.file;
    // Its statements stay with the file for the next table opened on it.
    for (auto& [sql, stmt] : t.borrowed) {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        file->idle[sql].push_back(stmt);
    }
    t.borrowed.clear();
    t.row = nullptr;
    g.tables.erase(it);
    g.closes++;
    ReleaseFile(file);
    return Ok;
}

Result CountRecords(TableHandle table, std::int32_t& count) {
    count = 0;
    Table* t = nullptr;
    Result r = TableFor("CountRecords", table, t);
    return r == Ok ? CountOf(*t->file, count) : r;
}

namespace {

// The record after the current one; its number follows the current one's.
Result StepNext(Table& t) {
    if (t.current == 0) {
        const Result r = WalkFirst(t); // no current record: the first one follows
        t.position = r == Ok ? 1 : 0;
        return r;
    }
    const std::int32_t position = t.position;
    Result r;
    if (StandsOnCurrent(t) && t.level >= 0) {
        r = StepWalk(t);
    } else {
        LetGo(t);
        r = SeekAfterCurrent(t, Match{});
    }
    if (r == Ok) {
        t.position = position > 0 ? position + 1 : 0;
    } else if (r != RecordNotFound) {
        t.position = 0;
    }
    return r;
}

} // namespace

Result GotoRecord(TableHandle table, std::int32_t number) {
    Table* t = nullptr;
    Result r = FilledTableFor("GotoRecord", table, t);
    if (r != Ok) {
        return r;
    }
    if (number < 1 || number > t->file->count) {
        return ArgumentOutOfRange;
    }
    // A walk by record numbers steps; any other number is counted out.
    if (t->position > 0 && t->current != 0 && !t->vanished) {
        if (number == t->position) {
            return Ok;
        }
        if (number == t->position + 1) {
            r = StepNext(*t);
            return r == RecordNotFound ? ArgumentOutOfRange : r;
        }
    }
    if (number == 1) {
        r = WalkFirst(*t);
    } else {
        r = StartWalk(*t, SelectAll(*t->file) + t->orderBy + " LIMIT -1 OFFSET ?1", number - 1);
    }
    t->position = r == Ok ? number : 0;
    return r == RecordNotFound ? ArgumentOutOfRange : r;
}

Result GotoFirst(TableHandle table) {
    Table* t = nullptr;
    Result r = FilledTableFor("GotoFirst", table, t);
    if (r != Ok) {
        return r;
    }
    // A walk standing on the first record as it is stored (since the
    // table's open, say) is where this would stand again.
    if (t->position == 1 && t->level >= 0 && StandsOnStored(*t)) {
        return Ok;
    }
    r = WalkFirst(*t);
    t->position = r == Ok ? 1 : 0;
    return r == RecordNotFound ? TableEmpty : r;
}

Result GotoNext(TableHandle table) {
    Table* t = nullptr;
    Result r = TableFor("GotoNext", table, t);
    if (r != Ok) {
        return r;
    }
    r = StepNext(*t);
    return r == RecordNotFound ? EndOfTable : r;
}

Result DeleteCurrent(TableHandle table) {
    Table* t = nullptr;
    Result r = FilledTableFor("DeleteCurrent", table, t);
    if (r != Ok) {
        return r;
    }
    if (t->current == 0 || t->vanished) {
        return RecordNotFound;
    }
    File& file = *t->file;
    const qint64 rowid = t->current;
    r = WriteInTransaction(file, [&] {
        Result pr = Ok;
        sqlite3_stmt* st =
            Prepare(file, QByteArrayLiteral("DELETE FROM records WHERE rowid = ?1"), pr);
        if (!st) {
            return pr;
        }
        sqlite3_bind_int64(st, 1, rowid);
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        return rc == SQLITE_DONE ? Ok : MapWriteFailure(file.db, rc);
    });
    if (r != Ok) {
        return r;
    }
    if (file.count > 0) {
        file.count--;
    }
    const std::int32_t position = t->position;
    RecordChanged(file, rowid, Change::Deleted);
    // The record that followed becomes current; after the last, the new last.
    r = SeekFrom(*t, Match{}, t->key, rowid, static_cast<int>(t->orderFields.size()) + 1);
    if (r == Ok) {
        t->position = position; // the follower takes the number
    } else if (r == RecordNotFound) {
        r = WalkLast(*t);
        t->position = r == Ok ? file.count : 0;
    }
    if (r == RecordNotFound) {
        t->current = 0;
        t->vanished = false;
        t->key.clear();
        r = Ok;
    }
    return r;
}

namespace {

// The fields a search matches: the first `keyFields` key fields, or the one
// field `field`.
struct Wanted {
    int keyFields = 0;
    int field = 0;

    int id() const { return keyFields > 0 ? keyFields : -field; }
    QVector<int> fields() const {
        QVector<int> list;
        if (keyFields > 0) {
            for (int i = 1; i <= keyFields; ++i) {
                list << i;
            }
        } else {
            list << field;
        }
        return list;
    }
};

// The statement of a search from the start: the first record in the
// table's order that matches, read only as far as the walk order needs
// (rowid and the order fields, each in its own field's column, the other
// columns NULL), which the index answers by itself. Reset; the caller binds
// every parameter.
// `reset`: a statement that was reset already.
sqlite3_stmt* FirstMatch(Table& t, const Wanted& wanted, sqlite3_stmt* reset, Result& result) {
    for (auto& [id, stmt] : t.searches) {
        if (id == wanted.id()) {
            if (t.row == stmt) {
                LetGo(t);
            } else if (stmt != reset) {
                sqlite3_reset(stmt); // every parameter is bound anew
            }
            result = Ok;
            return stmt;
        }
    }
    const File& file = *t.file;
    int last = 0;
    for (int field : t.orderFields) {
        last = std::max(last, field);
    }
    QByteArray sql = "SELECT rowid";
    for (int i = 1; i <= last; ++i) {
        sql += t.orderFields.contains(i) ? ", " + Column(i) : QByteArrayLiteral(", NULL");
    }
    int param = 1;
    const QVector<int> fields = wanted.fields();
    sql += " FROM records WHERE " + MatchSql(file, Match{fields, nullptr}, param) + t.orderBy +
           " LIMIT 1";
    sqlite3_stmt* stmt = Borrow(t, sql, result);
    if (stmt) {
        t.searches.emplace_back(wanted.id(), stmt);
    }
    return stmt;
}

Result Search(Table& t, const Record& rec, const Wanted& wanted, bool after) {
    sqlite3_stmt* const previous = t.row;
    LetGo(t);
    t.position = 0;
    if (after && t.current != 0) {
        return SeekAfterCurrent(t, Match{wanted.fields(), &rec.values});
    }
    Result r = Ok;
    sqlite3_stmt* st = FirstMatch(t, wanted, previous, r);
    if (!st) {
        return r;
    }
    const File& file = *t.file;
    if (wanted.keyFields > 0) {
        for (int i = 1; i <= wanted.keyFields; ++i) {
            BindValue(st, i, file.fields[i - 1], rec.values[i - 1]);
        }
    } else {
        BindValue(st, 1, file.fields[wanted.field - 1], rec.values[wanted.field - 1]);
    }
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        StandOn(t, st, -1, true);
        return Ok;
    }
    sqlite3_reset(st);
    return rc == SQLITE_DONE ? RecordNotFound : MapSqlite(rc);
}

Result SearchTableFor(const char* operation, TableHandle table, RecordHandle record, Table*& t,
                      Record*& rec) {
    Result r = TableFor(operation, table, t);
    if (r != Ok) {
        return r;
    }
    rec = FindRecord(record);
    return (!rec || rec->table != table) ? InvalidRecordHandle : Ok;
}

} // namespace

Result SearchKey(TableHandle table, RecordHandle record, int keyFieldCount, int mode) {
    Table* t = nullptr;
    Record* rec = nullptr;
    Result r = SearchTableFor("SearchKey", table, record, t, rec);
    if (r != Ok) {
        return r;
    }
    if (t->file->keyCount == 0) {
        return TableNotIndexed;
    }
    if (keyFieldCount < 1 || keyFieldCount > t->file->keyCount || (mode != 0 && mode != 1)) {
        return ArgumentOutOfRange;
    }
    return Search(*t, *rec, Wanted{keyFieldCount, 0}, mode == SearchNext);
}

Result SearchField(TableHandle table, RecordHandle record, FieldNumber field, int mode) {
    Table* t = nullptr;
    Record* rec = nullptr;
    Result r = SearchTableFor("SearchField", table, record, t, rec);
    if (r != Ok) {
        return r;
    }
    if (field < 1 || field > t->file->fields.size()) {
        return InvalidFieldHandle;
    }
    if (t->file->fields[field - 1].kind == Kind::Memo) {
        return CannotSearchOnBlob;
    }
    if (mode != 0 && mode != 1) {
        return ArgumentOutOfRange;
    }
    return Search(*t, *rec, Wanted{0, field}, mode == SearchNext);
}

Result FieldNumberOf(TableHandle table, const QString& name, FieldNumber& field) {
    field = 0;
    Table* t = nullptr;
    if (Result r = TableFor("FieldNumberOf", table, t); r != Ok) {
        return r;
    }
    for (int i = 0; i < t->file->fields.size(); ++i) {
        if (t->file->fields[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            field = static_cast<FieldNumber>(i + 1);
            return Ok;
        }
    }
    return InvalidFieldName;
}

Result FieldType(TableHandle table, FieldNumber field, QString& typeCode) {
    typeCode.clear();
    Table* t = nullptr;
    if (Result r = TableFor("FieldType", table, t); r != Ok) {
        return r;
    }
    if (field < 1 || field > t->file->fields.size()) {
        return InvalidFieldHandle;
    }
    typeCode = t->file->fields[field - 1].type;
    return Ok;
}

} // namespace engine
