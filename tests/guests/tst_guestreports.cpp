// SPDX-License-Identifier: GPL-3.0-or-later
// The guest info sheet and the guest list on the recording device (line by
// line), and each of them once into a PDF file read back with pdftotext.
#include "guests/GuestRecords.h"
#include "guests/GuestReports.h"
#include "guests/Guests.h"

#include "SeatingFixture.h"
#include "device/PainterDevice.h"
#include "device/RecordingDevice.h"
#include "print/PdfText.h"
#include "print/PrintDialogs.h"
#include "print/PrintSettings.h"
#include "print/RecordedLines.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Errors.h"
#include "store/Notify.h"
#include "support/BoxLog.h"
#include "support/DataDir.h"
#include "support/RecordingPrinter.h"
#include "text/FieldText.h"

#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {

// A family as the tests describe it: members as "Name" with a trailing * for
// a child and ! for an RSVP.
struct FamilyData {
    // The trailing defaults let a braced list convert straight into a family, so a test names only
    // what it varies: {"Adams", "1 Main St"} is a family of the bride's side without members or
    // notes.
    FamilyData(QString name_, QString address_ = {}, QStringList members_ = {},
               std::uint16_t flags_ = guest::GuestOfBride, QString notes_ = {})
        : name(std::move(name_)), address(std::move(address_)), members(std::move(members_)),
          flags(flags_), notes(std::move(notes_)) {}
    QString name;
    QString address;
    QStringList members;
    std::uint16_t flags = guest::GuestOfBride;
    QString notes;
};

using recorded::LineOf;
using recorded::Lines;

// Layout is asked for because listIntoPdf matches a whole table row, which works only while the
// cells of one printed line stay together in the extracted text.
QString PdfText(const QString& file) {
    return pdftest::Text(file, /*layout=*/true);
}

} // namespace

// Qt Test calls the slots in declaration order, feeds each test from the slot of the same name
// ending in _data, and runs init and cleanup around every data row. Each row therefore starts with
// a new data directory and its own tables, and no family carries over from one test to the next.
class TestGuestReports : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sheetLines_data();
    void sheetLines();
    void sheetLayout();
    void sheetCutsLongAddressAndNotes();
    void sheetStopsOnEngineFailure();
    void sheetIntoPdf();

    void listOfEmptyTable();
    void listWithoutTables_data();
    void listWithoutTables();
    void listFamilyBlocks();
    void listTableColumn_data();
    void listTableColumn();
    void listBreaksOnlyBeforeAFamily();
    void listLineHeightUsesExternalLeading();
    void listSpoolerRefusal();
    void listStopsOnEngineFailure();
    void listIntoPdf();
    void listCommand_data();
    void listCommand();

  private:
    // Returns the new family's ID, or 0 when a step of the save fails.
    std::int16_t Add(const FamilyData& family);
    // A test that never calls this prints without a Seating table, a case the list has to handle
    // by showing N/A.
    void Seat(std::int16_t family, std::int16_t member, std::int16_t table);

    // Members are destroyed in reverse order, so even without cleanup the store would go before
    // the directory its tables lie in.
    std::unique_ptr<BoxLog> m_boxes;
    std::unique_ptr<DataDir> m_dir;
    std::unique_ptr<GuestStore> m_store;
};

void TestGuestReports::initTestCase() {
    // The list's heading prints the current date, so it is pinned here; 4 January 1993 was a
    // Monday, which gives "Monday, January 4, 1993" in the expected lines.
    SetTodayForTests(QDate(1993, 1, 4));
}

void TestGuestReports::init() {
    // The log comes first so that it is in place for a message box raised by the set-up steps too;
    // later tests compare its complete contents.
    m_boxes = std::make_unique<BoxLog>();
    m_dir = std::make_unique<DataDir>();
    QVERIFY(m_dir->ok());
    // The wedding record carries the GuestID counter that new families are numbered from, so it is
    // opened before any store adds one.
    OpenWeddingRecord();
    m_store = std::make_unique<GuestStore>();
    QVERIFY(m_store->OpenGuestTables());
}

// Undoes init in reverse: tables have to be closed before their directory is removed. Tests that
// already reset the store to delete tables are no problem, since resetting an empty pointer does
// nothing.
void TestGuestReports::cleanup() {
    m_store.reset();
    CloseLongLivedTables();
    m_dir.reset();
    m_boxes.reset();
}

// Goes through the store's own save path: NewFamily starts the record and supplies the ID,
// SaveMembers stores the members under that ID, and SaveFamily then writes the family with the
// notes and flags placed in its record beforehand.
std::int16_t TestGuestReports::Add(const FamilyData& family) {
    if (!m_store->NewFamily()) {
        return 0;
    }
    const std::int16_t id = m_store->currentFamilyId();
    MemberList members;
    // Each name is copied because its marks are stripped below, while the family passed in is
    // const.
    for (QString name : family.members) {
        MemberEntry entry;
        // Both marks must be read before they are removed. "Ann*!" becomes a child with an RSVP
        // named "Ann"; the order of the marks does not matter, and a name cannot contain either
        // character itself.
        entry.isChild = name.contains('*');
        entry.hasRsvp = name.contains('!');
        entry.name = name.remove('*').remove('!');
        members.push_back(entry);
    }
    std::int16_t highest = 0;
    // The notes go into the record buffer here, so this has to precede SaveFamily.
    if (!m_store->SaveMembers(id, members, highest) ||
        !WriteNotes(m_store->guestRecord(), guest::Notes, family.notes)) {
        return 0;
    }
    // The thank-you bits are the gifts dialog's; SaveFamily keeps them.
    engine::PutShort(m_store->guestRecord(), guest::Flags,
                     static_cast<std::int16_t>(family.flags & guest::ThanksBits));
    if (!m_store->SaveFamily(family.name, family.address, QStringLiteral("555-1234"), family.flags,
                             true)) {
        return 0;
    }
    return id;
}

void TestGuestReports::Seat(std::int16_t family, std::int16_t member, std::int16_t table) {
    AddSeat(family, member, table);
}

// ---- The info sheet ------------------------------------------------------------------
// Default recording metrics: character height 50, no external leading, so the
// sheet's line height is 50; printable width 2400, middle 1200.

void TestGuestReports::sheetLines_data() {
    QTest::addColumn<int>("members");
    QTest::addColumn<int>("invitations"); // guest flag bits
    QTest::addColumn<int>("giftLine");
    QTest::addColumn<QStringList>("invitationLines");
    QTest::addColumn<int>("notesLine");

    QTest::newRow("no members, no invitations") << 0 << 0 << 11 << QStringList{} << 18;
    QTest::newRow("six members") << 6 << 0 << 14 << QStringList{} << 21;
    QTest::newRow("three members stay above line 9") << 3 << 0 << 11 << QStringList{} << 18;
    QTest::newRow("seven members") << 7 << 0 << 15 << QStringList{} << 22;
    QTest::newRow("all three invitations")
        << 0 << int(guest::SendAnnouncement | guest::InviteCeremony | guest::InviteReception) << 11
        << QStringList{"17:Send Announcement.", "18:Send invitation to ceremony",
                       "19:Send invitation to reception"}
        << 21;
    // An invitation that is not wanted leaves no gap: the reception line moves up to 17, and the
    // notes are on 19.
    QTest::newRow("reception only") << 2 << int(guest::InviteReception) << 11
                                    << QStringList{"17:Send invitation to reception"} << 19;
}

void TestGuestReports::sheetLines() {
    QFETCH(int, members);
    QFETCH(int, invitations);
    QFETCH(int, giftLine);
    QFETCH(QStringList, invitationLines);
    QFETCH(int, notesLine);

    // The bit operation yields an int, and braces reject a narrowing conversion, hence the cast.
    FamilyData family{"Baker", "1 Elm St", {}, std::uint16_t(guest::GuestOfBride | invitations)};
    for (int i = 0; i < members; ++i) {
        family.members << QStringLiteral("Member%1").arg(i + 1);
    }
    const std::int16_t id = Add(family);
    QVERIFY(id > 0);
    // PrintGuestSheet gets no ID; it prints the family the store is currently on, so the family
    // must be found first.
    QVERIFY(m_store->FindFamily(id));

    RecordingDevice device;
    PrintGuestSheet(*m_store, device);
    const DeviceRecording& rec = device.recording();
    const int h = 50;

    QStringList memberLines;
    for (const DeviceCall& call : rec.callsOf(DeviceCall::TextOut)) {
        if (call.text.startsWith("Member")) {
            // Members are indented by three average characters from the middle of the page: 1200 +
            // 90 = 1290.
            QCOMPARE(call.point.x(), 1200 + 3 * 30);
            memberLines << QString::number(LineOf(call, h));
        }
    }
    QStringList expectedMembers;
    for (int i = 0; i < members; ++i) {
        expectedMembers << QString::number(7 + i);
    }
    QCOMPARE(memberLines, expectedMembers);

    QVERIFY(rec.findText("Family Members"));
    QCOMPARE(LineOf(*rec.findText("Family Members"), h), 6);
    QVERIFY(rec.findText("Wedding Gift"));
    QCOMPARE(LineOf(*rec.findText("Wedding Gift"), h), giftLine);
    QCOMPARE(LineOf(*rec.findText("Shower Gift"), h), giftLine);

    QStringList drawnInvitations;
    for (const DeviceCall& call : rec.callsOf(DeviceCall::TextOut)) {
        if (call.text.startsWith("Send ")) {
            QCOMPARE(call.point.x(), 0);
            drawnInvitations << QStringLiteral("%1:%2").arg(LineOf(call, h)).arg(call.text);
        }
    }
    // Line and text are compared together and in drawing order, so an invitation that was not
    // asked for fails the test as well.
    QCOMPARE(drawnInvitations, invitationLines);

    QVERIFY(rec.findText("Notes:"));
    QCOMPARE(LineOf(*rec.findText("Notes:"), h), notesLine);
    const QVector<DeviceCall> rules = rec.callsOf(DeviceCall::Line);
    QCOMPARE(rules.size(), 1);
    QCOMPARE(rules[0].point, QPoint(7 * 30, notesLine * h + h / 2));
    QCOMPARE(rules[0].point2, QPoint(2400, notesLine * h + h / 2));
    // The address is drawn first and the notes second, and both boxes are drawn even when their
    // text is empty, as the notes are here.
    const QVector<DeviceCall> boxes = rec.callsOf(DeviceCall::DrawText);
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[1].rect, (PrintRect{0, (notesLine + 1) * h, 2400, 3150}));
}

void TestGuestReports::sheetLayout() {
    // Both side bits are set to show which one wins, and only the wedding gift is marked as
    // thanked, so the two gift columns must print different answers.
    FamilyData family{
        "Carter",
        "12 Oak Ave\r\nSpringfield",
        {"John", "Tim*"},
        std::uint16_t(guest::GuestOfBride | guest::GuestOfGroom | guest::WeddingThanksSent),
        "Likes jazz."};
    const std::int16_t id = Add(family);
    QVERIFY(m_store->FindFamily(id));
    // Add does not cover the gift fields, so they are put into the current record and written by
    // hand. The shower gift's store and date stay empty on purpose: their values must still be
    // drawn, as empty texts.
    PutFieldText(m_store->guestTable(), m_store->guestRecord(), guest::WeddingGift, "Toaster");
    PutFieldText(m_store->guestTable(), m_store->guestRecord(), guest::WeddingStore, "Macy's");
    PutFieldText(m_store->guestTable(), m_store->guestRecord(), guest::WeddingDate, "6/5/93");
    PutFieldText(m_store->guestTable(), m_store->guestRecord(), guest::ShowerGift, "Vase");
    QVERIFY(engine::UpdateRecord(m_store->guestRecord()) == engine::Ok);
    // Finding the family again makes the sheet print what was stored rather than what was left in
    // the record buffer.
    QVERIFY(m_store->FindFamily(id));

    RecordingDevice device;
    PrintGuestSheet(*m_store, device);
    const DeviceRecording& rec = device.recording();
    QCOMPARE(rec.texts(DeviceCall::StartDoc), QStringList{"Guest Info"});
    QCOMPARE(rec.count(DeviceCall::StartPage), 1);
    QCOMPARE(rec.count(DeviceCall::EndPage), 1);
    QCOMPARE(rec.count(DeviceCall::EndDoc), 1);

    // Width model: 30 per character. A = "Address: " (9), S = "Store: " (7),
    // T = "Thank-you note sent? " (21); M = 1200.
    const QStringList expected = {
        "2:840:*** Guest Info Sheet ***", // (2400 - 24 * 30) / 2
        "3:1110:Carter",
        "5:0:Address:",
        "9:0:Phone:",
        "9:270:555-1234",
        "5:1200:Guest of Groom", // both side bits: the groom wins
        "6:1200:Family Members",
        "6:1200:______________",
        "7:1290:John",
        "8:1290:Tim",
        "11:0:Wedding Gift",
        "11:0:____________",
        "11:1200:Shower Gift",
        "11:1200:___________",
        "12:0:Gift:",
        "12:210:Toaster",
        "12:1200:Gift:",
        "12:1410:Vase",
        "13:0:Store:",
        "13:210:Macy's",
        "13:1200:Store:",
        "13:1410:",
        "14:0:Date:",
        "14:210:6/5/93",
        "14:1200:Date:",
        "14:1410:",
        "15:0:Thank-you note sent?",
        "15:630:Yes",
        "15:1200:Thank-you note sent?",
        "15:1830:No",
        "18:0:Notes:",
    };
    QCOMPARE(Lines(rec, 50), expected);
    const QVector<DeviceCall> boxes = rec.callsOf(DeviceCall::DrawText);
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0].rect, (PrintRect{270, 250, 1200, 450}));
    QCOMPARE(boxes[0].text, QString("12 Oak Ave\r\nSpringfield"));
    QCOMPARE(boxes[1].text, QString("Likes jazz."));
    QVERIFY(boxes[1].align & PrintDevice::DrawWordBreak);
}

void TestGuestReports::sheetCutsLongAddressAndNotes() {
    QStringList words;
    for (int i = 0; i < 400; ++i) {
        words << QStringLiteral("word%1").arg(i);
    }
    // The cut at 2047 characters can fall inside a word, which matters for the check on the end of
    // the notes below.
    const QString notes = words.join(' ').left(2047);
    FamilyData family{
        "Davis", "Line 1\r\nLine 2\r\nLine 3\r\nLine 4\r\nLine 5", {}, guest::GuestOfBride, notes};
    const std::int16_t id = Add(family);
    QVERIFY(m_store->FindFamily(id));

    // An external leading makes the line height 60 while characters stay 50
    // high; characters 60 wide make 40 of them a line, so the notes need more
    // lines than the page has left.
    RecordingSetup setup;
    // With different line and character heights, a box measured in the wrong unit gives a
    // different rectangle; under the default metrics both are 50 and the mistake would not show.
    setup.defaultMetrics.externalLeading = 10;
    setup.defaultMetrics.aveCharWidth = 60;
    RecordingDevice device(setup);
    PrintGuestSheet(*m_store, device);
    const QVector<DeviceCall> boxes = device.recording().callsOf(DeviceCall::DrawText);
    QCOMPARE(boxes.size(), 2);
    QStringList address;
    for (const PrintTextLine& line : boxes[0].lines) {
        address << line.text;
    }
    QCOMPARE(address, (QStringList{"Line 1", "Line 2", "Line 3", "Line 4"}));
    QCOMPARE(boxes[0].rect, (PrintRect{540, 300, 1200, 540}));

    // Whole lines only: 33 of 60 fit between line 19 and the page's end at
    // 3150; the next would be cut through its letters.
    QCOMPARE(boxes[1].rect, (PrintRect{0, 19 * 60, 2400, 19 * 60 + 33 * 60}));
    QStringList shown;
    for (const PrintTextLine& line : boxes[1].lines) {
        // A line's y is its top, so the character height of 50 is added to find where its letters
        // end.
        QVERIFY(line.y + 50 <= 3150);
        shown << line.text;
    }
    // This keeps the checks around it from passing on a nearly empty box.
    QVERIFY(shown.size() > 10);
    QVERIFY(shown.join(' ').startsWith("word0 word1"));
    // The last word may be cut short, so the one before it, the last that is surely whole, is
    // looked for. It cannot be shown: 33 lines of 40 characters hold at most 1320 of the 2047.
    QVERIFY(!shown.join(' ').contains(notes.section(' ', -2, -2) + ' '));
    // Notes that do not fit are cut off, not continued on a second page.
    QCOMPARE(device.recording().count(DeviceCall::StartPage), 1);
}

void TestGuestReports::sheetStopsOnEngineFailure() {
    const std::int16_t id = Add({"Evans", "", {"Ann"}, guest::GuestOfBride, "n"});
    QVERIFY(m_store->FindFamily(id));
    // The fault is set after FindFamily, so the first memo read counted from here is one made
    // while printing the sheet.
    engine::InjectFault("OpenMemoRead", 1, engine::InvalidBlobHandle);
    RecordingDevice device;
    PrintGuestSheet(*m_store, device);
    const DeviceRecording& rec = device.recording();
    QCOMPARE(m_boxes->texts(), QStringList{"Paradox Error: Invalid Blob handle"});
    QCOMPARE(rec.count(DeviceCall::DrawText), 1); // the address, not the notes
    // The page and the document are still ended after the failure, so the device is not left
    // inside an open document.
    QCOMPARE(rec.count(DeviceCall::EndPage), 1);
    QCOMPARE(rec.count(DeviceCall::EndDoc), 1);
    QVERIFY(!device.isInDocument());
    // No override cursor may remain, or the application would go on showing the wait cursor after
    // the error.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestGuestReports::sheetIntoPdf() {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QSKIP("pdftotext is not installed");
    }
    const std::int16_t id = Add({"Fischer",
                                 "Mr. and Mrs. Fischer\r\n4 Birch Road\r\nMadison, WI",
                                 {"Hans", "Greta!", "Lotte*"},
                                 std::uint16_t(guest::GuestOfGroom | guest::InviteCeremony),
                                 "Bring the photo album."});
    QVERIFY(m_store->FindFamily(id));
    const QString file = m_dir->file("sheet.pdf");
    {
        // The inner block destroys the device before the file is read, so that the PDF is complete
        // by then.
        PainterDevice device(PdfSetup(file));
        PrintGuestSheet(*m_store, device);
    }
    const QString text = PdfText(file);
    for (const char* expected :
         {"*** Guest Info Sheet ***", "Fischer", "Mr. and Mrs. Fischer", "Madison, WI",
          "Guest of Groom", "Family Members", "Hans", "Greta", "Lotte", "Wedding Gift",
          "Send invitation to ceremony", "Bring the photo album."}) {
        QVERIFY2(text.contains(QString::fromLatin1(expected)), qPrintable(text));
    }
    // pdftotext ends each page with a form feed, so a single one means a single page.
    QCOMPARE(text.count('\f'), 1);
}

// ---- The guest list ----------------------------------------------------------------
// Default recording metrics: height 50 and no external leading give a line
// height of 50 + 50 / 4 = 62; 3150 / 62 = 50 lines a page; the average
// character is 30 wide, so the left margin is 240 and the columns start at
// 240, 720, 840, 990 and 1170; the right edge is 2160.

void TestGuestReports::listOfEmptyTable() {
    RecordingDevice device;
    PrintGuestList(device);
    const DeviceRecording& rec = device.recording();
    QCOMPARE(rec.texts(DeviceCall::StartDoc), QStringList{"Guest List"});
    QCOMPARE(rec.count(DeviceCall::StartPage), 1);
    QCOMPARE(rec.count(DeviceCall::EndPage), 1);
    QCOMPARE(rec.count(DeviceCall::EndDoc), 1);
    const QStringList expected = {
        "6:240:Guest list as of Monday, January 4, 1993",
        "6:2160:Page: 1",
        "8:240:Family Members ",
        "8:240:_______________",
        "8:720:Tbl",
        "8:720:___",
        "8:840:RSVP",
        "8:840:____",
        "8:990:Child",
        "8:990:_____",
        "8:1170:Address",
        "8:1170:______________________________",
        "9:240:List contains 0 families.",
        "10:240:List contains 0 individual guests.",
        "11:240:List contains 0 children.",
        "12:240:List contains 0 RSVP's.",
    };
    QCOMPARE(Lines(rec, 62), expected);
    // For right-aligned text the recorded x is where the text ends, so 2160 is the right margin,
    // 240 in from the page width of 2400.
    const DeviceCall* page = rec.findText("Page: 1");
    QCOMPARE(page->align & PrintDevice::HorizontalAlignMask, unsigned(PrintDevice::AlignRight));
    QVERIFY(m_boxes->texts().isEmpty());
}

void TestGuestReports::listWithoutTables_data() {
    QTest::addColumn<QString>("missing");
    QTest::newRow("no Guest table") << "Guest";
    QTest::newRow("no Names table") << "Names";
}

void TestGuestReports::listWithoutTables() {
    QFETCH(QString, missing);
    // The store holds both guest tables open, so it is released before one of them is deleted.
    m_store.reset();
    QCOMPARE(engine::DeleteTable(missing), engine::Ok);
    RecordingDevice device;
    PrintGuestList(device);
    QCOMPARE(m_boxes->texts(), QStringList{"Guests: There are no guests to print"});
    // The check for the tables comes before the document is started, so nothing reaches the
    // printer.
    QCOMPARE(device.recording().count(DeviceCall::StartDoc), 0);
    // Whatever it opened is closed again: the remaining table can go.
    for (const QString& table : {QStringLiteral("Guest"), QStringLiteral("Names")}) {
        if (table != missing) {
            QCOMPARE(engine::DeleteTable(table), engine::Ok);
        }
    }
}

void TestGuestReports::listFamilyBlocks() {
    // Created in this order, printed in this order (not by name).
    Add({"Zimmerman", "12 Oak Ave\r\nSpringfield", {"John!", "Mary!", "Tim*", "Ann*!"}});
    Add({"Adams", "1 Main St\r\nApt 2\r\nBoston, MA"});
    // An empty address draws nothing at all, unlike the empty values on the info sheet.
    Add({"Montgomery-Smithers", "", {"Bartholomew Alexander"}});
    Add({"Baker", "A very long address line that runs past thirty characters"});

    RecordingDevice device;
    PrintGuestList(device);
    // The headings are 12 texts: the date, the page number, and five column titles with their
    // underscores.
    const QStringList lines = Lines(device.recording(), 62).mid(12); // past the headings
    const QStringList expected = {
        // Zimmerman: name and four members (five lines), then one empty line.
        "9:240:Zimmerman",
        "9:1170:12 Oak Ave",
        "10:1170:Springfield",
        "10:330:John",
        "10:720:N/A",
        "10:840:Yes",
        "10:990:No",
        "11:330:Mary",
        "11:720:N/A",
        "11:840:Yes",
        "11:990:No",
        "12:330:Tim",
        "12:720:N/A",
        "12:840:No",
        "12:990:Yes",
        "13:330:Ann",
        "13:720:N/A",
        "13:840:Yes",
        "13:990:Yes",
        // Adams: no members and three address lines, then one empty line.
        "15:240:Adams",
        "15:1170:1 Main St",
        "16:1170:Apt 2",
        "17:1170:Boston, MA",
        // Names cut: families to 15 characters, members to 12.
        "19:240:Montgomery-Smit",
        "20:330:Bartholomew ",
        "20:720:N/A",
        "20:840:No",
        "20:990:No",
        // Addresses cut to 30 characters.
        "22:240:Baker",
        "22:1170:A very long address line that ",
        // Totals after two more lines.
        "26:240:List contains 4 families.",
        "27:240:List contains 5 individual guests.",
        "28:240:List contains 2 children.",
        "29:240:List contains 3 RSVP's.",
    };
    // Children count as individual guests too: John, Mary, Tim, Ann and Bartholomew make 5, of
    // whom Tim and Ann are children, and John, Mary and Ann have an RSVP.
    QCOMPARE(lines, expected);
}

void TestGuestReports::listTableColumn_data() {
    QTest::addColumn<bool>("seatingTable");
    QTest::addColumn<QStringList>("tables");
    // Without a Seating table the column shows the same N/A as for a guest who has no seat, and no
    // message box appears.
    QTest::newRow("no Seating table") << false << QStringList{"N/A", "N/A", "N/A"};
    QTest::newRow("seated and unseated") << true << QStringList{"12", "N/A", "3"};
}

void TestGuestReports::listTableColumn() {
    QFETCH(bool, seatingTable);
    QFETCH(QStringList, tables);
    const std::int16_t first = Add({"Abbott", "", {"Ann", "Bob"}});
    const std::int16_t second = Add({"Brown", "", {"Cy"}});
    if (seatingTable) {
        // Members are numbered from 1 within their family, so this seats Ann and leaves Bob
        // without a table; the next line seats Cy, the first member of the other family.
        Seat(first, 1, 12);
        Seat(second, 1, 3);
        Seat(99, 2, 7); // a row of no family on the list
    }
    RecordingDevice device;
    PrintGuestList(device);
    QStringList drawn;
    for (const DeviceCall& call : device.recording().callsOf(DeviceCall::TextOut)) {
        if (call.point.x() == 720 && call.point.y() > 8 * 62) {
            drawn << call.text;
        }
    }
    QCOMPARE(drawn, tables);
    QVERIFY(m_boxes->texts().isEmpty());
}

void TestGuestReports::listBreaksOnlyBeforeAFamily() {
    // Families of six members take eight lines each: they start on lines 9,
    // 17, 25 and 33; the fourth runs to line 39, past the bottom reserve
    // (50 - 12 = 38), and still prints whole on page 1. The fifth starts page 2.
    for (int f = 0; f < 5; ++f) {
        // The one-line address is shorter than the member column, so the block's height comes from
        // the members: the name, six members and an empty line.
        FamilyData family{QStringLiteral("Family%1").arg(f + 1),
                          QStringLiteral("Street %1").arg(f + 1)};
        for (int m = 0; m < 6; ++m) {
            family.members << QStringLiteral("F%1M%2").arg(f + 1).arg(m + 1);
        }
        Add(family);
    }
    RecordingDevice device;
    PrintGuestList(device);
    const DeviceRecording& rec = device.recording();
    QCOMPARE(rec.count(DeviceCall::StartPage), 2);
    QCOMPARE(rec.count(DeviceCall::EndPage), 2);
    for (const DeviceCall& call : rec.callsOf(DeviceCall::TextOut)) {
        if (call.text.startsWith("F4M") || call.text == "Family4") {
            QCOMPARE(call.page, 1);
        }
        if (call.text.startsWith("F5M") || call.text == "Family5") {
            QCOMPARE(call.page, 2);
        }
    }
    QCOMPARE(LineOf(*rec.findText("F4M6"), 62), 39);
    QCOMPARE(LineOf(*rec.findText("Family5"), 62), 9);
    QVERIFY(rec.findText("Page: 2"));
    QCOMPARE(rec.findText("Page: 2")->page, 2);
    // Family 5 ends on line 15; the totals start two lines after the empty one.
    QCOMPARE(LineOf(*rec.findText("List contains 5 families."), 62), 19);
    QCOMPARE(rec.findText("List contains 5 families.")->page, 2);
}

void TestGuestReports::listLineHeightUsesExternalLeading() {
    Add({"Abbott", "", {"Ann"}});
    RecordingSetup setup;
    // The quarter of the character height is added only when the font has no external leading;
    // here the line height is 50 + 10 = 60, not 62.
    setup.defaultMetrics.externalLeading = 10; // line height 60, 52 lines a page
    RecordingDevice device(setup);
    PrintGuestList(device);
    const DeviceRecording& rec = device.recording();
    QCOMPARE(rec.findText("Abbott")->point.y(), 9 * 60);
    QCOMPARE(rec.findText("Ann")->point.y(), 10 * 60);
}

void TestGuestReports::listSpoolerRefusal() {
    Add({"Abbott", "", {"Ann"}});
    RecordingDevice device;
    // Only the first StartDoc is made to fail, as when the spooler refuses the job.
    device.recording().failNth(DeviceCall::StartDoc, 1);
    PrintGuestList(device);
    QCOMPARE(m_boxes->texts(), QStringList{"Error...: Spooler error.  Unable to print."});
    // After a refused document no page may be started.
    QCOMPARE(device.recording().count(DeviceCall::StartPage), 0);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    // The report's tables are closed again.
    m_store.reset();
    // Deleting the tables succeeds only if the report has let go of them; the store's own hold was
    // released just before.
    QCOMPARE(engine::DeleteTable("Guest"), engine::Ok);
    QCOMPARE(engine::DeleteTable("Names"), engine::Ok);
}

void TestGuestReports::listStopsOnEngineFailure() {
    Add({"Abbott", "1 Elm St", {"Ann!"}});
    Add({"Brown", "2 Oak Ave", {"Bob"}});
    Add({"Carter", "3 Pine Rd", {"Cy*"}});
    // This relies on the first family of a new data directory getting ID 1; the seat is Ann's.
    Seat(1, 1, 4);
    // Reads: Abbott, Ann, Ann's seat, then Brown's record fails. Brown and
    // every later family print nothing; the totals still print, and the
    // report closes its tables and clears the wait cursor.
    engine::InjectFault("ReadRecord", 4, engine::TableCorrupted);
    RecordingDevice device;
    PrintGuestList(device);
    const DeviceRecording& rec = device.recording();
    // The error is reported once, not again for each of the families that follow.
    QCOMPARE(m_boxes->texts().size(), 1);
    QVERIFY(m_boxes->texts()[0].startsWith("Paradox Error: "));
    const QStringList texts = rec.texts(DeviceCall::TextOut);
    for (const char* shown : {"Abbott", "1 Elm St", "Ann", "4"}) {
        // The list is searched for an entry equal to the whole text, so "4" can only match a text
        // drawn as exactly that, here Ann's table number.
        QVERIFY2(texts.contains(QString::fromLatin1(shown)), shown);
    }
    for (const char* missing : {"Brown", "2 Oak Ave", "Bob", "Carter", "Cy"}) {
        QVERIFY2(!texts.contains(QString::fromLatin1(missing)), missing);
    }
    QCOMPARE(texts.filter(QRegularExpression("^List contains \\d+ ")).size(), 4);
    // The totals cover what was printed before the failure: only Ann is counted, not Bob or Cy.
    QVERIFY(texts.contains("List contains 1 individual guests."));
    QCOMPARE(rec.count(DeviceCall::EndPage), 1);
    QCOMPARE(rec.count(DeviceCall::EndDoc), 1);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    m_store.reset();
    // Seating is checked as well, since the report opens a third table when there is one.
    for (const char* table : {"Guest", "Names", "Seating"}) {
        QCOMPARE(engine::DeleteTable(QString::fromLatin1(table)), engine::Ok);
    }
}

void TestGuestReports::listIntoPdf() {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QSKIP("pdftotext is not installed");
    }
    for (int f = 0; f < 12; ++f) {
        // Each family has one adult with an RSVP and one child without, so twelve families give 24
        // guests, 12 children and 12 RSVPs.
        FamilyData family{
            QStringLiteral("Family%1").arg(f + 1),
            QStringLiteral("%1 Maple Street\r\nSpringfield").arg(f + 1),
            {QStringLiteral("Alice%1!").arg(f + 1), QStringLiteral("Tom%1*").arg(f + 1)}};
        Add(family);
    }
    // Only the first member of the first family gets a seat, so the file must contain both a table
    // number and N/A.
    Seat(1, 1, 12);
    const QString file = m_dir->file("list.pdf");
    {
        PainterDevice device(PdfSetup(file));
        PrintGuestList(device);
    }
    const QString text = PdfText(file);
    for (const char* expected :
         {"Guest list as of Monday, January 4, 1993", "Page: 1", "Family Members", "Tbl", "RSVP",
          "Child", "Address", "Family1", "Alice1", "12", "N/A", "1 Maple Street", "Family12",
          "Tom12", "List contains 12 families.", "List contains 24 individual guests.",
          "List contains 12 children.", "List contains 12 RSVP's."}) {
        QVERIFY2(text.contains(QString::fromLatin1(expected)), qPrintable(text));
    }
    // Columns line up: a member row reads name, table, RSVP and child in order.
    static const QRegularExpression row(QStringLiteral("Alice1\\s+12\\s+Yes\\s+No"));
    // The text "12" also occurs in names such as "Family12"; this pattern is what ties the table
    // number to Alice1's row.
    QVERIFY2(text.contains(row), qPrintable(text));
}

void TestGuestReports::listCommand_data() {
    QTest::addColumn<bool>("chosen");
    QTest::newRow("printer chosen") << true;
    QTest::newRow("print dialog cancelled") << false;
}

void TestGuestReports::listCommand() {
    QFETCH(bool, chosen);
    Add({"Abbott", "", {"Ann"}});
    // The recording printer must exist before the command runs so that it receives what the
    // command prints.
    const RecordingPrinter printer;
    const DeviceRecording& recording = printer.recording();
    RunReportCommand([] { PrintGuestListCommand(nullptr); }, chosen, m_dir->file("list.pdf"));
    // A failed check inside a helper returns only from the helper, so the test has to ask for the
    // failure itself and stop here.
    if (QTest::currentTestFailed()) {
        return;
    }
    // A cancelled dialog must leave no trace: no document is started and no message box appears.
    QCOMPARE(recording.texts(DeviceCall::StartDoc),
             chosen ? QStringList{"Guest List"} : QStringList{});
    QCOMPARE(recording.texts().contains("Abbott"), chosen);
    QVERIFY(m_boxes->texts().isEmpty());
}

// The tests read the override cursor, which needs a GUI application object, and this macro creates
// one. The .moc file is included below because the class with Q_OBJECT is declared in a source
// file, not in a header.
QTEST_MAIN(TestGuestReports)
#include "tst_guestreports.moc"
