// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: its menu and status texts, the command map, help, the
// count of child windows, start-up and shutdown.
#include "app/ShellFixture.h"
#include "app/SpeedBar.h"
#include "app/StatusLine.h"
#include "app/TitleScreen.h"
#include "app/WhatsDueDialog.h"
#include "maintenance/SnapshotDialog.h"
#include "maintenance/Snapshots.h"
#include "store/TestHooks.h"
#include "support/PostedEvents.h"
#include "text/FieldText.h"
#include "toolkit/Commands.h"
#include "toolkit/Messages.h"
#include "toolkit/PanelFrame.h"

#include <QCursor>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>

using Command = HelpViewer::Command;

namespace {

// The menu an item belongs to (not the bar's overflow popup).
QMenu* ParentMenu(QAction* action) {
    // An action can be attached to several objects at once, so the first QMenu with a title is
    // taken and a bar or an untitled menu is passed over. An item that sits directly on the bar
    // gives null, which the callers use to tell the two kinds of item apart.
    for (QObject* o : action->associatedObjects()) {
        auto* menu = qobject_cast<QMenu*>(o);
        if (menu && !menu->title().isEmpty()) {
            return menu;
        }
    }
    return nullptr;
}

// The counterpart for items of the bar itself: an action held by menus alone gives null.
QMenuBar* ParentBar(QAction* action) {
    for (QObject* o : action->associatedObjects()) {
        if (auto* bar = qobject_cast<QMenuBar*>(o)) {
            return bar;
        }
    }
    return nullptr;
}

// Climbs from the item to the bar, putting each title in front of those already found. For command
// 1001 the first step gives "&Print" and the next "&File", so the result is "&File/&Print".
// Ampersands stay in, and an item of the bar itself gives an empty string.
QString MenuPath(QAction* action) {
    QStringList parts;
    for (QMenu* menu = ParentMenu(action); menu; menu = ParentMenu(menu->menuAction())) {
        parts.prepend(menu->title());
    }
    return parts.join(QLatin1Char('/'));
}

// Opens a popup the way the user does: from the bar, or from the item of
// its parent popup with the Right key.
void OpenMenu(QMenu* menu) {
    // The recursion opens the outermost popup first: for "&File/&Print" the File popup is opened
    // from the bar before the Right key is sent to it. The menu must therefore hang from a titled
    // menu or from a bar, because the bar's pointer is used without a test.
    if (QMenu* up = ParentMenu(menu->menuAction())) {
        OpenMenu(up);
        up->setActiveAction(menu->menuAction());
        QTest::keyClick(up, Qt::Key_Right);
    } else {
        ParentBar(menu->menuAction())->setActiveAction(menu->menuAction());
    }
    // A failure here returns from this helper and not from the test that called it. The test is
    // marked as failed, but its body goes on.
    QTRY_VERIFY(menu->isVisible());
    QCoreApplication::processEvents();
}

// With a submenu open there is more than one popup, and activePopupWidget() names just the
// innermost. The loop closes one at a time until none is left, so it also does nothing when no
// menu is open.
void CloseMenus() {
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
    }
    QCoreApplication::processEvents();
}

QString StatusShown(MainWindow& w) {
    return w.statusLine()->currentText();
}

// A child window that may refuse to close, and records the commands that
// reach it.
class TestPanel : public PanelFrame {
  public:
    // A test that sets this to false sets it to true again before it ends, so that the panel does
    // not refuse while the window is being torn down.
    bool mayClose = true;
    QList<int> commands;
    bool canClose() override { return mayClose; }

  protected:
    bool panelCommand(int command) override {
        commands.append(command);
        return false;
    }
};

TestPanel* OpenPanel(MainWindow& w) {
    // The MDI area takes ownership of the panel. A closed panel is deleted, so a caller that looks
    // at one after closing it has to hold it in a QPointer, as closeAllAsksEveryChild does.
    auto* panel = new TestPanel;
    w.mdiArea()->addSubWindow(panel);
    panel->show();
    // Callers compare OpenChildCount and the state of the Window menu straight after this returns,
    // so events still waiting from the opening are delivered first.
    QCoreApplication::processEvents();
    return panel;
}

// True when the four commands agree with the wanted state. Asking for false is not the opposite of
// asking for true: a menu with some items grey and others not fails both questions.
bool WindowMenuEnabled(MainWindow& w, bool enabled) {
    for (int command : {cmd::Tile, cmd::Cascade, cmd::ArrangeIcons, cmd::CloseAll}) {
        if (w.commandAction(command)->isEnabled() != enabled) {
            return false;
        }
    }
    return true;
}

} // namespace

// Qt Test runs the private slots in the order declared here and pairs a test with its data
// function by the suffix "_data". init() and cleanup() run around every data row, not once per
// function, so each row starts from a fresh state.
class TestMainWindow : public QObject {
    Q_OBJECT

  private slots:
    // Needed once, before the first test: from then on the tests queue answers with
    // setNextAnswer() and read the boxes that came up from shown().
    void initTestCase() { MessageBox::install(); }
    void init() { StartShellTest(); }
    void cleanup() {
        // Qt Test calls cleanup() after a failed test too. Hooks, the global error flag and popups
        // left open by an early return are therefore cleared before the next row starts.
        ResetTestHooks();
        EngineErrorFlag = false;
        CloseMenus();
    }

    void menuItems_data();
    void menuItems();
    void popupTexts_data();
    void popupTexts();
    void menuClosingEmptiesTheStatusLine();
    void arrowKeysGoAcrossTheWholeBar_data();
    void arrowKeysGoAcrossTheWholeBar();
    void f1OnMenuItem_data();
    void f1OnMenuItem();
    void helpCommands_data();
    void helpCommands();
    void showHelpKeepsHelpInUse_data();
    void showHelpKeepsHelpInUse();
    void showHelpWithTheRealViewer();
    void childCountingGreysTheWindowMenu();
    void greyedItemsShowTheirText_data();
    void greyedItemsShowTheirText();
    void altKeyItemLetsGoOfTheBar();
    void closeAllAsksEveryChild();
    void refusalsWhileAChildIsOpen_data();
    void refusalsWhileAChildIsOpen();
    void minimising_data();
    void minimising();
    void minimisedDialogComesBack_data();
    void minimisedDialogComesBack();
    void backupPathMessage();
    void countdownFollowsARestoredSnapshot();
    void aboutBox();
    void sessionShareModes_data();
    void sessionShareModes();
    void setupIsBusyUntilTheTitleScreen();
    void firstRunOpensYourWeddingOverTheTitle();
    void missingChecksShownOnce();
    void closing_data();
    void closing();
    void shutdownOrder_data();
    void shutdownOrder();
};

// ---- Menu ---------------------------------------------------------------------

void TestMainWindow::menuItems_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("status");
    // The path holds the popup titles from the bar downwards, as MenuPath() builds it, and is
    // empty for an item that sits on the bar itself. In the text, a tab parts the label from the
    // shortcut shown at the right.
    const struct {
        int command;
        const char* path;
        const char* text;
        const char* status;
    } rows[] = {
        {1000, "&File", "&Your Wedding", "Enter the information for you and your future spouse."},
        {1001, "&File/&Print", "&Guest List", "Print the guest list"},
        {1002, "&File/&Print", "&Place cards", "Print the place cards"},
        {1003, "&File/&Print", "&Labels / Envelopes", "Print labels or envelopes"},
        {1006, "&File/&Print", "&Services List", "Print the list of Services"},
        {1007, "&File/&Print", "Sea&ting", "Print the seating chart"},
        {1049, "&File/&Print", "&Address labels on a sheet...",
         "Print the invitation addresses on a sheet of labels"},
        {1060, "&File/&Print", "Seating &chart...",
         "Print the floor plan with each table's guests, to hang at the door"},
        {1061, "&File/&Print", "&Find your seat list...",
         "Print every seated guest in alphabetical order with their table"},
        {1062, "&File/&Print", "&Escort cards...",
         "Print a card for each guest or family with their table"},
        {1063, "&File/&Print", "Ta&ble cards...",
         "Print a page for each table with its number, for the table stands"},
        {1064, "&File/&Print", "E&xport seating chart...",
         "Save the seating chart as an SVG drawing or a PNG picture"},
        {1009, "&File", "Printer &Setup", "Setup the printer"},
        {24340, "&File", "E&xit\tAlt-F4", "Exit this program"},
        {1011, "", "&Guests", "Enter the guest info"},
        {1012, "&Budget", "&Services", "Enter the services info"},
        {1013, "&Budget", "&Worksheet", "Enter budgeted and actual amounts spent"},
        {1015, "", "&Seating", "Enter the seating assignments"},
        {1021, "&Checklists", "Bride (10-24 Months)", "Bride's checklist"},
        {1022, "&Checklists", "Bride (4-6 Months)", "Bride's checklist"},
        {1023, "&Checklists", "Bride (2-4 Months)", "Bride's checklist"},
        {1024, "&Checklists", "Bride (1-2 Months)", "Bride's checklist"},
        {1025, "&Checklists", "Bride (2 Weeks)", "Bride's checklist"},
        {1026, "&Checklists", "Bride (1 Week)", "Bride's checklist"},
        {1027, "&Checklists", "&Groom", "Groom's checklist"},
        {1028, "&Checklists", "Groom's &Parents", "Groom's Parents' checklist"},
        {1029, "&Checklists", "&Best Man", "Best man's checklist"},
        {1030, "&Checklists", "Reception &Location", "Checklist for reception location"},
        {1031, "&Checklists", "Reception &Food and Drink",
         "Checklist for food and drink at the reception"},
        {1032, "&Checklists", "Reception &Miscellaneous", "Miscellaneous reception checklist"},
        {1033, "&Checklists", "Reception &Rentals and Locations",
         "Checklist for rentals and locations for the reception"},
        {1034, "&Checklists", "Flowers Rehearsal &Dinner", "Rehearsal flower's checklist"},
        {1035, "&Checklists", "Flowers &Ceremony", "Ceremony flower's checklist"},
        {1036, "&Checklists", "Flowers R&eception", "Reception flower's checklist"},
        {24336, "&Window", "&Tile", "Tile all open windows"},
        {24337, "&Window", "&Cascade", "Cascade all open windows"},
        {24335, "&Window", "Arrange &Icons", "Arrange all the icons"},
        {24338, "&Window", "Close &All", "Close all open windows"},
        {1043, "&Utilities", "&Backup data files",
         "Make a copy of the data files on a floppy disk"},
        {1044, "&Utilities", "&Restore data files",
         "Retrieve a copy of the data files from a floppy disk"},
        {1045, "&Utilities", "Re-&Index data files",
         "Rebuild the index files for all the data files."},
        {1071, "&File", "&Open wedding folder...", "Open the wedding kept in another folder"},
        {1070, "&Utilities", "Restore a &snapshot...",
         "Bring back the data as one of its automatic snapshots held it"},
        {1047, "&Utilities", "&Export guests...",
         "Write the guest list to a spreadsheet (CSV) file"},
        {1048, "&Utilities", "I&mport guests...", "Add the guests of a spreadsheet (CSV) file"},
        {1016, "", "&Tips", "Look up tips for your wedding"},
        {1017, "", "&Etiquette", "Look up etiquette for your wedding"},
        {1018, "&Help", "&Contents\tF1", "Get help on using this program"},
        {1019, "&Help", "Help on Help", "Get help on using the help system"},
        {1020, "&Help", "&About", "Show the version, copyright, and credits"},
    };
    for (const auto& r : rows) {
        // The command number is the row's name, so a failure names the item and a single one can
        // be run by its number.
        QTest::addRow("%d", r.command) << r.command << QString::fromUtf8(r.path)
                                       << QString::fromUtf8(r.text) << QString::fromUtf8(r.status);
    }
}

// Each item has its text and place; highlighting it shows its status text and
// makes its help context command + 2300.
void TestMainWindow::menuItems() {
    QFETCH(int, command);
    QFETCH(QString, path);
    QFETCH(QString, text);
    QFETCH(QString, status);
    // Declared before the window, so it is destroyed after it and is still recording while the
    // window is torn down.
    HelpRecorder help;
    ShellWindow w;
    QVERIFY(w.ok());
    OpenPanel(*w); // so that the Window menu's items can be highlighted
    QCoreApplication::processEvents();

    QAction* item = w->commandAction(command);
    QVERIFY(item);
    QCOMPARE(item->text(), text);
    QCOMPARE(MenuPath(item), path);

    // The parent menu decides how the item is highlighted: an item of a popup is made active in
    // its opened menu, while one on the bar has no menu to open and needs the mouse.
    if (QMenu* menu = ParentMenu(item)) {
        OpenMenu(menu);
        menu->setActiveAction(item);
        QCoreApplication::processEvents();
        QCOMPARE(StatusShown(*w), status);
        // For Exit, 24340 + 2300 = 26640, the same topic that f1OnMenuItem expects when F1 is
        // pressed there.
        QCOMPARE(HelpContext, quint32(command + 2300));
    } else {
        // An item of the bar itself: its text shows while the mouse button
        // is held on it; letting go elsewhere sends nothing.
        QMenuBar* bar = ParentBar(item);
        QVERIFY(bar);
        QVERIFY(w->menuBarItems().contains(item));
        // A press without a release highlights the item but does not run it. A full click would
        // start the command, and for an item such as Guests that means a modal dialog in the
        // middle of the test.
        QTest::mousePress(bar, Qt::LeftButton, {}, bar->actionGeometry(item).center());
        QCoreApplication::processEvents();
        QCOMPARE(StatusShown(*w), status);
        QCOMPARE(HelpContext, quint32(command + 2300));
        // The point is 50 pixels past the right edge of the bar, so the release cannot land on any
        // item. For Tips and Etiquette a release on the item would leave an entry in help.calls,
        // which must stay empty.
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() + 50, 200));
        QCoreApplication::processEvents();
        QCOMPARE(StatusShown(*w), QString());
        QCOMPARE(HelpContext, quint32(0));
        QVERIFY(help.calls.isEmpty());
    }
}

void TestMainWindow::popupTexts_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("status");
    QTest::newRow("File") << "&File"
                          << "File menu";
    QTest::newRow("Print") << "&File/&Print"
                           << "Print menu";
    QTest::newRow("Budget") << "&Budget"
                            << "Budget menu";
    QTest::newRow("Checklists") << "&Checklists"
                                << "Checklist menu";
    QTest::newRow("Window") << "&Window"
                            << "Window management menu";
    QTest::newRow("Utilities") << "&Utilities"
                               << "Utility menu";
    QTest::newRow("Help") << "&Help"
                          << "Help menu";
}

// The bar's popups in their order, and the text each shows while its own
// item is highlighted.
void TestMainWindow::popupTexts() {
    QFETCH(QString, path);
    QFETCH(QString, status);
    ShellWindow w;
    QVERIFY(w.ok());

    QStringList bar;
    for (QAction* item : w->menuBarItems()) {
        bar << item->text();
    }
    // This order is checked first because the positions used below (6 for Utilities, 7 for Tips, 9
    // for Help), and those in the arrow key rows, are indexes into the same list.
    QCOMPARE(bar, (QStringList{"&File", "&Guests", "&Budget", "&Seating", "&Checklists", "&Window",
                               "&Utilities", "&Tips", "&Etiquette", "&Help"}));
    // One bar; from Tips on, the items sit at its right end.
    for (QAction* item : w->menuBarItems()) {
        QCOMPARE(ParentBar(item), w->menu());
    }
    QMenuBar* menu = w->menu();
    const QList<QAction*>& items = w->menuBarItems();
    const QRect utilities = menu->actionGeometry(items[6]);
    const QRect tips = menu->actionGeometry(items[7]);
    const QRect help = menu->actionGeometry(items[9]);
    // The gap must be more than a quarter of the bar. On a bar 1000 pixels wide with Utilities
    // ending at 500, Tips has to start beyond 750 and Help has to end beyond 980.
    QVERIFY2(tips.left() > utilities.right() + menu->width() / 4, "Tips is not at the right end");
    QVERIFY2(help.right() > menu->width() - 20, "Help does not end the bar");

    QMenu* popup = nullptr;
    // A popup's full path is the path of its own item plus its title, with a slash between them
    // when the first part is not empty: "&File" and "&Print" give "&File/&Print", while File alone
    // gives "&File". Inside the loop, menu is the popup being tried and hides the menu bar of the
    // same name.
    for (QMenu* menu : w->findChildren<QMenu*>()) {
        if (MenuPath(menu->menuAction()) + (MenuPath(menu->menuAction()).isEmpty() ? "" : "/") +
                menu->title() ==
            path) {
            popup = menu;
        }
    }
    QVERIFY(popup);
    // A nested popup is highlighted in its parent but not opened. Opening it with the Right key
    // would highlight its first item, and the status line would then show that item's text instead
    // of the popup's own.
    if (QMenu* up = ParentMenu(popup->menuAction())) {
        OpenMenu(up);
        up->setActiveAction(popup->menuAction());
    } else {
        OpenMenu(popup);
    }
    QCoreApplication::processEvents();
    QCOMPARE(StatusShown(*w), status);
    QCOMPARE(HelpContext, quint32(0));
}

// Moving through the Checklists menu and out of it again.
void TestMainWindow::menuClosingEmptiesTheStatusLine() {
    ShellWindow w;
    QVERIFY(w.ok());
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));

    QAction* groom = w->commandAction(1027);
    QMenu* lists = ParentMenu(groom);
    OpenMenu(lists);
    QCOMPARE(StatusShown(*w), QString("Checklist menu"));
    lists->setActiveAction(groom);
    QCoreApplication::processEvents();
    QCOMPARE(StatusShown(*w), QString("Groom's checklist"));
    // One step down from Groom (1027) reaches Groom's Parents (1028), whose context is 1028 + 2300
    // = 3328. The text has to follow the key without the menu closing in between.
    QTest::keyClick(lists, Qt::Key_Down);
    QCoreApplication::processEvents();
    QCOMPARE(StatusShown(*w), QString("Groom's Parents' checklist"));
    QCOMPARE(HelpContext, quint32(3328));

    lists->close();
    QCoreApplication::processEvents();
    QCOMPARE(StatusShown(*w), QString());
    QCOMPARE(HelpContext, quint32(0));
    // The line keeps two things apart: currentText() is empty when no item is highlighted, while
    // shownText() is what can be read on the line, and that falls back to the idle text.
    QCOMPARE(w->statusLine()->shownText(), w->statusLine()->idleText());
}

void TestMainWindow::arrowKeysGoAcrossTheWholeBar_data() {
    QTest::addColumn<int>("from"); // position on the bar of the open popup
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to"); // position on the bar highlighted next
    QTest::addColumn<QString>("status");
    // Tips and Etiquette are plain items with no popup, so their own text is expected. File and
    // Help are popups, and there the text of the first item inside is expected, not "File menu" or
    // "Help menu".
    QTest::newRow("Utilities, Right")
        << 6 << int(Qt::Key_Right) << 7 << "Look up tips for your wedding";
    // A popup reached by the keys opens with its first item highlighted.
    QTest::newRow("File, Left") << 0 << int(Qt::Key_Left) << 9 << "Get help on using this program";
    QTest::newRow("Help, Right") << 9 << int(Qt::Key_Right) << 0
                                 << "Enter the information for you and your future spouse.";
    QTest::newRow("Help, Left") << 9 << int(Qt::Key_Left) << 8
                                << "Look up etiquette for your wedding";
}

// The items at the right end belong to the same row of the bar: the arrow
// keys move from the last popup on the left to Tips and round from Help to
// File, showing each item's text.
void TestMainWindow::arrowKeysGoAcrossTheWholeBar() {
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    QFETCH(QString, status);
    ShellWindow w;
    QVERIFY(w.ok());
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));

    // The starting position must be one that has a popup, such as 0, 6 or 9. A plain item like
    // Tips has no menu, and the check stops the test there.
    QMenu* popup = w->menuBarItems()[from]->menu();
    QVERIFY(popup);
    OpenMenu(popup);
    QTest::keyClick(popup, Qt::Key(key));
    QCoreApplication::processEvents();
    QCOMPARE(w->menu()->activeAction(), w->menuBarItems()[to]);
    QCOMPARE(StatusShown(*w), status);
}

void TestMainWindow::f1OnMenuItem_data() {
    QTest::addColumn<int>("command"); // 0: the File popup's own item
    QTest::addColumn<HelpCall>("expected");
    // Topic numbers are command + 2300: 1027 gives 3327 and 1043 gives 3343. The item of a popup
    // has context 0, and for that the contents page is expected instead of a topic.
    QTest::newRow("Groom's checklist") << 1027 << HelpCall{"NUPTOVA.HLP", Command::Context, 3327};
    QTest::newRow("Print guest list") << 1001 << HelpCall{"NUPTOVA.HLP", Command::Context, 3301};
    QTest::newRow("Backup") << 1043 << HelpCall{"NUPTOVA.HLP", Command::Context, 3343};
    QTest::newRow("Exit") << 24340 << HelpCall{"NUPTOVA.HLP", Command::Context, 26640};
    QTest::newRow("a popup") << 0 << HelpCall{"NUPTOVA.HLP", Command::Contents, 0};
}

// F1 on a highlighted item opens that item's topic; the menu closes.
void TestMainWindow::f1OnMenuItem() {
    QFETCH(int, command);
    QFETCH(HelpCall, expected);
    HelpRecorder help;
    ShellWindow w;
    QVERIFY(w.ok());

    QMenu* menu = nullptr;
    if (command != 0) {
        QAction* item = w->commandAction(command);
        menu = ParentMenu(item);
        OpenMenu(menu);
        menu->setActiveAction(item);
    } else {
        // The File popup is opened with none of its items highlighted, so HelpContext stays 0 when
        // F1 arrives.
        menu = w->menuBarItems().first()->menu();
        OpenMenu(menu);
    }
    QCoreApplication::processEvents();
    QTest::keyClick(menu, Qt::Key_F1);
    QCoreApplication::processEvents();
    // The whole list is compared, so a key press that led to two help requests would fail as
    // surely as one that led to none.
    QCOMPARE(help.calls, QList<HelpCall>{expected});
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(HelpInUse);
    QCOMPARE(HelpContext, quint32(0));
    QCOMPARE(StatusShown(*w), QString());
}

// ---- Help ---------------------------------------------------------------------

void TestMainWindow::helpCommands_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("asMessage"); // message 1128 rather than the command
    QTest::addColumn<quint32>("context");
    QTest::addColumn<HelpCall>("expected");
    // The context column is the value HelpContext holds when the request is made. Tips and
    // Contents are given 2303 to show that they ignore it and open the contents page; command 1039
    // and message 1128 do use it.
    QTest::newRow("Tips") << 1016 << false << quint32(2303)
                          << HelpCall{"TIPS.HLP", Command::Contents, 0};
    QTest::newRow("Etiquette") << 1017 << false << quint32(0)
                               << HelpCall{"ETIQUETT.HLP", Command::Contents, 0};
    QTest::newRow("Contents") << 1018 << false << quint32(2303)
                              << HelpCall{"NUPTOVA.HLP", Command::Contents, 0};
    QTest::newRow("Help on Help") << 1019 << false << quint32(0)
                                  << HelpCall{"WINHELP.HLP", Command::HelpOnHelp, 0};
    QTest::newRow("F1 with a context")
        << 1039 << false << quint32(2303) << HelpCall{"NUPTOVA.HLP", Command::Context, 2303};
    QTest::newRow("F1 without a context")
        << 1039 << false << quint32(0) << HelpCall{"NUPTOVA.HLP", Command::Contents, 0};
    // The command column is not read in this row, because asMessage selects the posted message.
    QTest::newRow("message 1128") << 0 << true << quint32(3101)
                                  << HelpCall{"NUPTOVA.HLP", Command::Context, 3101};
}

void TestMainWindow::helpCommands() {
    QFETCH(int, command);
    QFETCH(bool, asMessage);
    QFETCH(quint32, context);
    QFETCH(HelpCall, expected);
    HelpRecorder help;
    ShellWindow w;
    QVERIFY(w.ok());
    QCoreApplication::processEvents();

    // HelpContext is a global that the menu code changes too. It is set after the events of
    // start-up have run and directly before the request, so that nothing can replace it in
    // between.
    HelpContext = context;
    if (asMessage) {
        // A posted message waits in the queue until events are processed, whereas SendCommand()
        // has done its work when it returns and its result can be checked at once.
        post::PostMessage(w.get(), msg::ContextHelp);
        QCoreApplication::processEvents();
    } else {
        QVERIFY(post::SendCommand(w.get(), command));
    }
    QCOMPARE(help.calls, QList<HelpCall>{expected});
    QVERIFY(HelpInUse);
}

void TestMainWindow::showHelpKeepsHelpInUse_data() {
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("inUse");
    QTest::addColumn<int>("quits");
    // The quits column counts refusals, not the final state. "Refused, then accepted" ends with
    // help in use but must still have sent one quit for the first answer.
    QTest::newRow("accepted") << QList<bool>{true} << true << 0;
    QTest::newRow("refused") << QList<bool>{false} << false << 1;
    QTest::newRow("accepted, then refused") << QList<bool>{true, false} << false << 1;
    QTest::newRow("refused, then accepted") << QList<bool>{false, true} << true << 1;
}

// A refused request tells the viewer to quit and clears HelpInUse; an
// accepted one sets it.
void TestMainWindow::showHelpKeepsHelpInUse() {
    QFETCH(QList<bool>, answers);
    QFETCH(bool, inUse);
    QFETCH(int, quits);
    SetProgramDirectoryForTests(ProgramDir());
    HelpRecorder help;
    // The flag is global and outlives a test, so it is set to a known value here and cleared again
    // at the end. Left set, it would carry over into tests that open and shut down a window.
    HelpInUse = false;
    for (bool answer : answers) {
        help.accept = answer;
        QCOMPARE(ShowHelp(nullptr, MainHelpFile(), 2304), answer);
    }
    QCOMPARE(HelpInUse, inUse);
    int quitCalls = 0;
    // A refused request is expected to leave two entries, the request and then the quit. The
    // answers true, false therefore lead to Context, Context, Quit, and one quit is counted.
    for (const HelpCall& call : help.calls) {
        if (call.command == Command::Quit) {
            ++quitCalls;
            QCOMPARE(call.file, QString("NUPTOVA.HLP"));
        } else {
            QCOMPARE(call, (HelpCall{"NUPTOVA.HLP", Command::Context, 2304}));
        }
    }
    QCOMPARE(quitCalls, quits);
    HelpInUse = false;
}

// With the real viewer: a missing help file is a refusal that shows nothing;
// the delivered one opens, and quitting closes the viewer again.
void TestMainWindow::showHelpWithTheRealViewer() {
    // An empty directory as the program directory is what makes the help file missing.
    QTemporaryDir empty;
    SetProgramDirectoryForTests(empty.path());
    // Set beforehand so that the next check proves that the refusal clears it. Starting from
    // false, a ShowHelp() that left the flag alone would pass as well.
    HelpInUse = true;
    QVERIFY(!ShowHelp(nullptr, MainHelpFile(), 0));
    QVERIFY(!HelpInUse);
    QVERIFY(!HelpViewer::instance());

    SetProgramDirectoryForTests(ProgramDir());
    // The help file is a product of the build and may be absent from it. The refusal above has
    // been tested by then, so the rest is skipped instead of failing.
    if (!QFile::exists(MainHelpFile())) {
        QSKIP("NUPTOVA.HLP is not built");
    }
    QVERIFY(ShowHelp(nullptr, MainHelpFile(), 3300));
    QVERIFY(HelpInUse);
    QVERIFY(HelpViewer::instance());
    QVERIFY(HelpViewer::instance()->isVisible());
    QuitHelp();
    QCoreApplication::processEvents();
    // Quitting may either destroy the viewer or just hide it, and both count as closed. The
    // instance is asked for again each time because a stored pointer could be left dangling.
    QTRY_VERIFY(!HelpViewer::instance() || !HelpViewer::instance()->isVisible());
    HelpInUse = false;
}

// ---- Child windows ------------------------------------------------------------

void TestMainWindow::childCountingGreysTheWindowMenu() {
    ShellWindow w;
    QVERIFY(w.ok());
    QCoreApplication::processEvents();
    QCOMPARE(OpenChildCount, 0);
    QVERIFY(WindowMenuEnabled(*w, false));

    TestPanel* checklist = OpenPanel(*w);
    TestPanel* budget = OpenPanel(*w);
    QCOMPARE(OpenChildCount, 2);
    QVERIFY(WindowMenuEnabled(*w, true));

    checklist->close();
    // The count may fall only after later events have run, so it is polled and not compared at
    // once.
    QTRY_COMPARE(OpenChildCount, 1);
    QVERIFY(WindowMenuEnabled(*w, true));
    budget->close();
    QTRY_COMPARE(OpenChildCount, 0);
    QVERIFY(WindowMenuEnabled(*w, false));

    // Parameters other than 0 and 1 leave the count alone.
    post::SendMessage(w.get(), msg::ChildCount, 7);
    // The count stands at 0 before the message, so a 7 wrongly taken as an opening or as a closing
    // would show here either way.
    QCOMPARE(OpenChildCount, 0);
}

void TestMainWindow::greyedItemsShowTheirText_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("status");
    QTest::newRow("Tile") << int(cmd::Tile) << "Tile all open windows";
    QTest::newRow("Cascade") << int(cmd::Cascade) << "Cascade all open windows";
    QTest::newRow("Arrange Icons") << int(cmd::ArrangeIcons) << "Arrange all the icons";
    QTest::newRow("Close All") << int(cmd::CloseAll) << "Close all open windows";
}

// With no child window the Window menu's items are grey; highlighted, by the
// mouse or the keyboard, each still shows its text and sets its topic.
void TestMainWindow::greyedItemsShowTheirText() {
    QFETCH(int, command);
    QFETCH(QString, status);
    ShellWindow w;
    QVERIFY(w.ok());
    QCoreApplication::processEvents();
    QVERIFY(WindowMenuEnabled(*w, false));
    QAction* item = w->commandAction(command);
    QMenu* menu = ParentMenu(item);
    QVERIFY(menu);

    OpenMenu(menu);
    // In Qt the style decides whether a disabled item may become the active one, so this cannot be
    // taken for granted. The mouse and the keyboard reach the item by different paths, and both
    // are tried.
    QTest::mouseMove(menu, menu->actionGeometry(item).center());
    QCoreApplication::processEvents();
    QCOMPARE(menu->activeAction(), item);
    QCOMPARE(StatusShown(*w), status);
    QCOMPARE(HelpContext, quint32(command + 2300));
    // The highlight shows under the grey item: its middle is painted in a
    // colour the menu's background does not have.
    const QImage shot = menu->grab().toImage();
    const QRect rect = menu->actionGeometry(item);
    // Both pixels are taken two in from the right edge at half height, away from the label, so
    // that letters do not disturb the comparison. This one belongs to the highlighted item; the
    // one below belongs to an item that is not highlighted.
    const QColor background = shot.pixelColor(rect.right() - 2, rect.center().y());
    // The comparison uses the menu's first item, or the second when the first is the one under
    // test, so an item is never compared with itself.
    const QRect other =
        menu->actionGeometry(menu->actions().value(item == menu->actions().first() ? 1 : 0));
    QVERIFY(background != shot.pixelColor(other.right() - 2, other.center().y()));
    CloseMenus();
    QCOMPARE(StatusShown(*w), QString());

    OpenMenu(menu);
    // A menu opened from the bar has nothing highlighted, so the first Down reaches index 0 and an
    // item at index 2 needs three presses. This holds as long as no separator stands above the
    // item: actions() counts separators, but the Down key skips them.
    const auto steps = menu->actions().indexOf(item) + 1;
    for (qsizetype i = 0; i < steps; ++i) {
        QTest::keyClick(menu, Qt::Key_Down);
    }
    QCoreApplication::processEvents();
    QCOMPARE(menu->activeAction(), item);
    QCOMPARE(StatusShown(*w), status);
    // Enter on a grey item does nothing.
    QTest::keyClick(menu, Qt::Key_Return);
    QCoreApplication::processEvents();
    CloseMenus();
    QCOMPARE(OpenChildCount, 0);
}

// "Guests" chosen with Alt+G: the bar lets go of the item while the guest
// dialog runs, as it does for a click.
void TestMainWindow::altKeyItemLetsGoOfTheBar() {
    ShellWindow w;
    QVERIFY(w.ok());
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // The mouse is somewhere in the window, away from the bar.
    QCursor::setPos(w->mapToGlobal(w->rect().center()));
    QCoreApplication::processEvents();
    bool released = false;
    // WithModal() runs the first function, hands the modal dialog that comes up to the second and
    // returns a name for that dialog. The wait is inside the second function because the bar has
    // to let go while the dialog is still running, not after it has closed.
    const QString seen = WithModal(
        [&] { QTest::keyClick(w.get(), Qt::Key_G, Qt::AltModifier); },
        [&](QWidget*) { released = QTest::qWaitFor([&] { return !w->menu()->activeAction(); }); });
    QCOMPARE(seen, QStringLiteral("MainGuest"));
    QVERIFY(released);
}

// Close All asks each child; one that refuses stays open.
void TestMainWindow::closeAllAsksEveryChild() {
    ShellWindow w;
    QVERIFY(w.ok());
    TestPanel* keeps = OpenPanel(*w);
    keeps->mayClose = false;
    // A QPointer turns null when its object is deleted, which is how the test sees that the panel
    // has gone. A plain pointer could not be examined after the close.
    QPointer<TestPanel> goes = OpenPanel(*w);
    QCOMPARE(OpenChildCount, 2);

    QVERIFY(post::SendCommand(w.get(), cmd::CloseAll));
    QCoreApplication::processEvents();
    QTRY_VERIFY(goes.isNull());
    // The exact list is compared, so it shows at once that the refusing child is still there and
    // that the other has left the area.
    QCOMPARE(w->mdiArea()->subWindowList(), QList<QMdiSubWindow*>{keeps});
    QTRY_COMPARE(OpenChildCount, 1);
    keeps->mayClose = true;
}

void TestMainWindow::refusalsWhileAChildIsOpen_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::newRow("backup") << 1043 << "Please close all open windows before backing up."
                            << "Backing up";
    QTest::newRow("restore") << 1044 << "Please close all open windows before restoring."
                             << "Restoring";
    QTest::newRow("re-index") << 1045 << "Please close all open windows before re-indexing."
                              << "Re-indexing";
}

// Runs the command twice, first with no child and then with one. The first run proves that the
// refusal in the second comes from the open child and not from some other condition.
void TestMainWindow::refusalsWhileAChildIsOpen() {
    QFETCH(int, command);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    ShellWindow w;
    QVERIFY(w.ok());
    QCoreApplication::processEvents();

    // With no child window open nothing is refused: backup and restore ask
    // for the path, re-index asks whether to go on.
    if (command == cmd::Reindex) {
        // Answering No ends the command at its question, so no files are rebuilt before the second
        // half of the test.
        MessageBox::setNextAnswer(notify::AnswerNo);
        QVERIFY(post::SendCommand(w.get(), command));
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown().first().caption, QStringLiteral("Reindex Files"));
        // Forgets the question just shown. The check for one box further down would otherwise
        // count two.
        MessageBox::reset();
    } else {
        QCOMPARE(WithModal([&] { post::SendCommand(w.get(), command); }, [](QWidget*) {}),
                 QStringLiteral("PathDialog"));
        QVERIFY(MessageBox::shown().isEmpty());
    }

    TestPanel* panel = OpenPanel(*w);
    MessageBox::setNextAnswer(notify::AnswerOk);
    QVERIFY(post::SendCommand(w.get(), command));
    QCOMPARE(MessageBox::shown().size(), 1);
    const MessageBox::Shown box = MessageBox::shown().first();
    QCOMPARE(box.text, text);
    QCOMPARE(box.caption, caption);
    QCOMPARE(box.icon, notify::Icon::None);
    QCOMPARE(box.buttons, notify::Buttons::Ok);
    // The refusal must leave the child alone: the user is asked to close it, and the command does
    // not do so itself.
    QVERIFY(panel->isVisible());
}

void TestMainWindow::minimising_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("command 1046") << 0;
    QTest::newRow("message 1130") << 1;
    QTest::newRow("F9 key") << 2;
}

// The command, the posted message and the key are three ways to the same result, so they share one
// check at the end.
void TestMainWindow::minimising() {
    QFETCH(int, how);
    ShellWindow w;
    QVERIFY(w.ok());
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QVERIFY(!w->isMinimized());
    switch (how) {
    case 0:
        post::SendCommand(w.get(), cmd::MinimizeMain);
        break;
    case 1:
        post::PostMessage(w.get(), msg::MinimiseMain);
        break;
    default:
        QTest::keyClick(w.get(), Qt::Key_F9);
        break;
    }
    // Minimising goes through the window system and may take effect later, so the state is polled.
    QTRY_VERIFY(w->isMinimized());
}

// A modal dialog minimised (or the main window under it, as a window manager
// that minimises a dialog's whole family does) comes back at once with the
// main window; F9 in the dialog still minimises the main window.
void TestMainWindow::minimisedDialogComesBack_data() {
    QTest::addColumn<int>("how");
    QTest::addColumn<bool>("mainStaysMinimised");
    QTest::newRow("the dialog") << 0 << false;
    QTest::newRow("the main window under it") << 1 << false;
    QTest::newRow("both, main window first") << 2 << false;
    QTest::newRow("F9 in the dialog") << 3 << true;
}

void TestMainWindow::minimisedDialogComesBack() {
    QFETCH(int, how);
    QFETCH(bool, mainStaysMinimised);
    ShellWindow w;
    QVERIFY(w.ok());
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // Checks inside the function given to WithModal() return from that function alone. The results
    // are carried out in these variables and checked again afterwards, so a wait that gave up
    // early leaves dialogBack false.
    bool dialogBack = false;
    bool mainMinimised = false;
    const QString seen =
        WithModal([&] { post::SendCommand(w.get(), cmd::About); },
                  [&](QWidget* dialog) {
                      switch (how) {
                      case 0:
                          dialog->showMinimized();
                          break;
                      case 1:
                          w->showMinimized();
                          break;
                      case 2:
                          w->showMinimized();
                          dialog->showMinimized();
                          break;
                      default:
                          // On its OK button, a shared control.
                          QTest::keyClick(dialog->findChild<QPushButton*>(), Qt::Key_F9);
                          // The dialog is minimised after the main window has gone down, so both
                          // are minimised in this case and nothing may bring the main window back.
                          QTRY_VERIFY(w->isMinimized());
                          dialog->showMinimized();
                          break;
                      }
                      // When the main window has to stay minimised there is no change to wait for,
                      // so pending events are run once and the state is read. dialogBack is then
                      // set just to satisfy the shared check below and says nothing about the
                      // dialog.
                      if (mainStaysMinimised) {
                          QCoreApplication::processEvents();
                          dialogBack = true;
                      } else {
                          QTRY_VERIFY(!dialog->isMinimized());
                          QTRY_VERIFY(!w->isMinimized());
                          dialogBack = dialog->isVisible();
                      }
                      // Read while the dialog is still up, because closing it could itself change
                      // the state of the main window.
                      mainMinimised = w->isMinimized();
                  });
    QCOMPARE(seen, QString("About"));
    QVERIFY(dialogBack);
    QCOMPARE(mainMinimised, mainStaysMinimised);
    if (!mainStaysMinimised) {
        // The window must come back as it was, either maximised or with no state flag set at all.
        QVERIFY(w->isMaximized() || w->windowState() == Qt::WindowNoState);
    }
}

void TestMainWindow::backupPathMessage() {
    ShellWindow w;
    QVERIFY(w.ok());
    QVERIFY(BackupPath.isNull());
    const QString path = QStringLiteral("/media/usb/wedding");
    // The message carries the address of the string as an integer, so the string has to be alive
    // when it is handled. SendMessage() finishes before it returns, and the next line can compare
    // the result at once.
    post::SendMessage(w.get(), msg::SetBackupPath, 0, reinterpret_cast<std::intptr_t>(&path));
    QCOMPARE(BackupPath, path);
    MessageBox::setNextAnswer(notify::AnswerYes);
    w->close();
    // The path lasts as long as the window: it is null before the message and has to be null again
    // after the window is destroyed, so that it does not reach a later one.
    w.reset();
    QVERIFY(BackupPath.isNull());
}

void TestMainWindow::aboutBox() {
    ShellWindow w;
    QVERIFY(w.ok());
    QString caption;
    QStringList texts;
    // Caption and labels are copied while the dialog exists and compared after it has gone. Labels
    // without text, such as one holding a picture, are left out.
    const QString seen = WithModal([&] { post::SendCommand(w.get(), cmd::About); },
                                   [&](QWidget* dialog) {
                                       caption = dialog->windowTitle();
                                       for (QLabel* label : dialog->findChildren<QLabel*>()) {
                                           if (!label->text().isEmpty()) {
                                               texts << label->text();
                                           }
                                       }
                                   });
    QCOMPARE(seen, QString("About"));
    QCOMPARE(caption, QString("About..."));
    QVERIFY2(texts.contains("Orvelle's Wedding Planner"), qPrintable(texts.join('|')));
    QVERIFY2(texts.contains("Version 1.0"), qPrintable(texts.join('|')));
}

// ---- Start-up -----------------------------------------------------------------

void TestMainWindow::sessionShareModes_data() {
    QTest::addColumn<QList<int>>("results"); // of the attempts; 0 opens the real session
    QTest::addColumn<QList<int>>("modes");
    QTest::addColumn<bool>("made");
    // Share modes are tried in the order 2, 1, 0 and the first that succeeds ends the search. The
    // modes column is thus always one entry longer than the failures before success, except in the
    // last row, where all three fail.
    QTest::newRow("mode 2") << QList<int>{0} << QList<int>{2} << true;
    QTest::newRow("mode 1") << QList<int>{118} << QList<int>{2, 1} << true;
    QTest::newRow("mode 0") << QList<int>{118, 3} << QList<int>{2, 1, 0} << true;
    QTest::newRow("none") << QList<int>{118, 3, 12} << QList<int>{2, 1, 0} << false;
}

// Only the third attempt's failure is shown; then no window is made.
void TestMainWindow::sessionShareModes() {
    QFETCH(QList<int>, results);
    QFETCH(QList<int>, modes);
    QFETCH(bool, made);
    // The data is prepared without a window because the opener has to be in place before the
    // constructor runs: it is the constructor that opens the session.
    ShellData data;
    QVERIFY(data.ok());
    QList<int> tried;
    QStringList clients;
    MainWindow::setSessionOpenerForTests([&](const QString& client, int mode) {
        tried << mode;
        clients << client;
        // The attempt has already been appended, so its index is size - 1. With results 118 and 3,
        // the third attempt asks for index 2, which is past the end, and the default 0 lets the
        // real session open in mode 0.
        const int result = results.value(tried.size() - 1, 0);
        return result == 0 ? engine::InitSession(client, mode) : engine::Result(result);
    });
    if (!made) {
        MessageBox::setNextAnswer(notify::AnswerOk);
    }
    auto w = std::make_unique<MainWindow>();
    QCOMPARE(tried, modes);
    QCOMPARE(clients.first(), QString("NUPTOVA"));
    QCOMPARE(w->isMade(), made);
    QCOMPARE(engine::SessionOpen(), made);
    if (made) {
        QVERIFY(MessageBox::shown().isEmpty());
        QVERIFY(w->statusLine());
        QVERIFY(w->speedBar());
    } else {
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown()[0].caption, QString("Paradox Error"));
        // The failures were 118, 3 and 12, and the text has to be that of 12. This shows that the
        // box reports the last attempt and not the first.
        QCOMPARE(MessageBox::shown()[0].text, EngineErrorText(12));
        // A window that was not made has no MDI area, so isMade() has to be asked before any of
        // its parts are used.
        QVERIFY(!w->mdiArea());
    }
    w.reset();
    QVERIFY(!engine::SessionOpen());
}

// Start-up has two stages: the constructor opens the tables and leaves the window busy, and the
// title screen comes with events delivered later. The first checks must therefore run before any
// events are processed.
void TestMainWindow::setupIsBusyUntilTheTitleScreen() {
    ShellWindow w;
    QVERIFY(w.ok());
    QVERIFY(StartupBusy);
    QCOMPARE(w->cursor().shape(), Qt::WaitCursor);
    QVERIFY(WeddingRecord.isOpen());
    QVERIFY(ChecksRecord.isOpen());
    QVERIFY(!w->client()->findChild<TitleScreen*>());

    QCoreApplication::processEvents();
    QVERIFY(!StartupBusy);
    QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(w->client()->findChild<TitleScreen*>());
    QVERIFY(WindowMenuEnabled(*w, false));
    QVERIFY(MessageBox::shown().isEmpty());
}

// A first run creates the wedding record and opens "Your Wedding" once the
// title screen is up and the busy state is over.
void TestMainWindow::firstRunOpensYourWeddingOverTheTitle() {
    // The second argument leaves the wedding table out of the prepared data, which is what makes
    // this a first run. The check below confirms it.
    ShellData data(true, false);
    QVERIFY(data.ok());
    QVERIFY(!QFile::exists(data.file("WeddInit.DB")));
    auto w = MakeMainWindow();
    QVERIFY(w->isMade());
    QVERIFY(QFile::exists(data.file("WeddInit.DB")));

    bool titleShown = false;
    bool busy = true;
    QString caption;
    // Nothing has to be done to open the dialog, so the first function is empty: the dialog comes
    // up by itself once the waiting start-up events run.
    const QString seen = WithModal([] {},
                                   [&](QWidget* dialog) {
                                       titleShown =
                                           w->client()->findChild<TitleScreen*>() != nullptr;
                                       busy = StartupBusy;
                                       caption = dialog->windowTitle();
                                   });
    QCOMPARE(seen, QString("YourWedding"));
    QCOMPARE(caption, QString("Your Wedding"));
    QVERIFY(titleShown);
    QVERIFY(!busy);

    std::int32_t count = 0;
    QCOMPARE(engine::CountRecords(WeddingRecord.table(), count), engine::Ok);
    // Exactly one record is expected. None would mean that the table was created empty, and two
    // that start-up had added a record more than once.
    QCOMPARE(count, 1);
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestMainWindow::missingChecksShownOnce() {
    ShellData data(false, true);
    QVERIFY(data.ok());
    MessageBox::setNextAnswer(notify::AnswerOk);
    auto w = MakeMainWindow();
    QVERIFY(w->isMade());
    QTRY_COMPARE(MessageBox::shown().size(), 1);
    // Waits until all posted events have been delivered and then counts again. A second box still
    // on its way would be missed by the check above, which stops at the first.
    QVERIFY(PostedEventsDelivered());
    QCOMPARE(MessageBox::shown().size(), 1);
    const MessageBox::Shown box = MessageBox::shown().first();
    QCOMPARE(box.text,
             QString("Checklist database doesn't exist.  \r\nPlease re-install the software"));
    QCOMPARE(box.caption, QString("Error..."));
    QCOMPARE(box.icon, notify::Icon::Stop);
    QVERIFY(!ChecksRecord.isOpen());
    QVERIFY(WeddingRecord.isOpen());
    // The program runs on: commands still work.
    QVERIFY(post::SendCommand(w.get(), cmd::Tile));
    QCOMPARE(MessageBox::shown().size(), 1);
}

// ---- Shutdown -----------------------------------------------------------------

void TestMainWindow::closing_data() {
    QTest::addColumn<bool>("childRefuses");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("boxes");
    QTest::newRow("Yes") << false << int(notify::AnswerYes) << true << 1;
    QTest::newRow("No") << false << int(notify::AnswerNo) << false << 1;
    // The answer Yes is queued but no box is expected: the children are asked before the question
    // is put, and one refusal ends the attempt.
    QTest::newRow("a child refuses") << true << int(notify::AnswerYes) << false << 0;
}

void TestMainWindow::closing() {
    QFETCH(bool, childRefuses);
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(int, boxes);
    ShellWindow w;
    QVERIFY(w.ok());
    TestPanel* panel = OpenPanel(*w);
    panel->mayClose = !childRefuses;
    QSignalSpy closed(w.get(), &MainWindow::closed);

    MessageBox::setNextAnswer(answer);
    QVERIFY(post::SendCommand(w.get(), cmd::Exit));
    QCOMPARE(closed.size(), closes ? 1 : 0);
    QCOMPARE(w->isVisible(), !closes);
    QCOMPARE(MessageBox::shown().size(), boxes);
    if (boxes > 0) {
        const MessageBox::Shown box = MessageBox::shown().first();
        QCOMPARE(box.text, QString("Exit program?"));
        QCOMPARE(box.caption, QString("Wedding Planner"));
        QCOMPARE(box.icon, notify::Icon::Question);
        QCOMPARE(box.buttons, notify::Buttons::YesNo);
    }
    // Holds even when the window has closed. Closing hides the window, while the session ends
    // later, when the window is destroyed.
    QVERIFY(engine::SessionOpen());
    panel->mayClose = true;
}

void TestMainWindow::shutdownOrder_data() {
    QTest::addColumn<bool>("helpUsed");
    QTest::addColumn<bool>("helpRefused");
    QTest::addColumn<QStringList>("order");
    // These strings must match what state() builds in the test, letter for letter. The child still
    // sees everything open, and the viewer's quit comes after both the tables and the session have
    // gone.
    const QString child = QStringLiteral("child window (session open, tables open)");
    const QString quit = QStringLiteral("help quit (session ended, tables closed)");
    QTest::newRow("help used") << true << false
                               << QStringList{child, quit, "speed bar", "status line"};
    QTest::newRow("help never used")
        << false << false << QStringList{child, "speed bar", "status line"};
    QTest::newRow("help refused") << true << true << QStringList{child, "speed bar", "status line"};
}

// The child windows go first, then the tables and the session; the help
// viewer is told to quit only after a successful call; the speed bar closes
// before the status line.
void TestMainWindow::shutdownOrder() {
    QFETCH(bool, helpUsed);
    QFETCH(bool, helpRefused);
    QFETCH(QStringList, order);
    ShellData data;
    QVERIFY(data.ok());
    HelpRecorder help(!helpRefused);
    auto w = MakeMainWindow();
    QVERIFY(w->isMade());
    QCoreApplication::processEvents();
    if (helpUsed) {
        post::SendCommand(w.get(), cmd::HelpContents);
    }

    QStringList seen;
    // Looks at the engine at the moment it is called, so each entry records what was still open at
    // that step. If just one of the two tables is open it says "half", which matches no expected
    // string.
    auto state = [] {
        return QStringLiteral("(session %1, tables %2)")
            .arg(engine::SessionOpen() ? "open" : "ended",
                 WeddingRecord.isOpen() && ChecksRecord.isOpen()       ? "open"
                 : (!WeddingRecord.isOpen() && !ChecksRecord.isOpen()) ? "closed"
                                                                       : "half");
    };
    TestPanel* panel = OpenPanel(*w);
    // destroyed() is sent from the destructor of the object, so the list shows the order in which
    // the parts are really deleted and not the order in which they were closed.
    connect(panel, &QObject::destroyed, [&] { seen << "child window " + state(); });
    connect(w->speedBar(), &QObject::destroyed, [&] { seen << "speed bar"; });
    connect(w->statusLine(), &QObject::destroyed, [&] { seen << "status line"; });
    // Installed after the help command has been sent. A refused request sends a quit of its own at
    // once, and that one must not be in the list; what is recorded here is a quit sent during
    // shutdown.
    help.onCall = [&](const HelpCall& call) {
        if (call.command == Command::Quit) {
            seen << "help quit " + state();
        }
    };

    MessageBox::setNextAnswer(notify::AnswerYes);
    QSignalSpy closed(w.get(), &MainWindow::closed);
    w->close();
    QCOMPARE(closed.size(), 1);
    // The window is destroyed here and not at the end of the scope, because seen was declared
    // after it and would be gone first, while the functions connected above still write to it.
    w.reset();
    QCOMPARE(seen, order);
    QVERIFY(!engine::SessionOpen());
    QVERIFY(!WeddingRecord.isOpen());
    QVERIFY(!ChecksRecord.isOpen());
    // The table number does not matter: with the engine shut down the call has to fail for that
    // reason before any table is looked up.
    QCOMPARE(engine::CloseTable(1), engine::EngineNotInitialized);
}

// A snapshot restored from the Utilities menu brings back its wedding date,
// and the status line's countdown says so at once.
void TestMainWindow::countdownFollowsARestoredSnapshot() {
    ShellWindow w;
    QVERIFY(w.ok());
    QTRY_VERIFY(!StartupBusy);
    // The snapshot holds a wedding without a date; then the date is set.
    QVERIFY(snapshots::Take(QDir::currentPath(), QDateTime(QDate(2027, 1, 4), QTime(9, 0))).ok);
    engine::Date date = 0;
    // Counted from today and not a fixed date, so that "30 days to go" is right whenever the test
    // runs.
    const QDate wedding = Today().addDays(30);
    QCOMPARE(engine::EncodeDate(wedding.month(), wedding.day(), wedding.year(), date), engine::Ok);
    QCOMPARE(engine::PutDate(WeddingRecord.record(), wedd::Date, date), engine::Ok);
    QCOMPARE(engine::UpdateRecord(WeddingRecord.record()), engine::Ok);
    // The date was written straight into the table, past the window, so the countdown has to be
    // told. After the restore below it is not called, because the command has to do that itself.
    w->updateCountdown();
    QCOMPARE(w->statusLine()->countdownText(), QStringLiteral("30 days to go"));

    // Answers are used in the order they are queued. The check that none is pending afterwards
    // proves that both boxes came up.
    MessageBox::setNextAnswer(notify::AnswerYes); // "Restore the snapshot of ...?"
    MessageBox::setNextAnswer(notify::AnswerOk);  // "Restore successful."
    bool chosen = false;
    WithModal([&] { w->runCommand(cmd::RestoreSnapshot); },
              [&chosen](QWidget* modal) {
                  auto* dialog = qobject_cast<SnapshotDialog*>(modal);
                  QVERIFY(dialog);
                  QCOMPARE(dialog->list()->topLevelItemCount(), 1);
                  dialog->list()->setCurrentItem(dialog->list()->topLevelItem(0));
                  // Set after the checks above it, which return from this function alone when they
                  // fail. The outer check of chosen then stops the test.
                  chosen = true;
                  dialog->accept();
              });
    QVERIFY(chosen);
    QCOMPARE(MessageBox::pendingAnswers(), 0);
    QCOMPARE(MessageBox::shown().last().text, QStringLiteral("Restore successful."));
    QDate restored;
    // The read succeeds and the date is still invalid: the restored record exists but holds no
    // wedding date, so the countdown has to be empty.
    QVERIFY(ReadWeddingDay(restored));
    QVERIFY(!restored.isValid());
    QCOMPARE(w->statusLine()->countdownText(), QString());
    MessageBox::reset();
}

// Supplies main() with a QApplication, which the widgets need. The include after it brings in the
// generated meta-object code, required because the Q_OBJECT class is defined in a source file and
// not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
