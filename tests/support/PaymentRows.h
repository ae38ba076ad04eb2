// SPDX-License-Identifier: GPL-3.0-or-later
// Vendor payments as the tests write them: one row in a line.
#pragma once

#include "store/Payments.h"

#include <QDate>
#include <QString>

#include <cstdint>

// A payment of no vendor yet (SaveVendorPayments gives it its vendor).
inline PaymentRow Payment(const QString& label, double amount, QDate due, bool paid = false,
                          QDate paidOn = QDate()) {
    PaymentRow row;
    row.label = label;
    row.amount = amount;
    row.due = due;
    row.paid = paid;
    row.paidOn = paidOn;
    return row;
}

// The same payment of `vendor`, as LoadPayments reads it back.
inline PaymentRow ForVendor(std::int16_t vendor, PaymentRow row) {
    row.vendorId = vendor;
    return row;
}
