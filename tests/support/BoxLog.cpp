// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/BoxLog.h"

namespace {
// Record() is a plain function without an object, so it finds its log here. One pointer means one
// BoxLog at a time: destroying any of them clears it.
BoxLog* g_log = nullptr;

int Record(const QString& text, const QString& caption, notify::Icon icon,
           notify::Buttons buttons) {
    g_log->boxes.append({text, caption, icon, buttons});
    if (!g_log->answers.isEmpty()) {
        return g_log->answers.takeFirst();
    }
    return (buttons == notify::Buttons::YesNo || buttons == notify::Buttons::YesNoCancel)
               ? notify::AnswerYes
               : notify::AnswerOk;
}
} // namespace

BoxLog::BoxLog() : m_previous(notify::CurrentHandler()) {
    g_log = this;
    notify::SetHandler(&Record);
}

BoxLog::~BoxLog() {
    // The old handler goes back first, since Record() uses g_log without a null check.
    notify::SetHandler(m_previous);
    g_log = nullptr;
}

QStringList BoxLog::texts() const {
    QStringList texts;
    for (const ShownBox& box : boxes) {
        texts << box.caption + QStringLiteral(": ") + box.text;
    }
    return texts;
}
