// Place cards on the recording device (positions, rotations, fonts, four to
// a page, placeholders, missing tables), once into a PDF file, and the print
// command from the graphic dialog to the printer.
#include "cards/PlaceCardGraphicDialog.h"
#include "cards/PlaceCards.h"

#include "device/PainterDevice.h"
#include "device/RecordingDevice.h"
#include "print/PdfText.h"
#include "print/PrintDialogs.h"
#include "print/PrintSettings.h"
#include "print/ReportFont.h"
#include "store/Engine.h"
#include "store/Errors.h"
#include "store/TestHooks.h"
#include "support/DataDir.h"
#include "toolkit/MessageBox.h"
#include "store/ProgramDir.h"
#include "toolkit/SharedControls.h"

#include "CardsFixture.h"

#include <QComboBox>
#include <QFile>
#include <QStandardPaths>
#include <QtTest>
#include <memory>

using namespace cardsdata;

namespace {

// 8 by 10 inches at 300 dots per inch: cards 1200 wide and 1500 high.
RecordingSetup Setup(int dpi = 300) {
    RecordingSetup setup;
    setup.dpiX = setup.dpiY = dpi;
    setup.printableWidth = 8 * dpi;
    setup.printableHeight = 10 * dpi;
    return setup;
}

// Every TextOut as "page:x,y:escapement:height:text".
QStringList Texts(const DeviceRecording& recording) {
    QStringList texts;
    for (const DeviceCall& call : recording.CallsOf(DeviceCall::TextOut)) {
        texts << QStringLiteral("%1:%2,%3:%4:%5:%6")
                     .arg(call.page)
                     .arg(call.point.x())
                     .arg(call.point.y())
                     .arg(call.font ? call.font->escapement : -1)
                     .arg(call.font ? call.font->height : -1)
                     .arg(call.text);
    }
    return texts;
}

// Each table of the job can be deleted, so none was left open.
void VerifyAllClosed() {
    for (const schema::Table* table : {&seat::Schema, &guest::Schema, &names::Schema}) {
        bool exists = false;
        engine::TableExists(table->name(), exists);
        if (exists) {
            QCOMPARE(engine::DeleteTable(table->name()), engine::Ok);
        }
    }
}

} // namespace

class TestPlaceCards : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cardPositionsAndRotations_data();
    void cardPositionsAndRotations();
    void fifthCardOpensPageTwo();
    void pictureCentredOnItsAnchor();
    void placeholders();
    void missingTables_data();
    void missingTables();
    void tableWithoutSeats_data();
    void tableWithoutSeats();
    void unreadablePicture_data();
    void unreadablePicture();
    void spoolerRefusal();
    void intoPdf();
    void command_data();
    void command();

  private:
    QString WriteBmp(const QString& name, const QByteArray& bytes);
    std::unique_ptr<DataDir> m_dir;
    FontDescription m_font;
};

void TestPlaceCards::initTestCase() {
    InstallDialogTestMode();
}

void TestPlaceCards::init() {
    MessageBox::reset();
    MissedDialogs().clear();
    m_dir = std::make_unique<DataDir>();
    QVERIFY(m_dir->ok());
    m_font = StartingReportFont();
}

void TestPlaceCards::cleanup() {
    m_dir.reset();
    ResetTestHooks();
    QVERIFY2(MissedDialogs().isEmpty(), qPrintable(MissedDialogs().join(", ")));
    QVERIFY2(MessageBox::problems().isEmpty(), qPrintable(MessageBox::problems().join('\n')));
}

QString TestPlaceCards::WriteBmp(const QString& name, const QByteArray& bytes) {
    QFile file(m_dir->file(name));
    if (!file.open(QIODevice::WriteOnly)) {
        return QString();
    }
    file.write(bytes);
    return file.fileName();
}

void TestPlaceCards::cardPositionsAndRotations_data() {
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QStringList>("texts");
    // 300 dpi, 2400 x 3000: the name one third of an inch high (100), the
    // table text a sixth (50); the recording's fonts are 2/5 as wide as high,
    // so "Ann Baker" runs 360 along and "Table 12" 160.
    QTest::newRow("300 dpi")
        << 300 << QStringList{"1:350,820:2700:100:Ann Baker",   "1:875,830:900:50:Table 12",
                              "1:1550,820:2700:100:Bob Baker",  "1:2075,830:900:50:Table 12",
                              "1:350,2320:2700:100:Cyd Baker",  "1:875,2330:900:50:Table 12",
                              "1:1550,2320:2700:100:Dee Baker", "1:2075,2330:900:50:Table 12"};
    QTest::newRow("600 dpi")
        << 600 << QStringList{"1:700,1640:2700:200:Ann Baker",  "1:1750,1660:900:100:Table 12",
                              "1:3100,1640:2700:200:Bob Baker", "1:4150,1660:900:100:Table 12",
                              "1:700,4640:2700:200:Cyd Baker",  "1:1750,4660:900:100:Table 12",
                              "1:3100,4640:2700:200:Dee Baker", "1:4150,4660:900:100:Table 12"};
}

void TestPlaceCards::cardPositionsAndRotations() {
    QFETCH(int, dpi);
    QFETCH(QStringList, texts);
    QVERIFY(AddFamily(1, "Baker", {"Ann", "Bob", "Cyd", "Dee"}));
    for (int m = 1; m <= 4; ++m) {
        QVERIFY(Seat(1, m, 12));
    }
    QVERIFY(Seat(1, 1, 3)); // another table's seat
    RecordingDevice device(Setup(dpi));
    const std::optional<FontDescription> before = device.SelectedFont();
    PrintPlaceCards(device, m_font, QString(), 12);
    QCOMPARE(Texts(device.recording()), texts);
    // Both fonts are the report font with their own size and turn.
    for (const DeviceCall& call : device.recording().CallsOf(DeviceCall::TextOut)) {
        QVERIFY(call.font);
        QCOMPARE(call.font->faceName, m_font.faceName);
        QCOMPARE(call.font->weight, m_font.weight);
        QCOMPARE(call.font->width, 0);
        QCOMPARE(call.align, unsigned(PrintDevice::AlignLeft | PrintDevice::AlignTop));
    }
    // Two fonts made and given back on each card.
    QCOMPARE(device.recording().Count(DeviceCall::SelectFont), 4 * 4);
    QCOMPARE(device.SelectedFont(), before);
    QCOMPARE(device.recording().Texts(DeviceCall::StartDoc), QStringList{"Place Cards"});
    QCOMPARE(device.recording().Count(DeviceCall::StartPage), 1);
    QCOMPARE(device.recording().Count(DeviceCall::EndPage), 1);
    QCOMPARE(device.recording().Count(DeviceCall::EndDoc), 1);
    QCOMPARE(device.recording().Count(DeviceCall::Bitmap), 0);
    QVERIFY(Boxes().isEmpty());
    VerifyAllClosed();
}

void TestPlaceCards::fifthCardOpensPageTwo() {
    QVERIFY(AddFamily(1, "Baker", {"Ann", "Bob", "Cyd"}));
    QVERIFY(AddFamily(2, "Cole", {"Eve", "Fay", "Gus"}));
    for (const auto& [family, member] : {std::pair{2, 3}, {1, 1}, {2, 1}, {1, 3}, {1, 2}, {2, 2}}) {
        QVERIFY(Seat(family, member, 5));
    }
    RecordingDevice device(Setup());
    PrintPlaceCards(device, m_font, QString(), 5);
    QStringList names;
    for (const DeviceCall& call : device.recording().CallsOf(DeviceCall::TextOut)) {
        if (call.font->escapement == EscapementDown) {
            names << QStringLiteral("%1:%2,%3:%4")
                         .arg(call.page)
                         .arg(call.point.x())
                         .arg(call.point.y())
                         .arg(call.text);
        }
    }
    // Seat key order; the second page starts again at the first place.
    QCOMPARE(names,
             (QStringList{"1:350,820:Ann Baker", "1:1550,820:Bob Baker", "1:350,2320:Cyd Baker",
                          "1:1550,2340:Eve Cole", "2:350,840:Fay Cole", "2:1550,840:Gus Cole"}));
    QStringList pages;
    for (const DeviceCall& call : device.recording().calls) {
        if (call.kind == DeviceCall::StartPage || call.kind == DeviceCall::EndPage) {
            pages << DeviceCall::KindName(call.kind);
        }
    }
    QCOMPARE(pages, (QStringList{"StartPage", "EndPage", "StartPage", "EndPage"}));
    for (const DeviceCall& call : device.recording().calls) {
        if (call.kind == DeviceCall::TextOut) {
            QVERIFY(call.inPage);
        }
    }
}

void TestPlaceCards::pictureCentredOnItsAnchor() {
    QVERIFY(AddFamily(1, "Baker", {"Ann", "Bob", "Cyd", "Dee"}));
    for (int m = 1; m <= 4; ++m) {
        QVERIFY(Seat(1, m, 1));
    }
    const QString path = WriteBmp("Bells.BMP", MakeBmp(100, 100, 1));
    RecordingSetup setup = Setup();
    setup.printableWidth = 800;
    setup.printableHeight = 960;
    RecordingDevice device(setup);
    PrintPlaceCards(device, m_font, path, 1);
    QStringList pictures;
    for (const DeviceCall& call : device.recording().CallsOf(DeviceCall::Bitmap)) {
        pictures << QStringLiteral("%1,%2-%3,%4")
                        .arg(call.rect.left)
                        .arg(call.rect.top)
                        .arg(call.rect.right - 1)
                        .arg(call.rect.bottom - 1);
        QCOMPARE(call.size, QSize(100, 100));
    }
    // Card 0 covers x 50 to 149 and y 30 to 129.
    QCOMPARE(pictures,
             (QStringList{"50,30-149,129", "450,30-549,129", "50,510-149,609", "450,510-549,609"}));
    QVERIFY(Boxes().isEmpty());
}

void TestPlaceCards::placeholders() {
    QVERIFY(AddFamily(1, "Baker", {"Ann"}));
    // Family 3 was deleted after its member was seated; the member row stayed.
    QVERIFY(
        Insert(names::Schema, {{names::FamilyID, 3}, {names::MemberID, 1}}, {{names::Name, "Al"}}));
    QVERIFY(Seat(1, 1, 2));
    QVERIFY(Seat(1, 7, 2)); // a member deleted from a family that remains
    QVERIFY(Seat(3, 1, 2));
    RecordingDevice device(Setup());
    PrintPlaceCards(device, m_font, QString(), 2);
    QStringList names;
    for (const DeviceCall& call : device.recording().CallsOf(DeviceCall::TextOut)) {
        if (call.font->escapement == EscapementDown) {
            names << call.text;
        }
    }
    QCOMPARE(names, (QStringList{"Ann Baker", "*** First name not found *** Baker",
                                 "Al *** Last name not found ***"}));
    QVERIFY(Boxes().isEmpty());
    QVERIFY(!EngineErrorFlag);
}

void TestPlaceCards::missingTables_data() {
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QString>("box");
    QTest::newRow("Seating") << "Seating"
                             << "Seating: There is no seating list to print";
    QTest::newRow("Guest") << "Guest"
                           << "Guests: There are no guests to print";
    QTest::newRow("Names") << "Names"
                           << "Guests: There are no guests to print";
}

void TestPlaceCards::missingTables() {
    QFETCH(QString, missing);
    QFETCH(QString, box);
    QVERIFY(AddFamily(1, "Baker", {"Ann"}));
    QVERIFY(Seat(1, 1, 1));
    QCOMPARE(engine::DeleteTable(missing), engine::Ok);
    RecordingDevice device(Setup());
    MessageBox::setNextAnswer(notify::AnswerOk);
    PrintPlaceCards(device, m_font, QString(), 1);
    QCOMPARE(Boxes(), QStringList{box});
    QCOMPARE(MessageBox::shown()[0].icon, notify::Icon::Stop);
    QCOMPARE(device.recording().calls.size(), 0);
    VerifyAllClosed();
}

void TestPlaceCards::tableWithoutSeats_data() {
    QTest::addColumn<int>("table");
    QTest::newRow("table 7") << 7;
    // Beyond the short table numbers of the seat rows: no table at all, not
    // the table it would wrap round to (-31073).
    QTest::newRow("table 99999") << 99999;
}

void TestPlaceCards::tableWithoutSeats() {
    QFETCH(int, table);
    QVERIFY(AddFamily(1, "Baker", {"Ann"}));
    QVERIFY(Seat(1, 1, 1));
    QVERIFY(Seat(1, 1, -31073));
    RecordingDevice device(Setup());
    PrintPlaceCards(device, m_font, QString(), table);
    QStringList calls;
    for (const DeviceCall& call : device.recording().calls) {
        calls << DeviceCall::KindName(call.kind);
    }
    // A job without cards: no page is started, so none is ended.
    QCOMPARE(calls, (QStringList{"StartDoc", "EndDoc"}));
    QVERIFY(Boxes().isEmpty());
    VerifyAllClosed();
}

void TestPlaceCards::unreadablePicture_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");
    QByteArray deep = MakeBmp(10, 10, 8);
    Put16(deep, 28, 24);
    QTest::newRow("missing") << QByteArray() << "The file is missing or cannot be read.";
    QTest::newRow("24 bits") << deep << "Only pictures of 1, 4 or 8 bits per pixel can be printed.";
    QTest::newRow("cut short") << MakeBmp(10, 10, 8).chopped(10)
                               << "The file ends before the picture does.";
}

void TestPlaceCards::unreadablePicture() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    QVERIFY(AddFamily(1, "Baker", {"Ann"}));
    QVERIFY(Seat(1, 1, 1));
    const QString path = bytes.isEmpty() ? m_dir->file("Roses.BMP") : WriteBmp("Roses.BMP", bytes);
    RecordingDevice device(Setup());
    MessageBox::setNextAnswer(notify::AnswerOk);
    PrintPlaceCards(device, m_font, path, 1);
    QCOMPARE(Boxes(), QStringList{"Place Cards: The picture file " + path + " cannot be printed. " +
                                  why + "\nThe place cards are printed without a picture."});
    QCOMPARE(device.recording().Count(DeviceCall::Bitmap), 0);
    QVERIFY(device.recording().Texts().contains("Ann Baker"));
}

void TestPlaceCards::spoolerRefusal() {
    QVERIFY(AddFamily(1, "Baker", {"Ann"}));
    QVERIFY(Seat(1, 1, 1));
    RecordingDevice device(Setup());
    device.recording().FailNth(DeviceCall::StartDoc, 1);
    MessageBox::setNextAnswer(notify::AnswerOk);
    PrintPlaceCards(device, m_font, QString(), 1);
    QCOMPARE(Boxes(), QStringList{"Error...: Spooler error.  Unable to print."});
    QCOMPARE(device.recording().Count(DeviceCall::TextOut), 0);
    VerifyAllClosed();
}

void TestPlaceCards::intoPdf() {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QSKIP("pdftotext is not installed");
    }
    SetProgramDirectoryForTests(ProgramDir());
    QVERIFY(AddFamily(1, "Baker", {"Ann", "Bob", "Cyd"}));
    QVERIFY(AddFamily(2, "Cole", {"Dee", "Eve"}));
    for (const auto& [family, member] : {std::pair{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}}) {
        QVERIFY(Seat(family, member, 4));
    }
    const QString file = m_dir->file("cards.pdf");
    {
        PainterDevice device(PdfSetup(file));
        PrintPlaceCards(device, m_font, ProgramFile("Couple.BMP"), 4);
    }
    QCOMPARE(pdftest::PageCount(file), 2);
    const QString first = pdftest::Text(file, false, 1);
    const QString second = pdftest::Text(file, false, 2);
    for (const char* name : {"Ann Baker", "Bob Baker", "Cyd Baker", "Dee Cole"}) {
        QVERIFY2(first.contains(QLatin1String(name)), qPrintable(first));
    }
    QCOMPARE(first.count(QStringLiteral("Table 4")), 4);
    QVERIFY2(second.contains(QStringLiteral("Eve Cole")), qPrintable(second));
    QCOMPARE(second.count(QStringLiteral("Table 4")), 1);
    // The picture is on the page: the first card's corner holds its colours.
    const QImage page = pdftest::PageImage(file, 1, 75);
    QVERIFY(!page.isNull());
    int dark = 0;
    for (int y = 0; y < page.height() / 6; ++y) {
        for (int x = 0; x < page.width() / 4; ++x) {
            dark += qGray(page.pixel(x, y)) < 160 ? 1 : 0;
        }
    }
    QVERIFY2(dark > 50, qPrintable(QString::number(dark)));
}

void TestPlaceCards::command_data() {
    QTest::addColumn<QString>("graphic");
    QTest::addColumn<bool>("fontChosen");
    QTest::addColumn<bool>("printerChosen");
    QTest::addColumn<QSize>("picture");
    QTest::newRow("Couple") << "Couple" << true << true << QSize(89, 99);
    QTest::newRow("Champgn") << "Champgn" << true << true << QSize(41, 100);
    QTest::newRow("None prints no picture") << "None" << true << true << QSize();
    QTest::newRow("font cancelled") << "Couple" << false << true << QSize();
    QTest::newRow("printer cancelled") << "Couple" << true << false << QSize();
}

void TestPlaceCards::command() {
    QFETCH(QString, graphic);
    QFETCH(bool, fontChosen);
    QFETCH(bool, printerChosen);
    QFETCH(QSize, picture);
    SetProgramDirectoryForTests(ProgramDir());
    SetPlaceCardChoiceForTests(QString(), 0);
    QVERIFY(AddTable(3));
    QVERIFY(AddFamily(1, "Baker", {"Ann"}));
    QVERIFY(Seat(1, 1, 3));
    auto recording = std::make_shared<DeviceRecording>();
    SetPrintDeviceFactoryForTests([recording](const PrinterSetup&) -> std::unique_ptr<PrintDevice> {
        return std::make_unique<RecordingDevice>(recording, Setup());
    });
    const int id = graphic == "Couple" ? 101 : graphic == "Champgn" ? 102 : 106;
    WhenUp("PlaceCardGraphic", [id](TemplateDialog* d) {
        Click(d, id);
        auto* box = d->control<QComboBox>(tmpl::placecard::Table);
        box->setCurrentIndex(box->findText(QStringLiteral("3")));
        Click(d, dlg::IdOk);
    });
    DialogScript dialogs;
    if (fontChosen) {
        dialogs.answerFont(FontDialogAnswer::Choose(QStringLiteral("Liberation Serif")));
    }
    if (printerChosen) {
        dialogs.answerPrint(PrintDialogAnswer::Choose(PdfSetup(m_dir->file("cards.pdf"))));
    }
    PrintPlaceCardsCommand(nullptr);
    QCOMPARE(dialogs.fontRequests().size(), 1);
    QCOMPARE(dialogs.printRequests().size(), fontChosen ? 1 : 0);
    const bool printed = fontChosen && printerChosen;
    QCOMPARE(recording->Texts().contains("Ann Baker"), printed);
    const QVector<DeviceCall> bitmaps = recording->CallsOf(DeviceCall::Bitmap);
    QCOMPARE(bitmaps.size(), picture.isValid() ? 1 : 0);
    if (picture.isValid()) {
        QCOMPARE(bitmaps[0].size, picture);
    }
    if (printed) {
        QCOMPARE(recording->FindText("Ann Baker")->font->faceName,
                 QStringLiteral("Liberation Serif"));
    }
    QVERIFY(Boxes().isEmpty());
}

QTEST_MAIN(TestPlaceCards)
#include "tst_placecards.moc"
