// SPDX-License-Identifier: GPL-3.0-or-later
// The two printed services reports: the one-page info sheet of one vendor
// and the list of every vendor. Both draw only through a PrintDevice; the
// caller gets the device (GetPrinterDC) and deletes it afterwards.
#pragma once

#include "store/Engine.h"

class PrintDevice;

// The "Vendor Info" sheet of the vendor held in the record buffer (just
// loaded from the open Vendor table). One page.
void PrintSupplierSheet(engine::TableHandle table, engine::RecordHandle record,
                        PrintDevice& device);

// The "Vendor List" document: every vendor in name order with its contact,
// address, date and quote. Opens and closes its own table, walking it
// through a Name index that it adds for the walk and drops again.
void PrintServicesList(PrintDevice& device);
