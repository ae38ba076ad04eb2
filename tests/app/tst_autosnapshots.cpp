// SPDX-License-Identifier: GPL-3.0-or-later
// The snapshots the running planner takes: one once it has started, then one
// only when the table files changed, and a failure told in the log once.
#include "app/AutoSnapshots.h"

#include "maintenance/DataSet.h"
#include "maintenance/Snapshots.h"
#include "support/DataDir.h"

#include <QRegularExpression>
#include <QWidget>
#include <QtTest>

class TestAutoSnapshots : public QObject {
    Q_OBJECT

  private slots:
    void takesOneAtStartThenOnlyOnChange();
    void failureIsLoggedOnce();
    void startSnapshotWaitsForTheFirstPaint_data();
    void startSnapshotWaitsForTheFirstPaint();
};

void TestAutoSnapshots::takesOneAtStartThenOnlyOnChange() {
    DataDir data;
    QVERIFY(data.ok());
    QVERIFY(MakeDataSet(1, 5));
    QDateTime now(QDate(2027, 1, 4), QTime(9, 0));
    AutoSnapshots autoSnapshots(data.path());
    autoSnapshots.setClock([&now] { return now; });
    QTRY_COMPARE(snapshots::List(data.path()), QStringList{QStringLiteral("2027-01-04 090000")});

    now = now.addSecs(600);
    QVERIFY(!autoSnapshots.takeIfChanged());
    QCOMPARE(snapshots::List(data.path()).size(), 1);

    QCOMPARE(engine::DeleteTable(vendor::Schema.name()), engine::Ok);
    QVERIFY(FillTable(vendor::Schema, 2, 8));
    QCOMPARE(engine::ReleaseTableFiles(), engine::Ok);
    QVERIFY(autoSnapshots.takeIfChanged());
    QCOMPARE(snapshots::List(data.path()), QStringList({QStringLiteral("2027-01-04 090000"),
                                                        QStringLiteral("2027-01-04 091000")}));
    QVERIFY(!autoSnapshots.takeIfChanged());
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
    QTRY_VERIFY(!autoSnapshots.lastError().isEmpty());
    QVERIFY(autoSnapshots.takeNow().isEmpty());
    QVERIFY(autoSnapshots.takeNow().isEmpty());
}

namespace {
// How many snapshots the folder held when the window was first painted.
class PaintProbe : public QObject {
  public:
    PaintProbe(QWidget* window, QString dataDir) : m_dataDir(std::move(dataDir)) {
        window->installEventFilter(this);
    }
    int atFirstPaint = -1;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && atFirstPaint < 0) {
            atFirstPaint = int(snapshots::List(m_dataDir).size());
        }
        return false;
    }

  private:
    QString m_dataDir;
};
} // namespace

void TestAutoSnapshots::startSnapshotWaitsForTheFirstPaint_data() {
    QTest::addColumn<bool>("shown");
    QTest::newRow("a window that is painted") << true;
    QTest::newRow("one that never is") << false;
}

// The start-up's snapshot never holds back the main window's first paint:
// it is taken after that paint, or after a while when none comes.
void TestAutoSnapshots::startSnapshotWaitsForTheFirstPaint() {
    QFETCH(bool, shown);
    DataDir data;
    QVERIFY(data.ok());
    QVERIFY(MakeDataSet(20, 5));
    QWidget window;
    window.resize(200, 100);
    PaintProbe probe(&window, data.path());
    if (shown) {
        window.show();
    }
    // Made as the start-up makes it: once the window has been shown.
    AutoSnapshots autoSnapshots(data.path(), nullptr, &window);
    if (shown) {
        QTRY_VERIFY(probe.atFirstPaint >= 0);
        QCOMPARE(probe.atFirstPaint, 0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(snapshots::List(data.path()).size(), 1,
                              AutoSnapshots::FirstPaintWaitMs * 4);
}

QTEST_MAIN(TestAutoSnapshots)
#include "tst_autosnapshots.moc"
