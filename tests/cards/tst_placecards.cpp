// SPDX-License-Identifier: GPL-3.0-or-later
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
#include "store/ProgramDir.h"
#include "store/Replies.h"
#include "store/TestHooks.h"
#include "support/DataDir.h"
#include "toolkit/MessageBox.h"
#include "toolkit/SharedControls.h"

#include "CardsFixture.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSet>
#include <QStandardPaths>
#include <QtTest>
#include <memory>

using namespace cardsdata;

namespace {

// 8 by 10 inches at 300 dots per inch: cards 1200 wide and 1500 high.
RecordingSetup Setup(int dpi = 300) {
    // The width and height are given in dots, so the same call describes the same paper at another
    // resolution: 600 gives 4800 by 6000 and cards of 2400 by 3000.
    RecordingSetup setup;
    setup.dpiX = setup.dpiY = dpi;
    setup.printableWidth = 8 * dpi;
    setup.printableHeight = 10 * dpi;
    return setup;
}

// Every TextOut as "page:x,y:escapement:height:text".
QStringList Texts(const DeviceRecording& recording) {
    QStringList texts;
    for (const DeviceCall& call : recording.callsOf(DeviceCall::TextOut)) {
        // A call recorded without a font shows as -1 for escapement and height, so a missing font
        // fails a comparison as readable text instead of dereferencing an empty value.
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

// A menu of nine meals, the ninth one past the drawn marks; Ann and Eve
// have the beef, Bob the salmon, Dee the ninth meal and Cyd none, all at
// table 7.
void SeatFamilyWithMeals() {
    // The members are numbered from 1 in the order given here, and the seats and the details below
    // refer to them by that number.
    QVERIFY(AddFamily(1, "Baker", {"Ann", "Bob", "Cyd", "Dee", "Eve"}));
    QVERIFY(AddTable(7));
    for (int m = 1; m <= 5; ++m) {
        QVERIFY(Seat(1, m, 7));
    }
    Menu menu;
    for (const char* name : {"Beef", "salmon", "Pasta", "Soup", "Duck", "Lamb", "Tofu", "Quail",
                             "  (vegetarian) risotto"}) {
        // The meals go in with id 0. Their ids are read from the menu further down, after
        // SaveMenu, so the saving has to stay ahead of the SaveMemberDetails calls.
        menu.push_back({0, QString::fromUtf8(name)});
    }
    QVERIFY(SaveMenu(menu, {}));
    // The menu alone is not enough: the details table has to exist before a member's meal can be
    // saved in it.
    QVERIFY(CreateDetailsTable());
    QVERIFY(SaveMemberDetails(1, 1, {reply::Attending, menu[0].id, {}}));
    QVERIFY(SaveMemberDetails(1, 2, {reply::Attending, menu[1].id, "nut allergy"}));
    // Meal 0 stands for no meal chosen. Cyd still gets a card, but its corner stays empty.
    QVERIFY(SaveMemberDetails(1, 3, {reply::Attending, 0, {}}));
    // Dee has not replied and yet has a meal on record. The tests expect her meal on the card, so
    // the corner follows the meal and not the reply.
    QVERIFY(SaveMemberDetails(1, 4, {reply::NoReply, menu[8].id, {}}));
    QVERIFY(SaveMemberDetails(1, 5, {reply::Attending, menu[0].id, {}}));
}

// Where a call's text or picture lands on the page: a TextOut from its
// top-left reference point along its escapement (the recording's fonts are
// monospaced), a bitmap at its size.
QRect Extent(const DeviceCall& call, const TextMetrics& defaults) {
    // This branch has to come first, because the code below dereferences the call's font, which
    // belongs to text.
    if (call.kind == DeviceCall::Bitmap) {
        return QRect(call.point, call.size);
    }
    const TextMetrics metrics = RecordingDevice::modelMetrics(*call.font, defaults);
    // With one width for each character the length is a plain product: "Ann Baker" at height 100
    // is 9 characters of 40 dots, 360 in all.
    const int along = int(call.text.size()) * metrics.aveCharWidth;
    // Turned text grows away from its reference point in different directions. Running down, it
    // takes its height to the left: "Ann Baker" at 350,820 covers x from 250 and y from 820 to
    // 1180. Running up, it takes its height to the right and its length upwards: "Table 12" at
    // 875,830 covers y from 670 to 830.
    switch (call.font->escapement) {
    case EscapementDown:
        return QRect(call.point.x() - metrics.height, call.point.y(), metrics.height, along);
    case EscapementUp:
        return QRect(call.point.x(), call.point.y() - along, metrics.height, along);
    default:
        return QRect(call.point, QSize(along, metrics.height));
    }
}

// Each table of the job can be deleted, so none was left open.
void VerifyAllClosed() {
    // The check removes the tables it looks at, so it belongs at the end of a test, after the last
    // use of the data. A table that does not exist is passed over, which lets the tests that
    // delete one themselves call this too.
    for (const schema::Table* table : {&seat::Schema, &guest::Schema, &names::Schema}) {
        bool exists = false;
        engine::TableExists(table->name(), exists);
        if (exists) {
            QCOMPARE(engine::DeleteTable(table->name()), engine::Ok);
        }
    }
}

} // namespace

// Each test fills a new data directory with families, seats and sometimes meals, prints through
// PrintPlaceCards or PrintPlaceCardsCommand, and then compares the recorded device calls and the
// message boxes with what it expects. The results are compared as exact dots, so a change of the
// card layout shows up here as changed numbers.
class TestPlaceCards : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls initTestCase once before the first test, and init and cleanup around each test
    // and each data row, so rows of one test do not see each other's tables.
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test finds a test's rows by name: the slot ending in _data fills the table, and the slot
    // without the ending runs once for each row. Renaming one of a pair means renaming the other.
    void cardPositionsAndRotations_data();
    void cardPositionsAndRotations();
    void fifthCardOpensPageTwo();
    void pictureAnInchHigh_data();
    void pictureAnInchHigh();
    void longNamesStayOnTheirCard_data();
    void longNamesStayOnTheirCard();
    void placeholders();
    void missingTables_data();
    void missingTables();
    void tableWithoutSeats();
    void noSuchTable_data();
    void noSuchTable();
    void unreadablePicture_data();
    void unreadablePicture();
    void spoolerRefusal();
    void intoPdf();
    void command_data();
    void command();
    void commandNamesTheNamesThatDidNotFit();
    void commandTellsOfNoSuchTableFirst();
    void mealLetters_data();
    void mealLetters();
    void mealMarks();
    void mealInTheCorner_data();
    void mealInTheCorner();
    void nothingInTheCornerLeavesTheCards();
    void unreadableRepliesPrintNothing();
    void commandPrintsTheChosenMeal();

  private:
    // Writes the bytes under the given name in the test's data directory and returns the full
    // path, or an empty string if the file cannot be opened.
    QString WriteBmp(const QString& name, const QByteArray& bytes);
    // Held by pointer so that init can replace the directory for each test and cleanup can drop it
    // at a fixed moment, before the hooks are reset.
    std::unique_ptr<DataDir> m_dir;
    // The report font the cards start from. The tests compare the face and weight of the recorded
    // fonts with it, while size and turn come from the card layout.
    FontDescription m_font;
};

// Set up once for the whole run, before any test can bring up a dialog.
void TestPlaceCards::initTestCase() {
    InstallDialogTestMode();
}

// Boxes and missed dialogs noted by the previous test are forgotten first, so that the checks in
// cleanup speak of the current test alone.
void TestPlaceCards::init() {
    MessageBox::reset();
    MissedDialogs().clear();
    m_dir = std::make_unique<DataDir>();
    QVERIFY(m_dir->ok());
    m_font = StartingReportFont();
}

// The directory and the hooks are given back before the checks, because a failing QVERIFY2 returns
// at once and would leave them in place for the next test. The checks make a test fail for a
// dialog or box it did not prepare for, even if its own comparisons passed.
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
    // The file object closes when the function returns, which writes out its buffer, so the caller
    // can hand the path to the printing code straight away.
    file.write(bytes);
    return file.fileName();
}

// The texts are listed in drawing order: for each card the name and then the table text, with the
// cards going across before going down. Each name is centred on a point a quarter of the way
// across its card and two thirds down: 820 plus half of 360 is 1000 of 1500.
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
    // Twice the resolution doubles each position and height, 350,820 becoming 700,1640, so the
    // cards keep their size on paper.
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
    // Ann now has seats at two tables. Printing table 12 must pick its own four seats and add no
    // fifth card for this one.
    QVERIFY(Seat(1, 1, 3)); // another table's seat
    RecordingDevice device(Setup(dpi));
    // Taken before printing, to be compared with the font selected afterwards: the job has to
    // leave the device's font as it found it.
    const std::optional<FontDescription> before = device.selectedFont();
    PrintPlaceCards(device, m_font, QString(), 12);
    QCOMPARE(Texts(device.recording()), texts);
    // Both fonts are the report font with their own size and turn.
    for (const DeviceCall& call : device.recording().callsOf(DeviceCall::TextOut)) {
        QVERIFY(call.font);
        QCOMPARE(call.font->faceName, m_font.faceName);
        QCOMPARE(call.font->weight, m_font.weight);
        QCOMPARE(call.font->width, 0);
        // With another alignment the recorded points would no longer be the top-left corner of the
        // text, and the expected positions would mean something else.
        QCOMPARE(call.align, unsigned(PrintDevice::AlignLeft | PrintDevice::AlignTop));
    }
    // Two fonts made and given back on each card.
    QCOMPARE(device.recording().count(DeviceCall::SelectFont), 4 * 4);
    // Equal to the font from before the job, so the last card's fonts were deselected as well.
    QCOMPARE(device.selectedFont(), before);
    QCOMPARE(device.recording().texts(DeviceCall::StartDoc), QStringList{"Place Cards"});
    QCOMPARE(device.recording().count(DeviceCall::StartPage), 1);
    QCOMPARE(device.recording().count(DeviceCall::EndPage), 1);
    QCOMPARE(device.recording().count(DeviceCall::EndDoc), 1);
    QCOMPARE(device.recording().count(DeviceCall::Bitmap), 0);
    QVERIFY(Boxes().isEmpty());
    // Last, since it deletes the tables the job has read.
    VerifyAllClosed();
}

void TestPlaceCards::fifthCardOpensPageTwo() {
    QVERIFY(AddFamily(1, "Baker", {"Ann", "Bob", "Cyd"}));
    QVERIFY(AddFamily(2, "Cole", {"Eve", "Fay", "Gus"}));
    // The seats are added out of order on purpose. The expected cards run by family and then by
    // member, so the order must come from the key and not from the order of adding.
    for (const auto& [family, member] : {std::pair{2, 3}, {1, 1}, {2, 1}, {1, 3}, {1, 2}, {2, 2}}) {
        QVERIFY(Seat(family, member, 5));
    }
    RecordingDevice device(Setup());
    PrintPlaceCards(device, m_font, QString(), 5);
    QStringList names;
    for (const DeviceCall& call : device.recording().callsOf(DeviceCall::TextOut)) {
        // The table text runs the other way, so the direction is enough to pick out the names.
        if (call.font->escapement == EscapementDown) {
            // The y value depends on the length of the name, since it is centred: "Eve Cole" has 8
            // characters, 320 dots, and starts at 840 on its card, where the 9 characters of "Ann
            // Baker" start at 820. In the lower row 1500 is added, which gives 2340.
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
    // The order matters as much as the number: the first page must be ended before the second one
    // starts, and the last one must be ended too.
    QStringList pages;
    for (const DeviceCall& call : device.recording().calls) {
        if (call.kind == DeviceCall::StartPage || call.kind == DeviceCall::EndPage) {
            pages << DeviceCall::kindName(call.kind);
        }
    }
    QCOMPARE(pages, (QStringList{"StartPage", "EndPage", "StartPage", "EndPage"}));
    // Counting pages would not notice text drawn between an EndPage and the next StartPage, so
    // each text is asked whether a page was open.
    for (const DeviceCall& call : device.recording().calls) {
        if (call.kind == DeviceCall::TextOut) {
            QVERIFY(call.inPage);
        }
    }
}

void TestPlaceCards::pictureAnInchHigh_data() {
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QSize>("bitmap");
    QTest::addColumn<QSize>("printed");
    // An inch high on every printer, the picture's proportions kept.
    QTest::newRow("Couple at 300 dpi") << 300 << QSize(89, 99) << QSize(270, 300);
    // The width follows from the height and is rounded: 89 * 600 / 99 is 539.4, so 539, while at
    // 300 dots per inch 269.7 becomes 270.
    QTest::newRow("Couple at 600 dpi") << 600 << QSize(89, 99) << QSize(539, 600);
    // A narrow picture is limited by its height: 41 * 300 / 100 is 123 wide. The wide one in the
    // last row would be 900 wide at that height. It is held to 600, and its height drops to 200 to
    // keep the proportions.
    QTest::newRow("narrow at 300 dpi") << 300 << QSize(41, 100) << QSize(123, 300);
    QTest::newRow("square at 600 dpi") << 600 << QSize(100, 100) << QSize(600, 600);
    // Wider than the card's left half (2 in): as wide as that, shorter.
    QTest::newRow("very wide at 300 dpi") << 300 << QSize(300, 100) << QSize(600, 200);
}

void TestPlaceCards::pictureAnInchHigh() {
    QFETCH(int, dpi);
    QFETCH(QSize, bitmap);
    QFETCH(QSize, printed);
    QVERIFY(AddFamily(1, "Baker", {"Ann", "Bob", "Cyd", "Dee"}));
    for (int m = 1; m <= 4; ++m) {
        QVERIFY(Seat(1, m, 1));
    }
    // A bitmap of one bit per pixel has two colours at most, which the check for blended greys
    // further down relies on.
    const QString path = WriteBmp("Bells.BMP", MakeBmp(bitmap.width(), bitmap.height(), 1));
    RecordingDevice device(Setup(dpi));
    PrintPlaceCards(device, m_font, path, 1);
    const QVector<DeviceCall> pictures = device.recording().callsOf(DeviceCall::Bitmap);
    QCOMPARE(pictures.size(), 4);
    // The pictures are recorded in card order, so the index of a call is also the place on the
    // page that PlaceCardAnchors is asked about.
    for (int k = 0; k < 4; ++k) {
        const DeviceCall& call = pictures[k];
        QCOMPARE(call.size, printed);
        // Centred on the card's picture anchor.
        const QPoint anchor = PlaceCardAnchors(8 * dpi, 10 * dpi, k).picture;
        // The halves are whole numbers: a picture 539 wide starts 269 dots left of the anchor, not
        // 270. The printing code must round the same way for the points to match.
        QCOMPARE(call.point, anchor - QPoint(printed.width() / 2, printed.height() / 2));
    }
    // Scaled smoothly: the black and white stripes of the bitmap blend into
    // greys.
    QSet<QRgb> colours;
    const QImage& image = pictures.first().image;
    // A sample of the pixels is enough, every seventh row and third column.
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 3) {
            colours.insert(image.pixel(x, y));
        }
    }
    // Repeating or dropping pixels would leave just the two colours of the bitmap, so a third one
    // shows that neighbours were mixed.
    QVERIFY2(colours.size() > 2, qPrintable(QString::number(colours.size())));
    QVERIFY(Boxes().isEmpty());
}

void TestPlaceCards::longNamesStayOnTheirCard_data() {
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QSize>("pageInches");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("outcome");
    // With the space between them the two parts make 61 characters. At the full name height of 100
    // dots that is 2440 dots, far more than a card of 1500, and a break at the space leaves lines
    // of 40 and 20 characters.
    const QString name40 = QString(40, 'N');
    const QString family20 = QString(20, 'F');
    // Run at two resolutions because the size limits are set in inches: the outcome for a name
    // must not depend on the printer.
    for (int dpi : {300, 600}) {
        const QByteArray at = " at " + QByteArray::number(dpi) + " dpi";
        QTest::newRow("short name" + at) << dpi << QSize(8, 10) << true << "Ann"
                                         << "Baker" << 1 << "fits";
        // The name is 41 characters, 1640 dots at full size on a card 1500 high. At a smaller size
        // it still fits on one line, so it counts as smaller but is not broken.
        QTest::newRow("41 characters" + at) << dpi << QSize(8, 10) << true << "Bartholomew-Augustin"
                                            << "Montgomery-Featherst" << 1 << "smaller";
        QTest::newRow("61 characters" + at)
            << dpi << QSize(8, 10) << true << name40 << family20 << 2 << "smaller";
        // A card too small for the name even on two lines at the floor.
        QTest::newRow("61 characters on a small page" + at)
            << dpi << QSize(4, 5) << true << name40 << family20 << 2 << "cut";
    }
}

void TestPlaceCards::longNamesStayOnTheirCard() {
    QFETCH(int, dpi);
    QFETCH(QSize, pageInches);
    QFETCH(bool, picture);
    QFETCH(QString, first);
    QFETCH(QString, family);
    QFETCH(int, lines);
    QFETCH(QString, outcome);
    // The second guest has a short first name and takes the card to the right. Its text shows
    // whether a long neighbour spills over or changes the size of the cards after it.
    QVERIFY(AddFamily(1, family, {first, "Bo"}));
    QVERIFY(AddTable(1));
    QVERIFY(Seat(1, 1, 1));
    QVERIFY(Seat(1, 2, 1));
    RecordingSetup setup = Setup(dpi);
    setup.printableWidth = pageInches.width() * dpi;
    setup.printableHeight = pageInches.height() * dpi;
    RecordingDevice device(setup);
    const std::optional<FontDescription> before = device.selectedFont();
    const QString path = picture ? WriteBmp("Couple.BMP", MakeBmp(89, 99, 4)) : QString();
    const PlaceCardsResult result = PrintPlaceCards(device, m_font, path, 1);
    QVERIFY(result.printed);
    QCOMPARE(device.selectedFont(), before);
    const QString name = first + ' ' + family;
    const int cardWidth = setup.printableWidth / 2;
    const int cardHeight = setup.printableHeight / 2;
    // The names drawn on the left and the right card, one entry for each line.
    QStringList cards[2];
    for (const DeviceCall& call : device.recording().callsOf(DeviceCall::TextOut)) {
        QVERIFY(call.font);
        if (call.font->escapement != EscapementDown) {
            continue;
        }
        // Running down the page from its top-left reference point, the text
        // takes its height to the left and its length downwards.
        const TextMetrics metrics = RecordingDevice::modelMetrics(*call.font, setup.defaultMetrics);
        const QRect box(call.point.x() - metrics.height, call.point.y(), metrics.height,
                        int(call.text.size()) * metrics.aveCharWidth);
        // The card is chosen by the middle of the text, so text that sticks out a little is still
        // measured against its own card and fails there.
        const int k = box.center().x() / cardWidth;
        QVERIFY2(k == 0 || k == 1, qPrintable(call.describe()));
        // Two guests fill just the upper row, so the top of the card is at 0 for both.
        const QRect card(k * cardWidth, 0, cardWidth, cardHeight);
        QVERIFY2(card.contains(box), qPrintable(call.describe()));
        // Shrunk no smaller than 12 points.
        QVERIFY2(call.font->height >= dpi / 6, qPrintable(call.describe()));
        cards[k] << call.text;
    }
    const QStringList& drawn = cards[0];
    QCOMPARE(drawn.size(), lines);
    // A name broken at its space comes back whole when the lines are joined with one, so the
    // comparison below also finds lost or doubled characters.
    const QString joined = drawn.join(' ');
    // On the small page a card is 750 dots high at 300 dots per inch. The first name alone is 40
    // characters of 20 dots at the smallest size, 800 in all, so even two lines cannot hold it and
    // the text ends in an ellipsis.
    if (outcome == "cut") {
        QVERIFY2(joined.contains(QChar(0x2026)), qPrintable(joined));
        QCOMPARE(result.cut, QStringList{name});
        // A name is reported in one list or the other, not in both. The list is not required to be
        // empty, because the second guest's 23 characters take 920 dots at full size and do not
        // fit on the small card either.
        QVERIFY(!result.smaller.contains(name));
    } else {
        QCOMPARE(joined, name);
        QCOMPARE(result.smaller.contains(name), outcome == "smaller");
        QVERIFY(result.cut.isEmpty());
    }
    // A name that fits keeps the card's own size.
    if (family == "Baker") {
        // Limited to this family because the other rows give the second guest a long family name
        // too.
        QCOMPARE(cards[1], QStringList{"Bo Baker"});
        QCOMPARE(device.recording().findText("Bo Baker")->font->height, dpi / 3);
    }
    QVERIFY(Boxes().isEmpty());
}

void TestPlaceCards::placeholders() {
    QVERIFY(AddFamily(1, "Baker", {"Ann"}));
    // Family 3 was deleted after its member was seated; the member row stayed.
    QVERIFY(
        Insert(names::Schema, {{names::FamilyID, 3}, {names::MemberID, 1}}, {{names::Name, "Al"}}));
    QVERIFY(Seat(1, 1, 2));
    // Member 7 was never added, so the seat finds its family but no first name, and half of the
    // name is replaced.
    QVERIFY(Seat(1, 7, 2)); // a member deleted from a family that remains
    // Here the first name is found and the family is not, so the other half is replaced.
    QVERIFY(Seat(3, 1, 2));
    RecordingDevice device(Setup());
    PrintPlaceCards(device, m_font, QString(), 2);
    QStringList names;
    for (const DeviceCall& call : device.recording().callsOf(DeviceCall::TextOut)) {
        if (call.font->escapement == EscapementDown) {
            names << call.text;
        }
    }
    // A seat with a missing name still gets its card, in its place in the key order, with the half
    // that could be found.
    QCOMPARE(names, (QStringList{"Ann Baker", "*** First name not found *** Baker",
                                 "Al *** Last name not found ***"}));
    QVERIFY(Boxes().isEmpty());
    // A name that is not found is an expected case and must not be left behind as an engine error,
    // which would be blamed on whatever runs next.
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
    // The table goes after the seat has been stored, so the data is complete but for the one table
    // of the row.
    QCOMPARE(engine::DeleteTable(missing), engine::Ok);
    RecordingDevice device(Setup());
    // The answer is set before printing because the box comes up during the call, and cleanup
    // fails the test if a box had a problem.
    MessageBox::setNextAnswer(notify::AnswerOk);
    PrintPlaceCards(device, m_font, QString(), 1);
    QCOMPARE(Boxes(), QStringList{box});
    QCOMPARE(MessageBox::shown()[0].icon, notify::Icon::Stop);
    // Not even a document is started: the tables are looked for before the device is touched.
    QCOMPARE(device.recording().calls.size(), 0);
    // The two tables that are left must have been closed again on the way out of the failed job.
    VerifyAllClosed();
}

void TestPlaceCards::tableWithoutSeats() {
    QVERIFY(AddFamily(1, "Baker", {"Ann"}));
    // Table 7 is on the floor plan but has no seats. That sets it apart from a table that does not
    // exist, which brings up a box instead.
    QVERIFY(AddTable(7));
    QVERIFY(Seat(1, 1, 1));
    RecordingDevice device(Setup());
    const PlaceCardsResult result = PrintPlaceCards(device, m_font, QString(), 7);
    QStringList calls;
    for (const DeviceCall& call : device.recording().calls) {
        calls << DeviceCall::kindName(call.kind);
    }
    // A job without cards: no page is started, so none is ended.
    QCOMPARE(calls, (QStringList{"StartDoc", "EndDoc"}));
    // An empty job counts as printed, so callers cannot take this flag as a sign that any card
    // came out.
    QVERIFY(result.printed);
    QVERIFY(Boxes().isEmpty());
    VerifyAllClosed();
}

void TestPlaceCards::noSuchTable_data() {
    QTest::addColumn<int>("table");
    QTest::addColumn<bool>("floorPlan");
    QTest::newRow("table 8, not on the floor plan") << 8 << true;
    QTest::newRow("table 8, no floor plan at all") << 8 << false;
    // Beyond the short table numbers: no table at all, not the table it
    // would wrap round to (-31073).
    QTest::newRow("table 99999") << 99999 << true;
}

void TestPlaceCards::noSuchTable() {
    QFETCH(int, table);
    QFETCH(bool, floorPlan);
    QVERIFY(AddFamily(1, "Baker", {"Ann"}));
    QVERIFY(Seat(1, 1, 1));
    // 99999 less twice 65536 is -31073, the value a 16-bit number would hold. The seat there makes
    // a wrapped table number visible, because a card would be printed for it.
    QVERIFY(Seat(1, 1, -31073));
    if (floorPlan) {
        QVERIFY(AddTable(1));
        QVERIFY(AddTable(-31073));
    }
    RecordingDevice device(Setup());
    MessageBox::setNextAnswer(notify::AnswerOk);
    const PlaceCardsResult result = PrintPlaceCards(device, m_font, QString(), table);
    // The number in the text is the one asked for, so it must be kept in full until the message is
    // made.
    QCOMPARE(Boxes(), QStringList{QStringLiteral("Tables: There is no table %1.").arg(table)});
    // No document is started.
    QCOMPARE(device.recording().calls.size(), 0);
    QVERIFY(!result.printed);
    VerifyAllClosed();
    // VerifyAllClosed does not look at the table of tables, so it is tried here separately. It
    // need not exist in the row without a floor plan.
    bool exists = false;
    engine::TableExists(tables::Schema.name(), exists);
    if (exists) {
        QCOMPARE(engine::DeleteTable(tables::Schema.name()), engine::Ok);
    }
}

void TestPlaceCards::unreadablePicture_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");
    QByteArray deep = MakeBmp(10, 10, 8);
    // In a BMP file the two bytes at offset 28 hold the bits per pixel. Changing them leaves an
    // otherwise well-formed file that claims a depth the printing code does not take.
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
    // The row without bytes stands for a file that is not there, so nothing is written and the
    // path leads nowhere.
    const QString path = bytes.isEmpty() ? m_dir->file("Roses.BMP") : WriteBmp("Roses.BMP", bytes);
    RecordingDevice device(Setup());
    MessageBox::setNextAnswer(notify::AnswerOk);
    PrintPlaceCards(device, m_font, path, 1);
    QCOMPARE(Boxes(), QStringList{"Place Cards: The picture file " + path + " cannot be printed. " +
                                  why + "\nThe place cards are printed without a picture."});
    // A bad picture costs only the picture: the job goes on after the box, and the name is still
    // drawn.
    QCOMPARE(device.recording().count(DeviceCall::Bitmap), 0);
    QVERIFY(device.recording().texts().contains("Ann Baker"));
}

void TestPlaceCards::spoolerRefusal() {
    QVERIFY(AddFamily(1, "Baker", {"Ann"}));
    QVERIFY(Seat(1, 1, 1));
    RecordingDevice device(Setup());
    // The device refuses the first StartDoc, as a spooler would. By then the tables have been
    // opened, so this covers the way out of a job that fails after reading has begun.
    device.recording().failNth(DeviceCall::StartDoc, 1);
    MessageBox::setNextAnswer(notify::AnswerOk);
    PrintPlaceCards(device, m_font, QString(), 1);
    QCOMPARE(Boxes(), QStringList{"Error...: Spooler error.  Unable to print."});
    // After the refusal no text may be sent, since there is no document to hold it.
    QCOMPARE(device.recording().count(DeviceCall::TextOut), 0);
    VerifyAllClosed();
}

void TestPlaceCards::intoPdf() {
    // The text is read back with this program, so without it the test is skipped and not failed.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QSKIP("pdftotext is not installed");
    }
    // The picture's path comes from ProgramFile below, so the directory has to be set first.
    SetProgramDirectoryForTests(ProgramDir());
    QVERIFY(AddFamily(1, "Baker", {"Ann", "Bob", "Cyd"}));
    QVERIFY(AddFamily(2, "Cole", {"Dee", "Eve"}));
    // Five seats, one more than a page holds, so the file must have a second page with one card.
    for (const auto& [family, member] : {std::pair{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}}) {
        QVERIFY(Seat(family, member, 4));
    }
    const QString file = m_dir->file("cards.pdf");
    {
        // The device lives in its own block so that it is destroyed, and the file finished, before
        // the checks read it.
        PainterDevice device(PdfSetup(file));
        PrintPlaceCards(device, m_font, ProgramFile("Couple.BMP"), 4);
    }
    QCOMPARE(pdftest::PageCount(file), 2);
    const QString first = pdftest::Text(file, false, 1);
    const QString second = pdftest::Text(file, false, 2);
    for (const char* name : {"Ann Baker", "Bob Baker", "Cyd Baker", "Dee Cole"}) {
        QVERIFY2(first.contains(QLatin1String(name)), qPrintable(first));
    }
    // Counting the table text counts the cards, as each one carries it once.
    QCOMPARE(first.count(QStringLiteral("Table 4")), 4);
    QVERIFY2(second.contains(QStringLiteral("Eve Cole")), qPrintable(second));
    QCOMPARE(second.count(QStringLiteral("Table 4")), 1);
    // The picture is on the page: the first card's corner holds its colours.
    const QImage page = pdftest::PageImage(file, 1, 75);
    QVERIFY(!page.isNull());
    int dark = 0;
    // The top sixth and left quarter of the page lie over the upper third and left half of the
    // first card. Its name is centred two thirds down, so the dark pixels found here come from the
    // picture.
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
    // The pictures an inch high at 300 dpi.
    QTest::newRow("Couple") << "Couple" << true << true << QSize(270, 300);
    QTest::newRow("Champgn") << "Champgn" << true << true << QSize(123, 300);
    // A default QSize is not valid, which the test takes to mean that no bitmap is expected.
    QTest::newRow("None prints no picture") << "None" << true << true << QSize();
    // The two cancelled rows check that leaving either dialog stops the job, with nothing drawn.
    QTest::newRow("font cancelled") << "Couple" << false << true << QSize();
    QTest::newRow("printer cancelled") << "Couple" << true << false << QSize();
}

void TestPlaceCards::command() {
    QFETCH(QString, graphic);
    QFETCH(bool, fontChosen);
    QFETCH(bool, printerChosen);
    QFETCH(QSize, picture);
    SetProgramDirectoryForTests(ProgramDir());
    // Puts the remembered choice into a known state, so the dialog does not depend on the tests
    // that ran before.
    SetPlaceCardChoiceForTests(QString(), 0);
    QVERIFY(AddTable(3));
    QVERIFY(AddFamily(1, "Baker", {"Ann"}));
    QVERIFY(Seat(1, 1, 3));
    // The command takes the device over and destroys it, so the recording is shared and can still
    // be read after the command has returned.
    auto recording = std::make_shared<DeviceRecording>();
    SetPrintDeviceFactoryForTests([recording](const PrinterSetup&) -> std::unique_ptr<PrintDevice> {
        return std::make_unique<RecordingDevice>(recording, Setup());
    });
    // The button ids of the graphic dialog for the three graphics used in the rows. Anything other
    // than the first two falls to 106, the button for no graphic.
    const int id = graphic == "Couple" ? 101 : graphic == "Champgn" ? 102 : 106;
    // The steps are registered before the command runs, since the command does not return until
    // its dialogs are done. The table is chosen before OK is clicked, which ends the dialog.
    WhenUp("PlaceCardGraphic", [id](TemplateDialog* d) {
        Click(d, id);
        auto* box = d->control<QComboBox>(tmpl::placecard::Table);
        box->setCurrentIndex(box->findText(QStringLiteral("3")));
        Click(d, dlg::IdOk);
    });
    DialogScript dialogs;
    // No answer is given for a dialog that the row cancels.
    if (fontChosen) {
        dialogs.answerFont(FontDialogAnswer::choose(QStringLiteral("Liberation Serif")));
    }
    if (printerChosen) {
        dialogs.answerPrint(PrintDialogAnswer::choose(PdfSetup(m_dir->file("cards.pdf"))));
    }
    PrintPlaceCardsCommand(nullptr);
    QCOMPARE(dialogs.fontRequests().size(), 1);
    // Cancelling the font must end the command there, so the printer is not asked for.
    QCOMPARE(dialogs.printRequests().size(), fontChosen ? 1 : 0);
    const bool printed = fontChosen && printerChosen;
    QCOMPARE(recording->texts().contains("Ann Baker"), printed);
    const QVector<DeviceCall> bitmaps = recording->callsOf(DeviceCall::Bitmap);
    QCOMPARE(bitmaps.size(), picture.isValid() ? 1 : 0);
    if (picture.isValid()) {
        QCOMPARE(bitmaps[0].size, picture);
    }
    if (printed) {
        // The face chosen in the font dialog must reach the device, not the starting report font.
        QCOMPARE(recording->findText("Ann Baker")->font->faceName,
                 QStringLiteral("Liberation Serif"));
    }
    QVERIFY(Boxes().isEmpty());
}

void TestPlaceCards::commandNamesTheNamesThatDidNotFit() {
    SetProgramDirectoryForTests(ProgramDir());
    SetPlaceCardChoiceForTests(QString(), 0);
    QVERIFY(AddTable(3));
    // The two names lie on either side of the limit. At full size the first takes 41 * 40 = 1640
    // dots of a card's 1500. The second has 23 characters, 920 dots, and must not be listed.
    QVERIFY(AddFamily(1, "Montgomery-Featherst", {"Bartholomew-Augustin", "Al"}));
    QVERIFY(AddFamily(2, "Baker", {"Ann"}));
    QVERIFY(Seat(1, 1, 3));
    QVERIFY(Seat(1, 2, 3));
    QVERIFY(Seat(2, 1, 3));
    auto recording = std::make_shared<DeviceRecording>();
    SetPrintDeviceFactoryForTests([recording](const PrinterSetup&) -> std::unique_ptr<PrintDevice> {
        return std::make_unique<RecordingDevice>(recording, Setup());
    });
    WhenUp("PlaceCardGraphic", [](TemplateDialog* d) {
        Click(d, 101);
        auto* box = d->control<QComboBox>(tmpl::placecard::Table);
        box->setCurrentIndex(box->findText(QStringLiteral("3")));
        Click(d, dlg::IdOk);
    });
    DialogScript dialogs;
    dialogs.answerFont(FontDialogAnswer::choose(QStringLiteral("Liberation Serif")));
    dialogs.answerPrint(PrintDialogAnswer::choose(PdfSetup(m_dir->file("cards.pdf"))));
    MessageBox::setNextAnswer(notify::AnswerOk); // the box after printing
    PrintPlaceCardsCommand(nullptr);
    // The document is finished and the names are reported as well: the message informs about a job
    // that went through.
    QCOMPARE(recording->count(DeviceCall::EndDoc), 1);
    QCOMPARE(Boxes(),
             QStringList{"Place Cards: These names were printed smaller or on two lines "
                         "to fit their cards:\nBartholomew-Augustin Montgomery-Featherst"});
    // The same command shows failures with a stop sign. Here the cards were printed, so the icon
    // is the milder one.
    QCOMPARE(MessageBox::shown()[0].icon, notify::Icon::Information);
}

void TestPlaceCards::commandTellsOfNoSuchTableFirst() {
    SetProgramDirectoryForTests(ProgramDir());
    SetPlaceCardChoiceForTests(QString(), 0);
    QVERIFY(AddTable(3));
    QVERIFY(AddFamily(1, "Baker", {"Ann"}));
    QVERIFY(Seat(1, 1, 3));
    WhenUp("PlaceCardGraphic", [](TemplateDialog* d) {
        Click(d, 101);
        auto* box = d->control<QComboBox>(tmpl::placecard::Table);
        // The number is typed in, because the list holds just the tables that exist. The field is
        // cleared first so that the digits do not follow an earlier number.
        box->setFocus();
        box->lineEdit()->clear();
        QTest::keyClicks(box->lineEdit(), QStringLiteral("99999"));
        Click(d, dlg::IdOk);
    });
    // The script has no answers. It is there to record requests, which the end of the test expects
    // to be none.
    DialogScript dialogs;
    MessageBox::setNextAnswer(notify::AnswerOk);
    PrintPlaceCardsCommand(nullptr);
    // The table is checked right after the graphic dialog, so the user learns of the mistake
    // before answering two more dialogs.
    QCOMPARE(Boxes(), QStringList{"Tables: There is no table 99999."});
    // Neither the font nor the printer is asked for.
    QVERIFY(dialogs.fontRequests().isEmpty());
    QVERIFY(dialogs.printRequests().isEmpty());
}

void TestPlaceCards::mealLetters_data() {
    QTest::addColumn<QString>("meal");
    QTest::addColumn<QString>("letter");
    QTest::newRow("plain") << "Beef"
                           << "B";
    QTest::newRow("small letter in capitals") << "salmon"
                                              << "S";
    // The search passes over spaces and brackets to the first letter, here the v, and then raises
    // it to a capital.
    QTest::newRow("spaces and signs skipped") << "  (vegetarian) risotto"
                                              << "V";
    // A digit counts as a first letter, so a meal that starts with a number still has a sign.
    QTest::newRow("a digit") << "3-course tasting"
                             << "3";
    // Capitals are formed for letters outside ASCII as well.
    QTest::newRow("accented") << "\u00e9bly"
                              << "\u00c9";
    // This letter takes two QChars. Returning just the first would give half a character, so the
    // code has to work with whole code points.
    QTest::newRow("beyond the basic plane") << "\U0001D505eef"
                                            << "\U0001D505";
    // A meal without any letter or digit gives an empty string, the same as an empty name.
    QTest::newRow("no letter") << "** --"
                               << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestPlaceCards::mealLetters() {
    QFETCH(QString, meal);
    QFETCH(QString, letter);
    QCOMPARE(MealLetter(meal), letter);
}

// Eight marks that differ from each other, filled ones first, at the size
// asked for; none past them.
void TestPlaceCards::mealMarks() {
    // Holds the pixel bytes of the marks seen so far. Two positions with the same drawing would
    // leave guests with different meals looking alike.
    QSet<QByteArray> seen;
    for (int position = 0; position < MealMarkShapes; ++position) {
        const QImage mark = MealMark(position, QSize(50, 60));
        QCOMPARE(mark.size(), QSize(50, 60));
        const QByteArray bits(reinterpret_cast<const char*>(mark.constBits()),
                              qsizetype(mark.sizeInBytes()));
        QVERIFY2(!seen.contains(bits), qPrintable(QString::number(position)));
        seen.insert(bits);
        // Filled: dark in the middle; open: light in the middle, dark on
        // the outline, which runs through the middle of the left edge for
        // every shape.
        const bool filled = position < MealMarkShapes / 2;
        // The point 25,30 is the middle of the 50 by 60 mark. The first half of the positions must
        // be dark there and the second half light.
        QCOMPARE(qGray(mark.pixel(25, 30)) < 128, filled);
        // An open mark is dark only along its outline, so it is probed nearer to the edge than a
        // filled one, whose dark area reaches further in.
        QVERIFY2(qGray(mark.pixel(filled ? 8 : 5, 30)) < 128,
                 qPrintable(QString::number(position)));
        // The corners stay white but for the square.
        QCOMPARE(qGray(mark.pixel(1, 1)) < 128, position % 4 == 1);
    }
    // A position on either side of the range gives a null image, so a caller can tell that there
    // is no mark to draw.
    QVERIFY(MealMark(MealMarkShapes, QSize(50, 60)).isNull());
    QVERIFY(MealMark(-1, QSize(50, 60)).isNull());
}

void TestPlaceCards::mealInTheCorner_data() {
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QSizeF>("pageInches");
    // The choice is passed as a plain number, which Qt Test can store without the enum being
    // registered, and is cast back in the test.
    QTest::addColumn<int>("corner");
    // The printable areas of Letter and A4 with a quarter-inch margin.
    const QList<std::pair<QByteArray, QSizeF>> pages{{"Letter", QSizeF(8.0, 10.5)},
                                                     {"A4", QSizeF(7.77, 11.19)}};
    // Both papers run at both resolutions because their halves and margins round differently, and
    // the corner text must stay inside its margin in each case.
    for (const int dpi : {300, 600}) {
        for (const auto& [paper, inches] : pages) {
            const QByteArray at = " on " + paper + " at " + QByteArray::number(dpi) + " dpi";
            QTest::newRow("letters" + at) << dpi << inches << int(MealCorner::FirstLetter);
            QTest::newRow("marks" + at) << dpi << inches << int(MealCorner::Mark);
        }
    }
}

void TestPlaceCards::mealInTheCorner() {
    QFETCH(int, dpi);
    QFETCH(QSizeF, pageInches);
    QFETCH(int, corner);
    SeatFamilyWithMeals();
    RecordingSetup setup = Setup(dpi);
    setup.printableWidth = int(pageInches.width() * dpi);
    setup.printableHeight = int(pageInches.height() * dpi);
    RecordingDevice device(setup);
    const std::optional<FontDescription> before = device.selectedFont();
    const QString path = WriteBmp("Couple.BMP", MakeBmp(89, 99, 4));
    const PlaceCardsResult result =
        PrintPlaceCards(device, m_font, path, 7, static_cast<MealCorner>(corner));
    QVERIFY(result.printed);
    QCOMPARE(device.selectedFont(), before);
    const int cardWidth = setup.printableWidth / 2;
    const int cardHeight = setup.printableHeight / 2;
    // Adding 4 before dividing by 8 rounds to the nearest dot: 300 gives 38 and not 37, 600 gives
    // 75.
    const int margin = (dpi + 4) / 8; // an eighth of an inch, rounded
    // Everything of a card, by card (page and place), and its meal.
    struct Card {
        QList<QRect> others;
        QRect meal;
        QString text;
        QImage mark;
    };
    QMap<int, Card> cards;
    for (const DeviceCall& call : device.recording().calls) {
        if (call.kind != DeviceCall::TextOut && call.kind != DeviceCall::Bitmap) {
            continue;
        }
        const QRect box = Extent(call, setup.defaultMetrics);
        // A call does not say which card it belongs to, so that is worked out from the middle of
        // its area.
        const int across = box.center().x() / cardWidth;
        const int down = box.center().y() / cardHeight;
        // Four places to a page, counted across and then down. The fourth card is page 1, down 1,
        // across 1, so 0 + 2 + 1 = 3, and the fifth opens page 2 with key 4.
        const int key = (call.page - 1) * 4 + down * 2 + across;
        // Not the name, the table text or the inch-high picture.
        const bool meal = call.kind == DeviceCall::TextOut
                              ? call.font->escapement == EscapementUp &&
                                    !call.text.startsWith(QLatin1String("Table "))
                              : call.size.width() < dpi / 2;
        // A mark is a sixth of an inch wide, 50 dots at 300 dots per inch, and the picture 270, so
        // the limit of half an inch, 150, separates the two bitmaps. Text is told apart by its
        // direction and its wording.
        if (!meal) {
            cards[key].others << box;
            continue;
        }
        // The card has no meal yet, so a second sign on the same card fails here.
        QVERIFY2(cards[key].meal.isNull(), qPrintable(call.describe()));
        // Inside the card's margins, at its outer edge and its top on the
        // page, reading like the table text.
        const QRect inside(across * cardWidth + margin, down * cardHeight + margin,
                           cardWidth - 2 * margin, cardHeight - 2 * margin);
        QVERIFY2(inside.contains(box), qPrintable(call.describe()));
        // One dot of play is left for rounding. On Letter at 300 dots per inch the left card's
        // inner area ends at 1161, so the sign may end at 1160 or 1161. The top has to match
        // exactly.
        QVERIFY2(box.right() >= inside.right() - 1, qPrintable(call.describe()));
        QCOMPARE(box.top(), inside.top());
        if (call.kind == DeviceCall::TextOut) {
            QCOMPARE(call.font->escapement, EscapementUp);
            QCOMPARE(call.font->faceName, m_font.faceName);
            QCOMPARE(call.font->height, dpi / 6);
            QCOMPARE(call.font->weight, FontWeightBold);
        } else {
            QCOMPARE(call.size, QSize(dpi / 6, dpi / 6));
        }
        cards[key].meal = box;
        cards[key].text = call.kind == DeviceCall::TextOut ? call.text : QString();
        cards[key].mark = call.image;
    }
    // All five guests have a card, the one without a meal included, and the fifth is on the second
    // page.
    QCOMPARE(cards.keys(), (QList<int>{0, 1, 2, 3, 4}));
    for (const Card& card : std::as_const(cards)) {
        for (const QRect& other : card.others) {
            // The sign must not touch the name, the table text or the picture of its own card.
            QVERIFY2(!other.intersects(card.meal),
                     qPrintable(QString("%1,%2").arg(other.x()).arg(other.y())));
        }
    }
    // Ann, Bob, Cyd (no meal), Dee, Eve.
    QVERIFY(cards[2].meal.isNull());
    if (corner == int(MealCorner::FirstLetter)) {
        QCOMPARE(cards[0].text, QStringLiteral("B"));
        QCOMPARE(cards[1].text, QStringLiteral("S"));
        QCOMPARE(cards[3].text, QStringLiteral("V"));
        QCOMPARE(cards[4].text, QStringLiteral("B"));
    } else {
        // The mark follows the meal's position in the menu, counted from 0: beef is first and
        // salmon second. Guests with the same meal get the same mark.
        QCOMPARE(cards[0].mark, MealMark(0, QSize(dpi / 6, dpi / 6)));
        QCOMPARE(cards[1].mark, MealMark(1, QSize(dpi / 6, dpi / 6)));
        QCOMPARE(cards[4].mark, cards[0].mark);
        // The ninth meal has no drawn mark: its number.
        QCOMPARE(cards[3].text, QStringLiteral("9"));
    }
    // The long menu is no reason for a message: a meal past the marks quietly falls back to its
    // number.
    QVERIFY(Boxes().isEmpty());
}

// With nothing asked for in the corner, the cards of guests with meals are
// drawn call for call as those of guests without any.
void TestPlaceCards::nothingInTheCornerLeavesTheCards() {
    QVERIFY(AddFamily(1, "Baker", {"Ann", "Bob"}));
    QVERIFY(AddTable(7));
    QVERIFY(Seat(1, 1, 7));
    QVERIFY(Seat(1, 2, 7));
    // Each call uses a new device, so the two lists start from the same state and can be compared
    // line by line.
    const auto print = [this] {
        RecordingDevice device(Setup());
        PrintPlaceCards(device, m_font, QString(), 7, MealCorner::Nothing);
        QStringList calls;
        for (const DeviceCall& call : device.recording().calls) {
            calls << call.describe();
        }
        return calls;
    };
    // Has to run before the menu and the details table are made, as it records the cards of a
    // wedding without them.
    const QStringList without = print();
    Menu menu{{0, "Beef"}};
    QVERIFY(SaveMenu(menu, {}));
    QVERIFY(CreateDetailsTable());
    QVERIFY(SaveMemberDetails(1, 1, {reply::Attending, menu[0].id, {}}));
    const QStringList with = print();
    // Two empty lists would be equal as well, so the first is checked to hold more than a bare
    // document and page.
    QVERIFY(without.size() > 4);
    QCOMPARE(with, without);
    // The same guests with their letters asked for: Ann's card has one.
    RecordingDevice device(Setup());
    // Shows that the saved meal can really be printed. Without this the equal lists above could
    // also come from a meal that was not stored.
    PrintPlaceCards(device, m_font, QString(), 7, MealCorner::FirstLetter);
    QCOMPARE(device.recording().texts().count(QStringLiteral("B")), 1);
}

void TestPlaceCards::unreadableRepliesPrintNothing() {
    SeatFamilyWithMeals();
    // The replies are stored properly first and then overwritten, so the file exists but its
    // content is no table.
    QFile damaged(m_dir->file("Replies.DB"));
    QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write(QByteArray(4096, 'x'));
    // Closed before printing, so that the damaged bytes are on disk when the table is opened.
    damaged.close();
    MessageBox::setNextAnswer(notify::AnswerOk);
    RecordingDevice device(Setup());
    const PlaceCardsResult result = PrintPlaceCards(device, m_font, QString(), 7, MealCorner::Mark);
    QVERIFY(!result.printed);
    // The replies are read before the document is started. The cards are not printed without their
    // signs, which would look like guests without a meal.
    QCOMPARE(device.recording().count(DeviceCall::StartDoc), 0);
    QCOMPARE(Boxes().size(), 1);
}

// The choice made in the dialog reaches the cards.
void TestPlaceCards::commandPrintsTheChosenMeal() {
    SetProgramDirectoryForTests(ProgramDir());
    SetPlaceCardChoiceForTests(QString(), 0);
    SeatFamilyWithMeals();
    auto recording = std::make_shared<DeviceRecording>();
    SetPrintDeviceFactoryForTests([recording](const PrinterSetup&) -> std::unique_ptr<PrintDevice> {
        return std::make_unique<RecordingDevice>(recording, Setup());
    });
    WhenUp("PlaceCardGraphic", [](TemplateDialog* d) {
        // The button for no graphic keeps the picture out of this test, which is about the corner
        // alone.
        Click(d, 106);
        auto* box = d->control<QComboBox>(tmpl::placecard::Table);
        box->setCurrentIndex(box->findText(QStringLiteral("7")));
        // Entry 1 of the list asks for first letters, as the expected result shows.
        d->control<QComboBox>(tmpl::placecard::MealChoice)->setCurrentIndex(1);
        Click(d, dlg::IdOk);
    });
    DialogScript dialogs;
    dialogs.answerFont(FontDialogAnswer::choose(QStringLiteral("Liberation Serif")));
    dialogs.answerPrint(PrintDialogAnswer::choose(PdfSetup(m_dir->file("cards.pdf"))));
    PrintPlaceCardsCommand(nullptr);
    QStringList letters;
    for (const DeviceCall& call : recording->callsOf(DeviceCall::TextOut)) {
        // The table text runs in the same direction as the letters, so it is told apart by how it
        // begins.
        if (call.font && call.font->escapement == EscapementUp &&
            !call.text.startsWith(QLatin1String("Table "))) {
            letters << call.text;
        }
    }
    // The letters come in card order for Ann, Bob, Dee and Eve. Cyd has no meal and adds no entry.
    QCOMPARE(letters, (QStringList{"B", "S", "V", "B"}));
    QVERIFY(Boxes().isEmpty());
}

// Makes the main function that runs the slots. The class is defined in this source file, so its
// moc output has to be included after it.
QTEST_MAIN(TestPlaceCards)
#include "tst_placecards.moc"
