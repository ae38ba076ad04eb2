// SPDX-License-Identifier: GPL-3.0-or-later
// The failures of the common dialogs (print, print set-up, font) as message
// boxes. The dialogs of print/PrintDialogs.h report their extended error code
// here; ShowCommonDialogError shows its text.
#pragma once

#include <QString>

// The extended error code of the last common dialog, 0 meaning cancelled.
void SetCommonDialogError(unsigned code);
unsigned CommonDialogError();
QString CommonDialogErrorText(unsigned code); // empty when not in the table
// Shows the text of the last code (its low 16 bits) in an "Error..." box, or
// "Unknown Error" when the table has none; nothing for 0.
void ShowCommonDialogError();
