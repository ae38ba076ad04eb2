// SPDX-License-Identifier: GPL-3.0-or-later
// A child process saves pairs of records into two table files, one
// transaction per pair, and is killed at random moments. Every pair it
// reported as committed must be whole in both files afterwards, and no pair
// may stand in one file without the other.

#include "store/Engine.h"
#include "support/DataDir.h"

#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace engine;

namespace {

void MakeTables() {
    for (const char* name : {"Left", "Right"}) {
        QCOMPARE(CreateTable(name, {"Pair", "Part", "Text"}, {"S", "S", "A40"}), Ok);
        QCOMPARE(AddIndex(name, 2, {}, PrimaryIndex), Ok);
    }
}

// One save: a few records in each table, in one transaction.
bool SavePair(RecordHandle leftRecord, RecordHandle rightRecord, int pair) {
    if (BeginTransaction() != Ok) {
        return false;
    }
    bool ok = true;
    for (int part = 1; ok && part <= 3; ++part) {
        for (RecordHandle record : {leftRecord, rightRecord}) {
            ok = ok && ClearRecord(record) == Ok &&
                 PutShort(record, 1, static_cast<std::int16_t>(pair)) == Ok &&
                 PutShort(record, 2, static_cast<std::int16_t>(part)) == Ok &&
                 PutText(record, 3, QStringLiteral("pair %1 part %2").arg(pair).arg(part)) == Ok &&
                 InsertRecord(record) == Ok;
        }
    }
    if (!ok) {
        RollbackTransaction();
        return false;
    }
    return CommitTransaction() == Ok;
}

[[noreturn]] void RunChild(int reportFd) {
    if (InitSession("NUPTOVA", 2) != Ok) {
        _exit(2);
    }
    TableHandle left = 0, right = 0;
    RecordHandle leftRecord = 0, rightRecord = 0;
    if (OpenTable("Left", left) != Ok || OpenRecord(left, leftRecord) != Ok ||
        OpenTable("Right", right) != Ok || OpenRecord(right, rightRecord) != Ok) {
        _exit(3);
    }
    // Continue after the pairs an earlier child saved.
    std::int32_t done = 0;
    CountRecords(left, done);
    for (int pair = done / 3 + 1; pair < 32000; ++pair) {
        if (!SavePair(leftRecord, rightRecord, pair)) {
            _exit(4);
        }
        const std::int32_t reported = pair;
        if (write(reportFd, &reported, sizeof reported) != sizeof reported) {
            _exit(5);
        }
    }
    _exit(0);
}

// The pairs in a table, each with the number of its parts.
QMap<int, int> PartsByPair(const QString& name) {
    QMap<int, int> parts;
    TableHandle t = 0;
    RecordHandle r = 0;
    if (OpenTable(name, t) != Ok || OpenRecord(t, r) != Ok) {
        parts.insert(-1, -1);
        return parts;
    }
    Result step = GotoFirst(t);
    while (step == Ok) {
        std::int16_t pair = 0;
        if (ReadRecord(r) != Ok || GetShort(r, 1, pair) != Ok) {
            parts.insert(-1, -1);
            break;
        }
        parts[pair]++;
        step = GotoNext(t);
    }
    CloseTable(t);
    return parts;
}

} // namespace

class TestEngineKill : public QObject {
    Q_OBJECT

  private slots:
    void killedSavesAreWholeInEveryFile();
};

void TestEngineKill::killedSavesAreWholeInEveryFile() {
    DataDir dir;
    MakeTables();
    QCOMPARE(EndSession(), Ok);
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seed %u", seed);
    QRandomGenerator random(seed);
    QSet<int> reported;
    constexpr int kKills = 30;
    for (int kill = 0; kill < kKills; ++kill) {
        int fds[2];
        QVERIFY(pipe(fds) == 0);
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            close(fds[0]);
            RunChild(fds[1]);
        }
        close(fds[1]);
        // Once the child has saved its first pair, kill it at a random
        // moment among the saves that follow.
        std::int32_t value = 0;
        pollfd first{fds[0], POLLIN, 0};
        QVERIFY2(poll(&first, 1, 10000) > 0 && read(fds[0], &value, sizeof value) == sizeof value,
                 "the child saved nothing");
        reported.insert(value);
        const int delayUs = static_cast<int>(random.bounded(30000));
        QElapsedTimer timer;
        timer.start();
        while (timer.nsecsElapsed() / 1000 < delayUs) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 1) > 0 && read(fds[0], &value, sizeof value) == sizeof value) {
                reported.insert(value);
            }
        }
        ::kill(child, SIGKILL);
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        if (!WIFSIGNALED(status)) {
            QFAIL(qPrintable(QString("the child stopped by itself (status %1)").arg(status)));
        }
        while (read(fds[0], &value, sizeof value) == sizeof value) {
            reported.insert(value);
        }
        close(fds[0]);

        QCOMPARE(InitSession("NUPTOVA", 2), Ok);
        const QMap<int, int> left = PartsByPair("Left");
        const QMap<int, int> right = PartsByPair("Right");
        QCOMPARE(EndSession(), Ok);
        QVERIFY2(!left.contains(-1) && !right.contains(-1), "a table could not be read");
        // Recovery leaves nothing of the interrupted commit behind.
        QVERIFY(!QFile::exists(dir.file("Commit.pending")));
        QVERIFY(!QFile::exists(dir.file("Left.DB-held")));
        QVERIFY(!QFile::exists(dir.file("Right.DB-held")));
        QCOMPARE(left.keys(), right.keys()); // no pair in one file only
        for (auto it = left.cbegin(); it != left.cend(); ++it) {
            QCOMPARE(it.value(), 3);
            QCOMPARE(right.value(it.key()), 3);
        }
        for (int pair : std::as_const(reported)) {
            QVERIFY2(left.contains(pair), qPrintable(QString("reported pair %1 lost").arg(pair)));
        }
        // Only the save in flight at the kill may be there unreported.
        QVERIFY(left.size() - reported.size() <= 1);
        for (int pair : left.keys()) {
            reported.insert(pair);
        }
    }
    QVERIFY(reported.size() > kKills);       // the kills fell among many saves
    QCOMPARE(InitSession("NUPTOVA", 2), Ok); // the fixture ends this session
}

QTEST_GUILESS_MAIN(TestEngineKill)
#include "tst_enginekill.moc"
