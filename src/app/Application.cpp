#include "app/Application.h"

#include "app/DataDirectory.h"
#include "app/MainWindow.h"
#include "app/SingleInstance.h"
#include "maintenance/Maintenance.h"
#include "store/Catalogue.h"
#include "toolkit/Artwork.h"
#include "toolkit/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

Application::Application(const QString& instanceKey, QObject* parent)
    : QObject(parent),
      m_instanceKey(instanceKey.isEmpty() ? SingleInstance::DefaultKey() : instanceKey) {
    setObjectName(QStringLiteral("NUPTAPP"));
}

Application::~Application() {
    delete m_window.data();
    FreeTableFileNames();
}

MainWindow* Application::Window() const {
    return m_window.data();
}

int Application::SweepLockFiles() {
    const QDir here = QDir::current();
    // Picked by their ending rather than by a name filter of QDir's, which
    // would bring in the regular expression engine at every start.
    const QStringList files = here.entryList(QDir::Files | QDir::Hidden | QDir::System);
    int removed = 0;
    for (const QString& name : files) {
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

Application::Start Application::Begin() {
    BuildTableFileNames();
    SweepLockFiles();

    m_instance = new SingleInstance(m_instanceKey, this);
    if (m_instance->Claim() == SingleInstance::Outcome::AnotherRunning) {
        return Start::AnotherInstance;
    }
    // A restore stopped part-way is completed (or undone) before any table
    // is read.
    CompleteInterruptedRestore();

    auto* window = new MainWindow;
    if (!window->IsMade()) {
        delete window;
        return Start::Failed;
    }
    m_window = window;
    connect(m_instance, &SingleInstance::forwardRequested, window, &MainWindow::BringForward);
    // Maximised; also filling the screen where no window manager maximises.
    if (QScreen* screen = window->screen()) {
        window->setGeometry(screen->availableGeometry());
    }
    window->showMaximized();
    window->Setup();
    ScheduleTestClose();
    return Start::Running;
}

int Application::Run() {
    if (!m_window) {
        return ExitNormal;
    }
    connect(m_window, &MainWindow::closed, qApp, &QCoreApplication::quit);
    connect(m_window, &QObject::destroyed, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    return ExitNormal;
}

// The smoke test's way out: ORVELLE_TEST_CLOSE_AFTER=<seconds> closes the
// program after that time along the user's path (any dialog cancelled, the
// main window closed, "Exit program?" answered Yes).
void Application::ScheduleTestClose() {
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("ORVELLE_TEST_CLOSE_AFTER", &ok);
    if (!ok || seconds <= 0) {
        return;
    }
    auto* timer = new QTimer(this);
    timer->setInterval(seconds * 1000);
    connect(timer, &QTimer::timeout, this, [this, timer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Cancel the dialog; try again once its loop has ended.
            modal->close();
            timer->setInterval(200);
            return;
        }
        timer->stop();
        if (m_window) {
            MessageBox::setNextAnswer(notify::AnswerYes);
            m_window->close();
        }
    });
    timer->start();
}

int RunPlanner(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setDesktopFileName(QStringLiteral("org.orvelle.WeddingPlanner"));
    QApplication::setWindowIcon(AppIcon(QStringLiteral("AAMainIcon")));
    // The tables live in the data directory; when it cannot be made the
    // program works in the directory it was started in.
    if (!EnterDataDirectory()) {
        qWarning("Cannot use the data directory %s; working in %s",
                 qPrintable(DataDirectoryPath()), qPrintable(QDir::currentPath()));
    }
    MessageBox::install();
    int code = Application::ExitNormal;
    {
        Application app;
        switch (app.Begin()) {
        case Application::Start::AnotherInstance:
            code = Application::ExitAnotherInstance;
            break;
        case Application::Start::Failed:
            code = Application::ExitNoSession;
            break;
        case Application::Start::Running:
            code = app.Run();
            break;
        }
    }
    return code;
}
