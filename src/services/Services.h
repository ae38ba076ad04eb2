// SPDX-License-Identifier: GPL-3.0-or-later
// The services subsystem's entry points for the main window's command map.
#pragma once

#include <cstdint>

class QWidget;

// Command 1012 (Services): runs the services dialog modally over parent,
// unless the Vendor table cannot be opened.
void RunServicesDialog(QWidget* parent);

// Command 1006 (print the services list): the print dialog, then the
// services list on the chosen printer. Cancel in the print dialog prints
// nothing.
void PrintServicesListCommand(QWidget* parent);
// The services dialog opened at one vendor (the name list when there is no
// vendor of that ID).
void RunServicesDialogAt(QWidget* parent, std::int16_t vendorId);
// "Payments list": chooses the printer (or the preview) and prints every
// vendor payment by due day.
void PrintPaymentsListCommand(QWidget* parent);
