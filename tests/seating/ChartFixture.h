// SPDX-License-Identifier: GPL-3.0-or-later
// Test data of the reception's printouts: ten tables of every shape with 38
// guests.
#pragma once

#include "print/MeasuredDevice.h"
#include "seating/SeatingRecords.h"

#include "SeatingData.h"

#include <QStringList>
#include <QtTest>

namespace chartdata {

using namespace seatdata;

// Ten tables of every shape around the room, 38 guests at them (one with a
// member's name of the field's full 40 characters), table 10 empty. Answers
// the guests' names as "First Last".
inline QStringList TenTables() {
    StorePlan({Entry(1, 10, 10, 1), Entry(2, 80, 10, 2), Entry(3, 150, 10, 3), Entry(4, 220, 10, 4),
               Entry(5, 300, 10, 5), Entry(6, 10, 100, 6), Entry(7, 120, 100, 1),
               Entry(8, 250, 110, 2), Entry(9, 60, 190, 3), Entry(10, 300, 190, 4)});
    const QString forty = QStringLiteral("Maximiliana Wilhelmina Bartholomew-Smyth");
    [&] { QCOMPARE(forty.size(), 40); }();
    const QStringList first{"Ann", "Bob", "Cy", "Dee", "Eve", "Fay", "Gus", "Hal", "Ida", "Jo"};
    const QStringList families{"Baker", "Cole", "Ávila", "Østergaard", "Dunn", "Eng", "Ford"};
    QStringList names;
    int guest = 0;
    for (int f = 0; f < families.size(); ++f) {
        QStringList members;
        const int size = f == 0 ? 8 : 5;
        for (int m = 0; m < size; ++m) {
            members << (f == 1 && m == 0 ? forty : first[(m + f) % first.size()]);
        }
        AddFamily(std::int16_t(f + 1), families[f], members);
        for (int m = 0; m < size; ++m) {
            Seat(std::int16_t(f + 1), std::int16_t(m + 1), std::int16_t(guest % 9 + 1));
            names << members[m] + ' ' + families[f];
            ++guest;
        }
    }
    [&] { QCOMPARE(names.size(), 38); }();
    return names;
}

} // namespace chartdata
