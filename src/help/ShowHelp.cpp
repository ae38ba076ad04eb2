// SPDX-License-Identifier: GPL-3.0-or-later
#include "help/ShowHelp.h"

#include "store/TestHooks.h"
#include "store/ProgramDir.h"

bool HelpInUse = false;

namespace {
HelpRequestFunction g_helpRequest;

bool Request(const QString& helpFile, HelpViewer::Command command, quint32 context) {
    if (g_helpRequest) {
        return g_helpRequest(helpFile, command, context);
    }
    return HelpViewer::request(helpFile, command, context);
}

// Takes the answer of a request already made and passes it on unchanged, so both callers can
// return it directly.
bool Settle(bool accepted, const QString& helpFile) {
    if (accepted) {
        HelpInUse = true;
    } else {
        // A refusal leaves the viewer as it was, so a window from an earlier request would stay
        // open while HelpInUse says there is none; the quit closes it.
        Request(helpFile, HelpViewer::Command::Quit, 0);
        HelpInUse = false;
    }
    return accepted;
}
} // namespace

QString MainHelpFile() {
    return ProgramFile(QStringLiteral("NUPTOVA.HLP"));
}
QString TipsHelpFile() {
    return ProgramFile(QStringLiteral("TIPS.HLP"));
}
QString EtiquetteHelpFile() {
    return ProgramFile(QStringLiteral("ETIQUETT.HLP"));
}

bool ShowHelp(QWidget* owner, const QString& helpFile, quint32 context) {
    Q_UNUSED(owner);
    const auto command =
        context == 0 ? HelpViewer::Command::Contents : HelpViewer::Command::Context;
    return Settle(Request(helpFile, command, context), helpFile);
}

bool ShowHelpOnHelp(QWidget* owner) {
    Q_UNUSED(owner);
    // A bare name, not a ProgramFile path: the viewer itself looks relative names up in the
    // program's directory.
    const QString file = HelpViewer::helpOnHelpFileName();
    return Settle(Request(file, HelpViewer::Command::HelpOnHelp, 0), file);
}

void QuitHelp() {
    // Goes past Settle, because an accepted quit returns true and would set HelpInUse; the flag
    // keeps its value here.
    Request(MainHelpFile(), HelpViewer::Command::Quit, 0);
}

void SetHelpRequestForTests(HelpRequestFunction function) {
    RegisterTestHookReset(&g_helpRequest, [] { g_helpRequest = nullptr; });
    g_helpRequest = std::move(function);
}
