// SPDX-License-Identifier: GPL-3.0-or-later
// The "Seating List" document: under an underlined heading for each table
// (its number and seat count), the family members seated there. Draws only
// through the print device; the caller gets the device and deletes it.
#pragma once

class PrintDevice;

// Opens and closes its own tables. Missing tables and a refused print job
// are told in their boxes; an assignment whose family or member is gone
// prints with a placeholder name, one whose table is gone is left out.
void PrintSeatingList(PrintDevice& device);
