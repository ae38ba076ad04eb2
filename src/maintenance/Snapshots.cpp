// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/Snapshots.h"

#include "maintenance/FileSets.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace snapshots {

namespace {

const QString kTakingPrefix = QStringLiteral(".taking ");
const QString kNameFormat = QStringLiteral("yyyy-MM-dd HHmmss");

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

bool IsRealDirectory(const QString& path) {
    struct stat info;
    return ::lstat(Native(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const QString& path) {
    struct stat info;
    return ::lstat(Native(path).constData(), &info) == 0;
}

bool SyncPath(const QString& path, bool directory) {
    const int fd = ::open(Native(path).constData(),
                          (directory ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Takes a snapshot directory away: only the table files of the set (and
// journals SQLite may have left beside a copy) are removed, so a directory
// that holds anything else stays.
void RemoveSnapshotDirectory(const QString& path) {
    if (!IsRealDirectory(path)) {
        return;
    }
    const QDir dir(path);
    for (const QString& name : fileset::DataFileNames()) {
        ::unlink(Native(dir.filePath(name)).constData());
        ::unlink(Native(dir.filePath(name + QStringLiteral("-journal"))).constData());
    }
    ::rmdir(Native(path).constData());
}

void RemoveLeftovers(const QString& folder) {
    const QStringList entries =
        QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : entries) {
        if (name.startsWith(kTakingPrefix)) {
            RemoveSnapshotDirectory(QDir(folder).filePath(name));
        }
    }
}

// One table file held in a read transaction on a connection of its own.
struct Source {
    QString name;
    sqlite3* db = nullptr;
};

void Release(std::vector<Source>& sources) {
    for (Source& s : sources) {
        if (s.db) {
            sqlite3_exec(s.db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(s.db);
        }
    }
    sources.clear();
}

QString SqliteError(sqlite3* db, const QString& name) {
    return QStringLiteral("%1: %2").arg(name, QString::fromUtf8(sqlite3_errmsg(db)));
}

// Opens every table file of dataDir and begins a read on each; true once
// all of them are held and no commit over several files is under way.
bool HoldAll(const QString& dataDir, std::vector<Source>& sources, QString& error, bool& retry) {
    retry = false;
    const QDir dir(dataDir);
    for (const QString& name : fileset::PresentNames(dataDir)) {
        Source s;
        s.name = name;
        const int rc = sqlite3_open_v2(Native(dir.filePath(name)).constData(), &s.db,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        sources.push_back(s);
        if (rc != SQLITE_OK) {
            error = SqliteError(s.db, name);
            return false;
        }
        sqlite3_busy_timeout(s.db, 2000);
        // The first read takes the file's shared lock, held until COMMIT.
        const int begun = sqlite3_exec(s.db, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr,
                                       nullptr, nullptr);
        if (begun != SQLITE_OK) {
            retry = (begun & 0xff) == SQLITE_BUSY;
            error = SqliteError(s.db, name);
            return false;
        }
    }
    if (sources.empty()) {
        error = QStringLiteral("no table file");
        return false;
    }
    // No file can commit now. A commit over several files whose list
    // stands may have committed some of its files and not the others.
    if (Exists(dir.filePath(QStringLiteral("Commit.pending")))) {
        retry = true;
        error = QStringLiteral("a save was under way");
        return false;
    }
    return true;
}

bool CopyInto(const Source& source, const QString& path, QString& error) {
    sqlite3* dest = nullptr;
    int rc =
        sqlite3_open_v2(Native(path).constData(), &dest,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    bool ok = rc == SQLITE_OK;
    // The copy needs no journal and no flush of its own: it is a new file
    // under a name that is never a snapshot's, flushed once it is whole.
    ok = ok && sqlite3_exec(dest, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;", nullptr,
                            nullptr, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_backup* backup = sqlite3_backup_init(dest, "main", source.db, "main");
        ok = backup != nullptr;
        if (ok) {
            rc = sqlite3_backup_step(backup, -1);
            ok = rc == SQLITE_DONE;
            ok = sqlite3_backup_finish(backup) == SQLITE_OK && ok;
        }
    }
    if (!ok) {
        error = SqliteError(dest ? dest : source.db, source.name);
    }
    sqlite3_close(dest);
    return ok;
}

} // namespace

QString Folder(const QString& dataDir) {
    return QDir(dataDir).filePath(QString::fromLatin1(FolderName));
}

QString NameFor(const QDateTime& when) {
    return when.toLocalTime().toString(kNameFormat);
}

QDateTime TakenAt(const QString& name) {
    // A second snapshot within one second gets " 2", " 3", ... after the time.
    const QString stamp = name.left(kNameFormat.size());
    const QString rest = name.mid(kNameFormat.size());
    if (!rest.isEmpty()) {
        bool number = false;
        if (!rest.startsWith(QLatin1Char(' ')) || rest.mid(1).toInt(&number) < 2 || !number) {
            return {};
        }
    }
    QDateTime when = QDateTime::fromString(stamp, kNameFormat);
    return when.isValid() && NameFor(when) == stamp ? when : QDateTime();
}

Taken Take(const QString& dataDir, const QDateTime& when) {
    Taken taken;
    const QString folder = Folder(dataDir);
    if (!IsRealDirectory(folder) && !QDir(dataDir).mkdir(QString::fromLatin1(FolderName))) {
        taken.error = QStringLiteral("cannot make %1").arg(folder);
        return taken;
    }
    RemoveLeftovers(folder);

    std::vector<Source> sources;
    bool held = false;
    // A commit over several files takes a moment; one in the way is waited for.
    for (int attempt = 0; attempt < 200 && !held; ++attempt) {
        bool retry = false;
        held = HoldAll(dataDir, sources, taken.error, retry);
        if (!held) {
            Release(sources);
            if (!retry) {
                return taken;
            }
            QThread::msleep(10);
        }
    }
    if (!held) {
        return taken;
    }

    QString name = NameFor(when);
    for (int n = 2; Exists(QDir(folder).filePath(name)); ++n) {
        name = NameFor(when) + QStringLiteral(" %1").arg(n);
    }
    const QString temp = QDir(folder).filePath(kTakingPrefix + name);
    bool ok = QDir().mkdir(temp);
    if (!ok) {
        taken.error = QStringLiteral("cannot make %1").arg(temp);
    }
    for (const Source& s : sources) {
        if (ok) {
            ok = CopyInto(s, QDir(temp).filePath(s.name), taken.error);
        }
    }
    Release(sources);
    // The copies reach the disk after the files are let go, so that saves
    // wait for the copying only, never for the disk.
    for (const QString& name : QDir(temp).entryList(QDir::Files)) {
        if (ok && !SyncPath(QDir(temp).filePath(name), false)) {
            ok = false;
            taken.error = QStringLiteral("cannot flush %1").arg(name);
        }
    }
    const QString final = QDir(folder).filePath(name);
    if (ok && !SyncPath(temp, true)) {
        ok = false;
        taken.error = QStringLiteral("cannot flush %1").arg(temp);
    }
    if (ok && ::rename(Native(temp).constData(), Native(final).constData()) != 0) {
        ok = false;
        taken.error = QStringLiteral("cannot name %1").arg(final);
    }
    if (!ok) {
        RemoveSnapshotDirectory(temp);
        return taken;
    }
    SyncPath(folder, true);
    taken.ok = true;
    taken.name = name;
    taken.error.clear();
    return taken;
}

QStringList List(const QString& dataDir) {
    const QString folder = Folder(dataDir);
    QList<std::pair<QDateTime, QString>> found;
    for (const QString& name : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDateTime when = TakenAt(name);
        if (when.isValid() && IsRealDirectory(QDir(folder).filePath(name))) {
            found.append({when, name});
        }
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first != b.first
                   ? a.first < b.first
                   : (a.second.size() != b.second.size() ? a.second.size() < b.second.size()
                                                         : a.second < b.second);
    });
    QStringList names;
    for (const auto& entry : found) {
        names << entry.second;
    }
    return names;
}

QList<int> ToKeep(const QList<QDateTime>& taken, const QDateTime& now) {
    QList<int> order;
    for (int i = 0; i < taken.size(); ++i) {
        order << i;
    }
    // Newest first; of two at one moment the later in the list is newer.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return taken[a] != taken[b] ? taken[a] > taken[b] : a > b;
    });
    QSet<int> keep;
    QSet<QDate> daysSeen;
    const QDate today = now.toLocalTime().date();
    const QDate firstDay = today.addDays(-(KeepDays - 1));
    for (int rank = 0; rank < order.size(); ++rank) {
        const int i = order[rank];
        if (rank < KeepLast) {
            keep.insert(i);
        }
        const QDate day = taken[i].toLocalTime().date();
        if (day >= firstDay && day <= today && !daysSeen.contains(day)) {
            daysSeen.insert(day);
            keep.insert(i);
        }
    }
    QList<int> kept(keep.cbegin(), keep.cend());
    std::sort(kept.begin(), kept.end());
    return kept;
}

QStringList Prune(const QString& dataDir, const QDateTime& now) {
    const QString folder = Folder(dataDir);
    RemoveLeftovers(folder);
    const QStringList names = List(dataDir);
    QList<QDateTime> taken;
    for (const QString& name : names) {
        taken << TakenAt(name);
    }
    const QList<int> kept = ToKeep(taken, now);
    QStringList removed;
    for (int i = 0; i < names.size(); ++i) {
        if (!kept.contains(i)) {
            RemoveSnapshotDirectory(QDir(folder).filePath(names[i]));
            removed << names[i];
        }
    }
    return removed;
}

namespace {

int RecordCount(const QString& path) {
    if (!Exists(path)) {
        return 0;
    }
    sqlite3* db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(Native(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM records", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            count = sqlite3_column_int(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return count;
}

} // namespace

Counts CountsIn(const QString& snapshotDir) {
    const QDir dir(snapshotDir);
    Counts counts;
    counts.families = RecordCount(dir.filePath(QStringLiteral("Guest.DB")));
    counts.guests = RecordCount(dir.filePath(QStringLiteral("Names.DB")));
    counts.vendors = RecordCount(dir.filePath(QStringLiteral("Vendor.DB")));
    counts.tables = RecordCount(dir.filePath(QStringLiteral("Tables.DB")));
    return counts;
}

QByteArray StateMark(const QString& dataDir) {
    QByteArray mark;
    const QDir dir(dataDir);
    for (const QString& name : fileset::DataFileNames()) {
        struct stat info;
        if (::stat(Native(dir.filePath(name)).constData(), &info) == 0) {
            mark += name.toUtf8() + ' ' + QByteArray::number(qint64(info.st_size)) + ' ' +
                    QByteArray::number(qint64(info.st_mtim.tv_sec)) + '.' +
                    QByteArray::number(qint64(info.st_mtim.tv_nsec));
            // SQLite's change counter, which every commit moves on: a change
            // within the clock's resolution that keeps the size shows there.
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly) && file.seek(24)) {
                mark += ' ' + file.read(4).toHex();
            }
            mark += '\n';
        }
    }
    return mark;
}

} // namespace snapshots
