// SPDX-License-Identifier: GPL-3.0-or-later
// The data directory: made under $XDG_DATA_HOME or where --data-dir says,
// the delivered tables copied in (writable, the owner's only) only where the
// couple has none, made current; the folder and its files tightened to the
// owner's access, never widened.
#include "app/DataDirectory.h"

#include "store/TestHooks.h"
#include "store/ProgramDir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Replaces an existing file's content, and counts a short write as a failure.
bool Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The marker text lets a failed comparison tell a file that could not be opened from an empty one.
QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

mode_t ModeOf(const QString& path) {
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777
                                                                    : mode_t(-1);
}

bool SetMode(const QString& path, mode_t mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

} // namespace

class TestDataDirectory : public QObject {
    Q_OBJECT

    QString m_previousDir;
    QByteArray m_previousHome;
    mode_t m_previousMask = 0;

  private slots:
    void init() {
        m_previousDir = QDir::currentPath();
        m_previousHome = qgetenv("XDG_DATA_HOME");
        // The usual mask of a desktop session: the planner's own modes must
        // not depend on the mask being tighter.
        m_previousMask = ::umask(022);
    }
    void cleanup() {
        QDir::setCurrent(m_previousDir);
        qputenv("XDG_DATA_HOME", m_previousHome);
        ChooseDataDirectory(QString());
        ::umask(m_previousMask);
        ResetTestHooks();
    }

    void firstStartCopiesTheDeliveredTables_data() {
        QTest::addColumn<bool>("couplesChecks");
        QTest::newRow("first start") << false;
        QTest::newRow("the couple's Checks kept") << true;
    }
    void firstStartCopiesTheDeliveredTables() {
        QFETCH(bool, couplesChecks);
        QTemporaryDir program;
        QTemporaryDir home;
        QVERIFY(program.isValid() && home.isValid());
        QVERIFY(Write(program.filePath(QStringLiteral("Checks.DB")), "delivered checks"));
        QVERIFY(Write(program.filePath(QStringLiteral("Budget.DB")), "delivered budget"));
        // Installed files are read-only; the copies must not be.
        QVERIFY(QFile::setPermissions(program.filePath(QStringLiteral("Checks.DB")),
                                      QFileDevice::ReadOwner | QFileDevice::ReadOther));
        SetProgramDirectoryForTests(program.path());
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
        const QString data = QDir(home.path()).filePath(QStringLiteral("orvelle-wedding-planner"));
        QCOMPARE(DataDirectoryPath(), data);
        if (couplesChecks) {
            QVERIFY(QDir().mkpath(data));
            QVERIFY(Write(data + QStringLiteral("/Checks.DB"), "our own checks"));
        }

        QVERIFY(EnterDataDirectory());
        QCOMPARE(QDir::currentPath(), QDir(data).canonicalPath());
        QCOMPARE(Read(data + QStringLiteral("/Checks.DB")),
                 couplesChecks ? QByteArray("our own checks") : QByteArray("delivered checks"));
        QCOMPARE(Read(data + QStringLiteral("/Budget.DB")), QByteArray("delivered budget"));
        QVERIFY(QFileInfo(data + QStringLiteral("/Checks.DB")).isWritable());
        QCOMPARE(ModeOf(data + QStringLiteral("/Budget.DB")), mode_t(0600));
        if (!couplesChecks) {
            QCOMPARE(ModeOf(data), mode_t(0700));
            QCOMPARE(ModeOf(data + QStringLiteral("/Checks.DB")), mode_t(0600));
        }
        QCOMPARE(QDir(data).entryList(QDir::Files),
                 (QStringList{QStringLiteral("Budget.DB"), QStringLiteral("Checks.DB")}));

        // A later start copies nothing over the couple's changes.
        QVERIFY(Write(data + QStringLiteral("/Budget.DB"), "our budget"));
        QVERIFY(EnterDataDirectory());
        QCOMPARE(Read(data + QStringLiteral("/Budget.DB")), QByteArray("our budget"));
        QDir::setCurrent(m_previousDir);
    }

    // A data home that cannot hold the directory: the start-up stays where
    // it is.
    void unusableDataHomeLeavesTheCurrentDirectory() {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // A plain file in place of the data home makes it impossible to create a directory below
        // it.
        const QString file = home.filePath(QStringLiteral("not-a-directory"));
        QVERIFY(Write(file, "x"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(file));
        QVERIFY(!EnterDataDirectory());
        QCOMPARE(QDir::currentPath(), m_previousDir);
    }

    // A folder given with --data-dir: it is used instead of the default one
    // (which is not made), however it was named; its path is one for one
    // folder, and choosing nothing puts the default back.
    void aChosenFolderIsUsed_data() {
        QTest::addColumn<QString>("given");  // "@" stands for the test's folder
        QTest::addColumn<QString>("folder"); // where the tables must be
        QTest::addColumn<bool>("exists");
        QTest::newRow("a new absolute folder") << "@/weddings/jones"
                                               << "weddings/jones" << false;
        QTest::newRow("a relative folder") << "ours"
                                           << "ours" << false;
        QTest::newRow("an existing folder, named untidily") << "@/./kept//"
                                                            << "kept" << true;
        QTest::newRow("through a symbolic link") << "@/link"
                                                 << "real" << true;
    }
    void aChosenFolderIsUsed() {
        QFETCH(QString, given);
        QFETCH(QString, folder);
        QFETCH(bool, exists);
        QTemporaryDir program;
        QTemporaryDir work;
        QVERIFY(program.isValid() && work.isValid());
        QVERIFY(Write(program.filePath(QStringLiteral("Checks.DB")), "delivered checks"));
        QVERIFY(Write(program.filePath(QStringLiteral("Budget.DB")), "delivered budget"));
        SetProgramDirectoryForTests(program.path());
        const QString home = work.filePath(QStringLiteral("home"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home));
        if (exists) {
            QVERIFY(QDir().mkpath(work.filePath(folder)));
            QVERIFY(SetMode(work.filePath(folder), 0700));
        }
        QVERIFY(QFile::link(work.filePath(QStringLiteral("real")),
                            work.filePath(QStringLiteral("link"))));
        QVERIFY(QDir::setCurrent(work.path()));

        ChooseDataDirectory(QString(given).replace(QLatin1Char('@'), work.path()));
        const QString data = QDir(QFileInfo(work.path()).canonicalFilePath()).filePath(folder);
        QVERIFY(EnterDataDirectory());
        QCOMPARE(DataDirectoryPath(), data);
        QCOMPARE(QDir::currentPath(), data);
        QCOMPARE(Read(data + QStringLiteral("/Checks.DB")), QByteArray("delivered checks"));
        QCOMPARE(Read(data + QStringLiteral("/Budget.DB")), QByteArray("delivered budget"));
        QCOMPARE(ModeOf(data), mode_t(0700));
        QVERIFY(!QFileInfo::exists(home));

        ChooseDataDirectory(QString());
        QCOMPARE(DataDirectoryPath(), home + QStringLiteral("/orvelle-wedding-planner"));
    }

    void aFolderThatCannotBeUsed_data() {
        QTest::addColumn<bool>("isFile");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a file") << true << "it is not a folder";
        QTest::newRow("under a file") << false << "it cannot be made";
    }
    void aFolderThatCannotBeUsed() {
        QFETCH(bool, isFile);
        QFETCH(QString, reason);
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString file = work.filePath(QStringLiteral("notes"));
        QVERIFY(Write(file, "x"));
        ChooseDataDirectory(isFile ? file : file + QStringLiteral("/wedding"));
        QString why;
        QVERIFY(!EnterDataDirectory(&why));
        QCOMPARE(why, reason);
        QCOMPARE(QDir::currentPath(), m_previousDir);
        QCOMPARE(Read(file), QByteArray("x"));
    }

    // What the group and other users may do is taken away, from the folder
    // and the files directly in it; what the owner may do stays as it was,
    // nothing is added. Each change is one line in the log.
    void tighteningTakesAwayOthersAccessOnly_data() {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("folderAfter");
        QTest::addColumn<int>("fileAfter");
        QTest::newRow("readable by all") << 0755 << 0644 << 0700 << 0600;
        QTest::newRow("writable by all") << 0777 << 0666 << 0700 << 0600;
        QTest::newRow("group only") << 0750 << 0640 << 0700 << 0600;
        QTest::newRow("private already") << 0700 << 0600 << 0700 << 0600;
        QTest::newRow("read-only, never loosened") << 0555 << 0444 << 0500 << 0400;
        QTest::newRow("odd owner bits kept") << 0711 << 0704 << 0700 << 0700;
    }
    void tighteningTakesAwayOthersAccessOnly() {
        QFETCH(int, folderMode);
        QFETCH(int, fileMode);
        QFETCH(int, folderAfter);
        QFETCH(int, fileAfter);
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString folder = QFileInfo(work.path()).canonicalFilePath() + QStringLiteral("/w");
        const QString table = folder + QStringLiteral("/Guest.DB");
        const QString journal = folder + QStringLiteral("/Guest.DB-journal");
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub")));
        QVERIFY(Write(table, "guests") && Write(journal, "journal"));
        // Left alone: a subfolder, and a file reached through a link.
        const QString outside = work.filePath(QStringLiteral("outside.txt"));
        QVERIFY(Write(outside, "not ours"));
        QVERIFY(SetMode(outside, 0644) && SetMode(folder + QStringLiteral("/sub"), 0755));
        QVERIFY(QFile::link(outside, folder + QStringLiteral("/link.txt")));
        QVERIFY(SetMode(table, mode_t(fileMode)) && SetMode(journal, mode_t(fileMode)));
        QVERIFY(SetMode(folder, mode_t(folderMode)));

        int lines = 0;
        const auto expectLine = [&](const QString& path, int before, int after) {
            if (before != after) {
                QTest::ignoreMessage(
                    QtInfoMsg, qPrintable(QStringLiteral("Made %1 private: its mode %2 is now %3")
                                              .arg(path)
                                              .arg(before, 4, 8, QLatin1Char('0'))
                                              .arg(after, 4, 8, QLatin1Char('0'))));
                ++lines;
            }
        };
        expectLine(folder, folderMode, folderAfter);
        expectLine(table, fileMode, fileAfter);
        expectLine(journal, fileMode, fileAfter);
        QCOMPARE(TightenDataDirectory(folder), lines);
        QCOMPARE(int(ModeOf(folder)), folderAfter);
        QCOMPARE(int(ModeOf(table)), fileAfter);
        QCOMPARE(int(ModeOf(journal)), fileAfter);
        QCOMPARE(int(ModeOf(folder + QStringLiteral("/sub"))), 0755);
        QCOMPARE(int(ModeOf(outside)), 0644);
        // A second start finds nothing more to do.
        QCOMPARE(TightenDataDirectory(folder), 0);
        QVERIFY(SetMode(folder, 0700));
    }

    // The planner's mask: whatever mode the code asks for, what it makes is
    // its owner's only.
    void newFilesArePrivate() {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        KeepNewFilesPrivate();
        QVERIFY(Write(work.filePath(QStringLiteral("Export.csv")), "a,b"));
        QVERIFY(QDir(work.path()).mkdir(QStringLiteral("backup")));
        QCOMPARE(ModeOf(work.filePath(QStringLiteral("Export.csv"))), mode_t(0600));
        QCOMPARE(ModeOf(work.filePath(QStringLiteral("backup"))), mode_t(0700));
    }
};

QTEST_GUILESS_MAIN(TestDataDirectory)
#include "tst_datadirectory.moc"
