// SPDX-License-Identifier: GPL-3.0-or-later
// Place cards: one card for every person seated at a reception table, four
// cards to a page (two across, two down), each with the chosen picture, the
// person's name running down the card and "Table n" running up it.
#pragma once

#include "device/PrintDevice.h"

#include <QString>
#include <QStringList>

class QWidget;

// Where card k (0 to 3) of a page puts its picture (P1), the name (P2) and
// the table text (P3), for a printable area `width` x `height`.
struct CardAnchors {
    QPoint picture;
    QPoint name;
    QPoint table;
};
CardAnchors PlaceCardAnchors(int width, int height, int k);

// What a print of place cards came to.
struct PlaceCardsResult {
    bool printed = false; // the document was ended
    QStringList smaller;  // names printed smaller or on two lines to fit their cards
    QStringList cut;      // names cut to fit
};

// Prints the cards of the table's seat rows in the report font, with the
// picture read from picturePath (an empty path: no picture) printed an inch
// high. A picture file that cannot be read is named in a box and the cards
// print without it. A table number that no table has is named in a box and
// nothing is printed. Each name is fitted into its card: smaller a point at
// a time, then on two lines, and only then cut.
PlaceCardsResult PrintPlaceCards(PrintDevice& device, const FontDescription& reportFont,
                                 const QString& picturePath, int table);

// The text of the box shown after printing when some names did not fit
// their cards at their own size; empty when all did.
QString NotFittedText(const PlaceCardsResult& result);

// The print command: the graphic dialog, the report font, the printer, the
// cards, and afterwards the box naming the names that did not fit. "None"
// prints the cards without a picture.
void PrintPlaceCardsCommand(QWidget* parent);
