// SPDX-License-Identifier: GPL-3.0-or-later
#include "seating/ChartExport.h"

#include "device/PainterDevice.h"
#include "seating/ChartDialog.h"
#include "store/Notify.h"
#include "store/TestHooks.h"
#include "toolkit/Busy.h"

#include <QDir>
#include <QTransform>

namespace {

// Writes the seating chart as a picture file by drawing it through the same device class and page
// setup that printing uses. The command loads the chart data, asks for a target, has
// ExportSeatingChart lay out and draw the chart, and then reports names that did not fit.
// g_chooser, when set, answers in place of the file dialogs.
ChartExportChooser g_chooser;

void ShowWriteFailure(const QString& file) {
    notify::Show(QStringLiteral("The seating chart could not be written to \"%1\".")
                     .arg(QDir::toNativeSeparators(file)),
                 QStringLiteral("Export seating chart"), notify::Icon::Stop);
}

PictureTarget AskTarget(QWidget* parent) {
    if (g_chooser) {
        return g_chooser();
    }
    return AskPictureTarget(parent, QStringLiteral("Export seating chart"),
                            QStringLiteral("Seating Chart.svg"));
}

} // namespace

bool ExportSeatingChart(const ChartData& data, const QString& file, PictureFormat format, int dpi,
                        ChartLayout* laidOut) {
    Busy busy;
    // Measured with the fonts a PDF printer of the page has; no such file
    // is ever written.
    PrinterSetup setup = PdfSetup(QDir(QDir::tempPath()).filePath(QStringLiteral("unwritten.pdf")));
    // Set before the paint callback runs, since the device built there takes its page from this
    // setup.
    setup.pageLayout = PicturePage();
    // WritePicture calls this with the surface it has made; layout and drawing both happen here
    // because the layout is measured on that device.
    const auto paint = [&](QPaintDevice* surface, const QSize&, int surfaceDpi) {
        QTransform toSurface;
        // Maps device units to surface units: a length of PainterDevice::Resolution units becomes
        // surfaceDpi units, so at 150 dpi it covers 150 pixels.
        toSurface.scale(double(surfaceDpi) / PainterDevice::Resolution,
                        double(surfaceDpi) / PainterDevice::Resolution);
        PainterDevice device(setup, surface, toSurface);
        const ChartLayout layout = LayOutChart(
            device, data, PrintRect{0, 0, device.printableWidth(), device.printableHeight()});
        // The layout is handed out while painting, so the caller should read it only after a true
        // result.
        if (laidOut) {
            *laidOut = layout;
        }
        device.startDoc(QString());
        device.startPage();
        DrawChart(device, data, layout);
        device.endPage();
        device.endDoc();
    };
    if (!WritePicture(file, format, dpi,
                      data.title.isEmpty() ? QStringLiteral("Seating chart") : data.title, paint)) {
        ShowWriteFailure(file);
        return false;
    }
    return true;
}

void SetChartExportChooserForTests(ChartExportChooser chooser) {
    RegisterTestHookReset(&g_chooser, [] { g_chooser = nullptr; });
    g_chooser = std::move(chooser);
}

void ExportSeatingChartCommand(QWidget* parent, const TableList* plan) {
    ChartData data;
    {
        // The block ends the busy state before the file dialog opens.
        Busy busy;
        // The names as the printed chart last wrote them.
        if (!LoadChartData(data, CurrentChartChoice().order, plan)) {
            return;
        }
    }
    const PictureTarget target = AskTarget(parent);
    // An empty file name means the choice was cancelled, so nothing is written or reported.
    if (target.file.isEmpty()) {
        return;
    }
    ChartLayout layout;
    // The format comes from the chosen file name, and the report is shown only after a successful
    // write.
    if (ExportSeatingChart(data, target.file, PictureFormatOf(target.file), target.dpi, &layout)) {
        if (const QString report = ChartNotFittedReport(layout); !report.isEmpty()) {
            notify::Show(report, QStringLiteral("Export seating chart"), notify::Icon::Information);
        }
    }
}
