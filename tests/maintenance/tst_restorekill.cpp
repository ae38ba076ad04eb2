// SPDX-License-Identifier: GPL-3.0-or-later
// A restore stopped at any moment (here: a child process killed while it
// restores) is completed or undone at the next start, never left half-way.
// The child restores two backups in turn, reporting each restore through a
// pipe once it returned; it is killed a random time after its first report.
// What the start-up then does (fileset::Recover on the data directory) must
// leave exactly one of the two data sets, file for file and byte for byte:
// the one under way when it completes the restore, the one before it when it
// undoes it.
#include "maintenance/FileSets.h"

#include "maintenance/DataSet.h"
#include "store/Catalogue.h"
#include "store/Errors.h"
#include "support/DataDir.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace fileset;

namespace {

QString Describe(const QMap<QString, QByteArray>& files) {
    QStringList parts;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        parts << QStringLiteral("%1 (%2 bytes)").arg(it.key()).arg(it.value().size());
    }
    return parts.join(QStringLiteral(", "));
}

// Restores the two backups in turn, first `first`, writing the count of
// restores done to fd after each; each must end with `expected`.
[[noreturn]] void Child(int fd, const QString& first, const QString& second,
                        SetResult expected = SetResult::Done) {
    if (engine::InitSession(QStringLiteral("NUPTOVA"), 2) != engine::Ok) {
        _exit(3);
    }
    for (std::int32_t done = 1;; ++done) {
        const SetReport report = RestoreFiles(done % 2 == 1 ? first : second, {});
        if (report.result != expected) {
            _exit(4);
        }
        if (write(fd, &done, sizeof done) != sizeof done) {
            _exit(5);
        }
    }
}

} // namespace

class TestRestoreKill : public QObject {
    Q_OBJECT

  private slots:
    void killedRestoreIsCompletedOrUndone();
    void killedUndoingIsFinished();
};

void TestRestoreKill::killedRestoreIsCompletedOrUndone() {
    DataDir data(false);
    QVERIFY(data.ok());
    QTemporaryDir backupA;
    QTemporaryDir backupB;
    QVERIFY(backupA.isValid() && backupB.isValid());

    // Set A with its seating, set B without (a restore of B takes Tables and
    // Seating away), both with enough records that a restore takes a while.
    QCOMPARE(engine::InitSession(QStringLiteral("NUPTOVA"), 2), engine::Ok);
    QVERIFY(MakeDataSet(1, 300));
    QCOMPARE(int(BackupFiles(backupA.path(), {}).result), int(SetResult::Done));
    for (const schema::Table* table : AllTables()) {
        QCOMPARE(engine::DeleteTable(table->name()), engine::Ok);
    }
    QVERIFY(MakeDataSet(2, 200));
    QCOMPARE(engine::DeleteTable(QStringLiteral("Tables")), engine::Ok);
    QCOMPARE(engine::DeleteTable(QStringLiteral("Seating")), engine::Ok);
    QCOMPARE(int(BackupFiles(backupB.path(), {}).result), int(SetResult::Done));
    QCOMPARE(engine::EndSession(), engine::Ok);
    QVERIFY(!EngineErrorFlag);
    const QMap<QString, QByteArray> setA = DirectoryFiles(backupA.path());
    const QMap<QString, QByteArray> setB = DirectoryFiles(backupB.path());
    QVERIFY(setA.contains(QStringLiteral("Seating.DB")) && !setB.contains("Seating.DB"));
    QCOMPARE(DirectoryFiles(data.path()), setB);

    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("kill times drawn with seed %u", seed);
    QRandomGenerator random(seed);

    constexpr int kRounds = 40;
    int completed = 0;
    int undone = 0;
    QMap<QString, QByteArray> current = setB;
    for (int round = 0; round < kRounds; ++round) {
        int fds[2];
        QCOMPARE(pipe(fds), 0);
        const pid_t pid = fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            close(fds[0]);
            Child(fds[1], backupA.path(), backupB.path());
        }
        close(fds[1]);
        std::int32_t done = 0;
        std::int32_t reported = 0;
        // The kill falls at a random moment of a restore, however long one
        // takes on this machine: the time between the first two reports is
        // measured, and the kill comes up to that long after the second.
        if (read(fds[0], &done, sizeof done) == sizeof done) {
            QElapsedTimer restore;
            restore.start();
            if (read(fds[0], &done, sizeof done) == sizeof done) {
                reported = done;
                const qint64 took = std::max<qint64>(1000, restore.nsecsElapsed() / 1000);
                usleep(static_cast<useconds_t>(random.bounded(qint64(0), took)));
            }
        }
        kill(pid, SIGKILL);
        int status = 0;
        QCOMPARE(waitpid(pid, &status, 0), pid);
        while (read(fds[0], &done, sizeof done) == sizeof done) {
            reported = done;
        }
        close(fds[0]);
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL,
                 "the child stopped by itself: a restore failed");
        QVERIFY(reported >= 1);

        // Restores 1, 3, 5, ... are of A. The last reported one had put its
        // set in place; the next one was under way.
        const QMap<QString, QByteArray>& last = reported % 2 == 1 ? setA : setB;
        const QMap<QString, QByteArray>& underWay = reported % 2 == 1 ? setB : setA;

        const Recovery recovery = Recover(data.path(), QString::fromLatin1(RestoreMarker));
        const QMap<QString, QByteArray> now = DirectoryFiles(data.path());
        const char* which = now == setA ? "A" : now == setB ? "B" : "a mix";
        QVERIFY2(now == setA || now == setB,
                 qPrintable(QStringLiteral("round %1: %2").arg(round).arg(Describe(now))));
        switch (recovery) {
        case Recovery::Completed:
            ++completed;
            QVERIFY2(now == underWay, which);
            break;
        case Recovery::Undone:
            ++undone;
            QVERIFY2(now == last, which);
            break;
        case Recovery::Nothing:
            // Killed before the install began, or after it ended but before
            // the child could report it.
            QVERIFY2(now == last || now == underWay, which);
            break;
        case Recovery::Failed:
            QFAIL("the interrupted restore could be neither completed nor undone");
        }
        current = now;
    }
    qInfo("%d rounds: %d restores completed at the next start, %d undone", kRounds, completed,
          undone);

    // The data set left opens table by table through the engine.
    QCOMPARE(engine::InitSession(QStringLiteral("NUPTOVA"), 2), engine::Ok);
    const QStringList dump = DumpDataSet();
    QCOMPARE(engine::EndSession(), engine::Ok);
    for (const QString& line : dump) {
        QVERIFY2(!line.contains(QLatin1String("cannot")), qPrintable(line));
    }
    QVERIFY(!EngineErrorFlag);
    QCOMPARE(DirectoryFiles(data.path()), current);
}

// A restore that cannot put one of its files in place (here Vendor.DB, made
// immutable: run as root, permissions do not bite) undoes the files it had
// put in place already. Killed while it installs or undoes, it is undone
// at the next start.
void TestRestoreKill::killedUndoingIsFinished() {
    DataDir data(false);
    QVERIFY(data.ok());
    QTemporaryDir backup;
    QCOMPARE(engine::InitSession(QStringLiteral("NUPTOVA"), 2), engine::Ok);
    QVERIFY(MakeDataSet(1, 100));
    QCOMPARE(int(BackupFiles(backup.path(), {}).result), int(SetResult::Done));
    for (const schema::Table* table : AllTables()) {
        QCOMPARE(engine::DeleteTable(table->name()), engine::Ok);
    }
    QVERIFY(MakeDataSet(2, 100));
    QCOMPARE(engine::EndSession(), engine::Ok);
    const QMap<QString, QByteArray> today = DirectoryFiles(data.path());
    Immutable locked(data.file(QStringLiteral("Vendor.DB")));
    QVERIFY(locked.ok());

    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("kill times drawn with seed %u", seed);
    QRandomGenerator random(seed);
    int undone = 0;
    for (int round = 0; round < 20; ++round) {
        int fds[2];
        QCOMPARE(pipe(fds), 0);
        const pid_t pid = fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            close(fds[0]);
            Child(fds[1], backup.path(), backup.path(), SetResult::InstallFailed);
        }
        close(fds[1]);
        std::int32_t done = 0;
        if (read(fds[0], &done, sizeof done) == sizeof done) {
            usleep(static_cast<useconds_t>(random.bounded(0, 40000)));
        }
        kill(pid, SIGKILL);
        int status = 0;
        QCOMPARE(waitpid(pid, &status, 0), pid);
        close(fds[0]);
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL,
                 "the child stopped by itself: a restore did not fail as it should");
        const Recovery recovery = Recover(data.path(), QString::fromLatin1(RestoreMarker));
        QVERIFY(recovery == Recovery::Nothing || recovery == Recovery::Undone);
        undone += recovery == Recovery::Undone;
        QCOMPARE(DirectoryFiles(data.path()), today);
    }
    qInfo("20 rounds: %d restores undone at the next start", undone);
}

QTEST_GUILESS_MAIN(TestRestoreKill)
#include "tst_restorekill.moc"
