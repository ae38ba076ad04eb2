// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AutoSnapshots.h"

#include "maintenance/Snapshots.h"

#include <QDir>

AutoSnapshots::AutoSnapshots(const QString& dataDir, QObject* parent)
    : QObject(parent), m_dataDir(dataDir), m_clock([] { return QDateTime::currentDateTime(); }) {
    m_timer.setInterval(IntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { TakeIfChanged(); });
    m_timer.start();
    QTimer::singleShot(0, this, [this] { TakeIfChanged(); });
}

bool AutoSnapshots::TakeIfChanged() {
    const QByteArray mark = snapshots::StateMark(m_dataDir);
    if (mark.isEmpty() || (m_taken && mark == m_mark)) {
        return false;
    }
    return !TakeNow().isEmpty();
}

QString AutoSnapshots::TakeNow() {
    const QByteArray mark = snapshots::StateMark(m_dataDir);
    const QDateTime now = m_clock();
    const snapshots::Taken taken = snapshots::Take(m_dataDir, now);
    if (!taken.ok) {
        if (taken.error != m_lastError) {
            qWarning("The snapshot of the wedding in %s could not be taken: %s",
                     qPrintable(QDir::toNativeSeparators(m_dataDir)), qPrintable(taken.error));
        }
        m_lastError = taken.error;
        return {};
    }
    m_lastError.clear();
    m_mark = mark;
    m_taken = true;
    snapshots::Prune(m_dataDir, now);
    return taken.name;
}
