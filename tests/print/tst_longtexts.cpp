// SPDX-License-Identifier: GPL-3.0-or-later
// Every list and sheet printed with the longest texts their fields hold
// (full-width names with accents and wide characters, full addresses, a
// family of nine, nine-digit quotes, twelve-digit amounts), on Letter and A4
// paper: on the recording device at 300 and 600 dots per inch, where every
// text's box is worked out from the metrics, and into PDF files read back
// with pdftotext -bbox. Every word lies inside the printable area, and the
// texts that must print whole (quotes, amounts, seat lines) are found whole.
#include "budget/BudgetPrint.h"
#include "budget/BudgetSheet.h"
#include "checklists/ChecklistPrint.h"
#include "device/PainterDevice.h"
#include "device/RecordingDevice.h"
#include "guests/CatererReport.h"
#include "guests/GuestRecords.h"
#include "guests/GuestReports.h"
#include "print/PdfText.h"
#include "seating/SeatingReport.h"
#include "services/ServicesReports.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Schema.h"
#include "support/BoxLog.h"
#include "support/DataDir.h"
#include "support/LongFixture.h"
#include "text/FieldText.h"

#include <QFontDatabase>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Prints each list and sheet from a fixture of very long texts and checks where the texts end up.
// Both tests go through print, which turns a Printout into the matching print call on the device
// it is given. With a RecordingDevice, TextBox turns the recorded calls into boxes that OffThePage
// and Overlapping judge; with a PainterDevice, PdfWords reads the words back from the file. Both
// then look for the pieces of WholeTexts. For each row, init and cleanup set up and remove the
// data folder, the fixed date and the log of message boxes.
enum class Printout {
    GuestList,
    GuestSheet1,
    GuestSheet2,
    GuestSheet3,
    ServicesList,
    SupplierSheet1,
    SupplierSheet2,
    Budget,
    Checklist,
    SeatingList,
    CatererByTable,
    CatererByGuest
};

// The longest meal names and dietary needs for every member of the fixture,
// the first member of each family declined.
bool WriteLongDetails() {
    // Three names of 30 characters each: accented capitals, plain Latin text, and fifteen pairs of
    // wide characters, which take 60 columns.
    Menu menu{{0, QString(30, QChar(0x00C9))},
              {0, QStringLiteral("Vegetarian risotto with saffro")},
              {0, QStringLiteral("\u5BFF\u53F8").repeated(15)}};
    if (!SaveMenu(menu, {}) || !CreateDetailsTable()) {
        return false;
    }
    // The sentence has 73 characters and is filled up to 80 with exclamation marks; unlike blanks
    // these are visible and are not lost to trimming.
    const QString needs =
        QStringLiteral("Severe nut allergy, no shellfish, gluten free, high chair, vegan desserts")
            .leftJustified(80, QLatin1Char('!'));
    // The counter runs on across families, so the three meals take turns over the whole fixture
    // instead of starting again with each family.
    int n = 0;
    for (const auto& family : longfixture::Families()) {
        for (int m = 1; m <= family.members.size(); ++m) {
            const MemberDetails details{m == 1 ? reply::Declined : reply::Attending,
                                        menu[static_cast<size_t>(n++ % 3)].id, needs};
            if (!SaveMemberDetails(family.id, static_cast<std::int16_t>(m), details)) {
                return false;
            }
        }
    }
    return true;
}

// The margin of 1/8 inch is the 9 points that wholeTextsIntoPdf takes off the page size again, so
// the two must change together.
QPageLayout Paper(QPageSize::PageSizeId paper) {
    return QPageLayout(QPageSize(paper), QPageLayout::Portrait,
                       QMarginsF(0.125, 0.125, 0.125, 0.125), QPageLayout::Inch);
}

// Characters of the East Asian scripts take two widths of the monospaced
// face, every other character one.
int Columns(const QString& text) {
    int columns = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // One CJK character beside an "A" makes 3 columns. The count goes by UTF-16 units, so a
        // character stored as a surrogate pair counts two, one for each half.
        columns += (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) ||
                           (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                           (u >= 0xFF00 && u <= 0xFF60)
                       ? 2
                       : 1;
    }
    return columns;
}

// A recording device with the printable area of the paper at `dpi` and the
// proportions of the default 12-point monospaced face.
RecordingSetup SetupFor(QPageSize::PageSizeId paper, int dpi) {
    RecordingSetup setup;
    setup.dpiX = dpi;
    setup.dpiY = dpi;
    const QRect area = Paper(paper).paintRectPixels(dpi);
    setup.printableWidth = area.width();
    setup.printableHeight = area.height();
    // 12 points: 50 pixels to the em at 300 dpi, a cell of 57, 30 wide.
    const int scale = dpi / 100;
    // The scale is 3 at 300 dpi and 6 at 600, which gives heights of 57 and 114. The division is
    // in whole numbers, so the resolution has to be a multiple of 100 to keep the proportions.
    setup.defaultMetrics =
        TextMetrics{19 * scale, 15 * scale, 4 * scale, 2 * scale, 0, 10 * scale, 10 * scale};
    // Measured with the metrics passed in, not the default ones, so a text set in a smaller font
    // also comes out narrower.
    setup.textWidth = [](const QString& text, const TextMetrics& metrics) {
        return Columns(text) * metrics.aveCharWidth;
    };
    return setup;
}

// Where a text call's box lies, from the metrics of its font.
QRect TextBox(const PrintDevice& device, const DeviceCall& call) {
    // Uses the font recorded with the call, since another may be selected on the device by now.
    const TextMetrics m = device.metricsOf(call.font);
    const int width = device.textWidthOf(call.font, call.text);
    int left = call.point.x();
    // The point is the right end, the middle or the left end of the text. Four cells of 30
    // right-aligned at 900 make a box that starts at 780.
    switch (call.align & PrintDevice::HorizontalAlignMask) {
    case PrintDevice::AlignRight:
        left -= width;
        break;
    case PrintDevice::AlignCenter:
        left -= width / 2;
        break;
    default:
        break;
    }
    // By default y is the top of the box; from a baseline the box reaches up by the ascent, from a
    // bottom edge by the full height.
    int top = call.point.y();
    switch (call.align & PrintDevice::VerticalAlignMask) {
    case PrintDevice::AlignBaseline:
        top -= m.ascent;
        break;
    case PrintDevice::AlignBottom:
        top -= m.height;
        break;
    default:
        break;
    }
    return QRect(left, top, width, m.height);
}

// The texts that lie (even partly) outside the printable area, or that a
// text box cuts at its right edge.
QStringList OffThePage(const RecordingDevice& device) {
    const QRect page(0, 0, device.printableWidth(), device.printableHeight());
    QStringList off;
    for (const DeviceCall& call : device.recording().calls) {
        // Texts of blanks alone leave no mark on the paper and may lie anywhere.
        if (call.kind == DeviceCall::TextOut && !call.text.trimmed().isEmpty()) {
            const QRect box = TextBox(device, call);
            if (!page.contains(box)) {
                off << QStringLiteral("%1 at %2,%3 %4x%5")
                           .arg(call.describe())
                           .arg(box.x())
                           .arg(box.y())
                           .arg(box.width())
                           .arg(box.height());
            }
        } else if (call.kind == DeviceCall::DrawText) {
            // DrawText breaks its text into lines itself, so each resulting line is checked. Its
            // right limit is the nearer of the rectangle's edge and the page's, because the
            // rectangle may be narrower than the page.
            for (const PrintTextLine& line : call.lines) {
                const int width = device.textWidthOf(call.font, line.text);
                if (line.x < 0 || line.x + width > std::min(call.rect.right, page.width()) ||
                    line.y < 0 || line.y >= page.height()) {
                    off << QStringLiteral("DrawText line \"%1\" at %2,%3, %4 wide in %5..%6")
                               .arg(line.text)
                               .arg(line.x)
                               .arg(line.y)
                               .arg(width)
                               .arg(call.rect.left)
                               .arg(call.rect.right);
                }
            }
        }
    }
    return off;
}

// Texts whose boxes overlap on one page (an underline drawn over its
// heading on purpose is no overlap).
QStringList Overlapping(const RecordingDevice& device) {
    struct Placed {
        int page;
        QRect box;
        QString text;
    };
    QVector<Placed> placed;
    for (const DeviceCall& call : device.recording().calls) {
        if (call.kind != DeviceCall::TextOut || call.text.trimmed().isEmpty() ||
            call.text.count(QLatin1Char('_')) == call.text.size()) {
            continue;
        }
        // Leading and trailing spaces take no room on paper.
        DeviceCall trimmed = call;
        // A left-aligned text starts with its leading blanks, so the box of the trimmed text has
        // to move right by their width: two blanks of 30 move it by 60. With other alignments the
        // box stays where the trimmed text puts it.
        qsizetype lead = 0;
        while (lead < call.text.size() && call.text.at(lead) == QLatin1Char(' ')) {
            ++lead;
        }
        trimmed.text = call.text.trimmed();
        QRect box = TextBox(device, trimmed);
        if ((call.align & PrintDevice::HorizontalAlignMask) == PrintDevice::AlignLeft) {
            box.translate(device.textWidthOf(call.font, call.text.left(lead)), 0);
        }
        // The box is that of the trimmed text, but the text is kept as drawn for the message.
        placed.append({call.page, box, call.text});
    }
    QStringList overlaps;
    // Each pair is compared once. Boxes that only adjoin share no pixel and do not count: one from
    // 0 with width 30 ends at 29, and the next may begin at 30.
    for (qsizetype i = 0; i < placed.size(); ++i) {
        for (qsizetype j = i + 1; j < placed.size(); ++j) {
            if (placed[i].page == placed[j].page && placed[i].box.intersects(placed[j].box)) {
                overlaps << QStringLiteral("\"%1\" and \"%2\"").arg(placed[i].text, placed[j].text);
            }
        }
    }
    return overlaps;
}

// One word of pdftotext -bbox, in points, with its page's size.
struct PdfWord {
    QString text;
    QRectF box;
    QSizeF page;
};

QVector<PdfWord> PdfWords(const QString& file) {
    QVector<PdfWord> words;
    // The last argument sends the result to standard output, where RunTool picks it up. If the
    // tool fails the list stays empty, which the caller reports as a failure.
    const std::optional<QString> html =
        pdftest::RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, "-"});
    if (!html) {
        return words;
    }
    const QRegularExpression pageRe(
        QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
    // The coordinates allow a minus sign, since a word beyond the left or top edge has negative
    // ones and must not drop out of the check unseen.
    const QRegularExpression wordRe(QStringLiteral(
        "<word xMin=\"([\\d.-]+)\" yMin=\"([\\d.-]+)\" xMax=\"([\\d.-]+)\" yMax=\"([\\d.-]+)\">"
        "([^<]*)</word>"));
    // A page's line comes before those of its words, so the size seen last belongs to the words
    // that follow.
    QSizeF page;
    for (const QString& line : html->split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch p = pageRe.match(line);
        if (p.hasMatch()) {
            page = QSizeF(p.captured(1).toDouble(), p.captured(2).toDouble());
            continue;
        }
        const QRegularExpressionMatch w = wordRe.match(line);
        if (w.hasMatch()) {
            const QPointF from(w.captured(1).toDouble(), w.captured(2).toDouble());
            const QPointF to(w.captured(3).toDouble(), w.captured(4).toDouble());
            words.append({w.captured(5), QRectF(from, to), page});
        }
    }
    return words;
}

} // namespace

class TestLongTexts : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void everyWordOnThePage_data();
    void everyWordOnThePage();
    void wholeTextsIntoPdf_data();
    void wholeTextsIntoPdf();

  private:
    // A failed check in here returns from print alone, so the callers must ask
    // QTest::currentTestFailed before they go on.
    void print(Printout printout, PrintDevice& device);

    std::unique_ptr<DataDir> m_dir;
    std::unique_ptr<BoxLog> m_boxes;
};

void TestLongTexts::init() {
    SetTodayForTests(QDate(1993, 9, 29)); // the longest day name and month
    // The log comes first, so that boxes raised while the data is opened and filled are caught
    // too.
    m_boxes = std::make_unique<BoxLog>();
    m_dir = std::make_unique<DataDir>();
    QVERIFY(m_dir->ok());
    OpenWeddingRecord();
    QVERIFY(longfixture::Write());
}

void TestLongTexts::cleanup() {
    // The tables are closed before the folder that holds their files is given up.
    CloseLongLivedTables();
    m_dir.reset();
    m_boxes.reset();
    SetTodayForTests(QDate());
}

void TestLongTexts::print(Printout printout, PrintDevice& device) {
    switch (printout) {
    case Printout::GuestList:
        PrintGuestList(device);
        break;
    case Printout::GuestSheet1:
    case Printout::GuestSheet2:
    case Printout::GuestSheet3: {
        GuestStore store;
        QVERIFY(store.OpenGuestTables());
        // Relies on the three guest sheets standing next to each other in the enumeration:
        // GuestSheet2 gives family 2.
        const auto id = static_cast<std::int16_t>(1 + int(printout) - int(Printout::GuestSheet1));
        QVERIFY(store.FindFamily(id));
        PrintGuestSheet(store, device);
        break;
    }
    case Printout::ServicesList:
        PrintServicesList(device);
        break;
    case Printout::SupplierSheet1:
    case Printout::SupplierSheet2: {
        engine::TableHandle table = 0;
        engine::RecordHandle record = 0;
        QCOMPARE(engine::OpenTable(vendor::Schema.name(), table), engine::Ok);
        QCOMPARE(engine::OpenRecord(table, record), engine::Ok);
        // The position of the supplier in the table, worked out as for the guest sheets, so
        // SupplierSheet1 and SupplierSheet2 must stay neighbours too.
        const int n = 1 + int(printout) - int(Printout::SupplierSheet1);
        QCOMPARE(engine::GotoRecord(table, n), engine::Ok);
        QCOMPARE(engine::ReadRecord(record), engine::Ok);
        PrintSupplierSheet(table, record, device);
        // The record was opened on the table and is closed before it.
        engine::CloseRecord(record);
        engine::CloseTable(table);
        break;
    }
    case Printout::Budget: {
        BudgetSheet sheet;
        QVERIFY(sheet.load());
        PrintBudget(sheet, device);
        break;
    }
    case Printout::Checklist: {
        QVector<ChecklistItem> items;
        for (const QString& text : longfixture::ChecklistItems()) {
            // The number is taken from the size before the item is added, so the items count from
            // 1.
            items.append({1, static_cast<std::int16_t>(items.size() + 1), text, true});
        }
        PrintCheckList(device, QStringLiteral("Six to Twelve Months Before the Wedding"), items);
        break;
    }
    case Printout::SeatingList:
        PrintSeatingList(device);
        break;
    case Printout::CatererByTable:
    case Printout::CatererByGuest:
        // Written only for these two printouts, so the others run without the long menu and the
        // dietary needs.
        QVERIFY(WriteLongDetails());
        PrintCatererReport(device, printout == Printout::CatererByTable ? CatererOrder::ByTable
                                                                        : CatererOrder::ByGuest);
        break;
    }
}

namespace {

// The one list of printouts for both tests. The callback adds the row, because the tests have
// different columns.
void AddPrintoutRows(const std::function<void(const char*, Printout)>& row) {
    row("guest list", Printout::GuestList);
    row("guest sheet, family of nine", Printout::GuestSheet1);
    row("guest sheet, accents", Printout::GuestSheet2);
    row("guest sheet, wide characters", Printout::GuestSheet3);
    row("services list", Printout::ServicesList);
    row("supplier sheet, caterer", Printout::SupplierSheet1);
    row("supplier sheet, photographer", Printout::SupplierSheet2);
    row("budget", Printout::Budget);
    row("checklist", Printout::Checklist);
    row("seating list", Printout::SeatingList);
    row("caterer's report by table", Printout::CatererByTable);
    row("caterer's report by guest", Printout::CatererByGuest);
}

// The texts that must be found whole in a printout.
QStringList WholeTexts(Printout printout) {
    const auto families = longfixture::Families();
    const auto vendors = longfixture::Vendors();
    switch (printout) {
    case Printout::GuestSheet1:
        return families[0].members;
    case Printout::ServicesList:
        return {QStringLiteral("987654321.99"), QStringLiteral("123456789.00")};
    case Printout::SupplierSheet1:
        // Its address's first line is too long for the left column: it goes
        // on onto the next line, never cut.
        return QStringList{QStringLiteral("987654321.99")} +
               vendors[0].address.split(QStringLiteral("\r\n"));
    case Printout::SupplierSheet2:
        return {QStringLiteral("123456789.00")};
    case Printout::Budget:
        // The third amount is the sum of two: 1123456789011.99 without separators, one digit
        // longer than the largest single amount.
        return {NumberText(123456789012.0, 2), NumberText(987654321098.0, 2),
                NumberText(123456789012.0 + 999999999999.99, 2)};
    case Printout::Checklist:
        return longfixture::ChecklistItems();
    case Printout::SeatingList:
        return {QStringLiteral("Table 1 (maximum of 10 people)")};
    case Printout::CatererByTable:
    case Printout::CatererByGuest:
        return {QStringLiteral("Vegetarian risotto with saffro"),
                QStringLiteral("Whole reception")};
    // The remaining printouts may shorten their texts, so only the placing of these is checked.
    default:
        return {};
    }
}

} // namespace

void TestLongTexts::everyWordOnThePage_data() {
    QTest::addColumn<Printout>("printout");
    QTest::addColumn<QPageSize::PageSizeId>("paper");
    QTest::addColumn<int>("dpi");
    for (const auto& [paperName, paper] :
         {std::pair{"Letter", QPageSize::Letter}, std::pair{"A4", QPageSize::A4}}) {
        // Twelve printouts on two papers at two resolutions make 48 rows. The second resolution
        // shows up positions that do not grow with the dots per inch.
        for (int dpi : {300, 600}) {
            AddPrintoutRows([&](const char* name, Printout printout) {
                QTest::addRow("%s, %s, %d dpi", name, paperName, dpi) << printout << paper << dpi;
            });
        }
    }
}

void TestLongTexts::everyWordOnThePage() {
    QFETCH(Printout, printout);
    QFETCH(QPageSize::PageSizeId, paper);
    QFETCH(int, dpi);
    RecordingDevice device(SetupFor(paper, dpi));
    print(printout, device);
    // When print has failed the recording is incomplete, and further checks would only bury the
    // first message.
    if (QTest::currentTestFailed()) {
        return;
    }
    // Exactly one document that was also ended; on failure the recorded calls are shown.
    QVERIFY2(device.recording().count(DeviceCall::EndDoc) == 1,
             qPrintable(device.recording().describe().join('\n')));
    QVERIFY(device.recording().count(DeviceCall::StartPage) >= 1);
    const QStringList off = OffThePage(device);
    QVERIFY2(off.isEmpty(), qPrintable(off.join('\n')));
    // Nor does any text run into the next column's.
    const QStringList overlapping = Overlapping(device);
    QVERIFY2(overlapping.isEmpty(), qPrintable(overlapping.join('\n')));
    // Printouts draw with both kinds of call, so the texts of both are searched together.
    QStringList drawn = device.recording().texts(DeviceCall::TextOut);
    drawn << device.recording().texts(DeviceCall::DrawText);
    const QString all = drawn.join(QLatin1Char(' '));
    for (const QString& whole : WholeTexts(printout)) {
        // Searched word by word, because a text may be wrapped and its words then lie in different
        // calls.
        for (const QString& part : whole.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            QVERIFY2(all.contains(part), qPrintable(part));
        }
    }
    QVERIFY(m_boxes->boxes.isEmpty());
}

void TestLongTexts::wholeTextsIntoPdf_data() {
    QTest::addColumn<Printout>("printout");
    QTest::addColumn<QPageSize::PageSizeId>("paper");
    for (const auto& [paperName, paper] :
         {std::pair{"Letter", QPageSize::Letter}, std::pair{"A4", QPageSize::A4}}) {
        // The resolution is no column here, since the PDF is measured in points: 24 rows.
        AddPrintoutRows([&](const char* name, Printout printout) {
            QTest::addRow("%s, %s", name, paperName) << printout << paper;
        });
    }
}

void TestLongTexts::wholeTextsIntoPdf() {
    QFETCH(Printout, printout);
    QFETCH(QPageSize::PageSizeId, paper);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        QSKIP("pdftotext (poppler-utils) is not installed");
    }
    QTemporaryDir out;
    QVERIFY(out.isValid());
    const QString file = out.filePath(QStringLiteral("printout.pdf"));
    {
        // The inner block ends the device's life before the file is read, so the PDF is complete
        // by then.
        PrinterSetup setup = PdfSetup(file);
        setup.pageLayout = Paper(paper);
        PainterDevice device(setup);
        print(printout, device);
        if (QTest::currentTestFailed()) {
            return;
        }
    }
    const QVector<PdfWord> words = PdfWords(file);
    // Without this check a file that gave no words would pass the loop below with nothing to
    // examine.
    QVERIFY(!words.isEmpty());
    // The printable area: the page less its margins of 1/8 inch (9 points),
    // and half a point for the rounding of the boxes.
    QStringList off;
    QString text;
    for (const PdfWord& word : words) {
        // On Letter paper, 612 by 792 points, words may reach from 8.5 to 603.5 across and to
        // 783.5 down.
        const QRectF area = QRectF(QPointF(0, 0), word.page).adjusted(8.5, 8.5, -8.5, -8.5);
        if (!area.contains(word.box)) {
            off << QStringLiteral("\"%1\" at %2,%3-%4,%5 on %6x%7")
                       .arg(word.text)
                       .arg(word.box.left())
                       .arg(word.box.top())
                       .arg(word.box.right())
                       .arg(word.box.bottom())
                       .arg(word.page.width())
                       .arg(word.page.height());
        }
        text += word.text.toHtmlEscaped() + QLatin1Char(' ');
    }
    QVERIFY2(off.isEmpty(), qPrintable(off.join('\n')));
    // Without a face for Chinese on the machine its characters print as
    // empty boxes, which carry no text.
    const bool chinese = !QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty();
    for (const QString& whole : WholeTexts(printout)) {
        // pdftotext escapes its words as HTML.
        for (const QString& part : whole.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // More columns than characters means that the word holds a wide character; it is
            // passed over only when no font for it is installed.
            if (!chinese && Columns(part) != part.size()) {
                continue;
            }
            QVERIFY2(text.contains(part.toHtmlEscaped()), qPrintable(part));
        }
    }
    QVERIFY(m_boxes->boxes.isEmpty());
}

// A GUI application is needed for the fonts that PainterDevice and QFontDatabase use.
QTEST_MAIN(TestLongTexts)
#include "tst_longtexts.moc"
