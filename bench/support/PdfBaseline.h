// A printer set up for a baseline that draws straight into a PDF file with
// QPainter: the same resolution and page as the planner's own PDF output.
#pragma once

#include "device/PainterDevice.h"

#include <QPrinter>
#include <QString>

inline void SetUpPdfPrinter(QPrinter& printer, const QString& file) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setResolution(PainterDevice::Resolution);
    printer.setPageLayout(DefaultPdfPageLayout());
}
