// SPDX-License-Identifier: GPL-3.0-or-later
// The printed budget worksheet ("Budget Worksheet"): every row of the Budget
// table as stored (not as the window shows it), in fixed columns of an
// 81-character line, with sub-totals and grand totals summed while printing.
#pragma once

#include <QString>

class BudgetSheet;
class PrintDevice;
class QWidget;

namespace budgetprint {
// Characters of a printed line.
inline constexpr int LineWidth = 81;
// Where texts start, and the positions just after the two amount columns.
inline constexpr int CategoryAt = 0;
inline constexpr int LabelAt = 2;
inline constexpr int SubTotalAt = 4;
inline constexpr int GrandTotalAt = 2;
inline constexpr int BudgetedEnd = 49;
inline constexpr int ActualEnd = 64;
inline constexpr int PageNumberAt = 55;

// An 81-character line of spaces with each text written from its start
// position (a negative start counting as 0); what would pass the end of the
// line is cut off.
class Line {
  public:
    Line();
    void put(int start, const QString& text);
    // The line without its trailing spaces.
    QString text() const;

  private:
    QString m_text;
};
} // namespace budgetprint

// Prints the table of the open sheet onto the device.
void PrintBudget(BudgetSheet& sheet, PrintDevice& device);

// The worksheet's Print: the print dialog, then PrintBudget on the chosen
// printer. Cancel prints nothing.
void PrintBudgetWorksheet(QWidget* owner, BudgetSheet& sheet);
