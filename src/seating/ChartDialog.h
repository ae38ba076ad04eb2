// SPDX-License-Identifier: GPL-3.0-or-later
// The "Seating chart" dialog: the chart on one page or as a poster of
// across by down pages, and the names as "First Last" or "Last, First".
#pragma once

#include "seating/SeatingChart.h"
#include "toolkit/TemplateDialog.h"

struct ChartChoice {
    ChartNameOrder order = ChartNameOrder::FirstLast;
    int across = 1; // 1 by 1: one page
    int down = 1;
    bool operator==(const ChartChoice&) const = default;
};

namespace tmpl {
namespace chart {
enum Id { OnePage = 101, Poster, Across, Down, FirstLast, LastFirst };
} // namespace chart
const dlg::Template& SeatingChartTemplate();
} // namespace tmpl

class ChartDialog : public TemplateDialog {
    Q_OBJECT

  public:
    explicit ChartDialog(const ChartChoice& choice, QWidget* parent = nullptr);
    const ChartChoice& choice() const { return m_choice; }

  protected:
    void controlNotify(int id, Notify what) override;
    void okPressed() override;

  private:
    void showPoster(bool poster);
    ChartChoice m_choice;
};

// The choice of the run so far (the dialog opens on it) and keeping a new one.
ChartChoice& CurrentChartChoice();
