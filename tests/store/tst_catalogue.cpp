// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Catalogue.h"
#include "store/Errors.h"
#include "support/BoxLog.h"
#include "support/DataDir.h"

#include <QFile>
#include <QtTest>

using namespace engine;

namespace {

// Reads a counter from the buffer of the shared wedding record, so that record must be open first.
// The start value of -1 is one no test here expects: if the read leaves v alone, the comparison
// fails instead of passing as a counter of 0.
std::int16_t Counter(FieldNumber field) {
    std::int16_t v = -1;
    GetShort(WeddingRecord.record(), field, v);
    return v;
}

} // namespace

// The open tables and EngineErrorFlag are globals that outlive a test function, so tests that open
// tables close them at the end, and those that may raise the flag clear it.
class TestCatalogue : public QObject {
    Q_OBJECT

  private slots:
    void tableFileNamesInBackupOrder();
    void firstRunCreatesTheRecordAndAsksForDetails();
    void laterRunReadsTheRecord();
    void nextIdIsConsecutiveAndSurvivesARestart();
    void blankCounterGivesOne();
    void counterStopsAtItsLargestValue();
    void damagedWeddInitShowsItsBox();
    void checksMissingOrPresent();
};

// The list comparison is exact, so a changed order fails as surely as a missing name.
void TestCatalogue::tableFileNamesInBackupOrder() {
    const QStringList expected{"Budget.DB", "Checks.DB",   "Checks.PX",  "Guest.DB",
                               "Guest.PX",  "Guest.MB",    "Names.DB",   "Names.PX",
                               "Tables.DB", "Tables.PX",   "Vendor.DB",  "Vendor.PX",
                               "Vendor.MB", "WeddInit.DB", "Seating.DB", "Seating.PX"};
    QCOMPARE(TableFileNames(), expected);
}

void TestCatalogue::firstRunCreatesTheRecordAndAsksForDetails() {
    DataDir dir;
    BoxLog log;
    QVERIFY(OpenWeddingRecord()); // a new record: the caller asks for the details
    QVERIFY(WeddingRecord.isOpen());
    QVERIFY(QFile::exists(dir.file("WeddInit.DB")));
    std::int32_t count = 0;
    QCOMPARE(CountRecords(WeddingRecord.table(), count), Ok);
    QCOMPARE(count, 1);
    // Counters start at 0 and NextID adds one before handing out a number, so the first ID is 1.
    QCOMPARE(Counter(wedd::GuestID), std::int16_t(0));
    QCOMPARE(Counter(wedd::MemberID), std::int16_t(0));
    QCOMPARE(Counter(wedd::VendorID), std::int16_t(0));
    QCOMPARE(Counter(wedd::TableID), std::int16_t(0));
    QCOMPARE(Counter(wedd::PeoplePerTable), std::int16_t(8));
    QCOMPARE(Counter(wedd::TableType), std::int16_t(1));
    bool blank = false;
    IsBlank(WeddingRecord.record(), wedd::Bride, blank);
    QVERIFY(blank);
    QString type;
    FieldType(WeddingRecord.table(), wedd::Address, type);
    QCOMPARE(type, QString("A120"));
    QVERIFY(log.boxes.isEmpty());
    CloseLongLivedTables();
}

void TestCatalogue::laterRunReadsTheRecord() {
    DataDir dir;
    QVERIFY(OpenWeddingRecord());
    PutText(WeddingRecord.record(), wedd::Bride, "Ana");
    QCOMPARE(UpdateRecord(WeddingRecord.record()), Ok);
    // Closing here makes the next open take the name from the file, not from a buffer still in
    // memory.
    CloseLongLivedTables();

    QVERIFY(!OpenWeddingRecord()); // the record is there: nothing to ask
    QString bride;
    GetText(WeddingRecord.record(), wedd::Bride, 26, bride);
    QCOMPARE(bride, QString("Ana"));
    CloseLongLivedTables();
}

void TestCatalogue::nextIdIsConsecutiveAndSurvivesARestart() {
    DataDir dir;
    OpenWeddingRecord();
    QCOMPARE(NextID(wedd::GuestID), std::int16_t(1));
    QCOMPARE(NextID(wedd::GuestID), std::int16_t(2));
    QCOMPARE(NextID(wedd::VendorID), std::int16_t(1)); // counters are separate
    // The tables are closed before their session ends. Guest IDs 1 and 2 are used by now, so the 3
    // below can only come from a counter that was stored; one kept in memory would give 1 again.
    CloseLongLivedTables();
    EndSession();
    QCOMPARE(InitSession("NUPTOVA", 2), Ok);
    OpenWeddingRecord();
    QCOMPARE(NextID(wedd::GuestID), std::int16_t(3));
    CloseLongLivedTables();
}

void TestCatalogue::blankCounterGivesOne() {
    DataDir dir;
    OpenWeddingRecord();
    // A blank field is not the same as a stored 0, yet NextID has to count on from it as if it
    // were 0.
    PutBlank(WeddingRecord.record(), wedd::TableID);
    UpdateRecord(WeddingRecord.record());
    QCOMPARE(NextID(wedd::TableID), std::int16_t(1));
    CloseLongLivedTables();
}

void TestCatalogue::counterStopsAtItsLargestValue() {
    DataDir dir;
    BoxLog log;
    OpenWeddingRecord();
    // One below the largest 16-bit value: the next ID is 32767 and still valid, and the one after
    // has no room. NextID then returns 0, which is never a valid ID, and shows one box.
    PutShort(WeddingRecord.record(), wedd::GuestID, 32766);
    UpdateRecord(WeddingRecord.record());
    QCOMPARE(NextID(wedd::GuestID), std::int16_t(32767));
    QVERIFY(log.boxes.isEmpty());
    QCOMPARE(NextID(wedd::GuestID), std::int16_t(0));
    QCOMPARE(log.boxes.size(), 1);
    QCOMPARE(log.boxes[0].text, QString("Every family number up to 32767 has been used: no more "
                                        "can be added."));
    QCOMPARE(log.boxes[0].caption, QString("Error..."));
    QCOMPARE(log.boxes[0].icon, notify::Icon::Stop);
    QCOMPARE(Counter(wedd::GuestID), std::int16_t(32767)); // not wrapped
    // A used-up counter is no engine failure: the other counters and the
    // rest of the command go on working.
    QVERIFY(!EngineErrorFlag);
    QCOMPARE(NextID(wedd::VendorID), std::int16_t(1));
    CloseLongLivedTables();
    EngineErrorFlag = false;
}

void TestCatalogue::damagedWeddInitShowsItsBox() {
    DataDir dir;
    BoxLog log;
    QFile f(dir.file("WeddInit.DB"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("scribbled over").repeated(100));
    f.close();
    // False also means that an existing record was read, as in laterRunReadsTheRecord, so only
    // isOpen() tells failure from success.
    QVERIFY(!OpenWeddingRecord());
    QVERIFY(!WeddingRecord.isOpen());
    QCOMPARE(log.boxes.size(), 1);
    QCOMPARE(log.boxes[0].text,
             QString("WeddInit database is corrupted.\n\rPlease re-install the software."));
    QCOMPARE(log.boxes[0].caption, QString("Error..."));
    QCOMPARE(log.boxes[0].icon, notify::Icon::Stop);
    // Every later use of the record fails through the engine.
    QCOMPARE(NextID(wedd::GuestID), std::int16_t(0));
    EngineErrorFlag = false;
}

void TestCatalogue::checksMissingOrPresent() {
    DataDir dir;
    BoxLog log;
    // Unlike the wedding record, a missing checklist table is reported and not created.
    OpenChecks(nullptr);
    QVERIFY(!ChecksRecord.isOpen());
    QCOMPARE(log.boxes.size(), 1);
    QCOMPARE(log.boxes[0].text,
             QString("Checklist database doesn't exist.  \r\nPlease re-install the software"));
    QCOMPARE(log.boxes[0].caption, QString("Error..."));
    QCOMPARE(log.boxes[0].icon, notify::Icon::Stop);

    QCOMPARE(CreateIndexedTable("Checks", checks::Schema.fieldNames(), checks::Schema.typeCodes(),
                                checks::Schema.keyFieldCount(), 0),
             Ok);
    OpenChecks(nullptr);
    QVERIFY(ChecksRecord.isOpen());
    // Still the one box from the first call: the successful open added none.
    QCOMPARE(log.boxes.size(), 1);
    CloseLongLivedTables();
}

// No GUI application is needed, because BoxLog records the message boxes for the tests to compare.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
