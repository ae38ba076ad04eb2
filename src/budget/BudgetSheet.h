// SPDX-License-Identifier: GPL-3.0-or-later
// The budget worksheet in memory: the rows of the Budget table (category
// headings, items with their budgeted and actual amounts, rules, sub-totals
// and the grand total), the texts the worksheet shows for them, and the
// totals recomputed when a category's amounts change.
//
// The Budget table has no key: its records are the worksheet's rows in
// order, addressed by record number. Only the two amounts of item rows are
// ever written; rows are never added, removed or relabelled.
//
// A worksheet has this shape: each category is its heading row, one to ten
// item rows, one underline row and its sub-total row; blank rows and the
// double line lie between categories; one grand-total row follows the last
// category; at most 200 rows. A table that breaks the shape (damaged or
// edited by hand) is still loaded: its first 200 rows are shown, the
// categories that do not keep the shape cannot be edited, and the user is
// told that the worksheet could not be read whole.
#pragma once

#include "store/Engine.h"
#include "store/Records.h"
#include "store/Schema.h"
#include "toolkit/Busy.h"

#include <QList>
#include <QString>
#include <array>
#include <cstdint>

namespace budget {

// The row kinds: the first character of field 1, "1" to "7". Any other
// character makes an empty row.
enum class Kind {
    None = 0,
    Blank = 1,
    Category = 2,
    Item = 3,
    Underline = 4,
    SubTotal = 5,
    DoubleLine = 6,
    GrandTotal = 7,
};
Kind KindOf(const QString& kindText);

inline constexpr int MaxRows = 200;
inline constexpr int MaxItems = 10;

// The box shown when the worksheet's shape is broken (see isReadWhole), with a
// line naming the rows that could not be read (when there are any).
QString NotReadWholeText(bool tooManyRows, bool noGrandTotal, const QList<int>& unreadRows = {});

} // namespace budget

struct BudgetRow {
    budget::Kind kind = budget::Kind::None;
    QString label; // category and item rows
    double budgeted = 0;
    double actual = 0;
    // Item rows: the amounts as the table holds them since the load or the
    // last save (as shown); a save writes only an amount that differs.
    double storedBudgeted = 0;
    double storedActual = 0;
    // Item and underline rows: the sub-total row of their category; 0
    // elsewhere.
    int subTotalRow = 0;
    // Category rows that keep the worksheet's shape: their last item row (0
    // for a category that cannot be edited).
    int lastItem = 0;
    // What the row shows in its two amount columns (item, sub-total and
    // grand-total rows).
    QString budgetedText;
    QString actualText;
};

class BudgetSheet {
  public:
    BudgetSheet();
    ~BudgetSheet();
    BudgetSheet(const BudgetSheet&) = delete;
    BudgetSheet& operator=(const BudgetSheet&) = delete;

    // Opens the Budget table and builds the rows from it. False (after the
    // error has been shown) when the table is missing or cannot be opened;
    // the sheet then holds no table.
    bool load();

    // The first and last item rows of category row c; false when row c is
    // no category, or one that does not keep the worksheet's shape.
    bool categoryItems(int c, int& first, int& last) const;

    // After the entry dialog of category row c has closed: the item texts,
    // the category's sub-total texts and the grand totals (adjusted by the
    // change of the category's sub-totals as shown) are shown anew, and the
    // sheet is modified. Does nothing for a row that categoryItems refuses.
    void RecomputeCategory(int c);

    // Writes the amounts of every item row in one transaction. False when
    // an engine call failed (the table is then as it was, modified stays).
    bool save();

    // Closes the record buffer and the table (also done on destruction).
    void close();

    bool isOpen() const { return m_budget.isOpen(); }
    engine::TableHandle table() const { return m_budget.table(); }
    engine::RecordHandle record() const { return m_budget.record(); }

    // Records in the table, and the rows of the sheet (at most MaxRows).
    std::int32_t recordCount() const { return m_rowCount; }
    int rowCount() const { return m_rows; }
    // Row r, 1 to rowCount().
    const BudgetRow& rowAt(int r) const { return m_row.at(static_cast<std::size_t>(r - 1)); }
    BudgetRow& rowAt(int r) { return m_row.at(static_cast<std::size_t>(r - 1)); }
    int grandTotalRow() const { return m_grandTotalRow; }

    // The two totals of the worksheet's title strip.
    const QString& totalBudgetedText() const { return m_totalBudgeted; }
    const QString& totalActualText() const { return m_totalActual; }

    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }
    // Set while the sheet loads, saves or prints.
    bool isBusy() const { return m_busy; }
    void setBusy(bool busy) { m_busy = busy; }

    // False when the table broke the worksheet's shape or a row could not be
    // read (the user has been told by load).
    bool isReadWhole() const { return m_readWhole; }
    // The rows that could not be read (they stay empty; the others load).
    const QList<int>& unreadRows() const { return m_unread; }

    // Marks the sheet busy and shows the wait cursor for one scope.
    class BusyScope;

  private:
    void readRows();
    // Marks the categories that keep the shape and says whether the whole
    // sheet does.
    bool checkShape();

    TableRecord m_budget;
    std::int32_t m_rowCount = 0;
    int m_rows = 0;
    std::array<BudgetRow, budget::MaxRows> m_row;
    int m_grandTotalRow = 0;
    QString m_totalBudgeted;
    QString m_totalActual;
    bool m_modified = false;
    bool m_busy = false;
    bool m_readWhole = true;
    QList<int> m_unread;
};

class BudgetSheet::BusyScope {
  public:
    explicit BusyScope(BudgetSheet& sheet);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    BudgetSheet& m_sheet;
    Busy m_cursor;
};
