// SPDX-License-Identifier: GPL-3.0-or-later
// The "Payments list" printout: every vendor payment by due day (those
// without a day last) with its vendor, what it is, its amount and whether it
// is paid, then the totals paid and still to pay. Draws only through a
// PrintDevice; the caller gets the device (GetPrinterDC, which also gives
// the preview) and deletes it afterwards.
#pragma once

class PrintDevice;

void PrintPaymentsList(PrintDevice& device);
