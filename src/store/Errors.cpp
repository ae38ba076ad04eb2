#include "store/Errors.h"

#include "store/ErrorTable.h"
#include "store/Notify.h"

bool EngineErrorFlag = false;

namespace {
unsigned g_commonDialogError = 0;
}

bool EngineFailed(engine::Result code) {
    if (code != engine::Ok) {
        notify::Show(EngineErrorText(code), QStringLiteral("Paradox Error"), notify::Icon::None,
                     notify::Buttons::Ok);
        EngineErrorFlag = true;
    }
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

void SetCommonDialogError(unsigned code) {
    g_commonDialogError = code;
}
unsigned CommonDialogError() {
    return g_commonDialogError;
}

QString CommonDialogErrorText(unsigned code) {
    for (const CodeText& entry : kCommonDialogMessages) {
        if (static_cast<unsigned>(entry.code) == code) {
            return QString::fromLatin1(entry.text);
        }
    }
    return QString();
}

void ShowCommonDialogError() {
    const unsigned code = g_commonDialogError & 0xffffu;
    if (code == 0) {
        return;
    }
    const QString text = CommonDialogErrorText(code);
    if (!text.isEmpty()) {
        notify::Show(text, QStringLiteral("Error..."), notify::Icon::None, notify::Buttons::Ok);
    } else {
        notify::Show(QStringLiteral("Unknown Error"), QStringLiteral("Common Dialog Error..."),
                     notify::Icon::None, notify::Buttons::Ok);
    }
}
