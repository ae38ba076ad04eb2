// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own pictures, icons and cursors, compiled into the program
// (resource names compare without regard to case). What the pictures mean
// belongs to the parts that use them: the table shapes to
// seating/TableCursors.h, the place-card files to cards/PlaceCardPictures.h.
//
// Pictures: the speed-bar buttons "Help", "Tips", "Etiquette", "Budget",
// "Vendors", "Guests", "Seating" and "Exit" (40x40), the title picture
// "Bride16" (257x339), and the place-card graphics "Couple", "Champgn",
// "Bells", "Flowers", "Roses" and "None".
// Icons: "AAMainIcon", "CheckIcon", "BudgetIcon".
// Cursors: the six table shapes (32x32, hot spot in the middle) and "Delete".
//
// Everything but PictureImage and CursorImage needs a QGuiApplication.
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

// The picture of the cursor resource of that name; null when there is none.
QImage CursorImage(const QString& name);
// The cursor resource of that name ("Round" ... "Other", "Delete") with its
// hot spot; the arrow cursor when there is none.
QCursor CursorResource(const QString& name);
// The pointer shown while checklist items are being deleted.
QCursor DeleteCursor();
