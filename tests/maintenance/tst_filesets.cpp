// SPDX-License-Identifier: GPL-3.0-or-later
// Backup and restore of the table files as one set: the copier, a whole
// data set there and back record by record, what a restore takes away and
// keeps, and failures part-way (a copy failing, a full disk, a directory or
// file that cannot be written) leaving the old set whole.
#include "maintenance/FileSets.h"

#include "maintenance/DataSet.h"
#include "store/Catalogue.h"
#include "store/Errors.h"
#include "store/TestHooks.h"
#include "support/BoxLog.h"
#include "support/DataDir.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <sys/mount.h>

using namespace fileset;

namespace {

QString FileIn(const QString& dir, const QString& name) {
    return QDir(dir).filePath(name);
}

// True only when the file opens and the full byte count is accepted, so a short write counts as a
// failure. Truncate drops old content, so a second call with fewer bytes leaves no tail of the
// first.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// An observer that counts what it was told and answers the "Error
// writing..." question with `goOn`.
struct Counting {
    // Filled in the order the copier reports, with full destination paths rather than bare names.
    QStringList shown;
    QStringList writeFailures;
    int copyFailures = 0;
    bool goOn = true;
    // The lambdas hold `this`, so the Counting must stay alive and in place for as long as the
    // returned Observer is in use. The tests keep it as a local that outlives the backup or
    // restore call.
    Observer observer() {
        Observer o;
        o.copying = [this](const QString& path) { shown << path; };
        // The answer steers the copier: true skips this file and goes on to the next, false ends
        // the copying.
        o.writeFailed = [this](const QString& name) {
            writeFailures << name;
            return goOn;
        };
        o.copyFailed = [this] { ++copyFailures; };
        return o;
    }
};

// Nothing of an install left in a directory: no staged copy, no set-aside
// file, no list, no journal.
QStringList Leftovers(const QString& dir) {
    QStringList left;
    // Hidden and System widen the listing to dot files and to entries such as broken links, which
    // a plain file listing would pass over.
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!DataFileNames().contains(name)) {
            left << name;
        }
    }
    return left;
}

} // namespace

// Qt Test runs each `_data` slot first to build the rows, then its namesake once per row, with
// init and cleanup around every row. The slots must stay private slots, or the test runner does
// not find them.
class TestFileSets : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void copierCountsOnlyWholeCopies_data();
    void copierCountsOnlyWholeCopies();
    void backupAndRestoreRecordByRecord();
    void backupHoldsExactlyTheDataSet();
    void restoreOfAPartialBackup_data();
    void restoreOfAPartialBackup();
    void failurePartWayLeavesTheOldSet_data();
    void failurePartWayLeavesTheOldSet();
    void readOnlyBackupDirectory_data();
    void readOnlyBackupDirectory();
    void fullDiskLeavesThePreviousBackup();
    void noBackupFound_data();
    void noBackupFound();
};

// The flag is global to the process, so it is cleared before each row; otherwise one row's engine
// error would still be set in the next.
void TestFileSets::init() {
    EngineErrorFlag = false;
}

// A failing check returns from the test function early, but cleanup still runs. Resetting the
// hooks here rather than at the end of a test keeps an unused copy fault from reaching the next
// row.
void TestFileSets::cleanup() {
    ResetTestHooks();
    EngineErrorFlag = false;
}

void TestFileSets::copierCountsOnlyWholeCopies_data() {
    // The number of bytes that still reach the destination before the injected error strikes.
    QTest::addColumn<qint64>("failAfter"); // -1: no failure
    QTest::addColumn<int>("error");
    QTest::newRow("whole") << qint64(-1) << 0;
    QTest::newRow("first write fails") << qint64(0) << ENOSPC;
    // Of the 200000 source bytes, 70000 arrive; the copy must then report -ENOSPC and leave a
    // destination of 70000 bytes.
    QTest::newRow("short write, then a full disk") << qint64(70000) << ENOSPC;
    QTest::newRow("write error part-way") << qint64(5000) << EIO;
}

void TestFileSets::copierCountsOnlyWholeCopies() {
    QFETCH(qint64, failAfter);
    QFETCH(int, error);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray bytes(200000, '\0');
    // The i / 251 term shifts the pattern so that it does not simply repeat every 256 bytes. Byte
    // 0 is 0, while byte 256 is 1792 + 1 = 1793, which is 1 modulo 256. A block that is repeated,
    // lost or put in the wrong place therefore shows up in the comparison.
    for (int i = 0; i < bytes.size(); ++i) {
        bytes[i] = char(i * 7 + i / 251);
    }
    QVERIFY(WriteFile(dir.filePath("source"), bytes));
    if (failAfter >= 0) {
        // The first argument picks which copy fails, counted from 1; this test makes a single copy
        // before the check, so it is the first.
        FailCopyForTests(1, failAfter, error);
    }
    // One return value carries both outcomes: the byte count when the copy is whole, or the
    // negated errno when it is not.
    const qint64 result = CopyFile(dir.filePath("source"), dir.filePath("copy"));
    if (failAfter < 0) {
        QCOMPARE(result, qint64(bytes.size()));
        QFile copy(dir.filePath("copy"));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), bytes);
    } else {
        QCOMPARE(result, qint64(-error));
        // CopyFile leaves the cut-off file where it is, so whoever calls it must not take the
        // existence of a destination as proof of a copy.
        QCOMPARE(QFileInfo(dir.filePath("copy")).size(), failAfter);
    }
    // A source or a destination that cannot be opened is no copy either.
    QCOMPARE(CopyFile(dir.filePath("missing"), dir.filePath("copy2")), qint64(-ENOENT));
    // The source exists here, so this ENOENT can only come from the destination, whose parent
    // directory is missing.
    QCOMPARE(CopyFile(dir.filePath("source"), dir.filePath("no/such/dir")), qint64(-ENOENT));
}

void TestFileSets::backupAndRestoreRecordByRecord() {
    DataDir data;
    QVERIFY(data.ok());
    QTemporaryDir backup;
    QVERIFY(backup.isValid());
    QVERIFY(MakeDataSet(1));
    const QStringList before = DumpDataSet();
    // The wedding table gives a count line and one record, and each of the 11 others a count line
    // and five records: 2 + 66 = 68 lines. A missing table would give one line only, so the sum
    // also shows that every table was made.
    QCOMPARE(before.size(), 1 + 1 + 11 * (1 + 5));

    Counting counting;
    SetReport report = BackupFiles(backup.path(), counting.observer());
    QCOMPARE(int(report.result), int(SetResult::Done));
    QCOMPARE(report.copied, PresentNames(data.path()));
    QCOMPARE(report.copied.size(), 12);
    QCOMPARE(counting.shown.size(), 12);
    // After the sixteen's files: the seating wishes, the vendor payments, the
    // replies and the menu.
    QCOMPARE(report.copied.mid(8),
             (QStringList{"Wishes.DB", "Payments.DB", "Replies.DB", "Meals.DB"}));
    // The observer is told the path being written to, in the backup directory, not the path being
    // read.
    QCOMPARE(counting.shown.first(), FileIn(backup.path(), "Budget.DB"));
    QCOMPARE(counting.shown.last(), FileIn(backup.path(), "Meals.DB"));
    QStringList names = PresentNames(data.path());
    // PresentNames keeps the set's own order, with Meals.DB last, while the keys of a QMap come
    // sorted. Without the sort the two lists would differ even for equal sets.
    names.sort();
    QCOMPARE(DirectoryFiles(backup.path()).keys(), names);
    QVERIFY(Leftovers(backup.path()).isEmpty());

    // Another data set, with journals of its own beside two files.
    for (const schema::Table* table : AllTables()) {
        // FillTable reuses a table that exists, so without this the records of set 2 would go in
        // among those of set 1, with clashing keys.
        QCOMPARE(engine::DeleteTable(table->name()), engine::Ok);
    }
    QVERIFY(MakeDataSet(2, 9));
    // Neither name is one of the data files, so Leftovers reports both unless the restore clears
    // them away. A journal left here would belong to the replaced file, not to the restored one.
    QVERIFY(WriteFile(data.file("Guest.DB-held"), "held journal of today's set"));
    QVERIFY(WriteFile(data.file("Names.DB-journal"), QByteArray(600, '\0')));
    QVERIFY(DumpDataSet() != before);

    report = RestoreFiles(backup.path(), counting.observer());
    QCOMPARE(int(report.result), int(SetResult::Done));
    // Compared twice: through the engine, record by record, and further down byte by byte against
    // the backup directory.
    QCOMPARE(DumpDataSet(), before);
    QVERIFY2(Leftovers(data.path()).isEmpty(), qPrintable(Leftovers(data.path()).join(' ')));
    QCOMPARE(DirectoryFiles(data.path()), DirectoryFiles(backup.path()));
    // The same Counting served the backup and the restore, so these two checks cover both
    // directions.
    QCOMPARE(counting.writeFailures, QStringList());
    QCOMPARE(counting.copyFailures, 0);
}

void TestFileSets::backupHoldsExactlyTheDataSet() {
    DataDir data;
    QVERIFY(data.ok());
    QTemporaryDir backup;
    QVERIFY(MakeDataSet(1));
    QCOMPARE(int(BackupFiles(backup.path(), {}).result), int(SetResult::Done));
    QVERIFY(QFileInfo::exists(FileIn(backup.path(), "Seating.DB")));

    // The seating is gone from the data set: a new backup does not keep the
    // old one's seating, which a restore would bring back beside today's
    // guests.
    QCOMPARE(engine::DeleteTable(QStringLiteral("Tables")), engine::Ok);
    QCOMPARE(engine::DeleteTable(QStringLiteral("Seating")), engine::Ok);
    QCOMPARE(int(BackupFiles(backup.path(), {}).result), int(SetResult::Done));
    // Names and bytes are both compared, so a file left over from the first backup fails this as
    // surely as a wrong copy does.
    QCOMPARE(DirectoryFiles(backup.path()), DirectoryFiles(data.path()));
    QVERIFY(!QFileInfo::exists(FileIn(backup.path(), "Seating.DB")));
}

void TestFileSets::restoreOfAPartialBackup_data() {
    QTest::addColumn<QStringList>("lacking");
    QTest::addColumn<QStringList>("staying"); // today's files that a restore keeps
    QTest::newRow("without Tables and Seating")
        << QStringList{"Tables.DB", "Seating.DB"} << QStringList{};
    // These two tables are the exception: when the backup lacks them, today's files stay. Today's
    // files for the other tables a backup lacks are taken away.
    QTest::newRow("without Checks and Budget")
        << QStringList{"Checks.DB", "Budget.DB"} << QStringList{"Checks.DB", "Budget.DB"};
    QTest::newRow("without the seating wishes") << QStringList{"Wishes.DB"} << QStringList{};
    QTest::newRow("without the vendor payments") << QStringList{"Payments.DB"} << QStringList{};
    QTest::newRow("without the replies and the menu")
        << QStringList{"Replies.DB", "Meals.DB"} << QStringList{};
    // Only WeddInit.DB is left in the backup, so the restored directory ends up with three files:
    // that one from the backup, and today's Checks.DB and Budget.DB.
    QTest::newRow("only the wedding record")
        << QStringList{"Budget.DB",  "Checks.DB",   "Guest.DB",   "Names.DB",
                       "Tables.DB",  "Vendor.DB",   "Seating.DB", "Wishes.DB",
                       "Payments.DB", "Replies.DB", "Meals.DB"}
        << QStringList{"Checks.DB", "Budget.DB"};
}

void TestFileSets::restoreOfAPartialBackup() {
    QFETCH(QStringList, lacking);
    QFETCH(QStringList, staying);
    DataDir data;
    QVERIFY(data.ok());
    QTemporaryDir backup;
    QVERIFY(MakeDataSet(1));
    QCOMPARE(int(BackupFiles(backup.path(), {}).result), int(SetResult::Done));
    // The files are removed from a finished backup, so those that remain are real tables and the
    // restore meets gaps, not damage.
    for (const QString& name : lacking) {
        QVERIFY(QFile::remove(FileIn(backup.path(), name)));
    }
    for (const schema::Table* table : AllTables()) {
        QCOMPARE(engine::DeleteTable(table->name()), engine::Ok);
    }
    QVERIFY(MakeDataSet(2));
    // Taken before the restore, since the files that should stay are checked against these bytes
    // afterwards.
    const QMap<QString, QByteArray> today = DirectoryFiles(data.path());

    QCOMPARE(int(RestoreFiles(backup.path(), {}).result), int(SetResult::Done));
    // What is expected is the backup's own files plus today's version of each staying one;
    // anything else still in the data directory makes the maps differ.
    QMap<QString, QByteArray> expected = DirectoryFiles(backup.path());
    for (const QString& name : staying) {
        expected[name] = today[name];
    }
    QCOMPARE(DirectoryFiles(data.path()), expected);
    // The data set opens table by table.
    for (const QString& line : DumpDataSet()) {
        // Lines saying "missing" are fine for a partial backup. Only the "cannot be opened",
        // "walked" and "read" lines of DumpDataSet mean that a table is broken.
        QVERIFY2(!line.contains(QLatin1String("cannot")), qPrintable(line));
    }
}

void TestFileSets::failurePartWayLeavesTheOldSet_data() {
    QTest::addColumn<bool>("restore");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("result");
    for (const bool restore : {false, true}) {
        const char* direction = restore ? "restore: " : "backup: ";
        QTest::addRow("%sthird copy fails", direction)
            << restore << "third copy" << int(SetResult::NotCopied);
        QTest::addRow("%sthird copy cut short by a full disk", direction)
            << restore << "third copy short" << int(SetResult::NotCopied);
        // A copy fault ends in NotCopied, but a locked old file shows itself only when it is to be
        // replaced, hence the different result.
        QTest::addRow("%sa file cannot be replaced", direction)
            << restore << "immutable Vendor.DB" << int(SetResult::InstallFailed);
    }
    // Only a restore takes a file away here (the backup lacks the seating).
    QTest::newRow("restore: a file cannot be taken away")
        << true << "immutable Seating.DB" << int(SetResult::InstallFailed);
}

void TestFileSets::failurePartWayLeavesTheOldSet() {
    QFETCH(bool, restore);
    QFETCH(QString, fault);
    QFETCH(int, result);
    DataDir data;
    QVERIFY(data.ok());
    QTemporaryDir backup;
    // The backup holds set 1 without its seating, the data directory set 2
    // with it: the restore would take Seating.DB away, a backup would bring
    // it in.
    QVERIFY(MakeDataSet(1));
    QCOMPARE(engine::DeleteTable(QStringLiteral("Tables")), engine::Ok);
    QCOMPARE(engine::DeleteTable(QStringLiteral("Seating")), engine::Ok);
    QCOMPARE(int(BackupFiles(backup.path(), {}).result), int(SetResult::Done));
    // The results are not checked because Tables and Seating were already deleted above.
    for (const schema::Table* table : AllTables()) {
        engine::DeleteTable(table->name());
    }
    QVERIFY(MakeDataSet(2, 7));
    const QString target = restore ? data.path() : backup.path();
    // The bytes of the directory written to and the records of the data directory are both kept.
    // In a backup these are different places, and the failure must change neither.
    const QMap<QString, QByteArray> before = DirectoryFiles(target);
    const QStringList dump = DumpDataSet();

    if (fault == QLatin1String("third copy")) {
        // No byte of the third copy is written here, while the short variant lets 4096 through
        // first; by then two copies have succeeded and have to be undone.
        FailCopyForTests(3, 0, EIO);
    } else if (fault == QLatin1String("third copy short")) {
        FailCopyForTests(3, 4096, ENOSPC);
    }
    // Held by pointer so that the lock can be lifted before the checks. Being declared after the
    // directories, it is also destroyed before them on an early return, so they can still be
    // removed.
    std::unique_ptr<Immutable> locked;
    if (fault.startsWith(QLatin1String("immutable"))) {
        // Takes everything after the first space: "immutable Vendor.DB" gives "Vendor.DB".
        const QString name = fault.section(' ', 1);
        QVERIFY(QFileInfo::exists(FileIn(target, name)));
        locked = std::make_unique<Immutable>(FileIn(target, name));
        QVERIFY(locked->ok());
    }
    Counting counting;
    const SetReport report = restore ? RestoreFiles(backup.path(), counting.observer())
                                     : BackupFiles(backup.path(), counting.observer());
    locked.reset();
    QCOMPARE(int(report.result), result);
    QVERIFY(!report.notCopied.isEmpty());
    // The copyFailed callback belongs to the copying step: it fires once for an injected copy
    // fault and not at all when replacing or removing a file fails.
    QCOMPARE(counting.copyFailures, fault.startsWith(QLatin1String("third")) ? 1 : 0);
    // The names come from the directory being read, which is the backup for a restore; index 2 is
    // the third file, the one the fault hit.
    if (fault.startsWith(QLatin1String("third"))) {
        // The third file and every one after it are named.
        QCOMPARE(report.notCopied.first(),
                 (restore ? PresentNames(backup.path()) : PresentNames(data.path())).at(2));
    }
    QCOMPARE(DirectoryFiles(target), before);
    QCOMPARE(DumpDataSet(), dump);
}

void TestFileSets::readOnlyBackupDirectory_data() {
    QTest::addColumn<bool>("goOn");
    QTest::newRow("each file skipped (OK)") << true;
    QTest::newRow("copying ended (Cancel)") << false;
}

void TestFileSets::readOnlyBackupDirectory() {
    QFETCH(bool, goOn);
    DataDir data;
    QVERIFY(data.ok());
    QTemporaryDir backup;
    QVERIFY(MakeDataSet(1));
    QCOMPARE(int(BackupFiles(backup.path(), {}).result), int(SetResult::Done));
    QCOMPARE(engine::DeleteTable(QStringLiteral("Guest")), engine::Ok);
    QVERIFY(FillTable(guest::Schema, 3, 8)); // today's guests differ from the backup's
    // FillTable does not release the engine's files as MakeDataSet does, so it is done by hand
    // before the files are copied.
    QCOMPARE(engine::ReleaseTableFiles(), engine::Ok);
    const QMap<QString, QByteArray> previous = DirectoryFiles(backup.path());

    // Run as root, permissions do not bite: the directory is made immutable.
    Immutable locked(backup.path());
    // The lock is declared after the backup directory and so is lifted before QTemporaryDir tries
    // to delete it.
    QVERIFY(locked.ok());
    Counting counting;
    counting.goOn = goOn;
    const SetReport report = BackupFiles(backup.path(), counting.observer());
    QCOMPARE(int(report.result), int(SetResult::NotCopied));
    // Cancelling does not shorten this list: files never asked about are reported as not copied
    // too.
    QCOMPARE(report.notCopied, PresentNames(data.path()));
    // With OK the question comes once for each file; with Cancel it comes once in all, for
    // Budget.DB, the first in order.
    QCOMPARE(counting.writeFailures,
             goOn ? PresentNames(data.path()) : QStringList{QStringLiteral("Budget.DB")});
    QVERIFY(counting.shown.isEmpty());
    QCOMPARE(DirectoryFiles(backup.path()), previous);
}

void TestFileSets::fullDiskLeavesThePreviousBackup() {
    DataDir data;
    QVERIFY(data.ok());
    QTemporaryDir mountPoint;
    QVERIFY(mountPoint.isValid());
    const QByteArray where = QFile::encodeName(mountPoint.path());
    // Mounting needs privileges, so a refusal skips the test instead of failing it. The 400k must
    // hold one whole small backup, but not the enlarged set next to it.
    if (::mount("tmpfs", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=400k") != 0) {
        QSKIP("no tmpfs can be mounted here; the injected write faults cover the full disk");
    }
    // Unmounts on every way out, failed checks included, and before mountPoint is removed since it
    // is declared later. MNT_DETACH lets the unmount succeed even if something there is still in
    // use.
    struct Unmount {
        QByteArray where;
        ~Unmount() { ::umount2(where.constData(), MNT_DETACH); }
    } unmount{where};

    QVERIFY(MakeDataSet(1));
    QCOMPARE(int(BackupFiles(mountPoint.path(), {}).result), int(SetResult::Done));
    const QMap<QString, QByteArray> previous = DirectoryFiles(mountPoint.path());
    // Enough guests that the new copies no longer fit beside the old ones.
    QCOMPARE(engine::DeleteTable(QStringLiteral("Guest")), engine::Ok);
    QVERIFY(FillTable(guest::Schema, 2, 3000));
    QCOMPARE(engine::ReleaseTableFiles(), engine::Ok);
    Counting counting;
    const SetReport report = BackupFiles(mountPoint.path(), counting.observer());
    QCOMPARE(int(report.result), int(SetResult::NotCopied));
    QCOMPARE(counting.copyFailures, 1);
    // The check asks only that Guest.DB is among the names, so it does not depend on which file
    // was being written when the space ran out.
    QVERIFY(report.notCopied.contains(QStringLiteral("Guest.DB")));
    QCOMPARE(DirectoryFiles(mountPoint.path()), previous);
}

void TestFileSets::noBackupFound_data() {
    QTest::addColumn<QStringList>("files"); // name=content, or name=backup for a real copy
    QTest::addColumn<int>("result");
    QTest::newRow("empty directory") << QStringList{} << int(SetResult::NoBackup);
    QTest::newRow("other files only")
        << QStringList{"notes.txt=hello", "Guest.PX=old index", "Guest.MB=old memos"}
        << int(SetResult::NoBackup);
    // With no genuine table in the directory the answer is NoBackup. The rows below put bad files
    // beside real ones, and that turns the answer into Damaged.
    QTest::newRow("a table name that is no table")
        << QStringList{"Guest.DB=not a table at all"} << int(SetResult::NoBackup);
    QTest::newRow("a backup with one damaged file")
        << QStringList{"WeddInit.DB=backup", "Guest.DB=backup", "Names.DB=garbage"}
        << int(SetResult::Damaged);
    QTest::newRow("a directory under a table's name")
        << QStringList{"WeddInit.DB=backup", "Guest.DB=directory", "Names.DB=backup"}
        << int(SetResult::Damaged);
    QTest::newRow("a dangling link under a table's name")
        << QStringList{"WeddInit.DB=backup", "Names.DB=dangling", "Guest.DB=backup"}
        << int(SetResult::Damaged);
    // Names.DB is a sound table file here, but with the contents of Seating.DB, so checking that a
    // file opens as a table is not enough to pass this row.
    QTest::newRow("another table under a table's name")
        << QStringList{"WeddInit.DB=backup", "Guest.DB=backup", "Names.DB=Seating.DB"}
        << int(SetResult::Damaged);
    // Each file is intact, but Names.DB refers to Guest.DB, which is absent; the payments row does
    // the same with Vendor.DB.
    QTest::newRow("members without their families")
        << QStringList{"WeddInit.DB=backup", "Names.DB=backup"} << int(SetResult::Incomplete);
    QTest::newRow("payments without their vendors")
        << QStringList{"WeddInit.DB=backup", "Payments.DB=backup"} << int(SetResult::Incomplete);
    QTest::newRow("a backup with damaged replies")
        << QStringList{"WeddInit.DB=backup", "Guest.DB=backup", "Names.DB=backup",
                       "Meals.DB=backup", "Replies.DB=garbage"}
        << int(SetResult::Damaged);
}

void TestFileSets::noBackupFound() {
    QFETCH(QStringList, files);
    QFETCH(int, result);
    DataDir data;
    QVERIFY(data.ok());
    QTemporaryDir backup;
    QVERIFY(MakeDataSet(1));
    for (const QString& file : files) {
        const QString name = file.section('=', 0, 0);
        // Takes everything after the first equals sign. The words backup, directory and dangling
        // and a name ending in .DB select a kind of entry; other text is written to the file as it
        // stands.
        const QString content = file.section('=', 1);
        if (content == QLatin1String("backup")) {
            QVERIFY(QFile::copy(data.file(name), FileIn(backup.path(), name)));
        } else if (content == QLatin1String("directory")) {
            QVERIFY(QDir(backup.path()).mkdir(name));
        } else if (content == QLatin1String("dangling")) {
            // The link points into a "gone" directory that is never made, so the name is listed
            // but cannot be opened.
            QVERIFY(QFile::link(FileIn(backup.path(), "gone/" + name), FileIn(backup.path(), name)));
        } else if (content.endsWith(QLatin1String(".DB"))) {
            QVERIFY(QFile::copy(data.file(content), FileIn(backup.path(), name)));
        } else {
            QVERIFY(WriteFile(FileIn(backup.path(), name), content.toUtf8()));
        }
    }
    const QMap<QString, QByteArray> before = DirectoryFiles(data.path());
    // A dangling link is recorded as "unreadable" in both snapshots, so it still compares equal; a
    // directory is not listed at all.
    const QMap<QString, QByteArray> backupBefore = DirectoryFiles(backup.path());
    Counting counting;
    const SetReport report = RestoreFiles(backup.path(), counting.observer());
    QCOMPARE(int(report.result), result);
    if (result == int(SetResult::Damaged)) {
        // Each Damaged row has exactly one entry that is not a plain backup copy, so the first
        // match is the file the report must name.
        const auto damaged = std::find_if(files.cbegin(), files.cend(), [](const QString& f) {
            return !f.endsWith(QLatin1String("=backup"));
        });
        QCOMPARE(report.failedName, damaged->section('=', 0, 0));
    } else if (result == int(SetResult::Incomplete)) {
        // The last file named is the one without what it refers to.
        const QString dependent = files.last().section('=', 0, 0);
        QCOMPARE(report.failedName, dependent);
        QCOMPARE(report.requiredName, dependent == QLatin1String("Names.DB")
                                          ? QStringLiteral("Guest.DB")
                                          : QStringLiteral("Vendor.DB"));
    }
    // Holds for every row: the set is judged before any copying starts, so a refused restore
    // announces no file and changes neither directory.
    QVERIFY(counting.shown.isEmpty());
    QCOMPARE(DirectoryFiles(data.path()), before);
    QCOMPARE(DirectoryFiles(backup.path()), backupBefore);
}

// The guiless main sets up a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestFileSets)
#include "tst_filesets.moc"
