// SPDX-License-Identifier: GPL-3.0-or-later
// The seat assignments of one reception table: the members not seated
// anywhere and the members seated at this table, moved between the two
// lists, and the table's seat count. OK writes the table's Seating rows and
// its seat count in one transaction. While "Leave out guests who have
// declined" is checked (it is at first), members whose reply is Declined are
// kept out of the unassigned list; those already at this table stay there
// until they are removed.
#pragma once

#include "seating/SeatingRecords.h"
#include "toolkit/TemplateDialog.h"

#include <QSet>
#include <QStringList>

// A list entry: "FamilyName, Name", three tabs, "familyId,memberId".
QString AssignmentEntry(const QString& familyName, const QString& name, std::int16_t familyId,
                        std::int16_t memberId);
// The member an entry names; false for a text without the tab or the comma.
bool EntryMember(const QString& entry, SeatedMember& member);

class SeatingListDialog : public TemplateDialog {
    Q_OBJECT

  public:
    SeatingListDialog(QWidget* parent, std::int16_t tableId, std::int16_t seats);

    // Opens Guest, Names and Seating and fills both lists. False (after its
    // box) when there is nothing to assign or a table cannot be read: the
    // dialog is then not to be shown.
    bool openTables();

    // The seat count to hand back: the one saved by OK, else the one given.
    std::int16_t seats() const { return m_seats; }
    bool isChanged() const { return m_changed; }

    // The seat count a text stands for: its number, fraction dropped, and
    // at most 32767.
    static std::int16_t seatsOfText(const QString& text);

  protected:
    void controlNotify(int id, Notify what) override;
    void okPressed() override;
    void cancelPressed() override;

  private:
    bool fill();
    // Takes the declined members out of the unassigned list (hide), or puts
    // the ones taken out back (show).
    void showDeclined(bool show);
    void moveSelected(int from, int to);
    bool save();

    std::int16_t m_tableId;
    std::int16_t m_seats;
    bool m_changed = false;
    TableRecord m_guests;
    TableRecord m_names;
    TableRecord m_seatRows;
    QSet<QString> m_declined;     // the entries of members who declined
    QStringList m_hiddenDeclined; // taken out of the unassigned list
};

// Runs the assignments dialog of one table. `seats` is the table's seat
// count; when OK stored another one, it comes back in `seats` (the stored
// Tables row has it already).
void EditTableAssignments(QWidget* parent, std::int16_t tableId, std::int16_t& seats);
