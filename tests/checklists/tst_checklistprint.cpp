// SPDX-License-Identifier: GPL-3.0-or-later
// The checklist printout on the recording device (title, boxes, crosses,
// further pages, spooler refusals) and once into a PDF read back with
// pdftotext.
#include "checklists/ChecklistPrint.h"

#include "device/PainterDevice.h"
#include "device/RecordingDevice.h"
#include "print/PdfText.h"
#include "toolkit/MessageBox.h"

#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Ticks go by position: an "X" at index i ticks item i + 1. Positions past the end of the string
// read as empty, so those items stay unticked.
QVector<ChecklistItem> Items(int count, const QString& ticked = QString()) {
    QVector<ChecklistItem> items;
    for (int i = 0; i < count; ++i) {
        items.append({7, std::int16_t(i + 1), QStringLiteral("Task number %1").arg(i + 1),
                      ticked.mid(i, 1) == QStringLiteral("X")});
    }
    return items;
}

// The line height in these tests is 50 plus the external leading. The default page is high enough
// for the short lists; furtherPages passes a lower one to force page breaks.
RecordingSetup Setup(int externalLeading, int printableHeight = 3150) {
    RecordingSetup setup;
    // height 50, ascent 40, descent 10, widest character 45.
    setup.defaultMetrics = TextMetrics{50, 40, 10, 0, externalLeading, 30, 45};
    setup.printableHeight = printableHeight;
    return setup;
}

// Keeps the order of the calls, so a comparison also checks the order in which the boxes are
// drawn.
QVector<PrintRect> Rects(const DeviceRecording& recording) {
    QVector<PrintRect> rects;
    for (const DeviceCall& call : recording.callsOf(DeviceCall::Rectangle)) {
        rects << call.rect;
    }
    return rects;
}

// QLine compares start and end separately, so a stroke drawn in the opposite direction counts as
// different.
QVector<QLine> Lines(const DeviceRecording& recording) {
    QVector<QLine> lines;
    for (const DeviceCall& call : recording.callsOf(DeviceCall::Line)) {
        lines << QLine(call.point, call.point2);
    }
    return lines;
}

// The box before an item at y, for a unit of 45 and a box height of 50.
QVector<PrintRect> Box(int y) {
    // Three rectangles, each 1 further in than the one before, make a frame 3 thick.
    return {{45, y, 90, y + 50}, {46, y + 1, 89, y + 49}, {47, y + 2, 88, y + 48}};
}

// Three strokes for each diagonal, falling and rising in turn. The extra falling strokes start 1
// and 2 further right and end higher on the right edge. The extra rising ones start lower and end
// at 44 and 43, just left of the box.
QVector<QLine> Cross(int y) {
    return {QLine(45, y, 90, y + 50),     QLine(90, y, 45, y + 50), QLine(46, y, 90, y + 49),
            QLine(90, y + 1, 44, y + 50), QLine(47, y, 90, y + 48), QLine(90, y + 2, 43, y + 50)};
}

} // namespace

class TestChecklistPrint : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { MessageBox::install(); }
    // Runs before each test and each data row, so shown() holds only the boxes of the current run.
    void init() { MessageBox::reset(); }

    void layout_data();
    void layout();
    void titleAlone_data();
    void titleAlone();
    void furtherPages();
    void spoolerRefusal_data();
    void spoolerRefusal();
    void intoPdf();
};

// The title on line 2 and the items from line 4, one line height apart: the
// character height plus the external leading, and no more when the leading
// is 0.
void TestChecklistPrint::layout_data() {
    QTest::addColumn<int>("leading");
    QTest::addColumn<int>("titleY");
    QTest::addColumn<int>("firstY");
    QTest::addColumn<int>("secondY");
    // With a leading of 8 a line is 58 high: 2 x 58 = 116, 4 x 58 = 232 and 5 x 58 = 290. Without
    // leading it is 50, which gives 100, 200 and 250.
    QTest::newRow("with external leading") << 8 << 116 << 232 << 290;
    QTest::newRow("without external leading") << 0 << 100 << 200 << 250;
}

void TestChecklistPrint::layout() {
    QFETCH(int, leading);
    QFETCH(int, titleY);
    QFETCH(int, firstY);
    QFETCH(int, secondY);
    RecordingDevice device(Setup(leading));
    PrintCheckList(device, "Groom's checklist", Items(3, " X "));
    const DeviceRecording& rec = device.recording();

    QCOMPARE(rec.texts(DeviceCall::StartDoc), QStringList{"CheckList"});
    QCOMPARE(rec.count(DeviceCall::StartPage), 1);
    QCOMPARE(rec.count(DeviceCall::EndPage), 1);
    QCOMPARE(rec.count(DeviceCall::EndDoc), 1);
    // No font may be selected, so the positions below follow from the default metrics of the
    // setup.
    QCOMPARE(rec.count(DeviceCall::SelectFont), 0);

    const QVector<DeviceCall> texts = rec.callsOf(DeviceCall::TextOut);
    QCOMPARE(texts.size(), 4);
    QCOMPARE(texts[0].text, QString("Groom's checklist"));
    // The unit across is the widest character, 45: the title starts at one unit, the box spans the
    // second, and the item texts start at four units, 180.
    QCOMPARE(texts[0].point, QPoint(45, titleY));
    QCOMPARE(texts[1].text, QString("Task number 1"));
    QCOMPARE(texts[1].point, QPoint(180, firstY));
    QCOMPARE(texts[2].point, QPoint(180, secondY));
    for (const DeviceCall& call : texts) {
        QVERIFY(call.inPage);
        QCOMPARE(call.align, unsigned(PrintDevice::AlignLeft | PrintDevice::AlignTop));
    }
    // The third item is one more line down, for example 290 + 58 = 348.
    const int third = secondY + (secondY - firstY);
    QCOMPARE(Rects(rec), Box(firstY) + Box(secondY) + Box(third));
    // Only the ticked second item is crossed.
    QCOMPARE(Lines(rec), Cross(secondY));
    // An override cursor set for the printing must be gone again when it returns.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestChecklistPrint::titleAlone_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("printed");
    QTest::newRow("with a title") << "Paperwork"
                                  << "Paperwork";
    QTest::newRow("without a title") << ""
                                     << "Checklist";
}

void TestChecklistPrint::titleAlone() {
    QFETCH(QString, title);
    QFETCH(QString, printed);
    RecordingDevice device(Setup(8));
    // An empty list still gets its page with the title, and an empty title is replaced by a
    // default one.
    PrintCheckList(device, title, {});
    const DeviceRecording& rec = device.recording();
    QCOMPARE(rec.texts(), QStringList{printed});
    QCOMPARE(rec.count(DeviceCall::Rectangle), 0);
    QCOMPARE(rec.count(DeviceCall::StartPage), 1);
    QCOMPARE(rec.count(DeviceCall::EndDoc), 1);
}

// A list longer than a page goes on over further pages with the same
// layout. With a line of 58 and a box of 50 on a page 1000 high, lines 4 to
// 16 take items (16 x 58 + 50 = 978): 13 a page.
void TestChecklistPrint::furtherPages() {
    RecordingDevice device(Setup(8, 1000));
    QString ticks(30, QLatin1Char(' '));
    ticks[13] = QLatin1Char('X'); // the first item of page 2
    PrintCheckList(device, "Paperwork", Items(30, ticks));
    const DeviceRecording& rec = device.recording();

    QCOMPARE(rec.count(DeviceCall::StartPage), 3);
    QCOMPARE(rec.count(DeviceCall::EndPage), 3);
    QCOMPARE(rec.count(DeviceCall::EndDoc), 1);
    // Each of the 30 items has a box of three rectangles.
    QCOMPARE(rec.count(DeviceCall::Rectangle), 90);
    const int perPage[] = {13, 13, 4};
    // Runs on across the pages, so an item lost or printed twice at a page break shows up.
    int item = 1;
    for (int page = 1; page <= 3; ++page) {
        QStringList expected{"Paperwork"};
        for (int i = 0; i < perPage[page - 1]; ++i) {
            expected << QStringLiteral("Task number %1").arg(item++);
        }
        QCOMPARE(rec.textsOnPage(page), expected);
    }
    const DeviceCall* fourteenth = rec.findText("Task number 14");
    QVERIFY(fourteenth);
    QCOMPARE(fourteenth->page, 2);
    QCOMPARE(fourteenth->point, QPoint(180, 232));
    QCOMPARE(rec.findText("Task number 13")->point, QPoint(180, 928));
    // Compares the lines of all pages together, so no other item may be crossed.
    QCOMPARE(Lines(rec), Cross(232));
    for (const DeviceCall& call : rec.calls) {
        if (call.kind == DeviceCall::Line || call.kind == DeviceCall::Rectangle ||
            call.kind == DeviceCall::TextOut) {
            QVERIFY(call.inPage);
        }
    }
}

// A document or page the printer refuses: one spooler box, and the
// document is not left open.
void TestChecklistPrint::spoolerRefusal_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("nth");
    QTest::addColumn<int>("pagesStarted");
    // pagesStarted counts the attempts: a refused StartPage is recorded too, so "first page"
    // expects 1. After a refusal no further page may be started, while the end of the document is
    // only refused once all three pages are through.
    QTest::newRow("document") << int(DeviceCall::StartDoc) << 1 << 0;
    QTest::newRow("first page") << int(DeviceCall::StartPage) << 1 << 1;
    QTest::newRow("second page") << int(DeviceCall::StartPage) << 2 << 2;
    QTest::newRow("end of the first page") << int(DeviceCall::EndPage) << 1 << 1;
    QTest::newRow("end of the document") << int(DeviceCall::EndDoc) << 1 << 3;
}

void TestChecklistPrint::spoolerRefusal() {
    QFETCH(int, kind);
    QFETCH(int, nth);
    QFETCH(int, pagesStarted);
    RecordingDevice device(Setup(8, 1000));
    // The refusal has to be set before printing starts, as the whole document is printed in the
    // one call below.
    device.recording().failNth(DeviceCall::Kind(kind), nth);
    MessageBox::setNextAnswer(notify::AnswerOk);
    PrintCheckList(device, "Paperwork", Items(30));
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown()[0].text, QString("Spooler error.  Unable to print."));
    QCOMPARE(MessageBox::shown()[0].caption, QString("Error..."));
    QCOMPARE(MessageBox::shown()[0].icon, notify::Icon::Stop);
    QCOMPARE(device.recording().count(DeviceCall::StartPage), pagesStarted);
    // Holds for each row, whether the document was refused at once or had pages printed already.
    QVERIFY(!device.isInDocument());
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestChecklistPrint::intoPdf() {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QSKIP("pdftotext is not installed");
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath("checklist.pdf");
    const QVector<ChecklistItem> items = Items(70, "X X");
    int perPage = 0;
    {
        // The device lives only in this block, so it is gone before the PDF is read back.
        PainterDevice device(PdfSetup(file));
        const TextMetrics m = device.textMetrics();
        const int line = m.height + m.externalLeading;
        while ((4 + perPage) * line + m.height <= device.printableHeight()) {
            ++perPage;
        }
        PrintCheckList(device, "Anna's checklist: 2 weeks before", items);
    }
    // Makes sure that there is a page break to test and that the division below is not by 0.
    QVERIFY(perPage > 0 && perPage < 70);
    // Rounds up. With 13 a page, (70 + 12) / 13 = 6: five full pages and one with 5 items.
    QCOMPARE(pdftest::PageCount(file), (70 + perPage - 1) / perPage);
    const QStringList lines = pdftest::Lines(pdftest::Text(file));
    QCOMPARE(lines.count("Anna's checklist: 2 weeks before"), pdftest::PageCount(file));
    for (const ChecklistItem& item : items) {
        QVERIFY2(lines.contains(item.text), qPrintable(item.text));
    }
    // The first page lists its items in order after the title.
    const QStringList first = pdftest::Lines(pdftest::Text(file, false, 1));
    QCOMPARE(first.value(0), QString("Anna's checklist: 2 weeks before"));
    QCOMPARE(first.value(1), QString("Task number 1"));
    // Entry 0 is the title, so entry perPage is the last item of the page. value() gives an empty
    // string for a missing line, and the comparison fails instead of reading past the end.
    QCOMPARE(first.value(perPage), QStringLiteral("Task number %1").arg(perPage));
    QVERIFY(MessageBox::shown().isEmpty());
}

QTEST_MAIN(TestChecklistPrint)
#include "tst_checklistprint.moc"
