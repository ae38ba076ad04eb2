// SPDX-License-Identifier: GPL-3.0-or-later
// Escort cards: the cards per guest and per family in alphabetical order,
// flat on the label sheets from a start label and folded as tent cards, on
// Letter and A4 at 300 and 600 dots per inch with the printer's own fonts
// and the longest names; every text inside its card (a tent's upper name
// turned, inside the upper half); the dialog and the command through the
// preview.
#include "cards/EscortCardDialog.h"
#include "cards/EscortCards.h"

#include "print/MeasuredDevice.h"
#include "print/PdfText.h"
#include "print/PrintDialogs.h"
#include "print/PrintPreview.h"
#include "print/PrintSettings.h"
#include "store/Catalogue.h"
#include "store/TestHooks.h"
#include "support/BoxLog.h"
#include "support/DataDir.h"
#include "support/LongestTexts.h"
#include "support/PreviewAnswer.h"
#include "support/PrintoutSession.h"

#include "CardsFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace cardsdata;

// Checks escort cards from the records to the printed page. Wedding writes families, tables and
// seats, EscortCardList makes cards of them, and PrintEscortCards draws cards on a device; where
// the device records its calls, Texts turns them into rectangles to hold against LabelRect or
// EscortPlace. Other tests print to a PDF file, press the dialog's controls, or run the whole
// command with its dialogs and preview answered by scripts set up beforehand. Each test has its
// own run of m_session, whose box log shows what the user was told.
Q_DECLARE_METATYPE(EscortStock)
Q_DECLARE_METATYPE(LabelSheet)

namespace {

// The families and the Baker members are entered out of alphabetical order, so a list that merely
// kept the order of the records would fail. A QVERIFY that fails in here marks the test as failed
// but returns only from this helper, so the calling test still goes on.
void Wedding() {
    QVERIFY(AddFamily(1, "Zeller", {"Ann", "Bo"}));
    QVERIFY(AddFamily(2, "Ávila", {"Cy"}));
    QVERIFY(AddFamily(3, "Baker", {"Dee", "Al"}));
    // Number 3 is left out so that a table's number differs from its place in the list: the third
    // table must be called Table 4.
    for (const int table : {1, 2, 4}) {
        QVERIFY(AddTable(table));
    }
    QVERIFY(Seat(1, 1, 4));
    QVERIFY(Seat(1, 2, 2));
    QVERIFY(Seat(2, 1, 1));
    QVERIFY(Seat(3, 1, 2));
    QVERIFY(Seat(3, 2, 2));
    QVERIFY(Seat(3, 3, 2)); // a member no longer on the list
    QVERIFY(Seat(2, 1, 9)); // a table no longer on the plan
}

// The place of one drawn text in device pixels. Pages count from 1, as the tests compare them.
struct Box {
    int page = 0;
    QRect box;
    QString text;
    bool turned = false;
};

// Every text where it lies: upright from its top, or turned half round
// about its reference point (it then runs leftwards and upwards from it).
QVector<Box> Texts(const RecordingDevice& device) {
    QVector<Box> boxes;
    for (const DeviceCall& call : device.recording().callsOf(DeviceCall::TextOut)) {
        // The width is measured in the font the call was made with, so the box follows any smaller
        // font chosen to make a long name fit.
        const int width = device.textWidthOf(call.font, call.text);
        const int height = device.metricsOf(call.font).height;
        // Every line of a card is centred across it.
        [&] {
            // QVERIFY returns without a value when it fails, which does not compile in a function
            // that returns a vector; the lambda gives it a void function to return from. After a
            // failure the loop goes on, with the test marked as failed.
            QVERIFY((call.align & PrintDevice::HorizontalAlignMask) == PrintDevice::AlignCenter);
        }();
        // Escapement is in tenths of a degree, so 1800 is half a turn.
        const bool turned = call.font && call.font->escapement == 1800;
        // With a width of 200 and a height of 50 at the point (600, 300), upright text covers x
        // from 500 and y from 300 down, while turned text covers the same x but y from 250, ending
        // at the point. Halving the width on both sides holds only for centred text, hence the
        // check above.
        const QRect box =
            turned ? QRect(call.point.x() - width / 2, call.point.y() - height, width, height)
                   : QRect(call.point.x() - width / 2, call.point.y(), width, height);
        // Boxes stay in the order drawn; the tests rely on this to tell which card a text belongs
        // to.
        boxes.append({call.page, box, call.text, turned});
    }
    return boxes;
}

QRect Rect(const PrintRect& rect) {
    // Made from a corner and a size, because a QRect made from two corners counts the second
    // corner as inside and would be a pixel too wide and too high.
    return QRect(rect.left, rect.top, rect.width(), rect.height());
}

// One label of 2 by 1 inches on a sheet of the size given (inches).
LabelSheet OneLabel(double width, double height) {
    // The values go by position, so this line must follow any change in the order of LabelSheet's
    // members. Nothing is checked here, which lets the tests ask for pages of zero or negative
    // size.
    return {SheetUnit::Inches, width, height, 1, 1, 2, 1, 0.5, 0.5, 2, 1};
}

// The end shared by the refusals of a custom sheet. It starts with a space because it is joined
// straight onto the sentence before it.
const QString kSetUpUnder =
    QStringLiteral(" It is set up under File > Print > Address labels on a sheet.");

} // namespace

class TestEscortCards : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void cardsPerGuest();
    void cardsPerFamily();
    void missingTables_data();
    void missingTables();
    void labelSheetFromStart();
    void longestNames_data();
    void longestNames();
    void tentCards_data();
    void tentCards();
    void stockAgainstPaper_data();
    void stockAgainstPaper();
    void dialogRefusesCustomSheet_data();
    void dialogRefusesCustomSheet();
    void dialog();
    void commandThroughPreview();
    void commandRefusesSmallerPaper();

  private:
    // Started and ended around each test; it gives the tests a folder for their files and the log
    // of message boxes.
    PrintoutSession m_session;
};

void TestEscortCards::init() {
    // Qt Test calls init before every test and again before every data row, so boxes and files of
    // one row do not count in the next. The functions ending in _data run before it and therefore
    // must not use the session.
    m_session.start();
}

void TestEscortCards::cleanup() {
    // Runs also after a failed test, so a QVERIFY that returns early does not leave the session
    // open.
    m_session.end();
}

void TestEscortCards::cardsPerGuest() {
    Wedding();
    QVector<EscortCard> cards;
    QVERIFY(EscortCardList(EscortGrouping::PerGuest, cards));
    QStringList got;
    for (const EscortCard& card : cards) {
        got << card.name + ": " + card.table;
    }
    // Sorted by family and then by first name: Al comes before Dee although Dee is member 1. Ávila
    // stands before Baker, where a comparison by character code would put it after Zeller. The
    // seat of the third Baker makes no card, and Cy's seat at table 9 adds nothing to the card for
    // table 1.
    QCOMPARE(got, (QStringList{"Cy Ávila: Table 1", "Al Baker: Table 2", "Dee Baker: Table 2",
                               "Ann Zeller: Table 4", "Bo Zeller: Table 2"}));
    // Seats that lead to no member or no table are passed over without telling the user.
    QVERIFY(m_session.boxes->boxes.isEmpty());
}

void TestEscortCards::cardsPerFamily() {
    Wedding();
    QVector<EscortCard> cards;
    QVERIFY(EscortCardList(EscortGrouping::PerFamily, cards));
    QStringList got;
    for (const EscortCard& card : cards) {
        got << card.name + ": " + card.table;
    }
    // A table is named once however many of the family sit there, so two Bakers at table 2 give
    // "Table 2". The Zellers sit at 4 and 2, which gives the plural and the numbers in rising
    // order.
    QCOMPARE(got, (QStringList{"Ávila: Table 1", "Baker: Table 2", "Zeller: Tables 2, 4"}));
}

void TestEscortCards::missingTables_data() {
    QTest::addColumn<QString>("missing");
    // Holds the caption and the text of the box joined by a colon, the form in which missingTables
    // puts them together.
    QTest::addColumn<QString>("box");
    QTest::newRow("Seating") << "Seating"
                             << "Seating: There is no seating list to print";
    QTest::newRow("Guest") << "Guest"
                           << "Guests: There are no guests to print";
    QTest::newRow("Tables") << "Tables"
                            << "Tables: There are no tables defined";
}

void TestEscortCards::missingTables() {
    QFETCH(QString, missing);
    QFETCH(QString, box);
    Wedding();
    // Everything is written first and one table then removed, so that the box can be due only to
    // the table named in the row.
    QCOMPARE(engine::DeleteTable(missing), engine::Ok);
    QVector<EscortCard> cards;
    QVERIFY(!EscortCardList(EscortGrouping::PerGuest, cards));
    // Exactly one box: the list is given up at the missing table and no second complaint follows.
    QCOMPARE(m_session.boxes->boxes.size(), 1);
    QCOMPARE(m_session.boxes->boxes[0].caption + ": " + m_session.boxes->boxes[0].text, box);
}

// From label 5 of an Avery 5163 sheet (ten labels): labels 5 to 10, then a
// second sheet from label 1; each card's name and table inside its label.
void TestEscortCards::labelSheetFromStart() {
    QVector<EscortCard> cards;
    for (int i = 0; i < 8; ++i) {
        // The cards are made by hand, as printing takes a finished list and needs no records.
        cards.append({QStringLiteral("Guest %1").arg(i), QStringLiteral("Table %1").arg(i + 1)});
    }
    MeasuredDevice device(Paper("Letter", QPageLayout::Portrait), 300,
                          m_session.dir->file("unwritten.pdf"));
    EscortJob job;
    job.sheet = PresetSheet(SheetPreset::Avery5163);
    job.startLabel = 5;
    const EscortPrintResult result = PrintEscortCards(device, job, cards);
    QVERIFY(result.printed);
    // Labels 5 to 10 take six of the eight cards, which leaves two for the second sheet.
    QCOMPARE(result.pages, 2);
    QCOMPARE(device.recording().texts(DeviceCall::StartDoc), QStringList{"Escort Cards"});
    const QVector<Box> texts = Texts(device);
    // Two texts for each of the eight cards, so no name was broken over lines; the pairs taken
    // with mid below depend on this.
    QCOMPARE(texts.size(), 16);
    for (int i = 0; i < 8; ++i) {
        // Card 0 goes on label 5 and card 5 on label 10; card 6 then starts again at label 1 and
        // card 7 takes label 2.
        const int label = i < 6 ? i + 5 : i - 5;
        const QRect rect = Rect(LabelRect(job.sheet, label, 300, 300));
        for (const Box& text : texts.mid(2 * i, 2)) {
            QCOMPARE(text.page, i < 6 ? 1 : 2);
            QVERIFY2(rect.contains(text.box), qPrintable(text.text));
        }
        QCOMPARE(texts[2 * i].text, cards[i].name);
        QCOMPARE(texts[2 * i + 1].text, cards[i].table);
        // Strictly above, so the name and the table may not share even one row of pixels.
        QVERIFY(texts[2 * i].box.bottom() < texts[2 * i + 1].box.top());
    }
    // An empty report means that no name had to be cut or made smaller.
    QVERIFY(EscortNotFittedText(result).isEmpty());
}

void TestEscortCards::longestNames_data() {
    QTest::addColumn<QString>("paper");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("preset");
    for (const char* paper : {"Letter", "A4"}) {
        for (const int dpi : {300, 600}) {
            // The sheets sold for the paper.
            const bool letter = QByteArray(paper) == "Letter";
            for (const SheetPreset preset :
                 letter ? QVector<SheetPreset>{SheetPreset::Avery5160, SheetPreset::Avery5163}
                        : QVector<SheetPreset>{SheetPreset::AveryL7160, SheetPreset::AveryL7163}) {
                // The part of the preset's name before the colon is enough to tell the rows apart.
                // The preset travels as an int because only EscortStock and LabelSheet are
                // declared as metatypes in this file.
                QTest::addRow("%s %d %s", paper, dpi,
                              qPrintable(PresetName(preset).section(':', 0, 0)))
                    << QString::fromLatin1(paper) << dpi << int(preset);
            }
        }
    }
}

// The longest names the fields hold on every sheet: inside their labels,
// the table whole, every name not whole told.
void TestEscortCards::longestNames() {
    QFETCH(QString, paper);
    QFETCH(int, dpi);
    QFETCH(int, preset);
    OpenWeddingRecord();
    QVERIFY(longest::Write());
    QVector<EscortCard> cards;
    QVERIFY(EscortCardList(EscortGrouping::PerGuest, cards));
    // An empty list would let the loops below pass without checking a single card.
    QVERIFY(!cards.isEmpty());
    MeasuredDevice device(Paper(paper, QPageLayout::Portrait), dpi,
                          m_session.dir->file("unwritten.pdf"));
    EscortJob job;
    job.sheet = PresetSheet(SheetPreset(preset));
    // The device draws from the paper's margin, a quarter inch in.
    job.placement.printableOrigin = QPoint(dpi / 4, dpi / 4);
    const EscortPrintResult result = PrintEscortCards(device, job, cards);
    QVERIFY(result.printed);
    const int perSheet = job.sheet.perSheet();
    // The card whose texts are being read in the second loop over texts, counted from 0 through
    // all sheets.
    int card = 0;
    const QVector<Box> texts = Texts(device);
    QStringList tables;
    for (const Box& text : texts) {
        const QPageLayout layout = Paper(paper, QPageLayout::Portrait);
        // The whole sheet seen from the printable corner: at 300 dots per inch its own corner lies
        // at (-75, -75), and Letter paper is 2550 by 3300 pixels.
        const QRect sheet(QPoint(-dpi / 4, -dpi / 4), layout.fullRectPixels(dpi).size());
        QVERIFY2(sheet.contains(text.box), qPrintable(text.text));
        if (text.text.startsWith("Table ")) {
            tables << text.text;
        }
    }
    // One text starting with "Table " for each card, so the line is neither dropped nor drawn
    // twice.
    QCOMPARE(tables.size(), cards.size());
    // Each card's texts inside its own label.
    for (const Box& text : texts) {
        // Holds for printing that starts at label 1. With ten labels on a sheet, card 9 is on
        // label 10 and card 10 is back on label 1. The placement must be the one given to the job,
        // or every rectangle would be off by the margin.
        const QRect rect = Rect(LabelRect(job.sheet, card % perSheet + 1, dpi, dpi, job.placement));
        QVERIFY2(rect.contains(text.box), qPrintable(text.text));
        // The table is the last text of its card, whatever number of lines the name takes, so it
        // marks the step to the next card. A table's text drawn in pieces would never match, and
        // the texts after it would be held against the wrong label.
        if (text.text == cards[card].table) {
            ++card;
        }
    }
    // A name not told of is on its card whole.
    const QStringList drawn = device.recording().texts();
    for (const EscortCard& each : cards) {
        // A name broken over lines or shortened is not found among the texts drawn, so it has to
        // be in one of the two lists.
        if (!result.cut.contains(each.name) && !result.smaller.contains(each.name)) {
            QVERIFY2(drawn.contains(each.name), qPrintable(each.name));
        }
    }
    const QString report = EscortNotFittedText(result);
    // Both lists must reach the user: a name in a smaller font is reported just as one that was
    // cut.
    for (const QString& name : result.cut + result.smaller) {
        QVERIFY(report.contains(name));
    }
}

void TestEscortCards::tentCards_data() {
    QTest::addColumn<QString>("paper");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<EscortStock>("stock");
    for (const char* paper : {"Letter", "A4"}) {
        for (const int dpi : {300, 600}) {
            QTest::addRow("%s %d two", paper, dpi)
                << QString::fromLatin1(paper) << dpi << EscortStock::TwoTents;
            QTest::addRow("%s %d four", paper, dpi)
                << QString::fromLatin1(paper) << dpi << EscortStock::FourTents;
        }
    }
}

// Each tent: its outline, its fold across the middle, the name and table
// upright below the fold and the same turned above it, each inside its half.
void TestEscortCards::tentCards() {
    QFETCH(QString, paper);
    QFETCH(int, dpi);
    QFETCH(EscortStock, stock);
    // Three cards fill one and a half sheets of two tents but less than one of four, so both a
    // second page and a sheet with empty places occur. The long name is there to need fitting.
    const QVector<EscortCard> cards{{"Ann Baker", "Table 4"},
                                    {"Maximiliana Wilhelmina Bartholomew-Smyth Cole", "Table 12"},
                                    {"Cy Ávila", "Table 1"}};
    MeasuredDevice device(Paper(paper, QPageLayout::Portrait), dpi,
                          m_session.dir->file("unwritten.pdf"));
    EscortJob job;
    job.stock = stock;
    const EscortPrintResult result = PrintEscortCards(device, job, cards);
    QVERIFY(result.printed);
    const int perSheet = stock == EscortStock::TwoTents ? 2 : 4;
    // Rounded up: three cards make (3 + 1) / 2 = 2 pages of two tents and (3 + 3) / 4 = 1 page of
    // four.
    QCOMPARE(result.pages, (int(cards.size()) + perSheet - 1) / perSheet);
    // One line for each card is its fold and one rectangle its outline; the places left empty on
    // the last sheet get neither.
    QCOMPARE(device.recording().count(DeviceCall::Line), int(cards.size()));
    QCOMPARE(device.recording().count(DeviceCall::Rectangle), int(cards.size()));
    const QVector<Box> texts = Texts(device);
    int at = 0;
    for (int i = 0; i < cards.size(); ++i) {
        // Places count from 1 and start again on each page: with two tents, card 2 is at place 1
        // of page 2.
        const EscortCardPlace place = EscortPlace(device, job, i % perSheet + 1);
        QVERIFY(place.tent);
        // The heights are differences from foldY, so the halves meet without overlapping and the
        // row of pixels at the fold belongs to the lower one.
        const QRect upper(place.card.left, place.card.top, place.card.width(),
                          place.foldY - place.card.top);
        const QRect lower(place.card.left, place.foldY, place.card.width(),
                          place.card.bottom - place.foldY);
        QVERIFY(QRect(0, 0, device.printableWidth(), device.printableHeight())
                    .contains(Rect(place.card)));
        QStringList turned;
        QStringList upright;
        // Takes the texts as long as they lie on this card's page and in one of its halves, and
        // leaves at on the first text of the next card. A text outside both halves, or across the
        // fold, stops the loop and is caught by the later checks, in the end by at falling short
        // of the number of texts.
        while (at < texts.size() && texts[at].page == i / perSheet + 1 &&
               (upper.contains(texts[at].box) || lower.contains(texts[at].box))) {
            const Box& text = texts[at++];
            QVERIFY2(text.turned ? upper.contains(text.box) : lower.contains(text.box),
                     qPrintable(text.text));
            (text.turned ? turned : upright) << text.text;
        }
        // Both sides of the tent must show the same lines in the same order, including the places
        // where a long name is broken.
        QCOMPARE(turned, upright);
        // At least two, and not exactly two, because the long name may take more than one line
        // above its table.
        QVERIFY(upright.size() >= 2);
        QCOMPARE(upright.last(), cards[i].table);
    }
    QCOMPARE(at, texts.size());
    // The long name may be broken or made smaller on a tent, but nothing of it may be lost.
    QVERIFY(result.cut.isEmpty());
}

void TestEscortCards::stockAgainstPaper_data() {
    QTest::addColumn<QString>("paper");
    QTest::addColumn<bool>("across");
    QTest::addColumn<LabelSheet>("sheet");
    QTest::addColumn<QString>("box"); // empty: printed
    // Builds the refusal for two sizes, each already written out with its unit. The paper is given
    // in the sheet's unit, so A4 is 8.27 by 11.69 inches beside a Letter sheet, and Letter is
    // 215.9 by 279.4 mm beside an A4 sheet. The no-break spaces are part of the text compared.
    const auto larger = [](const QString& sheet, const QString& paper) {
        return QStringLiteral("The label sheet is %1, larger than the paper chosen (%2): the cards "
                              "at its edges would be cut off. Please choose paper of the sheet's "
                              "size, or another sheet.")
            .arg(sheet, paper);
    };
    const LabelSheet letter = PresetSheet(SheetPreset::Avery5163);
    const LabelSheet a4 = PresetSheet(SheetPreset::AveryL7160);
    // One side too large is enough for a refusal: a Letter sheet is wider than A4 though shorter,
    // and an A4 sheet is longer than Letter though narrower.
    QTest::newRow("Letter sheet on Letter") << "Letter" << false << letter << QString();
    QTest::newRow("A4 sheet on A4") << "A4" << false << a4 << QString();
    QTest::newRow("Letter sheet on A4")
        << "A4" << false << letter
        << larger("8.5\u00A0\u00D7\u00A011\u00A0in", "8.27\u00A0\u00D7\u00A011.69\u00A0in");
    QTest::newRow("A4 sheet on Letter")
        << "Letter" << false << a4
        << larger("210\u00A0\u00D7\u00A0297\u00A0mm", "215.9\u00A0\u00D7\u00A0279.4\u00A0mm");
    // The width fits, but the sheet's 11 inches are more than the 8.5 left for its height. The
    // sheet is not turned to suit the paper.
    QTest::newRow("Letter sheet on Letter across")
        << "Letter" << true << letter
        << larger("8.5\u00A0\u00D7\u00A011\u00A0in", "11\u00A0\u00D7\u00A08.5\u00A0in");
    // A hundredth of an inch too high is let through, so a small difference from the paper's exact
    // size does not stop the printing.
    QTest::newRow("custom sheet a little over")
        << "Letter" << false << OneLabel(8.5, 11.01) << QString();
    QTest::newRow("custom sheet larger")
        << "Letter" << false << OneLabel(9, 12)
        << larger("9\u00A0\u00D7\u00A012\u00A0in", "8.5\u00A0\u00D7\u00A011\u00A0in");
    QTest::newRow("custom sheet of no width")
        << "Letter" << false << OneLabel(0, 11)
        << "The custom label sheet cannot be printed on. Please enter the page's width and "
           "height." + kSetUpUnder;
    QTest::newRow("custom sheet of a negative height")
        << "Letter" << false << OneLabel(8.5, -11)
        << "The custom label sheet cannot be printed on. Please enter the page's width and "
           "height." + kSetUpUnder;
    // Starts from a sheet that fits and spoils one figure, so that the message can come only from
    // that figure.
    LabelSheet noLabel = OneLabel(8.5, 11);
    noLabel.labelWidth = 0;
    QTest::newRow("custom label of no width")
        << "Letter" << false << noLabel
        << "The custom label sheet cannot be printed on. Please enter the label's width and "
           "height." + kSetUpUnder;
    LabelSheet negative = OneLabel(8.5, 11);
    negative.labelHeight = -1;
    QTest::newRow("custom label of a negative height")
        << "Letter" << false << negative
        << "The custom label sheet cannot be printed on. Please enter the label's width and "
           "height." + kSetUpUnder;
    LabelSheet noRows = OneLabel(8.5, 11);
    noRows.rows = 0;
    QTest::newRow("custom sheet of no rows")
        << "Letter" << false << noRows
        << "The custom label sheet cannot be printed on. Please enter from 1 to 100 rows and "
           "columns." + kSetUpUnder;
}

// A label sheet larger than the paper, or one whose figures make no sheet,
// is refused before anything is printed: one box naming both sizes (or what
// is wrong), no document started, no file written. Sheets that fit print.
void TestEscortCards::stockAgainstPaper() {
    QFETCH(QString, paper);
    QFETCH(bool, across);
    QFETCH(LabelSheet, sheet);
    QFETCH(QString, box);
    const QString file = m_session.dir->file("Escort Cards.pdf");
    PrinterSetup setup = PdfSetup(file);
    setup.pageLayout = Paper(paper, across ? QPageLayout::Landscape : QPageLayout::Portrait);
    PainterDevice device(setup);
    EscortJob job;
    job.sheet = sheet;
    // Gives the text without showing a box; the count of one further down would be two if it did.
    QCOMPARE(EscortStockProblem(device, job), box);
    const EscortPrintResult result =
        PrintEscortCards(device, job, {{"Ann Baker", "Table 4"}, {"Cy Ávila", "Table 1"}});
    QCOMPARE(result.printed, box.isEmpty());
    // The file appears only when cards are printed, so on a refusal neither making the device nor
    // checking the stock may create it.
    QCOMPARE(QFileInfo::exists(file), box.isEmpty());
    if (box.isEmpty()) {
        QVERIFY(m_session.boxes->boxes.isEmpty());
        // Two cards, rounded up to whole sheets: (1 + 10) / 10 = 1 page with ten labels on a
        // sheet, and (1 + 1) / 1 = 2 pages with a single one.
        QCOMPARE(result.pages, (1 + job.sheet.perSheet()) / job.sheet.perSheet());
        return;
    }
    QCOMPARE(result.pages, 0);
    QCOMPARE(m_session.boxes->boxes.size(), 1);
    QCOMPARE(m_session.boxes->boxes[0].caption, QStringLiteral("Escort cards"));
    QCOMPARE(m_session.boxes->boxes[0].text, box);
    // Tent cards are cut from the paper itself: never refused.
    job.stock = EscortStock::TwoTents;
    // The job still holds the refused sheet, so this also shows that its figures are not looked at
    // for tents.
    QVERIFY(EscortStockProblem(device, job).isEmpty());
}

void TestEscortCards::dialogRefusesCustomSheet_data() {
    QTest::addColumn<LabelSheet>("custom");
    QTest::addColumn<QString>("box");
    LabelSheet zero = OneLabel(8.5, 11);
    zero.labelHeight = 0;
    QTest::newRow("label of no height")
        << zero
        << "The custom label sheet cannot be printed on. Please enter the label's width and "
           "height." + kSetUpUnder;
    QTest::newRow("sheet of negative width")
        << OneLabel(-8.5, 11)
        << "The custom label sheet cannot be printed on. Please enter the page's width and "
           "height." + kSetUpUnder;
    LabelSheet off = OneLabel(8.5, 11);
    // The margin of 7 and the label's width of 2 make 9 inches on a page 8.5 wide. Each figure is
    // valid by itself; only the sum is too large.
    off.leftMargin = 7;
    QTest::newRow("label off the sheet")
        << off
        << "The custom label sheet cannot be printed on. The labels do not fit on the page." +
               kSetUpUnder;
}

// The custom sheet chosen in the dialog is checked there, the dialog kept
// open on the sheet's list; the presets and tents are still taken.
void TestEscortCards::dialogRefusesCustomSheet() {
    QFETCH(LabelSheet, custom);
    QFETCH(QString, box);
    EscortCardDialog dialog(EscortChoice{}, custom);
    dialog.control<QComboBox>(tmpl::escort::Stock)->setCurrentIndex(4); // the custom sheet
    // The answer is set before the click because the box comes up, and is answered, while Click is
    // still running.
    MessageBox::setNextAnswer(notify::AnswerOk);
    Click(&dialog, dlg::IdOk);
    QVERIFY(dialog.result() != QDialog::Accepted);
    QCOMPARE(m_session.boxes->boxes.size(), 1);
    QCOMPARE(m_session.boxes->boxes[0].text, box);
    // The same dialog goes on with the same bad custom sheet. It closes now because the custom
    // figures count only while that stock is the one chosen.
    dialog.control<QComboBox>(tmpl::escort::Stock)->setCurrentIndex(5); // two tents
    Click(&dialog, dlg::IdOk);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Still the one box from the first attempt.
    QCOMPARE(m_session.boxes->boxes.size(), 1);
    MessageBox::reset();
}

// The dialog: the stocks listed, its refusals, the choice it takes; its
// mnemonics apart.
void TestEscortCards::dialog() {
    // The custom sheet is given a preset's figures, so it is valid and has a known number of
    // labels: thirty.
    LabelSheet custom = PresetSheet(SheetPreset::Avery5160);
    {
        EscortCardDialog dialog(EscortChoice{}, custom);
        QCOMPARE(dialog.control<QComboBox>(tmpl::escort::Stock)->count(), 7);
        // A fresh choice starts on the second entry, the Avery 5163, which is why the start label
        // is first checked against ten.
        QCOMPARE(dialog.control<QComboBox>(tmpl::escort::Stock)->currentIndex(), 1);
        dialog.setControlText(tmpl::escort::StartLabel, "11"); // 5163: ten labels
        MessageBox::setNextAnswer(notify::AnswerOk);
        Click(&dialog, dlg::IdOk);
        QVERIFY(dialog.result() != QDialog::Accepted);
        QCOMPARE(m_session.boxes->boxes.size(), 1);
        QCOMPARE(m_session.boxes->boxes[0].text,
                 QStringLiteral("Please enter a start label from 1 to 10."));
    }
    {
        EscortCardDialog dialog(EscortChoice{}, custom);
        dialog.control<QComboBox>(tmpl::escort::Stock)->setCurrentIndex(4); // the custom sheet
        dialog.setChecked(tmpl::escort::PerGuest, false);
        dialog.setChecked(tmpl::escort::PerFamily, true);
        // The limit follows the stock chosen: 30 is taken here, while 11 was too much for the
        // sheet of ten.
        dialog.setControlText(tmpl::escort::StartLabel, "30");
        Click(&dialog, dlg::IdOk);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The choice keeps the position in the stock list, not a sheet. EscortJobOf turns position
        // 4 into the custom sheet, which has to be passed to it again.
        QCOMPARE(dialog.choice(), (EscortChoice{4, EscortGrouping::PerFamily, 30}));
        QCOMPARE(EscortJobOf(dialog.choice(), custom).sheet, custom);
    }
    {
        EscortCardDialog dialog(EscortChoice{}, custom);
        dialog.control<QComboBox>(tmpl::escort::Stock)->setCurrentIndex(6); // four tents
        // Tents have no start label to speak of, so an empty field must not hold up the dialog.
        dialog.setControlText(tmpl::escort::StartLabel, "");
        Click(&dialog, dlg::IdOk);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(EscortJobOf(dialog.choice(), custom).stock, EscortStock::FourTents);
    }
    QSet<QChar> mnemonics;
    for (const dlg::Control& control : tmpl::EscortCardsTemplate().controls) {
        const QString text = QString::fromLatin1(control.text);
        // The letter after the ampersand is the mnemonic, compared in lower case because the keys
        // do not tell the cases apart. A text without an ampersand is passed over.
        if (const qsizetype amp = text.indexOf('&'); amp >= 0) {
            QVERIFY2(!mnemonics.contains(text.at(amp + 1).toLower()), qPrintable(text));
            mnemonics.insert(text.at(amp + 1).toLower());
        }
    }
    // The exact count also notices a mnemonic that was lost, which the check for doubles would let
    // pass.
    QCOMPARE(mnemonics.size(), 6);
    MessageBox::reset();
}

// The command: the dialog (per family, from label 3), the preview, Print
// into the PDF file, the families read back in their order.
void TestEscortCards::commandThroughPreview() {
    // The file is read back with this outside program; without it the test is skipped, not failed.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QSKIP("pdftotext is not installed");
    }
    Wedding();
    const QString file = m_session.dir->file("Escort Cards.pdf");
    DialogScript dialogs;
    // All answers are laid out before the command is called, since the call returns only after its
    // dialogs and the preview have closed.
    dialogs.answerPrint(PrintDialogAnswer::previewed(PdfSetup(file)));
    Script script;
    script.On("EscortCards", [](TemplateDialog* dialog) {
        Click(dialog, tmpl::escort::PerFamily);
        dialog->setControlText(tmpl::escort::StartLabel, QStringLiteral("3"));
        Click(dialog, dlg::IdOk);
    });
    const PreviewAnswer preview("print");
    PrintEscortCardsCommand(nullptr);
    // Shows that the dialog did open and was answered; without this, a command that ended early
    // would be noticed only by its missing output.
    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY(!preview.pages().isEmpty());
    QCOMPARE(dialogs.printRequests().first().document, QStringLiteral("Escort Cards"));
    QVERIFY(m_session.boxes->boxes.isEmpty());
    // Labels 3 to 5 of an Avery 5163 sheet, read back row by row.
    QStringList lines = pdftest::Lines(pdftest::Text(file));
    // Sorted so that the test does not depend on the order in which the text of labels side by
    // side is read. This sort goes by character code, which is why Ávila comes last here although
    // its card comes first.
    lines.sort();
    QCOMPARE(lines, (QStringList{"Baker", "Table 1", "Table 2", "Tables 2, 4", "Zeller", "Ávila"}));
    // Three families on labels 3 to 5 of ten stay on the first sheet.
    QCOMPARE(pdftest::PageCount(file), 1);
}

// A Letter sheet (the Avery 5163 chosen in the dialog) with A4 paper chosen
// in the print dialog: refused with the sizes before the preview opens;
// nothing is written.
void TestEscortCards::commandRefusesSmallerPaper() {
    Wedding();
    const QString file = m_session.dir->file("Escort Cards.pdf");
    PrinterSetup setup = PdfSetup(file);
    // Only the paper is changed; the output still goes to the file whose absence is checked at the
    // end.
    setup.pageLayout = Paper("A4", QPageLayout::Portrait);
    DialogScript dialogs;
    dialogs.answerPrint(PrintDialogAnswer::previewed(setup));
    Script script;
    // OK is pressed on the dialog as it opens, which leaves the stock at the Avery 5163.
    script.On("EscortCards", [](TemplateDialog* dialog) { Click(dialog, dlg::IdOk); });
    // Closes a preview should one wrongly open, so that the checks below tell.
    const PreviewAnswer preview("close");
    PrintEscortCardsCommand(nullptr);
    QVERIFY2(script.done(), qPrintable(script.report()));
    // Asked once: after the refusal the command ends and does not bring the print dialog up again.
    QCOMPARE(dialogs.printRequests().size(), 1);
    QCOMPARE(m_session.boxes->boxes.size(), 1);
    // Only the start with the two sizes is compared; stockAgainstPaper checks the full wording.
    QVERIFY2(m_session.boxes->boxes[0].text.startsWith(
                 "The label sheet is 8.5\u00A0\u00D7\u00A011\u00A0in, larger than the paper "
                 "chosen (8.27\u00A0\u00D7\u00A011.69\u00A0in)"),
             qPrintable(m_session.boxes->boxes[0].text));
    QVERIFY(!QFileInfo::exists(file));
    // The script for the preview was ready, so no pages here means that no preview came up.
    QVERIFY(preview.pages().isEmpty());
}

QTEST_MAIN(TestEscortCards)
#include "tst_escortcards.moc"
