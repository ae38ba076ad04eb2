/*
 * Reduces the Yes, No and Cancel answers to whether closing may go on, and lets an open dialog's
 * own checks decide whether the session may end.
 */
#include "guests/DialogQueries.h"

#include "store/Notify.h"
#include "toolkit/TemplateDialog.h"

#include <QGuiApplication>
#include <QSessionManager>

bool AskToSave(const QString& question, const std::function<bool()>& save) {
    switch (notify::Show(question, QStringLiteral("Attention!"), notify::Icon::Stop,
                         notify::Buttons::YesNoCancel)) {
    case notify::AnswerYes:
        return save();
    case notify::AnswerNo:
        return true;
    default:
        return false;
    }
}

void CloseOnSessionEnd(TemplateDialog* dialog) {
    // With the dialog as context object, the connection ends when the dialog is destroyed.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, dialog,
                     [dialog](QSessionManager& manager) {
                         if (!dialog->closeWindow(QDialog::Accepted)) {
                             manager.cancel();
                         }
                     });
}
