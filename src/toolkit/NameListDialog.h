// SPDX-License-Identifier: GPL-3.0-or-later
// The name list: the picker through which the user reaches one record of a
// list (the guest dialog's families, the services dialog's vendors). It does
// no table work: the chosen action and line go back to the owner as a queued
// NameListResultEvent, which the owner handles after the list has closed.
//
//     void VendorDialog::OpenNameList() {
//         NameListDialog list(this);
//         for (const Vendor& v : vendors) list.AddName(v.line);
//         list.exec();
//     }
//     bool VendorDialog::messageReceived(const post::MessageEvent& message) {
//         if (message.message() == msg::NameListResult) {
//             const auto& result = static_cast<const NameListResultEvent&>(message);
//             ... result.action(), result.line() ...
//         }
//     }
#pragma once

#include "store/Post.h"
#include "toolkit/DialogTemplate.h"
#include "toolkit/Messages.h"
#include "toolkit/TemplateDialog.h"

#include <QString>
#include <QStringList>

// The "NameList" template and its control ids.
namespace tmpl {
namespace namelist {
enum Id : int {
    List = 101,
    Edit = 102,
    Add = 103,
    Delete = 104,
    Help = 105,
    Close = 106,
    Print = 107
};
}
const dlg::Template& NameList();
} // namespace tmpl

// NameListResult (1124): the name list's chosen action, queued to its owner.
// wParam is the action; the line is the chosen list line (Edit, Delete and
// Print), at most 80 characters.
enum class NameListAction : int { Edit = 0, Add = -1, Delete = -2, Close = -3, Print = -4 };

class NameListResultEvent : public post::MessageEvent {
  public:
    static constexpr int LineLimit = 80;

    NameListResultEvent(NameListAction action, const QString& line)
        : post::MessageEvent(msg::NameListResult, static_cast<std::intptr_t>(action)),
          m_line(line.left(LineLimit)) {}

    NameListAction action() const { return static_cast<NameListAction>(wParam()); }
    const QString& line() const { return m_line; }

  private:
    QString m_line;
};

class NameListDialog : public TemplateDialog {
    Q_OBJECT

  public:
    // The result goes to owner (also the dialog's parent window).
    explicit NameListDialog(QWidget* owner);

    // Hands over one line to list (before the dialog runs); empty lines are
    // dropped. The list shows its lines in alphabetical order without regard
    // to case.
    void AddName(const QString& text);
    // The lines listed so far (handed over and moved into the list box).
    int lineCount() const;

    // Shown centred over the owner's window (see placeOverOwner).
    void setVisible(bool visible) override;

  protected:
    void setupWindow() override;
    void controlNotify(int id, Notify what) override;
    void okPressed() override;
    // Esc and the close button act as Close, so that the owner never stays
    // on a screen with no record chosen.
    void cancelPressed() override;
    bool messageReceived(const post::MessageEvent& message) override;

  private:
    // Puts the list in the middle of the owner window, the inside of the one
    // centred on the inside of the other. Where the inside of a window is
    // shown does not wait for a window manager, which frames a window some
    // moments after it is shown; and two frames alike are centred on each
    // other when the insides are.
    void placeOverOwner();
    // Queues the action (with the selected line where it needs one) and
    // closes; without a selection shows the "select a name ... first" box.
    void choose(NameListAction action);

    QObject* m_owner;
    QStringList m_pending;
    bool m_chosen = false;
};
