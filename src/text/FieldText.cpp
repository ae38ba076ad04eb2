// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/FieldText.h"

#include "store/Errors.h"
#include "store/TestHooks.h"

#include <QStringView>
#include <cmath>

namespace {

const char* const kMonthNames[12] = {"January",   "February", "March",    "April",
                                     "May",       "June",     "July",     "August",
                                     "September", "October",  "November", "December"};
const char* const kWeekdayNames[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                      "Friday", "Saturday", "Sunday"};

QDate g_testToday;

// Only the ASCII digits count: a typed Arabic-Indic or full-width digit is
// not part of a number here.
bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
int DigitValue(QChar c) {
    return c.unicode() - '0';
}

bool IsDateSeparator(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.');
}

// Skips leading white space; returns the position of the first other character.
qsizetype SkipLeadingSpaces(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) {
        ++i;
    }
    return i;
}

// A whole text that is a decimal integer: leading spaces, an optional sign,
// one or more digits and nothing after. Out of the 16-bit range, or not such
// an integer, gives 0.
std::int16_t ReadShort(QStringView text) {
    qsizetype i = SkipLeadingSpaces(text);
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    const qsizetype firstDigit = i;
    long long value = 0;
    while (i < text.size() && IsDigit(text[i])) {
        value = value * 10 + DigitValue(text[i]);
        if (value > 32768) {
            return 0;
        }
        ++i;
    }
    if (i == firstDigit || i != text.size()) {
        return 0;
    }
    if (negative) {
        value = -value;
    }
    if (value < -32768 || value > 32767) {
        return 0;
    }
    return static_cast<std::int16_t>(value);
}

// A whole text that is a decimal number: leading spaces, an optional sign,
// digits with an optional decimal point and fraction, an optional exponent,
// and nothing after (not even a space). Anything else gives 0, and so does a
// value too large for a double.
double ReadDouble(QStringView text) {
    const qsizetype start = SkipLeadingSpaces(text);
    qsizetype i = start;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        ++i;
    }
    qsizetype mantissaDigits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
        ++mantissaDigits;
    }
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0) {
        return 0;
    }
    if (i < text.size() && (text[i] == QLatin1Char('E') || text[i] == QLatin1Char('e'))) {
        ++i;
        if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
            ++i;
        }
        qsizetype exponentDigits = 0;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0) {
            return 0;
        }
    }
    if (i != text.size()) {
        return 0;
    }
    // The syntax is checked above; the conversion itself is locale-free.
    bool ok = false;
    const double value = text.mid(start).toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return 0;
    }
    return value;
}

// A year as typed: two digits stand for a year near today, four are taken as
// they are; any other count of digits is not a year. Dates are shown with two
// digits, so a four-digit year outside the two-digit window is refused: shown
// and saved again it would come back as another century.
bool TypedYear(int value, qsizetype digitCount, int& year) {
    if (digitCount == 2) {
        year = ExpandTwoDigitYear(value);
        return true;
    }
    if (digitCount == 4) {
        const int current = Today().year();
        if (value < current - 80 || value > current + 19) {
            return false;
        }
        year = value;
        return true;
    }
    return false;
}

QString DateText(int month, int day, int year) {
    const int yy = ((year % 100) + 100) % 100;
    return QStringLiteral("%1/%2/%3").arg(month).arg(day).arg(yy, 2, 10, QLatin1Char('0'));
}

} // namespace

QString FieldText(engine::TableHandle table, engine::RecordHandle record,
                  engine::FieldNumber field) {
    bool blank = false;
    QString type;
    if (EngineFailed(engine::IsBlank(record, field, blank)) ||
        EngineFailed(engine::FieldType(table, field, type)) || type.isEmpty()) {
        return {};
    }
    const QChar kind = type.at(0);
    const bool blankShowsZero =
        kind == QLatin1Char('$') || kind == QLatin1Char('N') || kind == QLatin1Char('S');
    if (blank && !blankShowsZero) {
        return {};
    }
    switch (kind.unicode()) {
    case 'A': {
        QString text;
        if (EngineFailed(engine::GetText(record, field, 256, text))) {
            return {};
        }
        return text;
    }
    case 'S': {
        if (blank) {
            return QStringLiteral("0");
        }
        std::int16_t value = 0;
        if (EngineFailed(engine::GetShort(record, field, value))) {
            return {};
        }
        return QString::number(value);
    }
    case '$': {
        if (blank) {
            return QStringLiteral("0.00");
        }
        double value = 0;
        if (EngineFailed(engine::GetDouble(record, field, value))) {
            return {};
        }
        return NumberText(value, 2);
    }
    case 'N': {
        if (blank) {
            return QStringLiteral("0");
        }
        double value = 0;
        if (EngineFailed(engine::GetDouble(record, field, value))) {
            return {};
        }
        return QString::number(value, 'e', 6);
    }
    case 'D': {
        engine::Date date = 0;
        int month = 0;
        int day = 0;
        int year = 0;
        if (EngineFailed(engine::GetDate(record, field, date)) ||
            EngineFailed(engine::DecodeDate(date, month, day, year))) {
            return {};
        }
        return DateText(month, day, year);
    }
    default:
        return {};
    }
}

bool PutFieldText(engine::TableHandle table, engine::RecordHandle record, engine::FieldNumber field,
                  const QString& text) {
    QString type;
    if (EngineFailed(engine::FieldType(table, field, type))) {
        return true;
    }
    const QChar kind = type.isEmpty() ? QChar() : type.at(0);
    switch (kind.unicode()) {
    case 'A':
        return EngineFailed(engine::PutText(record, field, text));
    case 'S':
        return EngineFailed(engine::PutShort(record, field, ReadShort(text)));
    case '$':
    case 'N':
        return EngineFailed(engine::PutDouble(record, field, ReadDouble(text)));
    case 'D': {
        int month = 0;
        int day = 0;
        int year = 0;
        engine::Date date = 0;
        // A text that is no date, or no day of the calendar, is stored as a
        // blank date without a word; the encoding's refusal answers the
        // question "is this a date?" and is no engine failure.
        if (!ParseTypedDate(text, month, day, year) ||
            engine::EncodeDate(month, day, year, date) != engine::Ok) {
            return EngineFailed(engine::PutBlank(record, field));
        }
        return EngineFailed(engine::PutDate(record, field, date));
    }
    default:
        return true;
    }
}

double ParseNumber(const QString& text) {
    const qsizetype n = text.size();
    qsizetype d = text.indexOf(QLatin1Char('.'));
    if (d < 0) {
        d = n;
    }
    double value = 0;
    qsizetype i = 0;
    while (i < d && IsDigit(text[i])) {
        value = value * 10 + DigitValue(text[i]);
        ++i;
    }
    ++i; // one character after the integer part, whatever it is
    double scale = 1;
    while (i < n && IsDigit(text[i])) {
        scale *= 10;
        value += DigitValue(text[i]) / scale;
        ++i;
    }
    return value;
}

QString NumberText(double number, int decimals) {
    QString text = QString::number(number, 'f', decimals < 0 ? 0 : decimals);
    // A small negative value that rounds to zero is shown as zero, unsigned.
    if (text.startsWith(QLatin1Char('-'))) {
        bool allZero = true;
        for (qsizetype i = 1; i < text.size(); ++i) {
            if (text[i] != QLatin1Char('0') && text[i] != QLatin1Char('.')) {
                allZero = false;
                break;
            }
        }
        if (allZero) {
            text.remove(0, 1);
        }
    }
    return text;
}

void SetTodayForTests(const QDate& date) {
    RegisterTestHookReset(&g_testToday, [] { g_testToday = QDate(); });
    g_testToday = date;
}

QDate Today() {
    return g_testToday.isValid() ? g_testToday : QDate::currentDate();
}

QString TodayText() {
    const QDate today = Today();
    return QStringLiteral("%1, %2 %3, %4")
        .arg(QLatin1String(kWeekdayNames[today.dayOfWeek() - 1]),
             QLatin1String(kMonthNames[today.month() - 1]))
        .arg(today.day())
        .arg(today.year(), 4, 10, QLatin1Char('0'));
}

int ExpandTwoDigitYear(int yy) {
    yy = ((yy % 100) + 100) % 100;
    const int earliest = Today().year() - 80;
    int year = earliest - (((earliest % 100) + 100) % 100) + yy;
    if (year < earliest) {
        year += 100;
    }
    return year;
}

bool ParseTypedDate(const QString& typed, int& month, int& day, int& year) {
    const QString text = typed.trimmed();
    const qsizetype n = text.size();
    auto at = [&](qsizetype i) { return i < n ? text[i] : QChar(); };
    auto digitsAt = [&](qsizetype from, qsizetype count) {
        for (qsizetype i = from; i < from + count; ++i) {
            if (!IsDigit(at(i))) {
                return false;
            }
        }
        return true;
    };
    auto numberAt = [&](qsizetype from, qsizetype count) {
        int value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            value = value * 10 + DigitValue(text[i]);
        }
        return value;
    };

    qsizetype p = 0;
    int m = 0;
    if (IsDateSeparator(at(1)) && digitsAt(0, 1)) {
        m = numberAt(0, 1);
        p = 1;
    } else if (IsDateSeparator(at(2)) && digitsAt(0, 2)) {
        m = numberAt(0, 2);
        p = 2;
    } else {
        return false;
    }

    int d = 0;
    if (IsDateSeparator(at(p + 2)) && digitsAt(p + 1, 1)) {
        d = numberAt(p + 1, 1);
        p += 2;
    } else if (IsDateSeparator(at(p + 3)) && digitsAt(p + 1, 2)) {
        d = numberAt(p + 1, 2);
        p += 3;
    } else {
        return false;
    }

    // The year is the run of digits after the second separator; anything
    // after it is ignored.
    qsizetype i = p + 1;
    int y = 0;
    while (i < n && IsDigit(text[i]) && i - (p + 1) < 5) {
        y = y * 10 + DigitValue(text[i]);
        ++i;
    }
    while (i < n && IsDigit(text[i])) {
        ++i;
    }
    int fullYear = 0;
    if (!TypedYear(y, i - (p + 1), fullYear)) {
        return false;
    }
    month = m;
    day = d;
    year = fullYear;
    return true;
}

bool TypedDateValid(const QString& typed) {
    // Storing trims the text first, so the check reads it trimmed too: a
    // date with spaces around it is kept, spaces alone store a blank date
    // like the empty text.
    const QString text = typed.trimmed();
    if (text.isEmpty()) {
        return true;
    }
    // Three numbers from the first character on: each the longest run of
    // digits there (none counts as 0, one too long for a 16-bit integer as
    // 0), each followed by exactly one skipped character.
    int numbers[3] = {0, 0, 0};
    qsizetype digitCounts[3] = {0, 0, 0};
    qsizetype i = 0;
    for (int k = 0; k < 3; ++k) {
        long long value = 0;
        const qsizetype start = i;
        while (i < text.size() && IsDigit(text[i])) {
            if (value <= 32767) {
                value = value * 10 + DigitValue(text[i]);
            }
            ++i;
        }
        numbers[k] = value > 32767 ? 0 : static_cast<int>(value);
        digitCounts[k] = i - start;
        ++i;
    }
    int year = 0;
    if (!TypedYear(numbers[2], digitCounts[2], year)) {
        return false;
    }
    // The check must accept only what storing the text keeps as this very
    // date, so it also reads the text the way a date field does.
    int month = 0;
    int day = 0;
    int storedYear = 0;
    if (!ParseTypedDate(text, month, day, storedYear) || month != numbers[0] || day != numbers[1] ||
        storedYear != year) {
        return false;
    }
    engine::Date date = 0;
    return engine::EncodeDate(month, day, year, date) == engine::Ok;
}

QString FormatPhoneText(const QString& text) {
    QString digits;
    for (const QChar c : text) {
        if (IsDigit(c)) {
            digits.append(c);
        }
    }
    if (digits.size() == 7) {
        return digits.left(3) + QLatin1Char('-') + digits.mid(3);
    }
    if (digits.size() == 10) {
        return QLatin1Char('(') + digits.left(3) + QStringLiteral(") ") + digits.mid(3, 3) +
               QLatin1Char('-') + digits.mid(6);
    }
    return text;
}

QString LeftWhole(const QString& text, qsizetype units) {
    if (units <= 0) {
        return QString();
    }
    if (units >= text.size()) {
        return text;
    }
    if (text.at(units - 1).isHighSurrogate() && text.at(units).isLowSurrogate()) {
        --units;
    }
    return text.left(units);
}

QString WithoutLoneSurrogates(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                out += c;
                out += text.at(++i);
            }
            continue;
        }
        if (!c.isLowSurrogate()) {
            out += c;
        }
    }
    return out;
}
