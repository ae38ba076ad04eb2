// SPDX-License-Identifier: GPL-3.0-or-later
#include "budget/BudgetCsv.h"

#include "budget/BudgetSheet.h"
#include "text/Csv.h"
#include "toolkit/CsvFile.h"

using budget::Kind;

namespace budgetcsv {

QStringList Headers() {
    return {QStringLiteral("Category"), QStringLiteral("Item"), QStringLiteral("Budgeted"),
            QStringLiteral("Actual")};
}

} // namespace budgetcsv

QString BudgetWorksheetCsv(const BudgetSheet& sheet) {
    QString out = csv::Line(budgetcsv::Headers());
    // The names are guarded against being run as formulas; the amounts are
    // numbers the worksheet wrote and stay numbers (a minus sign included).
    const auto line = [&out](const QString& category, const QString& item, const BudgetRow& row) {
        out += csv::Line(
            {csv::GuardCell(category), csv::GuardCell(item), row.budgetedText, row.actualText});
    };
    // Holds the label of the last category row, which writes no line itself: the category Flowers
    // with the item Roses gives a line for Flowers and Roses, then one for Flowers and Sub-total.
    // Sheet rows count from 1.
    QString category;
    for (int r = 1; r <= sheet.rowCount(); ++r) {
        const BudgetRow& row = sheet.rowAt(r);
        switch (row.kind) {
        case Kind::Category:
            category = row.label;
            break;
        case Kind::Item:
            line(category, row.label, row);
            break;
        case Kind::SubTotal:
            line(category, QStringLiteral("Sub-total"), row);
            break;
        case Kind::GrandTotal:
            line(QString(), QStringLiteral("Grand-total"), row);
            // An item row after the grand total would otherwise be written under the last
            // category's name.
            category.clear();
            break;
        default:
            break;
        }
    }
    return out;
}

void ExportBudgetWorksheetCommand(QWidget* parent, const BudgetSheet& sheet) {
    // The function holds the sheet by reference and builds the text only when ExportCsvFile calls
    // it, so the sheet must still exist then.
    ExportCsvFile(parent, QStringLiteral("Export budget worksheet"), QStringLiteral("Budget.csv"),
                  [&sheet] { return std::optional(csv::FileBytes(BudgetWorksheetCsv(sheet))); });
}
