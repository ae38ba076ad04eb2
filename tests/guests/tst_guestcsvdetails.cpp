// SPDX-License-Identifier: GPL-3.0-or-later
// The replies, meals and dietary needs in the guest list's spreadsheet file:
// exported in the "Reply", "Meal" and "Dietary needs" columns and imported
// back with the new families; a reply or meal the planner does not know, or
// needs too long for their field, refuse their row with the reason.
#include "guests/GuestCsv.h"

#include "guests/GuestRecords.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Errors.h"
#include "support/BoxLog.h"
#include "support/DataDir.h"
#include "text/Csv.h"

#include <QtTest>

#include <memory>

namespace {

// "Family/Member: reply, meal, needs" for every member with details.
QStringList StoredDetails() {
    // A store of its own, opened on each call and closed on return, so the rows come from what was
    // stored and not from a buffer a test still holds.
    GuestStore store;
    Menu menu;
    DetailsMap details;
    // A failed read gives a line that no test expects. An empty list would pass for "no details
    // stored", which several rows expect.
    if (!store.OpenGuestTables() || !LoadMenu(menu) || !LoadDetails(details)) {
        return {QStringLiteral("cannot read")};
    }
    QStringList rows;
    for (const QString& line : store.ListFamilies()) {
        const std::int16_t id = FamilyIdOfLine(line);
        MemberList members;
        std::int16_t highest = 0;
        if (!store.FindFamily(id) || !store.LoadMembers(id, members, highest)) {
            return {QStringLiteral("cannot read")};
        }
        // Cuts "Lee (#1)" down to "Lee", so that the expected rows need not name a family number.
        const QString family = line.left(line.indexOf(QStringLiteral(" (#")));
        for (const MemberEntry& m : members) {
            // Details are keyed by family and member number together, as member numbers start
            // again in each family. A member without an entry gives no row.
            const auto found = details.find({id, m.memberId});
            if (found != details.end()) {
                // The reply is shown as its number, 1 for attending and 2 for declined. A missing
                // meal or need leaves its place blank, as in "Lee/Bob: 2, , ".
                rows << QStringLiteral("%1/%2: %3, %4, %5")
                            .arg(family, m.name)
                            .arg(found->second.answer)
                            .arg(MealName(menu, found->second.mealId), found->second.needs);
            }
        }
    }
    return rows;
}

} // namespace

class TestGuestCsvDetails : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void exportThenImportGivesBackTheDetails();
    void cellsThatRefuseTheirRow_data();
    void cellsThatRefuseTheirRow();

  private:
    std::unique_ptr<DataDir> m_dir;
    std::unique_ptr<BoxLog> m_boxes;
    Menu m_menu;
};

void TestGuestCsvDetails::init() {
    // Made before the directory and dropped after it, so the box log covers the whole life of the
    // tables.
    m_boxes = std::make_unique<BoxLog>();
    m_dir = std::make_unique<DataDir>();
    QVERIFY(m_dir->ok());
    OpenWeddingRecord();
    // The meals go in with id 0. The export test uses m_menu[1].id after SaveMenu to mean Salmon,
    // so the ids must be read only after this call.
    m_menu = {{0, QStringLiteral("Beef")}, {0, QStringLiteral("Salmon")}};
    QVERIFY(SaveMenu(m_menu, {}));
}

void TestGuestCsvDetails::cleanup() {
    // The tables are closed while their directory still exists; dropping m_dir first would take it
    // away from under open tables.
    CloseLongLivedTables();
    m_dir.reset();
    m_boxes.reset();
}

void TestGuestCsvDetails::exportThenImportGivesBackTheDetails() {
    {
        GuestStore store;
        QVERIFY(store.OpenGuestTables());
        // Three cases in one family: Ann gets full details, Bob a reply alone and Cy none. The
        // details below are saved for members 1 and 2, counted in this order.
        MemberList lee{{QStringLiteral("Ann"), false, true, 0},
                       {QStringLiteral("Bob"), false, false, 0},
                       {QStringLiteral("Cy"), true, false, 0}};
        QVERIFY(store.addFamily(QStringLiteral("Lee"), {}, {}, guest::GuestOfBride, lee));
        const std::int16_t id = store.currentFamilyId();
        QVERIFY(CreateDetailsTable());
        // The comma and the quotes make this cell need quoting in the file, so the round trip
        // covers the escaping too.
        QVERIFY(SaveMemberDetails(
            id, 1, {reply::Attending, m_menu[1].id, QStringLiteral("nuts, \"all\"")}));
        QVERIFY(SaveMemberDetails(id, 2, {reply::Declined, 0, {}}));
        MemberList cole;
        QVERIFY(store.addFamily(QStringLiteral("Cole"), {}, {}, guest::GuestOfGroom, cole));
    }
    const QStringList before = StoredDetails();
    QCOMPARE(before, (QStringList{"Lee/Ann: 1, Salmon, nuts, \"all\"", "Lee/Bob: 2, , "}));

    bool ok = false;
    const QByteArray bytes = guestcsv::ExportGuests(ok);
    QVERIFY(ok);
    // The first three bytes are left out before the text is parsed here; ReadGuests below gets the
    // bytes whole.
    const csv::Rows rows = csv::ParseRows(QString::fromUtf8(bytes.mid(3)));
    // Taking the fields from the Reply column to the end also proves that no column follows these
    // three.
    QCOMPARE(rows.first().fields.mid(guestcsv::ReplyColumn),
             (QStringList{"Reply", "Meal", "Dietary needs"}));
    QCOMPARE(rows.at(1).fields.mid(guestcsv::ReplyColumn),
             (QStringList{"Attending", "Salmon", "nuts, \"all\""}));
    // Row 0 is the header, so Cy is row 3. A member without details is written as "No reply yet",
    // while Cole, who has no members, gets a blank cell.
    QCOMPARE(rows.at(3).fields.mid(guestcsv::ReplyColumn), (QStringList{"No reply yet", "", ""}));
    QCOMPARE(rows.at(4).fields.mid(guestcsv::ReplyColumn), (QStringList{"", "", ""})); // Cole

    const guestcsv::Import import = guestcsv::ReadGuests(bytes);
    QVERIFY(import.refused.isEmpty());
    // The three Lee rows are gathered into one family, and Cole makes the second.
    QCOMPARE(import.families.size(), 2);
    QVERIFY(guestcsv::AddFamilies(import.families));
    // The families come in again as new ones: each detail twice now.
    QCOMPARE(StoredDetails(), before + before);
    QVERIFY(m_boxes->boxes.isEmpty());
}

void TestGuestCsvDetails::cellsThatRefuseTheirRow_data() {
    QTest::addColumn<QString>("cells"); // Reply,Meal,Dietary needs
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("stored");
    // The match ignores case, and the meal comes back as the menu spells it.
    QTest::newRow("known reply and meal, any case") << "declined,SALMON,vegan"
                                                    << ""
                                                    << "Lee/Ann: 2, Salmon, vegan";
    QTest::newRow("blank cells") << ",,"
                                 << ""
                                 << "";
    QTest::newRow("unknown reply")
        << "Maybe,,"
        << "\"Reply\" is \"Maybe\", not No reply yet, Attending or Declined"
        << "";
    QTest::newRow("meal not on the menu") << "Attending,Lobster,"
                                          << "the meal \"Lobster\" is not on the menu"
                                          << "";
    // One character past the limit of 80 that the reason names.
    QTest::newRow("needs too long") << "Attending,," + QString(81, QLatin1Char('n'))
                                    << "\"Dietary needs\" is longer than 80 characters"
                                    << "";
}

void TestGuestCsvDetails::cellsThatRefuseTheirRow() {
    QFETCH(QString, cells);
    QFETCH(QString, reason);
    QFETCH(QString, stored);
    const QByteArray file =
        ("Last name,Member,Reply,Meal,Dietary needs\r\nLee,Ann," + cells + "\r\n").toUtf8();
    const guestcsv::Import import = guestcsv::ReadGuests(file);
    if (!reason.isEmpty()) {
        QCOMPARE(import.refused.size(), 1);
        QCOMPARE(import.refused.first().line, 2);
        QCOMPARE(import.refused.first().reason, reason);
        QVERIFY(import.families.isEmpty());
        // Nothing is left to add for a refused row; the checks below are for accepted ones.
        return;
    }
    QVERIFY(import.refused.isEmpty());
    QVERIFY(guestcsv::AddFamilies(import.families));
    QCOMPARE(StoredDetails(), stored.isEmpty() ? QStringList{} : QStringList{stored});
}

QTEST_MAIN(TestGuestCsvDetails)
#include "tst_guestcsvdetails.moc"
