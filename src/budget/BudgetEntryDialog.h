// SPDX-License-Identifier: GPL-3.0-or-later
// The entry dialog of one budget category ("BUDGETENTRY"): the category's
// items, up to ten, each with its budgeted and actual amount. OK writes the
// amounts into the worksheet's rows; nothing reaches the table until the
// worksheet is saved.
#pragma once

#include "budget/BudgetChart.h"
#include "toolkit/ChangedMark.h"
#include "toolkit/TemplateDialog.h"

#include <functional>

class BudgetSheet;

namespace budgetentry {
// Control ids: item label k is Label + k, its amounts Budgeted + k and
// Actual + k (k = 1 to 10).
inline constexpr int Label = 100;
inline constexpr int Budgeted = 110;
inline constexpr int Actual = 120;
inline constexpr int Help = 131;
// The most characters a budgeted amount takes.
inline constexpr int BudgetedLimit = 14;
} // namespace budgetentry

const dlg::Template& BudgetEntryTemplate();

class BudgetEntryDialog : public TemplateDialog {
    Q_OBJECT

  public:
    // The dialog of category row c of the sheet, captioned with its label.
    BudgetEntryDialog(QWidget* parent, const QString& caption, BudgetSheet& sheet, int category);

    bool isModified() const { return m_changed.isSet(); }

    // Told the category's amounts as they are typed, after every change of
    // an amount field: each item's typed amounts, or for a text that is no
    // amount (yet) the amount the item had.
    using TypedListener = std::function<void(const TypedItemAmounts&)>;
    void setTypedListener(TypedListener listener) { m_typedListener = std::move(listener); }
    TypedItemAmounts typedAmounts() const;

  protected:
    void setupWindow() override;
    void controlNotify(int id, Notify what) override;
    void okPressed() override;
    void cancelPressed() override;
    bool canClose() override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // Writes the amounts into the sheet's rows, each rounded half up to the
    // cent; false (after a message, nothing written) when one of them is no
    // amount the worksheet can store.
    bool writeBack();

    QString m_caption;
    TypedListener m_typedListener;
    BudgetSheet& m_sheet;
    int m_category;
    int m_first = 0;
    int m_last = -1;
    ChangedMark m_changed{QStringLiteral("Save changes to budget items?"),
                          [this] { return writeBack(); }, ChangedMark::Asker::Window};
};

// Runs the dialog of category row c modally; its outcome is not used.
void RunBudgetEntry(QWidget* parent, const QString& caption, BudgetSheet& sheet, int category,
                    BudgetEntryDialog::TypedListener typed = {});
