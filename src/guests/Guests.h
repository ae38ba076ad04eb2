// The guest subsystem's entry points for the main window's command map.
#pragma once

class QWidget;

// Command 1011 (Guests): runs the guest dialog modally over parent.
void RunGuestDialog(QWidget* parent);

// Command 1001 (print the guest list): the print dialog, then the guest list
// on the chosen printer. Cancel in the print dialog prints nothing.
void PrintGuestListCommand(QWidget* parent);
