// SPDX-License-Identifier: GPL-3.0-or-later
// The family and member records: creation of the tables, the family lines,
// saving families and members, notes, and the seat rows of deleted guests.
#include "guests/GuestRecords.h"

#include "SeatingFixture.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Errors.h"
#include "store/Notify.h"
#include "store/Wishes.h"
#include "support/DataDir.h"
#include "text/FieldText.h"

#include <QFile>
#include <QtTest>

#include <memory>

namespace {

// Each box shown during the current test, as "caption: text" in the order shown. init empties it,
// so a test can compare the whole list, or require it to be empty to prove that nothing was
// reported.
QStringList g_boxes;

// Stands in for the message box: it keeps the text and answers OK at once, so no test waits for a
// user. The caption comes first, which is why expected texts begin "Paradox Error: " or "Error...:
// ".
int RecordBox(const QString& text, const QString& caption, notify::Icon, notify::Buttons) {
    g_boxes << caption + QStringLiteral(": ") + text;
    return notify::AnswerOk;
}

// Every row of a table of text and short fields as "f1/f2/..." texts, read
// through a handle of its own.
QStringList Rows(const QString& table) {
    QStringList rows;
    engine::TableHandle t = 0;
    engine::RecordHandle r = 0;
    if (engine::OpenTable(table, t) != engine::Ok || engine::OpenRecord(t, r) != engine::Ok) {
        // The failure is returned as a row, so a comparison with expected rows fails and shows the
        // table's name instead of passing for an empty table.
        return {QStringLiteral("cannot open ") + table};
    }
    std::int32_t count = 0;
    engine::CountRecords(t, count);
    QString type;
    int fields = 0;
    // The number of fields is found by asking for the type of field 1, 2 and so on until the
    // engine refuses; fields then holds the last number accepted.
    while (engine::FieldType(t, static_cast<engine::FieldNumber>(fields + 1), type) == engine::Ok) {
        ++fields;
    }
    if (count > 0 && engine::GotoFirst(t) == engine::Ok) {
        // The count taken beforehand ends the loop, so the result of GotoNext is not needed, not
        // even after the last row.
        for (std::int32_t i = 0; i < count; ++i) {
            engine::ReadRecord(r);
            QStringList values;
            for (int f = 1; f <= fields; ++f) {
                // Raw engine reads: FieldText says nothing once a fault was injected.
                const auto field = static_cast<engine::FieldNumber>(f);
                engine::FieldType(t, field, type);
                QString value;
                // Type "S" is read as a number and any other type as text of at most 256. A Names
                // row with family 7, member 2, name Mary and flags 256 becomes "7/2/Mary/256".
                if (type == "S") {
                    std::int16_t number = 0;
                    engine::GetShort(r, field, number);
                    value = QString::number(number);
                } else {
                    engine::GetText(r, field, 256, value);
                }
                values << value;
            }
            rows << values.join('/');
            engine::GotoNext(t);
        }
    }
    engine::CloseRecord(r);
    engine::CloseTable(t);
    return rows;
}

// The GuestID counter as stored in WeddInit (not as the open buffer holds it).
int StoredGuestCounter() {
    engine::TableHandle t = 0;
    engine::RecordHandle r = 0;
    // Stays -1 if a step below fails, so a counter that could not be read is not mistaken for the
    // 0 expected when no number has been used.
    std::int16_t value = -1;
    if (engine::OpenTable(wedd::Schema.name(), t) == engine::Ok &&
        engine::OpenRecord(t, r) == engine::Ok && engine::GotoRecord(t, 1) == engine::Ok &&
        engine::ReadRecord(r) == engine::Ok) {
        engine::GetShort(r, wedd::GuestID, value);
    }
    engine::CloseTable(t);
    return value;
}

// Stores a member through handles of its own.
void StoreMember(std::int16_t family, std::int16_t member, const QString& name) {
    // Goes past SaveMembers and its numbering, so a test can plant any member number, such as
    // 32766. A failing QCOMPARE here marks the test as failed but returns only from this helper;
    // the calling test runs on.
    engine::TableHandle t = 0;
    engine::RecordHandle r = 0;
    QCOMPARE(engine::OpenTable(names::Schema.name(), t), engine::Ok);
    engine::OpenRecord(t, r);
    engine::PutShort(r, names::FamilyID, family);
    engine::PutShort(r, names::MemberID, member);
    engine::PutText(r, names::Name, name);
    engine::PutShort(r, names::Flags, 0);
    QCOMPARE(engine::InsertRecord(r), engine::Ok);
    engine::CloseTable(t);
}

} // namespace

// Each test runs between init and cleanup, on a data directory and a store of its own, so
// numbering starts at 1 every time and no test depends on another. A slot ending in _data supplies
// the rows for the slot of the same name without that ending.
class TestGuestRecords : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void freshTablesAreCreatedWithTheirKeys();
    void unopenableTableSaysCorrupted();
    void familyIdOfLine_data();
    void familyIdOfLine();
    void sameLastNameToldApartByNumber();
    void newFamilyUsesUpItsNumber();
    void saveFamilyReplacesOnlyItsOwnBits();
    void textsAreCutToTheFieldWidth();
    void members_data();
    void members();
    void deletionWaitsForTheSave();
    void failedMemberSaveChangesNothing();
    void memberNumbersStopAtTheirLargest_data();
    void memberNumbersStopAtTheirLargest();
    void addFamily_data();
    void addFamily();
    void notes_data();
    void notes();
    void seatRowsOfDeletedGuestsGo();
    void failedFamilyDeleteKeepsItsSeats();
    void earlierFailureLeavesNothingOpen();

  private:
    // Stores a new family as a guest of the bride and returns its number, or 0 on failure; 0 is no
    // family number, as the first one drawn is 1.
    std::int16_t AddFamily(const QString& name, const QString& address = {});
    bool LoadAndEdit(std::int16_t family, const QString& steps);

    // Declared before m_store, so that even without cleanup the store is destroyed first and the
    // directory after it.
    std::unique_ptr<DataDir> m_dir;
    std::unique_ptr<GuestStore> m_store;
};

void TestGuestRecords::init() {
    g_boxes.clear();
    // Installed before any table is opened, so that boxes from the opening itself are caught too.
    notify::SetHandler(RecordBox);
    m_dir = std::make_unique<DataDir>();
    QVERIFY(m_dir->ok());
    // The wedding record holds the counter that family numbers are drawn from, so it has to be
    // open before a test asks for a new family. If a check in init fails, Qt Test does not run the
    // test function.
    OpenWeddingRecord();
    QVERIFY(WeddingRecord.isOpen());
    m_store = std::make_unique<GuestStore>();
    QVERIFY(m_store->OpenGuestTables());
}

void TestGuestRecords::cleanup() {
    // The order matters: the store lets go of its tables first, then the long-lived tables are
    // closed, and only then does the directory holding their files go.
    m_store.reset();
    CloseLongLivedTables();
    m_dir.reset();
    notify::SetHandler(nullptr);
}

std::int16_t TestGuestRecords::AddFamily(const QString& name, const QString& address) {
    if (!m_store->NewFamily()) {
        return 0;
    }
    // NewFamily has already drawn the number, so it can be read before the family is stored. The
    // final true in the SaveFamily call stores a new row; tests that change a family found earlier
    // pass false.
    const std::int16_t id = m_store->currentFamilyId();
    if (!m_store->SaveFamily(name, address, {}, guest::GuestOfBride, true)) {
        return 0;
    }
    return id;
}

void TestGuestRecords::freshTablesAreCreatedWithTheirKeys() {
    QVERIFY(QFile::exists(m_dir->file("Guest.DB")));
    QVERIFY(QFile::exists(m_dir->file("Names.DB")));
    QCOMPARE(m_store->familyCount(), 0);
    QVERIFY(m_store->ListFamilies().isEmpty());

    // Guest is keyed on ID alone: another name does not make the same ID a
    // new key.
    engine::RecordHandle g = m_store->guestRecord();
    engine::ClearRecord(g);
    engine::PutShort(g, guest::ID, 5);
    engine::PutText(g, guest::FamilyName, "Adams");
    QCOMPARE(engine::InsertRecord(g), engine::Ok);
    // The buffer still holds ID 5 after the insert, so only the name differs in the second
    // attempt, and the refusal must come from the ID.
    engine::PutText(g, guest::FamilyName, "Baker");
    QCOMPARE(engine::InsertRecord(g), engine::KeyViolation);

    // Names is keyed on (FamilyID, MemberID): the same member number in
    // another family is a new key, another name for the same pair is not.
    engine::RecordHandle n = m_store->namesRecord();
    engine::ClearRecord(n);
    engine::PutShort(n, names::FamilyID, 5);
    engine::PutShort(n, names::MemberID, 1);
    engine::PutText(n, names::Name, "Ann");
    QCOMPARE(engine::InsertRecord(n), engine::Ok);
    // The buffer keeps its values from one insert to the next, so each step changes one field:
    // (5,1) becomes (6,1), then (6,2), both new keys. The last step changes only the name and must
    // be refused.
    engine::PutShort(n, names::FamilyID, 6);
    QCOMPARE(engine::InsertRecord(n), engine::Ok);
    engine::PutShort(n, names::MemberID, 2);
    QCOMPARE(engine::InsertRecord(n), engine::Ok);
    engine::PutText(n, names::Name, "Bob");
    QCOMPARE(engine::InsertRecord(n), engine::KeyViolation);

    // A second opening finds the tables and counts the family.
    GuestStore again;
    QVERIFY(again.OpenGuestTables());
    // Only the Adams row counts; the refused Baker row left nothing behind. The refusals also
    // raised no box, since they came from direct engine calls.
    QCOMPARE(again.familyCount(), 1);
    QVERIFY(g_boxes.isEmpty());
}

void TestGuestRecords::unopenableTableSaysCorrupted() {
    // The store from init has the tables open, so it must go before the file is overwritten.
    m_store.reset();
    {
        // The inner block closes the file, and so writes out its contents, before the new store
        // tries to open it.
        QFile file(m_dir->file("Names.DB"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A missing table would simply be created, so the file has to exist with contents that
        // cannot be read as a table.
        file.write(QByteArray(4096, 'x'));
    }
    GuestStore store;
    QVERIFY(!store.OpenGuestTables());
    QCOMPARE(g_boxes, QStringList{"Error...: Names database is corrupted.\n\rPlease re-install "
                                  "the software."});
}

void TestGuestRecords::familyIdOfLine_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("id");
    QTest::newRow("plain") << "Baker (#12)" << 12;
    // The number must come from the "(#7)" at the end; taking the first hash sign would give 5.
    QTest::newRow("hash in the name") << "No. #5 Smith (#7)" << 7;
    QTest::newRow("empty name") << " (#3)" << 3;
    // 0 tells the caller that the line names no family.
    QTest::newRow("no number") << "Baker" << 0;
}

void TestGuestRecords::familyIdOfLine() {
    QFETCH(QString, line);
    QFETCH(int, id);
    QCOMPARE(int(FamilyIdOfLine(line)), id);
}

void TestGuestRecords::sameLastNameToldApartByNumber() {
    const std::int16_t first = AddFamily("Baker", "1 Elm St");
    const std::int16_t second = AddFamily("Baker", "2 Oak Ave");
    AddFamily("Adams");
    QCOMPARE(first, 1);
    QCOMPARE(second, 2);
    QCOMPARE(m_store->familyCount(), 3);
    const QStringList lines = m_store->ListFamilies();
    // The lines follow the family numbers, not the alphabet: Adams was added last and stays last.
    QCOMPARE(lines, (QStringList{"Baker (#1)", "Baker (#2)", "Adams (#3)"}));

    // The second Baker is looked up before the first, so a search that merely stopped at the first
    // matching name would return the wrong address.
    QVERIFY(m_store->FindFamily(FamilyIdOfLine(lines.at(1))));
    QCOMPARE(FieldText(m_store->guestTable(), m_store->guestRecord(), guest::Address),
             QString("2 Oak Ave"));
    QVERIFY(m_store->FindFamily(FamilyIdOfLine(lines.at(0))));
    QCOMPARE(FieldText(m_store->guestTable(), m_store->guestRecord(), guest::Address),
             QString("1 Elm St"));
}

void TestGuestRecords::newFamilyUsesUpItsNumber() {
    // Draws number 1 and abandons it. The number is not given back, so Carter gets 2, while
    // familyCount counts stored families and stays at 1.
    QVERIFY(m_store->NewFamily()); // never stored
    QCOMPARE(m_store->currentFamilyId(), 1);
    QCOMPARE(AddFamily("Carter"), 2);
    QCOMPARE(m_store->familyCount(), 1);
    QCOMPARE(m_store->ListFamilies(), QStringList{"Carter (#2)"});
}

void TestGuestRecords::saveFamilyReplacesOnlyItsOwnBits() {
    const std::int16_t id = AddFamily("Davis");
    QVERIFY(m_store->FindFamily(id));
    // Stores a starting value with one bit that SaveFamily must leave alone, WeddingThanksSent,
    // and two that it must clear when the new choice does not contain them.
    engine::PutShort(m_store->guestRecord(), guest::Flags,
                     guest::WeddingThanksSent | guest::GuestOfGroom | guest::InviteCeremony);
    QVERIFY(engine::UpdateRecord(m_store->guestRecord()) == engine::Ok);

    QVERIFY(m_store->FindFamily(id));
    QVERIFY(
        m_store->SaveFamily("Davis", {}, {}, guest::GuestOfBride | guest::InviteReception, false));
    QVERIFY(m_store->FindFamily(id));
    std::int16_t flags = 0;
    engine::GetShort(m_store->guestRecord(), guest::Flags, flags);
    // The groom's side and the ceremony are gone, the bride's side and the reception have taken
    // their place, and the thanks bit has survived. The count of 1 below shows that the row was
    // updated, not added again.
    QCOMPARE(flags,
             std::int16_t(guest::WeddingThanksSent | guest::GuestOfBride | guest::InviteReception));
    QCOMPARE(m_store->familyCount(), 1);
}

void TestGuestRecords::textsAreCutToTheFieldWidth() {
    const QString longName(40, QLatin1Char('N'));
    const std::int16_t id = AddFamily(longName);
    // PutInside changes only the record buffer; UpdateRecord stores it. Finding the family again
    // then makes the checks read the stored texts: 40 characters cut to 20 for the name, 249 cut
    // to 80 for the inside text.
    QVERIFY(m_store->PutInside(QString(249, QLatin1Char('i'))));
    QVERIFY(engine::UpdateRecord(m_store->guestRecord()) == engine::Ok);
    QVERIFY(m_store->FindFamily(id));
    QCOMPARE(FieldText(m_store->guestTable(), m_store->guestRecord(), guest::FamilyName),
             longName.left(20));
    QCOMPARE(m_store->GetInside(), QString(80, QLatin1Char('i')));
}

// Steps on the member list of one family, applied to the list as loaded:
//   +Name   add a member (a trailing * marks a child, a trailing ! an RSVP)
//   ~Name   add a member and delete it again before saving
//   -N      delete the stored member N
//   =N:Name rename the stored member N
//   save    save the list, then load it again
bool TestGuestRecords::LoadAndEdit(std::int16_t family, const QString& steps) {
    // The list and the highest number travel together: LoadMembers sets both, and SaveMembers
    // numbers new members upwards from highest.
    MemberList list;
    std::int16_t highest = 0;
    if (!m_store->LoadMembers(family, list, highest)) {
        return false;
    }
    // Steps are separated by spaces, so a name in a step cannot contain one. An empty text only
    // loads the list and succeeds.
    for (const QString& step : steps.split(' ', Qt::SkipEmptyParts)) {
        if (step == "save") {
            if (!m_store->SaveMembers(family, list, highest)) {
                return false;
            }
            // Cleared so that the list holds only what the table returns, with the numbers the
            // save gave out and without the deleted entries.
            list.clear();
            if (!m_store->LoadMembers(family, list, highest)) {
                return false;
            }
        } else if (step.startsWith('+') || step.startsWith('~')) {
            MemberEntry entry;
            entry.name = step.mid(1);
            entry.isChild = entry.name.contains('*');
            entry.hasRsvp = entry.name.contains('!');
            // The marks are read first and then removed, so they never become part of the stored
            // name: "Tim*" is stored as Tim with the child flag.
            entry.name.remove('*').remove('!');
            if (step.startsWith('~')) {
                // Such an entry never had a row, so the save has nothing to delete and must not
                // insert it or use up a number for it.
                entry.memberId = DeletedUnstored;
            }
            list.push_back(entry);
        } else if (step.startsWith('-') || step.startsWith('=')) {
            // Takes what lies between the sign and a colon, if there is one: "=1:Johnny" gives 1,
            // and "-2" gives 2.
            const auto id = static_cast<std::int16_t>(step.mid(1).section(':', 0, 0).toInt());
            auto it = std::find_if(list.begin(), list.end(),
                                   [id](const MemberEntry& e) { return e.memberId == id; });
            if (it == list.end()) {
                // A step naming a member that is not in the list fails the test instead of being
                // skipped.
                return false;
            }
            if (step.startsWith('-')) {
                // A negative number marks a stored member for deletion at the next save, while
                // still telling which row is meant: member 2 becomes -2.
                it->memberId = static_cast<std::int16_t>(-id);
            } else {
                // With nothing after the colon, as in "=1:", the name becomes empty.
                it->name = step.section(':', 1);
            }
        }
    }
    return true;
}

void TestGuestRecords::members_data() {
    QTest::addColumn<QString>("family3");
    QTest::addColumn<QString>("family7");
    // A child adds 128 to the flags and an RSVP adds 256, so "+Mary!" ends in 256 and "+Tim*" in
    // 128.
    QTest::addColumn<QStringList>("rows"); // FamilyID/MemberID/Name/Flags

    QTest::newRow("numbered within the family")
        << "+Ann save"
        << "+John +Mary! +Tim* save"
        << QStringList{"3/1/Ann/0", "7/1/John/0", "7/2/Mary/256", "7/3/Tim/128"};
    QTest::newRow("update touches only its own family")
        << "+Ann save"
        << "+John save =1:Johnny save" << QStringList{"3/1/Ann/0", "7/1/Johnny/0"};
    QTest::newRow("added and deleted again writes nothing")
        << ""
        << "+John ~Ghost +Mary save" << QStringList{"7/1/John/0", "7/2/Mary/0"};
    QTest::newRow("stored member deleted on save")
        << "+Ann save"
        << "+John +Mary save -1 save" << QStringList{"3/1/Ann/0", "7/2/Mary/0"};
    // The save without member 3 is followed by a fresh load, which finds 2 as the highest number,
    // so D gets 3 again.
    QTest::newRow("highest deleted number is given again")
        << ""
        << "+A +B +C save -3 save +D save" << QStringList{"7/1/A/0", "7/2/B/0", "7/3/D/0"};
    // Here the deletion and the addition share one load: highest is still 2 when C is numbered, so
    // C gets 3 and not the number of the member being deleted.
    QTest::newRow("numbers of deleted members not reused while open")
        << ""
        << "+A +B save -2 +C save" << QStringList{"7/1/A/0", "7/3/C/0"};
    QTest::newRow("empty name is stored") << ""
                                          << "+John save =1: save" << QStringList{"7/1//0"};
}

void TestGuestRecords::members() {
    QFETCH(QString, family3);
    QFETCH(QString, family7);
    QFETCH(QStringList, rows);
    // Family 3 is finished before family 7 is touched, so its row in the result shows whether the
    // later saves kept to their own family.
    QVERIFY(LoadAndEdit(3, family3));
    QVERIFY(LoadAndEdit(7, family7));
    QCOMPARE(Rows(names::Schema.name()), rows);
    QVERIFY(g_boxes.isEmpty());
}

void TestGuestRecords::deletionWaitsForTheSave() {
    QVERIFY(LoadAndEdit(7, "+John +Mary save"));
    MemberList list;
    std::int16_t highest = 0;
    QVERIFY(m_store->LoadMembers(7, list, highest));
    QCOMPARE(highest, 2);
    QCOMPARE(int(list.size()), 2);
    QCOMPARE(list.at(0).name, QString("John"));
    list[0].memberId = -list[0].memberId;
    QCOMPARE(Rows(names::Schema.name()).size(), 2); // only marked so far
    QVERIFY(m_store->SaveMembers(7, list, highest));
    QCOMPARE(Rows(names::Schema.name()), QStringList{"7/2/Mary/0"});
}

void TestGuestRecords::failedMemberSaveChangesNothing() {
    QVERIFY(LoadAndEdit(7, "+John +Mary save"));
    MemberList list;
    std::int16_t highest = 0;
    QVERIFY(m_store->LoadMembers(7, list, highest));
    // One list with a rename, a deletion and two additions, so that a partly completed save would
    // show in the rows whichever change went through.
    list[0].name = "Jack";
    list[1].memberId = -2;
    list.push_back({"Tim", true, false, 0});
    list.push_back({"Ann", false, false, 0});
    const MemberList before = list;

    // Tim's insert is the first and succeeds, so at least one row has been written when the
    // failure comes and must be taken back.
    engine::InjectFault("InsertRecord", 2, engine::DiskFull); // Ann's insert
    QVERIFY(!m_store->SaveMembers(7, list, highest));
    QCOMPARE(g_boxes, QStringList{"Paradox Error: Not enough disk space to complete operation"});
    QCOMPARE(Rows(names::Schema.name()), (QStringList{"7/1/John/0", "7/2/Mary/0"}));
    // Tim would have been number 3. Keeping highest at 2, and the marks and zeros in the list as
    // they were, lets the caller save the same list again.
    QCOMPARE(highest, 2);
    QCOMPARE(int(list.size()), int(before.size()));
    for (size_t i = 0; i < list.size(); ++i) {
        QCOMPARE(list[i].memberId, before[i].memberId);
    }
}

void TestGuestRecords::memberNumbersStopAtTheirLargest_data() {
    QTest::addColumn<int>("highest");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QStringList>("rows");

    // 32767 is the largest value of a 16-bit signed number. From 32766 one more member fits; from
    // 32767 none does, and of two added after 32766 the second does not.
    QTest::newRow("last number given")
        << 32766 << QStringList{"New"} << true
        << QStringList{"7/1/Anna/0", "7/32766/Zed/0", "7/32767/New/0"};
    QTest::newRow("past the last number")
        << 32767 << QStringList{"New"} << false << QStringList{"7/1/Ann/0", "7/32767/Zed/0"};
    QTest::newRow("second of two past it") << 32766 << QStringList{"New", "Newer"} << false
                                           << QStringList{"7/1/Ann/0", "7/32766/Zed/0"};
}

void TestGuestRecords::memberNumbersStopAtTheirLargest() {
    QFETCH(int, highest);
    QFETCH(QStringList, added);
    QFETCH(bool, saved);
    QFETCH(QStringList, rows);
    StoreMember(7, 1, "Ann");
    StoreMember(7, static_cast<std::int16_t>(highest), "Zed");

    MemberList list;
    std::int16_t loadedHighest = 0;
    QVERIFY(m_store->LoadMembers(7, list, loadedHighest));
    QCOMPARE(int(loadedHighest), highest);
    // The rename needs no new number, so it shows whether a refused save still stored part of the
    // list: Anna if saved, Ann if refused.
    list[0].name = "Anna";
    for (const QString& name : added) {
        list.push_back({name, false, false, 0});
    }
    const MemberList before = list;
    // SaveMembers moves the number it is given, so it gets a copy and loadedHighest stays as
    // loaded.
    std::int16_t next = loadedHighest;
    QCOMPARE(m_store->SaveMembers(7, list, next), saved);
    QCOMPARE(Rows(names::Schema.name()), rows);
    if (saved) {
        QVERIFY(g_boxes.isEmpty());
        QCOMPARE(int(next), highest + int(added.size()));
    } else {
        // Refused whole: the rename went with it, and the caller's list and
        // numbering are as they were.
        QCOMPARE(g_boxes, QStringList{"Paradox Error: Argument is out of range"});
        QCOMPARE(int(next), highest);
        for (size_t i = 0; i < list.size(); ++i) {
            QCOMPARE(list[i].memberId, before[i].memberId);
        }
    }
}

void TestGuestRecords::addFamily_data() {
    QTest::addColumn<QByteArray>("fault"); // operation failing, or empty
    QTest::addColumn<int>("nth");
    QTest::addColumn<bool>("fillFails");
    QTest::addColumn<QString>("box");

    const QString diskFull =
        QStringLiteral("Paradox Error: Not enough disk space to complete operation");
    QTest::newRow("stored whole") << QByteArray() << 0 << false << QString();
    // The fault numbers follow the order of the writes: the counter is the first update, the three
    // members are inserts 1 to 3, and the family row is insert 4. Changing that order in addFamily
    // means changing these numbers.
    QTest::newRow("counter not stored") << QByteArray("UpdateRecord") << 1 << false << diskFull;
    QTest::newRow("second member not stored")
        << QByteArray("InsertRecord") << 2 << false << diskFull;
    QTest::newRow("family not stored") << QByteArray("InsertRecord") << 4 << false << diskFull;
    QTest::newRow("commit fails") << QByteArray("CommitTransaction") << 1 << false << diskFull;
    // When the callback itself refuses, no engine call has failed, so no box is expected.
    QTest::newRow("filling the record fails") << QByteArray() << 0 << true << QString();
}

void TestGuestRecords::addFamily() {
    QFETCH(QByteArray, fault);
    QFETCH(int, nth);
    QFETCH(bool, fillFails);
    QFETCH(QString, box);
    if (!fault.isEmpty()) {
        // Set only after init has opened the tables, so that the engine calls made there do not
        // use up the count.
        engine::InjectFault(fault.constData(), nth, engine::DiskFull);
    }
    MemberList members{{"Ann", false, true, 0}, {"Bob", false, false, 0}, {"Cy", true, false, 0}};
    // The callback puts the notes into the family's record as part of the same operation, and
    // returning false calls off the whole of it. With fillFails set, WriteNotes is not even
    // called.
    const bool stored = m_store->addFamily(
        "Baker", "1 Elm St", "555-1234", guest::GuestOfBride | guest::InviteCeremony, members,
        [&] { return !fillFails && WriteNotes(m_store->guestRecord(), guest::Notes, "Vegan"); });
    QCOMPARE(stored, fault.isEmpty() && !fillFails);
    // Checked for both outcomes: whether committed or rolled back, the transaction must be over.
    QVERIFY(!engine::InTransaction());
    if (!stored) {
        // None of it is stored, the drawn number included.
        QCOMPARE(g_boxes, box.isEmpty() ? QStringList() : QStringList{box});
        QVERIFY(Rows(guest::Schema.name()).isEmpty());
        QVERIFY(Rows(names::Schema.name()).isEmpty());
        // Read from the table, where the counter must be back at 0. This differs from NewFamily,
        // which uses up its number even if the family is never stored.
        QCOMPARE(StoredGuestCounter(), 0);
        QCOMPARE(m_store->familyCount(), 0);
        // The members keep 0, the sign of an unstored entry, so the same list can be offered
        // again.
        for (const MemberEntry& entry : members) {
            QCOMPARE(entry.memberId, std::int16_t(0));
        }
        return;
    }
    QVERIFY(g_boxes.isEmpty());
    QCOMPARE(StoredGuestCounter(), 1);
    QCOMPARE(m_store->currentFamilyId(), 1);
    QCOMPARE(m_store->familyCount(), 1);
    QCOMPARE(m_store->ListFamilies(), QStringList{"Baker (#1)"});
    QCOMPARE(Rows(names::Schema.name()), (QStringList{"1/1/Ann/256", "1/2/Bob/0", "1/3/Cy/128"}));
    QCOMPARE(members.at(2).memberId, std::int16_t(3));
    // A store of its own shows that the notes and flags reached the table and are not just left in
    // the first store's buffer.
    GuestStore other;
    QVERIFY(other.OpenGuestTables());
    QVERIFY(other.FindFamily(1));
    QCOMPARE(ReadNotes(other.guestRecord(), guest::Notes), QString("Vegan"));
    std::int16_t flags = 0;
    QVERIFY(GetShortOrZero(other.guestRecord(), guest::Flags, flags));
    QCOMPARE(flags, std::int16_t(guest::GuestOfBride | guest::InviteCeremony));
}

void TestGuestRecords::notes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("lines") << "Vegetarian.\r\nArrives Friday."
                           << "Vegetarian.\r\nArrives Friday.";
    // These three rows lie around the limit of 2048 characters: one below it, exactly on it, and
    // beyond it, where the rest is dropped.
    QTest::newRow("2047 whole") << QString(2047, 'a') << QString(2047, 'a');
    QTest::newRow("2048 whole") << QString(2048, 'b') << QString(2048, 'b');
    QTest::newRow("longer cut at 2048") << QString(3000, 'c') << QString(2048, 'c');
    QTest::newRow("not ASCII") << QString::fromUtf8("Zoë and Jürgen — €")
                               << QString::fromUtf8("Zoë and Jürgen — €");
}

void TestGuestRecords::notes() {
    QFETCH(QString, text);
    QFETCH(QString, readBack);
    const std::int16_t id = AddFamily("Evans");
    QVERIFY(m_store->FindFamily(id));
    QVERIFY(WriteNotes(m_store->guestRecord(), guest::Notes, text));
    // The notes were written into the open record; saving the family is what stores them with its
    // row.
    QVERIFY(m_store->SaveFamily("Evans", {}, {}, 0, false));
    // Read back from the table, not from the buffer that wrote it.
    GuestStore other;
    QVERIFY(other.OpenGuestTables());
    QVERIFY(other.FindFamily(id));
    // Starts false, so the check below proves that ReadNotes reported success. For the empty text
    // this is the only sign, since a failed read could also return an empty text.
    bool ok = false;
    QCOMPARE(ReadNotes(other.guestRecord(), guest::Notes, &ok), readBack);
    QVERIFY(ok);
}

void TestGuestRecords::seatRowsOfDeletedGuestsGo() {
    CreateSeating();
    const std::int16_t keep = AddFamily("Keep");
    const std::int16_t gone = AddFamily("Gone");
    QVERIFY(LoadAndEdit(keep, "+A +B save"));
    QVERIFY(LoadAndEdit(gone, "+C +D save"));
    // Seat rows read as family/member/third value; keep is family 1 and gone is family 2.
    AddSeat(keep, 1, 4);
    AddSeat(keep, 2, 5);
    AddSeat(gone, 1, 4);
    AddSeat(gone, 2, 4);

    // A deleted member loses its seat; its number, given again, has none.
    QVERIFY(LoadAndEdit(keep, "-2 save +E save"));
    QCOMPARE(Rows(seat::Schema.name()), (QStringList{"1/1/4", "2/1/4", "2/2/4"}));

    // Its seating wishes go with it, as first or as second family.
    QVERIFY(SaveWishes({{keep, gone, wish::KeepApart},
                        {keep, 7, wish::KeepTogether},
                        {7, gone, wish::KeepTogether}}));
    // DeleteFamily works on the current family, so the family has to be found first.
    QVERIFY(m_store->FindFamily(gone));
    QVERIFY(m_store->DeleteFamily());
    QCOMPARE(m_store->familyCount(), 1);
    QCOMPARE(Rows(seat::Schema.name()), QStringList{"1/1/4"});
    std::vector<WishRow> wishes;
    QVERIFY(LoadWishes(wishes));
    // Of the three wishes only the one that does not name the deleted family is left.
    QVERIFY(wishes == (std::vector<WishRow>{{keep, 7, wish::KeepTogether}}));
    // The family's members stay in Names, unreachable.
    QCOMPARE(Rows(names::Schema.name()), (QStringList{"1/1/A/0", "1/2/E/0", "2/1/C/0", "2/2/D/0"}));
    QCOMPARE(m_store->ListFamilies(), QStringList{"Keep (#1)"});
    QVERIFY(g_boxes.isEmpty());
}

void TestGuestRecords::failedFamilyDeleteKeepsItsSeats() {
    CreateSeating();
    const std::int16_t id = AddFamily("Gone");
    QVERIFY(LoadAndEdit(id, "+C +D save"));
    AddSeat(id, 1, 4);
    AddSeat(id, 2, 4);
    QVERIFY(m_store->FindFamily(id));
    // Two deletions have succeeded by the time this one fails, the first seat row among them, so
    // the checks below show that they were undone.
    engine::InjectFault("DeleteCurrent", 3, engine::DiskFull); // the second seat row
    QVERIFY(!m_store->DeleteFamily());
    QCOMPARE(m_store->familyCount(), 1);
    QCOMPARE(Rows(guest::Schema.name()).size(), 1);
    QCOMPARE(Rows(seat::Schema.name()), (QStringList{"1/1/4", "1/2/4"}));
}

void TestGuestRecords::earlierFailureLeavesNothingOpen() {
    CreateSeating();
    const std::int16_t id = AddFamily("Evans");
    QVERIFY(m_store->FindFamily(id));
    const engine::RecordHandle record = m_store->guestRecord();

    // Once an engine call of the run has failed, every operation reports
    // failure, also where its engine calls went through; what they opened
    // (a transaction, a memo) must not stay open.
    EngineErrorFlag = true;
    MemberList list{{"Tim", false, false, 0}};
    std::int16_t highest = 0;
    QVERIFY(!m_store->SaveMembers(id, list, highest));
    QVERIFY(!m_store->DeleteFamily());
    QVERIFY(!WriteNotes(record, guest::Notes, "lost"));
    // Starts true, so the check proves that ReadNotes cleared it.
    bool ok = true;
    ReadNotes(record, guest::Notes, &ok);
    QVERIFY(!ok);
    QVERIFY(!engine::InTransaction());
    EngineErrorFlag = false;

    // With the flag reset by hand, the same record must accept and return notes again, which shows
    // that the earlier attempts left no memo open on it.
    QVERIFY(WriteNotes(record, guest::Notes, "after"));
    QCOMPARE(ReadNotes(record, guest::Notes, &ok), QString("after"));
    QVERIFY(ok);
    QVERIFY(g_boxes.isEmpty());
    // Tim was never stored and the family was not deleted, although the engine calls behind both
    // attempts could succeed.
    QVERIFY(Rows(names::Schema.name()).isEmpty());
    QCOMPARE(Rows(guest::Schema.name()).size(), 1);
}

// Runs the tests with a QCoreApplication, so without any windows; boxes can only go to RecordBox.
// The include below is needed because the class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestGuestRecords)
#include "tst_guestrecords.moc"
