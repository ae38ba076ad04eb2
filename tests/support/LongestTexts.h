// SPDX-License-Identifier: GPL-3.0-or-later
// The longest texts the guest fields hold, for the tests of the printouts:
// family and member names of the full width of their fields (accented
// letters among them), names in wide characters, addresses and inside texts
// of the full width on several lines, a family of nine, and a return address
// of the full width. Every member is seated at one table, so that the place
// cards, the address labels and the envelopes all print them.
//
//   DataDir dir;
//   QVERIFY(longest::Write());
//   ... print, then check every text against longest::Families()
#pragma once

#include "store/Schema.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>

namespace longest {

// How many characters a text field of the table holds ("A40": 40).
int Width(const schema::Table& table, engine::FieldNumber field);

// The words repeated, separated by spaces, and cut to `width` characters at
// a whole character (never ending in a space).
QString FullWidth(const QString& words, int width);

// Lines joined with CR LF, the last one cut or filled (with its own words
// repeated) so that the whole text is `width` characters long.
QString FullWidthLines(const QStringList& lines, int width);

struct Family {
    std::int16_t id = 0;
    QString name;        // FamilyName
    QString address;     // Address, lines separated by CR LF
    QString inside;      // Inside
    QStringList members; // Name of members 1, 2, ...
};

// The families, in the order of their IDs.
QVector<Family> Families();

// The wedding record's return address (full width, three lines) and initial.
QString ReturnAddress();
QString Initial();

// The table every member is seated at.
inline constexpr std::int16_t kTable = 1;

// Writes the families into Guest and Names, the floor plan's table kTable
// with every member seated at it, and the return address and initial into
// the wedding record (which must be open, store/Catalogue.h). False when
// anything failed.
bool Write();

} // namespace longest
