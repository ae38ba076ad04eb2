// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmarks of the guest subsystem, each printed as a ratio against a
// baseline measured in the same run on the same synthetic wedding:
//
//   name list  opening the guest dialog until its name list first paints
//              with every family in it, against the same lines read with one
//              SQL query into a QListWidget until that list first paints
//              (target: at most 1.5x);
//   list/pdf   the guest list report into a PDF file, against the same text
//              drawn with QPainter into a PDF file from one SQL query (at
//              most 2x);
//
// each at 200 and 2,000 families; ten times the families may cost at most
// twelve times the time. Usage: bench_guests [pairs] (default and least 7):
// the median of alternating pairs counts.
#include "support/BenchTools.h"
#include "support/FirstPaint.h"
#include "support/PdfBaseline.h"
#include "support/RuntimeDir.h"
#include "support/SyntheticWedding.h"
#include "support/WeddingDir.h"

#include "device/PainterDevice.h"
#include "guests/GuestInfoDialog.h"
#include "guests/GuestReports.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Errors.h"
#include "text/FieldText.h"
#include "toolkit/NameListDialog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

namespace {

// ---- Baselines: the same data through one raw SQL query ---------------------------

// Guest.DB with Names.DB and Seating.DB attached as n and s.
class GuestDatabase : public RawDatabase {
  public:
    GuestDatabase() : RawDatabase("Guest.DB") {
        Attach("ATTACH DATABASE 'Names.DB' AS n");
        Attach("ATTACH DATABASE 'Seating.DB' AS s");
    }
};

double BaselineNameList() {
    QElapsedTimer timer;
    timer.start();
    QListWidget list;
    const FirstPaintClock clock(timer,
                                [&list](QWidget* widget) { return widget == list.viewport(); });
    GuestDatabase db;
    QStringList lines;
    db.Query("SELECT f2 || ' (#' || f1 || ')' FROM records ORDER BY f2 COLLATE NOCASE",
             [&](sqlite3_stmt* row) { lines << RawDatabase::Text(row, 0); });
    list.addItems(lines);
    list.show();
    return clock.wait();
}

// The guest list's text and positions from one query, drawn with QPainter.
void BaselineGuestList(QPrinter& printer, int lineHeight, int charWidth, int pageLines) {
    QPainter painter(&printer);
    GuestDatabase db;
    const int margin = 8 * charWidth;
    int line = 9999;
    int lastFamily = -1;
    int top = 0;
    int row = 0;
    int addressLines = 0;
    int page = 0;
    int families = 0;
    int members = 0;
    int children = 0;
    int rsvps = 0;
    const auto header = [&] {
        if (page > 0) {
            printer.newPage();
        }
        ++page;
        painter.drawText(margin, 6 * lineHeight, QStringLiteral("Guest list as of ") + TodayText());
        painter.drawText(margin + 60 * charWidth, 6 * lineHeight,
                         QStringLiteral("Page: %1").arg(page));
        const struct {
            const char* heading;
            int width;
            int offset;
        } columns[] = {{"Family Members ", 15, 0},
                       {"Tbl", 3, 16},
                       {"RSVP", 4, 20},
                       {"Child", 5, 25},
                       {"Address", 30, 31}};
        for (const auto& column : columns) {
            const int x = margin + column.offset * charWidth;
            painter.drawText(x, 8 * lineHeight, QString::fromLatin1(column.heading));
            painter.drawText(x, 8 * lineHeight, QString(column.width, QLatin1Char('_')));
        }
        line = 9;
    };
    db.Query("SELECT g.f1, g.f2, g.f3, n.f3, n.f4, s.f3 FROM records g "
             "LEFT JOIN n.records n ON n.f1 = g.f1 "
             "LEFT JOIN s.records s ON s.f1 = n.f1 AND s.f2 = n.f2 "
             "ORDER BY g.f1, n.f2",
             [&](sqlite3_stmt* r) {
                 const int family = sqlite3_column_int(r, 0);
                 if (family != lastFamily) {
                     if (lastFamily >= 0) {
                         line = row < addressLines ? top + addressLines + 1 : top + row + 1;
                     }
                     if (pageLines - 12 < line) {
                         header();
                     }
                     lastFamily = family;
                     ++families;
                     top = line;
                     row = 1;
                     painter.drawText(margin, top * lineHeight, RawDatabase::Text(r, 1).left(15));
                     const QStringList address =
                         RawDatabase::Text(r, 2).split(QStringLiteral("\r\n"));
                     addressLines = static_cast<int>(address.size());
                     for (int k = 0; k < addressLines; ++k) {
                         painter.drawText(margin + 31 * charWidth, (top + k) * lineHeight,
                                          address.at(k).left(30));
                     }
                 }
                 if (sqlite3_column_type(r, 3) == SQLITE_NULL) {
                     return;
                 }
                 const int flags = sqlite3_column_int(r, 4);
                 const int y = (top + row) * lineHeight;
                 painter.drawText(margin + 3 * charWidth, y, RawDatabase::Text(r, 3).left(12));
                 const QString table = sqlite3_column_type(r, 5) == SQLITE_NULL
                                           ? QStringLiteral("N/A")
                                           : RawDatabase::Text(r, 5);
                 painter.drawText(margin + 16 * charWidth, y, table.left(3));
                 painter.drawText(margin + 20 * charWidth, y,
                                  flags & 0x100 ? QStringLiteral("Yes") : QStringLiteral("No"));
                 painter.drawText(margin + 25 * charWidth, y,
                                  flags & 0x80 ? QStringLiteral("Yes") : QStringLiteral("No"));
                 ++members;
                 children += flags & 0x80 ? 1 : 0;
                 rsvps += flags & 0x100 ? 1 : 0;
                 ++row;
             });
    line += 2;
    for (const QString& total : {QStringLiteral("List contains %1 families.").arg(families),
                                 QStringLiteral("List contains %1 individual guests.").arg(members),
                                 QStringLiteral("List contains %1 children.").arg(children),
                                 QStringLiteral("List contains %1 RSVP's.").arg(rsvps)}) {
        if (pageLines - 12 < line) {
            header();
        }
        painter.drawText(margin, line * lineHeight, total);
        ++line;
    }
}

// ---- Our code ----------------------------------------------------------------------

// Opens the guest dialog and stops the clock at the first paint of its name
// list's lines, with every family in the list; the name list is then closed
// (which closes the guest dialog too).
double OpenGuestDialog(int& lines) {
    QElapsedTimer timer;
    timer.start();
    lines = -1;
    const auto listView = [](QWidget* widget) -> NameListDialog* {
        auto* dialog = qobject_cast<NameListDialog*>(widget->window());
        const auto* view = dialog ? dialog->control<QListWidget>(tmpl::namelist::List) : nullptr;
        return view && view->viewport() == widget ? dialog : nullptr;
    };
    const FirstPaintClock clock(
        timer, [&](QWidget* widget) { return listView(widget) != nullptr; },
        [&](QWidget* widget) {
            NameListDialog* list = listView(widget);
            lines = list->lineCount();
            QTimer::singleShot(0, list, [list] { list->reject(); });
        });
    {
        GuestInfoDialog dialog(nullptr);
        dialog.exec();
    }
    return clock.ms();
}

void ReportIntoPdf(const QString& file) {
    PainterDevice device(PdfSetup(file));
    PrintGuestList(device);
}

struct Timings {
    Paired nameList;
    Paired pdf;
    QString pdfSizes;
};

bool Measure(int families, int pairs, Timings& t) {
    WeddingDir dir;
    if (!dir.ok()) {
        return false;
    }
    SyntheticWeddingCounts counts;
    QElapsedTimer made;
    made.start();
    if (!MakeSyntheticWedding({families, true}, &counts)) {
        std::fprintf(stderr, "could not make the synthetic wedding\n");
        return false;
    }
    std::printf("%5d families, %5d members, %5d seated at %4d tables (made in %.0f ms)\n",
                counts.families, counts.members, counts.seated, counts.tables,
                static_cast<double>(made.elapsed()));

    int shown = 0;
    t.nameList = MeasurePairs(
        pairs,
        [&] {
            const double ms = OpenGuestDialog(shown);
            return shown == families ? ms : -1;
        },
        BaselineNameList);
    if (!t.nameList.ok()) {
        std::fprintf(stderr, "the name list showed %d lines, not %d, or a list did not paint\n",
                     shown, families);
        return false;
    }

    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    const QString basePdf = dir.filePath(QStringLiteral("base.pdf"));
    t.pdf = MeasureWorkPairs(pairs, [&] { ReportIntoPdf(pdf); }, [&] {
        QPrinter printer(QPrinter::HighResolution);
        SetUpPdfPrinter(printer, basePdf);
        QPainter sizing(&printer);
        const ReportGrid grid = SetUpReportGrid(sizing, printer);
        sizing.end();
        BaselineGuestList(printer, grid.lineHeight, grid.charWidth, grid.pageLines);
    });
    t.pdfSizes = PdfSizes(pdf, basePdf);
    return t.pdf.ok();
}

} // namespace

int main(int argc, char** argv) {
    GuiBenchmark bench(argc, argv);
    const int pairs = PairCount(argc, argv);
    Timings small;
    Timings large;
    if (!Measure(200, pairs, small) || !Measure(2000, pairs, large)) {
        return 1;
    }
    std::printf("\nRatios against the same-run baselines (median of %d alternating pairs):\n",
                pairs);
    for (const auto& [families, t] : {std::pair{200, small}, std::pair{2000, large}}) {
        PrintRatio("name list", families, "families", t.nameList, 1.5);
        PrintRatio("list/pdf", families, "families", t.pdf, 2, true, t.pdfSizes);
    }
    std::printf("\nScaling:\n");
    PrintScaling("name list", 200, 2000, "families", small.nameList.ours, large.nameList.ours);
    PrintScaling("list/pdf", 200, 2000, "families", small.pdf.ours, large.pdf.ours);
    return 0;
}
