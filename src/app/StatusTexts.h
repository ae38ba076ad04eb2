// SPDX-License-Identifier: GPL-3.0-or-later
// The status-line texts of the menu items, speed-bar buttons and popup
// menus, by string number: command + 2300 for a command, 2500 + slot for a
// popup menu (see MainWindow), system command + 2300 for the system menu.
#pragma once

#include <QString>

// The text numbered `number`; empty when there is none.
QString StatusText(int number);

// Popup slot numbers start here.
inline constexpr int PopupTextBase = 2500;
