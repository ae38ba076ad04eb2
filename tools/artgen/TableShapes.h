// SPDX-License-Identifier: GPL-3.0-or-later
// The six table shapes of the seating plan, as 32x32 cursor images: black
// one-pixel outlines (the free-form frame solid) on a transparent ground.
#pragma once

#include <QImage>
#include <QString>

namespace artgen {

// "Round", "Oval", "Square", "Rectangle", "Octagon" or "Other" (any case);
// a null image for any other name.
QImage TableShape(const QString& name);

} // namespace artgen
