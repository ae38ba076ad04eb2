// SPDX-License-Identifier: GPL-3.0-or-later
// Compiled only by the store.core_guard test, which expects this include to
// stop the build: the lower library has no Qt Gui.
#include "store/Engine.h"

#include <QtGui/QColor>

QColor ProbeColour() {
    return QColor(Qt::red);
}
