// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/TypedAmount.h"

#include <cstdint>

// Reads a typed amount of money into a double and words the message for a text that is refused.
// ReadTypedAmount sorts the characters into whole and fraction digits, then does its arithmetic in
// integer cents and divides only at the end. It sets value only when it answers Ok, and an empty
// text counts as zero. TypedAmountProblem turns the other answers into a message.
TypedAmount ReadTypedAmount(const QString& text, double& value) {
    const QString t = text.trimmed();
    qsizetype pos = 0;
    bool negative = false;
    if (pos < t.size() && (t.at(pos) == QLatin1Char('-') || t.at(pos) == QLatin1Char('+'))) {
        negative = t.at(pos) == QLatin1Char('-');
        ++pos;
    }
    QString whole;
    QString fraction;
    bool point = false;
    for (; pos < t.size(); ++pos) {
        const QChar c = t.at(pos);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            (point ? fraction : whole).append(c);
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else {
            return TypedAmount::NotAnAmount;
        }
    }
    if (t.isEmpty()) {
        value = 0;
        return TypedAmount::Ok;
    }
    if (whole.isEmpty() && fraction.isEmpty()) {
        return TypedAmount::NotAnAmount;
    }
    // Leading zeros go before the length test so that they do not use up the digits allowed; one
    // zero stays for a text like "000".
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0'))) {
        whole.remove(0, 1);
    }
    if (whole.size() > AmountDigits - 2) {
        return TypedAmount::TooManyDigits;
    }
    std::int64_t cents = 0;
    for (const QChar c : whole) {
        cents = cents * 10 + (c.unicode() - u'0');
    }
    // A missing fraction digit counts as 0, so "12.5" becomes 1250 cents.
    for (int k = 0; k < 2; ++k) {
        cents = cents * 10 + (k < fraction.size() ? fraction.at(k).unicode() - u'0' : 0);
    }
    // The third fraction digit alone decides the rounding: "1.005" gives 101 cents, where the
    // nearest double lies just below and would round down. The sign is applied later, so halves go
    // away from zero.
    if (fraction.size() > 2 && fraction.at(2) >= QLatin1Char('5')) {
        ++cents;
    }
    std::int64_t limit = 1;
    for (int k = 0; k < AmountDigits; ++k) {
        limit *= 10;
    }
    // Rounding up can carry into one digit more than the earlier length test let through, so the
    // size is tested again.
    if (cents >= limit) {
        return TypedAmount::TooManyDigits;
    }
    value = cents == 0 ? 0.0 : static_cast<double>(negative ? -cents : cents) / 100.0;
    return TypedAmount::Ok;
}

double ShownAmount(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0.0;
}

QString TypedAmountProblem(TypedAmount reading, const QString& typed) {
    switch (reading) {
    case TypedAmount::Ok:
        break;
    case TypedAmount::NotAnAmount:
        return QStringLiteral("\"%1\" is not an amount.\r\n"
                              "Type it with digits and at most one decimal point, as 1250.50.")
            .arg(typed);
    case TypedAmount::TooManyDigits:
        return QStringLiteral("\"%1\" has more digits than an amount keeps to the cent "
                              "(at most %2, the cents included).")
            .arg(typed)
            .arg(AmountDigits);
    }
    return {};
}
