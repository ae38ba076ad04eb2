// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/Csv.h"

namespace csv {

namespace {

// Splits separated text into rows of fields and builds such text from fields. ParseRows makes one
// pass, handing each row over either with its fields or with an error, and keeps a running line
// number beside its position. Writing goes the other way: Line joins what Field returns for each
// cell, and FileBytes encodes the finished text. GuardCell and UnguardCell are a separate pair
// that neither ParseRows nor Line calls, so a caller applies them to the cells itself, guarding
// before Line and unguarding after ParseRows.
bool IsLineEnd(QChar c) {
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Steps over the line end at pos (CR LF counts as one); answers the position
// after it.
qsizetype SkipLineEnd(const QString& text, qsizetype pos) {
    // At the end of the text neither test holds and pos comes back unchanged, which ParseRows
    // relies on when a refused row is the last one and has no line end.
    if (pos < text.size() && text.at(pos) == QLatin1Char('\r')) {
        ++pos;
        if (pos < text.size() && text.at(pos) == QLatin1Char('\n')) {
            ++pos;
        }
        return pos;
    }
    if (pos < text.size() && text.at(pos) == QLatin1Char('\n')) {
        ++pos;
    }
    return pos;
}

// Counts the line ends in text[from, to).
int LineEndsBetween(const QString& text, qsizetype from, qsizetype to) {
    int count = 0;
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = text.at(i);
        // A CR directly before an LF is passed over and the LF counted instead, so CR LF adds one.
        // A CR in the last place of the range counts by itself.
        if (c == QLatin1Char('\n') ||
            (c == QLatin1Char('\r') && (i + 1 >= to || text.at(i + 1) != QLatin1Char('\n')))) {
            ++count;
        }
    }
    return count;
}

} // namespace

Rows ParseRows(const QString& text, QChar separator) {
    Rows rows;
    qsizetype pos = 0;
    int line = 1;
    const qsizetype size = text.size();
    // A line end that closes the text leaves pos at size, so "a\r\n" gives one row and no empty
    // row after it.
    while (pos < size) {
        const qsizetype rowStart = pos;
        Row row;
        row.line = line;
        QString field;
        bool quotedField = false;
        bool rowDone = false;
        while (!rowDone && row.error.isEmpty()) {
            // The end of the text closes the last field even when it is empty: "a," gives two
            // fields, "a" and "".
            if (pos >= size) {
                row.fields.append(field);
                rowDone = true;
                break;
            }
            const QChar c = text.at(pos);
            // Only a quote at the very start of a field opens a quoted one. The flag is needed
            // beside the empty test because "" leaves the field empty after its closing quote.
            if (field.isEmpty() && !quotedField && c == QLatin1Char('"')) {
                // A quoted field: up to the quote that is not doubled.
                quotedField = true;
                ++pos;
                bool closed = false;
                while (pos < size) {
                    const qsizetype quote = text.indexOf(QLatin1Char('"'), pos);
                    if (quote < 0) {
                        pos = size;
                        break;
                    }
                    field.append(QStringView(text).mid(pos, quote - pos));
                    // Two quotes in a row stand for one and the field goes on. For """" the middle
                    // pair adds a single quote and the fourth character closes the field.
                    if (quote + 1 < size && text.at(quote + 1) == QLatin1Char('"')) {
                        field.append(QLatin1Char('"'));
                        pos = quote + 2;
                        continue;
                    }
                    pos = quote + 1;
                    closed = true;
                    break;
                }
                if (!closed) {
                    row.error = QStringLiteral("a quote is not closed");
                } else if (pos < size && text.at(pos) != separator && !IsLineEnd(text.at(pos))) {
                    row.error = QStringLiteral("text follows a closing quote");
                }
                continue;
            }
            if (c == separator) {
                row.fields.append(field);
                field.clear();
                quotedField = false;
                ++pos;
                continue;
            }
            if (IsLineEnd(c)) {
                row.fields.append(field);
                pos = SkipLineEnd(text, pos);
                rowDone = true;
                break;
            }
            if (c == QLatin1Char('"') || quotedField) {
                row.error = QStringLiteral("a quote stands inside a field");
                continue;
            }
            // An unquoted field runs to the next separator or line end.
            qsizetype end = pos;
            // Stopping at a quote as well hands it to the next turn of the loop, where the field
            // is no longer empty and the quote makes the row an error, as in ab"c.
            while (end < size) {
                const QChar e = text.at(end);
                if (e == separator || IsLineEnd(e) || e == QLatin1Char('"')) {
                    break;
                }
                ++end;
            }
            field = QStringView(text).mid(pos, end - pos).toString();
            pos = end;
        }
        if (!row.error.isEmpty()) {
            // The row ends where its first line ends; reading goes on after it.
            row.fields.clear();
            // An unclosed quote may have run to the end of the text, so the position goes back to
            // the row's start and only one line is given up. Later lines are then read as rows of
            // their own.
            pos = rowStart;
            while (pos < size && !IsLineEnd(text.at(pos))) {
                ++pos;
            }
            pos = SkipLineEnd(text, pos);
        }
        // This must follow the reset above, so that only the lines really passed are counted. A
        // good row with one CR LF inside quotes and one at its end moves the number on by two.
        line += LineEndsBetween(text, rowStart, pos);
        rows.append(row);
    }
    return rows;
}

QString Field(const QString& text, bool quote) {
    const bool needed = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                        text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    if (!needed && !quote) {
        return text;
    }
    QString quoted = text;
    // Doubling comes before the outer quotes are added, otherwise those would be doubled too: a"b
    // becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

namespace {

// A guard was put before this cell: a ' followed by a formula start or by a
// second '.
bool IsGuarded(QStringView cell) {
    // Counting a second ' as guarded lets a cell that itself begins like a guard survive: '=1 is
    // written as ''=1 and read back as '=1.
    return cell.size() >= 2 && cell.at(0) == QLatin1Char('\'') &&
           (cell.at(1) == QLatin1Char('\'') || LooksLikeFormula(cell.mid(1)));
}

} // namespace

bool LooksLikeFormula(QStringView cell) {
    if (cell.isEmpty()) {
        return false;
    }
    const QChar c = cell.at(0);
    return c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') ||
           c == QLatin1Char('@') || c == QLatin1Char('\t') || c == QLatin1Char('\r');
}

QString GuardCell(const QString& cell) {
    // Whatever is returned unchanged here is not guarded, so UnguardCell leaves it alone too. A
    // negative number such as -5 counts as a formula start and becomes '-5.
    if (LooksLikeFormula(cell) || IsGuarded(cell)) {
        return QLatin1Char('\'') + cell;
    }
    return cell;
}

QString UnguardCell(const QString& cell) {
    return IsGuarded(cell) ? cell.mid(1) : cell;
}

QByteArray FileBytes(const QString& text) {
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QString Line(const QStringList& fields, const QVector<bool>& quoted) {
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            line.append(QLatin1Char(','));
        }
        // The list of flags may be shorter than the fields; a field beyond its end is quoted only
        // if its text needs it.
        line.append(Field(fields.at(i), i < quoted.size() && quoted.at(i)));
    }
    line.append(QStringLiteral("\r\n"));
    return line;
}

} // namespace csv
