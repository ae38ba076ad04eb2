// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/MessageBox.h"

#include "store/TestHooks.h"
#include "text/LineBreaks.h"
#include "toolkit/CaptionWidth.h"
#include "toolkit/GuiApplication.h"
#include "toolkit/InputDialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QQueue>
#include <QtDebug>

namespace {

struct State {
    // Used first in, first out. Each entry is a function that gets the box, so a test can inspect
    // the box before it chooses the answer.
    QQueue<MessageBox::Answerer> answers;
    QList<MessageBox::Shown> shown;
    QStringList problems;
    // Three states: -1 leaves the choice to the platform, 0 forces test mode off and 1 forces it
    // on.
    int testMode = -1;      // -1: decided by the platform
    bool recording = false; // set by reset(): a test reads the record
};

State& state() {
    static State s;
    return s;
}

QString IconName(notify::Icon icon) {
    switch (icon) {
    case notify::Icon::None:
        return QStringLiteral("no icon");
    case notify::Icon::Stop:
        return QStringLiteral("stop");
    case notify::Icon::Question:
        return QStringLiteral("question");
    case notify::Icon::Exclamation:
        return QStringLiteral("exclamation");
    case notify::Icon::Information:
        return QStringLiteral("information");
    }
    return QString();
}

QString ButtonsName(notify::Buttons buttons) {
    switch (buttons) {
    case notify::Buttons::Ok:
        return QStringLiteral("OK");
    case notify::Buttons::OkCancel:
        return QStringLiteral("OK, Cancel");
    case notify::Buttons::YesNo:
        return QStringLiteral("Yes, No");
    case notify::Buttons::YesNoCancel:
        return QStringLiteral("Yes, No, Cancel");
    }
    return QString();
}

// Tells whether an answer could have come from a click on this box. AnswerCancel fits OkCancel and
// YesNoCancel, but not YesNo.
bool HasButton(notify::Buttons buttons, int answer) {
    switch (buttons) {
    case notify::Buttons::Ok:
        return answer == notify::AnswerOk;
    case notify::Buttons::OkCancel:
        return answer == notify::AnswerOk || answer == notify::AnswerCancel;
    case notify::Buttons::YesNo:
        return answer == notify::AnswerYes || answer == notify::AnswerNo;
    case notify::Buttons::YesNoCancel:
        return answer == notify::AnswerYes || answer == notify::AnswerNo ||
               answer == notify::AnswerCancel;
    }
    return false;
}

QString Describe(const MessageBox::Shown& box) {
    return QStringLiteral("\"%1\" (caption \"%2\", %3, %4)")
        .arg(box.text, box.caption, IconName(box.icon), ButtonsName(box.buttons));
}

QMessageBox::Icon QtIcon(notify::Icon icon) {
    switch (icon) {
    case notify::Icon::None:
        return QMessageBox::NoIcon;
    case notify::Icon::Stop:
        return QMessageBox::Critical;
    case notify::Icon::Question:
        return QMessageBox::Question;
    case notify::Icon::Exclamation:
        return QMessageBox::Warning;
    case notify::Icon::Information:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// Builds the Qt box, runs it modally and translates the clicked button back into a notify answer
// through the list of choices, so callers never see Qt's own button codes.
int ShowReal(const MessageBox::Shown& box) {
    QMessageBox dialog(QtIcon(box.icon), box.caption, WithLfBreaks(box.text), QMessageBox::NoButton,
                       box.owner);
    // Without this Qt guesses the format, and a text that looks like markup, such as a name in
    // angle brackets, could be rendered instead of shown.
    dialog.setTextFormat(Qt::PlainText);
    struct Choice {
        QAbstractButton* button;
        int answer;
    };
    QList<Choice> choices;
    auto add = [&](QMessageBox::StandardButton which, int answer) {
        choices.append({dialog.addButton(which), answer});
    };
    // Ends up as the last button added in each case, so closing a YesNo box counts as No and
    // closing an OK box counts as OK.
    QAbstractButton* escape = nullptr;
    switch (box.buttons) {
    case notify::Buttons::Ok:
        add(QMessageBox::Ok, notify::AnswerOk);
        escape = choices.last().button;
        break;
    case notify::Buttons::OkCancel:
        add(QMessageBox::Ok, notify::AnswerOk);
        add(QMessageBox::Cancel, notify::AnswerCancel);
        escape = choices.last().button;
        break;
    case notify::Buttons::YesNo:
        add(QMessageBox::Yes, notify::AnswerYes);
        add(QMessageBox::No, notify::AnswerNo);
        escape = choices.last().button;
        break;
    case notify::Buttons::YesNoCancel:
        add(QMessageBox::Yes, notify::AnswerYes);
        add(QMessageBox::No, notify::AnswerNo);
        add(QMessageBox::Cancel, notify::AnswerCancel);
        escape = choices.last().button;
        break;
    }
    // The first button is the default one.
    dialog.setDefaultButton(qobject_cast<QPushButton*>(choices.first().button));
    dialog.setEscapeButton(escape);
    FitCaption(dialog);
    dialog.exec();
    // Closed without a click: as if the escape button was pressed.
    const QAbstractButton* clicked = dialog.clickedButton() ? dialog.clickedButton() : escape;
    for (const Choice& choice : choices) {
        if (choice.button == clicked) {
            return choice.answer;
        }
    }
    // Reached only if the button matches no choice; the last choice is the same one that closing
    // the box gives.
    return choices.last().answer;
}

int Handler(const QString& text, const QString& caption, notify::Icon icon,
            notify::Buttons buttons) {
    return MessageBox::show(text, caption, icon, buttons);
}

} // namespace

void MessageBox::install() {
    // From here on, what the lower layers ask through notify arrives in show(), with the same
    // scripting and recording as direct calls.
    notify::SetHandler(&Handler);
}

int MessageBox::show(const QString& text, const QString& caption, notify::Icon icon,
                     notify::Buttons buttons) {
    State& s = state();
    Shown box;
    box.text = text;
    box.caption = caption;
    box.icon = icon;
    box.buttons = buttons;
    box.owner = ownerWindow();

    if (!s.answers.isEmpty()) {
        // Taken off the queue before it is called, so an answerer that itself brings up a box uses
        // the next answer and not its own again.
        const Answerer answerer = s.answers.dequeue();
        box.scripted = true;
        // An empty answerer stands for the default answer.
        box.answer = answerer ? answerer(box) : defaultAnswer(buttons);
        // The unsuitable answer is reported but still returned, so the caller must cope with a
        // value that the box does not offer.
        if (!HasButton(buttons, box.answer)) {
            addProblem(QStringLiteral("answer %1 is no button of the box %2")
                           .arg(box.answer)
                           .arg(Describe(box)));
        }
    } else if (testMode()) {
        box.answer = defaultAnswer(buttons);
        addProblem(QStringLiteral("unscripted box %1").arg(Describe(box)));
    } else if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // No widgets to show a box with (a command-line tool).
        box.answer = defaultAnswer(buttons);
    } else {
        box.answer = ShowReal(box);
    }
    // Appended after the answer is known, so the record includes it. A box raised from within an
    // answerer is therefore listed before the outer one.
    if (s.recording || testMode()) {
        s.shown.append(box);
    }
    return box.answer;
}

void MessageBox::setNextAnswer(int answer) {
    // Wraps the fixed number in a function that ignores the box, so both overloads feed the same
    // queue.
    setNextAnswer([answer](const Shown&) { return answer; });
}

void MessageBox::setNextAnswer(Answerer answerer) {
    // Hands the test hooks a callback that drops answers left unused, so that they need not leak
    // into later code.
    RegisterTestHookReset(&state().answers, [] { state().answers.clear(); });
    state().answers.enqueue(std::move(answerer));
}

int MessageBox::pendingAnswers() {
    return int(state().answers.size());
}

QList<MessageBox::Shown> MessageBox::shown() {
    return state().shown;
}

QStringList MessageBox::problems() {
    return state().problems;
}

void MessageBox::addProblem(const QString& problem) {
    // Logged at once as well as stored, so the problem shows in the output even if problems() is
    // never read.
    qCritical().noquote() << "MessageBox:" << problem;
    state().problems.append(problem);
}

// Leaves the test mode as it was. It clears the input dialog's record too, but
// InputDialog::reset() does not clear this one.
void MessageBox::reset() {
    State& s = state();
    s.answers.clear();
    s.shown.clear();
    s.problems.clear();
    s.recording = true;
    InputDialog::reset();
}

void MessageBox::setTestMode(bool on) {
    // The callback puts back -1, which returns the decision to the platform rather than to the
    // value set before.
    RegisterTestHookReset(&state().testMode, [] { state().testMode = -1; });
    state().testMode = on ? 1 : 0;
}

bool MessageBox::testMode() {
    const int mode = state().testMode;
    if (mode >= 0) {
        return mode == 1;
    }
    // There is no platform name to ask for without a GUI application. show() then gives the
    // default answer through its own branch, without reporting a problem.
    if (!GuiApplication()) {
        return false;
    }
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

// Gives the affirmative answer, which is also the first and default button of the real box:
// YesNoCancel gives AnswerYes, OkCancel gives AnswerOk.
int MessageBox::defaultAnswer(notify::Buttons buttons) {
    return (buttons == notify::Buttons::YesNo || buttons == notify::Buttons::YesNoCancel)
               ? notify::AnswerYes
               : notify::AnswerOk;
}

// Tries the window with the focus, then a modal one, then the active one. With none of them the
// result is null and the box has no owner.
QWidget* MessageBox::ownerWindow() {
    if (QWidget* focus = QApplication::focusWidget()) {
        return focus->window();
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    return QApplication::activeWindow();
}
