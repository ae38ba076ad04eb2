// SPDX-License-Identifier: GPL-3.0-or-later
// Amounts as the user types them into an amount field (budget items, a
// vendor's quote), read strictly: what the field cannot store as typed is
// refused rather than cut short or changed. The tolerant ParseNumber stays
// the reader of every other number.
//
//     double value = 0;
//     switch (ReadTypedAmount(QStringLiteral("12.345"), value)) {
//     case TypedAmount::Ok: // value == 12.35, rounded half up to the cent
//     ...
//     }
#pragma once

#include <QString>

enum class TypedAmount {
    Ok,
    NotAnAmount,   // anything but an optional sign, digits and one decimal point
    TooManyDigits, // more than a double keeps to the cent
};

// The most significant digits an amount keeps to the cent.
inline constexpr int AmountDigits = 15;

// Reads an optional sign ("-" counts), digits and at most one decimal point,
// with spaces around it; the empty text is 0. More than two decimals are
// rounded half up (away from zero) to the cent, so that what is shown,
// summed and stored agree. Amounts of more than AmountDigits significant
// digits (cents included) are refused. value is set only when Ok.
TypedAmount ReadTypedAmount(const QString& text, double& value);

// An amount as a field's text shows it ("1234.50", "-5.00"): what it counts
// as. A text that is no number counts 0.
double ShownAmount(const QString& text);

// Why a typed amount was refused, for a message box: "\"12.3.4\" is not an
// amount..." or "... has more digits than an amount keeps ...". Empty for Ok.
QString TypedAmountProblem(TypedAmount reading, const QString& typed);
