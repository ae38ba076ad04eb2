// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/LineBreaks.h"

namespace {

// Cuts text at its line breaks in a single scan. SplitLines does all the cutting, and the other
// two functions only trim or rejoin its result.
bool IsBreak(QChar c) {
    return c == u'\r' || c == u'\n';
}

} // namespace

QStringList SplitLines(const QString& text, LfCr lfcr) {
    QStringList lines;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!IsBreak(c)) {
            current.append(c);
            continue;
        }
        lines.append(current);
        current.clear();
        if (i + 1 < text.size()) {
            const QChar next = text.at(i + 1);
            const bool crLf = c == u'\r' && next == u'\n';
            const bool lfCr = c == u'\n' && next == u'\r';
            // With "a\n\rb", OneBreak skips the CR and gives two lines; TwoBreaks leaves it to end
            // an empty line between them.
            if (crLf || (lfCr && lfcr == LfCr::OneBreak)) {
                ++i;
            }
        }
    }
    lines.append(current);
    return lines;
}

QStringList AddressLines(const QString& text) {
    QStringList lines = SplitLines(text);
    // SplitLines returns at least one line, so last() has something to read.
    if (lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

QString WithLfBreaks(const QString& text) {
    return SplitLines(text, LfCr::OneBreak).join(u'\n');
}
