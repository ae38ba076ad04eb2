// SPDX-License-Identifier: GPL-3.0-or-later
// The seating chart: a reception of ten tables of every shape with 38
// guests, the longest names the fields hold, and a room too crowded for one
// page, laid out on Letter and A4 at 300 and 600 dots per inch on a device
// that measures with the printer's own fonts. Every seated guest's name is
// on the chart once, inside the page, and no text covers another text or
// another table; then into a PDF file, and the command through the preview.
#include "seating/ChartDialog.h"
#include "seating/SeatingChart.h"
#include "seating/SeatingRecords.h"

#include "device/PainterDevice.h"
#include "device/RecordingDevice.h"
#include "print/PdfText.h"
#include "print/PrintDialogs.h"
#include "print/PrintPreview.h"
#include "print/PrintSettings.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/TestHooks.h"
#include "support/BoxLog.h"
#include "support/DataDir.h"
#include "support/LongestTexts.h"
#include "support/ModalScript.h"
#include "support/PreviewAnswer.h"
#include "support/PrintoutSession.h"

#include "ChartFixture.h"
#include "SeatingData.h"

#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace seatdata;
using namespace chartdata;

namespace {

struct Drawn {
    QRect box;
    QString text;
};

// Every text drawn, where it lies (TextOut by its alignment).
QVector<Drawn> Texts(const RecordingDevice& device) {
    QVector<Drawn> texts;
    for (const DeviceCall& call : device.recording().callsOf(DeviceCall::TextOut)) {
        const TextMetrics metrics = device.metricsOf(call.font);
        const int width = device.textWidthOf(call.font, call.text);
        int left = call.point.x();
        if ((call.align & PrintDevice::HorizontalAlignMask) == PrintDevice::AlignCenter) {
            left -= width / 2;
        } else if ((call.align & PrintDevice::HorizontalAlignMask) == PrintDevice::AlignRight) {
            left -= width;
        }
        texts.append({QRect(left, call.point.y(), width, metrics.height), call.text});
    }
    return texts;
}

QVector<QRect> Pictures(const RecordingDevice& device) {
    QVector<QRect> pictures;
    for (const DeviceCall& call : device.recording().callsOf(DeviceCall::Bitmap)) {
        pictures.append(
            QRect(call.point.x(), call.point.y(), call.image.width(), call.image.height()));
    }
    return pictures;
}

// What every check of a drawn chart asks: each text and table inside the
// page; no two texts overlapping; a text over a table only the table's own
// number, inside it; `names` each drawn once (unless listed as cut or put on
// two lines), and no name of a table left out.
void VerifyChart(const RecordingDevice& device, const ChartLayout& layout,
                 const QStringList& names) {
    const QRect page(0, 0, device.printableWidth(), device.printableHeight());
    const QVector<Drawn> texts = Texts(device);
    const QVector<QRect> pictures = Pictures(device);
    QCOMPARE(pictures.size(), int(layout.tables.size()));
    for (const QRect& picture : pictures) {
        QVERIFY2(page.contains(picture), qPrintable(QStringLiteral("a table off the page")));
    }
    for (int i = 0; i < texts.size(); ++i) {
        QVERIFY2(page.contains(texts[i].box), qPrintable(texts[i].text));
        for (int j = i + 1; j < texts.size(); ++j) {
            QVERIFY2(!texts[i].box.intersects(texts[j].box),
                     qPrintable(texts[i].text + " / " + texts[j].text));
        }
        for (int p = 0; p < pictures.size(); ++p) {
            if (texts[i].box.intersects(pictures[p])) {
                QVERIFY2(pictures[p].contains(texts[i].box) &&
                             texts[i].text == QString::number(layout.tables[size_t(p)].id),
                         qPrintable(texts[i].text + " over a table"));
            }
        }
    }
    QStringList drawn;
    for (const Drawn& text : texts) {
        drawn << text.text;
    }
    for (const QString& name : names) {
        if (layout.cut.contains(name) || layout.smaller.contains(name)) {
            QVERIFY2(!drawn.contains(name), qPrintable(name));
            continue;
        }
        QVERIFY2(drawn.count(name) == 1 || !layout.leftOut.isEmpty(),
                 qPrintable(QStringLiteral("%1 drawn %2 times").arg(name).arg(drawn.count(name))));
    }
    for (const PlacedTable& table : layout.tables) {
        const QString heading = QStringLiteral("Table %1").arg(table.id);
        QCOMPARE(drawn.count(heading), layout.leftOut.contains(heading) ? 0 : 1);
    }
}

} // namespace

class TestSeatingChart : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void nameOrder_data();
    void nameOrder();
    void namesByTable();
    void onePage_data();
    void onePage();
    void longestTexts_data();
    void longestTexts();
    void crowdedRoom();
    void planBeingEdited();
    void missingTables_data();
    void missingTables();
    void intoPdf();
    void commandThroughPreview();
    void poster_data();
    void poster();
    void dialog();

  private:
    PrintoutSession m_session;
};

void TestSeatingChart::init() {
    m_session.start();
}

void TestSeatingChart::cleanup() {
    m_session.end();
}

void TestSeatingChart::nameOrder_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("firstLast");
    QTest::addColumn<QString>("lastFirst");
    QTest::newRow("both") << "Ann"
                          << "Baker"
                          << "Ann Baker"
                          << "Baker, Ann";
    QTest::newRow("spaces kept inside") << " Mary Lou "
                                        << "Van Dyke"
                                        << "Mary Lou Van Dyke"
                                        << "Van Dyke, Mary Lou";
    QTest::newRow("no member name") << ""
                                    << "Baker"
                                    << "Baker"
                                    << "Baker";
    QTest::newRow("no family name") << "Ann"
                                    << "  "
                                    << "Ann"
                                    << "Ann";
}

void TestSeatingChart::nameOrder() {
    QFETCH(QString, member);
    QFETCH(QString, family);
    QFETCH(QString, firstLast);
    QFETCH(QString, lastFirst);
    QCOMPARE(ChartName(member, family, ChartNameOrder::FirstLast), firstLast);
    QCOMPARE(ChartName(member, family, ChartNameOrder::LastFirst), lastFirst);
}

// Each table's guests in alphabetical order of their family names, accented
// letters beside their plain ones; seats of members no longer on the list
// left out.
void TestSeatingChart::namesByTable() {
    AddFamily(1, "Zeller", {"Ann"});
    AddFamily(2, "Ávila", {"Bob", "Al"});
    AddFamily(3, "Baker", {"Cy"});
    StorePlan({Entry(1, 10, 10, 1), Entry(2, 60, 10, 2)});
    Seat(1, 1, 1);
    Seat(2, 1, 1);
    Seat(3, 1, 1);
    Seat(2, 2, 1);
    Seat(2, 9, 2); // a member no longer on the list
    Seat(3, 1, 3); // a table no longer on the plan
    ChartData data;
    QVERIFY(LoadChartData(data, ChartNameOrder::LastFirst));
    QCOMPARE(int(data.tables.size()), 2);
    QCOMPARE(data.tables[0].id, std::int16_t(1));
    QCOMPARE(data.tables[0].names,
             (QStringList{"Ávila, Al", "Ávila, Bob", "Baker, Cy", "Zeller, Ann"}));
    QCOMPARE(data.tables[1].type, std::int16_t(2));
    QCOMPARE(data.tables[1].names, QStringList());
    QCOMPARE(data.tables[1].plan, QRect(60, 10, TablePictureSize, TablePictureSize));
    QVERIFY(m_session.boxes->boxes.isEmpty());
}

void TestSeatingChart::onePage_data() {
    QTest::addColumn<QString>("paper");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<bool>("landscape");
    for (const char* paper : {"Letter", "A4"}) {
        for (const int dpi : {300, 600}) {
            for (const bool landscape : {true, false}) {
                QTest::addRow("%s %d %s", paper, dpi, landscape ? "landscape" : "portrait")
                    << QString::fromLatin1(paper) << dpi << landscape;
            }
        }
    }
}

void TestSeatingChart::onePage() {
    QFETCH(QString, paper);
    QFETCH(int, dpi);
    QFETCH(bool, landscape);
    const QStringList names = TenTables();
    ChartData data;
    QVERIFY(LoadChartData(data, ChartNameOrder::FirstLast));
    QVERIFY(ChartPrefersLandscape(data));
    MeasuredDevice device(Paper(paper, landscape ? QPageLayout::Landscape : QPageLayout::Portrait),
                          dpi, m_session.dir->file("unwritten.pdf"));
    ChartLayout layout;
    QVERIFY(PrintSeatingChart(device, data, &layout));
    QCOMPARE(device.recording().texts(DeviceCall::StartDoc), QStringList{"Seating Chart"});
    QCOMPARE(device.recording().count(DeviceCall::StartPage), 1);
    QVERIFY2(layout.leftOut.isEmpty(), qPrintable(layout.leftOut.join(", ")));
    QVERIFY(layout.cut.isEmpty());
    QVERIFY(layout.smaller.isEmpty());
    // Ten tables with room around them: the names well above the floor,
    // larger still with the page across.
    QVERIFY(layout.nameFont.height >= (landscape ? 14 : 10) * dpi / 72);
    VerifyChart(device, layout, names);
    QVERIFY(device.recording().texts().contains("Seating chart"));
    QVERIFY(ChartNotFittedReport(layout).isEmpty());
    QVERIFY(!QFile::exists(m_session.dir->file("unwritten.pdf")));
}

void TestSeatingChart::longestTexts_data() {
    QTest::addColumn<QString>("paper");
    QTest::addColumn<int>("dpi");
    for (const char* paper : {"Letter", "A4"}) {
        for (const int dpi : {300, 600}) {
            QTest::addRow("%s %d", paper, dpi) << QString::fromLatin1(paper) << dpi;
        }
    }
}

// Every member of the longest names at one table, and the title of the
// longest names the wedding record holds.
void TestSeatingChart::longestTexts() {
    QFETCH(QString, paper);
    QFETCH(int, dpi);
    OpenWeddingRecord();
    QVERIFY(longest::Write());
    const QString bride = longest::FullWidth(QStringLiteral("Ángela Wide"),
                                             longest::Width(wedd::Schema, wedd::Bride));
    const QString groom = longest::FullWidth(QStringLiteral("Bartholomew Long"),
                                             longest::Width(wedd::Schema, wedd::Groom));
    QCOMPARE(engine::PutText(WeddingRecord.record(), wedd::Bride, bride), engine::Ok);
    QCOMPARE(engine::PutText(WeddingRecord.record(), wedd::Groom, groom), engine::Ok);
    QCOMPARE(engine::UpdateRecord(WeddingRecord.record()), engine::Ok);
    QStringList names;
    for (const longest::Family& family : longest::Families()) {
        for (const QString& member : family.members) {
            names << ChartName(member, family.name, ChartNameOrder::LastFirst);
        }
    }
    ChartData data;
    QVERIFY(LoadChartData(data, ChartNameOrder::LastFirst));
    QCOMPARE(data.title, bride + " & " + groom);
    MeasuredDevice device(Paper(paper, QPageLayout::Landscape), dpi,
                          m_session.dir->file("unwritten.pdf"));
    ChartLayout layout;
    QVERIFY(PrintSeatingChart(device, data, &layout));
    QVERIFY(layout.leftOut.isEmpty());
    VerifyChart(device, layout, names);
    QVERIFY(device.recording().texts().contains(data.title));
    // Whatever did not fit whole is told, and only that.
    const QString report = ChartNotFittedReport(layout);
    QCOMPARE(report.isEmpty(), layout.cut.isEmpty() && layout.smaller.isEmpty());
    for (const QString& name : layout.cut + layout.smaller) {
        QVERIFY(report.contains(name));
    }
}

// Eighty full tables in the small room: what fits is drawn in the smallest
// size without any overlap, and the tables whose names found no room are
// listed for the user, their names nowhere on the page.
void TestSeatingChart::crowdedRoom() {
    std::vector<TableEntry> entries;
    for (int i = 0; i < 80; ++i) {
        entries.push_back(Entry(std::int16_t(i + 1), (i % 10) * 34, (i / 10) * 28, 1));
    }
    StorePlan(entries);
    QStringList names;
    for (int t = 1; t <= 80; ++t) {
        QStringList members;
        for (int m = 1; m <= 10; ++m) {
            members << QStringLiteral("Guest%1x%2").arg(t).arg(m);
        }
        AddFamily(std::int16_t(t), QStringLiteral("Family%1").arg(t), members);
        for (int m = 1; m <= 10; ++m) {
            Seat(std::int16_t(t), std::int16_t(m), std::int16_t(t));
        }
    }
    ChartData data;
    QVERIFY(LoadChartData(data, ChartNameOrder::FirstLast));
    MeasuredDevice device(Paper("Letter", QPageLayout::Landscape), 300,
                          m_session.dir->file("unwritten.pdf"));
    ChartLayout layout;
    QVERIFY(PrintSeatingChart(device, data, &layout));
    QVERIFY(!layout.leftOut.isEmpty());
    QCOMPARE(layout.nameFont.height, 25); // 6 points at 300 dots per inch
    VerifyChart(device, layout, {});
    const QStringList drawn = device.recording().texts();
    for (const ChartTable& table : data.tables) {
        const bool left = layout.leftOut.contains(QStringLiteral("Table %1").arg(table.id));
        for (const QString& name : table.names) {
            QCOMPARE(drawn.count(name), left ? 0 : 1);
        }
    }
    QVERIFY(ChartNotFittedReport(layout).contains(layout.leftOut.join(", ")));
    // The way out is told with them.
    QVERIFY(ChartNotFittedReport(layout).endsWith(
        "\n\nA poster of more pages has room for more names."));
}

// From the floor plan's window the chart shows the plan as it stands there,
// before it is stored; a table added but not yet put down is not drawn.
void TestSeatingChart::planBeingEdited() {
    TenTables();
    TableList edited;
    edited.append(Entry(4, 200, 150, 5));
    TableEntry unplaced;
    unplaced.id = 11;
    edited.append(unplaced);
    ChartData data;
    QVERIFY(LoadChartData(data, ChartNameOrder::FirstLast, &edited));
    QCOMPARE(int(data.tables.size()), 1);
    QCOMPARE(data.tables[0].type, std::int16_t(5));
    QCOMPARE(data.tables[0].plan.topLeft(), QPoint(200, 150));
    QVERIFY(!data.tables[0].names.isEmpty());
}

void TestSeatingChart::missingTables_data() {
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QString>("box");
    QTest::newRow("Tables") << "Tables"
                            << "Tables: There are no tables defined";
    QTest::newRow("Seating") << "Seating"
                             << "Seating: There is no seating list to print";
    QTest::newRow("Guest") << "Guest"
                           << "Guests: There are no guests to print";
    QTest::newRow("Names") << "Names"
                           << "Guests: There are no guests to print";
}

void TestSeatingChart::missingTables() {
    QFETCH(QString, missing);
    QFETCH(QString, box);
    TenTables();
    QCOMPARE(engine::DeleteTable(missing), engine::Ok);
    ChartData data;
    QVERIFY(!LoadChartData(data, ChartNameOrder::FirstLast));
    QCOMPARE(m_session.boxes->boxes.size(), 1);
    QCOMPARE(m_session.boxes->boxes[0].caption + ": " + m_session.boxes->boxes[0].text, box);
}

void TestSeatingChart::intoPdf() {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QSKIP("pdftotext is not installed");
    }
    const QStringList names = TenTables();
    ChartData data;
    QVERIFY(LoadChartData(data, ChartNameOrder::FirstLast));
    const QString file = m_session.dir->file("chart.pdf");
    {
        PrinterSetup setup = PdfSetup(file);
        setup.pageLayout = Paper("A4", QPageLayout::Landscape);
        PainterDevice device(setup);
        QVERIFY(PrintSeatingChart(device, data));
    }
    QCOMPARE(pdftest::PageCount(file), 1);
    const QStringList lines = pdftest::Lines(pdftest::Text(file));
    for (const QString& name : names) {
        QVERIFY2(lines.count(name) == 1, qPrintable(name + "\n" + lines.join('\n')));
    }
}

// Through the print dialog's Preview: the page turned across, previewed,
// then printed into the PDF file.
void TestSeatingChart::commandThroughPreview() {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QSKIP("pdftotext is not installed");
    }
    const QStringList names = TenTables();
    const QString file = m_session.dir->file("Seating Chart.pdf");
    DialogScript script;
    script.answerPrint(PrintDialogAnswer::previewed(PdfSetup(file)));
    const PreviewAnswer preview("print");
    Script chartDialog;
    chartDialog.On("SeatingChart", [](TemplateDialog* dialog) { Click(dialog, dlg::IdOk); });
    PrintSeatingChartCommand(nullptr);
    QVERIFY2(chartDialog.done(), qPrintable(chartDialog.report()));
    QVERIFY(!preview.pages().isEmpty());
    QCOMPARE(script.printRequests().size(), 1);
    QCOMPARE(script.printRequests().first().document, QStringLiteral("Seating Chart"));
    QVERIFY(m_session.boxes->boxes.isEmpty());
    QCOMPARE(pdftest::PageCount(file), 1);
    QVERIFY2(pdftest::Info(file).contains(QRegularExpression("Page size: +792 x 612")),
             qPrintable(pdftest::Info(file)));
    const QString text = pdftest::Text(file);
    for (const QString& name : names) {
        QVERIFY2(text.contains(name), qPrintable(name));
    }
}

void TestSeatingChart::poster_data() {
    QTest::addColumn<QString>("paper");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("across");
    QTest::addColumn<int>("down");
    for (const char* paper : {"Letter", "A4"}) {
        for (const int dpi : {300, 600}) {
            QTest::addRow("%s %d 2x2", paper, dpi) << QString::fromLatin1(paper) << dpi << 2 << 2;
            QTest::addRow("%s %d 3x1", paper, dpi) << QString::fromLatin1(paper) << dpi << 3 << 1;
        }
    }
}

// The poster's pages tile the chart exactly: each shows its part of the one
// layout, moved by its corner, overlapping its neighbours by the overlap;
// every name lies whole in at least one page, everything seen on two pages
// lies at the same place of the chart on both; crop marks in the overlaps.
void TestSeatingChart::poster() {
    QFETCH(QString, paper);
    QFETCH(int, dpi);
    QFETCH(int, across);
    QFETCH(int, down);
    const QStringList names = TenTables();
    ChartData data;
    QVERIFY(LoadChartData(data, ChartNameOrder::FirstLast));
    MeasuredDevice device(Paper(paper, QPageLayout::Landscape), dpi,
                          m_session.dir->file("unwritten.pdf"));
    ChartLayout layout;
    QVERIFY(PrintSeatingChart(device, data, across, down, &layout));
    QCOMPARE(device.recording().count(DeviceCall::StartPage), across * down);
    const int width = device.printableWidth();
    const int height = device.printableHeight();
    const int overlap = PosterOverlap(device);
    QCOMPARE(overlap, dpi / 2);
    QCOMPARE(layout.page.width(), across * width - (across - 1) * overlap);
    QCOMPARE(layout.page.height(), down * height - (down - 1) * overlap);
    // Larger than on one page.
    ChartLayout single;
    {
        MeasuredDevice one(Paper(paper, QPageLayout::Landscape), dpi,
                           m_session.dir->file("unwritten.pdf"));
        QVERIFY(PrintSeatingChart(one, data, &single));
    }
    QVERIFY(layout.nameFont.height >= single.nameFont.height);
    QMultiMap<QString, QPoint> placed; // each text's place on the whole chart
    for (const DeviceCall& call : device.recording().callsOf(DeviceCall::TextOut)) {
        const int page = call.page - 1;
        const PrintRect view = PosterPage(device, page % across, page / across);
        QCOMPARE(view.left, (page % across) * (width - overlap));
        QCOMPARE(view.top, (page / across) * (height - overlap));
        placed.insert(call.text, call.point + QPoint(view.left, view.top));
    }
    for (const QString& name : names) {
        const QList<QPoint> at = placed.values(name);
        QVERIFY2(!at.isEmpty(), qPrintable(name));
        for (const QPoint& point : at) {
            QCOMPARE(point, at.first());
        }
    }
    // A page's crop marks: two short lines for each side it shares.
    int shared = 0;
    for (int row = 0; row < down; ++row) {
        for (int column = 0; column < across; ++column) {
            shared += (column > 0) + (column + 1 < across) + (row > 0) + (row + 1 < down);
        }
    }
    QCOMPARE(device.recording().count(DeviceCall::Line), 2 * shared);
    for (const DeviceCall& call : device.recording().callsOf(DeviceCall::Line)) {
        const QRect page(0, 0, width + 1, height + 1);
        QVERIFY(page.contains(call.point) && page.contains(call.point2));
    }
}

void TestSeatingChart::dialog() {
    {
        ChartDialog dialog(ChartChoice{});
        QVERIFY(dialog.isChecked(tmpl::chart::OnePage));
        QVERIFY(!dialog.control(tmpl::chart::Across)->isEnabled());
        Click(&dialog, tmpl::chart::Poster);
        QVERIFY(dialog.control(tmpl::chart::Across)->isEnabled());
        dialog.setControlText(tmpl::chart::Across, "3");
        Click(&dialog, tmpl::chart::LastFirst);
        Click(&dialog, dlg::IdOk);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.choice(), (ChartChoice{ChartNameOrder::LastFirst, 3, 2}));
    }
    {
        ChartDialog dialog(ChartChoice{ChartNameOrder::FirstLast, 2, 2});
        dialog.setControlText(tmpl::chart::Down, "0");
        MessageBox::setNextAnswer(notify::AnswerOk);
        Click(&dialog, dlg::IdOk);
        QVERIFY(dialog.result() != QDialog::Accepted);
        QCOMPARE(m_session.boxes->boxes.size(), 1);
        QCOMPARE(m_session.boxes->boxes[0].text,
                 QStringLiteral("Please enter from 1 to 6 pages across and down."));
        MessageBox::reset();
    }
    QSet<QChar> mnemonics;
    for (const dlg::Control& control : tmpl::SeatingChartTemplate().controls) {
        const QString text = QString::fromLatin1(control.text);
        if (const qsizetype amp = text.indexOf('&'); amp >= 0) {
            QVERIFY2(!mnemonics.contains(text.at(amp + 1).toLower()), qPrintable(text));
            mnemonics.insert(text.at(amp + 1).toLower());
        }
    }
    QCOMPARE(mnemonics.size(), 8);
}

QTEST_MAIN(TestSeatingChart)
#include "tst_seatingchart.moc"
