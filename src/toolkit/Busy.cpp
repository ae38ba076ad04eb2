#include "toolkit/Busy.h"

#include <QCursor>
#include <QGuiApplication>

Busy::Busy() {
    // Without a GUI (command-line tools) there is no cursor to change.
    if (qGuiApp) {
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
        if (qGuiApp) {
            QGuiApplication::restoreOverrideCursor();
        }
    }
}
