// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures printed on place cards: bitmap files in the program's
// directory, one for each graphic name ("Couple", "Champgn", "Bells",
// "Flowers", "Roses", "None"); the same pictures are compiled in for the
// screen (Picture of toolkit/Artwork.h, by the same name).
#pragma once

#include <QString>

// The picture file printed on place cards for a graphic name: the program's
// directory + name + ".BMP", for example ".../Couple.BMP".
QString PlaceCardFile(const QString& graphic);
