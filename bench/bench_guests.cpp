// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmarks of the guest subsystem, each printed as a ratio against a
// baseline measured in the same run on the same synthetic wedding:
//
//   name list  opening the guest dialog until its name list first paints
//              with every family in it, against the same lines read with one
//              SQL query into a QListWidget until that list first paints
//              (target: at most 1.5x);
//   first list the guest dialog's first name list, from the dialog's showing
//              to the list's first paint, against the same list shown again
//              in that opening, from Cancel to its first paint (at most
//              1.5x: the first also carries the dialog's own first showing,
//              while a wait for the window manager makes it 10x or more;
//              each pair is one opening, the first list before the other);
//   list/pdf   the guest list report into a PDF file, against the same text
//              at the same places drawn with QPainter in the report font into
//              a PDF file from one SQL query (at most 2x);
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

#include <QAbstractButton>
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
#include <memory>
#include <vector>

namespace {

// ---- Baselines: the same data through one raw SQL query ---------------------------

// Guest.DB with Names.DB and Seating.DB attached as n and s.
class GuestDatabase : public RawDatabase {
  public:
    GuestDatabase() : RawDatabase("Guest.DB") {
        // The file names are relative, so the current directory has to be the one that holds the
        // wedding's files.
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

// The guest list's text and positions from one query, drawn with QPainter in
// the report font, each text with the top of its line at the line's place
// (the page number ending at the right margin), as the report places them.
void BaselineGuestList(QPrinter& printer) {
    QPainter painter(&printer);
    const ReportGrid grid = SetUpReportGrid(painter, printer);
    GuestDatabase db;
    const int lineHeight = grid.lineHeight;
    const int charWidth = grid.charWidth;
    const int pageLines = grid.pageLines;
    const QFontMetrics metrics = painter.fontMetrics();
    const int ascent = metrics.ascent();
    const auto drawText = [&](int x, int line, const QString& text) {
        painter.drawText(x, line * lineHeight + ascent, text);
    };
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
        drawText(margin, 6, QStringLiteral("Guest list as of ") + TodayText());
        const QString number = QStringLiteral("Page: %1").arg(page);
        drawText(grid.pageWidth - margin - metrics.horizontalAdvance(number), 6, number);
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
            drawText(x, 8, QString::fromLatin1(column.heading));
            drawText(x, 8, QString(column.width, QLatin1Char('_')));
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
                     drawText(margin, top, RawDatabase::Text(r, 1).left(15));
                     const QStringList address =
                         RawDatabase::Text(r, 2).split(QStringLiteral("\r\n"));
                     addressLines = static_cast<int>(address.size());
                     for (int k = 0; k < addressLines; ++k) {
                         drawText(margin + 31 * charWidth, top + k, address.at(k).left(30));
                     }
                 }
                 if (sqlite3_column_type(r, 3) == SQLITE_NULL) {
                     return;
                 }
                 const int flags = sqlite3_column_int(r, 4);
                 const int y = top + row;
                 drawText(margin + 3 * charWidth, y, RawDatabase::Text(r, 3).left(12));
                 const QString table = sqlite3_column_type(r, 5) == SQLITE_NULL
                                           ? QStringLiteral("N/A")
                                           : RawDatabase::Text(r, 5);
                 drawText(margin + 16 * charWidth, y, table.left(3));
                 drawText(margin + 20 * charWidth, y,
                          flags & 0x100 ? QStringLiteral("Yes") : QStringLiteral("No"));
                 drawText(margin + 25 * charWidth, y,
                          flags & 0x80 ? QStringLiteral("Yes") : QStringLiteral("No"));
                 ++members;
                 children += flags & 0x80 ? 1 : 0;
                 rsvps += flags & 0x100 ? 1 : 0;
                 ++row;
             });
    if (lastFamily >= 0) {
        line = row < addressLines ? top + addressLines + 1 : top + row + 1;
    }
    line += 2;
    for (const QString& total : {QStringLiteral("List contains %1 families.").arg(families),
                                 QStringLiteral("List contains %1 individual guests.").arg(members),
                                 QStringLiteral("List contains %1 children.").arg(children),
                                 QStringLiteral("List contains %1 RSVP's.").arg(rsvps)}) {
        if (pageLines - 12 < line) {
            header();
        }
        drawText(margin, line, total);
        ++line;
    }
}

// ---- Our code ----------------------------------------------------------------------

// The name list whose list box `widget` is the inside of, or null.
NameListDialog* ListOfViewport(QWidget* widget) {
    auto* dialog = qobject_cast<NameListDialog*>(widget->window());
    const auto* view = dialog ? dialog->control<QListWidget>(tmpl::namelist::List) : nullptr;
    return view && view->viewport() == widget ? dialog : nullptr;
}

bool IsListViewport(QWidget* widget) {
    return ListOfViewport(widget) != nullptr;
}

// Opens the guest dialog and stops the clock at the first paint of its name
// list's lines, with every family in the list; the name list is then closed
// (which closes the guest dialog too).
double OpenGuestDialog(int& lines) {
    QElapsedTimer timer;
    timer.start();
    lines = -1;
    const FirstPaintClock clock(timer, IsListViewport, [&](QWidget* widget) {
        NameListDialog* list = ListOfViewport(widget);
        lines = list->lineCount();
        QTimer::singleShot(0, list, [list] { list->reject(); });
    });
    {
        GuestInfoDialog dialog(nullptr);
        dialog.exec();
    }
    return clock.ms();
}

// The name list of one opening of the guest dialog, shown twice: its first
// list, from the dialog's showing to the list's first paint, and the same
// list shown again, from Cancel on the family chosen with Edit to that list's
// first paint. Both read the families and build, place and paint the list;
// the first list may wait for nothing the second does not (a wait for the
// window manager to frame the dialog is 10 ms or more), but it also comes
// with the dialog's own showing and first paint, which the list shown again
// finds done: the difference is printed beside the ratio.
struct TwoLists {
    double first = -1;
    double again = -1;
};

TwoLists OpenNameListTwice() {
    TwoLists times;
    QElapsedTimer firstTimer;
    QElapsedTimer againTimer;
    std::unique_ptr<FirstPaintClock> againClock;
    GuestInfoDialog dialog(nullptr);
    const auto closeList = [&](QWidget* widget) {
        times.again = againClock->ms();
        NameListDialog* list = ListOfViewport(widget);
        QTimer::singleShot(0, list, [list] { list->reject(); });
    };
    const FirstPaintClock firstClock(firstTimer, IsListViewport, [&](QWidget* widget) {
        times.first = ElapsedMs(firstTimer);
        NameListDialog* list = ListOfViewport(widget);
        QTimer::singleShot(0, list, [&, list] {
            // Edit queues the chosen family to the dialog, which shows it;
            // Cancel is queued after it.
            list->control<QAbstractButton>(tmpl::namelist::Edit)->click();
            QMetaObject::invokeMethod(
                &dialog,
                [&] {
                    againClock =
                        std::make_unique<FirstPaintClock>(againTimer, IsListViewport, closeList);
                    againTimer.start();
                    dialog.reject();
                },
                Qt::QueuedConnection);
        });
    });
    firstTimer.start();
    dialog.exec();
    return times;
}

// The device lives just for this call, so making and destroying it belongs to what is timed.
void ReportIntoPdf(const QString& file) {
    PainterDevice device(PdfSetup(file));
    PrintGuestList(device);
}

struct Timings {
    Paired nameList;
    Paired firstList; // the first list of an opening against the list shown again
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

    std::vector<double> firsts;
    std::vector<double> agains;
    for (int i = 0; i < pairs; ++i) {
        const TwoLists times = OpenNameListTwice();
        firsts.push_back(times.first);
        agains.push_back(times.again);
    }
    t.firstList = FromPairs(firsts, agains);
    if (!t.firstList.ok()) {
        std::fprintf(stderr, "a name list of the guest dialog did not paint\n");
        return false;
    }

    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    const QString basePdf = dir.filePath(QStringLiteral("base.pdf"));
    t.pdf = MeasureWorkPairs(
        pairs, [&] { ReportIntoPdf(pdf); },
        [&] {
            QPrinter printer(QPrinter::HighResolution);
            SetUpPdfPrinter(printer, basePdf);
            BaselineGuestList(printer);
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
        PrintRatio("first list", families, "families", t.firstList, 1.5, true,
                   QStringLiteral("first list %1 ms more than the list shown again")
                       .arg(t.firstList.ours - t.firstList.base, 0, 'f', 2));
        PrintRatio("list/pdf", families, "families", t.pdf, 2, true, t.pdfSizes);
    }
    std::printf("\nScaling:\n");
    PrintScaling("name list", 200, 2000, "families", small.nameList.ours, large.nameList.ours);
    PrintScaling("list/pdf", 200, 2000, "families", small.pdf.ours, large.pdf.ours);
    return 0;
}
