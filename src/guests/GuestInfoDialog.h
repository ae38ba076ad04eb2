// SPDX-License-Identifier: GPL-3.0-or-later
// The guest dialog: where the guest list is kept. It owns the Guest and Names
// tables for as long as it is open, shows one family at a time and leads the
// user round the loop "pick a family in the name list, edit it, OK, pick the
// next". From it the family's members, gifts and notes are edited, and the
// name list's Print prints the family's info sheet.
#pragma once

#include "guests/GuestMessages.h"
#include "guests/GuestRecords.h"
#include "store/Errors.h"
#include "toolkit/Busy.h"
#include "toolkit/ChangedMark.h"
#include "toolkit/NameListDialog.h"
#include "toolkit/TemplateDialog.h"

#include <optional>

class GuestInfoDialog : public TemplateDialog {
    Q_OBJECT

  public:
    explicit GuestInfoDialog(QWidget* parent);
    ~GuestInfoDialog() override;

    GuestStore& store() { return m_store; }
    // The screen differs from what was last stored or loaded.
    bool isChanged() const { return m_changed.isSet(); }
    // The record buffer holds a new family that is not stored yet.
    bool isNew() const { return m_new; }

    // Asked when the desktop session ends with the dialog open: "Save changes
    // to guest?" when the family was changed. True when the session may end.
    bool queryEndSession();

  protected:
    void setupWindow() override;
    void controlNotify(int id, Notify what) override;
    void okPressed() override;
    void cancelPressed() override;
    bool messageReceived(const post::MessageEvent& message) override;
    bool event(QEvent* event) override;

  private:
    // Screen operations. newFamily and load put the focus on the Last Name
    // edit.
    // False when no family number could be drawn (nothing was prepared).
    bool newFamily();
    bool load();
    bool save();
    void focusLastName();
    // Opens a fresh name list of every family, or prepares a new family when
    // there is none.
    void openNameList();
    // The name list the dialog opens with, once the dialog is on the screen.
    void openFirstNameList();
    void NameListResult(NameListAction action, const QString& line);
    void textExchange(GuestTextEvent& event);
    void printSheet();
    void finish();

    GuestStore m_store;
    std::optional<Busy> m_busy;
    ChangedMark m_changed{QStringLiteral("Save changes to guest?"), [this] { return save(); }};
    bool m_new = false;
    bool m_open = false; // the guest tables opened
    // EngineFailureCount() when the dialog was made.
    int m_failuresAtOpen = EngineFailureCount();
};
