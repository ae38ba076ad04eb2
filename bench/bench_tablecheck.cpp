// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of checking the table files when they are first opened, for a
// wedding of 2,000 families: SQLite's quick check (what the engine runs at
// the first open of each table file in a session) against the planner's
// start-up (from the start of its process to its first idle moment) in the
// same data directory, in the same run. Two lines: the files start-up opens
// (WeddInit and Checks; target: at most a tenth of the start-up), and every
// table file of the wedding, as if start-up opened them all (Guest, Names
// and Seating are checked when the guest dialog first opens them).
//
// Usage: bench_tablecheck            (runs the comparison)
//        bench_tablecheck --planner  (one child: the planner starting)

#include "support/ChildRun.h"
#include "support/BenchTools.h"
#include "support/RuntimeDir.h"
#include "support/SyntheticWedding.h"

#include "app/Application.h"
#include "app/SingleInstance.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "toolkit/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QLocalServer>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRounds = 9;
constexpr int kFamilies = 2000;

int RunPlannerChild(int argc, char** argv, const QElapsedTimer& sinceStart) {
    QApplication qapp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    MessageBox::install();
    const QString key = QStringLiteral("bench-tablecheck-%1").arg(getpid());
    Application app(key);
    if (app.start() != Application::Start::Running) {
        return 1;
    }
    if (!WeddingRecord.isOpen() || !ChecksRecord.isOpen()) {
        std::fprintf(stderr, "the tables did not open\n");
        return 1;
    }
    QTimer::singleShot(0, [&sinceStart, key] {
        std::printf("%.3f\n", static_cast<double>(sinceStart.nsecsElapsed()) / 1e6);
        std::fflush(stdout);
        // The quick exit skips the destructors that would remove the
        // single-instance socket.
        QLocalServer::removeServer(SingleInstance::serverName(key));
        _exit(0);
    });
    return app.run();
}

// The wedding's data directory: the delivered checklists, the wedding record
// and 2,000 families with their members and seats.
bool PrepareDataDir(const QString& dir, const QString& programDir, SyntheticWeddingCounts& counts) {
    QDir::setCurrent(dir);
    const QString delivered = QDir(programDir).filePath(QStringLiteral("Checks.DB"));
    if (!QFile::copy(delivered, QStringLiteral("Checks.DB")) ||
        engine::InitSession(QStringLiteral("NUPTOVA"), 2) != engine::Ok) {
        return false;
    }
    OpenWeddingRecord();
    const bool ok = WeddingRecord.isOpen() && MakeSyntheticWedding({kFamilies, true}, &counts);
    CloseLongLivedTables();
    engine::EndSession();
    return ok;
}

// The quick check of the table files, each through a connection of its own.
double CheckMs(const QString& dir, const QStringList& files, bool& ok) {
    QElapsedTimer timer;
    timer.start();
    ok = !files.isEmpty();
    for (const QString& name : files) {
        sqlite3* db = nullptr;
        sqlite3_stmt* st = nullptr;
        ok = ok &&
             sqlite3_open_v2(QFile::encodeName(QDir(dir).filePath(name)).constData(), &db,
                             SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
             sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &st, nullptr) == SQLITE_OK &&
             sqlite3_step(st) == SQLITE_ROW &&
             qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") == 0;
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

bool RunChild(const QString& self, const QString& dir, double& ms) {
    std::vector<double> numbers;
    if (!RunChildNumbers(self, {QStringLiteral("--planner")}, dir, 1, numbers, nullptr, 60000)) {
        return false;
    }
    ms = numbers[0];
    return true;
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
    RuntimeDir runtime; // the children inherit it
    // The children remember the wedding they opened in settings of this
    // run's own, never in the user's.
    QTemporaryDir config;
    if (config.isValid()) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    }
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString programDir = QDir(QCoreApplication::applicationDirPath()).filePath("../bin");
    SyntheticWeddingCounts counts;
    if (!dir.isValid() || !PrepareDataDir(dir.path(), programDir, counts)) {
        std::fprintf(stderr, "could not prepare the data directory\n");
        return 1;
    }
    const QString self = QCoreApplication::applicationFilePath();
    const QStringList atStart{QStringLiteral("WeddInit.DB"), QStringLiteral("Checks.DB")};
    const QStringList all = QDir(dir.path()).entryList({QStringLiteral("*.DB")}, QDir::Files);
    std::vector<double> startup, checkAtStart, checkAll;
    double ms = 0;
    bool ok = RunChild(self, dir.path(), ms); // warm-up
    for (int i = 0; ok && i < kRounds; ++i) {
        // The start-up and the checks take turns at going first.
        if (i % 2 == 0) {
            ok = RunChild(self, dir.path(), ms);
        }
        checkAtStart.push_back(CheckMs(dir.path(), atStart, ok));
        checkAll.push_back(CheckMs(dir.path(), all, ok));
        if (i % 2 == 1) {
            ok = RunChild(self, dir.path(), ms) && ok;
        }
        startup.push_back(ms);
    }
    QDir::setCurrent(QDir::tempPath());
    if (!ok) {
        std::fprintf(stderr, "a run failed or a table file did not pass the check\n");
        return 1;
    }
    std::printf("%d families, %d members; start-up to first idle %.2f ms (median of %d "
                "alternating pairs)\n",
                counts.families, counts.members, Median(startup), kRounds);
    std::printf("quick check at start-up: %s\n", qPrintable(atStart.join(QStringLiteral(", "))));
    PrintRatio("check start", static_cast<int>(atStart.size()), "files",
               FromPairs(checkAtStart, startup), 0.1);
    std::printf("quick check of every table file: %s\n",
                qPrintable(all.join(QStringLiteral(", "))));
    PrintRatio("check all", static_cast<int>(all.size()), "files", FromPairs(checkAll, startup), 0,
               false);
    return 0;
}
