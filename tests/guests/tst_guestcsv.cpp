// SPDX-License-Identifier: GPL-3.0-or-later
// The guest list as a spreadsheet file: awkward files read (or refused row
// by row, with their line and reason), export followed by import into an
// empty data set giving back the same families, the import's one transaction
// with a failure injected part-way, and the two commands with their file
// dialogs, preview and atomic write.
#include "guests/GuestCsv.h"
#include "guests/GuestCsvCommands.h"
#include "guests/GuestRecords.h"
#include "guests/Guests.h"

#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Errors.h"
#include "store/Records.h"
#include "store/TestHooks.h"
#include "support/BoxLog.h"
#include "support/DataDir.h"
#include "text/Csv.h"
#include "text/FieldText.h"
#include "toolkit/TemplateDialog.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// The three bytes that mark a file as UTF-8. Input rows put them in front of the CSV text, and the
// export test expects them at the start of the output, then skips them with mid(3) before
// decoding.
const QByteArray kBom("\xEF\xBB\xBF");

// A family read from a file as one line: name|address|phone|flags|inside|
// wedding gift|shower gift|members (name, * child, ! RSVP).
QString Describe(const guestcsv::ImportedFamily& f) {
    // The flags are printed in hex, so "a" in an expected string is 8|2. A child who has answered
    // comes out as "Cy*!", the same suffix order AddFamily accepts. Empty fields keep their
    // separators: a family with nothing but a last name reads "Cole|||0||||".
    QStringList members;
    for (const guestcsv::ImportedMember& m : f.members) {
        members << m.name + (m.isChild ? QStringLiteral("*") : QString()) +
                       (m.hasRsvp ? QStringLiteral("!") : QString());
    }
    return QStringList{f.lastName, f.address,     f.phone,      QString::number(f.flags, 16),
                       f.inside,   f.weddingGift, f.showerGift, members.join(QLatin1Char(' '))}
        .join(QLatin1Char('|'));
}

QStringList Describe(const guestcsv::Import& import) {
    QStringList out;
    for (const guestcsv::ImportedFamily& f : import.families) {
        out << Describe(f);
    }
    return out;
}

// Each refused row becomes "line: reason", for example "2: the last name is missing", so one list
// comparison checks the line number, the wording and the order together.
QStringList Refused(const guestcsv::Import& import) {
    QStringList out;
    for (const guestcsv::RefusedRow& r : import.refused) {
        out << QStringLiteral("%1: %2").arg(r.line).arg(r.reason);
    }
    return out;
}

// Every stored family and its members, read straight from the tables, in
// table order, without the family numbers.
QStringList StoredFamilies() {
    // A failure comes back as a one-line list with a message instead of an empty list. That way a
    // broken table cannot pass for an empty data set, and the message shows up in the failed
    // comparison.
    QStringList out;
    GuestStore store;
    if (!store.OpenGuestTables()) {
        return {QStringLiteral("tables cannot be opened")};
    }
    const QStringList lines = store.ListFamilies();
    for (const QString& line : lines) {
        // FindFamily comes first because the record handle, currentFamilyId() and the member load
        // below all refer to the family the store is positioned on.
        if (!store.FindFamily(FamilyIdOfLine(line))) {
            return {QStringLiteral("family cannot be read")};
        }
        const engine::TableHandle t = store.guestTable();
        const engine::RecordHandle r = store.guestRecord();
        std::int16_t flags = 0;
        GetShortOrZero(r, guest::Flags, flags);
        QStringList fields;
        // The field order here differs from Describe: both gifts come before the inside envelope,
        // then the flags in hex, then one field per member as name/child/RSVP. An unanswered child
        // Cy is "Cy/1/0". Seats are not part of the text, so comparing two results says nothing
        // about tables.
        for (auto field : {guest::FamilyName, guest::Address, guest::Phone, guest::WeddingGift,
                           guest::ShowerGift, guest::Inside}) {
            fields << FieldText(t, r, field);
        }
        fields << QString::number(flags, 16);
        MemberList members;
        std::int16_t highest = 0;
        store.LoadMembers(store.currentFamilyId(), members, highest);
        for (const MemberEntry& m : members) {
            fields << QStringLiteral("%1/%2/%3").arg(m.name).arg(m.isChild).arg(m.hasRsvp);
        }
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

// One family as a test writes it down. The tests fill it by position, so the order of the fields
// matters: flags, inside envelope, wedding gift, shower gift, then members. The flags hold choice
// bits and thanks bits together; AddFamily separates them.
struct FamilyRow {
    QString name;
    QString address;
    QString phone;
    std::uint16_t flags;
    QString inside;
    QString weddingGift;
    QString showerGift;
    QStringList members; // trailing * child, ! RSVP
};

// Stores one family and returns its number, or 0 when addFamily reports failure, which is why
// callers check for a result above 0.
std::int16_t AddFamily(GuestStore& store, const FamilyRow& family) {
    MemberList members;
    // The loop takes each name by value, so the marks can be chopped off without touching the
    // caller's row. The "!" is looked for first, then the "*": "Cy*!" gives Cy as a child with an
    // RSVP, while "Cy!*" would give a child named "Cy!" without one.
    for (QString name : family.members) {
        MemberEntry entry;
        entry.hasRsvp = name.endsWith(QLatin1Char('!'));
        if (entry.hasRsvp) {
            name.chop(1);
        }
        entry.isChild = name.endsWith(QLatin1Char('*'));
        if (entry.isChild) {
            name.chop(1);
        }
        entry.name = name;
        members.push_back(entry);
    }
    // The flags travel by two routes: the choice bits go in as an argument, and the thanks bits
    // are put into the record by the callback. The callback also puts the texts that addFamily has
    // no parameter for. It stops at the first put that fails and reports success only if all four
    // went through.
    const bool added = store.addFamily(
        family.name, family.address, family.phone, family.flags & guest::ChoiceBits, members, [&] {
            const auto t = store.guestTable();
            const auto r = store.guestRecord();
            return !PutFieldText(t, r, guest::WeddingGift, family.weddingGift) &&
                   !PutFieldText(t, r, guest::ShowerGift, family.showerGift) &&
                   !PutFieldText(t, r, guest::Inside, family.inside) &&
                   engine::PutShort(r, guest::Flags,
                                    static_cast<std::int16_t>(family.flags & guest::ThanksBits)) ==
                       engine::Ok;
        });
    return added ? store.currentFamilyId() : 0;
}

// Runs `act` on the import preview as soon as it is the active modal dialog.
class ModalDriver : public QObject {
  public:
    explicit ModalDriver(std::function<void(TemplateDialog&)> act) : m_act(std::move(act)) {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // The cast gives null when there is no modal widget or when it is some other kind of
            // window; the timer then simply tries again a millisecond later.
            auto* dialog = qobject_cast<TemplateDialog*>(QApplication::activeModalWidget());
            if (dialog && dialog->isVisible()) {
                // The timer is stopped before the action runs, so that events handled during the
                // action cannot start it a second time.
                m_timer.stop();
                m_acted = true;
                m_act(*dialog);
            }
        });
        m_timer.start(1);
    }
    // Tests check this after the command returns; without it, a command that never showed its
    // preview would be noticed only through empty captured texts.
    bool acted() const { return m_acted; }

  private:
    QTimer m_timer;
    std::function<void(TemplateDialog&)> m_act;
    bool m_acted = false;
};

// Reads a list control row by row. If the dialog has no such list, the loop condition ends at once
// and the result is empty, which then fails the caller's comparison instead of crashing.
QStringList ListLines(TemplateDialog& dialog, int id) {
    QStringList lines;
    auto* list = dialog.control<QListWidget>(id);
    for (int i = 0; list && i < list->count(); ++i) {
        lines << list->item(i)->text();
    }
    return lines;
}

} // namespace

// Qt Test runs init and cleanup around each test function and each of its data rows, so a row
// starts from its own empty data set. A function whose name ends in _data supplies the rows for
// the function of the same name, and the QFETCH names must match its column names.
class TestGuestCsv : public QObject {
    Q_OBJECT

  private:
    // The data directory of the running test. The tables live in it, so they have to be closed
    // before it is replaced or dropped.
    std::unique_ptr<DataDir> m_dir;

    // The order matters: tables that stay open are closed first, then the old directory is
    // destroyed, and only then is the new one made. Assigning without the reset would construct
    // the second DataDir while the first still existed. The round-trip test also calls this
    // half-way through to get an empty target.
    void freshDataSet() {
        CloseLongLivedTables();
        m_dir.reset();
        m_dir = std::make_unique<DataDir>();
        QVERIFY(m_dir->ok());
        OpenWeddingRecord();
    }

  private slots:
    void init() {
        // Hooks and the global error flag are reset before the data set is opened, so that a fault
        // or error from an earlier test cannot reach OpenWeddingRecord.
        ResetTestHooks();
        EngineErrorFlag = false;
        freshDataSet();
    }
    // Runs after a failed test as well, so nothing a test left behind, such as an injected fault
    // or a set error flag, carries over to the next one.
    void cleanup() {
        CloseLongLivedTables();
        m_dir.reset();
        ResetTestHooks();
        EngineErrorFlag = false;
    }

    void readAwkwardFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("families");
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<QString>("fileError");
        const QStringList none;
        // Column names are matched whatever their case or position, and so is the "YES" in the
        // Child column: Ben comes out as "Ben*". The byte-order mark must not stick to the first
        // column name, or "member" would go unrecognised.
        QTest::newRow("byte-order mark, columns in another order and case")
            << kBom + "member,LAST NAME,family,child\r\nAna,Baker,1,no\r\nBen,Baker,1,YES\r\n"
            << QStringList{"Baker|||0||||Ana Ben*"} << none << QString();
        // A doubled quote inside a quoted field stands for one quote, and commas there do not
        // split the field. The bare LF inside the envelope text comes back as CR LF.
        QTest::newRow("quotes, commas and line breaks inside fields")
            << QByteArray("Last name,Address 1,Inside envelope,Wedding gift,Member\r\n"
                          "\"O'Neil, Jr.\",\"12 \"\"Elm\"\" St\",\"Dear Ana\nand Ben\","
                          "\"Toaster, red\",Ana\r\n")
            << QStringList{"O'Neil, Jr.|12 \"Elm\" St||0|Dear Ana\r\nand Ben|Toaster, red||Ana"}
            << none << QString();
        // The address columns are joined into one text with CR LF between the lines. Cole's empty
        // columns give an empty address, not a lone line break.
        QTest::newRow("LF-only line ends")
            << QByteArray("Last name,Address 1,Address 2,Phone\nBaker,1 Elm St,Springfield,"
                          "555-0101\nCole,,,\n")
            << QStringList{"Baker|1 Elm St\r\nSpringfield|555-0101|0||||", "Cole|||0||||"} << none
            << QString();
        // Both rows answer yes to Ceremony, one with "Yes" and one with "x", and share bit 8.
        // Bride adds 2 and groom adds 1, which gives the flags a and 9.
        QTest::newRow("CR-only line ends")
            << QByteArray("Last name,Guests of,Ceremony\rBaker,Bride,Yes\rCole,groom,x\r")
            << QStringList{"Baker|||a||||", "Cole|||9||||"} << none << QString();
        QTest::newRow("missing columns stay blank, unknown ones are ignored")
            << QByteArray("Favourite colour,Last name\r\nblue,Baker\r\n")
            << QStringList{"Baker|||0||||"} << none << QString();
        // The two rows of family 7 are joined although family 8 stands between them, and families
        // keep the order in which they first appear. The two Dunn rows have no number, so they
        // stay apart even with the same last name. "1" counts as yes.
        QTest::newRow("rows grouped by family number; no number is a family of its own")
            << QByteArray("Family,Last name,Member,RSVP\r\n7,Baker,Ana,yes\r\n8,Cole,Cy,\r\n"
                          "7,Baker,Ben,\r\n,Dunn,Di,1\r\n,Dunn,Dee,\r\n")
            << QStringList{"Baker|||0||||Ana! Ben", "Cole|||0||||Cy", "Dunn|||0||||Di!",
                           "Dunn|||0||||Dee"}
            << none << QString();
        QTest::newRow("one family number, two last names: the second row is refused")
            << QByteArray("Family,Last name,Address 1,Member\r\n1,Smith,1 Elm St,Ann\r\n"
                          "1,Jones,9 Oak Ave,Jo\r\n1,Smith,2 Elm St,Al\r\n1,Smith,1 Elm St,Sue\r\n")
            << QStringList{"Smith|1 Elm St||0||||Ann Sue"}
            << QStringList{"3: family 1 is \"Smith\" on line 2; this row has another last name "
                           "or address",
                           "4: family 1 is \"Smith\" on line 2; this row has another last name "
                           "or address"}
            << QString();
        // A leading quote is removed when it stands before a formula character or another quote:
        // "'=Baker" becomes "=Baker" and "''" becomes "'". In "'Neil" and "'5" the quote belongs
        // to the text and stays.
        QTest::newRow("formula guards taken off")
            << QByteArray("Last name,Phone,Wedding gift,Member\r\n'=Baker,'+1 555,''=x,'@Ana\r\n"
                          "'Neil,'5,'',Bo\r\n")
            << QStringList{"=Baker||+1 555|0||'=x||@Ana", "'Neil||'5|0||'||Bo"} << none
            << QString();
        QTest::newRow("rows refused with their line and reason, the others taken")
            << QByteArray("Last name,Phone,Child,Guests of,Member\r\n"
                          ",555,,,Ana\r\n"
                          "Abcdefghijklmnopqrstu,,,,\r\n"
                          "Baker,555-0101-0101-01,,,\r\n"
                          "Baker,,maybe,,Ana\r\n"
                          "Baker,,,Aunt,\r\n"
                          "Ba\"ker,,,,\r\n"
                          "\"Multi\r\nline\",,,,Ana\r\n"
                          "Cole,,,,\"Cy\r\n")
            << QStringList{"Multi\r\nline|||0||||Ana"}
            << QStringList{"2: the last name is missing",
                           "3: \"Last name\" is longer than 20 characters",
                           "4: \"Phone\" is longer than 14 characters",
                           "5: \"Child\" is \"maybe\", not Yes or No",
                           "6: \"Guests of\" is \"Aunt\", not Bride, Groom or Both",
                           "7: a quote stands inside a field",
                           "10: a quote is not closed"}
            << QString();
        QTest::newRow("accents in UTF-8")
            << QByteArray("Last name,Member\r\nBront\xc3\xab,Zo\xc3\xab\r\n")
            << QStringList{QString::fromUtf8("Bront\xc3\xab|||0||||Zo\xc3\xab")} << none
            << QString();
        // The byte FC followed by a letter is not valid UTF-8, and the file has no accented UTF-8
        // text either, so the whole file is read as Latin-1.
        QTest::newRow("accents in an 8-bit file")
            << QByteArray("Last name,Member\r\nM\xfcller,J\r\n")
            << QStringList{QString::fromLatin1("M\xfcller|||0||||J")} << none << QString();
        QTest::newRow("empty file") << QByteArray() << none << none << "The file is empty.";
        // Rows made of nothing but separators count as blank, so this file gets the same message
        // as one of zero bytes.
        QTest::newRow("only a byte-order mark and blank lines")
            << kBom + "\r\n,,\r\n"
            << none << none << "The file is empty.";
        // The length is passed explicitly because the data holds zero bytes; without it the array
        // would end at the first one. The same goes for the binary row of the import command test.
        QTest::newRow("binary file") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << none
                                     << none << "The file is not a text file.";
        // "Name" is not accepted in place of "Last name". This is an error of the whole file, so
        // neither families nor refused rows are listed.
        QTest::newRow("no last name column") << QByteArray("Name,Phone\r\nBaker,555\r\n") << none
                                             << none << "The file has no \"Last name\" column.";
    }
    void readAwkwardFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, families);
        QFETCH(QStringList, refused);
        QFETCH(QString, fileError);
        const guestcsv::Import import = guestcsv::ReadGuests(bytes);
        // The file error is compared first: when it is wrong, the lists below would differ as well
        // and say less about the cause.
        QCOMPARE(import.fileError, fileError);
        QCOMPARE(Describe(import), families);
        QCOMPARE(Refused(import), refused);
    }

    // The file's encoding and separator are found and said; a UTF-8 file
    // with a damaged byte keeps its accents and refuses only that row.
    void readEncodingsAndSeparators_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QStringList>("families");
        QTest::addColumn<QStringList>("refused");
        QTest::newRow("UTF-8") << QByteArray("Last name,Member\r\nJos\xc3\xa9,Zo\xc3\xab\r\n")
                               << "UTF-8"
                               << "commas"
                               << QStringList{QString::fromUtf8("Jos\xc3\xa9|||0||||Zo\xc3\xab")}
                               << QStringList{};
        QTest::newRow("UTF-8 with one bad byte")
            << QByteArray("Last name,Member\r\nJos\xc3\xa9,Ana\r\nM\xfcller,Bo\r\nRen\xc3\xa9\r\n")
            << "UTF-8"
            << "commas"
            << QStringList{QString::fromUtf8("Jos\xc3\xa9|||0||||Ana"),
                           QString::fromUtf8("Ren\xc3\xa9|||0||||")}
            << QStringList{"3: the row holds bytes that are not UTF-8 text"};
        QTest::newRow("an 8-bit file is Latin-1, and says so")
            << QByteArray("Last name,Member\r\nM\xfcller,J\r\n") << "Latin-1"
            << "commas" << QStringList{QString::fromLatin1("M\xfcller|||0||||J")} << QStringList{};
        // The semicolon inside the quoted address is text, not a separator. Both rows carry the
        // same address, so Ben joins Ana in family 1.
        QTest::newRow("semicolons")
            << QByteArray("Family;Last name;Address 1;Member\r\n1;Baker;\"1 Elm St; Apt 4\";Ana\r\n"
                          "1;Baker;\"1 Elm St; Apt 4\";Ben\r\n")
            << "UTF-8"
            << "semicolons" << QStringList{"Baker|1 Elm St; Apt 4||0||||Ana Ben"} << QStringList{};
        // With tabs as the separator, the comma in "Baker, Jr." is part of the name and needs no
        // quotes.
        QTest::newRow("tabs") << QByteArray("Last name\tPhone\tMember\r\nBaker, Jr.\t555\tAna\r\n")
                              << "UTF-8"
                              << "tabs" << QStringList{"Baker, Jr.||555|0||||Ana"} << QStringList{};
    }
    void readEncodingsAndSeparators() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        QFETCH(QString, separator);
        QFETCH(QStringList, families);
        QFETCH(QStringList, refused);
        const guestcsv::Import import = guestcsv::ReadGuests(bytes);
        QCOMPARE(import.fileError, QString());
        QCOMPARE(import.encoding, encoding);
        QCOMPARE(guestcsv::SeparatorName(import.separator), separator);
        QCOMPARE(Describe(import), families);
        QCOMPARE(Refused(import), refused);
    }

    // Each row gives a cell and the form it is written in; the test runs the pair in both
    // directions.
    void formulaCellsAreGuarded_data() {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("written");
        QTest::newRow("=") << "=HYPERLINK(\"x\")"
                           << "'=HYPERLINK(\"x\")";
        QTest::newRow("+") << "+1 555 0100"
                           << "'+1 555 0100";
        QTest::newRow("-") << "-5"
                           << "'-5";
        QTest::newRow("@") << "@SUM(A1)"
                           << "'@SUM(A1)";
        QTest::newRow("tab") << "\tx"
                             << "'\tx";
        QTest::newRow("CR") << "\rx"
                            << "'\rx";
        // This text already looks guarded. It gets a quote of its own, because otherwise reading
        // it back would strip the quote that belongs to the guest's text and leave "=x".
        QTest::newRow("a guard of its own") << "'=x"
                                            << "''=x";
        // Written unchanged, two quotes would be read back as one, as the "formula guards taken
        // off" row shows; the third quote prevents that.
        QTest::newRow("two quotes") << "''"
                                    << "'''";
        // A quote before a letter is not taken for a guard on reading, so nothing has to be added
        // on writing.
        QTest::newRow("a quote before a letter") << "'Neil"
                                                 << "'Neil";
        QTest::newRow("plain") << "Baker"
                               << "Baker";
        QTest::newRow("empty") << ""
                               << "";
    }
    void formulaCellsAreGuarded() {
        QFETCH(QString, cell);
        QFETCH(QString, written);
        QCOMPARE(guestcsv::GuardCell(cell), written);
        QCOMPARE(guestcsv::UnguardCell(written), cell);
    }

    // Export, then import into an empty data set: the same families,
    // members, marks and texts, in the same order.
    void exportThenImportGivesBackTheSame() {
        {
            // The inner block ends the store's life before the tables are read back and exported.
            GuestStore store;
            QVERIFY(store.OpenGuestTables());
            // This family covers a three-line address with quotes and commas, accents, a thanks
            // flag, a line break in the envelope text, and members with each mark. The members are
            // numbered from 1, so Ben is member 2 in the seat record below.
            const std::int16_t baker = AddFamily(
                store, {QString::fromUtf8("Brontë-Baker"),
                        "Mr and Mrs Baker\r\n12 \"Elm\" St, Apt 4\r\nBoston, MA 02134",
                        "(555) 010-0199",
                        guest::GuestOfBride | guest::InviteCeremony | guest::WeddingThanksSent,
                        "Ana and Ben\r\nand the children",
                        "Toaster, red",
                        "",
                        {QString::fromUtf8("Zoë!"), "Ben", "Cy*!"}});
            QVERIFY(baker > 0);
            // A family without members still has to produce a row, or it would be lost in the
            // file.
            QVERIFY(AddFamily(store, {"Cole", "", "", 0, "", "", "Towels", {}}) > 0);
            // Here the last name, phone, both gifts and a member begin with a character that needs
            // a guard, and the member already starts with a quote.
            QVERIFY(AddFamily(
                        store,
                        {"=SUM(A1)", "", "+1 555 0100", 0, "", "@home", "-5", {"'=x", "Eve"}}) > 0);
            // Seven address lines are more than the five address columns of the export, so the
            // surplus has to survive within those columns. The family is also a guest of both
            // bride and groom.
            QVERIFY(AddFamily(store,
                              {"Dunn",
                               "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7",
                               "555-0100",
                               guest::GuestOfGroom | guest::GuestOfBride | guest::SendAnnouncement |
                                   guest::InviteReception | guest::ShowerThanksSent,
                               "",
                               "",
                               "",
                               {"Di*"}}) > 0);
            // Ben sits at table 4.
            QVERIFY(CreateTableIfMissing(seat::Schema));
            TableRecord seats;
            QVERIFY(seats.open(seat::Schema));
            // A seat is keyed by family number and member number, and both must be set before the
            // record is inserted.
            QVERIFY(SetKey(seats.record(), {baker, 2}));
            QCOMPARE(engine::PutShort(seats.record(), seat::TableID, 4), engine::Ok);
            QCOMPARE(engine::InsertRecord(seats.record()), engine::Ok);
        }
        const QStringList before = StoredFamilies();
        QCOMPARE(before.size(), 4);

        bool ok = false;
        int families = 0;
        int guests = 0;
        // The counts are of families and members, not of rows: 3 + 0 + 2 + 1 members make 6
        // guests, although the family without members also takes up a row.
        const QByteArray bytes = guestcsv::ExportGuests(ok, &families, &guests);
        QVERIFY(ok);
        QCOMPARE(families, 4);
        QCOMPARE(guests, 6);
        QVERIFY(bytes.startsWith(kBom));
        const QString text = QString::fromUtf8(bytes.mid(3));
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.first(), guestcsv::Headers().join(QLatin1Char(',')));
        // Looks for an LF without a CR before it. This covers the line breaks inside quoted cells
        // as well as the row ends.
        QVERIFY(!text.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
        // Phone numbers and postal codes are written as quoted text.
        QVERIFY(text.contains(QStringLiteral("\"Boston, MA 02134\",\"\",\"\",\"(555) 010-0199\"")));
        // The fourth cell of this stretch is the table number: 4 for Ben, empty for Cy. The seat
        // is checked here in the text, since StoredFamilies leaves seats out.
        QVERIFY(text.contains(QString::fromUtf8("Ben,No,No,4,")));
        QVERIFY(text.contains(QString::fromUtf8("Cy,Yes,Yes,,")));
        // No cell a spreadsheet would run as a formula.
        QVERIFY(text.contains(
            QStringLiteral("\r\n3,'=SUM(A1),\"\",\"\",\"\",\"\",\"\",\"'+1 555 0100\"")));
        // The member "'=x" has gained a second quote, and the two gifts are guarded like the name
        // and phone.
        QVERIFY(text.contains(QStringLiteral(",''=x,No,No,,'@home,'-5,")));
        QCOMPARE(guestcsv::ReadGuests(bytes).families.size(), 4);
        // Header, one row per member, one for the family without members.
        QCOMPARE(csv::ParseRows(text).size(), 1 + 3 + 1 + 1 + 2);

        // The exported bytes and the earlier listing are held in memory, so the data set they came
        // from can go. The check for an empty list makes sure that the final comparison sees
        // imported families and not leftovers.
        freshDataSet();
        QVERIFY(StoredFamilies().isEmpty());
        const guestcsv::Import import = guestcsv::ReadGuests(bytes);
        QVERIFY(import.refused.isEmpty());
        QVERIFY(guestcsv::AddFamilies(import.families));
        QCOMPARE(StoredFamilies(), before);
    }

    // Import is one transaction: a failure at any point leaves the tables
    // and the family counter as they were; the existing family is untouched.
    void importIsAllOrNothing_data() {
        // Each row names the engine operation that fails and which call of it. The import below
        // makes 12 inserts, so 1, 6 and 12 are the first, a middle and the last one. With the
        // commit, all records have been written already and still have to be taken back.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("nth");
        QTest::newRow("first insert") << "InsertRecord" << 1;
        QTest::newRow("an insert in the middle") << "InsertRecord" << 6;
        QTest::newRow("the last insert") << "InsertRecord" << 12;
        QTest::newRow("a text put") << "PutText" << 9;
        QTest::newRow("the commit") << "CommitTransaction" << 1;
    }
    void importIsAllOrNothing() {
        QFETCH(QString, operation);
        QFETCH(int, nth);
        // Declared outside the block because the number is needed at the end, while the store
        // itself should be gone before the import starts.
        std::int16_t existing = 0;
        {
            GuestStore store;
            QVERIFY(store.OpenGuestTables());
            existing = AddFamily(store, {"Existing", "", "", 0, "", "", "", {"Eve"}});
            QVERIFY(existing > 0);
        }
        const QStringList before = StoredFamilies();
        QString csvText = QStringLiteral("Family,Last name,Member\r\n");
        // QString::arg replaces all occurrences of %1 at once, so f = 2 gives "2,Family2,A" and
        // "2,Family2,B": one family with two members.
        for (int f = 1; f <= 4; ++f) {
            csvText += QStringLiteral("%1,Family%1,A\r\n%1,Family%1,B\r\n").arg(f);
        }
        const guestcsv::Import import = guestcsv::ReadGuests(csvText.toUtf8());
        QCOMPARE(import.families.size(), 4);
        QCOMPARE(import.memberCount(), 8); // 12 inserts: 4 families, 8 members

        BoxLog boxes;
        // The fault is set after the existing family has been stored and the file has been read,
        // so the count starts with the import's own operations.
        engine::InjectFault(operation.toLatin1().constData(), nth, engine::DiskFull);
        QVERIFY(!guestcsv::AddFamilies(import.families));
        QVERIFY(!boxes.boxes.isEmpty());
        QCOMPARE(boxes.boxes.first().caption, QStringLiteral("Paradox Error"));
        // The checks below go through the engine themselves, so the fault and the error flag are
        // cleared first.
        engine::ClearFaults();
        EngineErrorFlag = false;

        QCOMPARE(StoredFamilies(), before);
        // A new store is opened for the check. A rollback that missed the family counter would
        // show in the last comparison, where the next number has to be exactly one more than the
        // existing family's.
        GuestStore store;
        QVERIFY(store.OpenGuestTables());
        QCOMPARE(store.familyCount(), 1);
        // The counter was put back too: the next family follows the existing one.
        QCOMPARE(AddFamily(store, {"Next", "", "", 0, "", "", "", {}}), existing + 1);
    }

    void exportCommandWritesTheFileInOnePiece() {
        {
            GuestStore store;
            QVERIFY(store.OpenGuestTables());
            QVERIFY(AddFamily(store, {"Baker", "", "", 0, "", "", "", {"Ana"}}) > 0);
        }
        QTemporaryDir out;
        QVERIFY(out.isValid());
        const QString path = out.filePath(QStringLiteral("Guests.csv"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The old content is deliberately long: if the new text were written over it in place
        // without cutting the file, the tail would remain and the comparison with the expected
        // bytes would fail.
        old.write("an older file, longer than the new one will be ................................."
                  "..............................................................................");
        old.close();
        // The older file was readable by everyone; the guest list is not.
        QVERIFY(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                   QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QList<GuestFileDialog> asked;
        // The hook answers in place of the real file dialog and records which kind was asked for;
        // the test expects a single Save request.
        SetGuestFileChooserForTests([&](GuestFileDialog kind) {
            asked << kind;
            return path;
        });
        BoxLog boxes;
        ExportGuestsCommand(nullptr);
        QCOMPARE(asked, QList<GuestFileDialog>{GuestFileDialog::Save});
        // The export ends with what it wrote.
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().caption, QStringLiteral("Export guests"));
        QCOMPARE(boxes.boxes.first().text,
                 QStringLiteral("1 family and 1 guest were written to %1.")
                     .arg(QDir::toNativeSeparators(path)));
        // Emptied so that the box counts further down start again from zero.
        boxes.boxes.clear();
        bool ok = false;
        // The expected bytes come from a second export of the same, unchanged data, so this checks
        // the writing of the file; its contents are covered by the round-trip test.
        const QByteArray expected = guestcsv::ExportGuests(ok);
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), expected);
        // Hidden files are listed too, so a temporary file left beside the export would be found.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Guests.csv")});
        // Qt reports the rights of the file's owner and those of the current user separately. The
        // test owns the file, so both pairs are set, and group and others must have nothing.
        const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner |
                                                   QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                                   QFileDevice::WriteUser;
        QCOMPARE(QFile::permissions(path), ownerOnly);
        // A new file, whatever the file-creation mask.
        const mode_t mask = ::umask(0);
        // With a mask of 0 the system takes no permission bits away, so owner-only rights must
        // come from the export itself. The mask belongs to the whole process and is put back right
        // after the command, before a failing check could leave the function.
        const QString fresh = out.filePath(QStringLiteral("New.csv"));
        SetGuestFileChooserForTests([&](GuestFileDialog) { return fresh; });
        ExportGuestsCommand(nullptr);
        ::umask(mask);
        QCOMPARE(QFile::permissions(fresh), ownerOnly);
        QVERIFY(QFile::remove(fresh));
        boxes.boxes.clear();

        // A folder that does not exist: the box, and nothing written.
        const QString missing = out.filePath(QStringLiteral("no such folder/Guests.csv"));
        SetGuestFileChooserForTests([&](GuestFileDialog) { return missing; });
        ExportGuestsCommand(nullptr);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().caption, QStringLiteral("Export guests"));
        QVERIFY(boxes.boxes.first().text.startsWith(QStringLiteral("The file ")));
        QVERIFY(!QFile::exists(missing));

        // Cancel in the file dialog: nothing happens.
        SetGuestFileChooserForTests([](GuestFileDialog) { return QString(); });
        // An empty path stands for Cancel. The one box still counted below is that of the missing
        // folder; cancelling adds none.
        ExportGuestsCommand(nullptr);
        QCOMPARE(boxes.boxes.size(), 1);
    }

    void importCommandShowsWhatItAddsAndRefuses_data() {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK adds") << true;
        QTest::newRow("Cancel adds nothing") << false;
    }
    void importCommandShowsWhatItAddsAndRefuses() {
        QFETCH(bool, ok);
        QTemporaryDir in;
        QVERIFY(in.isValid());
        const QString path = in.filePath(QStringLiteral("list.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kBom + "Family,Last name,Member,Child\r\n1,Baker,Ana,\r\n1,Baker,Cy,yes\r\n"
                          ",,Nobody,\r\n2,Cole,,\r\n");
        file.close();
        // The path is handed out only for an Open request; any other kind gets the empty answer
        // that means Cancel, and the preview would not appear.
        SetGuestFileChooserForTests(
            [&](GuestFileDialog kind) { return kind == GuestFileDialog::Open ? path : QString(); });
        QString summary;
        QString format;
        QStringList families;
        QStringList refused;
        // The texts are copied while the dialog is open and compared after the command has
        // returned. Control 101 holds the summary, 102 the families, 104 the refused rows and 105
        // the encoding and separator.
        ModalDriver driver([&](TemplateDialog& dialog) {
            summary = dialog.controlText(101);
            format = dialog.controlText(105);
            families = ListLines(dialog, 102);
            refused = ListLines(dialog, 104);
            // The button is found by its label, so the same code serves both data rows.
            const auto buttons = dialog.findChildren<QPushButton*>();
            for (QPushButton* button : buttons) {
                if (button->text() == (ok ? QStringLiteral("OK") : QStringLiteral("Cancel"))) {
                    button->click();
                }
            }
        });
        BoxLog boxes;
        ImportGuestsCommand(nullptr);
        QVERIFY(driver.acted());
        QCOMPARE(summary, QStringLiteral("2 families with 2 members will be added."));
        QCOMPARE(families, (QStringList{"Baker", "    Ana", "    Cy (child)", "Cole"}));
        QCOMPARE(format, QStringLiteral("Read as UTF-8, with the fields separated by commas."));
        QCOMPARE(refused, QStringList{"Line 4: the last name is missing"});
        // The import ends with what it added.
        QCOMPARE(boxes.boxes.size(), ok ? 1 : 0);
        if (ok) {
            QCOMPARE(boxes.boxes.first().caption, QStringLiteral("Import guests"));
            QCOMPARE(boxes.boxes.first().text,
                     QStringLiteral("2 families with 2 guests were added."));
        }
        const QStringList stored = StoredFamilies();
        if (ok) {
            QCOMPARE(stored.size(), 2);
            // In the stored form, Ana is "Ana/0/0" and the child Cy is "Cy/1/0", which shows that
            // the "yes" in the Child column reached the tables.
            QVERIFY(stored.at(0).startsWith(QStringLiteral("Baker|")));
            QVERIFY(stored.at(0).endsWith(QStringLiteral("|Ana/0/0|Cy/1/0")));
        } else {
            QVERIFY(stored.isEmpty());
        }
    }

    // A family already stored (same last name and address) is marked and
    // left out unless ticked; a "Table" cell seats the member at a table
    // that exists, and is listed as not taken otherwise.
    void importChecksWhatIsStored_data() {
        QTest::addColumn<bool>("tickBaker");
        QTest::newRow("the stored family left out") << false;
        QTest::newRow("the stored family ticked") << true;
    }
    void importChecksWhatIsStored() {
        QFETCH(bool, tickBaker);
        {
            GuestStore store;
            QVERIFY(store.OpenGuestTables());
            // The file below spells this family "baker" with the same address, so the match has to
            // ignore the case of the last name.
            QVERIFY(AddFamily(store, {"Baker", "1 Elm St", "", 0, "", "", "", {"Ann"}}) > 0);
        }
        // Table 4 exists, table 9 does not.
        QVERIFY(CreateTableIfMissing(tables::Schema));
        {
            // The table record is keyed by the table number and gets 8 places. The block closes it
            // before the import looks the table up.
            TableRecord tablesRecord;
            QVERIFY(tablesRecord.open(tables::Schema));
            QVERIFY(SetKey(tablesRecord.record(), {4}));
            QCOMPARE(engine::PutShort(tablesRecord.record(), tables::NumOfPeople, 8), engine::Ok);
            QCOMPARE(engine::InsertRecord(tablesRecord.record()), engine::Ok);
        }
        QTemporaryDir in;
        QVERIFY(in.isValid());
        const QString path = in.filePath(QStringLiteral("list.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Family;Last name;Address 1;Member;Table\r\n1;baker;1 Elm St;Ana;\r\n"
                   "2;Cole;;Cy;4\r\n2;Cole;;Di;9\r\n");
        file.close();
        SetGuestFileChooserForTests([&](GuestFileDialog) { return path; });
        QString format;
        QStringList summaries;
        QStringList families;
        QStringList notes;
        ModalDriver driver([&](TemplateDialog& dialog) {
            format = dialog.controlText(105);
            summaries << dialog.controlText(101);
            families = ListLines(dialog, 102);
            notes = ListLines(dialog, 104);
            // Families and members share one list: row 0 is baker, row 1 Ana and row 2 Cole. The
            // stored family starts unticked and the new one ticked.
            auto* list = dialog.control<QListWidget>(102);
            QCOMPARE(list->item(0)->checkState(), Qt::Unchecked);
            QCOMPARE(list->item(2)->checkState(), Qt::Checked);
            // The summary is read again after the tick, which shows that it follows the check
            // boxes while the dialog is open.
            if (tickBaker) {
                list->item(0)->setCheckState(Qt::Checked);
                summaries << dialog.controlText(101);
            }
            dialog.control<QPushButton>(dlg::IdOk)->click();
        });
        BoxLog boxes;
        ImportGuestsCommand(nullptr);
        QVERIFY(driver.acted());
        QCOMPARE(format, QStringLiteral("Read as UTF-8, with the fields separated by semicolons."));
        QCOMPARE(families, (QStringList{"baker (already in the guest list)", "    Ana", "Cole",
                                        "    Cy (table 4)", "    Di"}));
        QCOMPARE(notes, QStringList{"Line 4: there is no table 9: Di is added without a seat"});
        // Unticked, only Cole with Cy and Di counts. Ticking adds baker with Ana, which makes 2
        // families with 3 members.
        QStringList expectedSummaries{"1 family with 2 members will be added."};
        if (tickBaker) {
            expectedSummaries << "2 families with 3 members will be added.";
        }
        QCOMPARE(summaries, expectedSummaries);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().text,
                 tickBaker ? QStringLiteral("2 families with 3 guests were added.")
                           : QStringLiteral("1 family with 2 guests were added."));
        // The stored Baker plus Cole make 2, or 3 with the second baker. Families are numbered in
        // order from 1 in the fresh data set, so Cole is number 2 or 3, and Cole comes last either
        // way.
        const QStringList stored = StoredFamilies();
        QCOMPARE(stored.size(), tickBaker ? 3 : 2);
        QVERIFY(stored.last().startsWith(QStringLiteral("Cole|")));
        // Cy sits at table 4; Di has no seat.
        const std::int16_t cole = tickBaker ? 3 : 2;
        TableRecord seats;
        QVERIFY(seats.open(seat::Schema));
        // Counting first proves that Di has no seat record; the first record is then the only one
        // and must be Cy's, as member 1 of Cole.
        std::int32_t count = 0;
        QCOMPARE(engine::CountRecords(seats.table(), count), engine::Ok);
        QCOMPARE(count, 1);
        // The cursor has to stand on a record and the record has to be read before its fields can
        // be fetched.
        QCOMPARE(engine::GotoFirst(seats.table()), engine::Ok);
        QCOMPARE(engine::ReadRecord(seats.record()), engine::Ok);
        std::int16_t family = 0;
        std::int16_t member = 0;
        std::int16_t table = 0;
        engine::GetShort(seats.record(), seat::FamilyID, family);
        engine::GetShort(seats.record(), seat::MemberID, member);
        engine::GetShort(seats.record(), seat::TableID, table);
        QCOMPARE(family, cole);
        QCOMPARE(member, std::int16_t(1));
        QCOMPARE(table, std::int16_t(4));
    }

    // A write that fails part-way (the file size limit stands in for a full
    // disk) keeps the old file whole and leaves nothing beside it.
    void exportOnAFullDiskKeepsTheOldFile() {
        {
            GuestStore store;
            QVERIFY(store.OpenGuestTables());
            QStringList members;
            // Sixty members push the export past the 1024-byte limit set below: the names alone
            // take 950 characters and the row ends another 120.
            for (int k = 0; k < 60; ++k) {
                members << QStringLiteral("Member number %1").arg(k);
            }
            QVERIFY(AddFamily(store, {"Baker", "", "", 0, "", "", "", members}) > 0);
        }
        QTemporaryDir out;
        QVERIFY(out.isValid());
        const QString path = out.filePath(QStringLiteral("Guests.csv"));
        const QByteArray old("the export of last week\r\n");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
        file.close();
        SetGuestFileChooserForTests([&](GuestFileDialog) { return path; });
        BoxLog boxes;
        struct rlimit before {};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
        // Writing past the size limit raises SIGXFSZ, which by default ends the process. With the
        // signal ignored the write returns an error instead, as it would on a full disk.
        auto* const oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = before;
        // Only the soft limit is lowered, so it can be raised again without special rights. It
        // applies to all files the process writes, so it is set after the family is stored and
        // lifted as soon as the command returns.
        limited.rlim_cur = 1024;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        ExportGuestsCommand(nullptr);
        ::setrlimit(RLIMIT_FSIZE, &before);
        ::signal(SIGXFSZ, oldHandler);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().text, QStringLiteral("The file %1 could not be written.")
                                               .arg(QDir::toNativeSeparators(path)));
        // The old text must be there byte for byte, and the listing that follows, hidden files
        // included, must show no half-written file next to it.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Guests.csv")});
    }

    void importCommandRefusesUnreadableFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // The literal is split after \x7f because E is a hex digit and would otherwise be read as
        // part of the escape.
        QTest::newRow("binary") << QByteArray("\x7f"
                                              "ELF\x02\x01\x01\0\0\0",
                                              10)
                                << "The file is not a text file.";
        QTest::newRow("empty") << QByteArray() << "The file is empty.";
    }
    void importCommandRefusesUnreadableFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QTemporaryDir in;
        QVERIFY(in.isValid());
        const QString path = in.filePath(QStringLiteral("damaged.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        SetGuestFileChooserForTests([&](GuestFileDialog) { return path; });
        BoxLog boxes;
        // No ModalDriver is set up here: a file with a file-level error has to end in a single
        // message box without a preview, and with no family stored.
        ImportGuestsCommand(nullptr);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().text, text);
        QCOMPARE(boxes.boxes.first().caption, QStringLiteral("Import guests"));
        QVERIFY(StoredFamilies().isEmpty());
    }
};

// Supplies main() with the application object that the dialogs and the driver's timer need. The
// moc file is included below because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_MAIN(TestGuestCsv)
#include "tst_guestcsv.moc"
