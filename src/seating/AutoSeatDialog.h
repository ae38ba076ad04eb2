// SPDX-License-Identifier: GPL-3.0-or-later
// "Seat Guests Automatically": which guests to place, whether the bride's and
// the groom's guests may share a table, and the wishes (pairs of families to
// keep at one table or at different tables); the wishes and the choice of
// sides are kept in Wishes between runs. A new wish for a pair that has the
// other kind of wish asks before it replaces it.
// Preview plans the seating and shows it table by table with what could not
// be met; Apply there writes it, Cancel writes nothing.
#pragma once

#include "seating/AutoSeatRecords.h"
#include "store/Wishes.h"
#include "toolkit/TemplateDialog.h"

#include <QHash>
#include <vector>

namespace tmpl {
namespace seatguests {
enum Id : int {
    Unseated = 101,
    Everyone = 102,
    SidesShare = 103,
    Wishes = 104,
    First = 105,
    KindOfWish = 106,
    Second = 107,
    AddWish = 108,
    RemoveWish = 109,
    Preview = 110,
    Help = 111,
    // On by default: members whose reply is Declined get no seat.
    LeaveOutDeclined = 112,
};
}
const dlg::Template& AutoSeat();

namespace seatpreview {
enum Id : int { Seating = 101, Problems = 102 };
}
const dlg::Template& SeatPreview();
} // namespace tmpl

class AutoSeatDialog : public TemplateDialog {
    Q_OBJECT

  public:
    explicit AutoSeatDialog(QWidget* parent = nullptr);

    // Reads the families and the stored wishes. False (after its box) when
    // they cannot be read.
    bool load();

    const std::vector<WishRow>& wishes() const { return m_wishes; }
    // "Keep together: Baker and Cole" / "Keep apart: Bennett and Okafor".
    QString wishLine(const WishRow& wish) const;

    // Plans the seating as the dialog stands now and shows the preview;
    // true when the preview applied it.
    bool preview();

  protected:
    void controlNotify(int id, Notify what) override;
    void okPressed() override;

  private:
    void addWish();
    void removeWish();
    void showWishes();

    QHash<std::int16_t, QString> m_names;
    std::vector<WishRow> m_wishes;
    bool m_wishesChanged = false;
    bool m_storedSidesShare = true;
};

// The planned seating, table by table, and what could not be met. OK
// ("&Apply") writes it; in Everyone mode only after the question whether
// the current seats are to be replaced. The window can be made larger (the
// lists grow with it) and opens again at the size it was last given.
class AutoSeatPreview : public TemplateDialog {
    Q_OBJECT

  public:
    AutoSeatPreview(QWidget* parent, SeatWhom whom, const autoseat::Request& request,
                    const autoseat::Plan& plan);

    const autoseat::Plan& plan() const { return m_plan; }
    // The lines of the two lists.
    static QStringList seatingLines(const autoseat::Request& request, const autoseat::Plan& plan);

  protected:
    void okPressed() override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

  private:
    SeatWhom m_whom;
    autoseat::Plan m_plan;
    QSize m_smallest; // the template's size; every control placed for it
    QHash<QWidget*, QRect> m_placed;
};

// From the floor plan: the dialog over the tables of the saved plan, after
// the checks that there are guests and tables. True when seats were written.
bool RunAutoSeating(QWidget* parent);
