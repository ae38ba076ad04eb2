// SPDX-License-Identifier: GPL-3.0-or-later
#include "seating/ChartExport.h"

#include "device/PainterDevice.h"
#include "seating/ChartDialog.h"
#include "store/Notify.h"
#include "store/TestHooks.h"
#include "toolkit/Busy.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QInputDialog>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSvgGenerator>

namespace {

ChartExportChooser g_chooser;

QPageLayout ChartPage() {
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape,
                       QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
}

void ShowWriteFailure(const QString& file) {
    notify::Show(QStringLiteral("The seating chart could not be written to \"%1\".")
                     .arg(QDir::toNativeSeparators(file)),
                 QStringLiteral("Export seating chart"), notify::Icon::Stop);
}

ChartExportTarget AskTarget(QWidget* parent) {
    if (g_chooser) {
        return g_chooser();
    }
    ChartExportTarget target;
    QString filter;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    target.file = QFileDialog::getSaveFileName(
        parent, QStringLiteral("Export seating chart"),
        QDir(documents.isEmpty() ? QDir::homePath() : documents)
            .filePath(QStringLiteral("Seating Chart.svg")),
        QStringLiteral("SVG drawing (*.svg);;PNG picture (*.png)"), &filter);
    if (target.file.isEmpty()) {
        return target;
    }
    if (QFileInfo(target.file).suffix().isEmpty()) {
        target.file += filter.startsWith(QStringLiteral("PNG")) ? QStringLiteral(".png")
                                                                : QStringLiteral(".svg");
    }
    if (QFileInfo(target.file).suffix().compare(QStringLiteral("png"), Qt::CaseInsensitive) == 0) {
        bool ok = false;
        target.dpi = QInputDialog::getInt(parent, QStringLiteral("Export seating chart"),
                                          QStringLiteral("&Resolution (dots per inch):"), 150,
                                          kLowestPngDpi, kHighestPngDpi, 1, &ok);
        if (!ok) {
            target.file.clear();
        }
    }
    return target;
}

} // namespace

QSize ChartPictureSize(ChartFormat format, int dpi) {
    const QRect paint = ChartPage().paintRectPixels(PainterDevice::Resolution);
    if (format == ChartFormat::Svg) {
        return paint.size();
    }
    const double scale = double(dpi) / PainterDevice::Resolution;
    return QSize(static_cast<int>(std::lround(paint.width() * scale)),
                 static_cast<int>(std::lround(paint.height() * scale)));
}

bool ExportSeatingChart(const ChartData& data, const QString& file, ChartFormat format, int dpi,
                        ChartLayout* laidOut) {
    Busy busy;
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        ShowWriteFailure(file);
        return false;
    }
    // Measured with the fonts a PDF printer of the page has; no such file
    // is ever written.
    PrinterSetup setup = PdfSetup(QDir(QDir::tempPath()).filePath(QStringLiteral("unwritten.pdf")));
    setup.pageLayout = ChartPage();
    const QSize size = ChartPictureSize(format, dpi);
    const auto draw = [&](QPaintDevice* surface, const QTransform& toSurface) {
        PainterDevice device(setup, surface, toSurface);
        const ChartLayout layout = LayOutChart(
            device, data, PrintRect{0, 0, device.PrintableWidth(), device.PrintableHeight()});
        if (laidOut) {
            *laidOut = layout;
        }
        device.StartDoc(QString());
        device.StartPage();
        DrawChart(device, data, layout);
        device.EndPage();
        device.EndDoc();
    };
    bool written = false;
    if (format == ChartFormat::Svg) {
        QSvgGenerator svg;
        svg.setOutputDevice(&out);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setResolution(PainterDevice::Resolution);
        svg.setTitle(data.title.isEmpty() ? QStringLiteral("Seating chart") : data.title);
        draw(&svg, QTransform());
        written = true;
    } else {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QTransform scale;
        scale.scale(double(dpi) / PainterDevice::Resolution,
                    double(dpi) / PainterDevice::Resolution);
        draw(&image, scale);
        image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
        image.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
        written = image.save(&out, "PNG");
    }
    if (!written || !out.commit()) {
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
        Busy busy;
        // The names as the printed chart last wrote them.
        if (!LoadChartData(data, CurrentChartChoice().order, plan)) {
            return;
        }
    }
    const ChartExportTarget target = AskTarget(parent);
    if (target.file.isEmpty()) {
        return;
    }
    const bool png =
        QFileInfo(target.file).suffix().compare(QStringLiteral("png"), Qt::CaseInsensitive) == 0;
    ChartLayout layout;
    if (ExportSeatingChart(data, target.file, png ? ChartFormat::Png : ChartFormat::Svg,
                           std::clamp(target.dpi, kLowestPngDpi, kHighestPngDpi), &layout)) {
        if (const QString report = ChartNotFittedReport(layout); !report.isEmpty()) {
            notify::Show(report, QStringLiteral("Export seating chart"), notify::Icon::Information);
        }
    }
}
