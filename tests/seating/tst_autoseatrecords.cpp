// SPDX-License-Identifier: GPL-3.0-or-later
// Automatic seating against the stored records: what the planner is given
// (the saved plan's tables and their taken seats, who is still to be
// seated, the wishes), what Apply writes (exactly the previewed seats, as
// ordinary Seating rows), and Seating as it was when Apply fails part-way.
#include "seating/AutoSeatRecords.h"

#include "store/Engine.h"
#include "store/Errors.h"
#include "store/Wishes.h"
#include "support/BoxLog.h"
#include "support/DataDir.h"

#include "SeatingData.h"

#include <QtTest>

#include <memory>

using namespace seatdata;

namespace {

// Stores a small wedding, has the planner seat it and checks which Seating rows result. Both tests
// load a request through LoadAutoSeatRequest for either the unseated or everyone, plan from it,
// and pass the plan to ApplySeating with the same choice of whom. One compares the stored rows
// with the plan; the other makes a store operation fail during Apply and expects the rows read
// beforehand. Rows are compared as whole lists, so RowsOf has to give the same text and order as
// SeatRows.
void AddGuest(std::int16_t id, const QString& name, int flags, const QVector<int>& memberFlags) {
    MakeGuestTables();
    QVERIFY(InsertShorts(guest::Schema.name(), {{guest::ID, id}, {guest::Flags, flags}},
                         {{guest::FamilyName, name}}));
    for (int m = 0; m < memberFlags.size(); ++m) {
        // Member numbers start at 1, so the flags at index m belong to member m + 1.
        QVERIFY(InsertShorts(
            names::Schema.name(),
            {{names::FamilyID, id}, {names::MemberID, m + 1}, {names::Flags, memberFlags[m]}},
            {{names::Name, QStringLiteral("M%1").arg(m + 1)}}));
    }
}

// Turns a plan into row texts of family, member and table, added to the rows in kept, which are
// those Apply is expected to leave in place.
QStringList RowsOf(const std::vector<autoseat::Seat>& seats, QStringList kept = {}) {
    for (const autoseat::Seat& seat : seats) {
        kept << QStringLiteral("%1 %2 %3").arg(seat.familyId).arg(seat.memberId).arg(seat.tableId);
    }
    // Compares the three fields as numbers: "10 1 2" comes after "9 1 2", though as text it would
    // come first.
    std::sort(kept.begin(), kept.end(), [](const QString& a, const QString& b) {
        const QStringList x = a.split(QLatin1Char(' '));
        const QStringList y = b.split(QLatin1Char(' '));
        for (int i = 0; i < 3; ++i) {
            if (x[i].toInt() != y[i].toInt()) {
                return x[i].toInt() < y[i].toInt();
            }
        }
        // Equal rows must compare as not less, since std::sort needs a strict ordering.
        return false;
    });
    return kept;
}

} // namespace

class TestAutoSeatRecords : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void applyWritesThePreview_data();
    void applyWritesThePreview();
    void failedApplyKeepsSeating_data();
    void failedApplyKeepsSeating();

  private:
    // Tables 1 and 2 of four seats; Baker (2) with member 1 at table 1, Cole
    // (2 adults, 1 child, the groom's), Dunn (2, the bride's), and a seat row
    // at table 2 left by a family no longer on file.
    void makeWedding();

    std::unique_ptr<DataDir> m_dir;
    std::unique_ptr<BoxLog> m_boxes;
};

void TestAutoSeatRecords::init() {
    m_dir = std::make_unique<DataDir>();
    QVERIFY(m_dir->ok());
    m_boxes = std::make_unique<BoxLog>();
}

void TestAutoSeatRecords::cleanup() {
    m_boxes.reset();
    m_dir.reset();
}

void TestAutoSeatRecords::makeWedding() {
    StorePlan({Entry(1, 10, 10, 1, 4), Entry(2, 60, 10, 1, 4)});
    AddGuest(1, "Baker", 0, {0, 0});
    AddGuest(2, "Cole", guest::GuestOfGroom, {0, 0, names::MemberIsChild});
    AddGuest(3, "Dunn", guest::GuestOfBride, {0, names::MemberHasRSVP});
    Seat(1, 1, 1);
    // Family 9 has no guest record, so this row takes a seat at table 2 without adding a family to
    // the request.
    Seat(9, 1, 2);
    // Cole and Dunn are five people, so the wish to keep them together cannot be met in full at
    // one table of four.
    QVERIFY(SaveWishes({{1, 3, wish::KeepApart}, {2, 3, wish::KeepTogether}}));
}

void TestAutoSeatRecords::applyWritesThePreview_data() {
    QTest::addColumn<bool>("everyone");
    QTest::newRow("those not yet seated") << false;
    QTest::newRow("everyone, in place of today's seats") << true;
}

void TestAutoSeatRecords::applyWritesThePreview() {
    QFETCH(bool, everyone);
    makeWedding();
    // A failed QVERIFY in makeWedding returns only from makeWedding, so the test has to stop
    // itself here.
    if (QTest::currentTestFailed()) {
        return;
    }
    const SeatWhom whom = everyone ? SeatWhom::Everyone : SeatWhom::Unseated;
    autoseat::Request request;
    QVERIFY(LoadAutoSeatRequest(whom, false, request));

    QCOMPARE(request.tables.size(), size_t{2});
    // With everyone to be seated anew the present rows give way, so no seat counts as taken;
    // otherwise Baker's member 1 holds one here.
    QCOMPARE(request.tables[0].taken, everyone ? 0 : 1);
    QCOMPARE(request.tables[1].taken, everyone ? 0 : 1); // the row left by family 9 too
    QVERIFY(!request.sidesMayShare);
    QCOMPARE(request.families.size(), size_t{3}); // family 9 is not on file
    const autoseat::Family& baker = request.families[0];
    // Member 1 of Baker already has a seat, so only member 2 remains among the unseated, and
    // seatedAt names table 1 for the family.
    QCOMPARE(baker.toSeat.size(), size_t{everyone ? 2u : 1u});
    QCOMPARE(baker.seatedAt, everyone ? std::vector<std::int16_t>{} : std::vector<std::int16_t>{1});
    QCOMPARE(request.families[1].side, autoseat::Side::Groom);
    QVERIFY(request.families[1].toSeat[2].child);
    QVERIFY(!request.families[2].toSeat[1].child); // RSVP is no child mark
    QCOMPARE(request.families[2].side, autoseat::Side::Bride);
    QCOMPARE(request.wishes.size(), size_t{2});
    QCOMPARE(request.wishes[0].kind, autoseat::WishKind::Apart);
    QCOMPARE(request.wishes[1].kind, autoseat::WishKind::Together);

    // Read before Apply, because the rows present now must still be there when only the unseated
    // are placed.
    const QStringList before = SeatRows();
    const autoseat::Plan plan = autoseat::PlanSeating(request);
    QVERIFY(!plan.seats.empty());
    QVERIFY(ApplySeating(whom, plan));
    // For the unseated the result is the two old rows plus the plan; for everyone it is the plan
    // alone, so family 9's row is gone too.
    QCOMPARE(SeatRows(), RowsOf(plan.seats, everyone ? QStringList{} : before));
    for (const autoseat::TableUse& use : plan.tables) {
        int rows = 0;
        QVERIFY(CountTableAssignments(use.id, rows));
        // The stored count includes rows from before Apply, so used must count the seats already
        // taken as well as the new ones.
        QCOMPARE(rows, use.used);
        QVERIFY(rows <= use.seats);
    }
    QVERIFY(m_boxes->boxes.isEmpty());
}

void TestAutoSeatRecords::failedApplyKeepsSeating_data() {
    QTest::addColumn<bool>("everyone");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("nth");
    QTest::newRow("first row") << false << "InsertRecord" << 1;
    // Two new rows are already written when the third fails, so they have to be taken back.
    QTest::newRow("third row") << false << "InsertRecord" << 3;
    QTest::newRow("commit") << false << "CommitTransaction" << 1;
    QTest::newRow("everyone: emptying") << true << "EmptyTable" << 1;
    // Here the old rows are already emptied and three new ones written, so both steps have to be
    // undone.
    QTest::newRow("everyone: fourth row") << true << "InsertRecord" << 4;
}

void TestAutoSeatRecords::failedApplyKeepsSeating() {
    QFETCH(bool, everyone);
    QFETCH(QString, operation);
    QFETCH(int, nth);
    makeWedding();
    if (QTest::currentTestFailed()) {
        return;
    }
    const SeatWhom whom = everyone ? SeatWhom::Everyone : SeatWhom::Unseated;
    autoseat::Request request;
    QVERIFY(LoadAutoSeatRequest(whom, true, request));
    const autoseat::Plan plan = autoseat::PlanSeating(request);
    // The fault on the fourth insert is reached only if the plan holds at least four seats.
    QVERIFY(plan.seats.size() >= 4);
    const QStringList before = SeatRows();
    // Kept in a named variable so that the pointer from constData stays valid for the call below.
    const QByteArray op = operation.toLatin1();
    engine::InjectFault(op.constData(), nth, engine::DiskFull);
    QVERIFY(!ApplySeating(whom, plan));
    QCOMPARE(m_boxes->boxes.size(), 1);
    QCOMPARE(m_boxes->boxes.first().caption, QStringLiteral("Paradox Error"));
    // The fault and the error flag are cleared before the rows are read back, so that neither
    // carries over into the reading or the next test.
    engine::ClearFaults();
    EngineErrorFlag = false;
    QCOMPARE(SeatRows(), before);
}

QTEST_MAIN(TestAutoSeatRecords)
#include "tst_autoseatrecords.moc"
