// SPDX-License-Identifier: GPL-3.0-or-later
// Where the couple's tables live: by default $XDG_DATA_HOME/orvelle-wedding-planner
// (~/.local/share/orvelle-wedding-planner when XDG_DATA_HOME is not set), or
// the folder given with --data-dir. The start-up makes that directory the
// current one, so that every table file is found there, and copies the
// delivered Checks and Budget tables in from the program's directory when
// they are missing. Tables already there are never replaced: they hold the
// couple's own checklists and budget.
//
// The folder holds the names, addresses and phone numbers of every guest, so
// it is its owner's only: made 0700, and the files the planner writes 0600.
#pragma once

#include <QString>

// Chooses the data directory instead of the default one (--data-dir). A
// relative folder is taken from the current directory at the time of the
// call; an empty one puts the default back.
void ChooseDataDirectory(const QString& folder);

// The data directory's path (not necessarily made yet): the chosen folder,
// else the default one. Always absolute; once the folder exists, with its
// symbolic links resolved, so that one folder has one path however it was
// named. Everything that asks "which wedding" (the start-up, the one-copy
// rule) asks this.
QString DataDirectoryPath();

// Makes the process create every folder 0700 and every file 0600, whatever
// mode the code asks for (the file-creation mask 077). SQLite's journals
// follow the mode of their table file.
void KeepNewFilesPrivate();

// Takes the group's and the other users' access away from `folder` and from
// the files directly in it (symbolic links and subfolders are left alone);
// never adds any. Writes a line to the log for each change; returns how
// many there were.
int TightenDataDirectory(const QString& folder);

// Makes the data directory (0700), tightens what is already there, copies
// in the delivered tables it lacks (0600) and makes it the current
// directory. Answers false, leaving the current directory as it was and
// saying why in `reason`, when the directory cannot be made or entered; a
// delivered table that cannot be copied is left out (the program then
// reports it missing as usual).
bool EnterDataDirectory(QString* reason = nullptr);
