// SPDX-License-Identifier: GPL-3.0-or-later
// The members' replies and the menu: rows stored and read back per member,
// none made for a member without details, the menu in its order with new
// meals numbered, a meal taken off the menu handing its guests to another,
// and a failing save leaving both tables as they were.
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Errors.h"
#include "store/Replies.h"
#include "support/BoxLog.h"
#include "support/DataDir.h"

#include <QFile>
#include <QtTest>

#include <memory>

class TestReplies : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void noTablesReadEmpty();
    void detailsPerMember();
    void menuKeepsItsOrder();
    void mealOffTheMenuHandsOverItsGuests_data();
    void mealOffTheMenuHandsOverItsGuests();
    void failedMenuSaveChangesNothing_data();
    void failedMenuSaveChangesNothing();
    void tableFilesFollowTheSixteen();

  private:
    // Directory and box log are made anew for each test function and each data row, so tables and
    // messages of one never reach the next.
    std::unique_ptr<DataDir> m_dir;
    std::unique_ptr<BoxLog> m_boxes;
};

void TestReplies::init() {
    m_dir = std::make_unique<DataDir>();
    QVERIFY(m_dir->ok());
    m_boxes = std::make_unique<BoxLog>();
}

// Runs after a failed check too. Faults still waiting and the global error flag are therefore
// cleared here, or they would disturb the next test.
void TestReplies::cleanup() {
    engine::ClearFaults();
    EngineErrorFlag = false;
    m_boxes.reset();
    m_dir.reset();
}

void TestReplies::noTablesReadEmpty() {
    // The map and the menu start with an entry each, so finding them empty proves that loading
    // replaces what was there, even without a table.
    DetailsMap details{{{1, 1}, {reply::Attending, 0, {}}}};
    QVERIFY(LoadDetails(details));
    QVERIFY(details.empty());
    Menu menu{{3, QStringLiteral("Beef")}};
    QVERIFY(LoadMenu(menu));
    QVERIFY(menu.empty());
    // Member 0 stands for the whole family. Deleting from a table that does not exist counts as
    // done.
    QVERIFY(DeleteMemberDetails(4, 0));
    QVERIFY(DeleteMemberDetails(4, 2));
    // Empty details need no table.
    QVERIFY(SaveMemberDetails(4, 2, {}));
    // Neither the loads, the deletes nor the save of empty details may have made a table. The flag
    // starts as true so that the false must come from the engine.
    for (const schema::Table* table : {&reply::Schema, &meal::Schema}) {
        bool exists = true;
        QCOMPARE(engine::TableExists(table->name(), exists), engine::Ok);
        QVERIFY(!exists);
    }
    QVERIFY(m_boxes->boxes.isEmpty());
}

void TestReplies::detailsPerMember() {
    QVERIFY(CreateDetailsTable());
    // The values are the reply, the number of the chosen meal, with 0 for none, and the needs
    // text.
    const MemberDetails ann{reply::Attending, 2, QStringLiteral("nut allergy")};
    const MemberDetails bob{reply::Declined, 0, {}};
    const MemberDetails cy{reply::NoReply, 1, QStringLiteral("high chair")};
    QVERIFY(SaveMemberDetails(3, 1, ann));
    QVERIFY(SaveMemberDetails(3, 2, bob));
    QVERIFY(SaveMemberDetails(7, 1, cy));
    DetailsMap details;
    QVERIFY(LoadDetails(details));
    QVERIFY(details == (DetailsMap{{{3, 1}, ann}, {{3, 2}, bob}, {{7, 1}, cy}}));
    // With a family given, only its rows are loaded, and they replace the map's contents: family 7
    // from the load before must be gone.
    QVERIFY(LoadDetails(details, 3));
    QVERIFY(details == (DetailsMap{{{3, 1}, ann}, {{3, 2}, bob}}));

    // A second save replaces the row; empty details remove it.
    const MemberDetails annLater{reply::Attending, 1, QStringLiteral("vegetarian")};
    QVERIFY(SaveMemberDetails(3, 1, annLater));
    QVERIFY(SaveMemberDetails(3, 2, {}));
    QVERIFY(LoadDetails(details, 3));
    QVERIFY(details == (DetailsMap{{{3, 1}, annLater}}));

    // The needs text is kept to its width in characters, a character of two
    // units counting once.
    const QString kept = QString(79, QLatin1Char('n')) + QStringLiteral("\U0001F95C");
    // The last character lies outside the basic plane and takes two UTF-16 units, so kept has 80
    // characters in 81 units. A cut after 80 units would split that pair and fail the comparison
    // below.
    const QString longNeeds = kept + QStringLiteral("xyz");
    QVERIFY(SaveMemberDetails(7, 2, {reply::Attending, 0, longNeeds}));
    QVERIFY(LoadDetails(details, 7));
    QCOMPARE((details[{7, 2}].needs), kept);

    // A member or a whole family goes.
    QVERIFY(DeleteMemberDetails(7, 2));
    QVERIFY(LoadDetails(details, 7));
    QVERIFY(details == (DetailsMap{{{7, 1}, cy}}));
    // Member 0 removes all rows of family 3; family 7 has to stay.
    QVERIFY(DeleteMemberDetails(3, 0));
    QVERIFY(LoadDetails(details));
    QVERIFY(details == (DetailsMap{{{7, 1}, cy}}));
    QVERIFY(m_boxes->boxes.isEmpty());
}

void TestReplies::menuKeepsItsOrder() {
    Menu menu{{0, QStringLiteral("Beef")},
              {0, QStringLiteral("Salmon")},
              {0, QStringLiteral("Vegetarian risotto")}};
    QVERIFY(SaveMenu(menu, {}));
    // A meal given with number 0 is new. SaveMenu() numbers such meals from 1 in menu order and
    // writes the numbers back into the caller's menu.
    QCOMPARE(menu[0].id, std::int16_t(1));
    QCOMPARE(menu[2].id, std::int16_t(3));
    Menu stored;
    QVERIFY(LoadMenu(stored));
    QVERIFY(stored == menu);

    // Moved, renamed and one added: the new meal takes the next free number,
    // even after a meal with a lower one has gone.
    Menu next{{3, QStringLiteral("Risotto")}, {1, QStringLiteral("Beef")}};
    // This save drops meal 2 and puts 3 before 1. When a meal is added next, the highest number in
    // use is 3, so it gets 4 and not the 2 that has become free.
    QVERIFY(SaveMenu(next, {}));
    next.push_back({0, QStringLiteral("Child's plate")});
    QVERIFY(SaveMenu(next, {}));
    QCOMPARE(next[2].id, std::int16_t(4));
    QVERIFY(LoadMenu(stored));
    QVERIFY(stored == (Menu{{3, QStringLiteral("Risotto")},
                            {1, QStringLiteral("Beef")},
                            {4, QStringLiteral("Child's plate")}}));
    QCOMPARE(MealName(stored, 4), QStringLiteral("Child's plate"));
    // A number that is not on the menu, and 0 for no choice, both give an empty name.
    QCOMPARE(MealName(stored, 2), QString());
    QCOMPARE(MealName(stored, 0), QString());
    QVERIFY(m_boxes->boxes.isEmpty());
}

void TestReplies::mealOffTheMenuHandsOverItsGuests_data() {
    QTest::addColumn<int>("replacement");
    // Meal 2 is the one taken off, so its guests go either to meal 3, which stays, or to 0.
    QTest::newRow("to another meal") << 3;
    QTest::newRow("to no meal") << 0;
}

void TestReplies::mealOffTheMenuHandsOverItsGuests() {
    QFETCH(int, replacement);
    Menu menu{
        {0, QStringLiteral("Beef")}, {0, QStringLiteral("Salmon")}, {0, QStringLiteral("Risotto")}};
    QVERIFY(SaveMenu(menu, {}));
    QVERIFY(CreateDetailsTable());
    QVERIFY(SaveMemberDetails(1, 1, {reply::Attending, 2, QStringLiteral("no shellfish")}));
    QVERIFY(SaveMemberDetails(1, 2, {reply::Attending, 1, {}}));
    QVERIFY(SaveMemberDetails(2, 1, {reply::NoReply, 2, {}}));
    std::map<std::int16_t, int> counts;
    QVERIFY(CountMealChoices(counts));
    // Meal 3 has no guests and so no entry at all, not one with a count of 0.
    QVERIFY(counts == (std::map<std::int16_t, int>{{1, 1}, {2, 2}}));

    Menu without{menu[0], menu[2]};
    // The second argument maps each removed meal to its replacement, here 2 to 3 or 2 to 0. The
    // guest who chose meal 1 must not be touched.
    QVERIFY(SaveMenu(without, {{2, static_cast<std::int16_t>(replacement)}}));
    DetailsMap details;
    QVERIFY(LoadDetails(details));
    const auto meal = static_cast<std::int16_t>(replacement);
    const DetailsMap expected{
        {{1, 1}, {reply::Attending, meal, QStringLiteral("no shellfish")}},
        {{1, 2}, {reply::Attending, 1, {}}},
    };
    DetailsMap expectedAll = expected;
    // With replacement 0, member 1 of family 2 has no reply, no meal and no needs, which are empty
    // details. Member 1 of family 1 loses the same meal but keeps a row for the reply and the
    // needs.
    if (replacement != 0) {
        expectedAll[{2, 1}] = {reply::NoReply, meal, {}};
    } // a member left with nothing at all has no row
    QVERIFY(details == expectedAll);
    QVERIFY(m_boxes->boxes.isEmpty());
}

void TestReplies::failedMenuSaveChangesNothing_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("nth");
    QTest::newRow("emptying the menu") << "EmptyTable" << 1;
    // The numbers follow from the save under test. Its menu has two meals, so inserts 1 and 2
    // store meals and insert 3 is the first for a guest. Two guests chose the removed meal, which
    // gives a second DeleteCurrent to fail.
    QTest::newRow("second meal") << "InsertRecord" << 2;
    QTest::newRow("a guest's new meal") << "InsertRecord" << 3;
    QTest::newRow("a guest's old row") << "DeleteCurrent" << 2;
    QTest::newRow("commit") << "CommitTransaction" << 1;
}

void TestReplies::failedMenuSaveChangesNothing() {
    QFETCH(QString, operation);
    QFETCH(int, nth);
    Menu menu{{0, QStringLiteral("Beef")}, {0, QStringLiteral("Salmon")}};
    QVERIFY(SaveMenu(menu, {}));
    QVERIFY(CreateDetailsTable());
    QVERIFY(SaveMemberDetails(1, 1, {reply::Attending, 2, {}}));
    QVERIFY(SaveMemberDetails(1, 2, {reply::Attending, 2, {}}));
    DetailsMap before;
    QVERIFY(LoadDetails(before));

    const QByteArray op = operation.toLatin1();
    // Set only after the first menu and the guests are stored, so the count starts with the save
    // under test.
    engine::InjectFault(op.constData(), nth, engine::DiskFull);
    Menu next{menu[0], {0, QStringLiteral("Risotto")}};
    // SaveMenu() writes numbers into the menu it is given. After a failure the new meal must still
    // have its 0, or the caller would hold a number that was never stored.
    const Menu asGiven = next;
    QVERIFY(!SaveMenu(next, {{2, 1}}));
    QCOMPARE(m_boxes->boxes.size(), 1);
    QVERIFY(next == asGiven);
    // Faults and flag are cleared before reading back, so that the loads show the stored tables
    // and not a leftover failure.
    engine::ClearFaults();
    EngineErrorFlag = false;
    Menu stored;
    QVERIFY(LoadMenu(stored));
    QVERIFY(stored == menu);
    DetailsMap details;
    QVERIFY(LoadDetails(details));
    QVERIFY(details == before);
}

void TestReplies::tableFilesFollowTheSixteen() {
    QCOMPARE(AddedTableFileNames(), (QStringList{"Wishes.DB", "Payments.DB", "Replies.DB", "Meals.DB"}));
    // The menu's table needs no such call, as SaveMenu() makes it when it is missing.
    QVERIFY(CreateDetailsTable());
    Menu menu{{0, QStringLiteral("Beef")}};
    QVERIFY(SaveMenu(menu, {}));
    for (const QString& name : {QStringLiteral("Replies.DB"), QStringLiteral("Meals.DB")}) {
        QVERIFY(QFile::exists(m_dir->file(name)));
        // The added files have a list of their own and must not turn up in TableFileNames() too.
        QVERIFY(!TableFileNames().contains(name));
    }
}

QTEST_GUILESS_MAIN(TestReplies)
#include "tst_replies.moc"
