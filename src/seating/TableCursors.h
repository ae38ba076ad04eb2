// SPDX-License-Identifier: GPL-3.0-or-later
// The table shapes of the seating plan: the kind numbers stored with each
// table, and the 32x32 pictures that are both a table's drawing on the floor
// plan and the cursor while such a table is carried.
#pragma once

#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QString>

// Table types, as stored in the seating plan.
enum TableKind {
    RoundTable = 1,
    OvalTable = 2,
    SquareTable = 3,
    RectangleTable = 4,
    OctagonTable = 5,
    OtherTable = 6,
};

// The cursor resource name of a table kind ("Round", "Oval", "Square",
// "Rectangle", "Octagon", "Other"); empty for any other number.
QString TableCursorName(int kind);
// The 32x32 picture of a table kind: black lines on a transparent ground. It
// is the cursor while such a table is carried and the table's drawing on the
// floor plan. Null for any other number.
QPixmap TablePicture(int kind);
// The same shape drawn at `size` by `size` pixels (antialiased lines as
// thick, for its size, as the picture's), for a printed plan: the 32x32
// picture blown up to an inch would print in steps. Kinds out of range are
// drawn round. Transparent ground.
QImage TableShapeImage(int kind, int size);
// That picture as a cursor with its hot spot at (16, 16); the arrow cursor
// for any other number.
QCursor TableCursor(int kind);
