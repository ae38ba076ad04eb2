// SPDX-License-Identifier: GPL-3.0-or-later
// The About box (command 1020): the program's title and version.
#pragma once

class QWidget;

void RunAboutDialog(QWidget* owner);
