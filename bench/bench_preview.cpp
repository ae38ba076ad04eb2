// SPDX-License-Identifier: GPL-3.0-or-later
// The print preview's first page against the printer's first page, printed
// as a ratio measured in the same run:
//
//   printer   the guest list on a PDF file's printer device: the clock runs
//             from the start of PrintGuestList until its first page has
//             reached the printer. The printer device hands its job over
//             (to the CUPS queue, or into the PDF file) when the document
//             ends, so that is when endDoc returned; the time the device
//             took to finish drawing its first page (EndPage) is shown too;
//   preview   the same report on the preview device in front of the same
//             kind of printer: from the start of PrintGuestList until the
//             preview window shows the first page (EndPage returned after
//             the window was made, its page drawn and painted).
//
// Both on the synthetic wedding, at about 100 and 400 pages of guest list,
// after one run that loads the fonts;
// target: at most 1x. The whole report is timed as well, for scale (the
// preview is closed at the end, so nothing is printed from it).
// Usage: bench_preview [pairs] (default and least 7): the median of
// alternating pairs counts.
#include "guests/GuestReports.h"
#include "print/PrintPreview.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Errors.h"
#include "support/BenchTools.h"
#include "support/RuntimeDir.h"
#include "support/SyntheticWedding.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

double Ms(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// A PDF printer device that notes when its first page is finished.
class TimedPrinter : public PainterDevice {
  public:
    TimedPrinter(const PrinterSetup& setup, const QElapsedTimer& clock)
        : PainterDevice(setup), m_clock(clock) {}
    double firstPage = -1;

  protected:
    bool doEndPage() override {
        const bool ended = PainterDevice::doEndPage();
        if (firstPage < 0) {
            firstPage = Ms(m_clock);
        }
        return ended;
    }

  private:
    const QElapsedTimer& m_clock;
};

// The preview device noting when its window shows the first page, and
// closing the window once the report has ended.
class TimedPreview : public PreviewDevice {
  public:
    TimedPreview(std::unique_ptr<PrintDevice> printer, const QElapsedTimer& clock)
        : PreviewDevice(std::move(printer), nullptr), m_clock(clock) {}
    double firstPage = -1;
    int pagesShown = 0;

  protected:
    bool doEndPage() override {
        const bool ended = PreviewDevice::doEndPage();
        if (firstPage < 0 && window() && !window()->shownPage().isNull()) {
            firstPage = Ms(m_clock);
        }
        return ended;
    }
    bool doEndDoc() override {
        pagesShown = finishedPages();
        decide(Decision::Close);
        return PreviewDevice::doEndDoc();
    }

  private:
    const QElapsedTimer& m_clock;
};

struct Times {
    double printerOut = -1;
    double printerFirst = -1;
    double previewFirst = -1;
    double printerWhole = -1;
    double previewWhole = -1;
    int pages = 0;
};

// One pair: the printer first when `printerFirst`, else the preview first.
Times Measure(int families, bool printerFirst) {
    Times times;
    QTemporaryDir data;
    QTemporaryDir out;
    const QString previous = QDir::currentPath();
    if (!data.isValid() || !out.isValid() || !QDir::setCurrent(data.path())) {
        return times;
    }
    if (engine::InitSession(QStringLiteral("NUPTOVA"), 2) == engine::Ok) {
        EngineErrorFlag = false;
        OpenWeddingRecord();
        SyntheticWeddingSize size;
        size.families = families;
        if (WeddingRecord.isOpen() && MakeSyntheticWedding(size, nullptr)) {
            const PrinterSetup setup = PdfSetup(out.filePath(QStringLiteral("list.pdf")));
            QElapsedTimer clock;
            int previewPages = 0;
            const auto onPrinter = [&] {
                clock.start();
                TimedPrinter printer(setup, clock);
                PrintGuestList(printer);
                times.printerWhole = Ms(clock);
                times.printerFirst = printer.firstPage;
                times.printerOut = times.printerWhole;
                times.pages = printer.pageCount();
            };
            const auto inPreview = [&] {
                clock.start();
                TimedPreview preview(std::make_unique<PainterDevice>(setup), clock);
                PrintGuestList(preview);
                times.previewWhole = Ms(clock);
                times.previewFirst = preview.firstPage;
                previewPages = preview.pagesShown;
            };
            if (printerFirst) {
                onPrinter();
                inPreview();
            } else {
                inPreview();
                onPrinter();
            }
            if (previewPages != times.pages) {
                times.previewFirst = -1;
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        CloseLongLivedTables();
        engine::EndSession();
    }
    QDir::setCurrent(previous);
    return times;
}

} // namespace

int main(int argc, char** argv) {
    GuiBenchmark bench(argc, argv);
    const int pairs = PairCount(argc, argv);
    const int sizes[] = {500, 2000};
    Measure(50, true); // fonts and printer set-up loaded once, outside the clocks
    bool ok = true;
    std::printf("Guest list: first page in the preview against the first page on the printer "
                "(median of %d alternating pairs):\n",
                pairs);
    for (const int families : sizes) {
        std::vector<double> shown, atPrinter, drawn, whole;
        int pages = 0;
        for (int r = 0; r < pairs; ++r) {
            const Times t = Measure(families, r % 2 == 0);
            if (t.printerFirst < 0 || t.previewFirst < 0) {
                std::printf("  %5d families: a run failed\n", families);
                return 1;
            }
            shown.push_back(t.previewFirst);
            atPrinter.push_back(t.printerOut);
            drawn.push_back(t.printerFirst);
            whole.push_back(t.previewWhole);
            pages = t.pages;
        }
        const Paired first = FromPairs(shown, atPrinter);
        ok = ok && first.ratio <= 1;
        PrintRatio("1st page", families, "families", first, 1,
                   true, QStringLiteral("%1 pages").arg(pages));
        std::printf("  %26s first page drawn on the printer device %7.1f ms; whole report "
                    "%7.1f ms in the preview\n",
                    "", Median(drawn), Median(whole));
    }
    return ok ? 0 : 2;
}
