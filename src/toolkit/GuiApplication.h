// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the program runs with a GUI, decided without assuming the kind of
// the application object: tools and tests of the lower layers run under a
// plain QCoreApplication, or with no application object at all, where the
// wait cursor, the platform name and the desktop session do not exist.
#pragma once

#include <QCoreApplication>
#include <QGuiApplication>

// The application object when it is a QGuiApplication (or a QApplication);
// null otherwise.
inline QGuiApplication* GuiApplication() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
}
