// SPDX-License-Identifier: GPL-3.0-or-later
// The reception plan's records: Tables written and read back field by field,
// the seat rows of a table found, replaced and deleted, and every save whole
// or absent when an engine call fails part-way.
#include "seating/SeatingRecords.h"

#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Errors.h"
#include "support/BoxLog.h"
#include "support/DataDir.h"

#include "SeatingData.h"

#include <QApplication>
#include <QtTest>

#include <memory>

using namespace seatdata;

// The slots share a pattern: store a plan with StorePlan and seat rows with Seat, call one
// function of the records, then compare the stored rows as text through TableRows and SeatRows.
// Failures are provoked by naming an engine operation and the call of it that is to fail. Besides
// the return value, tests look at the logged message boxes and at EngineErrorFlag, which must stay
// clear when a search merely finds nothing.
class TestSeatingRecords : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void planRoundTrip();
    void emptyPlanRemovesTables();
    void saveRemovesAssignmentsOfDeletedTables();
    void failedSaveKeepsStoredPlan_data();
    void failedSaveKeepsStoredPlan();
    void firstSaveFailingLeavesNoTables();
    void loadTellsMissingFromDamaged();
    void deleteAssignments();
    void deleteAssignmentsOfUnreadableSeating();
    void findAssignmentIsQuietWhenUnseated();
    void replaceAssignments();
    void failedReplaceKeepsRows_data();
    void failedReplaceKeepsRows();
    void updateSeats();
    void selectionAfterRemove_data();
    void selectionAfterRemove();
    void typeNames_data();
    void typeNames();

  private:
    // Members are destroyed in reverse order, so even without cleanup the box log would go before
    // the directory.
    std::unique_ptr<DataDir> m_dir;
    std::unique_ptr<BoxLog> m_boxes;
};

// Qt Test runs this before each test function and again for each data row, so no row sees tables
// left by the one before.
void TestSeatingRecords::init() {
    m_dir = std::make_unique<DataDir>();
    QVERIFY(m_dir->ok());
    m_boxes = std::make_unique<BoxLog>();
}

void TestSeatingRecords::cleanup() {
    // Released in the reverse order of init. If init stopped at its check, m_boxes is still empty
    // and the reset does nothing.
    m_boxes.reset();
    m_dir.reset();
}

// Entries go in as 3, 1, 7 and come back in ID order, which is why the edge table is at index 1
// after loading. The stored columns put bottom before right: table 1 at 100, 50 gives 82 and then
// 132, each 32 beyond its start.
void TestSeatingRecords::planRoundTrip() {
    // A table dropped at the area's edge lies partly outside it: negative
    // left and top, right and bottom beyond the area's size.
    StorePlan({Entry(3, -17, -17, 2, 10), Entry(1, 100, 50, 6, 4), Entry(7, 340, 216, 5, 12)});
    // ID X Y B R Type NumOfPeople TableNum, in ID order, TableNum blank.
    QCOMPARE(TableRows(), (QStringList{"1 100 50 82 132 6 4 -", "3 -17 -17 15 15 2 10 -",
                                       "7 340 216 248 372 5 12 -"}));
    TableList loaded;
    QCOMPARE(LoadTables(loaded), TablesState::Loaded);
    QCOMPARE(loaded.size(), 3);
    QCOMPARE(loaded.current(), -1);
    const TableEntry& edge = loaded.at(1);
    QCOMPARE(edge.id, 3);
    QVERIFY(edge.placed);
    // Right and bottom lie one past the table, while this QRect constructor takes an inclusive
    // corner. For the edge table 15 - 1 = 14, and from -17 to 14 is a width of 32.
    QCOMPARE(QRect(QPoint(edge.left, edge.top), QPoint(edge.right - 1, edge.bottom - 1)),
             QRect(-17, -17, 32, 32));
    QCOMPARE(edge.type, 2);
    QCOMPARE(edge.seats, 10);
    QVERIFY(m_boxes->boxes.isEmpty());
}

void TestSeatingRecords::emptyPlanRemovesTables() {
    StorePlan({Entry(1, 10, 10)});
    QVERIFY(SaveTables(TableList()));
    // Starts as true so that a call leaving it untouched cannot pass for a removed table.
    bool exists = true;
    QCOMPARE(engine::TableExists(tables::Schema.name(), exists), engine::Ok);
    QVERIFY(!exists);
    TableList loaded;
    QCOMPARE(LoadTables(loaded), TablesState::Missing);
    // Saving an empty plan when none is stored is no failure either.
    QVERIFY(SaveTables(TableList()));
    QVERIFY(!EngineErrorFlag);
}

// The second argument of SaveTables lists the IDs of tables deleted from the plan. Their seat rows
// go in the same save: for ID 2 the rows 1 2 2 and 2 1 2 disappear and 1 1 1 stays.
void TestSeatingRecords::saveRemovesAssignmentsOfDeletedTables() {
    StorePlan({Entry(1, 10, 10), Entry(2, 60, 10)});
    Seat(1, 1, 1);
    Seat(1, 2, 2);
    Seat(2, 1, 2);
    TableList kept;
    kept.append(Entry(1, 10, 10));
    QVERIFY(SaveTables(kept, {2}));
    QCOMPARE(SeatRows(), QStringList{"1 1 1"});
    // With no table left, the last assignments go with the Tables table.
    QVERIFY(SaveTables(TableList(), {1}));
    QCOMPARE(SeatRows(), QStringList{});
}

// Each row names the engine operation to break and which call of it fails. An nth of 0 sets no
// fault and marks the case where the run had already failed before the save.
void TestSeatingRecords::failedSaveKeepsStoredPlan_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("nth");
    QTest::addColumn<bool>("emptyPlan");
    // Failing on the second insert means one row of the new plan is already in, so the save has
    // something to undo.
    QTest::newRow("second insert") << "InsertRecord" << 2 << false;
    QTest::newRow("emptying the rows") << "EmptyTable" << 1 << false;
    QTest::newRow("deleting an assignment") << "DeleteCurrent" << 1 << false;
    QTest::newRow("commit") << "CommitTransaction" << 1 << false;
    QTest::newRow("empty plan: its assignments") << "DeleteCurrent" << 1 << true;
    QTest::newRow("empty plan: removing the file") << "DeleteTable" << 1 << true;
    QTest::newRow("earlier failure of the run") << "" << 0 << false;
}

// Takes a text snapshot of both tables, makes the save fail, and expects the snapshots back
// unchanged. The exception is the failing DeleteTable, where the rows are already gone for good.
void TestSeatingRecords::failedSaveKeepsStoredPlan() {
    QFETCH(QString, operation);
    QFETCH(int, nth);
    QFETCH(bool, emptyPlan);
    StorePlan({Entry(1, 10, 10), Entry(2, 60, 10), Entry(3, 110, 10)});
    // Someone must sit at table 3, the deleted one; otherwise no assignment would be removed and
    // the DeleteCurrent faults would not strike.
    Seat(4, 1, 3);
    const QStringList tablesBefore = TableRows();
    const QStringList seatsBefore = SeatRows();

    TableList changed;
    if (!emptyPlan) {
        // Tables 1 and 2 move, 3 is dropped and 4 is new, so a save that got only part-way would
        // show in the rows compared below.
        changed.append(Entry(1, 200, 200));
        changed.append(Entry(2, 250, 200));
        changed.append(Entry(4, 300, 200));
    }
    // The bytes need a named owner: a pointer taken from a temporary would dangle once its
    // statement ended.
    const QByteArray op = operation.toLatin1();
    // Cleared before the failure is set up, so the first box checked below belongs to it and not
    // to the preparation.
    m_boxes->boxes.clear();
    if (nth > 0) {
        engine::InjectFault(op.constData(), nth, engine::GeneralSystemError);
    } else {
        EngineFailed(engine::GeneralSystemError); // some earlier step of the run failed
    }
    QVERIFY(!SaveTables(changed, {3}));
    QVERIFY(!m_boxes->boxes.isEmpty());
    QCOMPARE(m_boxes->boxes.first().caption, QStringLiteral("Paradox Error"));
    // Faults are lifted before the rows are read back, so that the comparison cannot itself run
    // into one.
    engine::ClearFaults();
    if (operation == "DeleteTable") {
        // The rows and the assignments went together; the file stayed, empty.
        QCOMPARE(TableRows(), QStringList{});
        QCOMPARE(SeatRows(), QStringList{});
        return;
    }
    QCOMPARE(TableRows(), tablesBefore);
    QCOMPARE(SeatRows(), seatsBefore);
}

// No Tables table exists beforehand, so undoing this save means removing the table itself and not
// just its rows. An empty one left behind would no longer count as a missing plan.
void TestSeatingRecords::firstSaveFailingLeavesNoTables() {
    engine::InjectFault("InsertRecord", 1, engine::DiskFull);
    TableList plan;
    plan.append(Entry(1, 10, 10));
    QVERIFY(!SaveTables(plan));
    bool exists = true;
    engine::TableExists(tables::Schema.name(), exists);
    QVERIFY(!exists); // the next opening still starts with the table type
}

void TestSeatingRecords::loadTellsMissingFromDamaged() {
    TableList list;
    // The stray entry shows that LoadTables empties the caller's list even when it loads nothing.
    // It is added again before the damaged case for the same reason.
    list.append(Entry(9, 0, 0));
    QCOMPARE(LoadTables(list), TablesState::Missing);
    QVERIFY(list.empty());
    QVERIFY(m_boxes->boxes.isEmpty());

    Damage(tables::Schema.name());
    list.append(Entry(9, 0, 0));
    QCOMPARE(LoadTables(list), TablesState::Damaged);
    QVERIFY(list.empty());
    QCOMPARE(m_boxes->boxes.size(), 1);
    QCOMPARE(m_boxes->boxes[0].text,
             QStringLiteral("Tables database is corrupted.\n\rPlease re-install the software."));
    QCOMPARE(m_boxes->boxes[0].caption, QStringLiteral("Error..."));
    QCOMPARE(m_boxes->boxes[0].icon, notify::Icon::Stop);
    // A damaged file is not a failure of the run: later saves still work.
    QVERIFY(!EngineErrorFlag);
}

void TestSeatingRecords::deleteAssignments() {
    QVERIFY(DeleteTableAssignments(5)); // no Seating table yet
    Seat(1, 1, 5);
    Seat(1, 2, 6);
    Seat(2, 1, 5);
    Seat(3, 3, 5);
    // The rows of table 5 lie on both sides of 1 2 6, so the deletion has to go on past its first
    // match and past a row of another table.
    QVERIFY(DeleteTableAssignments(5));
    QCOMPARE(SeatRows(), QStringList{"1 2 6"});
    QVERIFY(DeleteTableAssignments(5)); // nothing left to find is no failure
    QVERIFY(!EngineErrorFlag);
    QVERIFY(m_boxes->boxes.isEmpty());
}

// A missing Seating table counts as success, as in the test above, but one that exists and cannot
// be read must return false and show a box.
void TestSeatingRecords::deleteAssignmentsOfUnreadableSeating() {
    Seat(1, 1, 5);
    Damage(seat::Schema.name());
    QVERIFY(!DeleteTableAssignments(5));
    QVERIFY(!m_boxes->boxes.isEmpty());
}

// The return value tells whether the search worked, and the optional whether the guest has a seat.
// An unseated guest is therefore true with an empty optional.
void TestSeatingRecords::findAssignmentIsQuietWhenUnseated() {
    Seat(1, 2, 4);
    Seat(1, 3, 9);
    TableRecord seats;
    QVERIFY(OpenSeatingTable(seats));
    std::optional<std::int16_t> at;
    QVERIFY(FindAssignment(seats, 1, 3, at));
    QCOMPARE(at, std::optional<std::int16_t>(9));
    // The optional still holds 9 from the search before, so this also checks that a search without
    // a match resets it.
    QVERIFY(FindAssignment(seats, 1, 1, at));
    QVERIFY(!at.has_value());
    QVERIFY(FindAssignment(seats, 2, 2, at));
    QVERIFY(!at.has_value());
    seats.close();
    QVERIFY(!EngineErrorFlag);
    QVERIFY(m_boxes->boxes.isEmpty());
}

// The pairs are family and member. Guest 1 2 is in both the old and the new set and must come out
// exactly once; 1 1 is dropped, and the row of table 3 is left alone.
void TestSeatingRecords::replaceAssignments() {
    Seat(1, 1, 2);
    Seat(1, 2, 2);
    Seat(5, 1, 3);
    TableRecord seats;
    QVERIFY(OpenSeatingTable(seats));
    QVERIFY(ReplaceTableAssignments(seats, 2, {{1, 2}, {4, 1}, {4, 2}}));
    seats.close();
    QCOMPARE(SeatRows(), (QStringList{"1 2 2", "4 1 2", "4 2 2", "5 1 3"}));
    QVERIFY(!EngineErrorFlag); // the search's end is no failure
}

void TestSeatingRecords::failedReplaceKeepsRows_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("nth");
    // Table 2 has two rows, so the second deletion fails when one row has already been removed.
    QTest::newRow("a deletion") << "DeleteCurrent" << 2;
    QTest::newRow("an insert") << "InsertRecord" << 2;
    QTest::newRow("commit") << "CommitTransaction" << 1;
}

void TestSeatingRecords::failedReplaceKeepsRows() {
    QFETCH(QString, operation);
    QFETCH(int, nth);
    Seat(1, 1, 2);
    Seat(1, 2, 2);
    Seat(5, 1, 3);
    const QStringList before = SeatRows();
    TableRecord seats;
    QVERIFY(OpenSeatingTable(seats));
    const QByteArray op = operation.toLatin1();
    // Set after the rows are stored and the table is opened, so the count applies to the
    // replacement.
    engine::InjectFault(op.constData(), nth, engine::DiskFull);
    QVERIFY(!ReplaceTableAssignments(seats, 2, {{4, 1}, {4, 2}, {4, 3}}));
    engine::ClearFaults();
    seats.close();
    QCOMPARE(SeatRows(), before);
}

// A missing Tables table and an unknown ID are both successes that change nothing. The final rows
// show seats going from 6 to 12 for table 2 and no row created for table 5.
void TestSeatingRecords::updateSeats() {
    QVERIFY(UpdateTableSeats(1, 10)); // no Tables yet: nothing to do
    StorePlan({Entry(1, 10, 10, 1, 8), Entry(2, 60, 10, 3, 6)});
    QVERIFY(UpdateTableSeats(2, 12));
    QVERIFY(UpdateTableSeats(5, 4)); // a table not stored yet
    QCOMPARE(TableRows(), (QStringList{"1 10 10 42 42 1 8 -", "2 60 10 42 92 3 12 -"}));
    QVERIFY(!EngineErrorFlag);
}

// The IDs are the position plus one. Removing index 0 of 1, 2, 3 selects 2, the new first;
// removing index 1 selects 1; removing index 2 selects 2.
void TestSeatingRecords::selectionAfterRemove_data() {
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("expectedId"); // 0: none
    QTest::newRow("first of three: the new first") << 0 << 3 << 2;
    QTest::newRow("middle: the one before") << 1 << 3 << 1;
    QTest::newRow("last: the one before") << 2 << 3 << 2;
    QTest::newRow("the only one: none") << 0 << 1 << 0;
}

void TestSeatingRecords::selectionAfterRemove() {
    QFETCH(int, selected);
    QFETCH(int, count);
    QFETCH(int, expectedId);
    TableList list;
    // IDs start at 1, which leaves 0 free to stand for no selection in the comparison at the end.
    for (int i = 1; i <= count; ++i) {
        list.append(Entry(static_cast<std::int16_t>(i), 40 * i, 10));
    }
    list.setCurrent(selected);
    list.removeCurrent();
    QCOMPARE(list.size(), count - 1);
    QCOMPARE(list.currentEntry() ? int(list.currentEntry()->id) : 0, expectedId);
}

// Types outside 1 to 6 fall back to type 1, below the range as well as above it.
void TestSeatingRecords::typeNames_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("drawn");
    QTest::addColumn<QString>("name");
    QTest::newRow("1") << 1 << 1 << "Round";
    QTest::newRow("4") << 4 << 4 << "Rectangular";
    QTest::newRow("6") << 6 << 6 << "Other";
    QTest::newRow("0 from a damaged file") << 0 << 1 << "Round";
    QTest::newRow("7") << 7 << 1 << "Round";
    QTest::newRow("-3") << -3 << 1 << "Round";
}

// Both functions must fall back alike, or the name shown would not match the shape drawn.
void TestSeatingRecords::typeNames() {
    QFETCH(int, type);
    QFETCH(int, drawn);
    QFETCH(QString, name);
    QCOMPARE(DrawnTableType(type), drawn);
    QCOMPARE(TableTypeName(type), name);
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestSeatingRecords)
#include "tst_seatingrecords.moc"
