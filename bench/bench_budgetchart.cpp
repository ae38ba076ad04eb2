// SPDX-License-Identifier: GPL-3.0-or-later
// The budget chart window from its making until its chart has painted once,
// beside an open worksheet, against a child window of the same area and
// size whose widget paints the same bars, names and amounts with plain
// QPainter calls (target: at most 2x), with 4 categories and with 39 (the
// most a worksheet of 200 rows holds). Usage: bench_budgetchart [pairs]
// (default and least 7): the median of alternating pairs counts.
// The tests' Budget tables: WriteBudgetTable.
#include "../tests/budget/BudgetFixture.h"

#include "budget/BudgetChartWindow.h"
#include "budget/BudgetSheet.h"
#include "budget/BudgetWindow.h"
#include "support/BenchTools.h"
#include "support/RuntimeDir.h"
#include "support/WeddingDir.h"
#include "text/FieldText.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>

#include <cstdio>
#include <memory>

namespace {

constexpr QSize kChartSize(640, 520);

// Categories of one item each, budgeted k * 100 and spending k * 90 (every
// third one k * 130: over budget).
SheetRows ChartSheet(int categories) {
    SheetRows rows;
    for (int k = 1; k <= categories; ++k) {
        rows.push_back({"2", QStringLiteral("Category %1 of the wedding").arg(k)});
        rows.push_back(
            {"3", QStringLiteral("Item %1").arg(k), 100.0 * k, (k % 3 == 0 ? 130.0 : 90.0) * k});
        rows.push_back({"4"});
        rows.push_back({"5"});
        rows.push_back({"1"});
    }
    rows.push_back({"6"});
    rows.push_back({"7"});
    return rows;
}

// The baseline: the same bars with their names and amounts, drawn straight
// onto the widget.
class PlainBars : public QWidget {
  public:
    explicit PlainBars(BudgetChartData data) : m_data(std::move(data)) {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
    }
    bool painted() const { return m_painted; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const int rows = std::max<int>(1, int(m_data.categories.size()));
        const double pitch = (height() - 80.0) / rows;
        double largest = 1;
        for (const BudgetChartCategory& c : m_data.categories) {
            largest = std::max({largest, c.budgeted, c.actual});
        }
        const double left = width() * 0.3;
        const double room = width() * 0.55;
        painter.drawText(QPointF(4, 16), QStringLiteral("Budget chart"));
        double y = 30;
        for (const BudgetChartCategory& c : m_data.categories) {
            painter.drawText(QRectF(4, y, left - 8, pitch / 2), c.name);
            painter.setBrush(Qt::Dense5Pattern);
            painter.drawRect(QRectF(left, y, room * c.budgeted / largest, pitch * 0.35));
            painter.setBrush(Qt::black);
            painter.drawRect(
                QRectF(left, y + pitch * 0.4, room * c.actual / largest, pitch * 0.35));
            painter.drawText(QPointF(left + room * c.budgeted / largest + 4, y + pitch * 0.3),
                             ChartAmountText(c.budgeted));
            painter.drawText(QPointF(left + room * c.actual / largest + 4, y + pitch * 0.7),
                             ChartAmountText(c.actual));
            y += pitch;
        }
        painter.drawText(QPointF(4, height() - 40), QStringLiteral("Total budgeted: ") +
                                                        ChartAmountText(m_data.totalBudgeted));
        painter.drawText(QPointF(4, height() - 24),
                         QStringLiteral("Total actual: ") + ChartAmountText(m_data.totalActual));
        painter.drawText(QPointF(4, height() - 8), LeftText(m_data.left()));
        m_painted = true;
    }

  private:
    BudgetChartData m_data;
    bool m_painted = false;
};

// Runs the event loop until `done`; false after ten seconds without.
bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 10000) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        // A closed window's deletion waits for the loop otherwise.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Milliseconds from making the chart window until its chart has painted.
double OpenChart(QMdiArea& area, BudgetWindow& worksheet) {
    QElapsedTimer timer;
    timer.start();
    auto* chart = new BudgetChartWindow(worksheet);
    area.addSubWindow(chart);
    chart->resize(kChartSize);
    chart->show();
    const bool painted = WaitFor([chart] { return chart->chartView()->paintCount() > 0; });
    const double ms = ElapsedMs(timer);
    QPointer<BudgetChartWindow> closing = chart;
    chart->close();
    WaitFor([&] { return closing.isNull(); });
    return painted ? ms : -1;
}

double OpenPlain(QMdiArea& area, const BudgetChartData& data) {
    QElapsedTimer timer;
    timer.start();
    auto* window = new QMdiSubWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* bars = new PlainBars(data);
    window->setWidget(bars);
    area.addSubWindow(window);
    window->resize(kChartSize);
    window->show();
    const bool painted = WaitFor([bars] { return bars->painted(); });
    const double ms = ElapsedMs(timer);
    QPointer<QMdiSubWindow> closing = window;
    window->close();
    WaitFor([&] { return closing.isNull(); });
    return painted ? ms : -1;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    RuntimeDir runtime;
    QApplication app(argc, argv);
    const int pairs = PairCount(argc, argv);
    std::printf("Budget chart window to its first paint against plain QPainter bars (median of "
                "%d alternating pairs):\n",
                pairs);
    int exitCode = 0;
    double smallMs = 0;
    for (const int categories : {4, 39}) {
        WeddingDir dir;
        if (!dir.ok() || !WriteBudgetTable(ChartSheet(categories))) {
            std::fprintf(stderr, "could not write the Budget table\n");
            return 1;
        }
        QMdiArea area;
        area.resize(1200, 800);
        area.show();
        auto sheet = std::make_unique<BudgetSheet>();
        if (!sheet->load()) {
            return 1;
        }
        auto* worksheet = new BudgetWindow(std::move(sheet));
        area.addSubWindow(worksheet);
        worksheet->show();
        const BudgetChartData data = worksheet->chartData();
        if (int(data.categories.size()) != categories) {
            std::fprintf(stderr, "the worksheet holds %d categories\n",
                         int(data.categories.size()));
            return 1;
        }
        // One warm-up of each.
        if (OpenChart(area, *worksheet) < 0 || OpenPlain(area, data) < 0) {
            return 1;
        }
        const Paired paired = MeasurePairs(
            pairs, [&] { return OpenChart(area, *worksheet); },
            [&] { return OpenPlain(area, data); });
        if (!paired.ok()) {
            return 1;
        }
        PrintRatio("chart", categories, "categories", paired, 2.0);
        if (paired.ratio > 2.0) {
            exitCode = 2;
        }
        if (categories == 4) {
            smallMs = paired.ours;
        } else {
            PrintScaling("chart", 4, 39, "categories", smallMs, paired.ours);
        }
        worksheet->sheet().setModified(false);
        worksheet->close();
        QApplication::processEvents();
    }
    return exitCode;
}
