// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/FitLine.h"

#include "print/TextFit.h"

#include <algorithm>
#include <cmath>

namespace {

// Fits one line of text into a width by shrinking its font and, where the caller allows it,
// cutting the text. TextOutFitted has FitLine choose font and text, then draws them. FitLine
// measures candidates from ScaledFont without selecting them, so the device keeps its font during
// the search.
int WidthIn(const PrintDevice& device, const std::optional<FontDescription>& font,
            const QString& text) {
    return device.textWidthOf(font, text);
}

} // namespace

// Scales the metrics of the font now selected, so it must run before a smaller one is selected.
// Sizes round down but stay at least 1: height 16 at scale 0.75 gives 12.
FontDescription ScaledFont(const PrintDevice& device, double scale) {
    const std::optional<FontDescription>& selected = device.selectedFont();
    const TextMetrics metrics = device.textMetrics();
    FontDescription font;
    if (selected) {
        font = *selected;
    } else {
        // The default face is the monospaced one.
        font.pitchAndFamily = FixedPitch;
    }
    font.height = std::max(1, static_cast<int>(std::floor(metrics.height * scale)));
    font.width = std::max(1, static_cast<int>(std::floor(metrics.aveCharWidth * scale)));
    return font;
}

FittedLine FitLine(const PrintDevice& device, const QString& text, int width, FitCut cut,
                   double floor) {
    FittedLine fitted;
    fitted.text = text;
    fitted.font = device.selectedFont();
    const int natural = WidthIn(device, fitted.font, text);
    if (natural <= width || text.isEmpty()) {
        return fitted;
    }
    // With FitCut::Never the floor is ignored and the text may shrink to one pixel of height.
    const double lowest = cut == FitCut::Never ? 0.0 : floor;
    // The estimate from the widths, then smaller a pixel of height at a time
    // until the measured text fits (faces come in whole sizes).
    const int height = std::max(device.textMetrics().height, 1);
    // A natural width of 400 in a width of 300 starts at 0.75. At height 16 that is 12 pixels, and
    // the next step, 0.6875, gives 11.
    double scale = std::min(1.0, static_cast<double>(std::max(width, 0)) / natural);
    for (; scale > 0; scale -= 1.0 / height) {
        if (scale < lowest) {
            break;
        }
        const FontDescription smaller = ScaledFont(device, scale);
        // Height 1 ends the search even if the text is still too wide, since ScaledFont goes no
        // lower.
        if (WidthIn(device, smaller, text) <= width || smaller.height <= 1) {
            fitted.font = smaller;
            fitted.shrunk = true;
            return fitted;
        }
    }
    fitted.shrunk = true;
    if (cut == FitCut::Never) {
        // No room at all: the smallest face, whole.
        fitted.font = ScaledFont(device, 1.0 / height);
        return fitted;
    }
    // The floor is reached: the text takes the floor size and is cut to what fits at that size.
    fitted.font = ScaledFont(device, floor);
    fitted.cut = true;
    fitted.text = CutToWidth(device, *fitted.font, text, width);
    return fitted;
}

FittedLine TextOutFitted(PrintDevice& device, int x, int y, const QString& text, int width,
                         unsigned align, FitCut cut, double floor) {
    const FittedLine fitted = FitLine(device, text, width, cut, floor);
    const unsigned horizontal = align & PrintDevice::HorizontalAlignMask;
    if (!fitted.shrunk) {
        device.textOut(x, y, fitted.text, horizontal | PrintDevice::AlignTop);
        return fitted;
    }
    // Taken from the full-size font before the smaller one is selected, so shrunk text stands on
    // the same baseline as unshrunk text drawn at this y. With y 100 and ascent 13 that is 113.
    const int baseline = y + device.textMetrics().ascent;
    const PrintDevice::FontScope scope(device, fitted.font);
    device.textOut(x, baseline, fitted.text, horizontal | PrintDevice::AlignBaseline);
    return fitted;
}
