// SPDX-License-Identifier: GPL-3.0-or-later
// The budget subsystem's entry point for the main window's command map.
#pragma once

class QWidget;

// Command 1013: brings the open worksheet forward, or loads the sheet and
// opens the worksheet. When the table cannot be loaded nothing opens (the
// error has been shown).
void OpenBudgetWorksheet(QWidget* mainWindow);

// Command 1052: brings the budget chart forward, or opens it beside the
// worksheet (opening the worksheet first when it is not open). Nothing opens
// when the worksheet cannot be loaded (the error has been shown).
void OpenBudgetChart(QWidget* mainWindow);
