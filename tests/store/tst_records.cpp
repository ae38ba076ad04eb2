// SPDX-License-Identifier: GPL-3.0-or-later
// The record helpers: tables made from their schemas, a table with its
// record buffer closed on every path, transactions, key searches that tell
// "no match" from a failure, and short fields that may be blank.
#include "store/Errors.h"
#include "store/Records.h"
#include "store/Schema.h"
#include "support/BoxLog.h"
#include "support/DataDir.h"

#include <QFile>
#include <QtTest>

#include <array>
#include <functional>
#include <memory>

namespace {

// Joins caption and text of each logged box in the order of the log, so one list comparison checks
// number, order and wording together. An empty list means that no box was shown.
QStringList Shown(const BoxLog& log) {
    QStringList shown;
    for (const ShownBox& box : log.boxes) {
        shown << box.caption + QStringLiteral(": ") + box.text;
    }
    return shown;
}

// Turns the table name carried by a data row back into its schema. The result is null when no
// schema has that name, so the caller checks it before dereferencing.
const schema::Table* SchemaNamed(const QString& name) {
    for (const schema::Table* table : schema::AllTables()) {
        if (table->name() == name) {
            return table;
        }
    }
    return nullptr;
}

// The number of records of a table, read through handles of its own.
int Count(const schema::Table& table) {
    // The result is -1 when the table cannot be opened, which keeps that case apart from an empty
    // table with its 0.
    engine::TableHandle t = 0;
    if (engine::OpenTable(table.name(), t) != engine::Ok) {
        return -1;
    }
    std::int32_t count = -1;
    engine::CountRecords(t, count);
    engine::CloseTable(t);
    return count;
}

// Stores one Seating row through handles of its own.
bool AddSeat(std::int16_t family, std::int16_t member, std::int16_t table) {
    // The chain stops at the first failing call, so a row is inserted only after all three fields
    // are set. The table is closed before returning, because a handle left open would make a later
    // DeleteTable() answer OperationOnOpenTable.
    engine::TableHandle t = 0;
    engine::RecordHandle r = 0;
    const bool ok = engine::OpenTable(seat::Schema.name(), t) == engine::Ok &&
                    engine::OpenRecord(t, r) == engine::Ok &&
                    engine::PutShort(r, seat::FamilyID, family) == engine::Ok &&
                    engine::PutShort(r, seat::MemberID, member) == engine::Ok &&
                    engine::PutShort(r, seat::TableID, table) == engine::Ok &&
                    engine::InsertRecord(r) == engine::Ok;
    engine::CloseTable(t);
    return ok;
}

// The walk and the search over the seats of a family (member 0) or of one
// member.
bool Walk(const TableRecord& seats, std::int16_t family, std::int16_t member,
          const std::function<bool()>& visit) {
    // A key of one value matches on the leading key field alone. With the rows of keySearch(), {2}
    // matches members 1, 2 and 3 of family 2, while {2, 2} matches one row.
    return member > 0 ? ForEachMatch(seats, {family, member}, visit)
                      : ForEachMatch(seats, {family}, visit);
}
bool Find(const TableRecord& seats, std::int16_t family, std::int16_t member, bool& found) {
    return member > 0 ? FindKey(seats, {family, member}, found) : FindKey(seats, {family}, found);
}

enum OpenKind { Open, OpenExisting, OpenOrCreate };

bool OpenBy(TableRecord& table, int kind) {
    // openExisting() also answers true for a table that is not there and tells so through exists,
    // so only both together mean that the table was opened.
    bool exists = false;
    switch (kind) {
    case Open:
        return table.open(seat::Schema);
    case OpenExisting:
        return table.openExisting(seat::Schema, exists) && exists;
    default:
        return table.openOrCreate(seat::Schema);
    }
}

} // namespace

class TestRecords : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs init() and cleanup() around each data row too, so every row works in a
    // directory of its own and no table passes from one to the next.
    void init();
    void cleanup();

    void schemaMakesTheTable_data();
    void schemaMakesTheTable();
    void existingTableIsKept();
    void tableRecordClosesOnEveryPath_data();
    void tableRecordClosesOnEveryPath();
    void movedTableRecordClosesOnce();
    void missingTableIsLeftMissing();
    void transaction_data();
    void transaction();
    void keySearch_data();
    void keySearch();
    void shortThatMayBeBlank_data();
    void shortThatMayBeBlank();

  private:
    // Holds the data directory of the running test function or data row; init() replaces it and
    // cleanup() lets it go.
    std::unique_ptr<DataDir> m_dir;
};

void TestRecords::init() {
    m_dir = std::make_unique<DataDir>();
    QVERIFY(m_dir->ok());
}

void TestRecords::cleanup() {
    m_dir.reset();
}

void TestRecords::schemaMakesTheTable_data() {
    QTest::addColumn<QString>("name");
    // One row for each schema, so a table added to AllTables() is tested without a change here.
    for (const schema::Table* table : schema::AllTables()) {
        QTest::newRow(qPrintable(table->name())) << table->name();
    }
}

void TestRecords::schemaMakesTheTable() {
    QFETCH(QString, name);
    const schema::Table* table = SchemaNamed(name);
    QVERIFY(table);
    BoxLog log;
    QVERIFY(CreateTableIfMissing(*table));
    TableRecord open;
    QVERIFY(open.open(*table));

    // Every field under its name, number and type code; nothing after them.
    for (int f = 1; f <= table->fieldCount(); ++f) {
        // Field numbers start at 1, hence the loop from 1 up to and including fieldCount(). Each
        // field is checked both ways: its number must give its type code, and its name must give
        // back its number.
        const auto field = static_cast<engine::FieldNumber>(f);
        QString type;
        QCOMPARE(engine::FieldType(open.table(), field, type), engine::Ok);
        QCOMPARE(type, table->typeCode(field));
        engine::FieldNumber number = 0;
        QCOMPARE(engine::FieldNumberOf(open.table(), table->fieldName(field), number), engine::Ok);
        QCOMPARE(int(number), f);
    }
    QString type;
    // The number after the last field must be refused, otherwise the stored table has more fields
    // than its schema.
    QVERIFY(engine::FieldType(open.table(),
                              static_cast<engine::FieldNumber>(table->fieldCount() + 1),
                              type) != engine::Ok);

    // The primary index covers exactly the key fields.
    const int keys = table->keyFieldCount();
    // A table without key fields has no primary index, so even a search on one field is answered
    // with TableNotIndexed.
    if (keys == 0) {
        QCOMPARE(engine::SearchKey(open.table(), open.record(), 1, engine::SearchFirst),
                 engine::TableNotIndexed);
    } else {
        // The table was just made and holds no record. RecordNotFound therefore means that the
        // engine accepted this number of key fields and looked, while one more is refused. With
        // two key fields, 2 gives RecordNotFound and 3 gives ArgumentOutOfRange.
        QCOMPARE(engine::SearchKey(open.table(), open.record(), keys, engine::SearchFirst),
                 engine::RecordNotFound);
        QCOMPARE(engine::SearchKey(open.table(), open.record(), keys + 1, engine::SearchFirst),
                 engine::ArgumentOutOfRange);
    }
    // A maintained secondary index can be walked.
    if (const engine::FieldNumber indexed = table->maintainedIndexField()) {
        TableRecord byIndex;
        QVERIFY(byIndex.open(*table, indexed));
    }
    QVERIFY(log.boxes.isEmpty());
}

void TestRecords::existingTableIsKept() {
    // The row added between the two calls is the witness: had the second call made the table anew,
    // the count would be 0 and not 1.
    QVERIFY(CreateTableIfMissing(seat::Schema));
    QVERIFY(AddSeat(1, 1, 4));
    QVERIFY(CreateTableIfMissing(seat::Schema));
    QCOMPARE(Count(seat::Schema), 1);
}

void TestRecords::tableRecordClosesOnEveryPath_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("fault"); // the failing operation, or empty
    QTest::addColumn<bool>("earlierFailure");
    QTest::addColumn<QStringList>("boxes");

    // The expected strings have the form that Shown() builds: caption, colon, blank, text. The
    // \n\r in the middle is part of the text compared.
    const QString corrupted = QStringLiteral(
        "Error...: Seating database is corrupted.\n\rPlease re-install the software.");
    const QString tableBox = QStringLiteral("Paradox Error: Table is corrupted");
    const QString bufferBox = QStringLiteral("Paradox Error: No more record handles available");
    const struct {
        const char* name;
        int kind;
    } kinds[] = {{"open", Open}, {"open existing", OpenExisting}, {"open or create", OpenOrCreate}};
    // Three ways to open with four cases each give twelve rows.
    for (const auto& k : kinds) {
        QTest::addRow("%s: opened", k.name) << k.kind << QByteArray() << false << QStringList();
        // A table that fails to open is reported by openOrCreate() as a corrupted database, by the
        // other two with the engine's own error text. A failing record buffer gives the same box
        // for all three.
        QTest::addRow("%s: table fails", k.name)
            << k.kind << QByteArray("OpenTable") << false
            << QStringList{k.kind == OpenOrCreate ? corrupted : tableBox};
        QTest::addRow("%s: buffer fails", k.name)
            << k.kind << QByteArray("OpenRecord") << false << QStringList{bufferBox};
        // With the error flag already set the open must answer false without showing another box.
        QTest::addRow("%s: after an earlier failure", k.name)
            << k.kind << QByteArray() << true << QStringList();
    }
}

void TestRecords::tableRecordClosesOnEveryPath() {
    QFETCH(int, kind);
    QFETCH(QByteArray, fault);
    QFETCH(bool, earlierFailure);
    QFETCH(QStringList, boxes);
    // The table is made before the fault is set, so the first OpenTable or OpenRecord to be hit is
    // the one inside OpenBy().
    QVERIFY(CreateTableIfMissing(seat::Schema));
    BoxLog log;
    if (!fault.isEmpty()) {
        // The code chosen decides the text of the box, so it has to agree with the texts expected
        // in the data rows.
        const engine::Result code =
            fault == "OpenTable" ? engine::TableCorrupted : engine::NoMoreRecordHandles;
        engine::InjectFault(fault.constData(), 1, code);
    }
    EngineErrorFlag = earlierFailure;
    const bool opens = fault.isEmpty() && !earlierFailure;
    {
        TableRecord table;
        QCOMPARE(OpenBy(table, kind), opens);
        QCOMPARE(table.isOpen(), opens);
        // An open table cannot be deleted; one that is not open can.
        if (opens) {
            // DeleteTable() serves as the probe for handles left open. In the "buffer fails" rows
            // OpenTable has already succeeded when OpenRecord fails, so a successful delete shows
            // that the table handle was closed again.
            QCOMPARE(engine::DeleteTable(seat::Schema.name()), engine::OperationOnOpenTable);
        } else {
            QCOMPARE(engine::DeleteTable(seat::Schema.name()), engine::Ok);
        }
    }
    // The flag is global and would otherwise be carried into the next data row.
    EngineErrorFlag = false;
    QCOMPARE(Shown(log), boxes);
    // The record went out of scope above, so this delete succeeds only if its destructor closed
    // the table. In the other rows the table has already been deleted inside the block.
    if (opens) {
        QCOMPARE(engine::DeleteTable(seat::Schema.name()), engine::Ok);
    }
}

void TestRecords::movedTableRecordClosesOnce() {
    QVERIFY(CreateTableIfMissing(seat::Schema));
    BoxLog log;
    TableRecord second;
    {
        TableRecord first;
        QVERIFY(first.openOrCreate(seat::Schema));
        // The handle is kept from before the move to show that the same buffer changes owner and
        // no second one is opened.
        const engine::RecordHandle record = first.record();
        second = std::move(first);
        QVERIFY(!first.isOpen());
        QCOMPARE(second.record(), record);
    }
    // The first one's end closed nothing: the buffer still works.
    QCOMPARE(engine::ClearRecord(second.record()), engine::Ok);
    QVERIFY(second.close());
    QVERIFY(!second.isOpen());
    QVERIFY(second.close()); // closing again closes nothing
    // Succeeds only when no handle on the table is left, neither from the moved-from object nor
    // from the closed one.
    QCOMPARE(engine::DeleteTable(seat::Schema.name()), engine::Ok);
    QVERIFY(log.boxes.isEmpty());
}

void TestRecords::missingTableIsLeftMissing() {
    BoxLog log;
    TableRecord table;
    // Starts as true so that the false checked below must come from openExisting(). The call
    // itself answers true, because a missing table is not a failure.
    bool exists = true;
    QVERIFY(table.openExisting(vendor::Schema, exists));
    QVERIFY(!exists);
    QVERIFY(!table.isOpen());
    // Looks at the directory itself: asking for a missing table must not create its file.
    QVERIFY(!QFile::exists(m_dir->file("Vendor.DB")));
    QVERIFY(log.boxes.isEmpty());
}

void TestRecords::transaction_data() {
    QTest::addColumn<bool>("bodySucceeds");
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<bool>("earlierFailure");
    QTest::addColumn<bool>("bodyRuns");
    QTest::addColumn<bool>("committed");
    QTest::addColumn<QStringList>("boxes");

    const QString diskFull =
        QStringLiteral("Paradox Error: Not enough disk space to complete operation");
    QTest::newRow("body succeeds")
        << true << QByteArray() << false << true << true << QStringList();
    QTest::newRow("body fails") << false << QByteArray() << false << true << false << QStringList();
    // The body has run and written both rows when the commit fails, so they have to be taken back.
    // When begin fails, the body must not run at all.
    QTest::newRow("commit fails") << true << QByteArray("CommitTransaction") << false << true
                                  << false << QStringList{diskFull};
    QTest::newRow("begin fails") << true << QByteArray("BeginTransaction") << false << false
                                 << false << QStringList{diskFull};
    QTest::newRow("after an earlier failure")
        << true << QByteArray() << true << false << false << QStringList();
}

void TestRecords::transaction() {
    QFETCH(bool, bodySucceeds);
    QFETCH(QByteArray, fault);
    QFETCH(bool, earlierFailure);
    QFETCH(bool, bodyRuns);
    QFETCH(bool, committed);
    QFETCH(QStringList, boxes);
    // Both tables are made ahead of the fault and outside the transaction, so that what is counted
    // at the end depends on the rows alone.
    QVERIFY(CreateTableIfMissing(seat::Schema));
    QVERIFY(CreateTableIfMissing(names::Schema));
    BoxLog log;
    if (!fault.isEmpty()) {
        engine::InjectFault(fault.constData(), 1, engine::DiskFull);
    }
    EngineErrorFlag = earlierFailure;
    bool ran = false;
    // Two tables in one step: both rows stay, or neither.
    const bool done = RunInTransaction([&] {
        ran = true;
        // A local of the body, so its handles are closed before RunInTransaction() gets the answer
        // and commits or rolls back.
        TableRecord member;
        if (!member.open(names::Schema) || !SetKey(member.record(), {1, 1}) ||
            EngineFailed(engine::InsertRecord(member.record()))) {
            return false;
        }
        // The seat is added before bodySucceeds is looked at. In the "body fails" row both rows
        // are thus already written, and the rollback has something to undo in each table.
        return AddSeat(1, 1, 4) && bodySucceeds;
    });
    EngineErrorFlag = false;
    QCOMPARE(done, committed);
    QCOMPARE(ran, bodyRuns);
    QVERIFY(!engine::InTransaction());
    // Count() opens handles of its own after the transaction has ended, so it sees what was kept.
    // A count of 0 also tells that the table can still be opened, since -1 would mean that it
    // cannot.
    QCOMPARE(Count(names::Schema), committed ? 1 : 0);
    QCOMPARE(Count(seat::Schema), committed ? 1 : 0);
    QCOMPARE(Shown(log), boxes);
}

void TestRecords::keySearch_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("member");    // 0: every member of the family
    QTest::addColumn<int>("stopAfter"); // visits before visit answers false; -1 never
    QTest::addColumn<bool>("failing");  // the engine's search fails
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("visited"); // member/table of each visit

    // Of the five seats stored by keySearch(), three belong to family 2: member 1 at table 4,
    // member 2 at table 4 and member 3 at table 5. Families 1 and 3 lie on either side, so a walk
    // running past its key would show up here.
    QTest::newRow("family") << 2 << 0 << -1 << false << true << QStringList{"1/4", "2/4", "3/5"};
    QTest::newRow("member") << 2 << 2 << -1 << false << true << QStringList{"2/4"};
    QTest::newRow("no match is no failure") << 9 << 0 << -1 << false << true << QStringList();
    // After the first visit seen holds one entry and 1 < 1 is false, so visit answers false. The
    // walk ends there and returns false as well, but without a box.
    QTest::newRow("visit stops the walk") << 2 << 0 << 1 << false << false << QStringList{"1/4"};
    QTest::newRow("failed search") << 2 << 0 << -1 << true << false << QStringList();
}

void TestRecords::keySearch() {
    QFETCH(int, family);
    QFETCH(int, member);
    QFETCH(int, stopAfter);
    QFETCH(bool, failing);
    QFETCH(bool, ok);
    QFETCH(QStringList, visited);
    QVERIFY(CreateTableIfMissing(seat::Schema));
    for (const auto& row :
         {std::array<std::int16_t, 3>{1, 1, 4}, {2, 1, 4}, {2, 2, 4}, {2, 3, 5}, {3, 1, 5}}) {
        QVERIFY(AddSeat(row[0], row[1], row[2]));
    }
    TableRecord seats;
    QVERIFY(seats.open(seat::Schema));
    const auto f = static_cast<std::int16_t>(family);
    const auto m = static_cast<std::int16_t>(member);
    const QStringList boxes =
        failing ? QStringList{"Paradox Error: Table is corrupted"} : QStringList();

    BoxLog walkLog;
    if (failing) {
        engine::InjectFault("SearchKey", 1, engine::TableCorrupted);
    }
    QStringList seen;
    const bool walked = Walk(seats, f, m, [&] {
        // The visit reads the record into the shared buffer before taking its fields, so each
        // entry in seen shows where the walk stood at that moment.
        std::int16_t seatMember = 0;
        std::int16_t table = 0;
        if (EngineFailed(engine::ReadRecord(seats.record())) ||
            EngineFailed(engine::GetShort(seats.record(), seat::MemberID, seatMember)) ||
            EngineFailed(engine::GetShort(seats.record(), seat::TableID, table))) {
            return false;
        }
        seen << QStringLiteral("%1/%2").arg(seatMember).arg(table);
        return stopAfter < 0 || seen.size() < stopAfter;
    });
    // Cleared so that the search below starts without the walk's failure.
    EngineErrorFlag = false;
    QCOMPARE(walked, ok);
    QCOMPARE(seen, visited);
    QCOMPARE(Shown(walkLog), boxes);

    // The search on its own finds the walk's first match, or says there is none.
    BoxLog findLog;
    // The walk met the first fault, so the search needs one of its own.
    if (failing) {
        engine::InjectFault("SearchKey", 1, engine::TableCorrupted);
    }
    bool found = !visited.isEmpty();
    // The return value tells only whether the search failed; found tells whether there is a match.
    // For family 9 the call answers true and found is false.
    QCOMPARE(Find(seats, f, m, found), !failing);
    EngineErrorFlag = false;
    QCOMPARE(found, !visited.isEmpty());
    QCOMPARE(Shown(findLog), boxes);
    if (found) {
        std::int16_t table = 0;
        // Reading right after the search shows that it left the table on the match. The part after
        // the slash is the table number, so "1/4" is compared as "4".
        QCOMPARE(engine::ReadRecord(seats.record()), engine::Ok);
        QCOMPARE(engine::GetShort(seats.record(), seat::TableID, table), engine::Ok);
        QCOMPARE(QString::number(table), visited.first().section('/', 1));
    }
}

void TestRecords::shortThatMayBeBlank_data() {
    QTest::addColumn<bool>("blank");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("blank counts as 0") << true << 0 << QByteArray() << true << 0;
    QTest::newRow("stored value") << false << -7 << QByteArray() << true << -7;
    QTest::newRow("stored 0") << false << 0 << QByteArray() << true << 0;
    // In the two failing rows 7 is stored but 0 is expected: a failure must not hand out the
    // stored value.
    QTest::newRow("blank test fails") << false << 7 << QByteArray("IsBlank") << false << 0;
    QTest::newRow("read fails") << false << 7 << QByteArray("GetShort") << false << 0;
}

void TestRecords::shortThatMayBeBlank() {
    QFETCH(bool, blank);
    QFETCH(int, stored);
    QFETCH(QByteArray, fault);
    QFETCH(bool, ok);
    QFETCH(int, value);
    TableRecord seats;
    QVERIFY(seats.openOrCreate(seat::Schema));
    // Clearing makes the fields blank. No row is inserted, as the test works on the record buffer
    // alone.
    QCOMPARE(engine::ClearRecord(seats.record()), engine::Ok);
    if (!blank) {
        QCOMPARE(engine::PutShort(seats.record(), seat::TableID, static_cast<std::int16_t>(stored)),
                 engine::Ok);
    }
    BoxLog log;
    if (!fault.isEmpty()) {
        engine::InjectFault(fault.constData(), 1, engine::InvalidRecordHandle);
    }
    // No row expects 99, so a 0 at the end must have been written by GetShortOrZero(), also when
    // it fails.
    std::int16_t got = 99;
    QCOMPARE(GetShortOrZero(seats.record(), seat::TableID, got), ok);
    EngineErrorFlag = false;
    QCOMPARE(int(got), value);
    // A failure is reported once, a blank field not at all.
    QCOMPARE(log.boxes.size(), ok ? 0 : 1);
}

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
