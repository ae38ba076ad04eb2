// Start-up of the planner, from the start of the process to its first idle
// moment with the wedding record and the checklist table open, against a
// bare Qt main window with a multiple-document area and a one-item menu
// started the same way.
// Each side runs as a fresh child process of this program, alternately, and
// the ratio of the medians is printed (the machine's noise cancels out).
//
// Usage: bench_startup            (runs the comparison)
//        bench_startup --planner  (one child: the planner)
//        bench_startup --bare     (one child: the baseline)

#include "app/Application.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "toolkit/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRounds = 9;

// Prints the milliseconds since the process started and leaves at once.
void ReportIdle(const QElapsedTimer& sinceStart) {
    QTimer::singleShot(0, [&sinceStart] {
        std::printf("%.3f\n", static_cast<double>(sinceStart.nsecsElapsed()) / 1e6);
        std::fflush(stdout);
        _exit(0);
    });
}

int RunPlannerChild(int argc, char** argv, const QElapsedTimer& sinceStart) {
    QApplication qapp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    MessageBox::install();
    Application app(QStringLiteral("bench-startup-%1").arg(getpid()));
    if (app.Begin() != Application::Start::Running) {
        return 1;
    }
    if (!WeddingRecord.isOpen() || !ChecksRecord.isOpen()) {
        std::fprintf(stderr, "the tables did not open\n");
        return 1;
    }
    ReportIdle(sinceStart);
    return app.Run();
}

int RunBareChild(int argc, char** argv, const QElapsedTimer& sinceStart) {
    QApplication qapp(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Baseline"));
    window.setCentralWidget(new QMdiArea(&window));
    // A menu, as every real main window has: it loads the font database,
    // which any window showing text pays for at start-up.
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("E&xit"));
    window.showMaximized();
    ReportIdle(sinceStart);
    return QApplication::exec();
}

// A data directory as the planner finds it on a later run: the wedding
// record made, the checklist table delivered.
bool PrepareDataDir(const QString& dir, const QString& programDir) {
    QDir::setCurrent(dir);
    const QString delivered = QDir(programDir).filePath(QStringLiteral("Checks.DB"));
    if (QFile::exists(delivered)) {
        QFile::copy(delivered, QStringLiteral("Checks.DB"));
    }
    if (engine::InitSession(QStringLiteral("NUPTOVA"), 2) != engine::Ok) {
        return false;
    }
    bool ok = true;
    if (!QFile::exists(QStringLiteral("Checks.DB"))) {
        ok = engine::CreateTable(QStringLiteral("Checks"), {"ListNo", "ItemNo", "Item", "Done"},
                                 {"S", "S", "A79", "A1"}) == engine::Ok &&
             engine::AddIndex(QStringLiteral("Checks"), 2, {1, 2}, engine::PrimaryIndex) ==
                 engine::Ok;
    }
    OpenWeddingRecord();
    ok = ok && WeddingRecord.isOpen();
    CloseLongLivedTables();
    engine::EndSession();
    return ok;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool RunChild(const QString& self, const QString& mode, const QString& dir, double& ms) {
    QProcess child;
    child.setWorkingDirectory(dir);
    child.start(self, {mode});
    if (!child.waitForFinished(60000) || child.exitCode() != 0) {
        std::fprintf(stderr, "%s child failed: %s\n", qPrintable(mode),
                     child.readAllStandardError().constData());
        return false;
    }
    bool ok = false;
    ms = QString::fromLatin1(child.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (argc > 1 && qstrcmp(argv[1], "--planner") == 0) {
        return RunPlannerChild(argc, argv, sinceStart);
    }
    if (argc > 1 && qstrcmp(argv[1], "--bare") == 0) {
        return RunBareChild(argc, argv, sinceStart);
    }

    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString programDir = QDir(QCoreApplication::applicationDirPath()).filePath("../bin");
    if (!dir.isValid() || !PrepareDataDir(dir.path(), programDir)) {
        std::fprintf(stderr, "could not prepare the data directory\n");
        return 1;
    }
    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> planner, bare;
    double ms = 0;
    // One warm-up of each, then alternate.
    if (!RunChild(self, "--planner", dir.path(), ms) || !RunChild(self, "--bare", dir.path(), ms)) {
        return 1;
    }
    for (int i = 0; i < kRounds; ++i) {
        if (!RunChild(self, "--planner", dir.path(), ms)) {
            return 1;
        }
        planner.push_back(ms);
        if (!RunChild(self, "--bare", dir.path(), ms)) {
            return 1;
        }
        bare.push_back(ms);
    }
    const double p = Median(planner);
    const double b = Median(bare);
    std::printf("start-up to first idle   planner %8.2f ms   bare Qt window %8.2f ms   "
                "ratio %5.2f (target <= 1.5)%s\n",
                p, b, p / b, p / b <= 1.5 ? "" : "  OVER");
    return 0;
}
