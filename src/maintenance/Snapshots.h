// SPDX-License-Identifier: GPL-3.0-or-later
// Automatic snapshots of the data set, kept in "snapshots" inside the data
// directory: one directory per snapshot, named after the moment it was
// taken ("2027-01-04 035501"), holding a copy of every table file of the set.
//
// A snapshot is one consistent set: every table file is opened on a
// connection of its own and read inside one read transaction, all of them
// held at once, so that no file can commit while the copies are made; a
// commit over several files that had begun (its pending list stands) is let
// finish first. The copies are written into a directory under a name that
// is never a snapshot's (".taking ..."), flushed to disk, and only then is
// that directory renamed to its final name: a snapshot stopped at any moment
// leaves no directory under a final name, only a left-over that the next
// snapshot removes.
//
// The snapshots kept are the last KeepLast ones and, for each of the last
// KeepDays days, the newest of that day; the others are removed.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace snapshots {

inline constexpr const char* FolderName = "snapshots";
inline constexpr int KeepLast = 20;
inline constexpr int KeepDays = 30;

// The folder of the snapshots of dataDir.
QString Folder(const QString& dataDir);

// The name of a snapshot taken at `when` (local time), and back: an invalid
// QDateTime for a name that is not one of a snapshot.
QString NameFor(const QDateTime& when);
QDateTime TakenAt(const QString& name);

struct Taken {
    bool ok = false;
    QString name;  // ok: the snapshot's directory name in Folder(dataDir)
    QString error; // not ok: what failed, for the log and the message
};

// Takes a snapshot of the table files in dataDir, named after `when`.
// Nothing to copy (no table file) is a failure too. Works without the
// engine's session; the engine of this process may have files open.
Taken Take(const QString& dataDir, const QDateTime& when);

// The snapshots of dataDir by name, oldest first.
QStringList List(const QString& dataDir);

// Of snapshots taken at `taken`, those to keep at `now` (by index into
// `taken`, in ascending order): the KeepLast newest and the newest of each
// of the KeepDays days up to and including now's.
QList<int> ToKeep(const QList<QDateTime>& taken, const QDateTime& now);

// Removes the snapshots of dataDir that ToKeep does not keep, and any
// left-over of a snapshot that was cut short. The names removed.
QStringList Prune(const QString& dataDir, const QDateTime& now);

// What a snapshot holds, counted from its files: families, their members
// (the guests), vendors and reception tables; 0 for a file it lacks, -1
// for one that cannot be read.
struct Counts {
    int families = 0;
    int guests = 0;
    int vendors = 0;
    int tables = 0;
};
Counts CountsIn(const QString& snapshotDir);

// A cheap mark of the data set's state (each table file's size, time of
// change and change counter): a snapshot is only worth taking when it
// changed.
QByteArray StateMark(const QString& dataDir);

} // namespace snapshots
