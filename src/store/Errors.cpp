// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Errors.h"

#include "store/ErrorTable.h"
#include "store/Notify.h"

// Shows a box for each failing engine result and keeps a flag that makes every later EngineFailed
// call answer true, even for Ok, until StartEngineCommand clears it.
bool EngineErrorFlag = false;

namespace {
int g_reporting = 0; // EngineFailed boxes up at the moment
int g_failures = 0;
} // namespace

bool EngineFailed(engine::Result code) {
    if (code != engine::Ok) {
        // Counted before the box opens, so that a command started while it is up cannot clear the
        // flag.
        ++g_reporting;
        notify::Show(EngineErrorText(code), QStringLiteral("Paradox Error"), notify::Icon::None,
                     notify::Buttons::Ok);
        --g_reporting;
        EngineErrorFlag = true;
        ++g_failures;
    }
    return EngineErrorFlag;
}

int EngineFailureCount() {
    // Unlike the flag, this total is not reset by StartEngineCommand.
    return g_failures;
}

void StartEngineCommand() {
    if (g_reporting == 0) {
        EngineErrorFlag = false;
    }
}

QString EngineErrorText(int code) {
    for (const CodeText& entry : kEngineMessages) {
        if (entry.code == code) {
            return QString::fromLatin1(entry.text);
        }
    }
    if (code >= 200 && code <= 250) {
        return QStringLiteral("Internal error no: %1").arg(code);
    }
    return QStringLiteral("Undefined errorcode");
}
