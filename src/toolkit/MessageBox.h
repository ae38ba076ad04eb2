// SPDX-License-Identifier: GPL-3.0-or-later
// The one place message boxes are shown. MessageBox::install() makes show()
// the handler of notify::Show, so every box of the program (those of the
// store and text layers included) comes through here.
//
// A box is a QMessageBox with exactly the text, caption, icon and buttons
// asked for, owned by the window that has the focus (the focus widget's
// window, else the active modal dialog, else the active window). Its text is
// shown as plain text, so no typed text is ever read as markup; CR LF and
// LF CR line breaks show as one line break. The answer is one of
// notify::Answer (OK 1, Cancel 2, Yes 6, No 7); the Esc key or the close
// button of a box gives Cancel, or OK on a box with only an OK button, or No
// on a Yes/No box.
//
// Tests script the answers in advance and read back every box:
//
//     MessageBox::reset();
//     MessageBox::setNextAnswer(notify::AnswerYes);
//     ... code that asks ...
//     QCOMPARE(MessageBox::shown().size(), 1);
//     QCOMPARE(MessageBox::shown()[0].caption, QString("Delete?"));
//     QVERIFY2(MessageBox::problems().isEmpty(), qPrintable(MessageBox::problems().join('\n')));
//
// A scripted answer is taken from the front of the queue; no real box is
// shown for it. Test mode guards against boxes nobody scripted: a box that
// comes with an empty queue is not shown either; it is recorded, reported
// with qCritical and in problems(), and answered with its default button
// (what Enter would give: OK, or Yes when it has Yes), so that the code
// under test runs on instead of waiting for a click that never comes. Test
// mode is on by itself on the "offscreen" and "minimal" platforms (where no
// one could answer a real box) and can be set with setTestMode().
//
// InputDialog (toolkit/InputDialog.h) follows the same rules.
#pragma once

#include "store/Notify.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class MessageBox {
  public:
    struct Shown {
        QString text;
        QString caption;
        notify::Icon icon = notify::Icon::None;
        notify::Buttons buttons = notify::Buttons::Ok;
        QPointer<QWidget> owner; // the window the box belonged to
        int answer = 0;          // what show() returned
        bool scripted = false;   // answered by a scripted answer
    };
    // A scripted answer computed when the box comes (it may look at the box,
    // or at the dialog behind it).
    using Answerer = std::function<int(const Shown& box)>;

    // Makes show() the notify::Show handler.
    static void install();

    static int show(const QString& text, const QString& caption,
                    notify::Icon icon = notify::Icon::None,
                    notify::Buttons buttons = notify::Buttons::Ok);

    // Scripting (tests).
    static void setNextAnswer(int answer);
    static void setNextAnswer(Answerer answerer);
    static int pendingAnswers();
    // Every box since the last reset(), in order. The record is kept in test
    // mode and once reset() has been called (the program itself never does).
    static QList<Shown> shown();
    // Boxes that came unscripted in test mode, answers that are no button of
    // their box, and dialogs of InputDialog that came unscripted.
    static QStringList problems();
    // Clears the answers, the record of shown boxes and the problems (also
    // those of InputDialog).
    static void reset();

    static void setTestMode(bool on);
    static bool testMode();

    // The answer Enter gives on a box with these buttons.
    static int defaultAnswer(notify::Buttons buttons);
    // The window a box shown now would belong to.
    static QWidget* ownerWindow();

    // For InputDialog.
    static void addProblem(const QString& problem);
};
