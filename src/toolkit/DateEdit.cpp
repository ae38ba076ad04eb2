// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/DateEdit.h"

#include "store/Notify.h"
#include "text/FieldText.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

namespace {

constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

bool IsOkOrCancel(const QWidget* widget) {
    if (!widget) {
        return false;
    }
    bool ok = false;
    const int id = widget->property("controlId").toInt(&ok);
    return ok && (id == kIdOk || id == kIdCancel);
}

} // namespace

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent) {}

bool DateEdit::checkDate() {
    if (TypedDateValid(text())) {
        return true;
    }
    // The box takes the focus from this edit while it is up; that is no
    // leaving of the edit to be checked again.
    const bool wasChecking = m_checking;
    m_checking = true;
    notify::Show(QStringLiteral("Invalid date.  Type as:\r\n      MM/DD/YY"),
                 QStringLiteral("Error..."), notify::Icon::Stop);
    m_checking = wasChecking;
    return false;
}

bool DateEdit::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !checkDate()) {
            event->accept();
            return true; // the focus stays here
        }
    }
    return QLineEdit::event(event);
}

void DateEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (m_checking) {
        return;
    }
    // Another window becoming active (a box, another program) and a popup
    // menu do not move the focus to another control.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) {
        return;
    }
    // Closing the dialog (Cancel, Esc) hides it first: nothing to check then.
    if (!isVisible() || !window()->isVisible()) {
        return;
    }
    // The widget taking the focus is already the application's focus widget.
    QWidget* next = QApplication::focusWidget();
    if (!next || next == this || IsOkOrCancel(next)) {
        return;
    }
    if (!checkDate()) {
        // Give the focus back once the change of focus under way is over.
        QTimer::singleShot(0, this, [this] {
            if (isVisible()) {
                setFocus(Qt::OtherFocusReason);
            }
        });
    }
}
