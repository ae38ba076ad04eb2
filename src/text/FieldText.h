// SPDX-License-Identifier: GPL-3.0-or-later
// Conversions between field values and the text that dialogs, lists and
// reports show.
#pragma once

#include "store/Engine.h"

#include <QDate>
#include <QString>

QString FieldText(engine::TableHandle table, engine::RecordHandle record,
                  engine::FieldNumber field);
// True when storing failed.
bool PutFieldText(engine::TableHandle table, engine::RecordHandle record, engine::FieldNumber field,
                  const QString& text);

// The tolerant number reader of amounts, table numbers, seat counts and sizes.
double ParseNumber(const QString& text);
QString NumberText(double number, int decimals);

// "Monday, January 4, 1993" for today (or the test clock's day).
QString TodayText();
// Tests may fix "today"; an invalid date restores the system clock.
void SetTodayForTests(const QDate& date);
QDate Today();

// The full year a typed two-digit year stands for: the year ending in yy
// from 80 years before to 19 years after the current year.
int ExpandTwoDigitYear(int yy);

// Reads a typed date (M/D/YY, also with "-"); false when it is not a date.
// The year comes back in full: two digits are expanded as above, four are
// taken as typed, any other count of digits is not a date. "." separates
// like "/" and "-".
bool ParseTypedDate(const QString& text, int& month, int& day, int& year);

// The check of the date edit: true for the empty text, or for a text whose
// month, day and year (read as three numbers from its first character) form
// a calendar day that storing the text into a date field keeps exactly.
bool TypedDateValid(const QString& text);

// The phone tidying rule: 7 digits give NNN-NNNN, 10 digits (NNN) NNN-NNNN,
// anything else is returned unchanged.
QString FormatPhoneText(const QString& text);

// The first `units` UTF-16 units of text, one fewer when the cut would split
// a character that needs two units (an emoji, say): a half character would
// be stored as "?".
QString LeftWhole(const QString& text, qsizetype units);
// The text without any half of a two-unit character that has lost its other
// half (what an edit's length limit can leave behind).
QString WithoutLoneSurrogates(const QString& text);
