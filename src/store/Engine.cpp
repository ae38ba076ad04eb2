// The table engine over SQLite.
//
// Each table is one SQLite file <Table>.DB holding three tables: `fields`
// (the schema: number, name, type code), `meta` (the primary key's field
// count) and `records` (one column f1..fn per field, in stored order by
// rowid). A primary index is a unique SQL index over f1..fN; a secondary
// index is an SQL index on one column.
//
// Each file has one connection, shared by every handle open on it. An open
// table keeps its cursor as the rowid of the current record; its walk order
// (primary key order, a secondary field's order, or stored order) is a list
// of rowids rebuilt whenever the file has changed since it was built.
//
// Every change is on disk when the call returns (rollback journal,
// synchronous FULL); a hot journal left by a crash is rolled back by SQLite
// before the file is read. Inside an explicit transaction the changes of all
// files are committed (or rolled back) together at the end.

#include "store/Engine.h"

#include <QCollator>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <vector>

namespace engine {
namespace {

// ---- Field definitions --------------------------------------------------------

enum class Kind { Text, Short, Date, Amount, Number, Memo };

// One column of a table's schema. `type` keeps the code exactly as stored in the file, while
// `kind` and `width` are what ParseType read out of it. AddTable compares the `type` strings, so
// A10 and A20 count as different structures.
struct FieldDef {
    QString name;
    QString type;
    Kind kind = Kind::Text;
    int width = 0; // characters, for text fields
};

// Splits a type code into kind and width, and returns false for a code it does not know or a width
// out of range. "A25" gives Text with width 25; "A0" and "A256" fit the pattern but fail the range
// check. `def.type` is set even when the result is false, so a caller must drop the definition
// then.
bool ParseType(const QString& code, FieldDef& def) {
    static const QRegularExpression text(QStringLiteral("^A([0-9]{1,3})$"));
    static const QRegularExpression memo(QStringLiteral("^M([0-9]{1,3})$"));
    def.type = code;
    if (code == QLatin1String("S")) {
        def.kind = Kind::Short;
    } else if (code == QLatin1String("D")) {
        def.kind = Kind::Date;
    } else if (code == QLatin1String("$")) {
        def.kind = Kind::Amount;
    } else if (code == QLatin1String("N")) {
        def.kind = Kind::Number;
    } else if (auto m = text.match(code); m.hasMatch()) {
        def.kind = Kind::Text;
        def.width = m.captured(1).toInt();
        return def.width >= 1 && def.width <= 255;
    } else if (auto mm = memo.match(code); mm.hasMatch()) {
        def.kind = Kind::Memo;
        def.width = mm.captured(1).toInt();
        // Memo codes have a lower limit than texts: "M240" passes, "M241" does not.
        return def.width >= 1 && def.width <= 240;
    } else {
        return false;
    }
    return true;
}

// A letter, then up to 30 letters, digits or underscores. The name becomes part of a file name,
// and since dots and slashes do not match, TablePath stays within the current directory.
bool ValidTableName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,30}$"));
    return pattern.match(name).hasMatch();
}

// Same pattern as for tables, but with at most 24 characters after the first letter. Field names
// are stored as data in `fields`; the SQL columns are called f1..fn instead.
bool ValidFieldName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,24}$"));
    return pattern.match(name).hasMatch();
}

// SQL name of a field counted from 1, so field 3 is "f3". Statements built from these names need
// no quoting, whatever the user called the field.
QString Column(int field) {
    return QStringLiteral("f%1").arg(field);
}

// ---- SQLite results onto engine codes --------------------------------------

Result MapSqlite(int rc) {
    // The connections report extended codes, which carry the basic code in their low byte.
    // SQLITE_IOERR_NOMEM is 3082, and 3082 & 0xff is 10, SQLITE_IOERR; the cases that need the
    // detail compare the whole `rc` again.
    switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
        return Ok;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
    // The engine's statements are fixed and correct for the tables it makes,
    // so a plain SQL error (a missing column or index) means a damaged file.
    case SQLITE_ERROR:
        return TableCorrupted;
    case SQLITE_FULL:
        return DiskFull;
    case SQLITE_READONLY:
        // The basic code is the same for a read-only file and a read-only directory, so only the
        // extended code can tell them apart.
        return rc == SQLITE_READONLY_DIRECTORY ? DiskWriteProtected : TableWriteProtected;
    case SQLITE_CANTOPEN:
        return CouldNotFindFile;
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return NoAccessToDirectory;
    case SQLITE_NOMEM:
        return OutOfMemory;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return FileBusy;
    case SQLITE_CONSTRAINT:
        // SQLite uses this code for any broken constraint. In `records` the constraint is the
        // unique index `pk`, hence a key violation.
        return KeyViolation;
    case SQLITE_IOERR:
        if (rc == SQLITE_IOERR_NOMEM) {
            return OutOfMemory;
        }
        return GeneralSystemError;
    default:
        return GeneralSystemError;
    }
}

// ---- Files and connections -------------------------------------------------

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    // Finalizing a null statement does nothing in SQLite, so a holder whose prepare failed can
    // simply be dropped.
    ~Statement() { sqlite3_finalize(stmt); }
};

// The connection to one table file, with its cached schema and prepared statements. It is owned by
// `g.files`; tables point to it without owning it, and AcquireFile and ReleaseFile count the
// users.
struct File {
    QString path;
    QString tableName;
    sqlite3* db = nullptr;
    // One for each open table handle, one for each call that is working on the file, and one more
    // while the file belongs to the session's transaction.
    int refs = 0;
    // Set once BEGIN has succeeded on this connection, which may be long after the session's own
    // transaction started. EndTransaction picks its files by this flag.
    bool inTransaction = false;
    // Raised after changes to records or indexes. Tables compare it with the generation their
    // order and scan were made for. It starts at 1 and theirs at 0, so the first use finds a
    // difference and builds them.
    quint64 generation = 1;
    QVector<FieldDef> fields;
    // The primary key is the first `keyCount` fields; 0 means the table has no primary index.
    int keyCount = 0;
    QVector<int> secondary; // fields with a secondary index
    // Keyed by the SQL text. Two callers with the same text share one statement, so they must not
    // step it at the same time.
    std::map<QString, std::unique_ptr<Statement>> statements;
    QString columns; // "f1,f2,...,fn"

    ~File() {
        // The statements belong to the connection and are finalized before it is closed. With some
        // still alive, sqlite3_close_v2 would put off the real close until the last of them is
        // gone.
        statements.clear();
        if (db) {
            sqlite3_close_v2(db);
        }
    }
};

// The state behind one table handle: a cursor and a cached walk order. Several handles may stand
// on the same File, each with its own index, cursor and scan.
struct Table {
    File* file = nullptr;
    // 0 walks by primary key, or in stored order if there is none; otherwise the number of the
    // secondary field to walk by.
    FieldNumber index = 0;
    // A statement walking the records in order with all their fields, so
    // that reading record after record costs one step each, not a lookup.
    sqlite3_stmt* scan = nullptr;
    // The file generation the scan was started in. ReadFromScan starts over from the top when it
    // differs.
    quint64 scanGeneration = 0;
    int scanPos = -1; // the position of the row the scan stands on
    // The scan is not in the file's statement cache, so the table frees it itself. CloseTable and
    // EndSession destroy tables before the connection they use.
    ~Table() { sqlite3_finalize(scan); }
    qint64 current = 0;  // rowid of the current record, 0 = none
    // May be out of date: StoreNew changes `current` alone, and RefreshOrder leaves the old place
    // when the record is gone. PositionOf checks it against `order` before using it.
    int currentPos = -1; // its place in `order` when last known
    std::vector<qint64> order;
    QHash<qint64, int> position; // rowid -> place in `order`, built when first needed
    bool positionBuilt = false;
    // The file generation `order` was read at; equal numbers mean the list can be used as it is.
    quint64 orderGeneration = 0;
};

// A buffer for the values of one record, where `values[i - 1]` is field i. It remembers its table
// but no row: ReadRecord fills it from the table's current record, and UpdateRecord writes it to
// whichever record is current then.
struct Record {
    TableHandle table = 0;
    QVector<QVariant> values; // null = blank; memos hold QByteArray
};

// A private copy of a memo's bytes while it is open. Written bytes reach the record buffer in
// CloseMemo, and the disk only when that buffer is inserted or updated.
struct Memo {
    RecordHandle record = 0;
    FieldNumber field = 0;
    QByteArray data;
    bool writing = false;
};

// Everything the engine holds while it is open. Members are destroyed in reverse order, so tables
// with their scans go before the files whose connections they use. The maps hold pointers, so an
// object stays where it is when others are added or removed.
struct Session {
    bool open = false;
    // Says that a transaction was begun, not that any file has joined it; BeforeWrite brings files
    // in one by one.
    bool inTransaction = false;
    std::map<QString, std::unique_ptr<File>> files; // by absolute path
    std::map<TableHandle, std::unique_ptr<Table>> tables;
    std::map<RecordHandle, std::unique_ptr<Record>> records;
    std::map<MemoHandle, std::unique_ptr<Memo>> memos;
};

Session g;

// A planned failure: `remaining` counts the calls down to the one that fails, and `code` is what
// that call returns.
struct Fault {
    int remaining = 0;
    Result code = Ok;
};
QHash<QByteArray, Fault> g_faults;

// Counts a call of the operation and says whether it must fail. With a fault set for the third
// call, the first two leave `remaining` at 2 and 1 and go on; the third brings it to 0, returns
// the code and removes the fault, so the fourth call runs normally.
bool FaultFires(const char* operation, Result& code) {
    // With no faults set, this spares each engine call the building of a key and a hash lookup.
    if (g_faults.isEmpty()) {
        return false;
    }
    auto it = g_faults.find(QByteArray(operation));
    if (it == g_faults.end()) {
        return false;
    }
    if (--it->remaining > 0) {
        return false;
    }
    code = it->code;
    g_faults.erase(it);
    return true;
}

// Opens an engine call: it returns from the enclosing function when a fault is due or the session
// is closed. Out parameters must have their defaults before it, or a failed call would leave them
// unset. The fault is tested first, so it also fires while the session is closed.
#define ENGINE_OP(name)                                                                            \
    do {                                                                                           \
        Result fault_ = Ok;                                                                        \
        if (FaultFires(name, fault_)) {                                                            \
            return fault_;                                                                         \
        }                                                                                          \
        if (!g.open) {                                                                             \
            return EngineNotInitialized;                                                           \
        }                                                                                          \
    } while (false)

// The lowest unused number from 1 to 32767, or 0 when all are taken. Numbers are used again: with
// 1, 2 and 3 open, closing 2 makes 2 the next handle given out.
template <typename Map> std::int16_t FreeHandle(const Map& map) {
    for (int h = 1; h <= 32767; ++h) {
        if (map.find(static_cast<std::int16_t>(h)) == map.end()) {
            return static_cast<std::int16_t>(h);
        }
    }
    return 0;
}

// Resolved against the current directory at the time of the call. The absolute path is the key in
// `g.files`, so after a change of directory the same table name means another file.
QString TablePath(const QString& name) {
    return QDir::current().absoluteFilePath(name + QStringLiteral(".DB"));
}

// For statements without parameters whose rows, if any, are of no interest.
Result Exec(sqlite3* db, const char* sql) {
    return MapSqlite(sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

// Returns the statement for this text, ready to bind, and sets `result`; null means it could not
// be prepared. The File owns it, so callers reset it after use but do not finalize it. The pointer
// is dead after DropStatements.
sqlite3_stmt* Prepare(File& file, const QString& sql, Result& result) {
    auto it = file.statements.find(sql);
    if (it != file.statements.end()) {
        sqlite3_reset(it->second->stmt);
        // A reset keeps the old bindings, so they are cleared as well; otherwise a parameter left
        // unbound would carry the value of the previous use.
        sqlite3_clear_bindings(it->second->stmt);
        result = Ok;
        return it->second->stmt;
    }
    auto holder = std::make_unique<Statement>();
    const QByteArray utf8 = sql.toUtf8();
    int rc = sqlite3_prepare_v3(file.db, utf8.constData(), static_cast<int>(utf8.size()),
                                SQLITE_PREPARE_PERSISTENT, &holder->stmt, nullptr);
    if (rc != SQLITE_OK) {
        result = MapSqlite(rc);
        return nullptr;
    }
    // Taken before the move, since `holder` is empty afterwards.
    sqlite3_stmt* stmt = holder->stmt;
    file.statements.emplace(sql, std::move(holder));
    result = Ok;
    return stmt;
}

// The order texts are walked in: letters as a reader sorts names ("adams"
// beside "Adams", "Özil" among the O's), case telling apart only otherwise
// equal names, and the bytes last so that the order is total.
int PlannerCollation(void*, int lengthA, const void* a, int lengthB, const void* b) {
    // Secondary indexes on text fields are stored on disk in this order. A change to the
    // comparison would leave the indexes of existing files sorted by the old rule.
    const QString textA = QString::fromUtf8(static_cast<const char*>(a), lengthA);
    const QString textB = QString::fromUtf8(static_cast<const char*>(b), lengthB);
    // Built once on first use, because SQLite calls this for each comparison of a sort.
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::English, QLocale::UnitedStates)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    int order = collator.compare(textA, textB);
    // "Adams" and "adams" are equal to the collator and to the caseless comparison, and are
    // separated by the last one: 'A' is 65 and 'a' is 97, so "Adams" comes first.
    if (order == 0) {
        order = textA.compare(textB, Qt::CaseInsensitive);
    }
    if (order == 0) {
        order = textA.compare(textB, Qt::CaseSensitive);
    }
    if (order == 0) {
        // Reached when both texts decode to the same string, as different invalid byte sequences
        // can. The common part is compared byte by byte, and then the shorter one goes first.
        const int common = std::min(lengthA, lengthB);
        order = std::memcmp(a, b, static_cast<size_t>(common));
        if (order == 0) {
            order = lengthA - lengthB;
        }
    }
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// Declared early because OpenConnection needs it; the steps it undoes are described with the
// transactions below.
void RecoverPendingCommit(const QString& tablePath);

// Opens and configures a connection. On Ok the caller owns `db` and must close it; on any error
// `db` is null and nothing is left open. `create` is used for the temporary files that later
// replace a table.
Result OpenConnection(const QString& path, bool create, sqlite3*& db) {
    db = nullptr;
    // Must come before SQLite reads the file: a held journal has to be back under its "-journal"
    // name by then, or SQLite would take a half-finished commit for the final state.
    if (!create) {
        RecoverPendingCommit(path);
    }
    // NOMUTEX leaves out SQLite's lock on the connection, so one connection must not be used by
    // two threads at once.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (create) {
        flags |= SQLITE_OPEN_CREATE;
    }
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        Result r = MapSqlite(rc);
        // SQLite usually hands out a connection even when opening fails, and it has to be closed
        // all the same.
        if (db) {
            sqlite3_close_v2(db);
            db = nullptr;
        }
        // "Cannot open" has several causes, so the directory and the file are looked at to give a
        // more exact code: first a missing directory, then one that cannot be written to, then a
        // file that cannot be read.
        if (rc == SQLITE_CANTOPEN) {
            QFileInfo dir(QFileInfo(path).absolutePath());
            if (!dir.exists()) {
                return CouldNotFindFile;
            }
            if (create && !dir.isWritable()) {
                return DiskWriteProtected;
            }
            if (QFileInfo::exists(path) && !QFileInfo(path).isReadable()) {
                return NoAccessToDirectory;
            }
        }
        return r;
    }
    // MapSqlite needs the extended codes to tell a read-only directory and a memory failure during
    // I/O from the general cases.
    sqlite3_extended_result_codes(db, 1);
    // Waits up to a second for another process to give up its lock before the call fails with
    // FileBusy.
    sqlite3_busy_timeout(db, 1000);
    // A collation belongs to a connection, not to the file. It has to be registered before any
    // statement that sorts by it, or that touches an index built with it, is prepared.
    sqlite3_create_collation_v2(db, "PLANNER", SQLITE_UTF8, nullptr, &PlannerCollation, nullptr);
    // The commit over several files depends on this mode: the journal is a file of its own, and
    // its removal marks the file as committed.
    Result r = Exec(db, "PRAGMA journal_mode=DELETE");
    if (r == Ok) {
        // Makes SQLite sync at each commit, which is what lets FlushSession do nothing.
        r = Exec(db, "PRAGMA synchronous=FULL");
    }
    if (r != Ok) {
        sqlite3_close_v2(db);
        db = nullptr;
    }
    return r;
}

// Fills the cached schema from the file and checks that the file is whole. Runs when a file is
// first opened, and again after a rollback. The cache is overwritten as it goes, so after an error
// it may be only partly filled.
Result LoadSchema(File& file) {
    Result r = Ok;
    sqlite3_stmt* st =
        Prepare(file, QStringLiteral("SELECT no, name, type FROM fields ORDER BY no"), r);
    if (!st) {
        // A database without our schema is not a table of ours.
        return (r == GeneralSystemError) ? TableCorrupted : r;
    }
    file.fields.clear();
    int rc;
    int expected = 1;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        FieldDef def;
        def.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        const QString type =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
        // Field numbers must run 1, 2, 3 without a gap, since a field's place in the list is its
        // number. With rows numbered 1 and 3, the second row is rejected because 2 was expected.
        if (sqlite3_column_int(st, 0) != expected++ || !ParseType(type, def)) {
            sqlite3_reset(st);
            return TableCorrupted;
        }
        file.fields.push_back(def);
    }
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
        return MapSqlite(rc);
    }
    // The same upper limit as in CreateTable.
    if (file.fields.isEmpty() || file.fields.size() > 255) {
        return TableCorrupted;
    }
    QStringList cols;
    for (int i = 1; i <= file.fields.size(); ++i) {
        cols << Column(i);
    }
    file.columns = cols.join(',');
    st = Prepare(file, QStringLiteral("SELECT value FROM meta WHERE key = 'keyCount'"), r);
    if (!st) {
        return (r == GeneralSystemError) ? TableCorrupted : r;
    }
    // A missing row is normal and means no primary key: BuildSchema writes none, and DropIndex
    // deletes it.
    file.keyCount = 0;
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        file.keyCount = sqlite3_column_int(st, 0);
    } else if (rc != SQLITE_DONE) {
        sqlite3_reset(st);
        return MapSqlite(rc);
    }
    sqlite3_reset(st);
    if (file.keyCount < 0 || file.keyCount > file.fields.size()) {
        return TableCorrupted;
    }
    // Secondary indexes have no list of their own in the file; they are recognised by the names
    // AddIndex gives them.
    st = Prepare(file,
                 QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                "name GLOB 'sec_[0-9]*'"),
                 r);
    if (!st) {
        return r;
    }
    file.secondary.clear();
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const QString name =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        // Cuts off the four characters "sec_", so "sec_12" gives field 12.
        file.secondary.push_back(name.mid(4).toInt());
    }
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
        return MapSqlite(rc);
    }
    // Every field's column must be there, and the records readable: damage
    // shows now, not on first use.
    st = Prepare(file,
                 QStringLiteral("SELECT ") + file.columns + QStringLiteral(" FROM records LIMIT 0"),
                 r);
    if (!st) {
        return TableCorrupted;
    }
    if (sqlite3_column_count(st) != file.fields.size()) {
        return TableCorrupted;
    }
    st = Prepare(file, QStringLiteral("SELECT count(*) FROM records"), r);
    if (!st) {
        return (r == GeneralSystemError) ? TableCorrupted : r;
    }
    // Unlike the preparation above, stepping the count makes SQLite walk through the stored pages,
    // so damage there comes out as an error.
    rc = sqlite3_step(st);
    sqlite3_reset(st);
    return rc == SQLITE_ROW ? Ok : MapSqlite(rc);
}

// Finds or opens the shared connection of a table file. The file must exist.
Result AcquireFile(const QString& name, File*& out) {
    // Each success adds a reference that the caller gives back with ReleaseFile. Table handles
    // keep theirs until CloseTable.
    out = nullptr;
    const QString path = TablePath(name);
    auto it = g.files.find(path);
    if (it != g.files.end()) {
        it->second->refs++;
        out = it->second.get();
        return Ok;
    }
    // Checked here so that a missing table is reported as TableNotFound and not as a failure to
    // open.
    if (!QFileInfo::exists(path)) {
        return TableNotFound;
    }
    auto file = std::make_unique<File>();
    file->path = path;
    file->tableName = name;
    Result r = OpenConnection(path, false, file->db);
    // Returning drops `file`, and its destructor closes the connection if one was opened.
    if (r != Ok) {
        return r;
    }
    r = LoadSchema(*file);
    if (r != Ok) {
        return r;
    }
    file->refs = 1;
    // The plain pointer is taken before the move into the map; the object itself does not move.
    out = file.get();
    g.files.emplace(path, std::move(file));
    return Ok;
}

// Gives back one reference. The last one destroys the File and closes its connection, so the
// pointer must not be used after this call.
void ReleaseFile(File* file) {
    if (!file) {
        return;
    }
    if (--file->refs > 0) {
        return;
    }
    g.files.erase(file->path);
}

// True when a table handle stands on the file. A file kept only by the open transaction does not
// count, so EmptyTable and DropIndex can still work on it. CreateTable, CopyTable and DeleteTable,
// which replace or remove the file itself, look in `g.files` as well.
bool FileIsOpen(const QString& name) {
    const QString path = TablePath(name);
    for (const auto& [handle, table] : g.tables) {
        if (table->file->path == path) {
            return true;
        }
    }
    return false;
}

void ResetScans(const File& file);

// Joins the file to the session's transaction before its first change. A
// scan left standing would hold the file's read transaction open and delay
// the commit of the change, so every scan on the file is put back first.
Result BeforeWrite(File& file) {
    // To be called before any change to a file. Outside a transaction nothing more happens here,
    // and each statement commits by itself unless the caller starts a transaction of its own.
    ResetScans(file);
    if (g.inTransaction && !file.inTransaction) {
        // IMMEDIATE takes the write lock at once. If another process holds it, the call fails
        // here, before anything has been changed.
        Result r = Exec(file.db, "BEGIN IMMEDIATE");
        if (r != Ok) {
            return r;
        }
        file.inTransaction = true;
        file.refs++; // kept open until the transaction ends
    }
    return Ok;
}

// ---- Handles ---------------------------------------------------------------

Table* FindTable(TableHandle h) {
    // The pointer stays good until the handle is closed; opening other handles does not move the
    // object.
    auto it = g.tables.find(h);
    return it == g.tables.end() ? nullptr : it->second.get();
}

Record* FindRecord(RecordHandle h) {
    auto it = g.records.find(h);
    return it == g.records.end() ? nullptr : it->second.get();
}

Memo* FindMemo(MemoHandle h) {
    auto it = g.memos.find(h);
    return it == g.memos.end() ? nullptr : it->second.get();
}

// The field of a record buffer, checked.
Result RecordField(RecordHandle h, FieldNumber field, Record*& record, Table*& table,
                   const FieldDef*& def) {
    // Checks buffer, table and field number, in that order. `def` points into the file's cached
    // schema and is for use within the current call, since LoadSchema refills that list.
    record = FindRecord(h);
    if (!record) {
        return InvalidRecordHandle;
    }
    table = FindTable(record->table);
    if (!table) {
        return InvalidRecordHandle;
    }
    if (field < 1 || field > table->file->fields.size()) {
        return InvalidFieldHandle;
    }
    def = &table->file->fields[field - 1];
    return Ok;
}

// Rewinds the scans standing on a row, which ends their reads. The statements stay prepared, and
// the next ReadFromScan starts from the top; `scanPos` -1 means before the first row.
void ResetScans(const File& file) {
    for (auto& [handle, table] : g.tables) {
        if (table->file == &file && table->scan && table->scanPos >= 0) {
            sqlite3_reset(table->scan);
            table->scanPos = -1;
        }
    }
}

// Forgets every prepared statement of the file (after its schema changed).
void DropStatements(File& file) {
    // The scans are prepared outside the cache, so they are finalized separately. Both kinds are
    // prepared again when next needed.
    file.statements.clear();
    for (auto& [handle, table] : g.tables) {
        if (table->file == &file && table->scan) {
            sqlite3_finalize(table->scan);
            table->scan = nullptr;
            table->scanPos = -1;
        }
    }
}

// ---- Walk order ----------------------------------------------------------------

// A column as the walk order sorts it: texts in the planner's own order.
QString OrderColumn(const File& file, int field) {
    // Used for the walk order and also for the column of a secondary index. With the same
    // collation in both, SQLite can walk the index instead of sorting. Other kinds sort by
    // SQLite's own rules.
    return file.fields[field - 1].kind == Kind::Text
               ? Column(field) + QStringLiteral(" COLLATE PLANNER")
               : Column(field);
}

// For a secondary index on the text field 3 this gives " ORDER BY f3 COLLATE PLANNER, rowid". The
// rowid at the end fixes the order of equal values. RefreshOrder and the scan must both use this
// clause, since ReadFromScan takes row n of the scan to be entry n of `order`.
QString OrderClause(const Table& table) {
    if (table.index > 0) {
        return QStringLiteral(" ORDER BY %1, rowid").arg(OrderColumn(*table.file, table.index));
    }
    if (table.file->keyCount > 0) {
        QStringList cols;
        for (int i = 1; i <= table.file->keyCount; ++i) {
            cols << OrderColumn(*table.file, i);
        }
        return QStringLiteral(" ORDER BY ") + cols.join(QStringLiteral(", ")) +
               QStringLiteral(", rowid");
    }
    return QStringLiteral(" ORDER BY rowid");
}

// The record's place in `order` counted from 0, or -1 if it is not there. `order` must be up to
// date, so callers run RefreshOrder first.
int PositionOf(Table& table, qint64 rowid) {
    // The common case: the record is still where it was last seen.
    const int last = table.currentPos;
    if (last >= 0 && last < static_cast<int>(table.order.size()) &&
        table.order[static_cast<size_t>(last)] == rowid) {
        return last;
    }
    // Building the hash takes a pass over the whole list, so it waits until a place has to be
    // looked up and is then kept until the order is read again.
    if (!table.positionBuilt) {
        table.position.reserve(static_cast<qsizetype>(table.order.size()));
        for (size_t i = 0; i < table.order.size(); ++i) {
            table.position.insert(table.order[i], static_cast<int>(i));
        }
        table.positionBuilt = true;
    }
    return table.position.value(rowid, -1);
}

// Brings `order` and the cursor up to date; does nothing while the file's generation is unchanged.
// The cursor follows its rowid, so a record moved from place 2 to place 5 by a new key stays
// current, with `currentPos` 5.
Result RefreshOrder(Table& table) {
    if (table.orderGeneration == table.file->generation) {
        return Ok;
    }
    Result r = Ok;
    sqlite3_stmt* st =
        Prepare(*table.file, QStringLiteral("SELECT rowid FROM records") + OrderClause(table), r);
    if (!st) {
        return r;
    }
    table.order.clear();
    table.position.clear();
    table.positionBuilt = false;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const qint64 rowid = sqlite3_column_int64(st, 0);
        table.order.push_back(rowid);
    }
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
        // `orderGeneration` is not touched on failure, so the next call reads the order again
        // instead of using the emptied list.
        table.order.clear();
        table.position.clear();
        return MapSqlite(rc);
    }
    table.orderGeneration = table.file->generation;
    if (table.current != 0) {
        const int pos = PositionOf(table, table.current);
        if (pos >= 0) {
            table.currentPos = pos;
        } else {
            // `currentPos` keeps the old place on purpose: GotoNext uses it to find the record
            // that moved up.
            table.current = 0; // deleted through another handle
        }
    }
    return Ok;
}

// Moves the cursor to a place in `order`. Anything outside the list clears the cursor, so callers
// can pass 0 or size - 1 for an empty table without a check of their own.
void SetCurrent(Table& table, int pos) {
    if (pos >= 0 && pos < static_cast<int>(table.order.size())) {
        table.current = table.order[static_cast<size_t>(pos)];
        table.currentPos = pos;
    } else {
        table.current = 0;
        table.currentPos = -1;
    }
}

// ---- Values ----------------------------------------------------------------

void BindValue(sqlite3_stmt* st, int index, const FieldDef& def, const QVariant& value) {
    // A blank is stored as SQL NULL and so stays different from 0 and from an empty value.
    if (value.isNull()) {
        sqlite3_bind_null(st, index);
        return;
    }
    switch (def.kind) {
    case Kind::Text: {
        const QByteArray utf8 = value.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes. The array is gone at the end of this case,
        // before the statement is stepped.
        sqlite3_bind_text(st, index, utf8.constData(), static_cast<int>(utf8.size()),
                          SQLITE_TRANSIENT);
        break;
    }
    case Kind::Short:
    case Kind::Date:
        sqlite3_bind_int64(st, index, value.toLongLong());
        break;
    case Kind::Amount:
    case Kind::Number:
        sqlite3_bind_double(st, index, value.toDouble());
        break;
    case Kind::Memo: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob(st, index, bytes.constData(), static_cast<int>(bytes.size()),
                          SQLITE_TRANSIENT);
        break;
    }
    }
}

// The reverse of BindValue: NULL becomes an empty QVariant, which the rest of the code reads as
// blank.
QVariant ColumnValue(sqlite3_stmt* st, int col, const FieldDef& def) {
    if (sqlite3_column_type(st, col) == SQLITE_NULL) {
        return QVariant();
    }
    switch (def.kind) {
    case Kind::Text:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)),
                                 sqlite3_column_bytes(st, col));
    case Kind::Short:
        // Cut to 16 bits and then kept as an int, the same type PutShort stores.
        return QVariant::fromValue<int>(static_cast<std::int16_t>(sqlite3_column_int(st, col)));
    case Kind::Date:
        return QVariant::fromValue<int>(sqlite3_column_int(st, col));
    case Kind::Amount:
    case Kind::Number:
        return sqlite3_column_double(st, col);
    case Kind::Memo: {
        const void* blob = sqlite3_column_blob(st, col);
        return QByteArray(static_cast<const char*>(blob), sqlite3_column_bytes(st, col));
    }
    }
    return QVariant();
}

QString CutToWidth(const QString& text, int width) {
    // Widths count characters (code points), not UTF-16 units or bytes.
    if (text.size() <= width) {
        // A text has at least as many UTF-16 units as characters, so this short way out is correct
        // without converting, and it serves most texts.
        return text;
    }
    // Three emoji are six UTF-16 units but three characters. With width 5 they pass uncut; with
    // width 2 the first two are kept whole, where a cut by units could split a surrogate pair.
    const QList<uint> ucs4 = text.toUcs4();
    if (ucs4.size() <= width) {
        return text;
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(ucs4.constData()), width);
}

// Is there a record (other than `except`) with the buffer's key?
Result KeyTaken(Table& table, const Record& record, qint64 except, bool& taken) {
    // `except` is the rowid of the record being updated, or 0 for a new one. Answers through
    // `taken`; the result only says whether the lookup worked. Without a primary key no key is
    // taken.
    taken = false;
    File& file = *table.file;
    if (file.keyCount == 0) {
        return Ok;
    }
    QString sql = QStringLiteral("SELECT rowid FROM records WHERE ");
    for (int i = 1; i <= file.keyCount; ++i) {
        if (i > 1) {
            sql += QStringLiteral(" AND ");
        }
        // IS also matches NULL with NULL. The unique index treats NULLs as different from each
        // other, so it would accept the key (5, blank) twice; this query finds the first one.
        sql += Column(i) + QStringLiteral(" IS ?%1").arg(i);
    }
    // For two key fields the text ends in "f1 IS ?1 AND f2 IS ?2 AND rowid IS NOT ?3 LIMIT 1".
    sql += QStringLiteral(" AND rowid IS NOT ?%1 LIMIT 1").arg(file.keyCount + 1);
    Result r = Ok;
    sqlite3_stmt* st = Prepare(file, sql, r);
    if (!st) {
        return r;
    }
    for (int i = 1; i <= file.keyCount; ++i) {
        BindValue(st, i, file.fields[i - 1], record.values[i - 1]);
    }
    if (except != 0) {
        // Leaves the record itself out, or an update that keeps its key would collide with itself.
        sqlite3_bind_int64(st, file.keyCount + 1, except);
    } else {
        // A rowid is never NULL, so "IS NOT NULL" holds for each row and nothing is left out.
        sqlite3_bind_null(st, file.keyCount + 1);
    }
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc == SQLITE_ROW) {
        taken = true;
        return Ok;
    }
    return rc == SQLITE_DONE ? Ok : MapSqlite(rc);
}

// Writes one new row and returns its rowid. It neither checks the key nor calls BeforeWrite;
// StoreNew and AddTable do both beforehand. SQLite normally gives a new row a rowid one above the
// largest, so stored order is the order of insertion.
Result InsertValues(File& file, const QVector<QVariant>& values, qint64& rowid) {
    QStringList cols;
    QStringList params;
    for (int i = 1; i <= file.fields.size(); ++i) {
        cols << Column(i);
        params << QStringLiteral("?%1").arg(i);
    }
    Result r = Ok;
    sqlite3_stmt* st = Prepare(file,
                               QStringLiteral("INSERT INTO records (") + cols.join(',') +
                                   QStringLiteral(") VALUES (") + params.join(',') + ')',
                               r);
    if (!st) {
        return r;
    }
    for (int i = 1; i <= file.fields.size(); ++i) {
        // `value()` gives an empty QVariant past the end of the list, so missing values are stored
        // as blanks.
        BindValue(st, i, file.fields[i - 1], values.value(i - 1));
    }
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
        return MapSqlite(rc);
    }
    // To be read before anything else is inserted on this connection, as SQLite remembers only the
    // latest rowid.
    rowid = sqlite3_last_insert_rowid(file.db);
    // Each table open on the file now rebuilds its order, but only when it is next used, so many
    // inserts in a row cost one rebuild.
    file.generation++;
    return Ok;
}

// Creates the three tables in a new, empty database. It can stop halfway on an error, because
// CreateTable works on a temporary file and removes it then. No key count is written, so a new
// table has no primary key.
Result BuildSchema(sqlite3* db, const QVector<FieldDef>& fields) {
    Result r = Exec(db, "CREATE TABLE fields (no INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                        "type TEXT NOT NULL)");
    if (r == Ok) {
        r = Exec(db, "CREATE TABLE meta (key TEXT PRIMARY KEY, value INTEGER)");
    }
    if (r != Ok) {
        return r;
    }
    QStringList cols;
    sqlite3_stmt* st = nullptr;
    // There is no File yet and so no statement cache; this statement is finalized here on each way
    // out.
    int rc = sqlite3_prepare_v2(db, "INSERT INTO fields (no, name, type) VALUES (?, ?, ?)", -1, &st,
                                nullptr);
    if (rc != SQLITE_OK) {
        return MapSqlite(rc);
    }
    for (int i = 0; i < fields.size(); ++i) {
        const FieldDef& def = fields[i];
        // Indexed by the value of Kind, so the entries must stay in the order of the enum: Date is
        // 2 and gets "INTEGER", Memo is 5 and gets "BLOB".
        static const char* const decl[] = {"TEXT", "INTEGER", "INTEGER", "REAL", "REAL", "BLOB"};
        cols << Column(i + 1) + ' ' + QLatin1String(decl[static_cast<int>(def.kind)]);
        const QByteArray name = def.name.toUtf8();
        const QByteArray type = def.type.toUtf8();
        sqlite3_bind_int(st, 1, i + 1);
        sqlite3_bind_text(st, 2, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, type.constData(), -1, SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) {
            sqlite3_finalize(st);
            return MapSqlite(rc);
        }
    }
    sqlite3_finalize(st);
    const QByteArray create =
        (QStringLiteral("CREATE TABLE records (") + cols.join(QStringLiteral(", ")) + ')').toUtf8();
    // For a text and a date field the statement reads "CREATE TABLE records (f1 TEXT, f2
    // INTEGER)".
    return Exec(db, create.constData());
}

// Makes the names in a directory (new, renamed or removed files) survive a
// crash.
bool SyncDirectory(const QString& path) {
    // On Linux a file's name is an entry in its directory, and syncing the file alone does not
    // make that entry durable. The directory is opened just to sync it.
    const int dir = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    if (dir < 0) {
        return false;
    }
    const bool synced = ::fsync(dir) == 0;
    ::close(dir);
    return synced;
}

// Writes a file next to its final place and renames it over, so that a
// half-made table never stands under the table's name.
QString TempPath(const QString& path) {
    // "X.DB" becomes "X.DB.new" in the same directory, so that rename() stays within one file
    // system.
    return path + QStringLiteral(".new");
}

// SQLite would take an old journal beside a new file for that file's own and try to roll it back,
// so the two go together. It does not matter if either is missing.
void RemoveWithJournal(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

// Puts the finished file in place in one step: rename() replaces the old
// file atomically, so the name never stands without a table behind it. The
// directory is synced so that the new name survives a crash.
Result ReplaceFile(const QString& temp, const QString& path) {
    // A journal of the old file must not be left beside the new one, where SQLite would apply it
    // to the wrong contents.
    QFile::remove(path + QStringLiteral("-journal"));
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        // Saved at once, because removing the temporary file may change errno.
        const int error = errno;
        QFile::remove(temp);
        return (error == EACCES || error == EPERM || error == EROFS) ? TableWriteProtected
                                                                     : GeneralSystemError;
    }
    SyncDirectory(QFileInfo(path).absolutePath());
    return Ok;
}

} // namespace

// ---- Session ------------------------------------------------------------------

Result InitSession(const QString& clientName, int shareMode) {
    // ENGINE_OP cannot be used here, since it refuses calls while the session is closed. The fault
    // test is therefore written out.
    Result fault = Ok;
    if (FaultFires("InitSession", fault)) {
        return fault;
    }
    if (g.open) {
        return EngineAlreadyInitialized;
    }
    // The client name only has to be there and the share mode to lie within 0 to 2; neither
    // changes how the engine works.
    if (clientName.isEmpty() || shareMode < 0 || shareMode > 2) {
        return InvalidArgument;
    }
    g.open = true;
    g.inTransaction = false;
    // Deals with a commit over several files that a crash cut short in the current directory. The
    // empty path means there is no single table whose left-over held journal should be removed.
    RecoverPendingCommit(QString());
    return Ok;
}

// Still worth calling for its result: it reports a closed session or an injected fault.
Result FlushSession() {
    ENGINE_OP("FlushSession");
    // Every change is already on disk when the call that made it returns.
    return Ok;
}

// Ends the session and makes all its handles invalid. An unfinished transaction is undone, not
// committed.
Result EndSession() {
    ENGINE_OP("EndSession");
    if (g.inTransaction) {
        // Done while the files are still there. If this call returns an injected fault, closing
        // the connections below still undoes the changes, as SQLite rolls back a transaction left
        // open.
        RollbackTransaction();
    }
    // From the dependent objects to what they depend on: the tables finalize their scans before
    // the files close the connections.
    g.memos.clear();
    g.records.clear();
    g.tables.clear();
    g.files.clear();
    g.open = false;
    return Ok;
}

bool SessionOpen() {
    return g.open;
}

// ---- Tables by name -----------------------------------------------------------

Result TableExists(const QString& name, bool& exists) {
    exists = false;
    ENGINE_OP("TableExists");
    if (!ValidTableName(name)) {
        return TableNameInvalid;
    }
    // Looks for the file only; whether it is a readable table shows in OpenTable.
    exists = QFileInfo::exists(TablePath(name));
    return Ok;
}

// Checks all arguments before touching the disk, builds the table under a temporary name and then
// renames it. A table of the same name that is not in use is replaced, and until the rename it
// stays as it was.
Result CreateTable(const QString& name, const QStringList& fieldNames,
                   const QStringList& typeCodes) {
    ENGINE_OP("CreateTable");
    if (!ValidTableName(name)) {
        return TableNameInvalid;
    }
    if (fieldNames.isEmpty() || fieldNames.size() != typeCodes.size() || fieldNames.size() > 255) {
        return InvalidArgument;
    }
    QVector<FieldDef> fields;
    for (int i = 0; i < fieldNames.size(); ++i) {
        FieldDef def;
        def.name = fieldNames[i];
        if (!ValidFieldName(def.name)) {
            return InvalidFieldName;
        }
        for (const FieldDef& other : fields) {
            // Compared without regard to case because FieldNumberOf searches that way; "Name" and
            // "NAME" could not be told apart later.
            if (other.name.compare(def.name, Qt::CaseInsensitive) == 0) {
                return InvalidFieldName;
            }
        }
        if (!ParseType(typeCodes[i], def)) {
            return DataTypeMismatch;
        }
        fields.push_back(def);
    }
    if (FileIsOpen(name) || g.files.count(TablePath(name)) != 0) {
        return OperationOnOpenTable; // open, or held by the open transaction
    }
    const QString path = TablePath(name);
    const QString temp = TempPath(path);
    // An earlier attempt that was cut short may have left these files, and BuildSchema needs an
    // empty database.
    RemoveWithJournal(temp);
    sqlite3* db = nullptr;
    Result r = OpenConnection(temp, true, db);
    if (r == Ok) {
        r = BuildSchema(db, fields);
        // Closed before the file is renamed, so that no connection is left working under the
        // temporary name.
        sqlite3_close_v2(db);
    }
    if (r != Ok) {
        RemoveWithJournal(temp);
        return r;
    }
    return ReplaceFile(temp, path);
}

// A primary index covers the first `fieldCount` fields, whatever `fields` contains; in the other
// modes `fields[0]` is the one field to index. The table may be open: its handles take up the new
// order at their next use.
Result AddIndex(const QString& name, int fieldCount, const QVector<FieldNumber>& fields, int mode) {
    ENGINE_OP("AddIndex");
    if (!ValidTableName(name)) {
        return TableNameInvalid;
    }
    if (mode < 0 || mode > 2 || (mode != PrimaryIndex && (fieldCount != 1 || fields.isEmpty()))) {
        return InvalidArgument;
    }
    File* file = nullptr;
    Result r = AcquireFile(name, file);
    if (r != Ok) {
        return r;
    }
    QByteArray sql;
    int keyCount = 0;
    if (mode == PrimaryIndex) {
        keyCount = fieldCount;
        if (keyCount < 1 || keyCount > file->fields.size()) {
            ReleaseFile(file);
            return ArgumentOutOfRange;
        }
        for (int i = 0; i < keyCount; ++i) {
            if (file->fields[i].kind == Kind::Memo) {
                ReleaseFile(file);
                return 57; // "Cannot index on a Blob"
            }
        }
        // A table has one primary index at most; it has to be dropped before another can be made.
        if (file->keyCount != 0) {
            ReleaseFile(file);
            return TableIndexed;
        }
        QStringList cols;
        for (int i = 1; i <= keyCount; ++i) {
            cols << Column(i);
        }
        sql =
            (QStringLiteral("CREATE UNIQUE INDEX pk ON records (") + cols.join(',') + ')').toUtf8();
    } else {
        const int field = fields[0];
        if (field < 1 || field > file->fields.size()) {
            ReleaseFile(file);
            return InvalidFieldHandle;
        }
        if (file->fields[field - 1].kind == Kind::Memo) {
            ReleaseFile(file);
            return 57;
        }
        // The index is already there, so there is nothing to do and the call succeeds.
        if (file->secondary.contains(field)) {
            ReleaseFile(file);
            return Ok;
        }
        sql = QStringLiteral("CREATE INDEX sec_%1 ON records (%2)")
                  .arg(field)
                  .arg(OrderColumn(*file, field))
                  .toUtf8();
    }
    r = BeforeWrite(*file);
    bool ownTransaction = false;
    // Index and key count have to reach the disk together. Without an explicit transaction this
    // call opens its own; inside one, BeforeWrite has already begun it, and a second BEGIN would
    // be an error.
    if (r == Ok && !g.inTransaction) {
        r = Exec(file->db, "BEGIN IMMEDIATE");
        ownTransaction = r == Ok;
    }
    if (r == Ok) {
        // Building the unique index fails when two existing records have the same key, which is
        // reported as KeyViolation. Records with a blank in the key count as different to SQLite
        // here.
        r = Exec(file->db, sql.constData());
        if (r == KeyViolation || (r == GeneralSystemError && mode == PrimaryIndex)) {
            r = KeyViolation;
        }
    }
    if (r == Ok && mode == PrimaryIndex) {
        const QByteArray meta =
            QStringLiteral("INSERT OR REPLACE INTO meta (key, value) VALUES ('keyCount', %1)")
                .arg(keyCount)
                .toUtf8();
        r = Exec(file->db, meta.constData());
    }
    if (ownTransaction) {
        if (r == Ok) {
            r = Exec(file->db, "COMMIT");
        }
        // Also reached when COMMIT itself failed, since the transaction may then still be open.
        if (r != Ok) {
            Exec(file->db, "ROLLBACK");
        }
    }
    if (r == Ok) {
        // The cached schema changes only after the file has, so a failed call leaves both as they
        // were.
        if (mode == PrimaryIndex) {
            file->keyCount = keyCount;
        } else {
            file->secondary.push_back(fields[0]);
        }
        file->generation++;
        // Needed for the order as well as for speed: the text of a scan contains the ORDER BY made
        // from the old key count. A scan kept from before would go on walking in the old order
        // while `order` is rebuilt in the new one.
        DropStatements(*file);
    }
    ReleaseFile(file);
    return r;
}

// Field 0 means the primary index, any other number the secondary index on that field. No handle
// may be open on the table, because one of them could be walking by this index.
Result DropIndex(const QString& name, FieldNumber field) {
    ENGINE_OP("DropIndex");
    if (!ValidTableName(name)) {
        return TableNameInvalid;
    }
    if (FileIsOpen(name)) {
        return OperationOnOpenTable;
    }
    File* file = nullptr;
    Result r = AcquireFile(name, file);
    if (r != Ok) {
        return r;
    }
    if (field == 0) {
        if (file->keyCount == 0) {
            r = TableNotIndexed;
        } else {
            r = BeforeWrite(*file);
            if (r == Ok) {
                r = Exec(file->db, "DROP INDEX pk");
            }
            if (r == Ok) {
                // LoadSchema reads the missing row as "no primary key".
                r = Exec(file->db, "DELETE FROM meta WHERE key = 'keyCount'");
            }
            if (r == Ok) {
                file->keyCount = 0;
            }
        }
    } else if (!file->secondary.contains(field)) {
        r = SecondaryIndexNotFound;
    } else {
        r = BeforeWrite(*file);
        const QByteArray sql = QStringLiteral("DROP INDEX sec_%1").arg(field).toUtf8();
        if (r == Ok) {
            r = Exec(file->db, sql.constData());
        }
        if (r == Ok) {
            // Removed from the cache only once the file has changed, so that a later OpenTable in
            // the same transaction sees the true list.
            file->secondary.removeAll(field);
        }
    }
    if (r == Ok) {
        file->generation++;
        DropStatements(*file);
    }
    ReleaseFile(file);
    return r;
}

// Copies the source page by page, with schema, indexes and records, into a temporary file that
// then takes the destination's name. The source may be open, and an existing destination is
// replaced. If the source has changes waiting in the open transaction, the result is FileBusy,
// since SQLite does not back up from a connection that is in the middle of writing.
Result CopyTable(const QString& source, const QString& destination) {
    ENGINE_OP("CopyTable");
    if (!ValidTableName(source) || !ValidTableName(destination)) {
        return TableNameInvalid;
    }
    if (source == destination) {
        return InvalidArgument;
    }
    if (FileIsOpen(destination) || g.files.count(TablePath(destination)) != 0) {
        return OperationOnOpenTable; // open, or held by the open transaction
    }
    File* src = nullptr;
    Result r = AcquireFile(source, src);
    if (r != Ok) {
        return r;
    }
    const QString path = TablePath(destination);
    const QString temp = TempPath(path);
    RemoveWithJournal(temp);
    sqlite3* db = nullptr;
    r = OpenConnection(temp, true, db);
    if (r == Ok) {
        sqlite3_backup* backup = sqlite3_backup_init(db, "main", src->db, "main");
        if (!backup) {
            // When a backup cannot start, SQLite leaves the error on the destination's connection.
            r = MapSqlite(sqlite3_errcode(db));
        } else {
            // -1 copies all pages in one step, so SQLITE_DONE is the only successful result here.
            int rc = sqlite3_backup_step(backup, -1);
            // Has to be called whatever the step returned; the backup keeps both connections in
            // use until then.
            sqlite3_backup_finish(backup);
            r = rc == SQLITE_DONE ? Ok : MapSqlite(rc);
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

// Removes the records but keeps fields and indexes. Inside a transaction the records come back on
// a rollback.
Result EmptyTable(const QString& name) {
    ENGINE_OP("EmptyTable");
    if (!ValidTableName(name)) {
        return TableNameInvalid;
    }
    if (FileIsOpen(name)) {
        return OperationOnOpenTable;
    }
    File* file = nullptr;
    Result r = AcquireFile(name, file);
    if (r != Ok) {
        return r;
    }
    r = BeforeWrite(*file);
    if (r == Ok) {
        r = Exec(file->db, "DELETE FROM records");
        file->generation++;
    }
    ReleaseFile(file);
    return r;
}

// Adds all records of the source to the destination, in stored order. Outside a transaction it is
// all or nothing; inside one, records added before an error stay until the caller rolls back.
Result AddTable(const QString& source, const QString& destination) {
    ENGINE_OP("AddTable");
    if (!ValidTableName(source) || !ValidTableName(destination)) {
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
    if (src->fields.size() != dst->fields.size()) {
        r = 81; // "Table structures are different"
    } else {
        for (int i = 0; i < src->fields.size(); ++i) {
            // The type codes must match field by field; names may differ.
            if (src->fields[i].type != dst->fields[i].type) {
                r = 81;
            }
        }
    }
    bool ownTransaction = false;
    if (r == Ok) {
        r = BeforeWrite(*dst);
    }
    if (r == Ok && !g.inTransaction) {
        r = Exec(dst->db, "BEGIN IMMEDIATE");
        // Set only when this call began the transaction, so that it never commits or rolls back
        // one that the caller opened.
        ownTransaction = r == Ok;
    }
    if (r == Ok) {
        QStringList cols;
        for (int i = 1; i <= src->fields.size(); ++i) {
            cols << Column(i);
        }
        sqlite3_stmt* st = Prepare(*src,
                                   QStringLiteral("SELECT ") + cols.join(',') +
                                       QStringLiteral(" FROM records ORDER BY rowid"),
                                   r);
        if (st) {
            int rc;
            // These two are never registered under a handle. KeyTaken looks only at the table's
            // file and the buffer's values, so local objects will do.
            Record probe;
            Table probeTable;
            probeTable.file = dst;
            // `r` is tested first, so after an error the source is not stepped again, and `rc`
            // still holds the result of the last step that was made.
            while (r == Ok && (rc = sqlite3_step(st)) == SQLITE_ROW) {
                probe.values.resize(src->fields.size());
                for (int i = 0; i < src->fields.size(); ++i) {
                    probe.values[i] = ColumnValue(st, i, src->fields[i]);
                }
                bool taken = false;
                // Records added a moment ago are already visible, so this also finds two records
                // within the source that share a key.
                r = KeyTaken(probeTable, probe, 0, taken);
                if (r == Ok && taken) {
                    r = KeyViolation;
                }
                qint64 rowid = 0;
                if (r == Ok) {
                    r = InsertValues(*dst, probe.values, rowid);
                }
            }
            if (r == Ok && rc != SQLITE_DONE) {
                r = MapSqlite(rc);
            }
            // Ends the read on the source before the transaction is closed, and leaves the cached
            // statement ready for its next use.
            sqlite3_reset(st);
        }
    }
    if (ownTransaction) {
        if (r == Ok) {
            r = Exec(dst->db, "COMMIT");
        }
        if (r != Ok) {
            Exec(dst->db, "ROLLBACK");
        }
    }
    // Counted once more because after a rollback the rows InsertValues had counted are gone again.
    dst->generation++;
    ReleaseFile(dst);
    ReleaseFile(src);
    return r;
}

// Removes the file itself, so unlike EmptyTable this cannot be rolled back. That is why a file
// held by the open transaction is refused.
Result DeleteTable(const QString& name) {
    ENGINE_OP("DeleteTable");
    if (!ValidTableName(name)) {
        return TableNameInvalid;
    }
    if (FileIsOpen(name)) {
        return OperationOnOpenTable;
    }
    const QString path = TablePath(name);
    if (!QFileInfo::exists(path)) {
        return TableNotFound;
    }
    auto it = g.files.find(path);
    if (it != g.files.end()) {
        return OperationOnOpenTable; // still part of an open transaction
    }
    if (!QFile::remove(path)) {
        return TableWriteProtected;
    }
    // A journal left behind would be taken for that of a later table with the same name.
    QFile::remove(path + QStringLiteral("-journal"));
    return Ok;
}

// Takes a file name with its extension, not a table name. Opening first finishes a commit that was
// cut short, and reading then makes SQLite roll back a hot journal. A missing file has nothing to
// recover and is no error.
Result RecoverTableFile(const QString& fileName) {
    ENGINE_OP("RecoverTableFile");
    const QString path = QDir::current().absoluteFilePath(fileName);
    if (!QFileInfo::exists(path)) {
        return Ok;
    }
    if (g.files.find(path) != g.files.end()) {
        return Ok; // open, so already read (and so recovered)
    }
    sqlite3* db = nullptr;
    Result r = OpenConnection(path, false, db);
    if (r != Ok) {
        return r;
    }
    // Any query would do; what counts is that the file gets read.
    r = Exec(db, "SELECT count(*) FROM sqlite_master");
    sqlite3_close_v2(db);
    return r;
}

// ---- Open tables ----------------------------------------------------------------

Result OpenTable(const QString& name, TableHandle& table, FieldNumber index, int saveEveryChange) {
    table = 0;
    ENGINE_OP("OpenTable");
    Q_UNUSED(saveEveryChange);
    if (!ValidTableName(name)) {
        return TableNameInvalid;
    }
    // Reserved before the file is opened, so that running out of handles leaves nothing to undo.
    // The number is not taken until the table is put in the map.
    const TableHandle h = FreeHandle(g.tables);
    if (h == 0) {
        return NoMoreTableHandles;
    }
    File* file = nullptr;
    Result r = AcquireFile(name, file);
    if (r != Ok) {
        return r;
    }
    if (index != 0 && !file->secondary.contains(index)) {
        // Worked out before ReleaseFile, which may destroy the File.
        const bool noSuchField = index < 0 || index > file->fields.size();
        ReleaseFile(file);
        return noSuchField ? InvalidFieldHandle : SecondaryIndexNotFound;
    }
    auto t = std::make_unique<Table>();
    t->file = file;
    t->index = index;
    r = RefreshOrder(*t);
    if (r != Ok) {
        ReleaseFile(file);
        return r;
    }
    // The first record in walk order becomes current; an empty table has none.
    SetCurrent(*t, 0);
    g.tables.emplace(h, std::move(t));
    table = h;
    return Ok;
}

// Closes the handle with all that depends on it. Changes in its record buffers that were not
// inserted or updated are lost.
Result CloseTable(TableHandle table) {
    ENGINE_OP("CloseTable");
    auto it = g.tables.find(table);
    if (it == g.tables.end()) {
        return InvalidTableHandle;
    }
    // Record buffers and memos of the table go with it.
    for (auto rec = g.records.begin(); rec != g.records.end();) {
        if (rec->second->table == table) {
            const RecordHandle rh = rec->first;
            for (auto m = g.memos.begin(); m != g.memos.end();) {
                // erase() returns the next element, so the loop goes on without using an iterator
                // to a removed one.
                m = m->second->record == rh ? g.memos.erase(m) : std::next(m);
            }
            rec = g.records.erase(rec);
        } else {
            ++rec;
        }
    }
    // Kept aside because the table is destroyed first, together with its scan; the connection may
    // close only after that.
    File* file = it->second->file;
    g.tables.erase(it);
    ReleaseFile(file);
    return Ok;
}

Result CountRecords(TableHandle table, std::int32_t& count) {
    count = 0;
    ENGINE_OP("CountRecords");
    Table* t = FindTable(table);
    if (!t) {
        return InvalidTableHandle;
    }
    Result r = RefreshOrder(*t);
    if (r == Ok) {
        // The count is the length of the walk order, so repeated calls cost nothing while the file
        // is unchanged.
        count = static_cast<std::int32_t>(t->order.size());
    }
    return r;
}

// Records are numbered from 1 in walk order, not by rowid, so number 1 is place 0 of `order`. The
// same number may mean another record after a change.
Result GotoRecord(TableHandle table, std::int32_t number) {
    ENGINE_OP("GotoRecord");
    Table* t = FindTable(table);
    if (!t) {
        return InvalidTableHandle;
    }
    Result r = RefreshOrder(*t);
    if (r != Ok) {
        return r;
    }
    if (t->order.empty()) {
        return TableEmpty;
    }
    if (number < 1 || number > static_cast<std::int32_t>(t->order.size())) {
        return ArgumentOutOfRange;
    }
    SetCurrent(*t, number - 1);
    return Ok;
}

Result GotoFirst(TableHandle table) {
    ENGINE_OP("GotoFirst");
    Table* t = FindTable(table);
    if (!t) {
        return InvalidTableHandle;
    }
    Result r = RefreshOrder(*t);
    if (r != Ok) {
        return r;
    }
    if (t->order.empty()) {
        return TableEmpty;
    }
    SetCurrent(*t, 0);
    return Ok;
}

// Moves to the next record, even if the current one has been deleted through another handle. At
// the end the cursor stays on the last record, so a repeated call returns EndOfTable again.
Result GotoNext(TableHandle table) {
    ENGINE_OP("GotoNext");
    Table* t = FindTable(table);
    if (!t) {
        return InvalidTableHandle;
    }
    // Both are noted before RefreshOrder, which clears `current` if the record is gone.
    const int before = t->currentPos;
    const bool hadCurrent = t->current != 0;
    Result r = RefreshOrder(*t);
    if (r != Ok) {
        return r;
    }
    int next;
    if (t->current != 0) {
        next = t->currentPos + 1;
    } else if (hadCurrent) {
        // With A, B, C and the cursor on B at place 1, deleting B elsewhere leaves A, C. Place 1
        // is now C, the record that a step from B should reach.
        next = before; // the record vanished: its follower took its place
    } else {
        // There was no current record even before the call. The last known place is used, or the
        // first record if there was none.
        next = t->order.empty() ? 0 : (before < 0 ? 0 : before);
    }
    if (next >= static_cast<int>(t->order.size())) {
        return EndOfTable;
    }
    SetCurrent(*t, next);
    return Ok;
}

Result DeleteCurrent(TableHandle table) {
    ENGINE_OP("DeleteCurrent");
    Table* t = FindTable(table);
    if (!t) {
        return InvalidTableHandle;
    }
    Result r = RefreshOrder(*t);
    if (r != Ok) {
        return r;
    }
    if (t->order.empty()) {
        return TableEmpty;
    }
    if (t->current == 0) {
        return RecordNotFound;
    }
    // From rowids 10, 20, 30 with the cursor on 20, place 1, the deletion leaves 10, 30, and place
    // 1 is 30. Deleting 30 as well leaves one record, so the cursor goes to place 0. After the
    // very last record the place is -1, which clears the cursor.
    const int pos = t->currentPos;
    r = BeforeWrite(*t->file);
    if (r != Ok) {
        return r;
    }
    sqlite3_stmt* st = Prepare(*t->file, QStringLiteral("DELETE FROM records WHERE rowid = ?1"), r);
    if (!st) {
        return r;
    }
    sqlite3_bind_int64(st, 1, t->current);
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
        return MapSqlite(rc);
    }
    t->file->generation++;
    // Cleared first, so that RefreshOrder does not search for a record that is known to be gone.
    t->current = 0;
    r = RefreshOrder(*t);
    if (r != Ok) {
        return r;
    }
    // The record that followed becomes current; after the last, the new last.
    const int size = static_cast<int>(t->order.size());
    SetCurrent(*t, pos < size ? pos : size - 1);
    return Ok;
}

// ---- Record buffers ----------------------------------------------------------------

Result OpenRecord(TableHandle table, RecordHandle& record) {
    record = 0;
    ENGINE_OP("OpenRecord");
    Table* t = FindTable(table);
    if (!t) {
        return InvalidTableHandle;
    }
    const RecordHandle h = FreeHandle(g.records);
    if (h == 0) {
        return NoMoreRecordHandles;
    }
    auto rec = std::make_unique<Record>();
    rec->table = table;
    // The new values are empty QVariants, so the buffer starts with each field blank.
    rec->values.resize(t->file->fields.size());
    g.records.emplace(h, std::move(rec));
    record = h;
    return Ok;
}

// Memos still open on the buffer go too, and what was written to them is dropped.
Result CloseRecord(RecordHandle record) {
    ENGINE_OP("CloseRecord");
    auto it = g.records.find(record);
    if (it == g.records.end()) {
        return InvalidRecordHandle;
    }
    for (auto m = g.memos.begin(); m != g.memos.end();) {
        m = m->second->record == record ? g.memos.erase(m) : std::next(m);
    }
    g.records.erase(it);
    return Ok;
}

Result ClearRecord(RecordHandle record) {
    ENGINE_OP("ClearRecord");
    Record* rec = FindRecord(record);
    if (!rec) {
        return InvalidRecordHandle;
    }
    // Changes the buffer only; the record on disk and memos already open keep their contents.
    for (QVariant& v : rec->values) {
        v = QVariant();
    }
    return Ok;
}

namespace {
// Reads the current record through the table's scan when the scan stands
// on it or a few rows before it; false when a lookup must do it instead.
bool ReadFromScan(Table& t, Record& rec) {
    // The most rows to step over before a lookup by rowid is used instead. A scan before the first
    // row stands at -1, so place 15 is 16 steps away and still reached, while place 16 is left to
    // the lookup.
    constexpr int kMaxSkip = 16;
    File& file = *t.file;
    // Prepared per table and not through the file's cache: two handles with the same order would
    // otherwise share one statement and move each other's position.
    if (!t.scan) {
        const QByteArray sql = (QStringLiteral("SELECT rowid, ") + file.columns +
                                QStringLiteral(" FROM records") + OrderClause(t))
                                   .toUtf8();
        if (sqlite3_prepare_v3(file.db, sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &t.scan,
                               nullptr) != SQLITE_OK) {
            sqlite3_finalize(t.scan);
            t.scan = nullptr;
            return false;
        }
        t.scanPos = -1;
    }
    // After a change the row numbers of the running scan no longer agree with `order`, so it
    // starts again from the top.
    if (t.scanGeneration != file.generation) {
        sqlite3_reset(t.scan);
        t.scanPos = -1;
        t.scanGeneration = file.generation;
    }
    const int target = t.currentPos;
    // A statement can only step forward. When the target is the row the scan already stands on, no
    // step is made and the same row is read again.
    if (target < t.scanPos || target - t.scanPos > kMaxSkip) {
        return false;
    }
    while (t.scanPos < target) {
        // The scan ended early or failed. It is rewound, and the lookup in ReadRecord gives the
        // answer or reports the error.
        if (sqlite3_step(t.scan) != SQLITE_ROW) {
            sqlite3_reset(t.scan);
            t.scanPos = -1;
            return false;
        }
        ++t.scanPos;
    }
    // Confirms that counting steps has led to the right record; if the rowid differs, the row is
    // not used.
    if (sqlite3_column_int64(t.scan, 0) != t.current) {
        sqlite3_reset(t.scan);
        t.scanPos = -1;
        return false;
    }
    for (int i = 0; i < file.fields.size(); ++i) {
        // Column 0 of the scan is the rowid, so field values start at column 1.
        rec.values[i] = ColumnValue(t.scan, i + 1, file.fields[i]);
    }
    if (target + 1 >= static_cast<int>(t.order.size())) {
        // The last record: let go of the file's read transaction.
        sqlite3_reset(t.scan);
        t.scanPos = -1;
    }
    return true;
}
} // namespace

namespace {
// The record buffer, its table and the table's current record, checked.
Result BufferOnCurrent(RecordHandle record, Record*& rec, Table*& t) {
    // After Ok, `current` and `currentPos` agree with an up-to-date `order`, which is what
    // ReadFromScan depends on.
    rec = FindRecord(record);
    t = rec ? FindTable(rec->table) : nullptr;
    if (!t) {
        return InvalidRecordHandle;
    }
    Result r = RefreshOrder(*t);
    if (r != Ok) {
        return r;
    }
    if (t->order.empty()) {
        return TableEmpty;
    }
    if (t->current == 0) {
        return RecordNotFound;
    }
    return Ok;
}
} // namespace

// Replaces the whole buffer with the current record, including fields changed but not yet stored.
// Reading forward goes through the scan; jumps use a lookup by rowid.
Result ReadRecord(RecordHandle record) {
    ENGINE_OP("ReadRecord");
    Record* rec = nullptr;
    Table* t = nullptr;
    Result r = BufferOnCurrent(record, rec, t);
    if (r != Ok) {
        return r;
    }
    File& file = *t->file;
    if (ReadFromScan(*t, *rec)) {
        return Ok;
    }
    sqlite3_stmt* st = Prepare(file,
                               QStringLiteral("SELECT ") + file.columns +
                                   QStringLiteral(" FROM records WHERE rowid = ?1"),
                               r);
    if (!st) {
        return r;
    }
    sqlite3_bind_int64(st, 1, t->current);
    int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW) {
        sqlite3_reset(st);
        // No row at all means the record has gone since the order was read.
        return rc == SQLITE_DONE ? RecordNotFound : MapSqlite(rc);
    }
    for (int i = 0; i < file.fields.size(); ++i) {
        rec->values[i] = ColumnValue(st, i, file.fields[i]);
    }
    sqlite3_reset(st);
    return Ok;
}

namespace {
// Stores the buffer as a new record and makes it current. The buffer keeps its values, so it can
// be changed a little and stored again.
Result StoreNew(RecordHandle record) {
    Record* rec = FindRecord(record);
    Table* t = rec ? FindTable(rec->table) : nullptr;
    if (!t) {
        return InvalidRecordHandle;
    }
    bool taken = false;
    // Checked before BeforeWrite, so that a duplicate key neither rewinds the scans nor brings the
    // file into the transaction.
    Result r = KeyTaken(*t, *rec, 0, taken);
    if (r != Ok) {
        return r;
    }
    if (taken) {
        return KeyViolation;
    }
    r = BeforeWrite(*t->file);
    if (r != Ok) {
        return r;
    }
    qint64 rowid = 0;
    r = InsertValues(*t->file, rec->values, rowid);
    if (r != Ok) {
        return r;
    }
    // The new record is current; its place in the walk order is found when
    // the order is next needed, so that a run of inserts stays linear.
    t->current = rowid;
    // `currentPos` still has the old place here; RefreshOrder corrects it.
    return Ok;
}
} // namespace

Result InsertRecord(RecordHandle record) {
    ENGINE_OP("InsertRecord");
    return StoreNew(record);
}

// The same as InsertRecord. In both cases the row goes to the end of the stored order, and its
// place in a walk by key or index follows from its values.
Result AppendRecord(RecordHandle record) {
    ENGINE_OP("AppendRecord");
    return StoreNew(record);
}

// Writes all fields of the buffer over the current record, not just the changed ones, so the
// buffer should have been read from that record first. The rowid stays the same, so the cursor
// keeps to the record even when a new key moves it.
Result UpdateRecord(RecordHandle record) {
    ENGINE_OP("UpdateRecord");
    Record* rec = nullptr;
    Table* t = nullptr;
    Result r = BufferOnCurrent(record, rec, t);
    if (r != Ok) {
        return r;
    }
    bool taken = false;
    r = KeyTaken(*t, *rec, t->current, taken);
    if (r != Ok) {
        return r;
    }
    if (taken) {
        return KeyViolation;
    }
    r = BeforeWrite(*t->file);
    if (r != Ok) {
        return r;
    }
    File& file = *t->file;
    QStringList sets;
    for (int i = 1; i <= file.fields.size(); ++i) {
        // For three fields the statement becomes "UPDATE records SET f1 = ?1,f2 = ?2,f3 = ?3 WHERE
        // rowid = ?4"; the rowid takes the number after the last field.
        sets << Column(i) + QStringLiteral(" = ?%1").arg(i);
    }
    sqlite3_stmt* st = Prepare(file,
                               QStringLiteral("UPDATE records SET ") + sets.join(',') +
                                   QStringLiteral(" WHERE rowid = ?%1").arg(file.fields.size() + 1),
                               r);
    if (!st) {
        return r;
    }
    for (int i = 1; i <= file.fields.size(); ++i) {
        BindValue(st, i, file.fields[i - 1], rec->values[i - 1]);
    }
    sqlite3_bind_int64(st, static_cast<int>(file.fields.size()) + 1, t->current);
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
        return MapSqlite(rc);
    }
    // A key or an indexed field may have changed, so each walk order on the file has to be read
    // again.
    file.generation++;
    return Ok;
}

namespace {
// Finds the first record in walk order whose fields `fields` equal the
// buffer's; with `after`, the first such record after the current one.
Result SearchFields(Table& t, const Record& rec, const QVector<int>& fields, bool after) {
    // SQL finds the matching rows in any order, and their places in `order` decide which comes
    // first. The cursor moves only when something is found.
    Result r = RefreshOrder(t);
    if (r != Ok) {
        return r;
    }
    File& file = *t.file;
    QString sql = QStringLiteral("SELECT rowid FROM records WHERE ");
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            sql += QStringLiteral(" AND ");
        }
        // IS lets a blank in the buffer find records where the field is blank, which "=" would
        // not.
        sql += Column(fields[i]) + QStringLiteral(" IS ?%1").arg(i + 1);
    }
    sqlite3_stmt* st = Prepare(file, sql, r);
    if (!st) {
        return r;
    }
    for (int i = 0; i < fields.size(); ++i) {
        BindValue(st, i + 1, file.fields[fields[i] - 1], rec.values[fields[i] - 1]);
    }
    // With the cursor at place 2 and matches at places 7, 2 and 5, a search for the next one
    // starts from 3, so 2 is passed over and 5 wins against 7. Without a current record the search
    // starts at the top.
    const int from = after ? (t.current != 0 ? t.currentPos + 1 : 0) : 0;
    int best = -1;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const int pos = PositionOf(t, sqlite3_column_int64(st, 0));
        if (pos >= from && (best < 0 || pos < best)) {
            best = pos;
        }
    }
    // All matches have been read by now, so no read on the file stays open behind the search.
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
        return MapSqlite(rc);
    }
    if (best < 0) {
        return RecordNotFound;
    }
    SetCurrent(t, best);
    return Ok;
}
} // namespace

// Searches by the first `keyFieldCount` fields of the primary key, so part of the key is enough.
// The values to find are taken from the buffer.
Result SearchKey(TableHandle table, RecordHandle record, int keyFieldCount, int mode) {
    ENGINE_OP("SearchKey");
    Table* t = FindTable(table);
    if (!t) {
        return InvalidTableHandle;
    }
    Record* rec = FindRecord(record);
    // The buffer must belong to this very handle; one made for another handle on the same file is
    // refused.
    if (!rec || rec->table != table) {
        return InvalidRecordHandle;
    }
    if (t->file->keyCount == 0) {
        return TableNotIndexed;
    }
    if (keyFieldCount < 1 || keyFieldCount > t->file->keyCount || (mode != 0 && mode != 1)) {
        return ArgumentOutOfRange;
    }
    QVector<int> fields;
    for (int i = 1; i <= keyFieldCount; ++i) {
        fields << i;
    }
    return SearchFields(*t, *rec, fields, mode == SearchNext);
}

// Works on any field except memos, indexed or not. Without an index SQLite reads through all
// records to find the matches.
Result SearchField(TableHandle table, RecordHandle record, FieldNumber field, int mode) {
    ENGINE_OP("SearchField");
    Table* t = FindTable(table);
    if (!t) {
        return InvalidTableHandle;
    }
    Record* rec = FindRecord(record);
    if (!rec || rec->table != table) {
        return InvalidRecordHandle;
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
    return SearchFields(*t, *rec, {field}, mode == SearchNext);
}

// ---- Fields ----------------------------------------------------------------------------

Result FieldNumberOf(TableHandle table, const QString& name, FieldNumber& field) {
    field = 0;
    ENGINE_OP("FieldNumberOf");
    Table* t = FindTable(table);
    if (!t) {
        return InvalidTableHandle;
    }
    for (int i = 0; i < t->file->fields.size(); ++i) {
        // Case does not matter, and the answer is still clear since CreateTable allows no two
        // names that differ only in case.
        if (t->file->fields[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            field = static_cast<FieldNumber>(i + 1);
            return Ok;
        }
    }
    return InvalidFieldName;
}

Result FieldType(TableHandle table, FieldNumber field, QString& typeCode) {
    typeCode.clear();
    ENGINE_OP("FieldType");
    Table* t = FindTable(table);
    if (!t) {
        return InvalidTableHandle;
    }
    if (field < 1 || field > t->file->fields.size()) {
        return InvalidFieldHandle;
    }
    // The code as given to CreateTable, such as "A25", with the width included.
    typeCode = t->file->fields[field - 1].type;
    return Ok;
}

// Opens each call on a field. It expects parameters named `record` and `field`, returns if they
// are not valid, and otherwise declares `rec`, `tab`, `def` and `value`. `value` refers to the
// buffer itself, so assigning to it changes the record buffer, though not yet the file.
#define RECORD_FIELD()                                                                             \
    Record* rec = nullptr;                                                                         \
    Table* tab = nullptr;                                                                          \
    const FieldDef* def = nullptr;                                                                 \
    if (Result r_ = RecordField(record, field, rec, tab, def); r_ != Ok) {                         \
        return r_;                                                                                 \
    }                                                                                              \
    Q_UNUSED(tab);                                                                                 \
    QVariant& value = rec->values[field - 1]

Result IsBlank(RecordHandle record, FieldNumber field, bool& blank) {
    blank = false;
    ENGINE_OP("IsBlank");
    RECORD_FIELD();
    Q_UNUSED(def);
    // The way to tell a blank from a stored 0, which the number and date calls return alike.
    blank = value.isNull();
    return Ok;
}

Result PutBlank(RecordHandle record, FieldNumber field) {
    ENGINE_OP("PutBlank");
    RECORD_FIELD();
    Q_UNUSED(def);
    value = QVariant();
    return Ok;
}

Result GetShort(RecordHandle record, FieldNumber field, std::int16_t& out) {
    out = 0;
    ENGINE_OP("GetShort");
    RECORD_FIELD();
    if (def->kind != Kind::Short) {
        return DataTypeMismatch;
    }
    // A blank reads as 0 and is no error.
    out = value.isNull() ? 0 : static_cast<std::int16_t>(value.toInt());
    return Ok;
}

Result PutShort(RecordHandle record, FieldNumber field, std::int16_t in) {
    ENGINE_OP("PutShort");
    RECORD_FIELD();
    if (def->kind != Kind::Short) {
        return DataTypeMismatch;
    }
    // Kept as an int, like the values ColumnValue reads from the file.
    value = QVariant::fromValue<int>(in);
    return Ok;
}

Result GetDouble(RecordHandle record, FieldNumber field, double& out) {
    out = 0;
    ENGINE_OP("GetDouble");
    RECORD_FIELD();
    // Amounts and numbers are both stored as doubles and share these two calls; the kind differs
    // only in the schema.
    if (def->kind != Kind::Amount && def->kind != Kind::Number) {
        return DataTypeMismatch;
    }
    out = value.isNull() ? 0.0 : value.toDouble();
    return Ok;
}

Result PutDouble(RecordHandle record, FieldNumber field, double in) {
    ENGINE_OP("PutDouble");
    RECORD_FIELD();
    if (def->kind != Kind::Amount && def->kind != Kind::Number) {
        return DataTypeMismatch;
    }
    value = in;
    return Ok;
}

Result GetDate(RecordHandle record, FieldNumber field, Date& out) {
    out = 0;
    ENGINE_OP("GetDate");
    RECORD_FIELD();
    if (def->kind != Kind::Date) {
        return DataTypeMismatch;
    }
    // Day numbers start at 1, so a 0 can only mean a blank date.
    out = value.isNull() ? 0 : value.toInt();
    return Ok;
}

Result PutDate(RecordHandle record, FieldNumber field, Date in) {
    ENGINE_OP("PutDate");
    RECORD_FIELD();
    if (def->kind != Kind::Date) {
        return DataTypeMismatch;
    }
    int m, d, y;
    // Called just to check the number: 0, negative values and days after the year 9999 are
    // refused, so a date is made blank with PutBlank. A fault injected for DecodeDate comes out
    // here as InvalidDate.
    if (DecodeDate(in, m, d, y) != Ok) {
        return InvalidDate;
    }
    value = QVariant::fromValue<int>(in);
    return Ok;
}

// `size` is counted like a character buffer with room for a terminator: size 11 returns up to 10
// characters, size 1 an empty text. A longer text is cut without an error.
Result GetText(RecordHandle record, FieldNumber field, int size, QString& text) {
    text.clear();
    ENGINE_OP("GetText");
    RECORD_FIELD();
    if (def->kind != Kind::Text) {
        return DataTypeMismatch;
    }
    if (size < 1) {
        return ArgumentOutOfRange;
    }
    text = value.isNull() ? QString() : CutToWidth(value.toString(), size - 1);
    return Ok;
}

Result PutText(RecordHandle record, FieldNumber field, const QString& text) {
    ENGINE_OP("PutText");
    RECORD_FIELD();
    if (def->kind != Kind::Text) {
        return DataTypeMismatch;
    }
    // An empty text leaves the field blank, as a text never typed.
    value = text.isEmpty() ? QVariant() : QVariant(CutToWidth(text, def->width));
    // A text longer than the field was cut to its width above, and the caller is not told.
    return Ok;
}

namespace {
// Day numbers count from 1 January of the year 1 (day 1).
constexpr qint64 kDayZero = 1721425; // Julian day of 31 December of the year 0
} // namespace

// Turns a calendar date into a day number: 1 January 2000 is Julian day 2451545, less 1721425
// gives 730120. It needs no open session, so it tests for faults itself.
Result EncodeDate(int month, int day, int year, Date& date) {
    date = 0;
    Result fault = Ok;
    if (FaultFires("EncodeDate", fault)) {
        return fault;
    }
    // QDate accepts years outside 1 to 9999, so the range is checked separately.
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day)) {
        return InvalidDate;
    }
    date = static_cast<Date>(QDate(year, month, day).toJulianDay() - kDayZero);
    return Ok;
}

// The reverse of EncodeDate: 730120 gives 1 January 2000. On an error all three parts are 0.
Result DecodeDate(Date date, int& month, int& day, int& year) {
    month = day = year = 0;
    Result fault = Ok;
    if (FaultFires("DecodeDate", fault)) {
        return fault;
    }
    // Widened to 64 bits before adding, so a very large day number cannot overflow.
    const QDate d = QDate::fromJulianDay(static_cast<qint64>(date) + kDayZero);
    if (date < 1 || !d.isValid() || d.year() > 9999) {
        return InvalidDate;
    }
    month = d.month();
    day = d.day();
    year = d.year();
    return Ok;
}

// ---- Memos -----------------------------------------------------------------------

namespace {
// The common part of both ways to open a memo. It works on the record buffer, so a stored memo can
// be read only after ReadRecord.
Result OpenMemo(RecordHandle record, FieldNumber field, MemoHandle& memo, bool writing,
                std::int32_t size) {
    RECORD_FIELD();
    if (def->kind != Kind::Memo) {
        return DataTypeMismatch;
    }
    for (const auto& [h, m] : g.memos) {
        // One open memo per field of a buffer, for reading or writing, so two handles cannot
        // replace each other's result when they close.
        if (m->record == record && m->field == field) {
            return BlobAlreadyOpen;
        }
    }
    if (writing && size < 0) {
        return InvalidBlobSize;
    }
    const MemoHandle h = FreeHandle(g.memos);
    if (h == 0) {
        return InvalidBlobHandle;
    }
    auto m = std::make_unique<Memo>();
    m->record = record;
    m->field = field;
    m->writing = writing;
    if (writing) {
        // Writing starts from zero bytes of the given size, not from the old contents. Bytes that
        // are not written stay zero.
        m->data = QByteArray(size, '\0');
    } else if (!value.isNull()) {
        // The memo gets its own value, so later changes to the buffer do not show through this
        // handle. A blank field opens as a memo of size 0.
        m->data = value.toByteArray();
    }
    g.memos.emplace(h, std::move(m));
    memo = h;
    return Ok;
}
} // namespace

Result OpenMemoRead(RecordHandle record, FieldNumber field, MemoHandle& memo) {
    memo = 0;
    ENGINE_OP("OpenMemoRead");
    return OpenMemo(record, field, memo, false, 0);
}

Result OpenMemoWrite(RecordHandle record, FieldNumber field, MemoHandle& memo, std::int32_t size,
                     int reserved) {
    memo = 0;
    ENGINE_OP("OpenMemoWrite");
    Q_UNUSED(reserved);
    // The size is fixed here; WriteMemo cannot make the memo longer.
    return OpenMemo(record, field, memo, true, size);
}

Result MemoSize(MemoHandle memo, std::int32_t& size) {
    size = 0;
    ENGINE_OP("MemoSize");
    Memo* m = FindMemo(memo);
    if (!m) {
        return InvalidBlobHandle;
    }
    size = static_cast<std::int32_t>(m->data.size());
    return Ok;
}

// The whole range must lie inside the memo, and a read past the end is refused, not shortened.
// With 10 bytes, offset 8 and count 2 is allowed, count 3 is not.
Result ReadMemo(MemoHandle memo, std::int32_t count, std::int32_t offset, QByteArray& bytes) {
    bytes.clear();
    ENGINE_OP("ReadMemo");
    Memo* m = FindMemo(memo);
    if (!m) {
        return InvalidBlobHandle;
    }
    if (m->writing) {
        return BlobOpenModeNA;
    }
    // The sum is made in 64 bits: as a 32-bit number, offset 2147483647 plus count 1 would
    // overflow and could pass the check.
    if (offset < 0 || count < 0 || static_cast<qint64>(offset) + count > m->data.size()) {
        return InvalidBlobOffset;
    }
    bytes = m->data.mid(offset, count);
    return Ok;
}

Result WriteMemo(MemoHandle memo, std::int32_t count, std::int32_t offset,
                 const QByteArray& bytes) {
    ENGINE_OP("WriteMemo");
    Memo* m = FindMemo(memo);
    if (!m) {
        return InvalidBlobHandle;
    }
    if (!m->writing) {
        return BlobOpenModeNA;
    }
    // `count` may be less than what `bytes` holds, but not more. The memo can be filled in pieces
    // and in any order, as long as each piece fits its fixed size.
    if (offset < 0 || count < 0 || count > bytes.size() ||
        static_cast<qint64>(offset) + count > m->data.size()) {
        return InvalidBlobOffset;
    }
    std::copy(bytes.constBegin(), bytes.constBegin() + count, m->data.begin() + offset);
    return Ok;
}

// Closes the memo. Only a memo opened for writing and closed with `keep` set changes the record
// buffer; otherwise the bytes are dropped. The caller still has to insert or update the record.
Result CloseMemo(MemoHandle memo, int keep) {
    ENGINE_OP("CloseMemo");
    auto it = g.memos.find(memo);
    if (it == g.memos.end()) {
        return InvalidBlobHandle;
    }
    Memo& m = *it->second;
    if (m.writing && keep) {
        Record* rec = FindRecord(m.record);
        if (rec && m.field >= 1 && m.field <= rec->values.size()) {
            rec->values[m.field - 1] = m.data;
        }
    }
    g.memos.erase(it);
    return Ok;
}

// ---- Transactions -----------------------------------------------------------------

Result BeginTransaction() {
    ENGINE_OP("BeginTransaction");
    if (g.inTransaction) {
        return InvalidArgument;
    }
    // No file is touched yet. Each one joins at its first change, so files that are only read do
    // not take part in the commit.
    g.inTransaction = true;
    return Ok;
}

namespace {

// A commit over several table files. SQLite commits each file on its own:
// its rollback journal holds the file's state before the transaction and is
// deleted when the file's commit is done. To make the files commit together,
// each journal gets a second name (<file>-held, a hard link) before the
// first file commits, and the pending list names the held journals:
//
//   1. link every journal to its held name;
//   2. write the pending list and sync it and the directory;
//   3. commit every file (SQLite removes the "-journal" names);
//   4. remove the pending list and sync the directory: the commit point;
//   5. remove the held journals.
//
// After a crash before step 4 the pending list still stands: every file that
// had committed gets its held journal back under its "-journal" name, so that
// SQLite rolls every file of the transaction back (RecoverPendingCommit).
// After step 4 the held journals are left-overs and are removed.

QString JournalPath(const QString& path) {
    // The name SQLite itself gives a rollback journal. It must match exactly, since recovery works
    // by putting a journal back under it.
    return path + QStringLiteral("-journal");
}

// SQLite does not look for this name, so a journal kept under it has no effect until it is
// renamed.
QString HeldPath(const QString& path) {
    return path + QStringLiteral("-held");
}

// The list is in the current directory, where the tables are looked for too. There is one name for
// it, so it describes one commit at a time.
QString PendingPath() {
    return QDir::current().absoluteFilePath(QStringLiteral("Commit.pending"));
}

// lstat looks at the name itself, so a symbolic link counts even if its target is missing.
bool Exists(const QString& path) {
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// A journal SQLite would roll back: one whose header has been written. A
// journal still without its header was never synced, so no page of its file
// was written while it stood, and SQLite leaves it alone.
bool HotJournal(const QString& path) {
    // A journal header starts with a byte other than 0, so a missing, empty or zeroed journal
    // gives false.
    QFile journal(JournalPath(path));
    char first = 0;
    return journal.open(QIODevice::ReadOnly) && journal.read(&first, 1) == 1 && first != 0;
}

// A name that was not there counts as success, since what matters is that it is gone.
bool RemovePath(const QString& path) {
    return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT;
}

Result ErrnoResult(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return DiskFull;
    case EACCES:
    case EPERM:
        return NoAccessToDirectory;
    case EROFS:
        return DiskWriteProtected;
    case ENOMEM:
        return OutOfMemory;
    default:
        return GeneralSystemError;
    }
}

// Writes one file path per line and syncs the contents. The entry in the directory is not yet
// durable afterwards; CommitTogether syncs the directory itself.
Result WritePendingList(const QString& pending, const QStringList& paths) {
    QByteArray text;
    for (const QString& path : paths) {
        text += QFile::encodeName(path) + '\n';
    }
    const int fd = ::open(QFile::encodeName(pending).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return ErrnoResult(errno);
    }
    qsizetype written = 0;
    // write() may take only part of the data, so it is repeated for the rest.
    while (written < text.size()) {
        const ssize_t n =
            ::write(fd, text.constData() + written, static_cast<size_t>(text.size() - written));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // close() may change errno, so the cause is saved first.
            const int error = errno;
            ::close(fd);
            return ErrnoResult(error);
        }
        written += n;
    }
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    return synced ? Ok : ErrnoResult(error);
}

QStringList ReadPendingList(const QString& pending) {
    QFile file(pending);
    QStringList paths;
    // An unreadable list gives no paths.
    if (!file.open(QIODevice::ReadOnly)) {
        return paths;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The text ends with a newline, so the last piece of the split is empty and is passed over.
    for (const QByteArray& line : lines) {
        // A line cut short by a crash names no file of the transaction (the
        // list is complete before any file commits), so it matches nothing.
        if (!line.isEmpty()) {
            paths << QFile::decodeName(line);
        }
    }
    return paths;
}

// Rolls back a hot journal now, through a connection of its own.
void RollBackHotJournal(const QString& path) {
    // Opening alone does not look at the journal; the query does. The result is not returned, so
    // RecoverPendingCommit tests afterwards whether a hot journal is left.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(db);
}

// Puts back the state before a commit over several files that a crash cut
// short (see the steps above); removes held journals a finished commit left.
void RecoverPendingCommit(const QString& tablePath) {
    const QString pending = PendingPath();
    // No list means that no commit was cut short before its commit point. A held journal found now
    // belongs to a finished commit and must go, not be put back.
    if (!Exists(pending)) {
        if (!tablePath.isEmpty() && Exists(HeldPath(tablePath))) {
            RemovePath(HeldPath(tablePath));
        }
        return;
    }
    const QStringList paths = ReadPendingList(pending);
    for (const QString& path : paths) {
        const QString held = HeldPath(path);
        // Nothing is held for this file, for instance because an earlier attempt got this far.
        // This makes it possible to repeat the recovery after another crash.
        if (!Exists(held)) {
            continue;
        }
        if (Exists(JournalPath(path))) {
            RemovePath(held); // not committed: the journal is still in place
        } else if (::rename(QFile::encodeName(held).constData(),
                            QFile::encodeName(JournalPath(path)).constData()) != 0) {
            return; // leave the list for a later attempt
        }
        SyncDirectory(QFileInfo(path).absolutePath());
    }
    // Rolling back starts only when each journal is back in its place, so a crash in between still
    // leaves the files with what they need to go back.
    for (const QString& path : paths) {
        // A file open in this session has a connection of its own, so none is opened for it here.
        if (g.files.find(path) == g.files.end()) {
            RollBackHotJournal(path);
        }
    }
    for (const QString& path : paths) {
        // As long as one journal waits to be rolled back, the list must stay, or the next attempt
        // would take the commit for finished.
        if (HotJournal(path) && g.files.find(path) == g.files.end()) {
            return; // not rolled back yet: keep the list
        }
    }
    RemovePath(pending);
    SyncDirectory(QFileInfo(pending).absolutePath());
}

// Forgets what a file's connection knew after its changes were undone.
void AfterRollback(File& file) {
    // First the statements, so that LoadSchema prepares its own anew. An index made or dropped in
    // the transaction is no longer as the cache has it, and the key count and secondary list must
    // follow the file.
    DropStatements(file);
    // The cached schema may have changed with the rollback.
    LoadSchema(file);
}

// Commits the files one after the other; used when the files cannot be
// committed together (a file system without hard links), and for one file.
Result CommitEach(const std::vector<File*>& joined) {
    // Once a commit has failed, the files after it are rolled back, and the first error is
    // returned. Files committed before the failure stay committed.
    Result result = Ok;
    for (File* file : joined) {
        Result r = result == Ok ? Exec(file->db, "COMMIT") : result;
        if (r != Ok) {
            Exec(file->db, "ROLLBACK");
            AfterRollback(*file);
            if (result == Ok) {
                result = r;
            }
        }
    }
    return result;
}

// Carries out the five steps above for two or more files. It returns Ok only past the commit
// point; on an error it undoes the files it had already committed.
Result CommitTogether(const std::vector<File*>& joined) {
    // 1. A second name for every journal (a file whose pages were not
    //    changed has none and commits nothing).
    std::vector<File*> held;
    bool linked = true;
    for (File* file : joined) {
        const QByteArray journal = QFile::encodeName(JournalPath(file->path));
        const QByteArray name = QFile::encodeName(HeldPath(file->path));
        if (!Exists(JournalPath(file->path))) {
            continue;
        }
        // A held name left from an earlier commit would make link() fail.
        RemovePath(HeldPath(file->path));
        if (::link(journal.constData(), name.constData()) != 0) {
            linked = false;
            break;
        }
        held.push_back(file);
    }
    auto removeHeld = [&] {
        for (File* file : held) {
            RemovePath(HeldPath(file->path));
        }
    };
    // With fewer than two changed files there is nothing to keep in step, as SQLite's commit of a
    // single file is already all or nothing. Three joined files of which one changed give one held
    // journal, and that is committed the simple way.
    if (!linked || held.size() < 2) {
        removeHeld();
        return CommitEach(joined);
    }
    // 2. The pending list, on disk with every held name before any commit.
    const QString pending = PendingPath();
    QStringList paths;
    // Each directory that received a held name or the list is synced once. All of these names must
    // be on disk before the first commit, or a crash could leave a committed file without the
    // means to go back.
    QStringList dirs{QFileInfo(pending).absolutePath()};
    for (File* file : held) {
        paths << file->path;
        const QString dir = QFileInfo(file->path).absolutePath();
        if (!dirs.contains(dir)) {
            dirs << dir;
        }
    }
    Result result = WritePendingList(pending, paths);
    for (const QString& dir : dirs) {
        if (result == Ok && !SyncDirectory(dir)) {
            result = ErrnoResult(errno);
        }
    }
    // No file has committed yet, so an ordinary rollback of each is enough.
    if (result != Ok) {
        RemovePath(pending);
        removeHeld();
        for (File* file : joined) {
            Exec(file->db, "ROLLBACK");
            AfterRollback(*file);
        }
        return result;
    }
    // 3. Every file commits.
    size_t committed = 0;
    // Counts the files that succeeded, and after a failure it is the place of the one that failed.
    // If the second of three fails it is 1: the second and third roll back normally, and the first
    // has to be restored from its held journal.
    for (; committed < joined.size(); ++committed) {
        result = Exec(joined[committed]->db, "COMMIT");
        if (result != Ok) {
            break;
        }
    }
    if (result != Ok) {
        // Undo: the rest roll back, the committed files get their journals
        // back and roll back from them.
        for (size_t i = committed; i < joined.size(); ++i) {
            Exec(joined[i]->db, "ROLLBACK");
            AfterRollback(*joined[i]);
        }
        for (size_t i = 0; i < committed; ++i) {
            File& file = *joined[i];
            if (Exists(HeldPath(file.path)) &&
                ::rename(QFile::encodeName(HeldPath(file.path)).constData(),
                         QFile::encodeName(JournalPath(file.path)).constData()) == 0) {
                // The journal is hot again under its usual name, and this query makes the
                // connection notice it and roll the file back.
                Exec(file.db, "SELECT count(*) FROM sqlite_master");
            }
            AfterRollback(file);
        }
        bool undone = true;
        for (File* file : joined) {
            undone = undone && !HotJournal(file->path);
        }
        // If a journal is still waiting, the list and the held names stay, and a later opening
        // finishes the undo.
        if (undone) {
            RemovePath(pending);
            removeHeld();
        }
        return result;
    }
    // 4. The commit point.
    RemovePath(pending);
    // The list must be gone for good before any held journal is removed. Otherwise a crash could
    // leave the list with only some of the journals, and recovery would take back those files but
    // not the others.
    SyncDirectory(QFileInfo(pending).absolutePath());
    // 5. The held journals are no longer needed.
    removeHeld();
    return Ok;
}

// Ends the transaction for all files that joined it. It is over even when the commit fails: the
// session leaves the transaction state, and a caller who wants to try again has to make the
// changes again.
Result EndTransaction(bool commit) {
    std::vector<File*> joined;
    for (auto& [path, file] : g.files) {
        if (file->inTransaction) {
            joined.push_back(file.get());
        }
    }
    Result result = Ok;
    if (commit) {
        // A single file needs no held journals, so it takes the simple way, as does a transaction
        // in which nothing was changed.
        result = joined.size() > 1 ? CommitTogether(joined) : CommitEach(joined);
    } else {
        for (File* file : joined) {
            Exec(file->db, "ROLLBACK");
            AfterRollback(*file);
        }
    }
    for (File* file : joined) {
        file->inTransaction = false;
        // Needed after a rollback too, since records and indexes are back in an earlier state and
        // each walk order must be read again.
        file->generation++;
    }
    g.inTransaction = false;
    for (File* file : joined) {
        // Last of all, because giving up the transaction's reference destroys a file that no table
        // handle is using.
        ReleaseFile(file);
    }
    return result;
}
} // namespace

Result CommitTransaction() {
    ENGINE_OP("CommitTransaction");
    if (!g.inTransaction) {
        return InvalidArgument;
    }
    // On an error from here the transaction has ended as well, so a rollback afterwards returns
    // InvalidArgument.
    return EndTransaction(true);
}

Result RollbackTransaction() {
    ENGINE_OP("RollbackTransaction");
    if (!g.inTransaction) {
        return InvalidArgument;
    }
    // Cursors on records inserted in the transaction find their record gone at the next use.
    return EndTransaction(false);
}

bool InTransaction() {
    return g.inTransaction;
}

// ---- Fault injection ------------------------------------------------------------------

void InjectFault(const char* operation, int nthCall, Result code) {
    // `operation` must be spelled as in the engine call itself, such as "ReadRecord". Calls are
    // counted from now on, a number below 1 means the very next call, and a new fault replaces one
    // already set for the same operation.
    g_faults.insert(QByteArray(operation), Fault{nthCall < 1 ? 1 : nthCall, code});
}

void ClearFaults() {
    // Also drops faults that were counted down only partly, so nothing carries over to later
    // calls.
    g_faults.clear();
}

} // namespace engine
