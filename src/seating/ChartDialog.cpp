// SPDX-License-Identifier: GPL-3.0-or-later
#include "seating/ChartDialog.h"

#include "store/Notify.h"
#include "store/TestHooks.h"

namespace {

using namespace tmpl::chart;
using namespace dlg;

// Runs the seating chart dialog and holds the run's ChartChoice. The constructor turns a
// ChartChoice into control states, controlNotify keeps the page counts enabled in step with the
// radio buttons, and okPressed turns the controls back into a choice. m_choice changes only once
// the input has passed its checks. Storing an accepted choice in g_choice is left to the caller,
// through the reference from CurrentChartChoice.
const Control kControls[] = {
    {NoId, Kind::GroupBox, "Paper", 7, 6, 190, 44},
    {OnePage, Kind::RadioButton, "O&ne page", 14, 17, 60, 12, Group},
    {Poster, Kind::RadioButton, "&Poster of", 14, 32, 50, 12},
    {Across, Kind::Edit, "", 66, 32, 16, 12, NoStyle, 1, filter::Digits},
    {NoId, Kind::Static, "&across by", 86, 34, 40, 8},
    {Down, Kind::Edit, "", 128, 32, 16, 12, NoStyle, 1, filter::Digits},
    {NoId, Kind::Static, "&down pages", 148, 34, 46, 8},
    {NoId, Kind::GroupBox, "Names", 7, 54, 190, 28},
    {FirstLast, Kind::RadioButton, "&First Last", 14, 65, 70, 12, Group},
    {LastFirst, Kind::RadioButton, "&Last, First", 100, 65, 70, 12},
    {IdOk, Kind::DefPushButton, "&OK", 44, 90, 40, 14, Group},
    {IdCancel, Kind::PushButton, "&Cancel", 116, 90, 40, 14},
};

ChartChoice g_choice;

} // namespace

namespace tmpl {
const dlg::Template& SeatingChartTemplate() {
    static const dlg::Template tmpl{"SeatingChart",  "Seating chart",     204, 112, kControls,
                                    dlg::LayoutFace, dlg::LayoutPointSize};
    return tmpl;
}
} // namespace tmpl

ChartChoice& CurrentChartChoice() {
    // The reference leads to g_choice itself, so assigning through it changes what later callers
    // see, the picture export's name order included.
    RegisterTestHookReset(&g_choice, [] { g_choice = ChartChoice(); });
    return g_choice;
}

ChartDialog::ChartDialog(const ChartChoice& choice, QWidget* parent)
    : TemplateDialog(tmpl::SeatingChartTemplate(), parent), m_choice(choice) {
    // The two counts sit inside one sentence ("Poster of 2 across by 2 down
    // pages"): screen readers hear what each one counts.
    control(Across)->setAccessibleName(QStringLiteral("Poster pages across"));
    control(Down)->setAccessibleName(QStringLiteral("Poster pages down"));
    // One page is stored as 1 by 1 with no flag of its own: 2 by 1 multiplies to 2 and opens as a
    // poster, 1 by 1 as one page.
    const bool poster = choice.across * choice.down > 1;
    setChecked(poster ? Poster : OnePage, true);
    // For one page the boxes show 2 by 2, greyed, so that switching to Poster starts from a real
    // poster and not from 1 by 1.
    setControlText(Across, QString::number(poster ? choice.across : 2));
    setControlText(Down, QString::number(poster ? choice.down : 2));
    setChecked(choice.order == ChartNameOrder::LastFirst ? LastFirst : FirstLast, true);
    showPoster(poster);
}

void ChartDialog::showPoster(bool poster) {
    control(Across)->setEnabled(poster);
    control(Down)->setEnabled(poster);
}

void ChartDialog::controlNotify(int id, Notify) {
    if (id == OnePage || id == Poster) {
        showPoster(isChecked(Poster));
    }
}

void ChartDialog::okPressed() {
    // Starts from the defaults, so with One page chosen the counts stay 1 by 1 whatever the greyed
    // boxes hold.
    ChartChoice choice;
    choice.order = isChecked(LastFirst) ? ChartNameOrder::LastFirst : ChartNameOrder::FirstLast;
    if (isChecked(Poster)) {
        for (const auto& [id, value] :
             {std::pair{Across, &choice.across}, std::pair{Down, &choice.down}}) {
            bool ok = false;
            *value = controlText(id).trimmed().toInt(&ok);
            // An empty box fails the conversion and is refused like 0. The loop stops at the first
            // bad box, across before down, and the dialog stays open with m_choice untouched.
            if (!ok || *value < 1 || *value > kMaxPosterPages) {
                notify::Show(QStringLiteral("Please enter from 1 to %1 pages across and down.")
                                 .arg(kMaxPosterPages),
                             QStringLiteral("Seating chart"), notify::Icon::Exclamation);
                control(id)->setFocus();
                return;
            }
        }
    }
    m_choice = choice;
    closeWindow(Accepted);
}
