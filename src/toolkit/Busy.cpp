// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/Busy.h"

#include "toolkit/GuiApplication.h"

#include <QCursor>

Busy::Busy() {
    // Without a GUI (command-line tools) there is no cursor to change.
    if (GuiApplication()) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_active = true;
    }
}

Busy::~Busy() {
    done();
}

void Busy::done() {
    if (m_active) {
        m_active = false;
        if (GuiApplication()) {
            QGuiApplication::restoreOverrideCursor();
        }
    }
}
