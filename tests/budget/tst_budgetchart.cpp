// SPDX-License-Identifier: GPL-3.0-or-later
// The budget chart's drawing: its values against the worksheet's rows (as
// stored and as typed), the bars in proportion with their amounts, the
// categories over budget, the totals, a chart that stays inside its page on
// every paper at every resolution however long its names, and the picture
// files.
#include "budget/BudgetChart.h"
#include "budget/BudgetFixture.h"
#include "budget/BudgetSheet.h"
#include "device/PainterDevice.h"
#include "device/RecordingDevice.h"
#include "print/MeasuredDevice.h"
#include "print/TextFit.h"
#include "store/TestHooks.h"
#include "support/BoxLog.h"
#include "support/DataDir.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(SheetRows)
Q_DECLARE_METATYPE(TypedItemAmounts)
Q_DECLARE_METATYPE(BudgetChartData)

namespace {

// "name b/a" for each category, then the totals.
QStringList Values(const BudgetChartData& data) {
    QStringList values;
    for (const BudgetChartCategory& category : data.categories) {
        values << QStringLiteral("%1 %2/%3%4")
                      .arg(category.name, ChartAmountText(category.budgeted),
                           ChartAmountText(category.actual), category.over() ? " over" : "");
    }
    values << QStringLiteral("total %1/%2")
                  .arg(ChartAmountText(data.totalBudgeted), ChartAmountText(data.totalActual));
    return values;
}

BudgetChartData Chart(std::initializer_list<BudgetChartCategory> categories) {
    BudgetChartData data;
    for (const BudgetChartCategory& category : categories) {
        data.categories.push_back(category);
        data.totalBudgeted += category.budgeted;
        data.totalActual += category.actual;
    }
    return data;
}

// Thirty categories with long names full of accents, some over budget.
BudgetChartData Crowded() {
    BudgetChartData data;
    for (int k = 1; k <= 30; ++k) {
        const QString name =
            QStringLiteral("Catégorie %1 — réception, cérémonie, décoration florale et "
                           "vêtements de la mariée Ñúñez-Ørsted")
                .arg(k);
        data.categories.push_back({name, 1000.0 * k, k % 3 == 0 ? 1234567.89 : 10.5 * k});
        data.totalBudgeted += 1000.0 * k;
        data.totalActual += data.categories.back().actual;
    }
    return data;
}

// Where a recorded call draws, in device pixels (text by its measured
// extent in the font it was drawn in).
QRect Extent(const PrintDevice& device, const DeviceCall& call) {
    switch (call.kind) {
    case DeviceCall::TextOut: {
        const int width = device.textWidthOf(call.font, call.text);
        const int height = device.metricsOf(call.font).height;
        QRect text(call.point, QSize(width, height));
        if (call.align & PrintDevice::AlignRight) {
            text.moveRight(call.point.x());
        }
        return text;
    }
    case DeviceCall::Line:
        return QRect(call.point, call.point2).normalized();
    case DeviceCall::Rectangle:
        return QRect(QPoint(call.rect.left, call.rect.top),
                     QPoint(call.rect.right - 1, call.rect.bottom - 1));
    case DeviceCall::Bitmap:
        return QRect(call.point, call.size);
    default:
        return QRect();
    }
}

} // namespace

class TestBudgetChart : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void valuesOfTheSheet_data();
    void valuesOfTheSheet();
    void totalsAndOver_data();
    void totalsAndOver();
    void barsInProportion();
    void staysOnThePage_data();
    void staysOnThePage();
    void longNamesAreCutOnlyWhenTheyMust();
    void pictures_data();
    void pictures();
    void pictureWriteFailure();

  private:
    std::unique_ptr<DataDir> m_dir;
};

void TestBudgetChart::init() {
    ResetTestHooks();
    m_dir = std::make_unique<DataDir>();
    QVERIFY(m_dir->ok());
}

void TestBudgetChart::cleanup() {
    m_dir.reset();
}

// ---- Values ---------------------------------------------------------------------

void TestBudgetChart::valuesOfTheSheet_data() {
    QTest::addColumn<SheetRows>("rows");
    QTest::addColumn<TypedItemAmounts>("typed");
    QTest::addColumn<QStringList>("values");

    QTest::newRow("stored amounts")
        << SmallSheet() << TypedItemAmounts{}
        << QStringList{"Ceremony 150.00/20.00", "Reception 1000.00/900.50", "total 1150.00/920.50"};
    // Typed amounts stand in for their rows; the other rows keep theirs.
    QTest::newRow("typed amounts")
        << SmallSheet() << TypedItemAmounts{{3, {50, 75.25}}}
        << QStringList{"Ceremony 150.00/95.25", "Reception 1000.00/900.50", "total 1150.00/995.75"};
    QTest::newRow("typed over budget")
        << SmallSheet() << TypedItemAmounts{{8, {1000, 1000.01}}}
        << QStringList{"Ceremony 150.00/20.00", "Reception 1000.00/1000.01 over",
                       "total 1150.00/1020.01"};
    // Spending exactly the budget is not over it, also when the sums of
    // binary fractions differ below the cent.
    QTest::newRow("exactly the budget")
        << SheetRows{{"2", "A"},
                     {"3", "x", 0.3, 0.1},
                     {"3", "y", std::nullopt, 0.2},
                     {"4"},
                     {"5"},
                     {"6"},
                     {"7"}}
        << TypedItemAmounts{} << QStringList{"A 0.30/0.30", "total 0.30/0.30"};
    // An item outside any category counts for the totals only; negative
    // amounts count as they are.
    QTest::newRow("stray item and negative amount")
        << SheetRows{{"2", "A"}, {"3", "a", 10, -5}, {"4"}, {"5"}, {"3", "stray", 5, 50},
                     {"2", "B"}, {"3", "b", 20, 30}, {"4"}, {"5"}, {"6"},
                     {"7"}}
        << TypedItemAmounts{}
        << QStringList{"A 10.00/-5.00", "B 20.00/30.00 over", "total 35.00/75.00"};
    QTest::newRow("no category") << SheetRows{{"1"}, {"6"}, {"7"}} << TypedItemAmounts{}
                                 << QStringList{"total 0.00/0.00"};
}

void TestBudgetChart::valuesOfTheSheet() {
    QFETCH(SheetRows, rows);
    QFETCH(TypedItemAmounts, typed);
    QFETCH(QStringList, values);
    QVERIFY(WriteBudgetTable(rows));
    BoxLog boxes;
    BudgetSheet sheet;
    QVERIFY(sheet.load());
    QCOMPARE(Values(BudgetChartOf(sheet, typed)), values);
}

// ---- Drawing --------------------------------------------------------------------

void TestBudgetChart::totalsAndOver_data() {
    QTest::addColumn<BudgetChartData>("data");
    QTest::addColumn<QStringList>("marks");
    QTest::addColumn<QStringList>("totals");

    QTest::newRow("under budget") << Chart({{"Flowers", 500, 120.5}, {"Music", 800, 800}})
                                  << QStringList{}
                                  << QStringList{"Total budgeted: 1300.00", "Total actual: 920.50",
                                                 "Left: 379.50"};
    QTest::newRow("one category over, the budget still holds")
        << Chart({{"Flowers", 500, 620}, {"Music", 800, 100}}) << QStringList{"Over by 120.00"}
        << QStringList{"Total budgeted: 1300.00", "Total actual: 720.00", "Left: 580.00"};
    QTest::newRow("the whole budget exceeded")
        << Chart({{"Flowers", 500, 620}, {"Music", 800, 900.25}})
        << QStringList{"Over by 120.00", "Over by 100.25"}
        << QStringList{"Total budgeted: 1300.00", "Total actual: 1520.25",
                       "Over budget by: 220.25"};
    QTest::newRow("nothing budgeted or spent")
        << Chart({{"Flowers", 0, 0}}) << QStringList{}
        << QStringList{"Total budgeted: 0.00", "Total actual: 0.00", "Left: 0.00"};
}

void TestBudgetChart::totalsAndOver() {
    QFETCH(BudgetChartData, data);
    QFETCH(QStringList, marks);
    QFETCH(QStringList, totals);
    auto recording = std::make_shared<DeviceRecording>();
    RecordingDevice device(recording);
    QVERIFY(PrintBudgetChart(device, data));
    const QStringList texts = recording->texts();
    QStringList overTexts;
    for (const QString& text : texts) {
        if (text.startsWith(QStringLiteral("Over by"))) {
            overTexts << text;
        }
    }
    QCOMPARE(overTexts, marks);
    QCOMPARE(texts.mid(texts.size() - 3), totals);
    // Every category's name and its two amounts are written.
    for (const BudgetChartCategory& category : data.categories) {
        QVERIFY2(texts.contains(category.name), qPrintable(category.name));
        QVERIFY(texts.contains(ChartAmountText(category.budgeted)));
        QVERIFY(texts.contains(ChartAmountText(category.actual)));
    }
    QCOMPARE(recording->count(DeviceCall::StartPage), 1);
    QCOMPARE(recording->texts(DeviceCall::StartDoc), QStringList{"Budget chart"});
}

// The bars start together and their lengths follow the amounts, the
// largest reaching the end of the bars' room; the budgeted bar is an outline
// hatched inside, the actual bar solid, and an amount of 0 or less has no
// bar.
void TestBudgetChart::barsInProportion() {
    const BudgetChartData data =
        Chart({{"Hall", 4000, 1000}, {"Cake", 2000, 3000}, {"Gifts", 0, -50}});
    auto recording = std::make_shared<DeviceRecording>();
    RecordingDevice device(recording);
    const BudgetChartLayout layout =
        LayOutBudgetChart(device, data, {0, 0, device.printableWidth(), device.printableHeight()});
    QCOMPARE(layout.rows.size(), std::size_t(3));
    const BudgetChartRow& hall = layout.rows[0];
    const BudgetChartRow& cake = layout.rows[1];
    const BudgetChartRow& gifts = layout.rows[2];
    const int left = hall.budgetedBar.left;
    const int full = hall.budgetedBar.width();
    QVERIFY(full > 500);
    for (const PrintRect& bar : {hall.actualBar, cake.budgetedBar, cake.actualBar}) {
        QCOMPARE(bar.left, left);
    }
    QVERIFY(qAbs(hall.actualBar.width() - full / 4) <= 1);
    QVERIFY(qAbs(cake.budgetedBar.width() - full / 2) <= 1);
    QVERIFY(qAbs(cake.actualBar.width() - full * 3 / 4) <= 1);
    QCOMPARE(gifts.budgetedBar.width(), 0);
    QCOMPARE(gifts.actualBar.width(), 0);
    QCOMPARE(gifts.actualText, QStringLiteral("-50.00"));
    // The actual bar lies under the budgeted one; the amounts follow their bars.
    QVERIFY(hall.actualBar.top >= hall.budgetedBar.bottom);
    QVERIFY(hall.budgetedTextX > hall.budgetedBar.right);
    QVERIFY(cake.actualTextX > cake.actualBar.right);
    QVERIFY(hall.overText.isEmpty());
    QCOMPARE(cake.overText, QStringLiteral("Over by 1000.00"));

    QVERIFY(device.startDoc(QStringLiteral("bars")));
    QVERIFY(device.startPage());
    recording->clear();
    DrawBudgetChart(device, layout);
    // Each bar is a picture of its size drawn at its place: the actual one
    // solid, the budgeted one an outline with stripes and clear between
    // them. The bars of 0 and less draw nothing.
    const auto pictureAt = [&](const PrintRect& bar) -> QImage {
        for (const DeviceCall& call : recording->callsOf(DeviceCall::Bitmap)) {
            if (call.point == QPoint(bar.left, bar.top) &&
                call.size == QSize(bar.width(), bar.height())) {
                return call.image;
            }
        }
        return {};
    };
    const QImage solid = pictureAt(hall.actualBar);
    const QImage hatched = pictureAt(cake.budgetedBar);
    QVERIFY(!solid.isNull());
    QVERIFY(!hatched.isNull());
    const auto black = [](const QImage& image, int x, int y) {
        return qAlpha(image.pixel(x, y)) == 255 && qGray(image.pixel(x, y)) == 0;
    };
    int solidBlack = 0;
    for (int y = 0; y < solid.height(); ++y) {
        for (int x = 0; x < solid.width(); ++x) {
            solidBlack += black(solid, x, y) ? 1 : 0;
        }
    }
    QCOMPARE(solidBlack, solid.width() * solid.height());
    // Along the middle row: black at both ends, stripes and clear between.
    const int middle = hatched.height() / 2;
    QVERIFY(black(hatched, 0, middle));
    QVERIFY(black(hatched, hatched.width() - 1, middle));
    QVERIFY(black(hatched, hatched.width() / 2, 0));
    int changes = 0;
    int clear = 0;
    for (int x = 1; x < hatched.width(); ++x) {
        changes += black(hatched, x, middle) != black(hatched, x - 1, middle) ? 1 : 0;
        clear += qAlpha(hatched.pixel(x, middle)) == 0 ? 1 : 0;
    }
    QVERIFY(changes >= 2 * (hatched.width() / layout.hatch) - 4);
    QVERIFY(clear > hatched.width() / 2);
    // Two bars a category (the empty ones none) and the two boxes of the key.
    QCOMPARE(recording->count(DeviceCall::Bitmap), 2 + 2 + 2);
}

void TestBudgetChart::staysOnThePage_data() {
    QTest::addColumn<QString>("paper");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<BudgetChartData>("data");

    const BudgetChartData small = Chart({{"Ceremony", 150, 20}, {"Reception", 1000, 1900.5}});
    for (const char* paper : {"Letter", "A4"}) {
        for (const int orientation : {int(QPageLayout::Portrait), int(QPageLayout::Landscape)}) {
            for (const int dpi : {300, 600}) {
                const QString name =
                    QStringLiteral("%1 %2 %3 dpi")
                        .arg(QLatin1String(paper))
                        .arg(orientation == QPageLayout::Portrait ? "portrait" : "landscape")
                        .arg(dpi);
                QTest::newRow(qPrintable(name + " small")) << paper << orientation << dpi << small;
                QTest::newRow(qPrintable(name + " crowded"))
                    << paper << orientation << dpi << Crowded();
            }
        }
    }
    QTest::newRow("no category") << "Letter" << int(QPageLayout::Portrait) << 300
                                 << BudgetChartData{};
    QTest::newRow("huge amounts") << "A4" << int(QPageLayout::Landscape) << 600
                                  << Chart({{"Hall", 999999999999.99, 123456789012.34},
                                            {"É", -999999999999.99, 5}});
}

// Every text, line and outline lies inside the printable area.
void TestBudgetChart::staysOnThePage() {
    QFETCH(QString, paper);
    QFETCH(int, orientation);
    QFETCH(int, dpi);
    QFETCH(BudgetChartData, data);
    MeasuredDevice device(Paper(paper, QPageLayout::Orientation(orientation)), dpi,
                          m_dir->file(QStringLiteral("unwritten.pdf")));
    QVERIFY(PrintBudgetChart(device, data));
    const QRect page(0, 0, device.printableWidth(), device.printableHeight());
    int drawn = 0;
    int texts = 0;
    for (const DeviceCall& call : device.recording().calls) {
        const QRect extent = Extent(device, call);
        if (extent.isNull()) {
            continue;
        }
        ++drawn;
        texts += call.kind == DeviceCall::TextOut ? 1 : 0;
        QVERIFY2(page.contains(extent), qPrintable(call.describe()));
        QVERIFY2(call.inPage, qPrintable(call.describe()));
    }
    // The title, the key, each name with its two amounts and its mark when
    // over budget, and the three totals: nothing was left out to fit.
    int expected = 1 + 2 + 3 + (data.categories.empty() ? 1 : 0);
    for (const BudgetChartCategory& category : data.categories) {
        expected += category.over() ? 4 : 3;
    }
    QCOMPARE(texts, expected);
    QVERIFY(drawn > texts);
    QVERIFY(!QFile::exists(m_dir->file(QStringLiteral("unwritten.pdf"))));
}

// A name is drawn whole, smaller when it must be; only one that does not
// fit at the smallest size is cut, and then it ends in the cut mark.
void TestBudgetChart::longNamesAreCutOnlyWhenTheyMust() {
    const QString shortName = QStringLiteral("Fleurs & décor");
    const QString longName = Crowded().categories.front().name;
    const BudgetChartData data = Chart({{shortName, 10, 5}, {longName, 20, 30}});
    MeasuredDevice device(Paper("Letter", QPageLayout::Portrait), 300,
                          m_dir->file(QStringLiteral("unwritten.pdf")));
    const BudgetChartLayout layout =
        LayOutBudgetChart(device, data, {0, 0, device.printableWidth(), device.printableHeight()});
    QCOMPARE(layout.rows.at(0).name, shortName);
    QVERIFY(!layout.rows.at(0).cut);
    const BudgetChartRow& cut = layout.rows.at(1);
    QVERIFY(cut.cut);
    QVERIFY(cut.name.endsWith(kCutMark));
    QVERIFY(longName.startsWith(cut.name.chopped(kCutMark.size())));
    QVERIFY(cut.name.size() > 10);
    // Both names fit the name column, left of the bars.
    for (const BudgetChartRow& row : layout.rows) {
        QVERIFY(row.nameX + device.textWidthOf(row.nameFont, row.name) < row.budgetedBar.left);
    }
}

// ---- Pictures -------------------------------------------------------------------

void TestBudgetChart::pictures_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("dpi");
    QTest::newRow("svg") << int(PictureFormat::Svg) << 300;
    QTest::newRow("png 72 dpi") << int(PictureFormat::Png) << 72;
    QTest::newRow("png 600 dpi") << int(PictureFormat::Png) << 600;
}

void TestBudgetChart::pictures() {
    QFETCH(int, format);
    QFETCH(int, dpi);
    const auto chosen = PictureFormat(format);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(chosen == PictureFormat::Svg ? "chart.svg" : "chart.png");
    const BudgetChartData data =
        Chart({{QStringLiteral("Cérémonie"), 150, 20}, {QStringLiteral("Réception"), 1000, 1900}});
    BoxLog boxes;
    QVERIFY(ExportBudgetChart(data, file, chosen, dpi));
    QVERIFY(boxes.boxes.isEmpty());
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    if (chosen == PictureFormat::Svg) {
        // The texts stay text, accents and all.
        const QString svg = QString::fromUtf8(bytes);
        for (const char* text : {"Budget chart", "Cérémonie", "Réception", "Over by 900.00",
                                 "Total actual: 1920.00", "Over budget by: 770.00"}) {
            QVERIFY2(svg.contains(QString::fromUtf8(text)), text);
        }
        QVERIFY(!svg.contains(QStringLiteral("Left:")));
        QVERIFY(
            svg.contains(QStringLiteral("width=\"%1\"").arg(PictureSize(chosen, dpi).width())) ||
            svg.contains(QStringLiteral("viewBox=\"0 0 %1 %2\"")
                             .arg(PictureSize(chosen, dpi).width())
                             .arg(PictureSize(chosen, dpi).height())));
        return;
    }
    QImage image;
    QVERIFY(image.loadFromData(bytes, "PNG"));
    // Letter across, a quarter inch in.
    QCOMPARE(image.size(), QSize(qRound(10.5 * dpi), 8 * dpi));
    QCOMPARE(image.dotsPerMeterX(), qRound(dpi / 0.0254));
    // Something dark is drawn, and the corners stay white.
    int dark = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        }
    }
    QVERIFY(dark > 100);
    // A white border a tenth of an inch wide all round.
    const int border = dpi / 10;
    int inBorder = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool edge = x < border || y < border || x >= image.width() - border ||
                              y >= image.height() - border;
            inBorder += edge && image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
        }
    }
    QCOMPARE(inBorder, 0);
}

// A picture that cannot be written says so once, naming the file, and
// leaves nothing behind.
void TestBudgetChart::pictureWriteFailure() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken.svg")));
    const BudgetChartData data = Chart({{"Hall", 10, 5}});
    for (const QString& name : {QStringLiteral("missing/chart.svg"), QStringLiteral("taken.svg")}) {
        BoxLog boxes;
        const QString file = dir.filePath(name);
        QVERIFY(!ExportBudgetChart(data, file, PictureFormat::Svg));
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Budget chart: The budget chart could "
                                                           "not be written to \"%1\".")
                                                .arg(QDir::toNativeSeparators(file))});
        QVERIFY(!ExportBudgetChart(data, file, PictureFormat::Png, 72));
        QCOMPARE(boxes.boxes.size(), 2);
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"taken.svg"});
    QVERIFY(QDir(dir.filePath("taken.svg")).isEmpty());
}

QTEST_MAIN(TestBudgetChart)
#include "tst_budgetchart.moc"
