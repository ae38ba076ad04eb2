// SPDX-License-Identifier: GPL-3.0-or-later
// The floor plan ("Seating Layout"): the drawing area with the reception
// tables, and the buttons that choose the type of new tables, add, delete
// and seat tables. The plan is loaded when the dialog opens and stored as a
// whole by OK; assignments of the tables deleted in the dialog go with that
// save, and Cancel removes those of the tables added in this opening. The
// drawing area's context menu (and its shortcut) seats guests automatically
// at the tables of the saved plan.
#pragma once

#include "seating/SeatEditWindow.h"
#include "toolkit/TemplateDialog.h"

class SeatingLayoutDialog : public TemplateDialog {
    Q_OBJECT

  public:
    explicit SeatingLayoutDialog(QWidget* parent = nullptr);

    SeatEditWindow* area() const { return m_area; }
    std::int16_t currentType() const { return m_type; }
    std::int16_t currentSeats() const { return m_seats; }
    TablesState loaded() const { return m_state; }

  protected:
    void setupWindow() override;
    void controlNotify(int id, Notify what) override;
    void okPressed() override;
    void cancelPressed() override;
    bool commandReceived(int command) override;
    bool messageReceived(const post::MessageEvent& message) override;

  private:
    void showStatus();
    void chooseType();
    void addTable();
    void deleteTable();
    void seatTable();
    void seatAutomatically();

    SeatEditWindow* m_area;
    TablesState m_state;
    std::int16_t m_type = 1;
    std::int16_t m_seats = 0;
};
