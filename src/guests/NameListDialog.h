// The name list: the picker through which the user reaches one record of a
// list (the guest dialog's families, the services dialog's vendors). It does
// no table work: the chosen action and line go back to the owner as a queued
// NameListResultEvent, which the owner handles after the list has closed.
#pragma once

#include "guests/GuestMessages.h"
#include "toolkit/TemplateDialog.h"

#include <QStringList>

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

  protected:
    void setupWindow() override;
    void controlNotify(int id, Notify what) override;
    void okPressed() override;
    // Esc and the close button act as Close, so that the owner never stays
    // on a screen with no record chosen.
    void cancelPressed() override;
    bool messageReceived(const post::MessageEvent& message) override;

  private:
    // Queues the action (with the selected line where it needs one) and
    // closes; without a selection shows the "select a name ... first" box.
    void Choose(NameListAction action);

    QObject* m_owner;
    QStringList m_pending;
    bool m_chosen = false;
};
