// SPDX-License-Identifier: GPL-3.0-or-later
// The members of one family: the Family Members dialog with its three
// parallel lists (name, child mark, RSVP mark) and the inside-envelope text,
// and the Family Member Entry dialog that adds or edits one member.
//
// Members are held in memory while the dialog is open; additions, edits and
// deletions reach the Names table only when the dialog's changes are saved.
// The inside-envelope text goes to the guest dialog's record buffer (by the
// GuestTextExchange message), to be stored with the family by its OK.
#pragma once

#include "guests/GuestRecords.h"
#include "guests/MemberDetails.h"
#include "toolkit/ChangedMark.h"
#include "toolkit/TemplateDialog.h"

#include <functional>

// Builds the inside-envelope text: at most two adults, then the last name;
// a third adult and every child on a second line, separated by ", ".
// Entries marked deleted are skipped; lastName is asked for only when there
// is an adult. A text longer than the Inside field holds (80 characters)
// leaves out whole names from the end, with "and family" in their place
// (*shortened is then set).
QString FillInside(const MemberList& members, const std::function<QString()>& lastName,
                   bool* shortened = nullptr);

class FamilyMembersDialog : public TemplateDialog {
    Q_OBJECT

  public:
    // owner: the guest dialog (the GuestTextExchange partner); store: its
    // tables, whose Names buffer the dialog uses.
    FamilyMembersDialog(QWidget* owner, std::int16_t familyId, GuestStore& store);

    const MemberList& members() const { return m_members; }
    // The replies, meals and needs, one entry per entry of members().
    const DetailsList& details() const { return m_details; }
    bool isChanged() const { return m_changed.isSet(); }

  protected:
    void setupWindow() override;
    void controlNotify(int id, Notify what) override;
    void okPressed() override;
    bool canClose() override;
    bool messageReceived(const post::MessageEvent& message) override;

  private:
    // The member list's entry of a row of the lists (deleted entries have no
    // row), or -1.
    int entryOfRow(int row) const;
    void insertRows(int row, size_t index);
    void removeRows(int row);
    void selectRow(int row);
    int selectedRow() const;
    void editSelected();
    void addMember();
    void deleteSelected();
    void editDetails();
    bool save();

    QObject* m_owner;
    std::int16_t m_familyId;
    GuestStore& m_store;
    MemberList m_members;
    DetailsList m_details;
    Menu m_menu;
    std::int16_t m_highestId = 0;
    QString m_lastName;
    ChangedMark m_changed{QStringLiteral("Save changes to family members?"),
                          [this] { return save(); }};
};

class MemberEntryDialog : public TemplateDialog {
    Q_OBJECT

  public:
    // Works directly on the entry: OK (or Yes to the closing question)
    // stores the name and marks into it.
    MemberEntryDialog(QWidget* parent, MemberEntry& entry);

  protected:
    void setupWindow() override;
    void controlNotify(int id, Notify what) override;
    void okPressed() override;
    void cancelPressed() override;
    bool canClose() override;

  private:
    void storeEntry();

    MemberEntry& m_entry;
    ChangedMark m_changed{QStringLiteral("Save changes to this family member?"), [this] {
                              storeEntry();
                              return true;
                          }};
};
