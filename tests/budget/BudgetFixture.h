// SPDX-License-Identifier: GPL-3.0-or-later
// Budget tables for the budget tests: a worksheet written row by row into
// the current directory's Budget table, and its amounts read back.
#pragma once

#include "budget/BudgetSheet.h"
#include "store/Engine.h"
#include "text/FieldText.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct SheetRow {
    SheetRow(const QString& kind, const QString& label = QString(),
             std::optional<double> budgeted = std::nullopt,
             std::optional<double> actual = std::nullopt)
        : kind(kind), label(label), budgeted(budgeted), actual(actual) {}

    QString kind;                   // "1" to "7", or anything else
    QString label;                  // category and item rows
    std::optional<double> budgeted; // nullopt: blank
    std::optional<double> actual;
};

using SheetRows = std::vector<SheetRow>;

// Two small categories and the grand total:
//   1 Ceremony  2 Site fee 100 / 20  3 Officiant 50 / blank  4 __  5 Sub-total
//   6 blank     7 Reception  8 Hall 1000 / 900.5  9 __  10 Sub-total
//   11 ===      12 Grand total
inline SheetRows SmallSheet() {
    return {{"2", "Ceremony"},
            {"3", "Site fee", 100, 20},
            {"3", "Officiant", 50},
            {"4"},
            {"5"},
            {"1"},
            {"2", "Reception"},
            {"3", "Hall", 1000, 900.5},
            {"4"},
            {"5"},
            {"6"},
            {"7"}};
}

// A worksheet of exactly `rows` rows (at least 8): categories of ten items
// each as long as they fit, blank rows to fill, and the double line and
// the grand total at the end. Item n is budgeted n and spends n / 2.
inline SheetRows FullSheet(int rows) {
    SheetRows sheet;
    int item = 0;
    int category = 0;
    while (static_cast<int>(sheet.size()) + 13 + 2 <= rows) {
        sheet.push_back({"2", QStringLiteral("Category %1").arg(++category)});
        for (int k = 0; k < 10; ++k) {
            ++item;
            sheet.push_back({"3", QStringLiteral("Item %1").arg(item), double(item), item / 2.0});
        }
        sheet.push_back({"4"});
        sheet.push_back({"5"});
        sheet.push_back({"1"});
    }
    while (static_cast<int>(sheet.size()) + 2 < rows) {
        sheet.push_back({"1"});
    }
    sheet.push_back({"6"});
    sheet.push_back({"7"});
    return sheet;
}

// Creates the Budget table with these rows (an engine session must be open).
inline bool WriteBudgetTable(const SheetRows& rows) {
    using namespace engine;
    if (CreateTable(budget::Schema.name(), budget::Schema.fieldNames(),
                    budget::Schema.typeCodes()) != Ok) {
        return false;
    }
    TableHandle table = 0;
    RecordHandle record = 0;
    bool ok = OpenTable(budget::Schema.name(), table) == Ok && OpenRecord(table, record) == Ok;
    for (const SheetRow& row : rows) {
        if (!ok) {
            break;
        }
        ok = ClearRecord(record) == Ok && PutText(record, budget::RowKind, row.kind) == Ok &&
             PutText(record, budget::Label, row.label) == Ok &&
             (!row.budgeted || PutDouble(record, budget::Budgeted, *row.budgeted) == Ok) &&
             (!row.actual || PutDouble(record, budget::Actual, *row.actual) == Ok) &&
             AppendRecord(record) == Ok;
    }
    if (record) {
        ok = CloseRecord(record) == Ok && ok;
    }
    if (table) {
        ok = CloseTable(table) == Ok && ok;
    }
    return ok;
}

// The two stored amounts of every row as "budgeted/actual", as the engine
// holds them ("-" for a blank field).
inline QStringList StoredAmounts() {
    using namespace engine;
    QStringList amounts;
    TableHandle table = 0;
    RecordHandle record = 0;
    std::int32_t count = 0;
    if (OpenTable(budget::Schema.name(), table) != Ok || OpenRecord(table, record) != Ok ||
        CountRecords(table, count) != Ok) {
        amounts << QStringLiteral("cannot read the table");
    }
    for (std::int32_t r = 1; r <= count; ++r) {
        if (GotoRecord(table, r) != Ok || ReadRecord(record) != Ok) {
            amounts << QStringLiteral("cannot read row %1").arg(r);
            continue;
        }
        QStringList pair;
        for (FieldNumber field : {FieldNumber(budget::Budgeted), FieldNumber(budget::Actual)}) {
            bool blank = false;
            double value = 0;
            if (IsBlank(record, field, blank) != Ok ||
                (!blank && GetDouble(record, field, value) != Ok)) {
                pair << QStringLiteral("?");
            } else {
                pair << (blank ? QStringLiteral("-") : QString::number(value, 'g', 12));
            }
        }
        amounts << pair.join(QLatin1Char('/'));
    }
    if (record) {
        CloseRecord(record);
    }
    if (table) {
        CloseTable(table);
    }
    return amounts;
}
