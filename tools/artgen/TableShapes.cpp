// SPDX-License-Identifier: GPL-3.0-or-later
#include "TableShapes.h"

#include <cmath>
#include <functional>

namespace artgen {

namespace {

constexpr int Size = 32;
// Pixel centres are measured from the middle of the 32x32 grid.
constexpr double Mid = 15.5;

using Region = std::function<bool(int x, int y)>;

// The border of a filled region: the pixels inside it that have a left,
// right, upper or lower neighbour outside it. For a convex region this is a
// one-pixel line whose diagonal runs are joined at the corners only.
QImage Outline(const Region& inside) {
    QImage image(Size, Size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            if (inside(x, y) && (!inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) ||
                                 !inside(x, y + 1))) {
                image.setPixel(x, y, qRgb(0, 0, 0));
            }
        }
    }
    return image;
}

QImage Filled(const Region& inside) {
    QImage image(Size, Size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            if (inside(x, y)) {
                image.setPixel(x, y, qRgb(0, 0, 0));
            }
        }
    }
    return image;
}

bool Within(int v, int low, int high) {
    return v >= low && v <= high;
}

// Inside the ellipse with the given half-axes around the grid's middle.
Region Ellipse(double halfWidth, double halfHeight) {
    return [=](int x, int y) {
        const double dx = (x - Mid) / halfWidth;
        const double dy = (y - Mid) / halfHeight;
        return dx * dx + dy * dy <= 1.0;
    };
}

Region Box(int left, int top, int right, int bottom) {
    return [=](int x, int y) { return Within(x, left, right) && Within(y, top, bottom); };
}

// A box whose corners are cut at 45 degrees: only pixels whose distances
// from the middle, across plus down, are at most `reach` remain.
Region CutBox(int low, int high, double reach) {
    return [=](int x, int y) {
        return Within(x, low, high) && Within(y, low, high) &&
               std::abs(x - Mid) + std::abs(y - Mid) <= reach;
    };
}

} // namespace

QImage TableShape(const QString& name) {
    const QString key = name.toLower();
    if (key == QLatin1String("round")) {
        // 28 pixels across: columns and rows 2 to 29.
        return Outline(Ellipse(14, 14));
    }
    if (key == QLatin1String("oval")) {
        // 28 by 16: columns 2 to 29, rows 8 to 23.
        return Outline(Ellipse(14, 8));
    }
    if (key == QLatin1String("square")) {
        return Outline(Box(2, 2, 29, 29));
    }
    if (key == QLatin1String("rectangle")) {
        return Outline(Box(2, 8, 29, 23));
    }
    if (key == QLatin1String("octagon")) {
        // Reach 19 leaves straight runs of 12 pixels (10 to 21) on each side,
        // joined by diagonals of seven pixels.
        return Outline(CutBox(2, 29, 19));
    }
    if (key == QLatin1String("other")) {
        // A frame four pixels thick within columns and rows 4 to 27; the three
        // outermost pixels of each corner are cut away.
        const Region outer = CutBox(4, 27, 21);
        const Region inner = Box(8, 8, 23, 23);
        return Filled([=](int x, int y) { return outer(x, y) && !inner(x, y); });
    }
    return {};
}

} // namespace artgen
