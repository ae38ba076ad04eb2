// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/ChangedMark.h"

#include "store/Notify.h"
#include "toolkit/GuiApplication.h"
#include "toolkit/TemplateDialog.h"

#include <QSessionManager>

// Keeps one flag for unsaved edits and asks about it on closing. Both saving paths go through
// runSave, which drops the flag only after the save function returns true. The session-end helpers
// turn a false answer into a cancelled logout.
ChangedMark::ChangedMark(QString question, std::function<bool()> save, Asker asker)
    : m_question(std::move(question)), m_save(std::move(save)), m_asker(asker) {}

bool ChangedMark::runSave() {
    if (!m_save()) {
        return false;
    }
    m_set = false;
    return true;
}

bool ChangedMark::saveIfChanged() {
    return !m_set || runSave();
}

bool ChangedMark::query() {
    if (!m_set) {
        return true;
    }
    const bool dialog = m_asker == Asker::Dialog;
    const int answer = notify::Show(
        m_question, dialog ? QStringLiteral("Attention!") : QStringLiteral("Wedding Planner"),
        dialog ? notify::Icon::Stop : notify::Icon::Question, notify::Buttons::YesNoCancel);
    switch (answer) {
    case notify::AnswerYes:
        return runSave();
    case notify::AnswerNo:
        // The mark stays set here, so another query before clear asks again.
        return true;
    // Any answer but Yes or No refuses the close and leaves the mark set.
    default:
        return false;
    }
}

void OnSessionEnd(QObject* receiver, std::function<bool()> mayEnd) {
    QGuiApplication* app = GuiApplication();
    if (!app) {
        return; // no desktop session without a GUI
    }
    // With receiver as context object, its destruction ends the connection, so the dialog pointer
    // captured below cannot outlive its dialog.
    QObject::connect(app, &QGuiApplication::commitDataRequest, receiver,
                     [mayEnd = std::move(mayEnd)](QSessionManager& manager) {
                         if (!mayEnd()) {
                             manager.cancel();
                         }
                     });
}

void CloseOnSessionEnd(TemplateDialog* dialog) {
    OnSessionEnd(dialog, [dialog] { return dialog->closeWindow(QDialog::Accepted); });
}
