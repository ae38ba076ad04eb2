/*
 * Turns a graphic name into the path of its bitmap file.
 */
#include "cards/PlaceCardPictures.h"

#include "toolkit/ProgramDir.h"

QString PlaceCardFile(const QString& graphic) {
    return ProgramFile(graphic + QStringLiteral(".BMP"));
}
