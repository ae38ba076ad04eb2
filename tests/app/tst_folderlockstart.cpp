// SPDX-License-Identifier: GPL-3.0-or-later
// A start on a data folder that another planner holds: it says who has the
// wedding open and since when, and ends before it opens any table; a lock of
// another host is only taken over when the user says so.
#include "app/Application.h"
#include "app/FolderLock.h"
#include "support/DataDir.h"
#include "support/LockInChild.h"
#include "toolkit/MessageBox.h"

#include <QDir>
#include <QUuid>
#include <QtTest>

#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QStringList Entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

class TestFolderLockStart : public QObject {
    Q_OBJECT

  private slots:
    void secondPlannerOnTheFolderSaysWhoAndEnds();
    void otherHostsLockAsksAndNoEnds();
};

void TestFolderLockStart::secondPlannerOnTheFolderSaysWhoAndEnds() {
    DataDir dir(false);
    QVERIFY(dir.ok());
    const pid_t child = LockInChild(dir.path());
    QVERIFY(child > 0);
    FolderLock::Holder holder;
    QVERIFY(FolderLock::read(dir.file(FolderLock::FileName), holder));

    MessageBox::install();
    MessageBox::reset();
    MessageBox::setNextAnswer(notify::AnswerOk);
    Application::Start start = Application::Start::Running;
    {
        // Its own key: the single-instance rule does not see the other.
        Application second(QUuid::createUuid().toString());
        start = second.start();
    }
    kill(child, SIGKILL);
    QCOMPARE(waitpid(child, nullptr, 0), child);
    QCOMPARE(start, Application::Start::AnotherInstance);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown()[0].text,
             QStringLiteral("The wedding is open on %1 since %2.")
                 .arg(FolderLock::thisHost(), holder.since.toString(QStringLiteral("HH:mm"))));
    // Nothing was opened or made in the folder.
    QCOMPARE(Entries(dir.path()), QStringList{QString::fromLatin1(FolderLock::FileName)});
    QVERIFY2(MessageBox::problems().isEmpty(), qPrintable(MessageBox::problems().join('\n')));
    MessageBox::reset();
}

void TestFolderLockStart::otherHostsLockAsksAndNoEnds() {
    DataDir dir(false);
    QVERIFY(dir.ok());
    const QByteArray lock = "host=study-laptop\nuser=ana\npid=4242\nsince=2027-01-04T14:02:10\n";
    {
        QFile file(dir.file(FolderLock::FileName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lock);
    }
    MessageBox::install();
    MessageBox::reset();
    MessageBox::setNextAnswer(notify::AnswerNo);
    Application::Start start = Application::Start::Running;
    {
        Application second(QUuid::createUuid().toString());
        start = second.start();
    }
    QCOMPARE(start, Application::Start::AnotherInstance);
    QCOMPARE(MessageBox::shown().size(), 1);
    QVERIFY(MessageBox::shown()[0].text.startsWith(
        QStringLiteral("The wedding is open on study-laptop since 14:02.\r\n")));
    QCOMPARE(MessageBox::shown()[0].icon, notify::Icon::Question);
    QFile file(dir.file(FolderLock::FileName));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), lock);
    QCOMPARE(Entries(dir.path()), QStringList{QString::fromLatin1(FolderLock::FileName)});
    MessageBox::reset();
}

QTEST_MAIN(TestFolderLockStart)
#include "tst_folderlockstart.moc"
