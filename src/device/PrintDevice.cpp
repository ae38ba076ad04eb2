// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/PrintDevice.h"

#include "text/LineBreaks.h"

#include <QStringList>
#include <algorithm>

// The old description is copied before m_font changes, so the caller (FontScope, for one) can
// select it back later. m_font is set before the hook runs, so selectedFont() called from inside
// doSelectFont already answers the new font.
std::optional<FontDescription> PrintDevice::selectFont(const std::optional<FontDescription>& font) {
    std::optional<FontDescription> previous = m_font;
    m_font = font;
    doSelectFont(font);
    return previous;
}

QSize PrintDevice::textExtent(const QString& text) const {
    return QSize(textWidth(m_font, text), fontMetrics(m_font).height);
}

unsigned PrintDevice::setTextAlign(unsigned align) {
    const unsigned previous = m_align;
    m_align = align;
    doSetTextAlign(align);
    return previous;
}

// The alignment goes straight to the hook and m_align stays as it is, which limits it to this
// call.
void PrintDevice::textOut(int x, int y, const QString& text, unsigned align) {
    doTextOut(x, y, text, align);
}

// Works in two passes: the text is first cut into strings, then each string gets its position. The
// device is only asked for metrics and widths here, so nothing is drawn.
QVector<PrintTextLine> PrintDevice::layoutText(const PrintRect& rect, const QString& text,
                                               unsigned flags) const {
    const TextMetrics metrics = fontMetrics(m_font);
    int pitch = metrics.height;
    if (flags & DrawExternalLeading) {
        pitch += metrics.externalLeading;
    }
    // At least one pixel, so that y moves on with each line and the clip test below can end the
    // loop.
    pitch = std::max(pitch, 1);
    const bool clip = !(flags & DrawNoClip);
    const int maxWidth = rect.width();

    QStringList lines;
    // Takes precedence over DrawWordBreak when both are set. The pieces are joined with nothing
    // between them, so words on either side of a line break run together.
    if (flags & DrawSingleLine) {
        lines.append(SplitLines(text).join(QString()));
    } else if (flags & DrawWordBreak) {
        for (const QString& paragraph : SplitLines(text)) {
            // Greedy filling: words (with the spaces before them) are added
            // while the line still fits; a word wider than the rectangle
            // stands on a line of its own. Spaces at a wrap are dropped.
            QString line;
            qsizetype pos = 0;
            bool any = false;
            while (pos < paragraph.size()) {
                qsizetype wordStart = pos;
                while (wordStart < paragraph.size() &&
                       paragraph.at(wordStart) == QLatin1Char(' ')) {
                    ++wordStart;
                }
                qsizetype wordEnd = wordStart;
                while (wordEnd < paragraph.size() && paragraph.at(wordEnd) != QLatin1Char(' ')) {
                    ++wordEnd;
                }
                const QString spaces = paragraph.mid(pos, wordStart - pos);
                const QString word = paragraph.mid(wordStart, wordEnd - wordStart);
                pos = wordEnd;
                // The scan found only spaces up to the end of the paragraph. They are added
                // without a width check, yet they count in the width when the line is centred or
                // right-aligned.
                if (word.isEmpty()) {
                    // Trailing spaces of the paragraph.
                    line += spaces;
                    break;
                }
                const QString candidate = line + spaces + word;
                // The first word is taken unmeasured, so a word that is too wide never leaves an
                // empty line before it. With 10 pixels to the character and maxWidth 60, "aaa bb
                // cccc" gives "aaa bb" (exactly 60 fits) and then "cccc".
                if (!any || textWidth(m_font, candidate) <= maxWidth) {
                    line = any ? candidate : spaces + word;
                    any = true;
                } else {
                    lines.append(line);
                    line = word;
                }
            }
            // Also reached for an empty paragraph, which keeps its place as a blank line.
            lines.append(line);
        }
    } else {
        lines = SplitLines(text);
    }

    QVector<PrintTextLine> laidOut;
    int y = rect.top;
    for (const QString& line : lines) {
        // Only a line's top is tested: with top 0, bottom 100 and pitch 40, lines start at 0, 40
        // and 80, and the last one reaches past the bottom.
        if (clip && y >= rect.bottom) {
            break;
        }
        int x = rect.left;
        if (flags & (DrawCenter | DrawRight)) {
            const int width = textWidth(m_font, line);
            // DrawRight wins over DrawCenter. For left 100, right 400 and a width of 120, x is 280
            // right-aligned and 190 centred; a line wider than the rectangle starts left of it.
            x = (flags & DrawRight) ? rect.right - width : rect.left + (maxWidth - width) / 2;
        }
        laidOut.append(PrintTextLine{line, x, y});
        y += pitch;
    }
    return laidOut;
}

int PrintDevice::drawText(const PrintRect& rect, const QString& text, unsigned flags) {
    const QVector<PrintTextLine> lines = layoutText(rect, text, flags);
    doDrawText(rect, text, flags, lines);
    int pitch = fontMetrics(m_font).height;
    if (flags & DrawExternalLeading) {
        pitch += fontMetrics(m_font).externalLeading;
    }
    // Counts only the lines laid out, so lines dropped by clipping add nothing to the height.
    return static_cast<int>(lines.size()) * pitch;
}

void PrintDevice::drawLine(int x1, int y1, int x2, int y2) {
    doDrawLine(x1, y1, x2, y2);
}

void PrintDevice::rectangle(int left, int top, int right, int bottom) {
    doRectangle(PrintRect{left, top, right, bottom});
}

void PrintDevice::roundRect(int left, int top, int right, int bottom, int ellipseWidth,
                            int ellipseHeight) {
    doRoundRect(PrintRect{left, top, right, bottom}, ellipseWidth, ellipseHeight);
}

void PrintDevice::drawBitmap(int x, int y, const QImage& image) {
    doDrawBitmap(x, y, image);
}

bool PrintDevice::startDoc(const QString& documentName) {
    const bool ok = doStartDoc(documentName);
    // A refusal leaves the flags and the page count of the previous document untouched.
    if (ok) {
        m_inDocument = true;
        m_inPage = false;
        m_pageCount = 0;
    }
    return ok;
}

bool PrintDevice::startPage() {
    const bool ok = doStartPage();
    if (ok) {
        m_inPage = true;
        ++m_pageCount;
    }
    return ok;
}

bool PrintDevice::endPage() {
    // A page or document that could not be ended is over all the same.
    const bool ok = doEndPage();
    m_inPage = false;
    return ok;
}

bool PrintDevice::endDoc() {
    const bool ok = doEndDoc();
    m_inDocument = false;
    m_inPage = false;
    return ok;
}

void PrintDevice::abortDoc() {
    // The hook runs before the flags are cleared, so it can still ask isInDocument() and
    // isInPage(). The page count is kept until the next successful startDoc.
    doAbortDoc();
    m_inDocument = false;
    m_inPage = false;
}
