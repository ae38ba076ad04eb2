// SPDX-License-Identifier: GPL-3.0-or-later
// The guest subsystem's entry points for the main window's command map.
#pragma once

class QWidget;

// Command 1011 (Guests): runs the guest dialog modally over parent.
void RunGuestDialog(QWidget* parent);

// Command 1001 (print the guest list): the print dialog, then the guest list
// on the chosen printer. Cancel in the print dialog prints nothing.
void PrintGuestListCommand(QWidget* parent);

// Utilities, "Export guests...": the guest list into a spreadsheet file.
void ExportGuestsCommand(QWidget* parent);
// Utilities, "Import guests...": families from a spreadsheet file, added as
// new families after a preview of what is added and what is refused.
void ImportGuestsCommand(QWidget* parent);
// Utilities, "Menu choices...": the meals the guests choose from
// (MenuChoicesDialog.h).
void MenuChoicesCommand(QWidget* parent);
// File > Print, "Caterer's report...": meals and dietary needs by table or by
// guest (CatererReport.h).
void CatererReportCommand(QWidget* parent);
