// SPDX-License-Identifier: GPL-3.0-or-later
// Place cards: one card for every person seated at a reception table, four
// cards to a page (two across, two down), each with the chosen picture, the
// person's name running down the card and "Table n" running up it. On
// request a card also carries the guest's meal for the caterer, in the
// corner at the foot of the table text's side (the card's outer edge, at the
// end the table text reads towards): the meal's first letter, or a mark of
// its own for each meal of the menu.
#pragma once

#include "device/PrintDevice.h"

#include <QImage>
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

// What a card shows of the guest's meal: nothing (the cards as they always
// were), the meal's first letter, or the meal's mark.
enum class MealCorner { Nothing, FirstLetter, Mark };

// The letter printed for a meal: the first letter or digit of its name in
// capitals ("Beef" B, "  vegetarian risotto" V); empty for a name without
// any.
QString MealLetter(const QString& mealName);

// How many meals of the menu have a drawn mark; a meal after them is marked
// with its number in the menu.
inline constexpr int MealMarkShapes = 8;
// The drawn mark of the meal at `position` (from 0) of the menu, `size`
// device pixels square, black on white: a filled circle, square, triangle
// and diamond, then the same shapes open. The triangle points to the fold
// of the card (to the left of the page). A null image for a position
// without a drawn mark.
QImage MealMark(int position, QSize size);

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
// a time, then on two lines, and only then cut. `corner` adds the guest's
// meal to each card; a guest without a meal gets none. Replies or a menu
// that cannot be read print nothing (the engine's box has been shown).
PlaceCardsResult PrintPlaceCards(PrintDevice& device, const FontDescription& reportFont,
                                 const QString& picturePath, int table,
                                 MealCorner corner = MealCorner::Nothing);

// The text of the box shown after printing when some names did not fit
// their cards at their own size; empty when all did.
QString NotFittedText(const PlaceCardsResult& result);

// The print command: the graphic dialog, the report font, the printer, the
// cards, and afterwards the box naming the names that did not fit. "None"
// prints the cards without a picture.
void PrintPlaceCardsCommand(QWidget* parent);
