// The program's own pictures, icons and cursors, compiled into the program
// (resource names compare without regard to case), and the place-card
// bitmap files that sit in the program's directory.
//
// Pictures: the speed-bar buttons "Help", "Tips", "Etiquette", "Budget",
// "Vendors", "Guests", "Seating" and "Exit" (40x40), the title picture
// "Bride16" (257x339), and the place-card graphics "Couple", "Champgn",
// "Bells", "Flowers", "Roses" and "None".
// Icons: "AAMainIcon", "CheckIcon", "BudgetIcon".
// Cursors: the six table shapes (32x32, hot spot in the middle) and "Delete".
//
// Everything but PictureImage and PlaceCardFile needs a QGuiApplication.
#pragma once

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

// The bitmap resource of that name; a null pixmap when there is none.
QPixmap Picture(const QString& name);
QImage PictureImage(const QString& name);

// The icon resource of that name, in all the sizes it was drawn at; a null
// icon when there is none.
QIcon AppIcon(const QString& name);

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
// That picture as a cursor with its hot spot at (16, 16); the arrow cursor
// for any other number.
QCursor TableCursor(int kind);

// The cursor resource of that name ("Round" ... "Other", "Delete") with its
// hot spot; the arrow cursor when there is none.
QCursor CursorResource(const QString& name);
// The pointer shown while checklist items are being deleted.
QCursor DeleteCursor();

// The picture file printed on place cards for a graphic name: the program's
// directory + name + ".BMP", for example ".../Couple.BMP".
QString PlaceCardFile(const QString& graphic);
