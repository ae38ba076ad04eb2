// SPDX-License-Identifier: GPL-3.0-or-later
// The seating chart exported: an SVG drawing that parses and holds every
// seated guest's name once, PNG pictures of the chosen resolution; a file
// that cannot be written told once; the command with its file chosen.
#include "seating/ChartDialog.h"
#include "seating/ChartExport.h"
#include "seating/SeatingChart.h"

#include "store/TestHooks.h"
#include "support/BoxLog.h"
#include "support/DataDir.h"

#include "ChartFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

using namespace chartdata;

// Exports a chart of ten tables and reads the file back, an SVG as XML and a PNG as an image. The
// first tests load the chart data themselves and call ExportSeatingChart; the command tests put a
// chooser in place of the file dialog, returning a path and a resolution, and run
// ExportSeatingChartCommand. Message boxes are gathered in m_boxes, so a test can check that
// nothing, or just one message, was shown. The test hooks are reset before and after each test.
// Declaring the metatype lets ChartNameOrder be a column of test data.
Q_DECLARE_METATYPE(ChartNameOrder)

namespace {

// The texts of the drawing's text elements, or "unreadable".
QStringList SvgTexts(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        return {QStringLiteral("unreadable")};
    }
    QXmlStreamReader xml(&in);
    QStringList texts;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.name() == QLatin1String("text")) {
            // Text inside nested elements is joined to that of its parent; without this option a
            // child element would be an error.
            texts << xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        }
    }
    // An error may come after some texts were read; they are dropped, so a drawing cut short does
    // not pass as a whole one.
    if (xml.hasError()) {
        return {QStringLiteral("unreadable: ") + xml.errorString()};
    }
    return texts;
}

// Counts the pixels whose grey value is in the lower half of 0 to 255; a blank white picture gives
// 0.
int DarkPixels(const QImage& image) {
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        }
    }
    return dark;
}

} // namespace

class TestChartExport : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void svg();
    void png_data();
    void png();
    void cannotWrite();
    void command_data();
    void command();
    void commandNameOrder_data();
    void commandNameOrder();

  private:
    std::unique_ptr<DataDir> m_dir;
    std::unique_ptr<BoxLog> m_boxes;
};

void TestChartExport::init() {
    ResetTestHooks();
    m_dir = std::make_unique<DataDir>();
    QVERIFY(m_dir->ok());
    m_boxes = std::make_unique<BoxLog>();
}

void TestChartExport::cleanup() {
    m_boxes.reset();
    m_dir.reset();
    ResetTestHooks();
    // No test may leave this file in the temporary folder.
    QVERIFY(!QFile::exists(QDir::temp().filePath("unwritten.pdf")));
}

void TestChartExport::svg() {
    const QStringList names = TenTables();
    ChartData data;
    // First name first, to match the form of the names TenTables returned.
    QVERIFY(LoadChartData(data, ChartNameOrder::FirstLast));
    const QString file = m_dir->file("chart.svg");
    ChartLayout layout;
    QVERIFY(ExportSeatingChart(data, file, PictureFormat::Svg, 150, &layout));
    QVERIFY(layout.leftOut.isEmpty());
    const QStringList texts = SvgTexts(file);
    // The empty list is ruled out before first() is called, and value(0) gives an empty string
    // where there is no entry.
    QVERIFY2(!texts.isEmpty() && !texts.first().startsWith("unreadable"),
             qPrintable(texts.value(0)));
    for (const QString& name : names) {
        QVERIFY2(texts.count(name) == 1, qPrintable(name + "\n" + texts.join('\n')));
    }
    for (int table = 1; table <= 10; ++table) {
        // The whole text has to match, so "Table 10" is not counted as a "Table 1".
        QCOMPARE(texts.count(QStringLiteral("Table %1").arg(table)), 1);
    }
    QVERIFY(texts.contains("Seating chart"));
    QVERIFY(m_boxes->boxes.isEmpty());
}

void TestChartExport::png_data() {
    QTest::addColumn<int>("dpi");
    QTest::newRow("72") << 72;
    QTest::newRow("150") << 150;
    QTest::newRow("300") << 300;
}

void TestChartExport::png() {
    QFETCH(int, dpi);
    TenTables();
    ChartData data;
    QVERIFY(LoadChartData(data, ChartNameOrder::FirstLast));
    const QString file = m_dir->file("chart.png");
    QVERIFY(ExportSeatingChart(data, file, PictureFormat::Png, dpi));
    const QImage image(file);
    QVERIFY(!image.isNull());
    // Letter across less a quarter inch all round: 10.5 by 8 inches.
    QCOMPARE(image.size(), QSize(qRound(10.5 * dpi), 8 * dpi));
    QCOMPARE(image.size(), PictureSize(PictureFormat::Png, dpi));
    // The picture holds its resolution in whole dots per metre, so the way back needs rounding:
    // 2835 times 0.0254 is 72.009, taken as 72.
    QCOMPARE(qRound(image.dotsPerMeterX() * 0.0254), dpi);
    QVERIFY(DarkPixels(image) > image.width()); // the tables and the names are there
}

void TestChartExport::cannotWrite() {
    TenTables();
    ChartData data;
    QVERIFY(LoadChartData(data, ChartNameOrder::FirstLast));
    // The folder does not exist, so the file cannot be opened for writing.
    const QString file = m_dir->file("no such folder/chart.svg");
    QVERIFY(!ExportSeatingChart(data, file, PictureFormat::Svg));
    QCOMPARE(m_boxes->boxes.size(), 1);
    QCOMPARE(m_boxes->boxes[0].caption, QStringLiteral("Export seating chart"));
    QVERIFY(m_boxes->boxes[0].text.contains("could not be written"));
    QVERIFY(!QFile::exists(file));
}

void TestChartExport::command_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("svg") << "chart.svg";
    // The capital letters check that the ending is recognised whatever its case.
    QTest::newRow("png") << "chart.PNG";
    QTest::newRow("cancelled") << "";
}

// The kind of picture follows the file's name; a cancelled dialog writes
// nothing and says nothing.
void TestChartExport::command() {
    QFETCH(QString, name);
    TenTables();
    // An empty path stands for a cancelled dialog.
    const QString file = name.isEmpty() ? QString() : m_dir->file(name);
    int asked = 0;
    // The chooser refers to asked and file by reference, so both must live until the command has
    // returned.
    SetChartExportChooserForTests([&] {
        ++asked;
        return PictureTarget{file, 100};
    });
    ExportSeatingChartCommand(nullptr);
    QCOMPARE(asked, 1);
    QVERIFY(m_boxes->boxes.isEmpty());
    if (name.isEmpty()) {
        // Looks for anything beginning with "chart", so a file written under either ending would
        // be found.
        QCOMPARE(QDir(m_dir->file(".")).entryList({"chart*"}, QDir::Files), QStringList());
    } else if (name.endsWith("svg")) {
        QVERIFY(SvgTexts(file).contains("Ann Baker"));
    } else {
        // 10.5 by 8 inches at the 100 dots per inch the chooser returned.
        QCOMPARE(QImage(file).size(), QSize(1050, 800));
    }
}

void TestChartExport::commandNameOrder_data() {
    QTest::addColumn<ChartNameOrder>("order");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("notWritten");
    QTest::newRow("First Last") << ChartNameOrder::FirstLast << "Ann Baker"
                                << "Baker, Ann";
    QTest::newRow("Last, First") << ChartNameOrder::LastFirst << "Baker, Ann"
                                 << "Ann Baker";
}

// The exported picture writes the names as the printed chart was last
// asked to.
void TestChartExport::commandNameOrder() {
    QFETCH(ChartNameOrder, order);
    QFETCH(QString, written);
    QFETCH(QString, notWritten);
    TenTables();
    // The command takes no name order as an argument, so the test sets it in the shared chart
    // choice before running it.
    CurrentChartChoice().order = order;
    const QString file = m_dir->file("chart.svg");
    SetChartExportChooserForTests([&] { return PictureTarget{file, 100}; });
    ExportSeatingChartCommand(nullptr);
    const QStringList texts = SvgTexts(file);
    QVERIFY2(texts.contains(written), qPrintable(texts.join(", ")));
    // The other form must be absent too, or a chart writing both would pass.
    QVERIFY(!texts.contains(notWritten));
}

QTEST_MAIN(TestChartExport)
#include "tst_chartexport.moc"
