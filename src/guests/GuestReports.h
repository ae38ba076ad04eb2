// SPDX-License-Identifier: GPL-3.0-or-later
// The two printed guest reports: the one-page info sheet of one family and
// the guest list of every family. Both draw only through a PrintDevice; the
// caller gets the device (GetPrinterDC) and deletes it afterwards.
#pragma once

class GuestStore;
class PrintDevice;

// The "Guest Info" sheet of the family held in the store's Guest record
// buffer, its members searched through the store's Names buffer. One page.
void PrintGuestSheet(GuestStore& store, PrintDevice& device);

// The "Guest List" document: every family in creation order with its
// members, their tables (from Seating when it exists), RSVP and child marks
// and the family's address, then four totals. Opens and closes its own tables.
void PrintGuestList(PrintDevice& device);
