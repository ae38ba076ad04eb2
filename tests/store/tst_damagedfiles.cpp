// SPDX-License-Identifier: GPL-3.0-or-later
// Table files that are not what they claim to be, opened the way the
// program opens each table: another table's file, a changed layout, values
// no field of the table can hold, a directory or a dangling link under the
// name, journals another program left, and a pending-commit list that names
// files outside the data directory. Nothing may be lost or written, and the
// user is told. Also: tables made whole with their indexes, a table found
// without its index healed, and a program that ends with tables open.
#include "maintenance/DataSet.h"
#include "store/Catalogue.h"
#include "store/Errors.h"
#include "store/Records.h"
#include "store/Schema.h"
#include "support/BoxLog.h"
#include "support/DataDir.h"
#include "support/TemporaryDirOnUse.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const schema::Table* SchemaNamed(const QString& name) {
    for (const schema::Table* table : schema::AllTables()) {
        if (table->name() == name) {
            return table;
        }
    }
    return nullptr;
}

QStringList Shown(const BoxLog& log) {
    QStringList shown;
    for (const ShownBox& box : log.boxes) {
        shown << box.caption + QStringLiteral(": ") + box.text;
    }
    return shown;
}

// Every entry of the directory: a file by its bytes' digest, anything else
// by its kind and where a link points.
QMap<QString, QByteArray> Entries(const QString& dir) {
    QMap<QString, QByteArray> entries;
    const QDir d(dir);
    for (const QString& name :
         d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString path = d.filePath(name);
        const QFileInfo info(path);
        if (info.isSymLink()) {
            entries[name] = "link to " + QFile::encodeName(info.symLinkTarget());
        } else if (info.isDir()) {
            entries[name] = "directory";
        } else {
            QFile file(path);
            entries[name] =
                file.open(QIODevice::ReadOnly)
                    ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()
                    : QByteArray("unreadable");
        }
    }
    return entries;
}

bool Sql(const QString& path, const QByteArray& sql) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Opens a table the way the program does: the wedding record and the
// checklists through their own calls, the budget as the worksheet does,
// every other table as its dialog does (made when missing).
bool OpenAsTheProgramDoes(const schema::Table& table) {
    if (&table == &wedd::Schema) {
        OpenWeddingRecord();
        const bool open = WeddingRecord.isOpen();
        CloseLongLivedTables();
        return open;
    }
    if (&table == &checks::Schema) {
        OpenChecks(nullptr);
        const bool open = ChecksRecord.isOpen();
        CloseLongLivedTables();
        return open;
    }
    TableRecord record;
    if (&table == &budget::Schema) {
        return record.open(table);
    }
    return record.openOrCreate(table);
}

QString CorruptedBox(const QString& table) {
    return QStringLiteral("Error...: ") + table +
           QStringLiteral(" database is corrupted.\n\rPlease re-install the software.");
}

// The names of the families in Guest, read through handles of their own.
QStringList FamilyNames() {
    QStringList names;
    engine::TableHandle t = 0;
    engine::RecordHandle r = 0;
    if (engine::OpenTable(QStringLiteral("Guest"), t) != engine::Ok ||
        engine::OpenRecord(t, r) != engine::Ok) {
        return {QStringLiteral("<cannot be opened>")};
    }
    for (engine::Result step = engine::GotoFirst(t); step == engine::Ok;
         step = engine::GotoNext(t)) {
        QString name;
        engine::ReadRecord(r);
        engine::GetText(r, guest::FamilyName, 21, name);
        names << name;
    }
    engine::CloseTable(t);
    return names;
}

// Another program writes to a table file through SQLite: a large change
// made in place (no page is added or freed, so the first page stays as it
// is) whose pages reach the file before it commits (the cache spills),
// killed before the commit. What stays is a hot journal without the file's
// first page, as such a writer leaves it.
void OtherWriterKilledMidChange(const QString& file) {
    const pid_t child = fork();
    if (child == 0) {
        sqlite3* db = nullptr;
        if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK ||
            sqlite3_exec(db,
                         "CREATE TABLE scratch (b); WITH RECURSIVE n(i) AS (SELECT 1 UNION "
                         "ALL SELECT i + 1 FROM n WHERE i < 300) INSERT INTO scratch SELECT "
                         "randomblob(1000) FROM n; PRAGMA cache_size = 10; BEGIN; "
                         "UPDATE records SET f2 = 'Gone'; UPDATE scratch SET b = randomblob(1000);",
                         nullptr, nullptr, nullptr) != SQLITE_OK) {
            _exit(2);
        }
        raise(SIGKILL);
        _exit(0);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
    QFile journal(file + QStringLiteral("-journal"));
    QVERIFY(journal.open(QIODevice::ReadOnly));
    QCOMPARE(journal.read(1), QByteArray("\xd9", 1)); // hot: SQLite would play it
}

} // namespace

class TestDamagedFiles : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanup();

    void fileThatIsNotItsTable_data();
    void fileThatIsNotItsTable();
    void journalsLeftByAnotherProgram_data();
    void journalsLeftByAnotherProgram();
    void pendingListNamingOtherFiles_data();
    void pendingListNamingOtherFiles();
    void linkToAnotherTableIsNeverWritten();
    void tableWithoutItsIndexIsHealed();
    void killedCreationLeavesNoTableWithoutIndexes();
    void endingWithTablesOpen();

  private:
    // A data set with a few records in every table, copied into each test's
    // data directory.
    TemporaryDirOnUse m_dataSet;
    void copyDataSet(const DataDir& dir);
};

void TestDamagedFiles::initTestCase() {
    QVERIFY(m_dataSet.isValid());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dataSet.path()));
    QCOMPARE(engine::InitSession(QStringLiteral("NUPTOVA"), 2), engine::Ok);
    QVERIFY(MakeDataSet(1, 3));
    QCOMPARE(engine::EndSession(), engine::Ok);
    QVERIFY(QDir::setCurrent(previous));
}

void TestDamagedFiles::copyDataSet(const DataDir& dir) {
    for (const QString& name : QDir(m_dataSet.path()).entryList(QDir::Files)) {
        QVERIFY(QFile::copy(QDir(m_dataSet.path()).filePath(name), dir.file(name)));
    }
}

void TestDamagedFiles::cleanup() {
    CloseLongLivedTables();
    EngineErrorFlag = false;
}

void TestDamagedFiles::fileThatIsNotItsTable_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("damage");
    const auto tables = schema::AllTables();
    for (const schema::Table* table : tables) {
        const QString name = table->name();
        for (const char* damage :
             {"sound", "another table", "link to another table", "field of another type",
              "field removed", "oversized value", "directory", "dangling link",
              "journal of another file", "pending list naming other files"}) {
            QTest::addRow("%s: %s", qPrintable(name), damage) << name << QString(damage);
        }
    }
}

void TestDamagedFiles::fileThatIsNotItsTable() {
    QFETCH(QString, table);
    QFETCH(QString, damage);
    DataDir dir;
    QVERIFY(dir.ok());
    copyDataSet(dir);
    const schema::Table& layout = *SchemaNamed(table);
    const QString file = dir.file(table + QStringLiteral(".DB"));
    // A table of another layout: the next one in the list.
    const auto tables = schema::AllTables();
    const auto at = std::find(tables.begin(), tables.end(), &layout);
    const schema::Table& other = *(at + 1 == tables.end() ? tables.front() : *(at + 1));
    const QString otherFile = dir.file(other.name() + QStringLiteral(".DB"));
    const bool replaced = damage == QLatin1String("another table") ||
                          damage.contains(QLatin1String("link")) ||
                          damage == QLatin1String("directory");
    if (replaced) {
        QVERIFY(QFile::remove(file));
    }
    if (damage == QLatin1String("another table")) {
        QVERIFY(QFile::copy(otherFile, file));
    } else if (damage == QLatin1String("link to another table")) {
        QVERIFY(QFile::link(otherFile, file));
    } else if (damage == QLatin1String("directory")) {
        QVERIFY(QDir(dir.path()).mkdir(table + QStringLiteral(".DB")));
    } else if (damage == QLatin1String("dangling link")) {
        QVERIFY(QFile::link(dir.file(QStringLiteral("unmounted/") + table + ".DB"), file));
    } else if (damage == QLatin1String("journal of another file")) {
        // Another program's unfinished change of the other table, its
        // journal found beside this one.
        OtherWriterKilledMidChange(otherFile);
        QVERIFY(QFile::rename(otherFile + QStringLiteral("-journal"),
                              file + QStringLiteral("-journal")));
    } else if (damage == QLatin1String("pending list naming other files")) {
        // The list of a commit over several files, naming a file outside
        // the data directory with a held journal beside it.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("outside")));
        const QString victim = dir.file(QStringLiteral("outside/Notes.DB"));
        QVERIFY(QFile::copy(otherFile, victim));
        QVERIFY(QFile::copy(otherFile, victim + QStringLiteral("-held")));
        QFile list(dir.file(QStringLiteral("Commit.pending")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(QFile::encodeName(victim) + '\n' + QFile::encodeName(table) + ".DB\n");
        list.close();
    } else if (damage != QLatin1String("sound")) {
        // The table's own file, changed by another program.
        QByteArray sql;
        const int last = layout.fieldCount();
        if (damage == QLatin1String("field of another type")) {
            // A type whose stored values still fit: only the layout tells.
            const QString type = layout.typeCode(static_cast<engine::FieldNumber>(last));
            const QString changed = type.startsWith('A')
                                        ? QStringLiteral("A%1").arg(type.mid(1).toInt() + 1)
                                    : type == QLatin1String("S") ? QStringLiteral("N")
                                                                 : QStringLiteral("A9");
            sql = "UPDATE fields SET type = '" + changed.toLatin1() +
                  "' WHERE no = " + QByteArray::number(last);
        } else if (damage == QLatin1String("field removed")) {
            sql = "DELETE FROM fields WHERE no = " + QByteArray::number(last);
        } else {
            // A text 200,000 characters long in the first text field, or a
            // number no short field holds.
            int text = 0;
            for (int f = 1; f <= last && text == 0; ++f) {
                if (layout.typeCode(static_cast<engine::FieldNumber>(f)).startsWith('A')) {
                    text = f;
                }
            }
            sql = text > 0 ? "UPDATE records SET f" + QByteArray::number(text) +
                                 " = printf('%.*c', 200000, 'x')"
                           : "UPDATE records SET f" + QByteArray::number(last) + " = 70000";
        }
        QVERIFY(Sql(file, sql));
    }
    QMap<QString, QByteArray> before = Entries(dir.path());
    const QMap<QString, QByteArray> outside = Entries(dir.file(QStringLiteral("outside")));
    EngineErrorFlag = false;

    BoxLog log;
    const bool opened = OpenAsTheProgramDoes(layout);
    QStringList expected;
    // A file set aside is kept whole under its new name.
    auto setAside = [&before](const QString& name, const QString& aside) {
        QVERIFY(before.contains(name));
        before.insert(aside, before.take(name));
    };
    if (damage == QLatin1String("journal of another file")) {
        const QString journal = table + QStringLiteral(".DB-journal");
        setAside(journal, journal + QStringLiteral(".aside"));
        expected << QStringLiteral("Error...: ") + table +
                        QStringLiteral(".DB had a journal that does not belong to it.\nIt was "
                                       "set aside as ") +
                        journal + QStringLiteral(".aside and left out of the table.");
    } else if (damage == QLatin1String("pending list naming other files")) {
        setAside(QStringLiteral("Commit.pending"), QStringLiteral("Commit.pending.aside"));
        expected << QStringLiteral(
            "Error...: Commit.pending in the data directory named files that are not table "
            "files of the data directory; they were left alone.\nIt was set aside as "
            "Commit.pending.aside.");
    } else if (damage == QLatin1String("directory")) {
        expected << QStringLiteral("Paradox Error: Invalid file name");
    } else if (damage == QLatin1String("dangling link")) {
        expected << QStringLiteral("Paradox Error: Could not find file");
    } else if (damage != QLatin1String("sound")) {
        // A table the program makes when it is missing has the box of a
        // table that cannot be opened; the delivered ones the engine's own.
        const bool delivered = &layout == &checks::Schema || &layout == &budget::Schema;
        expected << (delivered ? QStringLiteral("Paradox Error: Table is corrupted")
                               : CorruptedBox(table));
    }
    QCOMPARE(Shown(log), expected);
    // The table opens when only what lay beside it was wrong.
    QCOMPARE(opened, damage == QLatin1String("sound") ||
                         damage.contains(QLatin1String("journal")) ||
                         damage.contains(QLatin1String("pending")));
    // Nothing was written, replaced or made: not the file, not the file a
    // link points to, nothing outside the data directory.
    QCOMPARE(Entries(dir.path()), before);
    QCOMPARE(Entries(dir.file(QStringLiteral("outside"))), outside);
}

void TestDamagedFiles::journalsLeftByAnotherProgram_data() {
    QTest::addColumn<bool>("own");
    QTest::addColumn<bool>("kept"); // the session kept its connection to Guest.DB
    // The journal of the change to Guest.DB itself: it is played.
    QTest::newRow("its own unfinished change") << true << false;
    QTest::newRow("its own unfinished change, the file known to the session") << true << true;
    // The journal of a change to Vendor.DB, found beside Guest.DB.
    QTest::newRow("another file's journal") << false << false;
}

void TestDamagedFiles::journalsLeftByAnotherProgram() {
    QFETCH(bool, own);
    QFETCH(bool, kept);
    DataDir dir;
    QVERIFY(dir.ok());
    QVERIFY(FillTable(guest::Schema, 1, 30));
    QVERIFY(FillTable(vendor::Schema, 1, 30));
    if (!kept) {
        QCOMPARE(engine::EndSession(), engine::Ok);
    }
    const QStringList families = [] {
        QStringList names;
        for (int row = 1; row <= 30; ++row) {
            names << QStringLiteral("s1r%1f2").arg(row);
        }
        names.sort();
        return names;
    }();
    const QString guests = dir.file(QStringLiteral("Guest.DB"));
    OtherWriterKilledMidChange(own ? guests : dir.file(QStringLiteral("Vendor.DB")));
    if (QTest::currentTestFailed()) {
        return;
    }
    if (!own) {
        QVERIFY(QFile::rename(dir.file(QStringLiteral("Vendor.DB-journal")),
                              guests + QStringLiteral("-journal")));
    }
    QFile journal(guests + QStringLiteral("-journal"));
    QVERIFY(journal.open(QIODevice::ReadOnly));
    const QByteArray journalBytes = journal.readAll();
    journal.close();
    if (!kept) {
        QCOMPARE(engine::InitSession(QStringLiteral("NUPTOVA"), 2), engine::Ok);
    }

    BoxLog log;
    TableRecord record;
    QVERIFY(record.openOrCreate(guest::Schema));
    // A save afterwards lands in the table file that stands.
    QVERIFY(SetKey(record.record(), {31}));
    QCOMPARE(engine::PutText(record.record(), guest::FamilyName, QStringLiteral("Later")),
             engine::Ok);
    QCOMPARE(engine::InsertRecord(record.record()), engine::Ok);
    record.close();
    QCOMPARE(engine::ReleaseTableFiles(), engine::Ok);
    // The journal is kept aside, whole, either way, and the user is told.
    QVERIFY(!QFile::exists(guests + QStringLiteral("-journal")));
    QFile aside(guests + QStringLiteral("-journal.aside"));
    QVERIFY(aside.open(QIODevice::ReadOnly));
    QCOMPARE(aside.readAll(), journalBytes);
    QCOMPARE(log.boxes.size(), 1);
    QVERIFY2(log.boxes[0].text.contains(QLatin1String("Guest.DB-journal.aside")),
             qPrintable(log.boxes[0].text));
    QStringList names = FamilyNames();
    QVERIFY(names.removeOne(QStringLiteral("Later")));
    names.sort();
    if (own) {
        QVERIFY2(log.boxes[0].text.contains(QLatin1String("undone")),
                 qPrintable(log.boxes[0].text));
        QCOMPARE(names, families); // all 30 families, none "Gone"
    } else {
        QVERIFY2(log.boxes[0].text.contains(QLatin1String("does not belong")),
                 qPrintable(log.boxes[0].text));
        QCOMPARE(names, families); // nothing of Vendor played into it
    }
    QVERIFY(!QFile::exists(guests + QStringLiteral(".rollback")));
}

void TestDamagedFiles::pendingListNamingOtherFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("an absolute path") << "absolute";
    QTest::newRow("a path out of the data directory") << "relative";
    QTest::newRow("a name that is no table file") << "other name";
    QTest::newRow("a directory") << "directory";
}

// A list of a commit over several files names the files whose held
// journals a recovery puts back. One that names anything else is never
// acted on for those lines; it is set aside and the user told.
void TestDamagedFiles::pendingListNamingOtherFiles() {
    QFETCH(QString, kind);
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    // Somebody else's database beside a file named like a held journal.
    const QString victim = QDir(elsewhere.path()).filePath(QStringLiteral("Notes.DB"));
    QVERIFY(Sql(victim, "CREATE TABLE t (a); INSERT INTO t VALUES ('kept');"));
    QFile held(victim + QStringLiteral("-held"));
    QVERIFY(held.open(QIODevice::WriteOnly));
    QVERIFY(held.write(QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) + QByteArray(4088, 'j')) ==
            4096);
    held.close();
    const QMap<QString, QByteArray> outside = Entries(elsewhere.path());
    {
        DataDir dir(false);
        QVERIFY(dir.ok());
        const QString pending = dir.file(QStringLiteral("Commit.pending"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("data")));
        if (kind == QLatin1String("directory")) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Commit.pending")));
        } else {
            QByteArray line = QFile::encodeName(victim);
            if (kind == QLatin1String("relative")) {
                line = QFile::encodeName(QDir(dir.path()).relativeFilePath(victim));
                QVERIFY(line.startsWith("../"));
            } else if (kind == QLatin1String("other name")) {
                line = "Notes.txt";
            }
            QFile list(pending);
            QVERIFY(list.open(QIODevice::WriteOnly));
            list.write(line + "\nGuest.DB\n");
            list.close();
        }
        auto end = qScopeGuard([] {
            if (engine::SessionOpen()) {
                engine::EndSession();
            }
        });
        BoxLog log;
        QCOMPARE(engine::InitSession(QStringLiteral("NUPTOVA"), 2), engine::Ok);
        QVERIFY(FillTable(guest::Schema, 1, 2));
        QCOMPARE(engine::EndSession(), engine::Ok);
        QCOMPARE(log.boxes.size(), 1);
        QCOMPARE(log.boxes[0].caption, QStringLiteral("Error..."));
        QVERIFY2(log.boxes[0].text.contains(QLatin1String("Commit.pending.aside")),
                 qPrintable(log.boxes[0].text));
        QVERIFY(!QFileInfo::exists(pending));
        QVERIFY(QFileInfo::exists(pending + QStringLiteral(".aside")));
        // The program works on in the directory.
        QCOMPARE(engine::InitSession(QStringLiteral("NUPTOVA"), 2), engine::Ok);
        QCOMPARE(FamilyNames(), (QStringList{"s1r1f2", "s1r2f2"}));
        QCOMPARE(log.boxes.size(), 1);
        QCOMPARE(engine::EndSession(), engine::Ok);
    }
    QCOMPARE(Entries(elsewhere.path()), outside); // never touched
}

// Tables.DB a link to the services' file: nothing done to "the seating
// layout" reaches the services, also once their file is open.
void TestDamagedFiles::linkToAnotherTableIsNeverWritten() {
    DataDir dir;
    QVERIFY(dir.ok());
    copyDataSet(dir);
    const QString plan = dir.file(QStringLiteral("Tables.DB"));
    QVERIFY(QFile::remove(plan));
    QVERIFY(QFile::link(dir.file(QStringLiteral("Vendor.DB")), plan));
    const QMap<QString, QByteArray> before = Entries(dir.path());
    TableRecord vendors;
    QVERIFY(vendors.open(vendor::Schema));
    for (const bool vendorsOpen : {true, false}) {
        engine::TableHandle t = 0;
        QCOMPARE(engine::OpenTable(QStringLiteral("Tables"), t), engine::TableCorrupted);
        QCOMPARE(engine::AddIndex(QStringLiteral("Tables"), 1, {tables::NumOfPeople},
                                  engine::MaintainedSecondaryIndex),
                 engine::TableCorrupted);
        if (!vendorsOpen) {
            QCOMPARE(engine::EmptyTable(QStringLiteral("Tables")), engine::TableCorrupted);
            QCOMPARE(engine::CopyTable(QStringLiteral("Guest"), QStringLiteral("Tables")),
                     engine::TableCorrupted);
            QCOMPARE(engine::CreateIndexedTable(tables::Schema.name(), tables::Schema.fieldNames(),
                                                tables::Schema.typeCodes(), 1, 0),
                     engine::TableCorrupted);
            QCOMPARE(engine::DeleteTable(QStringLiteral("Tables")), engine::TableCorrupted);
        }
        vendors.close();
    }
    QCOMPARE(Entries(dir.path()), before);
}

// A run stopped between making a table and indexing it (as older versions
// made tables) left the table without its index: every change through the
// key then failed. The table gets its indexes at its next open.
void TestDamagedFiles::tableWithoutItsIndexIsHealed() {
    DataDir dir;
    QVERIFY(dir.ok());
    QCOMPARE(engine::CreateTable(tables::Schema.name(), tables::Schema.fieldNames(),
                                 tables::Schema.typeCodes()),
             engine::Ok);
    BoxLog log;
    TableRecord plan;
    QVERIFY(plan.openOrCreate(tables::Schema));
    for (std::int16_t id : {1, 2}) {
        QVERIFY(SetKey(plan.record(), {id}));
        QCOMPARE(engine::PutShort(plan.record(), tables::NumOfPeople, 8), engine::Ok);
        QCOMPARE(engine::InsertRecord(plan.record()), engine::Ok);
    }
    // A change of one table's seats goes through its key.
    bool found = false;
    QVERIFY(FindKey(plan, {2}, found));
    QVERIFY(found);
    QCOMPARE(engine::ReadRecord(plan.record()), engine::Ok);
    QCOMPARE(engine::PutShort(plan.record(), tables::NumOfPeople, 10), engine::Ok);
    QCOMPARE(engine::UpdateRecord(plan.record()), engine::Ok);
    plan.close();
    QCOMPARE(engine::AddIndex(tables::Schema.name(), 1, {}, engine::PrimaryIndex),
             engine::TableIndexed);
    QCOMPARE(engine::AddIndex(tables::Schema.name(), 1, {tables::TableNum},
                              engine::MaintainedSecondaryIndex),
             engine::Ok); // there already: nothing to do
    QVERIFY(log.boxes.isEmpty());

    // Keys that stand twice cannot be indexed: not a table of its kind.
    QCOMPARE(engine::ReleaseTableFiles(), engine::Ok);
    const QString file = dir.file(QStringLiteral("Tables.DB"));
    QVERIFY(Sql(file, "DROP INDEX pk; DROP INDEX sec_8; DELETE FROM meta;"
                      "INSERT INTO records (f1, f7) VALUES (2, 4);"));
    const QMap<QString, QByteArray> before = Entries(dir.path());
    QVERIFY(!plan.openOrCreate(tables::Schema));
    QCOMPARE(Shown(log), QStringList{CorruptedBox(QStringLiteral("Tables"))});
    QCOMPARE(Entries(dir.path()), before);
}

// A child makes the seating layout's table again and again and is killed
// at random moments: whenever Tables.DB stands, it stands with its indexes.
void TestDamagedFiles::killedCreationLeavesNoTableWithoutIndexes() {
    DataDir dir(false);
    QVERIFY(dir.ok());
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seed %u", seed);
    QRandomGenerator random(seed);
    const QString file = dir.file(QStringLiteral("Tables.DB"));
    int found = 0;
    int kills = 0;
    // At least 30 kills, and on until ten of them found the table standing.
    for (; kills < 30 || (found < 10 && kills < 300); ++kills) {
        int fds[2];
        QVERIFY(pipe(fds) == 0);
        const pid_t child = fork();
        if (child == 0) {
            ::close(fds[0]);
            if (engine::InitSession(QStringLiteral("NUPTOVA"), 2) != engine::Ok) {
                _exit(2);
            }
            const char started = 1;
            if (write(fds[1], &started, 1) != 1) {
                _exit(3);
            }
            for (;;) {
                bool exists = false;
                engine::TableExists(tables::Schema.name(), exists);
                if (exists) {
                    engine::DeleteTable(tables::Schema.name());
                }
                if (!CreateTableIfMissing(tables::Schema)) {
                    _exit(4);
                }
                // Keep it standing a moment now and then, so that on a fast
                // machine a kill still finds it often enough to be read.
                if (random.bounded(2) == 0) {
                    usleep(static_cast<useconds_t>(random.bounded(2000)));
                }
            }
        }
        ::close(fds[1]);
        char started = 0;
        QCOMPARE(read(fds[0], &started, 1), 1);
        ::close(fds[0]);
        usleep(static_cast<useconds_t>(random.bounded(60000)));
        ::kill(child, SIGKILL);
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        if (!QFileInfo::exists(file)) {
            continue;
        }
        ++found;
        // Read as it stands once a journal of the killed change is rolled
        // back, without the engine (which would heal it).
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE,
                                 nullptr),
                 SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db,
                                    "SELECT count(*) FROM sqlite_master WHERE type = 'index' "
                                    "AND name IN ('pk', 'sec_8')",
                                    -1, &st, nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_step(st), SQLITE_ROW);
        const int indexes = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
        QCOMPARE(indexes, 2);
    }
    qInfo("%d of %d kills found the table standing", found, kills);
    QVERIFY2(found >= 10, qPrintable(QStringLiteral("found %1").arg(found)));
}

// A program that returns from main with tables and record buffers still
// open, the long-lived ones among them and one in a transaction, ends: this
// test program run with --end-with-tables-open does just that.
void TestDamagedFiles::endingWithTablesOpen() {
    DataDir dir(false);
    QVERIFY(dir.ok());
    QProcess program;
    program.setWorkingDirectory(dir.path());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--end-with-tables-open")});
    QVERIFY(program.waitForStarted());
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
        QFAIL("the program did not end");
    }
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

namespace {

int EndWithTablesOpen() {
    if (engine::InitSession(QStringLiteral("NUPTOVA"), 2) != engine::Ok || !MakeDataSet(1, 3)) {
        return 2;
    }
    OpenWeddingRecord();
    OpenChecks(nullptr);
    static TableRecord guests;
    static TableRecord members;
    bool found = false;
    if (!WeddingRecord.isOpen() || !guests.openOrCreate(guest::Schema) ||
        !members.openOrCreate(names::Schema) || !FindKey(guests, {2}, found) || !found ||
        engine::BeginTransaction() != engine::Ok ||
        engine::InsertRecord(members.record()) != engine::Ok) {
        return 3;
    }
    return 0; // the static destructors run now
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && qstrcmp(argv[1], "--end-with-tables-open") == 0) {
        return EndWithTablesOpen();
    }
    QCoreApplication app(argc, argv);
    TestDamagedFiles test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_damagedfiles.moc"
