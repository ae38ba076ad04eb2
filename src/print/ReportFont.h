// SPDX-License-Identifier: GPL-3.0-or-later
// The report font: the font place cards and invitation addresses print in,
// chosen by the user in the "Select a Font" dialog.
#pragma once

#include "device/PrintDevice.h"

class QWidget;

// Bold "Times New Roman", height 26, width 10, no escapement, ANSI character
// set, default precisions, proof quality, variable pitch.
FontDescription StartingReportFont();

// Sets `font` to StartingReportFont() (every call starts there; an earlier
// choice is not remembered) and runs the "Select a Font" dialog from it, in
// which the user chooses the face and the style but not the size. OK: true,
// `font` holds the chosen face and style. Cancel: false, nothing shown.
// A failure: false after the common-dialog error was shown.
bool ChooseReportFont(QWidget* owner, FontDescription& font);
