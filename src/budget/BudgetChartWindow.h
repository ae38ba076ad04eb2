// SPDX-License-Identifier: GPL-3.0-or-later
// The budget chart window ("Budget chart"): a child window of the main
// window on the panel frame, the chart of the open worksheet's amounts over
// its client area and the Print, Export, Help and Close buttons across the
// bottom. The chart follows the worksheet: every amount as it is typed into
// a category's entry dialog, and the worksheet's amounts once the dialog
// closes. It closes with the worksheet.
#pragma once

#include "budget/BudgetChart.h"
#include "toolkit/PanelFrame.h"

#include <QPointer>
#include <QWidget>

class BudgetWindow;

namespace budgetchartwin {
// Commands of the button bar.
inline constexpr int Print = 1;
inline constexpr int Export = 2;
inline constexpr int Help = 101;
inline constexpr int Close = 102;
// The number by which the main window finds the chart.
inline constexpr int PanelNumber = 52;
} // namespace budgetchartwin

// The chart on the screen: the same drawing as the printed chart, laid out
// for the widget's size.
class BudgetChartView : public QWidget {
    Q_OBJECT

  public:
    explicit BudgetChartView(QWidget* parent = nullptr);

    void setData(const BudgetChartData& data);
    const BudgetChartData& data() const { return m_data; }
    // The layout of the last paint.
    const BudgetChartLayout& shownLayout() const { return m_layout; }
    int paintCount() const { return m_paints; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    BudgetChartData m_data;
    BudgetChartLayout m_layout;
    int m_paints = 0;
};

class BudgetChartWindow : public PanelFrame {
    Q_OBJECT

  public:
    // The chart of the worksheet window's sheet.
    explicit BudgetChartWindow(BudgetWindow& worksheet, QWidget* parent = nullptr);

    BudgetChartView* chartView() const { return m_view; }
    ButtonBar* buttonBar() const { return m_buttons; }

  protected:
    bool panelCommand(int command) override;

  private:
    void follow();

    QPointer<BudgetWindow> m_worksheet;
    BudgetChartView* m_view = nullptr;
    ButtonBar* m_buttons = nullptr;
};
