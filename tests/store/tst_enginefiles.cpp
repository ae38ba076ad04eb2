// SPDX-License-Identifier: GPL-3.0-or-later
// The engine and the files under it: journals that do not belong to their
// table, damaged pages, names that are links or not files at all, a data
// directory that refuses new files, and files replaced behind the engine.

#include "store/Engine.h"
#include "store/NameOrder.h"
#include "store/Notify.h"
#include "support/DataDir.h"
#include "support/NoteRecords.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

#include <sqlite3.h>

#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace engine;

namespace {

QStringList g_boxes;

int RecordBox(const QString& text, const QString&, notify::Icon, notify::Buttons) {
    g_boxes << text;
    return notify::AnswerOk;
}

// Records the boxes shown while it lives.
struct Boxes {
    notify::Handler previous = notify::CurrentHandler();
    Boxes() {
        g_boxes.clear();
        notify::SetHandler(&RecordBox);
    }
    ~Boxes() { notify::SetHandler(previous); }
};

void MakeTable(const QString& name) {
    QCOMPARE(CreateTable(name, {"Family", "Member", "Name", "Note"}, {"S", "S", "A20", "M1"}), Ok);
    QCOMPARE(AddIndex(name, 2, {}, PrimaryIndex), Ok);
}

// Records first, first + 1, ... with the same name.
void Fill(const QString& name, int records, const QString& text, int first = 1) {
    TableHandle t = 0;
    RecordHandle r = 0;
    QCOMPARE(OpenTable(name, t), Ok);
    QCOMPARE(OpenRecord(t, r), Ok);
    QCOMPARE(BeginTransaction(), Ok);
    for (int i = first; i < first + records; ++i) {
        ClearRecord(r);
        PutShort(r, 1, static_cast<std::int16_t>(i));
        PutShort(r, 2, 1);
        PutText(r, 3, text);
        QCOMPARE(InsertRecord(r), Ok);
    }
    QCOMPARE(CommitTransaction(), Ok);
    QCOMPARE(CloseTable(t), Ok);
}

// The names in a table, with how often each occurs; a failure as "<...>".
QMap<QString, int> Contents(const QString& name) {
    QMap<QString, int> names;
    TableHandle t = 0;
    RecordHandle r = 0;
    Result result = OpenTable(name, t);
    if (result != Ok) {
        names.insert(QStringLiteral("<open %1>").arg(result), 1);
        return names;
    }
    OpenRecord(t, r);
    std::int32_t count = 0;
    CountRecords(t, count);
    Result step = count > 0 ? GotoFirst(t) : EndOfTable;
    while (step == Ok) {
        QString text;
        result = ReadRecord(r);
        if (result != Ok) {
            names.insert(QStringLiteral("<read %1>").arg(result), 1);
            break;
        }
        GetText(r, 3, 64, text);
        names[text]++;
        step = GotoNext(t);
    }
    if (step != Ok && step != EndOfTable) {
        names.insert(QStringLiteral("<walk %1>").arg(step), 1);
    }
    CloseTable(t);
    return names;
}

// A child process rewrites every record of the table in one transaction,
// with enough memo text that the change reaches the table file, and is
// killed before it commits: a hot journal stays beside the file.
void CrashMidChange(const QString& name) {
    QCOMPARE(EndSession(), Ok);
    const pid_t child = fork();
    if (child == 0) {
        InitSession("NUPTOVA", 2);
        BeginTransaction();
        TableHandle t = 0;
        RecordHandle r = 0;
        OpenTable(name, t);
        OpenRecord(t, r);
        InsertWithNotes(r, 1, 3000, 2, "Half", 4);
        raise(SIGKILL);
        _exit(0);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
    QFile journal(name + ".DB-journal");
    QVERIFY(journal.open(QIODevice::ReadOnly));
    QCOMPARE(journal.read(1), QByteArray("\xd9", 1)); // written and synced: SQLite would play it
    QCOMPARE(InitSession("NUPTOVA", 2), Ok);
}

QByteArray Digest(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestEngineFiles : public QObject {
    Q_OBJECT

  private slots:
    void journalsThatDoNotBelongAreSetAside_data();
    void journalsThatDoNotBelongAreSetAside();
    void damagedPagesAreFoundAtOpen_data();
    void damagedPagesAreFoundAtOpen();
    void namesThatAreNoFilesAreRefused_data();
    void namesThatAreNoFilesAreRefused();
    void linkToAFileIsFollowed();
    void protectedDirectoryRefusesSaves();
    void filesReplacedBehindTheEngine();
    void checkOfAFileAnywhere();
    void indexesInAnotherOrderAreRebuilt_data();
    void indexesInAnotherOrderAreRebuilt();
};

void TestEngineFiles::journalsThatDoNotBelongAreSetAside_data() {
    QTest::addColumn<QString>("journalOf");
    QTest::addColumn<bool>("restoreFirst");
    QTest::addColumn<bool>("belongs");
    // A crash of People, and People opened again: its own journal rolls the
    // half-made change back.
    QTest::newRow("its own journal") << "People" << false << true;
    // A crash of Other, whose journal then stands beside People.
    QTest::newRow("another table's journal") << "Other" << false << false;
    // People backed up, changed, then a crash of People, and People
    // restored from the backup.
    QTest::newRow("a journal from before a restore") << "People" << true << false;
}

void TestEngineFiles::journalsThatDoNotBelongAreSetAside() {
    QFETCH(QString, journalOf);
    QFETCH(bool, restoreFirst);
    QFETCH(bool, belongs);
    DataDir dir;
    MakeTable("People");
    Fill("People", 50, "Kept");
    MakeTable("Other");
    Fill("Other", 80, "Other");
    QVERIFY(QFile::copy(dir.file("People.DB"), dir.file("Backup.DB")));
    if (restoreFirst) {
        Fill("People", 20, "Later", 51);
    }
    CrashMidChange(journalOf);
    if (restoreFirst) {
        // The restore copies the table's file back; the journal stays.
        QVERIFY(QFile::remove(dir.file("People.DB")));
        QVERIFY(QFile::copy(dir.file("Backup.DB"), dir.file("People.DB")));
    }
    if (journalOf != "People") {
        // People has been open in this session, and its connection is kept.
        QCOMPARE(Contents("People"), (QMap<QString, int>{{"Kept", 50}}));
        QVERIFY(QFile::rename(dir.file(journalOf + ".DB-journal"), dir.file("People.DB-journal")));
    }
    const QByteArray before = Digest(dir.file("People.DB"));
    Boxes boxes;
    const QMap<QString, int> contents = Contents("People");
    QCOMPARE(contents, (QMap<QString, int>{{"Kept", 50}}));
    QVERIFY(!QFile::exists(dir.file("People.DB-journal")));
    if (belongs) {
        QVERIFY(g_boxes.isEmpty());
        QVERIFY(!QFile::exists(dir.file("People.DB-journal.aside")));
    } else {
        QCOMPARE(Digest(dir.file("People.DB")), before); // nothing played into it
        QVERIFY(QFile::exists(dir.file("People.DB-journal.aside")));
        QCOMPARE(g_boxes.size(), 1);
        QVERIFY2(g_boxes[0].contains("People.DB") && g_boxes[0].contains("People.DB-journal.aside"),
                 qPrintable(g_boxes[0]));
    }
}

void TestEngineFiles::damagedPagesAreFoundAtOpen_data() {
    QTest::addColumn<QString>("damage");
    QTest::newRow("flipped bytes") << "flip";
    QTest::newRow("a page of noise") << "noise";
    QTest::newRow("a zeroed page") << "zero";
}

// Damage inside a page of records in the middle of the file, where a count
// of the records through the key does not look.
void TestEngineFiles::damagedPagesAreFoundAtOpen() {
    QFETCH(QString, damage);
    DataDir dir;
    MakeTable("People");
    Fill("People", 2000, "A guest of the couple");
    QCOMPARE(EndSession(), Ok);
    QFile file(dir.file("People.DB"));
    QVERIFY(file.open(QIODevice::ReadWrite));
    constexpr qint64 kPage = 4096;
    const qint64 pages = file.size() / kPage;
    QVERIFY(pages > 8);
    // A leaf page of the records (page type 13) from the middle of the file.
    qint64 at = -1;
    for (qint64 n = pages / 2; n < pages && at < 0; ++n) {
        file.seek(n * kPage);
        if (file.read(1) == QByteArray(1, '\x0d')) {
            at = n * kPage;
        }
    }
    QVERIFY(at > 0);
    QByteArray page(kPage, '\0');
    if (damage == "flip") {
        file.seek(at);
        page = file.read(kPage);
        for (int i = 0; i < 64; i += 3) {
            page[i] = static_cast<char>(page[i] ^ 0xa5);
        }
    } else if (damage == "noise") {
        QRandomGenerator random(7);
        for (qsizetype i = 0; i < page.size(); ++i) {
            page[i] = static_cast<char>(random.bounded(256));
        }
    }
    file.seek(at);
    QCOMPARE(file.write(page), kPage);
    file.close();
    const QByteArray damaged = Digest(dir.file("People.DB"));

    QCOMPARE(InitSession("NUPTOVA", 2), Ok);
    TableHandle t = 0;
    QCOMPARE(OpenTable("People", t), TableCorrupted);
    QCOMPARE(EmptyTable("People"), TableCorrupted);
    QCOMPARE(AddIndex("People", 1, {3}, MaintainedSecondaryIndex), TableCorrupted);
    QCOMPARE(OpenTable("People", t), TableCorrupted); // every open, not only the first
    QCOMPARE(Digest(dir.file("People.DB")), damaged); // never written
}

void TestEngineFiles::namesThatAreNoFilesAreRefused_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("code");
    QTest::newRow("dangling link") << "dangling" << int(CouldNotFindFile);
    QTest::newRow("link to a directory") << "link to dir" << int(InvalidFileName);
    QTest::newRow("directory") << "dir" << int(InvalidFileName);
    QTest::newRow("named pipe") << "fifo" << int(InvalidFileName);
}

void TestEngineFiles::namesThatAreNoFilesAreRefused() {
    QFETCH(QString, kind);
    QFETCH(int, code);
    DataDir dir;
    const QByteArray path = QFile::encodeName(dir.file("People.DB"));
    // For example a data directory on a disk that is not mounted.
    const QByteArray elsewhere = QFile::encodeName(dir.file("unmounted/People.DB"));
    if (kind == "dangling") {
        QCOMPARE(symlink(elsewhere.constData(), path.constData()), 0);
    } else if (kind == "link to dir") {
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        QCOMPARE(symlink(QFile::encodeName(dir.file("folder")).constData(), path.constData()), 0);
    } else if (kind == "dir") {
        QVERIFY(QDir(dir.path()).mkdir("People.DB"));
    } else {
        QCOMPARE(mkfifo(path.constData(), 0600), 0);
    }
    struct stat before;
    QCOMPARE(lstat(path.constData(), &before), 0);

    bool exists = false;
    QCOMPARE(int(TableExists("People", exists)), code);
    TableHandle t = 0;
    QCOMPARE(int(OpenTable("People", t)), code);
    QCOMPARE(int(CreateTable("People", {"Name"}, {"A10"})), code);
    MakeTable("Other");
    QCOMPARE(int(CopyTable("Other", "People")), code);
    QCOMPARE(int(DeleteTable("People")), code);

    struct stat after;
    QCOMPARE(lstat(path.constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino); // still the same entry, not replaced
    QCOMPARE(after.st_mode, before.st_mode);
}

void TestEngineFiles::linkToAFileIsFollowed() {
    DataDir dir;
    QVERIFY(QDir(dir.path()).mkdir("disk"));
    const QString target = dir.file("disk/People.DB");
    MakeTable("Other");
    Fill("Other", 3, "Other");
    QCOMPARE(CopyTable("Other", "Start"), Ok);
    QVERIFY(QFile::rename(dir.file("Start.DB"), target));
    QCOMPARE(symlink(QFile::encodeName(target).constData(),
                     QFile::encodeName(dir.file("People.DB")).constData()),
             0);
    bool linked = false;
    QCOMPARE(TableExists("People", linked), Ok);
    QVERIFY(linked);
    QCOMPARE(Contents("People"), (QMap<QString, int>{{"Other", 3}}));
    // Replacing the table replaces the file the link points to.
    MakeTable("Fresh");
    Fill("Fresh", 2, "Fresh");
    QCOMPARE(CopyTable("Fresh", "People"), Ok);
    QVERIFY(QFileInfo(dir.file("People.DB")).isSymLink());
    QCOMPARE(QFileInfo(dir.file("People.DB")).symLinkTarget(), target);
    QCOMPARE(Contents("People"), (QMap<QString, int>{{"Fresh", 2}}));
    {
        TableHandle t = 0;
        RecordHandle r = 0;
        QCOMPARE(OpenTable("People", t), Ok);
        QCOMPARE(OpenRecord(t, r), Ok);
        PutShort(r, 1, 9);
        PutShort(r, 2, 9);
        PutText(r, 3, "Written");
        QCOMPARE(InsertRecord(r), Ok);
        QCOMPARE(CloseTable(t), Ok);
    }
    QCOMPARE(ReleaseTableFiles(), Ok);
    QVERIFY(QFileInfo(dir.file("People.DB")).isSymLink());
    QVERIFY(!QFile::exists(target + "-journal")); // the journal was made beside the file
    QCOMPARE(Contents("People"), (QMap<QString, int>{{"Fresh", 2}, {"Written", 1}}));
    // Deleting the table deletes the file and frees the name.
    QCOMPARE(DeleteTable("People"), Ok);
    QVERIFY(!QFile::exists(target));
    QVERIFY(!QFileInfo(dir.file("People.DB")).isSymLink());
    bool exists = true;
    QCOMPARE(TableExists("People", exists), Ok);
    QVERIFY(!exists);
}

// A data directory where no new file can be made: a save needs a journal
// there and is refused with the directory's text, and nothing of it stays.
void TestEngineFiles::protectedDirectoryRefusesSaves() {
    DataDir dir;
    MakeTable("People");
    Fill("People", 5, "Kept");
    TableHandle t = 0;
    RecordHandle r = 0;
    QCOMPARE(OpenTable("People", t), Ok);
    QCOMPARE(OpenRecord(t, r), Ok);
    const QByteArray path = QFile::encodeName(dir.path());
    int flags = 0;
    const int fd = open(path.constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(fd >= 0);
    bool immutable = false;
    if (geteuid() == 0) {
        // Root writes into a write-protected directory; an immutable one
        // refuses it too.
        if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
            close(fd);
            QSKIP("the file system has no immutable flag");
        }
        int set = flags | FS_IMMUTABLE_FL;
        immutable = ioctl(fd, FS_IOC_SETFLAGS, &set) == 0;
        if (!immutable) {
            close(fd);
            QSKIP("the directory cannot be made immutable here");
        }
    } else {
        QCOMPARE(chmod(path.constData(), 0555), 0);
    }
    bool isProtected = true;
    auto unprotect = [&] {
        if (isProtected) {
            if (immutable) {
                ioctl(fd, FS_IOC_SETFLAGS, &flags);
            } else {
                chmod(path.constData(), 0755);
            }
            close(fd);
            isProtected = false;
        }
    };
    auto guard = qScopeGuard(unprotect); // also when a check fails
    ClearRecord(r);
    PutShort(r, 1, 77);
    PutShort(r, 2, 1);
    PutText(r, 3, "Lost?");
    QCOMPARE(InsertRecord(r), NoAccessToDirectory);
    QCOMPARE(GotoFirst(t), Ok);
    QCOMPARE(ReadRecord(r), Ok);
    PutText(r, 3, "Changed");
    QCOMPARE(UpdateRecord(r), NoAccessToDirectory);
    QCOMPARE(BeginTransaction(), Ok);
    QCOMPARE(DeleteCurrent(t), NoAccessToDirectory);
    QCOMPARE(RollbackTransaction(), Ok);
    QCOMPARE(CloseTable(t), Ok);
    unprotect();
    QCOMPARE(Contents("People"), (QMap<QString, int>{{"Kept", 5}}));
}

void TestEngineFiles::filesReplacedBehindTheEngine() {
    DataDir dir;
    MakeTable("People");
    Fill("People", 4, "Old");
    MakeTable("Other");
    Fill("Other", 2, "New");
    QCOMPARE(Contents("People"), (QMap<QString, int>{{"Old", 4}}));
    // A restore copies a file over the table while nothing is open on it.
    QVERIFY(QFile::copy(dir.file("Other.DB"), dir.file("People.tmp")));
    QCOMPARE(rename(QFile::encodeName(dir.file("People.tmp")).constData(),
                    QFile::encodeName(dir.file("People.DB")).constData()),
             0);
    QCOMPARE(Contents("People"), (QMap<QString, int>{{"New", 2}}));
    // ReleaseTableFiles lets go of every file nothing is open on.
    TableHandle t = 0;
    QCOMPARE(OpenTable("Other", t), Ok);
    QCOMPARE(ReleaseTableFiles(), OperationOnOpenTable);
    QCOMPARE(CloseTable(t), Ok);
    QCOMPARE(ReleaseTableFiles(), Ok);
}

void TestEngineFiles::checkOfAFileAnywhere() {
    DataDir dir;
    MakeTable("People");
    Fill("People", 300, "A guest of the couple");
    QCOMPARE(ReleaseTableFiles(), Ok);
    QVERIFY(QDir(dir.path()).mkdir("backup"));
    const QString copy = dir.file("backup/People.DB");
    QVERIFY(QFile::copy(dir.file("People.DB"), copy));
    const QByteArray sound = Digest(copy);
    QCOMPARE(CheckTableFile(copy), Ok);
    QCOMPARE(Digest(copy), sound); // read only
    QVERIFY(!QFile::exists(copy + "-journal"));
    QCOMPARE(CheckTableFile(dir.file("backup/Missing.DB")), CouldNotFindFile);
    QCOMPARE(CheckTableFile(dir.file("backup")), CouldNotFindFile);
    // An SQLite file without the engine's tables, and damaged copies.
    sqlite3* other = nullptr;
    const QString foreign = dir.file("backup/Foreign.DB");
    QCOMPARE(sqlite3_open(QFile::encodeName(foreign).constData(), &other), SQLITE_OK);
    QCOMPARE(sqlite3_exec(other, "CREATE TABLE t (a)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    QCOMPARE(CheckTableFile(foreign), TableCorrupted);
    QFile file(copy);
    QVERIFY(file.open(QIODevice::ReadWrite));
    file.seek(file.size() / 2);
    file.write(QByteArray(4096, '\0'));
    file.close();
    QCOMPARE(CheckTableFile(copy), TableCorrupted);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not a table at all");
    file.close();
    QCOMPARE(CheckTableFile(copy), TableCorrupted);
}

namespace {

// Comparisons another program could have built an index with.
int ReverseBytes(void*, int lengthA, const void* a, int lengthB, const void* b) {
    const int order = std::memcmp(a, b, static_cast<size_t>(std::min(lengthA, lengthB)));
    return -(order != 0 ? order : lengthA - lengthB);
}
int PlainBytes(void*, int lengthA, const void* a, int lengthB, const void* b) {
    const int order = std::memcmp(a, b, static_cast<size_t>(std::min(lengthA, lengthB)));
    return order != 0 ? order : lengthA - lengthB;
}

QStringList Column(sqlite3* db, const char* sql) {
    QStringList values;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        return {QString::fromUtf8(sqlite3_errmsg(db))};
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
    return values;
}

} // namespace

// A table whose indexes were built otherwise than this build builds them
// (an earlier version's plain byte order, the planner's collation under
// other collation data, or a collation this build does not know) opens, is
// rebuilt in the planner's order, and walks and finds its names in it.
void TestEngineFiles::indexesInAnotherOrderAreRebuilt_data() {
    QTest::addColumn<QByteArray>("change"); // the SQL that made the old indexes
    QTest::newRow("an earlier version's plain index")
        << QByteArray("DROP INDEX pk; CREATE UNIQUE INDEX pk ON records (f1);"
                      "DROP INDEX sec_2; CREATE INDEX sec_2 ON records (f2);"
                      "DELETE FROM meta WHERE key = 'nameOrder';");
    QTest::newRow("other collation data")
        << QByteArray("REINDEX PLANNER; UPDATE meta SET value = 7 WHERE key = 'nameOrder';");
    QTest::newRow("a collation unknown here")
        << QByteArray("DROP INDEX pk; CREATE UNIQUE INDEX pk ON records (f1 COLLATE ICU_UND);"
                      "DROP INDEX sec_2; CREATE INDEX sec_2 ON records (f2 COLLATE ICU_UND);");
}

void TestEngineFiles::indexesInAnotherOrderAreRebuilt() {
    QFETCH(QByteArray, change);
    DataDir dir;
    const QStringList names = {
        "Zoë", "Núñez-Gómez, Ángela", "Ångström", "adams", "Adams", "Nyberg", "Ólafsson", "Zimmer"};
    const QStringList ordered = {"Adams",  "adams",    "Ångström", "Núñez-Gómez, Ángela",
                                 "Nyberg", "Ólafsson", "Zimmer",   "Zoë"};
    QCOMPARE(CreateTable("Roster", {"Name", "Given", "Seat"}, {"A40", "A40", "S"}), Ok);
    QCOMPARE(AddIndex("Roster", 1, {}, PrimaryIndex), Ok);
    QCOMPARE(AddIndex("Roster", 1, {2}, SecondaryIndex), Ok);
    {
        TableHandle t = 0;
        RecordHandle r = 0;
        QCOMPARE(OpenTable("Roster", t), Ok);
        QCOMPARE(OpenRecord(t, r), Ok);
        for (const QString& name : names) {
            ClearRecord(r);
            PutText(r, 1, name);
            PutText(r, 2, name);
            QCOMPARE(InsertRecord(r), Ok);
        }
        QCOMPARE(CloseTable(t), Ok);
    }
    QCOMPARE(ReleaseTableFiles(), Ok);

    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(dir.file("Roster.DB")).constData(), &db), SQLITE_OK);
    sqlite3_create_collation_v2(db, "PLANNER", SQLITE_UTF8, nullptr, &ReverseBytes, nullptr);
    sqlite3_create_collation_v2(db, "ICU_UND", SQLITE_UTF8, nullptr, &PlainBytes, nullptr);
    QCOMPARE(sqlite3_exec(db, change.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    for (FieldNumber index : {FieldNumber(0), FieldNumber(2)}) {
        TableHandle t = 0;
        RecordHandle r = 0;
        QCOMPARE(OpenTable("Roster", t, index), Ok);
        QCOMPARE(OpenRecord(t, r), Ok);
        QStringList walked;
        for (Result step = GotoFirst(t); step == Ok; step = GotoNext(t)) {
            QString text;
            QCOMPARE(ReadRecord(r), Ok);
            QCOMPARE(GetText(r, 1, 41, text), Ok);
            walked << text;
        }
        QCOMPARE(walked, ordered);
        if (index == 0) {
            for (const QString& name : names) {
                ClearRecord(r);
                PutText(r, 1, name);
                QVERIFY2(SearchKey(t, r, 1, SearchFirst) == Ok, qPrintable(name));
            }
        }
        QCOMPARE(CloseTable(t), Ok);
    }
    QCOMPARE(ReleaseTableFiles(), Ok);

    QCOMPARE(sqlite3_open(QFile::encodeName(dir.file("Roster.DB")).constData(), &db), SQLITE_OK);
    QCOMPARE(
        Column(
            db,
            "SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name"),
        (QStringList{"CREATE UNIQUE INDEX pk ON records (f1 COLLATE PLANNER)",
                     "CREATE INDEX sec_2 ON records (f2 COLLATE PLANNER)"}));
    QCOMPARE(Column(db, "SELECT value FROM meta WHERE key = 'nameOrder'"),
             QStringList{QString::number(NameOrderMark())});
    sqlite3_close(db);
}

QTEST_GUILESS_MAIN(TestEngineFiles)
#include "tst_enginefiles.moc"
