// SPDX-License-Identifier: GPL-3.0-or-later
// The checklist windows driven as a user drives them, inside the real main
// window: opened from the Checklists menu, items ticked with the mouse and
// the Space key, Add, Delete mode and its question, the close question, the
// second command for an open list, the count of open windows, Help and Print.
#include "checklists/ChecklistWindow.h"

#include "ChecksFixture.h"
#include "app/MainWindow.h"
#include "app/ShellFixture.h"
#include "app/TitleScreen.h"
#include "device/RecordingDevice.h"
#include "print/PrintDialogs.h"
#include "print/PrintSettings.h"
#include "support/DataDir.h"
#include "support/PostedEvents.h"
#include "toolkit/Artwork.h"
#include "toolkit/Commands.h"
#include "toolkit/InputDialog.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Messages.h"
#include "toolkit/SharedControls.h"
#include "toolkit/Shell.h"

#include <QCheckBox>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QAccessible>
#include <QtTest>

#include <memory>

using namespace checksfixture;

namespace {

// The ticks and checks below name items in two ways: itemBox and ClickItem count from 0, while
// StoredItems puts the item number, from 1, before the text. "Buy the rings" is therefore index 3
// on the sheet and "4:Buy the rings" in the table.
const QStringList kFive = {"Book the hall", "Hire the band", "Order the cake", "Buy the rings",
                           "Send invitations"};

// The tests' lists: 7 ("%G's checklist", five items, the fourth ticked), 5
// and 3 (thirty items, longer than the window).
QVector<Row> TestRows() {
    // The tick string has one character per item of kFive, five in all. Its X stands at position
    // 3, so "Buy the rings" starts ticked and the others don't.
    QVector<Row> rows = ListRows(7, "%G's checklist", kFive, "   X ");
    rows += ListRows(5, "Two weeks before", {"Pick up the dress", "Confirm the cars"});
    QStringList many;
    for (int i = 1; i <= 30; ++i) {
        many << QStringLiteral("Task number %1").arg(i);
    }
    rows += ListRows(3, "Paperwork", many);
    return rows;
}

// A main window over a data directory with a wedding record and, unless
// told otherwise, the tests' Checks table (or the delivered one).
class ChecklistShell {
  public:
    // NoTable has no branch in the constructor: nothing is written, the set-up counts as done, and
    // the main window starts without a Checks table.
    enum Checks { TestTable, DeliveredTable, NoTable };

    // The order matters: the data directory first, then the table in it, then the main window that
    // finds it at start-up. A step that fails leaves m_window null, and ok() tells the test.
    explicit ChecklistShell(Checks checks = TestTable) : m_data(false, true) {
        if (!m_data.ok()) {
            return;
        }
        bool made = true;
        if (checks == TestTable) {
            // The table is written in an engine session of its own, which is ended before the main
            // window is made.
            made = engine::InitSession(QStringLiteral("NUPTOVA"), 2) == engine::Ok &&
                   MakeChecks(TestRows());
            // EndSession stands to the left of && so that it runs even when MakeChecks failed.
            // With "made" first, a failed write would leave the session open.
            made = engine::EndSession() == engine::Ok && made;
        } else if (checks == DeliveredTable) {
            made = QFile::copy(ProgramDir() + QStringLiteral("/Checks.DB"),
                               m_data.file(QStringLiteral("Checks.DB")));
        }
        if (made) {
            m_window = MakeMainWindow();
        }
        // The title screen lies over the windows (and takes their clicks)
        // until its timer ends it.
        m_titleGone = m_window && QTest::qWaitFor([this] {
                          return !m_window->client()->findChild<TitleScreen*>();
                      });
    }
    // Has to be checked before -> or * is used, since both follow m_window without a test and it
    // is null after a failed set-up.
    bool ok() const { return m_window && m_window->isMade() && m_titleGone; }
    MainWindow* operator->() const { return m_window.get(); }
    MainWindow& operator*() const { return *m_window; }

  private:
    // Declared before m_window, so it is destroyed after it: the main window goes while its data
    // directory still stands.
    ShellData m_data;
    std::unique_ptr<MainWindow> m_window;
    bool m_titleGone = false;
};

// Goes through the menu's own action, which runs before trigger() returns, then looks the window
// up by its list number. Null means that no window of that list is open, as after a failed load.
// For a list that is already open the result is the existing window.
CheckList* Open(MainWindow& w, int list) {
    if (QAction* item = w.commandAction(cmd::ChecklistCommand(list))) {
        item->trigger();
    }
    return qobject_cast<CheckList*>(PanelFrame::findOpen(list));
}

// Clicks a button of the bottom bar by its command id. QVERIFY in a helper leaves only the helper:
// a missing button is recorded as a failure, but the calling test runs on to its next check.
void Press(CheckList* window, int button) {
    QPushButton* b = window->BottomButtons()->button(button);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
}

// The index counts from 0. Outside delete mode the click turns the tick over; in delete mode the
// same click names the item to delete.
void ClickItem(CheckList* window, int index) {
    QCheckBox* box = window->sheet()->itemBox(index);
    QVERIFY(box);
    QTest::mouseClick(box, Qt::LeftButton);
}

// The keyboard's counterpart of ClickItem, with the same two meanings in and out of delete mode.
// The box gets the focus first, as it would have when a user presses Space.
void SpaceOnItem(CheckList* window, int index) {
    QCheckBox* box = window->sheet()->itemBox(index);
    QVERIFY(box);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
}

// Gives the sheet as one string per item, in order, with "+" after a ticked one: the fourth item
// of list 7 reads "Buy the rings+". It reads the boxes and not the table, so it also shows ticks
// that aren't stored yet.
QStringList Texts(const SubCheckWindow* sheet) {
    QStringList texts;
    for (int i = 0; i < sheet->itemCount(); ++i) {
        // As shown: "&&" is one "&".
        texts << sheet->itemBox(i)->text().replace("&&", "&") +
                     (sheet->itemBox(i)->isChecked() ? "+" : "");
    }
    return texts;
}

// Waits for the window of a list to be replaced by a new one (after an Add
// or a Delete) and answers the new one.
CheckList* Reopened(QPointer<CheckList> old, int list) {
    (void)QTest::qWaitFor([&] { return old.isNull(); });
    // The wait's result is dropped because old is tested again below: a QPointer turns null when
    // its window is destroyed. This round of events then lets anything still queued run before the
    // new window is looked up.
    QCoreApplication::processEvents();
    // An old window that outlives the wait gives null. Without the test, findOpen could hand back
    // that same window and pass it off as the new one.
    return old.isNull() ? qobject_cast<CheckList*>(PanelFrame::findOpen(list)) : nullptr;
}

// Counts the messages 1127 the main window gets, by parameter.
class ChildCountWatch : public QObject {
  public:
    // Counts from the moment it is made, so a test first has the start-up's pending events
    // processed and makes the watch afterwards.
    explicit ChildCountWatch(QObject* mainWindow) { mainWindow->installEventFilter(this); }
    int opened = 0;
    int closed = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The type has to be compared before the cast: the filter sees every event sent to the
        // main window, and most aren't MessageEvents.
        if (event->type() == post::MessageEvent::eventType()) {
            const auto* message = static_cast<post::MessageEvent*>(event);
            if (message->message() == msg::ChildCount) {
                // Each comparison adds 1 or 0, so a message with another parameter moves neither
                // count.
                opened += message->wParam() == msg::ChildOpened;
                closed += message->wParam() == msg::ChildClosed;
            }
        }
        // False passes the event on. The main window must still get the message, or the watch
        // would change what it observes.
        return false;
    }
};

// The text QVERIFY2 prints when a check on message boxes fails; it decides nothing itself.
QString Problems() {
    return MessageBox::problems().join('\n');
}

} // namespace

// Each test makes its own ChecklistShell, so no ticks, items or windows carry over from one to the
// next. A slot with a _data partner runs once per row, with init() and cleanup() around each run.
class TestChecklistWindow : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openFromTheMenu();
    void everyDeliveredList();
    void secondCommandComesForward();
    void failedLoadMakesNoWindow();
    void withoutChecks();

    void ticking_data();
    void ticking();
    void screenReadersReadEachItemAndItsTick();
    void addItem();
    void addCancelledOrEmpty_data();
    void addCancelledOrEmpty();
    void addStopsWhenTheSaveFails();

    void deleteMode_data();
    void deleteMode();
    void deleteStoresTicksFirst();
    void deleteStopsWhenTheSaveFails();
    void deleteModeEnds();
    void clickPastTheItems_data();
    void clickPastTheItems();
    void deleteByPointer_data();
    void deleteByPointer();
    void keyboardFocusScrolls();

    void helpButton();
    void panelMnemonicsBeforeTheMenu_data();
    void panelMnemonicsBeforeTheMenu();
    void printButton_data();
    void printButton();
};

// Runs once, ahead of the tests. Both settings have to be in place before the first main window is
// made: the boxes are answered by script from then on, and the short title period keeps the wait
// in ChecklistShell brief.
void TestChecklistWindow::initTestCase() {
    MessageBox::install();
    TitleScreen::setPeriodForTests(1);
}

void TestChecklistWindow::init() {
    StartShellTest();
    InputDialog::reset();
}

// Also runs after a test that left early at a failed check, so that an engine fault or an answer
// it never used up doesn't reach the next test.
void TestChecklistWindow::cleanup() {
    ClearEngineFaults();
    InputDialog::reset();
    MessageBox::reset();
}

// ---- Opening ------------------------------------------------------------------------------

void TestChecklistWindow::openFromTheMenu() {
    ChecklistShell w;
    QVERIFY(w.ok());
    // Delivers what the start-up posted, so that the watch made next sees only what opening the
    // list causes.
    QCoreApplication::processEvents();
    ChildCountWatch watch(w.operator->());
    // Alt+C opens the Checklists menu, G its "&Groom" item.
    w->activateWindow();
    // The shortcut needs an active window, and activation comes later than the request for it.
    QVERIFY(QTest::qWaitForWindowActive(w.operator->()));
    QTest::keyClick(w.operator->(), Qt::Key_C, Qt::AltModifier);
    // The menu and, further down, the list window may take some turns of the event loop to appear,
    // hence the QTRY forms.
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_G);
    QTRY_VERIFY(PanelFrame::findOpen(7));
    auto* window = qobject_cast<CheckList*>(PanelFrame::findOpen(7));
    QVERIFY(window);
    QCOMPARE(window->objectName(), QString("CheckList"));
    // The wedding record's groom is empty.
    QCOMPARE(window->windowTitle(), QString("Groom's checklist"));
    QVERIFY(window->HasPanelNumber(7));
    QVERIFY(window->isVisible());
    QCOMPARE(w->mdiArea()->activeSubWindow(), window);

    SubCheckWindow* sheet = window->sheet();
    QCOMPARE(sheet->objectName(), QString("SubCheckWindow"));
    // The heading is stored as "%G's checklist". With no groom's name to put in, "%G" becomes
    // "Groom", in the sheet's title as well as in the window's.
    QCOMPARE(sheet->title(), QString("Groom's checklist"));
    QCOMPARE(Texts(sheet), (QStringList{"Book the hall", "Hire the band", "Order the cake",
                                        "Buy the rings+", "Send invitations"}));
    // The five items have the numbers 1 to 5, so the next one added gets 6.
    QCOMPARE(sheet->nextItemNumber(), 6);
    const int L = sheet->lineHeight();
    QVERIFY(L > 0);
    // Item k lies k lines down, the third one at y = 2 * L. Its box runs from x = 10 to 650;
    // clickPastTheItems relies on that right edge.
    for (int k = 0; k < sheet->itemCount(); ++k) {
        QCOMPARE(sheet->itemBox(k)->geometry(), QRect(10, k * L, 640, 20));
        // The item boxes must stay out of the shared controls, while the buttons of the bottom
        // bar, checked below, must be among them.
        QVERIFY(!SharedControls::isShared(sheet->itemBox(k)));
    }

    const struct {
        int id;
        const char* caption;
        int x;
    } buttons[] = {{1, "&OK", 10},       {2, "&Cancel", 90}, {101, "&Help", 170},
                   {102, "&Print", 250}, {103, "&Add", 330}, {104, "&Delete", 410}};
    for (const auto& b : buttons) {
        QPushButton* button = window->BottomButtons()->button(b.id);
        QVERIFY(button);
        QCOMPARE(button->text(), QString(b.caption));
        QCOMPARE(button->size(), QSize(70, 30));
        // OK alone may be the default button; a second default would make the Enter key ambiguous.
        QCOMPARE(button->isDefault(), b.id == 1);
        QVERIFY(SharedControls::isShared(button));
    }
    // The window is never made lower than three button bars (36 each).
    window->resize(700, 20);
    // The window was asked for a height of 20; the inside must still be at least 108 high.
    QVERIFY(window->widget()->height() >= 3 * 36);
    // The count moves only when the main window handles the posted message, so the check waits for
    // it. The watch then shows that the message came once.
    QTRY_COMPARE(OpenChildCount, 1);
    QCOMPARE(watch.opened, 1);
    QVERIFY(w->commandAction(cmd::Tile)->isEnabled());
    QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(Problems()));
}

// All sixteen delivered lists open, each with its title and items.
void TestChecklistWindow::everyDeliveredList() {
    ChecklistShell w(ChecklistShell::DeliveredTable);
    QVERIFY(w.ok());
    // List numbers run from 1 to ListCount inclusive. The windows stay open through the loop, so
    // the checks after it see all of them side by side.
    for (int list = 1; list <= checks::ListCount; ++list) {
        CheckList* window = Open(*w, list);
        QVERIFY2(window, qPrintable(QString::number(list)));
        QVERIFY(!window->windowTitle().isEmpty());
        QVERIFY(window->windowTitle().size() <= checks::TitleLimit);
        // A leading '%' would mean that a placeholder such as "%G" was left in the title.
        QVERIFY(!window->windowTitle().startsWith('%'));
        QVERIFY(window->sheet()->itemCount() > 0);
    }
    QCOMPARE(w->mdiArea()->subWindowList().size(), checks::ListCount);
    QTRY_COMPARE(OpenChildCount, checks::ListCount);
    QCOMPARE(PanelFrame::findOpen(1)->windowTitle().left(7), QString("Bride's"));
    // Nothing was ticked, so no window asks to save and all of them can close at once. The last
    // check confirms that no box was shown.
    w->mdiArea()->closeAllSubWindows();
    QTRY_COMPARE(OpenChildCount, 0);
    QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(Problems()));
}

void TestChecklistWindow::secondCommandComesForward() {
    ChecklistShell w;
    QVERIFY(w.ok());
    CheckList* five = Open(*w, 5);
    QVERIFY(five);
    // Minimized and behind list 7, list 5 shows both halves of the second command: it has to be
    // restored and also brought to the front.
    five->showMinimized();
    CheckList* seven = Open(*w, 7);
    QVERIFY(seven);
    QCOMPARE(w->mdiArea()->activeSubWindow(), seven);

    // Posted, not triggered, so the command waits in the main window's queue; without the
    // processEvents that follows, the checks would look too early.
    post::PostCommand(w.operator->(), cmd::ChecklistCommand(5));
    QCoreApplication::processEvents();
    QCOMPARE(w->mdiArea()->subWindowList().size(), 2);
    // The same pointer as before proves that the open window was reused, not closed and opened
    // afresh.
    QCOMPARE(PanelFrame::findOpen(5), five);
    QVERIFY(!five->isMinimized());
    QCOMPARE(w->mdiArea()->activeSubWindow(), five);
    QTRY_COMPARE(OpenChildCount, 2);
}

// A list that cannot be read makes no window, and the main window's count
// of open windows never moves.
void TestChecklistWindow::failedLoadMakesNoWindow() {
    ChecklistShell w;
    QVERIFY(w.ok());
    QCoreApplication::processEvents();
    ChildCountWatch watch(w.operator->());
    // Set only now that the shell is up, so that the fault meets the reading of list 7 and not the
    // start-up. The answer has to be queued before Open as well, because the error box comes while
    // Open is still running.
    engine::InjectFault("ReadRecord", 3, engine::TableCorrupted);
    MessageBox::setNextAnswer(notify::AnswerOk);
    QVERIFY(!Open(*w, 7));
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown()[0].caption, QString("Paradox Error"));
    QVERIFY(w->mdiArea()->subWindowList().isEmpty());
    // A check that nothing was posted means something only once the queue is empty; before that,
    // zero could just mean "not yet".
    QVERIFY(PostedEventsDelivered());
    QCOMPARE(OpenChildCount, 0);
    QVERIFY(!w->commandAction(cmd::Tile)->isEnabled());
    // OpenChildCount alone can't tell "never moved" from "up and down again", since both end at 0.
    // The watch tells them apart.
    QCOMPARE(watch.opened, 0);
    QCOMPARE(watch.closed, 0);
}

// Without the Checks table each command shows the start-up's message again
// and reaches no engine call (which would fail every later save of the run).
void TestChecklistWindow::withoutChecks() {
    // Queued before the shell is made, because the start-up's own box comes inside the
    // constructor.
    MessageBox::setNextAnswer(notify::AnswerOk);
    ChecklistShell w(ChecklistShell::NoTable);
    QVERIFY(w.ok());
    QCOMPARE(MessageBox::shown().size(), 1);
    // One answer for each of the two commands below. With the start-up's box that makes three
    // boxes in all, each with the same text, caption and icon.
    MessageBox::setNextAnswer(notify::AnswerOk);
    MessageBox::setNextAnswer(notify::AnswerOk);
    QVERIFY(!Open(*w, 1));
    QVERIFY(!Open(*w, 16));
    QCOMPARE(MessageBox::shown().size(), 3);
    for (const MessageBox::Shown& box : MessageBox::shown()) {
        QCOMPARE(box.text,
                 QString("Checklist database doesn't exist.  \r\nPlease re-install the software"));
        QCOMPARE(box.caption, QString("Error..."));
        QCOMPARE(box.icon, notify::Icon::Stop);
    }
    QVERIFY(!EngineErrorFlag);
    QVERIFY(w->mdiArea()->subWindowList().isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(OpenChildCount, 0);
    // Looks at problems() and not at shown(), because here the boxes themselves are expected.
    QVERIFY2(MessageBox::problems().isEmpty(), qPrintable(Problems()));
}

// ---- Ticking and closing --------------------------------------------------------------------

void TestChecklistWindow::ticking_data() {
    QTest::addColumn<QString>("how"); // OK, Cancel, or closing the window
    QTest::addColumn<int>("answer");  // to the close question; 0: none asked
    QTest::addColumn<bool>("stored"); // the ticks reached the table
    QTest::addColumn<bool>("stillOpen");
    QTest::newRow("OK") << "ok" << 0 << true << false;
    QTest::newRow("Cancel") << "cancel" << 0 << false << false;
    QTest::newRow("close, Yes") << "close" << int(notify::AnswerYes) << true << false;
    QTest::newRow("close, No") << "close" << int(notify::AnswerNo) << false << false;
    // Cancel takes back the closing, not the ticks: the window stays and the sheet is still
    // modified. Yes and No both let the window go and differ only in what reaches the table.
    QTest::newRow("close, Cancel") << "close" << int(notify::AnswerCancel) << false << true;
}

void TestChecklistWindow::ticking() {
    QFETCH(QString, how);
    QFETCH(int, answer);
    QFETCH(bool, stored);
    QFETCH(bool, stillOpen);
    ChecklistShell w;
    QVERIFY(w.ok());
    // A QPointer, since in four of the five rows the window is destroyed and the test has to see
    // that happen.
    QPointer<CheckList> window = Open(*w, 7);
    QVERIFY(window);
    ClickItem(window, 0);   // ticks item 1
    SpaceOnItem(window, 3); // unticks item 4
    QVERIFY(window->sheet()->isModified());
    QCOMPARE(Texts(window->sheet()).mid(0, 4),
             (QStringList{"Book the hall+", "Hire the band", "Order the cake", "Buy the rings"}));
    const QStringList before = StoredItems(7);

    if (answer != 0) {
        // An answer is queued only where a question is due. The OK and Cancel buttons settle the
        // ticks themselves and must not ask.
        MessageBox::setNextAnswer(answer);
    }
    if (how == "ok") {
        Press(window, SubCheckWindow::CmdOk);
    } else if (how == "cancel") {
        Press(window, SubCheckWindow::CmdCancel);
    } else {
        window->close();
    }
    QCoreApplication::processEvents();

    if (answer == 0) {
        QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(Problems()));
    } else {
        QCOMPARE(MessageBox::shown().size(), 1);
        const MessageBox::Shown box = MessageBox::shown()[0];
        QCOMPARE(box.text, QString("Save changes to Groom's checklist?"));
        QCOMPARE(box.caption, QString("Wedding Planner"));
        QCOMPARE(box.icon, notify::Icon::Question);
        QCOMPARE(box.buttons, notify::Buttons::YesNoCancel);
    }
    const QStringList after = {"1:Book the hall:[X]", "2:Hire the band:[ ]", "3:Order the cake:[ ]",
                               "4:Buy the rings:[ ]", "5:Send invitations:[ ]"};
    // The two changes go in opposite directions, item 1 from [ ] to [X] and item 4 from [X] to [
    // ], so storing has to write cleared ticks as well as set ones.
    QCOMPARE(StoredItems(7), stored ? after : before);
    if (stillOpen) {
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(window->sheet()->isModified());
    } else {
        // The window is destroyed through the event loop, some time after the button or close()
        // returns, so both checks wait.
        QTRY_VERIFY(window.isNull());
        QTRY_COMPARE(OpenChildCount, 0);
    }
}

void TestChecklistWindow::screenReadersReadEachItemAndItsTick() {
    ChecklistShell w;
    QVERIFY(w.ok());
    QPointer<CheckList> window = Open(*w, 7);
    QVERIFY(window);
    ClickItem(window, 1); // ticks item 2
    // Item 1 is unticked and item 2 ticked, so both states are compared with what the screen
    // reader is told.
    for (int i = 0; i < 2; ++i) {
        QAccessibleInterface* item =
            QAccessible::queryAccessibleInterface(window->sheet()->itemBox(i));
        QVERIFY(item);
        QCOMPARE(item->role(), QAccessible::CheckBox);
        // The name read out has to be the text as seen. The box doubles each "&" to keep it from
        // marking a mnemonic, and the doubling must not be read.
        QCOMPARE(item->text(QAccessible::Name),
                 window->sheet()->itemBox(i)->text().replace("&&", "&"));
        QVERIFY(!item->text(QAccessible::Name).isEmpty());
        QCOMPARE(bool(item->state().checked), window->sheet()->itemBox(i)->isChecked());
    }
    QVERIFY(QAccessible::queryAccessibleInterface(window->sheet()->itemBox(1))->state().checked);
    Press(window, SubCheckWindow::CmdCancel);
    QTRY_VERIFY(window.isNull());
}

// ---- Add ------------------------------------------------------------------------------------

void TestChecklistWindow::addItem() {
    ChecklistShell w;
    QVERIFY(w.ok());
    QPointer<CheckList> window = Open(*w, 7);
    QVERIFY(window);
    ClickItem(window, 1); // a tick not yet stored
    // Has to be set before the button is pressed, because the input dialog is asked and answered
    // inside Press.
    InputDialog::setNextText("Order flowers & favors");
    Press(window, SubCheckWindow::CmdAdd);

    QCOMPARE(InputDialog::asked().size(), 1);
    const InputDialog::Asked asked = InputDialog::asked()[0];
    QCOMPARE(asked.caption, QString("Add checklist item"));
    QCOMPARE(asked.prompt, QString("Enter new checklist item here:"));
    QCOMPARE(asked.initial, QString());
    QCOMPARE(asked.limit, 79);

    // Add puts a new window in place of the old one. The new one shows "Hire the band+" and is yet
    // unmodified, so the tick made before the Add was stored first and then read back from the
    // table.
    CheckList* reopened = Reopened(window, 7);
    QVERIFY(reopened);
    QCOMPARE(Texts(reopened->sheet()),
             (QStringList{"Book the hall", "Hire the band+", "Order the cake", "Buy the rings+",
                          "Send invitations", "Order flowers & favors"}));
    // The typed & is no mnemonic of the box.
    QVERIFY(QKeySequence::mnemonic(reopened->sheet()->itemBox(5)->text()).isEmpty());
    QVERIFY(!reopened->sheet()->isModified());
    QCOMPARE(StoredItems(7).last(), QString("6:Order flowers & favors:[ ]"));
    // Still one window: the new one replaced the old instead of joining it.
    QCOMPARE(w->mdiArea()->subWindowList().size(), 1);
    QTRY_COMPARE(OpenChildCount, 1);
    QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(Problems()));
}

void TestChecklistWindow::addCancelledOrEmpty_data() {
    QTest::addColumn<bool>("cancel");
    QTest::newRow("cancelled") << true;
    QTest::newRow("empty text") << false;
}

void TestChecklistWindow::addCancelledOrEmpty() {
    QFETCH(bool, cancel);
    ChecklistShell w;
    QVERIFY(w.ok());
    QPointer<CheckList> window = Open(*w, 7);
    QVERIFY(window);
    ClickItem(window, 1);
    const QStringList before = StoredItems(7);
    if (cancel) {
        InputDialog::setNextCancel();
    } else {
        InputDialog::setNextText(QString());
    }
    Press(window, SubCheckWindow::CmdAdd);
    QCoreApplication::processEvents();
    QCOMPARE(InputDialog::asked().size(), 1);
    // The same window is still there, so nothing was loaded again. Its tick is neither stored nor
    // lost: the text is asked for before anything is saved, and without a text Add stops there.
    QVERIFY(window);
    QCOMPARE(PanelFrame::findOpen(7), window.data());
    QCOMPARE(StoredItems(7), before);
    QVERIFY(window->sheet()->isModified());
}

// Ticks that cannot be stored stop the Add: no item is added and the window
// stays open with its changes.
void TestChecklistWindow::addStopsWhenTheSaveFails() {
    ChecklistShell w;
    QVERIFY(w.ok());
    QPointer<CheckList> window = Open(*w, 7);
    QVERIFY(window);
    const QStringList before = StoredItems(7);
    ClickItem(window, 0);
    // Storing the tick is what will fail. The text is queued all the same, because Add asks for it
    // before it saves.
    engine::InjectFault("UpdateRecord", 1, engine::DiskFull);
    InputDialog::setNextText("Order the flowers");
    MessageBox::setNextAnswer(notify::AnswerOk);
    Press(window, SubCheckWindow::CmdAdd);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown()[0].caption, QString("Paradox Error"));
    QCoreApplication::processEvents();
    QCOMPARE(PanelFrame::findOpen(7), window.data());
    QVERIFY(window->sheet()->isModified());
    QCOMPARE(StoredItems(7), before);
    // The tick is still unsaved, so closing asks; No drops it and lets the window go.
    MessageBox::setNextAnswer(notify::AnswerNo);
    window->close();
    QTRY_VERIFY(window.isNull());
}

// ---- Delete ---------------------------------------------------------------------------------

void TestChecklistWindow::deleteMode_data() {
    QTest::addColumn<bool>("bySpace");
    QTest::addColumn<int>("answer");
    QTest::newRow("click, Yes") << false << int(notify::AnswerYes);
    QTest::newRow("click, No") << false << int(notify::AnswerNo);
    QTest::newRow("Space, Yes") << true << int(notify::AnswerYes);
    QTest::newRow("Space, No") << true << int(notify::AnswerNo);
}

// The item asked about is the one whose box was clicked (or got the Space
// key), wherever the pointer is; its box keeps its tick, and delete mode
// is already off when the question comes.
void TestChecklistWindow::deleteMode() {
    QFETCH(bool, bySpace);
    QFETCH(int, answer);
    ChecklistShell w;
    QVERIFY(w.ok());
    QPointer<CheckList> window = Open(*w, 7);
    QVERIFY(window);
    SubCheckWindow* sheet = window->sheet();

    Press(window, SubCheckWindow::CmdDelete);
    QVERIFY(sheet->isInDeleteMode());
    QCOMPARE(sheet->viewport()->cursor().shape(), DeleteCursor().shape());
    // The pointer rests over the first item.
    QCursor::setPos(sheet->itemBox(0)->mapToGlobal(QPoint(5, 5)));

    // Both start at the opposite of what is expected, so the checks below also fail if the
    // question never comes.
    bool modeAtQuestion = true;
    bool tickAtQuestion = false;
    // An answer given as a function runs at the moment the box would be on screen. That is the one
    // chance to see the sheet's state during the question, since Press and the clicks return only
    // after it.
    MessageBox::setNextAnswer([&](const MessageBox::Shown&) {
        modeAtQuestion = sheet->isInDeleteMode();
        tickAtQuestion = sheet->itemBox(3)->isChecked();
        return answer;
    });
    if (bySpace) {
        SpaceOnItem(window, 3);
    } else {
        ClickItem(window, 3);
    }
    QCOMPARE(MessageBox::shown().size(), 1);
    const MessageBox::Shown box = MessageBox::shown()[0];
    QCOMPARE(box.text, QString("Delete the following item?\r\nBuy the rings"));
    QCOMPARE(box.caption, QString("Delete?"));
    QCOMPARE(box.buttons, notify::Buttons::YesNo);
    QVERIFY(!modeAtQuestion);
    QVERIFY(tickAtQuestion);

    // After No the sheet has to be as it was before Delete was pressed, with the same window and
    // the tick still set. It must not count as modified either, or closing it would ask about a
    // change nobody made.
    if (answer == notify::AnswerNo) {
        QCoreApplication::processEvents();
        QCOMPARE(PanelFrame::findOpen(7), window.data());
        QVERIFY(!sheet->isInDeleteMode());
        QVERIFY(sheet->itemBox(3)->isChecked());
        QVERIFY(!sheet->isModified());
        QCOMPARE(StoredItems(7).size(), 5);
        return;
    }
    CheckList* reopened = Reopened(window, 7);
    QVERIFY(reopened);
    QCOMPARE(Texts(reopened->sheet()),
             (QStringList{"Book the hall", "Hire the band", "Order the cake", "Send invitations"}));
    // The items after the deleted one move up, so "Send invitations" goes from number 5 to 4 and
    // the numbers keep no gap.
    QCOMPARE(StoredItems(7), (QStringList{"1:Book the hall:[ ]", "2:Hire the band:[ ]",
                                          "3:Order the cake:[ ]", "4:Send invitations:[ ]"}));
    QTRY_COMPARE(OpenChildCount, 1);
}

void TestChecklistWindow::deleteStoresTicksFirst() {
    ChecklistShell w;
    QVERIFY(w.ok());
    QPointer<CheckList> window = Open(*w, 7);
    QVERIFY(window);
    ClickItem(window, 0);
    ClickItem(window, 4);
    Press(window, SubCheckWindow::CmdDelete);
    MessageBox::setNextAnswer(notify::AnswerYes);
    // Deletes "Hire the band", which itself has no tick, so the three ticks all belong to items
    // that remain.
    ClickItem(window, 1);
    QVERIFY(Reopened(window, 7));
    // Items 1 and 5 were ticked on screen and item 4 was stored ticked. With item 2 gone, 3, 4 and
    // 5 become 2, 3 and 4, and each tick has to move with its text and not stay with its number.
    QCOMPARE(StoredItems(7), (QStringList{"1:Book the hall:[X]", "2:Order the cake:[ ]",
                                          "3:Buy the rings:[X]", "4:Send invitations:[X]"}));
}

// A tick that cannot be stored stops the deletion: nothing is deleted and
// the window stays open with its changes.
void TestChecklistWindow::deleteStopsWhenTheSaveFails() {
    ChecklistShell w;
    QVERIFY(w.ok());
    QPointer<CheckList> window = Open(*w, 7);
    QVERIFY(window);
    const QStringList before = StoredItems(7);
    ClickItem(window, 0);
    Press(window, SubCheckWindow::CmdDelete);
    // Set after the click, which only changes the screen. The Yes below starts the storing, and
    // that is where the fault strikes.
    engine::InjectFault("UpdateRecord", 1, engine::DiskFull);
    MessageBox::setNextAnswer(notify::AnswerYes);
    // The engine's box comes while the sheet is busy storing.
    bool busyAtError = false;
    // The second answer in the queue. Answers are used in order: Yes goes to the delete question,
    // this function to the engine's error box.
    MessageBox::setNextAnswer([&](const MessageBox::Shown&) {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        busyAtError = window->sheet()->isBusy() && cursor && cursor->shape() == Qt::WaitCursor;
        return int(notify::AnswerOk);
    });
    ClickItem(window, 1);
    QVERIFY(busyAtError);
    // The failure must undo the busy state too, flag and wait cursor both; otherwise the window
    // would stay open but look occupied.
    QVERIFY(!window->sheet()->isBusy());
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QCOMPARE(MessageBox::shown().size(), 2);
    QCOMPARE(MessageBox::shown()[1].caption, QString("Paradox Error"));
    QCOMPARE(MessageBox::shown()[1].text, EngineErrorText(engine::DiskFull));
    QCoreApplication::processEvents();
    QCOMPARE(PanelFrame::findOpen(7), window.data());
    QVERIFY(window->sheet()->isModified());
    QCOMPARE(StoredItems(7), before);
    // The close question still asks for the ticks; No lets the window go.
    MessageBox::setNextAnswer(notify::AnswerNo);
    window->close();
    QTRY_VERIFY(window.isNull());
}

void TestChecklistWindow::deleteModeEnds() {
    ChecklistShell w;
    QVERIFY(w.ok());
    CheckList* window = Open(*w, 7);
    QVERIFY(window);
    SubCheckWindow* sheet = window->sheet();
    Press(window, SubCheckWindow::CmdDelete);
    QVERIFY(sheet->isInDeleteMode());
    // The Delete button is a switch: pressed a second time, it ends the mode without a question.
    Press(window, SubCheckWindow::CmdDelete);
    QVERIFY(!sheet->isInDeleteMode());
    // The attribute says whether the viewport has a cursor of its own. Comparing shapes would not
    // tell a cursor that was taken off from one replaced by an arrow.
    QVERIFY(!sheet->viewport()->testAttribute(Qt::WA_SetCursor));

    Press(window, SubCheckWindow::CmdDelete);
    sheet->itemBox(2)->setFocus();
    QTest::keyClick(sheet->itemBox(2), Qt::Key_Escape);
    QVERIFY(!sheet->isInDeleteMode());
    QVERIFY(!sheet->viewport()->testAttribute(Qt::WA_SetCursor));

    // Right after the Delete button, the Esc key reaches it first.
    Press(window, SubCheckWindow::CmdDelete);
    QTest::keyClick(window->BottomButtons()->button(SubCheckWindow::CmdDelete), Qt::Key_Escape);
    QVERIFY(!sheet->isInDeleteMode());
    // Esc ends delete mode and goes no further: it must not close the window as Cancel would.
    QVERIFY(window->isVisible());
    QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(Problems()));
}

// A click on the sheet where no item is ends delete mode and deletes
// nothing.
void TestChecklistWindow::clickPastTheItems_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("line"); // of the page
    QTest::newRow("below the last item") << 20 << 6;
    // -1 stands for a point 3 pixels above the lower edge of the viewport, however high the window
    // happens to be.
    QTest::newRow("at the foot of the sheet") << 20 << -1;
    QTest::newRow("right of an item") << 670 << 1;
}

void TestChecklistWindow::clickPastTheItems() {
    QFETCH(int, x);
    QFETCH(int, line);
    ChecklistShell w;
    QVERIFY(w.ok());
    CheckList* window = Open(*w, 7);
    QVERIFY(window);
    SubCheckWindow* sheet = window->sheet();
    const int L = sheet->lineHeight();
    const int y = line < 0 ? sheet->viewport()->height() - 3 : line * L + L / 2;
    // The page is the widget that holds the item boxes. The click goes to it directly, in its own
    // coordinates.
    QWidget* page = sheet->itemBox(0)->parentWidget();
    // Makes sure of the premise: with a box at this point, the test would be about an item click
    // instead.
    QVERIFY(!page->childAt(x, y));

    Press(window, SubCheckWindow::CmdDelete);
    QVERIFY(sheet->isInDeleteMode());
    QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    QVERIFY(!sheet->isInDeleteMode());
    QVERIFY(!sheet->viewport()->testAttribute(Qt::WA_SetCursor));
    QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(Problems()));
    QCOMPARE(StoredItems(7).size(), 5);
    // Outside delete mode such a click does nothing either.
    QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    QVERIFY(!sheet->isInDeleteMode());
    QVERIFY(!sheet->isModified());
}

// An item click that comes without its box (command 105) takes the item
// under the pointer, counting the scrolled part of the sheet, and nothing
// when the pointer is past the items.
void TestChecklistWindow::deleteByPointer_data() {
    QTest::addColumn<int>("scrolledTo"); // -1: the end
    QTest::addColumn<int>("line");       // of the page under the pointer
    QTest::addColumn<QString>("asked");  // the item asked about; empty: none
    QTest::newRow("first line") << 0 << 0 << "Task number 1";
    QTest::newRow("scrolled") << -1 << 27 << "Task number 28";
    QTest::newRow("past the last item") << -1 << 30 << "";
    // Line -1 gives a y above the page: with L = 20 it is -20 + 10 = -10. It must not be taken for
    // the first item.
    QTest::newRow("above the first item") << 0 << -1 << "";
}

void TestChecklistWindow::deleteByPointer() {
    QFETCH(int, scrolledTo);
    QFETCH(int, line);
    QFETCH(QString, asked);
    ChecklistShell w;
    QVERIFY(w.ok());
    CheckList* window = Open(*w, 3);
    QVERIFY(window);
    SubCheckWindow* sheet = window->sheet();
    QCOMPARE(sheet->itemCount(), 30);
    QScrollBar* bar = sheet->verticalScrollBar();
    const int L = sheet->lineHeight();
    // One step of the bar is 10 pixels, and the page is 31 lines long. With L = 20 and a viewport
    // 300 high, the maximum is (620 - 300) / 10 = 32.
    QCOMPARE(bar->maximum(), (31 * L - sheet->viewport()->height()) / 10);
    QVERIFY(bar->maximum() > 0);
    bar->setValue(scrolledTo < 0 ? bar->maximum() : scrolledTo);

    Press(window, SubCheckWindow::CmdDelete);
    // The pointer in the middle of that line of the page.
    const QPoint inPage(20, line * L + L / 2);
    const QPoint inViewport = inPage - QPoint(0, bar->value() * 10);
    QCursor::setPos(sheet->viewport()->mapToGlobal(inViewport));
    // The answer is No, as only the item named in the question matters here and the list should
    // stay whole.
    if (!asked.isEmpty()) {
        MessageBox::setNextAnswer(notify::AnswerNo);
    }
    // Sent, not posted: the command has been handled when the call returns, so the checks can
    // follow at once. It carries no box, which leaves the pointer's position to decide.
    post::SendCommand(sheet, SubCheckWindow::ItemControl);
    QVERIFY(!sheet->isInDeleteMode());
    if (asked.isEmpty()) {
        QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(Problems()));
    } else {
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown()[0].text, "Delete the following item?\r\n" + asked);
    }
}

// Tab through a list longer than the sheet keeps the focused item in sight.
void TestChecklistWindow::keyboardFocusScrolls() {
    ChecklistShell w;
    QVERIFY(w.ok());
    CheckList* window = Open(*w, 3);
    QVERIFY(window);
    SubCheckWindow* sheet = window->sheet();
    // True only when the whole box lies inside the viewport; a box that is half scrolled off
    // doesn't count.
    const auto inSight = [sheet](int index) {
        const QRect box(sheet->itemBox(index)->mapTo(sheet->viewport(), QPoint(0, 0)),
                        sheet->itemBox(index)->size());
        return sheet->viewport()->rect().contains(box);
    };
    // The last item has to start out of sight, or the scrolling below would prove nothing.
    QVERIFY(!inSight(29));
    w->activateWindow();
    // Without an active window, focusWidget() gives null whatever has been asked for.
    QVERIFY(QTest::qWaitForWindowActive(w.operator->()));
    // Starts one item before the end, so that the Tab key itself moves the focus to the last item
    // and causes the scroll.
    sheet->itemBox(28)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(sheet->itemBox(28), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), sheet->itemBox(29));
    QVERIFY(inSight(29));
    QVERIFY(sheet->verticalScrollBar()->value() > 0);
    // The way back: focus on the first item has to bring the bar to exactly 0, not just near the
    // top.
    sheet->itemBox(0)->setFocus(Qt::BacktabFocusReason);
    QVERIFY(inSight(0));
    QCOMPARE(sheet->verticalScrollBar()->value(), 0);
}

// ---- Help and Print -------------------------------------------------------------------------

void TestChecklistWindow::helpButton() {
    ChecklistShell w;
    QVERIFY(w.ok());
    CheckList* window = Open(*w, 7);
    QVERIFY(window);
    // Made before the press, so that the call for help is recorded.
    HelpRecorder help;
    Press(window, SubCheckWindow::CmdHelp);
    QCOMPARE(help.calls, (QList<HelpCall>{{"NUPTOVA.HLP", HelpViewer::Command::Context, 2201}}));
    QCOMPARE(HelpContext, quint32(2201));
}

// While a list window has the focus, Alt with a button's letter presses that
// button, even where the menu bar has an item with the same letter
// (Checklists, Help): nothing of the menu opens.
void TestChecklistWindow::panelMnemonicsBeforeTheMenu_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("onItem"); // the focus on an item, else on a button
    QTest::addColumn<QString>("expect");
    QTest::newRow("Alt+C on an item: Cancel") << int(Qt::Key_C) << true << "cancelled";
    QTest::newRow("Alt+C on a button: Cancel") << int(Qt::Key_C) << false << "cancelled";
    QTest::newRow("Alt+H on an item: Help") << int(Qt::Key_H) << true << "help";
    QTest::newRow("Alt+H on a button: Help") << int(Qt::Key_H) << false << "help";
    QTest::newRow("Alt+D: Delete mode") << int(Qt::Key_D) << true << "delete mode";
    QTest::newRow("Alt+O: OK") << int(Qt::Key_O) << true << "stored";
}

void TestChecklistWindow::panelMnemonicsBeforeTheMenu() {
    QFETCH(int, key);
    QFETCH(bool, onItem);
    QFETCH(QString, expect);
    ChecklistShell w;
    QVERIFY(w.ok());
    QPointer<CheckList> window = Open(*w, 7);
    QVERIFY(window);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.operator->()));
    SubCheckWindow* sheet = window->sheet();
    ClickItem(window, 0); // a tick, which only OK stores
    // The button with the focus is Print, whose letter is in none of the rows, so the key works by
    // its mnemonic and not by the focus. The cast gives both branches of ?: one type, as a check
    // box and a push button pointer have none in common.
    QWidget* focus = onItem ? static_cast<QWidget*>(sheet->itemBox(1))
                            : window->BottomButtons()->button(SubCheckWindow::CmdPrint);
    focus->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), focus);
    HelpRecorder help;

    QTest::keyClick(focus, Qt::Key(key), Qt::AltModifier);
    QCoreApplication::processEvents();
    // Checked before the outcome: an open menu would mean that the menu bar took the key from the
    // panel.
    QVERIFY2(!QApplication::activePopupWidget(), "a menu opened");
    if (expect == "cancelled" || expect == "stored") {
        QTRY_VERIFY(window.isNull());
        // OK and Cancel both close the window, so only the table tells which one was pressed.
        // value(0) gives an empty string for an empty list, which fails the comparison instead of
        // stopping the run.
        QCOMPARE(StoredItems(7).value(0),
                 QString(expect == "stored" ? "1:Book the hall:[X]" : "1:Book the hall:[ ]"));
    } else if (expect == "help") {
        QCOMPARE(help.calls,
                 (QList<HelpCall>{{"NUPTOVA.HLP", HelpViewer::Command::Context, 2201}}));
    } else {
        QVERIFY(sheet->isInDeleteMode());
    }
    QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(Problems()));
    // In the help and delete mode rows the window is still open with an unsaved tick. Closing it
    // asks, and No drops the tick.
    if (window) {
        MessageBox::setNextAnswer(notify::AnswerNo);
        window->close();
    }
}

void TestChecklistWindow::printButton_data() {
    QTest::addColumn<bool>("chosen");
    QTest::newRow("printer chosen") << true;
    QTest::newRow("print dialog cancelled") << false;
}

// The printout shows the ticks as they stand on screen and changes nothing.
void TestChecklistWindow::printButton() {
    QFETCH(bool, chosen);
    ChecklistShell w;
    QVERIFY(w.ok());
    CheckList* window = Open(*w, 7);
    QVERIFY(window);
    ClickItem(window, 1);
    const QStringList before = StoredItems(7);

    // Shared between the test and the device, because the printing code owns the device and may
    // destroy it before the calls are read here.
    auto recording = std::make_shared<DeviceRecording>();
    SetPrintDeviceFactoryForTests([recording](const PrinterSetup&) -> std::unique_ptr<PrintDevice> {
        return std::make_unique<RecordingDevice>(recording);
    });
    DialogScript dialogs;
    // With no answer scripted, the print dialog counts as cancelled; that is the second row.
    if (chosen) {
        // The factory above ignores the set-up it is given and hands out the recording device, so
        // the file name plays no part.
        dialogs.answerPrint(PrintDialogAnswer::choose(PdfSetup("unused.pdf")));
    }
    Press(window, SubCheckWindow::CmdPrint);
    // Taken off right after the press and before the first check: a failed check leaves the test
    // at once, and the factory would then stay for the tests that follow.
    SetPrintDeviceFactoryForTests({});

    QCOMPARE(dialogs.printRequests().size(), 1);
    QVERIFY(!dialogs.printRequests()[0].allowPageRange);
    QVERIFY(!dialogs.printRequests()[0].allowSelection);
    if (chosen) {
        QCOMPARE(recording->texts(DeviceCall::StartDoc), QStringList{"CheckList"});
        QCOMPARE(recording->texts(),
                 (QStringList{"Groom's checklist", "Book the hall", "Hire the band",
                              "Order the cake", "Buy the rings", "Send invitations"}));
        // Two ticked items: the one stored and the one ticked on screen.
        QCOMPARE(recording->count(DeviceCall::Line), 12);
        QCOMPARE(recording->count(DeviceCall::EndDoc), 1);
    } else {
        // A cancelled dialog must not even start a document, so the recording holds no call at
        // all.
        QVERIFY(recording->calls.isEmpty());
    }
    // Printing reads the boxes but doesn't store them: the tick on "Hire the band" is still
    // unsaved and the table is as before.
    QVERIFY(window->sheet()->isModified());
    QVERIFY(!window->sheet()->isBusy());
    QCOMPARE(StoredItems(7), before);
    QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(Problems()));
}

// Supplies main() with a QApplication, which the widgets need. The .moc file has to be included
// below because a Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestChecklistWindow)
#include "tst_checklistwindow.moc"
