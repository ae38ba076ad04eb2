// SPDX-License-Identifier: GPL-3.0-or-later
// A recording device that measures with the printer's own fonts at any
// resolution, and the papers the printouts are checked on.
#pragma once

#include "device/PainterDevice.h"
#include "device/RecordingDevice.h"

#include <QPageLayout>
#include <QPageSize>

inline QPageLayout Paper(const QString& name, QPageLayout::Orientation orientation) {
    const QPageSize size(name == "A4" ? QPageSize::A4 : QPageSize::Letter);
    return QPageLayout(size, orientation, QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
}

// A recording device at any resolution whose fonts measure as the
// printer's (a PainterDevice on a PDF file that is never written).
class MeasuredDevice : public RecordingDevice {
  public:
    MeasuredDevice(const QPageLayout& layout, int dpi, const QString& unwritten)
        : RecordingDevice(setupFor(layout, dpi)), m_measure(measuringSetup(layout, unwritten)) {}

  protected:
    TextMetrics fontMetrics(const std::optional<FontDescription>& font) const override {
        return m_measure.metricsOf(font);
    }
    int textWidth(const std::optional<FontDescription>& font, const QString& text) const override {
        return m_measure.textWidthOf(font, text);
    }

  private:
    static RecordingSetup setupFor(const QPageLayout& layout, int dpi) {
        RecordingSetup setup;
        setup.dpiX = setup.dpiY = dpi;
        const QRect paint = layout.paintRectPixels(dpi);
        setup.printableWidth = paint.width();
        setup.printableHeight = paint.height();
        return setup;
    }
    static PrinterSetup measuringSetup(const QPageLayout& layout, const QString& file) {
        PrinterSetup setup = PdfSetup(file);
        setup.pageLayout = layout;
        return setup;
    }
    PainterDevice m_measure;
};
