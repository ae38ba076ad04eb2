// SPDX-License-Identifier: GPL-3.0-or-later
#include "seating/TableTypeDialog.h"

#include "help/ShowHelp.h"
#include "seating/SeatingRecords.h"
#include "seating/SeatingTemplates.h"
#include "store/Catalogue.h"
#include "store/Errors.h"
#include "text/FieldText.h"
#include "toolkit/Shell.h"

#include <cmath>

using namespace tmpl::tabletype;

// Asks for the shape and seat count of new tables and keeps both in the wedding record.
// ChooseTableType reads the two fields into a local choice, lends it to the dialog by reference
// and writes it back afterwards. The dialog changes the choice only on OK, so the result of exec
// need not be looked at.
TableTypeDialog::TableTypeDialog(QWidget* parent, TableChoice& choice, const QString& seatsText)
    : TemplateDialog(tmpl::TableType(), parent), m_choice(choice), m_seatsText(seatsText) {}

void TableTypeDialog::setupWindow() {
    // A stored type out of range checks no button here; type 3 checks 101 + 3 - 1 = 103.
    if (m_choice.type >= 1 && m_choice.type <= TableTypeCount) {
        setChecked(Round + m_choice.type - 1, true);
    }
    setControlText(Seats, m_seatsText);
}

void TableTypeDialog::controlNotify(int id, Notify what) {
    if (id == Help && what == Notify::Clicked) {
        ShowHelp(this, MainHelpFile(), HelpContext);
    }
}

void TableTypeDialog::okPressed() {
    // If no button is checked, the type keeps its earlier value.
    for (int type = 1; type <= TableTypeCount; ++type) {
        if (isChecked(Round + type - 1)) {
            m_choice.type = static_cast<std::int16_t>(type);
            break;
        }
    }
    // A fraction is dropped, not rounded: 8.7 seats become 8.
    m_choice.seats = static_cast<std::int16_t>(std::trunc(ParseNumber(controlText(Seats))));
    closeWindow(Accepted);
}

std::optional<TableChoice> ChooseTableType(QWidget* parent) {
    const engine::RecordHandle record = WeddingRecord.record();
    TableChoice choice;
    if (EngineFailed(engine::GetShort(record, wedd::TableType, choice.type)) ||
        EngineFailed(engine::GetShort(record, wedd::PeoplePerTable, choice.seats))) {
        return std::nullopt;
    }
    TableTypeDialog dialog(parent, choice,
                           FieldText(WeddingRecord.table(), record, wedd::PeoplePerTable));
    dialog.exec();
    if (EngineFailed(engine::PutShort(record, wedd::PeoplePerTable, choice.seats)) ||
        EngineFailed(engine::PutShort(record, wedd::TableType, choice.type)) ||
        EngineFailed(engine::UpdateRecord(record))) {
        return std::nullopt;
    }
    return choice;
}
