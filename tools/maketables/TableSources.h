// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and checking the text sources of the two delivered tables: the
// checklists (Checks) and the budget worksheet (Budget). The formats are
// described at the top of resources/tables/checks.txt and budget.txt.
#pragma once

#include "store/Schema.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace maketables {

// Checklists.
constexpr int ChecklistCount = 16;
constexpr int ItemTextWidth = checks::ItemTextWidth; // the item text field (title included)
constexpr int TitleShownWidth = 64;                  // a resolved title must fit this
constexpr int NameWidth = 25;                        // the longest bride's or groom's name

// Budget worksheet.
constexpr int MaxBudgetRows = 200;
constexpr int MaxCategoryItems = 10;
constexpr int CategoryLabelWidth = budget::LabelWidth; // the width of the label field
constexpr int ItemLabelWidth = 20;                     // what the category's entry dialog shows

struct Checklist {
    int number = 0;
    QString title;     // item 0
    QStringList items; // items 1..n
};

// The row kinds as the first character of the Budget table's field 1.
enum class RowKind : char {
    Blank = '1',
    Category = '2',
    Item = '3',
    Underline = '4',
    SubTotal = '5',
    DoubleLine = '6',
    GrandTotal = '7',
};

struct BudgetRow {
    RowKind kind = RowKind::Blank;
    QString label; // category and item rows only
};

struct SourceError {
    QString file;
    int line = 0; // 0: the file as a whole
    QString message;
    // "file:line: message", or "file: message" for the file as a whole.
    QString text() const;
};

// The length of a title once %B or %G at its start stands for a name of
// nameLength characters.
int ResolvedTitleLength(const QString& title, int nameLength);

// Both return false with the first fault in `error`.
bool ReadChecklists(const QString& path, QVector<Checklist>& lists, SourceError& error);
bool ReadBudget(const QString& path, QVector<BudgetRow>& rows, SourceError& error);

} // namespace maketables
