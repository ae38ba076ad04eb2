// SPDX-License-Identifier: GPL-3.0-or-later
// The session, and the operations on tables by name.

#include "store/engine/State.h"

#include "store/NameOrder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace engine::detail {

// Bound at static initialization to an object no code deletes, so its destructor does not run at
// exit. Code that runs before this initializer, such as another source file's static objects,
// would find the reference not yet bound.
Session& g = *new Session;

namespace {

// An injected fault or a closed session answers before a bad name does. `operation` is also the
// name faults are matched by, so each caller passes its own public name.
Result NamedFor(const char* operation, const QString& name) {
    if (Result r = Enter(operation); r != Ok) {
        return r;
    }
    return ValidTableName(name) ? Ok : TableNameInvalid;
}

// The file of a table that no table is open on, for a change to the file as
// a whole (its indexes, its records all at once).
Result AcquireClosed(const char* operation, const QString& name, File*& file) {
    if (Result r = NamedFor(operation, name); r != Ok) {
        return r;
    }
    QString path;
    if (Result r = TablePath(name, path); r != Ok) {
        return r;
    }
    // Checked before AcquireFile, so a refusal leaves no reference to give back. After Ok the
    // caller owes a ReleaseFile on every way out, failures included.
    if (FileIsOpen(path)) {
        return OperationOnOpenTable;
    }
    return AcquireFile(name, file);
}

// A file that a table is open on, or that the session's transaction holds,
// is not replaced or deleted.
bool Busy(const QString& path) {
    // A path without a kept File is free, and so is a kept file with no open table and no
    // transaction. Callers then close that idle connection before they touch the file.
    const File* kept = KeptFile(path);
    return kept && (FileIsOpen(path) || kept->inTransaction);
}

// A table name that is a link to the file of another table in the data
// directory: replacing or deleting "the table" would replace or delete that
// other table, so it is refused as a file that is not this table.
bool AnotherTablesFile(const QString& name, const QString& path) {
    // Only a target inside the data directory counts. If A.DB links to B.DB beside it, the name is
    // A but the path ends in B.DB, so the answer is true; a link to a file in another directory
    // gives false and is allowed.
    const QString dataDir = QDir::current().canonicalPath();
    const QFileInfo target(path);
    return target.absolutePath() == dataDir &&
           target.fileName() != name + QStringLiteral(".DB");
}

// After the indexes of a file changed: the tables open on it walk in the
// new order.
void IndexesChanged(File& file) {
    // Statements prepared under the old indexes go first, and with them the place each open table
    // stood on. AddIndex and DropIndex bring `keyCount` and `secondary` up to date before calling
    // this, so the order is set up from the new state.
    DropStatements(file);
    OrderChanged(file);
}

Result ExecChange(File& file, const QByteArray& sql) {
    return MapWriteFailure(file.db,
                           sqlite3_exec(file.db, sql.constData(), nullptr, nullptr, nullptr));
}

} // namespace

// The text representation SQLite asks for is ignored: the comparison reads UTF-8, and SQLite
// converts other encodings before calling it.
void CollationNeeded(void*, sqlite3* db, int, const char* name) {
    sqlite3_create_collation_v2(db, name, SQLITE_UTF8, nullptr, &PlannerCollation, nullptr);
}

// Writes out the SQL each index should have, compares it with what the file stores, then remakes
// the differing ones and, if the name order changed, rebuilds the text indexes, all in one
// transaction. No result is returned: a failed renewal is rolled back and the file goes on with
// the indexes it had.
void RenewIndexes(File& file) {
    if (g.inTransaction || file.inTransaction) {
        return; // renewed on a later opening, outside the session's transaction
    }
    // The indexes as this build makes them.
    std::vector<std::pair<QByteArray, QByteArray>> wanted;
    bool textIndexed = false;
    if (file.keyCount > 0) {
        // SQLite keeps an index's CREATE statement as text, and the comparison below is byte for
        // byte. A change of spacing here, or in what OrderColumn gives, therefore makes indexes
        // already stored count as outdated.
        QByteArray sql = "CREATE UNIQUE INDEX pk ON records (";
        for (int i = 1; i <= file.keyCount; ++i) {
            sql += (i > 1 ? ", " : "") + OrderColumn(file, i);
            textIndexed = textIndexed || file.fields[i - 1].kind == Kind::Text;
        }
        wanted.emplace_back("pk", sql + ')');
    }
    for (int field : file.secondary) {
        // `field - 1` is used as a position in `fields` below, so a number outside 1..size is
        // passed over.
        if (field < 1 || field > file.fields.size()) {
            continue;
        }
        const QByteArray name = "sec_" + QByteArray::number(field);
        wanted.emplace_back(name, "CREATE INDEX " + name + " ON records (" +
                                      OrderColumn(file, field) + ')');
        textIndexed = textIndexed || file.fields[field - 1].kind == Kind::Text;
    }
    // Without indexes there is no stored order to go stale, so such a file is not given a
    // `nameOrder` mark here.
    if (wanted.empty()) {
        return;
    }
    std::vector<std::pair<QByteArray, QByteArray>> remake;
    for (const auto& [name, sql] : wanted) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(file.db,
                               "SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?1",
                               -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return;
        }
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        QByteArray stored;
        if (sqlite3_step(st) == SQLITE_ROW) {
            stored = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
        // An index that does not exist yields no row and leaves `stored` without text, so it
        // differs from the wanted SQL and is made along with the outdated ones.
        if (stored != sql) {
            remake.emplace_back(name, sql);
        }
    }
    // The order the planner's indexes were built in, kept in the file.
    qint64 mark = 0;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(file.db, "SELECT value FROM meta WHERE key = 'nameOrder'", -1, &st,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        mark = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
    // The mark matters only when an indexed field holds text, since only texts are ordered by the
    // planner's collation. A file without a `nameOrder` row leaves `mark` at 0.
    const bool reorder = textIndexed && mark != NameOrderMark();
    if (remake.empty() && !reorder) {
        return;
    }
    const Result r = WriteInTransaction(file, [&] {
        Result change = Ok;
        for (const auto& [name, sql] : remake) {
            // IF EXISTS lets the same two steps serve a missing index and an outdated one. If the
            // CREATE that follows fails, the rollback brings the dropped index back.
            change = ExecChange(file, "DROP INDEX IF EXISTS " + name);
            if (change == Ok) {
                change = ExecChange(file, sql);
            }
            if (change != Ok) {
                return change;
            }
        }
        if (reorder) {
            change = ExecChange(file, "REINDEX PLANNER");
        }
        if (change == Ok) {
            // Written in the same transaction as the rebuilt indexes, so the file cannot carry the
            // new mark with indexes still in the old order.
            change = ExecChange(file, "INSERT OR REPLACE INTO meta (key, value) VALUES "
                                      "('nameOrder', " +
                                          QByteArray::number(NameOrderMark()) + ')');
        }
        return change;
    });
    if (r == Ok) {
        IndexesChanged(file);
    }
}

} // namespace engine::detail

namespace engine {

using namespace detail;

// ---- Session ------------------------------------------------------------------------------

Result InitSession(const QString& clientName, int shareMode) {
    // Enter cannot be used here, as it refuses while the session is closed; only its fault check
    // is wanted.
    Result fault = Ok;
    if (FaultFires("InitSession", fault)) {
        return fault;
    }
    if (g.open) {
        return EngineAlreadyInitialized;
    }
    if (clientName.isEmpty() || shareMode < 0 || shareMode > 2) {
        return InvalidArgument;
    }
    g.open = true;
    g.inTransaction = false;
    RecoverPendingCommit(QString());
    return Ok;
}

Result FlushSession() {
    // Every change is already on disk when the call that made it returns.
    return Enter("FlushSession");
}

Result EndSession() {
    if (Result r = Enter("EndSession"); r != Ok) {
        return r;
    }
    // An unfinished transaction is undone, not committed. This needs the files still connected, so
    // it comes before anything is cleared.
    if (g.inTransaction) {
        RollbackTransaction();
    }
    // Cleared from the dependent to what it depends on: a memo names its record, a record its
    // table, and a table points to its File. Destroying the files first would leave tables with
    // dangling pointers, which DropStatements, run by each File's destructor, would still go
    // through.
    g.memos.clear();
    g.records.clear();
    g.tables.clear();
    g.closes++;
    g.files.clear();
    g.open = false;
    return Ok;
}

bool SessionOpen() {
    return g.open;
}

Result ReleaseTableFiles() {
    if (Result r = Enter("ReleaseTableFiles"); r != Ok) {
        return r;
    }
    // Files in use are passed over and the rest are still closed, so OperationOnOpenTable means
    // that some remain. With three kept files and one in use, two are closed and the call reports
    // the third.
    bool all = true;
    for (auto it = g.files.begin(); it != g.files.end();) {
        if (it->second->refs > 0 || it->second->inTransaction) {
            all = false;
            ++it;
        } else {
            it = g.files.erase(it);
        }
    }
    return all ? Ok : OperationOnOpenTable;
}

// ---- Tables by name ------------------------------------------------------------------------

Result TableExists(const QString& name, bool& exists) {
    // Set first, so that every failure leaves a defined answer. The file is not opened, so a
    // damaged table exists too, while a dangling link is answered by TablePath's CouldNotFindFile.
    exists = false;
    if (Result r = NamedFor("TableExists", name); r != Ok) {
        return r;
    }
    QString path;
    if (Result r = TablePath(name, path); r != Ok) {
        return r;
    }
    exists = QFileInfo::exists(path);
    return Ok;
}

namespace {

// An existing table of this name is no error: when nothing uses it, the new file takes its place.
// A `keyFieldCount` or `maintainedField` of 0 means no such index.
Result MakeTable(const char* operation, const QString& name, const QStringList& fieldNames,
                 const QStringList& typeCodes, int keyFieldCount, FieldNumber maintainedField) {
    if (Result r = NamedFor(operation, name); r != Ok) {
        return r;
    }
    if (fieldNames.isEmpty() || fieldNames.size() != typeCodes.size() || fieldNames.size() > 255) {
        return InvalidArgument;
    }
    File shape; // the new file's fields, for the statements of its indexes
    QVector<FieldDef>& fields = shape.fields;
    for (int i = 0; i < fieldNames.size(); ++i) {
        FieldDef def;
        def.name = fieldNames[i];
        if (!ValidFieldName(def.name)) {
            return InvalidFieldName;
        }
        // Names that differ only in case count as duplicates, so "Name" followed by "NAME" is
        // refused. Each name is compared with those before it, at most 32385 comparisons for 255
        // fields.
        for (const FieldDef& other : fields) {
            if (other.name.compare(def.name, Qt::CaseInsensitive) == 0) {
                return InvalidFieldName;
            }
        }
        if (!ParseType(typeCodes[i], def)) {
            return DataTypeMismatch;
        }
        fields.push_back(def);
    }
    constexpr Result CannotIndexOnBlob = 57;
    // Field numbers start at 1 and 0 means none, so the field count itself is still valid: with 3
    // fields, `maintainedField` 3 is fields[2] and 4 is refused. The loops below index `fields`
    // relying on this.
    if (keyFieldCount < 0 || keyFieldCount > fields.size() || maintainedField < 0 ||
        maintainedField > fields.size()) {
        return ArgumentOutOfRange;
    }
    for (int i = 0; i < keyFieldCount; ++i) {
        if (fields[i].kind == Kind::Memo) {
            return CannotIndexOnBlob;
        }
    }
    if (maintainedField > 0 && fields[maintainedField - 1].kind == Kind::Memo) {
        return CannotIndexOnBlob;
    }
    QString path;
    if (Result r = TablePath(name, path); r != Ok) {
        return r;
    }
    if (AnotherTablesFile(name, path)) {
        return TableCorrupted;
    }
    if (Busy(path)) {
        return OperationOnOpenTable;
    }
    // A kept connection would go on reading the file that is about to be replaced. Busy has just
    // ruled out users, so the result is not looked at.
    CloseIdleFile(path);
    // The whole table, its indexes with it, is made under a temporary name
    // and put in place in one step: a run stopped on the way leaves either
    // no table or the whole one.
    const QString temp = TempPath(path);
    // A file or journal left under this name by a stopped run would otherwise mix with the new
    // table.
    RemoveWithJournal(temp);
    sqlite3* db = nullptr;
    Result r = OpenConnection(temp, true, db);
    if (r == Ok) {
        // The first failing step skips all later ones, COMMIT included. No ROLLBACK is needed:
        // closing the connection abandons the transaction, and the temporary file is removed
        // afterwards.
        r = Exec(db, "BEGIN");
        if (r == Ok) {
            r = BuildSchema(db, fields);
        }
        if (r == Ok && keyFieldCount > 0) {
            r = Exec(db, PrimaryIndexSql(shape, keyFieldCount).constData());
            if (r == Ok) {
                r = Exec(db, ("INSERT INTO meta (key, value) VALUES ('keyCount', " +
                              QByteArray::number(keyFieldCount) + ')')
                                 .constData());
            }
        }
        if (r == Ok && maintainedField > 0) {
            r = Exec(db, SecondaryIndexSql(shape, maintainedField).constData());
        }
        if (r == Ok) {
            r = Exec(db, "COMMIT");
        }
        sqlite3_close_v2(db);
    }
    if (r != Ok) {
        RemoveWithJournal(temp);
        return r;
    }
    return ReplaceFile(temp, path);
}

} // namespace

Result CreateTable(const QString& name, const QStringList& fieldNames,
                   const QStringList& typeCodes) {
    return MakeTable("CreateTable", name, fieldNames, typeCodes, 0, 0);
}

Result CreateIndexedTable(const QString& name, const QStringList& fieldNames,
                          const QStringList& typeCodes, int keyFieldCount,
                          FieldNumber maintainedField) {
    return MakeTable("CreateIndexedTable", name, fieldNames, typeCodes, keyFieldCount,
                     maintainedField);
}

Result AddIndex(const QString& name, int fieldCount, const QVector<FieldNumber>& fields, int mode) {
    if (Result r = NamedFor("AddIndex", name); r != Ok) {
        return r;
    }
    // Every mode but PrimaryIndex makes an index on the one field in fields[0], so that entry must
    // exist. For PrimaryIndex the list is not read: the key is the table's first `fieldCount`
    // fields.
    if (mode < 0 || mode > 2 || (mode != PrimaryIndex && (fieldCount != 1 || fields.isEmpty()))) {
        return InvalidArgument;
    }
    File* file = nullptr;
    // Tables may be open on the file, unlike in DropIndex; IndexesChanged moves them to the new
    // order. From here on errors are kept in `r` instead of returned, so that the release at the
    // end is reached.
    Result r = AcquireFile(name, file);
    if (r != Ok) {
        return r;
    }
    QByteArray sql;
    int keyCount = 0;
    constexpr Result CannotIndexOnBlob = 57;
    if (mode == PrimaryIndex) {
        keyCount = fieldCount;
        if (keyCount < 1 || keyCount > file->fields.size()) {
            r = ArgumentOutOfRange;
        }
        for (int i = 0; r == Ok && i < keyCount; ++i) {
            if (file->fields[i].kind == Kind::Memo) {
                r = CannotIndexOnBlob;
            }
        }
        if (r == Ok && file->keyCount != 0) {
            r = TableIndexed;
        }
        sql = PrimaryIndexSql(*file, keyCount);
    } else {
        const int field = fields[0];
        if (field < 1 || field > file->fields.size()) {
            r = InvalidFieldHandle;
        } else if (file->fields[field - 1].kind == Kind::Memo) {
            r = CannotIndexOnBlob;
        } else if (file->secondary.contains(field)) {
            // A secondary index that already stands is a success without any change, whereas a
            // second primary index answers TableIndexed.
            ReleaseFile(file);
            return Ok;
        }
        if (r == Ok) {
            sql = SecondaryIndexSql(*file, field);
        }
    }
    if (r == Ok) {
        r = WriteInTransaction(*file, [&] {
            Result change = ExecChange(*file, sql);
            if (change == GeneralSystemError && mode == PrimaryIndex) {
                change = KeyViolation; // duplicate keys already stored
            }
            if (change == Ok && mode == PrimaryIndex) {
                change = ExecChange(
                    *file, "INSERT OR REPLACE INTO meta (key, value) VALUES ('keyCount', " +
                               QByteArray::number(keyCount) + ')');
            }
            return change;
        });
    }
    if (r == Ok) {
        // The File's own picture of its indexes changes only once the write has succeeded, so a
        // failure leaves it matching the stored schema.
        if (mode == PrimaryIndex) {
            file->keyCount = keyCount;
        } else {
            file->secondary.push_back(fields[0]);
        }
        IndexesChanged(*file);
    }
    ReleaseFile(file);
    return r;
}

Result DropIndex(const QString& name, FieldNumber field) {
    File* file = nullptr;
    Result r = AcquireClosed("DropIndex", name, file);
    if (r != Ok) {
        return r;
    }
    // Field 0 stands for the primary index; other numbers name the secondary index on that field,
    // so field 3 drops sec_3.
    if (field == 0) {
        if (file->keyCount == 0) {
            r = TableNotIndexed;
        } else {
            // The index and its `keyCount` row go together; either one alone would make the file
            // contradict itself when its schema is next loaded.
            r = WriteInTransaction(*file, [&] {
                Result change = ExecChange(*file, "DROP INDEX pk");
                return change == Ok ? ExecChange(*file, "DELETE FROM meta WHERE key = 'keyCount'")
                                    : change;
            });
            if (r == Ok) {
                file->keyCount = 0;
            }
        }
    } else if (!file->secondary.contains(field)) {
        r = SecondaryIndexNotFound;
    } else {
        r = WriteInTransaction(*file, [&] {
            return ExecChange(*file, "DROP INDEX sec_" + QByteArray::number(field));
        });
        if (r == Ok) {
            file->secondary.removeAll(field);
        }
    }
    if (r == Ok) {
        IndexesChanged(*file);
    }
    ReleaseFile(file);
    return r;
}

// SQLite's backup copies whole pages, so the indexes and `meta` come along with the records. The
// copy grows under a temporary name, and an unused table already at the destination is replaced
// only once the copy is complete.
Result CopyTable(const QString& source, const QString& destination) {
    if (Result r = NamedFor("CopyTable", source); r != Ok) {
        return r;
    }
    if (!ValidTableName(destination)) {
        return TableNameInvalid;
    }
    if (source == destination) {
        return InvalidArgument;
    }
    QString path;
    if (Result r = TablePath(destination, path); r != Ok) {
        return r;
    }
    if (AnotherTablesFile(destination, path)) {
        return TableCorrupted;
    }
    if (Busy(path)) {
        return OperationOnOpenTable;
    }
    CloseIdleFile(path);
    File* src = nullptr;
    Result r = AcquireFile(source, src);
    if (r != Ok) {
        return r;
    }
    const QString temp = TempPath(path);
    RemoveWithJournal(temp);
    sqlite3* db = nullptr;
    r = OpenConnection(temp, true, db);
    if (r == Ok) {
        sqlite3_backup* backup = sqlite3_backup_init(db, "main", src->db, "main");
        if (!backup) {
            r = MapSqlite(sqlite3_errcode(db));
        } else {
            // -1 asks for all pages in a single step, which ends in SQLITE_DONE. The backup must
            // be finished before GiveNumber writes to `db`, because the destination may not be
            // used while a backup runs on it.
            const int rc = sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            r = rc == SQLITE_DONE ? Ok : MapSqlite(rc);
        }
        if (r == Ok) {
            // The page copy brings the source's `user_version` with it, so without this both files
            // would carry the same number.
            r = GiveNumber(db); // a copy is a file of its own
        }
        sqlite3_close_v2(db);
    }
    ReleaseFile(src);
    if (r != Ok) {
        RemoveWithJournal(temp);
        return r;
    }
    return ReplaceFile(temp, path);
}

Result EmptyTable(const QString& name) {
    File* file = nullptr;
    Result r = AcquireClosed("EmptyTable", name, file);
    if (r != Ok) {
        return r;
    }
    r = WriteInTransaction(*file, [&] { return ExecChange(*file, "DELETE FROM records"); });
    if (r == Ok) {
        // The count is known to be zero, so it need not be marked unknown and read again.
        file->count = 0;
    }
    ReleaseFile(file);
    return r;
}

// Appends the source's records in their stored order. In a transaction of its own, one key already
// taken undoes all records added before it; within the session's transaction, keeping or undoing
// them is left to that transaction.
Result AddTable(const QString& source, const QString& destination) {
    if (Result r = NamedFor("AddTable", source); r != Ok) {
        return r;
    }
    if (!ValidTableName(destination)) {
        return TableNameInvalid;
    }
    if (source == destination) {
        return InvalidArgument;
    }
    File* src = nullptr;
    Result r = AcquireFile(source, src);
    if (r != Ok) {
        return r;
    }
    File* dst = nullptr;
    r = AcquireFile(destination, dst);
    if (r != Ok) {
        ReleaseFile(src);
        return r;
    }
    constexpr Result TableStructuresDifferent = 81;
    if (src->fields.size() != dst->fields.size()) {
        r = TableStructuresDifferent;
    } else {
        for (int i = 0; i < src->fields.size(); ++i) {
            // Fields are matched by position and type code; their names may differ.
            if (src->fields[i].type != dst->fields[i].type) {
                r = TableStructuresDifferent;
            }
        }
    }
    if (r == Ok) {
        ResetWalks(*dst);
        r = WriteInTransaction(*dst, [&] {
            Result change = Ok;
            sqlite3_stmt* st =
                Prepare(*src, "SELECT " + src->columns + " FROM records ORDER BY rowid", change);
            if (!st) {
                return change;
            }
            int rc = SQLITE_DONE;
            QVector<QVariant> values(src->fields.size());
            // `change` is tested before the step, so a failed insert ends the loop with `rc` still
            // SQLITE_ROW. The check after the loop therefore looks at `rc` only when `change` is
            // Ok.
            while (change == Ok && (rc = sqlite3_step(st)) == SQLITE_ROW) {
                for (int i = 0; i < src->fields.size(); ++i) {
                    values[i] = ColumnValue(st, i, src->fields[i]);
                }
                bool taken = false;
                // No stored record is excepted, hence the 0. If the destination already holds key
                // 5 and the source brings another 5, `taken` comes back true and the record is
                // refused before any insert.
                change = KeyTaken(*dst, values, 0, taken);
                if (change == Ok && taken) {
                    change = KeyViolation;
                }
                qint64 rowid = 0;
                if (change == Ok) {
                    change = InsertValues(*dst, values, rowid);
                }
            }
            if (change == Ok && rc != SQLITE_DONE) {
                change = MapSqlite(rc);
            }
            // The statement is cached in the source file and outlives this call; left standing, it
            // would keep a read open there.
            sqlite3_reset(st);
            return change;
        });
    }
    // Forgotten after a failure too, so the next use counts the records afresh.
    dst->count = -1;
    ReleaseFile(dst);
    ReleaseFile(src);
    return r;
}

Result DeleteTable(const QString& name) {
    if (Result r = NamedFor("DeleteTable", name); r != Ok) {
        return r;
    }
    QString path;
    if (Result r = TablePath(name, path); r != Ok) {
        return r;
    }
    if (!QFileInfo::exists(path)) {
        return TableNotFound;
    }
    if (AnotherTablesFile(name, path)) {
        return TableCorrupted;
    }
    if (Busy(path)) {
        return OperationOnOpenTable; // open, or part of the open transaction
    }
    CloseIdleFile(path);
    if (!QFile::remove(path)) {
        return TableWriteProtected;
    }
    // A journal left behind could be taken for that of a later table made under the same name.
    QFile::remove(path + QStringLiteral("-journal"));
    // A link to the table goes with it, so that the name is free again.
    const QString entry = QDir(QDir::current().canonicalPath()).absoluteFilePath(name + ".DB");
    // `path` has the link followed, so the first removal took only the target. For a plain table
    // both paths are the same and nothing is left to remove.
    if (entry != path) {
        QFile::remove(entry);
    }
    return Ok;
}

// Takes a file name with its extension, not a table name, so only the session is checked. A name
// with no regular file behind it has nothing to recover and gives Ok.
Result RecoverTableFile(const QString& fileName) {
    if (Result r = Enter("RecoverTableFile"); r != Ok) {
        return r;
    }
    QString path = QDir(QDir::current().canonicalPath()).absoluteFilePath(fileName);
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        return Ok;
    }
    // Kept files are found by the path with the link followed, and a journal lies beside the real
    // file, so both need the target.
    if (info.isSymLink()) {
        path = info.canonicalFilePath();
    }
    if (KeptFile(path)) {
        return Ok; // its connection has read it (and so recovered it)
    }
    sqlite3* db = nullptr;
    // The table name comes from the name given, not from the link's target: "Orders.DB" gives
    // "Orders" whatever the file it leads to is called.
    Result r = OpenConnection(path, false, db, QFileInfo(fileName).completeBaseName());
    if (r != Ok) {
        return r;
    }
    // The count itself is not used. SQLite plays back a leftover journal when it first reads the
    // database, and this query makes sure that a read takes place.
    r = Exec(db, "SELECT count(*) FROM sqlite_master");
    sqlite3_close_v2(db);
    return r;
}

} // namespace engine
