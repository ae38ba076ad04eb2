// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Errors.h"
#include "support/BoxLog.h"

#include <QtTest>

// Checks the text given for an engine error code and the flag that remembers a failure. The data
// table feeds the text test row by row, while the sticky test is one sequence in which each result
// depends on the calls before it. EngineErrorFlag is global, so that test clears it both before
// its first call and after its last.
class TestErrors : public QObject {
    Q_OBJECT

  private slots:
    void engineTexts_data();
    void engineTexts();
    void failureIsSticky();
};

void TestErrors::engineTexts_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "No error";
    QTest::newRow("6") << 6 << "Table is corrupted";
    QTest::newRow("10") << 10 << "Sharing violation";
    QTest::newRow("11") << 11 << "Sharing violation";
    QTest::newRow("89") << 89 << "Record was not found";
    QTest::newRow("97") << 97 << "Key violation";
    QTest::newRow("134") << 134 << "Can't share Paradox net file -- is SHARE.EXE loaded?";
    QTest::newRow("137") << 137 << "Timed out trying to get a lock";
    QTest::newRow("gap 17") << 17 << "Undefined errorcode";
    QTest::newRow("199") << 199 << "Undefined errorcode";
    // Both ends of this range are pinned: 200 and 250 put their number in the text, while 199 and
    // 251 fall back to the same text as the gap at 17.
    QTest::newRow("200") << 200 << "Internal error no: 200";
    QTest::newRow("230") << 230 << "Internal error no: 230";
    QTest::newRow("250") << 250 << "Internal error no: 250";
    QTest::newRow("251") << 251 << "Undefined errorcode";
    QTest::newRow("300") << 300 << "Undefined errorcode";
    QTest::newRow("negative") << -1 << "Undefined errorcode";
}

void TestErrors::engineTexts() {
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(EngineErrorText(code), text);
}

void TestErrors::failureIsSticky() {
    BoxLog log;
    EngineErrorFlag = false;
    QVERIFY(!EngineFailed(0));
    QVERIFY(log.boxes.isEmpty());
    QVERIFY(EngineFailed(89));
    QCOMPARE(log.boxes.size(), 1);
    QCOMPARE(log.boxes[0].text, QString("Record was not found"));
    QCOMPARE(log.boxes[0].caption, QString("Paradox Error"));
    QCOMPARE(log.boxes[0].icon, notify::Icon::None);
    QCOMPARE(log.boxes[0].buttons, notify::Buttons::Ok);
    // A later success shows nothing but still reports failure.
    QVERIFY(EngineFailed(0));
    QCOMPARE(log.boxes.size(), 1);
    // The set flag does not silence later failures: this one adds a box of its own.
    QVERIFY(EngineFailed(230));
    QCOMPARE(log.boxes.last().text, QString("Internal error no: 230"));
    EngineErrorFlag = false;
}

QTEST_GUILESS_MAIN(TestErrors)
#include "tst_errors.moc"
