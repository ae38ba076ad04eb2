// SPDX-License-Identifier: GPL-3.0-or-later
// Checks on the pixels of pictures and cursors.
#pragma once

#include <QImage>
#include <QRect>

// Whether a pixel is drawn (not fully transparent); false outside the image.
inline bool Opaque(const QImage& image, int x, int y) {
    return image.rect().contains(x, y) && qAlpha(image.pixel(x, y)) > 0;
}

// The smallest rectangle holding every drawn pixel; empty when none is.
inline QRect OpaqueBounds(const QImage& image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (Opaque(image, x, y)) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}
