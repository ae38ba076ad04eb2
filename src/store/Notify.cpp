// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Notify.h"

namespace notify {
namespace {
// Passes message box requests to one handler shared by the whole program; while the pointer is
// null, Show answers by itself from the button set.
Handler g_handler = nullptr;
}

int Show(const QString& text, const QString& caption, Icon icon, Buttons buttons) {
    if (g_handler) {
        return g_handler(text, caption, icon, buttons);
    }
    return (buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel) ? AnswerYes : AnswerOk;
}

void SetHandler(Handler handler) {
    g_handler = handler;
}
Handler CurrentHandler() {
    return g_handler;
}

} // namespace notify
