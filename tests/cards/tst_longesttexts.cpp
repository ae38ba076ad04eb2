// SPDX-License-Identifier: GPL-3.0-or-later
// The longest texts the fields hold (support/LongestTexts.h) printed as
// place cards with every picture, label strips, inside and outside
// envelopes and every address label sheet, on Letter and A4 paper: at 300
// and 600 dots per inch on a recording device that measures with the
// printer's own fonts, and into PDF files read back with pdftotext. Every
// text lies inside the printable area and inside the card, label area or
// envelope it belongs to, and every guest's full name is on their card.
#include "cards/Invitations.h"
#include "cards/LabelSheets.h"
#include "cards/PlaceCardPictures.h"
#include "cards/PlaceCards.h"

#include "device/PainterDevice.h"
#include "device/RecordingDevice.h"
#include "print/MeasuredDevice.h"
#include "print/PdfText.h"
#include "print/ReportFont.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/TestHooks.h"
#include "support/DataDir.h"
#include "support/LongestTexts.h"
#include "toolkit/MessageBox.h"
#include "store/ProgramDir.h"

#include "CardsFixture.h"

#include <QFontDatabase>
#include <QPageLayout>
#include <QPageSize>
#include <QRegularExpression>
#include <QtTest>
#include <algorithm>
#include <memory>

using namespace cardsdata;

// Lets envelopes_data() put an InvitationKind into a typed column and envelopes() take it out
// again with QFETCH. labelSheets_data() needs no such line for its presets, because it passes them
// as int.
Q_DECLARE_METATYPE(InvitationKind)

namespace {

// "None" is a row of its own, not a picture: placeCards() turns it into an empty path and then
// expects no bitmap at all.
const QStringList kPictures{"Couple", "Champgn", "Bells", "Flowers", "Roses", "None"};

// Any name other than "A4" gives Letter. One layout serves both the measuring device and the PDF
// setup of a row, so rooms worked out for the recording also hold for the file.
QPageLayout Paper(const QString& name) {
    const QPageSize size(name == "A4" ? QPageSize::A4 : QPageSize::Letter);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0.125, 0.125, 0.125, 0.125),
                       QPageLayout::Inch);
}

// One drawn piece of text with the cell it fills: its measured width by the height of its font, in
// device units from the corner of the printable area. Pages count from 1, which is why
// placeCards() subtracts 1 to number the cards.
struct TextBox {
    int page = 0;
    QRect box;
    QString text;
};

// Where each text of the recording lies on its page, from the metrics the
// device answers: TextOut by its alignment and turn, DrawText line by line.
QVector<TextBox> TextBoxes(const RecordingDevice& device) {
    QVector<TextBox> boxes;
    for (const DeviceCall& call : device.recording().calls) {
        // A DrawText call is recorded with the lines it was broken into, so each line gets a box
        // of its own. The rectangle of the call would only show where the text was allowed to go,
        // not where it went.
        if (call.kind == DeviceCall::DrawText) {
            const TextMetrics metrics = device.metricsOf(call.font);
            for (const PrintTextLine& line : call.lines) {
                if (!line.text.isEmpty()) {
                    boxes.append({call.page,
                                  QRect(line.x, line.y, device.textWidthOf(call.font, line.text),
                                        metrics.height),
                                  line.text});
                }
            }
            continue;
        }
        // Bitmaps and page calls hold no text and are passed over here; placeCards() looks at the
        // bitmaps itself.
        if (call.kind != DeviceCall::TextOut || call.text.isEmpty()) {
            continue;
        }
        const TextMetrics m = device.metricsOf(call.font);
        const int w = device.textWidthOf(call.font, call.text);
        const unsigned horizontal = call.align & PrintDevice::HorizontalAlignMask;
        const unsigned vertical = call.align & PrintDevice::VerticalAlignMask;
        // Along the baseline from the reference point, and from the
        // baseline's side the text's top faces ("up") to its other side.
        const int alongStart = horizontal == PrintDevice::AlignRight    ? -w
                               : horizontal == PrintDevice::AlignCenter ? -w / 2
                                                                        : 0;
        int upFrom = 0; // the cell from -upFrom..(height-upFrom) towards "down"
        // With bottom alignment the whole cell lies above the reference point, with baseline
        // alignment only the ascent does, and otherwise the cell starts at the point. For example
        // a font 50 high with an ascent of 40, set on a baseline at y = 200, fills 160 to 210.
        if (vertical == PrintDevice::AlignBottom) {
            upFrom = m.height;
        } else if (vertical == PrintDevice::AlignBaseline) {
            upFrom = m.ascent;
        }
        const int x = call.point.x();
        const int y = call.point.y();
        // A call recorded without a font counts as upright.
        const int escapement = call.font ? call.font->escapement : 0;
        QRect box;
        // For turned text the cell's height runs across the page and its width down it, so the two
        // change places in the box. Top-aligned text running down from x = 300 in a font 50 high
        // fills 250 to 300 across. Running up, left-aligned text of width w ends at y and starts
        // at y - w, which is why the start along the baseline is subtracted there and added here.
        if (escapement == EscapementDown) {
            // Runs down the page; its top faces right.
            box = QRect(x - (m.height - upFrom), y + alongStart, m.height, w);
        } else if (escapement == EscapementUp) {
            // Runs up the page; its top faces left.
            box = QRect(x - upFrom, y - alongStart - w, m.height, w);
        } else {
            box = QRect(x + alongStart, y - upFrom, w, m.height);
        }
        boxes.append({call.page, box, call.text});
    }
    return boxes;
}

// Built from width and height because QRect::right() is left + width - 1: the constructor that
// takes two corners counts both as inside and would make the room one unit too large each way.
QRect ToRect(const PrintRect& r) {
    return QRect(r.left, r.top, r.width(), r.height());
}

// The first of the rooms that holds the box, or -1.
int RoomOf(const QRect& box, const QVector<QRect>& rooms) {
    for (int i = 0; i < rooms.size(); ++i) {
        // The whole box has to be inside, with touching edges allowed. Text that crosses from one
        // card to the next is therefore in no room, even if each half lies on a card. Where rooms
        // overlap, the first one wins.
        if (rooms[i].contains(box)) {
            return i;
        }
    }
    return -1;
}

// One word of a PDF page as pdftotext -bbox gives it, in points.
struct PdfWord {
    // Counted from 1, so the size of the word's page is PdfPages::sizes[page - 1].
    int page = 0;
    QRectF box;
    QString text;
};

struct PdfPages {
    QVector<QSizeF> sizes;
    QVector<PdfWord> words;
};

// Reads pages and words in a single pass, in the order of the tool's output. A word belongs to the
// page element last seen before it, so the number of sizes collected so far is its page number.
PdfPages ReadBoxes(const QString& file) {
    PdfPages pages;
    // No output from the tool becomes an empty string and so a result without pages. It is up to
    // the callers to notice that: CheckPdfWords() reports it, and placeCards() misses the names.
    const QString html = pdftest::RunTool("pdftotext", {"-bbox", file, "-"}).value_or(QString());
    static const QRegularExpression page(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
    // The word pattern accepts a minus sign in its coordinates, so that a word reaching past the
    // left or top edge is still read and can be reported, not skipped as a line that does not
    // match.
    static const QRegularExpression word(
        R"re(<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)</word>)re");
    // In the joined pattern the groups are numbered through: 1 and 2 are the page's width and
    // height, 3 to 6 the word's box and 7 its text. A new group in the page pattern would shift
    // all the word's numbers below.
    static const QRegularExpression any(page.pattern() + "|" + word.pattern());
    for (auto it = any.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Group 1 takes part only when the page half of the pattern matched; for a word it is
        // empty.
        if (!m.captured(1).isEmpty()) {
            pages.sizes.append(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()));
            continue;
        }
        PdfWord w;
        w.page = int(pages.sizes.size());
        w.box = QRectF(QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()),
                       QPointF(m.captured(5).toDouble(), m.captured(6).toDouble()));
        w.text = m.captured(7);
        w.text.replace("&amp;", "&")
            .replace("&lt;", "<")
            .replace("&gt;", ">")
            .replace("&quot;", "\"");
        pages.words.append(w);
    }
    return pages;
}

// Rooms in device units (300 dots per inch, from the printable area's
// corner) as rectangles of the PDF page in points; `slack` points are
// allowed for the faces' own glyph boxes.
QVector<QRectF> InPoints(const QVector<QRect>& rooms, const QPageLayout& layout, double slack) {
    // The PDF measures from the corner of the paper, the rooms from the corner of the printable
    // area, so the margins are added before scaling. At 300 units to the inch one unit is 0.24
    // points: a room 600 units wide becomes 144 points, and 146 with a slack of 1 on either side.
    const QMargins margins = layout.marginsPixels(PainterDevice::Resolution);
    const double scale = 72.0 / PainterDevice::Resolution;
    QVector<QRectF> points;
    for (const QRect& room : rooms) {
        points.append(QRectF((room.left() + margins.left()) * scale - slack,
                             (room.top() + margins.top()) * scale - slack,
                             room.width() * scale + 2 * slack, room.height() * scale + 2 * slack));
    }
    return points;
}

// Every word of the file lies on its page and in one of the rooms; the
// words of each room in order.
QVector<QStringList> CheckPdfWords(const QString& file, const QVector<QRectF>& rooms,
                                   QStringList& problems) {
    // The rooms are the same for every page, and words from the same room on different pages end
    // up in one list. That suits the label and envelope tests, which only look at `problems`;
    // placeCards() has to tell the pages apart and goes through the words itself.
    const PdfPages pages = ReadBoxes(file);
    QVector<QStringList> inRoom(rooms.size());
    // Without this a file that could not be read would have no words to complain about and would
    // pass.
    if (pages.sizes.isEmpty()) {
        problems << "no pages in " + file;
    }
    for (const PdfWord& word : pages.words) {
        // value() answers a default size when there is no such page, where operator[] would be out
        // of range.
        const QSizeF size = pages.sizes.value(word.page - 1);
        const QRectF page(QPointF(0, 0), size);
        const QString where = QStringLiteral("\"%1\" on page %2 at %3,%4-%5,%6")
                                  .arg(word.text)
                                  .arg(word.page)
                                  .arg(word.box.left())
                                  .arg(word.box.top())
                                  .arg(word.box.right())
                                  .arg(word.box.bottom());
        if (!page.contains(word.box)) {
            problems << where + " leaves the page";
            // One problem for each word: a word off the page is not reported again for being in no
            // room.
            continue;
        }
        int found = -1;
        for (int i = 0; i < rooms.size() && found < 0; ++i) {
            if (rooms[i].contains(word.box)) {
                found = i;
            }
        }
        if (found < 0) {
            problems << where + " is in no card, label or envelope";
        } else {
            inRoom[found] << word.text;
        }
    }
    return inRoom;
}

// The letters of a text without its spaces, sorted: the same name broken
// onto two lines or read back word by word has the same letters.
QString Letters(const QString& text) {
    // Works on a copy, since remove() changes the string in place. "Ann Lee" and "Lee Ann" both
    // give "ALeenn", so the order in which words are read back does not matter. The order is
    // compared on the recording instead, where the lines come as they were drawn.
    QString letters = QString(text).remove(' ');
    std::sort(letters.begin(), letters.end());
    return letters;
}

struct Guest {
    QString family;
    QString name; // as on the card
};

// Family by family and member by member. placeCards() relies on this being the order of the cards:
// guest i is expected on card i, counted from 0 through all pages.
QVector<Guest> SeatedGuests() {
    QVector<Guest> guests;
    for (const longest::Family& family : longest::Families()) {
        for (const QString& member : family.members) {
            guests.append({family.name, member + ' ' + family.name});
        }
    }
    return guests;
}

QString Describe(const TextBox& box) {
    return QStringLiteral("\"%1\" on page %2 at %3,%4 %5x%6")
        .arg(box.text)
        .arg(box.page)
        .arg(box.box.x())
        .arg(box.box.y())
        .arg(box.box.width())
        .arg(box.box.height());
}

} // namespace

// Each test prints twice through the same printing function. The first print goes to a
// MeasuredDevice, whose recording TextBoxes() turns into boxes that must each fit one of the rooms
// worked out for the row. The second, made only at the PDF's own resolution and when pdftotext is
// found, goes to a file whose words are held against the same rooms in points. Problems are
// gathered in a list and checked at the end, so that one run names all the texts that stray.
class TestLongestTexts : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void placeCards_data();
    void placeCards();
    void labelStrips_data();
    void labelStrips();
    void envelopes_data();
    void envelopes();
    void labelSheets_data();
    void labelSheets();

  private:
    // Made anew for each data row; it holds the tables as well as the measuring and PDF files, so
    // nothing is left over from one row to the next.
    std::unique_ptr<DataDir> m_dir;
    FontDescription m_font;
};

void TestLongestTexts::initTestCase() {
    InstallDialogTestMode();
}

// Qt Test calls this before every data row, not once for each test, so each row prints from
// freshly written tables.
void TestLongestTexts::init() {
    // cleanup() fails a row for any problem listed by then, so the list has to start empty.
    MessageBox::reset();
    m_dir = std::make_unique<DataDir>();
    QVERIFY(m_dir->ok());
    OpenWeddingRecord();
    QVERIFY(longest::Write());
    // The texts are as long as their fields.
    const longest::Family widest = longest::Families().first();
    // If a field is made wider in its schema and the texts are not, the row stops here and does
    // not pass with texts shorter than the field can hold. Only the first family and its first
    // member are measured, so these have to remain the ones that fill their fields.
    QCOMPARE(widest.name.size(), longest::Width(guest::Schema, guest::FamilyName));
    QCOMPARE(widest.address.size(), longest::Width(guest::Schema, guest::Address));
    QCOMPARE(widest.inside.size(), longest::Width(guest::Schema, guest::Inside));
    QCOMPARE(widest.members.first().size(), longest::Width(names::Schema, names::Name));
    QCOMPARE(longest::ReturnAddress().size(), longest::Width(wedd::Schema, wedd::Address));
    SetProgramDirectoryForTests(ProgramDir());
    m_font = StartingReportFont();
}

void TestLongestTexts::cleanup() {
    // The tables are closed while their directory still exists; only then is the DataDir let go.
    CloseLongLivedTables();
    m_dir.reset();
    ResetTestHooks();
    // Comes last because a failed QVERIFY2 returns at once: the tables, the directory and the
    // hooks are already dealt with when it does.
    QVERIFY2(MessageBox::problems().isEmpty(), qPrintable(MessageBox::problems().join('\n')));
}

// ---- Place cards ------------------------------------------------------------------------

void TestLongestTexts::placeCards_data() {
    QTest::addColumn<QString>("paper");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QString>("picture");
    // Two papers, two resolutions and six picture names make 24 rows, of which the 12 at 300 dpi
    // go on to a PDF.
    for (const QString paper : {"Letter", "A4"}) {
        for (int dpi : {300, 600}) {
            for (const QString& picture : kPictures) {
                QTest::addRow("%s, %d dpi, %s", qPrintable(paper), dpi, qPrintable(picture))
                    << paper << dpi << picture;
            }
        }
    }
}

// Checks place and content: every text and picture lies on a single card, and card by card the
// names are those of SeatedGuests() in the same order.
void TestLongestTexts::placeCards() {
    QFETCH(QString, paper);
    QFETCH(int, dpi);
    QFETCH(QString, picture);
    const QPageLayout layout = Paper(paper);
    const QString path = picture == "None" ? QString() : PlaceCardFile(picture);
    const QVector<Guest> guests = SeatedGuests();

    MeasuredDevice device(layout, dpi, m_dir->file("measure.pdf"));
    const PlaceCardsResult result = PrintPlaceCards(device, m_font, path, longest::kTable);
    QVERIFY(result.printed);
    // Names may be made smaller or broken onto more lines, but none may be cut, not even the
    // longest.
    QVERIFY2(result.cut.isEmpty(), qPrintable(result.cut.join('\n')));
    const int w = device.printableWidth();
    const int h = device.printableHeight();
    // The four quarters of the printable area, left to right and then down. The right and lower
    // ones take what is left after the halving, so an odd size loses no unit: a width of 2475
    // gives 1237 and 1238.
    const QVector<QRect> cards{QRect(0, 0, w / 2, h / 2), QRect(w / 2, 0, w - w / 2, h / 2),
                               QRect(0, h / 2, w / 2, h - h / 2),
                               QRect(w / 2, h / 2, w - w / 2, h - h / 2)};
    // The names of each card (page and place), in the order drawn.
    QMap<int, QStringList> names;
    QStringList problems;
    for (const TextBox& box : TextBoxes(device)) {
        const int card = RoomOf(box.box, cards);
        if (card < 0) {
            problems << Describe(box) + " leaves its card";
            continue;
        }
        // The line with the table is on the card too but is no part of the name, so it has to stay
        // out of the comparison below.
        if (!box.text.startsWith("Table ")) {
            // Numbers the cards through all pages: the third card (2) of page 2 is 1 * 4 + 2 = 6.
            // A QMap is walked by ascending key, so the loop below meets the cards in this order
            // however they were drawn.
            names[(box.page - 1) * 4 + card] << box.text;
        }
    }
    int pictures = 0;
    for (const DeviceCall& call : device.recording().callsOf(DeviceCall::Bitmap)) {
        ++pictures;
        // An inch high (or less, for a picture wider than the card's half).
        QVERIFY(call.size.height() <= dpi && call.size.height() >= dpi / 2);
        if (RoomOf(ToRect(call.rect), cards) < 0) {
            problems << QStringLiteral("the picture at %1,%2 leaves its card")
                            .arg(call.rect.left)
                            .arg(call.rect.top);
        }
    }
    // One picture for each guest's card, and none when the path is empty.
    QCOMPARE(pictures, path.isEmpty() ? 0 : int(guests.size()));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    // Only cards with a name have an entry, so equal counts mean that no guest is missing. It also
    // keeps guests[card] below within its range.
    QCOMPARE(names.size(), guests.size());
    int card = 0;
    for (const QStringList& lines : names) {
        // A name broken at a space comes back whole when its lines are joined with one, provided
        // they were drawn from top to bottom.
        QCOMPARE(lines.join(' '), guests[card].name);
        ++card;
    }

    // The same cards in a PDF file at the printer's own resolution.
    if (dpi != PainterDevice::Resolution || QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        return;
    }
    const QString file = m_dir->file("cards.pdf");
    PrinterSetup setup = PdfSetup(file);
    setup.pageLayout = layout;
    {
        // The inner block ends the device before the file is read back below.
        PainterDevice pdf(setup);
        QVERIFY(PrintPlaceCards(pdf, m_font, path, longest::kTable).printed);
    }
    // Rounded up to whole sheets of four cards: 8 guests give (8 + 3) / 4 = 2 pages, 9 give 3.
    QCOMPARE(pdftest::PageCount(file), int((guests.size() + 3) / 4));
    const PdfPages pages = ReadBoxes(file);
    const QVector<QRectF> rooms = InPoints(cards, layout, 1.0);
    QStringList pdfProblems;
    // Words by card: page by page, four rooms each.
    QMap<int, QStringList> pdfNames;
    // Done here and not with CheckPdfWords(), because a card is known only by its page and its
    // room together.
    for (const PdfWord& word : pages.words) {
        const QRectF paperRect(QPointF(0, 0), pages.sizes.value(word.page - 1));
        int found = -1;
        for (int i = 0; i < rooms.size() && found < 0; ++i) {
            found = rooms[i].contains(word.box) ? i : -1;
        }
        if (!paperRect.contains(word.box) || found < 0) {
            pdfProblems << QStringLiteral("\"%1\" on page %2 leaves its card")
                               .arg(word.text)
                               .arg(word.page);
        } else if (word.text != "Table" && word.text != "1") {
            // The table line is read back as the separate words "Table" and "1", which the
            // condition leaves out; the rest is the guest's name.
            pdfNames[(word.page - 1) * 4 + found] << word.text;
        }
    }
    QVERIFY2(pdfProblems.isEmpty(), qPrintable(pdfProblems.join('\n')));
    // Without a face for Chinese on the machine, those names print as the
    // missing-glyph box, which holds no text to read back.
    const bool hanFace = !QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty();
    for (int i = 0; i < guests.size(); ++i) {
        const QString& name = guests[i].name;
        // A single Han character is enough to pass over the name. Its card has still been checked
        // for words that leave it.
        if (!hanFace && std::any_of(name.begin(), name.end(),
                                    [](QChar c) { return c.script() == QChar::Script_Han; })) {
            continue;
        }
        // Asked first because operator[] on the map would add an empty entry for a missing card,
        // and the failure would not say whose it was.
        QVERIFY2(pdfNames.contains(i), qPrintable(name));
        QCOMPARE(Letters(pdfNames[i].join(QString())), Letters(name));
    }
    QFile::remove(file);
}

// ---- Label strips and envelopes -----------------------------------------------------------

void TestLongestTexts::labelStrips_data() {
    QTest::addColumn<QString>("paper");
    QTest::addColumn<int>("dpi");
    for (const QString paper : {"Letter", "A4"}) {
        for (int dpi : {300, 600}) {
            QTest::addRow("%s, %d dpi", qPrintable(paper), dpi) << paper << dpi;
        }
    }
}

void TestLongestTexts::labelStrips() {
    QFETCH(QString, paper);
    QFETCH(int, dpi);
    const QPageLayout layout = Paper(paper);
    MeasuredDevice device(layout, dpi, m_dir->file("measure.pdf"));
    // The two zeros are in the place of the envelope's width and height, which envelopes() passes;
    // the rooms for strips come from LabelStripAreas() instead.
    const InvitationsResult result =
        PrintInvitationAddresses(device, m_font, InvitationKind::Labels, 0, 0);
    QVERIFY(result.printed);
    const QRect printable(0, 0, device.printableWidth(), device.printableHeight());
    // Three strips to a page with four areas each make twelve rooms, the same for every page.
    const auto roomsAt = [&](int dpiX, int dpiY) {
        QVector<QRect> rooms;
        for (int strip = 0; strip < 3; ++strip) {
            const LabelAreas areas = LabelStripAreas(dpiX, dpiY, strip);
            for (const PrintRect& area :
                 {areas.address, areas.inside, areas.returnAddress, areas.initial}) {
                // An area that reaches past the printable edge counts only as far as the printer
                // can mark the paper.
                rooms << ToRect(area).intersected(printable);
            }
        }
        return rooms;
    };
    const QVector<QRect> rooms = roomsAt(dpi, dpi);
    QStringList problems;
    QStringList drawn;
    for (const TextBox& box : TextBoxes(device)) {
        if (!printable.contains(box.box) || RoomOf(box.box, rooms) < 0) {
            // Kept going after a problem: the text is still added to `drawn`, so that a misplaced
            // line is not also reported as missing.
            problems << Describe(box) + " leaves its area";
        }
        drawn << box.text;
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    // What was neither cut nor left out is there whole.
    for (const longest::Family& family : longest::Families()) {
        // The name has to be put together just as the result lists it, family and number, or a cut
        // family would be taken for an uncut one.
        const QString name = family.name + " (#" + QString::number(family.id) + ")";
        if (!result.cut.contains(name)) {
            // `drawn` holds whole texts and contains() looks for an equal one, so each line of the
            // address must have been drawn unbroken in one piece.
            for (const QString& line : family.address.split("\r\n")) {
                QVERIFY2(drawn.contains(line), qPrintable(line));
            }
        }
    }
    // The families whose full-width texts were made smaller or cut are named.
    QVERIFY(!(result.smaller + result.cut).isEmpty());

    if (dpi != PainterDevice::Resolution || QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        return;
    }
    const QString file = m_dir->file("strips.pdf");
    PrinterSetup setup = PdfSetup(file);
    setup.pageLayout = layout;
    {
        PainterDevice pdf(setup);
        QVERIFY(PrintInvitationAddresses(pdf, m_font, InvitationKind::Labels, 0, 0).printed);
    }
    QStringList pdfProblems;
    // The words by room are not needed: the recording has shown what was printed, and the file is
    // only asked where.
    CheckPdfWords(file, InPoints(rooms, layout, 1.0), pdfProblems);
    QVERIFY2(pdfProblems.isEmpty(), qPrintable(pdfProblems.join('\n')));
    QFile::remove(file);
}

void TestLongestTexts::envelopes_data() {
    QTest::addColumn<QString>("paper");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<InvitationKind>("kind");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    for (const QString paper : {"Letter", "A4"}) {
        for (int dpi : {300, 600}) {
            QTest::addRow("inside, %s, %d dpi", qPrintable(paper), dpi)
                << paper << dpi << InvitationKind::InsideEnvelope << 6.5 << 3.625;
            // An outside envelope prints on a page of its own size.
            QTest::addRow("outside, %s, %d dpi", qPrintable(paper), dpi)
                << paper << dpi << InvitationKind::OutsideEnvelope << 9.5 << 4.125;
        }
    }
}

// Inside envelopes are printed on the row's paper, outside ones on a page cut to the envelope, so
// the layout is settled before any device is made from it.
void TestLongestTexts::envelopes() {
    QFETCH(QString, paper);
    QFETCH(int, dpi);
    QFETCH(InvitationKind, kind);
    QFETCH(double, width);
    QFETCH(double, height);
    QPageLayout layout = Paper(paper);
    if (kind == InvitationKind::OutsideEnvelope) {
        // This setup prints nothing; it only hands the row's paper to EnvelopePageLayout(), whose
        // answer replaces that paper for the rest of the test.
        PrinterSetup chosen = PdfSetup(m_dir->file("envelopes.pdf"));
        chosen.pageLayout = layout;
        layout = EnvelopePageLayout(chosen, width, height);
    }
    MeasuredDevice device(layout, dpi, m_dir->file("measure.pdf"));
    const InvitationsResult result = PrintInvitationAddresses(device, m_font, kind, width, height);
    QVERIFY(result.printed);
    // One envelope to a page and one page for each family, whatever had to be cut.
    QCOMPARE(device.pageCount(), int(longest::Families().size()));
    const QRect printable(0, 0, device.printableWidth(), device.printableHeight());
    // The conversion to int rounds down, which keeps the room on the strict side: 4.125 in at 300
    // dpi is 1237.5 and counts as 1237. What the printer cannot reach is taken off as well.
    const QRect envelope = QRect(0, 0, int(width * dpi), int(height * dpi)).intersected(printable);
    QStringList problems;
    QStringList drawn;
    for (const TextBox& box : TextBoxes(device)) {
        if (!envelope.contains(box.box)) {
            problems << Describe(box) + " leaves the envelope";
        }
        drawn << box.text;
    }
    // Lying on the envelope is not enough for these: a text could run out of its own area into
    // another and still be on the paper. TextOut calls are left out because they carry only a
    // point.
    for (const DeviceCall& call : device.recording().callsOf(DeviceCall::DrawText)) {
        // Each text inside its own area as well.
        for (const PrintTextLine& line : call.lines) {
            const QRect box(line.x, line.y, device.textWidthOf(call.font, line.text),
                            device.metricsOf(call.font).height);
            if (!line.text.isEmpty() && !ToRect(call.rect).contains(box)) {
                problems << "\"" + line.text + "\" leaves its area";
            }
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    // The inside texts wrap at whole words: what was not cut is there word
    // for word.
    for (const longest::Family& family : longest::Families()) {
        const QString name = family.name + " (#" + QString::number(family.id) + ")";
        const QString text =
            kind == InvitationKind::InsideEnvelope ? family.inside : family.address;
        if (!result.cut.contains(name)) {
            // Wrapping may put any two words on different lines, so the lines are joined again and
            // each word is looked for by itself. The line breaks of the stored text become spaces
            // first, or the last word of one line and the first of the next would be sought as
            // one.
            const QString joined = drawn.join(' ');
            for (const QString& word : QString(text).replace("\r\n", " ").split(' ')) {
                QVERIFY2(joined.contains(word), qPrintable(word));
            }
        }
    }

    if (dpi != PainterDevice::Resolution || QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        return;
    }
    const QString file = m_dir->file("envelopes.pdf");
    PrinterSetup setup = PdfSetup(file);
    setup.pageLayout = layout;
    {
        PainterDevice pdf(setup);
        QVERIFY(PrintInvitationAddresses(pdf, m_font, kind, width, height).printed);
    }
    // 9.5 x 4.125 in at 72 points to the inch is 684 x 297. Inside envelopes keep the row's paper
    // and are not asked for a size.
    if (kind == InvitationKind::OutsideEnvelope) {
        // The page is the envelope, landscape.
        QVERIFY2(pdftest::Info(file).contains(QRegularExpression("Page size: +684 x 297 pts")),
                 qPrintable(pdftest::Info(file)));
    }
    QStringList pdfProblems;
    CheckPdfWords(file, InPoints({envelope}, layout, 1.0), pdfProblems);
    QVERIFY2(pdfProblems.isEmpty(), qPrintable(pdfProblems.join('\n')));
    QFile::remove(file);
}

// ---- Address label sheets ---------------------------------------------------------------

void TestLongestTexts::labelSheets_data() {
    QTest::addColumn<QString>("paper");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("preset");
    for (const SheetPreset preset : kPresets) {
        // Sheets measured in inches are printed on Letter and those in millimetres on A4, so paper
        // is not varied on its own as in the other tests.
        const QString paper = PresetSheet(preset).unit == SheetUnit::Inches ? "Letter" : "A4";
        for (int dpi : {300, 600}) {
            QTest::addRow("%s, %d dpi", qPrintable(PresetName(preset)), dpi)
                << paper << dpi << int(preset);
        }
    }
}

// Asks only that nothing leaves its label. The lists of smaller and cut addresses are not looked
// at, since what fits depends on the size of each sheet's labels.
void TestLongestTexts::labelSheets() {
    QFETCH(QString, paper);
    QFETCH(int, dpi);
    QFETCH(int, preset);
    const QPageLayout layout = Paper(paper);
    QVector<LabelAddress> addresses;
    // The addresses are read from the guest table that init() filled, the way a real job gets
    // them; the count shows that the filter left no family out.
    QVERIFY(LabelAddresses(FamilyFilter::All, addresses));
    QCOMPARE(addresses.size(), longest::Families().size());
    LabelJob job;
    job.sheet = PresetSheet(SheetPreset(preset));
    job.font = m_font;
    // Labels count from 1. The origin goes into the placement so that the rooms come out measured
    // from the printable corner, as the recorded texts are.
    const auto roomsAt = [&](int resolution, const QPoint& origin) {
        LabelPlacement placement;
        placement.printableOrigin = origin;
        QVector<QRect> rooms;
        for (int label = 1; label <= job.sheet.perSheet(); ++label) {
            rooms << ToRect(LabelRect(job.sheet, label, resolution, resolution, placement));
        }
        return rooms;
    };
    const QMargins margins = layout.marginsPixels(dpi);
    // The job and the rooms must be given the same origin; with different ones every label would
    // seem shifted by the margins.
    job.placement.printableOrigin = QPoint(margins.left(), margins.top());
    MeasuredDevice device(layout, dpi, m_dir->file("measure.pdf"));
    const LabelPrintResult result = PrintAddressLabels(device, job, addresses);
    QVERIFY(result.printed);
    const QVector<QRect> rooms = roomsAt(dpi, job.placement.printableOrigin);
    const QRect printable(0, 0, device.printableWidth(), device.printableHeight());
    QStringList problems;
    for (const TextBox& box : TextBoxes(device)) {
        if (!printable.contains(box.box) || RoomOf(box.box, rooms) < 0) {
            problems << Describe(box) + " leaves its label";
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));

    if (dpi != PainterDevice::Resolution || QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        return;
    }
    const QString file = m_dir->file("labels.pdf");
    PrinterSetup setup = PdfSetup(file);
    setup.pageLayout = layout;
    {
        PainterDevice pdf(setup);
        // The job can be used again with its origin unchanged, because this point is reached only
        // when the row's resolution is the PDF's own.
        QVERIFY(PrintAddressLabels(pdf, job, addresses).printed);
    }
    QStringList pdfProblems;
    CheckPdfWords(file, InPoints(rooms, layout, 1.0), pdfProblems);
    QVERIFY2(pdfProblems.isEmpty(), qPrintable(pdfProblems.join('\n')));
    QFile::remove(file);
}

QTEST_MAIN(TestLongestTexts)
#include "tst_longesttexts.moc"
