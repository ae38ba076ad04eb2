// SPDX-License-Identifier: GPL-3.0-or-later
// Phone-number tidying for the phone edits of the guest and services dialogs.
#pragma once

class QLineEdit;

// Rewrites the edit's text (at most its first 64 characters are read) as
// NNN-NNNN when it holds 7 digits or (NNN) NNN-NNNN when it holds 10; any
// other text stays as the user typed it. Dialogs call it when a phone edit
// loses the focus.
void FormatPhone(QLineEdit* edit);

// Makes the edit call FormatPhone on itself whenever it loses the focus.
void FormatPhoneOnFocusOut(QLineEdit* edit);
