// SPDX-License-Identifier: GPL-3.0-or-later
// The command line: what it is read as, and what the real program answers
// to it (on a terminal without a display, for --help, --version and a wrong
// command line), and a run on a folder given with --data-dir.
#include "app/CommandLine.h"
#include "support/DataDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Checks the command line at two levels: the parser and its texts are called directly, and the
// real program is started as a child process. RunProgram gives the child a controlled environment
// and returns its exit code and both output streams in a Ran. The program tests point the start
// directory and the data home into a temporary folder, then look at what is there to learn what
// the program made. Where a function ending in _data exists, QtTest runs the test of the same name
// once for each of its rows.
struct Ran {
    // Stays -1 when the program did not start, ran too long or crashed. A normal exit gives 0 to
    // 255 here, so no expected code can match it by accident.
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// The program with `arguments`, started in `workDir`, with no display and
// no Qt platform chosen unless the arguments choose one.
Ran RunProgram(const QStringList& arguments, const QString& workDir,
               const QProcessEnvironment& extra = {}) {
    // The system environment stays the base, and the three names are removed before the extra
    // values go in, so a test can still set QT_QPA_PLATFORM itself.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        env.remove(QString::fromLatin1(name));
    }
    // Settings of this run's own: no wedding used last.
    QTemporaryDir config;
    // The folder is deleted when config goes out of scope, so it has to outlive the child; each
    // return below comes after waiting for it.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    for (const QString& name : extra.keys()) {
        env.insert(name, extra.value(name));
    }
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(workDir);
    program.start(ProgramDir() + QStringLiteral("/orvelle-wedding-planner"), arguments);
    Ran ran;
    if (!program.waitForStarted(10000) || !program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
        return ran;
    }
    // After a crash the exit code means nothing, so code stays -1, but the output is still read:
    // runsOnTheGivenFolder prints err when it fails.
    if (program.exitStatus() == QProcess::NormalExit) {
        ran.code = program.exitCode();
    }
    ran.out = program.readAllStandardOutput();
    ran.err = program.readAllStandardError();
    return ran;
}

// Uses lstat, so a symbolic link gives its own mode and not its target's. The mask drops the file
// type: a private folder's 040700 becomes 0700. On failure the result has bits outside the mask,
// so it equals no real mode.
mode_t ModeOf(const QString& path) {
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777
                                                                    : mode_t(-1);
}

bool Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as a marker, so it differs from an empty one. Two unreadable
// files would compare equal, so check that one exists before comparing two.
QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

  private slots:
    // The action travels as an int, and readsTheArguments casts the parsed one the same way, so
    // the enum needs no meta-type or text form of its own.
    void readsTheArguments_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("dataDir");
        QTest::addColumn<QString>("error");
        using A = CommandLine::Action;
        // The list begins with the program's name, as QCoreApplication::arguments() gives it. The
        // rows for RunProgram leave it out, since QProcess adds it.
        const QString p = QStringLiteral("orvelle-wedding-planner");
        QTest::newRow("nothing") << QStringList{p} << int(A::Run) << QString() << QString();
        QTest::newRow("--help") << QStringList{p, "--help"} << int(A::Help) << QString()
                                << QString();
        QTest::newRow("-h") << QStringList{p, "-h"} << int(A::Help) << QString() << QString();
        QTest::newRow("--version")
            << QStringList{p, "--version"} << int(A::Version) << QString() << QString();
        QTest::newRow("-v") << QStringList{p, "-v"} << int(A::Version) << QString() << QString();
        QTest::newRow("--data-dir FOLDER") << QStringList{p, "--data-dir", "our wedding"}
                                           << int(A::Run) << QString("our wedding") << QString();
        QTest::newRow("--data-dir=FOLDER") << QStringList{p, "--data-dir=/w/smith"} << int(A::Run)
                                           << QString("/w/smith") << QString();
        // Qt's own options are the application object's to take.
        QTest::newRow("Qt options")
            << QStringList{p,   "-platform", "offscreen", "-style=Fusion", "-reverse", "--data-dir",
                           "w", "-display",  ":1"}
            << int(A::Run) << QString("w") << QString();
        QTest::newRow("unknown option") << QStringList{p, "--bogus"} << int(A::Wrong) << QString()
                                        << QString("Unknown option 'bogus'.");
        QTest::newRow("unknown short option")
            << QStringList{p, "-x"} << int(A::Wrong) << QString() << QString("Unknown option 'x'.");
        QTest::newRow("an argument") << QStringList{p, "Guest.DB"} << int(A::Wrong) << QString()
                                     << QString("Unexpected argument 'Guest.DB'.");
        QTest::newRow("--data-dir without a folder")
            << QStringList{p, "--data-dir"} << int(A::Wrong) << QString()
            << QString("Missing value after '--data-dir'.");
        // An empty string after the option counts as a value that was given, so it gets another
        // message than the option standing last with nothing after it.
        QTest::newRow("--data-dir with an empty folder")
            << QStringList{p, "--data-dir", ""} << int(A::Wrong) << QString()
            << QString("--data-dir needs a folder.");
        QTest::newRow("two folders")
            << QStringList{p, "--data-dir", "a", "--data-dir", "b"} << int(A::Wrong) << QString()
            << QString("--data-dir is given more than once.");
        // A folder stands before --help, yet the expected dataDir is empty: an answer that ends
        // the program carries no folder.
        QTest::newRow("help wins over a folder") << QStringList{p, "--data-dir", "a", "--help"}
                                                 << int(A::Help) << QString() << QString();
    }
    void readsTheArguments() {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(QString, dataDir);
        QFETCH(QString, error);
        // The list goes in directly, so nothing has taken Qt's own options out of it. The parser
        // must step over them together with their values: in the "Qt options" row "offscreen" is
        // no unexpected argument, and "w" still arrives as the folder.
        const CommandLine line = ParseCommandLine(arguments);
        QCOMPARE(int(line.action), action);
        QCOMPARE(line.dataDir, dataDir);
        QCOMPARE(line.error, error);
    }

    void theTexts() {
        const QString usage = UsageText();
        QVERIFY2(usage.startsWith(QStringLiteral("Usage: orvelle-wedding-planner [options]\n")),
                 qPrintable(usage));
        for (const char* option : {"-h, --help", "-v, --version", "--data-dir <folder>"}) {
            QVERIFY2(usage.contains(QLatin1String(option)), option);
        }
        // Qt's options are accepted but not the planner's to list one by one.
        QVERIFY(!usage.contains(QLatin1String("platformpluginpath")));
        // The newline is part of the match, so 1.0 must be the whole version: 1.0.1 would fail. A
        // new version number needs this line changed too.
        QVERIFY(VersionText().startsWith(QStringLiteral("orvelle-wedding-planner 1.0\n")));
        QVERIFY(VersionText().contains(QLatin1String("GPL-3.0-or-later")));
    }

    // No display is needed for any of these answers.
    void theProgramAnswers_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        const QString usage = UsageText();
        QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << QString();
        QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << QString();
        QTest::newRow("--version") << QStringList{"--version"} << 0 << VersionText() << QString();
        QTest::newRow("--version after a Qt option")
            << QStringList{"-platform", "offscreen", "--version"} << 0 << VersionText()
            << QString();
        // A wrong command line gives 2 and leaves standard output empty. Standard error gets the
        // program's name, the parser's message, an empty line and the usage.
        QTest::newRow("unknown option")
            << QStringList{"--bogus"} << 2 << QString()
            << "orvelle-wedding-planner: Unknown option 'bogus'.\n\n" + usage;
        QTest::newRow("an argument")
            << QStringList{"Guest.DB"} << 2 << QString()
            << "orvelle-wedding-planner: Unexpected argument 'Guest.DB'.\n\n" + usage;
    }
    void theProgramAnswers() {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment env;
        // The data home is also the start directory, so one listing at the end catches a default
        // data directory as well as anything made beside it.
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
        const Ran ran = RunProgram(arguments, home.path(), env);
        QCOMPARE(ran.code, code);
        QCOMPARE(QString::fromLocal8Bit(ran.out), out);
        // The whole stream is compared, so one extra warning from Qt on standard error fails the
        // row.
        QCOMPARE(QString::fromLocal8Bit(ran.err), err);
        // Nothing was made: the program ended before its data directory.
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // A run on a folder given with --data-dir: the folder is made (or taken
    // as it is), seeded with the delivered tables it lacks, holds the
    // wedding, and it and every file in it are the owner's only. The
    // default data directory is not touched.
    void runsOnTheGivenFolder_data() {
        QTest::addColumn<QString>("folder"); // relative to the start directory
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("couplesChecks");
        QTest::addColumn<bool>("qtOption"); // -platform on the command line
        QTest::newRow("a new folder") << "weddings/smith" << false << false << false;
        QTest::newRow("an empty folder") << "empty" << true << false << true;
        QTest::newRow("a folder with the couple's tables") << "ours" << true << true << false;
    }
    void runsOnTheGivenFolder() {
        QFETCH(QString, folder);
        QFETCH(bool, exists);
        QFETCH(bool, couplesChecks);
        QFETCH(bool, qtOption);
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString home = work.filePath(QStringLiteral("home"));
        // The test looks under an absolute path while the program gets the relative folder; both
        // mean the same place only because the program starts in work.
        const QString data = work.filePath(folder);
        QVERIFY(QDir().mkpath(home));
        if (exists) {
            QVERIFY(QDir().mkpath(data));
            // Set outright, because the mode mkpath gives depends on the mask of whoever runs the
            // test, and the log line expected below names 0755.
            QVERIFY(::chmod(QFile::encodeName(data).constData(), 0755) == 0);
        }
        if (couplesChecks) {
            QVERIFY(Write(data + QStringLiteral("/Checks.DB"), "our own checks"));
            QVERIFY(::chmod(QFile::encodeName(data + QStringLiteral("/Checks.DB")).constData(),
                            0644) == 0);
        }
        QProcessEnvironment env;
        env.insert(QStringLiteral("XDG_DATA_HOME"), home);
        env.insert(QStringLiteral("ORVELLE_INSTANCE_KEY"), QUuid::createUuid().toString());
        env.insert(QStringLiteral("ORVELLE_TEST_CLOSE_AFTER"), QStringLiteral("1"));
        QStringList arguments{QStringLiteral("--data-dir"), folder};
        // The platform comes from one place only. RunProgram removed the variable, so in the row
        // with -platform the program has nothing but its arguments to go by.
        if (qtOption) {
            arguments << QStringLiteral("-platform") << QStringLiteral("offscreen");
        } else {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        }
        const Ran ran = RunProgram(arguments, work.path(), env);
        QVERIFY2(ran.code == 0, ran.err.constData());

        const QStringList files = QDir(data).entryList(QDir::Files | QDir::Hidden);
        for (const char* table : {"Checks.DB", "Budget.DB", "WeddInit.DB"}) {
            QVERIFY2(files.contains(QLatin1String(table)), qPrintable(files.join(' ')));
        }
        if (couplesChecks) {
            QCOMPARE(Read(data + QStringLiteral("/Checks.DB")), QByteArray("our own checks"));
        } else {
            QCOMPARE(Read(data + QStringLiteral("/Checks.DB")),
                     Read(ProgramDir() + QStringLiteral("/Checks.DB")));
        }
        QCOMPARE(ModeOf(data), mode_t(0700));
        if (!exists) {
            // The folders made on the way are private too.
            QCOMPARE(ModeOf(QFileInfo(data).absolutePath()), mode_t(0700));
        }
        for (const QString& name : files) {
            QVERIFY2(ModeOf(QDir(data).filePath(name)) == 0600, qPrintable(name));
        }
        // What was opened up before is tightened, and said so.
        const QString shown = QFileInfo(data).canonicalFilePath();
        // Checked both ways: the line must be there when the folder was opened up to 0755, and
        // must be missing when the program made the folder itself.
        QCOMPARE(ran.err.contains(
                     QFile::encodeName("Made " + shown + " private: its mode 0755 is now 0700")),
                 exists);
        QCOMPARE(ran.err.contains(QFile::encodeName(
                     "Made " + shown + "/Checks.DB private: its mode 0644 is now 0600")),
                 couplesChecks);
        QCOMPARE(QDir(home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // A folder that cannot be one: the program says so and ends with 2,
    // working nowhere else instead.
    void refusesAFolderItCannotUse() {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        QVERIFY(Write(work.filePath(QStringLiteral("notes")), "not a folder"));
        QProcessEnvironment env;
        // This folder is named but not made, so the listing at the end would show it if the
        // program fell back to the default.
        env.insert(QStringLiteral("XDG_DATA_HOME"), work.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ORVELLE_INSTANCE_KEY"), QUuid::createUuid().toString());
        const Ran ran =
            RunProgram({QStringLiteral("--data-dir"), QStringLiteral("notes")}, work.path(), env);
        QCOMPARE(ran.code, 2);
        QVERIFY2(ran.err.contains(QFile::encodeName(
                     "orvelle-wedding-planner: cannot use the data "
                     "folder " +
                     QFileInfo(work.filePath(QStringLiteral("notes"))).canonicalFilePath() +
                     ": it is not a folder\n")),
                 ran.err.constData());
        QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("notes")});
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
