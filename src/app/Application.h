// SPDX-License-Identifier: GPL-3.0-or-later
// The application object ("NUPTAPP"): start-up and the end of the program.
//
// start(): builds TableFileNames, sweeps stale "*.LCK" files out of the
// current directory (the data directory), applies the single-instance rule
// (one copy per data folder),
// then makes the main window (which opens the engine session), shows it
// maximised and runs its set-up. run() then runs the message loop until the
// main window has closed; the destructor tears the main window down and
// frees TableFileNames.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class AutoSnapshots;
class FolderLock;
class MainWindow;
class SingleInstance;

class Application : public QObject {
    Q_OBJECT

  public:
    enum class Start { Running, AnotherInstance, Failed };
    // Exit codes of the process.
    static constexpr int ExitNormal = 0;
    static constexpr int ExitAnotherInstance = 1;
    static constexpr int ExitNoSession = 2;
    // A wrong command line, or a data folder given on it that cannot be used.
    static constexpr int ExitCommandLine = 2;

    explicit Application(const QString& instanceKey = QString(), QObject* parent = nullptr);
    ~Application() override;

    Start start();
    int run();

    MainWindow* mainWindow() const;

    // Tests and benchmarks: starts without the automatic snapshots (the
    // same start-up otherwise).
    static void setAutoSnapshotsForTests(bool on);

    // Opens the wedding kept in `folder` in place of the one that is open:
    // the folder is checked and its lock taken first, then every window is
    // closed with its usual questions, the engine session ended, the old
    // lock let go and the folder entered (an empty one made into a new
    // wedding). Whatever stops it is said once, and the wedding that was
    // open stays open. True when `folder` is the wedding open now.
    bool openFolder(const QString& folder);

    // Deletes every file matching "*.LCK" (in any letter case) in the current
    // directory; stops at the first that cannot be deleted. Returns how many
    // went.
    static int sweepLockFiles();

  private:
    void scheduleTestClose();
    // A second start for a data folder that a running copy has: a line on
    // the terminal when that copy came forward here, else a box saying where
    // it is open.
    void tellAlreadyRunning(bool broughtForward);
    // Takes the data folder's lock, or says who has the folder open (and
    // asks, when that is another host, whether to take it over): false
    // when this planner does not open it.
    bool lockFolder(FolderLock& lock, const QString& folder);
    // The main window for the data folder that is the current directory:
    // made, shown, set up, its snapshots started. False when no engine
    // session could be opened.
    bool openWindow();
    // Lets go of the main window without ending the program.
    void closeWindow();
    // The single-instance key of a data folder: the folder's own, unless
    // this planner was given a key of its own (tests).
    QString keyFor(const QString& folder) const;

    QString m_instanceKey;
    // The key was given, not made from the data folder: it stays when
    // another folder is opened.
    bool m_keyGiven = false;
    SingleInstance* m_instance = nullptr;
    QPointer<MainWindow> m_window;
    AutoSnapshots* m_snapshots = nullptr;
    std::unique_ptr<FolderLock> m_lock;
};

// Enters the data folder a start opens: the one given on the command line
// (`commandLineFolder`, empty when none), else the wedding used last, else
// the default folder. A wedding used last that cannot be opened (its folder
// gone, a file or not writable) is told of in a box, and the default folder
// is entered instead. False, saying why in `reason`, when the folder cannot
// be entered.
bool EnterStartFolder(const QString& commandLineFolder, QString* reason);

// The program: the command line (app/CommandLine.h), the data directory, a
// QApplication, the message boxes, then Application. Returns the process's
// exit code.
int RunPlanner(int argc, char** argv);
