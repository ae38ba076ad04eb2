// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmarks of the seating chart, each printed as a ratio against a
// baseline measured in the same run on the same synthetic wedding (ten
// guests at every table):
//
//   chart/pdf    the seating chart read from the records, laid out and
//                printed into a PDF file (the page turned as the command
//                turns it for the plan), against one SQL query of the seats
//                and the same pictures, numbers, headings and names drawn
//                with QPainter into a PDF file at the places the chart chose
//                (at most 1.5x);
//   chart/svg    the chart exported as an SVG drawing, against the same
//                query and the same drawing made with QPainter on a
//                QSvgGenerator (at most 1.5x);
//   poster/pdf   the chart as a poster that holds every name (one page for
//                30 tables, 3 by 3 pages for 300) into a PDF file, against
//                the same query and each page's part of the same drawing
//                (at most 1.5x).
//
// On one page 300 tables leave most of their names out (the chart then says
// so and a poster is the answer): chart/pdf and chart/svg measure that
// crowded page, poster/pdf the chart a user of that many tables prints.
//
// Judged at 300 tables and 2,000 families (8,000 members); the run at 30
// tables and 200 families is shown for the scaling (ten times the tables may
// cost at most eleven times the time). The baselines draw what the chart
// drew: the files' sizes are printed beside the ratios to show it.
// Usage: bench_seatingchart [pairs] (default and least 7): the median of
// alternating pairs counts.
#include "support/BenchTools.h"
#include "support/PdfBaseline.h"
#include "support/RuntimeDir.h"
#include "support/SyntheticWedding.h"
#include "support/WeddingDir.h"

#include "device/PainterDevice.h"
#include "print/PrintSettings.h"
#include "seating/ChartExport.h"
#include "seating/SeatingChart.h"
#include "seating/SeatingRecords.h"
#include "seating/TableCursors.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Errors.h"
#include "store/Records.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QSvgGenerator>

#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int kGuestsPerTable = 10;
constexpr int kPlanPitch = 60; // plan pixels from one table to the next

// A plan of `tables` tables of every shape in rows, in the plan's pixels.
TableList Plan(int tables) {
    TableList plan;
    const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(tables * 4.0 / 3.0))));
    for (int i = 0; i < tables; ++i) {
        TableEntry entry;
        entry.id = std::int16_t(i + 1);
        entry.type = std::int16_t(i % 6 + 1);
        entry.seats = kGuestsPerTable;
        entry.placed = true;
        entry.left = std::int16_t(10 + (i % columns) * kPlanPitch);
        entry.top = std::int16_t(10 + (i / columns) * kPlanPitch);
        entry.right = std::int16_t(entry.left + TablePictureSize);
        entry.bottom = std::int16_t(entry.top + TablePictureSize);
        plan.append(entry);
    }
    return plan;
}

// Seats the members in their order, ten to a table, until every table is full.
bool SeatTables(int tables) {
    TableRecord members;
    TableRecord seats;
    if (!members.open(names::Schema) || !seats.openOrCreate(seat::Schema) ||
        EngineFailed(engine::GotoFirst(members.table()))) {
        return false;
    }
    return RunInTransaction([&] {
        for (int i = 0; i < tables * kGuestsPerTable; ++i) {
            std::int16_t family = 0;
            std::int16_t member = 0;
            if ((i > 0 && EngineFailed(engine::GotoNext(members.table()))) ||
                EngineFailed(engine::ReadRecord(members.record())) ||
                EngineFailed(engine::GetShort(members.record(), names::FamilyID, family)) ||
                EngineFailed(engine::GetShort(members.record(), names::MemberID, member)) ||
                EngineFailed(engine::PutShort(seats.record(), seat::FamilyID, family)) ||
                EngineFailed(engine::PutShort(seats.record(), seat::MemberID, member)) ||
                EngineFailed(engine::PutShort(seats.record(), seat::TableID,
                                              std::int16_t(i / kGuestsPerTable + 1))) ||
                EngineFailed(engine::InsertRecord(seats.record()))) {
                return false;
            }
        }
        return true;
    });
}

// What the baseline draws, taken once from the chart's own layout: every
// text with its Qt font and place, every table's picture.
struct Drawn {
    struct Text {
        int font = 0;
        QPoint at; // the left end of the baseline
        QString text;
        QRect box; // where it lies
    };
    struct Picture {
        int type = 1;
        QRect rect;
    };
    std::vector<QFont> fonts;
    std::vector<Text> texts;
    std::vector<Picture> pictures;
};

Drawn DrawnOf(const PainterDevice& device, const QPaintDevice* measure, const ChartData& data,
              const ChartLayout& layout) {
    Drawn drawn;
    const auto font = [&](const FontDescription& description) {
        drawn.fonts.push_back(device.resolvedFont(description));
        return int(drawn.fonts.size()) - 1;
    };
    const auto add = [&](int f, int x, int y, const QString& text, bool centred) {
        const QFontMetrics metrics(drawn.fonts[size_t(f)], const_cast<QPaintDevice*>(measure));
        const int width = metrics.horizontalAdvance(text);
        const int left = centred ? x - width / 2 : x;
        drawn.texts.push_back(
            {f, QPoint(left, y + metrics.ascent()), text, QRect(left, y, width, metrics.height())});
    };
    const int title = font(layout.titleFont);
    add(title, (layout.page.left + layout.page.right) / 2, layout.titleY,
        data.title.isEmpty() ? QStringLiteral("Seating chart") : data.title, true);
    const int number = font(layout.numberFont);
    const QFontMetrics numberMetrics(drawn.fonts[size_t(number)],
                                     const_cast<QPaintDevice*>(measure));
    const int heading = font(layout.headingFont);
    const int name = font(layout.nameFont);
    for (const PlacedTable& table : layout.tables) {
        const PrintRect& p = table.picture;
        drawn.pictures.push_back({table.type, QRect(p.left, p.top, p.width(), p.height())});
        add(number, (p.left + p.right) / 2, (p.top + p.bottom - numberMetrics.height()) / 2,
            QString::number(table.id), true);
        for (size_t i = 0; i < table.lines.size(); ++i) {
            add(i == 0 ? heading : name, table.lines[i].x, table.lines[i].y, table.lines[i].text,
                false);
        }
    }
    return drawn;
}

// The baseline's reading: the seats with their names, one query.
size_t QuerySeats() {
    return QueryRows("SELECT s.f3, g.f2, n.f3 FROM records s "
                     "JOIN Guest.records g ON g.f1 = s.f1 "
                     "JOIN Names.records n ON n.f1 = s.f1 AND n.f2 = s.f2 "
                     "ORDER BY s.f3, g.f2, n.f3",
                     "Seating.DB", {"Guest", "Names"})
        .size();
}

using Pictures = std::map<std::pair<int, int>, QImage>;

// Draws what lies in `view` (all of it without one), moved by its corner;
// the pictures made once for all the pages.
void Paint(QPainter& painter, const Drawn& drawn, Pictures& pictures, const QRect& view = QRect()) {
    const auto seen = [&](const QRect& box) { return view.isNull() || view.intersects(box); };
    const QPoint shift = view.isNull() ? QPoint() : view.topLeft();
    for (const Drawn::Picture& picture : drawn.pictures) {
        if (!seen(picture.rect)) {
            continue;
        }
        QImage& image = pictures[{DrawnTableType(picture.type), picture.rect.width()}];
        if (image.isNull()) {
            image = TableShapeImage(DrawnTableType(picture.type), picture.rect.width());
        }
        painter.drawImage(picture.rect.topLeft() - shift, image);
    }
    int current = -1;
    for (const Drawn::Text& text : drawn.texts) {
        if (!seen(text.box)) {
            continue;
        }
        if (text.font != current) {
            painter.setFont(drawn.fonts[size_t(text.font)]);
            current = text.font;
        }
        painter.drawText(text.at - shift, text.text);
    }
}

struct Timings {
    Paired pdf;
    Paired svg;
    Paired poster;
    QString pdfSizes;
    QString svgSizes;
    QString posterSizes;
    int drawn = 0;
};

bool Measure(int tables, int families, int pairs, Timings& t) {
    WeddingDir dir;
    if (!dir.ok()) {
        return false;
    }
    engine::PutText(WeddingRecord.record(), wedd::Bride, QStringLiteral("Ann Orvelle"));
    engine::PutText(WeddingRecord.record(), wedd::Groom, QStringLiteral("Bo Lindqvist"));
    engine::UpdateRecord(WeddingRecord.record());
    SyntheticWeddingCounts counts;
    if (!MakeSyntheticWedding({families, false}, &counts) || !SeatTables(tables)) {
        std::fprintf(stderr, "could not make the synthetic wedding\n");
        return false;
    }
    const TableList plan = Plan(tables);

    // What the baselines draw: the chart's own layouts, taken once.
    ChartData data;
    if (!LoadChartData(data, ChartNameOrder::FirstLast, &plan)) {
        return false;
    }
    const QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
    const QString pdfBase = dir.filePath(QStringLiteral("chart-base.pdf"));
    // The paper turned as the command turns it for the plan.
    const QPageLayout::Orientation orientation =
        ChartPrefersLandscape(data) ? QPageLayout::Landscape : QPageLayout::Portrait;
    PrinterSetup paper = PdfSetup(pdf);
    paper.pageLayout = DefaultPdfPageLayout();
    paper.pageLayout.setOrientation(orientation);
    const auto basePrinter = [&](QPrinter& printer) {
        SetUpPdfPrinter(printer, pdfBase);
        printer.setPageOrientation(orientation);
    };
    Drawn onPaper;
    {
        PainterDevice device(paper);
        ChartLayout layout;
        if (!PrintSeatingChart(device, data, &layout)) {
            return false;
        }
        QPrinter printer(QPrinter::HighResolution);
        basePrinter(printer);
        onPaper = DrawnOf(device, &printer, data, layout);
        t.drawn = int(onPaper.texts.size());
        std::printf("%4d tables, %5d families, %5d members, %5d seated; %d texts on the chart, "
                    "%lld tables' names left out\n",
                    tables, counts.families, counts.members, tables * kGuestsPerTable, t.drawn,
                    static_cast<long long>(layout.leftOut.size()));
    }
    const QString svg = dir.filePath(QStringLiteral("chart.svg"));
    const QString svgBase = dir.filePath(QStringLiteral("chart-base.svg"));
    const QSize svgSize = PictureSize(PictureFormat::Svg, PainterDevice::Resolution);
    Drawn inSvg;
    {
        ChartLayout layout;
        if (!ExportSeatingChart(data, svg, PictureFormat::Svg, PainterDevice::Resolution,
                                &layout)) {
            return false;
        }
        PrinterSetup setup = PdfSetup(dir.filePath(QStringLiteral("unwritten.pdf")));
        setup.pageLayout = QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape,
                                       QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
        const PainterDevice device(setup);
        QPrinter printer(QPrinter::HighResolution);
        SetUpPdfPrinter(printer, dir.filePath(QStringLiteral("unwritten.pdf")));
        inSvg = DrawnOf(device, &printer, data, layout);
    }

    t.pdf = MeasureWorkPairs(
        pairs,
        [&] {
            ChartData loaded;
            PainterDevice device(paper);
            if (!LoadChartData(loaded, ChartNameOrder::FirstLast, &plan) ||
                !PrintSeatingChart(device, loaded)) {
                std::fprintf(stderr, "the chart was not printed\n");
            }
        },
        [&] {
            if (QuerySeats() == 0) {
                std::fprintf(stderr, "no seats read\n");
            }
            QPrinter printer(QPrinter::HighResolution);
            basePrinter(printer);
            QPainter painter(&printer);
            Pictures pictures;
            Paint(painter, onPaper, pictures);
        });
    t.pdfSizes = PdfSizes(pdf, pdfBase);

    // The poster: as many pages as the names need (one page for a small
    // plan, 3 by 3 for ten times the tables), each its part of the chart.
    const int side = tables >= 300 ? 3 : 1;
    Drawn onPoster;
    std::vector<QRect> views;
    {
        PainterDevice device(paper);
        ChartLayout layout;
        if (!PrintSeatingChart(device, data, side, side, &layout)) {
            return false;
        }
        QPrinter printer(QPrinter::HighResolution);
        basePrinter(printer);
        onPoster = DrawnOf(device, &printer, data, layout);
        for (int row = 0; row < side; ++row) {
            for (int column = 0; column < side; ++column) {
                const PrintRect view = PosterPage(device, column, row);
                views.emplace_back(view.left, view.top, view.width(), view.height());
            }
        }
        std::printf("     poster of %d x %d pages: %lld tables' names left out\n", side, side,
                    static_cast<long long>(layout.leftOut.size()));
    }
    t.poster = MeasureWorkPairs(
        pairs,
        [&] {
            ChartData loaded;
            PainterDevice device(paper);
            if (!LoadChartData(loaded, ChartNameOrder::FirstLast, &plan) ||
                !PrintSeatingChart(device, loaded, side, side)) {
                std::fprintf(stderr, "the poster was not printed\n");
            }
        },
        [&] {
            if (QuerySeats() == 0) {
                std::fprintf(stderr, "no seats read\n");
            }
            QPrinter printer(QPrinter::HighResolution);
            basePrinter(printer);
            QPainter painter(&printer);
            Pictures pictures;
            for (size_t page = 0; page < views.size(); ++page) {
                if (page > 0) {
                    printer.newPage();
                }
                Paint(painter, onPoster, pictures, views[page]);
            }
        });
    t.posterSizes = PdfSizes(pdf, pdfBase);
    t.svg = MeasureWorkPairs(
        pairs,
        [&] {
            ChartData loaded;
            if (!LoadChartData(loaded, ChartNameOrder::FirstLast, &plan) ||
                !ExportSeatingChart(loaded, svg, PictureFormat::Svg)) {
                std::fprintf(stderr, "the chart was not exported\n");
            }
        },
        [&] {
            if (QuerySeats() == 0) {
                std::fprintf(stderr, "no seats read\n");
            }
            QFile out(svgBase);
            if (!out.open(QIODevice::WriteOnly)) {
                return;
            }
            QSvgGenerator generator;
            generator.setOutputDevice(&out);
            generator.setSize(svgSize);
            generator.setViewBox(QRect(QPoint(0, 0), svgSize));
            generator.setResolution(PainterDevice::Resolution);
            generator.setTitle(data.title);
            QPainter painter(&generator);
            Pictures pictures;
            Paint(painter, inSvg, pictures);
        });
    t.svgSizes = PdfSizes(svg, svgBase).replace(QStringLiteral("pdf"), QStringLiteral("svg"));
    return !EngineErrorFlag;
}

} // namespace

int main(int argc, char** argv) {
    GuiBenchmark bench(argc, argv);
    const int pairs = PairCount(argc, argv);
    Timings small;
    Timings large;
    if (!Measure(30, 200, pairs, small) || !Measure(300, 2000, pairs, large)) {
        return 1;
    }
    std::printf("\nRatios against the same-run baselines (median of %d alternating pairs):\n",
                pairs);
    bool over = false;
    for (const auto& [tables, t] : {std::pair{30, small}, std::pair{300, large}}) {
        const bool judged = tables == 300;
        PrintRatio("chart/pdf", tables, "tables", t.pdf, 1.5, judged, t.pdfSizes);
        PrintRatio("chart/svg", tables, "tables", t.svg, 1.5, judged, t.svgSizes);
        PrintRatio("poster/pdf", tables, "tables", t.poster, 1.5, judged, t.posterSizes);
        over = over || (judged && (t.pdf.ratio > 1.5 || t.svg.ratio > 1.5 || t.poster.ratio > 1.5));
    }
    std::printf("\nScaling:\n");
    PrintScaling("chart/pdf", 30, 300, "tables", small.pdf.ours, large.pdf.ours, 11);
    PrintScaling("chart/svg", 30, 300, "tables", small.svg.ours, large.svg.ours, 11);
    PrintScaling("poster/pdf", 30, 300, "tables", small.poster.ours, large.poster.ours, 11);
    over = over || large.pdf.ours > 11 * small.pdf.ours || large.svg.ours > 11 * small.svg.ours ||
           large.poster.ours > 11 * small.poster.ours;
    return over ? 2 : 0;
}
