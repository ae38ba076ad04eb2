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

#include <sys/stat.h>

#include <functional>
#include <memory>

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

// A family read from a file as one line: name|address|phone|flags|inside|
// wedding gift|shower gift|members (name, * child, ! RSVP).
QString Describe(const guestcsv::ImportedFamily& f) {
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
    QStringList out;
    GuestStore store;
    if (!store.OpenGuestTables()) {
        return {QStringLiteral("tables cannot be opened")};
    }
    const QStringList lines = store.ListFamilies();
    for (const QString& line : lines) {
        if (!store.FindFamily(FamilyIdOfLine(line))) {
            return {QStringLiteral("family cannot be read")};
        }
        const engine::TableHandle t = store.guestTable();
        const engine::RecordHandle r = store.guestRecord();
        std::int16_t flags = 0;
        GetShortOrZero(r, guest::Flags, flags);
        QStringList fields;
        for (auto field : {guest::FamilyName, guest::Address, guest::Phone, guest::WeddingGift,
                           guest::ShowerGift, guest::Inside}) {
            fields << FieldText(t, r, field);
        }
        fields << QString::number(flags, 16);
        MemberList members;
        std::int16_t highest = 0;
        store.LoadMembers(store.CurrentFamilyId(), members, highest);
        for (const MemberEntry& m : members) {
            fields << QStringLiteral("%1/%2/%3").arg(m.name).arg(m.isChild).arg(m.hasRsvp);
        }
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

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

std::int16_t AddFamily(GuestStore& store, const FamilyRow& family) {
    MemberList members;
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
    const bool added = store.AddFamily(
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
    return added ? store.CurrentFamilyId() : 0;
}

// Runs `act` on the import preview as soon as it is the active modal dialog.
class ModalDriver : public QObject {
  public:
    explicit ModalDriver(std::function<void(TemplateDialog&)> act) : m_act(std::move(act)) {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<TemplateDialog*>(QApplication::activeModalWidget());
            if (dialog && dialog->isVisible()) {
                m_timer.stop();
                m_acted = true;
                m_act(*dialog);
            }
        });
        m_timer.start(1);
    }
    bool acted() const { return m_acted; }

  private:
    QTimer m_timer;
    std::function<void(TemplateDialog&)> m_act;
    bool m_acted = false;
};

QStringList ListLines(TemplateDialog& dialog, int id) {
    QStringList lines;
    auto* list = dialog.control<QListWidget>(id);
    for (int i = 0; list && i < list->count(); ++i) {
        lines << list->item(i)->text();
    }
    return lines;
}

} // namespace

class TestGuestCsv : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<DataDir> m_dir;

    void freshDataSet() {
        CloseLongLivedTables();
        m_dir.reset();
        m_dir = std::make_unique<DataDir>();
        QVERIFY(m_dir->ok());
        OpenWeddingRecord();
    }

  private slots:
    void init() {
        ResetTestHooks();
        EngineErrorFlag = false;
        freshDataSet();
    }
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
        QTest::newRow("byte-order mark, columns in another order and case")
            << kBom + "member,LAST NAME,family,child\r\nAna,Baker,1,no\r\nBen,Baker,1,YES\r\n"
            << QStringList{"Baker|||0||||Ana Ben*"} << none << QString();
        QTest::newRow("quotes, commas and line breaks inside fields")
            << QByteArray("Last name,Address 1,Inside envelope,Wedding gift,Member\r\n"
                          "\"O'Neil, Jr.\",\"12 \"\"Elm\"\" St\",\"Dear Ana\nand Ben\","
                          "\"Toaster, red\",Ana\r\n")
            << QStringList{"O'Neil, Jr.|12 \"Elm\" St||0|Dear Ana\r\nand Ben|Toaster, red||Ana"}
            << none << QString();
        QTest::newRow("LF-only line ends")
            << QByteArray("Last name,Address 1,Address 2,Phone\nBaker,1 Elm St,Springfield,"
                          "555-0101\nCole,,,\n")
            << QStringList{"Baker|1 Elm St\r\nSpringfield|555-0101|0||||", "Cole|||0||||"} << none
            << QString();
        QTest::newRow("CR-only line ends")
            << QByteArray("Last name,Guests of,Ceremony\rBaker,Bride,Yes\rCole,groom,x\r")
            << QStringList{"Baker|||a||||", "Cole|||9||||"} << none << QString();
        QTest::newRow("missing columns stay blank, unknown ones are ignored")
            << QByteArray("Favourite colour,Last name\r\nblue,Baker\r\n")
            << QStringList{"Baker|||0||||"} << none << QString();
        QTest::newRow("rows grouped by family number; no number is a family of its own")
            << QByteArray("Family,Last name,Member,RSVP\r\n7,Baker,Ana,yes\r\n8,Cole,Cy,\r\n"
                          "7,Baker,Ben,\r\n,Dunn,Di,1\r\n,Dunn,Dee,\r\n")
            << QStringList{"Baker|||0||||Ana! Ben", "Cole|||0||||Cy", "Dunn|||0||||Di!",
                           "Dunn|||0||||Dee"}
            << none << QString();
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
        QTest::newRow("accents in an 8-bit file")
            << QByteArray("Last name,Member\r\nM\xfcller,J\r\n")
            << QStringList{QString::fromLatin1("M\xfcller|||0||||J")} << none << QString();
        QTest::newRow("empty file") << QByteArray() << none << none << "The file is empty.";
        QTest::newRow("only a byte-order mark and blank lines")
            << kBom + "\r\n,,\r\n"
            << none << none << "The file is empty.";
        QTest::newRow("binary file") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << none
                                     << none << "The file is not a text file.";
        QTest::newRow("no last name column") << QByteArray("Name,Phone\r\nBaker,555\r\n") << none
                                             << none << "The file has no \"Last name\" column.";
    }
    void readAwkwardFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, families);
        QFETCH(QStringList, refused);
        QFETCH(QString, fileError);
        const guestcsv::Import import = guestcsv::ReadGuests(bytes);
        QCOMPARE(import.fileError, fileError);
        QCOMPARE(Describe(import), families);
        QCOMPARE(Refused(import), refused);
    }

    // Export, then import into an empty data set: the same families,
    // members, marks and texts, in the same order.
    void exportThenImportGivesBackTheSame() {
        {
            GuestStore store;
            QVERIFY(store.OpenGuestTables());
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
            QVERIFY(AddFamily(store, {"Cole", "", "", 0, "", "", "Towels", {}}) > 0);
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
            QVERIFY(SetKey(seats.record(), {baker, 2}));
            QCOMPARE(engine::PutShort(seats.record(), seat::TableID, 4), engine::Ok);
            QCOMPARE(engine::InsertRecord(seats.record()), engine::Ok);
        }
        const QStringList before = StoredFamilies();
        QCOMPARE(before.size(), 3);

        bool ok = false;
        const QByteArray bytes = guestcsv::ExportGuests(ok);
        QVERIFY(ok);
        QVERIFY(bytes.startsWith(kBom));
        const QString text = QString::fromUtf8(bytes.mid(3));
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.first(), guestcsv::Headers().join(QLatin1Char(',')));
        QVERIFY(!text.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
        // Phone numbers and postal codes are written as quoted text.
        QVERIFY(text.contains(QStringLiteral("\"Boston, MA 02134\",\"\",\"\",\"(555) 010-0199\"")));
        QVERIFY(text.contains(QString::fromUtf8("Ben,No,No,4,")));
        QVERIFY(text.contains(QString::fromUtf8("Cy,Yes,Yes,,")));
        QCOMPARE(guestcsv::ReadGuests(bytes).families.size(), 3);
        // Header, one row per member, one for the family without members.
        QCOMPARE(csv::ParseRows(text).size(), 1 + 3 + 1 + 1);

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
        std::int16_t existing = 0;
        {
            GuestStore store;
            QVERIFY(store.OpenGuestTables());
            existing = AddFamily(store, {"Existing", "", "", 0, "", "", "", {"Eve"}});
            QVERIFY(existing > 0);
        }
        const QStringList before = StoredFamilies();
        QString csvText = QStringLiteral("Family,Last name,Member\r\n");
        for (int f = 1; f <= 4; ++f) {
            csvText += QStringLiteral("%1,Family%1,A\r\n%1,Family%1,B\r\n").arg(f);
        }
        const guestcsv::Import import = guestcsv::ReadGuests(csvText.toUtf8());
        QCOMPARE(import.families.size(), 4);
        QCOMPARE(import.memberCount(), 8); // 12 inserts: 4 families, 8 members

        BoxLog boxes;
        engine::InjectFault(operation.toLatin1().constData(), nth, engine::DiskFull);
        QVERIFY(!guestcsv::AddFamilies(import.families));
        QVERIFY(!boxes.boxes.isEmpty());
        QCOMPARE(boxes.boxes.first().caption, QStringLiteral("Paradox Error"));
        engine::ClearFaults();
        EngineErrorFlag = false;

        QCOMPARE(StoredFamilies(), before);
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
        old.write("an older file, longer than the new one will be ................................."
                  "..............................................................................");
        old.close();
        // The older file was readable by everyone; the guest list is not.
        QVERIFY(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                   QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QList<GuestFileDialog> asked;
        SetGuestFileChooserForTests([&](GuestFileDialog kind) {
            asked << kind;
            return path;
        });
        BoxLog boxes;
        ExportGuestsCommand(nullptr);
        QCOMPARE(asked, QList<GuestFileDialog>{GuestFileDialog::Save});
        QVERIFY(boxes.boxes.isEmpty());
        bool ok = false;
        const QByteArray expected = guestcsv::ExportGuests(ok);
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), expected);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Guests.csv")});
        const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner |
                                                   QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                                   QFileDevice::WriteUser;
        QCOMPARE(QFile::permissions(path), ownerOnly);
        // A new file, whatever the file-creation mask.
        const mode_t mask = ::umask(0);
        const QString fresh = out.filePath(QStringLiteral("New.csv"));
        SetGuestFileChooserForTests([&](GuestFileDialog) { return fresh; });
        ExportGuestsCommand(nullptr);
        ::umask(mask);
        QCOMPARE(QFile::permissions(fresh), ownerOnly);
        QVERIFY(QFile::remove(fresh));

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
        SetGuestFileChooserForTests(
            [&](GuestFileDialog kind) { return kind == GuestFileDialog::Open ? path : QString(); });
        QString summary;
        QStringList families;
        QStringList refused;
        ModalDriver driver([&](TemplateDialog& dialog) {
            summary = dialog.controlText(101);
            families = ListLines(dialog, 102);
            refused = ListLines(dialog, 104);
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
        QCOMPARE(refused, QStringList{"Line 4: the last name is missing"});
        QVERIFY(boxes.boxes.isEmpty());
        const QStringList stored = StoredFamilies();
        if (ok) {
            QCOMPARE(stored.size(), 2);
            QVERIFY(stored.at(0).startsWith(QStringLiteral("Baker|")));
            QVERIFY(stored.at(0).endsWith(QStringLiteral("|Ana/0/0|Cy/1/0")));
        } else {
            QVERIFY(stored.isEmpty());
        }
    }

    void importCommandRefusesUnreadableFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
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
        ImportGuestsCommand(nullptr);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().text, text);
        QCOMPARE(boxes.boxes.first().caption, QStringLiteral("Import guests"));
        QVERIFY(StoredFamilies().isEmpty());
    }
};

QTEST_MAIN(TestGuestCsv)
#include "tst_guestcsv.moc"
