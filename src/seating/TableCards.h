// SPDX-License-Identifier: GPL-3.0-or-later
// Table cards for the table stands: one page per table of the plan, in the
// order of their numbers, with "Table" and the number large and centred,
// and when asked the table's guests below, in alphabetical order. The
// number is as large as the page allows; the guests start at
// kTableCardNamePoints and are made smaller, down to kTableCardFloorPoints,
// and past that their lines are cut with "..." (and those that find no room
// left out, the last kept one marked), and the user is told.
#pragma once

#include "device/PrintDevice.h"
#include "seating/SeatingChart.h"
#include "toolkit/TemplateDialog.h"

#include <QStringList>

inline constexpr int kTableCardNamePoints = 24;
inline constexpr int kTableCardFloorPoints = 10;

struct TableCardsResult {
    bool printed = false;
    QStringList smaller; // tables whose guests were printed smaller ("Table 4")
    QStringList cut;     // tables whose guests were cut
};

// The cards as the document "Table Cards", one page a table.
TableCardsResult PrintTableCards(PrintDevice& device, const ChartData& data, bool withGuests);

QString TableCardsReport(const TableCardsResult& result);

namespace tmpl {
namespace tablecards {
enum Id { WithGuests = 101 };
} // namespace tablecards
const dlg::Template& TableCardsTemplate();
} // namespace tmpl

class TableCardsDialog : public TemplateDialog {
    Q_OBJECT

  public:
    explicit TableCardsDialog(bool withGuests, QWidget* parent = nullptr);
    bool withGuests() const { return m_withGuests; }

  protected:
    void okPressed() override;

  private:
    bool m_withGuests = false;
};

// "Table cards...": the dialog, the print dialog, the cards; then the box
// of the tables whose guests did not fit whole. `plan`: the plan being
// edited (a card for each of its placed tables).
void PrintTableCardsCommand(QWidget* parent, const TableList* plan = nullptr);
