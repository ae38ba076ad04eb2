// SPDX-License-Identifier: GPL-3.0-or-later
// The lock of a data folder: a second process on the folder is refused with
// who has it and since when, a lock left by a killed process is taken over
// with a line in the log, and one of another host only when asked.
#include "app/FolderLock.h"
#include "support/LockInChild.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Checks who gets the lock of a data folder in four cases: no lock yet, one held on this host, one
// of another host, and one that names no holder. The tests use a real second process from
// LockInChild or write the lock's text by hand, then call acquire and compare its outcome, and
// mostly the lock file too, with what is expected. An expected log line has to be announced to
// QtTest before the call that writes it.
void WriteLock(const QString& path, const QByteArray& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(text), qint64(text.size()));
}

} // namespace

class TestFolderLock : public QObject {
    Q_OBJECT

  private slots:
    void secondProcessIsRefusedThenStaleLockTakenOver();
    void otherHostsLockIsOnlyTakenWhenAsked();
    void releaseRemovesOnlyOwnLock();
    void unreadableLockWithoutHolderIsTakenOver();
};

void TestFolderLock::secondProcessIsRefusedThenStaleLockTakenOver() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const pid_t child = LockInChild(folder.path());
    QVERIFY(child > 0);

    FolderLock lock(folder.path());
    QCOMPARE(int(lock.acquire()), int(FolderLock::Outcome::Held));
    QCOMPARE(lock.holder().host, FolderLock::thisHost());
    QCOMPARE(lock.holder().pid, qint64(child));
    QVERIFY(!lock.isHeld());
    QCOMPARE(FolderLock::openText(lock.holder()),
             QStringLiteral("The wedding is open on %1 since %2.")
                 .arg(FolderLock::thisHost(),
                      lock.holder().since.toLocalTime().toString(QStringLiteral("HH:mm"))));

    // SIGKILL cannot be caught, so the child leaves its lock behind. It must also be waited for:
    // until then its process number still exists, and it could pass for a living holder.
    kill(child, SIGKILL);
    QCOMPARE(waitpid(child, nullptr, 0), child);
    QTest::ignoreMessage(
        QtInfoMsg, QRegularExpression(QStringLiteral("^The lock of the wedding in .*, left by "
                                                     "process %1 on .*, was taken over\\.$")
                                          .arg(child)));
    QCOMPARE(int(lock.acquire()), int(FolderLock::Outcome::TakenOver));
    QVERIFY(lock.isHeld());
    FolderLock::Holder now;
    QVERIFY(FolderLock::read(lock.path(), now));
    QCOMPARE(now.pid, qint64(getpid()));
    lock.release();
}

void TestFolderLock::otherHostsLockIsOnlyTakenWhenAsked() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QString::fromLatin1(FolderLock::FileName));
    // The process number is this one's, alive here: on another host it
    // tells nothing.
    WriteLock(path, "host=study-laptop\nuser=ana\npid=" + QByteArray::number(qint64(getpid())) +
                        "\nsince=2027-01-04T14:02:10\n");

    FolderLock lock(folder.path());
    // The other host decides the outcome, not the process number: here that number is alive, and
    // the answer is still not Held.
    QCOMPARE(int(lock.acquire()), int(FolderLock::Outcome::OtherHost));
    QCOMPARE(FolderLock::openText(lock.holder()),
             QStringLiteral("The wedding is open on study-laptop since 14:02."));
    QCOMPARE(lock.holder().user, QStringLiteral("ana"));
    QVERIFY(!lock.isHeld());
    // A refused acquire must leave the file as it was, so the holder is read from the file again
    // and not from the lock object.
    FolderLock::Holder still;
    QVERIFY(FolderLock::read(path, still));
    QCOMPARE(still.host, QStringLiteral("study-laptop"));

    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("taken over")));
    QCOMPARE(int(lock.takeOver()), int(FolderLock::Outcome::TakenOver));
    QVERIFY(FolderLock::read(path, still));
    QCOMPARE(still.host, FolderLock::thisHost());
}

void TestFolderLock::releaseRemovesOnlyOwnLock() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    {
        // Leaving this block is the release: the destructor has to remove the file that acquire
        // made.
        FolderLock lock(folder.path());
        QCOMPARE(int(lock.acquire()), int(FolderLock::Outcome::Taken));
        QVERIFY(QFile::exists(lock.path()));
    }
    QVERIFY(!QFile::exists(folder.filePath(QString::fromLatin1(FolderLock::FileName))));

    // Another host took it over meanwhile: its lock stays.
    FolderLock lock(folder.path());
    QCOMPARE(int(lock.acquire()), int(FolderLock::Outcome::Taken));
    // The acquire has succeeded and nothing tells the object of the change, so release can only
    // learn from the file that the lock is now another's.
    QVERIFY(QFile::remove(lock.path()));
    WriteLock(lock.path(), "host=study-laptop\npid=12\nsince=2027-01-04T14:02:10\n");
    lock.release();
    QVERIFY(QFile::exists(lock.path()));
}

void TestFolderLock::unreadableLockWithoutHolderIsTakenOver() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // What a crash between making the file and writing it leaves.
    WriteLock(folder.filePath(QString::fromLatin1(FolderLock::FileName)), "");
    FolderLock lock(folder.path());
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("unknown host.*taken over")));
    // An empty file names no host or process that could still hold the folder, so acquire takes it
    // over without being asked, and the log speaks of an unknown host.
    QCOMPARE(int(lock.acquire()), int(FolderLock::Outcome::TakenOver));
    QVERIFY(lock.isHeld());
}

QTEST_GUILESS_MAIN(TestFolderLock)
#include "tst_folderlock.moc"
