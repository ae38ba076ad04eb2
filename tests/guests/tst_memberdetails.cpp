// SPDX-License-Identifier: GPL-3.0-or-later
// Members' replies stored with the members: saved in the same transaction as
// the member edits (new members numbered first), gone with a deleted member
// or family, nothing changed when the save fails, and the short marks of the
// member list.
#include "guests/MemberDetails.h"

#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Errors.h"
#include "support/BoxLog.h"
#include "support/DataDir.h"

#include <QtTest>

#include <memory>

// Puts members and their replies through a store in a new data directory for each test. init()
// opens the wedding record and then the guest tables, addFamily() supplies a numbered family, and
// the test saves through SaveMembersAndDetails() or SaveMembers(). Results are then read into
// fresh containers, so a comparison shows what was stored and not what was left in memory. The
// BoxLog shows whether a message box came up on the way. marks() only calls DetailsMark() with a
// menu of its own.
class TestMemberDetails : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void savedWithTheMembers();
    void goneWithMemberAndFamily();
    void failedSaveChangesNothing_data();
    void failedSaveChangesNothing();
    void marks_data();
    void marks();

  private:
    std::int16_t addFamily(MemberList& members);

    std::unique_ptr<DataDir> m_dir;
    std::unique_ptr<BoxLog> m_boxes;
    std::unique_ptr<GuestStore> m_store;
};

// A QVERIFY that fails here ends init(), and Qt Test then does not run the test body, so tests can
// rely on m_store and m_boxes being set.
void TestMemberDetails::init() {
    m_dir = std::make_unique<DataDir>();
    QVERIFY(m_dir->ok());
    m_boxes = std::make_unique<BoxLog>();
    OpenWeddingRecord();
    QVERIFY(WeddingRecord.isOpen());
    m_store = std::make_unique<GuestStore>();
    QVERIFY(m_store->OpenGuestTables());
}

// Order matters: pending faults go first so that none strikes while tables are closed, the store
// goes before the long-lived tables, and the data directory goes last because the others work in
// it.
void TestMemberDetails::cleanup() {
    engine::ClearFaults();
    EngineErrorFlag = false;
    m_store.reset();
    CloseLongLivedTables();
    m_boxes.reset();
    m_dir.reset();
}

// Returns 0 when the family cannot be added, which callers rule out with a check for an id above
// 0. The members are numbered from 1 by the add.
std::int16_t TestMemberDetails::addFamily(MemberList& members) {
    if (!m_store->addFamily(QStringLiteral("Lee"), {}, {}, guest::GuestOfBride, members)) {
        return 0;
    }
    return m_store->currentFamilyId();
}

void TestMemberDetails::savedWithTheMembers() {
    MemberList members{{QStringLiteral("Ann"), false, true, 0}};
    const std::int16_t family = addFamily(members);
    QVERIFY(family > 0);
    // Ann got number 1 from addFamily(), so 1 is the highest so far. Tim comes with id 0, meaning
    // not yet numbered, and the save gives him 1 + 1 = 2 and raises highest to match.
    std::int16_t highest = 1;
    // Ann's reply and a new member with needs of her own, stored together.
    members.push_back({QStringLiteral("Tim"), true, false, 0});
    // Details belong to members by position: the first entry is Ann's, the second Tim's.
    const DetailsList details{{reply::Attending, 2, {}},
                              {reply::Attending, 0, QStringLiteral("high chair")}};
    QVERIFY(SaveMembersAndDetails(*m_store, family, members, highest, details));
    QCOMPARE(members[1].memberId, std::int16_t(2));
    QCOMPARE(highest, std::int16_t(2));

    MemberList loaded;
    std::int16_t loadedHighest = 0;
    QVERIFY(m_store->LoadMembers(family, loaded, loadedHighest));
    DetailsList loadedDetails;
    QVERIFY(LoadMemberDetails(family, loaded, loadedDetails));
    QVERIFY(loadedDetails == details);
    QVERIFY(m_boxes->boxes.isEmpty());
}

void TestMemberDetails::goneWithMemberAndFamily() {
    MemberList members{{QStringLiteral("Ann"), false, false, 0},
                       {QStringLiteral("Bob"), false, false, 0}};
    const std::int16_t family = addFamily(members);
    QVERIFY(family > 0);
    MemberList others{{QStringLiteral("Cy"), false, false, 0}};
    const std::int16_t other = addFamily(others);
    QVERIFY(other > 0);
    std::int16_t highest = 2;
    // Ann and Bob are numbers 1 and 2, hence highest = 2 above; the replies follow the same order.
    QVERIFY(SaveMembersAndDetails(*m_store, family, members, highest,
                                  {{reply::Declined, 0, {}}, {reply::Attending, 1, {}}}));
    std::int16_t otherHighest = 1;
    QVERIFY(SaveMembersAndDetails(*m_store, other, others, otherHighest,
                                  {{reply::Attending, 0, QStringLiteral("vegan")}}));

    // Bob deleted through the member save: his row goes with him.
    members[1].memberId = -2;
    // A negated id marks a member for deletion, so -2 removes Bob, number 2. This save is given no
    // details, so Ann's stored reply has to survive it untouched.
    QVERIFY(m_store->SaveMembers(family, members, highest));
    DetailsMap stored;
    QVERIFY(LoadDetails(stored));
    // The key is family and member number, the value is answer, meal and needs.
    QVERIFY(stored == (DetailsMap{{{family, 1}, {reply::Declined, 0, {}}},
                                  {{other, 1}, {reply::Attending, 0, QStringLiteral("vegan")}}}));

    // The family deleted: its rows go, the other family's stay.
    QVERIFY(m_store->FindFamily(family));
    QVERIFY(m_store->DeleteFamily());
    QVERIFY(LoadDetails(stored));
    QVERIFY(stored == (DetailsMap{{{other, 1}, {reply::Attending, 0, QStringLiteral("vegan")}}}));
    QVERIFY(m_boxes->boxes.isEmpty());
}

void TestMemberDetails::failedSaveChangesNothing_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("nth");
    // The second save makes three inserts: Tim's member row, then Ann's details, then Tim's
    // details. The number picks which of them fails. Ann's reply counts as an insert although she
    // already has one stored.
    QTest::newRow("the new member") << "InsertRecord" << 1;
    QTest::newRow("the first member's details") << "InsertRecord" << 2;
    QTest::newRow("the new member's details") << "InsertRecord" << 3;
    // Here all the rows have been written and only the last step fails, so the whole transaction
    // has to be undone.
    QTest::newRow("commit") << "CommitTransaction" << 1;
}

void TestMemberDetails::failedSaveChangesNothing() {
    QFETCH(QString, operation);
    QFETCH(int, nth);
    MemberList members{{QStringLiteral("Ann"), false, false, 0}};
    const std::int16_t family = addFamily(members);
    QVERIFY(family > 0);
    std::int16_t highest = 1;
    // This good save comes before the fault is set, so its inserts do not use up the count, and it
    // leaves a known reply to find again afterwards.
    QVERIFY(SaveMembersAndDetails(*m_store, family, members, highest, {{reply::Declined, 0, {}}}));

    members.push_back({QStringLiteral("Tim"), true, false, 0});
    const MemberList before = members;
    // A named array keeps the text behind constData() valid through the failing save.
    const QByteArray op = operation.toLatin1();
    engine::InjectFault(op.constData(), nth, engine::DiskFull);
    QVERIFY(!SaveMembersAndDetails(*m_store, family, members, highest,
                                   {{reply::Attending, 1, {}}, {reply::Attending, 2, {}}}));
    QCOMPARE(m_boxes->boxes.size(), 1);
    QCOMPARE(highest, std::int16_t(1));
    // Tim must have his id 0 back; a number left over from the failed save would make him look
    // like a stored member.
    QCOMPARE(members[1].memberId, before[1].memberId);
    // Cleared before reading back, so the checks below see the stored data and not another engine
    // error.
    engine::ClearFaults();
    EngineErrorFlag = false;

    MemberList loaded;
    std::int16_t loadedHighest = 0;
    QVERIFY(m_store->LoadMembers(family, loaded, loadedHighest));
    QCOMPARE(int(loaded.size()), 1);
    DetailsMap stored;
    QVERIFY(LoadDetails(stored));
    QVERIFY(stored == (DetailsMap{{{family, 1}, {reply::Declined, 0, {}}}}));
}

// A mark has three places: A or D for the answer, the meal's first letter, and a star for special
// needs. A place with nothing to show stays blank, so marks line up.
void TestMemberDetails::marks_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("meal");
    QTest::addColumn<QString>("needs");
    QTest::addColumn<QString>("mark");
    QTest::newRow("nothing yet") << int(reply::NoReply) << 0 << ""
                                 << "   ";
    QTest::newRow("attending, beef") << int(reply::Attending) << 1 << ""
                                     << "AB ";
    QTest::newRow("attending, salmon, allergy") << int(reply::Attending) << 2 << "nut allergy"
                                                << "AS*";
    QTest::newRow("declined") << int(reply::Declined) << 0 << ""
                              << "D  ";
    // Meal 9 is not in the menu below, so its place stays blank while the A remains.
    QTest::newRow("meal no longer on the menu") << int(reply::Attending) << 9 << ""
                                                << "A  ";
    // Needs are judged without their blanks, so two spaces earn no star. Meal 3 still gives R even
    // though there is no reply.
    QTest::newRow("needs of blanks only") << int(reply::NoReply) << 3 << "  "
                                          << " R ";
}

void TestMemberDetails::marks() {
    QFETCH(int, answer);
    QFETCH(int, meal);
    QFETCH(QString, needs);
    QFETCH(QString, mark);
    // The second meal is in lower case on purpose: its mark is expected to be a capital S.
    const Menu menu{
        {1, QStringLiteral("Beef")}, {2, QStringLiteral("salmon")}, {3, QStringLiteral("Risotto")}};
    const MemberDetails details{static_cast<std::int16_t>(answer), static_cast<std::int16_t>(meal),
                                needs};
    QCOMPARE(DetailsMark(details, menu), mark);
}

QTEST_MAIN(TestMemberDetails)
#include "tst_memberdetails.moc"
