// SPDX-License-Identifier: GPL-3.0-or-later
// One line of text fitted into a width on the printed page: in the selected
// font when it fits; otherwise in the same face made smaller, down to a
// floor; past the floor the text is cut at a whole character and ends in
// kCutMark, as every cut text of the program does (unless cutting is not
// allowed, as for amounts, whose digits are never cut: they shrink as far as
// they must).
//
//     // a member's name in the right column of a sheet
//     TextOutFitted(device, x, y, name, right - x);
#pragma once

#include "device/PrintDevice.h"

#include <QString>
#include <optional>

struct FittedLine {
    QString text;
    // The font to draw it in (the selected font when it fits as it is).
    std::optional<FontDescription> font;
    bool shrunk = false;
    bool cut = false;
};

// The smallest size a fitted line may take, as a part of the selected font's
// character height (8 points for the default 12-point face).
inline constexpr double kReadableFloor = 2.0 / 3.0;

enum class FitCut { Allowed, Never };

// The selected font (or the device's default font) scaled to `scale` of its
// character height and average character width.
FontDescription ScaledFont(const PrintDevice& device, double scale);

FittedLine FitLine(const PrintDevice& device, const QString& text, int width,
                   FitCut cut = FitCut::Allowed, double floor = kReadableFloor);

// Draws the text fitted into `width` with the reference point at (x, y): the
// alignment's horizontal part as given (left: the text starts at x; right:
// it ends at x; centre), and the top of the selected font's line at y, a
// smaller text sharing that line's baseline. Answers what was drawn.
FittedLine TextOutFitted(PrintDevice& device, int x, int y, const QString& text, int width,
                         unsigned align = PrintDevice::AlignLeft, FitCut cut = FitCut::Allowed,
                         double floor = kReadableFloor);
