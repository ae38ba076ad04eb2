// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up with the automatic snapshots against the same start-up without
// them: the time from the start of the process to the main window's first
// paint (target: at most 5 % more), and to the first idle moment after that
// paint, when the start-up's snapshot has been taken on the main thread (not
// judged: it shows what the snapshot costs the couple once the window is
// there). Each side runs as a fresh child process of this program on the
// same data folder, alternately, at 200 and 2,000 families of the synthetic
// wedding; the snapshots of the runs with snapshots pile up in the folder
// and are thinned as in use.
//
// Usage: bench_startsnapshots [pairs]      (runs the comparison)
//        bench_startsnapshots --child on|off (one child)

#include "app/Application.h"
#include "app/FolderLock.h"
#include "app/SingleInstance.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "support/ChildRun.h"
#include "support/BenchTools.h"
#include "support/FirstPaint.h"
#include "support/RuntimeDir.h"
#include "support/SyntheticWedding.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Shell.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

int RunChild(int argc, char** argv, const QElapsedTimer& sinceStart, bool snapshots) {
    QApplication qapp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    MessageBox::install();
    Application::setAutoSnapshotsForTests(snapshots);
    const QString key = QStringLiteral("bench-startsnapshots-%1").arg(getpid());
    double paintMs = -1;
    FirstPaintClock clock(
        sinceStart,
        [](QWidget* painted) { return MainFrame() && painted->window() == MainFrame(); },
        [&](QWidget*) {
            paintMs = static_cast<double>(sinceStart.nsecsElapsed()) / 1e6;
            // The first idle moment after the paint and what it set off:
            // the start-up's snapshot is queued as the paint is delivered,
            // after this call, so the clock stops one round later.
            QTimer::singleShot(0, qApp, [&] {
                QTimer::singleShot(0, qApp, [&] {
                    const double idleMs = static_cast<double>(sinceStart.nsecsElapsed()) / 1e6;
                    std::printf("%.3f %.3f\n", paintMs, idleMs);
                    std::fflush(stdout);
                    // The quick exit skips the destructors that would remove
                    // these: the next run finds the folder free.
                    QLocalServer::removeServer(SingleInstance::serverName(key));
                    QFile::remove(QString::fromLatin1(FolderLock::FileName));
                    _exit(0);
                });
            });
        });
    Application app(key);
    if (app.start() != Application::Start::Running) {
        return 1;
    }
    if (!WeddingRecord.isOpen()) {
        std::fprintf(stderr, "the wedding record did not open\n");
        return 1;
    }
    return app.run();
}

// The data folder of one size: the synthetic wedding and the delivered
// checklists.
bool Prepare(const QString& dir, int families, const QString& programDir) {
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir);
    for (const char* name : {"Checks.DB", "Budget.DB"}) {
        QFile::copy(QDir(programDir).filePath(QLatin1String(name)), QLatin1String(name));
    }
    bool ok = engine::InitSession(QStringLiteral("NUPTOVA"), 2) == engine::Ok;
    if (ok) {
        OpenWeddingRecord();
        SyntheticWeddingSize size;
        size.families = families;
        ok = WeddingRecord.isOpen() && MakeSyntheticWedding(size, nullptr);
        CloseLongLivedTables();
        ok = engine::EndSession() == engine::Ok && ok;
    }
    QDir::setCurrent(previous);
    return ok;
}

struct Times {
    double paint = -1;
    double idle = -1;
};

bool RunOne(const QString& self, bool snapshots, const QString& dir, Times& times) {
    std::vector<double> numbers;
    if (!RunChildNumbers(self,
                         {QStringLiteral("--child"),
                          snapshots ? QStringLiteral("on") : QStringLiteral("off")},
                         dir, 2, numbers)) {
        return false;
    }
    times.paint = numbers[0];
    times.idle = numbers[1];
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (argc > 2 && qstrcmp(argv[1], "--child") == 0) {
        return RunChild(argc, argv, sinceStart, qstrcmp(argv[2], "on") == 0);
    }

    RuntimeDir runtime; // the children inherit it
    // The children's settings (the wedding used last) stay out of the
    // user's own.
    QTemporaryDir config;
    if (!config.isValid()) {
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    qputenv("ORVELLE_INSTANCE_KEY", "bench-startsnapshots");
    QCoreApplication app(argc, argv);
    const int pairs = PairCount(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    const QString programDir = QDir(QCoreApplication::applicationDirPath()).filePath("../bin");
    std::printf("Start-up with automatic snapshots against the same start-up without them "
                "(median of %d alternating pairs):\n",
                std::max(pairs, kMinPairs));
    bool over = false;
    for (const int families : {200, 2000}) {
        QTemporaryDir dir;
        if (!dir.isValid() || !Prepare(dir.path(), families, programDir)) {
            std::fprintf(stderr, "could not prepare the data folder of %d families\n", families);
            return 1;
        }
        Times times;
        // One warm-up of each.
        if (!RunOne(self, true, dir.path(), times) || !RunOne(self, false, dir.path(), times)) {
            return 1;
        }
        std::vector<double> onPaint, offPaint, onIdle, offIdle;
        for (int i = 0; i < std::max(pairs, kMinPairs); ++i) {
            for (const bool snapshots : {i % 2 == 0, i % 2 != 0}) {
                if (!RunOne(self, snapshots, dir.path(), times)) {
                    return 1;
                }
                (snapshots ? onPaint : offPaint).push_back(times.paint);
                (snapshots ? onIdle : offIdle).push_back(times.idle);
            }
        }
        const Paired paint = FromPairs(onPaint, offPaint);
        const Paired idle = FromPairs(onIdle, offIdle);
        if (!paint.ok() || !idle.ok()) {
            return 1;
        }
        PrintRatio("first paint", families, "families", paint, 1.05);
        PrintRatio("first idle", families, "families", idle, 0, false,
                   QStringLiteral("the snapshot's pause: %1 ms")
                       .arg((idle.ours - paint.ours) - (idle.base - paint.base), 0, 'f', 1));
        over = over || paint.ratio > 1.05;
    }
    return over ? 2 : 0;
}
