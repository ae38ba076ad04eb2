// The state the main window shares with every dialog and child window, and
// the help call they all use. The main window (app/) sets it up; dialogs and
// child windows of the subsystems read and change it through this header.
#pragma once

#include "help/HelpViewer.h"

#include <QString>
#include <QtGlobal>
#include <functional>

class QMdiArea;
class QWidget;

// The help topic F1 opens: set by every dialog control that gets the focus
// or changes, and by the menu selection (command + 2300); 0 = none, which
// opens the contents.
extern quint32 HelpContext;
// Set by a successful help request, cleared by a refused one; shutdown tells
// the viewer to quit only when it is set.
extern bool HelpInUse;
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
// made): no help context, help not in use, no child windows, no backup path,
// not busy.
void ResetShellState();

// The three help files in the program's directory.
QString MainHelpFile();      // NUPTOVA.HLP
QString TipsHelpFile();      // TIPS.HLP
QString EtiquetteHelpFile(); // ETIQUETT.HLP

// Shows helpFile at the topic of context, or at its contents when context is
// 0. If the viewer refuses (a missing or damaged file), nothing is shown, the
// viewer is told to quit and HelpInUse is cleared; otherwise HelpInUse is set.
// Returns whether the viewer accepted.
bool ShowHelp(QWidget* owner, const QString& helpFile, quint32 context);
// Help on the help viewer itself; HelpInUse follows as in ShowHelp.
bool ShowHelpOnHelp(QWidget* owner);
// Tells the viewer to quit (the main help file's quit request).
void QuitHelp();

// Tests: every request to the help viewer goes through this function
// instead (an empty function restores the real viewer).
using HelpRequestFunction =
    std::function<bool(const QString& helpFile, HelpViewer::Command command, quint32 context)>;
void SetHelpRequestForTests(HelpRequestFunction function);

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
