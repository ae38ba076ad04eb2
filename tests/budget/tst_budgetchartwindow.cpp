// SPDX-License-Identifier: GPL-3.0-or-later
// The budget chart window inside the real main window: opened from the
// Window menu's command and from the worksheet's button, following the
// amounts as they are typed into an entry dialog, closing with the
// worksheet, printing through the preview, the picture export and help.
#include "app/ShellFixture.h"
#include "budget/BudgetDesk.h"
#include "print/PdfText.h"
#include "support/PreviewAnswer.h"
#include "support/PrintoutSession.h"

#include "budget/BudgetChartWindow.h"
#include "budget/BudgetEntryDialog.h"
#include "budget/BudgetWindow.h"
#include "print/PrintDialogs.h"
#include "store/TestHooks.h"
#include "toolkit/Commands.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Shell.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

namespace {

// "name b/a" for each category of the chart, then the totals.
QStringList Values(const BudgetChartData& data) {
    // This reads the data the view holds, whether or not it has been painted yet; Painted() below
    // reads what reached the screen. Categories come in chart order and the totals line is last,
    // so callers take a category by its position, such as first() or at(1).
    QStringList values;
    for (const BudgetChartCategory& category : data.categories) {
        // The arg() call with several texts fills all places in one pass, so a category name that
        // itself holds "%2" stays as it is.
        values << QStringLiteral("%1 %2/%3")
                      .arg(category.name, ChartAmountText(category.budgeted),
                           ChartAmountText(category.actual));
    }
    values << QStringLiteral("total %1/%2")
                  .arg(ChartAmountText(data.totalBudgeted), ChartAmountText(data.totalActual));
    return values;
}

// The amounts the chart on the screen last painted.
QStringList Painted(const BudgetChartView* view) {
    // No totals line is added here, so for the same chart this list is one shorter than that of
    // Values(). It is empty when the layout has no rows, so tests that call first() wait for a
    // first paint beforehand.
    QStringList painted;
    for (const BudgetChartRow& row : view->shownLayout().rows) {
        painted << row.name + QLatin1Char(' ') + row.budgetedText + QLatin1Char('/') +
                       row.actualText;
    }
    return painted;
}

// Finds a menu item by the command number kept in its data, so a changed caption or submenu does
// not matter. The first match wins; null means no item carries the command, and the caller has to
// check for it.
QAction* MenuItem(MainWindow* main, int command) {
    for (QAction* action : main->menuBar()->findChildren<QAction*>()) {
        // An action without data gives 0 here, so only a nonzero command can be told apart from
        // plain items.
        if (action->data().toInt() == command) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

// QtTest runs each private slot as a test, except initTestCase(), init(), cleanup() and the slots
// ending in _data, which fill the table for the test of the same name. init() and cleanup() run
// around every test, and around each row of a table.
class TestBudgetChartWindow : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { MessageBox::install(); }
    void init();
    void cleanup();

    void openFromTheWindowMenu();
    void openFromTheWorksheet();
    void followsTypedAmounts_data();
    void followsTypedAmounts();
    void closesWithTheWorksheet();
    void printsThroughThePreview();
    void exportsAPicture();
    void helpAndScreenReaders();
};

void TestBudgetChartWindow::init() {
    ResetTestHooks();
    StartShellTest();
}

// A problem noted by MessageBox fails the test here even if all its own checks passed, and the
// joined texts go into the failure message.
void TestBudgetChartWindow::cleanup() {
    QVERIFY2(MessageBox::problems().isEmpty(), qPrintable(MessageBox::problems().join('\n')));
    ClearEngineFaults();
    ResetTestHooks();
}

// The Window menu's item works while no window is open: it opens the
// worksheet and the chart beside it; again, it brings the one chart forward.
void TestBudgetChartWindow::openFromTheWindowMenu() {
    Desk desk(SmallSheet());
    QVERIFY(desk.ok());
    QAction* item = MenuItem(desk.main(), cmd::BudgetChart);
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("&Budget chart"));
    // With no child window open, the enabled item below shows that the command does not depend on
    // an active window.
    QCOMPARE(OpenChildCount, 0);
    QVERIFY(item->isEnabled());
    item->trigger();
    // The QTRY macros keep the event loop running until the condition holds or time runs out. The
    // pointer is fetched only after that, when the window surely exists.
    QTRY_VERIFY(desk.Chart());
    BudgetChartWindow* chart = desk.Chart();
    QVERIFY(desk.Worksheet());
    QCOMPARE(chart->windowTitle(), QStringLiteral("Budget chart"));
    QCOMPARE(desk.main()->mdiArea()->activeSubWindow(), chart);
    QTRY_COMPARE(OpenChildCount, 2);
    // The figures are the sums of the items: Ceremony has 100.00 and 50.00 budgeted, which gives
    // 150.00, and with Reception's 1000.00 the total is 1150.00.
    QCOMPARE(
        Values(chart->chartView()->data()),
        (QStringList{"Ceremony 150.00/20.00", "Reception 1000.00/900.50", "total 1150.00/920.50"}));
    // The chart lies inside the area, beside the worksheet: both whole,
    // neither covering the other.
    const QRect room(QPoint(0, 0), desk.main()->mdiArea()->viewport()->size());
    // Subwindows are children of the area's viewport, so their geometry counts from its corner and
    // can be compared directly with the rectangle that starts at 0,0.
    const QRect sheet = desk.Worksheet()->geometry();
    QVERIFY(room.contains(chart->geometry()));
    QVERIFY(room.contains(sheet));
    QVERIFY(!chart->geometry().intersects(sheet));
    QVERIFY(chart->geometry().left() > sheet.left());
    QVERIFY(sheet.width() >= desk.Worksheet()->minimumWidth());
    QVERIFY(chart->width() >= chart->minimumWidth());

    // Minimized first, so that the second command has to restore the window and not merely
    // activate it. One chart and an unchanged pointer then prove that no second window was made in
    // place of the first.
    chart->showMinimized();
    post::SendCommand(desk.main(), cmd::BudgetChart);
    QApplication::processEvents();
    QCOMPARE(desk.Charts(), 1);
    QCOMPARE(desk.Chart(), chart);
    QVERIFY(!chart->isMinimized());
    QCOMPARE(desk.main()->mdiArea()->activeSubWindow(), chart);
}

// Only the worksheet is opened by command here. The pointer taken before the click must still be
// the open worksheet afterwards, so the button may add a chart but not replace the window it sits
// in.
void TestBudgetChartWindow::openFromTheWorksheet() {
    Desk desk(SmallSheet());
    QVERIFY(desk.ok());
    post::SendCommand(desk.main(), cmd::Worksheet);
    QApplication::processEvents();
    BudgetWindow* worksheet = desk.Worksheet();
    QVERIFY(worksheet);
    QPushButton* button = worksheet->buttonBar()->button(budgetwin::Chart);
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("Ch&art"));
    ClickButton(button);
    QTRY_VERIFY(desk.Chart());
    QCOMPARE(desk.Worksheet(), worksheet);
    // The cast gives both sides of QCOMPARE the same type.
    QCOMPARE(desk.Chart()->chartView()->data().categories.size(), std::size_t(2));
    // The chart is painted on the screen from the worksheet's amounts.
    QTRY_VERIFY(desk.Chart()->chartView()->paintCount() > 0);
    QCOMPARE(Painted(desk.Chart()->chartView()),
             (QStringList{"Ceremony 150.00/20.00", "Reception 1000.00/900.50"}));
}

// Each row names the field to type into, the keys, what the chart must show while the dialog is
// still open, the button that ends it (true for OK) and what must remain. A field id is the base
// of its column plus the number of the item.
void TestBudgetChartWindow::followsTypedAmounts_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("whileTyped");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("after");

    // Field ids of the Ceremony dialog: its items Site fee (1) and Officiant (2).
    QTest::newRow("actual typed, OK") << budgetentry::Actual + 2 << "75.25"
                                      << "Ceremony 150.00/95.25" << true << "Ceremony 150.00/95.25";
    // Site fee goes from 100 to 2000, and with the Officiant's 50 the category shows 2050.00.
    // Cancel must bring back 150.00.
    QTest::newRow("budgeted typed, Cancel")
        << budgetentry::Budgeted + 1 << "2000"
        << "Ceremony 2050.00/20.00" << false << "Ceremony 150.00/20.00";
    // A text that is no amount yet keeps the amount the item had.
    QTest::newRow("no amount yet") << budgetentry::Budgeted + 1 << "12x"
                                   << "Ceremony 150.00/20.00" << false << "Ceremony 150.00/20.00";
    // An emptied field counts as zero, unlike the unreadable text above: Site fee's 20.00 was the
    // only actual amount, so the sum falls to 0.00, and OK keeps it.
    QTest::newRow("emptied") << budgetentry::Actual + 1 << ""
                             << "Ceremony 150.00/0.00" << true << "Ceremony 150.00/0.00";
}

// Each key typed into the entry dialog moves the chart on the screen; OK
// keeps the amounts, Cancel brings the ones before back.
void TestBudgetChartWindow::followsTypedAmounts() {
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, whileTyped);
    QFETCH(bool, ok);
    QFETCH(QString, after);
    Desk desk(SmallSheet());
    QVERIFY(desk.ok());
    post::SendCommand(desk.main(), cmd::BudgetChart);
    QTRY_VERIFY(desk.Chart());
    BudgetWindow* worksheet = desk.Worksheet();
    BudgetChartView* view = desk.Chart()->chartView();
    // Waiting for a first paint makes sure the layout has rows before Painted() is asked for its
    // first one.
    QTRY_VERIFY(view->paintCount() > 0);
    // The dialog is modal, so the typing and the checks go in as a second function that works on
    // it while it is open. The code after this call sees the chart as the closed dialog left it.
    const QString seen =
        WithModal([&] { ClickButton(worksheet->subWindow()->categoryButton(1)); },
                  [&](QWidget* modal) {
                      auto* dialog = qobject_cast<BudgetEntryDialog*>(modal);
                      QVERIFY(dialog);
                      auto* edit = dialog->control<QLineEdit>(field);
                      QVERIFY(edit);
                      edit->setFocus();
                      // With the old amount selected, the first key replaces it; otherwise the new
                      // digits would be mixed into the old text.
                      edit->selectAll();
                      // keyClicks() with an empty text sends no key at all, so the selected amount
                      // has to be removed with Delete.
                      if (typed.isEmpty()) {
                          QTest::keyClick(edit, Qt::Key_Delete);
                      } else {
                          QTest::keyClicks(edit, typed);
                      }
                      // The data must be right as soon as the keys are handled, so this check does
                      // not wait. Painting follows through the event loop, so the next one does.
                      QCOMPARE(Values(view->data()).first(), whileTyped);
                      QTRY_COMPARE(Painted(view).first(), whileTyped);
                      ClickButton(dialog->control<QAbstractButton>(ok ? dlg::IdOk : dlg::IdCancel));
                  });
    QCOMPARE(seen, QStringLiteral("BUDGETENTRY"));
    QCOMPARE(Values(view->data()).first(), after);
    QTRY_COMPARE(Painted(view).first(), after);
    // The other category must not move when Ceremony is edited.
    QCOMPARE(Values(view->data()).at(1), QStringLiteral("Reception 1000.00/900.50"));
}

// Whichever way the worksheet closes, the chart closes with it.
void TestBudgetChartWindow::closesWithTheWorksheet() {
    Desk desk(SmallSheet());
    QVERIFY(desk.ok());
    post::SendCommand(desk.main(), cmd::BudgetChart);
    QTRY_VERIFY(desk.Chart());
    // QPointer turns null when the window is destroyed, so the waits below prove that the chart is
    // gone and not just hidden.
    QPointer<BudgetChartWindow> chart = desk.Chart();
    QTRY_COMPARE(OpenChildCount, 2);
    ClickButton(desk.Worksheet()->buttonBar()->button(budgetwin::Cancel));
    QTRY_VERIFY(!chart);
    QTRY_COMPARE(OpenChildCount, 0);

    // Its own Close leaves the worksheet open.
    post::SendCommand(desk.main(), cmd::BudgetChart);
    QTRY_VERIFY(desk.Chart());
    // The reopened chart is a new object, so the pointer must be set again; it has been null since
    // the first one was destroyed.
    chart = desk.Chart();
    ClickButton(chart->buttonBar()->button(budgetchartwin::Close));
    QTRY_VERIFY(!chart);
    QVERIFY(desk.Worksheet());
    QTRY_COMPARE(OpenChildCount, 1);
}

void TestBudgetChartWindow::printsThroughThePreview() {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QSKIP("pdftotext is not installed");
    }
    // Rows of kind 2 start a category and rows of kind 3 are its items. The first category is over
    // by 250 - 100 = 150 while the whole budget still has 1100 - 650 = 450 left, so both wordings
    // appear on one page. The accents check that such names survive into the PDF.
    Desk desk({{"2", QStringLiteral("Fleurs et décor")},
               {"3", "Bouquets", 100, 250},
               {"4"},
               {"5"},
               {"1"},
               {"2", "Music"},
               {"3", "Band", 1000, 400},
               {"4"},
               {"5"},
               {"6"},
               {"7"}});
    QVERIFY(desk.ok());
    post::SendCommand(desk.main(), cmd::BudgetChart);
    QTRY_VERIFY(desk.Chart());
    const QString file = desk.file(QStringLiteral("Budget Chart.pdf"));
    // The answers for the print dialog and the preview are prepared before the click, because that
    // is what brings both up.
    DialogScript dialogs;
    dialogs.answerPrint(PrintDialogAnswer::previewed(PdfSetup(file)));
    const PreviewAnswer preview("print");
    ClickButton(desk.Chart()->buttonBar()->button(budgetchartwin::Print));
    QTRY_VERIFY(!preview.pages().isEmpty());
    QTRY_VERIFY(QFile::exists(file));
    QCOMPARE(dialogs.printRequests().size(), 1);
    QCOMPARE(dialogs.printRequests().first().document, QStringLiteral("Budget Chart"));
    QCOMPARE(pdftest::PageCount(file), 1);
    const QString text = pdftest::Text(file);
    for (const QString& expected :
         {QStringLiteral("Budget chart"), QStringLiteral("Fleurs et décor"),
          QStringLiteral("Over by 150.00"), QStringLiteral("Total budgeted: 1100.00"),
          QStringLiteral("Total actual: 650.00"), QStringLiteral("Left: 450.00")}) {
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in ") + text));
    }
    QVERIFY(MessageBox::shown().isEmpty());
}

// The chooser set for the test stands in for the file dialog and counts its calls, so the test can
// tell a cancelled export from one that never asked.
void TestBudgetChartWindow::exportsAPicture() {
    Desk desk(SmallSheet());
    QVERIFY(desk.ok());
    post::SendCommand(desk.main(), cmd::BudgetChart);
    QTRY_VERIFY(desk.Chart());
    const QString file = desk.file(QStringLiteral("chart.svg"));
    int asked = 0;
    SetBudgetChartExportChooserForTests([&] {
        ++asked;
        return PictureTarget{file, 150};
    });
    ClickButton(desk.Chart()->buttonBar()->button(budgetchartwin::Export));
    QCOMPARE(asked, 1);
    QFile svg(file);
    QVERIFY(svg.open(QIODevice::ReadOnly));
    const QString drawing = QString::fromUtf8(svg.readAll());
    // SVG is a text format, so the name and the amount can be searched for directly. This relies
    // on the export keeping them as text and not as outlines.
    QVERIFY(drawing.contains(QStringLiteral("Reception")));
    QVERIFY(drawing.contains(QStringLiteral("900.50")));
    QVERIFY(MessageBox::shown().isEmpty());

    // Cancelled: nothing written.
    SetBudgetChartExportChooserForTests([&] {
        ++asked;
        return PictureTarget{};
    });
    // The first picture is removed, so a file found after the second click could only come from
    // the cancelled export.
    QVERIFY(svg.remove());
    ClickButton(desk.Chart()->buttonBar()->button(budgetchartwin::Export));
    QCOMPARE(asked, 2);
    QVERIFY(!QFile::exists(file));
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestBudgetChartWindow::helpAndScreenReaders() {
    HelpRecorder help;
    // The one category is over budget and so is the whole: 250 - 100 = 150 in both places. The
    // spoken description must therefore end with "Over budget by" where a budget with money left
    // would differ.
    Desk desk({{"2", "Flowers"}, {"3", "Bouquets", 100, 250}, {"4"}, {"5"}, {"6"}, {"7"}});
    QVERIFY(desk.ok());
    post::SendCommand(desk.main(), cmd::BudgetChart);
    QTRY_VERIFY(desk.Chart());
    BudgetChartWindow* chart = desk.Chart();
    ClickButton(chart->buttonBar()->button(budgetchartwin::Help));
    QCOMPARE(help.calls.size(), 1);
    QCOMPARE(help.calls[0], (HelpCall{"NUPTOVA.HLP", HelpViewer::Command::Context, 3352}));
    QCOMPARE(HelpContext, 3352u);

    BudgetChartView* view = chart->chartView();
    QCOMPARE(view->accessibleName(), QStringLiteral("Budget chart"));
    QCOMPARE(view->accessibleDescription(),
             QStringLiteral("Flowers: budgeted 100.00, actual 250.00, over by 150.00; Total "
                            "budgeted: 100.00; Total actual: 250.00; Over budget by: 150.00"));
    // The policy is a set of flags, so the Tab bit is tested alone; a policy that also takes focus
    // by mouse passes too.
    QVERIFY(view->focusPolicy() & Qt::TabFocus);
    QStringList captions;
    for (const int id : {budgetchartwin::Print, budgetchartwin::Export, budgetchartwin::Help,
                         budgetchartwin::Close}) {
        QPushButton* button = chart->buttonBar()->button(id);
        QVERIFY(button);
        captions << button->text();
    }
    // The list follows the order of the ids in the loop, so this checks the captions and their
    // access keys, not where the buttons stand in the bar.
    QCOMPARE(captions, (QStringList{"&Print...", "&Export...", "&Help", "&Close"}));
}

// The test class with Q_OBJECT is declared in this source file and not in a header, so its moc
// output has to be included after it.
QTEST_MAIN(TestBudgetChartWindow)
#include "tst_budgetchartwindow.moc"
