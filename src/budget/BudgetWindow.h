// SPDX-License-Identifier: GPL-3.0-or-later
// The budget worksheet window ("BudgetWindow"): a child window of the main
// window on the panel frame, with the title strip of column headings and
// grand totals across the top, the scrolling sheet of rows in the middle and
// the OK, Cancel, Help and Print buttons across the bottom. Amounts are
// changed only through a category's entry dialog, opened from the
// category's button; the window is the one place the sheet is saved.
#pragma once

#include "budget/BudgetChart.h"
#include "budget/BudgetSheet.h"
#include "toolkit/ChangedMark.h"
#include "toolkit/PanelFrame.h"

#include <QFrame>
#include <QVector>
#include <memory>

class QLabel;
class QPushButton;
class QScrollBar;

namespace budgetwin {
// Commands of the button bar.
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Help = 101;
inline constexpr int Print = 102;
inline constexpr int Chart = 105;
inline constexpr int Export = 106;
// The button of category row r sends FirstCategory + r.
inline constexpr int FirstCategory = 200;
// The title strip's totals.
inline constexpr int TotalBudgeted = 103;
inline constexpr int TotalActual = 104;
// The sheet scrolls in steps of this many pixels.
inline constexpr int ScrollStep = 25;
// The number by which the main window finds the worksheet.
inline constexpr int PanelNumber = 0;

// Line height of the display's default font: its height plus its external
// leading, or plus a quarter of its height when the leading is 0.
int LineHeight();
} // namespace budgetwin

// The strip of headings and the two grand totals.
class BudgetTitleWindow : public QFrame {
    Q_OBJECT

  public:
    BudgetTitleWindow(int lineHeight, QWidget* parent);

    int stripHeight() const { return 3 * m_lineHeight; }
    void setTotals(const QString& budgeted, const QString& actual);
    QLabel* totalLabel(int id) const;

  private:
    int m_lineHeight;
    QLabel* m_budgeted = nullptr;
    QLabel* m_actual = nullptr;
};

// The rows of the sheet on a canvas that scrolls vertically.
class BudgetSubWindow : public QFrame {
    Q_OBJECT

  public:
    BudgetSubWindow(BudgetSheet& sheet, BudgetTitleWindow& title, int lineHeight, QWidget* parent);

    // Shows the sheet's texts again (every row and the title strip's totals).
    void refresh();

    QScrollBar* scrollBar() const { return m_scroll; }
    QWidget* canvas() const { return m_canvas; }
    QPushButton* categoryButton(int row) const;
    // The amount texts of row r (null for rows without them).
    QLabel* budgetedLabel(int row) const;
    QLabel* actualLabel(int row) const;
    int lineHeight() const { return m_lineHeight; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    void makeRows();
    QLabel* makeLabel(const QString& text, int x, int y, int width, Qt::Alignment align);
    void scrolled(int value);
    // Category buttons send their commands to the worksheet window.
    void sendToFrame(int command);

    BudgetSheet& m_sheet;
    BudgetTitleWindow& m_title;
    int m_lineHeight;
    QScrollBar* m_scroll = nullptr;
    QWidget* m_canvas = nullptr;
    QVector<QLabel*> m_budgeted; // by row number - 1
    QVector<QLabel*> m_actual;
    // What each amount's row is for screen readers: "Ceremony, Officiant".
    QVector<QString> m_rowNames;
    QVector<QPushButton*> m_buttons;
};

class BudgetWindow : public PanelFrame {
    Q_OBJECT

  public:
    // Takes a loaded sheet.
    explicit BudgetWindow(std::unique_ptr<BudgetSheet> sheet, QWidget* parent = nullptr);
    ~BudgetWindow() override;

    BudgetSheet& sheet() { return *m_sheet; }
    BudgetTitleWindow* titleWindow() const { return m_title; }
    BudgetSubWindow* subWindow() const { return m_sub; }
    ButtonBar* buttonBar() const { return m_buttons; }

    bool canClose() override;

    // The chart of the amounts as the worksheet shows them, with those being
    // typed into the open entry dialog in their place.
    BudgetChartData chartData() const;

  signals:
    // The amounts shown or being typed changed.
    void amountsChanged();

  protected:
    bool panelCommand(int command) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void layoutWindow(int w, int h);
    void openCategory(int row);

    std::unique_ptr<BudgetSheet> m_sheet;
    BudgetTitleWindow* m_title = nullptr;
    BudgetSubWindow* m_sub = nullptr;
    ButtonBar* m_buttons = nullptr;
    // The amounts of the category whose entry dialog is open, as typed.
    TypedItemAmounts m_typed;
    // The close query; set from the sheet's modified mark when asked.
    ChangedMark m_changed{QStringLiteral("Save changes to budget worksheet?"),
                          [this] { return m_sheet->save(); }, ChangedMark::Asker::Window};
};
