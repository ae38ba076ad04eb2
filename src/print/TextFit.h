// SPDX-License-Identifier: GPL-3.0-or-later
// Fitting a block of text into its room on the page: a name on a place card,
// an address on a label, the inside text on an envelope. Nothing a printout
// fits this way is drawn outside its room.
//
// The text is tried in the fonts given, largest first (PointSteps makes them:
// the printout's own font, then one point smaller at a time down to a
// readable floor). A text that does not fit even in the smallest font can be
// broken into two lines at a space (Wrap::TwoLines) or wrapped at spaces in
// every font (Wrap::Words); past that, in the smallest font, as many lines are
// kept as the room holds and each is cut at a whole character with kCutMark
// (the last kept line is marked too when lines below it had to go).
//
// The room is measured along the lines (the longest line may be this long)
// and across them (the lines times their pitch may take this much), so that
// the same fitting serves text running across the page and text running
// down it.
#pragma once

#include "device/PrintDevice.h"

#include <QString>
#include <QStringList>
#include <QVector>

inline const QString kCutMark = QStringLiteral("\u2026");

// `start`, then the same font one point smaller at a time (its character
// height, and its width when it has one, in proportion) while the height
// stays at least `floorPoints` at `dpi` dots per inch. A font with a width of
// its own is followed at each height by the face's own proportions (width
// 0), so that stretched letters are narrowed before they are made smaller.
QVector<FontDescription> PointSteps(const FontDescription& start, int dpi, int floorPoints);

// The sans-serif face of the reception's printouts (Liberation Sans), its
// character height `points` on a device of `dpi`, at least one pixel;
// proof quality, variable pitch.
FontDescription SansFont(double points, int dpi, int weight = FontWeightNormal);

// How far apart the lines of a block are.
enum class LinePitch {
    Leading,  // the character height plus the face's external leading
    HalfAgain // the character height and half as much again
};

enum class Wrap {
    None,     // the text's own lines only
    TwoLines, // a one-line text that fits in no font may take two lines
    Words,    // lines longer than the room wrap at spaces, in every font
};

struct TextRoom {
    int along = 0;  // the longest a line may be
    int across = 0; // the room for the lines times their pitch
};

struct FittedText {
    enum Outcome { Fits, Smaller, Cut };
    Outcome outcome = Fits;
    int step = 0;         // the font used, as an index into the fonts tried
    FontDescription font; // that font
    int pitch = 1;        // from one line to the next, in device units
    QStringList lines;    // as they are to be drawn (cut lines end in kCutMark)
};

// Lays the text's lines out in the room. Fits: in the first font as the text
// has them (or wrapped, with Wrap::Words); Smaller: in a smaller font or on
// two lines; Cut: lines cut or left out. The device measures in its fonts
// without selecting them.
FittedText FitText(const PrintDevice& device, const QVector<FontDescription>& fonts,
                   const QStringList& lines, const TextRoom& room, LinePitch pitch, Wrap wrap);

// The start of the line, at whole characters (a letter with its accents, a
// surrogate pair), that fits `width` in the font with kCutMark after it; the
// spaces it ends in are left out. Every text the program cuts is cut so.
QString CutToWidth(const PrintDevice& device, const FontDescription& font, const QString& line,
                   int width);

// The box shown after printing when some texts did not fit: the cut ones
// under `cutHeading`, the smaller ones under `smallerHeading`; empty when
// both lists are empty.
QString NotFittedReport(const QString& cutHeading, const QStringList& cut,
                        const QString& smallerHeading, const QStringList& smaller);
