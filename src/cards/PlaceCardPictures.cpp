#include "cards/PlaceCardPictures.h"

#include "store/ProgramDir.h"

QString PlaceCardFile(const QString& graphic) {
    return ProgramFile(graphic + QStringLiteral(".BMP"));
}
