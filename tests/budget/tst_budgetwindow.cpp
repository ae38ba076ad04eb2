// SPDX-License-Identifier: GPL-3.0-or-later
// The worksheet window and the entry dialog driven as a user drives them,
// inside the real main window: command 1013, the rows and the title strip,
// scrolling, a category's entry dialog with OK, Cancel and its close box,
// the totals it updates, and the worksheet's OK, Cancel and close query.
#include "app/ShellFixture.h"
#include "budget/BudgetDesk.h"
#include "support/PostedEvents.h"

#include "budget/BudgetEntryDialog.h"
#include "budget/BudgetWindow.h"
#include "text/FieldText.h"
#include "toolkit/Commands.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Shell.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QAccessible>
#include <QtTest>

namespace {

// Flattens the recorded message boxes to "caption: text" in the order they appeared. Comparing the
// whole list thus checks the count, the order and the wording at once, and an empty list means
// that no box came up. Icons and button sets are left out, so tests that care read
// MessageBox::shown() directly.
QStringList Boxes() {
    QStringList boxes;
    for (const MessageBox::Shown& box : MessageBox::shown()) {
        boxes << box.caption + QStringLiteral(": ") + box.text;
    }
    return boxes;
}

// Clicks the category's button and runs `inside` on its entry dialog.
// Returns the dialog's resource name as seen.
QString OnEntry(BudgetWindow* window, int category,
                const std::function<void(BudgetEntryDialog*)>& inside) {
    // The click and the work on the dialog are two separate callbacks because the dialog is modal:
    // the first one opens it, the second one is handed the open dialog and has to leave it closed.
    return WithModal(
        [window, category] { ClickButton(window->subWindow()->categoryButton(category)); },
        [inside](QWidget* modal) {
            auto* dialog = qobject_cast<BudgetEntryDialog*>(modal);
            // QVERIFY returns from this lambda only. With a dialog of another class the failure is
            // recorded and `inside` is skipped, but the calling test goes on after OnEntry.
            QVERIFY(dialog);
            inside(dialog);
        });
}

// Looks up an edit field by its control id. Ids are a base plus the line number counted from 1, so
// budgetentry::Budgeted + 2 is the budgeted amount of the category's second item.
QLineEdit* Field(BudgetEntryDialog* dialog, int id) {
    return dialog->control<QLineEdit>(id);
}

// Replaces a field's text the way a user does: select it all and type.
void Retype(BudgetEntryDialog* dialog, int id, const QString& text) {
    QLineEdit* edit = Field(dialog, id);
    // Ends Retype alone when the id names no line edit; the caller carries on with the failure
    // already recorded.
    QVERIFY(edit);
    edit->setFocus();
    edit->selectAll();
    // Key clicks go through the field's own key handling, so its length limit applies and it
    // counts as edited. QLineEdit::setText would emit no textEdited and would clear the field's
    // modified flag.
    QTest::keyClicks(edit, text);
}

void Click(BudgetEntryDialog* dialog, int id) {
    ClickButton(dialog->control<QAbstractButton>(id));
}

// Waits until a closed worksheet is gone.
bool Gone(const QPointer<BudgetWindow>& window) {
    // A QPointer turns null once its object is destroyed, and qWaitFor runs the event loop
    // meanwhile, so a deferred deletion can take place. The QPointer must be made before the
    // window closes. The result is false if the window still lives when the wait runs out, which
    // closeQuery expects for its Cancel row.
    return QTest::qWaitFor([&] { return window.isNull(); });
}

// Gives one text per asked row, "row budgeted/actual", and then the title strip's totals, so a
// single comparison covers items, sub-totals and the strip together. Row 2 of the small sheet
// reads "2 100.00/20.00". A missing label shows as "-" instead of being dereferenced.
QStringList RowTexts(BudgetWindow* window, std::initializer_list<int> rows) {
    QStringList texts;
    for (int r : rows) {
        const QLabel* budgeted = window->subWindow()->budgetedLabel(r);
        const QLabel* actual = window->subWindow()->actualLabel(r);
        texts << QStringLiteral("%1 %2/%3")
                     .arg(r)
                     .arg(budgeted ? budgeted->text() : "-", actual ? actual->text() : "-");
    }
    texts << QStringLiteral("strip %1/%2")
                 .arg(window->titleWindow()->totalLabel(budgetwin::TotalBudgeted)->text(),
                      window->titleWindow()->totalLabel(budgetwin::TotalActual)->text());
    return texts;
}

} // namespace

// Each test builds its own Desk from sheet rows, opens the worksheet through it, acts by clicks
// and keys, and then compares labels (RowTexts), message boxes (Boxes) and the table
// (StoredAmounts). The recorded boxes, queued answers, engine faults, OpenChildCount and
// HelpContext live outside the test object, so they carry over unless reset. An answer must be
// queued with setNextAnswer before the action that brings up its box.
class TestBudgetWindow : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this once before the first test, whereas init and cleanup run around each test
    // and, for the tests with a _data slot, around each data row.
    void initTestCase() { MessageBox::install(); }
    void init();
    void cleanup();

    void openShowsTheSheet();
    void openAgainComesForward();
    void missingTableOpensNothing();
    void scrollsToTheLastRow();
    void longAmountsShowWhole();
    void screenReadersReadEachAmount();

    void entryOkUpdatesTheTotals();
    void entryFields();
    void entryTakesAmountsAsTyped_data();
    void entryTakesAmountsAsTyped();
    void entryCloseBox_data();
    void entryCloseBox();

    void worksheetOkAndCancel_data();
    void worksheetOkAndCancel();
    void closeQuery_data();
    void closeQuery();
    void failedSaveKeepsTheWindow();
    void helpButtons();
    void panelMnemonicsBeforeTheMenu();
};

void TestBudgetWindow::init() {
    StartShellTest();
}

void TestBudgetWindow::cleanup() {
    // A test whose own checks all passed still fails here if the message box layer noted a
    // problem; the notes are printed one to a line.
    QVERIFY2(MessageBox::problems().isEmpty(), qPrintable(MessageBox::problems().join('\n')));
    ClearEngineFaults();
}

void TestBudgetWindow::openShowsTheSheet() {
    Desk desk(SmallSheet());
    QVERIFY(desk.ok());
    BudgetWindow* window = desk.Open();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Budget Worksheet"));
    QCOMPARE(window->objectName(), QStringLiteral("BudgetWindow"));
    QCOMPARE(OpenChildCount, 1);
    // Opening and computing the totals must not count as a change, or closing an untouched
    // worksheet would ask whether to save.
    QVERIFY(!window->sheet().isModified());
    QVERIFY(Boxes().isEmpty());

    // The totals of the strip are the grand-total row's.
    QCOMPARE(RowTexts(window, {2, 3, 5, 8, 10, 12}),
             (QStringList{"2 100.00/20.00", "3 50.00/0.00", "5 150.00/20.00", "8 1000.00/900.50",
                          "10 1000.00/900.50", "12 1150.00/920.50", "strip 1150.00/920.50"}));

    // Row r lies at (r - 1) line heights; a category button 4 pixels higher
    // and 2 taller, captioned with the category.
    const int lh = window->subWindow()->lineHeight();
    QCOMPARE(lh, budgetwin::LineHeight());
    // Row 8 starts at 7 line heights. The budgeted box spans x 250 to 340 and the actual box 350
    // to 440, which leaves 10 pixels between the columns.
    QCOMPARE(window->subWindow()->budgetedLabel(8)->geometry(), QRect(250, 7 * lh, 90, lh));
    QCOMPARE(window->subWindow()->actualLabel(8)->geometry(), QRect(350, 7 * lh, 90, lh));
    QVERIFY(window->subWindow()->budgetedLabel(8)->alignment() & Qt::AlignRight);
    QPushButton* reception = window->subWindow()->categoryButton(7);
    QVERIFY(reception);
    QCOMPARE(reception->text(), QStringLiteral("Reception"));
    QCOMPARE(reception->geometry().topLeft(), QPoint(10, 6 * lh - 4));
    QCOMPARE(reception->height(), lh + 2);
    QVERIFY(reception->width() > reception->fontMetrics().horizontalAdvance("Reception"));
    // Buttons are looked up by sheet row, not by the category's ordinal: Reception is the second
    // category but answers to 7. Row 8 is an item, so there is no button for it.
    QVERIFY(!window->subWindow()->categoryButton(8));

    // The three parts, laid out over the window's inside.
    const QSize inside = window->widget()->size();
    const int p = window->buttonBar()->barHeight();
    QCOMPARE(p, 36);
    // The parts overlap by one pixel and reach one pixel past the window's inside. The strip runs
    // from y = -1 to 3 * lh, while the sheet already starts at 3 * lh - 1. The extra 2 in the
    // width does the same on the left and right.
    QCOMPARE(window->titleWindow()->geometry(), QRect(-1, -1, inside.width() + 2, 3 * lh + 1));
    QCOMPARE(window->buttonBar()->geometry(),
             QRect(-1, inside.height() - p + 1, inside.width() + 2, p));
    // With H as the inside height, the sheet ends at (3 * lh - 1) + (H - 3 * lh - p + 3) = H - p +
    // 2, one pixel below the button bar's top at H - p + 1. A change to one part's height has to
    // be matched in the others.
    QCOMPARE(window->subWindow()->geometry(),
             QRect(-1, 3 * lh - 1, inside.width() + 2, inside.height() - 3 * lh - p + 3));
    // The smallest height is six button bars, 6 * 36 = 216 pixels.
    QCOMPARE(window->minimumSize(), QSize(500, 6 * p));
    const QStringList captions{"&OK", "&Cancel", "&Help", "&Print"};
    const int ids[] = {budgetwin::Ok, budgetwin::Cancel, budgetwin::Help, budgetwin::Print};
    for (int i = 0; i < 4; ++i) {
        QPushButton* button = window->buttonBar()->button(ids[i]);
        QVERIFY(button);
        QCOMPARE(button->text(), captions[i]);
    }
}

void TestBudgetWindow::openAgainComesForward() {
    Desk desk(SmallSheet());
    QVERIFY(desk.ok());
    BudgetWindow* window = desk.Open();
    QVERIFY(window);
    // Opening again has to restore a minimized worksheet as well as activate it. The same pointer
    // coming back, together with one worksheet and a count of 1, shows that no second window was
    // made or counted.
    window->showMinimized();
    QVERIFY(window->isMinimized());
    QCOMPARE(desk.Open(), window);
    QVERIFY(!window->isMinimized());
    QCOMPARE(desk.main()->mdiArea()->currentSubWindow(), window);
    QCOMPARE(desk.Worksheets(), 1);
    QCOMPARE(OpenChildCount, 1);

    // Taken before close(), because the plain pointer must not be used once the window may have
    // been deleted.
    QPointer<BudgetWindow> closing = window;
    window->close();
    QVERIFY(Gone(closing));
    // Delivers whatever the closing posted before the count is read.
    QApplication::processEvents();
    QCOMPARE(OpenChildCount, 0);
}

// Without a table the worksheet does not open, and the count of open
// windows stays right (backup is not refused afterwards).
void TestBudgetWindow::missingTableOpensNothing() {
    Desk desk({}, /*withTable=*/false);
    QVERIFY(desk.ok());
    // Queued ahead of Open, because the box comes up while Open is still running.
    MessageBox::setNextAnswer(notify::AnswerOk);
    QVERIFY(!desk.Open());
    QCOMPARE(Boxes(), QStringList{"Error...: Budget database is missing.\r\nPlease reinstall the "
                                  "software"});
    QCOMPARE(MessageBox::shown()[0].icon, notify::Icon::Stop);
    QCOMPARE(desk.Worksheets(), 0);
    // The count is checked only after posted events have run, so a late change to it would be
    // caught as well.
    QVERIFY(PostedEventsDelivered());
    QCOMPARE(OpenChildCount, 0);
    // Drops the box about the missing table, so the empty list checked at the end speaks for the
    // backup command alone.
    MessageBox::reset();
    // Nothing is refused: the backup asks for its path.
    QCOMPARE(WithModal([&] { post::SendCommand(desk.main(), cmd::Backup); }, [](QWidget*) {}),
             QStringLiteral("PathDialog"));
    QVERIFY(Boxes().isEmpty());
}

void TestBudgetWindow::scrollsToTheLastRow() {
    Desk desk(FullSheet(budget::MaxRows));
    QVERIFY(desk.ok());
    BudgetWindow* window = desk.Open();
    QVERIFY(window);
    window->resize(600, 400);
    // Lets the resize and the layout it causes take effect before any height is read.
    QApplication::processEvents();
    BudgetSubWindow* sheet = window->subWindow();
    const int lh = sheet->lineHeight();
    const int height = sheet->contentsRect().height();
    QScrollBar* bar = sheet->scrollBar();
    QCOMPARE(bar->minimum(), 0);
    // The division rounds down, and the added step covers the remainder. If 2905 pixels were
    // hidden and a step were 10, 290 steps would leave 5 pixels out of reach and step 291 would
    // show them.
    QCOMPARE(bar->maximum(), (200 * lh - height) / budgetwin::ScrollStep + 1);

    QWidget* viewport = sheet->canvas()->parentWidget();
    QLabel* grand = sheet->budgetedLabel(200);
    QVERIFY(grand);
    // Makes sure the grand total starts out below the visible part; otherwise finding it in view
    // after the scroll would prove nothing.
    QVERIFY(grand->mapTo(viewport, QPoint(0, 0)).y() > viewport->height());
    bar->setValue(bar->maximum());
    const int top = grand->mapTo(viewport, QPoint(0, 0)).y();
    QVERIFY2(
        top >= 0 && top + lh <= viewport->height(),
        qPrintable(QStringLiteral("grand total at %1 of %2").arg(top).arg(viewport->height())));
    // The bar counts steps, not pixels: the canvas moves up by the bar's value times ScrollStep.
    QCOMPARE(sheet->canvas()->y(), -bar->maximum() * budgetwin::ScrollStep);

    // The wheel scrolls too.
    bar->setValue(0);
    // An angle delta of -120 is one wheel notch towards the user. The pixel delta is left empty,
    // so the sheet has to work from the angle. The bar stands at 0, so any downward scroll shows
    // as a positive value.
    QWheelEvent wheel(QPointF(20, 20), sheet->mapToGlobal(QPointF(20, 20)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(sheet, &wheel);
    QVERIFY(bar->value() > 0);
}

// An amount wider than its 90-pixel box is shown smaller, never with its
// first digits cut off at the box's left edge: in an item row, its
// sub-total, the grand total and the title strip.
void TestBudgetWindow::longAmountsShowWhole() {
    // The first text of each row is its kind: "2" opens a category, "3" is an item, "5" holds the
    // sub-total and "7" the grand total. Rows count from 1, so the amounts here sit in rows 2, 3,
    // 5 and 7.
    Desk desk({{"2", "Reception"},
               {"3", "Hall", 123456789012345678.0, 123456789012.0},
               {"3", "Band", 50, 25},
               {"4"},
               {"5"},
               {"6"},
               {"7"}});
    QVERIFY(desk.ok());
    BudgetWindow* window = desk.Open();
    QVERIFY(window);
    QApplication::processEvents();
    QList<QLabel*> boxes;
    for (int r : {2, 3, 5, 7}) {
        boxes << window->subWindow()->budgetedLabel(r) << window->subWindow()->actualLabel(r);
    }
    boxes << window->titleWindow()->totalLabel(budgetwin::TotalBudgeted)
          << window->titleWindow()->totalLabel(budgetwin::TotalActual);
    int smaller = 0;
    for (QLabel* box : boxes) {
        QVERIFY(box);
        // Measured in the label's own font, which may already be reduced, and compared with the
        // room inside the label's frame.
        const int shown = QFontMetrics(box->font()).horizontalAdvance(box->text());
        QVERIFY2(shown <= box->contentsRect().width(),
                 qPrintable(QStringLiteral("%1 is %2 wide in a box of %3")
                                .arg(box->text())
                                .arg(shown)
                                .arg(box->contentsRect().width())));
        smaller += box->font() != window->subWindow()->font() ? 1 : 0;
    }
    // The double nearest to this literal is 123456789012345680, so the expected text is made by
    // NumberText from the same value instead of being written out by hand.
    QCOMPARE(window->subWindow()->budgetedLabel(2)->text(), NumberText(123456789012345678.0, 2));
    QCOMPARE(window->titleWindow()->totalLabel(budgetwin::TotalActual)->text(),
             NumberText(123456789012.0 + 25, 2));
    // The Band's amounts fit as they are.
    QCOMPARE(window->subWindow()->budgetedLabel(3)->font(), window->subWindow()->font());
    // Ten boxes are checked. The Band's two keep the sheet's font, which leaves eight long
    // amounts: four with the 18-digit budget and four with the 12-digit actual. Whether every
    // 12-digit one needs a smaller font depends on the font in use, so six are enough.
    QVERIFY(smaller >= 6);
}

void TestBudgetWindow::screenReadersReadEachAmount() {
    Desk desk(SmallSheet());
    QVERIFY(desk.ok());
    BudgetWindow* window = desk.Open();
    QVERIFY(window);
    // Asks Qt's accessibility layer for the name, as a screen reader would. A widget without an
    // interface gives an empty text, so the comparison fails with a message instead of crashing.
    const auto name = [](QWidget* widget) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        return face ? face->text(QAccessible::Name) : QString();
    };
    BudgetSubWindow* sub = window->subWindow();
    // The name carries category, item, column and amount, so a label makes sense when it is read
    // out on its own, away from the headings.
    QCOMPARE(name(sub->budgetedLabel(2)), QStringLiteral("Ceremony, Site fee, budgeted: 100.00"));
    QCOMPARE(name(sub->actualLabel(3)), QStringLiteral("Ceremony, Officiant, actual: 0.00"));
    QCOMPARE(name(sub->budgetedLabel(5)), QStringLiteral("Ceremony, Sub-total, budgeted: 150.00"));
    QCOMPARE(name(sub->actualLabel(8)), QStringLiteral("Reception, Hall, actual: 900.50"));
    QCOMPARE(name(sub->budgetedLabel(12)), QStringLiteral("Grand-total, budgeted: 1150.00"));
    QCOMPARE(name(window->titleWindow()->totalLabel(budgetwin::TotalActual)),
             QStringLiteral("Total actual: 920.50"));
    // The names follow the amounts as they change.
    OnEntry(window, 1, [](BudgetEntryDialog* dialog) {
        Retype(dialog, budgetentry::Budgeted + 1, "250.5");
        Click(dialog, dlg::IdOk);
    });
    QCOMPARE(name(sub->budgetedLabel(2)), QStringLiteral("Ceremony, Site fee, budgeted: 250.50"));
    QCOMPARE(name(window->titleWindow()->totalLabel(budgetwin::TotalBudgeted)),
             QStringLiteral("Total budgeted: 1300.50"));
    QPointer<BudgetWindow> closing = window;
    // The sheet is changed by now. The Cancel button closes it without the question that the close
    // box would ask, so no answer needs to be queued.
    ClickButton(window->buttonBar()->button(budgetwin::Cancel));
    QVERIFY(Gone(closing));
}

void TestBudgetWindow::entryOkUpdatesTheTotals() {
    Desk desk(SmallSheet());
    QVERIFY(desk.ok());
    BudgetWindow* window = desk.Open();
    QVERIFY(window);
    const QString seen = OnEntry(window, 1, [](BudgetEntryDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Ceremony"));
        QVERIFY(!dialog->isModified());
        // The first amount has the focus, its text selected: typing replaces it.
        QTRY_COMPARE(QApplication::focusWidget(), Field(dialog, budgetentry::Budgeted + 1));
        // Retype would not do here: its selectAll would hide a missing selection. Without that
        // selection the typed text would mix with the old 100.00.
        QTest::keyClicks(QApplication::focusWidget(), "250.5");
        Retype(dialog, budgetentry::Actual + 2, "12");
        QVERIFY(dialog->isModified());
        Click(dialog, dlg::IdOk);
    });
    QCOMPARE(seen, QStringLiteral("BUDGETENTRY"));
    QVERIFY(window->sheet().isModified());
    // Budgeted: 250.50 + 50.00 = 300.50 for the category, plus the hall's 1000.00 = 1300.50.
    // Actual: 20.00 + 12.00 = 32.00, plus 900.50 = 932.50.
    QCOMPARE(RowTexts(window, {2, 3, 5, 12}),
             (QStringList{"2 250.50/20.00", "3 50.00/12.00", "5 300.50/32.00", "12 1300.50/932.50",
                          "strip 1300.50/932.50"}));
    QVERIFY(Boxes().isEmpty());

    // The worksheet's OK saves and closes without a question.
    QPointer<BudgetWindow> closing = window;
    ClickButton(window->buttonBar()->button(budgetwin::Ok));
    QVERIFY(Gone(closing));
    QVERIFY(Boxes().isEmpty());
    // StoredAmounts counts from 0 while sheet rows count from 1, so entries 1 and 2 are rows 2 and
    // 3. It gives plain numbers, hence 250.5 here against 250.50 on the label.
    QCOMPARE(StoredAmounts().mid(1, 2), (QStringList{"250.5/20", "50/12"}));
}

void TestBudgetWindow::entryFields() {
    // Declared before the desk, so it is destroyed after it and still records while the windows
    // are torn down.
    HelpRecorder help;
    Desk desk({{"2", "Flowers"},
               {"3", "Bouquets", 10, 1},
               {"3", "Boutonnieres", 20, 2},
               {"3", "Centerpieces", 30, 3},
               {"4"},
               {"5"},
               {"6"},
               {"7"}});
    QVERIFY(desk.ok());
    BudgetWindow* window = desk.Open();
    QVERIFY(window);
    OnEntry(window, 1, [&help](BudgetEntryDialog* dialog) {
        // Three filled lines and seven empty ones that take nothing.
        for (int k = 1; k <= budget::MaxItems; ++k) {
            const QString label = dialog->controlText(budgetentry::Label + k);
            QCOMPARE(label.isEmpty(), k > 3);
            QCOMPARE(Field(dialog, budgetentry::Budgeted + k)->isEnabled(), k <= 3);
            QCOMPARE(Field(dialog, budgetentry::Actual + k)->isEnabled(), k <= 3);
            QCOMPARE(Field(dialog, budgetentry::Budgeted + k)->maxLength(),
                     budgetentry::BudgetedLimit);
            // 32767 is QLineEdit's own default, so the actual field has no limit of its own.
            QCOMPARE(Field(dialog, budgetentry::Actual + k)->maxLength(), 32767);
            QCOMPARE(bool(Field(dialog, budgetentry::Budgeted + k)->alignment() & Qt::AlignRight),
                     k == 1);
        }
        QCOMPARE(dialog->controlText(budgetentry::Label + 2), QStringLiteral("Boutonnieres"));
        QCOMPARE(dialog->controlText(budgetentry::Budgeted + 2), QStringLiteral("20.00"));
        QCOMPARE(dialog->controlText(budgetentry::Actual + 3), QStringLiteral("3.00"));

        // The budgeted field takes 14 characters, the actual field more;
        // every typed character stays as typed.
        Retype(dialog, budgetentry::Budgeted + 1, "123456789012345678");
        // The field drops everything past its fourteenth character: 18 digits typed, the first 14
        // kept.
        QCOMPARE(dialog->controlText(budgetentry::Budgeted + 1), QStringLiteral("12345678901234"));
        // One digit fewer, because OK refuses fourteen whole digits: with two for the cents they
        // make 16, and an amount keeps at most 15. Thirteen and two just fit.
        Retype(dialog, budgetentry::Budgeted + 1, "1234567890123");
        Retype(dialog, budgetentry::Actual + 1, "1234567890.123456");
        QCOMPARE(dialog->controlText(budgetentry::Actual + 1), QStringLiteral("1234567890.123456"));
        Retype(dialog, budgetentry::Budgeted + 2, "1250.75");
        Retype(dialog, budgetentry::Actual + 2, "-7");
        QCOMPARE(dialog->controlText(budgetentry::Actual + 2), QStringLiteral("-7"));

        // F1 in budgeted field 3 asks for its topic.
        Field(dialog, budgetentry::Budgeted + 3)->setFocus();
        QTest::keyClick(Field(dialog, budgetentry::Budgeted + 3), Qt::Key_F1);
        // Waits for the help call, since the F1 key press need not be answered before keyClick
        // returns.
        QTRY_VERIFY(!help.calls.isEmpty());
        QCOMPARE(help.calls.last().context, 3513u);
        Click(dialog, budgetentry::Help);
        QCOMPARE(help.calls.last().context, 3501u);
        QCOMPARE(HelpContext, 3501u);
        Click(dialog, dlg::IdOk);
    });
    // Budgeted: 1234567890123.00 + 1250.75 + 30.00 = 1234567891403.75. Actual: 1234567890.123456
    // is taken as 1234567890.12, and with -7.00 and 3.00 it gives 1234567886.12. The third line
    // was never retyped and still counts. With a single category, its sub-total in row 6 equals
    // the grand total in row 8.
    QCOMPARE(RowTexts(window, {2, 3, 4, 6, 8}),
             (QStringList{"2 1234567890123.00/1234567890.12", "3 1250.75/-7.00", "4 30.00/3.00",
                          "6 1234567891403.75/1234567886.12", "8 1234567891403.75/1234567886.12",
                          "strip 1234567891403.75/1234567886.12"}));
    QVERIFY(Boxes().isEmpty());
}

void TestBudgetWindow::entryTakesAmountsAsTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("box"); // empty: taken
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("stored");
    const QString noAmount = "Error...: \"%1\" is not an amount.\r\nType it with digits and "
                             "at most one decimal point, as 1250.50.";
    // A refused amount must leave the whole category alone, including the actual amount that was
    // retyped along with it: 10.00 + 20.00 = 30.00 and 1.00 + 2.00 = 3.00.
    const QStringList unchanged{"2 10.00/1.00", "3 20.00/2.00", "5 30.00/3.00"};
    QTest::newRow("two points") << "12.345.6" << noAmount.arg("12.345.6") << unchanged << "10/1";
    QTest::newRow("an exponent") << "1e308" << noAmount.arg("1e308") << unchanged << "10/1";
    QTest::newRow("a currency mark") << "$1,250" << noAmount.arg("$1,250") << unchanged << "10/1";
    QTest::newRow("a sign alone") << "-" << noAmount.arg("-") << unchanged << "10/1";
    QTest::newRow("fourteen whole digits")
        << "12345678901234"
        << "Error...: \"12345678901234\" has more digits than an amount keeps to the cent (at "
           "most 15, the cents included)."
        << unchanged << "10/1";
    // -5.00 + 20.00 = 15.00. The 0.01 beside it is the actual amount, which the test types as
    // 0.005 in each row; 0.01 + 2.00 = 2.01.
    QTest::newRow("a minus counts")
        << "-5"
        << "" << QStringList{"2 -5.00/0.01", "3 20.00/2.00", "5 15.00/2.01"} << "-5/0.01";
    // Both items of half a cent: each is taken as 0.01, so the sub-total
    // shown is their sum, and so is what a reload counts.
    QTest::newRow("half a cent rounds up")
        << "0.005"
        << "" << QStringList{"2 0.01/0.01", "3 0.01/2.00", "5 0.02/2.01"} << "0.01/0.01";
    // Rounds to the nearest cent, here downwards: 12.34 + 20.00 = 32.34. The table gets the
    // rounded 12.34, not the typed 12.344.
    QTest::newRow("three decimals")
        << "12.344"
        << "" << QStringList{"2 12.34/0.01", "3 20.00/2.00", "5 32.34/2.01"} << "12.34/0.01";
}

void TestBudgetWindow::entryTakesAmountsAsTyped() {
    QFETCH(QString, typed);
    QFETCH(QString, box);
    QFETCH(QStringList, shown);
    QFETCH(QString, stored);
    Desk desk({{"2", "Flowers"},
               {"3", "Bouquets", 10, 1},
               {"3", "Boutonnieres", 20, 2},
               {"4"},
               {"5"},
               {"6"},
               {"7"}});
    QVERIFY(desk.ok());
    BudgetWindow* window = desk.Open();
    QVERIFY(window);
    const bool refused = !box.isEmpty();
    OnEntry(window, 1, [&](BudgetEntryDialog* dialog) {
        Retype(dialog, budgetentry::Budgeted + 1, typed);
        Retype(dialog, budgetentry::Actual + 1, "0.005");
        // The second item gets half a cent too, which tells the two orders of rounding apart.
        // Rounding each amount first gives 0.01 + 0.01 = 0.02, while rounding the sum 0.005 +
        // 0.005 would give 0.01.
        if (typed == "0.005") {
            Retype(dialog, budgetentry::Budgeted + 2, "0.005");
        }
        if (refused) {
            MessageBox::setNextAnswer(notify::AnswerOk);
        }
        Click(dialog, dlg::IdOk);
        // OK closes the dialog only when every amount was taken.
        QCOMPARE(dialog->isVisible(), refused);
        if (refused) {
            // The dialog stays on the amount, as typed.
            QCOMPARE(QApplication::focusWidget(), Field(dialog, budgetentry::Budgeted + 1));
            QCOMPARE(dialog->controlText(budgetentry::Budgeted + 1), typed);
            // Leaves the dialog with the refused text dropped, so the labels compared below must
            // show the old amounts.
            Click(dialog, dlg::IdCancel);
        }
    });
    QCOMPARE(Boxes(), refused ? QStringList{box} : QStringList{});
    // The sheet has one category, so the strip repeats its sub-total. mid(2) cuts off the row
    // number and the blank: "5 30.00/3.00" becomes "30.00/3.00". This works for one-digit row
    // numbers only.
    QCOMPARE(RowTexts(window, {2, 3, 5}), shown << "strip " + shown.last().mid(2));
    QPointer<BudgetWindow> closing = window;
    ClickButton(window->buttonBar()->button(budgetwin::Ok));
    QVERIFY(Gone(closing));
    QCOMPARE(StoredAmounts().value(1), stored);
}

void TestBudgetWindow::entryCloseBox_data() {
    QTest::addColumn<bool>("type");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("stillOpen");
    // The 0 is a filler: without typing, no answer is queued and no box may appear.
    QTest::newRow("unchanged: no question") << false << 0 << "1000.00" << false;
    QTest::newRow("Yes writes back") << true << int(notify::AnswerYes) << "75.00" << false;
    QTest::newRow("No drops the change") << true << int(notify::AnswerNo) << "1000.00" << false;
    QTest::newRow("Cancel keeps the dialog")
        << true << int(notify::AnswerCancel) << "1000.00" << true;
}

void TestBudgetWindow::entryCloseBox() {
    QFETCH(bool, type);
    QFETCH(int, answer);
    QFETCH(QString, shown);
    QFETCH(bool, stillOpen);
    Desk desk(SmallSheet());
    QVERIFY(desk.ok());
    BudgetWindow* window = desk.Open();
    QVERIFY(window);
    OnEntry(window, 7, [&](BudgetEntryDialog* dialog) {
        if (type) {
            Retype(dialog, budgetentry::Budgeted + 1, "75");
            MessageBox::setNextAnswer(answer);
        }
        // close() returns after the question has been answered, so visibility can be checked at
        // once.
        dialog->close(); // the close box
        QCOMPARE(dialog->isVisible(), stillOpen);
        if (stillOpen) {
            Click(dialog, dlg::IdCancel); // Cancel asks nothing
            QVERIFY(!dialog->isVisible());
        }
    });
    if (type) {
        QCOMPARE(Boxes(), QStringList{"Wedding Planner: Save changes to budget items?"});
        QCOMPARE(MessageBox::shown()[0].icon, notify::Icon::Question);
        QCOMPARE(MessageBox::shown()[0].buttons, notify::Buttons::YesNoCancel);
    } else {
        QVERIFY(Boxes().isEmpty());
    }
    QCOMPARE(window->subWindow()->budgetedLabel(8)->text(), shown);
    // However the dialog closed, the category counts as changed.
    QVERIFY(window->sheet().isModified());
}

void TestBudgetWindow::worksheetOkAndCancel_data() {
    QTest::addColumn<bool>("change");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("stored");
    QTest::newRow("OK saves") << true << budgetwin::Ok << "1000/33";
    QTest::newRow("Cancel drops the changes") << true << budgetwin::Cancel << "1000/900.5";
    QTest::newRow("OK without a change writes nothing") << false << budgetwin::Ok << "1000/900.5";
}

// Covers the two buttons that close without a question. In the unchanged case a fault waits for
// the first UpdateRecord, so an empty box list shows that OK wrote nothing at all, not merely the
// same values.
void TestBudgetWindow::worksheetOkAndCancel() {
    QFETCH(bool, change);
    QFETCH(int, button);
    QFETCH(QString, stored);
    Desk desk(SmallSheet());
    QVERIFY(desk.ok());
    BudgetWindow* window = desk.Open();
    QVERIFY(window);
    if (change) {
        OnEntry(window, 7, [](BudgetEntryDialog* dialog) {
            Retype(dialog, budgetentry::Actual + 1, "33");
            Click(dialog, dlg::IdOk);
        });
    } else {
        // Any write would fail and show a box.
        engine::InjectFault("UpdateRecord", 1, engine::DiskFull);
    }
    QPointer<BudgetWindow> closing = window;
    ClickButton(window->buttonBar()->button(button));
    QVERIFY(Gone(closing));
    QVERIFY2(Boxes().isEmpty(), qPrintable(Boxes().join('\n')));
    // In the unchanged case the fault was never used up; it is removed before the table is read
    // back.
    engine::ClearFaults();
    QCOMPARE(StoredAmounts().value(7), stored);
    QApplication::processEvents();
    QCOMPARE(OpenChildCount, 0);
}

void TestBudgetWindow::closeQuery_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("stored");
    // Yes saves the sheet as it is: the dialog's amounts were dropped, and
    // the blank ones, which nobody changed, stay blank.
    QTest::newRow("Yes saves") << int(notify::AnswerYes) << true << "-/-";
    QTest::newRow("No closes without saving") << int(notify::AnswerNo) << true << "-/-";
    QTest::newRow("Cancel keeps the window") << int(notify::AnswerCancel) << false << "-/-";
}

// An entry dialog left with Cancel still makes the close box ask.
void TestBudgetWindow::closeQuery() {
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(QString, stored);
    SheetRows rows = SmallSheet();
    // The list counts from 0, so index 7 is sheet row 8.
    rows[7].budgeted = std::nullopt; // the hall's amounts are blank until saved
    rows[7].actual = std::nullopt;
    Desk desk(rows);
    QVERIFY(desk.ok());
    BudgetWindow* window = desk.Open();
    QVERIFY(window);
    OnEntry(window, 7, [](BudgetEntryDialog* dialog) {
        Retype(dialog, budgetentry::Budgeted + 1, "1000");
        Retype(dialog, budgetentry::Actual + 1, "900.5");
        Click(dialog, dlg::IdCancel);
    });
    // A blank amount is shown as 0.00 but is not turned into a zero: the table still gives "-" for
    // it afterwards.
    QCOMPARE(window->subWindow()->budgetedLabel(8)->text(), QStringLiteral("0.00"));
    QPointer<BudgetWindow> closing = window;
    MessageBox::setNextAnswer(answer);
    window->close();
    QCOMPARE(Boxes(), QStringList{"Wedding Planner: Save changes to budget worksheet?"});
    QCOMPARE(MessageBox::shown()[0].icon, notify::Icon::Question);
    QCOMPARE(MessageBox::shown()[0].buttons, notify::Buttons::YesNoCancel);
    // For the Cancel answer this waits out qWaitFor's whole time before it gives false, so a
    // window that went away late would be noticed too.
    QCOMPARE(Gone(closing), closes);
    QCOMPARE(StoredAmounts().value(7), stored);
}

// A save that fails under OK keeps the changes and the window: the close
// query asks again, and a second failure under Yes keeps it open too.
void TestBudgetWindow::failedSaveKeepsTheWindow() {
    Desk desk(SmallSheet());
    QVERIFY(desk.ok());
    BudgetWindow* window = desk.Open();
    QVERIFY(window);
    OnEntry(window, 1, [](BudgetEntryDialog* dialog) {
        Retype(dialog, budgetentry::Budgeted + 2, "60");
        Click(dialog, dlg::IdOk);
    });
    // Taken after the entry dialog's OK. The new 60 is only in the sheet so far, so this list
    // still holds the old amount and serves as the reference for both failed saves.
    const QStringList before = StoredAmounts();
    engine::InjectFault("UpdateRecord", 1, engine::DiskFull); // the one changed item
    MessageBox::setNextAnswer(notify::AnswerOk);              // the engine error
    // Answers are used in the order they were queued: the first goes to the engine's error box,
    // the second to the save question that follows because the sheet is still changed.
    MessageBox::setNextAnswer(notify::AnswerYes);             // save again
    QPointer<BudgetWindow> closing = window;
    ClickButton(window->buttonBar()->button(budgetwin::Ok));
    // Runs the posted events before looking at the window, so a close that was merely delayed
    // would show.
    QVERIFY(PostedEventsDelivered());
    QVERIFY(closing);
    // value() gives an empty text when the box is missing, so the comparison fails with a message,
    // where operator[] would be out of range.
    QCOMPARE(Boxes().value(0),
             QStringLiteral("Paradox Error: ") + EngineErrorText(engine::DiskFull));
    QCOMPARE(Boxes().value(1),
             QStringLiteral("Wedding Planner: Save changes to budget worksheet?"));
    // The second save fails too: the failure counts for the rest of its
    // command, and the answer came without a click (no second engine box,
    // the code was 0).
    QCOMPARE(Boxes().size(), 2);
    QVERIFY(window->sheet().isModified());
    QCOMPARE(StoredAmounts(), before);

    // The sheet is still changed, so the close box asks once more. No lets the window go with the
    // table untouched.
    MessageBox::setNextAnswer(notify::AnswerNo);
    window->close();
    QVERIFY(Gone(closing));
    QCOMPARE(StoredAmounts(), before);
}

void TestBudgetWindow::helpButtons() {
    HelpRecorder help;
    Desk desk(SmallSheet());
    QVERIFY(desk.ok());
    BudgetWindow* window = desk.Open();
    QVERIFY(window);
    ClickButton(window->buttonBar()->button(budgetwin::Help));
    QCOMPARE(help.calls.size(), 1);
    QCOMPARE(help.calls[0], (HelpCall{"NUPTOVA.HLP", HelpViewer::Command::Context, 3601}));
    QCOMPARE(HelpContext, 3601u);
    // Commands the worksheet does not take go on to the main window.
    post::SendCommand(window, cmd::HelpContents);
    QCOMPARE(help.calls.size(), 2);
    QCOMPARE(help.calls[1].command, HelpViewer::Command::Contents);
}

// With the focus in the worksheet, Alt+H is its Help button and Alt+C its
// Cancel button, not the menu bar's Help and Checklists menus.
void TestBudgetWindow::panelMnemonicsBeforeTheMenu() {
    HelpRecorder help;
    Desk desk(SmallSheet());
    QVERIFY(desk.ok());
    // A QPointer from the start, because Alt+C below destroys the window.
    QPointer<BudgetWindow> window = desk.Open();
    QVERIFY(window);
    desk.main()->activateWindow();
    // Focus and Alt shortcuts depend on the active window, so the test goes no further until the
    // main window is active.
    QVERIFY(QTest::qWaitForWindowActive(desk.main()));
    QWidget* focus = window->subWindow()->categoryButton(7);
    QVERIFY(focus);
    focus->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), focus);

    QTest::keyClick(focus, Qt::Key_H, Qt::AltModifier);
    QCoreApplication::processEvents();
    // A menu opened by its mnemonic would be the active popup, which makes the wrong target
    // visible even if the help call came as well.
    QVERIFY2(!QApplication::activePopupWidget(), "a menu opened");
    QCOMPARE(help.calls, (QList<HelpCall>{{"NUPTOVA.HLP", HelpViewer::Command::Context, 3601}}));

    // The focus is looked up again, since handling Alt+H may have moved it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
    QCoreApplication::processEvents();
    QVERIFY2(!QApplication::activePopupWidget(), "a menu opened");
    QVERIFY(Gone(window));
    // Nothing was changed, and Cancel asks nothing in any case, so no box may have come up.
    QVERIFY2(Boxes().isEmpty(), qPrintable(Boxes().join('\n')));
}

// Supplies a main() that creates the application and runs the slots. The class is defined in this
// source file, so its moc output is included after it; without that, the code behind Q_OBJECT
// would be missing at link time.
QTEST_MAIN(TestBudgetWindow)
#include "tst_budgetwindow.moc"
