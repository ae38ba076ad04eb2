// SPDX-License-Identifier: GPL-3.0-or-later
// Automatic snapshots: whole sets that restore to the data they were taken
// from, consistent across files while another process saves, never half a
// snapshot under a final name when the taking is killed, and the thinning
// of a month of snapshots to the last twenty and one a day.
#include "maintenance/Snapshots.h"

#include "maintenance/DataSet.h"
#include "maintenance/FileSets.h"
#include "store/Records.h"
#include "support/DataDir.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sqlite3.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The count of records of a table file, read straight from the file.
int RecordCount(const QString& path) {
    // sqlite3_open_v2 can hand back a handle even when it fails, so the close below is reached on
    // both paths; closing a null handle does nothing.
    sqlite3* db = nullptr;
    // -1 remains the answer when the open, the prepare or the step fails, so an unreadable file
    // cannot pass for an empty one.
    int count = -1;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM records", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            count = sqlite3_column_int(st, 0);
        }
        // The statement goes before the connection: sqlite3_close refuses to close while a
        // statement is unfinished. Finalizing a null statement, as after a failed prepare, is
        // harmless.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return count;
}

// Day 0 is January 1, 2027 and the minutes count from nine o'clock, so At(3, 20) is January 4 at
// 09:20. QTime wraps at midnight without moving the date, so minutes must stay below 900.
QDateTime At(int day, int minutes) {
    return QDateTime(QDate(2027, 1, 1).addDays(day), QTime(9, 0).addSecs(minutes * 60));
}

} // namespace

class TestSnapshots : public QObject {
    Q_OBJECT

  private slots:
    void snapshotRestoresTheDataItWasTakenFrom();
    void snapshotsWhileAChildSavesAreConsistent();
    void killedSnapshotLeavesNothingUnderAFinalName();
    void noSnapshotWhileACommitOverSeveralFilesStands();
    void aMonthIsThinnedToTheLastTwentyAndOneADay();
    void snapshotNames_data();
    void snapshotNames();
};

void TestSnapshots::snapshotRestoresTheDataItWasTakenFrom() {
    DataDir data;
    QVERIFY(data.ok());
    QVERIFY(MakeDataSet(1, 20));
    // The dump is the yardstick for the restore: it is taken before the snapshot and compared
    // again after the data has been replaced.
    const QStringList before = DumpDataSet();
    // Minute and second have one digit each, so the name expected below also shows the padding:
    // 14:02:05 becomes 140205.
    const QDateTime when(QDate(2027, 1, 4), QTime(14, 2, 5));

    const snapshots::Taken first = snapshots::Take(data.path(), when);
    QVERIFY2(first.ok, qPrintable(first.error));
    QCOMPARE(first.name, QStringLiteral("2027-01-04 140205"));
    // A second one within the same second gets a name of its own.
    const snapshots::Taken second = snapshots::Take(data.path(), when);
    QVERIFY2(second.ok, qPrintable(second.error));
    QCOMPARE(second.name, QStringLiteral("2027-01-04 140205 2"));
    QCOMPARE(snapshots::List(data.path()), QStringList({first.name, second.name}));

    const QString dir = QDir(snapshots::Folder(data.path())).filePath(first.name);
    const fileset::SetReport examined = fileset::ExamineBackup(dir);
    QCOMPARE(int(examined.result), int(fileset::SetResult::Done));
    QCOMPARE(examined.copied, fileset::PresentNames(data.path()));
    // Hidden files are listed too, so a stray working file inside the snapshot fails the
    // comparison. QDir lists by name, hence the sorting of the expected names.
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), [&] {
        QStringList names = fileset::PresentNames(data.path());
        names.sort();
        return names;
    }());

    // Changed data, then the snapshot brought back: the data as it was.
    for (const schema::Table* table : AllTables()) {
        QCOMPARE(engine::DeleteTable(table->name()), engine::Ok);
    }
    QVERIFY(MakeDataSet(2, 3));
    // Without this check the last comparison could pass merely because the data had never changed.
    QVERIFY(DumpDataSet() != before);
    QCOMPARE(int(fileset::RestoreFiles(dir, {}).result), int(fileset::SetResult::Done));
    QCOMPARE(DumpDataSet(), before);
}

// Each commit of the child adds one row to both tables, so a copy of a single moment holds equal
// counts. A copy that caught one file before a commit and the other after it shows a difference.
void TestSnapshots::snapshotsWhileAChildSavesAreConsistent() {
    DataDir data(false);
    QVERIFY(data.ok());
    QCOMPARE(engine::InitSession(QStringLiteral("NUPTOVA"), 2), engine::Ok);
    // As many families as members to start with, enough that a copy takes
    // a while.
    QVERIFY(FillTable(guest::Schema, 1, 3000));
    QVERIFY(FillTable(names::Schema, 1, 3000));
    // The session ends before the fork and the child opens its own, because an SQLite connection
    // must not be carried across a fork.
    QCOMPARE(engine::EndSession(), engine::Ok);

    // The child writes into fds[1] once its first save is committed; the parent waits for that on
    // fds[0].
    int fds[2];
    QCOMPARE(pipe(fds), 0);
    const pid_t pid = fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
        // Each save adds a family and its member in one transaction over
        // both files.
        close(fds[0]);
        if (engine::InitSession(QStringLiteral("NUPTOVA"), 2) != engine::Ok) {
            // _exit leaves without running the destructors and exit handlers inherited from the
            // parent. The codes 3 to 6 tell which step failed.
            _exit(3);
        }
        TableRecord families;
        TableRecord members;
        if (!families.open(guest::Schema) || !members.open(names::Schema)) {
            _exit(4);
        }
        // The numbers go on after the 3000 rows filled in above. Up to 29999 they fit a 16-bit
        // integer and leave 26999 saves for the snapshots to fall among.
        for (std::int16_t n = 3001; n < 30000; ++n) {
            if (engine::BeginTransaction() != engine::Ok ||
                engine::ClearRecord(families.record()) != engine::Ok ||
                engine::PutShort(families.record(), guest::ID, n) != engine::Ok ||
                engine::InsertRecord(families.record()) != engine::Ok ||
                engine::ClearRecord(members.record()) != engine::Ok ||
                engine::PutShort(members.record(), names::FamilyID, n) != engine::Ok ||
                engine::PutShort(members.record(), names::MemberID, 1) != engine::Ok ||
                engine::InsertRecord(members.record()) != engine::Ok ||
                engine::CommitTransaction() != engine::Ok) {
                _exit(5);
            }
            // Reported after the commit and only once, so the parent starts copying when saving
            // has really begun.
            if (n == 3001 && write(fds[1], &n, sizeof n) != sizeof n) {
                _exit(6);
            }
        }
        _exit(0);
    }
    // The parent gives up its own write end; otherwise a child that died before reporting would
    // leave the read below waiting forever instead of meeting the end of the pipe.
    close(fds[1]);
    std::int16_t first = 0;
    const bool started = read(fds[0], &first, sizeof first) == sizeof first;
    close(fds[0]);
    if (!started) {
        int status = 0;
        waitpid(pid, &status, 0);
        QFAIL(
            qPrintable(QStringLiteral("the saving child ended with %1").arg(WEXITSTATUS(status))));
    }

    QList<int> counts;
    // Failures are kept here rather than checked inside the loop: a failed QtTest check returns at
    // once and would leave the child running and never waited for.
    QString failure;
    for (int i = 0; i < 40 && failure.isEmpty(); ++i) {
        // One second apart, from 10:00:00 to 10:00:39, so no two snapshots compete for a name.
        const snapshots::Taken taken =
            snapshots::Take(data.path(), QDateTime(QDate(2027, 1, 4), QTime(10, 0)).addSecs(i));
        if (!taken.ok) {
            failure = taken.error;
            break;
        }
        const QDir dir(QDir(snapshots::Folder(data.path())).filePath(taken.name));
        const int families = RecordCount(dir.filePath(QStringLiteral("Guest.DB")));
        const int members = RecordCount(dir.filePath(QStringLiteral("Names.DB")));
        // The lower bound also catches two unreadable files, whose counts of -1 would be equal.
        if (families != members || families < 3000) {
            failure = QStringLiteral("snapshot %1: %2 families, %3 members")
                          .arg(taken.name)
                          .arg(families)
                          .arg(members);
        }
        counts << families;
    }
    // The child is stopped and waited for before the first check that can leave the function.
    kill(pid, SIGKILL);
    int status = 0;
    QCOMPARE(waitpid(pid, &status, 0), pid);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // A child that exited by itself ran out of numbers or met an error, so the later snapshots had
    // no saves beside them. Ended by the signal, it was saving until the last one.
    QVERIFY2(!WIFEXITED(status), "the saving child stopped before the snapshots were done");
    // The snapshots were taken among the saves, not after them.
    qInfo("families in the snapshots: %d to %d", counts.first(), counts.last());
    // Two different counts show that commits landed between snapshots; with a single count the
    // equal tables would prove nothing.
    QVERIFY(QSet<int>(counts.cbegin(), counts.cend()).size() > 1);
}

// A child takes snapshots without pause and is killed at a random moment. Whatever then bears a
// final name must be complete, and a partial copy may only stand under the working name.
void TestSnapshots::killedSnapshotLeavesNothingUnderAFinalName() {
    DataDir data;
    QVERIFY(data.ok());
    QVERIFY(MakeDataSet(1, 400));
    const QStringList present = fileset::PresentNames(data.path());
    // The seed is logged so that the delays of a failed run can be drawn again.
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("kill times drawn with seed %u", seed);
    QRandomGenerator random(seed);
    const QString folder = snapshots::Folder(data.path());

    int leftovers = 0;
    for (int round = 0; round < 15; ++round) {
        int fds[2];
        QCOMPARE(pipe(fds), 0);
        const pid_t pid = fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            close(fds[0]);
            // The loop has no end of its own: the child leaves it by the kill, or with a code when
            // a snapshot or a write fails. Each snapshot is dated a second after the last, which
            // keeps the names apart.
            for (std::int32_t n = 0;; ++n) {
                const QDateTime when = At(round, 0).addSecs(n);
                if (!snapshots::Take(data.path(), when).ok) {
                    _exit(4);
                }
                if (write(fds[1], &n, sizeof n) != sizeof n) {
                    _exit(5);
                }
            }
        }
        close(fds[1]);
        std::int32_t done = 0;
        // Waits for the first finished snapshot, so there is at least one final name to examine.
        // If the child failed before that, the pipe ends and the size read is 0.
        QCOMPARE(read(fds[0], &done, sizeof done), qint64(sizeof done));
        // Between 0 and 19999 microseconds, so the kill lands at differing points of the snapshots
        // that follow.
        usleep(static_cast<useconds_t>(random.bounded(0, 20000)));
        kill(pid, SIGKILL);
        int status = 0;
        QCOMPARE(waitpid(pid, &status, 0), pid);
        // The read end stays open until the child is dead; closed earlier, it would let SIGPIPE
        // end the child in place of the kill.
        close(fds[0]);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        // The working names begin with a dot, so they are listed only with the hidden entries.
        const QStringList entries =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString& name : entries) {
            // Counted for the log but not required, since a kill may also fall between two copies.
            if (name.startsWith(QLatin1String(".taking "))) {
                ++leftovers;
                continue;
            }
            QVERIFY2(snapshots::TakenAt(name).isValid(), qPrintable(name));
            const fileset::SetReport examined = fileset::ExamineBackup(QDir(folder).filePath(name));
            QVERIFY2(examined.result == fileset::SetResult::Done, qPrintable(name));
            QCOMPARE(examined.copied, present);
            QCOMPARE(RecordCount(QDir(folder).filePath(name + QStringLiteral("/Guest.DB"))), 400);
        }
        // Every snapshot so far: thinning keeps the folder small.
        snapshots::Prune(data.path(), At(round, 0));
    }
    // The next snapshot clears what a killed one left.
    QVERIFY(snapshots::Take(data.path(), At(20, 0)).ok);
    // Day 20 lies after the fifteen rounds, and the listing asks for hidden entries because the
    // dot would otherwise keep a leftover out of sight.
    QVERIFY(QDir(folder)
                .entryList({QStringLiteral(".taking*")}, QDir::AllEntries | QDir::Hidden)
                .isEmpty());
    qInfo("%d killed snapshots left a partial copy", leftovers);
}

// While the list of a commit over several files stands, some of its files
// may have committed and others not: no snapshot is taken then.
void TestSnapshots::noSnapshotWhileACommitOverSeveralFilesStands() {
    DataDir data;
    QVERIFY(data.ok());
    QVERIFY(MakeDataSet(1, 3));
    // The file stays empty: its presence is enough for the refusal.
    QFile pending(data.file(QStringLiteral("Commit.pending")));
    QVERIFY(pending.open(QIODevice::WriteOnly));
    pending.close();

    const snapshots::Taken refused = snapshots::Take(data.path(), At(0, 0));
    QVERIFY(!refused.ok);
    QCOMPARE(refused.error, QStringLiteral("a save was under way"));
    // A refused snapshot leaves nothing behind, not even a hidden working folder. The list is also
    // empty if the folder was never made.
    QCOMPARE(QDir(snapshots::Folder(data.path()))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());

    // With the list gone the same moment can be taken, so the refusal came from the file alone.
    QVERIFY(pending.remove());
    QVERIFY(snapshots::Take(data.path(), At(0, 0)).ok);
}

void TestSnapshots::aMonthIsThinnedToTheLastTwentyAndOneADay() {
    // No tables are needed here: the snapshots are empty folders, and the thinning has only their
    // names to go by.
    QTemporaryDir data;
    QVERIFY(data.isValid());
    const QString folder = snapshots::Folder(data.path());
    QVERIFY(QDir().mkpath(folder));
    // Not a snapshot: left alone by the thinning.
    QVERIFY(QDir(folder).mkdir(QStringLiteral("kept by hand")));

    // Forty days; on most days a snapshot every ten minutes from nine to
    // noon, none on every fifth day, one only on every seventh.
    QStringList made;
    QDateTime now;
    for (int day = 0; day < 40; ++day) {
        // Leaves out days 4, 9, 14 and so on to 39, so the last snapshot made is that of day 38,
        // February 8, at noon.
        if (day % 5 == 4) {
            continue;
        }
        // Nineteen steps of ten minutes run from 09:00 to 12:00. Days 6, 13, 20 and 27 get one
        // snapshot; day 34 is already skipped above.
        const int count = day % 7 == 6 ? 1 : 19;
        for (int i = 0; i < count; ++i) {
            now = At(day, i * 10);
            const QString name = snapshots::NameFor(now);
            QVERIFY(QDir(folder).mkdir(name));
            made << name;
            // Thinning runs after each snapshot, while the expected set is worked out from the
            // full list at the end. A name removed too early therefore shows up as missing.
            snapshots::Prune(data.path(), now);
            QVERIFY(snapshots::List(data.path()).size() <=
                    snapshots::KeepLast + snapshots::KeepDays);
        }
    }

    // The names were made in order of time, so the tail of the list holds the newest.
    QSet<QString> expected(made.cend() - snapshots::KeepLast, made.cend());
    const QDate today = now.date();
    QMap<QDate, QString> newestOfDay;
    for (const QString& name : made) {
        // Later names overwrite earlier ones of the same date, which leaves the newest of each
        // day.
        newestOfDay[snapshots::TakenAt(name).date()] = name;
    }
    for (auto it = newestOfDay.cbegin(); it != newestOfDay.cend(); ++it) {
        // Today counts as one of the KeepDays days, so the day exactly KeepDays back is already
        // out.
        if (it.key() > today.addDays(-snapshots::KeepDays)) {
            expected.insert(it.value());
        }
    }
    const QStringList kept = snapshots::List(data.path());
    QCOMPARE(QSet<QString>(kept.cbegin(), kept.cend()), expected);
    // Nothing older than thirty days stays.
    QVERIFY(snapshots::TakenAt(kept.first()).date() > today.addDays(-snapshots::KeepDays));
    QVERIFY(QFileInfo(QDir(folder).filePath(QStringLiteral("kept by hand"))).isDir());
}

void TestSnapshots::snapshotNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isSnapshot");
    QTest::newRow("plain") << "2027-01-04 140205" << true;
    QTest::newRow("second of a second") << "2027-01-04 140205 2" << true;
    // The first snapshot of a second carries no number and the next one gets 2, so a 1 is not a
    // name the program gives.
    QTest::newRow("numbered 1") << "2027-01-04 140205 1" << false;
    QTest::newRow("taking") << ".taking 2027-01-04 140205" << false;
    QTest::newRow("no time") << "2027-01-04" << false;
    QTest::newRow("no date") << "2027-13-04 140205" << false;
    QTest::newRow("trailing text") << "2027-01-04 140205 copy" << false;
}

void TestSnapshots::snapshotNames() {
    QFETCH(QString, name);
    QFETCH(bool, isSnapshot);
    QCOMPARE(snapshots::TakenAt(name).isValid(), isSnapshot);
}

QTEST_GUILESS_MAIN(TestSnapshots)
#include "tst_snapshots.moc"
