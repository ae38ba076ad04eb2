// SPDX-License-Identifier: GPL-3.0-or-later
// The changed mark's questions: which box is asked, what each answer does to
// the save and to the mark, and OK's save only when changed.
#include "support/BoxLog.h"
#include "toolkit/ChangedMark.h"

#include <QtTest>

// Drives a ChangedMark through the scripted boxes of BoxLog and compares what it returns, how
// often it saves and whether the mark is still set. Each test queues an answer if it expects a
// box, builds a mark around a save callback, sets the mark where the row says so and asks once.
// query() may show a box, while saveIfChanged() goes straight to the callback. In both, a
// successful save clears the mark and a failed one makes the call return false with the mark still
// set.
class TestChangedMark : public QObject {
    Q_OBJECT

  private slots:
    void query_data();
    void query();
    void askerChoosesCaptionAndIcon_data();
    void askerChoosesCaptionAndIcon();
    void saveIfChanged_data();
    void saveIfChanged();
};

void TestChangedMark::query_data() {
    QTest::addColumn<bool>("marked");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saveWorks");
    QTest::addColumn<bool>("agrees");
    QTest::addColumn<int>("saves");
    QTest::addColumn<bool>("markAfter");
    QTest::addColumn<int>("boxes");
    // Cancel is queued although no box is due: if the mark asked anyway, that answer would turn
    // the expected true into false.
    QTest::newRow("unchanged agrees at once")
        << false << int(notify::AnswerCancel) << true << true << 0 << false << 0;
    QTest::newRow("Yes saves") << true << int(notify::AnswerYes) << true << true << 1 << false << 1;
    // A failed save refuses and keeps the mark, so the next close asks again.
    QTest::newRow("Yes, save fails")
        << true << int(notify::AnswerYes) << false << false << 1 << true << 1;
    // No lets the caller go on without a save, yet the mark stays set: only a save that works
    // clears it in these rows.
    QTest::newRow("No drops") << true << int(notify::AnswerNo) << true << true << 0 << true << 1;
    QTest::newRow("Cancel stays") << true << int(notify::AnswerCancel) << true << false << 0 << true
                                  << 1;
}

void TestChangedMark::query() {
    QFETCH(bool, marked);
    QFETCH(int, answer);
    QFETCH(bool, saveWorks);
    QFETCH(bool, agrees);
    QFETCH(int, saves);
    QFETCH(bool, markAfter);
    QFETCH(int, boxes);
    BoxLog log;
    log.answers << answer;
    int saveCalls = 0;
    // The callback holds references to saveCalls and saveWorks, so both are declared before the
    // mark and outlive it.
    ChangedMark mark(QStringLiteral("Save changes to vendor?"), [&] {
        ++saveCalls;
        return saveWorks;
    });
    if (marked) {
        mark.set();
    }
    QCOMPARE(mark.query(), agrees);
    QCOMPARE(saveCalls, saves);
    QCOMPARE(mark.isSet(), markAfter);
    QCOMPARE(log.boxes.size(), boxes);
    // Without a box the list is empty and boxes[0] would be out of range.
    if (boxes > 0) {
        QCOMPARE(log.boxes[0].text, QString("Save changes to vendor?"));
        QCOMPARE(log.boxes[0].buttons, notify::Buttons::YesNoCancel);
    }
}

void TestChangedMark::askerChoosesCaptionAndIcon_data() {
    // The enums travel through the table as int and are cast back in the test, which spares
    // registering them as metatypes.
    QTest::addColumn<int>("asker");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("icon");
    QTest::newRow("dialog") << int(ChangedMark::Asker::Dialog) << "Attention!"
                            << int(notify::Icon::Stop);
    QTest::newRow("window") << int(ChangedMark::Asker::Window) << "Wedding Planner"
                            << int(notify::Icon::Question);
}

void TestChangedMark::askerChoosesCaptionAndIcon() {
    QFETCH(int, asker);
    QFETCH(QString, caption);
    QFETCH(int, icon);
    BoxLog log;
    log.answers << notify::AnswerNo;
    // The answer is No, so this callback has no part in the result; only the asker differs between
    // the rows.
    ChangedMark mark(
        QStringLiteral("Save changes to budget worksheet?"), [] { return true; },
        static_cast<ChangedMark::Asker>(asker));
    mark.set();
    QVERIFY(mark.query());
    QCOMPARE(log.boxes.size(), 1);
    QCOMPARE(log.boxes[0].caption, caption);
    QCOMPARE(int(log.boxes[0].icon), icon);
}

void TestChangedMark::saveIfChanged_data() {
    QTest::addColumn<bool>("marked");
    QTest::addColumn<bool>("saveWorks");
    QTest::addColumn<bool>("nothingLeft");
    QTest::addColumn<int>("saves");
    QTest::addColumn<bool>("markAfter");
    QTest::newRow("unchanged: no save") << false << true << true << 0 << false;
    QTest::newRow("changed: saved") << true << true << true << 1 << false;
    QTest::newRow("changed: save fails") << true << false << false << 1 << true;
}

void TestChangedMark::saveIfChanged() {
    QFETCH(bool, marked);
    QFETCH(bool, saveWorks);
    QFETCH(bool, nothingLeft);
    QFETCH(int, saves);
    QFETCH(bool, markAfter);
    // No answer is queued here, as the log is only there to show that it stays empty.
    BoxLog log;
    int saveCalls = 0;
    ChangedMark mark(QStringLiteral("Save changes?"), [&] {
        ++saveCalls;
        return saveWorks;
    });
    if (marked) {
        mark.set();
    }
    QCOMPARE(mark.saveIfChanged(), nothingLeft);
    QCOMPARE(saveCalls, saves);
    QCOMPARE(mark.isSet(), markAfter);
    QVERIFY(log.boxes.isEmpty()); // OK never asks
}

QTEST_GUILESS_MAIN(TestChangedMark)
#include "tst_changedmark.moc"
