// SPDX-License-Identifier: GPL-3.0-or-later
// The table files as one set: copied from one directory into another and
// put in place there all together or not at all, also across a crash.
//
// A set is copied in two steps. First every file is copied beside its place
// under a staging name ("Guest.DB.copying"), flushed to disk and checked:
// it must open as a table file of the planner. Only when every copy is there
// does the install begin: a list of what goes in and what goes out is
// written to the directory ("Restore.pending" in the data directory,
// "Backup.pending" in a backup directory), and then each current file is
// set aside ("Guest.DB.replaced") and its copy renamed into its place. Once
// all are in place the list is removed and the set-aside files with it.
//
// A run stopped at any moment leaves either no list (the copies are left-
// overs, removed at the next look, and the old set stands) or the list, from
// which Recover completes the install, or undoes it when it cannot be
// completed. The data directory is looked at when the program starts
// (CompleteInterruptedRestore), a backup directory whenever a backup or a
// restore uses it again.
//
// Only the names of TableFileNames, and after them those of
// AddedTableFileNames (the seating wishes, the vendor payments, the replies and the menu), are ever staged, set aside or
// removed, whatever a list on disk says.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

namespace fileset {

// The list file of an install in the data directory and in a backup
// directory.
inline constexpr const char* RestoreMarker = "Restore.pending";
inline constexpr const char* BackupMarker = "Backup.pending";

// The names of TableFileNames and AddedTableFileNames, in that order, that
// this engine writes (its ".DB" files: an
// index and the memo texts live inside them, so the ".PX" and ".MB" names
// never stand for a file of ours and are passed over as missing).
QStringList DataFileNames();

// Copies source into destination (made anew, or emptied): the count of
// bytes written, or -errno when any read, write, flush to disk or close
// failed. A copy is only counted when every byte was written and the file
// reached the disk and closed without an error.
qint64 CopyFile(const QString& source, const QString& destination);

// Makes the copy of the n-th file from now (counting from 1) fail: after
// `bytes` bytes have been written its next write fails with `error` (ENOSPC,
// EIO, ...). One planned failure at a time; fired once.
void FailCopyForTests(int nthCopy, qint64 bytes, int error);

// True when the file opens as the planner's table file of that name
// ("Guest.DB"): it passes the engine's check of a table file (every page,
// the table's own schema, the layout of the table of that name and every
// stored value). Needs the engine session.
bool IsTableFile(const QString& path, const QString& name);
// The table a file name of the set stands for ("Guest.DB": "Guest").
QString TableOfFile(const QString& name);
// The first file of `names` that cannot stand without another one that
// `names` lacks, as "Names.DB Guest.DB" (dependent, then required); empty
// when the names make a set that stands on its own.
QString MissingRequirement(const QStringList& names);

QString StagedPath(const QString& dir, const QString& name);
QString SetAsidePath(const QString& dir, const QString& name);

// Puts the staged copies of `incoming` in the places of their names in dir
// and takes the files named `outgoing` away, all or nothing. On a failure
// everything is put back as it was and `failed` names the file that could
// not be moved.
bool Install(const QString& dir, const QString& marker, const QStringList& incoming,
             const QStringList& outgoing, QString* failed = nullptr);

enum class Recovery { Nothing, Completed, Undone, Failed };
// Finishes an install that was cut short in dir (completes it, or undoes it
// when it cannot be completed) and removes what any earlier run left over.
// Failed: the list stays for a later attempt.
Recovery Recover(const QString& dir, const QString& marker);

// Removes the staged copies of `names` in dir.
void DiscardStaged(const QString& dir, const QStringList& names);

// ---- Copying a set --------------------------------------------------------------

// What the copying of a set tells its user while it runs.
struct Observer {
    std::function<void(const QString& shownPath)> copying;
    // The staged copy of `name` could not be made: true goes on with the next
    // name, false ends the copying.
    std::function<bool(const QString& name)> writeFailed;
    // A copy failed on its way (a write, the flush or the close).
    std::function<void()> copyFailed;
};

enum class SetResult {
    Done,
    NoBackup,      // the source directory holds no table file of ours
    Damaged,       // a file there does not open as the table of its name
    Incomplete,    // a file there needs one that the backup lacks (requiredName)
    NotCopied,     // files skipped or the copying ended early
    InstallFailed, // a file could not be put in place; nothing changed
    RecoverFailed, // a current table file could not be brought to its committed state
};

struct SetReport {
    SetResult result = SetResult::Done;
    QStringList copied;    // the names that were copied
    QStringList notCopied; // existing names that were not (in list order)
    QString failedName;    // the file a check, an install or a recovery failed on
    QString requiredName;  // Incomplete: the file that failedName needs
};

// The names of DataFileNames present in dir.
QStringList PresentNames(const QString& dir);

// Copies the data set of the current directory into backupDir: the backup
// then holds exactly the data set (table files it held that the data set
// lacks are taken away). The table files must be closed; each is brought to
// its last committed state before it is copied. A failure leaves the
// previous backup whole.
SetReport BackupFiles(const QString& backupDir, const Observer& observer);

// Which table files a backup directory holds, checked: NoBackup when none
// of ours, Damaged (failedName) when anything under one of the set's names
// is not the table of that name (a directory, a dangling link, a damaged
// file, another table), Incomplete when a table stands there without one
// it depends on (members, seats or wishes without the families, seats
// without the reception tables, payments without the vendors), else Done
// with the names in `copied`.
SetReport ExamineBackup(const QString& backupDir);

// The current files that a restore bringing in `incoming` takes away.
QStringList RemovedByRestore(const QStringList& current, const QStringList& incoming);

// Copies the backup in backupDir into the current directory: afterwards
// the data set is exactly the backup's, except Checks and Budget, which
// stay when the backup lacks them. The table files must be closed and the
// engine's kept connections released. A failure changes nothing.
SetReport RestoreFiles(const QString& backupDir, const Observer& observer);

} // namespace fileset
