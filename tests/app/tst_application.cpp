// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up outside the main window: the lock-file sweep and the
// single-instance rule, against the real program.
#include "app/Application.h"
#include "app/SingleInstance.h"
#include "support/DataDir.h"
#include "toolkit/MessageBox.h"
#include "store/ProgramDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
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
    void oneCopyPerDataFolder();
    void secondStartSaysWhereTheFirstIs_data();
    void secondStartSaysWhereTheFirstIs();
    void programKeysOnItsDataFolder();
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
    QCOMPARE(Application::sweepLockFiles(), 4);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"Guest.DB", "Guest.LCKX", "LCK.txt"}));
}

// A second start asks the running copy forward and ends with 1 before it
// opens an engine session or a window: its data directory stays untouched.
void TestApplication::secondInstanceEndsWithOne() {
    const QString key = QUuid::createUuid().toString();
    SingleInstance first(key);
    QCOMPARE(first.claim(), SingleInstance::Outcome::First);
    QVERIFY(first.isListening());
    QSignalSpy forward(&first, &SingleInstance::forwardRequested);

    QTemporaryDir data;
    QVERIFY(data.isValid());
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORVELLE_INSTANCE_KEY", key);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    QVERIFY(config.isValid());
    env.insert("XDG_CONFIG_HOME", config.path());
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
    QCOMPARE(other.claim(), SingleInstance::Outcome::First);
}

// A copy that ended abnormally leaves its socket behind; nobody answers on
// it, so the next start is the first again.
void TestApplication::aStaleSocketIsNoRunningCopy() {
    const QString key = QUuid::createUuid().toString();
    const QString name = SingleInstance::serverName(key);
    const QString path = QDir(QDir::tempPath()).filePath(name);
    QFile::remove(path);
    Touch(path);
    SingleInstance start(key);
    QCOMPARE(start.claim(), SingleInstance::Outcome::First);
    QVERIFY(start.isListening());
}

namespace {

// A running planner for the tests: a copy of the single-instance rule in a
// thread of its own, answering later starts as a copy shown on `place`
// whose window comes forward or not.
class RunningCopy : public QThread {
  public:
    RunningCopy(const QString& key, const QString& place, bool comesForward)
        : m_key(key), m_place(place), m_comesForward(comesForward) {
        start();
        m_ready.acquire();
    }
    ~RunningCopy() override {
        quit();
        wait();
    }
    bool listening = false;
    QAtomicInt asked = 0;

  protected:
    void run() override {
        SingleInstance copy(m_key);
        if (!m_place.isEmpty()) {
            copy.setPlaceForTests(m_place);
        }
        copy.setBringForward([this] {
            asked.fetchAndAddRelaxed(1);
            return m_comesForward;
        });
        listening = copy.claim() == SingleInstance::Outcome::First;
        m_ready.release();
        exec();
    }

  private:
    QString m_key;
    QString m_place;
    bool m_comesForward;
    QSemaphore m_ready;
};

QStringList g_infos;
void KeepInfos(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtInfoMsg) {
        g_infos << text;
    }
}

} // namespace

// One planner per data folder: two spellings of a folder are one planner,
// another folder is another.
void TestApplication::oneCopyPerDataFolder() {
    QTemporaryDir top;
    QVERIFY(top.isValid());
    const QString a = top.filePath("a");
    const QString b = top.filePath("b");
    QVERIFY(QDir().mkpath(a + "/sub"));
    QVERIFY(QDir().mkpath(b));
    QVERIFY(QFile::link(a, top.filePath("link")));
    const QString key = SingleInstance::keyForDataFolder(a);
    QCOMPARE(SingleInstance::keyForDataFolder(a + "/sub/.."), key);
    QCOMPARE(SingleInstance::keyForDataFolder(top.filePath("link")), key);
    QCOMPARE(SingleInstance::keyForDataFolder(a + "/"), key);
    QVERIFY(SingleInstance::keyForDataFolder(b) != key);

    RunningCopy running(key, QString(), true);
    QVERIFY(running.listening);
    SingleInstance other(SingleInstance::keyForDataFolder(b));
    QCOMPARE(other.claim(), SingleInstance::Outcome::First);
    SingleInstance same(SingleInstance::keyForDataFolder(top.filePath("link")));
    QCOMPARE(same.claim(), SingleInstance::Outcome::BroughtForward);
    QCOMPARE(running.asked.loadRelaxed(), 1);
    QVERIFY(!same.isListening());
}

// A second start never ends silently: the copy that came forward on this
// screen is told of on the terminal; a copy on another display, or one whose
// window could not come forward, is told of in a box.
void TestApplication::secondStartSaysWhereTheFirstIs_data() {
    QTest::addColumn<QString>("place"); // of the running copy; empty: this screen
    QTest::addColumn<bool>("comesForward");
    QTest::addColumn<QString>("box"); // %1: the data folder; empty: no box
    QTest::newRow("on this screen") << QString() << true << QString();
    QTest::newRow("on another display")
        << "xcb :1" << true
        << "Orvelle's Wedding Planner is already open on display :1 for the data folder "
           "%1.\r\nUse it there, or close it there before starting it here.";
    QTest::newRow("cannot come forward")
        << QString() << false
        << "Orvelle's Wedding Planner is already open for the data folder %1.\r\nUse it "
           "there, or close it there before starting it here.";
}

void TestApplication::secondStartSaysWhereTheFirstIs() {
    QFETCH(QString, place);
    QFETCH(bool, comesForward);
    QFETCH(QString, box);
    DataDir dir(false);
    QVERIFY(dir.ok());
    const QString key = SingleInstance::keyForDataFolder(dir.path());
    RunningCopy running(key, place, comesForward);
    QVERIFY(running.listening);
    MessageBox::install();
    MessageBox::reset();
    if (!box.isEmpty()) {
        MessageBox::setNextAnswer(notify::AnswerOk);
    }
    g_infos.clear();
    const QtMessageHandler previous = qInstallMessageHandler(&KeepInfos);
    Application::Start start = Application::Start::Running;
    {
        Application second(key);
        start = second.start();
    }
    qInstallMessageHandler(previous);
    QCOMPARE(start, Application::Start::AnotherInstance);
    QCOMPARE(running.asked.loadRelaxed(), 1);
    const QString folder = QDir::toNativeSeparators(QDir::currentPath());
    if (box.isEmpty()) {
        QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(MessageBox::shown().value(0).text));
        QCOMPARE(g_infos, QStringList{"Orvelle's Wedding Planner is already running for the data "
                                      "folder " +
                                      folder + "; its window has been brought forward."});
    } else {
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown()[0].text, box.arg(folder));
        QCOMPARE(MessageBox::shown()[0].caption, QString("Orvelle's Wedding Planner"));
        QCOMPARE(MessageBox::shown()[0].icon, notify::Icon::Information);
        QVERIFY(g_infos.isEmpty());
    }
    QVERIFY2(MessageBox::problems().isEmpty(), qPrintable(MessageBox::problems().join('\n')));
    MessageBox::reset();
}

// The real program keys on its data folder: a start with the same
// XDG_DATA_HOME as a running copy ends with 1, one with another runs.
void TestApplication::programKeysOnItsDataFolder() {
    QTemporaryDir home;
    QTemporaryDir otherHome;
    QVERIFY(home.isValid() && otherHome.isValid());
    const QString data = home.filePath("orvelle-wedding-planner");
    QVERIFY(QDir().mkpath(data));
    RunningCopy running(SingleInstance::keyForDataFolder(data), QString(), true);
    QVERIFY(running.listening);
    for (const QString& xdg : {home.path(), otherHome.path()}) {
        QProcess start;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("ORVELLE_INSTANCE_KEY");
        env.insert("XDG_DATA_HOME", xdg);
        // Settings of its own: no wedding used last.
        env.insert("XDG_CONFIG_HOME", xdg + "/config");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // A copy of its own closes itself along the user's path.
        env.insert("ORVELLE_TEST_CLOSE_AFTER", "1");
        start.setProcessEnvironment(env);
        start.setWorkingDirectory(xdg);
        start.start(ProgramDir() + "/orvelle-wedding-planner", {});
        QVERIFY2(start.waitForStarted(10000), qPrintable(start.errorString()));
        QTRY_COMPARE_WITH_TIMEOUT(start.state(), QProcess::NotRunning, 30000);
        QCOMPARE(start.exitStatus(), QProcess::NormalExit);
        const bool same = xdg == home.path();
        QCOMPARE(start.exitCode(), same ? 1 : 0);
        QCOMPARE(running.asked.loadRelaxed(), 1);
        if (same) {
            QVERIFY(
                start.readAllStandardError().contains("is already running for the data folder"));
        }
    }
}

QTEST_MAIN(TestApplication)
#include "tst_application.moc"
