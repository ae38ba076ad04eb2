// SPDX-License-Identifier: GPL-3.0-or-later
// The "Your Wedding" dialog over the real main window: loading and saving
// the wedding record, OK, Cancel, the date check, the close query, help and
// the shared keys of its edits.
#include "app/ShellFixture.h"
#include "app/StatusLine.h"
#include "support/PostedEvents.h"
#include "text/FieldText.h"
#include "toolkit/Commands.h"
#include "toolkit/DateEdit.h"
#include "wedding/YourWeddingDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

using Dialog = YourWeddingDialog;

namespace {
// The record as stored: read back from the table into the buffer.
QString Stored(engine::FieldNumber field) {
    // The dialog keeps its data in record 1. Reading it back overwrites the record buffer, so the
    // answer shows what the table holds and not what a dialog last put in the buffer.
    if (engine::GotoRecord(WeddingRecord.table(), 1) != engine::Ok ||
        engine::ReadRecord(WeddingRecord.record()) != engine::Ok) {
        // A failed read gives a text that no test expects, so it cannot pass for an empty field.
        return QStringLiteral("<unreadable>");
    }
    return FieldText(WeddingRecord.table(), WeddingRecord.record(), field);
}

// Reads the record afresh like Stored(), but asks the engine whether the field is blank instead of
// comparing its text. The flag starts as false, so it takes a positive answer to pass.
bool StoredBlank(engine::FieldNumber field) {
    bool blank = false;
    engine::GotoRecord(WeddingRecord.table(), 1);
    engine::ReadRecord(WeddingRecord.record());
    engine::IsBlank(WeddingRecord.record(), field, blank);
    return blank;
}

// The date in the record buffer; an invalid date when it cannot be read.
QDate BufferedDate() {
    // Nothing is read from the table here. Callers run Stored() first, which leaves the stored
    // record in the buffer.
    engine::Date date = 0;
    int m = 0, d = 0, y = 0;
    if (engine::GetDate(WeddingRecord.record(), wedd::Date, date) != engine::Ok ||
        engine::DecodeDate(date, m, d, y) != engine::Ok) {
        return QDate();
    }
    // The engine decodes to month, day, year, while QDate takes year, month, day.
    return QDate(y, m, d);
}

// Puts one field straight into the table, past the dialog. It does not move to a record first, so
// it changes the current one. Tests call it before they construct the dialog, because the dialog
// takes its texts from the record at that point.
void Store(engine::FieldNumber field, const QString& text) {
    PutFieldText(WeddingRecord.table(), WeddingRecord.record(), field, text);
    engine::UpdateRecord(WeddingRecord.record());
}

// Waits until the window is active, since focus changes inside it only take effect then. The
// result is false if that does not happen in time, and callers stop there.
bool ShowDialog(Dialog& dialog) {
    dialog.show();
    dialog.activateWindow();
    return QTest::qWaitForWindowActive(&dialog);
}

// Types into the edit without emptying it, so text already there stays: " Baker" typed after a
// loaded "Thomas" extends it. A test that wants to replace a value clears the edit itself.
void Type(Dialog& dialog, int id, const QString& text) {
    QWidget* edit = dialog.control(id);
    edit->setFocus();
    QTest::keyClicks(edit, text);
}

void Click(Dialog& dialog, int id) {
    QTest::mouseClick(dialog.control<QPushButton>(id), Qt::LeftButton);
    // Lets events posted by the click run before the caller looks at the outcome.
    QCoreApplication::processEvents();
}

// The captions in the order the boxes appeared, so that one comparison checks how many there were,
// which ones and their sequence.
QStringList Captions() {
    QStringList captions;
    for (const MessageBox::Shown& box : MessageBox::shown()) {
        captions << box.caption;
    }
    return captions;
}
} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data supplies the rows for the test
// of the same name. init() and cleanup() surround each row, not just each test.
class TestYourWedding : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { MessageBox::install(); }
    // Runs before each row, so a row does not build on the shell state of the one before.
    void init() { StartShellTest(); }
    // Runs even when a check has ended the test early, so an injected fault cannot reach the next
    // test.
    void cleanup() { ClearEngineFaults(); }

    void theDialog();
    void openedFromTheMenu();
    void firstRun();
    void savedAndShownNextTime_data();
    void savedAndShownNextTime();
    void okWithoutChangesWritesNothing();
    void cancelDropsChanges_data();
    void cancelDropsChanges();
    void invalidDateKeepsTheDialogOpen();
    void closeQuery_data();
    void closeQuery();
    void helpContexts_data();
    void helpContexts();
    void helpButton_data();
    void helpButton();
    void sharedKeys_data();
    void sharedKeys();
    void addressFocusKeepsNoSelection();
};

void TestYourWedding::theDialog() {
    ShellWindow w;
    QVERIFY(w.ok());
    // The dialog is not shown in this test, so the checks cover what its construction alone sets
    // up.
    Dialog dialog(w.get());
    QCOMPARE(dialog.objectName(), QString("YourWedding"));
    QCOMPARE(dialog.windowTitle(), QString("Your Wedding"));
    // The cast gives null for a plain line edit, so this checks the control's class and not just
    // that it exists.
    QVERIFY(qobject_cast<DateEdit*>(dialog.control(Dialog::IdDate)));
    QCOMPARE(dialog.control<QLineEdit>(Dialog::IdDate)->maxLength(), 8);
    QCOMPARE(dialog.control<QLineEdit>(Dialog::IdGroom)->maxLength(), 25);
    QCOMPARE(dialog.control<QLineEdit>(Dialog::IdBride)->maxLength(), 25);
    // The limit counts characters as stored, with two for each line break.
    QCOMPARE(dialog.control<MultiLineEdit>(Dialog::IdAddress)->textLimit(), 119);
    QCOMPARE(dialog.control<QLineEdit>(Dialog::IdInitial)->maxLength(), 1);
    // Masked, because the alignment also carries vertical flags that do not matter here.
    QCOMPARE(dialog.control<QLineEdit>(Dialog::IdInitial)->alignment() & Qt::AlignHCenter,
             Qt::AlignHCenter);
    QCOMPARE(dialog.controlText(ctl::Ok), QString("OK"));
    QCOMPARE(dialog.controlText(ctl::Cancel), QString("Cancel"));
    QCOMPARE(dialog.controlText(Dialog::IdHelp), QString("&Help"));
    QStringList labels;
    // Labels are looked up by their text among all controls; their order and position are not
    // checked.
    for (QWidget* c : dialog.controls()) {
        if (auto* label = qobject_cast<QLabel*>(c)) {
            labels << label->text();
        }
    }
    for (const char* label : {"Wedding Date:", "MM/DD/YY", "Groom:", "Bride:",
                              "Return address (including name):", "Single Initial:"}) {
        // Reports the missing label's text when the check fails.
        QVERIFY2(labels.contains(label), label);
    }
}

// Chosen from the File menu: the menu's closing empties the status line and
// the help context before the dialog's first edit makes its own current.
void TestYourWedding::openedFromTheMenu() {
    ShellWindow w;
    QVERIFY(w.ok());
    QCoreApplication::processEvents();
    QMenu* file = w->menuBarItems().first()->menu();
    // Opens the menu through the menu bar and then highlights the command, as a user would, so
    // that the menu has set a help context of its own before the dialog appears.
    w->menu()->setActiveAction(file->menuAction());
    QTRY_VERIFY(file->isVisible());
    file->setActiveAction(w->commandAction(cmd::YourWedding));
    QCoreApplication::processEvents();
    // The starting point for the test: the highlighted command's topic is current, so the 2301
    // seen later must come from the dialog.
    QCOMPARE(HelpContext, quint32(3300));

    // Both start with values the test does not expect. If the callback below stops early, the
    // comparisons after it fail instead of passing by accident.
    quint32 inside = 0;
    QString status = QStringLiteral("<unread>");
    // The first function brings the dialog up, the second runs while it is open, and the result is
    // the name of the dialog that was met. Return carries out the highlighted menu command.
    const QString seen =
        WithModal([&] { QTest::keyClick(file, Qt::Key_Return); },
                  [&](QWidget* dialog) {
                      // A failed check in here leaves only this function, not the test. Posted
                      // events must be delivered first, so that late updates from the closing menu
                      // are included in the two values.
                      QVERIFY(PostedEventsDelivered());
                      inside = HelpContext;
                      status = w->statusLine()->currentText();
                      // 101 is the date edit, the first to get the focus.
                      QCOMPARE(dialog->focusWidget(), static_cast<Dialog*>(dialog)->control(101));
                  });
    QCOMPARE(seen, QString("YourWedding"));
    QCOMPARE(inside, quint32(2301));
    QCOMPARE(status, QString());
}

// On a first run the dialog opens by itself with every edit empty; OK with
// nothing typed leaves a record with blank texts.
void TestYourWedding::firstRun() {
    ShellWindow w(true, false);
    QVERIFY(w.ok());
    // Filled while the dialog is open and compared after it has closed.
    QStringList texts;
    bool closedByOk = false;
    // Nothing has to be triggered here, hence the empty first function.
    const QString seen =
        WithModal([] {},
                  [&](QWidget* widget) {
                      auto* dialog = qobject_cast<Dialog*>(widget);
                      QVERIFY(dialog);
                      for (int id : {101, 102, 103, 104, 105}) {
                          texts << dialog->controlText(id);
                      }
                      QTest::mouseClick(dialog->control<QPushButton>(ctl::Ok), Qt::LeftButton);
                      // Visibility and result are taken here, while the dialog is still at hand.
                      closedByOk = !dialog->isVisible() && dialog->result() == QDialog::Accepted;
                  });
    QCOMPARE(seen, QString("YourWedding"));
    // Expects five empty strings, so a callback that never ran, leaving an empty list, fails too.
    QCOMPARE(texts, QStringList(5, QString()));
    QVERIFY(closedByOk);
    // Blankness is asked of the engine, field by field.
    for (auto field : {wedd::Bride, wedd::Groom, wedd::Date, wedd::Address, wedd::Initial}) {
        QVERIFY(StoredBlank(field));
    }
    // An empty date passes the date check: no message was shown.
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestYourWedding::savedAndShownNextTime_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("field");
    QTest::addColumn<QStringList>("typed"); // lines; Enter between them
    QTest::addColumn<QString>("shown");     // the edit's text next time
    QTest::newRow("date") << 101 << int(wedd::Date) << QStringList{"12/25/93"} << "12/25/93";
    // Exactly 25 characters, the edit's limit, so the extra keys typed by the test must be
    // refused.
    QTest::newRow("groom, 25 characters")
        << 102 << int(wedd::Groom) << QStringList{"Thomas Alexander Baker-Ro"}
        << "Thomas Alexander Baker-Ro";
    // 14 characters, the one row that does not fill its edit.
    QTest::newRow("bride") << 103 << int(wedd::Bride) << QStringList{"Anna Lindqvist"}
                           << "Anna Lindqvist";
    QTest::newRow("initial") << 105 << int(wedd::Initial) << QStringList{"B"} << "B";
    // 21 + 2 + 31 + 2 + 63 = 119 characters as stored (CR LF counts two).
    const QStringList lines{"Anna and Thomas Baker", "1234 Orchard Lane, Apartment 56",
                            "Springfield Heights, Lane County, Oregon 97477, United States"};
    QString last = lines[2];
    // The last line has 61 characters, so two dots bring it to 63.
    last = last.leftJustified(63, QLatin1Char('.'), true);
    const QStringList address{lines[0], lines[1], last};
    // Guards the sum above: if someone edits the lines, this fails before the address row is
    // added.
    QCOMPARE(address.join("\r\n").size(), 119);
    QTest::newRow("119-character address")
        << 104 << int(wedd::Address) << address << address.join("\r\n");
}

// Typed, stored with OK, and shown in full when the program is started again.
void TestYourWedding::savedAndShownNextTime() {
    QFETCH(int, id);
    QFETCH(int, field);
    QFETCH(QStringList, typed);
    QFETCH(QString, shown);
    // Declared outside the inner block, so the data outlives the first main window and the second
    // one finds what was saved.
    ShellData data;
    QVERIFY(data.ok());
    {
        // The first run of the program. The block's end destroys the dialog and then the main
        // window, which has to happen before the second run starts.
        auto w = MakeMainWindow();
        QVERIFY(w->isMade());
        Dialog dialog(w.get());
        QVERIFY(ShowDialog(dialog));
        QWidget* edit = dialog.control(id);
        edit->setFocus();
        for (int i = 0; i < typed.size(); ++i) {
            if (i > 0) {
                // In the address edit, Return starts a new line and does not press OK.
                QTest::keyClick(edit, Qt::Key_Return);
            }
            QTest::keyClicks(edit, typed[i]);
        }
        // The bride's name leaves room for 11 more characters, so there the extra keys would be
        // accepted.
        if (id != Dialog::IdBride) {
            // A full edit takes nothing more.
            QTest::keyClicks(edit, "XY");
        }
        QCOMPARE(dialog.controlText(id), shown);
        QVERIFY(dialog.isChanged());
        Click(dialog, ctl::Ok);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // A successful store clears the changed mark.
        QVERIFY(!dialog.isChanged());
        QCOMPARE(Stored(engine::FieldNumber(field)), shown);
        if (id == Dialog::IdDate) {
            // Stored() has just filled the buffer. The two-digit year 93 is taken as 1993.
            QCOMPARE(BufferedDate(), QDate(1993, 12, 25));
        }
        // Closing the main window asks a question, so the answer has to be queued before the call.
        MessageBox::setNextAnswer(notify::AnswerYes);
        w->close();
    }
    // The engine session must have ended with the first window; otherwise the second run would not
    // really start from the stored data.
    QVERIFY(!engine::SessionOpen());

    auto w = MakeMainWindow();
    QVERIFY(w->isMade());
    Dialog dialog(w.get());
    // This dialog is never shown: construction alone loads the record.
    QCOMPARE(dialog.controlText(id), shown);
    // Filling the edits from the record must not count as a change by the user.
    QVERIFY(!dialog.isChanged());
    if (id == Dialog::IdAddress) {
        // The edit itself separates lines with a single LF, while controlText() and the table use
        // CR LF.
        QCOMPARE(dialog.control<QPlainTextEdit>(id)->toPlainText(), typed.join('\n'));
    }
    // The question on closing the first window is the only box of both runs, so saving and loading
    // raised none.
    QCOMPARE(Captions(), QStringList{"Wedding Planner"});
}

// OK with the changed mark clear closes at once and writes nothing (a write
// would meet the fault below).
void TestYourWedding::okWithoutChangesWritesNothing() {
    ShellWindow w;
    QVERIFY(w.ok());
    Dialog dialog(w.get());
    QVERIFY(ShowDialog(dialog));
    // Set after the dialog is up, so that only a write caused by OK could meet it.
    engine::InjectFault("UpdateRecord", 1, engine::DiskFull);
    Click(dialog, ctl::Ok);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // An attempted write would have shown an error box and set the error flag; both must be
    // untouched.
    QVERIFY(MessageBox::shown().isEmpty());
    QVERIFY(!EngineErrorFlag);
}

void TestYourWedding::cancelDropsChanges_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("Cancel button") << 0;
    QTest::newRow("Esc") << 1;
    QTest::newRow("close command") << 2;
}

void TestYourWedding::cancelDropsChanges() {
    // Picks the way out: 0 the button, 1 the Esc key, 2 closing the window.
    QFETCH(int, how);
    ShellWindow w;
    QVERIFY(w.ok());
    // Gives the record a value that the typed " Baker" would visibly alter if it were saved.
    Store(wedd::Groom, "Thomas");
    Dialog dialog(w.get());
    QVERIFY(ShowDialog(dialog));
    QCOMPARE(dialog.controlText(Dialog::IdGroom), QString("Thomas"));
    Type(dialog, Dialog::IdGroom, " Baker");
    // Deliberately unreadable: if leaving this way ran the date check, a message would appear and
    // the test would fail.
    Type(dialog, Dialog::IdDate, "99/99/99");
    QVERIFY(dialog.isChanged());
    switch (how) {
    case 0:
        Click(dialog, ctl::Cancel);
        break;
    case 1:
        // Sent to the edit and not to the dialog, so the edit has to let Esc through.
        QTest::keyClick(dialog.control(Dialog::IdDate), Qt::Key_Escape);
        break;
    default:
        dialog.close();
        break;
    }
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // No date message, and no question about the unsaved changes either.
    QVERIFY(MessageBox::shown().isEmpty());
    QCOMPARE(Stored(wedd::Groom), QString("Thomas"));
    QVERIFY(StoredBlank(wedd::Date));
}

// A date that cannot be read shows its message and keeps the dialog open;
// nothing is stored until the date is right.
void TestYourWedding::invalidDateKeepsTheDialogOpen() {
    ShellWindow w;
    QVERIFY(w.ok());
    Store(wedd::Date, "06/12/27");
    // Kept as the table returns it, so the later comparison does not depend on how the date is
    // formatted.
    const QString before = Stored(wedd::Date);
    QVERIFY(!before.isEmpty());
    Dialog dialog(w.get());
    QVERIFY(ShowDialog(dialog));
    // A valid change beside the bad date, to show that the date check holds back the whole record
    // and not just its own field.
    Type(dialog, Dialog::IdGroom, "Thomas");
    QLineEdit* date = dialog.control<QLineEdit>(Dialog::IdDate);
    // The loaded date already fills the eight characters, so new keys would be refused without
    // this.
    date->clear();
    // Month 13 and day 45 are both out of range.
    Type(dialog, Dialog::IdDate, "13/45/93");

    MessageBox::setNextAnswer(notify::AnswerOk);
    Click(dialog, ctl::Ok);
    QVERIFY(dialog.isVisible());
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown()[0].text, QString("Invalid date.  Type as:\r\n      MM/DD/YY"));
    QCOMPARE(Stored(wedd::Date), before);
    // This read puts the old record back into the buffer, so the second OK below must supply the
    // groom's name again from the edit.
    QCOMPARE(Stored(wedd::Groom), QString());
    QVERIFY(dialog.isChanged());

    date->clear();
    // Single-digit month and day are accepted, and the year 27 becomes 2027, unlike 93, which
    // becomes 1993.
    Type(dialog, Dialog::IdDate, "7/4/27");
    Click(dialog, ctl::Ok);
    QVERIFY(!dialog.isVisible());
    // Still the one message from the first attempt.
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(Stored(wedd::Groom), QString("Thomas"));
    QCOMPARE(BufferedDate(), QDate(2027, 7, 4));
}

// Each row answers the query differently. In all of them the first store fails, and both boxes
// follow from a single click on OK.
void TestYourWedding::closeQuery_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("stored");
    QTest::newRow("No closes without saving")
        << int(notify::AnswerNo) << true << QStringList{"Paradox Error", "Attention!"} << "";
    QTest::newRow("Cancel stays open")
        << int(notify::AnswerCancel) << false << QStringList{"Paradox Error", "Attention!"} << "";
    // Yes stores again. Once an engine call has failed, every later result
    // counts as a failure, so the dialog cannot tell the store worked and
    // stays open with its changed mark.
    QTest::newRow("Yes saves again")
        << int(notify::AnswerYes) << false << QStringList{"Paradox Error", "Attention!"} << "Anna";
}

// A failed store keeps the changed mark, so the close query asks.
void TestYourWedding::closeQuery() {
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(QStringList, boxes);
    QFETCH(QString, stored);
    ShellWindow w;
    QVERIFY(w.ok());
    Dialog dialog(w.get());
    QVERIFY(ShowDialog(dialog));
    Type(dialog, Dialog::IdBride, "Anna");
    // Makes the store behind OK fail, while the one repeated after Yes gets through, as the row
    // expecting "Anna" shows.
    engine::InjectFault("UpdateRecord", 1, engine::DiskFull);

    // Answers are used in the order they are queued: this one for the error box, the next for the
    // close query.
    MessageBox::setNextAnswer(notify::AnswerOk);
    MessageBox::setNextAnswer(answer);
    Click(dialog, ctl::Ok);
    QCOMPARE(Captions(), boxes);
    QCOMPARE(MessageBox::shown()[0].text, EngineErrorText(engine::DiskFull));
    // Two boxes are known to exist here, because the caption check above ends the test otherwise.
    const MessageBox::Shown query = MessageBox::shown()[1];
    QCOMPARE(query.text, QString("Save changes?"));
    QCOMPARE(query.icon, notify::Icon::Stop);
    QCOMPARE(query.buttons, notify::Buttons::YesNoCancel);
    QCOMPARE(!dialog.isVisible(), closes);
    // The mark stays set in every row, even after No has closed the dialog.
    QVERIFY(dialog.isChanged());
    // Cleared before reading back, so the comparison sees the table's contents and not the effect
    // of the failure.
    ClearEngineFaults();
    QCOMPARE(Stored(wedd::Bride), stored);
}

// Each topic number is the edit's id plus 2200: 101 gives 2301 and 105 gives 2305.
void TestYourWedding::helpContexts_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<quint32>("context");
    QTest::newRow("date") << 101 << quint32(2301);
    QTest::newRow("groom") << 102 << quint32(2302);
    QTest::newRow("bride") << 103 << quint32(2303);
    QTest::newRow("address") << 104 << quint32(2304);
    QTest::newRow("initial") << 105 << quint32(2305);
}

// Focus and changes in each edit make its topic current.
void TestYourWedding::helpContexts() {
    QFETCH(int, id);
    QFETCH(quint32, context);
    ShellWindow w;
    QVERIFY(w.ok());
    Dialog dialog(w.get());
    QVERIFY(ShowDialog(dialog));
    // Moves the focus elsewhere first, so that focusing the tested edit is a real change. The date
    // edit, for one, already has the focus when the dialog opens. The last edit uses its neighbour
    // instead of itself.
    dialog.control(id == 105 ? 104 : 105)->setFocus();
    QCoreApplication::processEvents();
    dialog.control(id)->setFocus();
    QCoreApplication::processEvents();
    QCOMPARE(HelpContext, context);
    // Wiped so that only the typed key can bring the topic back; the focus does not move again.
    HelpContext = 0;
    QTest::keyClicks(dialog.control(id), "1");
    QCOMPARE(HelpContext, context);
}

void TestYourWedding::helpButton_data() {
    QTest::addColumn<int>("before"); // the edit focused before; 0 none
    QTest::addColumn<bool>("byMouse");
    QTest::addColumn<int>("focusAfter");
    QTest::addColumn<quint32>("context");
    QTest::newRow("after the bride, clicked") << 103 << true << 103 << quint32(2303);
    QTest::newRow("after the address, clicked") << 104 << true << 104 << quint32(2304);
    // A context of 0 stands for no topic: help then opens at its contents, and the focus ends on
    // the date edit.
    QTest::newRow("no edit left yet") << 0 << false << 101 << quint32(0);
}

void TestYourWedding::helpButton() {
    QFETCH(int, before);
    QFETCH(bool, byMouse);
    QFETCH(int, focusAfter);
    QFETCH(quint32, context);
    // Collects the help calls so that the test can compare them.
    HelpRecorder help;
    ShellWindow w;
    QVERIFY(w.ok());
    Dialog dialog(w.get());
    QVERIFY(ShowDialog(dialog));
    if (before) {
        dialog.control(before)->setFocus();
        QCoreApplication::processEvents();
    }
    // The first two rows repeat the topic the focused edit has set; the last one removes what the
    // date edit set on opening.
    HelpContext = context;
    if (byMouse) {
        Click(dialog, Dialog::IdHelp);
    } else {
        // click() presses the button without giving it the focus, unlike the mouse, after which
        // the dialog has to hand the focus back to the edit.
        dialog.control<QPushButton>(Dialog::IdHelp)->click();
    }
    // Comparing the whole list also proves that help was called just once.
    QCOMPARE(help.calls, (QList<HelpCall>{{"NUPTOVA.HLP",
                                           context ? HelpViewer::Command::Context
                                                   : HelpViewer::Command::Contents,
                                           context}}));
    QCOMPARE(dialog.focusWidget(), dialog.control(focusAfter));
    QVERIFY(dialog.isVisible());
}

void TestYourWedding::sharedKeys_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("F1") << int(Qt::Key_F1);
    QTest::newRow("F9") << int(Qt::Key_F9);
    QTest::newRow("Delete") << int(Qt::Key_Delete);
}

// F1 in an edit opens the edit's topic, F9 minimises the main window, and
// Delete only deletes (this dialog deletes no records).
void TestYourWedding::sharedKeys() {
    QFETCH(int, key);
    HelpRecorder help;
    ShellWindow w;
    QVERIFY(w.ok());
    QCoreApplication::processEvents();
    Store(wedd::Groom, "Jon");
    Dialog dialog(w.get());
    QVERIFY(ShowDialog(dialog));
    auto* groom = dialog.control<QLineEdit>(Dialog::IdGroom);
    groom->setFocus();
    // With the cursor before the "J", Delete has a character to remove and leaves "on".
    groom->setCursorPosition(0);
    QCoreApplication::processEvents();
    // Checks the topic before the key is sent, since F1 is expected to use it.
    QCOMPARE(HelpContext, quint32(2302));
    QTest::keyClick(groom, Qt::Key(key));
    QVERIFY(PostedEventsDelivered());

    QVERIFY(dialog.isVisible());
    // In the Delete row this also shows that no question about deleting a record came up.
    QVERIFY(MessageBox::shown().isEmpty());
    switch (key) {
    case Qt::Key_F1:
        QCOMPARE(help.calls,
                 (QList<HelpCall>{{"NUPTOVA.HLP", HelpViewer::Command::Context, 2302}}));
        QCOMPARE(groom->text(), QString("Jon"));
        break;
    case Qt::Key_F9:
        // Retried for a while, because the window system may minimise the window with a delay.
        QTRY_VERIFY(w->isMinimized());
        QVERIFY(help.calls.isEmpty());
        QCOMPARE(groom->text(), QString("Jon"));
        break;
    default:
        QCOMPARE(groom->text(), QString("on"));
        QVERIFY(dialog.isChanged());
        QVERIFY(help.calls.isEmpty());
        QVERIFY(!w->isMinimized());
        // Delete changed the edit's text only; the record waits for OK.
        QCOMPARE(Stored(wedd::Groom), QString("Jon"));
        break;
    }
}

// Tabbing into the address does not leave it selected.
void TestYourWedding::addressFocusKeepsNoSelection() {
    ShellWindow w;
    QVERIFY(w.ok());
    Store(wedd::Address, "Anna Baker\r\n12 Elm Street");
    Dialog dialog(w.get());
    QVERIFY(ShowDialog(dialog));
    auto* address = dialog.control<QPlainTextEdit>(Dialog::IdAddress);
    // Makes a selection on purpose, so there is something for the focus change to drop.
    address->selectAll();
    QVERIFY(address->textCursor().hasSelection());
    dialog.control(Dialog::IdBride)->setFocus();
    // A real Tab key, because setFocus() would not report a Tab as the reason for the focus
    // change. It also relies on the address following the bride in the tab order.
    QTest::keyClick(dialog.control(Dialog::IdBride), Qt::Key_Tab);
    QCoreApplication::processEvents();
    QCOMPARE(dialog.focusWidget(), address);
    QVERIFY(!address->textCursor().hasSelection());
    // Selecting everything had left the cursor at the end, so it must have been moved to the
    // start.
    QCOMPARE(address->textCursor().position(), 0);
}

// Supplies main() with a QApplication. The include after it is needed because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_MAIN(TestYourWedding)
#include "tst_yourwedding.moc"
