// SPDX-License-Identifier: GPL-3.0-or-later
// The seating subsystem's entry points for the main window's command map.
#pragma once

class QWidget;

// Command 1015 (Seating): the floor plan, modal over parent.
void RunSeatingLayout(QWidget* parent);

// Command 1007 (print the seating list): the print dialog, then the seating
// list on the chosen printer. Cancel in the print dialog prints nothing.
void PrintSeatingListCommand(QWidget* parent);
