// SPDX-License-Identifier: GPL-3.0-or-later
// Command numbers: what every menu item, accelerator and speed-bar button
// sends to the main window (a child window passes on the commands it does not
// handle). A menu item's help topic and status text are numbered command +
// 2300 (helpctx::ForCommand).
#pragma once

namespace cmd {

// File
inline constexpr int YourWedding = 1000;
inline constexpr int PrintGuestList = 1001;
inline constexpr int PrintPlaceCards = 1002;
inline constexpr int PrintLabels = 1003;
inline constexpr int PrintServicesList = 1006;
inline constexpr int PrintSeating = 1007;
inline constexpr int PrinterSetup = 1009;
// The last item of the Print popup; numbered past every other command.
inline constexpr int PrintAddressLabels = 1049;
// Printouts of the reception added after it, at the end of the Print popup.
inline constexpr int PrintSeatingChart = 1060;
inline constexpr int PrintSeatList = 1061;
inline constexpr int PrintEscortCards = 1062;
inline constexpr int PrintTableCards = 1063;
inline constexpr int ExportSeatingChart = 1064;
inline constexpr int PrintCatererReport = 1081;
// Another data folder's wedding in place of the current one, and the recent
// ones (the most recent first).
inline constexpr int OpenWeddingFolder = 1071;
inline constexpr int FirstRecentWedding = 1072;
inline constexpr int LastRecentWedding = 1076;
constexpr bool IsRecentWedding(int command) {
    return command >= FirstRecentWedding && command <= LastRecentWedding;
}
inline constexpr int Exit = 24340;

// Guests, Budget, Seating
inline constexpr int Guests = 1011;
inline constexpr int Services = 1012;
inline constexpr int Worksheet = 1013;
inline constexpr int Seating = 1015;

// Help
inline constexpr int Tips = 1016;
inline constexpr int Etiquette = 1017;
inline constexpr int HelpContents = 1018;
inline constexpr int HelpOnHelp = 1019;
inline constexpr int About = 1020;

// Checklists: checklist n (1 to 16) is command 1020 + n.
inline constexpr int FirstChecklist = 1021;
inline constexpr int LastChecklist = 1036;
constexpr int ChecklistCommand(int number) {
    return 1020 + number;
}
constexpr int ChecklistNumber(int command) {
    return command - 1020;
}
constexpr bool IsChecklistCommand(int command) {
    return command >= FirstChecklist && command <= LastChecklist;
}

// The checklists and payments due now (Checklists menu, end of the speed bar).
inline constexpr int WhatsDue = 1050;
// Every vendor payment by due day (File > Print, end).
inline constexpr int PrintPaymentsList = 1051;
// The budgeted and actual amounts of each category as a chart (Window menu,
// the worksheet's button bar).
inline constexpr int BudgetChart = 1052;
// Every vendor payment as a spreadsheet file (Utilities).
inline constexpr int ExportPayments = 1053;

// Posted by the start-up; the accelerators.
inline constexpr int TitleScreen = 1038;
inline constexpr int ContextHelp = 1039;  // F1
inline constexpr int MinimizeMain = 1046; // F9

// Utilities
inline constexpr int Backup = 1043;
inline constexpr int Restore = 1044;
inline constexpr int Reindex = 1045;
inline constexpr int ExportGuests = 1047;
inline constexpr int ImportGuests = 1048;
inline constexpr int RestoreSnapshot = 1070;
inline constexpr int MenuChoices = 1080;

// Window (the multiple-document area's own commands)
inline constexpr int ArrangeIcons = 24335;
inline constexpr int Tile = 24336;
inline constexpr int Cascade = 24337;
inline constexpr int CloseAll = 24338;

} // namespace cmd

// Control ids every dialog shares.
namespace ctl {
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
} // namespace ctl
