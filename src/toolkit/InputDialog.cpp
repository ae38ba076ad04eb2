// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/InputDialog.h"

#include "toolkit/DialogTemplate.h"
#include "toolkit/MessageBox.h"
#include "toolkit/TemplateDialog.h"

#include <QLineEdit>
#include <QQueue>
#include <optional>

namespace {

// These two ids tie the rows of the control table to the lookups in getText(), so both sides must
// use the same ones.
constexpr int kPromptId = 100;
constexpr int kEditId = 101;

const dlg::Control kInputControls[] = {
    {kPromptId, dlg::Kind::Static, "", 6, 6, 188, 18},
    {kEditId, dlg::Kind::Edit, "", 6, 26, 188, 12},
    {dlg::IdOk, dlg::Kind::DefPushButton, "&OK", 58, 46, 40, 14},
    {dlg::IdCancel, dlg::Kind::PushButton, "&Cancel", 102, 46, 40, 14},
};
const dlg::Template kInputTemplate{"InputDialog", "", 200, 66, kInputControls};

struct State {
    // An optional keeps a scripted empty text, which counts as OK, apart from Cancel.
    QQueue<std::optional<QString>> answers; // nullopt: Cancel
    QList<InputDialog::Asked> asked;
    bool recording = false; // set by reset(): a test reads the record
};

// Built on first use, so a call made during static initialization still finds a constructed state.
State& state() {
    static State s;
    return s;
}

} // namespace

QString InputDialog::getText(QWidget* parent, const QString& caption, const QString& prompt,
                             const QString& initial, int limit, bool* ok) {
    State& s = state();
    Asked asked;
    asked.caption = caption;
    asked.prompt = prompt;
    asked.initial = initial;
    asked.limit = limit;
    // Held through a QPointer, so a record that outlives its window reads null instead of
    // dangling.
    asked.owner = parent ? parent->window() : MessageBox::ownerWindow();

    // Scripted answers are looked at before the test mode, so they also work when test mode is
    // off.
    if (!s.answers.isEmpty()) {
        const std::optional<QString> answer = s.answers.dequeue();
        asked.scripted = true;
        asked.ok = answer.has_value();
        if (answer) {
            // With a limit of 5, "abcdefgh" comes back as "abcde"; a limit of 0 leaves the text
            // whole.
            asked.text = limit > 0 ? answer->left(limit) : *answer;
        }
    } else if (MessageBox::testMode()) {
        MessageBox::addProblem(
            QStringLiteral("unscripted input dialog \"%1\" (caption \"%2\")").arg(prompt, caption));
    } else {
        TemplateDialog dialog(kInputTemplate, asked.owner);
        dialog.setWindowTitle(caption);
        dialog.setControlText(kPromptId, prompt);
        auto* edit = dialog.control<QLineEdit>(kEditId);
        // The prompt without its mnemonic mark and extra white space names the edit, so "Enter
        // &name:" is announced as "Enter name:".
        edit->setAccessibleName(QString(prompt).replace(QLatin1Char('&'), QString()).simplified());
        if (limit > 0) {
            // The maximum applies to initial as well, so a longer initial text is cut before the
            // user sees it.
            edit->setMaxLength(limit);
        }
        edit->setText(initial);
        edit->selectAll();
        edit->setFocus();
        asked.ok = dialog.exec() == QDialog::Accepted;
        if (asked.ok) {
            asked.text = edit->text();
        }
    }
    if (s.recording || MessageBox::testMode()) {
        s.asked.append(asked);
    }
    if (ok) {
        *ok = asked.ok;
    }
    return asked.text;
}

void InputDialog::setNextText(const QString& text) {
    state().answers.enqueue(text);
}

void InputDialog::setNextCancel() {
    state().answers.enqueue(std::nullopt);
}

int InputDialog::pendingAnswers() {
    return int(state().answers.size());
}

QList<InputDialog::Asked> InputDialog::asked() {
    return state().asked;
}

// Recording stays on after this, so later dialogs that really run are recorded too, even outside
// test mode.
void InputDialog::reset() {
    state().answers.clear();
    state().asked.clear();
    state().recording = true;
}
