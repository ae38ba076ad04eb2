// SPDX-License-Identifier: GPL-3.0-or-later
// Taking a snapshot of the data set against copying the same table files by
// hand, each printed as a ratio measured in the same run:
//
//   snapshot   snapshots::Take: every table file held in one read
//              transaction, copied through SQLite's online backup, each copy
//              flushed to disk, the directory renamed into place;
//   baseline   the same files copied byte for byte (fileset::CopyFile, which
//              flushes each to disk) into a directory renamed into place;
//
// at 200 and 2,000 families of the synthetic wedding, in fresh data
// directories, the median of alternating pairs; target: at most 1.5x. The
// snapshot runs on the main thread whole, so its time is the main thread's
// pause, printed against its own target of at most 50 ms at 2,000 families.
#include "support/BenchTools.h"
#include "support/RuntimeDir.h"
#include "support/SyntheticWedding.h"
#include "support/WeddingDir.h"

#include "maintenance/FileSets.h"
#include "maintenance/Snapshots.h"

#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool SyncDirectory(const QString& dir) {
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The copies by hand, timed; -1 when a copy failed.
double CopyByHand(const QString& data, const QString& into, int n) {
    const QString temp = QDir(into).filePath(QStringLiteral(".copy %1").arg(n));
    const QString final = QDir(into).filePath(QStringLiteral("copy %1").arg(n));
    QElapsedTimer timer;
    timer.start();
    if (!QDir().mkdir(temp)) {
        return -1;
    }
    for (const QString& name : fileset::PresentNames(data)) {
        if (fileset::CopyFile(QDir(data).filePath(name), QDir(temp).filePath(name)) < 0) {
            return -1;
        }
    }
    if (!SyncDirectory(temp) ||
        ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(final).constData()) != 0) {
        return -1;
    }
    SyncDirectory(into);
    const double ms = ElapsedMs(timer);
    QDir(final).removeRecursively();
    return ms;
}

double Snapshot(const QString& data, int n) {
    const QDateTime when = QDateTime(QDate(2027, 1, 4), QTime(9, 0)).addSecs(n);
    QElapsedTimer timer;
    timer.start();
    const snapshots::Taken taken = snapshots::Take(data, when);
    const double ms = ElapsedMs(timer);
    if (!taken.ok) {
        std::fprintf(stderr, "snapshot failed: %s\n", qPrintable(taken.error));
        return -1;
    }
    QDir(QDir(snapshots::Folder(data)).filePath(taken.name)).removeRecursively();
    return ms;
}

bool Run(int families, int pairs, double& pauseMs) {
    WeddingDir dir;
    if (!dir.ok()) {
        std::fprintf(stderr, "no data directory\n");
        return false;
    }
    SyntheticWeddingSize size;
    size.families = families;
    SyntheticWeddingCounts counts;
    if (!MakeSyntheticWedding(size, &counts)) {
        std::fprintf(stderr, "could not make the synthetic wedding\n");
        return false;
    }
    std::printf("%5d families, %5d members, %5d seated at %4d tables\n", counts.families,
                counts.members, counts.seated, counts.tables);
    // As in the running planner, the wedding record stays open meanwhile.
    engine::ReleaseTableFiles();
    const QString data = QDir::currentPath();
    const QString copies = QDir(data).filePath(QStringLiteral("copies"));
    if (!QDir().mkdir(copies)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(copies));
        return false;
    }
    int n = 0;
    const Paired p = MeasurePairs(
        pairs, [&] { return Snapshot(data, ++n); }, [&] { return CopyByHand(data, copies, ++n); });
    QDir(copies).removeRecursively();
    QDir(snapshots::Folder(data)).removeRecursively();
    if (!p.ok()) {
        return false;
    }
    PrintRatio("snapshot", families, "families", p, 1.5);
    pauseMs = p.ours;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    GuiBenchmark bench(argc, argv);
    const int pairs = PairCount(argc, argv);
    std::printf("Snapshots against copying the same files with fsync (%d pairs)\n", pairs);
    double small = 0;
    double large = 0;
    if (!Run(200, pairs, small) || !Run(2000, pairs, large)) {
        std::fprintf(stderr, "a run failed\n");
        return EXIT_FAILURE;
    }
    PrintScaling("snapshot", 200, 2000, "families", small, large);
    std::printf("  main thread's pause at 2000 families: %.2f ms  (target <= 50) %s\n", large,
                large <= 50 ? "ok" : "OVER");
    TableRow(QStringLiteral("snapshot pause\t2000 families\t%1 ms\t\t<= 50 ms\t%2")
                 .arg(large, 0, 'f', 2)
                 .arg(large <= 50 ? "ok" : "OVER"));
    return EXIT_SUCCESS;
}
