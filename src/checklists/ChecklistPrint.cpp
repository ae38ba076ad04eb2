// SPDX-License-Identifier: GPL-3.0-or-later
#include "checklists/ChecklistPrint.h"

#include "device/PrintDevice.h"
#include "print/FitLine.h"
#include "print/PrintSettings.h"
#include "toolkit/Busy.h"

namespace {

// Measures of the device's default font: the line height, the box height
// and the unit of x positions (the widest character).
struct Measures {
    int line = 0;
    int box = 0;
    int unit = 0;
};

// The first item's line; items follow one a line.
constexpr int kFirstItemLine = 4;
constexpr int kTitleLine = 2;

void DrawBox(PrintDevice& device, const Measures& m, int y, bool ticked) {
    const int M = m.unit;
    const int B = m.box;
    device.rectangle(M, y, 2 * M, y + B);
    device.rectangle(M + 1, y + 1, 2 * M - 1, y + B - 1);
    device.rectangle(M + 2, y + 2, 2 * M - 2, y + B - 2);
    if (ticked) {
        device.drawLine(M, y, 2 * M, y + B);
        device.drawLine(2 * M, y, M, y + B);
        device.drawLine(M + 1, y, 2 * M, y + B - 1);
        device.drawLine(2 * M, y + 1, M - 1, y + B);
        device.drawLine(M + 2, y, 2 * M, y + B - 2);
        device.drawLine(2 * M, y + 2, M - 2, y + B);
    }
}

// Opens a page with the title on it; false when the device refused.
bool StartListPage(PrintDevice& device, const Measures& m, const QString& title) {
    if (!StartPageOrWarn(device)) {
        return false;
    }
    TextOutFitted(device, m.unit, kTitleLine * m.line, title, device.printableWidth() - m.unit);
    return true;
}

} // namespace

void PrintCheckList(PrintDevice& device, const QString& title,
                    const QVector<ChecklistItem>& items) {
    Busy busy;
    const TextMetrics metrics = device.textMetrics();
    Measures m;
    m.line = metrics.height + metrics.externalLeading;
    m.box = metrics.height;
    m.unit = metrics.maxCharWidth;
    const QString heading = title.isEmpty() ? QStringLiteral("Checklist") : title;

    if (!StartDocOrWarn(device, QStringLiteral("CheckList"))) {
        return;
    }
    if (!StartListPage(device, m, heading)) {
        device.abortDoc();
        return;
    }
    int n = kFirstItemLine;
    for (const ChecklistItem& item : items) {
        // An item whose box would reach below the page goes on the next one
        // (a page always takes at least one item).
        if (n > kFirstItemLine && n * m.line + m.box > device.printableHeight()) {
            if (!EndPageOrWarn(device) || !StartListPage(device, m, heading)) {
                device.abortDoc();
                return;
            }
            n = kFirstItemLine;
        }
        const int y = n * m.line;
        DrawBox(device, m, y, item.checked);
        // A long item on narrower paper is made smaller to stay on the page.
        TextOutFitted(device, 4 * m.unit, y, item.text, device.printableWidth() - 4 * m.unit);
        ++n;
    }
    if (!EndPageOrWarn(device)) {
        device.abortDoc();
        return;
    }
    EndDocOrWarn(device);
}
