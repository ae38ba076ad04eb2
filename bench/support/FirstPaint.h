// SPDX-License-Identifier: GPL-3.0-or-later
// The clock of a window benchmark: it stops at the first paint event of the
// widget a benchmark watches (the window's own paint, not a grab() that
// forces one), the same way for ours and for the baseline.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

#include <functional>
#include <utility>

// Stops a clock at the first paint of the widget that `isWatched` picks and
// then calls `painted` with that widget.
class FirstPaintClock : public QObject {
  public:
    FirstPaintClock(const QElapsedTimer& timer, std::function<bool(QWidget*)> isWatched,
                    std::function<void(QWidget*)> painted = {})
        : m_timer(timer), m_isWatched(std::move(isWatched)), m_painted(std::move(painted)) {
        qApp->installEventFilter(this);
    }
    ~FirstPaintClock() override { qApp->removeEventFilter(this); }
    FirstPaintClock(const FirstPaintClock&) = delete;
    FirstPaintClock& operator=(const FirstPaintClock&) = delete;

    bool done() const { return m_ms >= 0; }
    // Milliseconds from the timer's start to the paint; negative before it.
    double ms() const { return m_ms; }

    // Runs the event loop until the paint came or ten seconds passed; the
    // milliseconds to the paint, negative when none came.
    double wait() const {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 10000) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        }
        return m_ms;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_ms < 0 && event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (m_isWatched(widget)) {
                m_ms = static_cast<double>(m_timer.nsecsElapsed()) / 1e6;
                if (m_painted) {
                    m_painted(widget);
                }
            }
        }
        return false;
    }

  private:
    const QElapsedTimer& m_timer;
    std::function<bool(QWidget*)> m_isWatched;
    std::function<void(QWidget*)> m_painted;
    double m_ms = -1;
};

// The first paint of `widget` itself.
inline std::function<bool(QWidget*)> IsWidget(const QWidget* widget) {
    return [widget](QWidget* painted) { return painted == widget; };
}
