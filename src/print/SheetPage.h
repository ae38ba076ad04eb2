// SPDX-License-Identifier: GPL-3.0-or-later
// The page of the one-page information sheets (a family's, a vendor's):
// lines of the character height plus the external leading, counted from the
// top of the printable area; a left column at x = 0 and a right column at
// the middle of the printable width; text left-aligned at its top. The notes
// close the sheet: the label "Notes:" with a rule after it, and the notes
// below, wrapped at the right edge and cut off at the bottom of the page.
//
//     PrintSheet(device, QStringLiteral("Vendor Info"), [&](SheetPage& page) {
//         page.centred(2, QStringLiteral("*** Supplier Info Sheet ***"));
//         page.text(0, 5, QStringLiteral("Name:"));
//         page.notes(8, record, vendor::Notes);
//     });
#pragma once

#include "store/Engine.h"

#include <QString>
#include <functional>

class PrintDevice;

class SheetPage {
  public:
    explicit SheetPage(PrintDevice& device);

    PrintDevice& device() const { return m_device; }
    int lineHeight() const { return m_lineHeight; }
    int width() const { return m_width; }
    int middle() const { return m_width / 2; }
    int y(int line) const { return line * m_lineHeight; }
    // The width of a text in the selected font.
    int textWidth(const QString& text) const;

    void text(int x, int line, const QString& text);
    // Centred across the printable width.
    void centred(int line, const QString& text);

    // The notes block: "Notes:" at the left of the line, a rule from after
    // "Notes: " to the right edge through the middle of the line, and the
    // memo's text (ReadNotes) from the next line to the bottom of the page.
    // False when the memo could not be read: the text is then not drawn.
    bool notes(int line, engine::RecordHandle record, engine::FieldNumber field);

  private:
    PrintDevice& m_device;
    int m_lineHeight = 0;
    int m_width = 0;
};

// Prints one sheet as a document of one page with the wait cursor showing:
// starts the document and its page (a refusal shows the spooler error),
// draws, and ends the page and the document whatever the drawing did.
void PrintSheet(PrintDevice& device, const QString& documentName,
                const std::function<void(SheetPage& page)>& draw);
