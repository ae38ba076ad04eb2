// SPDX-License-Identifier: GPL-3.0-or-later
// The snapshots the running planner takes: one once it has started, then one
// only when the table files changed, and a failure told in the log once.
#include "app/AutoSnapshots.h"

#include "maintenance/DataSet.h"
#include "maintenance/Snapshots.h"
#include "support/DataDir.h"

#include <QRegularExpression>
#include <QtTest>

class TestAutoSnapshots : public QObject {
    Q_OBJECT

  private slots:
    void takesOneAtStartThenOnlyOnChange();
    void failureIsLoggedOnce();
};

void TestAutoSnapshots::takesOneAtStartThenOnlyOnChange() {
    DataDir data;
    QVERIFY(data.ok());
    QVERIFY(MakeDataSet(1, 5));
    QDateTime now(QDate(2027, 1, 4), QTime(9, 0));
    AutoSnapshots autoSnapshots(data.path());
    autoSnapshots.SetClock([&now] { return now; });
    QTRY_COMPARE(snapshots::List(data.path()), QStringList{QStringLiteral("2027-01-04 090000")});

    now = now.addSecs(600);
    QVERIFY(!autoSnapshots.TakeIfChanged());
    QCOMPARE(snapshots::List(data.path()).size(), 1);

    QCOMPARE(engine::DeleteTable(vendor::Schema.name()), engine::Ok);
    QVERIFY(FillTable(vendor::Schema, 2, 8));
    QCOMPARE(engine::ReleaseTableFiles(), engine::Ok);
    QVERIFY(autoSnapshots.TakeIfChanged());
    QCOMPARE(snapshots::List(data.path()), QStringList({QStringLiteral("2027-01-04 090000"),
                                                        QStringLiteral("2027-01-04 091000")}));
    QVERIFY(!autoSnapshots.TakeIfChanged());
}

void TestAutoSnapshots::failureIsLoggedOnce() {
    DataDir data;
    QVERIFY(data.ok());
    QVERIFY(MakeDataSet(1, 2));
    // A file where the snapshots' folder belongs.
    QFile blocker(snapshots::Folder(data.path()));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^The snapshot of the wedding in .* could "
                                                        "not be taken: cannot make .*snapshots$")));
    AutoSnapshots autoSnapshots(data.path());
    QTRY_VERIFY(!autoSnapshots.LastError().isEmpty());
    QVERIFY(autoSnapshots.TakeNow().isEmpty());
    QVERIFY(autoSnapshots.TakeNow().isEmpty());
}

QTEST_MAIN(TestAutoSnapshots)
#include "tst_autosnapshots.moc"
