// SPDX-License-Identifier: GPL-3.0-or-later
#include "seating/SeatingLayoutDialog.h"

#include "help/ShowHelp.h"
#include "seating/AutoSeatDialog.h"
#include "seating/ChartExport.h"
#include "seating/FindSeatList.h"
#include "seating/SeatingChart.h"
#include "seating/SeatingListDialog.h"
#include "seating/SeatingTemplates.h"
#include "seating/TableCards.h"
#include "seating/TableTypeDialog.h"
#include "store/Catalogue.h"
#include "store/Errors.h"
#include "toolkit/HelpContexts.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Messages.h"
#include "toolkit/Shell.h"

#include <QAction>

using namespace tmpl::seatinglayout;

SeatingLayoutDialog::SeatingLayoutDialog(QWidget* parent)
    : TemplateDialog(tmpl::SeatingLayout(), parent), m_area(new SeatEditWindow(this)) {
    m_state = m_area->load();
    m_area->onDoubleClick = [this] { seatTable(); };
    auto* seatGuests = new QAction(QStringLiteral("Seat guests automatically..."), this);
    seatGuests->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    seatGuests->setShortcutContext(Qt::WindowShortcut);
    seatGuests->setShortcutVisibleInContextMenu(true);
    connect(seatGuests, &QAction::triggered, this, [this] { seatAutomatically(); });
    addAction(seatGuests);
    m_area->addAction(seatGuests);
    auto* chart = new QAction(QStringLiteral("Seating &chart..."), this);
    connect(chart, &QAction::triggered, this, [this] {
        m_area->endPlacing();
        PrintSeatingChartCommand(this, &m_area->tables());
    });
    m_area->addAction(chart);
    auto* seatList = new QAction(QStringLiteral("&Find your seat list..."), this);
    connect(seatList, &QAction::triggered, this, [this] {
        m_area->endPlacing();
        PrintSeatListCommand(this, &m_area->tables());
    });
    m_area->addAction(seatList);
    auto* tableCards = new QAction(QStringLiteral("Ta&ble cards..."), this);
    connect(tableCards, &QAction::triggered, this, [this] {
        m_area->endPlacing();
        PrintTableCardsCommand(this, &m_area->tables());
    });
    m_area->addAction(tableCards);
    auto* exportChart = new QAction(QStringLiteral("E&xport seating chart..."), this);
    connect(exportChart, &QAction::triggered, this, [this] {
        m_area->endPlacing();
        ExportSeatingChartCommand(this, &m_area->tables());
    });
    m_area->addAction(exportChart);
    m_area->setContextMenuPolicy(Qt::ActionsContextMenu);
    const engine::RecordHandle wedding = WeddingRecord.record();
    if (EngineFailed(engine::GetShort(wedding, wedd::PeoplePerTable, m_seats)) ||
        EngineFailed(engine::GetShort(wedding, wedd::TableType, m_type))) {
        m_seats = 0;
        m_type = 1;
    }
    showStatus();
}

void SeatingLayoutDialog::setupWindow() {
    // The keys choose and move tables from the start; Tab goes on from the
    // plan to the buttons, from the top.
    m_area->setFocus(Qt::OtherFocusReason);
    if (m_state == TablesState::Missing) {
        post::PostCommand(this, TableType);
    }
}

void SeatingLayoutDialog::showStatus() {
    setControlText(Status, QStringLiteral("Using %1 table that seats %2 people.")
                               .arg(TableTypeName(m_type))
                               .arg(m_seats));
}

void SeatingLayoutDialog::chooseType() {
    m_area->endPlacing();
    if (const std::optional<TableChoice> choice = ChooseTableType(this)) {
        m_type = choice->type;
        m_seats = choice->seats;
        showStatus();
    }
}

void SeatingLayoutDialog::addTable() {
    // A number that could not be drawn (its box has been shown) adds no table.
    if (const std::int16_t id = NextID(wedd::TableID); id != 0) {
        m_area->addTable(id, m_type, m_seats);
    }
}

void SeatingLayoutDialog::deleteTable() {
    m_area->deleteSelected();
}

void SeatingLayoutDialog::seatTable() {
    m_area->endPlacing();
    TableEntry* selected = m_area->selected();
    if (!selected) {
        return;
    }
    m_area->setChanged(true);
    // The id and seat count are copied out, and the entry is looked up again afterwards, so no
    // pointer into the list is used across the modal dialog.
    const std::int16_t id = selected->id;
    std::int16_t seats = selected->seats;
    EditTableAssignments(this, id, seats);
    // The assignments dialog does not touch the plan; its entry is still there.
    if (TableEntry* entry = m_area->selected(); entry && entry->id == id) {
        entry->seats = seats;
    }
}

void SeatingLayoutDialog::seatAutomatically() {
    m_area->endPlacing();
    // Guests are seated at the tables of the saved layout: Yes saves the plan
    // first, No seats them at the tables saved before, Cancel goes back to
    // the floor plan.
    if (m_area->isChanged()) {
        const int answer =
            MessageBox::show(QStringLiteral("Save changes to the seating layout first?\r\n"
                                            "Guests are seated at the tables of the saved layout."),
                             QStringLiteral("Attention!"), notify::Icon::Question,
                             notify::Buttons::YesNoCancel);
        if (answer == notify::AnswerNo) {
            RunAutoSeating(this);
            return;
        }
        if (answer != notify::AnswerYes) {
            return;
        }
        if (m_state == TablesState::Damaged) {
            ShowTableCorrupted(tables::Schema.name());
            return;
        }
        if (!SaveTables(m_area->tables(), m_area->deleted())) {
            return; // the failure has been shown; the plan stays changed
        }
        m_area->markSaved();
        m_state = TablesState::Loaded;
    }
    RunAutoSeating(this);
}

void SeatingLayoutDialog::controlNotify(int id, Notify what) {
    if (what != Notify::Clicked) {
        return;
    }
    switch (id) {
    case TableType:
        chooseType();
        break;
    case Add:
        addTable();
        break;
    case Delete:
        deleteTable();
        break;
    case Seating:
        seatTable();
        break;
    case Help:
        HelpContext = helpctx::SeatingLayout;
        ShowHelp(this, MainHelpFile(), HelpContext);
        break;
    default:
        break;
    }
}

bool SeatingLayoutDialog::commandReceived(int command) {
    if (command == TableType) {
        chooseType();
        return true;
    }
    return false;
}

bool SeatingLayoutDialog::messageReceived(const post::MessageEvent& message) {
    if (message.message() == msg::DeleteKey) {
        deleteTable();
        return true;
    }
    return false;
}

void SeatingLayoutDialog::okPressed() {
    m_area->endPlacing();
    if (m_area->isChanged()) {
        if (m_state == TablesState::Damaged) {
            // The stored plan could not be read; this one is never saved over it.
            ShowTableCorrupted(tables::Schema.name());
            return;
        }
        // The flag stays set when the save fails, which keeps the dialog open with the plan
        // intact.
        m_area->setChanged(!SaveTables(m_area->tables(), m_area->deleted()));
        if (m_area->isChanged()) {
            return; // the failure has been shown; the plan can be saved again or dropped
        }
    }
    closeWindow(Accepted);
}

void SeatingLayoutDialog::cancelPressed() {
    m_area->endPlacing();
    // Assignments made for tables that are not kept would seat guests at
    // tables that do not exist.
    DeleteAssignmentsOf(m_area->added());
    done(Rejected);
}
