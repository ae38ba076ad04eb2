// SPDX-License-Identifier: GPL-3.0-or-later
#include "budget/BudgetChartWindow.h"

#include "budget/Budget.h"
#include "budget/BudgetWindow.h"
#include "help/ShowHelp.h"
#include "toolkit/Artwork.h"
#include "toolkit/HelpContexts.h"
#include "toolkit/Shell.h"

#include <QMdiArea>
#include <QPaintEvent>
#include <QStringList>
#include <algorithm>

namespace {

// A margin of a tenth of an inch around the chart on the screen.
constexpr double kScreenMargin = 0.1;

// What screen readers read for the chart: each category's amounts and the
// totals.
QString Description(const BudgetChartData& data) {
    // Gives one part per category, then the totals, joined by semicolons: "Flowers: budgeted
    // 200.00, actual 250.00, over by 50.00; Total budgeted: ...". Without categories only the
    // three closing parts remain.
    QStringList lines;
    for (const BudgetChartCategory& category : data.categories) {
        // All three texts go in with one arg call, which fills the places in a single pass, so a
        // category name that itself contains "%2" stays as it is.
        QString line = QStringLiteral("%1: budgeted %2, actual %3")
                           .arg(category.name, ChartAmountText(category.budgeted),
                                ChartAmountText(category.actual));
        if (category.over()) {
            line +=
                QStringLiteral(", ") + OverByText(category.actual - category.budgeted).toLower();
        }
        lines << line;
    }
    lines << QStringLiteral("Total budgeted: ") + ChartAmountText(data.totalBudgeted)
          << QStringLiteral("Total actual: ") + ChartAmountText(data.totalActual)
          << LeftText(data.left());
    return lines.join(QStringLiteral("; "));
}

} // namespace

// ---- BudgetChartView ----------------------------------------------------------------

BudgetChartView::BudgetChartView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BudgetChartView"));
    setAccessibleName(QStringLiteral("Budget chart"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setData(BudgetChartData{});
}

// The description is renewed at once, the picture only with the paint that update() schedules;
// several calls in a row may end in one paint.
void BudgetChartView::setData(const BudgetChartData& data) {
    m_data = data;
    setAccessibleDescription(Description(m_data));
    update();
}

// Each paint lays the chart out anew for the widget's current size, so a resize needs no code of
// its own. Until the first paint m_layout holds only its defaults.
void BudgetChartView::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    m_layout = PaintBudgetChart(this, size(), logicalDpiY(), kScreenMargin, m_data);
    ++m_paints;
}

// ---- BudgetChartWindow --------------------------------------------------------------

BudgetChartWindow::BudgetChartWindow(BudgetWindow& worksheet, QWidget* parent)
    : PanelFrame(parent), m_worksheet(&worksheet) {
    setObjectName(QStringLiteral("BudgetChartWindow"));
    SetPanelNumber(budgetchartwin::PanelNumber);
    setWindowTitle(QStringLiteral("Budget chart"));
    setWindowIcon(AppIcon(QStringLiteral("BudgetIcon")));
    m_view = new BudgetChartView;
    m_buttons = makeButtonBar();
    m_buttons->AddPanelButton(budgetchartwin::Print, QStringLiteral("&Print..."), 10, 3, 80, 30,
                              false);
    m_buttons->AddPanelButton(budgetchartwin::Export, QStringLiteral("&Export..."), 100, 3, 80, 30,
                              false);
    m_buttons->AddPanelButton(budgetchartwin::Help, QStringLiteral("&Help"), 190, 3, 70, 30, false);
    m_buttons->AddPanelButton(budgetchartwin::Close, QStringLiteral("&Close"), 270, 3, 70, 30,
                              false);
    m_buttons->SetButtonTarget(this);
    setClientArea(m_view);
    setMinimumSize(360, 6 * m_buttons->barHeight());
    connect(&worksheet, &BudgetWindow::amountsChanged, this, &BudgetChartWindow::follow);
    // The chart shows the worksheet's amounts: it goes with the worksheet.
    connect(&worksheet, &QObject::destroyed, this, &QWidget::close);
    // The signal tells only of later changes, so the present amounts are fetched here once.
    follow();
}

// The QPointer turns null when the worksheet is destroyed; the view then keeps its last amounts.
void BudgetChartWindow::follow() {
    if (m_worksheet) {
        m_view->setData(m_worksheet->chartData());
    }
}

bool BudgetChartWindow::panelCommand(int command) {
    switch (command) {
    case budgetchartwin::Print:
        // Print and Export take the amounts the view holds instead of asking the worksheet again,
        // so they start from what the chart shows.
        PrintBudgetChartCommand(this, m_view->data());
        return true;
    case budgetchartwin::Export:
        ExportBudgetChartCommand(this, m_view->data());
        return true;
    case budgetchartwin::Help:
        HelpContext = helpctx::CmdBudgetChart;
        ShowHelp(this, MainHelpFile(), helpctx::CmdBudgetChart);
        return true;
    case budgetchartwin::Close:
        close();
        return true;
    default:
        return false;
    }
}

void OpenBudgetChart(QWidget* mainWindow) {
    if (PanelFrame* open = PanelFrame::findOpen(budgetchartwin::PanelNumber)) {
        open->comeForward();
        return;
    }
    auto* worksheet = qobject_cast<BudgetWindow*>(PanelFrame::findOpen(budgetwin::PanelNumber));
    if (!worksheet) {
        OpenBudgetWorksheet(mainWindow);
        // Looked up again by its number; if there is still no worksheet, no chart is created.
        worksheet = qobject_cast<BudgetWindow*>(PanelFrame::findOpen(budgetwin::PanelNumber));
    }
    QMdiArea* area = MainMdiArea();
    if (!worksheet || !area) {
        return;
    }
    auto* chart = new BudgetChartWindow(*worksheet);
    area->addSubWindow(chart);
    // Beside the worksheet: the worksheet at the left, made narrower when
    // both do not fit side by side, the chart in the rest of the area.
    const QSize room = area->viewport()->size();
    // Two fifths of the room, but at least the chart's minimum: a room of 1000 gives 400, one of
    // 800 gives 320, raised to 360.
    const int chartWidth = std::max(room.width() * 2 / 5, chart->minimumWidth());
    QRect sheet = worksheet->geometry();
    if (!worksheet->isMaximized() && !worksheet->isMinimized() &&
        room.width() >= worksheet->minimumWidth() + chartWidth) {
        sheet.moveLeft(0);
        // In a room of 1000 a worksheet 700 wide shrinks to 600, while one of 500 keeps its width
        // and leaves the chart the other 500. The condition above keeps the result from falling
        // below the worksheet's minimum width.
        sheet.setWidth(std::min(sheet.width(), room.width() - chartWidth));
        worksheet->setGeometry(sheet);
    }
    // QRect::right() is left + width - 1, hence the + 1. A worksheet left where it was may reach
    // too far right: in a room of 500 a start at 450 is pulled back to 140, so that the chart's
    // 360 fit, overlapping the worksheet.
    const int left = std::min(std::max(0, sheet.right() + 1),
                              std::max(0, room.width() - chart->minimumWidth()));
    const int height = std::max(room.height(), chart->minimumHeight());
    chart->setGeometry(left, 0, std::max(room.width() - left, chart->minimumWidth()), height);
    chart->show();
    chart->comeForward();
}
