// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/SharedControls.h"

#include "store/Errors.h"
#include "store/Post.h"
#include "toolkit/TemplateDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

SharedControls* g_filter = nullptr;
QPointer<QObject> g_mainWindow;

const char* const kPlainProperty = "plainControl";
const char* const kPanelProperty = "sharedPanel";

// The control a key event for this widget belongs to: the widget itself, or
// the combo box around an edit field; null for widgets of other kinds.
QWidget* ControlOf(QWidget* widget) {
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        if (auto* combo = qobject_cast<QComboBox*>(edit->parentWidget())) {
            return combo;
        }
        return edit;
    }
    if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QTextEdit*>(widget) ||
        qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QListView*>(widget) ||
        qobject_cast<QComboBox*>(widget)) {
        return widget;
    }
    return nullptr;
}

bool IsEdit(const QWidget* control) {
    if (auto* combo = qobject_cast<const QComboBox*>(control)) {
        return combo->isEditable();
    }
    return qobject_cast<const QLineEdit*>(control) || qobject_cast<const QTextEdit*>(control) ||
           qobject_cast<const QPlainTextEdit*>(control);
}

// The dialog or panel the widget lies in, or null when it lies in neither
// (or in a dialog that is not a template dialog, such as a message box).
QWidget* Container(const QWidget* widget) {
    for (QWidget* up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (qobject_cast<TemplateDialog*>(up) || up->property(kPanelProperty).toBool()) {
            return up;
        }
        if (qobject_cast<QDialog*>(up)) {
            return nullptr;
        }
    }
    return nullptr;
}

} // namespace

void SharedControls::install() {
    QCoreApplication* app = QCoreApplication::instance();
    if (g_filter || !app) {
        return;
    }
    g_filter = new SharedControls(app);
    app->installEventFilter(g_filter);
}

void SharedControls::setMainWindow(QObject* mainWindow) {
    g_mainWindow = mainWindow;
}

QObject* SharedControls::mainWindow() {
    return g_mainWindow.data();
}

void SharedControls::markPanel(QWidget* panel) {
    if (panel) {
        panel->setProperty(kPanelProperty, true);
    }
}

void SharedControls::markPlain(QWidget* control) {
    if (control) {
        control->setProperty(kPlainProperty, true);
    }
}

bool SharedControls::isShared(const QWidget* widget) {
    return widget && !widget->property(kPlainProperty).toBool() && Container(widget);
}

QWidget* SharedControls::ownerOf(const QWidget* widget) {
    if (QWidget* container = Container(widget)) {
        return container;
    }
    return widget ? widget->window() : nullptr;
}

bool SharedControls::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::KeyPress ||
        (type == QEvent::Close && event->spontaneous())) {
        // A click, a key or the window's close box starts the user's next
        // command.
        StartEngineCommand();
    }
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) ||
        !watched->isWidgetType()) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    const int code = key->key();
    if ((code != Qt::Key_F1 && code != Qt::Key_F9 && code != Qt::Key_Delete) ||
        (key->modifiers() & Qt::AltModifier)) {
        return false;
    }
    QWidget* control = ControlOf(static_cast<QWidget*>(watched));
    if (!control || !isShared(control)) {
        return false;
    }
    if (type == QEvent::ShortcutOverride) {
        // The key is the control's: no shortcut of a surrounding window takes it.
        event->accept();
        return true;
    }
    switch (code) {
    case Qt::Key_F1:
        post::PostMessage(g_mainWindow, msg::ContextHelp);
        return true;
    case Qt::Key_F9:
        post::PostMessage(g_mainWindow, msg::MinimiseMain);
        return true;
    default:
        post::PostMessage(ownerOf(control), msg::DeleteKey);
        // An edit still deletes.
        return !IsEdit(control);
    }
}
