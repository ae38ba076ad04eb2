// SPDX-License-Identifier: GPL-3.0-or-later
// The printed worksheet: its lines and columns on the recording device, its
// page breaks, the sums as the printout makes them, long amounts kept inside
// the line, and the document as a PDF read back with pdftotext.
#include "budget/BudgetFixture.h"

#include "budget/BudgetPrint.h"
#include "budget/BudgetSheet.h"
#include "device/PainterDevice.h"
#include "device/RecordingDevice.h"
#include "print/PdfText.h"
#include "print/PrintDialogs.h"
#include "print/PrintSettings.h"
#include "support/BoxLog.h"
#include "support/DataDir.h"
#include "text/FieldText.h"

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QtTest>

Q_DECLARE_METATYPE(SheetRows)

namespace {

// Recording defaults: character height 50 gives a line height of 62, the
// average width 30 a left margin of 150; 3150 / 62 - 4 = 46 lines a page,
// rows on lines 8 to 45.
constexpr int kLine = 62;
constexpr int kLeft = 150;
constexpr int kRowsPerPage = 38;

// "line: text" of every text drawn on one page, the line counted from the
// text's y.
QStringList PageLines(const DeviceRecording& recording, int page) {
    QStringList lines;
    for (const DeviceCall& call : recording.callsOf(DeviceCall::TextOut)) {
        if (call.page == page) {
            const QString where =
                call.point.x() == kLeft && call.point.y() % kLine == 0
                    ? QString::number(call.point.y() / kLine)
                    : QStringLiteral("at %1,%2").arg(call.point.x()).arg(call.point.y());
            lines << where + QStringLiteral(": ") + call.text;
        }
    }
    return lines;
}

// An amount line as the columns put it: the label from position `at`, the
// budgeted text ending at position 48, the actual text at 63.
QString AmountLine(int at, const QString& label, const QString& budgeted, const QString& actual) {
    QString line = QString(at, QLatin1Char(' ')) + label;
    line += QString(49 - budgeted.size() - line.size(), QLatin1Char(' ')) + budgeted;
    line += QString(64 - actual.size() - line.size(), QLatin1Char(' ')) + actual;
    return line;
}

} // namespace

class TestBudgetPrint : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void linesAndColumns();
    void sumsAsThePrintoutMakesThem();
    void negativeAmountsCountAsPrinted();
    void pageBreaks_data();
    void pageBreaks();
    void longAmountsStayInTheLine_data();
    void longAmountsStayInTheLine();
    void printerRefuses();
    void intoPdf();
    void printCommand();
    void printAsksToSaveChanges_data();
    void printAsksToSaveChanges();

  private:
    // Writes the rows and loads them into m_sheet.
    bool Open(const SheetRows& rows);

    std::unique_ptr<DataDir> m_dir;
    std::unique_ptr<BoxLog> m_boxes;
    std::unique_ptr<BudgetSheet> m_sheet;
};

void TestBudgetPrint::init() {
    m_dir = std::make_unique<DataDir>();
    QVERIFY(m_dir->ok());
    m_boxes = std::make_unique<BoxLog>();
    SetTodayForTests(QDate(2027, 6, 12));
}

void TestBudgetPrint::cleanup() {
    m_sheet.reset();
    m_boxes.reset();
    m_dir.reset();
    SetTodayForTests(QDate());
}

bool TestBudgetPrint::Open(const SheetRows& rows) {
    m_sheet = std::make_unique<BudgetSheet>();
    return WriteBudgetTable(rows) && m_sheet->load();
}

void TestBudgetPrint::linesAndColumns() {
    QVERIFY(Open(SmallSheet()));
    // Changes not saved yet are not printed: the printout reads the table.
    m_sheet->rowAt(2).budgeted = 555;
    m_sheet->RecomputeCategory(1);

    auto recording = std::make_shared<DeviceRecording>();
    RecordingDevice device(recording);
    PrintBudget(*m_sheet, device);

    QCOMPARE(recording->texts(DeviceCall::StartDoc), QStringList{"Budget Worksheet"});
    QCOMPARE(device.pageCount(), 1);
    QCOMPARE(recording->count(DeviceCall::EndPage), 1);
    QCOMPARE(recording->count(DeviceCall::EndDoc), 1);
    const QString heading =
        QStringLiteral("Budget Worksheet as of Saturday, June 12, 2027").leftJustified(55) +
        QStringLiteral("Page: 1");
    const QString underline =
        QStringLiteral("                                     -------------  -------------");
    QCOMPARE(PageLines(*recording, 1),
             (QStringList{
                 "4: " + heading,
                 "6: Item                                     Budgeted         Actual",
                 "7: -----------------------------------  -------------  -------------",
                 "8: Ceremony",
                 "9: " + AmountLine(2, "Site fee", "100.00", "20.00"),
                 "10: " + AmountLine(2, "Officiant", "50.00", "0.00"),
                 "11: " + underline,
                 "12: " + AmountLine(4, "Sub-total", "150.00", "20.00"),
                 // row 6 is blank: a line without text
                 "14: Reception",
                 "15: " + AmountLine(2, "Hall", "1000.00", "900.50"),
                 "16: " + underline,
                 "17: " + AmountLine(4, "Sub-total", "1000.00", "900.50"),
                 "18: " + QStringLiteral(
                              "                                     =============  ============="),
                 "19: " + AmountLine(2, "*** Grand-total ==>", "1150.00", "920.50"),
             }));
    // The amounts end where their headings end.
    const QString columns =
        QStringLiteral("Item                                     Budgeted         Actual");
    const QString item = AmountLine(2, "Site fee", "100.00", "20.00");
    QCOMPARE(item.indexOf(QStringLiteral("100.00")) + 6,
             columns.indexOf(QStringLiteral("Budgeted")) + 8);
    QCOMPARE(item.size(), columns.size());
    QVERIFY(!m_sheet->isBusy());
    QVERIFY(m_sheet->isModified());
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QVERIFY(m_boxes->boxes.isEmpty());
}

// The printout resets the category sums at category rows (the window at
// sub-total rows), and leaves out rows of unknown kinds without using a line.
void TestBudgetPrint::sumsAsThePrintoutMakesThem() {
    QVERIFY(Open({{"2", "A"},
                  {"3", "a", 10, 1},
                  {"4"},
                  {"5"},
                  {"3", "stray", 5, 5},
                  {"2", "B"},
                  {"9", "not a row"},
                  {"3", "b", 20, 2},
                  {"4"},
                  {"5"},
                  {"7"}}));
    QCOMPARE(m_sheet->rowAt(10).budgetedText, QStringLiteral("25.00")); // the window's sum
    RecordingDevice device;
    PrintBudget(*m_sheet, device);
    const QStringList lines = PageLines(device.recording(), 1);
    QCOMPARE(
        lines.mid(3),
        (QStringList{"8: A", "9: " + AmountLine(2, "a", "10.00", "1.00"),
                     "10: " + lines.value(5).mid(4),
                     "11: " + AmountLine(4, "Sub-total", "10.00", "1.00"),
                     "12: " + AmountLine(2, "stray", "5.00", "5.00"), "13: B",
                     "14: " + AmountLine(2, "b", "20.00", "2.00"), "15: " + lines.value(5).mid(4),
                     "16: " + AmountLine(4, "Sub-total", "20.00", "2.00"),
                     "17: " + AmountLine(2, "*** Grand-total ==>", "35.00", "8.00")}));
}

// A stored negative amount counts in the printed sums as it is printed, as
// it does in the worksheet.
void TestBudgetPrint::negativeAmountsCountAsPrinted() {
    QVERIFY(Open({{"2", "A"}, {"3", "a", 10, -5}, {"3", "b", 20, 2}, {"4"}, {"5"}, {"6"}, {"7"}}));
    QCOMPARE(m_sheet->rowAt(5).actualText, QStringLiteral("-3.00")); // the window's sum
    RecordingDevice device;
    PrintBudget(*m_sheet, device);
    const QStringList lines = PageLines(device.recording(), 1);
    QVERIFY(lines.contains("9: " + AmountLine(2, "a", "10.00", "-5.00")));
    QVERIFY(lines.contains("12: " + AmountLine(4, "Sub-total", "30.00", "-3.00")));
    QVERIFY(lines.contains("14: " + AmountLine(2, "*** Grand-total ==>", "30.00", "-3.00")));
}

void TestBudgetPrint::pageBreaks_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    QTest::newRow("one page full") << kRowsPerPage << 1;
    QTest::newRow("one row more") << kRowsPerPage + 1 << 2;
    QTest::newRow("two pages full and one more") << 2 * kRowsPerPage + 1 << 3;
}

void TestBudgetPrint::pageBreaks() {
    QFETCH(int, rows);
    QFETCH(int, pages);
    SheetRows sheet;
    for (int r = 1; r <= rows; ++r) {
        sheet.push_back({"2", QStringLiteral("Row %1").arg(r)});
    }
    QVERIFY(Open(sheet));
    auto recording = std::make_shared<DeviceRecording>();
    RecordingDevice device(recording);
    PrintBudget(*m_sheet, device);
    QCOMPARE(device.pageCount(), pages);
    QCOMPARE(recording->count(DeviceCall::EndPage), pages);
    for (int page = 1; page <= pages; ++page) {
        const QStringList lines = PageLines(*recording, page);
        QVERIFY2(lines.value(0).endsWith(QStringLiteral("Page: %1").arg(page)),
                 qPrintable(lines.value(0)));
        // Each page starts its rows on line 8, with the row after the last
        // one of the page before.
        QCOMPARE(lines.value(3), QStringLiteral("8: Row %1").arg((page - 1) * kRowsPerPage + 1));
        const int last = std::min(rows, page * kRowsPerPage);
        QCOMPARE(lines.last(),
                 QStringLiteral("%1: Row %2").arg(8 + (last - 1) % kRowsPerPage).arg(last));
    }
}

void TestBudgetPrint::longAmountsStayInTheLine_data() {
    QTest::addColumn<double>("budgeted");
    QTest::addColumn<double>("actual");
    // 123456789012.00 is 15 characters, two more than the 13 of its column's
    // rule; laid into the line it would start at 34 and the actual amount's
    // text would write over its end.
    QTest::newRow("12-digit budgeted") << 123456789012.0 << 1.0;
    QTest::newRow("18-digit actual") << 2.0 << 123456789012345678.0;
    QTest::newRow("both 18 digits") << 999999999999999999.0 << 123456789012345678.0;
}

void TestBudgetPrint::longAmountsStayInTheLine() {
    QFETCH(double, budgeted);
    QFETCH(double, actual);
    QVERIFY(Open({{"2", "A"},
                  {"3", "A long label for an item", budgeted, actual},
                  {"4"},
                  {"5"},
                  {"6"},
                  {"7"}}));
    RecordingDevice device;
    PrintBudget(*m_sheet, device);
    const int width = device.setup().defaultMetrics.aveCharWidth;
    const int left = 5 * width;
    // The item, its sub-total and the grand total: every amount whole, in
    // its column between the end of the column before and its own end.
    const QVector<DeviceCall> calls = device.recording().callsOf(DeviceCall::TextOut);
    for (const auto& [amount, end] : {std::pair{budgeted, 49}, std::pair{actual, 64}}) {
        const QString text = NumberText(amount, 2);
        if (text.size() <= 13) {
            continue; // it fits its column and stays in the line
        }
        int found = 0;
        for (const DeviceCall& call : calls) {
            if (call.text.contains(text.left(6))) {
                QCOMPARE(call.text, text); // never part of a line, never cut
                if (call.point.x() == left + end * width) {
                    ++found;
                    QCOMPARE(call.align & PrintDevice::HorizontalAlignMask,
                             unsigned(PrintDevice::AlignRight));
                    QVERIFY2(device.textWidthOf(call.font, call.text) <= 13 * width,
                             qPrintable(call.describe()));
                }
            }
        }
        QVERIFY2(found == 3, qPrintable(device.recording().describe().join('\n')));
    }
    QVERIFY(
        device.recording().texts().contains(QStringLiteral("  A long label for an item")) ||
        device.recording().texts().filter(QStringLiteral("  A long label for an item ")).size() ==
            1);
}

void TestBudgetPrint::printerRefuses() {
    QVERIFY(Open(SmallSheet()));
    for (DeviceCall::Kind refused : {DeviceCall::StartDoc, DeviceCall::StartPage}) {
        m_boxes->boxes.clear();
        auto recording = std::make_shared<DeviceRecording>();
        recording->failNth(refused, 1);
        RecordingDevice device(recording);
        PrintBudget(*m_sheet, device);
        QCOMPARE(m_boxes->boxes.size(), 1);
        QCOMPARE(m_boxes->boxes[0].text, QStringLiteral("Spooler error.  Unable to print."));
        QCOMPARE(recording->count(DeviceCall::TextOut), 0);
        QVERIFY(!device.isInDocument());
        QVERIFY(!m_sheet->isBusy());
    }
}

void TestBudgetPrint::intoPdf() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        QSKIP("pdftotext is not installed");
    }
    QVERIFY(Open(FullSheet(60)));
    const QString file = m_dir->file(QStringLiteral("budget.pdf"));
    {
        PainterDevice device(PdfSetup(file));
        PrintBudget(*m_sheet, device);
    }
    // Collapsed spaces: pdftotext keeps the columns apart but not their
    // exact widths.
    QStringList lines;
    for (const QString& line : pdftest::Lines(pdftest::Text(file, /*layout=*/true))) {
        lines << QString(line).replace(QRegularExpression(QStringLiteral(" +")),
                                       QStringLiteral(" "));
    }
    QVERIFY2(lines.value(0).startsWith(QStringLiteral("Budget Worksheet as of Saturday, June 12, "
                                                      "2027 Page: 1")),
             qPrintable(lines.join('\n')));
    for (const char* expected :
         {"Item Budgeted Actual", "Category 1", "Item 1 1.00 0.50", "Item 10 10.00 5.00",
          "Sub-total 55.00 27.50", "Category 4", "Item 40 40.00 20.00", "Sub-total 355.00 177.50",
          "*** Grand-total ==> 820.00 410.00"}) {
        QVERIFY2(lines.contains(QString::fromLatin1(expected)),
                 qPrintable(QString::fromLatin1(expected) + QStringLiteral(" in:\n") +
                            lines.join('\n')));
    }
    QCOMPARE(pdftest::PageCount(file), 2);
    QVERIFY(pdftest::Text(file, false, 2).contains(QStringLiteral("Page: 2")));
}

void TestBudgetPrint::printCommand() {
    QVERIFY(Open(SmallSheet()));
    MarkPrintSettingsFirstUse();
    auto recording = std::make_shared<DeviceRecording>();
    SetPrintDeviceFactoryForTests(
        [recording](const PrinterSetup&) { return std::make_unique<RecordingDevice>(recording); });
    {
        DialogScript dialogs; // no answer: the dialog is cancelled
        PrintBudgetWorksheet(nullptr, *m_sheet);
        QCOMPARE(dialogs.printRequests().size(), 1);
        QVERIFY(!dialogs.printRequests()[0].allowPageRange);
        QVERIFY(!dialogs.printRequests()[0].allowSelection);
        QCOMPARE(recording->calls.size(), 0);
    }
    {
        DialogScript dialogs;
        dialogs.answerPrint(PrintDialogAnswer::choose(QueueSetup(QStringLiteral("Office"))));
        PrintBudgetWorksheet(nullptr, *m_sheet);
        QCOMPARE(recording->texts(DeviceCall::StartDoc), QStringList{"Budget Worksheet"});
        QCOMPARE(recording->count(DeviceCall::EndDoc), 1);
    }
    SetPrintDeviceFactoryForTests({});
    QVERIFY(m_boxes->boxes.isEmpty());
}

void TestBudgetPrint::printAsksToSaveChanges_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("printed");
    QTest::addColumn<QString>("siteFee"); // as printed and then stored
    QTest::newRow("yes: saved, then printed") << int(notify::AnswerYes) << true << "555.00";
    QTest::newRow("no: the stored amounts") << int(notify::AnswerNo) << true << "100.00";
    QTest::newRow("cancel: nothing") << int(notify::AnswerCancel) << false << "100.00";
}

void TestBudgetPrint::printAsksToSaveChanges() {
    QFETCH(int, answer);
    QFETCH(bool, printed);
    QFETCH(QString, siteFee);
    QVERIFY(Open(SmallSheet()));
    MarkPrintSettingsFirstUse();
    auto recording = std::make_shared<DeviceRecording>();
    SetPrintDeviceFactoryForTests(
        [recording](const PrinterSetup&) { return std::make_unique<RecordingDevice>(recording); });
    // Unchanged: no question.
    {
        DialogScript dialogs;
        dialogs.answerPrint(PrintDialogAnswer::choose(QueueSetup(QStringLiteral("Office"))));
        PrintBudgetWorksheet(nullptr, *m_sheet);
        QVERIFY(m_boxes->boxes.isEmpty());
    }
    recording->clear();
    m_sheet->rowAt(2).budgeted = 555;
    m_sheet->RecomputeCategory(1);
    QVERIFY(m_sheet->isModified());
    m_boxes->answers = {answer};
    DialogScript dialogs;
    dialogs.answerPrint(PrintDialogAnswer::choose(QueueSetup(QStringLiteral("Office"))));
    PrintBudgetWorksheet(nullptr, *m_sheet);
    QCOMPARE(m_boxes->boxes.size(), 1);
    QCOMPARE(m_boxes->boxes[0].text, QStringLiteral("Save changes before printing?"));
    QCOMPARE(m_boxes->boxes[0].caption, QStringLiteral("Wedding Planner"));
    QCOMPARE(m_boxes->boxes[0].buttons, notify::Buttons::YesNoCancel);
    // Cancel does not even open the print dialog.
    QCOMPARE(dialogs.printRequests().size(), printed ? 1 : 0);
    QCOMPARE(recording->count(DeviceCall::EndDoc), printed ? 1 : 0);
    if (printed) {
        QCOMPARE(PageLines(*recording, 1).value(4),
                 "9: " + AmountLine(2, "Site fee", siteFee, "20.00"));
    }
    QCOMPARE(m_sheet->isModified(), answer != notify::AnswerYes);
    // What the table holds now.
    m_sheet.reset();
    QCOMPARE(StoredAmounts().value(1), siteFee.chopped(3) + QStringLiteral("/20"));
    SetPrintDeviceFactoryForTests({});
}

QTEST_MAIN(TestBudgetPrint)
#include "tst_budgetprint.moc"
