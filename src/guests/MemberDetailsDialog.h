// SPDX-License-Identifier: GPL-3.0-or-later
// The Member Details dialog: one member's reply, meal and dietary needs,
// opened from Family Members. It works on the dialog's copy of the details;
// they reach the Replies table when Family Members saves its members.
#pragma once

#include "guests/MemberDetails.h"
#include "toolkit/ChangedMark.h"
#include "toolkit/TemplateDialog.h"

namespace tmpl::memberdetails {
enum Id : int {
    Member = 101,
    NoReply = 102,
    Attending = 103,
    Declined = 104,
    Meal = 105,
    Needs = 106,
};
} // namespace tmpl::memberdetails

class MemberDetailsDialog : public TemplateDialog {
    Q_OBJECT

  public:
    // OK (or Yes to the closing question) stores the choices into details.
    MemberDetailsDialog(QWidget* parent, const QString& memberName, const Menu& menu,
                        MemberDetails& details);

  protected:
    void setupWindow() override;
    void controlNotify(int id, Notify what) override;
    void okPressed() override;
    void cancelPressed() override;
    bool canClose() override;

  private:
    void storeDetails();

    QString m_memberName;
    const Menu& m_menu;
    MemberDetails& m_details;
    ChangedMark m_changed{QStringLiteral("Save changes to this member's details?"), [this] {
                              storeDetails();
                              return true;
                          }};
};
