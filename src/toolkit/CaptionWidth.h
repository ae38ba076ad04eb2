// SPDX-License-Identifier: GPL-3.0-or-later
// The width a window needs for the window manager to show its whole caption
// in the title bar: the caption's text in a bold face of the application's
// font, plus room for the window's icon and its title-bar buttons.
#pragma once

#include <QString>

class QMessageBox;
class QWidget;

int CaptionWidth(const QString& caption);

// Makes a message box at least as wide as its caption needs (a message box
// otherwise sizes itself to its text and buttons only).
void FitCaption(QMessageBox& box);
