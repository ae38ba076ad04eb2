// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmark of the caterer's report, by table, into a PDF file, printed as a
// ratio against a baseline measured in the same run: the same lines (the
// page headings, each table's meal counts and dietary needs, the totals of
// the reception) drawn with QPainter into a PDF file from one SQL query over
// the table files, grouped and counted in plain containers. The synthetic
// wedding has a menu of four meals, replies, meals and needs for its
// members, and everyone seated.
//
// Judged at 2,000 families (8,000 guests) at 300 tables: at most 1.5x; the
// run at 200 families at 30 tables gives the scaling (ten times the guests
// may cost at most eleven times the time). The two PDF files' sizes are
// printed beside the ratio: a baseline that drew much less would flatter us.
// Usage: bench_caterer [pairs] (default and least 7): the median of
// alternating pairs counts.
#include "support/BenchTools.h"
#include "support/PdfBaseline.h"
#include "support/RuntimeDir.h"
#include "support/SyntheticWedding.h"
#include "support/WeddingDir.h"

#include "device/PainterDevice.h"
#include "guests/CatererReport.h"
#include "store/Errors.h"
#include "text/FieldText.h"

#include <QApplication>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// The page model of the list reports, drawn with QPainter: six reserved
// lines at the top and bottom, the heading line with the date and the page
// number on line 6, the left edge at eight characters.
class PlainPage {
  public:
    PlainPage(QPrinter& printer, QPainter& painter) : m_printer(printer), m_painter(painter) {
        m_grid = SetUpReportGrid(painter, printer);
        m_ascent = painter.fontMetrics().ascent();
        m_left = 8 * m_grid.charWidth;
        m_right = m_grid.pageWidth - m_left;
        m_indent = m_left + 4 * m_grid.charWidth;
    }

    int left() const { return m_left; }
    int indent() const { return m_indent; }
    int nameIndent() const { return m_indent + 4 * m_grid.charWidth; }

    // A block of lines kept on one page when it fits on one.
    void block(int lines) {
        breakIfNeeded();
        const int last = m_grid.pageLines - 12;
        if (m_line + lines - 1 > last && 7 + lines - 1 <= last && m_line > 7) {
            newPage();
        }
    }
    void line(int x, const QString& text) {
        breakIfNeeded();
        m_painter.drawText(x, m_line * m_grid.lineHeight + m_ascent, text);
        ++m_line;
    }
    void skip() { ++m_line; }

  private:
    void breakIfNeeded() {
        if (m_grid.pageLines - 12 < m_line) {
            newPage();
        }
    }
    void newPage() {
        if (m_page > 0) {
            m_printer.newPage();
        }
        ++m_page;
        const int y = 6 * m_grid.lineHeight + m_ascent;
        m_painter.drawText(m_left, y, QStringLiteral("Caterer's report as of ") + TodayText());
        const QString number = QStringLiteral("Page: %1").arg(m_page);
        m_painter.drawText(m_right - m_painter.fontMetrics().horizontalAdvance(number), y, number);
        m_line = 7;
    }

    QPrinter& m_printer;
    QPainter& m_painter;
    ReportGrid m_grid;
    int m_ascent = 0;
    int m_left = 0;
    int m_right = 0;
    int m_indent = 0;
    int m_line = 9999;
    int m_page = 0;
};

struct PlainGuest {
    QString name;
    int table = 0;
    int answer = 0;
    int meal = 0; // index in the menu, -1 for none
    QString needs;
};

// The report by table from one query, as the planner prints it. Returns
// the number of guests at tables.
int BaselineReport(QPrinter& printer) {
    std::vector<std::pair<int, QString>> menu;
    for (const QStringList& row : QueryRows("SELECT f1, f3 FROM records ORDER BY f2", "Meals.DB")) {
        menu.emplace_back(row[0].toInt(), row[1]);
    }
    std::vector<PlainGuest> guests;
    for (const QStringList& row :
         QueryRows("SELECT n.f3, g.f2, s.f3, r.f3, r.f4, r.f5 FROM records g "
                   "JOIN Names.records n ON n.f1 = g.f1 "
                   "LEFT JOIN Seating.records s ON s.f1 = n.f1 AND s.f2 = n.f2 "
                   "LEFT JOIN Replies.records r ON r.f1 = n.f1 AND r.f2 = n.f2 "
                   "ORDER BY g.f1, n.f2",
                   "Guest.DB", {"Names", "Seating", "Replies"})) {
        PlainGuest guest;
        guest.name = row[0].trimmed() + QLatin1Char(' ') + row[1].trimmed();
        guest.table = row[2].toInt();
        guest.answer = row[3].toInt();
        guest.meal = -1;
        for (size_t m = 0; m < menu.size(); ++m) {
            if (!row[4].isNull() && menu[m].first == row[4].toInt()) {
                guest.meal = static_cast<int>(m);
            }
        }
        guest.needs = row[5];
        guests.push_back(guest);
    }
    QPainter painter(&printer);
    PlainPage page(printer, painter);
    const auto tally = [&](const std::vector<const PlainGuest*>& group, int& without) {
        std::vector<int> perMeal(menu.size(), 0);
        without = 0;
        for (const PlainGuest* guest : group) {
            if (guest->answer == reply::Declined) {
                continue;
            }
            ++(guest->meal < 0 ? without : perMeal[static_cast<size_t>(guest->meal)]);
        }
        return perMeal;
    };
    const auto countLines = [&](const std::vector<const PlainGuest*>& group) {
        int without = 0;
        const std::vector<int> perMeal = tally(group, without);
        return static_cast<int>(
                   std::count_if(perMeal.begin(), perMeal.end(), [](int n) { return n > 0; })) +
               (without > 0 ? 1 : 0);
    };
    const auto counts = [&](const std::vector<const PlainGuest*>& group) {
        int without = 0;
        const std::vector<int> perMeal = tally(group, without);
        for (size_t m = 0; m < menu.size(); ++m) {
            if (perMeal[m] > 0) {
                page.line(page.indent(),
                          menu[m].second + QStringLiteral(": ") + QString::number(perMeal[m]));
            }
        }
        if (without > 0) {
            page.line(page.indent(), QStringLiteral("No meal yet: ") + QString::number(without));
        }
    };
    std::map<int, std::vector<const PlainGuest*>> tables;
    for (const PlainGuest& guest : guests) {
        if (guest.table != 0 && guest.answer != reply::Declined) {
            tables[guest.table].push_back(&guest);
        }
    }
    int seated = 0;
    for (const auto& [table, group] : tables) {
        QStringList needs;
        for (const PlainGuest* guest : group) {
            if (!guest->needs.isEmpty()) {
                needs << guest->name + QStringLiteral(": ") + guest->needs;
            }
        }
        page.block(1 + countLines(group) + static_cast<int>(needs.size()));
        page.line(page.left(), QStringLiteral("Table %1 (%2 guests)").arg(table).arg(group.size()));
        counts(group);
        for (const QString& text : std::as_const(needs)) {
            page.line(page.indent(), text);
        }
        page.skip();
        seated += static_cast<int>(group.size());
    }
    std::vector<const PlainGuest*> all;
    int attending = 0;
    int declined = 0;
    int noReply = 0;
    QStringList withoutTable;
    QStringList withoutMeal;
    for (const PlainGuest& guest : guests) {
        all.push_back(&guest);
        if (guest.answer == reply::Attending) {
            ++attending;
            if (guest.table == 0) {
                withoutTable << guest.name;
            }
            if (guest.meal < 0) {
                withoutMeal << guest.name;
            }
        } else if (guest.answer == reply::Declined) {
            ++declined;
        } else {
            ++noReply;
        }
    }
    page.block(1 + countLines(all) + 5 +
               static_cast<int>(withoutTable.size() + withoutMeal.size()));
    page.line(page.left(), QStringLiteral("Whole reception"));
    counts(all);
    page.line(page.indent(), QStringLiteral("Guests attending: ") + QString::number(attending));
    page.line(page.indent(), QStringLiteral("Declined: ") + QString::number(declined));
    page.line(page.indent(), QStringLiteral("No reply yet: ") + QString::number(noReply));
    for (const auto& [title, names] :
         {std::pair{QStringLiteral("Attending without a table: "), withoutTable},
          std::pair{QStringLiteral("Attending without a meal: "), withoutMeal}}) {
        page.line(page.indent(), title + QString::number(names.size()));
        for (const QString& name : names) {
            page.line(page.nameIndent(), name);
        }
    }
    return seated;
}

struct Timings {
    Paired pdf;
    QString pdfSizes;
};

bool Measure(int families, int tables, int pairs, Timings& t) {
    WeddingDir dir;
    if (!dir.ok()) {
        return false;
    }
    SyntheticWeddingSize size;
    size.families = families;
    size.seatSome = false;
    size.seatAllAt = tables;
    size.replies = true;
    SyntheticWeddingCounts counts;
    if (!MakeSyntheticWedding(size, &counts)) {
        std::fprintf(stderr, "could not make the synthetic wedding\n");
        return false;
    }
    std::printf("%5d families, %5d guests (%d declined, %d without reply, %d with needs) at %d "
                "tables\n",
                counts.families, counts.members, counts.declined, counts.noReply, counts.withNeeds,
                counts.tables);
    const QString pdf = dir.filePath(QStringLiteral("caterer.pdf"));
    const QString basePdf = dir.filePath(QStringLiteral("base.pdf"));
    int seated = 0;
    t.pdf = MeasureWorkPairs(
        pairs,
        [&] {
            PainterDevice device(PdfSetup(pdf));
            PrintCatererReport(device, CatererOrder::ByTable);
        },
        [&] {
            QPrinter printer(QPrinter::HighResolution);
            SetUpPdfPrinter(printer, basePdf);
            seated = BaselineReport(printer);
        });
    if (seated != counts.members - counts.declined) {
        std::fprintf(stderr, "the baseline counted %d guests at tables, not %d\n", seated,
                     counts.members - counts.declined);
        return false;
    }
    t.pdfSizes = PdfSizes(pdf, basePdf);
    return !EngineErrorFlag;
}

} // namespace

int main(int argc, char** argv) {
    GuiBenchmark bench(argc, argv);
    const int pairs = PairCount(argc, argv);
    Timings small;
    Timings large;
    if (!Measure(200, 30, pairs, small) || !Measure(2000, 300, pairs, large)) {
        return 1;
    }
    std::printf("\nRatios against the same-run baselines (median of %d alternating pairs):\n",
                pairs);
    PrintRatio("report/pdf", 800, "guests", small.pdf, 1.5, false, small.pdfSizes);
    PrintRatio("report/pdf", 8000, "guests", large.pdf, 1.5, true, large.pdfSizes);
    std::printf("\nScaling:\n");
    PrintScaling("report/pdf", 800, 8000, "guests", small.pdf.ours, large.pdf.ours, 11);
    return large.pdf.ratio <= 1.5 && large.pdf.ours / small.pdf.ours <= 11 ? 0 : 2;
}
