// SPDX-License-Identifier: GPL-3.0-or-later
#include "seating/TableCursors.h"

#include "toolkit/Artwork.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>

// Turns a stored table kind into pictures by two separate routes. One goes through the resource
// name found here: the pixmap and the cursor both look it up, and an empty name marks an unknown
// kind, which gives a null pixmap or the plain arrow. The other uses no resource and paints the
// shape at the size asked for, with a circle for an unknown kind. A new kind therefore needs a
// case in both switches.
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

QImage TableShapeImage(int kind, int size) {
    // An image of size 0 would be null, and a painter cannot work on it.
    size = std::max(1, size);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The picture's grid of 32 units: its shapes' edges as the 32x32
    // pictures place them (outlines one unit thick, inside the edge).
    const double unit = size / 32.0;
    // Below 32 pixels the unit is less than a pixel, so the line stays at 1; at 320 pixels it is
    // 10.
    const double line = std::max(1.0, unit);
    // At size 64 both unit and line are 2, so box(2, 8, 29, 23) starts at (5, 17) and is 54 by 30.
    // With half the pen on each side the ink runs from 4 to 60 across, which is units 2 to 29
    // inclusive.
    const auto box = [&](double left, double top, double right, double bottom) {
        // Pixel columns left to right (inclusive), the outline's centre half
        // a line in from the outer edge.
        return QRectF(left * unit + line / 2, top * unit + line / 2,
                      (right + 1 - left) * unit - line, (bottom + 1 - top) * unit - line);
    };
    painter.setPen(QPen(Qt::black, line, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    switch (kind) {
    case OvalTable:
        painter.drawEllipse(box(2, 8, 29, 23));
        break;
    case SquareTable:
        painter.drawRect(box(2, 2, 29, 29));
        break;
    case RectangleTable:
        painter.drawRect(box(2, 8, 29, 23));
        break;
    case OctagonTable: {
        // Straight sides from 10 to 21 of the 2 to 29 square.
        const QRectF r = box(2, 2, 29, 29);
        // At size 32 the box is 27 wide and the cut about 7.7, so the top side runs from about
        // 10.2 to 21.8.
        const double cut = r.width() * 8.0 / 28.0;
        painter.drawPolygon(QPolygonF{{r.left() + cut, r.top()},
                                      {r.right() - cut, r.top()},
                                      {r.right(), r.top() + cut},
                                      {r.right(), r.bottom() - cut},
                                      {r.right() - cut, r.bottom()},
                                      {r.left() + cut, r.bottom()},
                                      {r.left(), r.bottom() - cut},
                                      {r.left(), r.top() + cut}});
        break;
    }
    case OtherTable: {
        // A solid frame four units thick within 4 to 27, its corners cut.
        QPainterPath frame;
        const QRectF outer(4 * unit, 4 * unit, 24 * unit, 24 * unit);
        const double cut = 1.5 * unit;
        frame.addPolygon(QPolygonF{{outer.left() + cut, outer.top()},
                                   {outer.right() - cut, outer.top()},
                                   {outer.right(), outer.top() + cut},
                                   {outer.right(), outer.bottom() - cut},
                                   {outer.right() - cut, outer.bottom()},
                                   {outer.left() + cut, outer.bottom()},
                                   {outer.left(), outer.bottom() - cut},
                                   {outer.left(), outer.top() + cut}});
        frame.closeSubpath();
        frame.addRect(QRectF(8 * unit, 8 * unit, 16 * unit, 16 * unit));
        // The inner square lies inside both outlines, so the odd-even rule counts it twice and
        // leaves it transparent.
        frame.setFillRule(Qt::OddEvenFill);
        // The shape is filled without a pen, as a stroke would make the frame thicker than its
        // four units.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawPath(frame);
        break;
    }
    // RoundTable has no case of its own and is drawn here as well.
    default:
        painter.drawEllipse(box(2, 2, 29, 29));
        break;
    }
    return image;
}
