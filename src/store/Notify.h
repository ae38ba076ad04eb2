// SPDX-License-Identifier: GPL-3.0-or-later
// Message boxes as the lower layers see them. The store and text layers only
// know this entry point; the toolkit (toolkit/MessageBox.h) installs the
// handler that shows real boxes (and lets tests script the answers).
#pragma once

#include <QString>

namespace notify {

enum class Icon { None, Stop, Question, Exclamation, Information };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
// The answers are the message box's button numbers (OK 1, Cancel 2, Yes 6, No 7).
enum Answer : int { AnswerOk = 1, AnswerCancel = 2, AnswerYes = 6, AnswerNo = 7 };

using Handler = int (*)(const QString& text, const QString& caption, Icon icon, Buttons buttons);

// Shows a box owned by the window that has the focus and returns the answer.
// Without a handler (no GUI) nothing is shown and the box's default answer
// (OK, or Yes for questions) is returned.
int Show(const QString& text, const QString& caption, Icon icon = Icon::None,
         Buttons buttons = Buttons::Ok);

void SetHandler(Handler handler);
Handler CurrentHandler();

} // namespace notify
