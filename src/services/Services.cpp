// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/Services.h"

#include "print/PrintSettings.h"
#include "services/PaymentsReport.h"
#include "services/ServicesInfoDialog.h"
#include "services/ServicesReports.h"

// Runs the services dialog and the two list printouts, each call building its own dialog or device
// and releasing it on return. A dialog whose table did not open is never run.
void RunServicesDialog(QWidget* parent) {
    ServicesInfoDialog dialog(parent);
    if (dialog.opened()) {
        dialog.exec();
    }
}

void RunServicesDialogAt(QWidget* parent, std::int16_t vendorId) {
    ServicesInfoDialog dialog(parent);
    if (dialog.opened()) {
        // Only stores the ID; the dialog reads it while setting up its window.
        dialog.startAtVendor(vendorId);
        dialog.exec();
    }
}

void PrintPaymentsListCommand(QWidget* parent) {
    const std::unique_ptr<PrintDevice> device =
        GetPrinterDC(parent, QStringLiteral("Payments List"));
    // No device means nothing is printed.
    if (device) {
        PrintPaymentsList(*device);
    }
}

void PrintServicesListCommand(QWidget* parent) {
    const std::unique_ptr<PrintDevice> device =
        GetPrinterDC(parent, QStringLiteral("Services List"));
    if (device) {
        PrintServicesList(*device);
    }
}
