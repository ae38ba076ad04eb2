// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/SheetPage.h"

#include "device/PrintDevice.h"
#include "print/PrintSettings.h"
#include "store/Records.h"
#include "toolkit/Busy.h"

#include <algorithm>

// Draws a one-page sheet by line number. PrintSheet opens the document and the page, then builds
// the SheetPage, gives it to the callback and closes both again. Line height and width are
// measured here once, so a font selected later in the callback does not change them.
SheetPage::SheetPage(PrintDevice& device) : m_device(device) {
    const TextMetrics metrics = device.textMetrics();
    m_lineHeight = metrics.height + metrics.externalLeading;
    m_width = device.printableWidth();
}

int SheetPage::textWidth(const QString& text) const {
    return m_device.textExtent(text).width();
}

void SheetPage::text(int x, int line, const QString& text) {
    m_device.textOut(x, y(line), text, PrintDevice::AlignLeft | PrintDevice::AlignTop);
}

void SheetPage::centred(int line, const QString& text) {
    this->text((m_width - textWidth(text)) / 2, line, text);
}

bool SheetPage::notes(int line, engine::RecordHandle record, engine::FieldNumber field) {
    text(0, line, QStringLiteral("Notes:"));
    const int rule = y(line) + m_lineHeight / 2;
    m_device.drawLine(textWidth(QStringLiteral("Notes: ")), rule, m_width, rule);
    bool read = false;
    // The label and the rule are already drawn by now, so they stay on the sheet when the read
    // fails.
    const QString notes = ReadNotes(record, field, &read);
    if (!read) {
        return false;
    }
    // Only whole lines: one that would reach past the page's end is left out
    // rather than cut through its letters.
    const int top = y(line + 1);
    // With 100 units left and a line height of 30, three lines fit and the rectangle is 90 high. A
    // start below the page gives zero lines.
    const int lines = std::max(0, m_device.printableHeight() - top) / std::max(m_lineHeight, 1);
    m_device.drawText(PrintRect{0, top, m_width, top + lines * m_lineHeight}, notes,
                      PrintDevice::DrawLeft | PrintDevice::DrawWordBreak |
                          PrintDevice::DrawExternalLeading);
    return true;
}

void PrintSheet(PrintDevice& device, const QString& documentName,
                const std::function<void(SheetPage& page)>& draw) {
    Busy busy;
    if (!StartDocOrWarn(device, documentName)) {
        return;
    }
    if (StartPageOrWarn(device)) {
        SheetPage page(device);
        draw(page);
        device.endPage();
    }
    // The document was started even if its page was refused, so it is ended on both paths.
    device.endDoc();
}
