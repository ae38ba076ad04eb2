// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"

#include "app/AutoSnapshots.h"
#include "app/CommandLine.h"
#include "app/DataDirectory.h"
#include "app/FolderLock.h"
#include "app/MainWindow.h"
#include "app/SingleInstance.h"
#include "app/WeddingFolders.h"
#include "maintenance/Maintenance.h"
#include "store/Catalogue.h"
#include "store/Notify.h"
#include "store/TestHooks.h"
#include "toolkit/Artwork.h"
#include "toolkit/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {
// Carries the planner from its command line to its exit code, and moves it from one wedding folder
// to another while it runs. RunPlanner parses the arguments, enters a data folder through
// EnterStartFolder, then lets an Application start and run. The current directory is shared state:
// openWindow takes its folder from there, so a folder has to be entered first. A start claims the
// instance key, takes the FolderLock and then opens the window; openFolder follows the same order
// and keeps the old instance and lock until the new wedding is open.
bool g_autoSnapshots = true;
} // namespace

// The registered reset puts the flag back to true, its starting value. openWindow reads the flag,
// so a change counts from the next window made.
void Application::setAutoSnapshotsForTests(bool on) {
    RegisterTestHookReset(&g_autoSnapshots, [] { g_autoSnapshots = true; });
    g_autoSnapshots = on;
}

// A key from the environment variable counts as given too; keyFor then answers m_instanceKey
// whatever the folder.
Application::Application(const QString& instanceKey, QObject* parent)
    : QObject(parent),
      m_instanceKey(instanceKey.isEmpty() ? SingleInstance::defaultKey() : instanceKey),
      m_keyGiven(!instanceKey.isEmpty() || qEnvironmentVariableIsSet("ORVELLE_INSTANCE_KEY")) {
    setObjectName(QStringLiteral("NUPTAPP"));
}

// The window goes first, while the table file names and the folder lock still stand. m_lock is
// released after this body, and the child objects, m_instance among them, go last, with QObject.
Application::~Application() {
    delete m_window.data();
    FreeTableFileNames();
}

MainWindow* Application::mainWindow() const {
    return m_window.data();
}

int Application::sweepLockFiles() {
    const QDir here = QDir::current();
    // Picked by their ending rather than by a name filter of QDir's, which
    // would bring in the regular expression engine at every start.
    const QStringList files = here.entryList(QDir::Files | QDir::Hidden | QDir::System);
    int removed = 0;
    for (const QString& name : files) {
        // The whole ending has to match: "guests.lck" goes, "guests.lck.bak" stays.
        if (!name.endsWith(QLatin1String(".LCK"), Qt::CaseInsensitive)) {
            continue;
        }
        if (!QFile::remove(here.filePath(name))) {
            break;
        }
        ++removed;
    }
    return removed;
}

Application::Start Application::start() {
    BuildTableFileNames();
    sweepLockFiles();

    m_instance = new SingleInstance(m_instanceKey, this);
    const SingleInstance::Outcome outcome = m_instance->claim();
    // Returning here leaves m_window null and takes no folder lock.
    if (outcome != SingleInstance::Outcome::First) {
        tellAlreadyRunning(outcome == SingleInstance::Outcome::BroughtForward);
        return Start::AnotherInstance;
    }
    m_lock = std::make_unique<FolderLock>(QDir::currentPath());
    if (!lockFolder(*m_lock, QDir::currentPath())) {
        return Start::AnotherInstance;
    }
    // A restore stopped part-way is completed (or undone) before any table
    // is read.
    CompleteInterruptedRestore();
    if (!openWindow()) {
        return Start::Failed;
    }
    // Reached only with the window made, so a folder that failed to open is not remembered.
    weddings::Remember(QDir::currentPath());
    scheduleTestClose();
    return Start::Running;
}

// On failure m_window is left as it was and nothing is connected, so the caller can try another
// folder. m_instance must already be the one that is to stay, because the bring-forward callback
// is installed on it.
bool Application::openWindow() {
    auto* window = new MainWindow;
    if (!window->isMade()) {
        delete window;
        return false;
    }
    m_window = window;
    // The callback belongs to m_instance, which can outlive this window when another folder is
    // opened. The QPointer turns null with the window, and the callback then answers false instead
    // of touching a deleted object.
    m_instance->setBringForward([window = QPointer<MainWindow>(window)] {
        if (!window) {
            return false;
        }
        window->bringForward();
        return window->isVisible();
    });
    // These two connections end the program, since RunPlanner turns off quitting on the last
    // closed window. closeWindow has to cut both before it deletes the window.
    connect(window, &MainWindow::closed, qApp, &QCoreApplication::quit);
    connect(window, &QObject::destroyed, qApp, &QCoreApplication::quit);
    // Queued: the window that asks is closed on the way.
    connect(window, &MainWindow::openFolderRequested, this, &Application::openFolder,
            Qt::QueuedConnection);
    // Maximised; also filling the screen where no window manager maximises.
    if (QScreen* screen = window->screen()) {
        window->setGeometry(screen->availableGeometry());
    }
    window->showMaximized();
    window->setup();
    if (g_autoSnapshots) {
        m_snapshots = new AutoSnapshots(QDir::currentPath(), this, window);
    }
    return true;
}

void Application::closeWindow() {
    // The snapshots go before the window they were given, and the null pointer keeps a later call
    // from deleting them twice.
    delete m_snapshots;
    m_snapshots = nullptr;
    if (MainWindow* window = m_window.data()) {
        // Not the end of the program: only of this wedding.
        disconnect(window, nullptr, qApp, nullptr);
        disconnect(window, nullptr, this, nullptr);
        // m_window is a QPointer and becomes null by itself here.
        delete window;
    }
}

QString Application::keyFor(const QString& folder) const {
    return m_keyGiven ? m_instanceKey : SingleInstance::keyForDataFolder(folder);
}

// Works in two halves around closeWindow. Before it, each refusal returns with the open wedding
// untouched, and the local instance and lock are destroyed on the way out. After it no window is
// left, so a failure has to put the old instance, lock and folder back and open the old wedding
// again.
bool Application::openFolder(const QString& folder) {
    const QString caption = QStringLiteral("Open wedding folder");
    const QString current = QDir::currentPath();
    // canonicalFilePath is empty for a path that does not exist, so such a path is made absolute
    // and cleaned instead: "../two" seen from /home/one becomes /home/two.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    const QString target =
        canonical.isEmpty() ? QDir::cleanPath(QDir(current).absoluteFilePath(folder)) : canonical;
    if (!m_window) {
        return false;
    }
    if (target == current) {
        return true;
    }
    if (const QString problem = weddings::Problem(target); !problem.isEmpty()) {
        notify::Show(problem, caption, notify::Icon::Stop, notify::Buttons::Ok);
        return false;
    }
    // Another planner of this user's with the folder open is told of as a
    // second start is, and keeps it.
    std::unique_ptr<SingleInstance> instance;
    const QString key = keyFor(target);
    if (key != m_instanceKey) {
        instance = std::make_unique<SingleInstance>(key);
        if (instance->claim() != SingleInstance::Outcome::First) {
            notify::Show(QStringLiteral("Orvelle's Wedding Planner is already open for the data "
                                        "folder %1.\r\nUse it there, or close it there before "
                                        "opening the wedding here.")
                             .arg(QDir::toNativeSeparators(target)),
                         caption, notify::Icon::Information, notify::Buttons::Ok);
            return false;
        }
    }
    auto lock = std::make_unique<FolderLock>(target);
    if (!lockFolder(*lock, target)) {
        return false;
    }
    // Asked last of the checks, so the user is not put through closing questions for a folder that
    // could not be had anyway.
    if (!m_window->canCloseWindows()) {
        return false;
    }
    closeWindow();

    // The new folder's lock and key are this planner's from now on; the
    // old ones are let go once its wedding is open.
    SingleInstance* const oldInstance = m_instance;
    if (instance) {
        m_instance = instance.release();
        m_instance->setParent(this);
    }
    // From here m_lock holds the new folder and the local lock the old one; the second swap, on
    // failure, turns that round.
    std::swap(m_lock, lock);
    ChooseDataDirectory(target);
    // Stays empty when the folder was entered but its window could not be made, which keeps the
    // box further down from adding a second message.
    QString reason;
    bool opened = false;
    if (EnterDataDirectory(&reason)) {
        sweepLockFiles();
        CompleteInterruptedRestore();
        // A window that cannot be made has said why in the engine's box.
        opened = openWindow();
    }
    if (opened) {
        // The pointers are equal when no new instance was claimed; deleting then would destroy the
        // one still in use.
        if (m_instance != oldInstance) {
            delete oldInstance;
        }
        // Lets go of the old folder, which the swap left in this local.
        lock.reset();
        weddings::Remember(QDir::currentPath());
        return true;
    }
    // Back to the wedding that was open.
    if (m_instance != oldInstance) {
        delete m_instance;
        m_instance = oldInstance;
    }
    std::swap(m_lock, lock);
    // After the swap back this is the new folder's lock, let go before the old wedding is opened
    // again.
    lock.reset();
    if (!reason.isEmpty()) {
        notify::Show(QStringLiteral("The wedding in %1 cannot be opened: %2.")
                         .arg(QDir::toNativeSeparators(target), reason),
                     caption, notify::Icon::Stop, notify::Buttons::Ok);
    }
    ChooseDataDirectory(current);
    // openWindow is tried only when the folder could be entered. If either fails there is no
    // window left to close, so the event loop is told to end here.
    if (!EnterDataDirectory(&reason) || !openWindow()) {
        qWarning("Cannot open the wedding in %s again: %s", qPrintable(current),
                 qPrintable(reason));
        QCoreApplication::quit();
    }
    return false;
}

// Each branch that returns false has shown its own box, so callers add none. Failed, and a
// take-over that ends with an error text, leave the switch for the shared message at the end.
bool Application::lockFolder(FolderLock& lock, const QString& folder) {
    const QString caption = QStringLiteral("Orvelle's Wedding Planner");
    switch (lock.acquire()) {
    case FolderLock::Outcome::Taken:
    case FolderLock::Outcome::TakenOver:
        return true;
    case FolderLock::Outcome::Held:
        notify::Show(FolderLock::openText(lock.holder()), caption, notify::Icon::Information,
                     notify::Buttons::Ok);
        return false;
    case FolderLock::Outcome::OtherHost:
        if (notify::Show(FolderLock::openText(lock.holder()) +
                             QStringLiteral("\r\nIf the planner there is no longer running, the "
                                            "wedding can be opened here instead. Open it here?"),
                         caption, notify::Icon::Question,
                         notify::Buttons::YesNo) != notify::AnswerYes) {
            return false;
        }
        // Taken counts as well as TakenOver: either way the lock is now this planner's.
        if (const FolderLock::Outcome taken = lock.takeOver();
            taken == FolderLock::Outcome::TakenOver || taken == FolderLock::Outcome::Taken) {
            return true;
        }
        // No error text means the take-over was refused without a failure, so the box names the
        // holder instead.
        if (lock.error().isEmpty()) {
            notify::Show(FolderLock::openText(lock.holder()), caption, notify::Icon::Information,
                         notify::Buttons::Ok);
            return false;
        }
        break;
    case FolderLock::Outcome::Failed:
        break;
    }
    notify::Show(QStringLiteral("The wedding in %1 could not be locked for this planner: %2.")
                     .arg(QDir::toNativeSeparators(folder), lock.error()),
                 caption, notify::Icon::Stop, notify::Buttons::Ok);
    return false;
}

void Application::tellAlreadyRunning(bool broughtForward) {
    const QString folder = QDir::toNativeSeparators(QDir::currentPath());
    if (broughtForward) {
        // The window that came forward says the rest.
        qInfo("Orvelle's Wedding Planner is already running for the data folder %s; its window "
              "has been brought forward.",
              qPrintable(folder));
        return;
    }
    const QString display = m_instance->otherDisplay();
    // The display is named only if the other copy gave one and its place differs from this one.
    // With ":1" the box reads "already open on display :1 for the data folder"; otherwise that
    // part is empty.
    const QString where = display.isEmpty() || m_instance->otherPlace() == m_instance->place()
                              ? QString()
                              : QStringLiteral(" on display ") + display;
    notify::Show(QStringLiteral("Orvelle's Wedding Planner is already open%1 for the data folder "
                                "%2.\r\nUse it there, or close it there before starting it here.")
                     .arg(where, folder),
                 QStringLiteral("Orvelle's Wedding Planner"), notify::Icon::Information,
                 notify::Buttons::Ok);
}

int Application::run() {
    // Without a window nothing would emit the signals that end the loop, so exec is not entered.
    if (!m_window) {
        return ExitNormal;
    }
    QCoreApplication::exec();
    return ExitNormal;
}

// The smoke test's way out: ORVELLE_TEST_CLOSE_AFTER=<seconds> closes the
// program after that time along the user's path (any dialog cancelled, the
// main window closed, "Exit program?" answered Yes).
void Application::scheduleTestClose() {
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("ORVELLE_TEST_CLOSE_AFTER", &ok);
    // An unset or non-numeric variable leaves ok false. A value of 5 gives a first timeout after
    // 5000 ms.
    if (!ok || seconds <= 0) {
        return;
    }
    auto* timer = new QTimer(this);
    timer->setInterval(seconds * 1000);
    connect(timer, &QTimer::timeout, this, [this, timer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Cancel the dialog; try again once its loop has ended.
            modal->close();
            // The timer repeats, so dialogs lying over one another are closed one per timeout, 200
            // ms apart, before the main window's turn comes.
            timer->setInterval(200);
            return;
        }
        timer->stop();
        if (m_window) {
            // Set before close, because the exit question is put while close is still running.
            MessageBox::setNextAnswer(notify::AnswerYes);
            m_window->close();
        }
    });
    timer->start();
}

bool EnterStartFolder(const QString& commandLineFolder, QString* reason) {
    // A relative folder is the one seen from where the planner was started.
    ChooseDataDirectory(commandLineFolder);
    const QString last = commandLineFolder.isEmpty() ? weddings::Last() : QString();
    if (last.isEmpty() || last == DataDirectoryPath()) {
        return EnterDataDirectory(reason);
    }
    QString problem = weddings::FolderProblem(last);
    if (problem.isEmpty()) {
        ChooseDataDirectory(last);
        // Kept apart from the caller's reason, which is to speak only of the folder finally tried.
        QString why;
        if (EnterDataDirectory(&why)) {
            return true;
        }
        problem = QStringLiteral("The folder %1 cannot be used: %2.")
                      .arg(QDir::toNativeSeparators(last), why);
    }
    // Never made anew: a folder that is gone may be on a drive that is not
    // plugged in now.
    ChooseDataDirectory(QString());
    notify::Show(QStringLiteral("The wedding used last cannot be opened. %1\r\nThe wedding in %2 "
                                "is opened instead.")
                     .arg(problem, QDir::toNativeSeparators(DataDirectoryPath())),
                 QStringLiteral("Orvelle's Wedding Planner"), notify::Icon::Exclamation,
                 notify::Buttons::Ok);
    return EnterDataDirectory(reason);
}

int RunPlanner(int argc, char** argv) {
    // Before anything is written: the tables, journals, backups and CSV
    // files are the owner's alone.
    KeepNewFilesPrivate();

    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    // Parsed before the QApplication exists, so help, version and a wrong command line are
    // answered without a display.
    const CommandLine line = ParseCommandLine(arguments);
    switch (line.action) {
    case CommandLine::Action::Help:
        std::fputs(qPrintable(UsageText()), stdout);
        return Application::ExitNormal;
    case CommandLine::Action::Version:
        std::fputs(qPrintable(VersionText()), stdout);
        return Application::ExitNormal;
    case CommandLine::Action::Wrong:
        std::fprintf(stderr, "orvelle-wedding-planner: %s\n\n%s", qPrintable(line.error),
                     qPrintable(UsageText()));
        return Application::ExitCommandLine;
    case CommandLine::Action::Run:
        break;
    }
    QApplication qapp(argc, argv);
    // openFolder deletes the main window and makes another; the program must outlast the moment
    // between them. Quitting comes from openWindow's connections instead.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setDesktopFileName(QStringLiteral("org.orvelle.WeddingPlanner"));
    QApplication::setWindowIcon(AppIcon(QStringLiteral("AAMainIcon")));
    // Comes before EnterStartFolder, which may already have to show a box.
    MessageBox::install();
    // The tables live in the data directory. The default one, when it
    // cannot be made, leaves the program working in the directory it was
    // started in; a folder given on the command line must be used or
    // nothing.
    QString reason;
    if (!EnterStartFolder(line.dataDir, &reason)) {
        if (!line.dataDir.isEmpty()) {
            std::fprintf(stderr, "orvelle-wedding-planner: cannot use the data folder %s: %s\n",
                         qPrintable(DataDirectoryPath()), qPrintable(reason));
            return Application::ExitCommandLine;
        }
        qWarning("Cannot use the data directory %s (%s); working in %s",
                 qPrintable(DataDirectoryPath()), qPrintable(reason),
                 qPrintable(QDir::currentPath()));
    }
    int code = Application::ExitNormal;
    {
        Application app;
        switch (app.start()) {
        case Application::Start::AnotherInstance:
            code = Application::ExitAnotherInstance;
            break;
        case Application::Start::Failed:
            code = Application::ExitNoSession;
            break;
        case Application::Start::Running:
            code = app.run();
            break;
        }
    }
    return code;
}
