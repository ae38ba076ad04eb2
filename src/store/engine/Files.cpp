// Table files: their names and paths, their connections (kept for the
// session), their schemas, the check of a file when it is first opened, and
// the journals found beside them.

#include "store/Notify.h"
#include "store/engine/State.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine::detail {

// ---- Names and types ----------------------------------------------------------------

namespace {

// Plain character checks: the names and type codes are ASCII.
bool AsciiLetter(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool AsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A letter, then at most `rest` letters, digits and underscores.
bool PlainName(const QString& name, int rest) {
    if (name.isEmpty() || name.size() > rest + 1 || !AsciiLetter(name.front())) {
        return false;
    }
    return std::all_of(name.begin() + 1, name.end(), [](QChar c) {
        return AsciiLetter(c) || AsciiDigit(c) || c == QLatin1Char('_');
    });
}

// The width of a type code of `letter` and one to three digits ("A25"),
// -1 for any other code.
int Width(const QString& code, QLatin1Char letter) {
    if (code.size() < 2 || code.size() > 4 || code.front() != letter ||
        !std::all_of(code.begin() + 1, code.end(), AsciiDigit)) {
        return -1;
    }
    return QStringView(code).mid(1).toInt();
}

} // namespace

bool ParseType(const QString& code, FieldDef& def) {
    def.type = code;
    if (code == QLatin1String("S")) {
        def.kind = Kind::Short;
    } else if (code == QLatin1String("D")) {
        def.kind = Kind::Date;
    } else if (code == QLatin1String("$")) {
        def.kind = Kind::Amount;
    } else if (code == QLatin1String("N")) {
        def.kind = Kind::Number;
    } else if (const int text = Width(code, QLatin1Char('A')); text >= 0) {
        def.kind = Kind::Text;
        def.width = text;
        return def.width >= 1 && def.width <= 255;
    } else if (const int memo = Width(code, QLatin1Char('M')); memo >= 0) {
        def.kind = Kind::Memo;
        def.width = memo;
        return def.width >= 1 && def.width <= 240;
    } else {
        return false;
    }
    return true;
}

bool ValidTableName(const QString& name) {
    return PlainName(name, 30);
}

bool ValidFieldName(const QString& name) {
    return PlainName(name, 24);
}

QByteArray Column(int field) {
    return 'f' + QByteArray::number(field);
}

// ---- Paths ---------------------------------------------------------------------------

namespace {

QString EntryPath(const QString& name) {
    return QDir(QDir::current().canonicalPath()).absoluteFilePath(name + QStringLiteral(".DB"));
}

} // namespace

Result TablePath(const QString& name, QString& path) {
    path = EntryPath(name);
    struct stat entry;
    if (::lstat(QFile::encodeName(path).constData(), &entry) != 0) {
        return Ok; // nothing there yet
    }
    if (S_ISREG(entry.st_mode)) {
        return Ok;
    }
    if (!S_ISLNK(entry.st_mode)) {
        return InvalidFileName;
    }
    struct stat target;
    if (::stat(QFile::encodeName(path).constData(), &target) != 0) {
        return CouldNotFindFile; // for example a disk that is not mounted
    }
    if (!S_ISREG(target.st_mode)) {
        return InvalidFileName;
    }
    path = QFileInfo(path).canonicalFilePath();
    return Ok;
}

bool NameTaken(const QString& name) {
    struct stat entry;
    return ::lstat(QFile::encodeName(EntryPath(name)).constData(), &entry) == 0;
}

bool SyncDirectory(const QString& path) {
    const int dir = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    if (dir < 0) {
        return false;
    }
    const bool synced = ::fsync(dir) == 0;
    ::close(dir);
    return synced;
}

// A new table file is written next to its final place and renamed over.
QString TempPath(const QString& path) {
    return path + QStringLiteral(".new");
}

void RemoveWithJournal(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

// Puts the finished file in place in one step: rename() replaces the old
// file atomically, so the name never stands without a table behind it. The
// directory is synced so that the new name survives a crash.
Result ReplaceFile(const QString& temp, const QString& path) {
    QFile::remove(path + QStringLiteral("-journal"));
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        QFile::remove(temp);
        return (error == EACCES || error == EPERM || error == EROFS) ? TableWriteProtected
                                                                     : GeneralSystemError;
    }
    SyncDirectory(QFileInfo(path).absolutePath());
    return Ok;
}

// ---- Journals beside a table file -------------------------------------------------------
//
// SQLite rolls a hot journal ("<file>-journal") back into its file when it
// first reads the file, and it has no way to tell whether the journal was
// made for that file. So every transaction on a table file starts by
// writing the file's first page (the file's own number, `user_version`, is
// written again), which puts that page's old content into the journal
// before any page of the file is changed. A journal belongs to the file
// when its copy of the first page carries the file's number and a change
// counter the file has now or will have once the transaction commits. Any
// other journal SQLite would play is set aside under another name and
// reported.

namespace {

constexpr unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

quint32 BigEndian(const char* bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

bool PowerOfTwo(quint32 n, quint32 low, quint32 high) {
    return n >= low && n <= high && (n & (n - 1)) == 0;
}

enum class JournalKind { NotPlayable, Belongs, Foreign };

JournalKind ExamineJournal(const QString& path) {
    QFile journal(path + QStringLiteral("-journal"));
    if (!journal.open(QIODevice::ReadOnly)) {
        return JournalKind::NotPlayable;
    }
    const qint64 size = journal.size();
    QByteArray header = journal.read(28);
    if (header.size() < 28 || std::memcmp(header.constData(), kJournalMagic, 8) != 0) {
        return JournalKind::NotPlayable; // SQLite plays nothing from it
    }
    const quint32 sector = BigEndian(header.constData() + 20);
    const quint32 page = BigEndian(header.constData() + 24);
    if (!PowerOfTwo(sector, 32, 65536) || !PowerOfTwo(page, 512, 65536)) {
        return JournalKind::NotPlayable;
    }
    QFile table(path);
    QByteArray own;
    if (table.open(QIODevice::ReadOnly)) {
        own = table.read(100);
    }
    if (own.isEmpty() && table.size() == 0) {
        return JournalKind::NotPlayable; // SQLite removes a journal of an empty file
    }
    // Find the old copy of page 1 in the journal's segments.
    QByteArray first;
    qint64 segment = 0;
    while (first.isEmpty() && segment + 28 <= size) {
        journal.seek(segment);
        header = journal.read(28);
        if (header.size() < 28 || std::memcmp(header.constData(), kJournalMagic, 8) != 0) {
            break;
        }
        qint64 records = BigEndian(header.constData() + 8);
        qint64 at = segment + sector;
        if (records == 0xffffffff) {
            records = (size - at) / (page + 8);
        }
        for (qint64 i = 0; i < records && at + 4 + page <= size; ++i, at += page + 8) {
            journal.seek(at);
            const QByteArray number = journal.read(4);
            if (number.size() == 4 && BigEndian(number.constData()) == 1) {
                first = journal.read(100);
                break;
            }
        }
        segment = ((at + sector - 1) / sector) * sector;
        if (segment <= 0 || records == 0) {
            break;
        }
    }
    if (first.size() < 100 || own.size() < 100) {
        return JournalKind::Foreign;
    }
    const quint32 journalNumber = BigEndian(first.constData() + 60);
    const quint32 ownNumber = BigEndian(own.constData() + 60);
    const quint32 journalCounter = BigEndian(first.constData() + 24);
    const quint32 ownCounter = BigEndian(own.constData() + 24);
    // A file made before the files had numbers gets its number with its
    // first transaction.
    const bool sameFile = journalNumber == 0 || journalNumber == ownNumber;
    const bool sameState = ownCounter == journalCounter || ownCounter == journalCounter + 1;
    return sameFile && sameState ? JournalKind::Belongs : JournalKind::Foreign;
}

} // namespace

Result SetAsideForeignJournal(const QString& path) {
    if (ExamineJournal(path) != JournalKind::Foreign) {
        return Ok;
    }
    const QString journal = path + QStringLiteral("-journal");
    QString aside = journal + QStringLiteral(".aside");
    for (int n = 2; QFileInfo::exists(aside) && n < 1000; ++n) {
        aside = journal + QStringLiteral(".aside%1").arg(n);
    }
    if (::rename(QFile::encodeName(journal).constData(), QFile::encodeName(aside).constData()) !=
        0) {
        return NoAccessToDirectory; // the file is not opened while the journal stands
    }
    SyncDirectory(QFileInfo(path).absolutePath());
    notify::Show(QStringLiteral("%1 had a journal that does not belong to it.\n"
                                "It was set aside as %2 and left out of the table.")
                     .arg(QFileInfo(path).fileName(), QFileInfo(aside).fileName()),
                 QStringLiteral("Error..."), notify::Icon::Exclamation, notify::Buttons::Ok);
    return Ok;
}

// ---- Connections ------------------------------------------------------------------------

Result OpenConnection(const QString& path, bool create, sqlite3*& db) {
    db = nullptr;
    if (!create) {
        RecoverPendingCommit(path);
        if (Result r = SetAsideForeignJournal(path); r != Ok) {
            return r;
        }
    }
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (create) {
        flags |= SQLITE_OPEN_CREATE;
    }
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        Result r = MapSqlite(rc);
        if (db) {
            sqlite3_close_v2(db);
            db = nullptr;
        }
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
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 1000);
    sqlite3_create_collation_v2(db, "PLANNER", SQLITE_UTF8, nullptr, &PlannerCollation, nullptr);
    Result r = Exec(db, "PRAGMA journal_mode=DELETE");
    if (r == Ok) {
        r = Exec(db, "PRAGMA synchronous=FULL");
    }
    if (r != Ok) {
        sqlite3_close_v2(db);
        db = nullptr;
    }
    return r;
}

namespace {

// SQLite's quick check of every page of the file; any complaint means the
// file is damaged.
Result QuickCheck(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &st, nullptr);
    Result r = Ok;
    if (rc != SQLITE_OK) {
        r = MapSqlite(rc);
    } else {
        rc = sqlite3_step(st);
        if (rc != SQLITE_ROW) {
            r = MapSqlite(rc);
        } else {
            const char* answer = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            r = (answer && std::strcmp(answer, "ok") == 0) ? Ok : TableCorrupted;
        }
    }
    sqlite3_finalize(st);
    return (r == GeneralSystemError) ? TableCorrupted : r;
}

bool Identity(const QString& path, dev_t& device, ino_t& inode) {
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return false;
    }
    device = info.st_dev;
    inode = info.st_ino;
    return true;
}

} // namespace

Result LoadSchema(File& file) {
    Result r = Ok;
    sqlite3_stmt* st =
        Prepare(file, QByteArrayLiteral("SELECT no, name, type FROM fields ORDER BY no"), r);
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
    if (file.fields.isEmpty() || file.fields.size() > 255) {
        return TableCorrupted;
    }
    file.columns.clear();
    QByteArray params;
    QByteArray sets;
    for (int i = 1; i <= file.fields.size(); ++i) {
        const QByteArray n = QByteArray::number(i);
        if (i > 1) {
            file.columns += ',';
            params += ',';
            sets += ',';
        }
        file.columns += Column(i);
        params += '?' + n;
        sets += Column(i) + " = ?" + n;
    }
    file.insertSql = "INSERT INTO records (" + file.columns + ") VALUES (" + params + ')';
    file.updateSql = "UPDATE records SET " + sets + " WHERE rowid = ?" +
                     QByteArray::number(file.fields.size() + 1);
    file.readSql = "SELECT " + file.columns + " FROM records WHERE rowid = ?1";
    st = Prepare(file, QByteArrayLiteral("SELECT value FROM meta WHERE key = 'keyCount'"), r);
    if (!st) {
        return (r == GeneralSystemError) ? TableCorrupted : r;
    }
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
    st = Prepare(file,
                 QByteArrayLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                   "name GLOB 'sec_[0-9]*'"),
                 r);
    if (!st) {
        return r;
    }
    file.secondary.clear();
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const QByteArray name(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        file.secondary.push_back(name.mid(4).toInt());
    }
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
        return MapSqlite(rc);
    }
    // Every field's column must be there.
    st = Prepare(file, "SELECT " + file.columns + " FROM records LIMIT 0", r);
    if (!st || sqlite3_column_count(st) != file.fields.size()) {
        return TableCorrupted;
    }
    st = Prepare(file, QByteArrayLiteral("SELECT count(*) FROM records"), r);
    if (!st) {
        return (r == GeneralSystemError) ? TableCorrupted : r;
    }
    rc = sqlite3_step(st);
    file.count = rc == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_reset(st);
    if (rc != SQLITE_ROW) {
        return MapSqlite(rc);
    }
    // The file's own number, written again by every transaction on it.
    st = Prepare(file, QByteArrayLiteral("PRAGMA user_version"), r);
    if (!st || sqlite3_step(st) != SQLITE_ROW) {
        return TableCorrupted;
    }
    qint32 number = sqlite3_column_int(st, 0);
    sqlite3_reset(st);
    if (number == 0) {
        number = static_cast<qint32>(QRandomGenerator::global()->generate() | 1u);
    }
    file.number = number;
    return Ok;
}

Result BuildSchema(sqlite3* db, const QVector<FieldDef>& fields) {
    Result r = Exec(db, "CREATE TABLE fields (no INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                        "type TEXT NOT NULL)");
    if (r == Ok) {
        r = Exec(db, "CREATE TABLE meta (key TEXT PRIMARY KEY, value INTEGER)");
    }
    if (r == Ok) {
        r = GiveNumber(db);
    }
    if (r != Ok) {
        return r;
    }
    QByteArray cols;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "INSERT INTO fields (no, name, type) VALUES (?, ?, ?)", -1, &st,
                                nullptr);
    if (rc != SQLITE_OK) {
        return MapSqlite(rc);
    }
    for (int i = 0; i < fields.size(); ++i) {
        const FieldDef& def = fields[i];
        static const char* const decl[] = {"TEXT", "INTEGER", "INTEGER", "REAL", "REAL", "BLOB"};
        if (i > 0) {
            cols += ", ";
        }
        cols += Column(i + 1) + ' ' + decl[static_cast<int>(def.kind)];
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
    return Exec(db, ("CREATE TABLE records (" + cols + ')').constData());
}

Result GiveNumber(sqlite3* db) {
    const qint32 number = static_cast<qint32>(QRandomGenerator::global()->generate() | 1u);
    return Exec(db, ("PRAGMA user_version = " + QByteArray::number(number)).constData());
}

// ---- Kept files --------------------------------------------------------------------------

File* KeptFile(const QString& path) {
    auto it = g.files.find(path);
    return it == g.files.end() ? nullptr : it->second.get();
}

bool CloseIdleFile(const QString& path) {
    auto it = g.files.find(path);
    if (it == g.files.end()) {
        return true;
    }
    if (it->second->refs > 0 || it->second->inTransaction) {
        return false;
    }
    g.files.erase(it);
    return true;
}

bool FileIsOpen(const QString& path) {
    const File* file = KeptFile(path);
    if (!file) {
        return false;
    }
    for (const auto& [handle, table] : g.tables) {
        if (table->file == file) {
            return true;
        }
    }
    return false;
}

Result AcquireFile(const QString& name, File*& out) {
    out = nullptr;
    QString path;
    Result r = TablePath(name, path);
    if (r != Ok) {
        return r;
    }
    if (File* kept = KeptFile(path)) {
        // A file replaced behind the engine's back (a restore) while no table
        // was open on it gets a connection of its own again.
        dev_t device = 0;
        ino_t inode = 0;
        const bool same =
            Identity(path, device, inode) && device == kept->device && inode == kept->inode;
        if (kept->refs > 0 || kept->inTransaction) {
            kept->refs++;
            out = kept;
            return Ok;
        }
        if (same) {
            // Nothing of this session has a change open in the file, so a
            // journal beside it now was put there from outside.
            if (r = SetAsideForeignJournal(path); r != Ok) {
                return r;
            }
            kept->refs++;
            out = kept;
            return Ok;
        }
        g.files.erase(path);
    }
    if (!QFileInfo::exists(path)) {
        return TableNotFound;
    }
    auto file = std::make_unique<File>();
    file->path = path;
    file->tableName = name;
    r = OpenConnection(path, false, file->db);
    if (r == Ok) {
        r = QuickCheck(file->db);
    }
    if (r == Ok) {
        r = LoadSchema(*file);
    }
    if (r != Ok) {
        return r;
    }
    Identity(path, file->device, file->inode);
    file->refs = 1;
    out = file.get();
    g.files.emplace(path, std::move(file));
    return Ok;
}

void ReleaseFile(File* file) {
    // The connection stays for the session; ReleaseTableFiles closes it.
    if (file && file->refs > 0 && --file->refs == 0) {
        EndRead(*file);
    }
}

} // namespace engine::detail

namespace engine {

using namespace detail;

Result CheckTableFile(const QString& path) {
    if (Result r = Enter("CheckTableFile"); r != Ok) {
        return r;
    }
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return CouldNotFindFile;
    }
    File file;
    file.path = path;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &file.db,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        return MapSqlite(rc);
    }
    sqlite3_extended_result_codes(file.db, 1);
    sqlite3_create_collation_v2(file.db, "PLANNER", SQLITE_UTF8, nullptr, &PlannerCollation,
                                nullptr);
    Result r = QuickCheck(file.db);
    if (r == Ok) {
        r = LoadSchema(file);
    }
    return (r == GeneralSystemError) ? TableCorrupted : r;
}

} // namespace engine
