// SPDX-License-Identifier: GPL-3.0-or-later
// Driving modal dialogs from a test. Modal dialogs run their own loops, so a
// test lays out its steps first: a Script waits for the named dialog to come
// up on top as the active window and then acts on it from a queued call, the
// way a user's clicks arrive.
//
//     Script script;
//     script.EditLine("Baker (#12)").Press("MainGuest", dlg::IdCancel);
//     GuestInfoDialog dialog(nullptr);
//     RunDialog(dialog, script);
#pragma once

#include "toolkit/MessageBox.h"
#include "toolkit/NameListDialog.h"
#include "toolkit/TemplateDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QtTest>

#include <deque>
#include <functional>
#include <memory>

class Script : public QObject {
  public:
    using Action = std::function<void(TemplateDialog*)>;

    Script() {
        connect(&m_tick, &QTimer::timeout, this, &Script::Tick);
        m_tick.start(5);
        m_watchdog.setSingleShot(true);
        connect(&m_watchdog, &QTimer::timeout, this, &Script::GiveUp);
        m_watchdog.start(20000);
    }

    // When the dialog of this template next comes up on top, act on it.
    Script& On(const char* templateName, Action action) {
        m_steps.push_back({QString::fromLatin1(templateName), std::move(action)});
        return *this;
    }

    // The usual steps: on the shared name list, choose a line and Edit; on
    // any dialog, click one button, or click it with the answer to the box
    // it brings up scripted first.
    Script& EditLine(const QString& line);
    Script& Press(const char* templateName, int button);
    Script& PressAnswered(const char* templateName, int button, int answer);

    bool done() const { return m_steps.empty() && m_error.isEmpty(); }
    QString report() const {
        QString text = m_error;
        if (!m_steps.empty()) {
            text += QStringLiteral(" waiting for %1 (%2 steps left)")
                        .arg(m_steps.front().name)
                        .arg(m_steps.size());
        }
        return text;
    }

  private:
    struct Step {
        QString name;
        Action action;
    };

    void Tick() {
        QWidget* top = QApplication::activeModalWidget();
        if (top != m_top) {
            m_top = top;
            m_fresh = true;
            m_activated = false;
        }
        if (!m_fresh || !top || m_steps.empty() || !top->isVisible() ||
            top->objectName() != m_steps.front().name) {
            return;
        }
        // Focus changes reach only the active window, and a dialog becomes
        // active some time after it shows: a step waits for both. A dialog
        // that comes back on top when the one above it closes is activated
        // the way a window manager does it.
        if (!top->isActiveWindow()) {
            if (!m_activated) {
                m_activated = true;
                top->activateWindow();
            }
            return;
        }
        m_activated = false;
        m_fresh = false;
        Action action = std::move(m_steps.front().action);
        m_steps.pop_front();
        QPointer<TemplateDialog> dialog = qobject_cast<TemplateDialog*>(top);
        QTimer::singleShot(0, this, [dialog, action] {
            if (dialog) {
                action(dialog);
            }
        });
    }

    void GiveUp() {
        m_error = QStringLiteral("gave up after 20 s");
        if (!m_steps.empty()) {
            m_error += QStringLiteral(" waiting for %1 (%2 steps left)")
                           .arg(m_steps.front().name)
                           .arg(m_steps.size());
        }
        m_error += QLatin1Char(';');
        m_steps.clear();
        while (auto* top = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            top->QDialog::done(QDialog::Rejected);
            QApplication::processEvents();
        }
    }

    QTimer m_tick;
    QTimer m_watchdog;
    std::deque<Step> m_steps;
    QPointer<QWidget> m_top;
    bool m_fresh = false;
    bool m_activated = false;
    QString m_error;
};

// Dialogs that WhenUp waited for in vain.
inline QStringList& MissedDialogs() {
    static QStringList missed;
    return missed;
}

// A single action on a dialog, without a whole Script: acts on the dialog of
// that template name as soon as it is the modal dialog on top and the active
// window (from a timer, as a user's clicks arrive), so that the focus changes
// it makes send their focus events; like a Script it activates a dialog that
// comes back on top. After 10 s it gives up, records the name in
// MissedDialogs() and closes whatever modal dialogs are open, so that the
// test fails instead of hanging.
inline void WhenUp(const QString& name, std::function<void(TemplateDialog*)> action) {
    auto* poll = new QTimer(qApp);
    auto* deadline = new QElapsedTimer;
    auto activated = std::make_shared<QPointer<QWidget>>();
    deadline->start();
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        auto* top = qobject_cast<TemplateDialog*>(QApplication::activeModalWidget());
        const bool shown = top && top->isVisible() && top->objectName() == name;
        const bool up = shown && top->isActiveWindow();
        if (shown && !up && *activated != top) {
            *activated = top;
            top->activateWindow();
        }
        if (!up && deadline->elapsed() < 10000) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        delete deadline;
        if (up) {
            action(top);
            return;
        }
        MissedDialogs() << (shown ? name + QStringLiteral(" (never active)") : name);
        while (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            modal->QDialog::done(QDialog::Rejected);
            QApplication::processEvents();
        }
    });
    poll->start(5);
}

inline void Click(TemplateDialog* dialog, int id) {
    auto* button = dialog->control<QAbstractButton>(id);
    QVERIFY2(button, qPrintable(QStringLiteral("no button %1").arg(id)));
    QTest::mouseClick(button, Qt::LeftButton);
}

inline void Type(TemplateDialog* dialog, int id, const QString& text) {
    QWidget* edit = dialog->control(id);
    QVERIFY2(edit, qPrintable(QStringLiteral("no edit %1").arg(id)));
    edit->setFocus();
    // One key event a character, as a keyboard sends it: a character that
    // needs two UTF-16 units arrives whole, not as two halves.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size()) {
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, text.mid(i, 2),
                                Qt::NoModifier);
            ++i;
        } else {
            QTest::keyClick(edit, text.at(i).toLatin1());
        }
    }
}

// Types the text after what the edit holds, as a user who has put the
// cursor at its end first (a text put into an edit shows its beginning,
// with the cursor there).
inline void Append(TemplateDialog* dialog, int id, const QString& text) {
    QWidget* edit = dialog->control(id);
    QVERIFY2(edit, qPrintable(QStringLiteral("no edit %1").arg(id)));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_End);
    Type(dialog, id, text);
}

// A user's double-click: press and release, then the second press.
inline void DoubleClickRow(QListWidget* list, int row) {
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// The lines of a list box.
inline QStringList Lines(TemplateDialog* dialog, int id) {
    QStringList lines;
    if (auto* list = dialog->control<QListWidget>(id)) {
        for (int i = 0; i < list->count(); ++i) {
            lines << list->item(i)->text();
        }
    }
    return lines;
}

// Makes the first line of that text current.
inline void SelectLine(TemplateDialog* dialog, int id, const QString& text) {
    auto* list = dialog->control<QListWidget>(id);
    QVERIFY2(list, qPrintable(QStringLiteral("no list %1").arg(id)));
    const QList<QListWidgetItem*> items = list->findItems(text, Qt::MatchExactly);
    QVERIFY2(!items.isEmpty(), qPrintable(text));
    list->setCurrentItem(items.first());
}

inline Script& Script::EditLine(const QString& line) {
    return On("NameList", [line](TemplateDialog* d) {
        SelectLine(d, tmpl::namelist::List, line);
        Click(d, tmpl::namelist::Edit);
    });
}

inline Script& Script::Press(const char* templateName, int button) {
    return On(templateName, [button](TemplateDialog* d) { Click(d, button); });
}

inline Script& Script::PressAnswered(const char* templateName, int button, int answer) {
    return On(templateName, [button, answer](TemplateDialog* d) {
        MessageBox::setNextAnswer(answer);
        Click(d, button);
    });
}

// Runs a dialog made by the test while the script acts on it.
inline void RunDialog(QDialog& dialog, Script& script) {
    dialog.exec();
    QVERIFY2(script.done(), qPrintable(script.report()));
}

// Every box shown since the last MessageBox::reset(), as "caption: text".
inline QStringList Boxes() {
    QStringList boxes;
    for (const MessageBox::Shown& box : MessageBox::shown()) {
        boxes << box.caption + QStringLiteral(": ") + box.text;
    }
    return boxes;
}
