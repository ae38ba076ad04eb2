// SPDX-License-Identifier: GPL-3.0-or-later
// Comma-separated values as spreadsheet programs read and write them:
// fields separated by commas, rows ended by CR LF; a field holding a comma,
// a quote or a line break is put in double quotes, with each quote inside
// doubled.
//
// Reading is forgiving about line ends (CR LF, a lone LF or a lone CR end a
// row) and strict about quotes: a quote inside an unquoted field, text after
// a closing quote, or a quote that is never closed makes that row refused
// (Row::error); reading goes on with the next line, so one bad row costs no
// other.
//
//     csv::Rows rows = csv::ParseRows(QStringLiteral("Name,Phone\r\n\"Ng, Ana\",555\r\n"));
//     rows[1].fields == QStringList{"Ng, Ana", "555"}; rows[1].line == 2
//
// A file of the planner is UTF-8 with a byte-order mark (FileBytes), so that
// spreadsheet programs read accents right; a text cell that a spreadsheet
// would run as a formula is written with a leading ' (GuardCell) that
// reading takes off again (UnguardCell).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace csv {

struct Row {
    // The line of the file the row starts on, counted from 1.
    int line = 0;
    QStringList fields;
    // Not empty: why the row could not be read (its fields are then empty).
    QString error;
};
using Rows = QVector<Row>;

// Every row of the text, blank lines included (as one empty field). Fields
// are separated by `separator`: a comma, or the semicolon or tab that
// spreadsheets write in many locales.
Rows ParseRows(const QString& text, QChar separator = QLatin1Char(','));

// One field as it is written: quoted when it holds a comma, a quote, a CR
// or an LF (or always, with `quote`).
QString Field(const QString& text, bool quote = false);
// One row: the fields separated by commas, ended by CR LF. Fields whose index
// is in `quoted` are always quoted.
QString Line(const QStringList& fields, const QVector<bool>& quoted = {});

// A cell a spreadsheet would run as a formula: one starting with = + - @, a
// tab or a CR.
bool LooksLikeFormula(QStringView cell);
// A cell as it is written: with a leading ' when a spreadsheet would run it
// as a formula (or when it starts with a ' before such a character).
QString GuardCell(const QString& cell);
// A cell as it is read: the guard taken off.
QString UnguardCell(const QString& cell);

// The bytes of a file of this text: UTF-8 after a byte-order mark.
QByteArray FileBytes(const QString& text);

} // namespace csv
