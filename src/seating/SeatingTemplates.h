// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog templates of the seating dialogs, with their control ids.
#pragma once

#include "toolkit/DialogTemplate.h"

namespace tmpl {

// "Seating": the floor plan ("Seating Layout"). The drawing area is made by
// the dialog itself, not by the template.
namespace seatinglayout {
enum Id : int {
    Status = 101,
    TableType = 102,
    Add = 103,
    Delete = 104,
    Seating = 105,
    Help = 106,
};
}
// Laid out in the smallest size of the dialog face in which the buttons
// and the status line clear the drawing area, which has a fixed size in
// pixels.
const dlg::Template& SeatingLayout();

// "TableType": the type and seat count of new tables ("Choose the table type").
namespace tabletype {
enum Id : int {
    Round = 101, // type n is the radio button Round + n - 1
    Other = 106,
    Seats = 107,
    Help = 108,
};
}
const dlg::Template& TableType();

// "SeatingList": the seat assignments of one table.
namespace seatinglist {
enum Id : int {
    Unassigned = 101,
    Seated = 102,
    Add = 103,
    Remove = 104,
    Help = 105,
    Seats = 106,
    // On by default: members whose reply is Declined are not offered.
    LeaveOutDeclined = 107,
};
}
const dlg::Template& SeatingList();

} // namespace tmpl
