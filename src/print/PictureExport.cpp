// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/PictureExport.h"

#include "device/PainterDevice.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QInputDialog>
#include <QPageSize>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>

// Letter across is 11 by 8.5 inches; less the margins, 10.5 by 8 inches are left to paint on.
QPageLayout PicturePage() {
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape,
                       QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
}

// An SVG drawing ignores `dpi`. A PNG image scales the same rectangle, so both formats keep the
// same proportions: at 150 dpi it is about 1575 by 1200 pixels.
QSize PictureSize(PictureFormat format, int dpi) {
    const QRect paint = PicturePage().paintRectPixels(PainterDevice::Resolution);
    if (format == PictureFormat::Svg) {
        return paint.size();
    }
    const double scale = double(dpi) / PainterDevice::Resolution;
    return QSize(static_cast<int>(std::lround(paint.width() * scale)),
                 static_cast<int>(std::lround(paint.height() * scale)));
}

PictureFormat PictureFormatOf(const QString& file) {
    return QFileInfo(file).suffix().compare(QStringLiteral("png"), Qt::CaseInsensitive) == 0
               ? PictureFormat::Png
               : PictureFormat::Svg;
}

PictureTarget AskPictureTarget(QWidget* owner, const QString& caption,
                               const QString& suggestedName) {
    PictureTarget target;
    QString filter;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    target.file = QFileDialog::getSaveFileName(
        owner, caption,
        QDir(documents.isEmpty() ? QDir::homePath() : documents).filePath(suggestedName),
        QStringLiteral("SVG drawing (*.svg);;PNG picture (*.png)"), &filter);
    if (target.file.isEmpty()) {
        return target;
    }
    // The suffix is settled before the format is read from the name; a bare name saved under the
    // PNG filter therefore still leads to the question for the resolution.
    if (QFileInfo(target.file).suffix().isEmpty()) {
        target.file += filter.startsWith(QStringLiteral("PNG")) ? QStringLiteral(".png")
                                                                : QStringLiteral(".svg");
    }
    if (PictureFormatOf(target.file) == PictureFormat::Png) {
        bool ok = false;
        target.dpi =
            QInputDialog::getInt(owner, caption, QStringLiteral("&Resolution (dots per inch):"),
                                 150, kLowestPngDpi, kHighestPngDpi, 1, &ok);
        if (!ok) {
            // Cancelling the resolution cancels the whole choice, which callers recognise by the
            // empty file name.
            target.file.clear();
        }
    }
    return target;
}

bool WritePicture(const QString& file, PictureFormat format, int dpi, const QString& title,
                  const PicturePainter& paint) {
    // QSaveFile writes to a temporary file beside the target; until commit() an existing picture
    // stays untouched.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        return false;
    }
    bool written = false;
    if (format == PictureFormat::Svg) {
        const QSize size = PictureSize(format, PainterDevice::Resolution);
        QSvgGenerator svg;
        svg.setOutputDevice(&out);
        // Size, view box and resolution must be set before a painter begins on the generator,
        // which refuses changes while it is being painted on.
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setResolution(PainterDevice::Resolution);
        svg.setTitle(title);
        paint(&svg, size, PainterDevice::Resolution);
        // The painter function reports no result; a failed write to the file shows up in commit()
        // below.
        written = true;
    } else {
        dpi = std::clamp(dpi, kLowestPngDpi, kHighestPngDpi);
        const QSize size = PictureSize(format, dpi);
        QImage image(size, QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so what the painter leaves bare would otherwise be
        // garbage.
        image.fill(Qt::white);
        paint(&image, size, dpi);
        // PNG stores its resolution in dots per metre: 150 / 0.0254 is 5905.5, rounded to 5906.
        image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
        image.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
        written = image.save(&out, "PNG");
    }
    // When the image could not be saved, commit() is skipped and the temporary file is discarded
    // with `out`.
    return written && out.commit();
}
