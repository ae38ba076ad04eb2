// SPDX-License-Identifier: GPL-3.0-or-later
// The page model of the list reports (guest list, services list, seating
// list): lines of one height down the page, six reserved lines at the top
// and at the bottom, a left edge of eight average character widths, and on
// every page the heading line with today's date at the left and "Page: n" at
// the right (line 6). The current line starts at 9999, so the first block
// that asks for room opens page 1.
//
//     ReportPage page(device, QStringLiteral("Services list as of "));
//     page.setColumnHeadings([&](ReportPage& p) {
//         p.text(p.left(), 8, QStringLiteral("Vendor"));
//         p.setLine(9);
//     });
//     for (each vendor) {
//         page.breakIfNeeded();             // a new page when past the reserve
//         page.text(page.left(), page.line(), name);
//         page.advance();
//     }
//     page.endLastPage();
//
// The device's document is the caller's: it calls startDoc before and
// endDoc after.
#pragma once

#include <QString>
#include <functional>

class PrintDevice;

class ReportPage {
  public:
    // Draws the column headings of a fresh page (below the heading line) and
    // sets the line the page's first block starts on.
    using ColumnHeadings = std::function<void(ReportPage& page)>;

    ReportPage(PrintDevice& device, QString heading);

    void setColumnHeadings(ColumnHeadings headings) { m_headings = std::move(headings); }

    PrintDevice& device() const { return m_device; }
    // Character height plus external leading, or plus a quarter of the
    // character height when the face has no leading.
    int lineHeight() const { return m_lineHeight; }
    int linesPerPage() const { return m_linesPerPage; }
    int charWidth() const { return m_charWidth; }
    // The left edge (eight average character widths) and its mirror at the
    // right.
    int left() const { return m_left; }
    int right() const { return m_right; }
    int y(int line) const { return line * m_lineHeight; }

    // The current line.
    int line() const { return m_line; }
    void setLine(int line) { m_line = line; }
    void advance(int lines = 1) { m_line += lines; }
    // The pages begun so far (0 before the first).
    int page() const { return m_page; }

    // Opens the next page when the current line has passed the bottom
    // reserve; returns whether it did.
    bool breakIfNeeded();
    // The last line printed on a page before breakIfNeeded opens the next.
    int lastLine() const;
    // Keeps a block of `lines` lines on one page: opens the next page first
    // when the block would run past the last line here but fits on a page
    // of its own (a longer block runs on over the pages). Returns whether a
    // page was opened.
    bool keepTogether(int lines);
    // Ends the current page (if any) and opens the next: the heading line
    // with TodayText and the page number, then the column headings. Without
    // column headings the first block starts on line 7.
    void newPage();
    // Ends the last page, when a page was begun.
    void endLastPage();

    // Text with its top left corner at x on a line.
    void text(int x, int line, const QString& text);

  private:
    PrintDevice& m_device;
    QString m_heading;
    ColumnHeadings m_headings;
    int m_lineHeight = 0;
    int m_linesPerPage = 0;
    int m_charWidth = 0;
    int m_left = 0;
    int m_right = 0;
    int m_line = 9999;
    int m_topLine = 0; // the first line of the current page's blocks
    int m_page = 0;
};
