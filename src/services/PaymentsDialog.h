// SPDX-License-Identifier: GPL-3.0-or-later
// A vendor's payments: the deposit, the instalments and the balance, each with
// its amount, its due day and its paid mark with the day it was paid, and
// below them the sum paid, what is still to pay and the balance left against
// the vendor's quote. OK stores the list as the vendor's in one transaction;
// Cancel drops the changes.
#pragma once

#include "store/Payments.h"

#include <QDialog>
#include <cstdint>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

class PaymentsDialog : public QDialog {
    Q_OBJECT

  public:
    enum Column { LabelColumn, AmountColumn, DueColumn, PaidColumn, PaidDateColumn, ColumnCount };

    // Loads the vendor's stored payments; loaded() is false when that failed
    // (the failure has shown its box) and the dialog must not be shown.
    PaymentsDialog(std::int16_t vendorId, const QString& vendorName, double quote,
                   QWidget* parent = nullptr);

    bool loaded() const { return m_loaded; }
    QTableWidget* table() const { return m_table; }
    // "Paid: 1250.00   Still to pay: 500.00   Left of the quote: 750.00"
    QString totalsText() const;

    // The rows as typed; false (with the first bad cell's row and column)
    // when an amount or a date cannot be read.
    bool screenRows(std::vector<PaymentRow>& rows, int& badRow, int& badColumn) const;

    void addPayment();
    void removePayment();
    void accept() override;

  private:
    void appendRow(const PaymentRow& row);
    void updateTotals();

    std::int16_t m_vendorId;
    double m_quote;
    bool m_loaded = false;
    QTableWidget* m_table = nullptr;
    QLabel* m_totals = nullptr;
    QPushButton* m_remove = nullptr;
};

// The text of an amount in the payments' views: two decimals, as the quote
// is shown ("1250.00").
QString PaymentAmountText(double amount);
// A day as the planner types it, M/D/YY; empty for an invalid day.
QString PaymentDayText(const QDate& day);
