// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/FileSets.h"

#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/TestHooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace fileset {

namespace {

constexpr qint64 kChunk = 64 * 1024;

// A copy failure arranged by FailCopyForTests. nthCopy counts down once per CopyFile call: with
// {2, 100, ENOSPC} the first call takes it to 1 and copies normally, the second takes it to 0,
// clears the plan and fails with ENOSPC after 100 bytes.
struct PlannedFailure {
    int nthCopy = 0; // 0 = none
    qint64 bytes = 0;
    int error = 0;
};
PlannedFailure g_failure;

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

// Whether anything stands under the path (a link too, dangling or not).
bool Exists(const QString& path) {
    struct stat info;
    return ::lstat(Native(path).constData(), &info) == 0;
}

// A file that is already gone counts as removed, so undoing and clearing up can be repeated after
// a crash without reporting failure.
bool RemovePath(const QString& path) {
    return ::unlink(Native(path).constData()) == 0 || errno == ENOENT;
}

bool Rename(const QString& from, const QString& to) {
    return ::rename(Native(from).constData(), Native(to).constData()) == 0;
}

// Syncing a file does not cover its directory entry, so renames and removals need this to be on
// disk. The install's steps rely on it to keep their order across a power cut.
bool SyncDirectory(const QString& dir) {
    const int fd = ::open(Native(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

QString PathIn(const QString& dir, const QString& name) {
    return QDir(dir).filePath(name);
}

// The journals a table file may have beside it: SQLite's own and the second
// name a commit over several files gives it.
void RemoveJournals(const QString& path) {
    RemovePath(path + QStringLiteral("-journal"));
    RemovePath(path + QStringLiteral("-held"));
}

// The sixteen names of TableFileNames, then the table files kept beside
// them (AddedTableFileNames): the names a set is made of, in copying order.
const QStringList& SetFileNames() {
    static const QStringList names = TableFileNames() + AddedTableFileNames();
    return names;
}

bool IsOurName(const QString& name) {
    return SetFileNames().contains(name);
}

// ---- The list of an install ---------------------------------------------------------

struct Entry {
    QString name;
    bool incoming = false;
    bool had = false; // a current file stood under the name when the install began
};

QString MarkerPath(const QString& dir, const QString& marker) {
    return PathIn(dir, marker);
}

bool WriteMarker(const QString& dir, const QString& marker, const QList<Entry>& entries,
                 bool undo) {
    QByteArray text;
    for (const Entry& e : entries) {
        text += e.incoming ? (e.had ? "in+ " : "in ") : "out ";
        text += e.name.toUtf8() + '\n';
    }
    if (undo) {
        text += "undo\n";
    }
    text += "end\n";
    const QString path = MarkerPath(dir, marker);
    const QString temp = path + QStringLiteral(".tmp");
    const int fd = ::open(Native(temp).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    qsizetype written = 0;
    bool ok = true;
    while (ok && written < text.size()) {
        const ssize_t n =
            ::write(fd, text.constData() + written, static_cast<size_t>(text.size() - written));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ok = n > 0;
        written += ok ? n : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || !Rename(temp, path) || !SyncDirectory(dir)) {
        RemovePath(temp);
        return false;
    }
    return true;
}

// Reads a list; false when there is none or it is not whole. Lines naming
// anything but a table file of the catalogue are passed over.
bool ReadMarker(const QString& dir, const QString& marker, QList<Entry>& entries, bool& undo) {
    QFile file(MarkerPath(dir, marker));
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    entries.clear();
    undo = false;
    bool whole = false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line == "end") {
            whole = true;
            break;
        }
        if (line == "undo") {
            undo = true;
            continue;
        }
        const qsizetype space = line.indexOf(' ');
        if (space < 0) {
            continue;
        }
        const QByteArray kind = line.left(space);
        Entry e;
        e.name = QString::fromUtf8(line.mid(space + 1));
        if (!IsOurName(e.name) || (kind != "in" && kind != "in+" && kind != "out")) {
            continue;
        }
        e.incoming = kind != "out";
        // Matches what Install records: an outgoing file was there, so only a plain "in" means
        // that nothing stood under the name.
        e.had = kind != "in";
        entries << e;
    }
    return whole;
}

// ---- The install's steps ----------------------------------------------------------------

// Every current file set aside and every copy in its place. Each step looks
// at what is there, so that it can run again after a crash cut it short.
bool Forward(const QString& dir, const QList<Entry>& entries, QString* failed) {
    for (const Entry& e : entries) {
        const QString path = PathIn(dir, e.name);
        const QString staged = StagedPath(dir, e.name);
        const QString aside = SetAsidePath(dir, e.name);
        bool ok = true;
        if (e.incoming) {
            // If the staged copy is gone, an earlier run has already moved it into place and the
            // entry is done.
            if (Exists(staged)) {
                // These journals belong to the old file. Left under the name, they could be taken
                // by SQLite for the new copy's own and rolled back into it.
                RemoveJournals(path);
                // A set-aside file that is already there is the old one, from a run that stopped
                // between the two renames; renaming over it could lose it.
                if (e.had && Exists(path) && !Exists(aside)) {
                    ok = Rename(path, aside);
                }
                ok = ok && Rename(staged, path);
            }
        } else if (Exists(path)) {
            RemoveJournals(path);
            ok = Rename(path, aside);
        }
        if (!ok) {
            if (failed) {
                *failed = path;
            }
            return false;
        }
    }
    return SyncDirectory(dir);
}

// Every set-aside file back in its place, every copy gone.
bool Undo(const QString& dir, const QList<Entry>& entries) {
    // Unlike Forward, this goes on after a failure, to bring back as many files as it can. Each
    // call stands before "&& ok" so that an earlier failure does not skip it.
    bool ok = true;
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        const Entry& e = *it;
        const QString path = PathIn(dir, e.name);
        const QString staged = StagedPath(dir, e.name);
        const QString aside = SetAsidePath(dir, e.name);
        if (e.incoming && !e.had) {
            // Nothing stood there before: the copy goes, wherever it is.
            ok = RemovePath(Exists(staged) ? staged : path) && ok;
            continue;
        }
        // Without a set-aside file the current one was never moved, or is already back, so what
        // stands under path is left alone. Otherwise the rename puts the old file over the new
        // copy, if that got there.
        if (Exists(aside)) {
            ok = Rename(aside, path) && ok;
        }
        if (e.incoming) {
            ok = RemovePath(staged) && ok;
        }
    }
    return SyncDirectory(dir) && ok;
}

// To be called only when no list is in force, because the set-aside files removed here are what
// Undo would need. It goes through every name of the set and not an install's entries, since
// copying can stop before there is a list.
void RemoveLeftovers(const QString& dir, const QString& marker) {
    for (const QString& name : SetFileNames()) {
        RemovePath(StagedPath(dir, name));
        RemovePath(StagedPath(dir, name) + QStringLiteral("-journal"));
        RemovePath(SetAsidePath(dir, name));
    }
    RemovePath(MarkerPath(dir, marker) + QStringLiteral(".tmp"));
}

// The install is complete: the list goes (the point from which it stands),
// then the set-aside files.
void Finish(const QString& dir, const QString& marker, const QList<Entry>& entries) {
    RemovePath(MarkerPath(dir, marker));
    // Synced before the set-aside files go. Otherwise a power cut could leave the list in place
    // with the old files already deleted, and an undo would have nothing to bring back.
    SyncDirectory(dir);
    for (const Entry& e : entries) {
        RemovePath(SetAsidePath(dir, e.name));
    }
    RemoveLeftovers(dir, marker);
}

bool Undone(const QString& dir, const QString& marker, const QList<Entry>& entries) {
    // From here on a crash continues the undoing, never the install.
    WriteMarker(dir, marker, entries, true);
    // On failure the list stays, so that the next Recover can continue the undoing from it.
    if (!Undo(dir, entries)) {
        return false;
    }
    RemovePath(MarkerPath(dir, marker));
    SyncDirectory(dir);
    RemoveLeftovers(dir, marker);
    return true;
}

// Makes the staged copy's file, empty, to see that it can be made at all.
bool CreateStaged(const QString& staged) {
    RemovePath(staged);
    RemovePath(staged + QStringLiteral("-journal"));
    const int fd =
        ::open(Native(staged).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

bool IsDataFile(const QString& path) {
    return QFileInfo(path).isFile();
}

} // namespace

QStringList DataFileNames() {
    QStringList names;
    for (const QString& name : SetFileNames()) {
        if (name.endsWith(QLatin1String(".DB"))) {
            names << name;
        }
    }
    return names;
}

QString StagedPath(const QString& dir, const QString& name) {
    return PathIn(dir, name + QStringLiteral(".copying"));
}

QString SetAsidePath(const QString& dir, const QString& name) {
    return PathIn(dir, name + QStringLiteral(".replaced"));
}

void FailCopyForTests(int nthCopy, qint64 bytes, int error) {
    RegisterTestHookReset(&g_failure, [] { g_failure = {}; });
    g_failure = {nthCopy, bytes, error};
}

qint64 CopyFile(const QString& source, const QString& destination) {
    bool planned = false;
    qint64 failAfter = 0;
    int plannedError = 0;
    if (g_failure.nthCopy > 0 && --g_failure.nthCopy == 0) {
        planned = true;
        failAfter = g_failure.bytes;
        plannedError = g_failure.error;
        g_failure = {};
    }
    const int in = ::open(Native(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return -errno;
    }
    const int out =
        ::open(Native(destination).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return -error;
    }
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kChunk]);
    int error = buffer ? 0 : ENOMEM;
    qint64 total = 0;
    while (error == 0) {
        const ssize_t got = ::read(in, buffer.get(), kChunk);
        if (got < 0) {
            if (errno != EINTR) {
                error = errno;
            }
            continue;
        }
        if (got == 0) {
            break;
        }
        ssize_t done = 0;
        while (error == 0 && done < got) {
            size_t want = static_cast<size_t>(got - done);
            if (planned) {
                if (total >= failAfter) {
                    error = plannedError;
                    break;
                }
                want = std::min<size_t>(want, static_cast<size_t>(failAfter - total));
            }
            const ssize_t put = ::write(out, buffer.get() + done, want);
            if (put < 0) {
                if (errno != EINTR) {
                    error = errno;
                }
                continue;
            }
            if (put == 0) {
                error = ENOSPC; // a write that takes nothing takes no more
                break;
            }
            done += put;
            total += put;
        }
    }
    if (error == 0 && ::fsync(out) != 0) {
        error = errno;
    }
    if (::close(out) != 0 && error == 0) {
        error = errno;
    }
    ::close(in);
    return error != 0 ? -error : total;
}

bool IsTableFile(const QString& path, const QString& name) {
    return IsDataFile(path) && engine::CheckTableFile(path, TableOfFile(name)) == engine::Ok;
}

QString TableOfFile(const QString& name) {
    return name.endsWith(QLatin1String(".DB")) ? name.chopped(3) : QString();
}

QString MissingRequirement(const QStringList& names) {
    // Families, members, seats and wishes refer to one another by number,
    // and payments to their vendors:
    // members, seats and wishes without the families they belong to, or
    // seats without the tables they are at, are no data set.
    static const QList<QPair<QString, QString>> needs{
        {QStringLiteral("Names.DB"), QStringLiteral("Guest.DB")},
        {QStringLiteral("Seating.DB"), QStringLiteral("Guest.DB")},
        {QStringLiteral("Seating.DB"), QStringLiteral("Tables.DB")},
        {QStringLiteral("Wishes.DB"), QStringLiteral("Guest.DB")},
        {QStringLiteral("Payments.DB"), QStringLiteral("Vendor.DB")},
    };
    for (const auto& [dependent, required] : needs) {
        if (names.contains(dependent) && !names.contains(required)) {
            return dependent + QLatin1Char(' ') + required;
        }
    }
    return QString();
}

// The incoming files must already be staged in dir, because Forward takes an absent copy for an
// entry that is done.
bool Install(const QString& dir, const QString& marker, const QStringList& incoming,
             const QStringList& outgoing, QString* failed) {
    QList<Entry> entries;
    for (const QString& name : incoming) {
        // Looked up before anything moves. Later the name could hold the new copy, and Undo has to
        // know whether there is an old file to bring back or only a copy to delete.
        entries << Entry{name, true, Exists(PathIn(dir, name))};
    }
    for (const QString& name : outgoing) {
        entries << Entry{name, false, true};
    }
    for (const Entry& e : entries) {
        // A set-aside file from earlier would make Forward skip saving the current file, and Undo
        // would then bring back the stale one. The sync below puts these removals on disk before
        // the list is written.
        RemovePath(SetAsidePath(dir, e.name));
    }
    if (!SyncDirectory(dir) || !WriteMarker(dir, marker, entries, false)) {
        if (failed) {
            *failed = MarkerPath(dir, marker);
        }
        return false;
    }
    if (Forward(dir, entries, failed)) {
        Finish(dir, marker, entries);
        return true;
    }
    Undone(dir, marker, entries);
    return false;
}

Recovery Recover(const QString& dir, const QString& marker) {
    QList<Entry> entries;
    bool undo = false;
    // Without a list no install is under way, so what remains can only be copies from a run that
    // stopped before installing, or set-aside files of one that had finished.
    if (!Exists(MarkerPath(dir, marker))) {
        RemoveLeftovers(dir, marker);
        return Recovery::Nothing;
    }
    if (!ReadMarker(dir, marker, entries, undo)) {
        // A list is whole before its install begins; one that is not was
        // never acted on.
        RemovePath(MarkerPath(dir, marker));
        RemoveLeftovers(dir, marker);
        return Recovery::Nothing;
    }
    // A list marked undo is never carried forward, since some old files may be back already and
    // the two sets would mix. An install that cannot be completed now is reversed instead.
    if (!undo && Forward(dir, entries, nullptr)) {
        Finish(dir, marker, entries);
        return Recovery::Completed;
    }
    return Undone(dir, marker, entries) ? Recovery::Undone : Recovery::Failed;
}

void DiscardStaged(const QString& dir, const QStringList& names) {
    for (const QString& name : names) {
        RemovePath(StagedPath(dir, name));
    }
    SyncDirectory(dir);
}

QStringList PresentNames(const QString& dir) {
    QStringList names;
    for (const QString& name : DataFileNames()) {
        if (IsDataFile(PathIn(dir, name))) {
            names << name;
        }
    }
    return names;
}

namespace {

// Copies each of `names` from `from` into its staged copy in `to`, telling
// the observer; the names not copied go into the report.
void StageCopies(const QString& from, const QString& to, const QStringList& names,
                 const QString& shownDir, bool recoverFirst, const Observer& observer,
                 SetReport& report) {
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        if (recoverFirst) {
            // The engine gets the bare name, not a path in `from`. BackupFiles, the one caller
            // that sets recoverFirst, copies from the current directory.
            if (engine::RecoverTableFile(name) != engine::Ok) {
                report.result = SetResult::RecoverFailed;
                report.failedName = name;
                report.notCopied << names.mid(i);
                return;
            }
        }
        const QString staged = StagedPath(to, name);
        // A copy that cannot be created need not end the run: without a writeFailed callback, or
        // when it returns true, the remaining names are still tried. With three names and a
        // refusal at the second, the first and third are copied and notCopied holds the second; if
        // the callback returns false, notCopied holds the second and third.
        if (!CreateStaged(staged)) {
            report.notCopied << name;
            if (observer.writeFailed && !observer.writeFailed(name)) {
                report.notCopied << names.mid(i + 1);
                return;
            }
            continue;
        }
        if (observer.copying) {
            observer.copying(PathIn(shownDir, name));
        }
        if (CopyFile(PathIn(from, name), staged) <= 0) {
            if (observer.copyFailed) {
                observer.copyFailed();
            }
            RemovePath(staged);
            // Takes in the failed name and all after it; the refusal above uses i + 1 because it
            // has already added its own name.
            report.notCopied << names.mid(i);
            return;
        }
        report.copied << name;
    }
}

// Checks the staged copies; false (with the report filled in) when one is
// not the table of its name.
bool CheckStaged(const QString& dir, SetReport& report) {
    for (const QString& name : report.copied) {
        if (!IsTableFile(StagedPath(dir, name), name)) {
            report.result = SetResult::Damaged;
            report.failedName = name;
            return false;
        }
    }
    return true;
}

} // namespace

SetReport BackupFiles(const QString& backupDir, const Observer& observer) {
    SetReport report;
    if (Recover(backupDir, QString::fromLatin1(BackupMarker)) == Recovery::Failed) {
        report.result = SetResult::InstallFailed;
        report.failedName = MarkerPath(backupDir, QString::fromLatin1(BackupMarker));
        return report;
    }
    const QString data = QDir::currentPath();
    StageCopies(data, backupDir, PresentNames(data), backupDir, true, observer, report);
    // StageCopies sets a result only when recovery fails; a refused or broken-off copy shows only
    // in notCopied and becomes a result here. One such file is enough to give up the whole backup,
    // before the earlier one is touched.
    if (report.result == SetResult::Done && !report.notCopied.isEmpty()) {
        report.result = SetResult::NotCopied;
    }
    if (report.result == SetResult::Done && !CheckStaged(backupDir, report)) {
        report.notCopied = report.copied;
    }
    if (report.result != SetResult::Done) {
        DiscardStaged(backupDir, report.copied);
        report.copied.clear();
        return report;
    }
    QStringList outgoing;
    // Files of the earlier backup that have no counterpart in the new one are taken out, or a
    // later restore would mix tables from two backups.
    for (const QString& name : PresentNames(backupDir)) {
        if (!report.copied.contains(name)) {
            outgoing << name;
        }
    }
    if (!Install(backupDir, QString::fromLatin1(BackupMarker), report.copied, outgoing,
                 &report.failedName)) {
        report.result = SetResult::InstallFailed;
        report.notCopied = report.copied;
        report.copied.clear();
    }
    return report;
}

SetReport ExamineBackup(const QString& backupDir) {
    SetReport report;
    if (Recover(backupDir, QString::fromLatin1(BackupMarker)) == Recovery::Failed) {
        report.result = SetResult::InstallFailed;
        report.failedName = MarkerPath(backupDir, QString::fromLatin1(BackupMarker));
        return report;
    }
    // Every name of the set that stands in the backup must be the table of
    // that name: a directory, a dangling link or another table under it
    // spoils the whole backup, never only that file.
    QString damaged;
    for (const QString& name : DataFileNames()) {
        const QString path = PathIn(backupDir, name);
        if (!Exists(path)) {
            continue;
        }
        if (IsTableFile(path, name)) {
            report.copied << name;
        } else if (damaged.isEmpty()) {
            damaged = name;
        }
    }
    if (report.copied.isEmpty()) {
        report.result = SetResult::NoBackup;
    } else if (!damaged.isEmpty()) {
        report.result = SetResult::Damaged;
        report.failedName = damaged;
        report.copied.clear();
    } else if (const QString missing = MissingRequirement(report.copied); !missing.isEmpty()) {
        report.result = SetResult::Incomplete;
        report.failedName = missing.section(QLatin1Char(' '), 0, 0);
        report.requiredName = missing.section(QLatin1Char(' '), 1);
        report.copied.clear();
    }
    return report;
}

QStringList RemovedByRestore(const QStringList& current, const QStringList& incoming) {
    // The tables the backup lacks go, except the two delivered with the
    // program.
    const QStringList kept{QStringLiteral("Checks.DB"), QStringLiteral("Budget.DB")};
    QStringList outgoing;
    for (const QString& name : current) {
        if (!incoming.contains(name) && !kept.contains(name)) {
            outgoing << name;
        }
    }
    return outgoing;
}

SetReport RestoreFiles(const QString& backupDir, const Observer& observer) {
    SetReport found = ExamineBackup(backupDir);
    if (found.result != SetResult::Done) {
        return found;
    }
    const QString data = QDir::currentPath();
    SetReport report;
    const QStringList current = PresentNames(data);
    // Every current file at its last committed state, so that setting it
    // aside (and back) keeps it whole and no journal of it is left over.
    for (const QString& name : current) {
        if (engine::RecoverTableFile(name) != engine::Ok) {
            report.result = SetResult::RecoverFailed;
            report.failedName = name;
            report.notCopied = found.copied;
            return report;
        }
    }
    if (Recover(data, QString::fromLatin1(RestoreMarker)) == Recovery::Failed) {
        report.result = SetResult::InstallFailed;
        report.failedName = MarkerPath(data, QString::fromLatin1(RestoreMarker));
        report.notCopied = found.copied;
        return report;
    }
    StageCopies(backupDir, data, found.copied, backupDir, false, observer, report);
    if (report.result == SetResult::Done && !report.notCopied.isEmpty()) {
        report.result = SetResult::NotCopied;
    }
    if (report.result == SetResult::Done && !CheckStaged(data, report)) {
        report.notCopied = report.copied;
    }
    if (report.result != SetResult::Done) {
        DiscardStaged(data, report.copied);
        report.copied.clear();
        return report;
    }
    const QStringList outgoing = RemovedByRestore(current, report.copied);
    if (!Install(data, QString::fromLatin1(RestoreMarker), report.copied, outgoing,
                 &report.failedName)) {
        report.result = SetResult::InstallFailed;
        report.notCopied = report.copied;
        report.copied.clear();
    }
    return report;
}

} // namespace fileset
