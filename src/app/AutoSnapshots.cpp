// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AutoSnapshots.h"

#include "maintenance/Snapshots.h"

#include <QDir>
#include <QEvent>
#include <QWidget>

// Takes snapshots of one data folder, on a repeating timer and once early on. With a window, the
// early one waits for its first paint or for FirstPaintWaitMs, whichever comes first; without one
// it is queued at once. Both ways go through takeIfChanged, which compares the folder's StateMark
// with that of the last good snapshot and calls takeNow only if they differ.
AutoSnapshots::AutoSnapshots(const QString& dataDir, QObject* parent, QWidget* window)
    : QObject(parent), m_dataDir(dataDir), m_window(window),
      m_clock([] { return QDateTime::currentDateTime(); }) {
    m_timer.setInterval(IntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { takeIfChanged(); });
    m_timer.start();
    if (!window) {
        takeFirst();
        return;
    }
    // A timer of no delay would come before the paint the window has only
    // asked for: the snapshot waits for that paint itself.
    window->installEventFilter(this);
    m_firstWait.setSingleShot(true);
    m_firstWait.setInterval(FirstPaintWaitMs);
    connect(&m_firstWait, &QTimer::timeout, this, &AutoSnapshots::takeFirst);
    m_firstWait.start();
}

// The paint and the waiting timer can both lead here; m_firstQueued lets only the first through.
void AutoSnapshots::takeFirst() {
    if (m_firstQueued) {
        return;
    }
    m_firstQueued = true;
    m_firstWait.stop();
    if (m_window) {
        m_window->removeEventFilter(this);
    }
    // After the paint has been delivered, and whatever else was waiting.
    QTimer::singleShot(0, this, [this] { takeIfChanged(); });
}

bool AutoSnapshots::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Paint) {
        takeFirst();
    }
    return QObject::eventFilter(watched, event);
}

bool AutoSnapshots::takeIfChanged() {
    const QByteArray mark = snapshots::StateMark(m_dataDir);
    if (mark.isEmpty() || (m_taken && mark == m_mark)) {
        return false;
    }
    return !takeNow().isEmpty();
}

QString AutoSnapshots::takeNow() {
    // Read before the snapshot is taken: a change made meanwhile then differs from the stored
    // mark, and the next timeout takes it up.
    const QByteArray mark = snapshots::StateMark(m_dataDir);
    const QDateTime now = m_clock();
    const snapshots::Taken taken = snapshots::Take(m_dataDir, now);
    if (!taken.ok) {
        // A failure that repeats at each timeout is logged once, until its text changes or a
        // snapshot succeeds.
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
