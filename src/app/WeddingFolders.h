// SPDX-License-Identifier: GPL-3.0-or-later
// The weddings a planner has kept, each in a data folder of its own: the
// last five folders opened (the most recent first) and the last one, which a
// start without a folder on its command line opens again. They are kept in
// the planner's settings file (toolkit/Settings.h), as canonical paths.
//
// A folder's couple is read from its own wedding record, so that the list
// shows what the wedding says today, also when it was changed on another
// machine that shares the folder.
#pragma once

#include <QString>
#include <QStringList>

namespace weddings {

inline constexpr int RecentCount = 5;

// The recent folders, the most recent first (at most RecentCount).
QStringList Recent();
// The folder used last; empty when none was ever stored.
QString Last();
// Puts `folder` first in the recent list (once; the list cut to five) and
// makes it the last one.
void Remember(const QString& folder);

// What a recent folder holds, as the menu tells it.
struct Wedding {
    enum class State { Usable, Gone, Unreadable };
    State state = State::Usable;
    QString couple; // "Ana and Ben" from its wedding record; empty when none
};
// Looks at a folder's wedding record (needs the engine session).
Wedding Look(const QString& folder);
// The menu text of the recent wedding at `position` (1 to 5): "&1 Ana and
// Ben - /home/ana/Wedding", the folder alone when the record names nobody,
// with "(not found)" or "(cannot be read)" after it when it cannot be
// opened. Ampersands of the names and the folder are shown as such.
QString MenuText(int position, const QString& folder, const Wedding& wedding);

// Why `folder` cannot hold a wedding as a folder: it is gone, is a file or
// cannot be written. Empty when it can.
QString FolderProblem(const QString& folder);
// Why `folder` cannot hold the planner's wedding: it is gone, is a file, cannot
// be written, or a table file there is damaged or lacks one it needs. Empty
// when it can (an empty folder can: it becomes a new wedding). Needs the
// engine session.
QString Problem(const QString& folder);

} // namespace weddings
