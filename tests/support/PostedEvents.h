// SPDX-License-Identifier: GPL-3.0-or-later
// For checks that something does NOT happen: instead of waiting a while and
// hoping that whatever was going to happen has happened, a test waits until
// the posted events have died out: commands, messages, queued calls,
// zero-time timers and deferred deletions, with the ones those post in turn.
//
// A marker is posted at the lowest priority, behind everything already
// posted; events posted while it waits may still be delivered after it, so
// the queue counts as empty only once a marker arrives with no other posted
// event delivered since it was posted. However busy the machine, that
// takes as many rounds as the chain of events is long.
//
//     QTest::keyClick(edit, Qt::Key_Tab);
//     QVERIFY(PostedEventsDelivered());
//     QVERIFY(MessageBox::shown().isEmpty());
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QtTest>

namespace posted {

inline QEvent::Type MarkerType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// Counts the posted events of the program's own kinds as they are
// delivered, and notes the count when the marker arrives.
class Watch : public QObject {
  public:
    int delivered = 0;
    int atMarker = -1;

  protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == MarkerType()) {
            if (target == this) {
                atMarker = delivered;
                return true;
            }
        } else if (type == QEvent::MetaCall || type == QEvent::DeferredDelete ||
                   type >= QEvent::User) {
            ++delivered;
        }
        return false;
    }
};

} // namespace posted

// Delivers posted events until a round in which none was left, and answers
// whether that happened within `timeoutMs`.
[[nodiscard]] inline bool PostedEventsDelivered(int timeoutMs = 5000) {
    posted::Watch watch;
    QCoreApplication::instance()->installEventFilter(&watch);
    QElapsedTimer clock;
    clock.start();
    bool empty = false;
    while (!empty && clock.elapsed() < timeoutMs) {
        const int before = watch.delivered;
        watch.atMarker = -1;
        QCoreApplication::postEvent(&watch, new QEvent(posted::MarkerType()), Qt::LowEventPriority);
        if (!QTest::qWaitFor([&] { return watch.atMarker >= 0; },
                             int(qMax<qint64>(1, timeoutMs - clock.elapsed())))) {
            break;
        }
        empty = watch.atMarker == before;
    }
    QCoreApplication::instance()->removeEventFilter(&watch);
    // A marker still queued dies with the watch.
    QCoreApplication::removePostedEvents(&watch);
    return empty;
}
