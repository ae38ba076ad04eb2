// Names in the order people look them up in: letters with accents beside
// their plain letters (Ávila with the A's, Østergaard with the O's), case
// not counted, numbers by their value ("Table 2" before "Table 10").
//
//     std::sort(names.begin(), names.end(), NamesBefore);
#pragma once

#include <QCollator>
#include <QString>

// The collation of the user's language; where the system names none (the C
// or POSIX locale), English.
QCollator NameCollator();

// Whether `a` comes before `b` in that order.
bool NamesBefore(const QString& a, const QString& b);
