/*
 * Turns engine result codes into message boxes and a lasting failure flag, looking the wording up
 * in a table first.
 */
#include "store/Errors.h"

#include "store/ErrorTable.h"
#include "store/Notify.h"

bool EngineErrorFlag = false;

bool EngineFailed(engine::Result code) {
    if (code != engine::Ok) {
        notify::Show(EngineErrorText(code), QStringLiteral("Paradox Error"), notify::Icon::None,
                     notify::Buttons::Ok);
        EngineErrorFlag = true;
    }
    // The flag is returned, not this code's own outcome: after a 97, a later 0 shows no box yet
    // yields true.
    return EngineErrorFlag;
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
