// SPDX-License-Identifier: GPL-3.0-or-later
// The budget worksheet as a spreadsheet file (CSV), written the way the
// guest list is: one row per item with its category, then each category's
// sub-total and the grand total, the amounts as the worksheet shows them
// (changes not yet saved included), with two decimals.
#pragma once

#include <QString>
#include <QStringList>

class BudgetSheet;
class QWidget;

namespace budgetcsv {
// The header row.
QStringList Headers();
} // namespace budgetcsv

// The text of the file (without the byte-order mark the file starts with).
QString BudgetWorksheetCsv(const BudgetSheet& sheet);

// The worksheet's Export: the save dialog ("Budget.csv"), then the file.
// A failure is shown once.
void ExportBudgetWorksheetCommand(QWidget* parent, const BudgetSheet& sheet);
