// The print preview's first page against the printer's first page, printed
// as a ratio measured in the same run:
//
//   printer   the guest list on a PDF file's printer device: the clock runs
//             from the start of PrintGuestList until its first page has
//             reached the printer. The printer device hands its job over
//             (to the CUPS queue, or into the PDF file) when the document
//             ends, so that is when EndDoc returned; the time the device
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
// Usage: bench_preview [repetitions] (default 3); the best counts.
#include "guests/GuestReports.h"
#include "print/PrintPreview.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Errors.h"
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
    bool DoEndPage() override {
        const bool ended = PainterDevice::DoEndPage();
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
    bool DoEndPage() override {
        const bool ended = PreviewDevice::DoEndPage();
        if (firstPage < 0 && window() && !window()->shownPage().isNull()) {
            firstPage = Ms(m_clock);
        }
        return ended;
    }
    bool DoEndDoc() override {
        pagesShown = finishedPages();
        decide(Decision::Close);
        return PreviewDevice::DoEndDoc();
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

Times Measure(int families) {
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
            {
                clock.start();
                TimedPrinter printer(setup, clock);
                PrintGuestList(printer);
                times.printerWhole = Ms(clock);
                times.printerFirst = printer.firstPage;
                times.printerOut = times.printerWhole;
                times.pages = printer.PageCount();
            }
            {
                clock.start();
                TimedPreview preview(std::make_unique<PainterDevice>(setup), clock);
                PrintGuestList(preview);
                times.previewWhole = Ms(clock);
                times.previewFirst = preview.firstPage;
                if (preview.pagesShown != times.pages) {
                    times.previewFirst = -1;
                }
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
    RuntimeDir runtime;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 3;
    const int sizes[] = {500, 2000};
    Measure(50); // fonts and printer set-up loaded once, outside the clocks
    bool ok = true;
    std::printf("Guest list: first page in the preview against the first page on the printer "
                "(best of %d):\n",
                repetitions);
    for (const int families : sizes) {
        const double max = std::numeric_limits<double>::max();
        Times best{max, max, max, max, max, 0};
        for (int r = 0; r < repetitions; ++r) {
            const Times t = Measure(families);
            if (t.printerFirst < 0 || t.previewFirst < 0) {
                std::printf("  %5d families: a run failed\n", families);
                return 1;
            }
            best = {std::min(best.printerOut, t.printerOut),
                    std::min(best.printerFirst, t.printerFirst),
                    std::min(best.previewFirst, t.previewFirst),
                    std::min(best.printerWhole, t.printerWhole),
                    std::min(best.previewWhole, t.previewWhole),
                    t.pages};
        }
        const double ratio = best.previewFirst / best.printerOut;
        ok = ok && ratio <= 1;
        std::printf("  %5d families, %3d pages: first page shown %7.1f ms vs at the printer "
                    "%7.1f ms  ratio %5.2f %s\n",
                    families, best.pages, best.previewFirst, best.printerOut, ratio,
                    ratio <= 1 ? "ok" : "OVER");
        std::printf("  %26s first page drawn on the printer device %7.1f ms; whole report "
                    "%7.1f ms in the preview\n",
                    "", best.printerFirst, best.previewWhole);
    }
    std::printf("Target: first page ratio <= 1\n");
    return ok ? 0 : 2;
}
