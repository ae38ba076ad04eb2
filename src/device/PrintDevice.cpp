// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/PrintDevice.h"

#include "text/LineBreaks.h"

#include <QStringList>
#include <algorithm>

std::optional<FontDescription> PrintDevice::SelectFont(const std::optional<FontDescription>& font) {
    std::optional<FontDescription> previous = m_font;
    m_font = font;
    DoSelectFont(font);
    return previous;
}

QSize PrintDevice::GetTextExtent(const QString& text) const {
    return QSize(TextWidth(m_font, text), FontMetrics(m_font).height);
}

unsigned PrintDevice::SetTextAlign(unsigned align) {
    const unsigned previous = m_align;
    m_align = align;
    DoSetTextAlign(align);
    return previous;
}

void PrintDevice::TextOut(int x, int y, const QString& text, unsigned align) {
    DoTextOut(x, y, text, align);
}

QVector<PrintTextLine> PrintDevice::LayoutText(const PrintRect& rect, const QString& text,
                                               unsigned flags) const {
    const TextMetrics metrics = FontMetrics(m_font);
    int pitch = metrics.height;
    if (flags & DrawExternalLeading) {
        pitch += metrics.externalLeading;
    }
    pitch = std::max(pitch, 1);
    const bool clip = !(flags & DrawNoClip);
    const int maxWidth = rect.width();

    QStringList lines;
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
                if (word.isEmpty()) {
                    // Trailing spaces of the paragraph.
                    line += spaces;
                    break;
                }
                const QString candidate = line + spaces + word;
                if (!any || TextWidth(m_font, candidate) <= maxWidth) {
                    line = any ? candidate : spaces + word;
                    any = true;
                } else {
                    lines.append(line);
                    line = word;
                }
            }
            lines.append(line);
        }
    } else {
        lines = SplitLines(text);
    }

    QVector<PrintTextLine> laidOut;
    int y = rect.top;
    for (const QString& line : lines) {
        if (clip && y >= rect.bottom) {
            break;
        }
        int x = rect.left;
        if (flags & (DrawCenter | DrawRight)) {
            const int width = TextWidth(m_font, line);
            x = (flags & DrawRight) ? rect.right - width : rect.left + (maxWidth - width) / 2;
        }
        laidOut.append(PrintTextLine{line, x, y});
        y += pitch;
    }
    return laidOut;
}

int PrintDevice::DrawText(const PrintRect& rect, const QString& text, unsigned flags) {
    const QVector<PrintTextLine> lines = LayoutText(rect, text, flags);
    DoDrawText(rect, text, flags, lines);
    int pitch = FontMetrics(m_font).height;
    if (flags & DrawExternalLeading) {
        pitch += FontMetrics(m_font).externalLeading;
    }
    return static_cast<int>(lines.size()) * pitch;
}

void PrintDevice::DrawLine(int x1, int y1, int x2, int y2) {
    DoDrawLine(x1, y1, x2, y2);
}

void PrintDevice::Rectangle(int left, int top, int right, int bottom) {
    DoRectangle(PrintRect{left, top, right, bottom});
}

void PrintDevice::RoundRect(int left, int top, int right, int bottom, int ellipseWidth,
                            int ellipseHeight) {
    DoRoundRect(PrintRect{left, top, right, bottom}, ellipseWidth, ellipseHeight);
}

void PrintDevice::DrawBitmap(int x, int y, const QImage& image) {
    DoDrawBitmap(x, y, image);
}

bool PrintDevice::StartDoc(const QString& documentName) {
    const bool ok = DoStartDoc(documentName);
    if (ok) {
        m_inDocument = true;
        m_inPage = false;
        m_pageCount = 0;
    }
    return ok;
}

bool PrintDevice::StartPage() {
    const bool ok = DoStartPage();
    if (ok) {
        m_inPage = true;
        ++m_pageCount;
    }
    return ok;
}

bool PrintDevice::EndPage() {
    // A page or document that could not be ended is over all the same.
    const bool ok = DoEndPage();
    m_inPage = false;
    return ok;
}

bool PrintDevice::EndDoc() {
    const bool ok = DoEndDoc();
    m_inDocument = false;
    m_inPage = false;
    return ok;
}

void PrintDevice::AbortDoc() {
    DoAbortDoc();
    m_inDocument = false;
    m_inPage = false;
}
