// SPDX-License-Identifier: GPL-3.0-or-later
// The table engine's inner state, shared by its parts:
//
//   Sql.cpp           SQLite results onto engine codes, connections, statements
//   Files.cpp         table files, their schemas and journals
//   Tables.cpp        the session and the operations on tables by name
//   Cursors.cpp       open tables: walk order, positions and searches
//   Records.cpp       record buffers and their fields, dates
//   Memos.cpp         memo fields
//   Transactions.cpp  transactions over one or several files
//   Faults.cpp        the entry check of every operation and fault injection
//
// Each table is one SQLite file <Table>.DB holding three tables: `fields`
// (the schema: number, name, type code), `meta` (the primary key's field
// count) and `records` (one column f1..fn per field, in stored order by
// rowid). A primary index is a unique SQL index over f1..fN; a secondary
// index is an SQL index on one column. Texts are ordered and indexed with
// the planner's own collation "PLANNER".
#pragma once

#include "store/Engine.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVector>

#include <sqlite3.h>
#include <sys/types.h>

#include <map>
#include <memory>
#include <vector>

namespace engine::detail {

// ---- Fields ---------------------------------------------------------------------

enum class Kind { Text, Short, Date, Amount, Number, Memo };

struct FieldDef {
    QString name;
    QString type;
    Kind kind = Kind::Text;
    int width = 0; // characters, for text fields
};

bool ParseType(const QString& code, FieldDef& def);
bool ValidTableName(const QString& name);
bool ValidFieldName(const QString& name);
QByteArray Column(int field);

// ---- SQLite ---------------------------------------------------------------------

Result MapSqlite(int rc);
// The code of a failed write: like MapSqlite, but a journal that could not
// be made (a write-protected or immutable directory) answers for the
// directory instead of "Could not find file".
Result MapWriteFailure(sqlite3* db, int rc);
Result Exec(sqlite3* db, const char* sql);
int PlannerCollation(void*, int lengthA, const void* a, int lengthB, const void* b);

// ---- Files ----------------------------------------------------------------------

struct File {
    QString path; // the table file itself (a link followed)
    QString tableName;
    sqlite3* db = nullptr;
    int refs = 0; // open tables, and the transaction while it holds the file
    bool inTransaction = false;
    // Reads run inside one read transaction of SQLite's while tables are
    // open on the file (see Transactions.cpp).
    bool reading = false;
    dev_t device = 0; // the file's identity when its connection was made
    ino_t inode = 0;
    QVector<FieldDef> fields;
    int keyCount = 0;
    QVector<int> secondary;  // fields with a secondary index
    QByteArray columns;      // "f1,f2,...,fn"
    std::int32_t count = -1; // records, -1 when not known
    QByteArray insertSql;    // the statements every record write uses
    QByteArray updateSql;
    QByteArray readSql;
    // Updates that set only some fields, by the mask of the fields they set
    // (bit i for field i + 1), prepared when first needed; the statements
    // are among `statements`.
    std::map<quint64, sqlite3_stmt*> partialUpdates;
    qint32 number = 0; // the file's own number (`user_version`), see Files.cpp
    // Statements by their SQL, prepared once for the session.
    std::map<QByteArray, sqlite3_stmt*> statements;
    // Statements that open tables stand on while they walk, not in use now.
    std::map<QByteArray, std::vector<sqlite3_stmt*>> idle;

    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();
};

// A cached statement of the file, reset and without bindings.
sqlite3_stmt* Prepare(File& file, const QByteArray& sql, Result& result);
// Forgets every prepared statement of the file (after its schema changed).
void DropStatements(File& file);

// The path of a table's file in the current directory: the name itself, or
// the file a symbolic link there points to. A path that exists but is not a
// table file one can use is refused: a dangling link (CouldNotFindFile) or
// something other than a regular file (InvalidFileName).
Result TablePath(const QString& name, QString& path);
// Whether anything at all stands under the table's name (a dangling link
// too).
bool NameTaken(const QString& name);
// tableName: the table the file stands for, when it is not the file's own
// name without ".DB" (a table name that is a link).
Result OpenConnection(const QString& path, bool create, sqlite3*& db,
                      const QString& tableName = QString());
// Sets a journal beside the table file aside (and reports it) unless it was
// made for this file; see Files.cpp. NoAccessToDirectory when it cannot.
Result SetAsideForeignJournal(const QString& path, const QString& tableName = QString());
Result LoadSchema(File& file);
// The checks of a table file before anything of it is used: every page,
// the engine's schema tables, the layout the planner gives a table of that
// name (its fields, their types, its key fields) and every stored value
// against its field's type. A mismatch is TableCorrupted. lacksIndexes: the
// file is sound but lacks an index its table keeps (healed at its open).
Result VerifyFile(File& file, const QString& tableName, bool& lacksIndexes);
// Gives a table of the planner's found without an index it keeps (a run
// stopped between making a table and indexing it) that index, when nothing
// else stands on the file; TableCorrupted when its keys stand twice.
Result HealIndexes(File& file, const QString& tableName);
// SQLite's integrity check: every page and every index against its records.
Result IntegrityCheck(sqlite3* db);
// Whether the fields of a kept file are those of the named table.
bool FieldsFit(const File& file, const QString& tableName);
// The statements that make the primary index over the first keyCount fields
// and a secondary index on one field.
QByteArray PrimaryIndexSql(const File& file, int keyCount);
QByteArray SecondaryIndexSql(const File& file, int field);
Result BuildSchema(sqlite3* db, const QVector<FieldDef>& fields);
// Makes again every index of the file that was not built as this build
// builds it (an earlier version's order, a collation unknown here, or the
// planner's order under other collation data). A file that cannot be
// written keeps its indexes; it stays readable.
void RenewIndexes(File& file);
// Registered on every connection: an index in a collation this build does
// not know is read in the planner's order (until RenewIndexes rebuilds it),
// so that the file still opens.
void CollationNeeded(void*, sqlite3* db, int textRepresentation, const char* name);
// Gives a new file a number of its own.
Result GiveNumber(sqlite3* db);
// Finds or opens the connection of a table file, kept for the session. The
// file must exist.
Result AcquireFile(const QString& name, File*& file);
void ReleaseFile(File* file);
// The kept file of a path, or null.
File* KeptFile(const QString& path);
// Closes a kept connection that nothing uses (so the file may be replaced);
// false when a table is open on it or a transaction holds it.
bool CloseIdleFile(const QString& path);
bool FileIsOpen(const QString& path);
bool SyncDirectory(const QString& path);
QString TempPath(const QString& path);
void RemoveWithJournal(const QString& path);
Result ReplaceFile(const QString& temp, const QString& path);
// Undoes a commit over several files that a crash cut short (see
// Transactions.cpp); called before a table file is first read.
void RecoverPendingCommit(const QString& tablePath);

// ---- Open tables ------------------------------------------------------------------

struct Table {
    File* file = nullptr;
    FieldNumber index = 0;
    QVector<int> orderFields; // the fields of the walk order; the rowid comes last
    QByteArray orderBy;       // " ORDER BY ..."
    // The current record: its rowid (0 = none) and its values in the order
    // fields. When `vanished`, the record was deleted and `key` keeps the
    // place where it stood, so that the next record can still be found.
    qint64 current = 0;
    bool vanished = false;
    QVector<QVariant> key;
    // The statement standing on the current record, when one does: a walk
    // (`level` >= 0, stepped by GotoNext) or a search (`level` -1).
    sqlite3_stmt* row = nullptr;
    QByteArray rowSql;
    int level = -1;
    // The current record was changed after the statement read it: the walk
    // goes on, but the record itself is read again.
    bool rowStale = false;
    // The current record's number in the walk order (from 1), 0 when not
    // known: kept while stepping, forgotten when records come, go or move.
    std::int32_t position = 0;
    QVector<QVariant> from; // the key a walk started after
    // The statement standing on the current record holds only its key (a
    // search's): the record itself is read by its rowid.
    bool keyOnly = false;
    std::vector<std::pair<QByteArray, sqlite3_stmt*>> borrowed;
    // The statements of searches from the start, among `borrowed`, by the
    // fields they match (n > 0: the first n key fields; -f: field f).
    std::vector<std::pair<int, sqlite3_stmt*>> searches;

    Table() = default;
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
    ~Table();
};

struct Record {
    TableHandle table = 0;
    QVector<QVariant> values; // null = blank; memos hold QByteArray
};

struct Memo {
    RecordHandle record = 0;
    FieldNumber field = 0;
    QByteArray data;
    bool writing = false;
};

struct Session {
    bool open = false;
    bool inTransaction = false;
    std::map<QString, std::unique_ptr<File>> files; // by path
    std::map<TableHandle, std::unique_ptr<Table>> tables;
    std::map<RecordHandle, std::unique_ptr<Record>> records;
    std::map<MemoHandle, std::unique_ptr<Memo>> memos;
    // Counts the closes of tables and record buffers, so that a handle
    // looked up before one is known to be still good (see FindTable).
    std::uint64_t closes = 0;
};

// Never destroyed: a program that returns from main with tables still open
// (or whose own static objects close tables as they go) finds the session
// whole to the end, and its files are closed by the system.
extern Session& g;

Table* FindTable(TableHandle h);
Record* FindRecord(RecordHandle h);
Memo* FindMemo(MemoHandle h);

template <typename Map> std::int16_t FreeHandle(const Map& map) {
    for (int h = 1; h <= 32767; ++h) {
        if (map.find(static_cast<std::int16_t>(h)) == map.end()) {
            return static_cast<std::int16_t>(h);
        }
    }
    return 0;
}

// ---- Values ---------------------------------------------------------------------

void BindValue(sqlite3_stmt* st, int index, const FieldDef& def, const QVariant& value);
QVariant ColumnValue(sqlite3_stmt* st, int col, const FieldDef& def);
// Reads a column into `out` as ColumnValue would give it, reusing what `out`
// holds: a walk reads every record into the same buffer, and a number or a
// text written over the value before it saves making a new value each time.
void ReadColumn(sqlite3_stmt* st, int col, const FieldDef& def, QVariant& out);
// Cuts a text to at most `width` characters, never inside a character.
QString CutToWidth(const QString& text, int width);

// ---- Cursors, as the record operations use them -------------------------------------

void SetupOrder(Table& table);
// Lets go of every statement standing in the file (before a rollback, or a
// change of many records). A single change leaves the walks standing: SQLite
// keeps a statement's place across changes made on the same connection, and
// RecordChanged lets go of the walks whose order the change moved.
void ResetWalks(File& file);
// After a change through any handle: the record `rowid` was inserted, or
// updated to `after` in the fields `changed` (bit i for field i + 1; every
// bit when not known), or deleted.
enum class Change { Inserted, Updated, Deleted };
void RecordChanged(File& file, qint64 rowid, Change change,
                   const QVector<QVariant>* after = nullptr, quint64 changed = ~quint64(0));
// Whether the table's statement stands on its current record as it is
// stored (not changed since the statement read it).
bool StandsOnStored(const Table& table);
// The fields (bit i for field i + 1) whose stored value differs from
// `values`, read from the statement standing on the current record (see
// StandsOnStored). All bits (~0) when a difference cannot be told apart
// this way (a file of more than 64 fields).
quint64 FieldsChanged(const Table& table, const QVector<QVariant>& values);
// After a rollback or a change of many records: positions are kept, counts
// and statements are read again.
void FileReverted(File& file);
// After the file's indexes or records were put back or changed under every
// table: each table's order is set up again and its current record's place
// read anew.
void OrderChanged(File& file);
// Reads the current record from the statement standing on it; false when
// none does.
// `only`: just these fields (field numbers), the other values untouched.
bool ReadFromRow(Table& table, QVector<QVariant>& values,
                 const QVector<FieldNumber>* only = nullptr);
// Makes a record just stored through the table its current record.
void StandOnNew(Table& table, qint64 rowid, const QVector<QVariant>& values);
Result CountOf(File& file, std::int32_t& count);
Result InsertValues(File& file, const QVector<QVariant>& values, qint64& rowid);
// Is there a record (other than `except`) with the buffer's key?
Result KeyTaken(File& file, const QVector<QVariant>& values, qint64 except, bool& taken);
// The expression a field is compared with: texts of an indexed field in the
// planner's collation, so that the index serves the comparison.
QByteArray MatchColumn(const File& file, int field);
QByteArray OrderColumn(const File& file, int field);

// ---- Transactions ---------------------------------------------------------------

// Joins the file to the session's transaction before its first change, and
// lets go of the walks standing in it.
Result BeforeWrite(File& file);
// Keeps the file's reads inside one read transaction until a write or the
// close of the last table on the file ends it. Every record and field call
// passes here, so the check that one runs already is made in line.
void BeginReadOnce(File& file); // begins it (when no transaction holds the file)
inline void BeginRead(File& file) {
    if (!file.reading && !file.inTransaction) {
        BeginReadOnce(file);
    }
}
void EndRead(File& file);
// Starts a transaction of SQLite's on the file, and ends it.
Result BeginWrite(File& file);
Result CommitWrite(File& file);
// Runs `change` on the file in a transaction of its own unless the session's
// transaction holds the file already.
template <typename Change> Result WriteInTransaction(File& file, Change change) {
    Result r = BeforeWrite(file);
    if (r != Ok) {
        return r;
    }
    const bool own = !file.inTransaction;
    if (own) {
        r = BeginWrite(file);
        if (r != Ok) {
            return r;
        }
    }
    r = change();
    if (own) {
        if (r == Ok) {
            r = CommitWrite(file);
        }
        if (r != Ok) {
            FileReverted(file);
            Exec(file.db, "ROLLBACK");
        }
    }
    return r;
}

// ---- Entry ----------------------------------------------------------------------

// An injected fault only (for operations that need no session).
bool FaultFires(const char* operation, Result& code);
// Whether any fault is waiting to fire.
extern bool g_faultsWaiting;
// The check every operation starts with: an injected fault for `operation`
// fires, or the session must be open.
inline Result Enter(const char* operation) {
    Result fault = Ok;
    if (g_faultsWaiting && FaultFires(operation, fault)) {
        return fault;
    }
    return g.open ? Ok : EngineNotInitialized;
}

} // namespace engine::detail
