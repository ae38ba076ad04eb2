// SPDX-License-Identifier: GPL-3.0-or-later
// The busy guard in a program without a GUI (a command-line tool under a
// QCoreApplication): there is no cursor, so it stays inactive, and telling
// that costs no undefined cast of the application object (the sanitizer
// build stops on one).
#include "toolkit/Busy.h"
#include "toolkit/GuiApplication.h"

#include <QtTest>

class TestBusyGuiless : public QObject {
    Q_OBJECT

  private slots:
    void noCursorWithoutAGui();
};

void TestBusyGuiless::noCursorWithoutAGui() {
    QVERIFY(QCoreApplication::instance());
    QVERIFY(!GuiApplication());
    {
        Busy outer;
        QVERIFY(!outer.active());
        Busy inner;
        QVERIFY(!inner.active());
        inner.done();
        QVERIFY(!inner.active());
    }
}

QTEST_GUILESS_MAIN(TestBusyGuiless)
#include "tst_busyguiless.moc"
