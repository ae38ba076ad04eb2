// SPDX-License-Identifier: GPL-3.0-or-later
#include "budget/BudgetSheet.h"

#include "store/Errors.h"
#include "store/Notify.h"
#include "text/FieldText.h"
#include "text/TypedAmount.h"

#include <QStringList>

namespace budget {

// Reads the Budget table into a fixed array of rows, works out the totals shown with them, and
// writes changed item amounts back. load runs readRows and then checkShape, which depends on the
// kinds, the unread rows and the grand-total row that readRows leaves behind. Categories that pass
// checkShape carry the number of their last item; categoryItems and RecomputeCategory refuse the
// others. Edited amounts live in the row array beside the stored ones until save writes the
// differences and brings the two into step.
Kind KindOf(const QString& kindText) {
    if (kindText.isEmpty()) {
        return Kind::None;
    }
    const char16_t c = kindText.at(0).unicode();
    if (c < u'1' || c > u'7') {
        return Kind::None;
    }
    // The digit is the enumerator's value: "3" gives 3, which is Kind::Item. Renumbering the enum
    // would change how stored rows are read.
    return static_cast<Kind>(c - u'0');
}

// Unread rows 4 and 9 give "Rows 4, 9 could not be read", a lone row takes the singular sentence,
// and an empty list adds no such line.
QString NotReadWholeText(bool tooManyRows, bool noGrandTotal, const QList<int>& unreadRows) {
    QString text = QStringLiteral("The budget worksheet could not be read whole.");
    if (!unreadRows.isEmpty()) {
        QStringList rows;
        for (const int r : unreadRows) {
            rows << QString::number(r);
        }
        text += unreadRows.size() == 1
                    ? QStringLiteral("\r\nRow %1 could not be read; it is shown empty.")
                          .arg(rows.first())
                    : QStringLiteral("\r\nRows %1 could not be read; they are shown empty.")
                          .arg(rows.join(QStringLiteral(", ")));
    }
    if (tooManyRows) {
        text += QStringLiteral("\r\nOnly its first %1 rows are shown.").arg(MaxRows);
    }
    text += QStringLiteral("\r\nCategories that do not follow the worksheet's layout are shown but "
                           "cannot be changed.");
    if (noGrandTotal) {
        text += QStringLiteral("\r\nThe worksheet has no grand total; the totals at its top count "
                               "every item.");
    }
    return text;
}

} // namespace budget

using budget::Kind;

namespace {

QString Amount(double value) {
    return NumberText(value, 2);
}

void ShowMissing() {
    notify::Show(QStringLiteral("Budget database is missing.\r\nPlease reinstall the software"),
                 QStringLiteral("Error..."), notify::Icon::Stop, notify::Buttons::Ok);
}

} // namespace

// The busy flag is not counted: the end of an inner scope would clear it for the outer one as
// well, so scopes on one sheet must not nest.
BudgetSheet::BusyScope::BusyScope(BudgetSheet& sheet) : m_sheet(sheet) {
    m_sheet.setBusy(true);
}

BudgetSheet::BusyScope::~BusyScope() {
    m_sheet.setBusy(false);
}

BudgetSheet::BudgetSheet() = default;

BudgetSheet::~BudgetSheet() {
    close();
}

// A worksheet that breaks the shape still gives true, after its box; false means that no table is
// held.
bool BudgetSheet::load() {
    close();
    bool exists = false;
    if (EngineFailed(engine::TableExists(budget::Schema.name(), exists))) {
        return false;
    }
    if (!exists) {
        ShowMissing();
        return false;
    }
    if (!m_budget.open(budget::Schema) ||
        EngineFailed(engine::CountRecords(m_budget.table(), m_rowCount))) {
        close();
        return false;
    }
    {
        // The scope ends before the box below appears, so the user does not read it under the wait
        // cursor.
        BusyScope busy(*this);
        readRows();
        m_readWhole = checkShape();
        m_modified = false;
    }
    if (!m_readWhole) {
        notify::Show(
            budget::NotReadWholeText(m_rowCount > budget::MaxRows, m_grandTotalRow == 0, m_unread),
            QStringLiteral("Error..."), notify::Icon::Stop, notify::Buttons::Ok);
    }
    return true;
}

void BudgetSheet::readRows() {
    // Clears what an earlier load left, lastItem and subTotalRow included: the passes over the
    // rows set these but do not put them back to 0.
    m_row.fill(BudgetRow{});
    // 250 records give 200 rows, and a negative count gives none. m_rowCount keeps the 250, by
    // which checkShape and load tell that rows were left out.
    m_rows = static_cast<int>(std::min<std::int32_t>(std::max(m_rowCount, 0), budget::MaxRows));
    m_grandTotalRow = 0;
    const engine::TableHandle table = m_budget.table();
    const engine::RecordHandle record = m_budget.record();
    m_totalBudgeted = Amount(0);
    m_totalActual = Amount(0);
    double categoryBudgeted = 0;
    double categoryActual = 0;
    double grandBudgeted = 0;
    double grandActual = 0;
    int firstItem = 0;
    m_unread.clear();
    // Each row is read on its own: a row that cannot be read is reported
    // once (the first failure's box, then the row's number in load's box)
    // and stays empty, and the failure mark it leaves does not empty every
    // row after it.
    const bool failedBefore = EngineErrorFlag;
    bool shown = false;
    for (int r = 1; r <= m_rows; ++r) {
        // Cleared for each row, so that the test after the field reads speaks of this row alone.
        EngineErrorFlag = false;
        engine::Result reached = engine::GotoRecord(table, r);
        if (reached == engine::Ok) {
            reached = engine::ReadRecord(record);
        }
        BudgetRow& row = rowAt(r);
        if (reached != engine::Ok) {
            if (!shown) {
                EngineFailed(reached);
                shown = true;
            }
            m_unread << r;
            continue;
        }
        const QString kind = FieldText(table, record, budget::RowKind);
        QString label;
        QString budgetedText;
        QString actualText;
        if (budget::KindOf(kind) == Kind::Category || budget::KindOf(kind) == Kind::Item) {
            label = FieldText(table, record, budget::Label);
        }
        if (budget::KindOf(kind) == Kind::Item) {
            budgetedText = FieldText(table, record, budget::Budgeted);
            actualText = FieldText(table, record, budget::Actual);
        }
        if (EngineErrorFlag) {
            // A field could not be read (its box has been shown).
            shown = true;
            m_unread << r;
            continue;
        }
        // The kind is set once the fields have been read without a failure. A row abandoned above
        // keeps Kind::None and adds nothing to the sums.
        row.kind = budget::KindOf(kind);
        switch (row.kind) {
        case Kind::Category:
            row.label = label;
            break;
        case Kind::Item:
            // An amount counts as the two-decimal text it shows, its sign
            // included.
            row.label = label;
            row.budgetedText = budgetedText;
            row.actualText = actualText;
            row.budgeted = ShownAmount(row.budgetedText);
            row.actual = ShownAmount(row.actualText);
            // Both sides of save's comparison start from the same shown value, so an amount stored
            // with more decimals is not rewritten merely because it was loaded.
            row.storedBudgeted = row.budgeted;
            row.storedActual = row.actual;
            categoryBudgeted += row.budgeted;
            grandBudgeted += row.budgeted;
            categoryActual += row.actual;
            grandActual += row.actual;
            if (firstItem == 0) {
                firstItem = r;
            }
            break;
        case Kind::SubTotal:
            row.budgetedText = Amount(categoryBudgeted);
            row.actualText = Amount(categoryActual);
            categoryBudgeted = 0;
            categoryActual = 0;
            // With items in rows 2 and 3, an underline in row 4 and the sub-total in row 5, rows 2
            // to 4 get subTotalRow 5. firstItem is 0 when no item came since the last sub-total.
            if (firstItem != 0) {
                for (int k = firstItem; k < r; ++k) {
                    rowAt(k).subTotalRow = r;
                }
            }
            firstItem = 0;
            break;
        case Kind::GrandTotal:
            if (m_grandTotalRow != 0) {
                // A second grand total would show totals that nothing keeps up
                // to date: it stays an empty row.
                row.kind = Kind::None;
                break;
            }
            row.budgetedText = Amount(grandBudgeted);
            row.actualText = Amount(grandActual);
            m_totalBudgeted = row.budgetedText;
            m_totalActual = row.actualText;
            m_grandTotalRow = r;
            break;
        default:
            break;
        }
    }
    // Puts back the mark that stood before the loop: a bad row leaves no trace in it, and an
    // earlier failure is not forgotten.
    EngineErrorFlag = failedBefore;
    if (m_grandTotalRow == 0) {
        m_totalBudgeted = Amount(grandBudgeted);
        m_totalActual = Amount(grandActual);
    }
}

bool BudgetSheet::checkShape() {
    bool whole = m_rowCount <= budget::MaxRows && m_unread.isEmpty();
    int seenGrandTotals = 0;
    int r = 1;
    while (r <= m_rows) {
        const Kind kind = rowAt(r).kind;
        if (kind == Kind::Category) {
            const int c = r;
            int last = c;
            while (last + 1 <= m_rows && rowAt(last + 1).kind == Kind::Item) {
                ++last;
            }
            // For a heading in row 1 and items in rows 2 to 4, last is 4 and items is 3; the
            // underline must be in row 5 and the sub-total in row 6, and the walk goes on at row
            // 7. s is compared with m_rows before either row is looked at, which keeps rowAt
            // within the rows read.
            const int items = last - c;
            const int s = last + 2;
            const bool fits = items >= 1 && items <= budget::MaxItems && s <= m_rows &&
                              rowAt(last + 1).kind == Kind::Underline &&
                              rowAt(s).kind == Kind::SubTotal && seenGrandTotals == 0;
            if (fits) {
                rowAt(c).lastItem = last;
                r = s + 1;
            } else {
                whole = false;
                // lastItem stays 0, which bars the category from editing. The walk resumes right
                // after the items because the next row may already be another category's heading.
                r = last + 1;
            }
            continue;
        }
        switch (kind) {
        case Kind::Blank:
        case Kind::DoubleLine:
            break;
        case Kind::GrandTotal:
            ++seenGrandTotals;
            break;
        default:
            // Items, rules and sub-totals outside a category, rows that could
            // not be read and second grand totals.
            whole = false;
            break;
        }
        ++r;
    }
    return whole && m_grandTotalRow != 0;
}

// first and last are left untouched when the answer is false.
bool BudgetSheet::categoryItems(int c, int& first, int& last) const {
    if (c < 1 || c > m_rows || rowAt(c).kind != Kind::Category || rowAt(c).lastItem == 0) {
        return false;
    }
    first = c + 1;
    last = rowAt(c).lastItem;
    return true;
}

void BudgetSheet::RecomputeCategory(int c) {
    int first = 0;
    int last = 0;
    if (!categoryItems(c, first, last)) {
        return;
    }
    // checkShape sets lastItem only when the sub-total stands at last + 2, so this row needs no
    // test of its own.
    BudgetRow& subTotal = rowAt(last + 2);
    double newBudgeted = 0;
    double newActual = 0;
    for (int j = first; j <= last; ++j) {
        BudgetRow& item = rowAt(j);
        item.budgetedText = Amount(item.budgeted);
        item.actualText = Amount(item.actual);
        newBudgeted += item.budgeted;
        newActual += item.actual;
    }
    // The old sub-totals must be read before their texts are replaced below.
    const double oldBudgeted = ShownAmount(subTotal.budgetedText);
    const double oldActual = ShownAmount(subTotal.actualText);
    subTotal.budgetedText = Amount(newBudgeted);
    subTotal.actualText = Amount(newActual);

    // The grand totals move by the change of this category, through the
    // texts shown.
    const QString& shownBudgeted =
        m_grandTotalRow ? rowAt(m_grandTotalRow).budgetedText : m_totalBudgeted;
    const QString& shownActual =
        m_grandTotalRow ? rowAt(m_grandTotalRow).actualText : m_totalActual;
    // A sub-total going from 100.00 to 130.00 under a grand total of 500.00 gives 130 + 500 - 100
    // = 530.00. The right side is complete before the assignment, so shownBudgeted may refer to
    // m_totalBudgeted itself.
    m_totalBudgeted = Amount(newBudgeted + ShownAmount(shownBudgeted) - oldBudgeted);
    m_totalActual = Amount(newActual + ShownAmount(shownActual) - oldActual);
    if (m_grandTotalRow) {
        rowAt(m_grandTotalRow).budgetedText = m_totalBudgeted;
        rowAt(m_grandTotalRow).actualText = m_totalActual;
    }
    // Set even when no amount differs; save then finds no changed item and writes no record.
    m_modified = true;
}

bool BudgetSheet::save() {
    if (!isOpen()) {
        return false;
    }
    BusyScope busy(*this);
    const engine::TableHandle table = m_budget.table();
    const engine::RecordHandle record = m_budget.record();
    const bool saved = RunInTransaction([&] {
        // Every row is passed in order, so that each move is one step from
        // the row before; only item rows are read and written.
        for (int r = 1; r <= m_rows; ++r) {
            const BudgetRow& row = rowAt(r);
            if (EngineFailed(engine::GotoRecord(table, r))) {
                return false;
            }
            // An amount the user did not change is left as the table holds it.
            const bool budgetedChanged = row.budgeted != row.storedBudgeted;
            const bool actualChanged = row.actual != row.storedActual;
            if (row.kind != Kind::Item || (!budgetedChanged && !actualChanged)) {
                continue;
            }
            // The record is read before the amounts are put, so that the update carries the row's
            // other fields as stored.
            if (EngineFailed(engine::ReadRecord(record)) ||
                (budgetedChanged &&
                 EngineFailed(engine::PutDouble(record, budget::Budgeted, row.budgeted))) ||
                (actualChanged &&
                 EngineFailed(engine::PutDouble(record, budget::Actual, row.actual))) ||
                EngineFailed(engine::UpdateRecord(record))) {
                return false;
            }
        }
        return true;
    });
    // The stored amounts follow once the save has gone through. After a failed one the differences
    // remain, so the next save tries the same rows again.
    if (saved) {
        m_modified = false;
        for (int r = 1; r <= m_rows; ++r) {
            rowAt(r).storedBudgeted = rowAt(r).budgeted;
            rowAt(r).storedActual = rowAt(r).actual;
        }
    }
    return saved;
}

void BudgetSheet::close() {
    m_budget.close();
}
