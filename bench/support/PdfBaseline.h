// SPDX-License-Identifier: GPL-3.0-or-later
// A printer set up for a baseline that draws straight into a PDF file with
// QPainter: the same resolution and page as the planner's own PDF output.
#pragma once

#include "device/PainterDevice.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QString>

inline void SetUpPdfPrinter(QPrinter& printer, const QString& file) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setResolution(PainterDevice::Resolution);
    printer.setPageLayout(DefaultPdfPageLayout());
}

// The line grid of a list report as the planner lays it out in its report
// font (Liberation Mono, 12 points): a line's height with its leading (a
// quarter of the height where the font has none), the lines a page holds,
// the average character's width and the page's width, in device pixels.
struct ReportGrid {
    int lineHeight = 0;
    int pageLines = 0;
    int charWidth = 0;
    int pageWidth = 0;
};

// Sets the report font on `painter` and answers its grid on `printer`.
inline ReportGrid SetUpReportGrid(QPainter& painter, QPrinter& printer) {
    painter.setFont(QFont(QStringLiteral("Liberation Mono"), 12));
    const QFontMetrics fm = painter.fontMetrics();
    ReportGrid grid;
    grid.lineHeight = fm.height() + (fm.leading() > 0 ? fm.leading() : fm.height() / 4);
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    grid.pageLines = page.height() / grid.lineHeight;
    grid.charWidth = fm.averageCharWidth();
    grid.pageWidth = page.width();
    return grid;
}
