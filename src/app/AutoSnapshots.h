// SPDX-License-Identifier: GPL-3.0-or-later
// Takes the snapshots of the data folder while the planner runs: one just
// after start-up (once the main window has painted, so that it never holds
// back the first paint) and then, every ten minutes, one when the table files changed
// since the last. Each is followed by the thinning. A snapshot that fails is
// told in the log, once for as long as it keeps failing the same way.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QWidget;

class AutoSnapshots : public QObject {
    Q_OBJECT

  public:
    static constexpr int IntervalMs = 10 * 60 * 1000;

    // The start-up's snapshot waits for the first paint of `window` (at most
    // FirstPaintWaitMs, for a window that is not painted at all); without a
    // window it is taken as soon as the event loop runs.
    AutoSnapshots(const QString& dataDir, QObject* parent = nullptr, QWidget* window = nullptr);
    static constexpr int FirstPaintWaitMs = 5000;

    // The clock the snapshots are named and thinned by.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    // Takes a snapshot now when the data changed since the last one (or
    // none was taken yet): true when one was taken.
    bool takeIfChanged();
    // Takes a snapshot now, changed or not: its name, empty on a failure.
    QString takeNow();
    QString lastError() const { return m_lastError; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void takeFirst();

    QString m_dataDir;
    QPointer<QWidget> m_window;
    QTimer m_firstWait;
    bool m_firstQueued = false;
    QTimer m_timer;
    QByteArray m_mark;
    bool m_taken = false;
    QString m_lastError;
    std::function<QDateTime()> m_clock;
};
