// SPDX-License-Identifier: GPL-3.0-or-later
// A save of one table file stands once it is reported, also across a power
// cut. A writer saves the seating layout's table again and again (one
// reception table more each time) on an ext4 file system in an image file;
// at a random moment it is stopped and the image is copied as it stands,
// which is what a disk holds when the power goes. The copy is mounted (its
// file system journal replayed) and opened: every save reported before the
// stop must be there.
//
// Needs root, loop devices and ext4 tools; skipped with a message elsewhere.
#include "store/Engine.h"
#include "store/Records.h"
#include "store/Schema.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool Run(const QString& program, const QStringList& arguments, QString* error = nullptr) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ok = process.waitForFinished(60000) &&
                    process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok && error) {
        *error = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) +
                 QStringLiteral(": ") + QString::fromLocal8Bit(process.readAll()).trimmed();
    }
    return ok;
}

// A file system mounted from an image through a loop device while it lives.
class Mounted {
  public:
    Mounted(const QString& image, const QString& where, QString* error) : m_where(where) {
        m_ok = QDir().mkpath(where) &&
               Run(QStringLiteral("mount"),
                   {QStringLiteral("-t"), QStringLiteral("ext4"), QStringLiteral("-o"),
                    QStringLiteral("loop"), image, where},
                   error);
    }
    ~Mounted() {
        if (m_ok) {
            Run(QStringLiteral("umount"), {m_where});
        }
    }
    Mounted(const Mounted&) = delete;
    Mounted& operator=(const Mounted&) = delete;
    bool ok() const { return m_ok; }

  private:
    QString m_where;
    bool m_ok = false;
};

// The writer: one save after another, each reported through the pipe once
// it returned, with a pause after it as a user would make.
[[noreturn]] void Writer(const QString& dir, int fd, quint32 seed) {
    QRandomGenerator random(seed);
    if (!QDir::setCurrent(dir) || engine::InitSession(QStringLiteral("NUPTOVA"), 2) != engine::Ok ||
        engine::CreateIndexedTable(tables::Schema.name(), tables::Schema.fieldNames(),
                                   tables::Schema.typeCodes(), tables::Schema.keyFieldCount(),
                                   tables::Schema.maintainedIndexField()) != engine::Ok) {
        _exit(2);
    }
    engine::TableHandle table = 0;
    engine::RecordHandle record = 0;
    if (engine::OpenTable(tables::Schema.name(), table) != engine::Ok ||
        engine::OpenRecord(table, record) != engine::Ok) {
        _exit(3);
    }
    for (std::int32_t id = 1; id < 32000; ++id) {
        if (engine::BeginTransaction() != engine::Ok || engine::ClearRecord(record) != engine::Ok ||
            engine::PutShort(record, tables::ID, static_cast<std::int16_t>(id)) != engine::Ok ||
            engine::PutShort(record, tables::NumOfPeople, 8) != engine::Ok ||
            engine::InsertRecord(record) != engine::Ok ||
            engine::CommitTransaction() != engine::Ok) {
            _exit(4);
        }
        if (write(fd, &id, sizeof id) != sizeof id) {
            _exit(5);
        }
        usleep(static_cast<useconds_t>(random.bounded(3000)));
    }
    _exit(0);
}

// The reception tables stored in the data directory `dir`.
QSet<int> StoredIds(const QString& dir, bool& readable) {
    QSet<int> ids;
    readable = false;
    const QString previous = QDir::currentPath();
    if (!QDir::setCurrent(dir) || engine::InitSession(QStringLiteral("NUPTOVA"), 2) != engine::Ok) {
        QDir::setCurrent(previous);
        return ids;
    }
    engine::TableHandle table = 0;
    engine::RecordHandle record = 0;
    if (engine::OpenTable(tables::Schema.name(), table) == engine::Ok &&
        engine::OpenRecord(table, record) == engine::Ok) {
        readable = true;
        for (engine::Result step = engine::GotoFirst(table); step == engine::Ok;
             step = engine::GotoNext(table)) {
            std::int16_t id = 0;
            readable = readable && engine::ReadRecord(record) == engine::Ok &&
                       engine::GetShort(record, tables::ID, id) == engine::Ok;
            ids.insert(id);
        }
        engine::CloseTable(table);
    }
    engine::EndSession();
    QDir::setCurrent(previous);
    return ids;
}

// Reads every report waiting in the pipe.
void Drain(int fd, QSet<int>& reported, int& last) {
    std::int32_t id = 0;
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN) && read(fd, &id, sizeof id) == sizeof id) {
        reported.insert(id);
        last = std::max(last, static_cast<int>(id));
    }
}

} // namespace

class TestPowerCut : public QObject {
    Q_OBJECT

  private slots:
    void reportedSavesSurviveAPowerCut();
};

void TestPowerCut::reportedSavesSurviveAPowerCut() {
    if (geteuid() != 0) {
        QSKIP("power cuts are simulated on a loop-mounted ext4 image, which needs root");
    }
    if (QStandardPaths::findExecutable(QStringLiteral("mkfs.ext4")).isEmpty() &&
        !QFileInfo::exists(QStringLiteral("/usr/sbin/mkfs.ext4")) &&
        !QFileInfo::exists(QStringLiteral("/sbin/mkfs.ext4"))) {
        QSKIP("no mkfs.ext4 here to make the ext4 image a power cut is simulated on");
    }
    if (!QFileInfo::exists(QStringLiteral("/dev/loop-control"))) {
        QSKIP("no loop devices here to mount the ext4 image a power cut is simulated on");
    }
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString image = work.filePath(QStringLiteral("disk.img"));
    const QString copy = work.filePath(QStringLiteral("cut.img"));
    {
        QFile file(image);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(16 * 1024 * 1024));
    }
    QString error;
    const QString mkfs = QFileInfo::exists(QStringLiteral("/usr/sbin/mkfs.ext4"))
                             ? QStringLiteral("/usr/sbin/mkfs.ext4")
                             : QStringLiteral("mkfs.ext4");
    if (!Run(mkfs, {QStringLiteral("-q"), QStringLiteral("-F"), image}, &error)) {
        QSKIP(qPrintable(QStringLiteral("no ext4 image can be made here: ") + error));
    }
    Mounted disk(image, work.filePath(QStringLiteral("disk")), &error);
    if (!disk.ok()) {
        QSKIP(qPrintable(QStringLiteral("the ext4 image cannot be mounted here: ") + error));
    }
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seed %u", seed);
    QRandomGenerator random(seed);

    int fds[2];
    QVERIFY(pipe(fds) == 0);
    const pid_t writer = fork();
    QVERIFY(writer >= 0);
    if (writer == 0) {
        ::close(fds[0]);
        Writer(work.filePath(QStringLiteral("disk")), fds[1], seed);
    }
    ::close(fds[1]);
    auto stop = qScopeGuard([&] {
        ::kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
        ::close(fds[0]);
    });
    QSet<int> reported;
    int last = 0;
    constexpr int kCuts = 20;
    for (int cut = 0; cut < kCuts; ++cut) {
        // Once the writer has saved again, the power goes at a random moment.
        const int before = last;
        QElapsedTimer clock;
        clock.start();
        while (last == before && clock.elapsed() < 20000) {
            pollfd p{fds[0], POLLIN, 0};
            poll(&p, 1, 100);
            Drain(fds[0], reported, last);
        }
        QVERIFY2(last > before, "the writer saved nothing");
        usleep(static_cast<useconds_t>(random.bounded(20000)));
        QCOMPARE(::kill(writer, SIGSTOP), 0);
        int status = 0;
        QCOMPARE(waitpid(writer, &status, WUNTRACED), writer);
        QVERIFY2(WIFSTOPPED(status), "the writer ended by itself");
        Drain(fds[0], reported, last);
        QFile::remove(copy);
        QVERIFY(QFile::copy(image, copy));
        QCOMPARE(::kill(writer, SIGCONT), 0);

        bool readable = false;
        QSet<int> stored;
        {
            Mounted after(copy, work.filePath(QStringLiteral("after")), &error);
            QVERIFY2(after.ok(), qPrintable(error));
            stored = StoredIds(work.filePath(QStringLiteral("after")), readable);
        }
        QVERIFY2(readable, "the table could not be read after the cut");
        for (int id : std::as_const(reported)) {
            QVERIFY2(
                stored.contains(id),
                qPrintable(
                    QStringLiteral("save %1 was reported but lost (cut %2)").arg(id).arg(cut)));
        }
        // Only the save under way at the cut may be there unreported.
        QVERIFY(stored.size() - reported.size() <= 1);
    }
    QFile::remove(copy);
}

QTEST_GUILESS_MAIN(TestPowerCut)
#include "tst_powercut.moc"
