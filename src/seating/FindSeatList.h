// SPDX-License-Identifier: GPL-3.0-or-later
// The "find your seat" list for the reception's door: every seated guest in
// alphabetical order of their family names ("Baker, Ann"), each with their
// table ("Table 4"), in two or three columns filled downwards, in the
// largest size at which the whole list fits the chosen number of pages.
// At the smallest size a list that still does not fit takes more pages. A
// name too long for its column is printed smaller on its own, down to two
// thirds of the list's size, then on two lines; only a name that would have
// to be cut makes the whole list smaller, and at the smallest size it is
// cut with "...". Those names are listed for the user.
#pragma once

#include "device/PrintDevice.h"
#include "seating/SeatingChart.h"
#include "toolkit/TemplateDialog.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct SeatListEntry {
    QString name; // "Baker, Ann"
    std::int16_t table = 0;
};

// The chart's guests as the list has them, in the order it prints them.
std::vector<SeatListEntry> SeatListEntries(const ChartData& data);

struct SeatListChoice {
    int columns = 2; // 2 or 3
    int pages = 1;   // 1 to kMaxSeatListPages
    bool operator==(const SeatListChoice&) const = default;
};

inline constexpr int kMaxSeatListPages = 20;

struct SeatListLine {
    int page = 1;
    int x = 0;
    int y = 0;
    int right = 0; // the column's right edge, where the table ends
    QString name;  // the name's line
    QString table; // "Table 4" on an entry's first line; empty on a second
    // A name too long for its column in the list's font has its own.
    std::optional<FontDescription> font;
};

struct SeatListLayout {
    QString heading;
    FontDescription headingFont;
    FontDescription font;
    int pages = 1;
    std::vector<SeatListLine> lines;
    QStringList smaller; // names printed smaller or on two lines
    QStringList cut;     // names cut to their column
};

// Lays the list out on pages of the device's printable size.
SeatListLayout LayOutSeatList(const PrintDevice& device, const QString& title,
                              const std::vector<SeatListEntry>& entries,
                              const SeatListChoice& choice);

// The list as its own document ("Find Your Seat"). False when the device
// refused (the spooler error shown).
bool PrintSeatList(PrintDevice& device, const SeatListLayout& layout);

// The box after printing listing the names that did not fit whole, and the
// pages taken beyond those chosen; empty when everything fitted.
QString SeatListReport(const SeatListLayout& layout, const SeatListChoice& choice);

namespace tmpl {
namespace seatlist {
enum Id { TwoColumns = 101, ThreeColumns, Pages };
} // namespace seatlist
const dlg::Template& FindYourSeat();
} // namespace tmpl

// The dialog of the list's columns and pages.
class SeatListDialog : public TemplateDialog {
    Q_OBJECT

  public:
    explicit SeatListDialog(const SeatListChoice& choice, QWidget* parent = nullptr);
    const SeatListChoice& choice() const { return m_choice; }

  protected:
    void okPressed() override;

  private:
    SeatListChoice m_choice;
};

// "Find your seat list...": the dialog, the print dialog, the list; then
// the box of what did not fit. The choice is kept for the rest of the run.
// `plan`: the plan being edited (its tables' guests are listed).
void PrintSeatListCommand(QWidget* parent, const TableList* plan = nullptr);
