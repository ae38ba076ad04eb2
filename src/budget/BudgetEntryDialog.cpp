// SPDX-License-Identifier: GPL-3.0-or-later
#include "budget/BudgetEntryDialog.h"

#include "budget/BudgetSheet.h"
#include "help/ShowHelp.h"
#include "store/Notify.h"
#include "text/FieldText.h"
#include "text/TypedAmount.h"
#include "toolkit/HelpContexts.h"
#include "toolkit/Shell.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <vector>

namespace {

using namespace dlg;

std::vector<Control> EntryControls() {
    std::vector<Control> controls;
    controls.push_back({NoId, Kind::Static, "Budgeted", 94, 9, 34, 8, AlignRight | NoWrap});
    controls.push_back({NoId, Kind::Static, "Actual", 152, 9, 23, 8, AlignRight | NoWrap});
    // The ids leave room for exactly ten lines: Budgeted + k runs from 111 to 120 and Actual + k
    // from 121 to 130. An eleventh line would give its budgeted field the id of the first actual
    // field, and its actual field the id of Help. The height is used up as well: the tenth pair of
    // fields starts at 7 + 130 = 137 and ends at 149, just above the buttons at 155.
    for (int k = 1; k <= budget::MaxItems; ++k) {
        const int budgeted = budgetentry::Budgeted + k;
        const int actual = budgetentry::Actual + k;
        controls.push_back(
            {budgetentry::Label + k, Kind::Static, "", 4, 9 + 13 * k, 78, 8, NoWrap});
        // Every typed character stays as typed: OK reads the amounts and
        // refuses, with a message, a text that is no amount (a currency mark,
        // a thousands separator, a second decimal point).
        controls.push_back({budgeted, Kind::Edit, "", 85, 7 + 13 * k, 43, 12,
                            k == 1 ? Styles(AlignRight) : Styles(NoStyle),
                            budgetentry::BudgetedLimit, nullptr,
                            helpctx::ForBudgetField(budgeted)});
        controls.push_back({actual, Kind::Edit, "", 132, 7 + 13 * k, 44, 12, Plain, 0, nullptr,
                            helpctx::ForBudgetField(actual)});
    }
    controls.push_back({IdOk, Kind::DefPushButton, "&OK", 29, 155, 35, 14});
    controls.push_back({IdCancel, Kind::PushButton, "&Cancel", 74, 155, 35, 14});
    controls.push_back({budgetentry::Help, Kind::PushButton, "&Help", 120, 155, 35, 14});
    return controls;
}

} // namespace

const dlg::Template& BudgetEntryTemplate() {
    // Built on the first call and kept for the rest of the run. The controls are declared before
    // the template because it is constructed from them, and are static so that they last as long
    // as it does.
    static const std::vector<Control> controls = EntryControls();
    static const Template entry{"BUDGETENTRY", "Budget Entry", 182, 176, controls,
                                LayoutFace,    LayoutPointSize};
    return entry;
}

BudgetEntryDialog::BudgetEntryDialog(QWidget* parent, const QString& caption, BudgetSheet& sheet,
                                     int category)
    : TemplateDialog(BudgetEntryTemplate(), parent), m_caption(caption), m_sheet(sheet),
      m_category(category) {
    CloseOnSessionEnd(this);
    // Without items the range becomes 0 to -1. The loops over the items then do nothing, and
    // setupWindow finds every line past the end and disables it.
    if (!m_sheet.categoryItems(m_category, m_first, m_last)) {
        m_first = 0;
        m_last = -1;
    }
}

void BudgetEntryDialog::setupWindow() {
    setWindowTitle(m_caption);
    for (int k = 1; k <= budget::MaxItems; ++k) {
        const int j = m_category + k;
        if (j > m_last) {
            // Lines without an item take nothing, so that nothing typed there
            // is lost without a word.
            control(budgetentry::Budgeted + k)->setEnabled(false);
            control(budgetentry::Actual + k)->setEnabled(false);
            control(budgetentry::Budgeted + k)
                ->setAccessibleName(QStringLiteral("Line %1 budgeted, no item").arg(k));
            control(budgetentry::Actual + k)
                ->setAccessibleName(QStringLiteral("Line %1 actual, no item").arg(k));
            continue;
        }
        const BudgetRow& row = m_sheet.rowAt(j);
        // Screen readers read each amount with its item.
        control(budgetentry::Budgeted + k)
            ->setAccessibleName(row.label + QStringLiteral(", budgeted"));
        control(budgetentry::Actual + k)->setAccessibleName(row.label + QStringLiteral(", actual"));
        setControlText(budgetentry::Label + k, row.label);
        // writeBack reads every field again, not only those that were edited, so an untouched
        // amount also goes back as this text with two decimals.
        setControlText(budgetentry::Budgeted + k, NumberText(row.budgeted, 2));
        setControlText(budgetentry::Actual + k, NumberText(row.actual, 2));
    }
    // The first amount has the focus with its text selected, so that what is
    // typed replaces it.
    if (auto* first = control<QLineEdit>(budgetentry::Budgeted + 1); first && first->isEnabled()) {
        first->setFocus(Qt::OtherFocusReason);
        first->selectAll();
    }
    // Filling the fields is no edit by the user: whatever mark it left is dropped, so that the
    // dialog starts out unmodified.
    m_changed.clear();
}

void BudgetEntryDialog::controlNotify(int id, Notify what) {
    // The budgeted and actual ids adjoin, so one range from 111 to 130 covers both columns.
    const bool amount = id > budgetentry::Budgeted && id <= budgetentry::Actual + budget::MaxItems;
    if (amount && what == Notify::Changed) {
        m_changed.set();
        if (m_typedListener) {
            m_typedListener(typedAmounts());
        }
    } else if (id == budgetentry::Help && what == Notify::Clicked) {
        HelpContext = helpctx::BudgetEntry;
        ShowHelp(this, MainHelpFile(), helpctx::BudgetEntry);
    }
}

TypedItemAmounts BudgetEntryDialog::typedAmounts() const {
    TypedItemAmounts typed;
    for (int j = m_first; j >= 1 && j <= m_last; ++j) {
        const int k = j - m_category;
        const BudgetRow& row = m_sheet.rowAt(j);
        std::pair<double, double> amounts{row.budgeted, row.actual};
        double value = 0;
        if (ReadTypedAmount(controlText(budgetentry::Budgeted + k), value) == TypedAmount::Ok) {
            amounts.first = value;
        }
        if (ReadTypedAmount(controlText(budgetentry::Actual + k), value) == TypedAmount::Ok) {
            amounts.second = value;
        }
        typed.insert(j, amounts);
    }
    return typed;
}

bool BudgetEntryDialog::writeBack() {
    // Every amount is read before any is written back: one that cannot be
    // stored as typed keeps the dialog open on it, and the rows unchanged.
    std::vector<std::pair<double, double>> amounts;
    for (int j = m_first; j >= 1 && j <= m_last; ++j) {
        const int k = j - m_category;
        std::pair<double, double> read;
        for (const int id : {budgetentry::Budgeted + k, budgetentry::Actual + k}) {
            const QString typed = controlText(id);
            // A reference into the pair, so that the reading below lands directly in the budgeted
            // or the actual half.
            double& value = id == budgetentry::Budgeted + k ? read.first : read.second;
            const TypedAmount reading = ReadTypedAmount(typed, value);
            // The check goes line by line, budgeted before actual, and stops at the first text
            // refused, so there is one message at a time and the focus goes to the field it is
            // about.
            if (reading != TypedAmount::Ok) {
                notify::Show(TypedAmountProblem(reading, typed), QStringLiteral("Error..."),
                             notify::Icon::Stop, notify::Buttons::Ok);
                if (auto* edit = control<QLineEdit>(id)) {
                    edit->setFocus(Qt::OtherFocusReason);
                    edit->selectAll();
                }
                return false;
            }
        }
        amounts.push_back(read);
    }
    for (int j = m_first; j >= 1 && j <= m_last; ++j) {
        BudgetRow& row = m_sheet.rowAt(j);
        // The amounts were collected in row order from m_first, so row j has index j - m_first:
        // with items from row 5 on, row 7 takes index 2.
        row.budgeted = amounts.at(static_cast<std::size_t>(j - m_first)).first;
        row.actual = amounts.at(static_cast<std::size_t>(j - m_first)).second;
    }
    return true;
}

// Saving goes through m_changed, which was given writeBack as its save function.
void BudgetEntryDialog::okPressed() {
    if (!m_changed.saveIfChanged()) {
        return; // an amount was refused: the dialog stays on it
    }
    closeWindow(QDialog::Accepted);
}

// The mark is cleared first, so that canClose finds no changes to ask about: Cancel drops the
// typed amounts without the save question.
void BudgetEntryDialog::cancelPressed() {
    m_changed.clear();
    TemplateDialog::cancelPressed();
}

bool BudgetEntryDialog::canClose() {
    return m_changed.query();
}

// Ignoring the event keeps Qt from closing the dialog by itself, so that it stays open if
// closeWindow does not go through.
void BudgetEntryDialog::closeEvent(QCloseEvent* event) {
    // The close box and the system menu close the ordinary way, with the
    // close query.
    event->ignore();
    closeWindow(QDialog::Rejected);
}

void RunBudgetEntry(QWidget* parent, const QString& caption, BudgetSheet& sheet, int category,
                    BudgetEntryDialog::TypedListener typed) {
    BudgetEntryDialog dialog(parent, caption, sheet, category);
    // Set before exec, so that the first change typed already reaches the listener. An empty
    // listener is allowed; controlNotify checks for it. The dialog refers to the sheet itself, so
    // OK changes the caller's rows.
    dialog.setTypedListener(std::move(typed));
    dialog.exec();
}
