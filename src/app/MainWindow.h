// SPDX-License-Identifier: GPL-3.0-or-later
// The main window (window class "NUPTOVA"): the multiple-document frame of
// the program with its menu, accelerators, speed bar and status line. Every
// command enters through its command map (runCommand), from the menu, an
// accelerator, a speed-bar button or a child window passing on a command it
// does not handle. It hosts the checklist and budget child windows and keeps
// the shared shell state (toolkit/Shell.h).
//
// Making it opens the table-engine session; setup() then opens the two
// tables that stay open for the whole run. Destroying it closes them and
// ends the session, in a fixed order.
#pragma once

#include "store/Engine.h"
#include "store/Post.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QStringList>
#include <array>
#include <functional>

class QAction;
class QMdiArea;
class QMenu;
class QMenuBar;
class SpeedBar;
class StatusLine;

class MainWindow : public QMainWindow {
    Q_OBJECT

  public:
    static constexpr int PopupSlotCount = 13;

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // False when no engine session could be opened: the window was not made
    // (the engine's error box has been shown) and must not be shown.
    bool isMade() const { return m_made; }

    // The set-up, run once the window exists: posts the title screen
    // (command 1038), opens the wedding record (on a first run creating it
    // and posting command 1000) and the checklist table, and posts message
    // 1127 with 2, which greys the Window menu while no child is open.
    void setup();

    // The command map. Returns false for a number that is no command.
    bool runCommand(int command);

    // "What's due" (atStart: only when something is due and showing it at
    // start-up is on, once the window has painted, without waiting for it
    // to close).
    void showWhatsDue(bool atStart);
    // While the start-up's What's due waits for the window's first paint.
    bool isWhatsDuePending() const { return m_whatsDuePending; }
    // The status line's "N days to go" from the wedding record's date.
    void updateCountdown();

    // Asked by a second start of the program: the window comes to the top.
    void bringForward();

    // Whether the program may end now: every child window agrees, then the
    // user answers Yes to "Exit program?".
    bool canClose();
    // Whether the wedding may be closed for another: every child window
    // agrees (each asks its usual questions about saving).
    bool canCloseWindows();

    // File > Recent weddings, filled from the recent folders (it is filled
    // again each time the File menu opens). The folder of each item, in the
    // order of the items.
    void updateRecentWeddings();
    QMenu* recentWeddingsMenu() const { return m_recentMenu; }
    const QStringList& recentWeddingFolders() const { return m_recentFolders; }

    // F9: the main window is minimised, and stays so until the user brings
    // it back (a dialog minimised along with it stays so too).
    void minimiseOnPurpose();
    bool isMinimisedOnPurpose() const { return m_minimisedOnPurpose && isMinimized(); }

    // The parts.
    QWidget* client() const { return m_client; }
    QMdiArea* mdiArea() const { return m_mdi; }
    StatusLine* statusLine() const { return m_status; }
    SpeedBar* speedBar() const { return m_speed; }
    // The menu bar; its items from Tips on sit at its right end.
    QMenuBar* menu() const { return m_bar; }
    // The top-level items of the menu in their order across the bar.
    const QList<QAction*>& menuBarItems() const { return m_barItems; }
    // The menu item that sends a command, or null.
    QAction* commandAction(int command) const { return m_commands.value(command); }
    // The popup menu held by a popup slot (see fillPopupSlots), or null.
    QMenu* popupSlot(int slot) const;

    // Tests: how the engine session is opened (an empty function restores
    // engine::InitSession).
    using SessionOpener = std::function<engine::Result(const QString& clientName, int shareMode)>;
    static void setSessionOpenerForTests(SessionOpener opener);
    // Tests: answers "Open wedding folder..." in place of the folder dialog
    // (the start folder in, the chosen folder out; empty: cancelled).
    using FolderChooser = std::function<QString(QWidget* parent, const QString& start)>;
    static void setFolderChooserForTests(FolderChooser chooser);

  signals:
    // The user's close was accepted: the program's message loop ends.
    void closed();
    // The user chose the wedding of another folder; the application closes
    // this one and opens that (or says why it cannot).
    void openFolderRequested(const QString& folder);

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildMenu();
    QAction* addCommand(QWidget* menuOrBar, int command, const QString& text);
    void trackMenu(QMenu* menu);
    void buildSpeedBar();
    void layoutStrips(int width, int height);

    void menuSelected(QAction* item);
    void menuClosed();
    void scheduleMenuCheck();
    void checkMenu();
    void fillPopupSlots();
    QString popupText(const QMenu* popup) const;
    void closeMenus();

    void handleMessage(const post::MessageEvent& message);
    void countChild(std::intptr_t parameter);
    // Shows the "Please close all open windows before ..." box when a child
    // window is open; true when it did (the command then does nothing).
    bool refuseWhileChildOpen(int command);
    void arrangeIcons();
    void teardown();
    void chooseWeddingFolder();

    bool m_made = false;
    bool m_session = false;
    QWidget* m_client = nullptr;
    QMdiArea* m_mdi = nullptr;
    StatusLine* m_status = nullptr;
    SpeedBar* m_speed = nullptr;

    QMenuBar* m_bar = nullptr;
    QMenu* m_printMenu = nullptr;
    QMenu* m_checklistsMenu = nullptr;
    QMenu* m_recentMenu = nullptr;
    QStringList m_recentFolders;
    QList<QAction*> m_barItems;
    QList<QMenu*> m_menus;
    QHash<int, QAction*> m_commands;
    std::array<QMenu*, PopupSlotCount> m_slots{};
    bool m_slotsFilled = false;
    bool m_menuActive = false;
    bool m_whatsDuePending = false;
    bool m_menuCheckPending = false;
    bool m_barMouseDown = false;
    bool m_minimisedOnPurpose = false;
};
