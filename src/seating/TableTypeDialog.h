// SPDX-License-Identifier: GPL-3.0-or-later
// The table type dialog ("Choose the table type"): the shape and seat count
// that the next tables added to the floor plan get, kept in the wedding
// record's TableType and PeoplePerTable.
#pragma once

#include "toolkit/TemplateDialog.h"

#include <cstdint>
#include <optional>

struct TableChoice {
    std::int16_t type = 1;
    std::int16_t seats = 0;
};

class TableTypeDialog : public TemplateDialog {
    Q_OBJECT

  public:
    // Works on `choice`: OK stores the checked type and the typed seat count
    // into it; Cancel leaves it alone. The edit starts with seatsText.
    TableTypeDialog(QWidget* parent, TableChoice& choice, const QString& seatsText);

  protected:
    void setupWindow() override;
    void controlNotify(int id, Notify what) override;
    void okPressed() override;

  private:
    TableChoice& m_choice;
    QString m_seatsText;
};

// Runs the dialog on the wedding record's TableType and PeoplePerTable and
// writes both back to the stored record (after Cancel too, unchanged). No
// result when an engine call failed (the "Paradox Error" box has been shown).
std::optional<TableChoice> ChooseTableType(QWidget* parent);
