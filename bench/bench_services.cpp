// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmarks of the services subsystem, each printed as a ratio against a
// baseline measured in the same run on the same vendors:
//
//   name list  opening the services dialog until its name list is first
//              painted, against the same names read with one SQL query into
//              a QListWidget until its first paint (target: at most 2x);
//   list/pdf   the services list into a PDF file, against the same text
//              drawn with QPainter into a PDF file from one SQL query (at
//              most 2x);
//
// each at 500 and 5,000 vendors with addresses and notes; ten times the
// vendors may cost at most twelve times the time. Usage: bench_services
// [pairs] (default and least 7): the median of alternating pairs counts.
#include "support/RuntimeDir.h"
#include "support/BenchTools.h"
#include "support/FirstPaint.h"
#include "support/PdfBaseline.h"
#include "support/WeddingDir.h"

#include "device/PainterDevice.h"
#include "services/ServicesInfoDialog.h"
#include "services/ServicesReports.h"
#include "services/VendorRecords.h"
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

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

namespace {

// Vendors with a service, a two- or three-line address, a contact, a quote,
// a date and a few lines of notes, stored through the services dialog's own
// record operations in one transaction.
bool MakeVendors(int count) {
    static const char* kServices[] = {"Caterer", "Florist",   "Photographer", "Baker",
                                      "Band",    "Limousine", "Officiant",    "Tailor"};
    VendorStore store;
    if (!store.open() || EngineFailed(engine::BeginTransaction())) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const QString service = QString::fromLatin1(kServices[i % 8]);
        VendorTexts texts;
        texts.name = QStringLiteral("%1 %2").arg(service).arg(count - i);
        texts.service = service;
        texts.address =
            QStringLiteral("%1 Maple Street\r\nSuite %2\r\nSpringfield").arg(i + 1).arg(i % 40);
        if (i % 3 == 0) {
            texts.address = QStringLiteral("%1 Oak Avenue\r\nSpringfield").arg(i + 1);
        }
        texts.phone = QStringLiteral("(555) 123-%1").arg(1000 + i % 9000);
        texts.contact = QStringLiteral("Contact %1").arg(i + 1);
        texts.quote = QStringLiteral("%1.50").arg(100 + (i * 37) % 9000);
        texts.date = QStringLiteral("%1/%2/93").arg(1 + i % 12).arg(1 + i % 28);
        texts.notes = QStringLiteral("Deposit paid.\r\nCall the week before.\r\nNotes for %1.")
                          .arg(texts.name);
        if (!store.prepareNew() || !store.save(texts, true)) {
            return false;
        }
    }
    return !EngineFailed(engine::CommitTransaction());
}

// ---- Baselines: the same data through one raw SQL query ---------------------------

// The first paint of a list's lines: the count of its lines goes to `lines`
// and the list's window is closed once the paint is over.
FirstPaintClock ListPaintClock(const QElapsedTimer& timer, int& lines) {
    return FirstPaintClock(
        timer,
        [](QWidget* widget) {
            return widget->parent() && qobject_cast<QListWidget*>(widget->parent()) &&
                   static_cast<QListWidget*>(widget->parent())->viewport() == widget;
        },
        [&lines](QWidget* widget) {
            lines = static_cast<QListWidget*>(widget->parent())->count();
            QWidget* window = widget->window();
            QTimer::singleShot(0, window, [window] { window->close(); });
        });
}

double OpenServicesDialog(int& lines) {
    QElapsedTimer timer;
    timer.start();
    const FirstPaintClock clock = ListPaintClock(timer, lines);
    {
        ServicesInfoDialog dialog(nullptr);
        dialog.exec();
    }
    return clock.ms();
}

double BaselineNameList(int& shown) {
    QElapsedTimer timer;
    timer.start();
    const FirstPaintClock clock = ListPaintClock(timer, shown);
    QWidget window;
    auto* list = new QListWidget(&window);
    RawDatabase db("Vendor.DB");
    QStringList lines;
    db.Query("SELECT f2 FROM records ORDER BY f2 COLLATE NOCASE",
             [&](sqlite3_stmt* row) { lines << RawDatabase::Text(row, 0); });
    list->addItems(lines);
    window.show();
    return clock.wait();
}

// The services list's text and positions from one query, drawn with QPainter.
void BaselineServicesList(QPrinter& printer) {
    QPainter painter(&printer);
    const ReportGrid grid = SetUpReportGrid(painter, printer);
    const QFontMetrics fm = painter.fontMetrics();
    const int lineHeight = grid.lineHeight;
    const int pageLines = grid.pageLines;
    const int charWidth = grid.charWidth;
    const int margin = 8 * charWidth;
    const int right = grid.pageWidth - margin;
    int line = 9999;
    int page = 0;
    const auto rightText = [&](int x, int y, const QString& text) {
        painter.drawText(x - fm.horizontalAdvance(text), y + fm.ascent(), text);
    };
    const auto text = [&](int x, int y, const QString& t) {
        painter.drawText(x, y + fm.ascent(), t);
    };
    const auto header = [&] {
        if (page > 0) {
            printer.newPage();
        }
        ++page;
        text(margin, 6 * lineHeight, QStringLiteral("Services list as of ") + TodayText());
        rightText(right, 6 * lineHeight, QStringLiteral("Page: %1").arg(page));
        const struct {
            const char* heading;
            int offset;
            int width;
        } columns[] = {{"Service/Contact", 0, 22}, {"Address", 23, 25}, {"Date", 49, 8}};
        for (const auto& column : columns) {
            const int x = margin + column.offset * charWidth;
            text(x, 8 * lineHeight, QString::fromLatin1(column.heading));
            text(x, 8 * lineHeight, QString(column.width, QLatin1Char('_')));
        }
        rightText(margin + 66 * charWidth, 8 * lineHeight, QStringLiteral("Quote"));
        rightText(margin + 66 * charWidth, 8 * lineHeight, QString(8, QLatin1Char('_')));
        line = 9;
    };
    RawDatabase db("Vendor.DB");
    db.Query("SELECT f2, f7, f3, f8, f6 FROM records ORDER BY f2", [&](sqlite3_stmt* r) {
        if (pageLines - 12 < line) {
            header();
        }
        const int y = line * lineHeight;
        text(margin, y, RawDatabase::Text(r, 0).left(22));
        text(margin, y + lineHeight, (QStringLiteral("   ") + RawDatabase::Text(r, 1)).left(22));
        const QStringList address = RawDatabase::Text(r, 2).split(QStringLiteral("\r\n"));
        for (qsizetype k = 0; k < address.size(); ++k) {
            text(margin + 23 * charWidth, y + static_cast<int>(k) * lineHeight,
                 address.at(k).left(25));
        }
        const QDate date = QDate::fromJulianDay(sqlite3_column_int64(r, 3) + 1721425);
        text(margin + 49 * charWidth, y,
             QStringLiteral("%1/%2/%3")
                 .arg(date.month())
                 .arg(date.day())
                 .arg(date.year() % 100, 2, 10, QLatin1Char('0')));
        rightText(margin + 66 * charWidth, y,
                  QString::number(sqlite3_column_double(r, 4), 'f', 2).left(8));
        const auto a = static_cast<int>(address.size());
        line += a > 2 ? a + 1 : 3;
    });
}

void ListIntoPdf(const QString& file) {
    PainterDevice device(PdfSetup(file));
    PrintServicesList(device);
}

void BaselineIntoPdf(const QString& file) {
    QPrinter printer(QPrinter::HighResolution);
    SetUpPdfPrinter(printer, file);
    BaselineServicesList(printer);
}

struct Timings {
    Paired nameList;
    Paired pdf;
    QString pdfSizes;
};

bool Measure(int vendors, int pairs, Timings& t) {
    WeddingDir dir;
    if (!dir.ok()) {
        return false;
    }
    QElapsedTimer made;
    made.start();
    if (!MakeVendors(vendors)) {
        std::fprintf(stderr, "could not make the vendors\n");
        return false;
    }
    std::printf("%5d vendors (made in %.0f ms)\n", vendors, static_cast<double>(made.elapsed()));

    const auto shows = [vendors](double ms, int lines) { return lines == vendors ? ms : -1; };
    t.nameList = MeasurePairs(
        pairs,
        [&] {
            int shown = 0;
            const double ms = OpenServicesDialog(shown);
            if (shown != vendors) {
                std::fprintf(stderr, "the services name list painted with %d lines\n", shown);
            }
            return shows(ms, shown);
        },
        [&] {
            int shown = 0;
            const double ms = BaselineNameList(shown);
            if (shown != vendors) {
                std::fprintf(stderr, "the baseline list painted with %d lines\n", shown);
            }
            return shows(ms, shown);
        });
    if (!t.nameList.ok()) {
        std::fprintf(stderr, "a name list did not paint with all %d vendors\n", vendors);
        return false;
    }
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    const QString basePdf = dir.filePath(QStringLiteral("base.pdf"));
    t.pdf = MeasureWorkPairs(
        pairs, [&] { ListIntoPdf(pdf); }, [&] { BaselineIntoPdf(basePdf); });
    t.pdfSizes = PdfSizes(pdf, basePdf);
    return t.pdf.ok();
}

} // namespace

int main(int argc, char** argv) {
    GuiBenchmark bench(argc, argv);
    const int pairs = PairCount(argc, argv);
    Timings small;
    Timings large;
    if (!Measure(500, pairs, small) || !Measure(5000, pairs, large)) {
        return 1;
    }
    std::printf("\nRatios against the same-run baselines (median of %d alternating pairs):\n",
                pairs);
    for (const auto& [vendors, t] : {std::pair{500, small}, std::pair{5000, large}}) {
        PrintRatio("name list", vendors, "vendors", t.nameList, 2);
        PrintRatio("list/pdf", vendors, "vendors", t.pdf, 2, true, t.pdfSizes);
    }
    std::printf("\nScaling:\n");
    PrintScaling("name list", 500, 5000, "vendors", small.nameList.ours, large.nameList.ours);
    PrintScaling("list/pdf", 500, 5000, "vendors", small.pdf.ours, large.pdf.ours);
    return 0;
}
