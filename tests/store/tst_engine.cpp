// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Engine.h"
#include "support/DataDir.h"
#include "support/NoteRecords.h"

#include <QFile>
#include <QtTest>
#include <sqlite3.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace engine;

namespace {

// A keyed table of people: Family S, Member S, Name A12, Born D, Gift $, Note M1.
void MakePeople(int keyCount = 2) {
    // A failed check returns from this helper only, so the calling test carries on with whatever
    // was created so far.
    QCOMPARE(CreateTable("People", {"Family", "Member", "Name", "Born", "Gift", "Note"},
                         {"S", "S", "A12", "D", "$", "M1"}),
             Ok);
    // With a count of 2 the key is Family plus Member. With 0 the table has no key, so records
    // stay in stored order and duplicates are accepted.
    if (keyCount > 0) {
        QCOMPARE(AddIndex("People", keyCount, {}, PrimaryIndex), Ok);
    }
}

// Keeps a table open for one scope. Tests use inner blocks around it because emptying, deleting or
// replacing a table is refused while it is open.
struct Open {
    TableHandle t = 0;
    RecordHandle r = 0;
    // Index 0 opens in primary key order, or in stored order if there is no key; another number is
    // the field of a secondary index. A failure is not reported here: the record buffer is not
    // opened, and the test notices at its next checked call.
    explicit Open(const QString& name, FieldNumber index = 0) {
        if (OpenTable(name, t, index) == Ok) {
            OpenRecord(t, r);
        }
    }
    ~Open() {
        if (t) {
            CloseTable(t);
        }
    }
    // Clears the buffer first, so Born, Gift and Note go in blank instead of keeping values from
    // an earlier read. The caller's buffer contents are lost. Only the insert's result is
    // returned, since that is where a key violation shows.
    Result add(int family, int member, const QString& name) {
        ClearRecord(r);
        PutShort(r, 1, static_cast<std::int16_t>(family));
        PutShort(r, 2, static_cast<std::int16_t>(member));
        PutText(r, 3, name);
        return InsertRecord(r);
    }
    // Reads the buffer and not the table, so ReadRecord has to come first. The size of 256 is far
    // above the A12 width and cuts nothing.
    QString name() {
        QString s;
        GetText(r, 3, 256, s);
        return s;
    }
    // Names in walk order from the first record.
    QStringList walk() {
        // Moves the handle and overwrites its buffer: afterwards it stands on the last record with
        // that record loaded. Tests that care about position have to set it again. An empty table
        // gives an empty list.
        QStringList out;
        if (GotoFirst(t) != Ok) {
            return out;
        }
        do {
            if (ReadRecord(r) != Ok) {
                // The marker makes a failed read show up in the list comparison; a list that
                // merely ended early could pass for a shorter table.
                out << "<read failed>";
                break;
            }
            out << name();
        } while (GotoNext(t) == Ok);
        return out;
    }
};

// Every field of the record `rowid` as SQLite holds it (quote(): texts in
// quotes, blobs in hex, NULL for a blank), read past the engine.
QStringList Stored(const QString& file, qint64 rowid, int fields) {
    QStringList out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        QByteArray sql = "SELECT ";
        for (int i = 1; i <= fields; ++i) {
            sql += (i > 1 ? ", quote(f" : "quote(f") + QByteArray::number(i) + ')';
        }
        sql += " FROM records WHERE rowid = " + QByteArray::number(rowid);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < fields; ++i) {
                out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

} // namespace

class TestEngine : public QObject {
    Q_OBJECT

  private slots:
    void blankIsNotZero();
    void textIsCutToWidthInCharacters();
    void cutKeepsSurrogatePairsWhole_data();
    void cutKeepsSurrogatePairsWhole();
    void keyOrderAndKeyViolation();
    void storedOrderWithoutIndex();
    void searches();
    void searchesStandOnTheWholeRecord_data();
    void searchesStandOnTheWholeRecord();
    void deleteLeavesFollowerCurrent();
    void walkWithWritesKeepsItsPlace_data();
    void walkWithWritesKeepsItsPlace();
    void changesThroughAnotherHandle();
    void firstRecordAfterChanges_data();
    void firstRecordAfterChanges();
    void readFieldsReadsOnlyThose_data();
    void readFieldsReadsOnlyThose();
    void updateStoresTheWholeBuffer_data();
    void updateStoresTheWholeBuffer();
    void updateOfAWideRecord();
    void recordNumbersFollowChanges();
    void indexAddedUnderAnOpenTable();
    void endOfTableAndEmptyTable();
    void secondaryIndexOrder();
    void textOrderIsAReadersOrder();
    void primaryIndexTakesTheFieldCount();
    void tableHeldByATransactionIsNotReplaced();
    void missingColumnIsCorruption();
    void memoRoundTrip();
    void copyEmptyAddDelete();
    void handlesAndArguments_data();
    void handlesAndArguments();
    void closedHandlesAreForgotten_data();
    void closedHandlesAreForgotten();
    void dates_data();
    void dates();
    void survivesANewSession();
    void damagedFileGivesCorruptCode_data();
    void damagedFileGivesCorruptCode();
    void readOnlyFile();
    void transactionRollsBackEveryTable();
    void commitFailingMidwayUndoesEveryFile_data();
    void commitFailingMidwayUndoesEveryFile();
    void crashMidChangeIsRecovered();
    void changesMadeMidWalkAreOnDisk();
    void faultHookFiresOnNthCall();
    void namesAreChecked();
};

// Stores zeros and an empty text, then clears the buffer and reads the record back, so blankness
// is judged from what the table kept and not from leftovers of the Put calls.
void TestEngine::blankIsNotZero() {
    DataDir dir;
    MakePeople();
    Open p("People");
    QCOMPARE(ClearRecord(p.r), Ok);
    PutShort(p.r, 1, 0);
    PutShort(p.r, 2, 1);
    PutText(p.r, 3, "");
    PutDouble(p.r, 5, 0.0);
    QCOMPARE(InsertRecord(p.r), Ok);
    QCOMPARE(ClearRecord(p.r), Ok);
    QCOMPARE(GotoFirst(p.t), Ok);
    QCOMPARE(ReadRecord(p.r), Ok);
    bool blank = true;
    QCOMPARE(IsBlank(p.r, 1, blank), Ok);
    QVERIFY(!blank); // 0 is a value
    QCOMPARE(IsBlank(p.r, 3, blank), Ok);
    QVERIFY(blank); // an empty text leaves a text field blank
    QCOMPARE(IsBlank(p.r, 5, blank), Ok);
    QVERIFY(!blank);
    QCOMPARE(IsBlank(p.r, 4, blank), Ok);
    QVERIFY(blank); // never written
    // PutBlank works on the buffer alone: the check below needs no UpdateRecord in between.
    QCOMPARE(PutBlank(p.r, 1), Ok);
    QCOMPARE(IsBlank(p.r, 1, blank), Ok);
    QVERIFY(blank);
}

// The kept text "José María Ñ" is 12 characters but 15 bytes in UTF-8, so a width counted in bytes
// would lose its end.
void TestEngine::textIsCutToWidthInCharacters() {
    DataDir dir;
    MakePeople();
    Open p("People");
    QCOMPARE(p.add(1, 1, QString::fromUtf8("José María Ñúñez")), Ok);
    QCOMPARE(ReadRecord(p.r), Ok);
    QCOMPARE(p.name(), QString::fromUtf8("José María Ñ")); // 12 characters, not bytes
    QString cut;
    // A buffer size of 5 gives back four characters here, so the size passed is not simply the
    // number of characters returned.
    QCOMPARE(GetText(p.r, 3, 5, cut), Ok);
    QCOMPARE(cut, QString::fromUtf8("José"));
}

void TestEngine::cutKeepsSurrogatePairsWhole_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("size"); // GetText's buffer size, 0 for the field's width
    QTest::addColumn<QString>("read");
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    // Eleven letters and the emoji make 12 characters but 13 UTF-16 units. Counting units would
    // cut the pair in the middle.
    QTest::newRow("emoji as the last character that fits")
        << QString(11, 'x') + smile + "yy" << 0 << QString(11, 'x') + smile;
    QTest::newRow("emoji just past the width") << QString(12, 'x') + smile << 0 << QString(12, 'x');
    // Twelve of the fourteen emojis fit, which is 24 UTF-16 units in a field of width 12.
    QTest::newRow("emojis only") << smile.repeated(14) << 0 << smile.repeated(12);
    QTest::newRow("reading into a smaller buffer")
        << QString(3, 'x') + smile + "abc" << 5 << QString(3, 'x') + smile;
}

// Sends each text through the table and checks both cuts: the one to the field's width on the way
// in and the one to the buffer size on the way out.
void TestEngine::cutKeepsSurrogatePairsWhole() {
    QFETCH(QString, typed);
    QFETCH(int, size);
    QFETCH(QString, read);
    DataDir dir;
    MakePeople(); // Name is A12
    Open p("People");
    QCOMPARE(p.add(1, 1, typed), Ok);
    // Clearing the buffer before the read makes sure that the text compared comes from the table.
    ClearRecord(p.r);
    QCOMPARE(ReadRecord(p.r), Ok);
    QString text;
    QCOMPARE(GetText(p.r, 3, size > 0 ? size : 256, text), Ok);
    QCOMPARE(text, read);
    // Half a surrogate pair has no UTF-8 form, so a conversion would turn it into a replacement
    // character or a question mark.
    QVERIFY(!text.contains(QChar::ReplacementCharacter) && !text.contains('?'));
}

// Follows one table through inserts, refused changes and key moves. Each step builds on the
// records the previous one left, so the expected lists grow and reorder from top to bottom.
void TestEngine::keyOrderAndKeyViolation() {
    DataDir dir;
    MakePeople();
    Open p("People");
    // The records go in out of order on purpose. The walk sorts by Family as a signed number and
    // then by Member: (-2,5), (3,1), (7,1), (7,2).
    QCOMPARE(p.add(7, 2, "Gina"), Ok);
    QCOMPARE(p.add(3, 1, "Carl"), Ok);
    QCOMPARE(p.add(7, 1, "Fred"), Ok);
    QCOMPARE(p.add(-2, 5, "Neg"), Ok);
    QCOMPARE(p.add(7, 1, "Dup"), KeyViolation);
    QCOMPARE(p.walk(), QStringList({"Neg", "Carl", "Fred", "Gina"}));
    std::int32_t count = 0;
    QCOMPARE(CountRecords(p.t, count), Ok);
    QCOMPARE(count, 4);
    // Updating onto another record's key is refused and changes nothing.
    QCOMPARE(GotoRecord(p.t, 4), Ok);
    QCOMPARE(ReadRecord(p.r), Ok);
    // Record 4 is Gina with key (7,2); Member 1 would give her Fred's key (7,1).
    PutShort(p.r, 2, 1);
    QCOMPARE(UpdateRecord(p.r), KeyViolation);
    QCOMPARE(p.walk(), QStringList({"Neg", "Carl", "Fred", "Gina"}));
    // Updating a key moves the record to its new place.
    QCOMPARE(GotoRecord(p.t, 2), Ok);
    QCOMPARE(ReadRecord(p.r), Ok);
    // Carl's key goes from (3,1) to (9,1), which takes him from second place to behind Gina at
    // (7,2).
    PutShort(p.r, 1, 9);
    QCOMPARE(UpdateRecord(p.r), Ok);
    // No Goto call comes between: the handle stays on the record it has just moved, at its new
    // place.
    QCOMPARE(ReadRecord(p.r), Ok);
    QCOMPARE(p.name(), QString("Carl"));
    QCOMPARE(p.walk(), QStringList({"Neg", "Fred", "Gina", "Carl"}));
    // A blank key field is one value: a second blank family with member 1
    // is a duplicate too, and blanks come first.
    ClearRecord(p.r);
    // Family is left blank by the clear, so the key is (blank,1), which sorts even before -2.
    PutShort(p.r, 2, 1);
    PutText(p.r, 3, "Blank");
    QCOMPARE(InsertRecord(p.r), Ok);
    // The insert leaves the buffer as it was, so the same key is offered a second time.
    QCOMPARE(InsertRecord(p.r), KeyViolation);
    QCOMPARE(p.walk(), QStringList({"Blank", "Neg", "Fred", "Gina", "Carl"}));
    // A refused record inside a transaction leaves the rest of it standing.
    QCOMPARE(BeginTransaction(), Ok);
    QCOMPARE(p.add(20, 1, "T1"), Ok);
    QCOMPARE(p.add(20, 1, "T1 again"), KeyViolation);
    QCOMPARE(p.add(21, 1, "T2"), Ok);
    QCOMPARE(CommitTransaction(), Ok);
    QCOMPARE(p.walk(), QStringList({"Blank", "Neg", "Fred", "Gina", "Carl", "T1", "T2"}));
    QCOMPARE(CountRecords(p.t, count), Ok);
    // Five records before the transaction plus T1 and T2; the refused one is not counted.
    QCOMPARE(count, 7);
}

// Without a primary key the walk gives the records in the order they were added, repeats included.
void TestEngine::storedOrderWithoutIndex() {
    DataDir dir;
    MakePeople(0);
    Open p("People");
    QCOMPARE(p.add(5, 1, "E"), Ok);
    QCOMPARE(p.add(1, 1, "A"), Ok);
    QCOMPARE(p.add(5, 1, "E again"), Ok); // no key, no violation
    QCOMPARE(p.walk(), QStringList({"E", "A", "E again"}));
    // SearchKey works on the leading fields of the primary key, so a table without one is refused
    // with its own code and not with "not found".
    QCOMPARE(SearchKey(p.t, p.r, 1, SearchFirst), TableNotIndexed);
}

// Covers searches by part of the key, by the whole key and by one ordinary field. The value looked
// for is taken from the record buffer, so it has to be put there before the search call.
void TestEngine::searches() {
    DataDir dir;
    MakePeople();
    Open p("People");
    p.add(3, 1, "Carl");
    p.add(7, 1, "Fred");
    p.add(7, 2, "Gina");
    p.add(7, 4, "Hank");
    p.add(9, 1, "Ivy");

    // First match on the leading key field, then the next ones, then none.
    ClearRecord(p.r);
    PutShort(p.r, 1, 7);
    QCOMPARE(SearchKey(p.t, p.r, 1, SearchFirst), Ok);
    QCOMPARE(ReadRecord(p.r), Ok);
    QCOMPARE(p.name(), QString("Fred"));
    // The read in between replaced the buffer with Fred's record, but its Family is still 7, so
    // the search goes on for the same value.
    QCOMPARE(SearchKey(p.t, p.r, 1, SearchNext), Ok);
    QCOMPARE(ReadRecord(p.r), Ok);
    QCOMPARE(p.name(), QString("Gina"));
    QCOMPARE(SearchKey(p.t, p.r, 1, SearchNext), Ok);
    QCOMPARE(ReadRecord(p.r), Ok);
    QCOMPARE(p.name(), QString("Hank"));
    QCOMPARE(SearchKey(p.t, p.r, 1, SearchNext), RecordNotFound);

    // Both key fields.
    ClearRecord(p.r);
    PutShort(p.r, 1, 7);
    PutShort(p.r, 2, 3);
    // Key (7,3) would fall between Gina (7,2) and Hank (7,4). The search needs an exact match and
    // does not settle for the nearest record.
    QCOMPARE(SearchKey(p.t, p.r, 2, SearchFirst), RecordNotFound);
    PutShort(p.r, 2, 4);
    QCOMPARE(SearchKey(p.t, p.r, 2, SearchFirst), Ok);
    QCOMPARE(ReadRecord(p.r), Ok);
    QCOMPARE(p.name(), QString("Hank"));
    // The key has two fields, so asking for three is an argument error.
    QCOMPARE(SearchKey(p.t, p.r, 3, SearchFirst), ArgumentOutOfRange);

    // One field that is not a key.
    ClearRecord(p.r);
    PutText(p.r, 3, "Ivy");
    QCOMPARE(SearchField(p.t, p.r, 3, SearchFirst), Ok);
    QCOMPARE(ReadRecord(p.r), Ok);
    std::int16_t family = 0;
    GetShort(p.r, 1, family);
    QCOMPARE(family, std::int16_t(9));
    ClearRecord(p.r);
    PutText(p.r, 3, "ivy");
    // Searching tells upper from lower case, although the order of a secondary index sets them
    // side by side.
    QCOMPARE(SearchField(p.t, p.r, 3, SearchFirst), RecordNotFound);
    // Field 6 is the memo, which cannot be searched by value.
    QCOMPARE(SearchField(p.t, p.r, 6, SearchFirst), CannotSearchOnBlob);
}

void TestEngine::searchesStandOnTheWholeRecord_data() {
    QTest::addColumn<int>("index"); // the order the table is opened in
    QTest::newRow("key order") << 0;
    QTest::newRow("secondary index on the name") << 3;
}

// A record found by a search is read whole, the walk goes on from it in the
// table's order, and an update from a buffer filled only for the search
// stores that buffer (its blanks too).
void TestEngine::searchesStandOnTheWholeRecord() {
    QFETCH(int, index);
    DataDir dir;
    MakePeople();
    QCOMPARE(AddIndex("People", 1, {3}, MaintainedSecondaryIndex), Ok);
    Open p("People", FieldNumber(index));
    p.add(1, 1, "Moe");
    p.add(2, 1, "Amy");
    p.add(3, 1, "Zed");
    ClearRecord(p.r);
    PutShort(p.r, 1, 2);
    PutShort(p.r, 2, 1);
    QCOMPARE(SearchKey(p.t, p.r, 2, SearchFirst), Ok);
    QCOMPARE(ReadRecord(p.r), Ok);
    PutDouble(p.r, 5, 4.5);
    QCOMPARE(UpdateRecord(p.r), Ok);

    for (int round = 0; round < 2; ++round) {
        ClearRecord(p.r);
        PutShort(p.r, 1, 2);
        PutShort(p.r, 2, 1);
        QCOMPARE(SearchKey(p.t, p.r, 2, SearchFirst), Ok);
        ClearRecord(p.r);
        QCOMPARE(ReadRecord(p.r), Ok);
        double gift = 0;
        QCOMPARE(GetDouble(p.r, 5, gift), Ok);
        QCOMPARE(p.name(), round == 0 ? QString("Amy") : QString("Bea"));
        QCOMPARE(gift, 4.5);
        QCOMPARE(GotoNext(p.t), Ok);
        QCOMPARE(ReadRecord(p.r), Ok);
        QCOMPARE(p.name(), index == 0 ? QString("Zed") : QString("Moe"));

        ClearRecord(p.r);
        PutText(p.r, 3, round == 0 ? "Amy" : "Bea");
        QCOMPARE(SearchField(p.t, p.r, 3, SearchFirst), Ok);
        QCOMPARE(ReadRecord(p.r), Ok);
        std::int16_t family = 0;
        QCOMPARE(GetShort(p.r, 1, family), Ok);
        QCOMPARE(family, std::int16_t(2));
        PutText(p.r, 3, "Bea");
        QCOMPARE(UpdateRecord(p.r), Ok);
    }
    // Found and updated without being read: the buffer as it stands.
    ClearRecord(p.r);
    PutShort(p.r, 1, 2);
    PutShort(p.r, 2, 1);
    QCOMPARE(SearchKey(p.t, p.r, 2, SearchFirst), Ok);
    QCOMPARE(UpdateRecord(p.r), Ok);
    QCOMPARE(Stored(dir.file("People.DB"), 2, 5), QStringList({"2", "1", "NULL", "NULL", "NULL"}));
    ClearRecord(p.r);
    QCOMPARE(SearchField(p.t, p.r, 3, SearchFirst), Ok); // the blank name
    QCOMPARE(ReadRecord(p.r), Ok);
    std::int16_t family = 0;
    QCOMPARE(GetShort(p.r, 1, family), Ok);
    QCOMPARE(family, std::int16_t(2));

}

// Checks where a delete leaves the handle: on the follower, on the new last record if there is no
// follower, or on nothing once the table is empty.
void TestEngine::deleteLeavesFollowerCurrent() {
    DataDir dir;
    MakePeople();
    Open p("People");
    p.add(1, 1, "A");
    p.add(2, 1, "B");
    p.add(3, 1, "C");
    QCOMPARE(GotoRecord(p.t, 2), Ok);
    QCOMPARE(DeleteCurrent(p.t), Ok);
    QCOMPARE(ReadRecord(p.r), Ok);
    QCOMPARE(p.name(), QString("C"));
    // Deleting the last record leaves the new last one current.
    QCOMPARE(DeleteCurrent(p.t), Ok);
    QCOMPARE(ReadRecord(p.r), Ok);
    QCOMPARE(p.name(), QString("A"));
    QCOMPARE(DeleteCurrent(p.t), Ok);
    // With no record left, reading reports TableEmpty, unlike the RecordNotFound given when
    // another handle has deleted the current record.
    QCOMPARE(ReadRecord(p.r), TableEmpty);
    QCOMPARE(DeleteCurrent(p.t), TableEmpty);

    // A walk that deletes every second record as it goes.
    for (int i = 1; i <= 6; ++i) {
        p.add(i, 1, QString::number(i));
    }
    QCOMPARE(GotoFirst(p.t), Ok);
    int visits = 0;
    Result r = Ok;
    // Odd visits step and even visits delete. Visit 2 deletes "2" and stands on "3", visit 3 steps
    // to "4", and so on. Visit 6 deletes "6", which leaves "5" current, and visit 7 finds the end.
    // The limit of 20 keeps a walk that fails to advance from looping forever.
    while (r == Ok && visits < 20) {
        if (++visits % 2 == 0) {
            QCOMPARE(DeleteCurrent(p.t), Ok); // its follower is current now
        } else {
            r = GotoNext(p.t);
        }
    }
    QCOMPARE(r, EndOfTable);
    QCOMPARE(p.walk(), QStringList({"1", "3", "5"}));
}

void TestEngine::walkWithWritesKeepsItsPlace_data() {
    QTest::addColumn<int>("keyCount");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("names"); // families 1, 2, ... in this order; "" is blank
    QTest::addColumn<QStringList>("order"); // the walk, by name
    // Families 2 and 5 are blank, and families 1 and 4 are both Moe. The name alone therefore
    // cannot tell a walk where it stood, which is what the secondary index row tries out.
    const QStringList names{"Moe", "", "Amy", "Moe", "", "zed", "007", "Bea"};
    QTest::newRow("primary key") << 2 << 0 << names << names;
    QTest::newRow("stored order") << 0 << 0 << names << names;
    // Blanks come first, then the texts; equal texts in stored order.
    QTest::newRow("secondary index with blanks and repeats")
        << 2 << 3 << names << QStringList{"", "", "007", "Amy", "Bea", "Moe", "Moe", "zed"};
}

// Every record visited is changed (a field outside the order), through the
// walking handle or through a second one, and the walk still visits every
// record once in its order: each write lets go of the walk's statement, and
// the next step finds its place again from the current record's key.
void TestEngine::walkWithWritesKeepsItsPlace() {
    QFETCH(int, keyCount);
    QFETCH(int, index);
    QFETCH(QStringList, names);
    QFETCH(QStringList, order);
    DataDir dir;
    MakePeople(keyCount);
    if (index > 0) {
        // The secondary index comes on top of the primary key and is made before the records, so
        // the inserts below have to maintain it.
        QCOMPARE(AddIndex("People", 1, {FieldNumber(index)}, MaintainedSecondaryIndex), Ok);
    }
    {
        // The records are added through a handle of its own, which closes before the table is
        // opened again in the order under test.
        Open p("People");
        for (int i = 0; i < names.size(); ++i) {
            QCOMPARE(p.add(i + 1, 1, names[i]), Ok);
        }
    }
    Open p("People", FieldNumber(index));
    Open other("People");
    QCOMPARE(p.walk(), order);
    // The first pass writes through the walking handle and the second through the other one. Both
    // change Gift, field 5, which is in none of the orders.
    for (const bool throughOther : {false, true}) {
        QStringList visited;
        int step = 0;
        Result r = GotoFirst(p.t);
        // The size limit allows one visit more than there are records, so a walk that repeats
        // itself stops and fails the comparison instead of running on.
        while (r == Ok && visited.size() <= names.size()) {
            QCOMPARE(ReadRecord(p.r), Ok);
            visited << p.name();
            ++step;
            if (throughOther) {
                std::int16_t family = 0;
                GetShort(p.r, 1, family);
                // Found by family in the second handle, in whatever order it walks.
                QCOMPARE(GotoFirst(other.t), Ok);
                std::int16_t f = 0;
                // Family is unique here, so it identifies the record even where names repeat. When
                // the loop stops, the second buffer holds that record and only Gift is changed in
                // it.
                while (ReadRecord(other.r) == Ok && GetShort(other.r, 1, f) == Ok && f != family) {
                    QCOMPARE(GotoNext(other.t), Ok);
                }
                PutDouble(other.r, 5, step);
                QCOMPARE(UpdateRecord(other.r), Ok);
            } else {
                PutDouble(p.r, 5, step);
                QCOMPARE(UpdateRecord(p.r), Ok);
            }
            r = GotoNext(p.t);
        }
        QCOMPARE(r, EndOfTable);
        QCOMPARE(visited, order);
    }
    // An insert mid-walk is walked where it belongs.
    QCOMPARE(GotoFirst(p.t), Ok);
    QCOMPARE(GotoNext(p.t), Ok);
    QCOMPARE(GotoNext(p.t), Ok);
    // Two steps have put the walk on the third record. Zoe belongs further on in each of the three
    // orders: family 99 is the highest key and the latest stored, and her name sorts after Moe.
    QCOMPARE(other.add(99, 1, "Zoe"), Ok);
    QStringList rest;
    do {
        QCOMPARE(ReadRecord(p.r), Ok);
        rest << p.name();
    } while (GotoNext(p.t) == Ok);
    // Leaves out the two records that were already behind the handle when collecting began. This
    // walk moves the handle, so it has to come after the rest has been gathered.
    QStringList expected = p.walk().mid(2);
    QCOMPARE(rest, expected);
    QVERIFY(expected.contains("Zoe"));
}

// Handles a and b have separate positions and buffers on one table. Each part changes through b
// the record a stands on, and then checks what a reads and where its next step leads.
void TestEngine::changesThroughAnotherHandle() {
    DataDir dir;
    MakePeople();
    Open a("People");
    Open b("People");
    for (int i = 1; i <= 5; ++i) {
        QCOMPARE(a.add(i, 1, QString::number(i)), Ok);
    }
    // b changes the record a's walk stands on: a reads the change, and its
    // walk goes on from there.
    QCOMPARE(GotoFirst(a.t), Ok);
    QCOMPARE(GotoNext(a.t), Ok);
    QCOMPARE(GotoRecord(b.t, 2), Ok);
    QCOMPARE(ReadRecord(b.r), Ok);
    PutText(b.r, 3, "two");
    QCOMPARE(UpdateRecord(b.r), Ok);
    // ReadRecord goes to the table again, so a sees b's update without moving.
    QCOMPARE(ReadRecord(a.r), Ok);
    QCOMPARE(a.name(), QString("two"));
    QCOMPARE(GotoNext(a.t), Ok);
    QCOMPARE(ReadRecord(a.r), Ok);
    QCOMPARE(a.name(), QString("3"));
    // Puts the old name back so that the names match the original numbers in the last walk.
    QCOMPARE(GotoRecord(b.t, 2), Ok);
    QCOMPARE(ReadRecord(b.r), Ok);
    PutText(b.r, 3, "2");
    QCOMPARE(UpdateRecord(b.r), Ok);
    // b deletes the record a stands on: a reads "not found" and steps on to
    // the record that followed it.
    QCOMPARE(GotoRecord(a.t, 3), Ok);
    QCOMPARE(GotoRecord(b.t, 3), Ok);
    QCOMPARE(DeleteCurrent(b.t), Ok);
    QCOMPARE(ReadRecord(a.r), RecordNotFound);
    // Updating a record that is gone is refused as well; it does not bring the record back.
    QCOMPARE(UpdateRecord(a.r), RecordNotFound);
    QCOMPARE(GotoNext(a.t), Ok);
    QCOMPARE(ReadRecord(a.r), Ok);
    QCOMPARE(a.name(), QString("4"));
    // b moves the record a stands on to the end of the key order: a still
    // reads it, and its next step follows the record's new place.
    QCOMPARE(GotoRecord(b.t, 1), Ok);
    QCOMPARE(GotoRecord(a.t, 1), Ok);
    QCOMPARE(ReadRecord(b.r), Ok);
    // The key goes from (1,1) to (50,1), beyond the last one, (5,1). The name stays "1".
    PutShort(b.r, 1, 50);
    QCOMPARE(UpdateRecord(b.r), Ok);
    QCOMPARE(ReadRecord(a.r), Ok);
    QCOMPARE(a.name(), QString("1"));
    // The step starts from the record's present place, now the last, so it reports the end and
    // does not go to "2".
    QCOMPARE(GotoNext(a.t), EndOfTable);
    std::int32_t count = 0;
    QCOMPARE(CountRecords(a.t, count), Ok);
    QCOMPARE(count, 4);
    QCOMPARE(a.walk(), QStringList({"2", "4", "5", "1"}));
}

void TestEngine::firstRecordAfterChanges_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("throughOther"); // the change made through a second handle
    QTest::addColumn<QStringList>("first"); // name, gift, memo of the first record
    QTest::addColumn<QStringList>("walk");
    const QStringList amy{"Amy", "", ""};
    for (const bool other : {false, true}) {
        const char* by = other ? " through another handle" : " through the same handle";
        QTest::addRow("nothing%s", by) << "nothing" << other << amy
                                       << QStringList{"Amy", "Bob", "Cid"};
        QTest::addRow("first renamed%s", by)
            << "rename" << other << QStringList{"Ann", "2.5", "memo"}
            << QStringList{"Ann", "Bob", "Cid"};
        QTest::addRow("first moved last%s", by) << "move" << other
                                                << QStringList{"Bob", "7.5", "bob"}
                                                << QStringList{"Bob", "Cid", "Amy"};
        QTest::addRow("first deleted%s", by) << "delete" << other
                                             << QStringList{"Bob", "7.5", "bob"}
                                             << QStringList{"Bob", "Cid"};
        QTest::addRow("record put before the first%s", by)
            << "insert" << other << QStringList{"Zed", "", ""}
            << QStringList{"Zed", "Amy", "Bob", "Cid"};
    }
}

// A table's open stands on its first record, and GotoFirst then reads the
// first record as it is stored now: a change of it, a record moved away or
// put before it, through the open handle or another one, is never hidden by
// what the open read; nor does a buffer keep anything of the record it held
// before (a blank field reads blank).
void TestEngine::firstRecordAfterChanges() {
    QFETCH(QString, change);
    QFETCH(bool, throughOther);
    QFETCH(QStringList, first);
    QFETCH(QStringList, walk);
    DataDir dir;
    MakePeople();
    const auto putMemo = [](RecordHandle r, const QByteArray& bytes) {
        MemoHandle m = 0;
        QCOMPARE(OpenMemoWrite(r, 6, m, std::int32_t(bytes.size())), Ok);
        QCOMPARE(WriteMemo(m, std::int32_t(bytes.size()), 0, bytes), Ok);
        QCOMPARE(CloseMemo(m, 1), Ok);
    };
    {
        Open fill("People");
        QCOMPARE(fill.add(1, 1, "Amy"), Ok);
        QCOMPARE(fill.add(2, 1, "Bob"), Ok);
        PutDouble(fill.r, 5, 7.5);
        putMemo(fill.r, "bob");
        QCOMPARE(UpdateRecord(fill.r), Ok);
        QCOMPARE(fill.add(3, 1, "Cid"), Ok);
    }
    // Each open stands on the first record; none of these moves before the
    // change.
    Open p("People");
    Open watcher("People");
    Open other("People");
    // The watcher's buffer holds every field filled.
    PutText(watcher.r, 3, "Bob");
    PutDouble(watcher.r, 5, 7.5);
    putMemo(watcher.r, "bob");
    Open& by = throughOther ? other : p;
    if (change == "rename" || change == "move") {
        QCOMPARE(ReadRecord(by.r), Ok);
        if (change == "rename") {
            PutText(by.r, 3, "Ann");
            PutDouble(by.r, 5, 2.5);
            putMemo(by.r, "memo");
        } else {
            PutShort(by.r, 1, 9);
        }
        QCOMPARE(UpdateRecord(by.r), Ok);
    } else if (change == "delete") {
        QCOMPARE(DeleteCurrent(by.t), Ok);
    } else if (change == "insert") {
        QCOMPARE(by.add(0, 1, "Zed"), Ok);
    }
    Open fresh("People");
    for (Open* o : {&watcher, &p, &other, &fresh}) {
        QCOMPARE(GotoFirst(o->t), Ok);
        QCOMPARE(ReadRecord(o->r), Ok);
        QString name;
        QCOMPARE(GetText(o->r, 3, 256, name), Ok);
        bool giftBlank = false;
        QCOMPARE(IsBlank(o->r, 5, giftBlank), Ok);
        double gift = 0;
        QCOMPARE(GetDouble(o->r, 5, gift), Ok);
        MemoHandle m = 0;
        QCOMPARE(OpenMemoRead(o->r, 6, m), Ok);
        std::int32_t size = 0;
        QCOMPARE(MemoSize(m, size), Ok);
        QByteArray memo;
        if (size > 0) {
            QCOMPARE(ReadMemo(m, size, 0, memo), Ok);
        }
        QCOMPARE(CloseMemo(m, 0), Ok);
        const QStringList read{name, giftBlank ? QString() : QString::number(gift),
                               QString::fromUtf8(memo)};
        QCOMPARE(read, first);
    }
    QCOMPARE(watcher.walk(), walk);
    QCOMPARE(p.walk(), walk);
}

void TestEngine::readFieldsReadsOnlyThose_data() {
    QTest::addColumn<QString>("standing"); // how the current record was reached
    QTest::addColumn<bool>("changedElsewhere"); // another handle changed it since
    for (const bool changed : {false, true}) {
        const char* since = changed ? ", changed through another handle since" : "";
        QTest::addRow("walk%s", since) << "walk" << changed;
        QTest::addRow("key search%s", since) << "key" << changed;
        QTest::addRow("field search%s", since) << "field" << changed;
        QTest::addRow("record number%s", since) << "number" << changed;
    }
}

// ReadFields reads the fields asked for as the record stands stored, and
// leaves every other field of the buffer as it was.
void TestEngine::readFieldsReadsOnlyThose() {
    QFETCH(QString, standing);
    QFETCH(bool, changedElsewhere);
    DataDir dir;
    MakePeople();
    Open p("People");
    Open other("People");
    QCOMPARE(p.add(1, 1, "Amy"), Ok);
    QCOMPARE(p.add(2, 1, "Bob"), Ok);
    PutDouble(p.r, 5, 7.5);
    QCOMPARE(UpdateRecord(p.r), Ok);
    QCOMPARE(p.add(3, 1, "Cid"), Ok);
    if (standing == "walk") {
        QCOMPARE(GotoFirst(p.t), Ok);
        QCOMPARE(GotoNext(p.t), Ok);
    } else if (standing == "number") {
        QCOMPARE(GotoRecord(p.t, 2), Ok);
    } else {
        ClearRecord(p.r);
        if (standing == "key") {
            PutShort(p.r, 1, 2);
            PutShort(p.r, 2, 1);
            QCOMPARE(SearchKey(p.t, p.r, 2, SearchFirst), Ok);
        } else {
            PutText(p.r, 3, "Bob");
            QCOMPARE(SearchField(p.t, p.r, 3, SearchFirst), Ok);
        }
    }
    QString expectedName = "Bob";
    if (changedElsewhere) {
        QCOMPARE(GotoRecord(other.t, 2), Ok);
        QCOMPARE(ReadRecord(other.r), Ok);
        PutText(other.r, 3, "Bea");
        PutDouble(other.r, 5, 1.5);
        QCOMPARE(UpdateRecord(other.r), Ok);
        expectedName = "Bea";
    }
    // The buffer holds other values in every field before.
    ClearRecord(p.r);
    PutShort(p.r, 1, 40);
    PutShort(p.r, 2, 41);
    PutText(p.r, 3, "Kept");
    QCOMPARE(ReadFields(p.r, {3, 5, 1}), Ok);
    QCOMPARE(p.name(), expectedName);
    double gift = 0;
    QCOMPARE(GetDouble(p.r, 5, gift), Ok);
    QCOMPARE(gift, changedElsewhere ? 1.5 : 7.5);
    std::int16_t family = 0;
    std::int16_t member = 0;
    QCOMPARE(GetShort(p.r, 1, family), Ok);
    QCOMPARE(GetShort(p.r, 2, member), Ok);
    QCOMPARE(family, std::int16_t(2));
    QCOMPARE(member, std::int16_t(41)); // not asked for: as the buffer held it
    // The same record read whole, and the walk going on from it.
    QCOMPARE(ReadRecord(p.r), Ok);
    QCOMPARE(GetShort(p.r, 2, member), Ok);
    QCOMPARE(member, std::int16_t(1));
    QCOMPARE(GotoNext(p.t), Ok);
    QCOMPARE(ReadFields(p.r, {3}), Ok);
    QCOMPARE(p.name(), QString("Cid"));
    QCOMPARE(GetDouble(p.r, 5, gift), Ok);
    QCOMPARE(gift, changedElsewhere ? 1.5 : 7.5); // not asked for
    // A field that is not the table's, with every field checked first.
    QCOMPARE(ReadFields(p.r, {3, 7}), InvalidFieldHandle);
    QCOMPARE(ReadFields(p.r, {0}), InvalidFieldHandle);
    QCOMPARE(p.name(), QString("Cid"));
    QCOMPARE(ReadFields(RecordHandle(999), {3}), InvalidRecordHandle);
    // No current record: the one it stood on was deleted.
    QCOMPARE(GotoRecord(other.t, 3), Ok);
    QCOMPARE(DeleteCurrent(other.t), Ok);
    QCOMPARE(ReadFields(p.r, {3}), RecordNotFound);
    QCOMPARE(GotoFirst(other.t), Ok);
    QCOMPARE(DeleteCurrent(other.t), Ok);
    QCOMPARE(DeleteCurrent(other.t), Ok);
    QCOMPARE(ReadFields(p.r, {3}), TableEmpty);
}

void TestEngine::updateStoresTheWholeBuffer_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("stored"); // the record's fields after the update
    QTest::addColumn<QStringList>("walk");
    const QStringList amy{"1", "1", "'Amy'", "739038", "12.5", "X'6E6F7465'"};
    const QStringList walk{"Amy", "Bob"};
    // Each change comes with another one beside it (the amount, or for the
    // amount the date), so that each must be told apart from the rest.
    const auto with = [&amy](int field, const QString& value) {
        QStringList fields = amy;
        fields[field - 1] = value;
        if (field == 5) {
            fields[3] = "739039";
        } else {
            fields[4] = "7.25";
        }
        return fields;
    };
    QTest::newRow("nothing") << "nothing" << amy << walk;
    QTest::newRow("text") << "text" << with(3, "'Bea'") << QStringList{"Bea", "Bob"};
    QTest::newRow("text in case only") << "case" << with(3, "'amy'") << QStringList{"amy", "Bob"};
    QTest::newRow("text of as many characters, not bytes")
        << "accent" << with(3, "'Amé'") << QStringList{"Amé", "Bob"};
    QTest::newRow("text blanked") << "text blank" << with(3, "NULL") << QStringList{"", "Bob"};
    QTest::newRow("date") << "date" << with(4, "739039") << walk;
    QTest::newRow("amount") << "amount" << with(5, "0.0") << walk;
    QTest::newRow("amount blanked") << "amount blank" << with(5, "NULL") << walk;
    QTest::newRow("memo") << "memo" << with(6, "X'6D656D6F21'") << walk;
    QTest::newRow("key field: the record moves") << "key" << with(1, "5")
                                                 << QStringList{"Bob", "Amy"};
    // Another handle changed the record after this buffer was read: the
    // update stores this buffer whole, the other change is undone.
    QTest::newRow("changed through another handle first")
        << "stale" << with(3, "'Amy'") << walk;
}

// Whatever an update changes, the record holds exactly the buffer's fields
// afterwards (however little of it the update had to write), and the table
// walks in the order they give.
void TestEngine::updateStoresTheWholeBuffer() {
    QFETCH(QString, change);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, walk);
    DataDir dir;
    MakePeople();
    Open p("People");
    Date born = 0;
    QCOMPARE(EncodeDate(6, 1, 2024, born), Ok);
    QCOMPARE(born, Date(739038));
    ClearRecord(p.r);
    PutShort(p.r, 1, 1);
    PutShort(p.r, 2, 1);
    PutText(p.r, 3, "Amy");
    PutDate(p.r, 4, born);
    PutDouble(p.r, 5, 12.5);
    MemoHandle m = 0;
    QCOMPARE(OpenMemoWrite(p.r, 6, m, 4), Ok);
    QCOMPARE(WriteMemo(m, 4, 0, "note"), Ok);
    QCOMPARE(CloseMemo(m, 1), Ok);
    QCOMPARE(InsertRecord(p.r), Ok);
    QCOMPARE(p.add(2, 1, "Bob"), Ok);

    QCOMPARE(GotoFirst(p.t), Ok);
    QCOMPARE(ReadRecord(p.r), Ok);
    if (change == "text") {
        PutText(p.r, 3, "Bea");
    } else if (change == "case") {
        PutText(p.r, 3, "amy");
    } else if (change == "accent") {
        PutText(p.r, 3, QString::fromUtf8("Amé"));
    } else if (change == "text blank") {
        PutBlank(p.r, 3);
    } else if (change == "date") {
        PutDate(p.r, 4, born + 1);
    } else if (change == "amount") {
        PutDouble(p.r, 5, 0.0);
    } else if (change == "amount blank") {
        PutBlank(p.r, 5);
    } else if (change == "memo") {
        QCOMPARE(OpenMemoWrite(p.r, 6, m, 5), Ok);
        QCOMPARE(WriteMemo(m, 5, 0, "memo!"), Ok);
        QCOMPARE(CloseMemo(m, 1), Ok);
    } else if (change == "key") {
        PutShort(p.r, 1, 5);
    } else if (change == "stale") {
        Open other("People");
        QCOMPARE(ReadRecord(other.r), Ok);
        PutText(other.r, 3, "Zed");
        PutDouble(other.r, 5, 99.0);
        QCOMPARE(UpdateRecord(other.r), Ok);
    }
    if (change.startsWith("amount")) {
        PutDate(p.r, 4, born + 1);
    } else if (change != "nothing") {
        PutDouble(p.r, 5, 7.25);
    }
    QCOMPARE(UpdateRecord(p.r), Ok);
    QCOMPARE(Stored(dir.file("People.DB"), 1, 6), stored);
    QCOMPARE(Stored(dir.file("People.DB"), 2, 3), QStringList({"2", "1", "'Bob'"}));
    QCOMPARE(p.walk(), walk);
}

// A record of more fields than a change can be told apart for: the update
// writes every field.
void TestEngine::updateOfAWideRecord() {
    DataDir dir;
    QStringList names;
    QStringList types;
    for (int i = 1; i <= 70; ++i) {
        names << QStringLiteral("F%1").arg(i);
        types << QStringLiteral("S");
    }
    QCOMPARE(CreateTable("Wide", names, types), Ok);
    QCOMPARE(AddIndex("Wide", 1, {}, PrimaryIndex), Ok);
    Open w("Wide");
    ClearRecord(w.r);
    for (int i = 1; i <= 70; ++i) {
        PutShort(w.r, static_cast<FieldNumber>(i), static_cast<std::int16_t>(i));
    }
    QCOMPARE(InsertRecord(w.r), Ok);
    QCOMPARE(GotoFirst(w.t), Ok);
    QCOMPARE(ReadRecord(w.r), Ok);
    PutShort(w.r, 66, -66);
    PutBlank(w.r, 2);
    QCOMPARE(UpdateRecord(w.r), Ok);
    QStringList expected;
    for (int i = 1; i <= 70; ++i) {
        expected << (i == 2 ? QStringLiteral("NULL") : QString::number(i == 66 ? -66 : i));
    }
    QCOMPARE(Stored(dir.file("Wide.DB"), 1, 70), expected);
}

// Record numbers are positions in the table's order and are not kept with the record. They shift
// whenever any handle inserts, moves or deletes something ahead of them.
void TestEngine::recordNumbersFollowChanges() {
    DataDir dir;
    MakePeople();
    Open a("People");
    Open b("People");
    for (int i = 1; i <= 6; ++i) {
        QCOMPARE(a.add(i, 1, QString::number(i)), Ok);
    }
    // Leaves a on the record with its buffer loaded, which the update in the loop below depends
    // on. A failed call gives a marker text so that the comparison fails in the test itself.
    auto nameAt = [&](std::int32_t n) {
        if (GotoRecord(a.t, n) != Ok || ReadRecord(a.r) != Ok) {
            return QStringLiteral("<none>");
        }
        return a.name();
    };
    // A walk by record numbers that writes as it goes.
    QStringList seen;
    for (int n = 1; n <= 6; ++n) {
        seen << nameAt(n);
        PutDouble(a.r, 5, n);
        QCOMPARE(UpdateRecord(a.r), Ok);
    }
    QCOMPARE(seen, QStringList({"1", "2", "3", "4", "5", "6"}));
    // Another handle inserts a record before the current one: the numbers
    // after it shift by one.
    QCOMPARE(nameAt(3), QString("3"));
    // Family 0 sorts first, so "3" moves from number 3 to number 4.
    QCOMPARE(b.add(0, 1, "0"), Ok);
    QCOMPARE(nameAt(4), QString("3"));
    QCOMPARE(nameAt(5), QString("4"));
    // Another handle moves the first record to the end.
    QCOMPARE(GotoRecord(b.t, 1), Ok);
    QCOMPARE(ReadRecord(b.r), Ok);
    // Record "0" gets family 60 and goes last. The order is then 1, 2, 3, 4, 5, 6, 0, so the names
    // are back at their own numbers and "0" is number 7.
    PutShort(b.r, 1, 60);
    QCOMPARE(UpdateRecord(b.r), Ok);
    QCOMPARE(nameAt(5), QString("5"));
    QCOMPARE(nameAt(6), QString("6"));
    QCOMPARE(nameAt(7), QString("0"));
    // A delete: the record that followed takes the number.
    QCOMPARE(nameAt(2), QString("2"));
    QCOMPARE(DeleteCurrent(a.t), Ok);
    QCOMPARE(ReadRecord(a.r), Ok);
    QCOMPARE(a.name(), QString("3"));
    QCOMPARE(nameAt(3), QString("4"));
    QCOMPARE(nameAt(2), QString("3"));
    // Deleting "2" left six records, so number 7 has gone out of range.
    QCOMPARE(GotoRecord(a.t, 7), ArgumentOutOfRange);
}

// A primary index added (and taken back by a rollback) while a table is
// open in stored order: the open table walks in the new order from its
// current record on.
void TestEngine::indexAddedUnderAnOpenTable() {
    DataDir dir;
    MakePeople(0);
    Open p("People");
    for (int family : {5, 1, 4, 2, 3}) {
        QCOMPARE(p.add(family, 1, QString::number(family)), Ok);
    }
    // A search finds the first match in the order the table walks in, also
    // after that order changed.
    const auto firstOfMember = [&p] {
        ClearRecord(p.r);
        PutShort(p.r, 2, 1);
        std::int16_t family = 0;
        if (SearchField(p.t, p.r, 2, SearchFirst) != Ok || ReadRecord(p.r) != Ok ||
            GetShort(p.r, 1, family) != Ok) {
            return -1;
        }
        return int(family);
    };
    QCOMPARE(firstOfMember(), 5);
    QCOMPARE(GotoRecord(p.t, 3), Ok); // "4" in stored order
    QCOMPARE(BeginTransaction(), Ok);
    QCOMPARE(AddIndex("People", 2, {}, PrimaryIndex), Ok);
    QCOMPARE(GotoNext(p.t), Ok);
    QCOMPARE(ReadRecord(p.r), Ok);
    QCOMPARE(p.name(), QString("5")); // after "4" in key order
    QCOMPARE(GotoRecord(p.t, 2), Ok);
    QCOMPARE(ReadRecord(p.r), Ok);
    QCOMPARE(p.name(), QString("2"));
    QCOMPARE(RollbackTransaction(), Ok);
    QCOMPARE(GotoNext(p.t), Ok); // after "2" in stored order again
    QCOMPARE(ReadRecord(p.r), Ok);
    QCOMPARE(p.name(), QString("3"));
    QCOMPARE(p.walk(), QStringList({"5", "1", "4", "2", "3"}));
    QCOMPARE(firstOfMember(), 5);
    QCOMPARE(AddIndex("People", 2, {}, PrimaryIndex), Ok);
    QCOMPARE(firstOfMember(), 1);
}

// Pins down the codes that loops depend on, as an empty table, the end of a walk and a bad record
// number are reported differently.
void TestEngine::endOfTableAndEmptyTable() {
    DataDir dir;
    MakePeople();
    Open p("People");
    QCOMPARE(GotoFirst(p.t), TableEmpty);
    // Stepping in an empty table gives EndOfTable although GotoFirst gives TableEmpty, so a loop
    // on GotoNext ends the usual way.
    QCOMPARE(GotoNext(p.t), EndOfTable);
    QCOMPARE(GotoRecord(p.t, 1), TableEmpty);
    p.add(1, 1, "A");
    p.add(2, 1, "B");
    QCOMPARE(GotoFirst(p.t), Ok);
    QCOMPARE(GotoNext(p.t), Ok);
    QCOMPARE(GotoNext(p.t), EndOfTable);
    QCOMPARE(ReadRecord(p.r), Ok);
    QCOMPARE(p.name(), QString("B")); // stays on the last record
    QCOMPARE(GotoRecord(p.t, 3), ArgumentOutOfRange);
    // Record numbers start at 1.
    QCOMPARE(GotoRecord(p.t, 0), ArgumentOutOfRange);
}

// Opening by field 3 works only while an index on it exists.
void TestEngine::secondaryIndexOrder() {
    DataDir dir;
    MakePeople();
    {
        Open p("People");
        p.add(1, 1, "Zed");
        p.add(2, 1, "Amy");
        p.add(3, 1, "Moe");
    }
    TableHandle t = 0;
    QCOMPARE(OpenTable("People", t, 3), SecondaryIndexNotFound);
    // The index is added to a table that already has records, so it has to take in the existing
    // ones; the insert further down shows that it is kept up to date as well.
    QCOMPARE(AddIndex("People", 1, {3}, MaintainedSecondaryIndex), Ok);
    {
        Open byName("People", 3);
        QVERIFY(byName.t != 0);
        QCOMPARE(byName.walk(), QStringList({"Amy", "Moe", "Zed"}));
        byName.add(4, 1, "Bea");
        QCOMPARE(byName.walk(), QStringList({"Amy", "Bea", "Moe", "Zed"}));
    }
    QCOMPARE(DropIndex("People", 3), Ok);
    QCOMPARE(OpenTable("People", t, 3), SecondaryIndexNotFound);
}

// Names are ordered without regard to case or accents. A plain byte order would put "adams", "de
// Vries" and "Özil" after "Zimmer".
void TestEngine::textOrderIsAReadersOrder() {
    DataDir dir;
    MakePeople();
    QCOMPARE(AddIndex("People", 1, {3}, MaintainedSecondaryIndex), Ok);
    {
        Open p("People");
        // The counter becomes the family, which keeps the keys unique and tells the two spellings
        // apart later: "adams" is family 2 and "Adams" is family 7.
        int n = 0;
        for (const char* name :
             {"Zimmer", "adams", "MacLeod", "\xc3\x96zil", "Baker", "de Vries", "Adams", "Oates"}) {
            QCOMPARE(p.add(++n, 1, QString::fromUtf8(name)), Ok);
        }
    }
    Open byName("People", 3);
    QCOMPARE(byName.walk(), QStringList({"Adams", "adams", "Baker", "de Vries", "MacLeod", "Oates",
                                         QString::fromUtf8("\xc3\x96zil"), "Zimmer"}));
    // Finding a name still takes it exactly as written.
    ClearRecord(byName.r);
    PutText(byName.r, 3, "Adams");
    QCOMPARE(SearchField(byName.t, byName.r, 3, SearchFirst), Ok);
    QCOMPARE(ReadRecord(byName.r), Ok);
    std::int16_t family = 0;
    GetShort(byName.r, 1, family);
    // Family 7 proves that "Adams" was found and not "adams", which was stored earlier.
    QCOMPARE(family, std::int16_t(7));
}

void TestEngine::primaryIndexTakesTheFieldCount() {
    DataDir dir;
    QCOMPARE(CreateTable("Plan", {"ID", "X", "Y", "TableNum"}, {"S", "S", "S", "S"}), Ok);
    // The field numbers do not matter for the primary index: the count does.
    QCOMPARE(AddIndex("Plan", 1, {4}, PrimaryIndex), Ok);
    Open t("Plan");
    ClearRecord(t.r);
    PutShort(t.r, 1, 1);
    PutShort(t.r, 4, 5);
    QCOMPARE(InsertRecord(t.r), Ok);
    PutShort(t.r, 4, 6);
    QCOMPARE(InsertRecord(t.r), KeyViolation);
}

// A memo is written in three stages: WriteMemo fills the open memo, CloseMemo hands it to the
// record buffer, and InsertRecord stores it with the record. The CR LF line ends have to come back
// byte for byte.
void TestEngine::memoRoundTrip() {
    DataDir dir;
    MakePeople();
    const QByteArray text = QByteArray("Thank you for the lovely vase.\r\n").repeated(90);
    {
        Open p("People");
        ClearRecord(p.r);
        PutShort(p.r, 1, 1);
        PutShort(p.r, 2, 1);
        MemoHandle m = 0;
        QCOMPARE(OpenMemoWrite(p.r, 6, m, static_cast<std::int32_t>(text.size())), Ok);
        MemoHandle second = 0;
        // A field's memo can be opened only once at a time.
        QCOMPARE(OpenMemoWrite(p.r, 6, second, 4), BlobAlreadyOpen);
        // The text is 32 bytes repeated 90 times, 2880 in all. Ten bytes from offset 2875 would
        // end at 2885, past the size given on opening.
        QCOMPARE(WriteMemo(m, 10, static_cast<std::int32_t>(text.size()) - 5, text),
                 InvalidBlobOffset);
        QCOMPARE(WriteMemo(m, static_cast<std::int32_t>(text.size()), 0, text), Ok);
        // The second argument decides the memo's fate: 1 keeps what was written, 0 drops it.
        QCOMPARE(CloseMemo(m, 1), Ok);
        QCOMPARE(OpenMemoWrite(p.r, 5, m, 4), DataTypeMismatch);
        QCOMPARE(InsertRecord(p.r), Ok);
    }
    Open p("People");
    // A newly opened table already stands on its record, so no GotoFirst is needed.
    QCOMPARE(ReadRecord(p.r), Ok);
    MemoHandle m = 0;
    QCOMPARE(OpenMemoRead(p.r, 6, m), Ok);
    std::int32_t size = 0;
    QCOMPARE(MemoSize(m, size), Ok);
    QCOMPARE(size, static_cast<std::int32_t>(text.size()));
    QByteArray back;
    QCOMPARE(ReadMemo(m, size, 0, back), Ok);
    QCOMPARE(back, text);
    // A memo opened for reading refuses to be written.
    QCOMPARE(WriteMemo(m, 1, 0, "x"), BlobOpenModeNA);
    QCOMPARE(CloseMemo(m, 1), Ok);
    // The handle ends with the first close.
    QCOMPARE(CloseMemo(m, 1), InvalidBlobHandle);
    // A memo written but closed without keeping changes nothing.
    QCOMPARE(OpenMemoWrite(p.r, 6, m, 3), Ok);
    QCOMPARE(WriteMemo(m, 3, 0, "new"), Ok);
    QCOMPARE(CloseMemo(m, 0), Ok);
    QCOMPARE(OpenMemoRead(p.r, 6, m), Ok);
    QCOMPARE(MemoSize(m, size), Ok);
    QCOMPARE(size, static_cast<std::int32_t>(text.size()));
    CloseMemo(m, 1);
}

// Works on whole tables. The inner blocks close each handle before the next whole-table call,
// apart from the two calls that are meant to be refused.
void TestEngine::copyEmptyAddDelete() {
    DataDir dir;
    MakePeople();
    {
        Open p("People");
        p.add(2, 1, "B");
        p.add(1, 1, "A");
    }
    QCOMPARE(CopyTable("People", "Temp"), Ok);
    QCOMPARE(EmptyTable("People"), Ok);
    {
        Open p("People");
        // Starting from -1 makes sure that the zero comes from the call.
        std::int32_t n = -1;
        CountRecords(p.t, n);
        QCOMPARE(n, 0);
        // Structure and key survive emptying.
        p.add(5, 5, "X");
        QCOMPARE(p.add(5, 5, "Y"), KeyViolation);
        QCOMPARE(EmptyTable("People"), OperationOnOpenTable);
        QCOMPARE(DeleteTable("People"), OperationOnOpenTable);
    }
    // Removes the record "X" added above, so that only what comes from Temp is counted.
    QCOMPARE(EmptyTable("People"), Ok);
    QCOMPARE(AddTable("Temp", "People"), Ok);
    {
        Open p("People");
        // "B" was stored first, but the key that outlived the emptying puts "A" ahead.
        QCOMPARE(p.walk(), QStringList({"A", "B"}));
    }
    // Adding them again would duplicate keys: nothing is added.
    QCOMPARE(AddTable("Temp", "People"), KeyViolation);
    {
        Open p("People");
        QCOMPARE(p.walk(), QStringList({"A", "B"}));
    }
    QCOMPARE(CreateTable("Other", {"Only"}, {"A5"}), Ok);
    // The two tables differ in structure, six fields against one.
    QCOMPARE(AddTable("Temp", "Other"), Result(81));
    QCOMPARE(DeleteTable("Temp"), Ok);
    bool exists = true;
    QCOMPARE(TableExists("Temp", exists), Ok);
    QVERIFY(!exists);
    // Each table is a file of its own named after it, and deleting the table removes that file.
    QVERIFY(!QFile::exists(dir.file("Temp.DB")));
    QCOMPARE(DeleteTable("Temp"), TableNotFound);
    QCOMPARE(CopyTable("Nothing", "Temp"), TableNotFound);
}

// The first column names a branch in the test below. A new row needs a branch there too, or the
// result stays Ok and the row fails.
void TestEngine::handlesAndArguments_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("expected");
    QTest::newRow("close unknown table") << "CloseTable" << int(InvalidTableHandle);
    QTest::newRow("count unknown table") << "CountRecords" << int(InvalidTableHandle);
    QTest::newRow("read unknown record") << "ReadRecord" << int(InvalidRecordHandle);
    QTest::newRow("put into unknown record") << "PutShort" << int(InvalidRecordHandle);
    QTest::newRow("field 0") << "PutShort0" << int(InvalidFieldHandle);
    QTest::newRow("field past the last") << "GetText7" << int(InvalidFieldHandle);
    QTest::newRow("wrong type") << "PutTextIntoShort" << int(DataTypeMismatch);
    QTest::newRow("unknown field name") << "FieldNumberOf" << int(InvalidFieldName);
    QTest::newRow("open missing table") << "OpenMissing" << int(TableNotFound);
    // DataDir has already started a session, so one more call is the second.
    QTest::newRow("session twice") << "InitSession" << int(EngineAlreadyInitialized);
    QTest::newRow("bad index mode") << "AddIndexMode" << int(InvalidArgument);
}

void TestEngine::handlesAndArguments() {
    QFETCH(QString, call);
    QFETCH(int, expected);
    DataDir dir;
    MakePeople();
    // Gives the rows a valid table and record, so that each call has just one thing wrong with it.
    // The number 999 is used as a handle that was not handed out.
    Open p("People");
    QString text;
    FieldNumber f = 0;
    TableHandle t = 0;
    Result r = Ok;
    if (call == "CloseTable")
        r = CloseTable(999);
    else if (call == "CountRecords") {
        std::int32_t n;
        r = CountRecords(999, n);
    } else if (call == "ReadRecord")
        r = ReadRecord(999);
    else if (call == "PutShort")
        r = PutShort(999, 1, 1);
    else if (call == "PutShort0")
        r = PutShort(p.r, 0, 1);
    else if (call == "GetText7")
        r = GetText(p.r, 7, 10, text);
    else if (call == "PutTextIntoShort")
        r = PutText(p.r, 1, "x");
    else if (call == "FieldNumberOf")
        r = FieldNumberOf(p.t, "Nope", f);
    else if (call == "OpenMissing")
        r = OpenTable("Missing", t);
    else if (call == "InitSession")
        r = InitSession("NUPTOVA", 2);
    else if (call == "AddIndexMode")
        r = AddIndex("People", 1, {1}, 3);
    QCOMPARE(int(r), expected);
    // These checks run after each row's refused call and show that the good handles still work.
    QCOMPARE(FieldNumberOf(p.t, "name", f), Ok); // names are found case-blind
    QCOMPARE(f, FieldNumber(3));
    QCOMPARE(FieldType(p.t, 3, text), Ok);
    QCOMPARE(text, QString("A12"));
}

void TestEngine::closedHandlesAreForgotten_data() {
    QTest::addColumn<QString>("close");
    QTest::newRow("buffer closed") << "record";
    QTest::newRow("table closed with its buffer") << "table";
    QTest::newRow("session ended") << "session";
}

// A handle just used and then closed answers as unknown, and its number,
// given again to a buffer on a table of other fields, reaches that buffer.
void TestEngine::closedHandlesAreForgotten() {
    QFETCH(QString, close);
    DataDir dir;
    MakePeople();
    QCOMPARE(CreateTable("Words", {"Word"}, {"A10"}), Ok);
    TableHandle t = 0;
    RecordHandle r = 0;
    QCOMPARE(OpenTable("People", t), Ok);
    QCOMPARE(OpenRecord(t, r), Ok);
    QCOMPARE(PutShort(r, 1, 5), Ok);
    std::int32_t count = 0;
    QCOMPARE(CountRecords(t, count), Ok);
    std::int16_t value = 0;
    QCOMPARE(GetShort(r, 1, value), Ok);
    QCOMPARE(value, std::int16_t(5));
    if (close == "record") {
        QCOMPARE(CloseRecord(r), Ok);
    } else if (close == "table") {
        QCOMPARE(CloseTable(t), Ok);
        QCOMPARE(CountRecords(t, count), InvalidTableHandle);
    } else {
        QCOMPARE(EndSession(), Ok);
        QCOMPARE(InitSession("NUPTOVA", 2), Ok);
        QCOMPARE(CountRecords(t, count), InvalidTableHandle);
    }
    QCOMPARE(GetShort(r, 1, value), InvalidRecordHandle);
    QCOMPARE(PutShort(r, 1, 6), InvalidRecordHandle);
    QCOMPARE(ReadRecord(r), InvalidRecordHandle);
    TableHandle words = 0;
    RecordHandle word = 0;
    QCOMPARE(OpenTable("Words", words), Ok);
    QCOMPARE(OpenRecord(words, word), Ok);
    if (close != "record") {
        QCOMPARE(words, t); // the numbers are given again
    }
    QCOMPARE(word, r);
    QCOMPARE(PutShort(word, 1, 1), DataTypeMismatch);
    QCOMPARE(PutText(word, 1, "bells"), Ok);
    QCOMPARE(InsertRecord(word), Ok);
    QCOMPARE(CountRecords(words, count), Ok);
    QCOMPARE(count, 1);
    QString text;
    QCOMPARE(GetText(word, 1, 20, text), Ok);
    QCOMPARE(text, QString("bells"));
    QCOMPARE(CloseTable(words), Ok);
    if (close == "record") {
        QCOMPARE(CloseTable(t), Ok);
    }
}

void TestEngine::dates_data() {
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("year");
    QTest::addColumn<bool>("valid");
    QTest::newRow("christmas 1993") << 12 << 25 << 1993 << true;
    QTest::newRow("leap day 2000") << 2 << 29 << 2000 << true;
    // 1900 is divisible by 100 but not by 400, so it is no leap year; 2000 is one.
    QTest::newRow("no leap day 1900") << 2 << 29 << 1900 << false;
    QTest::newRow("february 30") << 2 << 30 << 1993 << false;
    QTest::newRow("month 13") << 13 << 1 << 1993 << false;
    QTest::newRow("day 0") << 1 << 0 << 1993 << false;
    QTest::newRow("year 1") << 1 << 1 << 1 << true;
    // A two-digit year is taken as it stands: 93 is the year 93, and no century is added.
    QTest::newRow("year 93") << 12 << 25 << 93 << true;
    QTest::newRow("year 9999") << 12 << 31 << 9999 << true;
    QTest::newRow("year 0") << 1 << 1 << 0 << false;
    QTest::newRow("year 10000") << 1 << 1 << 10000 << false;
}

// Encodes a date, decodes it again and then encodes the following day, for which QDate supplies
// the calendar independently of the engine.
void TestEngine::dates() {
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(int, year);
    QFETCH(bool, valid);
    Date d = 0;
    Result r = EncodeDate(month, day, year, d);
    QCOMPARE(r == Ok, valid);
    if (!valid) {
        QCOMPARE(r, InvalidDate);
        return;
    }
    int m, dd, y;
    QCOMPARE(DecodeDate(d, m, dd, y), Ok);
    QCOMPARE(m, month);
    QCOMPARE(dd, day);
    QCOMPARE(y, year);
    Date next = 0;
    QDate following = QDate(year, month, day).addDays(1);
    // The day after 31 December 9999 is in the year 10000, which EncodeDate refuses, so that row
    // skips this check.
    if (following.year() <= 9999) {
        QCOMPARE(EncodeDate(following.month(), following.day(), following.year(), next), Ok);
        QCOMPARE(next, d + 1); // day numbers count days
    }
}

// Ends the session and starts another, so the values have to come back from the file. The block
// closes the handle before the session ends.
void TestEngine::survivesANewSession() {
    DataDir dir;
    MakePeople();
    {
        Open p("People");
        p.add(1, 1, "Kept");
        Date d;
        EncodeDate(6, 12, 2027, d);
        PutDate(p.r, 4, d);
        PutDouble(p.r, 5, 12.5);
        QCOMPARE(UpdateRecord(p.r), Ok);
    }
    QCOMPARE(EndSession(), Ok);
    QCOMPARE(InitSession("NUPTOVA", 2), Ok);
    Open p("People");
    QCOMPARE(p.walk(), QStringList({"Kept"}));
    Date d = 0;
    // The walk has left its last record in the buffer, so its fields can be read directly.
    QCOMPARE(GetDate(p.r, 4, d), Ok);
    int m, dd, y;
    QCOMPARE(DecodeDate(d, m, dd, y), Ok);
    QCOMPARE(QDate(y, m, dd), QDate(2027, 6, 12));
    double gift = 0;
    QCOMPARE(GetDouble(p.r, 5, gift), Ok);
    QCOMPARE(gift, 12.5);
}

void TestEngine::damagedFileGivesCorruptCode_data() {
    QTest::addColumn<QByteArray>("damage");
    QTest::newRow("garbage") << QByteArray("this is not a table at all").repeated(200);
    QTest::newRow("empty file") << QByteArray();
    // The explicit length of 16 takes in the zero byte that belongs to SQLite's file signature.
    // Nothing of the header follows it.
    QTest::newRow("truncated header") << QByteArray("SQLite format 3\0", 16);
    // This text is a command to the test and not the damage itself: it asks for scattered bytes to
    // be changed.
    QTest::newRow("mangled pages") << QByteArray("mangle");
}

// Fills a table, spoils its file while no table is open, and expects the corruption code either on
// opening or during the walk.
void TestEngine::damagedFileGivesCorruptCode() {
    QFETCH(QByteArray, damage);
    DataDir dir;
    MakePeople();
    {
        Open p("People");
        for (int i = 1; i <= 200; ++i) {
            p.add(i, 1, QString("Name %1").arg(i));
        }
    }
    QFile f(dir.file("People.DB"));
    if (damage == "mangle") {
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray all = f.readAll();
        // SQLite's database header takes the first 100 bytes. They stay as they are, so the file
        // still looks like a database and the damage lies in its pages. XOR with a value other
        // than zero changes every byte it is applied to.
        for (qsizetype i = 100; i < all.size(); i += 7) {
            all[i] = char(all[i] ^ 0x5a);
        }
        f.seek(0);
        f.write(all);
        f.close();
    } else {
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(damage);
        f.close();
    }
    TableHandle t = 0;
    Result r = OpenTable("People", t);
    if (damage.isEmpty()) {
        // An empty file is a database without our tables.
        QCOMPARE(r, TableCorrupted);
        return;
    }
    if (r == Ok) {
        // Damage deep in the records shows when they are walked.
        RecordHandle rec = 0;
        QCOMPARE(OpenRecord(t, rec), Ok);
        Result walk = GotoFirst(t);
        // One variable carries the results of both reading and stepping, so the loop ends at the
        // first call that fails.
        while (walk == Ok) {
            walk = ReadRecord(rec);
            if (walk == Ok) {
                walk = GotoNext(t);
            }
        }
        // Reaching the end is accepted too, because a changed byte can alter a value without
        // breaking the file's structure.
        QVERIFY(walk == TableCorrupted || walk == EndOfTable);
        CloseTable(t);
    } else {
        QCOMPARE(r, TableCorrupted);
    }
}

void TestEngine::readOnlyFile() {
    if (geteuid() == 0) {
        QSKIP("root writes to read-only files");
    }
    DataDir dir;
    MakePeople();
    // The table can still be opened without write permission; the refusal comes with the first
    // write.
    QFile::setPermissions(dir.file("People.DB"), QFile::ReadOwner);
    Open p("People");
    QVERIFY(p.t != 0);
    QCOMPARE(p.add(1, 1, "A"), TableWriteProtected);
}

// Checks that a rollback undoes two tables together and that a commit keeps its change across
// sessions.
void TestEngine::transactionRollsBackEveryTable() {
    DataDir dir;
    MakePeople();
    QCOMPARE(CreateTable("Seats", {"Family", "Member", "Seat"}, {"S", "S", "S"}), Ok);
    QCOMPARE(AddIndex("Seats", 2, {1, 2}, PrimaryIndex), Ok);
    {
        Open p("People");
        p.add(1, 1, "A");
    }
    {
        QCOMPARE(BeginTransaction(), Ok);
        Open p("People");
        p.add(2, 1, "B");
        {
            // This handle is closed before the rollback, yet its record has to disappear as well:
            // a transaction covers the table and not only the handles still open.
            Open s("Seats"); // opened inside the transaction
            ClearRecord(s.r);
            PutShort(s.r, 1, 2);
            PutShort(s.r, 2, 1);
            QCOMPARE(InsertRecord(s.r), Ok);
        }
        QCOMPARE(p.walk(), QStringList({"A", "B"})); // seen inside
        QCOMPARE(RollbackTransaction(), Ok);
        // The handle opened during the transaction stays usable after the rollback.
        QCOMPARE(p.walk(), QStringList({"A"}));
    }
    {
        Open s("Seats");
        std::int32_t n = -1;
        CountRecords(s.t, n);
        QCOMPARE(n, 0);
    }
    QCOMPARE(BeginTransaction(), Ok);
    {
        Open p("People");
        p.add(3, 1, "C");
    }
    QCOMPARE(CommitTransaction(), Ok);
    // No transaction is open any more, so a second commit is refused.
    QCOMPARE(CommitTransaction(), InvalidArgument);
    EndSession();
    InitSession("NUPTOVA", 2);
    Open p("People");
    QCOMPARE(p.walk(), QStringList({"A", "C"}));
}

void TestEngine::commitFailingMidwayUndoesEveryFile_data() {
    // The number is used as the call count for the injected fault: 2 lets the first file commit
    // and fails the second.
    QTest::addColumn<int>("failingFile"); // which file's commit fails
    QTest::newRow("the first file") << 1;
    QTest::newRow("the second file, after the first committed") << 2;
    QTest::newRow("the third file, after two committed") << 3;
}

// A transaction over three files whose commit fails at one of them (for
// example a full disk): every file is as before the transaction, and a
// later transaction commits as usual.
void TestEngine::commitFailingMidwayUndoesEveryFile() {
    QFETCH(int, failingFile);
    DataDir dir;
    const QStringList tables{"People", "Seats", "Gifts"};
    for (const QString& name : tables) {
        QCOMPARE(CreateTable(name, {"Family", "Member", "Name"}, {"S", "S", "A12"}), Ok);
        QCOMPARE(AddIndex(name, 2, {}, PrimaryIndex), Ok);
        Open t(name);
        QCOMPARE(t.add(1, 1, "Before"), Ok);
    }
    // Starts a transaction and leaves it open for the caller to commit. In each table it adds
    // record (2,1) and renames the first record, so both an insert and an update have to be undone
    // or kept.
    auto save = [&](const QString& text) {
        QCOMPARE(BeginTransaction(), Ok);
        for (const QString& name : tables) {
            Open t(name);
            QCOMPARE(t.add(2, 1, text), Ok);
            QCOMPARE(GotoFirst(t.t), Ok);
            QCOMPARE(ReadRecord(t.r), Ok);
            PutText(t.r, 3, text);
            QCOMPARE(UpdateRecord(t.r), Ok);
        }
    };
    save("Lost");
    // Set only after the changes are made, so the failure comes from the commit and not from
    // writing a record.
    InjectFault("CommitFile", failingFile, DiskFull);
    QCOMPARE(CommitTransaction(), DiskFull);
    // A failed commit also ends the transaction, so no rollback call is needed before the next
    // one.
    QVERIFY(!InTransaction());
    for (const QString& name : tables) {
        Open t(name);
        QCOMPARE(t.walk(), QStringList({"Before"}));
        // No side files may be left next to the tables: the held copy, SQLite's journal and the
        // commit marker checked below all have to be gone.
        QVERIFY(!QFile::exists(dir.file(name + ".DB-held")));
        QVERIFY(!QFile::exists(dir.file(name + ".DB-journal")));
    }
    QVERIFY(!QFile::exists(dir.file("Commit.pending")));
    // The fault fires only once, so this commit goes through without clearing it.
    save("Saved");
    QCOMPARE(CommitTransaction(), Ok);
    QCOMPARE(EndSession(), Ok);
    QCOMPARE(InitSession("NUPTOVA", 2), Ok);
    for (const QString& name : tables) {
        Open t(name);
        QCOMPARE(t.walk(), QStringList({"Saved", "Saved"}));
    }
}

// Closing a handle does not free a table that has changes waiting in a transaction. Other was
// copied while People was empty, so if the copy had gone through, "Kept" would be missing from the
// last walk.
void TestEngine::tableHeldByATransactionIsNotReplaced() {
    DataDir dir;
    MakePeople();
    QCOMPARE(CopyTable("People", "Other"), Ok);
    QCOMPARE(BeginTransaction(), Ok);
    {
        Open p("People");
        QCOMPARE(p.add(1, 1, "Kept"), Ok);
    } // closed, but its change waits for the commit
    QCOMPARE(CopyTable("Other", "People"), OperationOnOpenTable);
    QCOMPARE(CreateTable("People", {"A"}, {"A5"}), OperationOnOpenTable);
    QCOMPARE(CommitTransaction(), Ok);
    Open p("People");
    QCOMPARE(p.walk(), QStringList({"Kept"}));
}

void TestEngine::missingColumnIsCorruption() {
    DataDir dir;
    MakePeople();
    {
        Open p("People");
        p.add(1, 1, "A");
    }
    // The engine has to let go of the file before it is changed directly through SQLite.
    EndSession();
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(dir.file("People.DB").toUtf8().constData(), &db), SQLITE_OK);
    // Column f6 holds field 6, the Note. The table's own field list still names it, and OpenTable
    // has to notice the difference before any record is read.
    QCOMPARE(sqlite3_exec(db, "ALTER TABLE records DROP COLUMN f6", nullptr, nullptr, nullptr),
             SQLITE_OK);
    sqlite3_close(db);
    InitSession("NUPTOVA", 2);
    TableHandle t = 0;
    QCOMPARE(OpenTable("People", t), TableCorrupted);
}

void TestEngine::crashMidChangeIsRecovered() {
    DataDir dir;
    MakePeople();
    {
        Open p("People");
        for (int i = 1; i <= 50; ++i) {
            p.add(i, 1, "Before");
        }
    }
    // SQLite connections must not be carried across a fork, so the session ends first and parent
    // and child each start their own.
    EndSession();
    const pid_t child = fork();
    if (child == 0) {
        // The child rewrites every record in one transaction and is killed
        // before it commits, leaving a hot journal behind.
        InitSession("NUPTOVA", 2);
        BeginTransaction();
        // The child makes bare calls without QCOMPARE, because a failed check would return into
        // the test runner and leave two processes running the tests.
        TableHandle t = 0;
        RecordHandle r = 0;
        OpenTable("People", t);
        OpenRecord(t, r);
        GotoFirst(t);
        do {
            ReadRecord(r);
            PutText(r, 3, "After");
            UpdateRecord(r);
        } while (GotoNext(t) == Ok);
        // Enough memo text that the change spills from the cache into the
        // table file itself before the kill.
        InsertWithNotes(r, 51, 3000, 1, "After", 6);
        // SIGKILL cannot be caught, so no destructor, rollback or session end gets to tidy up.
        raise(SIGKILL);
        _exit(0);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    // Makes sure that the child was killed and did not leave through the _exit above.
    QVERIFY(WIFSIGNALED(status));
    QVERIFY(QFile::exists(dir.file("People.DB-journal")));
    // Fifty short records come nowhere near 4 MiB, so this size proves that uncommitted data
    // reached the table file and that recovery has something to undo.
    QVERIFY(QFileInfo(dir.file("People.DB")).size() > 4 * 1024 * 1024);
    InitSession("NUPTOVA", 2);
    QCOMPARE(RecoverTableFile("People.DB"), Ok);
    QVERIFY(!QFile::exists(dir.file("People.DB-journal")));
    Open p("People");
    const QStringList names = p.walk();
    // Fifty and not 51: the record with the long notes is gone, and no name has kept "After".
    QCOMPARE(names.size(), 50);
    QCOMPARE(names.count("Before"), 50);
}

void TestEngine::changesMadeMidWalkAreOnDisk() {
    DataDir dir;
    MakePeople();
    Open p("People");
    for (int i = 1; i <= 40; ++i) {
        p.add(i, 1, "Old");
    }
    // Read a few records so the walk stands mid-table, then change one: the
    // change must be committed to the file when the call returns, even while
    // the walk goes on.
    QCOMPARE(GotoFirst(p.t), Ok);
    // Five steps from the first record leave the walk on the sixth.
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(ReadRecord(p.r), Ok);
        QCOMPARE(GotoNext(p.t), Ok);
    }
    QCOMPARE(ReadRecord(p.r), Ok);
    PutText(p.r, 3, "New");
    QCOMPARE(UpdateRecord(p.r), Ok);
    // A separate connection sees only what has been committed, so it tells a change on disk from
    // one that is still pending in the engine.
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open_v2(dir.file("People.DB").toUtf8().constData(), &other,
                             SQLITE_OPEN_READONLY, nullptr),
             SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    QCOMPARE(sqlite3_prepare_v2(other, "SELECT count(*) FROM records WHERE f3 = 'New'", -1, &st,
                                nullptr),
             SQLITE_OK);
    QCOMPARE(sqlite3_step(st), SQLITE_ROW);
    QCOMPARE(sqlite3_column_int(st, 0), 1);
    sqlite3_finalize(st);
    sqlite3_close(other);
    // The walk goes on from the changed record and sees every change.
    while (GotoNext(p.t) == Ok) {
        QCOMPARE(ReadRecord(p.r), Ok);
        PutText(p.r, 3, "New");
        QCOMPARE(UpdateRecord(p.r), Ok);
    }
    const QStringList names = p.walk();
    QCOMPARE(names.size(), 40);
    // Records 6 to 40 were changed, which makes 35; the five passed at the start keep "Old".
    QCOMPARE(names.count("New"), 35);
}

// A fault is set for a call by name and counts the calls from then on. The call it hits returns
// the given code and does no work, so "B" is not stored.
void TestEngine::faultHookFiresOnNthCall() {
    DataDir dir;
    MakePeople();
    Open p("People");
    InjectFault("InsertRecord", 2, DiskFull);
    QCOMPARE(p.add(1, 1, "A"), Ok);
    QCOMPARE(p.add(2, 1, "B"), DiskFull);
    QCOMPARE(p.add(3, 1, "C"), Ok); // fired once only
    QCOMPARE(p.walk(), QStringList({"A", "C"}));
    InjectFault("GotoNext", 1, TableCorrupted);
    // Without this the walk's first GotoNext would fail, and the list would stop after "A".
    ClearFaults();
    QCOMPARE(p.walk(), QStringList({"A", "C"}));
}

void TestEngine::namesAreChecked() {
    DataDir dir;
    bool exists = true;
    QCOMPARE(TableExists("../etc/passwd", exists), TableNameInvalid);
    QCOMPARE(TableExists("Guest; DROP TABLE records", exists), TableNameInvalid);
    QCOMPARE(CreateTable("Bad Name", {"A"}, {"A5"}), TableNameInvalid);
    QCOMPARE(CreateTable("Good", {"x'); DROP TABLE fields; --"}, {"A5"}), InvalidFieldName);
    QCOMPARE(CreateTable("Good", {"A", "a"}, {"A5", "S"}), InvalidFieldName);
    QCOMPARE(CreateTable("Good", {"A"}, {"Q"}), DataTypeMismatch);
    // A line break at the end is no part of a name or type code either.
    QCOMPARE(CreateTable("Good\n", {"A"}, {"A5"}), TableNameInvalid);
    QCOMPARE(CreateTable("Good", {"A\n"}, {"A5"}), InvalidFieldName);
    QCOMPARE(CreateTable("Good", {"A"}, {"A5\n"}), DataTypeMismatch);
    QVERIFY(!QFile::exists(dir.file("Good\n.DB")));
    QCOMPARE(CreateTable("Good", {"A", "B", "C"}, {"A255", "M240", "A005"}), Ok);
    QCOMPARE(DeleteTable("Good"), Ok);
    QCOMPARE(CreateTable("Good", {"A"}, {"A256"}), DataTypeMismatch);
    QCOMPARE(CreateTable("Good", {"A"}, {"A1234"}), DataTypeMismatch);
    QCOMPARE(CreateTable("Good", {"A"}, {"A5"}), Ok);
    // Quotes in values are just values.
    Open g("Good");
    ClearRecord(g.r);
    QCOMPARE(PutText(g.r, 1, "O'Neil"), Ok);
    QCOMPARE(InsertRecord(g.r), Ok);
    QCOMPARE(ReadRecord(g.r), Ok);
    QString s;
    GetText(g.r, 1, 10, s);
    QCOMPARE(s, QString("O'Nei"));
}

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestEngine)
#include "tst_engine.moc"
