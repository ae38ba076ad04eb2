// SPDX-License-Identifier: GPL-3.0-or-later
// Re-indexing rebuilds the indexes of Guest, Names, Tables, Seating, Vendor
// and Wishes in place: the same records afterwards, working indexes, no
// temporary table, and a failure at any step losing nothing.
#include "maintenance/Reindex.h"

#include "maintenance/DataSet.h"
#include "store/Catalogue.h"
#include "store/Errors.h"
#include "store/TestHooks.h"
#include "support/BoxLog.h"
#include "support/DataDir.h"

#include <QtTest>

namespace {

// The indexes are there and work: the primary keys refuse a second record
// with the same key, and Tables walks on its table number.
void CheckIndexes() {
    for (const schema::Table* table : ReindexTables()) {
        TableRecord open;
        QVERIFY(open.open(*table));
        // The first record is read into the buffer and inserted again unchanged, so its key is
        // already taken. GotoFirst has to succeed, which means that each of these tables needs at
        // least one record.
        QCOMPARE(engine::GotoFirst(open.table()), engine::Ok);
        QCOMPARE(engine::ReadRecord(open.record()), engine::Ok);
        QCOMPARE(engine::InsertRecord(open.record()), engine::KeyViolation);
    }
    engine::TableHandle byNumber = 0;
    // Opening on the table number's index is the whole check; no record is read through it.
    QCOMPARE(engine::OpenTable(tables::Schema.name(), byNumber, tables::TableNum), engine::Ok);
    QCOMPARE(engine::CloseTable(byNumber), engine::Ok);
    // The inserts above were meant to fail, and an error they flagged must not carry over.
    EngineErrorFlag = false;
}

QStringList TempIndxFiles(const DataDir& dir) {
    return QDir(dir.path())
        .entryList({QStringLiteral("TempIndx*"), QStringLiteral("tempindx*")}, QDir::Files);
}

} // namespace

class TestReindex : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this after each data row too, even when a check ended the row early, so one
    // row's hooks and error flag do not reach the next.
    void cleanup();
    void rebuildKeepsEveryRecord_data();
    void rebuildKeepsEveryRecord();
    void missingTablesAreSkipped();
};

void TestReindex::cleanup() {
    ResetTestHooks();
    EngineErrorFlag = false;
}

void TestReindex::rebuildKeepsEveryRecord_data() {
    QTest::addColumn<QByteArray>("operation"); // empty: no failure
    // Which call of the operation fails, counted across the tables: AddIndex 3 belongs to Tables
    // and 4 to its secondary index, so another order of tables or indexes shifts these numbers.
    QTest::addColumn<int>("nth");
    QTest::newRow("no failure") << QByteArray() << 0;
    QTest::newRow("first index fails") << QByteArray("AddIndex") << 1;
    QTest::newRow("third index fails (Tables)") << QByteArray("AddIndex") << 3;
    QTest::newRow("Tables' secondary index fails") << QByteArray("AddIndex") << 4;
    QTest::newRow("last index fails (Vendor)") << QByteArray("AddIndex") << 6;
    QTest::newRow("a drop fails part-way") << QByteArray("DropIndex") << 5;
    QTest::newRow("the commit fails") << QByteArray("CommitTransaction") << 1;
}

void TestReindex::rebuildKeepsEveryRecord() {
    QFETCH(QByteArray, operation);
    QFETCH(int, nth);
    DataDir dir;
    QVERIFY(dir.ok());
    QVERIFY(MakeDataSet(1, 25));
    const QStringList before = DumpDataSet();
    BoxLog boxes;
    if (!operation.isEmpty()) {
        // Set only now, so that building and dumping the data set cannot run into the fault.
        engine::InjectFault(operation.constData(), nth, engine::DiskFull);
    }
    const bool rebuilt = RebuildIndexes();
    QCOMPARE(rebuilt, operation.isEmpty());
    QCOMPARE(boxes.boxes.size(), operation.isEmpty() ? 0 : 1);
    QVERIFY(!engine::InTransaction());
    // The dump and the index check use the engine as well, so the fault has to go first.
    engine::ClearFaults();
    EngineErrorFlag = false;
    QCOMPARE(DumpDataSet(), before);
    QVERIFY(TempIndxFiles(dir).isEmpty());
    // Comes after the dump, because its inserts would add records if a primary key were missing. A
    // failed rebuild must pass it too.
    CheckIndexes();
}

void TestReindex::missingTablesAreSkipped() {
    DataDir dir;
    QVERIFY(dir.ok());
    QVERIFY(FillTable(guest::Schema, 1, 4));
    QVERIFY(FillTable(names::Schema, 1, 4));
    QCOMPARE(engine::ReleaseTableFiles(), engine::Ok);
    const QStringList before = DumpDataSet();
    BoxLog boxes;
    QVERIFY(RebuildIndexes());
    QVERIFY(boxes.boxes.isEmpty());
    QCOMPARE(DumpDataSet(), before);
    // Starts as true, so a call that left it untouched would fail the check below.
    bool exists = true;
    QCOMPARE(engine::TableExists(tables::Schema.name(), exists), engine::Ok);
    QVERIFY(!exists);
    QVERIFY(TempIndxFiles(dir).isEmpty());
}

QTEST_GUILESS_MAIN(TestReindex)
#include "tst_reindex.moc"
