// SPDX-License-Identifier: GPL-3.0-or-later
// The order in which the planner sorts names for people: letters as a
// reader sorts them, accents beside their letters ("Ángela" among the A's,
// "Núñez" before "Nyberg"), case telling apart only otherwise equal names.
// The lists, the reports, the label order and the tables' text indexes all
// use it, so that a name stands in the same place wherever it is shown.
#pragma once

#include <QString>
#include <QtGlobal>

// Below 0 when a comes before b, 0 when they differ at most in case, above 0
// otherwise.
int CompareNames(const QString& a, const QString& b);
inline bool NameBefore(const QString& a, const QString& b) {
    return CompareNames(a, b) < 0;
}

// The total order of the tables' text indexes: CompareNames, then case, then
// the UTF-8 bytes, so that two texts are equal only when they are the same
// text.
int CompareStoredTexts(const char* a, int lengthA, const char* b, int lengthB);

// A number that stands for the order CompareNames gives on this system. It
// changes when that order changes (another version of the collation data
// under Qt), so that an index built in the old order can be told apart.
qint32 NameOrderMark();
