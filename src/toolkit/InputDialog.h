// SPDX-License-Identifier: GPL-3.0-or-later
// The one-line input dialog: a prompt, an edit and OK and Cancel, built as a
// template dialog (so its controls have the shared keys). Scripted like
// MessageBox:
//
//     InputDialog::setNextText("Order the cake");   // as if typed, then OK
//     InputDialog::setNextCancel();                 // as if Cancel was pressed
//     ... code that asks ...
//     QCOMPARE(InputDialog::asked()[0].prompt, QString("Enter new checklist item here:"));
//
// A scripted answer shows no dialog. A scripted text longer than the limit
// is cut to it, as the edit would cut it. In test mode (MessageBox::testMode)
// a dialog that comes unscripted is recorded, reported as a problem of
// MessageBox::problems() and answered with Cancel. MessageBox::reset() clears
// this record too.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class InputDialog {
  public:
    struct Asked {
        QString caption;
        QString prompt;
        QString initial;
        int limit = 0;
        QPointer<QWidget> owner;
        bool ok = false; // OK rather than Cancel
        QString text;    // the text handed back
        bool scripted = false;
    };

    // Runs the dialog modally over parent (or the window with the focus when
    // null), its edit holding initial and accepting at most limit characters
    // (0 = no limit). Returns the text on OK; on Cancel an empty text, with
    // *ok (when given) telling the two apart.
    static QString getText(QWidget* parent, const QString& caption, const QString& prompt,
                           const QString& initial = QString(), int limit = 0, bool* ok = nullptr);

    // Scripting (tests).
    static void setNextText(const QString& text);
    static void setNextCancel();
    static int pendingAnswers();
    static QList<Asked> asked();
    static void reset();
};
