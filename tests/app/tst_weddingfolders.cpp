// SPDX-License-Identifier: GPL-3.0-or-later
// Weddings kept in folders of their own, through the real application and
// its main window: File > Open wedding folder... closes the wedding that is
// open and opens another (or says why not, the open one staying open), File
// > Recent weddings lists the last five with their couples, and a start
// without a folder opens the one used last.
#include "app/Application.h"
#include "app/DataDirectory.h"
#include "app/FolderLock.h"
#include "app/MainWindow.h"
#include "app/SingleInstance.h"
#include "app/WeddingFolders.h"
#include "maintenance/Snapshots.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Errors.h"
#include "store/ProgramDir.h"
#include "store/TestHooks.h"
#include "support/DataDir.h"
#include "support/LockInChild.h"
#include "support/ModalScript.h"
#include "toolkit/Commands.h"
#include "toolkit/MessageBox.h"
#include "toolkit/PanelFrame.h"
#include "toolkit/Settings.h"
#include "wedding/YourWeddingDialog.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString Canonical(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}

// Makes `folder` a wedding: a Checks table and the wedding record with the
// couple's names (either may be empty), and whatever `more` makes there
// too. Leaves the current directory as it was and no session open.
bool MakeWedding(const QString& folder, const QString& bride, const QString& groom,
                 const std::function<bool()>& more = {}) {
    const QString previous = QDir::currentPath();
    if (!QDir().mkpath(folder) || !QDir::setCurrent(folder)) {
        return false;
    }
    bool ok = engine::InitSession(QStringLiteral("NUPTOVA"), 2) == engine::Ok;
    if (ok) {
        ok = engine::CreateIndexedTable(checks::Schema.name(), checks::Schema.fieldNames(),
                                        checks::Schema.typeCodes(), checks::Schema.keyFieldCount(),
                                        0) == engine::Ok;
        OpenWeddingRecord();
        ok = ok && WeddingRecord.isOpen() &&
             engine::PutText(WeddingRecord.record(), wedd::Bride, bride) == engine::Ok &&
             engine::PutText(WeddingRecord.record(), wedd::Groom, groom) == engine::Ok &&
             engine::UpdateRecord(WeddingRecord.record()) == engine::Ok;
        CloseLongLivedTables();
        ok = ok && (!more || more());
        ok = engine::EndSession() == engine::Ok && ok && !EngineErrorFlag;
    }
    EngineErrorFlag = false;
    QDir::setCurrent(previous);
    return ok;
}

// The bride of the wedding that is open now, as its record holds her.
QString OpenBride() {
    QString bride;
    if (WeddingRecord.isOpen()) {
        engine::GetText(WeddingRecord.record(), wedd::Bride, 26, bride);
    }
    return bride;
}

// The lock file's process, 0 when there is none.
qint64 LockHolder(const QString& folder) {
    FolderLock::Holder holder;
    return FolderLock::read(QDir(folder).filePath(QString::fromLatin1(FolderLock::FileName)),
                            holder)
               ? holder.pid
               : 0;
}

// A child window that counts the questions it is asked and may refuse.
class AskedPanel : public PanelFrame {
  public:
    bool mayClose = true;
    int asked = 0;
    bool canClose() override {
        ++asked;
        return mayClose;
    }
};

void ForgetWeddings() {
    const std::unique_ptr<QSettings> settings(NewSettings());
    settings->remove(QStringLiteral("Weddings"));
}

// Chooses `folder` in the folder dialog of File > Open wedding folder...
void ChooseInDialog(const QString& folder) {
    MainWindow::setFolderChooserForTests([folder](QWidget*, const QString&) { return folder; });
}

} // namespace

class TestWeddingFolders : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase() { m_config.reset(); }
    void init();
    void cleanup();

    void openAnotherFolderClosesTheOpenOne();
    void aWindowThatRefusesKeepsTheWedding();
    void folderLockedByAnotherPlannerIsRefused();
    void folderOfAnotherHostAsks_data();
    void folderOfAnotherHostAsks();
    void unusableFolderIsRefused_data();
    void unusableFolderIsRefused();
    void newEmptyFolderBecomesAWedding();
    void aFolderWithoutASessionGoesBack();
    void recentListKeepsFiveMostRecentFirst();
    void recentMenuHoldsTheLastFiveOpened();
    void recentMenuNamesTheCouples_data();
    void recentMenuNamesTheCouples();
    void recentWeddingOpensAgain();
    void instanceKeyFollowsTheFolder();
    void startOpensTheLastFolder_data();
    void startOpensTheLastFolder();
    void programStartsInTheLastFolder();

  private:
    // A Application started in folder `a` (which is a wedding of Ana and
    // Ben); `b` is a wedding of Cleo and Dan.
    bool Start();

    // Made when the tests start, not with the object: a run that only lists
    // the functions leaves none behind.
    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<QTemporaryDir> m_top;
    std::unique_ptr<DataDir> m_cwd;
    std::unique_ptr<Application> m_app;
    QString m_a;
    QString m_b;
};

void TestWeddingFolders::initTestCase() {
    // The recent weddings of this run's own, whatever else runs beside it.
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config->path());
    MessageBox::install();
    SetProgramDirectoryForTests(ProgramDir());
}

void TestWeddingFolders::init() {
    MessageBox::reset();
    ForgetWeddings();
    m_top = std::make_unique<QTemporaryDir>();
    QVERIFY(m_top->isValid());
    // Where the test comes back to; the folders are under m_top.
    m_cwd = std::make_unique<DataDir>(false);
    QVERIFY(m_cwd->ok());
    m_a = m_top->filePath(QStringLiteral("a"));
    m_b = m_top->filePath(QStringLiteral("b"));
    QVERIFY(MakeWedding(m_a, QStringLiteral("Ana"), QStringLiteral("Ben")));
    QVERIFY(MakeWedding(m_b, QStringLiteral("Cleo"), QStringLiteral("Dan")));
    m_a = Canonical(m_a);
    m_b = Canonical(m_b);
}

void TestWeddingFolders::cleanup() {
    m_app.reset();
    ChooseDataDirectory(QString());
    m_cwd.reset();
    ForgetWeddings();
    ResetTestHooks();
    SetProgramDirectoryForTests(ProgramDir());
    QVERIFY2(MessageBox::problems().isEmpty(), qPrintable(MessageBox::problems().join('\n')));
    QVERIFY2(MissedDialogs().isEmpty(), qPrintable(MissedDialogs().join('\n')));
    MessageBox::reset();
    // Back to writable, so that the folders can be removed.
    for (const QString& dir : QDir(m_top->path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        ::chmod(QFile::encodeName(m_top->filePath(dir)).constData(), 0700);
    }
    m_top.reset();
}

bool TestWeddingFolders::Start() {
    ChooseDataDirectory(m_a);
    if (!EnterDataDirectory()) {
        return false;
    }
    m_app = std::make_unique<Application>(QStringLiteral("folders-%1").arg(::getpid()));
    if (m_app->start() != Application::Start::Running || !m_app->mainWindow()) {
        return false;
    }
    return QTest::qWaitForWindowExposed(m_app->mainWindow());
}

// The folder dialog's choice closes every window of the open wedding, ends
// its session and lock, and opens the other folder's wedding with its own
// lock; the recent list has it first.
void TestWeddingFolders::openAnotherFolderClosesTheOpenOne() {
    QVERIFY(Start());
    QPointer<MainWindow> first = m_app->mainWindow();
    QCOMPARE(QDir::currentPath(), m_a);
    QCOMPARE(OpenBride(), QStringLiteral("Ana"));
    QCOMPARE(LockHolder(m_a), qint64(::getpid()));
    auto* panel = new AskedPanel;
    first->mdiArea()->addSubWindow(panel);
    panel->show();
    QPointer<AskedPanel> open(panel);

    ChooseInDialog(m_top->filePath(QStringLiteral("b/../b")));
    first->commandAction(cmd::OpenWeddingFolder)->trigger();
    QTRY_VERIFY(!first);
    QVERIFY(!open);
    QTRY_VERIFY(m_app->mainWindow() && m_app->mainWindow()->isVisible());
    QCOMPARE(QDir::currentPath(), m_b);
    QVERIFY(engine::SessionOpen());
    QCOMPARE(OpenBride(), QStringLiteral("Cleo"));
    QCOMPARE(LockHolder(m_b), qint64(::getpid()));
    QCOMPARE(LockHolder(m_a), qint64(0));
    QVERIFY(!QFile::exists(QDir(m_a).filePath(QString::fromLatin1(FolderLock::FileName))));
    QCOMPARE(weddings::Recent(), (QStringList{m_b, m_a}));
    QCOMPARE(weddings::Last(), m_b);
    // No "Exit program?": the program goes on.
    QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(Boxes().join('\n')));
}

// A child window that answers Cancel to its question keeps the whole
// wedding open, and the other folder's lock is let go again.
void TestWeddingFolders::aWindowThatRefusesKeepsTheWedding() {
    QVERIFY(Start());
    MainWindow* window = m_app->mainWindow();
    auto* panel = new AskedPanel;
    panel->mayClose = false;
    window->mdiArea()->addSubWindow(panel);
    panel->show();
    QVERIFY(!m_app->openFolder(m_b));
    QCOMPARE(panel->asked, 1);
    QCOMPARE(m_app->mainWindow(), window);
    QCOMPARE(QDir::currentPath(), m_a);
    QCOMPARE(OpenBride(), QStringLiteral("Ana"));
    QCOMPARE(LockHolder(m_a), qint64(::getpid()));
    QVERIFY(!QFile::exists(QDir(m_b).filePath(QString::fromLatin1(FolderLock::FileName))));
    QCOMPARE(weddings::Recent(), QStringList{m_a});
    // Once it agrees, the same choice goes through.
    panel->mayClose = true;
    QVERIFY(m_app->openFolder(m_b));
    QCOMPARE(QDir::currentPath(), m_b);
}

// Another process holds the folder: its refusal is told, the wedding that is
// open stays as it was, and the other's lock is left alone.
void TestWeddingFolders::folderLockedByAnotherPlannerIsRefused() {
    QVERIFY(Start());
    QPointer<MainWindow> window = m_app->mainWindow();
    const pid_t child = LockInChild(m_b);
    QVERIFY(child > 0);
    FolderLock::Holder holder;
    QVERIFY(
        FolderLock::read(QDir(m_b).filePath(QString::fromLatin1(FolderLock::FileName)), holder));
    MessageBox::setNextAnswer(notify::AnswerOk);
    ChooseInDialog(m_b);
    window->commandAction(cmd::OpenWeddingFolder)->trigger();
    QTRY_COMPARE(MessageBox::shown().size(), 1);
    const qint64 stillHeld = LockHolder(m_b);
    kill(child, SIGKILL);
    QCOMPARE(waitpid(child, nullptr, 0), child);
    QCOMPARE(MessageBox::shown()[0].text,
             QStringLiteral("The wedding is open on %1 since %2.")
                 .arg(FolderLock::thisHost(), holder.since.toString(QStringLiteral("HH:mm"))));
    QCOMPARE(stillHeld, qint64(child));
    QVERIFY(window);
    QCOMPARE(m_app->mainWindow(), window.data());
    QCOMPARE(QDir::currentPath(), m_a);
    QVERIFY(engine::SessionOpen());
    QCOMPARE(OpenBride(), QStringLiteral("Ana"));
    QCOMPARE(LockHolder(m_a), qint64(::getpid()));
    QCOMPARE(weddings::Recent(), QStringList{m_a});
}

void TestWeddingFolders::folderOfAnotherHostAsks_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("left to the other") << int(notify::AnswerNo);
    QTest::newRow("taken over") << int(notify::AnswerYes);
}

// A folder another host's planner has open is only opened here when the
// user says so; then the lock is this planner's.
void TestWeddingFolders::folderOfAnotherHostAsks() {
    QFETCH(int, answer);
    const QByteArray theirs = "host=study-laptop\nuser=ana\npid=4242\nsince=2027-01-04T14:02:10\n";
    const QString lockFile = QDir(m_b).filePath(QString::fromLatin1(FolderLock::FileName));
    {
        QFile file(lockFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(theirs);
    }
    QVERIFY(Start());
    QPointer<MainWindow> window = m_app->mainWindow();
    MessageBox::setNextAnswer(answer);
    const bool opened = m_app->openFolder(m_b);
    QCOMPARE(MessageBox::shown().size(), 1);
    QVERIFY(MessageBox::shown()[0].text.startsWith(
        QStringLiteral("The wedding is open on study-laptop since 14:02.\r\n")));
    QCOMPARE(MessageBox::shown()[0].icon, notify::Icon::Question);
    QFile file(lockFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    if (answer == notify::AnswerNo) {
        QVERIFY(!opened);
        QCOMPARE(m_app->mainWindow(), window.data());
        QCOMPARE(QDir::currentPath(), m_a);
        QCOMPARE(file.readAll(), theirs);
        QCOMPARE(LockHolder(m_a), qint64(::getpid()));
    } else {
        QVERIFY(opened);
        QVERIFY(!window);
        QCOMPARE(QDir::currentPath(), m_b);
        QCOMPARE(OpenBride(), QStringLiteral("Cleo"));
        QCOMPARE(LockHolder(m_b), qint64(::getpid()));
        QCOMPARE(LockHolder(m_a), qint64(0));
    }
}

void TestWeddingFolders::unusableFolderIsRefused_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("box"); // %1: the folder
    QTest::newRow("gone") << "gone"
                          << "The folder %1 does not exist.";
    QTest::newRow("a file") << "file"
                            << "%1 is a file, not a folder: a wedding is kept in a folder.";
    QTest::newRow("not writable")
        << "read-only"
        << "The folder %1 cannot be written to: the planner cannot keep a wedding there.";
    QTest::newRow("damaged guest table")
        << "damaged"
        << "The wedding in %1 cannot be opened: Guest.DB is damaged or is not a data file of "
           "this program.";
    QTest::newRow("a folder under a table's name")
        << "folder-named-table"
        << "The wedding in %1 cannot be opened: Vendor.DB is damaged or is not a data file of "
           "this program.";
    QTest::newRow("members without their families")
        << "members alone"
        << "The wedding in %1 cannot be opened: Names.DB needs Guest.DB, which is not there.";
    QTest::newRow("a wedding's snapshot")
        << "snapshot"
        << "%1 holds snapshots of the wedding in %2: bring one back with Utilities > Restore a "
           "snapshot... there.";
    QTest::newRow("the snapshots' folder itself")
        << "snapshots"
        << "%1 holds snapshots of the wedding in %2: bring one back with Utilities > Restore a "
           "snapshot... there.";
    QTest::newRow("the planner's own folder")
        << "program"
        << "%1 holds the planner's own files: a wedding cannot be kept there.";
    QTest::newRow("another program's file")
        << "foreign"
        << "The wedding in %1 cannot be opened: WeddInit.DB is damaged or is not a data file "
           "of this program.";
}

// A folder that cannot hold a wedding is named with the reason, once, and
// nothing of the open wedding nor of that folder changes.
void TestWeddingFolders::unusableFolderIsRefused() {
    QFETCH(QString, kind);
    QFETCH(QString, box); // %1: the folder, %2: the wedding it belongs to
    // The open wedding's own snapshots stay as the test makes them.
    Application::setAutoSnapshotsForTests(false);
    QString c = m_top->filePath(QStringLiteral("c"));
    bool started = false;
    if (kind == QLatin1String("snapshot") || kind == QLatin1String("snapshots")) {
        // Taken under the open wedding's session.
        QVERIFY(Start());
        started = true;
        const snapshots::Taken taken =
            snapshots::Take(m_a, QDateTime(QDate(2027, 1, 4), QTime(9, 0)));
        QVERIFY2(taken.ok, qPrintable(taken.error));
        c = kind == QLatin1String("snapshots") ? snapshots::Folder(m_a)
                                               : QDir(snapshots::Folder(m_a)).filePath(taken.name);
    } else if (kind == QLatin1String("program")) {
        c = ProgramDir();
    } else if (kind == QLatin1String("file")) {
        QFile file(c);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a folder");
    } else if (kind == QLatin1String("read-only")) {
        if (::geteuid() == 0) {
            QSKIP("the superuser writes into any folder");
        }
        QVERIFY(QDir().mkpath(c));
        QCOMPARE(::chmod(QFile::encodeName(c).constData(), 0500), 0);
    } else if (kind == QLatin1String("damaged")) {
        QVERIFY(MakeWedding(c, QStringLiteral("Eve"), QString()));
        QFile file(QDir(c).filePath(QStringLiteral("Guest.DB")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, '\x5a'));
    } else if (kind == QLatin1String("members alone")) {
        QVERIFY(MakeWedding(c, QStringLiteral("Eve"), QString(), [] {
            return engine::CreateIndexedTable(names::Schema.name(), names::Schema.fieldNames(),
                                              names::Schema.typeCodes(),
                                              names::Schema.keyFieldCount(), 0) == engine::Ok;
        }));
    } else if (kind == QLatin1String("folder-named-table")) {
        QVERIFY(MakeWedding(c, QStringLiteral("Eve"), QString()));
        QVERIFY(QDir().mkpath(QDir(c).filePath(QStringLiteral("Vendor.DB"))));
    } else if (kind == QLatin1String("foreign")) {
        QVERIFY(QDir().mkpath(c));
        // A sound SQLite file, but no table of the planner's.
        QVERIFY(QFile::copy(QDir(m_a).filePath(QStringLiteral("Checks.DB")),
                            QDir(c).filePath(QStringLiteral("WeddInit.DB"))));
    }
    const QString shown = QFileInfo::exists(c) ? Canonical(c) : c;
    QStringList before = QDir(c).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    if (!started) {
        QVERIFY(Start());
    }
    MainWindow* window = m_app->mainWindow();
    MessageBox::setNextAnswer(notify::AnswerOk);
    QVERIFY(!m_app->openFolder(c));
    QCOMPARE(Boxes(), QStringList{QStringLiteral("Open wedding folder: ") +
                                  (box.contains(QLatin1String("%2"))
                                       ? box.arg(QDir::toNativeSeparators(shown),
                                                 QDir::toNativeSeparators(m_a))
                                       : box.arg(QDir::toNativeSeparators(shown)))});
    QCOMPARE(MessageBox::shown()[0].icon, notify::Icon::Stop);
    QCOMPARE(m_app->mainWindow(), window);
    QCOMPARE(QDir::currentPath(), m_a);
    QVERIFY(engine::SessionOpen());
    QCOMPARE(OpenBride(), QStringLiteral("Ana"));
    QCOMPARE(LockHolder(m_a), qint64(::getpid()));
    QCOMPARE(QDir(c).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    QCOMPARE(weddings::Recent(), QStringList{m_a});
}

// An empty folder becomes a wedding as the first start makes one: the
// delivered tables copied in and the "Your Wedding" dialog, whose names are
// then those of the new wedding in the recent list.
void TestWeddingFolders::newEmptyFolderBecomesAWedding() {
    const QString c = m_top->filePath(QStringLiteral("new wedding"));
    QVERIFY(QDir().mkpath(c));
    QVERIFY(Start());
    QPointer<MainWindow> first = m_app->mainWindow();
    WhenUp(QStringLiteral("YourWedding"), [](TemplateDialog* d) {
        Type(d, YourWeddingDialog::IdBride, QStringLiteral("Fay"));
        Type(d, YourWeddingDialog::IdGroom, QStringLiteral("Gus"));
        Click(d, ctl::Ok);
    });
    ChooseInDialog(c);
    first->commandAction(cmd::OpenWeddingFolder)->trigger();
    QTRY_VERIFY(!first);
    QTRY_VERIFY(m_app->mainWindow());
    QTRY_COMPARE(OpenBride(), QStringLiteral("Fay"));
    QCOMPARE(QDir::currentPath(), Canonical(c));
    for (const char* delivered : {"Checks.DB", "Budget.DB"}) {
        const QString copy = QDir(c).filePath(QLatin1String(delivered));
        QVERIFY2(QFile::exists(copy), delivered);
        QCOMPARE(QFile::permissions(copy) &
                     ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
                 QFile::Permissions());
    }
    QVERIFY(QFile::exists(QDir(c).filePath(QStringLiteral("WeddInit.DB"))));
    QCOMPARE(weddings::Recent().value(0), Canonical(c));
    m_app->mainWindow()->updateRecentWeddings();
    QCOMPARE(m_app->mainWindow()->commandAction(cmd::FirstRecentWedding)->text(),
             QStringLiteral("&1 Fay and Gus - ") + QDir::toNativeSeparators(Canonical(c)));
}

// When no engine session opens in the other folder, the engine's box says
// why once, and the wedding that was open is open again with its own lock;
// the other folder's lock is let go and it does not enter the recent list.
void TestWeddingFolders::aFolderWithoutASessionGoesBack() {
    QVERIFY(Start());
    const QString refused = m_b;
    MainWindow::setSessionOpenerForTests([refused](const QString& client, int mode) {
        return QDir::currentPath() == refused ? engine::NoAccessToDirectory
                                              : engine::InitSession(client, mode);
    });
    MessageBox::setNextAnswer(notify::AnswerOk);
    QVERIFY(!m_app->openFolder(m_b));
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown()[0].text, EngineErrorText(engine::NoAccessToDirectory));
    QVERIFY(m_app->mainWindow());
    QTRY_VERIFY(m_app->mainWindow()->isVisible());
    QCOMPARE(QDir::currentPath(), m_a);
    QVERIFY(engine::SessionOpen());
    QCOMPARE(OpenBride(), QStringLiteral("Ana"));
    QCOMPARE(LockHolder(m_a), qint64(::getpid()));
    QVERIFY(!QFile::exists(QDir(m_b).filePath(QString::fromLatin1(FolderLock::FileName))));
    QCOMPARE(weddings::Recent(), QStringList{m_a});
}

// The list holds each folder once, the most recent first, at most five.
void TestWeddingFolders::recentListKeepsFiveMostRecentFirst() {
    QStringList folders;
    for (int i = 1; i <= 7; ++i) {
        folders << QStringLiteral("/weddings/%1").arg(i);
    }
    for (const QString& folder : folders) {
        weddings::Remember(folder);
    }
    QCOMPARE(weddings::Recent(),
             (QStringList{folders[6], folders[5], folders[4], folders[3], folders[2]}));
    weddings::Remember(folders[3]);
    QCOMPARE(weddings::Recent(),
             (QStringList{folders[3], folders[6], folders[5], folders[4], folders[2]}));
    QCOMPARE(weddings::Last(), folders[3]);
    // A list spoilt by hand (twice one folder, empty entries) is read as a
    // list of its own entries once each.
    {
        const std::unique_ptr<QSettings> settings(NewSettings());
        settings->setValue(QStringLiteral("Weddings/Recent"),
                           QStringList{folders[0], QString(), folders[0], folders[1]});
    }
    QCOMPARE(weddings::Recent(), (QStringList{folders[0], folders[1]}));
}

// Through the window: six weddings opened one after another leave the last
// five in the menu, the most recent first, each with its couple.
void TestWeddingFolders::recentMenuHoldsTheLastFiveOpened() {
    QStringList folders;
    for (int i = 1; i <= 6; ++i) {
        const QString folder = m_top->filePath(QStringLiteral("w%1").arg(i));
        QVERIFY(MakeWedding(folder, QStringLiteral("Bride %1").arg(i),
                            QStringLiteral("Groom %1").arg(i)));
        folders << Canonical(folder);
    }
    QVERIFY(Start());
    for (const QString& folder : folders) {
        QVERIFY(m_app->openFolder(folder));
    }
    MainWindow* window = m_app->mainWindow();
    QMenu* file = window->menuBarItems().value(0)->menu();
    emit file->aboutToShow();
    QStringList shown;
    for (int command = cmd::FirstRecentWedding; command <= cmd::LastRecentWedding; ++command) {
        QAction* item = window->commandAction(command);
        QVERIFY(item->isVisible());
        shown << item->text();
    }
    QStringList expected;
    for (int i = 6; i >= 2; --i) {
        expected << QStringLiteral("&%1 Bride %2 and Groom %2 - %3")
                        .arg(7 - i)
                        .arg(i)
                        .arg(QDir::toNativeSeparators(folders[i - 1]));
    }
    QCOMPARE(shown, expected);
    QVERIFY(window->recentWeddingsMenu()->isEnabled());
    QVERIFY(!window->recentWeddingFolders().contains(m_a));
}

void TestWeddingFolders::recentMenuNamesTheCouples_data() {
    QTest::addColumn<QString>("bride");
    QTest::addColumn<QString>("groom");
    QTest::addColumn<QString>("record"); // "ok", "none", "garbage", "gone", "locked"
    QTest::addColumn<QString>("text");   // %1: the folder as shown
    QTest::addColumn<bool>("enabled");
    QTest::newRow("both names") << "Hana"
                                << "Ivo"
                                << "ok"
                                << "&2 Hana and Ivo - %1" << true;
    QTest::newRow("the bride alone") << "Hana"
                                     << ""
                                     << "ok"
                                     << "&2 Hana - %1" << true;
    QTest::newRow("the groom alone") << ""
                                     << "Ivo"
                                     << "ok"
                                     << "&2 Ivo - %1" << true;
    QTest::newRow("no names yet") << ""
                                  << ""
                                  << "ok"
                                  << "&2 %1" << true;
    QTest::newRow("an ampersand in a name") << "Hana & Co"
                                            << "Ivo"
                                            << "ok"
                                            << "&2 Hana && Co and Ivo - %1" << true;
    QTest::newRow("no wedding record yet") << ""
                                           << ""
                                           << "none"
                                           << "&2 %1" << true;
    QTest::newRow("a spoilt wedding record") << ""
                                             << ""
                                             << "garbage"
                                             << "&2 %1 (cannot be read)" << false;
    QTest::newRow("the folder is gone") << ""
                                        << ""
                                        << "gone"
                                        << "&2 %1 (not found)" << false;
    QTest::newRow("a folder that cannot be read") << "Hana"
                                                  << "Ivo"
                                                  << "locked"
                                                  << "&2 %1 (cannot be read)" << false;
}

// Each recent folder is named with the couple its own wedding record holds
// now; one that cannot be opened says so and cannot be chosen.
void TestWeddingFolders::recentMenuNamesTheCouples() {
    QFETCH(QString, bride);
    QFETCH(QString, groom);
    QFETCH(QString, record);
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    const QString c = m_top->filePath(QStringLiteral("c & d"));
    QVERIFY(QDir().mkpath(c));
    if (record == QLatin1String("ok") || record == QLatin1String("locked")) {
        QVERIFY(MakeWedding(c, bride, groom));
    } else if (record == QLatin1String("garbage")) {
        QFile file(QDir(c).filePath(QStringLiteral("WeddInit.DB")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2048, '\x01'));
    }
    const QString folder = Canonical(c);
    QVERIFY(Start());
    weddings::Remember(folder);
    weddings::Remember(m_a);
    if (record == QLatin1String("gone")) {
        QVERIFY(QDir(c).removeRecursively());
    }
    if (record == QLatin1String("locked")) {
        if (::geteuid() == 0) {
            QSKIP("the superuser reads any folder");
        }
        QCOMPARE(::chmod(QFile::encodeName(c).constData(), 0), 0);
    }
    MainWindow* window = m_app->mainWindow();
    window->updateRecentWeddings();
    QAction* item = window->commandAction(cmd::FirstRecentWedding + 1);
    QVERIFY(item->isVisible());
    QString shown = QDir::toNativeSeparators(folder);
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QCOMPARE(item->text(), text.arg(shown));
    QCOMPARE(item->isEnabled(), enabled);
    // The open wedding first, ticked; the rest of the five are not shown.
    QAction* open = window->commandAction(cmd::FirstRecentWedding);
    QCOMPARE(open->text(), QStringLiteral("&1 Ana and Ben - ") + QDir::toNativeSeparators(m_a));
    QVERIFY(open->isChecked());
    QVERIFY(!item->isChecked());
    for (int command = cmd::FirstRecentWedding + 2; command <= cmd::LastRecentWedding; ++command) {
        QVERIFY(!window->commandAction(command)->isVisible());
    }
    QCOMPARE(window->recentWeddingFolders(), (QStringList{m_a, folder}));
    QVERIFY(MessageBox::shown().isEmpty());
}

// Switching there and back through the recent list: each time the other
// wedding, the list turning round with it.
void TestWeddingFolders::recentWeddingOpensAgain() {
    QVERIFY(Start());
    QVERIFY(m_app->openFolder(m_b));
    QCOMPARE(weddings::Recent(), (QStringList{m_b, m_a}));
    for (const auto& [folder, bride] :
         {std::pair{m_a, QStringLiteral("Ana")}, std::pair{m_b, QStringLiteral("Cleo")}}) {
        QPointer<MainWindow> window = m_app->mainWindow();
        // The File menu fills its list as it opens.
        QMenu* file = window->menuBarItems().value(0)->menu();
        QVERIFY(file);
        emit file->aboutToShow();
        QAction* second = window->commandAction(cmd::FirstRecentWedding + 1);
        QCOMPARE(window->recentWeddingFolders().value(1), folder);
        second->trigger();
        QTRY_VERIFY(!window);
        QTRY_VERIFY(m_app->mainWindow());
        QCOMPARE(QDir::currentPath(), folder);
        QCOMPARE(OpenBride(), bride);
        QCOMPARE(weddings::Recent().value(0), folder);
    }
    // The open wedding's own item changes nothing.
    QPointer<MainWindow> window = m_app->mainWindow();
    window->updateRecentWeddings();
    window->commandAction(cmd::FirstRecentWedding)->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(m_app->mainWindow(), window.data());
    QVERIFY(MessageBox::shown().isEmpty());
}

// A planner whose key is its folder's answers later starts for the folder it
// has open now, not for the one it had.
void TestWeddingFolders::instanceKeyFollowsTheFolder() {
    const QByteArray key = qgetenv("ORVELLE_INSTANCE_KEY");
    qunsetenv("ORVELLE_INSTANCE_KEY");
    ChooseDataDirectory(m_a);
    QVERIFY(EnterDataDirectory());
    m_app = std::make_unique<Application>();
    const Application::Start start = m_app->start();
    qputenv("ORVELLE_INSTANCE_KEY", key);
    QCOMPARE(start, Application::Start::Running);
    QVERIFY(m_app->openFolder(m_b));
    // A later start asks from a thread of its own, which this one's loop
    // answers.
    const auto claimFor = [](const QString& folder) {
        SingleInstance::Outcome outcome = SingleInstance::Outcome::First;
        std::unique_ptr<QThread> later(QThread::create([&outcome, folder] {
            SingleInstance start(SingleInstance::keyForDataFolder(folder));
            outcome = start.claim();
        }));
        later->start();
        if (!QTest::qWaitFor([&later] { return later->isFinished(); }, 20000)) {
            later->wait();
        }
        return outcome;
    };
    QCOMPARE(claimFor(m_b), SingleInstance::Outcome::BroughtForward);
    QCOMPARE(claimFor(m_a), SingleInstance::Outcome::First);
}

void TestWeddingFolders::startOpensTheLastFolder_data() {
    QTest::addColumn<QString>("last"); // "a", "gone", "file", or empty: none stored
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("opened"); // "a", "b" or "default"
    QTest::addColumn<QString>("box");    // %1: the last folder, %2: the default one
    QTest::newRow("none stored") << ""
                                 << ""
                                 << "default"
                                 << "";
    QTest::newRow("the last one") << "a"
                                  << ""
                                  << "a"
                                  << "";
    QTest::newRow("the command line wins") << "a"
                                           << "b"
                                           << "b"
                                           << "";
    QTest::newRow("gone")
        << "gone"
        << ""
        << "default"
        << "The wedding used last cannot be opened. The folder %1 does not exist.\r\nThe "
           "wedding in %2 is opened instead.";
    QTest::newRow("a file")
        << "file"
        << ""
        << "default"
        << "The wedding used last cannot be opened. %1 is a file, not a folder: a wedding is "
           "kept in a folder.\r\nThe wedding in %2 is opened instead.";
}

// A start without a folder enters the one used last; one that cannot be
// used is said, and the default folder is entered (not the gone one made).
void TestWeddingFolders::startOpensTheLastFolder() {
    QFETCH(QString, last);
    QFETCH(QString, commandLine);
    QFETCH(QString, opened);
    QFETCH(QString, box);
    const QByteArray home = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_top->filePath(QStringLiteral("home"))));
    const QString fallback = m_top->filePath(QStringLiteral("home/orvelle-wedding-planner"));
    QString stored;
    if (last == QLatin1String("a")) {
        stored = m_a;
    } else if (last == QLatin1String("gone")) {
        stored = m_top->filePath(QStringLiteral("gone"));
    } else if (last == QLatin1String("file")) {
        stored = m_top->filePath(QStringLiteral("file"));
        QFile file(stored);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    if (!stored.isEmpty()) {
        weddings::Remember(stored);
    }
    MessageBox::setNextAnswer(notify::AnswerOk);
    QString reason;
    const bool entered = EnterStartFolder(commandLine.isEmpty() ? QString() : m_b, &reason);
    if (home.isNull()) {
        qunsetenv("XDG_DATA_HOME");
    } else {
        qputenv("XDG_DATA_HOME", home);
    }
    QVERIFY2(entered, qPrintable(reason));
    const QString expected = opened == QLatin1String("a")   ? m_a
                             : opened == QLatin1String("b") ? m_b
                                                            : Canonical(fallback);
    QCOMPARE(QDir::currentPath(), expected);
    if (box.isEmpty()) {
        QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(Boxes().join('\n')));
        MessageBox::reset();
    } else {
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown()[0].text,
                 box.arg(QDir::toNativeSeparators(stored), QDir::toNativeSeparators(expected)));
        MessageBox::reset();
    }
    QVERIFY(QFile::exists(QDir(expected).filePath(QStringLiteral("Checks.DB"))));
    QVERIFY(!QFileInfo(m_top->filePath(QStringLiteral("gone"))).exists());
}

// The real program started with no folder on its command line opens the
// wedding used last, and keeps it as the last one.
void TestWeddingFolders::programStartsInTheLastFolder() {
    QTemporaryDir config;
    QVERIFY(config.isValid());
    {
        QSettings stored(config.filePath(QStringLiteral("orvelle-wedding-planner/planner.ini")),
                         QSettings::IniFormat);
        stored.setValue(QStringLiteral("Weddings/Recent"), QStringList{m_b, m_a});
        stored.setValue(QStringLiteral("Weddings/Last"), m_b);
    }
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_top->filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ORVELLE_TEST_CLOSE_AFTER"), QStringLiteral("1"));
    // Keyed on its folder, a temporary one of this test's, as a user's copy
    // is: never on the key another run of this test may hold at the moment.
    env.remove(QStringLiteral("ORVELLE_INSTANCE_KEY"));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(m_top->path());
    program.start(ProgramDir() + QStringLiteral("/orvelle-wedding-planner"), {});
    QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
    QTRY_COMPARE_WITH_TIMEOUT(program.state(), QProcess::NotRunning, 30000);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // It worked in b: the delivered budget was copied there, and the
    // default folder was never made.
    QVERIFY(QFile::exists(QDir(m_b).filePath(QStringLiteral("Budget.DB"))));
    QVERIFY(!QFile::exists(QDir(m_a).filePath(QStringLiteral("Budget.DB"))));
    QVERIFY(!QFileInfo::exists(m_top->filePath(QStringLiteral("home/orvelle-wedding-planner"))));
    QSettings after(config.filePath(QStringLiteral("orvelle-wedding-planner/planner.ini")),
                    QSettings::IniFormat);
    QCOMPARE(after.value(QStringLiteral("Weddings/Last")).toString(), m_b);
    QCOMPARE(after.value(QStringLiteral("Weddings/Recent")).toStringList(),
             (QStringList{m_b, m_a}));
}

QTEST_MAIN(TestWeddingFolders)
#include "tst_weddingfolders.moc"
