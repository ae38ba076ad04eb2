// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/Shell.h"

#include "help/ShowHelp.h"
#include "store/Post.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

quint32 HelpContext = 0;
int OpenChildCount = 0;
QString BackupPath;
bool StartupBusy = false;

namespace {
// A QPointer turns null by itself when the main window is destroyed, so MainFrame() gives no
// dangling pointer.
QPointer<QWidget> g_mainFrame;
} // namespace

void ResetShellState() {
    HelpContext = 0;
    HelpInUse = false;
    OpenChildCount = 0;
    BackupPath = QString();
    StartupBusy = false;
}

void SetMainFrame(QWidget* mainWindow) {
    g_mainFrame = mainWindow;
}
QWidget* MainFrame() {
    return g_mainFrame.data();
}

QMdiArea* MainMdiArea() {
    return g_mainFrame ? g_mainFrame->findChild<QMdiArea*>() : nullptr;
}

QWidget* ActiveChildWindow() {
    QMdiArea* area = MainMdiArea();
    // Unlike activeSubWindow, currentSubWindow still names the child while the main window is not
    // the active one, as when a dialog is in front.
    return area ? area->currentSubWindow() : nullptr;
}

void SendCommandToActive(int command) {
    QWidget* target = ActiveChildWindow();
    // With no main window registered, SendCommand gets null.
    post::SendCommand(target ? target : MainFrame(), command);
}
