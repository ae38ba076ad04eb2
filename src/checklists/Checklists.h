// SPDX-License-Identifier: GPL-3.0-or-later
// The checklist subsystem's entry point for the main window's command map.
#pragma once

// Commands 1021 to 1036 (list = command - 1020): when the list's window is
// open it is restored (when minimised) and gets the focus; otherwise a new
// window is opened for it in the main window. Without the Checks table this
// shows "Checklist database doesn't exist." and does nothing else.
void OpenChecklist(int list);
