// SPDX-License-Identifier: GPL-3.0-or-later
#include "guests/MemberDetailsDialog.h"

#include "toolkit/HelpContexts.h"

#include <QComboBox>

using namespace dlg;
using namespace tmpl::memberdetails;

namespace {

// F1 on any of the details opens their topic.
constexpr quint32 kHelp = helpctx::MemberDetails;

// The Needs edit is limited to reply::NeedsWidth characters.
const Control kControls[] = {
    {Member, Kind::Static, "", 6, 6, 180, 8, NoWrap},
    {NoId, Kind::GroupBox, "Reply", 5, 18, 182, 28},
    {NoReply, Kind::RadioButton, "&No reply yet", 10, 29, 58, 12, Group, 0, nullptr, kHelp},
    {Attending, Kind::RadioButton, "A&ttending", 72, 29, 52, 12, NoStyle, 0, nullptr, kHelp},
    {Declined, Kind::RadioButton, "D&eclined", 128, 29, 52, 12, NoStyle, 0, nullptr, kHelp},
    {NoId, Kind::Static, "&Meal:", 6, 54, 50, 8},
    {Meal, Kind::ComboDropList, "", 60, 52, 127, 80, NoStyle, 0, nullptr, kHelp},
    {NoId, Kind::Static, "&Dietary needs:", 6, 70, 52, 8},
    {Needs, Kind::Edit, "", 60, 68, 127, 12, NoStyle, reply::NeedsWidth, nullptr, kHelp},
    {IdOk, Kind::DefPushButton, "&OK", 108, 88, 37, 14},
    {IdCancel, Kind::PushButton, "&Cancel", 150, 88, 37, 14},
};
const Template kMemberDetails{"MemberDetails", "Member Details", 192, 108, kControls,
                              LayoutFace,      LayoutPointSize};

} // namespace

// The menu and the details are kept as references, so both must outlive the dialog.
MemberDetailsDialog::MemberDetailsDialog(QWidget* parent, const QString& memberName,
                                         const Menu& menu, MemberDetails& details)
    : TemplateDialog(kMemberDetails, parent), m_memberName(memberName), m_menu(menu),
      m_details(details) {
    CloseOnSessionEnd(this);
}

void MemberDetailsDialog::setupWindow() {
    setControlText(Member, m_memberName);
    // An answer that is neither of the two known ones shows as no reply, so one button is always
    // checked.
    setChecked(NoReply,
               m_details.answer != reply::Attending && m_details.answer != reply::Declined);
    setChecked(Attending, m_details.answer == reply::Attending);
    setChecked(Declined, m_details.answer == reply::Declined);
    auto* meals = control<QComboBox>(Meal);
    // The first entry carries 0, the value for no meal, and is also the fallback below.
    meals->addItem(QStringLiteral("(no meal chosen)"), 0);
    for (const MealRow& row : m_menu) {
        meals->addItem(row.name, row.id);
    }
    // findData gives -1 for a meal id that is not in the menu; the list then shows "(no meal
    // chosen)".
    const int current = meals->findData(m_details.mealId);
    meals->setCurrentIndex(current < 0 ? 0 : current);
    setControlText(Needs, m_details.needs);
    // Must come last: filling the controls may itself report changes, and the dialog has to open
    // unmarked.
    m_changed.clear();
}

// Runs as the save action of m_changed, on OK or on Yes to the closing question, and writes
// straight into the caller's details.
void MemberDetailsDialog::storeDetails() {
    m_details.answer = isChecked(Attending)  ? reply::Attending
                       : isChecked(Declined) ? reply::Declined
                                             : reply::NoReply;
    m_details.mealId = static_cast<std::int16_t>(control<QComboBox>(Meal)->currentData().toInt());
    m_details.needs = controlText(Needs).trimmed();
    m_changed.clear();
}

// Only these controls hold data, so only they set the mark.
void MemberDetailsDialog::controlNotify(int id, Notify what) {
    if ((id == Needs && what == Notify::Changed) ||
        ((id == NoReply || id == Attending || id == Declined) && what == Notify::Clicked) ||
        (id == Meal && what == Notify::SelectionChanged)) {
        m_changed.set();
    }
}

void MemberDetailsDialog::okPressed() {
    // Without a change the details stay untouched, even where the controls show a fallback. The
    // save action always returns true, so there is no failure to handle.
    m_changed.saveIfChanged();
    closeWindow(QDialog::Accepted);
}

void MemberDetailsDialog::cancelPressed() {
    // Cleared before the base class closes the window, so that canClose has no change to ask
    // about.
    m_changed.clear();
    TemplateDialog::cancelPressed();
}

bool MemberDetailsDialog::canClose() {
    return m_changed.query();
}
