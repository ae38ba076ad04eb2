// SPDX-License-Identifier: GPL-3.0-or-later
#include "Quantize.h"

#include <QHash>
#include <QPainter>

#include <algorithm>
#include <array>
#include <vector>

namespace artgen {

namespace {

// Blends transparent parts with white and fixes the format at 32 bits per pixel, which lets the
// callers read scan lines as QRgb values.
QImage OverWhite(const QImage& picture) {
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, picture);
    return flat;
}

// Perceived brightness, 0 to 255.
int Luma(QRgb c) {
    // The weights add up to 1000, so white gives exactly 255.
    return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000;
}

// A classic 4x4 Bayer matrix.
constexpr std::array<std::array<int, 4>, 4> Bayer = {{
    {{0, 8, 2, 10}},
    {{12, 4, 14, 6}},
    {{3, 11, 1, 9}},
    {{15, 7, 13, 5}},
}};

// Fractional channels, so that averaging over several rounds does not pile up rounding errors.
struct Tone {
    double r = 0, g = 0, b = 0;
};

// A squared distance: it is only compared with others, so no root is needed.
double Distance2(const Tone& a, QRgb c) {
    // Weighted so that green differences count most, like the eye does.
    const double dr = a.r - qRed(c);
    const double dg = a.g - qGreen(c);
    const double db = a.b - qBlue(c);
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

} // namespace

QImage ToMonochrome(const QImage& picture, Dither dither) {
    const QImage flat = OverWhite(picture);
    QImage out(flat.size(), QImage::Format_Indexed8);
    out.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < flat.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(flat.constScanLine(y));
        uchar* line = out.scanLine(y);
        for (int x = 0; x < flat.width(); ++x) {
            const int luma = Luma(in[x]);
            // Thresholds strictly between 0 and 255, so that pure black and
            // pure white never change.
            const int threshold =
                dither == Dither::Ordered ? (Bayer[y % 4][x % 4] * 2 + 1) * 255 / 32 : 128;
            // Ordered thresholds run from 1 * 255 / 32 = 7 to 31 * 255 / 32 = 247. Without
            // dithering, brightness 128 still turns black and 129 turns white.
            line[x] = luma > threshold ? 1 : 0;
        }
    }
    return out;
}

QImage ToPalette(const QImage& picture, int colours) {
    const QImage flat = OverWhite(picture);
    QHash<QRgb, int> counts;
    for (int y = 0; y < flat.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(flat.constScanLine(y));
        for (int x = 0; x < flat.width(); ++x) {
            // The alpha byte is forced to opaque, so equal colours share one key.
            ++counts[in[x] | 0xff000000u];
        }
    }
    std::vector<std::pair<int, QRgb>> byFrequency;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        byFrequency.emplace_back(it.value(), it.key());
    }
    // Most frequent first; equal counts in colour order, so that the result
    // does not depend on the hash's order.
    std::sort(byFrequency.begin(), byFrequency.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });

    // Seeds: the tones that cover the most pixels. Near-identical colours
    // count together first, so that a flat area is one tone however many
    // shades its smoothed edges add, and rare edge blends never crowd out a
    // real colour of the drawing.
    struct Cluster {
        // The list is walked from the most frequent colour down, so the seed is the commonest
        // shade of its cluster. It does not move as others join.
        QRgb seed;
        int count;
    };
    // The channel weights add up to 9, so this equals a difference of 20 in all three channels.
    // Greys 19 apart (9 * 361 = 3249) merge; greys 20 apart do not.
    constexpr double Merge = 9 * 20 * 20;
    std::vector<Cluster> clusters;
    for (const auto& [count, rgb] : byFrequency) {
        auto near = std::find_if(clusters.begin(), clusters.end(), [&](const Cluster& c) {
            return Distance2({double(qRed(c.seed)), double(qGreen(c.seed)), double(qBlue(c.seed))},
                             rgb) < Merge;
        });
        if (near != clusters.end()) {
            near->count += count;
        } else {
            clusters.push_back({rgb, count});
        }
    }
    // Merging changes the totals, so the clusters need sorting again. The stable sort keeps the
    // earlier order for equal counts and so the result repeatable.
    std::stable_sort(clusters.begin(), clusters.end(),
                     [](const Cluster& a, const Cluster& b) { return a.count > b.count; });
    std::vector<Tone> palette;
    for (const Cluster& c : clusters) {
        // A picture with fewer clusters gets a shorter palette.
        if (palette.size() == size_t(colours)) {
            break;
        }
        palette.push_back({double(qRed(c.seed)), double(qGreen(c.seed)), double(qBlue(c.seed))});
    }

    // Needs at least one tone in the palette. On a tie the lower index wins.
    auto nearest = [&palette](QRgb c) {
        int best = 0;
        double bestDistance = Distance2(palette[0], c);
        for (size_t i = 1; i < palette.size(); ++i) {
            const double d = Distance2(palette[i], c);
            if (d < bestDistance) {
                bestDistance = d;
                best = int(i);
            }
        }
        return best;
    };

    // One k-means round: each colour goes to its nearest tone, then each tone moves to the mean of
    // its colours, weighted by pixel count. The number of rounds is fixed; there is no test for
    // convergence.
    for (int round = 0; round < 12; ++round) {
        std::vector<Tone> sums(palette.size());
        std::vector<double> weights(palette.size(), 0);
        for (const auto& [count, rgb] : byFrequency) {
            const int i = nearest(rgb);
            sums[i].r += count * qRed(rgb);
            sums[i].g += count * qGreen(rgb);
            sums[i].b += count * qBlue(rgb);
            weights[i] += count;
        }
        for (size_t i = 0; i < palette.size(); ++i) {
            // A tone that attracted no colours stays where it is, which also avoids dividing by
            // zero.
            if (weights[i] > 0) {
                palette[i] = {sums[i].r / weights[i], sums[i].g / weights[i],
                              sums[i].b / weights[i]};
            }
        }
    }

    QList<QRgb> table;
    for (const Tone& t : palette) {
        // Adding 0.5 before the cut rounds to the nearest level: 127.6 becomes 128.
        table.append(qRgb(int(t.r + 0.5), int(t.g + 0.5), int(t.b + 0.5)));
    }
    QImage out(flat.size(), QImage::Format_Indexed8);
    out.setColorTable(table);
    for (int y = 0; y < flat.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(flat.constScanLine(y));
        uchar* line = out.scanLine(y);
        for (int x = 0; x < flat.width(); ++x) {
            // Table and palette share the same order, so the index found here is valid for the
            // image. The distance uses the unrounded tones.
            line[x] = uchar(nearest(in[x]));
        }
    }
    return out;
}

} // namespace artgen
