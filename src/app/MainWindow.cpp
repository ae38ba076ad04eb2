// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindow.h"

#include "app/AboutDialog.h"
#include "app/SpeedBar.h"
#include "app/StatusLine.h"
#include "app/StatusTexts.h"
#include "app/TitleScreen.h"
#include "app/WeddingFolders.h"
#include "app/WhatsDueDialog.h"
#include "budget/Budget.h"
#include "cards/EscortCardDialog.h"
#include "cards/Invitations.h"
#include "cards/LabelSheetDialog.h"
#include "cards/PlaceCards.h"
#include "checklists/Checklists.h"
#include "guests/Guests.h"
#include "help/ShowHelp.h"
#include "maintenance/Maintenance.h"
#include "maintenance/SnapshotDialog.h"
#include "print/PrintSettings.h"
#include "seating/ChartExport.h"
#include "seating/FindSeatList.h"
#include "seating/Seating.h"
#include "seating/SeatingChart.h"
#include "seating/TableCards.h"
#include "services/PaymentsCsv.h"
#include "services/Services.h"
#include "store/Catalogue.h"
#include "store/Errors.h"
#include "store/Notify.h"
#include "store/TestHooks.h"
#include "text/FieldText.h"
#include "toolkit/Artwork.h"
#include "toolkit/Commands.h"
#include "toolkit/HelpContexts.h"
#include "toolkit/Messages.h"
#include "toolkit/PanelFrame.h"
#include "toolkit/SharedControls.h"
#include "toolkit/Shell.h"
#include "toolkit/TemplateDialog.h"
#include "wedding/YourWeddingDialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QResizeEvent>
#include <QScreen>
#include <QStyleOption>
#include <QTimer>

using namespace engine;

namespace {
// Both are empty unless a test sets them; the constructor then uses InitSession and
// chooseWeddingFolder() the ordinary folder dialog.
MainWindow::SessionOpener g_sessionOpener;
MainWindow::FolderChooser g_folderChooser;

// The commands of the Window menu that need a child window.
constexpr int kWindowCommands[] = {cmd::Tile, cmd::Cascade, cmd::ArrangeIcons, cmd::CloseAll};

// A named function and not a lambda, because teardown() compares its address with the registered
// sink to see whether the sink is still this one.
void SetHelpContext(quint32 context) {
    HelpContext = context;
}

// The menus' style: the items after a separator of the bar sit at its
// right end, while the bar stays one row of items for the keyboard; grey
// items can be highlighted too, so that they show their status text.
class RightJustifyStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_DrawMenuBarSeparator ||
            hint == QStyle::SH_Menu_AllowActiveAndDisabled) {
            return 1;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    // A grey item that is highlighted shows the highlight too (the base
    // style draws it only under items that can be chosen).
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_MenuItem && (option->state & State_Selected) &&
            !(option->state & State_Enabled)) {
            // The active group is named outright, so that the colour does not follow the grey
            // item's own state. The fill comes before the base style draws, which puts the text on
            // top of it; an alpha of 70 out of 255 covers a little over a quarter.
            QColor highlight = option->palette.color(QPalette::Active, QPalette::Highlight);
            highlight.setAlpha(70);
            painter->fillRect(option->rect, highlight);
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// Keeps a dialog from taking the main window down with it. Some window
// managers (openbox) offer to minimise any window and then minimise its
// whole family: minimising a modal dialog would leave no window on the
// screen and none to click. A dialog or message box that is minimised,
// and the main window minimised while one is open, come back at once,
// unless the main window was minimised on purpose (F9).
class MinimiseGuard : public QObject {
  public:
    // The filter sits on the application, so it sees dialogs made later as well as the main
    // window. As a child of the main window the guard goes when that goes.
    explicit MinimiseGuard(MainWindow* main) : QObject(main), m_main(main) {
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The guard only watches: each path returns false, so the window still gets its event.
        if (event->type() != QEvent::WindowStateChange || !watched->isWidgetType()) {
            return false;
        }
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || !(window->windowState() & Qt::WindowMinimized) ||
            m_main->isMinimisedOnPurpose()) {
            return false;
        }
        const bool dialog = qobject_cast<QDialog*>(window) != nullptr;
        // A dialog always counts, the main window only while a modal widget is open. Other
        // top-level windows may be minimised freely.
        if (!dialog && !(window == m_main && QApplication::activeModalWidget())) {
            return false;
        }
        // Read now, because the event no longer exists when the queued call runs.
        const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
        // After the window system has finished with the change.
        QMetaObject::invokeMethod(
            this,
            [main = QPointer<MainWindow>(m_main), window = QPointer<QWidget>(window), before,
             dialog] {
                // When the main window itself was minimised it gets back the state it had before,
                // so a maximised window is maximised again. When a dialog was, the main window
                // keeps its present flags and loses only the minimised one. The QPointers cover
                // windows deleted before this runs.
                if (main && main->isMinimized() && !main->isMinimisedOnPurpose()) {
                    main->setWindowState((dialog ? main->windowState() : before) &
                                         ~Qt::WindowMinimized);
                    main->show();
                }
                if (window && window->isMinimized()) {
                    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
                    window->show();
                }
                // Done last, since showing the main window can put it above the modal dialog, the
                // only window that takes input now.
                if (QWidget* top = QApplication::activeModalWidget()) {
                    top->raise();
                    top->activateWindow();
                }
            },
            Qt::QueuedConnection);
        return false;
    }

  private:
    MainWindow* m_main;
};

// One for the program, kept until the application object goes.
QStyle* RightJustifyingStyle() {
    // A widget does not own the style it is given, so the menus can share this one. The QPointer
    // turns null when the application object deletes the style, and a later application object
    // then gets a new one.
    static QPointer<QStyle> style;
    if (!style) {
        style = new RightJustifyStyle;
        style->setParent(qApp);
    }
    return style;
}
} // namespace

// The reset registered here empties the opener again, after which a new window goes back to
// InitSession.
void MainWindow::setSessionOpenerForTests(SessionOpener opener) {
    RegisterTestHookReset(&g_sessionOpener, [] { g_sessionOpener = nullptr; });
    g_sessionOpener = std::move(opener);
}

void MainWindow::setFolderChooserForTests(FolderChooser chooser) {
    RegisterTestHookReset(&g_folderChooser, [] { g_folderChooser = nullptr; });
    g_folderChooser = std::move(chooser);
}

// When no session can be opened the window is left with its menu but without client area, strips
// or child area, and m_made stays false. setup() and teardown() then return at once, closeEvent()
// accepts without a question, and the other methods test m_status and m_mdi where they can be
// reached in that state.
MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("NUPTOVA"));
    setWindowTitle(QStringLiteral("Orvelle's Wedding Planner"));
    setWindowIcon(AppIcon(QStringLiteral("AAMainIcon")));
    buildMenu();

    // The engine session: share mode 2, else 1, else 0. Only the last
    // attempt's failure is reported.
    const SessionOpener open = g_sessionOpener ? g_sessionOpener : SessionOpener(&InitSession);
    const QString client = QStringLiteral("NUPTOVA");
    // The second attempt is made only when the first fails. If mode 2 fails and mode 1 answers Ok,
    // the whole block is skipped and nothing is reported.
    if (open(client, 2) != Ok && open(client, 1) != Ok) {
        const Result last = open(client, 0);
        if (last != Ok) {
            EngineFailed(last);
            return;
        }
    }
    // Tells teardown() that there is a session to flush and end.
    m_session = true;

    new MinimiseGuard(this);
    // The client area has no layout object: its resize events come to eventFilter(), which has
    // layoutStrips() place the two strips and the child area by hand.
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("MainClient"));
    m_client->installEventFilter(this);
    setCentralWidget(m_client);
    m_mdi = new QMdiArea(m_client);
    m_mdi->setObjectName(QStringLiteral("MDIClient"));
    // Made before the speed bar, which is handed the status line.
    m_status = new StatusLine(m_client);
    m_speed = new SpeedBar(m_status, m_client);
    buildSpeedBar();

    ResetShellState();
    EngineErrorFlag = false;
    MarkPrintSettingsFirstUse();
    SetMainFrame(this);
    SharedControls::install();
    SharedControls::setMainWindow(this);
    TemplateDialog::setHelpContextSink(&SetHelpContext);

    // The accelerators: F1 context help, F9 minimise; Alt-F4 as the menu
    // item says (the window manager usually takes it first).
    const struct {
        QKeySequence keys;
        int command;
    } accels[] = {{QKeySequence(Qt::Key_F1), cmd::ContextHelp},
                  {QKeySequence(Qt::Key_F9), cmd::MinimizeMain},
                  {QKeySequence(Qt::ALT | Qt::Key_F4), cmd::Exit}};
    // Adding the action to the window is what makes its keys work; the key names in the menu texts
    // are only shown. All three end in runCommand(), like the menu items and speed buttons.
    for (const auto& accel : accels) {
        auto* action = new QAction(this);
        action->setShortcut(accel.keys);
        action->setShortcutContext(Qt::WindowShortcut);
        // Copied by value, since the array ends with the constructor while the action lives on.
        const int command = accel.command;
        connect(action, &QAction::triggered, this, [this, command] { runCommand(command); });
        addAction(action);
    }
    // Set last, when everything that teardown() takes apart exists.
    m_made = true;
}

MainWindow::~MainWindow() {
    teardown();
}

void MainWindow::teardown() {
    // Makes a second call harmless, such as the destructor's after an earlier teardown, and skips
    // a window whose session never opened.
    if (!m_made) {
        return;
    }
    // Cleared first, so that a close event arriving from here on is accepted without asking again.
    m_made = false;
    // The child windows have agreed to close; their screen windows go first.
    SetMainFrame(nullptr);
    // The main window and the help sink are withdrawn only while they are still this window's, so
    // that the registration of another main window made since is not undone.
    if (SharedControls::mainWindow() == this) {
        SharedControls::setMainWindow(nullptr);
    }
    if (TemplateDialog::helpContextSink() == &SetHelpContext) {
        TemplateDialog::setHelpContextSink(nullptr);
    }
    // The list is a copy, so deleting the children, which takes them out of the area, does not
    // disturb the loop.
    const QList<QMdiSubWindow*> children = m_mdi->subWindowList();
    qDeleteAll(children);
    // ShowTitleScreen() is given only the client area, so the screen is looked up there by type;
    // finding none is fine.
    if (auto* title = m_client->findChild<TitleScreen*>()) {
        delete title;
    }

    // The tables are closed while the session is still open, and the session is flushed before it
    // ends. The child windows went before both, so none is left to use a table.
    CloseLongLivedTables(); // Checks, then WeddInit
    if (m_session) {
        FlushSession();
        EndSession();
        m_session = false;
    }
    if (HelpInUse) {
        QuitHelp();
    }
    // The speed bar goes before the status line it was given. Both pointers are cleared because
    // the menu and countdown code tests them and can still be called until the window itself is
    // gone.
    delete m_speed;
    m_speed = nullptr;
    delete m_status;
    m_status = nullptr;
    BackupPath = QString();
}

// ---- Menu -------------------------------------------------------------------

QAction* MainWindow::addCommand(QWidget* menuOrBar, int command, const QString& text) {
    auto* action = new QAction(text, menuOrBar);
    // menuSelected() reads the number back from here to find the item's help topic and status
    // text.
    action->setData(command);
    // An item of the bar itself runs its command once the bar has finished
    // with the click or the Alt key that chose it, so that the bar lets go
    // of the item while the command's dialog runs.
    connect(
        action, &QAction::triggered, this, [this, command] { runCommand(command); },
        menuOrBar == m_bar ? Qt::QueuedConnection : Qt::AutoConnection);
    menuOrBar->addAction(action);
    // countChild() finds the items to grey through this map. It keeps one action for each command,
    // so a second item with the same number would take the first one's place and the first would
    // no longer be greyed.
    m_commands.insert(command, action);
    return action;
}

void MainWindow::trackMenu(QMenu* menu) {
    // This list decides which popups checkMenu(), closeMenus() and eventFilter() treat as the
    // window's own; a menu that is not tracked shows no status text and has no F1.
    m_menus.append(menu);
    menu->setStyle(RightJustifyingStyle());
    menu->installEventFilter(this);
    connect(menu, &QMenu::hovered, this, &MainWindow::menuSelected);
    // Showing and hiding only schedule a check: both signals come before the popup has actually
    // appeared or gone, so its state cannot be read yet.
    connect(menu, &QMenu::aboutToShow, this, &MainWindow::scheduleMenuCheck);
    connect(menu, &QMenu::aboutToHide, this, [this, menu] {
        // The whole menu closes with its top-level popup (a move to the
        // next popup of the bar selects that one again).
        if (m_barItems.contains(menu->menuAction())) {
            // Print and Recent weddings are not among the bar's items, so closing one of them back
            // to the File menu does not clear the status text; the check below finds what is
            // highlighted then.
            menuClosed();
        }
        scheduleMenuCheck();
    });
}

void MainWindow::buildMenu() {
    m_bar = new QMenuBar(this);
    m_bar->setObjectName(QStringLiteral("MainMenu"));
    // The bar must be a widget inside the window, since its style, focus, active item and mouse
    // events are all used here; a bar drawn by the desktop would give none of them.
    m_bar->setNativeMenuBar(false);
    m_bar->setStyle(RightJustifyingStyle());
    setMenuBar(m_bar);

    // Popups and plain items alike are appended to m_barItems in the order of the bar.
    // fillPopupSlots() counts on these positions, so an item put in between moves the slots of all
    // popups after it.
    auto popup = [this](const QString& title) {
        auto* menu = new QMenu(title, m_bar);
        m_bar->addMenu(menu);
        m_barItems.append(menu->menuAction());
        trackMenu(menu);
        return menu;
    };
    auto item = [this](int command, const QString& text) {
        m_barItems.append(addCommand(m_bar, command, text));
    };

    QMenu* file = popup(QStringLiteral("&File"));
    addCommand(file, cmd::YourWedding, QStringLiteral("&Your Wedding"));
    addCommand(file, cmd::OpenWeddingFolder, QStringLiteral("&Open wedding folder..."));
    m_recentMenu = new QMenu(QStringLiteral("&Recent weddings"), file);
    m_recentMenu->setObjectName(QStringLiteral("RecentWeddings"));
    file->addMenu(m_recentMenu);
    trackMenu(m_recentMenu);
    // The items are made once, hidden and without text, each with its fixed command.
    // updateRecentWeddings() fills them in, and the item at position i runs FirstRecentWedding +
    // i.
    for (int command = cmd::FirstRecentWedding; command <= cmd::LastRecentWedding; ++command) {
        addCommand(m_recentMenu, command, QString())->setVisible(false);
    }
    // Tied to the File menu and not to the submenu itself, because the update also greys the
    // submenu's own entry, which must be right when File appears.
    connect(file, &QMenu::aboutToShow, this, &MainWindow::updateRecentWeddings);
    file->addSeparator();
    m_printMenu = new QMenu(QStringLiteral("&Print"), file);
    file->addMenu(m_printMenu);
    trackMenu(m_printMenu);
    addCommand(m_printMenu, cmd::PrintGuestList, QStringLiteral("&Guest List"));
    addCommand(m_printMenu, cmd::PrintPlaceCards, QStringLiteral("&Place cards"));
    addCommand(m_printMenu, cmd::PrintLabels, QStringLiteral("&Labels / Envelopes"));
    addCommand(m_printMenu, cmd::PrintServicesList, QStringLiteral("&Services List"));
    addCommand(m_printMenu, cmd::PrintSeating, QStringLiteral("Sea&ting"));
    addCommand(m_printMenu, cmd::PrintAddressLabels,
               QStringLiteral("&Address labels on a sheet..."));
    addCommand(m_printMenu, cmd::PrintPaymentsList, QStringLiteral("Pa&yments list"));
    addCommand(m_printMenu, cmd::PrintSeatingChart, QStringLiteral("Seating &chart..."));
    addCommand(m_printMenu, cmd::PrintSeatList, QStringLiteral("&Find your seat list..."));
    addCommand(m_printMenu, cmd::PrintEscortCards, QStringLiteral("&Escort cards..."));
    addCommand(m_printMenu, cmd::PrintTableCards, QStringLiteral("Ta&ble cards..."));
    addCommand(m_printMenu, cmd::ExportSeatingChart, QStringLiteral("E&xport seating chart..."));
    addCommand(m_printMenu, cmd::PrintCatererReport, QStringLiteral("Caterer's &report..."));
    addCommand(file, cmd::PrinterSetup, QStringLiteral("Printer &Setup"));
    file->addSeparator();
    // The part after the tab is only shown at the right; the key itself is an accelerator made in
    // the constructor.
    addCommand(file, cmd::Exit, QStringLiteral("E&xit\tAlt-F4"));

    item(cmd::Guests, QStringLiteral("&Guests"));

    QMenu* budget = popup(QStringLiteral("&Budget"));
    addCommand(budget, cmd::Services, QStringLiteral("&Services"));
    budget->addSeparator();
    addCommand(budget, cmd::Worksheet, QStringLiteral("&Worksheet"));

    item(cmd::Seating, QStringLiteral("&Seating"));

    m_checklistsMenu = popup(QStringLiteral("&Checklists"));
    const struct {
        int number;
        const char* text;
        bool separatorBefore;
    } lists[] = {{1, "Bride (10-24 Months)", false},
                 {2, "Bride (4-6 Months)", false},
                 {3, "Bride (2-4 Months)", false},
                 {4, "Bride (1-2 Months)", false},
                 {5, "Bride (2 Weeks)", false},
                 {6, "Bride (1 Week)", false},
                 {7, "&Groom", true},
                 {8, "Groom's &Parents", false},
                 {9, "&Best Man", false},
                 {10, "Reception &Location", true},
                 {11, "Reception &Food and Drink", false},
                 {12, "Reception &Miscellaneous", false},
                 {13, "Reception &Rentals and Locations", false},
                 {14, "Flowers Rehearsal &Dinner", true},
                 {15, "Flowers &Ceremony", false},
                 {16, "Flowers R&eception", false}};
    // The command is made from the list's number, and runCommand() turns it back with
    // ChecklistNumber(). Separators and reordering therefore change nothing about which list
    // opens.
    for (const auto& list : lists) {
        if (list.separatorBefore) {
            m_checklistsMenu->addSeparator();
        }
        addCommand(m_checklistsMenu, cmd::ChecklistCommand(list.number),
                   QString::fromUtf8(list.text));
    }
    m_checklistsMenu->addSeparator();
    addCommand(m_checklistsMenu, cmd::WhatsDue, QStringLiteral("&What's due"));

    QMenu* window = popup(QStringLiteral("&Window"));
    // These four start out enabled; the refresh that setup() posts greys them while no child
    // window is open.
    addCommand(window, cmd::Tile, QStringLiteral("&Tile"));
    addCommand(window, cmd::Cascade, QStringLiteral("&Cascade"));
    addCommand(window, cmd::ArrangeIcons, QStringLiteral("Arrange &Icons"));
    addCommand(window, cmd::CloseAll, QStringLiteral("Close &All"));
    window->addSeparator();
    addCommand(window, cmd::BudgetChart, QStringLiteral("&Budget chart"));

    QMenu* utilities = popup(QStringLiteral("&Utilities"));
    addCommand(utilities, cmd::Backup, QStringLiteral("&Backup data files"));
    addCommand(utilities, cmd::Restore, QStringLiteral("&Restore data files"));
    addCommand(utilities, cmd::Reindex, QStringLiteral("Re-&Index data files"));
    addCommand(utilities, cmd::RestoreSnapshot, QStringLiteral("Restore a &snapshot..."));
    utilities->addSeparator();
    addCommand(utilities, cmd::ExportGuests, QStringLiteral("&Export guests..."));
    addCommand(utilities, cmd::ImportGuests, QStringLiteral("I&mport guests..."));
    addCommand(utilities, cmd::MenuChoices, QStringLiteral("Menu c&hoices..."));
    addCommand(utilities, cmd::ExportPayments, QStringLiteral("Export pa&yments..."));

    // From Tips on, the items sit at the right end of the bar (the
    // separator is no item of its own: keys and slots skip it).
    m_bar->addSeparator();
    item(cmd::Tips, QStringLiteral("&Tips"));
    item(cmd::Etiquette, QStringLiteral("&Etiquette"));
    QMenu* help = popup(QStringLiteral("&Help"));
    // The F1 shown here is the context help key, which opens the same file at HelpContext; it
    // matches this item when that is 0.
    addCommand(help, cmd::HelpContents, QStringLiteral("&Contents\tF1"));
    addCommand(help, cmd::HelpOnHelp, QStringLiteral("Help on Help"));
    help->addSeparator();
    addCommand(help, cmd::About, QStringLiteral("&About"));

    m_bar->installEventFilter(this);
    connect(m_bar, &QMenuBar::hovered, this, &MainWindow::scheduleMenuCheck);
}

void MainWindow::updateRecentWeddings() {
    // Kept for runCommand(), which finds the chosen folder by its position in this list. The items
    // and the list must therefore change together.
    m_recentFolders = weddings::Recent();
    const QString current = QDir::currentPath();
    const QList<QAction*> items = m_recentMenu->actions();
    for (int i = 0; i < items.size(); ++i) {
        QAction* item = items[i];
        // With three folders the first three items are shown, numbered 1 to 3, and the rest are
        // hidden again, as they may have been in use at an earlier opening.
        if (i >= m_recentFolders.size()) {
            item->setVisible(false);
            continue;
        }
        const QString& folder = m_recentFolders[i];
        const weddings::Wedding wedding = weddings::Look(folder);
        item->setText(weddings::MenuText(i + 1, folder, wedding));
        item->setToolTip(QDir::toNativeSeparators(folder));
        // The wedding that is open is ticked.
        item->setCheckable(folder == current);
        item->setChecked(folder == current);
        // The folder is looked at anew each time, so one that has become unusable since stays
        // listed but cannot be chosen.
        item->setEnabled(wedding.state == weddings::Wedding::State::Usable);
        item->setVisible(true);
    }
    m_recentMenu->setEnabled(!m_recentFolders.isEmpty());
}

void MainWindow::chooseWeddingFolder() {
    // The dialog starts beside the wedding that is open.
    QDir start = QDir::current();
    // With the wedding in /data/ours open, the dialog starts in /data, where its neighbours are
    // listed.
    start.cdUp();
    const QString folder = g_folderChooser
                               ? g_folderChooser(this, start.path())
                               : QFileDialog::getExistingDirectory(
                                     this, QStringLiteral("Open wedding folder"), start.path());
    // An empty answer means that the dialog was cancelled. Otherwise the window only passes the
    // wish on by signal and goes on with the wedding it has.
    if (!folder.isEmpty()) {
        emit openFolderRequested(folder);
    }
}

QMenu* MainWindow::popupSlot(int slot) const {
    return slot >= 0 && slot < PopupSlotCount ? m_slots[std::size_t(slot)] : nullptr;
}

void MainWindow::fillPopupSlots() {
    // Slots 0 to 11: the popups at those positions of the bar; then slot 1
    // the Print popup, slots 7, 10 and 11 the popups at positions 4, 5 and 0
    // of the Checklists menu (which has none); slot 12 would be the window's
    // system menu, which belongs to the window manager here.
    for (int slot = 0; slot < 12; ++slot) {
        // The bar has ten items, from File at 0 to Help at 9, so value() answers null for slots 10
        // and 11. Plain commands of the bar, such as Seating at 3, have no popup and leave their
        // slot null too.
        QAction* item = m_barItems.value(slot);
        m_slots[std::size_t(slot)] = item ? item->menu() : nullptr;
    }
    // Must follow the loop, which has just put the null of Guests, the item at position 1, into
    // this slot.
    m_slots[1] = m_printMenu;
    const QList<QAction*> lists = m_checklistsMenu->actions();
    const int positions[][2] = {{7, 4}, {10, 5}, {11, 0}};
    for (const auto& p : positions) {
        QAction* at = lists.value(p[1]);
        m_slots[std::size_t(p[0])] = at ? at->menu() : nullptr;
    }
    m_slots[12] = nullptr;
    m_slotsFilled = true;
}

QString MainWindow::popupText(const QMenu* popup) const {
    // The slot number picks the text: File is in slot 0 and gets PopupTextBase, Print is in slot 1
    // and gets the text after it. A popup that is in no slot, such as Recent weddings, gets an
    // empty one.
    for (int slot = 0; slot < PopupSlotCount; ++slot) {
        if (popup && m_slots[std::size_t(slot)] == popup) {
            return StatusText(PopupTextBase + slot);
        }
    }
    return QString();
}

void MainWindow::menuSelected(QAction* item) {
    if (!item) {
        return;
    }
    // Filled on the first selection, when the menus are complete, and kept from then on.
    if (!m_slotsFilled) {
        fillPopupSlots();
    }
    // Arms menuClosed(), which does nothing until an item has been selected.
    m_menuActive = true;
    QString text;
    if (QMenu* popup = item->menu()) {
        // A popup has no topic of its own: F1 on it opens the contents.
        HelpContext = 0;
        text = popupText(popup);
    } else {
        // One number serves both purposes: it is the topic that F1 opens and the key of the status
        // text.
        HelpContext = helpctx::ForCommand(item->data().toInt());
        text = StatusText(int(HelpContext));
    }
    if (m_status) {
        m_status->SetStatusText(text);
    }
}

void MainWindow::menuClosed() {
    // Checks end here whenever no menu is open. Without this test each of them would wipe the
    // status text and the HelpContext that a dialog has set through SetHelpContext().
    if (!m_menuActive) {
        return;
    }
    m_menuActive = false;
    HelpContext = 0;
    if (m_status) {
        m_status->SetStatusText(QString());
    }
}

void MainWindow::scheduleMenuCheck() {
    // One click or key can bring several events; they share a single check, which runs from the
    // event loop once the menus have settled.
    if (m_menuCheckPending) {
        return;
    }
    m_menuCheckPending = true;
    QMetaObject::invokeMethod(this, &MainWindow::checkMenu, Qt::QueuedConnection);
}

// Works out from the menus' state what is highlighted now: the active item
// of the open popup (or the popup's own item while none is), or the item of
// a bar in keyboard mode; with none, the menu has closed.
void MainWindow::checkMenu() {
    // Cleared before the look, so that a change made while it runs can schedule the next check.
    m_menuCheckPending = false;
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // A popup that is not the window's own, such as the list of a combo box, falls through to the
    // test of the bar.
    if (popup && m_menus.contains(popup)) {
        QAction* active = popup->activeAction();
        menuSelected(active ? active : popup->menuAction());
        return;
    }
    // An item of the bar is highlighted while the bar is in keyboard mode or
    // the mouse button is held on it.
    if ((m_bar->hasFocus() || m_barMouseDown) && m_bar->activeAction()) {
        menuSelected(m_bar->activeAction());
        return;
    }
    menuClosed();
}

void MainWindow::closeMenus() {
    for (QMenu* menu : m_menus) {
        if (menu->isVisible()) {
            menu->hide();
        }
    }
}

// ---- Strips -----------------------------------------------------------------

void MainWindow::buildSpeedBar() {
    // The pictures carry no text: screen readers name each button by its
    // command.
    const auto button = [this](int command, const QString& picture, const QString& name) {
        m_speed->AddSpeedButton(command, picture)->setAccessibleName(name);
    };
    button(cmd::ContextHelp, QStringLiteral("Help"), QStringLiteral("Help"));
    button(cmd::Tips, QStringLiteral("Tips"), QStringLiteral("Tips"));
    button(cmd::Etiquette, QStringLiteral("Etiquette"), QStringLiteral("Etiquette"));
    m_speed->AddSpeedGap();
    button(cmd::Worksheet, QStringLiteral("Budget"), QStringLiteral("Budget Worksheet"));
    button(cmd::Services, QStringLiteral("Vendors"), QStringLiteral("Services"));
    button(cmd::Guests, QStringLiteral("Guests"), QStringLiteral("Guests"));
    button(cmd::Seating, QStringLiteral("Seating"), QStringLiteral("Seating"));
    m_speed->AddSpeedGap();
    button(cmd::Exit, QStringLiteral("Exit"), QStringLiteral("Exit"));
    // After the program's own buttons: what is due now.
    m_speed->AddSpeedGap();
    button(cmd::WhatsDue, QStringLiteral("WhatsDue"), QStringLiteral("What's due"));
}

void MainWindow::layoutStrips(int width, int height) {
    // The strips overlap the frame by a pixel so that their borders hide
    // against it.
    int top = 0;
    // With a client area of 640 by 480, a status line of 20 and a speed bar of 30: the status line
    // starts at 460 and is 21 high, reaching a pixel past the edge. The speed bar starts at -1, so
    // the child area begins at 29 and gets 480 - 20 - 29 = 431, ending just where the status line
    // starts.
    int left = height;
    if (m_status) {
        const int h = m_status->lineHeight();
        m_status->setGeometry(-1, height - h, width + 2, h + 1);
        left = height - h;
    }
    if (m_speed) {
        const int b = m_speed->barHeight();
        m_speed->setGeometry(0, -1, width + 1, b);
        top = b - 1;
        left -= b - 1;
    }
    // In a window lower than its strips the remainder is negative: a height of 40 with those
    // strips leaves -9, which becomes 0.
    m_mdi->setGeometry(0, top, width, std::max(0, left));
}

// ---- Set-up, commands and messages -------------------------------------------

void MainWindow::setup() {
    if (!m_made) {
        return;
    }
    // The posted commands come back through event() after this function has returned, so the title
    // screen appears once the tables below are open. That command also clears StartupBusy and the
    // wait cursor set here; without it the window would stay busy.
    post::PostCommand(this, cmd::TitleScreen);
    StartupBusy = true;
    setCursor(Qt::WaitCursor);
    if (OpenWeddingRecord()) {
        // A first run: the couple fills in their details before anything else.
        post::PostCommand(this, cmd::YourWedding);
    }
    OpenChecks(this);
    // The refresh is neither an opening nor a closing, so countChild() leaves the count alone and
    // only sets the state of the Window menu's items.
    post::PostMessage(this, msg::ChildCount, msg::ChildCountRefresh);
}

void MainWindow::bringForward() {
    // A minimised window comes back maximised, whatever size it had before; one that is merely
    // covered keeps its size.
    if (isMinimized()) {
        m_minimisedOnPurpose = false;
        showMaximized();
    }
    show();
    raise();
    activateWindow();
    // A dialog that is open comes with it, on top.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) {
        if (modal->isMinimized()) {
            modal->setWindowState(modal->windowState() & ~Qt::WindowMinimized);
        }
        modal->show();
        modal->raise();
        modal->activateWindow();
    }
}

void MainWindow::updateCountdown() {
    QDate wedding;
    if (m_status) {
        // The date is read from the record on each call, so this has to be called after every
        // command that may change it. Without a date the text is set empty, which removes an
        // earlier countdown.
        m_status->setCountdownText(ReadWeddingDay(wedding) ? due::CountdownText(wedding, Today())
                                                           : QString());
    }
}

namespace {

// Runs `run` from the event loop once a widget of `window` has painted (or,
// should no paint come, a quarter of a second later), once.
class PaintWaiter : public QObject {
  public:
    // The waiter belongs to the window: if that goes before the first paint, the waiter goes with
    // it and `run` is never called. It watches the whole application because the paint may reach
    // any child widget and not the window itself.
    PaintWaiter(QWidget* window, std::function<void()> run)
        : QObject(window), m_window(window), m_run(std::move(run)) {
        qApp->installEventFilter(this);
        QTimer::singleShot(250, this, [this] { fire(); });
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Comparing window() accepts a paint of any widget inside this window and passes over
        // those of dialogs, which are windows of their own.
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == m_window) {
            // After this paint is through.
            QTimer::singleShot(0, this, [this] { fire(); });
        }
        return false;
    }

  private:
    void fire() {
        // Several calls can be waiting, one for each paint seen so far and the one of the fallback
        // timer; the first does the work and the others stop here.
        if (m_fired) {
            return;
        }
        m_fired = true;
        qApp->removeEventFilter(this);
        m_run();
        // Deleted later and not at once, because this runs inside a call made on the object
        // itself. Timers still pending are dropped with it.
        deleteLater();
    }

    QWidget* m_window;
    std::function<void()> m_run;
    bool m_fired = false;
};

// Nobody has to keep the waiter: it deletes itself after the run, or goes with the window.
void AfterFirstPaint(QWidget* window, std::function<void()> run) {
    new PaintWaiter(window, std::move(run));
}

} // namespace

void MainWindow::showWhatsDue(bool atStart) {
    // At start-up it comes only when something is due and the user has not
    // turned it off; it does not hold up the rest of the start.
    const auto open = [this](const due::Line& line) {
        if (line.kind == due::Line::Kind::Checklist) {
            post::PostCommand(this, cmd::ChecklistCommand(line.list));
            return;
        }
        // Copied out of the line, which is only a reference and may be gone when the queued call
        // runs. Queuing also lets the dialog finish with the click before the next one opens.
        const std::int16_t vendorId = line.vendorId;
        QMetaObject::invokeMethod(
            this, [this, vendorId] { RunServicesDialogAt(this, vendorId); }, Qt::QueuedConnection);
    };
    if (atStart) {
        if (!ShowWhatsDueAtStart()) {
            return;
        }
        // It comes once the main window has painted, so that the window
        // shows at once, whatever What's due has to read.
        m_whatsDuePending = true;
        AfterFirstPaint(this, [this, open] {
            m_whatsDuePending = false;
            // The dialog has to be made before it can be known whether anything is due. When
            // nothing is, it is deleted without having been shown.
            auto* dialog = new WhatsDueDialog(this, open);
            if (!dialog->hasDueLines()) {
                delete dialog;
                return;
            }
            // At start-up the dialog does not block the window and, since nobody holds it, deletes
            // itself when closed.
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->show();
        });
        return;
    }
    // Asked for from the menu or the speed bar, the dialog is modal and comes even when nothing is
    // due or it is turned off for the start.
    WhatsDueDialog dialog(this, open);
    dialog.exec();
}

// Menu items, speed buttons, accelerators and posted commands all end here. True means that the
// number is known, even when the command was refused or cancelled; false is left for numbers that
// no case and neither range covers.
bool MainWindow::runCommand(int command) {
    switch (command) {
    case cmd::YourWedding:
        RunYourWeddingDialog(this);
        // The dialog may have changed the date, so the countdown is worked out again.
        updateCountdown();
        return true;
    case cmd::PrinterSetup:
        RunPrinterSetup(this);
        return true;

    case cmd::Guests:
        RunGuestDialog(this);
        return true;
    case cmd::PrintGuestList:
        PrintGuestListCommand(this);
        return true;
    case cmd::ExportGuests:
        ExportGuestsCommand(this);
        return true;
    case cmd::ImportGuests:
        ImportGuestsCommand(this);
        return true;
    case cmd::MenuChoices:
        MenuChoicesCommand(this);
        return true;
    case cmd::PrintCatererReport:
        CatererReportCommand(this);
        return true;
    case cmd::Worksheet:
        OpenBudgetWorksheet(this);
        return true;
    case cmd::BudgetChart:
        OpenBudgetChart(this);
        return true;
    case cmd::Seating:
        RunSeatingLayout(this);
        return true;
    case cmd::PrintSeating:
        PrintSeatingListCommand(this);
        return true;
    case cmd::PrintPlaceCards:
        PrintPlaceCardsCommand(this);
        return true;
    case cmd::PrintLabels:
        PrintLabelsCommand(this);
        return true;

    case cmd::Services:
        RunServicesDialog(this);
        return true;
    case cmd::PrintPaymentsList:
        PrintPaymentsListCommand(this);
        return true;
    case cmd::ExportPayments:
        ExportPaymentsCommand(this);
        return true;
    case cmd::PrintServicesList:
        PrintServicesListCommand(this);
        return true;
    case cmd::PrintAddressLabels:
        PrintAddressLabelsCommand(this);
        return true;
    case cmd::PrintSeatingChart:
        PrintSeatingChartCommand(this);
        return true;
    case cmd::PrintSeatList:
        PrintSeatListCommand(this);
        return true;
    case cmd::PrintEscortCards:
        PrintEscortCardsCommand(this);
        return true;
    case cmd::PrintTableCards:
        PrintTableCardsCommand(this);
        return true;
    case cmd::ExportSeatingChart:
        ExportSeatingChartCommand(this);
        return true;

    case cmd::Tips:
        ShowHelp(this, TipsHelpFile(), 0);
        return true;
    case cmd::Etiquette:
        ShowHelp(this, EtiquetteHelpFile(), 0);
        return true;
    case cmd::HelpContents:
        ShowHelp(this, MainHelpFile(), 0);
        return true;
    case cmd::HelpOnHelp:
        ShowHelpOnHelp(this);
        return true;
    case cmd::ContextHelp:
        // HelpContext holds the topic of the highlighted menu item or of the dialog that last set
        // it; 0 opens the contents.
        ShowHelp(this, MainHelpFile(), HelpContext);
        return true;
    case cmd::About:
        RunAboutDialog(this);
        return true;

    case cmd::TitleScreen:
        // The end of the start-up that setup() began: the busy flag and the wait cursor go, the
        // countdown is shown for the first time, and What's due is set to follow the first paint.
        ShowTitleScreen(m_client);
        StartupBusy = false;
        unsetCursor();
        updateCountdown();
        showWhatsDue(true);
        return true;
    case cmd::WhatsDue:
        showWhatsDue(false);
        return true;

    case cmd::Backup:
        // The utilities that work on the data files do not start while a child window is open;
        // refuseWhileChildOpen() has then told the user already.
        if (!refuseWhileChildOpen(command)) {
            RunBackup(this);
        }
        return true;
    case cmd::Restore:
        if (!refuseWhileChildOpen(command)) {
            RunRestore(this);
            // The wedding record may hold another date now.
            updateCountdown();
        }
        return true;
    case cmd::Reindex:
        if (!refuseWhileChildOpen(command)) {
            RunReindex(this);
        }
        return true;
    case cmd::RestoreSnapshot:
        // Asks with Restore's number to get the wording about restoring; its own number has no
        // case there and would bring the text about re-indexing.
        if (!refuseWhileChildOpen(cmd::Restore)) {
            RunRestoreSnapshot(this);
            updateCountdown();
        }
        return true;

    case cmd::MinimizeMain:
        minimiseOnPurpose();
        return true;

    case cmd::Tile:
        m_mdi->tileSubWindows();
        return true;
    case cmd::Cascade:
        m_mdi->cascadeSubWindows();
        return true;
    case cmd::ArrangeIcons:
        arrangeIcons();
        return true;
    case cmd::CloseAll:
        m_mdi->closeAllSubWindows();
        return true;
    case cmd::Exit:
        // Goes through closeEvent(), so the menu, the speed button and the window's own close
        // button ask the same questions.
        close();
        return true;
    case cmd::OpenWeddingFolder:
        chooseWeddingFolder();
        return true;
    default:
        break;
    }
    if (cmd::IsRecentWedding(command)) {
        // The third item has the command FirstRecentWedding + 2 and gives the folder at index 2.
        // An index past the list gives an empty text, which is ignored, as is the folder that is
        // open already.
        if (const QString folder = m_recentFolders.value(command - cmd::FirstRecentWedding);
            !folder.isEmpty() && folder != QDir::currentPath()) {
            emit openFolderRequested(folder);
        }
        return true;
    }
    if (cmd::IsChecklistCommand(command)) {
        OpenChecklist(cmd::ChecklistNumber(command));
        return true;
    }
    return false;
}

bool MainWindow::refuseWhileChildOpen(int command) {
    // OpenChildCount is kept by countChild() from posted messages, so it follows a child window's
    // opening or closing only once its message has been handled.
    if (OpenChildCount <= 0) {
        return false;
    }
    QString text;
    QString caption;
    switch (command) {
    case cmd::Backup:
        text = QStringLiteral("Please close all open windows before backing up.");
        caption = QStringLiteral("Backing up");
        break;
    case cmd::Restore:
        text = QStringLiteral("Please close all open windows before restoring.");
        caption = QStringLiteral("Restoring");
        break;
    default:
        text = QStringLiteral("Please close all open windows before re-indexing.");
        caption = QStringLiteral("Re-indexing");
        break;
    }
    notify::Show(text, caption, notify::Icon::None, notify::Buttons::Ok);
    return true;
}

void MainWindow::arrangeIcons() {
    // The minimised child windows in a row along the bottom of the area.
    int x = 0;
    // Each icon stands on the bottom edge and the next begins where it ends: three of width 160
    // sit at 0, 160 and 320. Going by creation order keeps the row the same whichever child was
    // active last.
    const int bottom = m_mdi->viewport()->height();
    for (QMdiSubWindow* child : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        if (child->isMinimized()) {
            child->move(x, bottom - child->height());
            x += child->width();
        }
    }
}

void MainWindow::countChild(std::intptr_t parameter) {
    // Any other parameter leaves the count as it is and only brings the items below up to date.
    if (parameter == msg::ChildClosed) {
        --OpenChildCount;
    } else if (parameter == msg::ChildOpened) {
        ++OpenChildCount;
    }
    for (int command : kWindowCommands) {
        if (QAction* action = m_commands.value(command)) {
            action->setEnabled(OpenChildCount != 0);
        }
    }
}

void MainWindow::handleMessage(const post::MessageEvent& message) {
    switch (message.message()) {
    case msg::SetBackupPath:
        // The message carries a pointer to the sender's string, which must still exist when the
        // message is handled; the text is copied here, and a null pointer changes nothing.
        if (const auto* path = reinterpret_cast<const QString*>(message.lParam())) {
            BackupPath = *path;
        }
        break;
    case msg::ChildCount:
        countChild(message.wParam());
        break;
    case msg::ContextHelp:
        runCommand(cmd::ContextHelp);
        break;
    case msg::MinimiseMain:
        minimiseOnPurpose();
        break;
    default:
        break;
    }
}

void MainWindow::minimiseOnPurpose() {
    // Set before the window is minimised, because MinimiseGuard reads it when the state changes
    // and would otherwise bring the window back while a dialog is open.
    m_minimisedOnPurpose = true;
    showMinimized();
}

void MainWindow::changeEvent(QEvent* event) {
    // Any change that leaves the window not minimised ends the purpose, so a later minimising by
    // the window manager is guarded again.
    if (event->type() == QEvent::WindowStateChange && !isMinimized()) {
        m_minimisedOnPurpose = false;
    }
    QMainWindow::changeEvent(event);
}

bool MainWindow::canCloseWindows() {
    // There is no child area when the session could not be opened; the list is then empty and
    // nothing objects.
    const QList<QMdiSubWindow*> children = m_mdi ? m_mdi->subWindowList() : QList<QMdiSubWindow*>();
    for (QMdiSubWindow* child : children) {
        // The first panel that refuses ends the round, and the ones after it are not asked. Child
        // windows that are no PanelFrame have no say.
        if (auto* panel = qobject_cast<PanelFrame*>(child); panel && !panel->canClose()) {
            return false;
        }
    }
    return true;
}

bool MainWindow::canClose() {
    // The panels are asked first, so the question about leaving does not come up when one of them
    // refuses anyway.
    if (!canCloseWindows()) {
        return false;
    }
    return notify::Show(QStringLiteral("Exit program?"), QStringLiteral("Wedding Planner"),
                        notify::Icon::Question, notify::Buttons::YesNo) == notify::AnswerYes;
}

bool MainWindow::event(QEvent* event) {
    // What post::PostCommand() and post::PostMessage() put in the queue arrives here. The event
    // counts as handled even when runCommand() does not know the number.
    if (event->type() == post::CommandEvent::eventType()) {
        runCommand(static_cast<post::CommandEvent*>(event)->command());
        return true;
    }
    if (event->type() == post::MessageEvent::eventType()) {
        handleMessage(*static_cast<post::MessageEvent*>(event));
        return true;
    }
    return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A window that was never fully made, or is already torn down, has nothing to ask about and
    // does not emit closed().
    if (!m_made) {
        event->accept();
        return;
    }
    if (!canClose()) {
        event->ignore();
        return;
    }
    event->accept();
    // Only tells that the window has agreed to close; the tables and the session stay open until
    // teardown().
    emit closed();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F9 && event->modifiers() == Qt::NoModifier) {
        minimiseOnPurpose();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The size comes from the event, and false lets the client area handle its resize as well.
    if (watched == m_client && event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        layoutStrips(size.width(), size.height());
        return false;
    }
    if (auto* menu = qobject_cast<QMenu*>(watched); menu && m_menus.contains(menu)) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
                // F1 on a highlighted item opens its topic.
                const quint32 context = HelpContext;
                // The topic had to be copied first: hiding the menus leads to menuClosed(), which
                // sets HelpContext back to 0, and the help would then open at the contents.
                closeMenus();
                ShowHelp(this, MainHelpFile(), context);
                return true;
            }
        }
        return false;
    }
    if (watched == m_bar) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // checkMenu() needs this to count an item as highlighted while the button is held on
            // it, when the bar need not have the focus.
            m_barMouseDown = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
            scheduleMenuCheck();
            break;
        case QEvent::MouseButtonRelease:
            // Letting go of an item ends the selection before its command
            // runs, unless a popup stays open.
            m_barMouseDown = false;
            if (!qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                menuClosed();
            }
            scheduleMenuCheck();
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Leave:
        case QEvent::KeyRelease:
            // These are the moments at which the bar can enter or leave keyboard mode or lose its
            // highlight, so the state is worked out again after each.
            scheduleMenuCheck();
            break;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
