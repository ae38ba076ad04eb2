// SPDX-License-Identifier: GPL-3.0-or-later
// Transactions. Every change to a table file is a transaction of SQLite's
// on that file's connection; a transaction of the session (BeginTransaction)
// holds each file it changes until it commits them all together.

#include "store/Notify.h"
#include "store/engine/State.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine::detail {

namespace {

// Runs one of the file's fixed statements (BEGIN, COMMIT, ...) once.
Result Step(File& file, const QByteArray& sql) {
    Result r = Ok;
    sqlite3_stmt* st = Prepare(file, sql, r);
    if (!st) {
        return r;
    }
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? Ok : MapWriteFailure(file.db, rc);
}

// The commit of one file of a session's transaction ("CommitFile" can be
// made to fail by the fault hook, after the files before it committed).
Result CommitFile(File& file) {
    Result fault = Ok;
    if (FaultFires("CommitFile", fault)) {
        return fault;
    }
    return Step(file, QByteArrayLiteral("COMMIT"));
}

} // namespace

// A walk or a report reads many records, often one statement each; each
// statement outside a transaction takes the file's lock and checks the file
// anew. So the first read of a file with tables open on it begins a read
// transaction, which the next write turns into its own transaction and
// which ends when the last table on the file is closed.
void BeginReadOnce(File& file) {
    if (!file.reading && !file.inTransaction && sqlite3_get_autocommit(file.db) &&
        Step(file, QByteArrayLiteral("BEGIN")) == Ok) {
        file.reading = true;
    }
}

void EndRead(File& file) {
    if (file.reading) {
        ResetWalks(file);
        Step(file, QByteArrayLiteral("COMMIT"));
        file.reading = false;
    }
}

Result BeginWrite(File& file) {
    Result r = Ok;
    if (file.reading) {
        file.reading = false; // the read transaction goes on as the write
    } else {
        r = Step(file, QByteArrayLiteral("BEGIN IMMEDIATE"));
    }
    if (r != Ok) {
        return r;
    }
    // The first page goes into the journal first, with the file's number:
    // this is what ties the journal to its file (see Files.cpp).
    r = Step(file, "PRAGMA user_version = " + QByteArray::number(file.number));
    if (r != Ok) {
        Exec(file.db, "ROLLBACK");
    }
    return r;
}

Result CommitWrite(File& file) {
    return Step(file, QByteArrayLiteral("COMMIT"));
}

Result BeforeWrite(File& file) {
    if (g.inTransaction && !file.inTransaction) {
        Result r = BeginWrite(file);
        if (r != Ok) {
            return r;
        }
        file.inTransaction = true;
        file.refs++; // kept until the transaction ends
    }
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
    return path + QStringLiteral("-journal");
}

QString HeldPath(const QString& path) {
    return path + QStringLiteral("-held");
}

QString PendingPath() {
    return QDir::current().absoluteFilePath(QStringLiteral("Commit.pending"));
}

bool Exists(const QString& path) {
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// A journal SQLite would roll back: one whose header has been written. A
// journal still without its header was never synced, so no page of its file
// was written while it stood, and SQLite leaves it alone.
bool HotJournal(const QString& path) {
    QFile journal(JournalPath(path));
    char first = 0;
    return journal.open(QIODevice::ReadOnly) && journal.read(&first, 1) == 1 && first != 0;
}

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

// The list names each table file by its name in the data directory
// ("Guest.DB"), never by a path, so that the list still holds when the
// directory is reached under another path after a crash; a name that is a
// link stands for the file it points to, as it does for the tables.
Result WritePendingList(const QString& pending, const QStringList& names) {
    QByteArray text;
    for (const QString& name : names) {
        text += QFile::encodeName(name) + '\n';
    }
    const int fd = ::open(QFile::encodeName(pending).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return ErrnoResult(errno);
    }
    qsizetype written = 0;
    while (written < text.size()) {
        const ssize_t n =
            ::write(fd, text.constData() + written, static_cast<size_t>(text.size() - written));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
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

// The table file a line of the list names: "<Table>.DB" in the data
// directory, followed when it is a link. Anything else (a path, a name
// that is no table's) names nothing the recovery may touch.
bool TableFileOfLine(const QDir& dataDir, const QByteArray& line, QString& path) {
    const QString name = QFile::decodeName(line);
    if (!name.endsWith(QLatin1String(".DB")) || !ValidTableName(name.chopped(3))) {
        return false;
    }
    path = dataDir.absoluteFilePath(name);
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        if (!target.isEmpty()) {
            path = target;
        }
    }
    return true;
}

// Reads the list; `foreign` tells whether a line named anything but a
// table file of the data directory (such lines are passed over).
QStringList ReadPendingList(const QString& pending, bool& foreign) {
    foreign = false;
    QFile file(pending);
    QStringList paths;
    if (!file.open(QIODevice::ReadOnly)) {
        return paths;
    }
    const QDir dataDir = QFileInfo(pending).dir();
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.isEmpty()) {
            continue;
        }
        QString path;
        if (TableFileOfLine(dataDir, line, path)) {
            paths << path;
        } else if (i + 1 < lines.size()) {
            // A last line cut short by a crash (the list is complete before
            // any file commits) names no file of the transaction; any other
            // line that names no table file was not written by a commit.
            foreign = true;
        }
    }
    return paths;
}

// Moves the pending list (or whatever stands under its name) out of the
// way under a name of its own, and says so. Reported once a session when
// it cannot be moved.
bool g_pendingReported = false;

void SetPendingAside(const QString& pending, const QString& why) {
    QString aside = pending + QStringLiteral(".aside");
    for (int n = 2; Exists(aside) && n < 1000; ++n) {
        aside = pending + QStringLiteral(".aside%1").arg(n);
    }
    const bool moved = ::rename(QFile::encodeName(pending).constData(),
                                QFile::encodeName(aside).constData()) == 0;
    if (moved) {
        SyncDirectory(QFileInfo(pending).absolutePath());
    } else if (g_pendingReported) {
        return;
    }
    g_pendingReported = !moved;
    notify::Show(moved ? QStringLiteral("%1\nIt was set aside as %2.")
                             .arg(why, QFileInfo(aside).fileName())
                       : QStringLiteral("%1\nIt could not be set aside; please move it out of "
                                        "the data directory.")
                             .arg(why),
                 QStringLiteral("Error..."), notify::Icon::Exclamation, notify::Buttons::Ok);
}

// Rolls back a hot journal now, through a connection of its own.
void RollBackHotJournal(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(db);
}

} // namespace

// Puts back the state before a commit over several files that a crash cut
// short (see the steps above); removes held journals a finished commit left.
void RecoverPendingCommit(const QString& tablePath) {
    const QString pending = PendingPath();
    if (!Exists(pending)) {
        if (!tablePath.isEmpty() && Exists(HeldPath(tablePath))) {
            RemovePath(HeldPath(tablePath));
        }
        return;
    }
    struct stat info;
    if (::lstat(QFile::encodeName(pending).constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        SetPendingAside(pending, QStringLiteral("Commit.pending in the data directory is not the "
                                                "list of a save: it is not a file."));
        return;
    }
    bool foreign = false;
    const QStringList paths = ReadPendingList(pending, foreign);
    for (const QString& path : paths) {
        const QString held = HeldPath(path);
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
    for (const QString& path : paths) {
        if (g.files.find(path) == g.files.end()) {
            RollBackHotJournal(path);
        }
    }
    for (const QString& path : paths) {
        if (HotJournal(path) && g.files.find(path) == g.files.end()) {
            return; // not rolled back yet: keep the list
        }
    }
    if (foreign) {
        SetPendingAside(pending,
                        QStringLiteral("Commit.pending in the data directory named files that "
                                       "are not table files of the data directory; they were "
                                       "left alone."));
        return;
    }
    RemovePath(pending);
    SyncDirectory(QFileInfo(pending).absolutePath());
}

namespace {

// Forgets what a file's connection knew after its changes were undone.
void AfterRollback(File& file) {
    FileReverted(file);
    DropStatements(file);
    // The cached schema may have changed with the rollback.
    LoadSchema(file);
    OrderChanged(file);
}

// Commits the files one after the other; used when the files cannot be
// committed together (a file system without hard links), and for one file.
Result CommitEach(const std::vector<File*>& joined) {
    Result result = Ok;
    for (File* file : joined) {
        Result r = result == Ok ? CommitFile(*file) : result;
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

Result CommitTogether(const std::vector<File*>& joined) {
    // 1. A second name for every journal (a file whose pages were not
    //    changed has none and commits nothing).
    std::vector<File*> held;
    int journals = 0;
    for (File* file : joined) {
        journals += Exists(JournalPath(file->path)) ? 1 : 0;
    }
    if (journals < 2) {
        return CommitEach(joined); // at most one file changed: its own commit is atomic
    }
    bool linked = true;
    for (File* file : joined) {
        const QByteArray journal = QFile::encodeName(JournalPath(file->path));
        const QByteArray name = QFile::encodeName(HeldPath(file->path));
        if (!Exists(JournalPath(file->path))) {
            continue;
        }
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
    if (!linked || held.size() < 2) {
        removeHeld();
        return CommitEach(joined);
    }
    // 2. The pending list, on disk with every held name before any commit.
    const QString pending = PendingPath();
    QStringList names;
    QStringList dirs{QFileInfo(pending).absolutePath()};
    for (File* file : held) {
        names << file->tableName + QStringLiteral(".DB");
        const QString dir = QFileInfo(file->path).absolutePath();
        if (!dirs.contains(dir)) {
            dirs << dir;
        }
    }
    Result result = WritePendingList(pending, names);
    for (const QString& dir : dirs) {
        if (result == Ok && !SyncDirectory(dir)) {
            result = ErrnoResult(errno);
        }
    }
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
    for (; committed < joined.size(); ++committed) {
        result = CommitFile(*joined[committed]);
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
                Exec(file.db, "SELECT count(*) FROM sqlite_master");
            }
            AfterRollback(file);
        }
        bool undone = true;
        for (File* file : joined) {
            undone = undone && !HotJournal(file->path);
        }
        if (undone) {
            RemovePath(pending);
            removeHeld();
        }
        return result;
    }
    // 4. The commit point.
    RemovePath(pending);
    SyncDirectory(QFileInfo(pending).absolutePath());
    // 5. The held journals are no longer needed.
    removeHeld();
    return Ok;
}

Result EndTransaction(bool commit) {
    std::vector<File*> joined;
    for (auto& [path, file] : g.files) {
        if (file->inTransaction) {
            ResetWalks(*file);
            joined.push_back(file.get());
        }
    }
    Result result = Ok;
    if (commit) {
        result = joined.size() > 1 ? CommitTogether(joined) : CommitEach(joined);
    } else {
        for (File* file : joined) {
            Exec(file->db, "ROLLBACK");
            AfterRollback(*file);
        }
    }
    for (File* file : joined) {
        file->inTransaction = false;
    }
    g.inTransaction = false;
    for (File* file : joined) {
        ReleaseFile(file);
    }
    return result;
}
} // namespace

} // namespace engine::detail

namespace engine {

using namespace detail;

Result BeginTransaction() {
    if (Result r = Enter("BeginTransaction"); r != Ok) {
        return r;
    }
    if (g.inTransaction) {
        return InvalidArgument;
    }
    g.inTransaction = true;
    return Ok;
}

Result CommitTransaction() {
    if (Result r = Enter("CommitTransaction"); r != Ok) {
        return r;
    }
    if (!g.inTransaction) {
        return InvalidArgument;
    }
    return EndTransaction(true);
}

Result RollbackTransaction() {
    if (Result r = Enter("RollbackTransaction"); r != Ok) {
        return r;
    }
    if (!g.inTransaction) {
        return InvalidArgument;
    }
    return EndTransaction(false);
}

bool InTransaction() {
    return g.inTransaction;
}

} // namespace engine
