// SPDX-License-Identifier: GPL-3.0-or-later
// The printout of one checklist (document "CheckList"): the title, then each
// item with a drawn box before it, crossed when the item is ticked. A list
// longer than a page goes on over further pages laid out the same way, each
// starting with the title.
#pragma once

#include "checklists/ChecklistStore.h"

#include <QString>
#include <QVector>

class PrintDevice;

// Prints the items as given (ticks as they stand on screen) on the device,
// in its default font. A title that is empty prints as "Checklist". A
// document or page the device refuses shows "Spooler error.  Unable to
// print.".
void PrintCheckList(PrintDevice& device, const QString& title, const QVector<ChecklistItem>& items);
