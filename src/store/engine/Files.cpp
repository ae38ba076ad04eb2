// SPDX-License-Identifier: GPL-3.0-or-later
// Table files: their names and paths, their connections (kept for the
// session), their schemas, the check of a file when it is first opened, and
// the journals found beside them.

#include "store/Notify.h"
#include "store/Schema.h"
#include "store/engine/State.h"

#include "store/NameOrder.h"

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

// Unknown: a journal SQLite would play that holds no copy of the first page
// (another program's writer that spilled pages of a large change before it
// reached its commit), so nothing in it ties it to a file.
enum class JournalKind { NotPlayable, Belongs, Foreign, Unknown };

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
    if (own.size() < 100) {
        return JournalKind::Foreign;
    }
    if (first.size() < 100) {
        return JournalKind::Unknown;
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

namespace {

QString FreeAsideName(const QString& journal) {
    QString aside = journal + QStringLiteral(".aside");
    for (int n = 2; QFileInfo::exists(aside) && n < 1000; ++n) {
        aside = journal + QStringLiteral(".aside%1").arg(n);
    }
    return aside;
}

QString TableNameOf(const QString& path, const QString& tableName) {
    if (!tableName.isEmpty()) {
        return tableName;
    }
    const QString file = QFileInfo(path).fileName();
    return file.endsWith(QLatin1String(".DB")) ? file.chopped(3) : QString();
}

// Plays a journal that nothing ties to its file into a copy of the file,
// and keeps the result only when the copy is sound and is the table it
// should be: then it replaces the file. The journal itself stays where it
// is; true when the file now holds the rolled-back state.
bool RollBackIntoCopy(const QString& path, const QString& tableName) {
    const QString copy = path + QStringLiteral(".rollback");
    RemoveWithJournal(copy);
    auto copyFile = [](const QString& from, const QString& to) {
        QFile::remove(to);
        return QFile::copy(from, to);
    };
    bool kept = false;
    if (copyFile(path, copy) &&
        copyFile(path + QStringLiteral("-journal"), copy + QStringLiteral("-journal"))) {
        File file;
        file.path = copy;
        if (sqlite3_open_v2(QFile::encodeName(copy).constData(), &file.db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
            sqlite3_extended_result_codes(file.db, 1);
            sqlite3_create_collation_v2(file.db, "PLANNER", SQLITE_UTF8, nullptr,
                                        &PlannerCollation, nullptr);
            Exec(file.db, "PRAGMA synchronous=EXTRA");
            // Reading the copy rolls its journal back into it.
            bool lacksIndexes = false;
            kept = Exec(file.db, "SELECT count(*) FROM sqlite_master") == Ok &&
                   !QFileInfo::exists(copy + QStringLiteral("-journal")) &&
                   VerifyFile(file, TableNameOf(path, tableName), lacksIndexes) == Ok &&
                   IntegrityCheck(file.db) == Ok;
        }
        DropStatements(file);
        if (file.db) {
            sqlite3_close_v2(file.db);
            file.db = nullptr;
        }
    }
    kept = kept && ::rename(QFile::encodeName(copy).constData(),
                            QFile::encodeName(path).constData()) == 0;
    if (kept) {
        SyncDirectory(QFileInfo(path).absolutePath());
    }
    RemoveWithJournal(copy);
    return kept;
}

} // namespace

Result SetAsideForeignJournal(const QString& path, const QString& tableName) {
    const JournalKind kind = ExamineJournal(path);
    if (kind != JournalKind::Foreign && kind != JournalKind::Unknown) {
        return Ok;
    }
    const bool rolledBack = kind == JournalKind::Unknown && RollBackIntoCopy(path, tableName);
    const QString journal = path + QStringLiteral("-journal");
    const QString aside = FreeAsideName(journal);
    if (::rename(QFile::encodeName(journal).constData(), QFile::encodeName(aside).constData()) !=
        0) {
        return NoAccessToDirectory; // the file is not opened while the journal stands
    }
    SyncDirectory(QFileInfo(path).absolutePath());
    const QString file = QFileInfo(path).fileName();
    const QString asideName = QFileInfo(aside).fileName();
    notify::Show(rolledBack ? QStringLiteral("%1 had a journal of a change another program left "
                                             "unfinished.\nThe change was undone; the journal "
                                             "was kept as %2.")
                                  .arg(file, asideName)
                            : QStringLiteral("%1 had a journal that does not belong to it.\n"
                                             "It was set aside as %2 and left out of the table.")
                                  .arg(file, asideName),
                 QStringLiteral("Error..."), notify::Icon::Exclamation, notify::Buttons::Ok);
    return Ok;
}

// ---- Connections ------------------------------------------------------------------------

Result OpenConnection(const QString& path, bool create, sqlite3*& db,
                      const QString& tableName) {
    db = nullptr;
    if (!create) {
        RecoverPendingCommit(path);
        if (Result r = SetAsideForeignJournal(path, tableName); r != Ok) {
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
    if (create) {
        // A table file is its owner's alone, whatever the file-creation mask
        // (SQLite makes it 0644 less the mask); its journals take its mode.
        struct stat made;
        const QByteArray native = QFile::encodeName(path);
        if (::stat(native.constData(), &made) == 0 && (made.st_mode & 077) != 0) {
            ::chmod(native.constData(), made.st_mode & 0700);
        }
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 1000);
    sqlite3_create_collation_v2(db, "PLANNER", SQLITE_UTF8, nullptr, &PlannerCollation, nullptr);
    sqlite3_collation_needed(db, nullptr, &CollationNeeded);
    Result r = Exec(db, "PRAGMA journal_mode=DELETE");
    if (r == Ok) {
        // EXTRA: the directory is synced once the journal is deleted, so that
        // a commit of one file stands once it is reported, also across a
        // power cut.
        r = Exec(db, "PRAGMA synchronous=EXTRA");
    }
    if (r != Ok) {
        sqlite3_close_v2(db);
        db = nullptr;
    }
    return r;
}

namespace {

Result RunCheck(sqlite3* db, const char* pragma) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, pragma, -1, &st, nullptr);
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

// SQLite's quick check of every page of the file; any complaint means the
// file is damaged.
Result QuickCheck(sqlite3* db) {
    return RunCheck(db, "PRAGMA quick_check(1)");
}

} // namespace

// The full check: besides every page, every index against the records it
// indexes.
Result IntegrityCheck(sqlite3* db) {
    return RunCheck(db, "PRAGMA integrity_check(1)");
}

namespace {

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

QByteArray PrimaryIndexSql(const File& file, int keyCount) {
    // Texts in the planner's order, so that the index serves the walk. The
    // collation tells two texts apart unless they are the same text, so the
    // key stays unique exactly as written.
    QByteArray sql = "CREATE UNIQUE INDEX pk ON records (";
    for (int i = 1; i <= keyCount; ++i) {
        sql += (i > 1 ? ", " : "") + OrderColumn(file, i);
    }
    return sql + ')';
}

QByteArray SecondaryIndexSql(const File& file, int field) {
    return "CREATE INDEX sec_" + QByteArray::number(field) + " ON records (" +
           OrderColumn(file, field) + ')';
}

namespace {

const schema::Table* KnownLayout(const QString& tableName) {
    for (const schema::Table* table : schema::AllTables()) {
        if (table->name() == tableName) {
            return table;
        }
    }
    return nullptr; // a table of the engine's own use (a temporary copy)
}

bool SameFields(const File& file, const schema::Table& layout) {
    if (file.fields.size() != layout.fieldCount()) {
        return false;
    }
    for (int i = 1; i <= layout.fieldCount(); ++i) {
        const FieldDef& def = file.fields[i - 1];
        if (def.name != layout.fieldName(static_cast<FieldNumber>(i)) ||
            def.type != layout.typeCode(static_cast<FieldNumber>(i))) {
            return false;
        }
    }
    return true;
}

// Whether any statement answers a row: a stored value that does not fit its
// field, or a key that stands twice.
Result AnyRow(File& file, const QByteArray& sql, bool& found) {
    found = false;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(file.db, sql.constData(), static_cast<int>(sql.size()), &st,
                                nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        return TableCorrupted;
    }
    rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc == SQLITE_ROW) {
        found = true;
        return Ok;
    }
    return rc == SQLITE_DONE ? Ok : MapSqlite(rc);
}

// Every stored value is of its field's type and within its width: a value
// the engine could not have stored (a text longer than its field, a number
// in a text field) means the file was made or changed by something else.
Result CheckValues(File& file) {
    QByteArray where;
    for (int i = 1; i <= file.fields.size(); ++i) {
        const FieldDef& def = file.fields[i - 1];
        const QByteArray c = Column(i);
        QByteArray bad;
        switch (def.kind) {
        case Kind::Text:
            bad = "typeof(" + c + ") <> 'text' OR length(" + c + ") > " +
                  QByteArray::number(def.width);
            break;
        case Kind::Short:
            bad = "typeof(" + c + ") <> 'integer' OR " + c + " NOT BETWEEN -32768 AND 32767";
            break;
        case Kind::Date:
            bad = "typeof(" + c + ") <> 'integer' OR " + c +
                  " NOT BETWEEN -2147483648 AND 2147483647";
            break;
        case Kind::Amount:
        case Kind::Number:
            bad = "typeof(" + c + ") NOT IN ('real', 'integer')";
            break;
        case Kind::Memo:
            bad = "typeof(" + c + ") NOT IN ('blob', 'text')";
            break;
        }
        where += (i > 1 ? " OR (" : "(") + c + " IS NOT NULL AND (" + bad + "))";
    }
    bool found = false;
    Result r = AnyRow(file, "SELECT 1 FROM records WHERE " + where + " LIMIT 1", found);
    return r == Ok && found ? TableCorrupted : r;
}

} // namespace

bool FieldsFit(const File& file, const QString& tableName) {
    const schema::Table* layout = KnownLayout(tableName);
    return !layout || SameFields(file, *layout);
}

Result VerifyFile(File& file, const QString& tableName, bool& lacksIndexes) {
    lacksIndexes = false;
    Result r = QuickCheck(file.db);
    if (r == Ok) {
        r = LoadSchema(file);
    }
    if (r == GeneralSystemError) {
        r = TableCorrupted;
    }
    if (r != Ok) {
        return r;
    }
    if (const schema::Table* layout = KnownLayout(tableName)) {
        if (!SameFields(file, *layout)) {
            return TableCorrupted;
        }
        const int keys = layout->keyFieldCount();
        const FieldNumber maintained = layout->maintainedIndexField();
        if (file.keyCount != keys && file.keyCount != 0) {
            return TableCorrupted;
        }
        lacksIndexes =
            file.keyCount != keys || (maintained != 0 && !file.secondary.contains(maintained));
        if (file.keyCount == 0 && keys > 0) {
            // The key the table must have stands once in every record.
            QByteArray columns;
            for (int i = 1; i <= keys; ++i) {
                columns += (i > 1 ? ", " : "") + OrderColumn(file, i);
            }
            bool twice = false;
            r = AnyRow(file,
                       "SELECT 1 FROM records GROUP BY " + columns + " HAVING count(*) > 1 LIMIT 1",
                       twice);
            if (r != Ok || twice) {
                return TableCorrupted;
            }
        }
    }
    return CheckValues(file);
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
    if (r == Ok) {
        // Its indexes are built in the order of this build's collation data.
        r = Exec(db, ("INSERT INTO meta (key, value) VALUES ('nameOrder', " +
                      QByteArray::number(NameOrderMark()) + ')')
                         .constData());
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

Result HealIndexes(File& file, const QString& tableName) {
    const schema::Table* layout = KnownLayout(tableName);
    if (!layout) {
        return Ok;
    }
    const FieldNumber maintained = layout->maintainedIndexField();
    const bool lacksKey = file.keyCount == 0 && layout->keyFieldCount() > 0;
    const bool lacksMaintained = maintained != 0 && !file.secondary.contains(maintained);
    // Only a file that nothing else stands on now, outside any transaction.
    if ((!lacksKey && !lacksMaintained) || file.refs != 1 || file.inTransaction ||
        file.reading || !sqlite3_get_autocommit(file.db)) {
        return Ok;
    }
    // A table that cannot be given its indexes now (a write-protected
    // directory, another program holding the file) is still read; its
    // changes then fail as any would.
    if (Exec(file.db, "BEGIN IMMEDIATE") != Ok) {
        return Ok;
    }
    Result r =
        Exec(file.db, ("PRAGMA user_version = " + QByteArray::number(file.number)).constData());
    if (r == Ok && lacksKey) {
        r = Exec(file.db, PrimaryIndexSql(file, layout->keyFieldCount()).constData());
        if (r == Ok) {
            r = Exec(file.db, ("INSERT OR REPLACE INTO meta (key, value) VALUES ('keyCount', " +
                               QByteArray::number(layout->keyFieldCount()) + ')')
                                  .constData());
        }
    }
    if (r == Ok && lacksMaintained) {
        r = Exec(file.db, SecondaryIndexSql(file, maintained).constData());
    }
    if (r == Ok) {
        r = MapWriteFailure(file.db,
                            sqlite3_exec(file.db, "COMMIT", nullptr, nullptr, nullptr));
    }
    if (r != Ok) {
        Exec(file.db, "ROLLBACK");
    }
    DropStatements(file);
    // The schema as it now stands on disk, whether the indexes came or not.
    const Result loaded = LoadSchema(file);
    if (r == KeyViolation) {
        return TableCorrupted; // keys that stand twice: not a table of its kind
    }
    return loaded;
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
        // One file reached under the name of another table (a link to it)
        // is not that table.
        if ((same || kept->refs > 0 || kept->inTransaction) && !FieldsFit(*kept, name)) {
            return TableCorrupted;
        }
        if (kept->refs > 0 || kept->inTransaction) {
            kept->refs++;
            out = kept;
            return Ok;
        }
        if (same) {
            // Nothing of this session has a change open in the file, so a
            // journal beside it now was put there from outside.
            if (r = SetAsideForeignJournal(path, name); r != Ok) {
                return r;
            }
            // Rolling such a journal back puts a new file in place, which
            // gets a connection of its own.
            if (Identity(path, device, inode) && device == kept->device &&
                inode == kept->inode) {
                kept->refs++;
                out = kept;
                return Ok;
            }
        }
        g.files.erase(path);
    }
    if (!QFileInfo::exists(path)) {
        return TableNotFound;
    }
    auto file = std::make_unique<File>();
    file->path = path;
    file->tableName = name;
    r = OpenConnection(path, false, file->db, name);
    bool lacksIndexes = false;
    if (r == Ok) {
        r = VerifyFile(*file, name, lacksIndexes);
    }
    if (r != Ok) {
        return r;
    }
    RenewIndexes(*file);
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

namespace {

// Opens a regular file read-only, with the planner's collation, for a look
// at a table file that is not (or not yet) one of the session's.
Result OpenForReading(const QString& path, File& file) {
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return CouldNotFindFile;
    }
    file.path = path;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &file.db,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        return MapSqlite(rc);
    }
    sqlite3_extended_result_codes(file.db, 1);
    sqlite3_create_collation_v2(file.db, "PLANNER", SQLITE_UTF8, nullptr, &PlannerCollation,
                                nullptr);
    sqlite3_collation_needed(file.db, nullptr, &CollationNeeded);
    return Ok;
}

} // namespace

Result CheckTableFile(const QString& path, const QString& tableName) {
    if (Result r = Enter("CheckTableFile"); r != Ok) {
        return r;
    }
    File file;
    if (const Result opened = OpenForReading(path, file); opened != Ok) {
        return opened;
    }
    // A table found without an index it keeps gets it at its first open.
    bool lacksIndexes = false;
    const Result r = VerifyFile(file, tableName, lacksIndexes);
    return (r == GeneralSystemError) ? TableCorrupted : r;
}

Result ReadFirstTexts(const QString& path, const QString& tableName,
                      const QVector<FieldNumber>& fields, QStringList& texts) {
    texts.clear();
    if (Result r = Enter("ReadFirstTexts"); r != Ok) {
        return r;
    }
    if (tableName.isEmpty() || fields.isEmpty()) {
        return ArgumentOutOfRange;
    }
    File file;
    if (const Result opened = OpenForReading(path, file); opened != Ok) {
        return opened;
    }
    bool lacksIndexes = false;
    if (const Result r = VerifyFile(file, tableName, lacksIndexes); r != Ok) {
        return (r == GeneralSystemError) ? TableCorrupted : r;
    }
    // The columns are the engine's own names of the fields' numbers; the
    // layout was checked against the table's, so every number is a field.
    QByteArray sql = "SELECT ";
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i] < 1 || fields[i] > static_cast<FieldNumber>(file.fields.size())) {
            return InvalidFieldHandle;
        }
        sql += (i > 0 ? ", " : "") + Column(fields[i]);
    }
    sql += " FROM records ORDER BY rowid LIMIT 1";
    sqlite3_stmt* st = nullptr;
    if (const int prc = sqlite3_prepare_v2(file.db, sql.constData(), -1, &st, nullptr);
        prc != SQLITE_OK) {
        return MapSqlite(prc);
    }
    const int step = sqlite3_step(st);
    Result r = Ok;
    if (step == SQLITE_ROW) {
        for (int i = 0; i < fields.size(); ++i) {
            const unsigned char* text =
                sqlite3_column_type(st, i) == SQLITE_TEXT ? sqlite3_column_text(st, i) : nullptr;
            texts << (text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString());
        }
    } else if (step == SQLITE_DONE) {
        r = RecordNotFound;
    } else {
        r = MapSqlite(step);
    }
    sqlite3_finalize(st);
    return r;
}

} // namespace engine
