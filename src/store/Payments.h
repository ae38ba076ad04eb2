// SPDX-License-Identifier: GPL-3.0-or-later
// What the couple owes each vendor, kept in the Payments table: a deposit,
// instalments and a balance, each with its amount, its due day and whether
// (and when) it was paid. The table is made on first use; a vendor's
// payments go with the vendor.
#pragma once

#include "store/Schema.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <cstdint>
#include <vector>

struct PaymentRow {
    std::int16_t vendorId = 0;
    std::int16_t number = 0; // 1, 2, ... within the vendor, in the order shown
    QString label;           // "Deposit", "Balance", ... (at most payment::LabelWidth)
    double amount = 0.0;
    QDate due; // invalid: no due day
    bool paid = false;
    QDate paidOn; // invalid while unpaid (or when the day was not given)

    bool operator==(const PaymentRow&) const = default;
};

// Every stored payment in key order (vendor, then number). No Payments table
// reads as no payments. False when an engine call failed.
bool LoadPayments(std::vector<PaymentRow>& payments);
// The payments of one vendor, in number order.
bool LoadVendorPayments(std::int16_t vendorId, std::vector<PaymentRow>& payments);

// Stores these payments as the vendor's, in place of its stored ones, in one
// transaction, making the table when it does not exist. They are numbered
// 1, 2, ... in the order given (vendorId and number of the rows are not
// read). False when an engine call failed: the stored payments then stay as
// they were.
bool SaveVendorPayments(std::int16_t vendorId, const std::vector<PaymentRow>& payments);

// Deletes every payment of the vendor. True also when there is no Payments
// table. Runs inside the caller's transaction when there is one, so that a
// vendor and its payments go together.
bool DeleteVendorPayments(std::int16_t vendorId);

// Sums over a vendor's payments against its quote.
struct PaymentTotals {
    double paid = 0.0;    // the payments marked paid
    double unpaid = 0.0;  // the payments not yet paid
    double balance = 0.0; // the quote less what is paid (negative: paid beyond it)
};
PaymentTotals TotalPayments(const std::vector<PaymentRow>& payments, double quote);

// The name of every vendor by its ID (the payments name their vendor by
// ID). No Vendor table reads as no vendors. False when an engine call failed.
bool ReadVendorNames(QHash<std::int16_t, QString>& names);

// An unpaid payment whose due day is before `today`.
bool PaymentOverdue(const PaymentRow& payment, const QDate& today);
