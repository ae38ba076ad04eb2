// SPDX-License-Identifier: GPL-3.0-or-later
#include "guests/Guests.h"

#include "guests/GuestInfoDialog.h"
#include "guests/GuestReports.h"
#include "print/PrintSettings.h"

// Runs the guest dialog modally, and prints the guest list only when the print dialog hands back a
// device.
void RunGuestDialog(QWidget* parent) {
    GuestInfoDialog dialog(parent);
    dialog.exec();
}

void PrintGuestListCommand(QWidget* parent) {
    const std::unique_ptr<PrintDevice> device = GetPrinterDC(parent, QStringLiteral("Guest List"));
    // No device means nothing to print.
    if (device) {
        PrintGuestList(*device);
    }
}
