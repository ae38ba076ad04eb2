// SPDX-License-Identifier: GPL-3.0-or-later
// The busy state shows the wait cursor and takes it away on every way out.
#include "toolkit/Busy.h"

#include <QGuiApplication>
#include <QtTest>

namespace {

Qt::CursorShape Shown() {
    // overrideCursor() is null once the last override is gone, so the arrow here stands for "no
    // override". A pushed arrow would look the same, which is why the tests ask for the null
    // pointer itself at the end.
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::ArrowCursor;
}

// Loads something, giving up half-way when asked to.
bool Load(bool fail, Qt::CursorShape* during) {
    // A named local, so it lives until the function returns: both returns below run its
    // destructor.
    Busy busy;
    *during = Shown();
    if (fail) {
        return false;
    }
    return true;
}

} // namespace

class TestBusy : public QObject {
    Q_OBJECT

  private slots:
    void restoredOnEveryWayOut_data();
    void restoredOnEveryWayOut();
    void nested();
    void doneEndsItEarlyOnce();
    void leavesAnOuterCursorAlone();
};

void TestBusy::restoredOnEveryWayOut_data() {
    QTest::addColumn<bool>("fail");
    QTest::newRow("early return") << true;
    QTest::newRow("to the end") << false;
}

void TestBusy::restoredOnEveryWayOut() {
    QFETCH(bool, fail);
    // Starts as a shape that the wait cursor check refuses, so Load must really have written to
    // it.
    Qt::CursorShape during = Qt::ArrowCursor;
    QCOMPARE(Load(fail, &during), !fail);
    QCOMPARE(during, Qt::WaitCursor);
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestBusy::nested() {
    {
        Busy outer;
        {
            Busy inner;
            QCOMPARE(Shown(), Qt::WaitCursor);
        }
        // The inner guard is gone by now, and the outer one's cursor is still up.
        QCOMPARE(Shown(), Qt::WaitCursor);
    }
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestBusy::doneEndsItEarlyOnce() {
    {
        Busy outer;
        Busy busy;
        QVERIFY(busy.active());
        busy.done();
        QVERIFY(!busy.active());
        // A second done() that popped again would take the outer guard's cursor.
        busy.done();
        // The outer one is still there: done() took away only its own.
        QCOMPARE(Shown(), Qt::WaitCursor);
    }
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestBusy::leavesAnOuterCursorAlone() {
    QGuiApplication::setOverrideCursor(Qt::CrossCursor);
    {
        Busy busy;
        QCOMPARE(Shown(), Qt::WaitCursor);
    }
    QCOMPARE(Shown(), Qt::CrossCursor);
    // The test pushed the cross itself and must pop it, or the override would outlast the test.
    QGuiApplication::restoreOverrideCursor();
    QVERIFY(!QGuiApplication::overrideCursor());
}

QTEST_MAIN(TestBusy)
#include "tst_busy.moc"
