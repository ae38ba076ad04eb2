// SPDX-License-Identifier: GPL-3.0-or-later
// The print devices: the recording device's records and metric model, text
// layout in rectangles, and the Qt device's PDF output read back with
// poppler (text, rotated text, word wrap, shapes and pictures on device
// pixels, metrics that agree with the recording device).
#include "device/PainterDevice.h"
#include "device/RecordingDevice.h"
#include "print/PdfText.h"
#include "support/TemporaryDirOnUse.h"

#include <QFontInfo>
#include <QMap>
#include <QPrinter>
#include <cmath>
#include <QTemporaryDir>
#include <QtTest>

// Drives two implementations of PrintDevice with the same calls: one keeps them as records, the
// other paints a PDF. Tests of the recording device compare its list of described calls and its
// arithmetic for fonts and text lines. Tests that read a PDF back end the document first, then
// look at its extracted text or at a rendered page image. ListReport joins the two sides by
// running one report on both devices. The normal order of calls is startDoc, startPage, drawing,
// endPage, endDoc, and several tests break it on purpose to fix the answers.
Q_DECLARE_METATYPE(QVector<PrintTextLine>)

namespace {

// At 30 pixels a character, a 900-pixel box takes 30 characters. Both "The quick brown fox jumps
// over" and "the lazy dog and keeps running" are exactly 30 long, which leaves "far away beyond
// the hills" for a third line. Changing a word moves these breaks and the checks in
// wordWrapAndClippingInPdf.
const QString kFox = QStringLiteral(
    "The quick brown fox jumps over the lazy dog and keeps running far away beyond the hills");

// A positive height is the height of the whole character cell, a negative one the em height. The
// escapement is in tenths of a degree, so 900 runs up the page and 2700 down. Width 0 asks for the
// natural proportions of the face. The escapement comes before the width, so a wide font needs
// Face(name, 90, 0, 60).
FontDescription Face(const QString& face, int height, int escapement = 0, int width = 0) {
    FontDescription font;
    font.faceName = face;
    font.height = height;
    font.width = width;
    font.escapement = escapement;
    font.weight = FontWeightNormal;
    return font;
}

// Bounding box of the dark pixels of an image inside `area` (image pixels).
QRect InkBox(const QImage& image, const QRect& area) {
    // The limits start inside out, so the first dark pixel sets all four of them.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    // Clipping keeps image.pixel() within its valid range when the area reaches over the edge of
    // the image.
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // No pixel was dark. The null rectangle lets callers tell this apart from a box of one pixel.
    if (left == INT_MAX) {
        return QRect();
    }
    // The two corners are inclusive: dark columns 10 to 12 give a width of 3.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Uses the same threshold as InkBox but does no clipping, so the caller must keep x and y inside
// the image.
bool Dark(const QImage& image, int x, int y) {
    return qGray(image.pixel(x, y)) < 128;
}

// The Qt device's PDF pages are rendered at 100 dots per inch: a device pixel
// is a third of an image pixel, and the printable area starts 1/8 inch in.
constexpr int kRenderDpi = 100;
// Converts a device coordinate to a rendered one. The margin is 300 / 8 = 37.5 device pixels, so
// 1200 becomes (1200 + 37.5) / 3 = 412.5. It serves for y as well, because the top margin equals
// the left one.
qreal ImageX(int deviceX) {
    return (deviceX + PainterDevice::Resolution / 8.0) / 3.0;
}

// A report in the shape of the list reports: a heading with the page number
// on every page, page breaks by the line model, one line per entry.
void ListReport(PrintDevice& device, int entries) {
    const TextMetrics tm = device.textMetrics();
    // Without external leading a quarter of the height is added: a height of 50 gives 50 + 12 = 62
    // pixels a line, and 3225 printable pixels then hold 52 lines.
    const int lineHeight =
        tm.externalLeading ? tm.height + tm.externalLeading : tm.height + tm.height / 4;
    const int linesPerPage = device.printableHeight() / lineHeight;
    const int margin = 8 * tm.aveCharWidth;
    // Higher than any real line number, so the first entry takes the page-break branch and opens
    // page 1.
    int line = 9999;
    int page = 0;
    device.startDoc(QStringLiteral("Guest List"));
    for (int i = 1; i <= entries; ++i) {
        if (linesPerPage - 12 < line) {
            // Before the first page there is none to end, and an endPage without a page is
            // refused.
            if (page > 0) {
                device.endPage();
            }
            device.startPage();
            ++page;
            line = 6;
            device.textOut(margin, line * lineHeight, QStringLiteral("Guest list as of today"));
            // With AlignRight the x coordinate is the right end of the text, so the page number
            // ends at the margin however many digits it has.
            device.textOut(device.printableWidth() - margin, line * lineHeight,
                           QStringLiteral("Page: %1").arg(page), PrintDevice::AlignRight);
            line = 8;
        }
        device.textOut(margin, line * lineHeight, QStringLiteral("Family %1").arg(i));
        device.textOut(margin + 31 * tm.aveCharWidth, line * lineHeight,
                       QStringLiteral("%1 Oak Street").arg(i * 7));
        ++line;
    }
    // Closes the page left open by the loop, so entries must be at least 1.
    device.endPage();
    device.endDoc();
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. The column names and types there must match the QFETCH lines, or the test
// aborts. Each test makes its own devices, so no font, alignment or open document carries over to
// the next one.
class TestPrintDevice : public QObject {
    Q_OBJECT

  private slots:
    // Recording device
    void recordsReportSequence();
    void refusesDocumentCallsOutOfOrder_data();
    void refusesDocumentCallsOutOfOrder();
    void plannedFailuresAndSharedRecording();
    void fontsAndMetricModel();

    // Text layout in a rectangle
    void layoutText_data();
    void layoutText();

    // Qt device on PDF files
    void pdfTextReadBack();
    void wideCharactersAreDrawn();
    void textAlignmentAndEscapement_data();
    void textAlignmentAndEscapement();
    void wordWrapAndClippingInPdf();
    void shapesAndPicturesOnDevicePixels();
    void metricsAgreeWithRecordingDevice_data();
    void metricsAgreeWithRecordingDevice();
    void sameReportOnBothDevices();
    void fontsResolve_data();
    void fontsResolve();
    void documentRefusalsAndAbandonedDocuments();

  private:
    // Shared by the tests that need a PDF path. They keep apart by file name, while the rows of
    // one test write to the same name in turn.
    TemporaryDirOnUse m_dir;
};

// Makes a mixed sequence of calls, compares the whole list of descriptions in order, and then
// checks fields the descriptions leave out, such as the page number and the positions of laid-out
// lines.
void TestPrintDevice::recordsReportSequence() {
    RecordingDevice device;
    const TextMetrics tm = device.textMetrics();
    QCOMPARE(tm.height, 50);
    QCOMPARE(tm.aveCharWidth, 30);

    QVERIFY(device.startDoc(QStringLiteral("Guest List")));
    QVERIFY(device.startPage());
    device.textOut(240, 300, QStringLiteral("Guest list as of today"));
    device.textOut(2160, 300, QStringLiteral("Page: 1"), PrintDevice::AlignRight);
    device.drawLine(0, 425, 2400, 425);
    device.rectangle(30, 600, 60, 650);
    // The line break makes two lines, at y 700 and 750 with the default height of 50. The
    // description keeps the text unsplit with its break escaped; the split is found in the
    // record's lines.
    device.drawText(PrintRect{0, 700, 300, 900}, QStringLiteral("Line one\r\nLine two"),
                    PrintDevice::DrawLeft);
    // The pixels are left unset because the record checked here shows just the position and size
    // of the picture.
    QImage picture(100, 100, QImage::Format_Mono);
    device.drawBitmap(50, 30, picture);
    FontDescription down = Face(QStringLiteral("Times New Roman"), 100, EscapementDown);
    {
        // The scope selects the font now and puts the earlier one back when it ends. No font was
        // selected before, so the closing record reads "SelectFont default".
        PrintDevice::FontScope scope(device, down);
        // The alignment stays set on the device, and the next textOut, which passes none, is
        // recorded as LB. The scope restores the font but not the alignment: no second
        // SetTextAlign follows in the expected list.
        device.setTextAlign(PrintDevice::AlignBottom | PrintDevice::AlignLeft);
        device.textOut(400, 500, QStringLiteral("Ann Smith"));
    }
    QVERIFY(device.endPage());
    QVERIFY(device.endDoc());

    const QStringList expected = {
        QStringLiteral("StartDoc \"Guest List\""),
        QStringLiteral("StartPage"),
        QStringLiteral("TextOut 240,300 LT \"Guest list as of today\""),
        QStringLiteral("TextOut 2160,300 RT \"Page: 1\""),
        QStringLiteral("Line 0,425 2400,425"),
        QStringLiteral("Rectangle 30,600,60,650"),
        QStringLiteral("DrawText 0,700,300,900 0x0 \"Line one\\r\\nLine two\""),
        QStringLiteral("Bitmap 50,30 100x100"),
        QStringLiteral("SelectFont \"Times New Roman\" h100 w0 wt400 esc2700"),
        QStringLiteral("SetTextAlign LB"),
        QStringLiteral("TextOut 400,500 LB \"Ann Smith\" esc2700"),
        QStringLiteral("SelectFont default"),
        QStringLiteral("EndPage"),
        QStringLiteral("EndDoc"),
    };
    // Comparing the complete list also catches surplus calls, not just missing ones.
    QCOMPARE(device.recording().describe(), expected);

    const DeviceRecording& recording = device.recording();
    const DeviceCall* name = recording.findText(QStringLiteral("Ann Smith"));
    QVERIFY(name);
    QVERIFY(name->font.has_value());
    QCOMPARE(name->font->escapement, EscapementDown);
    QCOMPARE(name->page, 1);
    QVERIFY(name->inPage);
    const QVector<DeviceCall> texts = recording.callsOf(DeviceCall::DrawText);
    QCOMPARE(texts.size(), 1);
    const QVector<PrintTextLine> lines = {{QStringLiteral("Line one"), 0, 700},
                                          {QStringLiteral("Line two"), 0, 750}};
    QCOMPARE(texts.first().lines, lines);
    // Counts the three TextOut calls of the page. The DrawText call is on the same page but is not
    // among them.
    QCOMPARE(recording.textsOnPage(1).size(), 3);
    // The end of the scope brought back the default font, which is reported as no font at all.
    QVERIFY(!device.selectedFont().has_value());
}

// Each letter of a sequence is one call and the digit at the same place is its answer. "SPP" with
// "110" means that the document and the first page start and the second page is refused.
void TestPrintDevice::refusesDocumentCallsOutOfOrder_data() {
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QString>("answers");
    // S = StartDoc, P = StartPage, E = EndPage, D = EndDoc; answers 1 / 0.
    QTest::newRow("ordinary document") << "SPEPED"
                                       << "111111";
    QTest::newRow("page outside a document") << "P"
                                             << "0";
    QTest::newRow("end page without a page") << "SE"
                                             << "10";
    QTest::newRow("second document inside one") << "SS"
                                                << "10";
    QTest::newRow("second page without ending the first") << "SPP"
                                                          << "110";
    QTest::newRow("end document without one") << "D"
                                              << "0";
    QTest::newRow("document without pages") << "SD"
                                            << "11";
    // Ending the document with a page still open is accepted, and some of the PDF tests rely on
    // this to leave out endPage.
    QTest::newRow("end document with a page open") << "SPD"
                                                   << "111";
}

void TestPrintDevice::refusesDocumentCallsOutOfOrder() {
    QFETCH(QString, sequence);
    QFETCH(QString, answers);
    RecordingDevice device;
    QString got;
    for (const QChar c : sequence) {
        bool ok = false;
        switch (c.toLatin1()) {
        case 'S':
            ok = device.startDoc(QStringLiteral("Doc"));
            break;
        case 'P':
            ok = device.startPage();
            break;
        case 'E':
            ok = device.endPage();
            break;
        case 'D':
            ok = device.endDoc();
            break;
        }
        got += ok ? QLatin1Char('1') : QLatin1Char('0');
    }
    QCOMPARE(got, answers);
    // Refused calls are recorded too, so there is one record per letter. For "SPD" this also shows
    // that the page closed by endDoc adds no EndPage record of its own.
    QCOMPARE(device.recording().calls.size(), sequence.size());
}

// The recording is held by a shared pointer so that it outlives the device. That is the way to see
// the AbortDoc written when a device is destroyed inside a document.
void TestPrintDevice::plannedFailuresAndSharedRecording() {
    auto recording = std::make_shared<DeviceRecording>();
    recording->failNth(DeviceCall::StartDoc, 1);
    // The count is of attempts: the first startPage succeeds, the second is refused and the third
    // succeeds again.
    recording->failNth(DeviceCall::StartPage, 2);
    {
        RecordingDevice device(recording);
        QVERIFY(!device.startDoc(QStringLiteral("Place Cards")));
        // A refused start must not leave the device inside a document, or the second attempt would
        // be refused as nested.
        QVERIFY(!device.isInDocument());
        QVERIFY(device.startDoc(QStringLiteral("Place Cards")));
        QVERIFY(device.startPage());
        QVERIFY(device.endPage());
        QVERIFY(!device.startPage());
        QVERIFY(device.startPage());
        // Three attempts, two pages: the refused one takes no page number, so the text below
        // belongs to page 2.
        QCOMPARE(device.pageCount(), 2);
        device.textOut(0, 0, QStringLiteral("left in the middle"));
        // Destroyed in the middle of the document.
    }
    const QStringList expected = {
        QStringLiteral("StartDoc \"Place Cards\" refused"),
        QStringLiteral("StartDoc \"Place Cards\""),
        QStringLiteral("StartPage"),
        QStringLiteral("EndPage"),
        QStringLiteral("StartPage refused"),
        QStringLiteral("StartPage"),
        QStringLiteral("TextOut 0,0 LT \"left in the middle\""),
        QStringLiteral("AbortDoc"),
    };
    QCOMPARE(recording->describe(), expected);
    // Checks the page stored in the record, as the description of a TextOut does not show it.
    QCOMPARE(recording->callsOf(DeviceCall::TextOut).first().page, 2);

    // Failures count from the moment they are planned.
    recording->clear();
    // This device writes to the same recording, now emptied. The failure planned next hits its
    // first endDoc, whatever was called before.
    RecordingDevice again(recording);
    recording->failNth(DeviceCall::EndDoc, 1);
    QVERIFY(again.startDoc(QStringLiteral("x")));
    QVERIFY(!again.endDoc());
    // Even a refused endDoc leaves the document, so the caller need not and cannot end it a second
    // time.
    QVERIFY(!again.isInDocument());
}

// Follows the selected font through the changes a report makes, checking at each step which font
// was replaced and which metrics then apply.
void TestPrintDevice::fontsAndMetricModel() {
    RecordingDevice::Setup setup;
    // The values are positional: height 40 comes first and ascent 32 second, external leading is
    // fifth, then average width 20 and maximum width 24.
    setup.defaultMetrics = TextMetrics{40, 32, 8, 0, 0, 20, 24};
    RecordingDevice device(setup);
    QCOMPARE(device.textExtent(QStringLiteral("Address: ")), QSize(9 * 20, 40));

    const FontDescription large = Face(QStringLiteral("Times New Roman"), 90, 0, 60);
    // selectFont returns the font it replaces. Empty means the default font was in use.
    QVERIFY(!device.selectFont(large).has_value());
    QCOMPARE(device.textMetrics().height, 90);
    // The model puts four fifths of the height above the baseline: 90 * 4 / 5 = 72.
    QCOMPARE(device.textMetrics().ascent, 72);
    QCOMPARE(device.textMetrics().aveCharWidth, 60);
    // Five characters at the requested width of 60 make 300.
    QCOMPARE(device.textExtent(QStringLiteral("Smith")), QSize(300, 90));

    // Width 0: the model's own proportions; height 0: the default height.
    FontDescription natural = Face(QString(), 0);
    const std::optional<FontDescription> previous = device.selectFont(natural);
    QVERIFY(previous.has_value());
    QCOMPARE(*previous, large);
    QCOMPARE(device.textMetrics().height, 40);
    // The natural width is two fifths of the height, 40 * 2 / 5 = 16. It is not the 20 of the
    // default metrics, although the height was taken from them.
    QCOMPARE(device.textMetrics().aveCharWidth, 16);
    // Passing back the optional returned earlier restores the large font. Callers can do this
    // without asking whether it was empty.
    device.selectFont(previous);
    QCOMPARE(device.textMetrics().height, 90);
    device.selectDefaultFont();
    QCOMPARE(device.textMetrics(), setup.defaultMetrics);

    // Tests may choose their own metrics and widths.
    setup.fontMetrics = [](const FontDescription& font) {
        // Takes the place of the built-in model for selected fonts. The odd values 3, 7 and 9
        // differ from what that model would give.
        return TextMetrics{font.height, font.height, 0, 0, 3, 7, 9};
    };
    setup.textWidth = [](const QString& text, const TextMetrics& metrics) {
        // Uses the maximum width and adds 1, so that the result cannot be mistaken for characters
        // times average width.
        return static_cast<int>(text.size()) * metrics.maxCharWidth + 1;
    };
    RecordingDevice custom(setup);
    custom.selectFont(large);
    QCOMPARE(custom.textMetrics().externalLeading, 3);
    // 3 characters * 9 + 1 = 28.
    QCOMPARE(custom.textExtent(QStringLiteral("abc")), QSize(28, 90));
}

void TestPrintDevice::layoutText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<unsigned>("flags");
    // A column of this type needs the Q_DECLARE_METATYPE above, as Qt Test stores the cells by
    // meta type.
    QTest::addColumn<QVector<PrintTextLine>>("expected");
    // Monospaced at 30 pixels a character, 50 high; rectangle from (100, 200).
    using L = PrintTextLine;
    const unsigned wrap = PrintDevice::DrawWordBreak;
    // CR LF counts as one break, and a lone CR or LF as one each. Four lines follow, 50 pixels
    // apart.
    QTest::newRow("own breaks CR LF, CR and LF")
        << "12 Oak St\r\nSpringfield\rIL\n62701" << 1000 << 1000 << 0u
        << QVector<L>{{"12 Oak St", 100, 200},
                      {"Springfield", 100, 250},
                      {"IL", 100, 300},
                      {"62701", 100, 350}};
    // The 18 characters need 540 pixels in a box of 150 and still stay on one line.
    QTest::newRow("no wrap without the flag") << "one two three four" << 250 << 1000 << 0u
                                              << QVector<L>{{"one two three four", 100, 200}};
    // The box is 300 wide and takes ten characters. "one two three" has 13 and breaks before
    // "three", while "three four" has exactly ten and still fits. The spaces at the breaks are
    // dropped.
    QTest::newRow("wrap at spaces")
        << "one two three four five" << 400 << 1000 << wrap
        << QVector<L>{{"one two", 100, 200}, {"three four", 100, 250}, {"five", 100, 300}};
    // The 15 characters need 450 pixels in a box of 300. The word is not split but runs over the
    // right edge, and the next word starts a new line.
    QTest::newRow("word wider than the box stands alone")
        << "a extraordinarily b" << 400 << 1000 << wrap
        << QVector<L>{{"a", 100, 200}, {"extraordinarily", 100, 250}, {"b", 100, 300}};
    // The second CR LF makes an empty line, which keeps its place at y 300 and pushes "four" down
    // to 350.
    QTest::newRow("wrap keeps paragraph breaks")
        << "one two three\r\n\r\nfour" << 400 << 1000 << wrap
        << QVector<L>{
               {"one two", 100, 200}, {"three", 100, 250}, {"", 100, 300}, {"four", 100, 350}};
    // The bottom is exclusive: the fifth line would start at 400, which is the bottom itself.
    QTest::newRow("lines starting at the bottom are dropped")
        << "1\r\n2\r\n3\r\n4\r\n5" << 1000 << 400 << 0u
        << QVector<L>{{"1", 100, 200}, {"2", 100, 250}, {"3", 100, 300}, {"4", 100, 350}};
    // The third line starts at 300, one pixel above the bottom, and that is enough to keep it.
    QTest::newRow("a partly visible line is kept")
        << "1\r\n2\r\n3" << 1000 << 301 << 0u
        << QVector<L>{{"1", 100, 200}, {"2", 100, 250}, {"3", 100, 300}};
    // Without the flag the third line, starting at 300, would be dropped below the bottom of 260.
    QTest::newRow("no clip keeps every line")
        << "1\r\n2\r\n3" << 1000 << 260 << unsigned(PrintDevice::DrawNoClip)
        << QVector<L>{{"1", 100, 200}, {"2", 100, 250}, {"3", 100, 300}};
    // Each line is centred by itself in the 600 pixels: "abc" is 90 wide and starts at 100 + 510 /
    // 2 = 355, "abcdef" is 180 wide and starts at 100 + 420 / 2 = 310.
    QTest::newRow("centred and right-aligned")
        << "abc\r\nabcdef" << 700 << 1000 << unsigned(PrintDevice::DrawCenter)
        << QVector<L>{{"abc", 355, 200}, {"abcdef", 310, 250}};
    // The line ends at the right edge: 700 - 90 = 610.
    QTest::newRow("right") << "abc" << 700 << 1000 << unsigned(PrintDevice::DrawRight)
                           << QVector<L>{{"abc", 610, 200}};
    // The break is removed without a space in its place.
    QTest::newRow("single line drops breaks")
        << "a\r\nb" << 700 << 1000 << unsigned(PrintDevice::DrawSingleLine)
        << QVector<L>{{"ab", 100, 200}};
    // The second line starts at 200 + 50 + 6 = 256. In the other rows the 6 pixels of leading play
    // no part.
    QTest::newRow("external leading in the pitch")
        << "1\r\n2" << 700 << 1000 << unsigned(PrintDevice::DrawExternalLeading)
        << QVector<L>{{"1", 100, 200}, {"2", 100, 256}};
    // One empty line still counts as a line, so drawText returns a height of 50 and not 0.
    QTest::newRow("empty text is one empty line")
        << "" << 700 << 1000 << wrap << QVector<L>{{"", 100, 200}};
}

void TestPrintDevice::layoutText() {
    QFETCH(QString, text);
    QFETCH(int, right);
    QFETCH(int, bottom);
    QFETCH(unsigned, flags);
    QFETCH(QVector<PrintTextLine>, expected);
    RecordingDevice::Setup setup;
    // Sets the external leading, the fifth value, to 6, so the two possible line pitches are 50
    // and 56.
    setup.defaultMetrics = TextMetrics{50, 40, 10, 0, 6, 30, 30};
    RecordingDevice device(setup);
    const PrintRect rect{100, 200, right, bottom};
    QCOMPARE(device.layoutText(rect, text, flags), expected);
    const int pitch = (flags & PrintDevice::DrawExternalLeading) ? 56 : 50;
    // The return value is the number of kept lines times the pitch: the row with external leading
    // gives 2 * 56 = 112. Dropped lines do not count.
    QCOMPARE(device.drawText(rect, text, flags), static_cast<int>(expected.size()) * pitch);
    // The drawing must place its lines just where layoutText said, since reports may plan their
    // space with layoutText beforehand.
    QCOMPARE(device.recording().calls.last().lines, expected);
}

void TestPrintDevice::pdfTextReadBack() {
    const QString file = m_dir.filePath(QStringLiteral("readback.pdf"));
    {
        PainterDevice device(PdfSetup(file));
        QVERIFY(device.isValid());
        QCOMPARE(device.dpiX(), 300);
        QCOMPARE(device.dpiY(), 300);
        // Letter less 1/8 inch all round.
        QVERIFY(std::abs(device.printableWidth() - 2475) <= 1);
        // A Letter page is 2550 by 3300 pixels at 300 dots per inch. Taking 37.5 from each side
        // leaves 2475 by 3225, and the margins of half a pixel are why one pixel of difference is
        // allowed.
        QVERIFY(std::abs(device.printableHeight() - 3225) <= 1);
        const int lineHeight = device.textMetrics().height;
        QVERIFY(device.startDoc(QStringLiteral("Guest List")));
        QVERIFY(device.startPage());
        device.textOut(240, 6 * lineHeight,
                       QStringLiteral("Guest list as of Monday, June 1, 2026"));
        device.textOut(device.printableWidth() - 240, 6 * lineHeight, QStringLiteral("Page: 1"),
                       PrintDevice::AlignRight);
        device.textOut(240, 8 * lineHeight, QStringLiteral("Family Members  Tbl RSVP"));
        QVERIFY(device.endPage());
        QVERIFY(device.startPage());
        device.textOut(240, 6 * lineHeight, QStringLiteral("List contains 3 families."));
        QVERIFY(device.endPage());
        QVERIFY(device.endDoc());
    }
    QCOMPARE(pdftest::PageCount(file), 2);
    const QStringList first = pdftest::Lines(pdftest::Text(file, true, 1));
    // The heading and the page number share one y coordinate, so they are read back as a single
    // line.
    QCOMPARE(first.size(), 2);
    // The start and end are tested separately because the number of spaces extracted between the
    // two texts is not fixed.
    QVERIFY2(first[0].startsWith(QStringLiteral("Guest list as of Monday, June 1, 2026")),
             qPrintable(first[0]));
    QVERIFY2(first[0].endsWith(QStringLiteral("Page: 1")), qPrintable(first[0]));
    // The text was drawn with two spaces between "Members" and "Tbl", and simplified() reduces any
    // such run to one.
    QCOMPARE(first[1].simplified(), QStringLiteral("Family Members Tbl RSVP"));
    QCOMPARE(pdftest::Lines(pdftest::Text(file, true, 2)),
             QStringList{QStringLiteral("List contains 3 families.")});
    // The document name given to startDoc must appear as the title of the PDF.
    const QString info = pdftest::Info(file);
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Guest List"))),
             qPrintable(info));
}

// Chinese, Japanese and Korean names are printed in a font that has their
// characters (found by the font fallback), not as empty boxes.
void TestPrintDevice::wideCharactersAreDrawn() {
    const QString file = m_dir.filePath(QStringLiteral("wide.pdf"));
    const QString names = QStringLiteral("王小明 李 Núñez-Gómez 김민준 さくら");
    {
        PainterDevice device(PdfSetup(file));
        QVERIFY(device.startDoc(QStringLiteral("Place Cards")));
        QVERIFY(device.startPage());
        device.textOut(240, 300, names);
        QVERIFY(device.endPage());
        QVERIFY(device.endDoc());
    }
    const QStringList lines = pdftest::Lines(pdftest::Text(file));
    // The line must equal the whole string, so losing one character of one script fails the test.
    QVERIFY2(lines == QStringList{names},
             qPrintable(lines.join(QLatin1Char('\n')) +
                        QStringLiteral(" (is a font with these characters installed? "
                                       "fonts-wqy-microhei)")));
}

void TestPrintDevice::textAlignmentAndEscapement_data() {
    QTest::addColumn<int>("escapement");
    QTest::addColumn<unsigned>("align");
    QTest::newRow("across, top-left")
        << 0 << unsigned(PrintDevice::AlignLeft | PrintDevice::AlignTop);
    QTest::newRow("across, right")
        << 0 << unsigned(PrintDevice::AlignRight | PrintDevice::AlignTop);
    QTest::newRow("across, baseline")
        << 0 << unsigned(PrintDevice::AlignLeft | PrintDevice::AlignBaseline);
    QTest::newRow("across, bottom-left")
        << 0 << unsigned(PrintDevice::AlignLeft | PrintDevice::AlignBottom);
    QTest::newRow("down the page, top-left")
        << 2700 << unsigned(PrintDevice::AlignLeft | PrintDevice::AlignTop);
    QTest::newRow("down the page, bottom-left")
        << 2700 << unsigned(PrintDevice::AlignLeft | PrintDevice::AlignBottom);
    QTest::newRow("up the page, top-left")
        << 900 << unsigned(PrintDevice::AlignLeft | PrintDevice::AlignTop);
    QTest::newRow("up the page, baseline")
        << 900 << unsigned(PrintDevice::AlignLeft | PrintDevice::AlignBaseline);
}

// Works out from the device's own metrics where the text cell should lie on the page, then checks
// that the rendered ink is inside it, is long enough and runs in the right direction.
void TestPrintDevice::textAlignmentAndEscapement() {
    QFETCH(int, escapement);
    QFETCH(unsigned, align);
    const QString file = m_dir.filePath(QStringLiteral("rotated.pdf"));
    const QString text = QStringLiteral("Table 12 HHH");
    const QPoint ref(1200, 1500);
    // Declared outside the block because they are measured on the device but used after it is
    // gone.
    int w = 0, ascent = 0, descent = 0;
    {
        PainterDevice device(PdfSetup(file));
        device.selectFont(Face(QStringLiteral("Times New Roman"), 120, escapement));
        // The width is the advance along the baseline, also for a turned font, so the frame
        // computed below can use it for all three directions.
        w = device.textExtent(text).width();
        ascent = device.textMetrics().ascent;
        descent = device.textMetrics().descent;
        QVERIFY(device.startDoc(QStringLiteral("Place Cards")));
        QVERIFY(device.startPage());
        device.textOut(ref.x(), ref.y(), text, align);
        // The page is still open here and is closed by endDoc.
        QVERIFY(device.endDoc());
    }
    QVERIFY2(pdftest::Text(file).contains(text), qPrintable(pdftest::Text(file)));

    // The cell of the text in its own frame: along the baseline from a to
    // a + w, across from the top (-ascent) to the bottom (+descent) around
    // the baseline.
    int along = 0;
    if ((align & PrintDevice::HorizontalAlignMask) == PrintDevice::AlignRight) {
        along = -w;
    }
    // With ascent 96 and descent 24, for example, top alignment puts the baseline 96 below the
    // reference point and the cell spans 0 to 120. Bottom alignment puts it 24 above, and the cell
    // spans -120 to 0.
    int baseline = ascent; // distance from the reference point to the baseline
    if ((align & PrintDevice::VerticalAlignMask) == PrintDevice::AlignBaseline) {
        baseline = 0;
    } else if ((align & PrintDevice::VerticalAlignMask) == PrintDevice::AlignBottom) {
        baseline = -descent;
    }
    // Cell corners on the page: (u along the baseline, v towards the bottom).
    auto onPage = [&](int u, int v) {
        // Device y grows downwards, so running up the page subtracts u. For 2700 and top-left
        // alignment, a cell 600 long and 120 high at 1200,1500 has its far corner at 1080,2100: it
        // hangs to the left of the reference point.
        switch (escapement) {
        case 900: // baseline runs up, the bottom of the text faces right
            return QPoint(ref.x() + v, ref.y() - u);
        case 2700: // baseline runs down, the bottom faces left
            return QPoint(ref.x() - v, ref.y() + u);
        default:
            return QPoint(ref.x() + u, ref.y() + v);
        }
    };
    const QPoint c1 = onPage(along, baseline - ascent);
    const QPoint c2 = onPage(along + w, baseline + descent);
    // Two opposite corners are enough because the turns are quarter turns. After a turn the first
    // corner may lie right of or below the second, and normalized() puts them in order.
    const QRect cell = QRect(c1, c2).normalized();

    const QImage page = pdftest::PageImage(file, 1, kRenderDpi);
    QVERIFY(!page.isNull());
    const QRectF cellImage(QPointF(ImageX(cell.left()), ImageX(cell.top())),
                           QPointF(ImageX(cell.right()), ImageX(cell.bottom())));
    // Searches the whole page, so stray ink far from the text fails the test too.
    const QRect ink = InkBox(page, page.rect());
    QVERIFY(!ink.isNull());
    // Two image pixels are six device pixels, room for smoothed edges and rounding.
    const QRectF slack = cellImage.adjusted(-2, -2, 2, 2);
    QVERIFY2(slack.contains(QRectF(ink)),
             qPrintable(QStringLiteral("ink %1,%2 %3x%4 outside the cell %5,%6 %7x%8")
                            .arg(ink.x())
                            .arg(ink.y())
                            .arg(ink.width())
                            .arg(ink.height())
                            .arg(cellImage.x())
                            .arg(cellImage.y())
                            .arg(cellImage.width())
                            .arg(cellImage.height())));
    // The ink runs along (nearly) the whole advance, in the right direction.
    const qreal length = escapement == 0 ? ink.width() : ink.height();
    // Dividing by 3 turns device pixels into image pixels. The missing tenth allows for the blank
    // space before the first and after the last glyph.
    QVERIFY2(length >= 0.9 * w / 3.0, qPrintable(QString::number(length)));
    const qreal thickness = escapement == 0 ? ink.height() : ink.width();
    // Text drawn without its turn would be thick and short when measured this way, and would fail
    // here.
    QVERIFY(thickness < length / 3);
}

void TestPrintDevice::wordWrapAndClippingInPdf() {
    const QString file = m_dir.filePath(QStringLiteral("wrap.pdf"));
    QVector<PrintTextLine> wrapped;
    {
        PainterDevice device(PdfSetup(file));
        const int h = device.textMetrics().height;
        const PrintRect notes{0, 10 * h, 900, 12 * h}; // two lines high
        // Layout needs no open document, so a report can measure its text before it starts
        // printing.
        wrapped = device.layoutText(notes, kFox, PrintDevice::DrawWordBreak);
        QVERIFY(device.startDoc(QStringLiteral("Guest Info")));
        QVERIFY(device.startPage());
        device.drawText(notes, kFox, PrintDevice::DrawWordBreak);
        // An address of five lines in a box four lines high.
        const PrintRect address{1200, 2 * h, 2400, 6 * h};
        // The fifth line would start at 2h + 4h = 6h, the bottom of the box, and is dropped as in
        // the layout tests.
        device.drawText(address,
                        QStringLiteral("Line A1\r\nLine A2\r\nLine A3\r\nLine A4\r\nLine A5"),
                        PrintDevice::DrawLeft);
        QVERIFY(device.endPage());
        QVERIFY(device.endDoc());
    }
    QCOMPARE(wrapped.size(), 2);
    const QString text = pdftest::Text(file, true);
    for (const PrintTextLine& line : wrapped) {
        // The two boxes cover different heights on the page, 2h to 6h and 10h to 12h, so
        // extraction cannot join an address line to a wrapped one.
        QVERIFY2(pdftest::Lines(text).contains(line.text),
                 qPrintable(line.text + QStringLiteral(" not in:\n") + text));
        // The default font is 30 pixels wide per character, so 900 pixels hold at most 30.
        QVERIFY(line.text.size() <= 900 / 30);
    }
    // The fox runs past the two lines: the rest is cut off.
    QVERIFY(text.contains(QStringLiteral("running")));
    // "beyond" falls on the third line, which has no room in a box two lines high.
    QVERIFY(!text.contains(QStringLiteral("beyond")));
    for (const char* shown : {"Line A1", "Line A2", "Line A3", "Line A4"}) {
        QVERIFY2(text.contains(QLatin1String(shown)), shown);
    }
    QVERIFY(!text.contains(QStringLiteral("Line A5")));
}

void TestPrintDevice::shapesAndPicturesOnDevicePixels() {
    const QString file = m_dir.filePath(QStringLiteral("shapes.pdf"));
    QImage picture(99, 99, QImage::Format_Mono);
    // Colour 0 is black, so filling with 0 makes the whole picture dark and its ink box equal to
    // its area.
    picture.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    picture.fill(0);
    {
        PainterDevice device(PdfSetup(file));
        QVERIFY(device.startDoc(QStringLiteral("CheckList")));
        QVERIFY(device.startPage());
        // Three nested rectangles make a thick box; a cross over another.
        device.rectangle(300, 300, 600, 600);
        // Each rectangle lies one pixel inside the one before, which makes an outline three pixels
        // thick.
        device.rectangle(301, 301, 599, 599);
        device.rectangle(302, 302, 598, 598);
        device.drawLine(900, 300, 1200, 600);
        device.drawLine(1200, 300, 900, 600);
        device.drawBitmap(1500, 300, picture);
        device.roundRect(1800, 300, 2100, 600, 150, 150);
        QVERIFY(device.endDoc());
    }
    // Rendering at 300 dots per inch makes one image pixel of one device pixel, unlike kRenderDpi,
    // which would blur outlines a pixel wide.
    const QImage page = pdftest::PageImage(file, 1, 300);
    QVERIFY(!page.isNull());
    const int o = 37; // 1/8 inch of margin at 300 dots per inch (37.5)
    // Takes device coordinates and adds the margin, so the checks below use the same numbers as
    // the drawing calls.
    auto at = [&](int x, int y) { return Dark(page, x + o, y + o); };
    // The box outline is dark, its inside and outside white.
    QVERIFY(at(301, 450));
    // 301 is the middle one of the three nested outlines, so a shift of one pixel either way still
    // hits ink.
    QVERIFY(at(450, 301));
    QVERIFY(at(598, 450));
    QVERIFY(!at(450, 450));
    QVERIFY(!at(290, 450));
    QVERIFY(!at(610, 450));
    // The cross meets in the middle of its square, its corners are empty.
    QVERIFY(at(1050, 450));
    // At y 320 the strokes are near x 920 and x 1180, far from the middle.
    QVERIFY(!at(1050, 320));
    // The picture: 99 device pixels square, unscaled.
    const QRect ink = InkBox(page, QRect(1400 + o, 200 + o, 300, 300));
    // The area searched starts at x 1400 and ends before 1700, between the cross, which ends at
    // 1200, and the rounded rectangle, which begins at 1800. The tolerances absorb the margin of
    // 37.5 pixels that was cut to 37.
    QVERIFY2(std::abs(ink.left() - (1500 + o)) <= 1 && std::abs(ink.width() - 99) <= 2 &&
                 std::abs(ink.top() - (300 + o)) <= 1 && std::abs(ink.height() - 99) <= 2,
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(ink.left())
                            .arg(ink.top())
                            .arg(ink.width())
                            .arg(ink.height())));
    // The rounded rectangle leaves its corner empty but has its sides.
    QVERIFY(!at(1803, 303));
    // A thin line may land on either of two neighbouring pixels because of the half pixel in the
    // margin, so both are accepted.
    QVERIFY(at(1950, 300) || at(1950, 301));
    QVERIFY(at(1800, 450) || at(1801, 450));
}

void TestPrintDevice::metricsAgreeWithRecordingDevice_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("heading") << "Guest list as of Monday, June 1, 2026";
    QTest::newRow("underline") << "_______________";
    QTest::newRow("spaces") << "     ";
    QTest::newRow("budget line")
        << "  Flowers                                          120.00         130.00";
    QTest::newRow("accents") << "José Müller";
}

void TestPrintDevice::metricsAgreeWithRecordingDevice() {
    QFETCH(QString, text);
    // No document is started here; the device is asked for its metrics alone.
    PainterDevice printer(PdfSetup(m_dir.filePath(QStringLiteral("unused.pdf"))));
    // Takes the resolution, page size and default metrics over from the printer, so that both
    // devices lay out a report alike.
    const RecordingDevice::Setup setup = RecordingDevice::setupLike(printer);
    RecordingDevice recorder(setup);
    QCOMPARE(recorder.dpiX(), printer.dpiX());
    QCOMPARE(recorder.printableWidth(), printer.printableWidth());
    QCOMPARE(recorder.textMetrics(), printer.textMetrics());

    // The default face is monospaced: the recording device's model (characters
    // times the average width) is the printer's extent, within rounding.
    const TextMetrics tm = printer.textMetrics();
    // Equal average and maximum widths are what allows the model to multiply characters by one
    // width.
    QCOMPARE(tm.aveCharWidth, tm.maxCharWidth);
    const QSize printed = printer.textExtent(text);
    const QSize recorded = recorder.textExtent(text);
    QCOMPARE(recorded.height(), printed.height());
    // Integer division allows one pixel up to 49 characters and two from 50 to 99, since the real
    // advance is not an exact whole number.
    QVERIFY2(std::abs(recorded.width() - printed.width()) <= 1 + text.size() / 50,
             qPrintable(QStringLiteral("%1 vs %2").arg(recorded.width()).arg(printed.width())));

    // 12 points at 300 dots per inch: a 50-pixel em; the cell is taller.
    QVERIFY(tm.height >= 50 && tm.height <= 60);
    QCOMPARE(tm.ascent + tm.descent, tm.height);
    // Other tests build on this width, such as the limit of 900 / 30 characters in
    // wordWrapAndClippingInPdf.
    QCOMPARE(tm.aveCharWidth, 30);
}

void TestPrintDevice::sameReportOnBothDevices() {
    const QString file = m_dir.filePath(QStringLiteral("list.pdf"));
    const int entries = 70;
    RecordingDevice::Setup setup;
    {
        PainterDevice printer(PdfSetup(file));
        // Must be read while the printer exists, but is kept outside the block for the recorder
        // below.
        setup = RecordingDevice::setupLike(printer);
        ListReport(printer, entries);
    }
    RecordingDevice recorder(setup);
    ListReport(recorder, entries);
    const DeviceRecording& recording = recorder.recording();
    const int pages = recording.count(DeviceCall::StartPage);
    // Makes sure that the report is long enough to pass through the page-break branch of
    // ListReport.
    QVERIFY(pages >= 2);
    QCOMPARE(pdftest::PageCount(file), pages);

    // Each page of the PDF reads as the recorded texts, line by line.
    for (int page = 1; page <= pages; ++page) {
        // The map is sorted by y, which gives the lines from top to bottom. Texts at the same y
        // keep their call order, which in ListReport is left to right: "Family 1" and "7 Oak
        // Street" become "Family 1 7 Oak Street".
        QMap<int, QStringList> byLine;
        for (const DeviceCall& call : recording.callsOf(DeviceCall::TextOut)) {
            if (call.page == page) {
                byLine[call.point.y()].append(call.text);
            }
        }
        QStringList expected;
        for (const QStringList& texts : byLine) {
            expected.append(texts.join(QLatin1Char(' ')).simplified());
        }
        QStringList printed;
        for (const QString& line : pdftest::Lines(pdftest::Text(file, true, page))) {
            // Both sides are simplified, so the test compares words and their order and not the
            // spaces extracted between columns.
            printed.append(line.simplified());
        }
        QCOMPARE(printed, expected);
    }
}

void TestPrintDevice::fontsResolve_data() {
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("weight");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QString>("family");
    // The rows with Times New Roman expect Liberation Serif, so these fonts must be installed
    // where the tests run.
    QTest::newRow("report font") << "Times New Roman" << 26 << 10 << 700 << false
                                 << "Liberation Serif";
    QTest::newRow("place-card name at 300 dpi")
        << "Times New Roman" << 100 << 0 << 700 << false << "Liberation Serif";
    QTest::newRow("table text") << "Times New Roman" << 50 << 0 << 400 << true
                                << "Liberation Serif";
    QTest::newRow("large address font")
        << "Liberation Sans" << 90 << 60 << 400 << false << "Liberation Sans";
    // A negative height gives the em size without the internal leading, so the resulting cell is
    // at least 50 high.
    QTest::newRow("em height") << "Liberation Mono" << -50 << 0 << 400 << false
                               << "Liberation Mono";
}

void TestPrintDevice::fontsResolve() {
    QFETCH(QString, face);
    QFETCH(int, height);
    QFETCH(int, width);
    QFETCH(int, weight);
    QFETCH(bool, italic);
    QFETCH(QString, family);
    PainterDevice device(PdfSetup(m_dir.filePath(QStringLiteral("unused.pdf"))));
    FontDescription font = Face(face, height, 0, width);
    font.weight = weight;
    font.italic = italic;
    device.selectFont(font);
    const QFontInfo info(device.resolvedFont(font));
    QCOMPARE(info.family(), family);
    QCOMPARE(info.bold(), weight >= 700);
    QCOMPARE(info.italic(), italic);
    const TextMetrics tm = device.textMetrics();
    if (height > 0) {
        QVERIFY2(std::abs(tm.height - height) <= 1, qPrintable(QString::number(tm.height)));
    } else {
        // The cell less its internal leading is the em: for -50 this must be exactly 50, with no
        // tolerance.
        QCOMPARE(tm.height - tm.internalLeading, -height);
    }
    if (width != 0) {
        QVERIFY2(std::abs(tm.aveCharWidth - width) <= 1,
                 qPrintable(QString::number(tm.aveCharWidth)));
        // The horizontal scale also applies to extents.
        const int natural = [&] {
            // A second device measures the font at natural width, which leaves the selection of
            // the first one alone. If the natural average were 40 and "Wedding" 350 wide, a width
            // of 60 would lead to 350 * 60 / 40 = 525.
            PainterDevice other(PdfSetup(m_dir.filePath(QStringLiteral("unused.pdf"))));
            FontDescription unscaled = font;
            unscaled.width = 0;
            other.selectFont(unscaled);
            return other.textExtent(QStringLiteral("Wedding")).width() * width /
                   other.textMetrics().aveCharWidth;
        }();
        // Whole-number division and the rounding of both widths can add up to a few pixels.
        QVERIFY(std::abs(device.textExtent(QStringLiteral("Wedding")).width() - natural) <= 3);
    }
    if (width == 0) {
        // A text's width is its advance in the resolved font on the
        // printer's pixels, in every font the device resolved, measured
        // before or after the others.
        FontDescription other = font;
        // Keeps the sign, and with it the meaning of the height: 100 becomes 207 and -50 becomes
        // -107.
        other.height = height > 0 ? height * 2 + 7 : height * 2 - 7;
        const QStringList texts = {QStringLiteral("Wedding"), QStringLiteral("Ann Orvelle-Bø"),
                                   QStringLiteral("Table 120"), QStringLiteral("W. i. M.")};
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        // The reference printer must have the resolution of the device, or its advances would be
        // in pixels of another size.
        printer.setResolution(PainterDevice::Resolution);
        for (const QString& text : texts) {
            // The second font is passed in without ever being selected: textWidthOf measures the
            // font it is given. Changing fonts for each text shows that one font's widths are not
            // used for the other.
            for (const FontDescription& measured : {font, other}) {
                const QFontMetricsF qt(device.resolvedFont(measured), &printer);
                QCOMPARE(device.textWidthOf(measured, text),
                         int(std::lround(qt.horizontalAdvance(text))));
            }
        }
        // The larger font must give a wider text, which would fail if both were resolved to the
        // same size.
        QVERIFY(device.textWidthOf(other, texts[0]) > device.textWidthOf(font, texts[0]));
    }
}

void TestPrintDevice::documentRefusalsAndAbandonedDocuments() {
    // A file that cannot be written refuses the document.
    PainterDevice nowhere(PdfSetup(m_dir.filePath(QStringLiteral("no/such/dir/x.pdf"))));
    QVERIFY(!nowhere.startDoc(QStringLiteral("Guest List")));
    // The refused startDoc opened no document, so a page is refused as well.
    QVERIFY(!nowhere.startPage());

    // A printer queue that does not exist.
    PainterDevice missing(QueueSetup(QStringLiteral("orvelle-no-such-queue")));
    QVERIFY(!missing.isValid());
    QVERIFY(!missing.startDoc(QStringLiteral("Guest List")));

    // A document without pages prints nothing and leaves no file.
    const QString empty = m_dir.filePath(QStringLiteral("empty.pdf"));
    {
        PainterDevice device(PdfSetup(empty));
        QVERIFY(device.startDoc(QStringLiteral("Vendor List")));
        // endDoc reports success although there is nothing to print, so callers cannot take its
        // answer as proof that a file exists.
        QVERIFY(device.endDoc());
    }
    QVERIFY(!QFile::exists(empty));

    // A device destroyed in the middle of a document leaves no file.
    const QString abandoned = m_dir.filePath(QStringLiteral("abandoned.pdf"));
    {
        PainterDevice device(PdfSetup(abandoned));
        QVERIFY(device.startDoc(QStringLiteral("Guest List")));
        QVERIFY(device.startPage());
        device.textOut(0, 0, QStringLiteral("half a report"));
    }
    // The recording device notes the same situation as AbortDoc.
    QVERIFY(!QFile::exists(abandoned));

    // Drawing outside a page prints nothing; a document cannot be started
    // inside another.
    const QString twice = m_dir.filePath(QStringLiteral("twice.pdf"));
    PainterDevice device(PdfSetup(twice));
    QVERIFY(device.startDoc(QStringLiteral("First")));
    // textOut returns no answer, so the effect of a call outside a page shows only in the finished
    // file.
    device.textOut(0, 0, QStringLiteral("before the page"));
    QVERIFY(device.startPage());
    device.textOut(0, 0, QStringLiteral("on the page"));
    QVERIFY(device.endPage());
    device.textOut(0, 200, QStringLiteral("after the page"));
    QVERIFY(!device.startDoc(QStringLiteral("Nested")));
    // The refused nested start left the first document open, and it can still be ended properly.
    QVERIFY(device.endDoc());
    // This device is still alive when the file is read: endDoc alone must have finished the PDF.
    const QString text = pdftest::Text(twice);
    QVERIFY(text.contains(QStringLiteral("on the page")));
    QVERIFY(!text.contains(QStringLiteral("before the page")));
    QVERIFY(!text.contains(QStringLiteral("after the page")));
}

// Creates the application object that fonts and printers need, then runs the slots. The moc file
// is included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPrintDevice)
#include "tst_printdevice.moc"
