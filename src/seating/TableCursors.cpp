// SPDX-License-Identifier: GPL-3.0-or-later
#include "seating/TableCursors.h"

#include "toolkit/Artwork.h"

QString TableCursorName(int kind) {
    switch (kind) {
    case RoundTable:
        return QStringLiteral("Round");
    case OvalTable:
        return QStringLiteral("Oval");
    case SquareTable:
        return QStringLiteral("Square");
    case RectangleTable:
        return QStringLiteral("Rectangle");
    case OctagonTable:
        return QStringLiteral("Octagon");
    case OtherTable:
        return QStringLiteral("Other");
    default:
        return {};
    }
}

QPixmap TablePicture(int kind) {
    const QString name = TableCursorName(kind);
    if (name.isEmpty()) {
        return {};
    }
    const QImage image = CursorImage(name);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

QCursor TableCursor(int kind) {
    const QString name = TableCursorName(kind);
    return name.isEmpty() ? QCursor(Qt::ArrowCursor) : CursorResource(name);
}
