// SPDX-License-Identifier: GPL-3.0-or-later
// Reducing a rendered picture to the few colours a palette bitmap holds.
#pragma once

#include <QImage>

namespace artgen {

enum class Dither { None, Ordered };

// Black (index 0) and white (index 1), as an indexed image. The picture is
// laid over white first. Without dithering each pixel goes to the nearer of
// the two; ordered dithering turns grey tones into even dot patterns.
QImage ToMonochrome(const QImage& picture, Dither dither);

// At most `colours` colours chosen for this picture (the tones covering the
// most pixels, refined by k-means), each pixel mapped to the nearest one.
QImage ToPalette(const QImage& picture, int colours);

} // namespace artgen
