// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/TextFit.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>

namespace {

// Measured in the font without selecting it, so that fitting leaves nothing
// in what the device records or prints.
int Width(const PrintDevice& device, const FontDescription& font, const QString& text) {
    return device.textWidthOf(font, text);
}

int PitchOf(const PrintDevice& device, const FontDescription& font, LinePitch rule) {
    const TextMetrics metrics = device.metricsOf(font);
    // For a height of 20, HalfAgain gives 30, whatever the face's leading.
    const int pitch = rule == LinePitch::Leading ? metrics.height + metrics.externalLeading
                                                 : metrics.height + metrics.height / 2;
    // FitText divides by the pitch, so it must not be zero.
    return std::max(pitch, 1);
}

bool Fit(const PrintDevice& device, const FontDescription& font, const QStringList& lines,
         const TextRoom& room, int pitch) {
    // The last line counts with its full pitch, and a block that fills the room exactly still
    // fits.
    if (lines.size() * pitch > room.across) {
        return false;
    }
    return std::all_of(lines.begin(), lines.end(), [&](const QString& line) {
        return Width(device, font, line) <= room.along;
    });
}

// The lines wrapped at spaces so that each fits `width` where it can; a word
// longer than that stands on a line of its own, whole.
QStringList WrapWords(const PrintDevice& device, const FontDescription& font,
                      const QStringList& lines, int width) {
    QStringList wrapped;
    for (const QString& line : lines) {
        if (Width(device, font, line) <= width) {
            wrapped.append(line);
            continue;
        }
        QString current;
        // Skipping empty parts turns runs of spaces into single ones, but just in lines that have
        // to wrap; a line that fits is kept as it is.
        for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
            // The first word of a line is taken unmeasured, so no empty line is put before an
            // overlong word. Fit then rejects that layout and the next font is tried.
            if (current.isEmpty() || Width(device, font, candidate) <= width) {
                current = candidate;
            } else {
                wrapped.append(current);
                current = word;
            }
        }
        wrapped.append(current);
    }
    return wrapped;
}

// The line broken once, after a space or a hyphen, into the two lines whose
// longer one is shortest; none when the line has no such place.
std::optional<QStringList> TwoLines(const PrintDevice& device, const FontDescription& font,
                                    const QString& line) {
    std::optional<QStringList> best;
    int bestWidth = 0;
    // Starting at 1 leaves at least one character before the break. A hyphen stays at the end of
    // the first line, while a space at the break is trimmed away.
    for (qsizetype at = 1; at < line.size(); ++at) {
        const QChar before = line.at(at - 1);
        if (before != QLatin1Char(' ') && before != QLatin1Char('-')) {
            continue;
        }
        const QString first = line.left(at).trimmed();
        const QString second = line.mid(at).trimmed();
        if (first.isEmpty() || second.isEmpty()) {
            continue;
        }
        const int width = std::max(Width(device, font, first), Width(device, font, second));
        // If all letters were equally wide, "Anna-Maria von Berg" would offer longer halves of 14,
        // 10 and 14, so it breaks before "von". On a tie the earlier break stays.
        if (!best || width < bestWidth) {
            best = QStringList{first, second};
            bestWidth = width;
        }
    }
    return best;
}

} // namespace

FontDescription SansFont(double points, int dpi, int weight) {
    FontDescription font;
    font.faceName = QStringLiteral("Liberation Sans");
    // A point is 1/72 inch: 12 points at 300 dpi are 50 pixels.
    font.height = std::max(1, static_cast<int>(std::lround(points * dpi / 72.0)));
    font.weight = weight;
    font.pitchAndFamily = VariablePitch;
    font.quality = ProofQuality;
    return font;
}

QVector<FontDescription> PointSteps(const FontDescription& start, int dpi, int floorPoints) {
    QVector<FontDescription> fonts;
    const int startHeight = std::abs(start.height);
    const long floorHeight = std::lround(floorPoints * dpi / 72.0);
    for (int step = 0;; ++step) {
        // Each height is worked out from the start, so rounding does not add up. From 50 at 300
        // dpi with a floor of 10 points (42), the heights are 50, 46 and 42; the next, 38, ends
        // the list.
        const long height = std::lround(startHeight - step * dpi / 72.0);
        // Step 0 is exempt, so the starting font is in the list even when it lies below the floor,
        // and the list is not empty.
        if (step > 0 && (height < floorHeight || height < 1)) {
            break;
        }
        FontDescription font = start;
        // The steps count on the absolute height; the sign of the start is put back here.
        font.height = static_cast<int>(start.height < 0 ? -height : height);
        if (start.width != 0 && startHeight > 0) {
            // Scaled from the start as well: width 10 at height 50 becomes 9 at height 46.
            font.width = static_cast<int>(std::lround(double(start.width) * height / startHeight));
        }
        fonts.append(font);
        // Letters drawn wider than the face's own are first given their own
        // proportions at the same height, before they are made smaller.
        if (start.width != 0) {
            font.width = 0;
            fonts.append(font);
        }
    }
    return fonts;
}

QString CutToWidth(const PrintDevice& device, const FontDescription& font, const QString& line,
                   int width) {
    // Whole characters only: a letter keeps its accents, a surrogate pair
    // stays a pair. Spaces before the mark are left out.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
    finder.toEnd();
    // The first try is the whole line with the mark, because FitText also marks a line that fits
    // when lines after it are dropped. Each further try goes back one grapheme.
    for (qsizetype at = line.size(); at > 0; at = finder.toPreviousBoundary()) {
        QString kept = line.left(at);
        while (!kept.isEmpty() && kept.back().isSpace()) {
            kept.chop(1);
        }
        if (Width(device, font, kept + kCutMark) <= width) {
            return kept + kCutMark;
        }
    }
    // Reached when not even the first character fits beside the mark, and at once for an empty
    // line.
    return kCutMark;
}

FittedText FitText(const PrintDevice& device, const QVector<FontDescription>& fonts,
                   const QStringList& lines, const TextRoom& room, LinePitch pitch, Wrap wrap) {
    FittedText fitted;
    // The fallback below takes fonts.last(), so an empty list has to leave here; the result is Cut
    // with no lines.
    if (fonts.isEmpty()) {
        fitted.outcome = FittedText::Cut;
        return fitted;
    }
    using Layout = std::function<std::optional<QStringList>(const FontDescription&)>;
    // Takes the first font whose layout fits and fills in the result. The layout is made anew for
    // each font because the breaks depend on its widths; a layout without a value skips the font.
    // Only the as-given pass at step 0 counts as Fits, so two lines in the largest font are
    // reported as Smaller.
    const auto tryFonts = [&](const Layout& layout, bool first) {
        for (qsizetype step = 0; step < fonts.size(); ++step) {
            const FontDescription& font = fonts[step];
            const std::optional<QStringList> laidOut = layout(font);
            const int p = PitchOf(device, font, pitch);
            if (laidOut && Fit(device, font, *laidOut, room, p)) {
                fitted.outcome = first && step == 0 ? FittedText::Fits : FittedText::Smaller;
                fitted.step = static_cast<int>(step);
                fitted.font = font;
                fitted.pitch = p;
                fitted.lines = *laidOut;
                return true;
            }
        }
        return false;
    };
    const Layout asGiven = [&](const FontDescription& font) -> std::optional<QStringList> {
        return wrap == Wrap::Words ? WrapWords(device, font, lines, room.along) : lines;
    };
    // All fonts are tried with the text as given before any break in two: a name that fits on one
    // line in the last font stays on one small line, even if two larger lines would fit.
    if (tryFonts(asGiven, true)) {
        return fitted;
    }
    const Layout inTwo = [&](const FontDescription& font) -> std::optional<QStringList> {
        return lines.size() == 1 ? TwoLines(device, font, lines.first()) : std::nullopt;
    };
    if (wrap == Wrap::TwoLines && lines.size() == 1 && tryFonts(inTwo, false)) {
        return fitted;
    }

    // In the smallest font: as many lines as the room holds, each cut to its
    // length.
    fitted.outcome = FittedText::Cut;
    fitted.step = static_cast<int>(fonts.size() - 1);
    fitted.font = fonts.last();
    fitted.pitch = PitchOf(device, fitted.font, pitch);
    QStringList source = asGiven(fitted.font).value_or(lines);
    // Broken in two only if the room takes both lines. Otherwise the second half would be dropped
    // whole, while the unbroken line is cut where the room ends.
    if (wrap == Wrap::TwoLines && lines.size() == 1 && room.across >= 2 * fitted.pitch) {
        source = inTwo(fitted.font).value_or(lines);
    }
    // A room of 100 with a pitch of 30 holds three lines. If it holds none, the result has no
    // lines and is still Cut.
    const qsizetype roomLines = std::max<qsizetype>(room.across / fitted.pitch, 0);
    const qsizetype kept = std::min(roomLines, source.size());
    for (qsizetype i = 0; i < kept; ++i) {
        // With five lines and room for three, the third gets the mark even if it is short enough,
        // to show that text is missing below it.
        const bool lastOfMore = i == kept - 1 && kept < source.size();
        const QString& line = source[i];
        if (lastOfMore || Width(device, fitted.font, line) > room.along) {
            fitted.lines.append(CutToWidth(device, fitted.font, line, room.along));
        } else {
            fitted.lines.append(line);
        }
    }
    return fitted;
}

QString NotFittedReport(const QString& cutHeading, const QStringList& cut,
                        const QString& smallerHeading, const QStringList& smaller) {
    QString text;
    if (!cut.isEmpty()) {
        text += cutHeading + QLatin1Char('\n') + cut.join(QLatin1Char('\n'));
    }
    if (!smaller.isEmpty()) {
        // The blank line stands between the two groups, so it is added only when the first one is
        // there.
        if (!text.isEmpty()) {
            text += QStringLiteral("\n\n");
        }
        text += smallerHeading + QLatin1Char('\n') + smaller.join(QLatin1Char('\n'));
    }
    return text;
}
