// SPDX-License-Identifier: GPL-3.0-or-later
#include "cards/PlaceCardPictures.h"

#include "store/ProgramDir.h"

// Joins the name unchecked: an empty one would ask for ".BMP", so PrintPlaceCardsCommand returns
// before that.
QString PlaceCardFile(const QString& graphic) {
    return ProgramFile(graphic + QStringLiteral(".BMP"));
}
