// Place cards: one card for every person seated at a reception table, four
// cards to a page (two across, two down), each with the chosen picture, the
// person's name running down the card and "Table n" running up it.
#pragma once

#include "device/PrintDevice.h"

#include <QString>

class QWidget;

// Texts printed for a seat whose family or member record is gone.
inline constexpr const char* kLastNameNotFound = "*** Last name not found ***";
inline constexpr const char* kFirstNameNotFound = "*** First name not found ***";

// Where card k (0 to 3) of a page puts its picture (P1), the name (P2) and
// the table text (P3), for a printable area `width` x `height`.
struct CardAnchors {
    QPoint picture;
    QPoint name;
    QPoint table;
};
CardAnchors PlaceCardAnchors(int width, int height, int k);

// Prints the cards of the table's seat rows in the report font, with the
// picture read from picturePath (an empty path: no picture). A picture file
// that cannot be read is named in a box and the cards print without it.
void PrintPlaceCards(PrintDevice& device, const FontDescription& reportFont,
                     const QString& picturePath, int table);

// The print command: the graphic dialog, the report font, the printer, the
// cards. "None" prints the cards without a picture.
void PrintPlaceCardsCommand(QWidget* parent);
