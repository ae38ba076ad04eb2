// SPDX-License-Identifier: GPL-3.0-or-later
// Multi-line texts: stored texts separate their lines with CR LF; a lone CR
// or a lone LF (typed or pasted elsewhere) breaks a line too.
//
//     SplitLines("Ana\r\nMain St\r\n")   -> {"Ana", "Main St", ""}
//     AddressLines("Ana\r\nMain St\r\n") -> {"Ana", "Main St"}
//     WithLfBreaks("WeddInit ...\n\rPlease ...") -> "WeddInit ...\nPlease ..."
#pragma once

#include <QString>
#include <QStringList>

// How LF followed by CR counts: as two breaks where text is laid out line by
// line on a printed page, as one where a message or an edit shows it.
enum class LfCr { TwoBreaks, OneBreak };

// The text split at its line breaks (CR LF, a lone CR, a lone LF, and with
// LfCr::OneBreak also LF CR). Every piece is kept: n breaks give n + 1
// lines, and the empty text is one empty line.
QStringList SplitLines(const QString& text, LfCr lfcr = LfCr::TwoBreaks);

// The lines of an address or another stored multi-line text: as
// SplitLines, without the empty line after a final break (so the empty text
// has no lines).
QStringList AddressLines(const QString& text);

// The text with each of its line breaks (CR LF, LF CR, a lone CR or LF) as
// one LF, the form Qt's labels and edits show.
QString WithLfBreaks(const QString& text);
