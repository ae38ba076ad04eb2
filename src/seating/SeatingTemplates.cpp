// SPDX-License-Identifier: GPL-3.0-or-later
#include "seating/SeatingTemplates.h"

#include "seating/SeatEditWindow.h"
#include "toolkit/HelpContexts.h"

namespace tmpl {

using namespace dlg;

namespace {

// Describes three seating dialogs as tables of controls and hands each out by reference. Two of
// them are fixed; the floor plan layout is built on first use, with a point size raised until its
// buttons and status line clear the drawing area, whose size in pixels comes from SeatEditWindow.
constexpr const char* kFace = LayoutFace;
constexpr int kPointSize = LayoutPointSize;

// The seat count of a new table: two digits; of a table: at most nine characters.
constexpr int kTypeSeatsLimit = 2;
constexpr int kTableSeatsLimit = 9;

// The buttons' 200 across and the status line's 137 down are repeated in FitsDrawingArea; moving
// either here means changing it there too.
const Control kSeatingLayoutControls[] = {
    {seatinglayout::TableType, Kind::PushButton, "&Table Type", 200, 9, 40, 14},
    {seatinglayout::Add, Kind::PushButton, "&Add", 200, 29, 40, 14},
    {seatinglayout::Delete, Kind::PushButton, "&Delete", 200, 49, 40, 14},
    {seatinglayout::Seating, Kind::PushButton, "&Seating", 200, 69, 40, 14},
    {IdOk, Kind::PushButton, "&OK", 200, 89, 40, 14},
    {IdCancel, Kind::PushButton, "&Cancel", 200, 109, 40, 14},
    {seatinglayout::Help, Kind::PushButton, "&Help", 200, 129, 40, 14},
    {seatinglayout::Status, Kind::Static, "", 9, 137, 179, 8, NoWrap},
};

// The IDs count up from Round in the order of the types in TableTypeName, so a button's distance
// from Round gives its type less one: Square is Round + 2 and type 3.
const Control kTableTypeControls[] = {
    {tabletype::Round, Kind::RadioButton, "Round", 11, 7, 42, 12, Group, 0, nullptr,
     helpctx::TableRound},
    {tabletype::Round + 1, Kind::RadioButton, "Oval", 11, 25, 33, 12, NoStyle, 0, nullptr,
     helpctx::TableOval},
    {tabletype::Round + 2, Kind::RadioButton, "Square", 11, 43, 45, 12, NoStyle, 0, nullptr,
     helpctx::TableSquare},
    {tabletype::Round + 3, Kind::RadioButton, "Rectangular", 86, 7, 53, 12, NoStyle, 0, nullptr,
     helpctx::TableRectangular},
    // "Octagon" is 45 units wide, so that its text fits beside the button.
    {tabletype::Round + 4, Kind::RadioButton, "Octagon", 86, 25, 45, 12, NoStyle, 0, nullptr,
     helpctx::TableOctagon},
    {tabletype::Other, Kind::RadioButton, "Other", 86, 43, 32, 12, NoStyle, 0, nullptr,
     helpctx::TableOther},
    {NoId, Kind::Static, "How many people does this table seat?", 11, 63, 132, 8, Group},
    {tabletype::Seats, Kind::Edit, "", 145, 61, 20, 12, NoStyle, kTypeSeatsLimit, nullptr,
     helpctx::TableSeats},
    {IdOk, Kind::DefPushButton, "&OK", 180, 7, 35, 14},
    {IdCancel, Kind::PushButton, "&Cancel", 180, 33, 35, 14},
    {tabletype::Help, Kind::PushButton, "&Help", 180, 59, 35, 14},
};
const Template kTableType{"TableType", "Choose the table type", 229, 81, kTableTypeControls, kFace,
                          kPointSize};

// Shared by both lists, because entries move between them in the same form. MultiSelect lets
// several move at once, and UseTabStops is there for the tabs that AssignmentEntry puts before the
// IDs.
constexpr Styles kListStyles = Sorted | MultiSelect | UseTabStops | TabStop;

// The default button is Add here, not OK as in the table type dialog.
const Control kSeatingListControls[] = {
    {NoId, Kind::Static, "Unassigned Guests:", 8, 7, 94, 8},
    {seatinglist::Unassigned, Kind::ListBox, "", 8, 20, 94, 97, kListStyles},
    {NoId, Kind::Static, "Table seats:", 158, 7, 41, 8},
    {seatinglist::Seats, Kind::Edit, "", 204, 5, 23, 12, NoStyle, kTableSeatsLimit},
    {seatinglist::Seated, Kind::ListBox, "", 158, 20, 94, 97, kListStyles},
    {seatinglist::Add, Kind::DefPushButton, "&Add -->", 110, 19, 40, 14},
    {seatinglist::Remove, Kind::PushButton, "<-- &Remove", 110, 40, 40, 14},
    {IdOk, Kind::PushButton, "&OK", 110, 61, 40, 14},
    {IdCancel, Kind::PushButton, "&Cancel", 110, 82, 40, 14},
    {seatinglist::Help, Kind::PushButton, "&Help", 110, 103, 40, 14},
    {seatinglist::LeaveOutDeclined, Kind::CheckBox, "Leave out guests who have &declined", 8, 122,
     244, 10},
};
const Template kSeatingList{
    "SeatingList", "Seating Assignments", 260, 136, kSeatingListControls, kFace, kPointSize};

// The least base units in which the layout's controls clear the drawing
// area: the buttons start at 200 units across, the status line at 137 down.
bool FitsDrawingArea(const DialogUnits& units) {
    // QRect::right() is the last pixel inside, so adding 1 gives the first one outside; half the
    // left margin is then kept as a gap. An area starting at 10 and 300 wide ends at 309, so the
    // buttons must start at 315 or later. Downwards the gap is 2 pixels.
    const QRect area = SeatEditWindow::frame();
    return units.toPixelsX(200) >= area.right() + 1 + area.left() / 2 &&
           units.toPixelsY(137) >= area.bottom() + 1 + 2;
}

Template MakeSeatingLayout() {
    Template layout{"Seating", "Seating Layout", 248, 153, kSeatingLayoutControls,
                    kFace,     kPointSize};
    // Sizes are tried upward and the first that fits is kept, so the dialog grows no more than
    // needed. If none fits, it keeps the last one tried, 23.
    for (int size = kPointSize; size < 24; ++size) {
        // Set before measuring, because TemplateFont is given the layout and the units follow from
        // its font.
        layout.pointSize = size;
        if (FitsDrawingArea(DialogUnits(TemplateFont(layout)))) {
            break;
        }
    }
    return layout;
}

} // namespace

const Template& SeatingLayout() {
    // Built once, on the first call, and not at program start like the other two, since it has to
    // measure a font. Later calls return the same object.
    static const Template layout = MakeSeatingLayout();
    return layout;
}
const Template& TableType() {
    return kTableType;
}
const Template& SeatingList() {
    return kSeatingList;
}

} // namespace tmpl
