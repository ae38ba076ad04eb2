// SPDX-License-Identifier: GPL-3.0-or-later
// Every vendor payment as a spreadsheet file (CSV), written the way the
// guest list is, in the payments list's order (by due day, those without
// one last): the vendor, the payment, its amount with two decimals, its due
// day and the day it was paid as year-month-day (which spreadsheets read as
// dates), and whether it is paid.
#pragma once

#include "store/Payments.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

namespace paymentscsv {
QStringList Headers();
} // namespace paymentscsv

// The text of the file (without the byte-order mark the file starts with).
QString PaymentsCsv(std::vector<PaymentRow> payments, const QHash<std::int16_t, QString>& vendors);

// Command 1053 (Utilities): the save dialog ("Payments.csv"), then the file
// of the stored payments. A failure is shown once.
void ExportPaymentsCommand(QWidget* parent);
