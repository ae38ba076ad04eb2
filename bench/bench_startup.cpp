// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the planner, from the start of the process to the main
// window's first paint and to the first idle moment after that paint (with
// the wedding record and the checklist table open), against a bare Qt main
// window with a multiple-document area and a one-item menu started the same
// way and timed at the same two points.
// Each side runs as a fresh child process of this program, alternately, and
// the median of the pairs' ratios is printed (the machine's noise cancels
// out), with the resident memory of both at that first idle moment.
//
// Usage: bench_startup            (runs the comparison)
//        bench_startup --planner  (one child: the planner)
//        bench_startup --bare     (one child: the baseline)

#include "app/Application.h"
#include "app/SingleInstance.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "support/ChildRun.h"
#include "support/BenchTools.h"
#include "support/RuntimeDir.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Shell.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRounds = 9;

// The resident memory of this process, in kilobytes (0 where /proc has none).
long ResidentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return 0;
}

// Where this process's resident memory lies, in kilobytes by mapping: each
// file mapped (its name; a library's code, data and relocations together),
// "[heap]", "[stack]" and "anonymous" (other memory of no file), read from
// /proc/self/smaps.
std::map<QByteArray, long> ResidentByMapping() {
    std::map<QByteArray, long> kb;
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly)) {
        return kb;
    }
    QByteArray mapping;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields[0].contains('-') && !line.endsWith(':')) {
            // "start-end perms offset dev inode [path]"
            const QByteArray path = fields.size() >= 6 ? fields[5] : QByteArray();
            mapping = path.isEmpty()         ? QByteArrayLiteral("anonymous")
                      : path.startsWith('[') ? path
                                             : path.mid(path.lastIndexOf('/') + 1);
        } else if (fields.size() >= 2 && fields[0] == "Rss:") {
            kb[mapping] += fields[1].toLong();
        }
    }
    return kb;
}

// Watches for the first paint of anything in the main window; the first
// idle moment after it prints both times (milliseconds since the process
// started) and the resident memory then, and leaves at once.
class FirstPaintClock : public QObject {
  public:
    // socketName: the single-instance socket the child listens on, removed
    // before it leaves (the quick exit skips the destructors that would).
    FirstPaintClock(const QElapsedTimer& sinceStart, std::function<QWidget*()> mainWindow,
                    QString socketName = QString())
        : m_sinceStart(sinceStart), m_mainWindow(std::move(mainWindow)),
          m_socketName(std::move(socketName)) {
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_paintMs < 0 && event->type() == QEvent::Paint && watched->isWidgetType()) {
            QWidget* window = m_mainWindow();
            if (window && static_cast<QWidget*>(watched)->window() == window) {
                m_paintMs = Ms();
                QTimer::singleShot(0, this, [this] {
                    std::printf("%.3f %.3f %ld\n", m_paintMs, Ms(), ResidentKb());
                    for (const auto& [mapping, kb] : ResidentByMapping()) {
                        std::printf("%s %ld\n", mapping.constData(), kb);
                    }
                    std::fflush(stdout);
                    if (!m_socketName.isEmpty()) {
                        QLocalServer::removeServer(m_socketName);
                    }
                    _exit(0);
                });
            }
        }
        return false;
    }

  private:
    double Ms() const { return static_cast<double>(m_sinceStart.nsecsElapsed()) / 1e6; }

    const QElapsedTimer& m_sinceStart;
    std::function<QWidget*()> m_mainWindow;
    QString m_socketName;
    double m_paintMs = -1;
};

int RunPlannerChild(int argc, char** argv, const QElapsedTimer& sinceStart) {
    QApplication qapp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    MessageBox::install();
    const QString key = QStringLiteral("bench-startup-%1").arg(getpid());
    FirstPaintClock clock(
        sinceStart, [] { return MainFrame(); }, SingleInstance::serverName(key));
    Application app(key);
    if (app.start() != Application::Start::Running) {
        return 1;
    }
    if (!WeddingRecord.isOpen() || !ChecksRecord.isOpen()) {
        std::fprintf(stderr, "the tables did not open\n");
        return 1;
    }
    return app.run();
}

int RunBareChild(int argc, char** argv, const QElapsedTimer& sinceStart) {
    QApplication qapp(argc, argv);
    QMainWindow window;
    FirstPaintClock clock(sinceStart, [&window] { return &window; });
    window.setWindowTitle(QStringLiteral("Baseline"));
    window.setCentralWidget(new QMdiArea(&window));
    // A menu, as every real main window has: it loads the font database,
    // which any window showing text pays for at start-up.
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("E&xit"));
    window.showMaximized();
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
        ok = engine::CreateIndexedTable(checks::Schema.name(), checks::Schema.fieldNames(),
                                        checks::Schema.typeCodes(),
                                        checks::Schema.keyFieldCount(), 0) == engine::Ok;
    }
    OpenWeddingRecord();
    ok = ok && WeddingRecord.isOpen();
    CloseLongLivedTables();
    engine::EndSession();
    return ok;
}

struct StartTimes {
    double paint = 0; // the main window's first paint
    double idle = 0;  // the first idle moment after it
    double residentKb = 0; // the resident memory at that moment
    std::map<QByteArray, long> byMapping; // where it lies
};

bool RunChild(const QString& self, const QString& mode, const QString& dir, StartTimes& times) {
    std::vector<double> numbers;
    QList<QByteArray> lines;
    if (!RunChildNumbers(self, {mode}, dir, 3, numbers, &lines, 60000)) {
        return false;
    }
    times.byMapping.clear();
    for (const QByteArray& line : lines) {
        const qsizetype space = line.lastIndexOf(' ');
        if (space > 0) {
            times.byMapping[line.left(space)] = line.mid(space + 1).toLong();
        }
    }
    times.paint = numbers[0];
    times.idle = numbers[1];
    times.residentKb = numbers[2];
    return true;
}

// The run of the median resident memory among `kb`.
const std::map<QByteArray, long>& MedianRun(const std::vector<double>& kb,
                                            const std::vector<std::map<QByteArray, long>>& maps) {
    std::vector<size_t> order(kb.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(), [&kb](size_t a, size_t b) { return kb[a] < kb[b]; });
    return maps[order[order.size() / 2]];
}

// Where the planner's resident memory exceeds the bare window's, by
// mapping, largest first (the runs of each side's median memory).
void PrintWhereMemoryLies(const std::vector<double>& plannerKb,
                          const std::vector<std::map<QByteArray, long>>& plannerMaps,
                          const std::vector<double>& bareKb,
                          const std::vector<std::map<QByteArray, long>>& bareMaps) {
    if (plannerMaps.empty() || bareMaps.empty()) {
        return;
    }
    const auto& ours = MedianRun(plannerKb, plannerMaps);
    const auto& base = MedianRun(bareKb, bareMaps);
    std::vector<std::pair<long, QByteArray>> more;
    long total = 0;
    for (const auto& [mapping, kb] : ours) {
        const auto it = base.find(mapping);
        const long extra = kb - (it == base.end() ? 0 : it->second);
        total += extra;
        more.emplace_back(extra, mapping);
    }
    for (const auto& [mapping, kb] : base) {
        if (ours.find(mapping) == ours.end()) {
            total -= kb;
            more.emplace_back(-kb, mapping);
        }
    }
    std::sort(more.begin(), more.end(),
              [](const auto& a, const auto& b) { return std::abs(a.first) > std::abs(b.first); });
    std::printf("  where the planner's %+.1f MB lie (resident, by mapping; the bare window's "
                "median run against the planner's):\n",
                static_cast<double>(total) / 1024);
    long shown = 0;
    for (const auto& [kb, mapping] : more) {
        if (std::abs(kb) < 64) {
            break;
        }
        shown += kb;
        std::printf("    %+7.2f MB  %s\n", static_cast<double>(kb) / 1024, mapping.constData());
    }
    std::printf("    %+7.2f MB  the rest (each under 64 KB)\n",
                static_cast<double>(total - shown) / 1024);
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

    RuntimeDir runtime; // the children inherit it
    // The children remember the wedding they opened in settings of this
    // run's own, never in the user's.
    QTemporaryDir config;
    if (config.isValid()) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString programDir = QDir(QCoreApplication::applicationDirPath()).filePath("../bin");
    if (!dir.isValid() || !PrepareDataDir(dir.path(), programDir)) {
        std::fprintf(stderr, "could not prepare the data directory\n");
        return 1;
    }
    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> plannerPaint, plannerIdle, plannerMemory, barePaint, bareIdle, bareMemory;
    StartTimes times;
    // One warm-up of each, then alternate, each side first in turn.
    if (!RunChild(self, "--planner", dir.path(), times) ||
        !RunChild(self, "--bare", dir.path(), times)) {
        return 1;
    }
    // The breakdown of the run whose memory is the median of its side.
    std::vector<std::map<QByteArray, long>> plannerMaps, bareMaps;
    const auto planner = [&] {
        if (!RunChild(self, "--planner", dir.path(), times)) {
            return false;
        }
        plannerMaps.push_back(times.byMapping);
        plannerPaint.push_back(times.paint);
        plannerIdle.push_back(times.idle);
        plannerMemory.push_back(times.residentKb);
        return true;
    };
    const auto bare = [&] {
        if (!RunChild(self, "--bare", dir.path(), times)) {
            return false;
        }
        bareMaps.push_back(times.byMapping);
        barePaint.push_back(times.paint);
        bareIdle.push_back(times.idle);
        bareMemory.push_back(times.residentKb);
        return true;
    };
    for (int i = 0; i < kRounds; ++i) {
        if (!(i % 2 == 0 ? planner() && bare() : bare() && planner())) {
            return 1;
        }
    }
    std::printf("Start-up against a bare Qt main window (median of %d alternating pairs):\n",
                kRounds);
    PrintRatio("first paint", 1, "window", FromPairs(plannerPaint, barePaint), 1.5);
    PrintRatio("first idle", 1, "window", FromPairs(plannerIdle, bareIdle), 1.5);
    const Paired memory = FromPairs(plannerMemory, bareMemory);
    std::printf("  resident memory after start-up: planner %.1f MB, bare Qt window %.1f MB, ratio "
                "%.2f [%.2f-%.2f] (target <= 1.15) %s\n",
                memory.ours / 1024, memory.base / 1024, memory.ratio, memory.low, memory.high,
                memory.ratio <= 1.15 ? "ok" : "OVER");
    PrintWhereMemoryLies(plannerMemory, plannerMaps, bareMemory, bareMaps);
    TableRow(QStringLiteral("memory\tstart-up\t%1\t%2-%3\t<= 1.15\t%4")
                 .arg(memory.ratio, 0, 'f', 2)
                 .arg(memory.low, 0, 'f', 2)
                 .arg(memory.high, 0, 'f', 2)
                 .arg(memory.ratio <= 1.15 ? "ok" : "OVER"));
    return 0;
}
