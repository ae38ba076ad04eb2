// SPDX-License-Identifier: GPL-3.0-or-later
#include "seating/Seating.h"

#include "print/PrintSettings.h"
#include "seating/SeatingLayoutDialog.h"
#include "seating/SeatingReport.h"

void RunSeatingLayout(QWidget* parent) {
    SeatingLayoutDialog dialog(parent);
    // Returns only once the dialog is closed; the result is not used.
    dialog.exec();
}

void PrintSeatingListCommand(QWidget* parent) {
    // The if owns the device and destroys it after printing; null skips the list.
    if (const std::unique_ptr<PrintDevice> device =
            GetPrinterDC(parent, QStringLiteral("Seating List"))) {
        PrintSeatingList(*device);
    }
}
