// SPDX-License-Identifier: GPL-3.0-or-later
// The checklist store over a small Checks table: titles and their templates,
// loading up to the first gap, ticks stored as "X" and " ", Add into the
// first gap, Delete with its renumbering as one transaction, and no engine
// call at all without the Checks table.
#include "checklists/ChecklistStore.h"

#include "ChecksFixture.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Errors.h"
#include "support/BoxLog.h"
#include "support/DataDir.h"

#include <QtTest>

#include <memory>

using namespace checksfixture;

namespace {

// Joins caption and text of each box in the order shown, so one comparison checks the number,
// order and wording of the boxes.
QStringList Captions(const BoxLog& log) {
    QStringList out;
    for (const ShownBox& box : log.boxes) {
        out << box.caption + QStringLiteral(": ") + box.text;
    }
    return out;
}

const QString kPaperwork = QStringLiteral("Paperwork");
const QStringList kFive = {"Book the hall", "Hire the band", "Order the cake", "Buy the rings",
                           "Send invitations"};

} // namespace

class TestChecklistStore : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void titleTemplates_data();
    void titleTemplates();
    void titleFromTheWeddingRecord();

    void loadsUpToTheFirstGap();
    void ticksStoredAsMarks();
    void saveIsOneTransaction();

    void addFillsTheFirstGap_data();
    void addFillsTheFirstGap();

    void deleteRenumbers_data();
    void deleteRenumbers();
    void deleteFailingPartWayLeavesTheListWhole_data();
    void deleteFailingPartWayLeavesTheListWhole();

    void nothingWithoutChecks();

  private:
    // A data directory with a wedding record and a Checks table of these rows.
    bool Open(const QVector<Row>& rows);

    std::unique_ptr<DataDir> m_dir;
    std::unique_ptr<BoxLog> m_boxes;
};

void TestChecklistStore::init() {
    // The log is made before the data directory and dropped after it in cleanup, so it also covers
    // boxes shown while the directory is set up or taken down.
    m_boxes = std::make_unique<BoxLog>();
    m_dir = std::make_unique<DataDir>();
    QVERIFY(m_dir->ok());
}

void TestChecklistStore::cleanup() {
    // The order matters: the long-lived tables are closed while their directory still exists.
    // Faults that never fired and the global error flag are cleared as well, or they would carry
    // over into the next test, where Open fails on a set flag.
    CloseLongLivedTables();
    engine::ClearFaults();
    EngineErrorFlag = false;
    m_dir.reset();
    m_boxes.reset();
}

bool TestChecklistStore::Open(const QVector<Row>& rows) {
    // The table has to exist before OpenChecks runs. The open calls give no result that is used
    // here, so success is read from the two records and the error flag.
    if (!MakeChecks(rows)) {
        return false;
    }
    OpenWeddingRecord();
    OpenChecks(nullptr);
    return WeddingRecord.isOpen() && ChecksRecord.isOpen() && !EngineErrorFlag;
}

// ---- Titles -----------------------------------------------------------------------------

void TestChecklistStore::titleTemplates_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("bride");
    QTest::addColumn<QString>("groom");
    QTest::addColumn<QString>("title");

    const QString name25 = QStringLiteral("Maximiliana Wolkenstein-B"); // 25 characters
    // 2 + 77 = 79 characters, which grow to 81 once "%B" becomes "Anna".
    const QString long79 = QStringLiteral("%B") + QString(77, QLatin1Char('x'));

    QTest::newRow("bride") << "%B's checklist"
                           << "Anna"
                           << "Tom"
                           << "Anna's checklist";
    QTest::newRow("groom") << "%G's checklist"
                           << "Anna"
                           << "Tom"
                           << "Tom's checklist";
    // Only "%B" picks the bride; another letter after the percent sign falls to the groom.
    QTest::newRow("other letter means the groom") << "%Q: to do"
                                                  << "Anna"
                                                  << "Tom"
                                                  << "Tom: to do";
    QTest::newRow("empty bride") << "%B's checklist"
                                 << ""
                                 << "Tom"
                                 << "Bride's checklist";
    QTest::newRow("empty groom") << "%G's checklist"
                                 << "Anna"
                                 << ""
                                 << "Groom's checklist";
    QTest::newRow("no template") << "Reception rentals"
                                 << "Anna"
                                 << "Tom"
                                 << "Reception rentals";
    // A template counts only at the very start of the title, so this text stays as it is, percent
    // sign included.
    QTest::newRow("percent later is no template") << "Tips 100%B"
                                                  << "Anna"
                                                  << "Tom"
                                                  << "Tips 100%B";
    // The longest title here that stays whole: 25 characters of name and 36 of text make 61, under
    // the limit of 64.
    QTest::newRow("25-character name") << "%B's checklist: 10 to 24 months before" << name25
                                       << "Tom" << name25 + "'s checklist: 10 to 24 months before";
    // The cut comes after the name is put in: 4 characters of "Anna" and 60 of the 77 x. Cutting
    // the stored text first would leave 62 x and a title of 66.
    QTest::newRow("cut to 64") << long79 << "Anna"
                               << "Tom" << QString("Anna" + QString(60, QLatin1Char('x')));
    // The limit holds without a template too.
    QTest::newRow("plain title cut to 64") << QString(79, QLatin1Char('y')) << ""
                                           << "" << QString(64, QLatin1Char('y'));
}

void TestChecklistStore::titleTemplates() {
    QFETCH(QString, stored);
    QFETCH(QString, bride);
    QFETCH(QString, groom);
    QFETCH(QString, title);
    QCOMPARE(ResolveChecklistTitle(stored, bride, groom), title);
}

// The names come from the open wedding record; a list without item 0 has no
// title (and no failure).
void TestChecklistStore::titleFromTheWeddingRecord() {
    QVector<Row> rows = ListRows(1, "%B's checklist", {"a"});
    rows += ListRows(7, "%G's checklist", {"b"});
    // List 9 gets an item 1 but no item 0, the row that would hold its title.
    rows.append({9, 1, "an item of a list without a title"});
    QVERIFY(Open(rows));
    // Only the bride's name is filled in. List 1 therefore shows the stored name, and list 7 falls
    // back to "Groom's" for the empty one.
    QCOMPARE(engine::PutText(WeddingRecord.record(), wedd::Bride, "Clara"), engine::Ok);
    QCOMPARE(engine::UpdateRecord(WeddingRecord.record()), engine::Ok);

    QString title;
    QVERIFY(ReadChecklistTitle(1, title));
    QCOMPARE(title, QString("Clara's checklist"));
    QVERIFY(ReadChecklistTitle(7, title));
    QCOMPARE(title, QString("Groom's checklist"));
    // title still holds the text of list 7 here, so the comparison also shows that a missing title
    // empties the variable instead of leaving the old value.
    QVERIFY(ReadChecklistTitle(9, title));
    QCOMPARE(title, QString());
    QVERIFY(m_boxes->boxes.isEmpty());
}

// ---- Loading and saving -----------------------------------------------------------------

void TestChecklistStore::loadsUpToTheFirstGap() {
    QVector<Row> rows = ListRows(3, kPaperwork, {"one", "two"}, " X");
    // With no item 3, item 4 must not be loaded although it is in the table. The rows of list 4
    // come next in key order and must not be taken in either.
    rows.append({3, 4, "four, behind the gap", "X"});
    rows += ListRows(4, "Another list", {"not this one"});
    QVERIFY(Open(rows));

    QVector<ChecklistItem> items;
    QVERIFY(LoadChecklistItems(3, items));
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0].text, QString("one"));
    QCOMPARE(items[0].checked, false);
    QCOMPARE(items[1].text, QString("two"));
    QCOMPARE(items[1].checked, true);
    for (int i = 0; i < items.size(); ++i) {
        QCOMPARE(items[i].list, std::int16_t(3));
        QCOMPARE(items[i].number, std::int16_t(i + 1));
    }
    // items still holds the two items of list 3. A list without rows must empty it and count as
    // success.
    QVERIFY(LoadChecklistItems(5, items));
    QVERIFY(items.isEmpty());
}

void TestChecklistStore::ticksStoredAsMarks() {
    // Items 1 and 3 start ticked. The save below unticks the first, ticks the second and leaves
    // the third alone, so a change each way and an unchanged mark are covered together.
    QVERIFY(Open(ListRows(2, kPaperwork, {"one", "two", "three"}, "X X")));
    QVector<ChecklistItem> items;
    QVERIFY(LoadChecklistItems(2, items));
    items[0].checked = false;
    items[1].checked = true;
    QVERIFY(SaveChecklistItems(items));
    // An unticked item stores a space, not an empty (blank) text.
    QCOMPARE(StoredItems(2), (QStringList{"1:one:[ ]", "2:two:[X]", "3:three:[X]"}));

    // An item missing from the table is stored anew.
    items.append({2, 4, "four", true});
    QVERIFY(SaveChecklistItems(items));
    QCOMPARE(StoredItems(2), (QStringList{"1:one:[ ]", "2:two:[X]", "3:three:[X]", "4:four:[X]"}));
    QVERIFY(m_boxes->boxes.isEmpty());
}

void TestChecklistStore::saveIsOneTransaction() {
    QVERIFY(Open(ListRows(2, kPaperwork, {"one", "two", "three"})));
    QVector<ChecklistItem> items;
    QVERIFY(LoadChecklistItems(2, items));
    for (ChecklistItem& item : items) {
        item.checked = true;
    }
    // Set after loading, so it hits the save. Two items are already updated when the third fails,
    // and both must go back to unticked.
    engine::InjectFault("UpdateRecord", 3, engine::DiskFull);
    QVERIFY(!SaveChecklistItems(items));
    QCOMPARE(StoredItems(2), (QStringList{"1:one:[ ]", "2:two:[ ]", "3:three:[ ]"}));
    // One failure shows exactly one box, not one for each item.
    QCOMPARE(Captions(*m_boxes),
             QStringList{"Paradox Error: " + EngineErrorText(engine::DiskFull)});
    // A failed save must also end its transaction, not only undo the changes.
    QVERIFY(!engine::InTransaction());
}

// ---- Add --------------------------------------------------------------------------------

void TestChecklistStore::addFillsTheFirstGap_data() {
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<int>("expected");
    // Add takes the lowest free number from 1 up: 1, 2, 4 gives 3, and 2, 3 gives 1. Loading stops
    // at the first gap, so an item placed behind one would not be seen.
    QTest::newRow("after the last") << QList<int>{1, 2, 3} << 4;
    QTest::newRow("into the gap") << QList<int>{1, 2, 4} << 3;
    QTest::newRow("empty list") << QList<int>{} << 1;
    QTest::newRow("item 1 missing") << QList<int>{2, 3} << 1;
}

void TestChecklistStore::addFillsTheFirstGap() {
    QFETCH(QList<int>, stored);
    QFETCH(int, expected);
    // Lists 5 and 7 lie on either side of list 6 in key order, each with an item 1. When list 6
    // holds only its title, the search for a free number must not take the item of list 7 for one
    // of its own.
    QVector<Row> rows{{6, 0, kPaperwork}, {5, 1, "list 5"}, {7, 1, "list 7"}};
    for (int n : stored) {
        rows.append({6, n, QStringLiteral("item %1").arg(n), "X"});
    }
    QVERIFY(Open(rows));
    std::int16_t number = 0;
    QVERIFY(AddChecklistItem(6, "Order the cake", &number));
    QCOMPARE(int(number), expected);
    QVERIFY(StoredItems(6).contains(QStringLiteral("%1:Order the cake:[ ]").arg(expected)));
    // One row more than before, so the new item did not replace a stored one.
    QCOMPARE(StoredItems(6).size(), stored.size() + 1);
    QCOMPARE(StoredItems(5), QStringList{"1:list 5:[ ]"});
    QCOMPARE(StoredItems(7), QStringList{"1:list 7:[ ]"});
    QVERIFY(m_boxes->boxes.isEmpty());
}

// ---- Delete -----------------------------------------------------------------------------

void TestChecklistStore::deleteRenumbers_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("after");
    // A tick moves with its item: "Buy the rings" goes from 4 to 3 and keeps its X.
    QTest::newRow("second of five") << 2 << int(ChecklistDelete::Deleted)
                                    << QStringList{"1:Book the hall:[X]", "2:Order the cake:[ ]",
                                                   "3:Buy the rings:[X]", "4:Send invitations:[ ]"};
    QTest::newRow("first") << 1 << int(ChecklistDelete::Deleted)
                           << QStringList{"1:Hire the band:[ ]", "2:Order the cake:[ ]",
                                          "3:Buy the rings:[X]", "4:Send invitations:[ ]"};
    // Nothing lies behind the last item, so no number changes.
    QTest::newRow("last") << 5 << int(ChecklistDelete::Deleted)
                          << QStringList{"1:Book the hall:[X]", "2:Hire the band:[ ]",
                                         "3:Order the cake:[ ]", "4:Buy the rings:[X]"};
    // Number 6 is one past the end. The result is NotFound, which is no failure: the list stays as
    // it is and no box is shown.
    QTest::newRow("not there") << 6 << int(ChecklistDelete::NotFound)
                               << QStringList{"1:Book the hall:[X]", "2:Hire the band:[ ]",
                                              "3:Order the cake:[ ]", "4:Buy the rings:[X]",
                                              "5:Send invitations:[ ]"};
}

void TestChecklistStore::deleteRenumbers() {
    QFETCH(int, item);
    QFETCH(int, result);
    QFETCH(QStringList, after);
    QVector<Row> rows = ListRows(8, kPaperwork, kFive, "X  X ");
    // The next list follows directly in key order, so renumbering that ran past the end of list 8
    // would show in its item.
    rows += ListRows(9, "Next list", {"stays"});
    QVERIFY(Open(rows));
    QCOMPARE(int(DeleteChecklistItem(8, item)), result);
    QCOMPARE(StoredItems(8), after);
    QCOMPARE(StoredItems(9), QStringList{"1:stays:[ ]"});
    QVector<ChecklistItem> items;
    QVERIFY(LoadChecklistItems(8, items));
    // Loading stops at a gap, so getting every remaining item back shows that the numbers run on
    // without one.
    QCOMPARE(items.size(), after.size());
    QVERIFY(m_boxes->boxes.isEmpty());
}

// A failure anywhere in the deletion or the renumbering leaves every item
// where it was: without that, a gap would hide every item behind it.
void TestChecklistStore::deleteFailingPartWayLeavesTheListWhole_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("nth");
    QTest::newRow("the deletion") << "DeleteCurrent" << 1;
    QTest::newRow("first renumbering") << "UpdateRecord" << 1;
    // Deleting item 2 of five moves items 3, 4 and 5 up. By the second renumbering the deletion
    // and one move are done, and both have to be undone.
    QTest::newRow("second renumbering") << "UpdateRecord" << 2;
    QTest::newRow("a read while renumbering") << "ReadRecord" << 2;
    QTest::newRow("a search while renumbering") << "SearchKey" << 3;
    // Here every change has been made and only the commit fails; the list must still come back
    // whole.
    QTest::newRow("the commit") << "CommitTransaction" << 1;
}

void TestChecklistStore::deleteFailingPartWayLeavesTheListWhole() {
    QFETCH(QString, operation);
    QFETCH(int, nth);
    QVERIFY(Open(ListRows(8, kPaperwork, kFive, "X  X ")));
    // Taken before the fault is set, because StoredItems makes ReadRecord calls of its own that
    // could use it up.
    const QStringList before = StoredItems(8);
    // The converted name is a temporary that lives until the end of this statement, so the pointer
    // is good only during the call.
    engine::InjectFault(operation.toLatin1().constData(), nth, engine::DiskFull);
    // Failed, not NotFound: the caller can tell a broken deletion from an item that is not there.
    QCOMPARE(DeleteChecklistItem(8, 2), ChecklistDelete::Failed);
    QCOMPARE(StoredItems(8), before);
    QCOMPARE(Captions(*m_boxes),
             QStringList{"Paradox Error: " + EngineErrorText(engine::DiskFull)});
    QVERIFY(!engine::InTransaction());
}

// ---- Without the Checks table -----------------------------------------------------------

void TestChecklistStore::nothingWithoutChecks() {
    // Opens the records without MakeChecks, so the wedding record is there but the Checks table is
    // not.
    OpenWeddingRecord();
    OpenChecks(nullptr);
    QVERIFY(!ChecksRecord.isOpen());
    // Drops whatever was shown while opening, so that only the boxes of the five calls below are
    // counted.
    m_boxes->boxes.clear();

    const QString missing = QStringLiteral(
        "Error...: Checklist database doesn't exist.  \r\nPlease re-install the software");
    QString title;
    QVector<ChecklistItem> items;
    QVERIFY(!ReadChecklistTitle(1, title));
    QVERIFY(!LoadChecklistItems(1, items));
    QVERIFY(!SaveChecklistItems({{1, 1, "one", true}}));
    QVERIFY(!AddChecklistItem(1, "one"));
    // Delete reports the missing table as Failed; NotFound would claim that the list had been
    // searched.
    QCOMPARE(DeleteChecklistItem(1, 1), ChecklistDelete::Failed);
    // One box for each of the five calls, all with the same text.
    QCOMPARE(Captions(*m_boxes), QStringList(5, missing));
    QCOMPARE(m_boxes->boxes.first().icon, notify::Icon::Stop);
    // No engine call was made on the unset handle: the run's engine state is
    // clean and later saves of other tables still work.
    QVERIFY(!EngineErrorFlag);
    QCOMPARE(NextID(wedd::GuestID), std::int16_t(1));
}

QTEST_MAIN(TestChecklistStore)
#include "tst_checkliststore.moc"
