// Start-up outside the main window: the lock-file sweep and the
// single-instance rule, against the real program.
#include "app/Application.h"
#include "app/SingleInstance.h"
#include "support/DataDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QUuid>
#include <QtTest>

namespace {
void Touch(const QString& path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("lock");
}
} // namespace

class TestApplication : public QObject {
    Q_OBJECT

  private slots:
    void sweepRemovesEveryLockFile();
    void secondInstanceEndsWithOne();
    void aStaleSocketIsNoRunningCopy();
};

void TestApplication::sweepRemovesEveryLockFile() {
    DataDir dir(false);
    QVERIFY(dir.ok());
    for (const char* name : {"PDOXUSRS.LCK", "Guest.LCK", "Checks.lck", ".hidden.LCK"}) {
        Touch(dir.file(name));
    }
    Touch(dir.file("Guest.DB"));
    Touch(dir.file("LCK.txt"));
    Touch(dir.file("Guest.LCKX"));
    QCOMPARE(Application::SweepLockFiles(), 4);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"Guest.DB", "Guest.LCKX", "LCK.txt"}));
}

// A second start asks the running copy forward and ends with 1 before it
// opens an engine session or a window: its data directory stays untouched.
void TestApplication::secondInstanceEndsWithOne() {
    const QString key = QUuid::createUuid().toString();
    SingleInstance first(key);
    QCOMPARE(first.Claim(), SingleInstance::Outcome::First);
    QVERIFY(first.Listening());
    QSignalSpy forward(&first, &SingleInstance::forwardRequested);

    QTemporaryDir data;
    QVERIFY(data.isValid());
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORVELLE_INSTANCE_KEY", key);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(data.path());
    second.start(ProgramDir() + "/orvelle-wedding-planner", {});
    QVERIFY2(second.waitForStarted(10000), qPrintable(second.errorString()));
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 20000);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 1);
    QCOMPARE(forward.size(), 1);
    QCOMPARE(QDir(data.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{});

    // Another key is another planner.
    SingleInstance other(QUuid::createUuid().toString());
    QCOMPARE(other.Claim(), SingleInstance::Outcome::First);
}

// A copy that ended abnormally leaves its socket behind; nobody answers on
// it, so the next start is the first again.
void TestApplication::aStaleSocketIsNoRunningCopy() {
    const QString key = QUuid::createUuid().toString();
    const QString name = SingleInstance::ServerName(key);
    const QString path = QDir(QDir::tempPath()).filePath(name);
    QFile::remove(path);
    Touch(path);
    SingleInstance start(key);
    QCOMPARE(start.Claim(), SingleInstance::Outcome::First);
    QVERIFY(start.Listening());
}

QTEST_MAIN(TestApplication)
#include "tst_application.moc"
