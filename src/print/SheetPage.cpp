/*
 * Draws a one-page sheet on a line grid taken from the font selected when the SheetPage is made.
 * PrintSheet wraps the drawing in a document and a page, and hands the caller's function a
 * SheetPage that exists only during that call.
 */
#include "print/SheetPage.h"

#include "device/PrintDevice.h"
#include "print/PrintSettings.h"
#include "store/Records.h"
#include "toolkit/Busy.h"

SheetPage::SheetPage(PrintDevice& device) : m_device(device) {
    const TextMetrics metrics = device.GetTextMetrics();
    m_lineHeight = metrics.height + metrics.externalLeading;
    m_width = device.PrintableWidth();
}

int SheetPage::textWidth(const QString& text) const {
    return m_device.GetTextExtent(text).width();
}

void SheetPage::text(int x, int line, const QString& text) {
    m_device.TextOut(x, y(line), text, PrintDevice::AlignLeft | PrintDevice::AlignTop);
}

void SheetPage::centred(int line, const QString& text) {
    // On a width of 2000, a text 600 wide starts at 700. A text wider than the page gets a
    // negative x.
    this->text((m_width - textWidth(text)) / 2, line, text);
}

bool SheetPage::notes(int line, engine::RecordHandle record, engine::FieldNumber field) {
    text(0, line, QStringLiteral("Notes:"));
    const int rule = y(line) + m_lineHeight / 2;
    m_device.DrawLine(textWidth(QStringLiteral("Notes: ")), rule, m_width, rule);
    bool read = false;
    const QString notes = ReadNotes(record, field, &read);
    if (!read) {
        // The label and its rule are already on the page at this point; only the text is left out.
        return false;
    }
    m_device.DrawText(PrintRect{0, y(line + 1), m_width, m_device.PrintableHeight()}, notes,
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
    // If the page is refused, nothing is drawn, but the document that was started is still ended
    // below.
    if (StartPageOrWarn(device)) {
        SheetPage page(device);
        draw(page);
        device.EndPage();
    }
    device.EndDoc();
}
