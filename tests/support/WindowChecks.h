// SPDX-License-Identifier: GPL-3.0-or-later
// What a keyboard user and a screen reader user need of every window: no
// two controls of a window (and no two items of a menu) answer the same
// Alt+letter, and every element a user can act on has an accessible name.
// Header only: the store tests link the support library without widgets.
#pragma once

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

namespace windowchecks {

// The character after a single "&" ("&&" is a plain ampersand), lower
// case; a null character when the text has no mnemonic.
inline QChar MnemonicOf(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&')) {
            continue;
        }
        if (text.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text.at(i + 1).toLower();
    }
    return QChar();
}

// Texts sharing a mnemonic, as "where: Alt+x for "A" and "B"".
inline QStringList Clashes(const QString& where, const QStringList& texts) {
    QMap<QChar, QStringList> byKey;
    for (const QString& text : texts) {
        const QChar key = MnemonicOf(text);
        if (!key.isNull()) {
            byKey[key] << text;
        }
    }
    QStringList clashes;
    for (auto it = byKey.constBegin(); it != byKey.constEnd(); ++it) {
        if (it.value().size() > 1) {
            clashes << QStringLiteral("%1: Alt+%2 for \"%3\"")
                           .arg(where, QString(it.key()), it.value().join(QStringLiteral("\", \"")));
        }
    }
    return clashes;
}

// The menu's items, and those of every menu below it, each menu on its own.
inline QStringList MenuClashes(const QString& where, const QList<QAction*>& actions) {
    QStringList texts;
    QStringList clashes;
    for (QAction* action : actions) {
        if (action->isSeparator() || !action->isVisible()) {
            continue;
        }
        texts << action->text();
        if (QMenu* menu = action->menu()) {
            clashes << MenuClashes(where + QStringLiteral(" > ") + action->text(), menu->actions());
        }
    }
    return Clashes(where, texts) + clashes;
}

// Whether the widget belongs to `window` itself: shown in it, and not inside
// another window or one of the panels of an MDI area (each panel is a window
// of its own to the user).
inline bool OwnWidget(const QWidget* widget, const QWidget* window) {
    if (!widget->isVisibleTo(window)) {
        return false;
    }
    for (const QWidget* w = widget->parentWidget(); w && w != window; w = w->parentWidget()) {
        if (w->isWindow() || qobject_cast<const QMdiArea*>(w)) {
            return false;
        }
    }
    return true;
}

// The mnemonics of the window's own controls: buttons, group box titles,
// labels that lead to a control, tabs, and the window's menu bar.
inline QStringList WindowClashes(QWidget* window) {
    QStringList texts;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!OwnWidget(widget, window)) {
            continue;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            texts << button->text();
        } else if (auto* group = qobject_cast<QGroupBox*>(widget); group && group->isCheckable()) {
            texts << group->title();
        } else if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy()) {
            texts << label->text();
        } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i) {
                texts << tabs->tabText(i);
            }
        } else if (auto* bar = qobject_cast<QMenuBar*>(widget)) {
            for (QAction* action : bar->actions()) {
                if (!action->isSeparator() && action->isVisible()) {
                    texts << action->text();
                }
            }
        }
    }
    const QString where = window->objectName().isEmpty() ? window->windowTitle()
                                                         : window->objectName();
    return Clashes(where, texts);
}

// Roles of elements a user acts on (reads, types into, presses, chooses).
inline bool Interactive(QAccessible::Role role) {
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::List:
    case QAccessible::ListItem:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::PageTab:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::MenuItem:
    case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

inline void CollectUnnamed(QAccessibleInterface* face, const QString& path, int depth,
                           QStringList& unnamed, int& interactive) {
    if (!face || !face->isValid() || depth > 12 || face->state().invisible) {
        return;
    }
    const QAccessible::Role role = face->role();
    if (Interactive(role)) {
        ++interactive;
        if (face->text(QAccessible::Name).trimmed().isEmpty()) {
            QString what = path;
            if (QObject* object = face->object()) {
                what += QStringLiteral(" %1 \"%2\"")
                            .arg(QString::fromLatin1(object->metaObject()->className()),
                                 object->objectName());
            }
            unnamed << QStringLiteral("%1 (role %2)").arg(what).arg(int(role));
        }
    }
    for (int i = 0; i < face->childCount(); ++i) {
        QAccessibleInterface* child = face->child(i);
        if (child && child->object() && child->object()->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(child->object());
            // Other windows and panels are walked on their own.
            if (widget->isWindow() || qobject_cast<QMdiArea*>(widget)) {
                continue;
            }
        }
        CollectUnnamed(child, path + QStringLiteral("/%1").arg(i), depth + 1, unnamed,
                       interactive);
    }
}

// Every interactive element of the window's accessibility tree without a
// name, with its place in the tree. `interactive` counts what was looked at.
inline QStringList UnnamedElements(QWidget* root, int* interactive = nullptr) {
    QStringList unnamed;
    int count = 0;
    const QString where = root->objectName().isEmpty() ? root->windowTitle() : root->objectName();
    CollectUnnamed(QAccessible::queryAccessibleInterface(root), where, 0, unnamed, count);
    if (interactive) {
        *interactive = count;
    }
    return unnamed;
}

} // namespace windowchecks
