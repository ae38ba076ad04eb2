// SPDX-License-Identifier: GPL-3.0-or-later
// The state the main window shares with every dialog and child window (the
// help call they all use is in help/ShowHelp.h). The main window (app/) sets
// it up; dialogs and child windows of the subsystems read and change it
// through this header.
#pragma once

#include <QString>
#include <QtGlobal>

class QMdiArea;
class QWidget;

// The help topic F1 opens: set by every dialog control that gets the focus
// or changes, and by the menu selection (command + 2300); 0 = none, which
// opens the contents.
extern quint32 HelpContext;
// The child windows (checklists, budget worksheet) open in the main window,
// kept by message 1127.
extern int OpenChildCount;
// The drive or directory last confirmed for backup and restore; null when
// none was confirmed in this run.
extern QString BackupPath;
// Set while the main window loads its tables at start-up; the wait cursor
// shows over the main window meanwhile.
extern bool StartupBusy;

// Gives the shared state its first values (done when the main window is
// made): no help context, help not in use (HelpInUse of help/ShowHelp.h), no
// child windows, no backup path, not busy.
void ResetShellState();

// The main window, registered by the main window itself; null before it is
// made and once its teardown has begun.
void SetMainFrame(QWidget* mainWindow);
QWidget* MainFrame();
// The main window's multiple-document area, or null.
QMdiArea* MainMdiArea();
// The current child window of the main window, or null when none is open.
QWidget* ActiveChildWindow();
// Sends a command the way speed-bar and panel buttons do: to the current
// child window when there is one, otherwise to the main window. (A child
// window passes on to the main window the commands it does not handle.)
void SendCommandToActive(int command);
