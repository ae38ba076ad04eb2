// SPDX-License-Identifier: GPL-3.0-or-later
// The supplier info sheet and the services list on the recording device
// (line by line), and each of them once into a PDF file read back with
// pdftotext.
#include "services/Services.h"
#include "services/ServicesReports.h"
#include "services/VendorRecords.h"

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

#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {

// Fields not passed stay empty. Service, phone and notes have no parameter here; the sheet tests
// set them on the returned value.
VendorTexts Vendor(const QString& name, const QString& address = {}, const QString& quote = {},
                   const QString& contact = {}, const QString& date = {}) {
    VendorTexts texts;
    texts.name = name;
    texts.address = address;
    texts.quote = quote;
    texts.contact = contact;
    texts.date = date;
    return texts;
}

// An address of n lines "Line 1" ... "Line n".
QString Address(int lines) {
    QStringList parts;
    for (int i = 1; i <= lines; ++i) {
        parts << QStringLiteral("Line %1").arg(i);
    }
    return parts.join(QStringLiteral("\r\n"));
}

using recorded::Lines;
using recorded::LinesOf;

} // namespace

// Qt Test runs the private slots as test functions and takes the rows of X from X_data. init() and
// cleanup() surround every row, not just every function, so each row starts with its own data
// directory and store. Most list tests close m_store before they print, while the sheet tests keep
// it open because the sheet is printed from its current record.
class TestServicesReports : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sheetLayout();
    void sheetAddressLines_data();
    void sheetAddressLines();
    void sheetCutsLongNotes();
    void sheetStopsOnEngineFailure();
    void sheetIntoPdf();

    void listInNameOrder();
    void listSpacing_data();
    void listSpacing();
    void listQuoteColumn_data();
    void listQuoteColumn();
    void listPageBreak();
    void listOfEmptyTable();
    void listWithoutTable();
    void listOfDamagedTable();
    void listClosesAndDropsOnEveryPath_data();
    void listClosesAndDropsOnEveryPath();
    void listDropsOnlyTheIndexItAdded();
    void listStopsOnEngineFailure();
    void listIntoPdf();
    void listCommand_data();
    void listCommand();

  private:
    void Add(const VendorTexts& texts);
    // The current record of an open store: the vendor of that name.
    bool Find(const QString& name);
    // The Vendor table can be deleted (no handle left open) and had no
    // secondary index left over.
    void CheckTableLeftClean();

    // Declared in the order init() creates them, so that implicit destruction, which goes in
    // reverse, also closes the store before its directory goes.
    std::unique_ptr<BoxLog> m_boxes;
    std::unique_ptr<DataDir> m_dir;
    std::unique_ptr<VendorStore> m_store;
};

void TestServicesReports::initTestCase() {
    // Fixes the date that the services list prints in its heading; the expected "Monday, January
    // 4, 1993" depends on it.
    SetTodayForTests(QDate(1993, 1, 4));
}

void TestServicesReports::init() {
    // The box log comes first so that it is already there for a message raised while the directory
    // or the store is set up. The directory must exist before the store opens its table in it.
    m_boxes = std::make_unique<BoxLog>();
    m_dir = std::make_unique<DataDir>();
    QVERIFY(m_dir->ok());
    OpenWeddingRecord();
    m_store = std::make_unique<VendorStore>();
    QVERIFY(m_store->open());
}

void TestServicesReports::cleanup() {
    // Tables are closed before the directory that holds them is removed: first the store's, then
    // the long-lived ones. Faults still planned and the global error flag would otherwise carry
    // over into the next test row.
    m_store.reset();
    engine::ClearFaults();
    EngineErrorFlag = false;
    CloseLongLivedTables();
    m_dir.reset();
    m_boxes.reset();
}

void TestServicesReports::Add(const VendorTexts& texts) {
    // A failing QVERIFY returns from Add() only. The test is marked as failed, but the calling
    // function goes on with its next statement.
    QVERIFY(m_store->prepareNew());
    QVERIFY(m_store->save(texts, true));
}

// The loaded texts are thrown away. What counts is that the store now stands on this vendor,
// because the sheet tests pass m_store->table() and m_store->record() straight to
// PrintSupplierSheet().
bool TestServicesReports::Find(const QString& name) {
    VendorTexts texts;
    return m_store->find(name) && m_store->load(texts);
}

// Call this last in a test, since it deletes the table. A planned DropIndex fault must be used up
// before, or it would answer here in place of SecondaryIndexNotFound.
void TestServicesReports::CheckTableLeftClean() {
    m_store.reset();
    // "Not found" is the wanted answer: it shows that the index on the name is gone. Ok would mean
    // that the report had left it behind.
    QCOMPARE(engine::DropIndex("Vendor", vendor::Name), engine::SecondaryIndexNotFound);
    QCOMPARE(engine::DeleteTable("Vendor"), engine::Ok);
    // No override cursor may remain, so a report has to restore the cursor on its failure paths
    // too.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

// ---- The supplier info sheet ------------------------------------------------------------
// Default recording metrics: character height 50, no external leading, so the
// sheet's line height is 50; characters are 30 wide; printable width 2400,
// middle 1200. A = "Address: " = 270, P = "Phone: " = 210, N = "Notes: " = 210.

void TestServicesReports::sheetLayout() {
    VendorTexts texts =
        Vendor("Bella Fiori", "12 Rose Lane\r\nSpringfield", "800", "Ann Rose", "6/12/93");
    texts.service = "Florist";
    texts.phone = "555-1234";
    texts.notes = "Peonies if in season.";
    Add(texts);
    QVERIFY(Find("Bella Fiori"));
    RecordingDevice device;
    PrintSupplierSheet(m_store->table(), m_store->record(), device);
    const DeviceRecording& rec = device.recording();
    QCOMPARE(rec.texts(DeviceCall::StartDoc), QStringList{"Vendor Info"});
    QCOMPARE(rec.count(DeviceCall::StartPage), 1);
    QCOMPARE(rec.count(DeviceCall::EndPage), 1);
    QCOMPARE(rec.count(DeviceCall::EndDoc), 1);
    const QStringList expected = {
        "2:795:*** Supplier Info Sheet ***", // (2400 - 27 * 30) / 2
        "3:1095:Florist",
        "5:0:Name:",
        "5:270:Bella Fiori",
        "5:1200:Phone:",
        "5:1410:555-1234",
        "6:0:Contact:",
        "6:270:Ann Rose",
        "6:1200:Quote:",
        "6:1410:800.00",
        "7:1200:Date:",
        "7:1410:6/12/93",
        "7:0:Address:",
        "7:270:12 Rose Lane",
        "8:270:Springfield",
        "9:0:Notes:",
    };
    QCOMPARE(Lines(rec, 50), expected);
    const QVector<DeviceCall> rules = rec.callsOf(DeviceCall::Line);
    QCOMPARE(rules.size(), 1);
    QCOMPARE(rules[0].point, QPoint(210, 9 * 50 + 25));
    QCOMPARE(rules[0].point2, QPoint(2400, 9 * 50 + 25));
    const QVector<DeviceCall> boxes = rec.callsOf(DeviceCall::DrawText);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, QString("Peonies if in season."));
    // The notes are a single DrawText call whose box spans the full width from the line below the
    // label to the page bottom. Breaking into lines is left to the device, hence the check for the
    // word-break flag.
    QCOMPARE(boxes[0].rect, (PrintRect{0, 10 * 50, 2400, 3150}));
    QVERIFY(boxes[0].align & PrintDevice::DrawWordBreak);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestServicesReports::sheetAddressLines_data() {
    QTest::addColumn<int>("addressLines");
    QTest::addColumn<int>("notesLine");
    QTest::newRow("no address: Notes on line 8") << 0 << 8;
    QTest::newRow("three lines: 7 to 9, Notes on 10") << 3 << 10;
    QTest::newRow("five lines: 7 to 11, Notes on 12") << 5 << 12;
}

void TestServicesReports::sheetAddressLines() {
    QFETCH(int, addressLines);
    QFETCH(int, notesLine);
    Add(Vendor("Caterer", Address(addressLines)));
    QVERIFY(Find("Caterer"));
    RecordingDevice device;
    PrintSupplierSheet(m_store->table(), m_store->record(), device);
    const DeviceRecording& rec = device.recording();
    for (int i = 1; i <= addressLines; ++i) {
        const DeviceCall* line = rec.findText(QStringLiteral("Line %1").arg(i));
        QVERIFY(line);
        QCOMPARE(line->point, QPoint(270, (6 + i) * 50));
    }
    QCOMPARE(LinesOf(rec, "Address:", 50), QList<int>{7});
    QCOMPARE(LinesOf(rec, "Notes:", 50), QList<int>{notesLine});
    QCOMPARE(rec.callsOf(DeviceCall::Line).at(0).point.y(), notesLine * 50 + 25);
    QCOMPARE(rec.callsOf(DeviceCall::DrawText).at(0).rect.top, (notesLine + 1) * 50);
}

void TestServicesReports::sheetCutsLongNotes() {
    QStringList words;
    for (int i = 0; i < 400; ++i) {
        words << QStringLiteral("word%1").arg(i);
    }
    VendorTexts texts = Vendor("Band");
    // The words are joined by single spaces and cut to 2047 characters, so the text can end in the
    // middle of a word.
    texts.notes = words.join(' ').left(2047);
    Add(texts);
    QVERIFY(Find("Band"));
    // Characters 60 wide make 40 of them a line: the notes need more lines
    // than the page has left, and what does not fit is cut off.
    RecordingSetup setup;
    setup.defaultMetrics.aveCharWidth = 60;
    RecordingDevice device(setup);
    PrintSupplierSheet(m_store->table(), m_store->record(), device);
    const QVector<DeviceCall> boxes = device.recording().callsOf(DeviceCall::DrawText);
    QCOMPARE(boxes.size(), 1);
    QVERIFY(!boxes[0].lines.isEmpty());
    // y is the top of a text line, so 50 is added to check that the last line lies wholly above
    // the box's bottom edge at 3150.
    QVERIFY(boxes[0].lines.last().y + 50 <= 3150);
    QVERIFY(!boxes[0].lines.last().text.contains("word399"));
    // Long notes must not open a second page; the sheet stays a single page.
    QCOMPARE(device.recording().count(DeviceCall::StartPage), 1);
}

void TestServicesReports::sheetStopsOnEngineFailure() {
    VendorTexts texts = Vendor("Band", "1 Main St");
    texts.notes = "Jazz";
    Add(texts);
    QVERIFY(Find("Band"));
    // Planned only after Find(), so that the failure meets the memo read made by the sheet and not
    // one made while the record is looked up and loaded.
    engine::InjectFault("OpenMemoRead", 1, engine::InvalidBlobHandle);
    RecordingDevice device;
    PrintSupplierSheet(m_store->table(), m_store->record(), device);
    const DeviceRecording& rec = device.recording();
    QCOMPARE(m_boxes->texts(), QStringList{"Paradox Error: Invalid Blob handle"});
    // The notes text could not be read, so no box is drawn for it. The page and the document are
    // still ended, which leaves the device free for another job.
    QCOMPARE(rec.count(DeviceCall::DrawText), 0);
    QCOMPARE(rec.count(DeviceCall::EndPage), 1);
    QCOMPARE(rec.count(DeviceCall::EndDoc), 1);
    QVERIFY(!device.isInDocument());
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestServicesReports::sheetIntoPdf() {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QSKIP("pdftotext is not installed");
    }
    VendorTexts texts =
        Vendor("Lens & Light", "4 Birch Road\r\nMadison, WI", "1250.5", "Sam Reed", "6/12/93");
    texts.service = "Photographer";
    texts.phone = "(555) 123-4567";
    texts.notes = "Two photographers for the ceremony.";
    Add(texts);
    QVERIFY(Find("Lens & Light"));
    const QString file = m_dir->file("sheet.pdf");
    {
        // The block destroys the device before pdftotext opens the file, so that the PDF is
        // complete by then.
        PainterDevice device(PdfSetup(file));
        PrintSupplierSheet(m_store->table(), m_store->record(), device);
    }
    const QString text = pdftest::Text(file, /*layout=*/true);
    for (const char* expected : {"*** Supplier Info Sheet ***", "Photographer", "Lens & Light",
                                 "(555) 123-4567", "Sam Reed", "1250.50", "6/12/93", "4 Birch Road",
                                 "Madison, WI", "Two photographers for the ceremony."}) {
        QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(text));
    }
    // pdftotext fills the space between columns with a varying number of blanks, so the pattern
    // accepts any run of them. It checks that name and phone label follow each other, which the
    // separate text checks above cannot show.
    static const QRegularExpression nameRow(QStringLiteral("Name:\\s+Lens & Light\\s+Phone:"));
    QVERIFY2(text.contains(nameRow), qPrintable(text));
    QCOMPARE(pdftest::PageCount(file), 1);
}

// ---- The services list ----------------------------------------------------------------
// Default recording metrics: height 50 and no external leading give a line
// height of 50 + 50 / 4 = 62; 3150 / 62 = 50 lines a page, so a vendor
// starting after line 38 goes to the next page. Characters are 30 wide: the
// margin is 240, the address column 930, the date column 1710, the quote's
// right edge 2220; the page number's right edge is 2400 - 240 = 2160.

void TestServicesReports::listInNameOrder() {
    // Added out of name order on purpose: the report has to sort them to Caterer, Florist,
    // Photographer.
    Add(Vendor("Photographer", "1 Main St", "900", "Sam", "6/12/93"));
    Add(Vendor("Caterer", "2 Oak Ave\r\nSpringfield", "4500", "Cook"));
    Add(Vendor("Florist", "", "350.25"));
    m_store.reset(); // the table is the report's alone
    RecordingDevice device;
    PrintServicesList(device);
    const DeviceRecording& rec = device.recording();
    QCOMPARE(rec.texts(DeviceCall::StartDoc), QStringList{"Vendor List"});
    QCOMPARE(rec.count(DeviceCall::StartPage), 1);
    QCOMPARE(rec.count(DeviceCall::EndPage), 1);
    QCOMPARE(rec.count(DeviceCall::EndDoc), 1);
    const QStringList expected = {
        "6:240:Services list as of Monday, January 4, 1993",
        "6:2160:Page: 1",
        "8:240:Service/Contact",
        "8:240:______________________",
        "8:930:Address",
        "8:930:_________________________",
        "8:1710:Date",
        "8:1710:________",
        "8:2220:Quote",
        "8:2220:________",
        "9:240:Caterer",
        "10:240:   Cook",
        "9:930:2 Oak Ave",
        "10:930:Springfield",
        "9:1710:",
        "9:2220:4500.00",
        "12:240:Florist",
        "13:240:   ",
        "12:1710:",
        "12:2220:350.25",
        "15:240:Photographer",
        "16:240:   Sam",
        "15:930:1 Main St",
        "15:1710:6/12/93",
        "15:2220:900.00",
    };
    QCOMPARE(Lines(rec, 62), expected);
    // For right-aligned text the recorded x is the right edge. The positions above therefore hold
    // only together with this alignment.
    for (const char* right : {"Page: 1", "Quote", "4500.00"}) {
        QCOMPARE(rec.findText(right)->align & PrintDevice::HorizontalAlignMask,
                 unsigned(PrintDevice::AlignRight));
    }
    QCOMPARE(rec.findText("Date")->align & PrintDevice::HorizontalAlignMask,
             unsigned(PrintDevice::AlignLeft));
    QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(m_boxes->texts().join('\n')));
    CheckTableLeftClean();
}

void TestServicesReports::listSpacing_data() {
    QTest::addColumn<int>("addressLines");
    QTest::addColumn<int>("nextLine");
    QTest::newRow("no address takes three lines") << 0 << 12;
    QTest::newRow("one line takes three") << 1 << 12;
    QTest::newRow("two lines take three") << 2 << 12;
    QTest::newRow("three lines take four") << 3 << 13;
    QTest::newRow("four lines take five") << 4 << 14;
}

void TestServicesReports::listSpacing() {
    QFETCH(int, addressLines);
    QFETCH(int, nextLine);
    Add(Vendor("Alpha", Address(addressLines)));
    Add(Vendor("Beta"));
    m_store.reset(); // the table is the report's alone
    RecordingDevice device;
    PrintServicesList(device);
    const DeviceRecording& rec = device.recording();
    QCOMPARE(LinesOf(rec, "Alpha", 62), QList<int>{9});
    QCOMPARE(LinesOf(rec, "Beta", 62), QList<int>{nextLine});
    for (int i = 1; i <= addressLines; ++i) {
        const DeviceCall* line = rec.findText(QStringLiteral("Line %1").arg(i));
        QVERIFY(line);
        QCOMPARE(line->point, QPoint(930, (8 + i) * 62));
    }
}

// Quotes print with two decimals, and a blank one counts as zero. Eight characters are the most
// that fit at normal size, so "12345.67" keeps the default font while "123456.78", at 9 * 30 = 270
// wide, exceeds the 240 available.
void TestServicesReports::listQuoteColumn_data() {
    QTest::addColumn<QString>("quote");
    QTest::addColumn<QString>("printed");
    QTest::newRow("blank quote") << ""
                                 << "0.00";
    QTest::newRow("eight characters print whole") << "12345.67"
                                                  << "12345.67";
    QTest::newRow("six integer digits print whole") << "123456.78"
                                                    << "123456.78";
    QTest::newRow("nine integer digits print whole") << "123456789"
                                                     << "123456789.00";
    QTest::newRow("fifteen integer digits print whole") << "123456789012345"
                                                        << "123456789012345.00";
}

void TestServicesReports::listQuoteColumn() {
    QFETCH(QString, quote);
    QFETCH(QString, printed);
    // The date is a full eight characters and the contact is too long, so that the neighbouring
    // columns are as full as they get when the quote is fitted in.
    Add(Vendor("Caterer", {}, quote, "A contact whose name is far too long", "12/25/93"));
    m_store.reset(); // the table is the report's alone
    RecordingDevice device;
    PrintServicesList(device);
    const DeviceRecording& rec = device.recording();
    const DeviceCall* shown = rec.findText(printed);
    QVERIFY2(shown, qPrintable(rec.describe().join('\n')));
    QCOMPARE(shown->point.x(), 2220);
    QCOMPARE(shown->align & PrintDevice::HorizontalAlignMask, unsigned(PrintDevice::AlignRight));
    // Between the date column's end (and a space) and the quote's edge: a
    // longer quote is made smaller, its baseline on the line's baseline.
    const int room = 8 * 30;
    // Measured with the font of this very call, since a shortened font is what makes a long quote
    // fit. At the default width of 30, fifteen digits and ".00" would need 540.
    const int drawn = device.textWidthOf(shown->font, printed);
    QVERIFY2(drawn <= room, qPrintable(shown->describe()));
    // A quote that fits is placed by its top at 558 with no font of its own. A reduced one is
    // placed by its baseline, 558 plus the default ascent, so that it stands level with the rest
    // of the row in spite of its lower height.
    if (printed.size() <= 8) {
        QCOMPARE(shown->point.y(), 9 * 62);
        QVERIFY(!shown->font);
    } else {
        QVERIFY(shown->font);
        QCOMPARE(shown->align & PrintDevice::VerticalAlignMask,
                 unsigned(PrintDevice::AlignBaseline));
        QCOMPARE(shown->point.y(), 9 * 62 + device.setup().defaultMetrics.ascent);
    }
    // The contact line is cut to the column's 22 characters, its indent
    // included.
    QVERIFY(rec.findText("   A contact whose nam"));
    QCOMPARE(rec.findText("12/25/93")->point, QPoint(1710, 9 * 62));
}

void TestServicesReports::listPageBreak() {
    // Vendors start on lines 9, 12, ... 36: ten on the first page; the
    // eleventh would start on line 39, past the bottom reserve.
    for (int i = 1; i <= 11; ++i) {
        // The number is padded to two digits so that name order equals numeric order; without the
        // zero, "Vendor 10" would sort before "Vendor 2".
        Add(Vendor(QStringLiteral("Vendor %1").arg(i, 2, 10, QLatin1Char('0')), "1 Main St"));
    }
    m_store.reset(); // the table is the report's alone
    RecordingDevice device;
    PrintServicesList(device);
    const DeviceRecording& rec = device.recording();
    QCOMPARE(rec.count(DeviceCall::StartPage), 2);
    QCOMPARE(rec.count(DeviceCall::EndPage), 2);
    QCOMPARE(LinesOf(rec, "Vendor 10", 62), QList<int>{36});
    QCOMPARE(rec.findText("Vendor 10")->page, 1);
    QCOMPARE(LinesOf(rec, "Vendor 11", 62), QList<int>{9});
    QCOMPARE(rec.findText("Vendor 11")->page, 2);
    // The last argument limits the lines to page 2. The heading and the column titles are repeated
    // there, and the line count starts again at 9 for the first vendor.
    const QStringList second = Lines(rec, 62, 2);
    QVERIFY(second.contains("6:2160:Page: 2"));
    QVERIFY(second.contains("8:240:Service/Contact"));
    // Just one vendor name stands in the name column of page 2, so none of the first ten is
    // printed again.
    QCOMPARE(second.filter(QRegularExpression("^\\d+:240:Vendor")).size(), 1);
}

void TestServicesReports::listOfEmptyTable() {
    m_store.reset(); // the table is the report's alone
    RecordingDevice device;
    PrintServicesList(device);
    const DeviceRecording& rec = device.recording();
    // With a table but no records the document is started and ended without a page, and no message
    // appears. A missing table is treated differently, see listWithoutTable().
    QCOMPARE(rec.texts(DeviceCall::StartDoc), QStringList{"Vendor List"});
    QCOMPARE(rec.count(DeviceCall::StartPage), 0);
    QCOMPARE(rec.count(DeviceCall::EndDoc), 1);
    QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(m_boxes->texts().join('\n')));
    QVERIFY(!EngineErrorFlag);
    CheckTableLeftClean();
}

void TestServicesReports::listWithoutTable() {
    m_store.reset();
    QCOMPARE(engine::DeleteTable("Vendor"), engine::Ok);
    RecordingDevice device;
    PrintServicesList(device);
    QCOMPARE(m_boxes->texts(), QStringList{"Vendors: There are no Vendors to print"});
    // Without a table the report only shows its message; the device gets no call at all, not even
    // StartDoc.
    QVERIFY(device.recording().calls.isEmpty());
    // Starts as true so that the check below passes only if the engine really reports the table as
    // absent. Printing must not have created it.
    bool exists = true;
    engine::TableExists("Vendor", exists);
    QVERIFY(!exists);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestServicesReports::listOfDamagedTable() {
    Add(Vendor("Caterer"));
    m_store.reset();
    {
        // The block closes the file before the report opens it. Truncating first replaces the
        // whole table with bytes that form no valid header.
        QFile file(m_dir->file("Vendor.DB"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(4096, 'x'));
    }
    RecordingDevice device;
    PrintServicesList(device);
    // Exactly one box, so the same failure is not reported again by later steps. Only the prefix
    // is compared, which leaves open which engine error the damage causes.
    QCOMPARE(m_boxes->texts().size(), 1);
    QVERIFY2(m_boxes->texts()[0].startsWith("Paradox Error: "), qPrintable(m_boxes->texts()[0]));
    QCOMPARE(device.recording().count(DeviceCall::StartDoc), 0);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

// An empty fault plans none, and an empty box means that the list is printed. The other rows stop
// the report at different stages, before its first page.
void TestServicesReports::listClosesAndDropsOnEveryPath_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("spoolerRefuses");
    QTest::addColumn<QString>("box");
    QTest::newRow("printed") << "" << false << "";
    QTest::newRow("spooler refuses") << "" << true << "Error...: Spooler error.  Unable to print.";
    QTest::newRow("table cannot be opened")
        << "OpenTable" << false << "Paradox Error: Table is busy";
    QTest::newRow("no record buffer") << "OpenRecord" << false << "Paradox Error: Table is busy";
    QTest::newRow("cannot count") << "CountRecords" << false << "Paradox Error: Table is busy";
}

void TestServicesReports::listClosesAndDropsOnEveryPath() {
    QFETCH(QString, fault);
    QFETCH(bool, spoolerRefuses);
    QFETCH(QString, box);
    Add(Vendor("Caterer", "1 Main St"));
    m_store.reset(); // the table is the report's alone
    if (!fault.isEmpty()) {
        engine::InjectFault(qPrintable(fault), 1, engine::TableBusy);
    }
    RecordingDevice device;
    if (spoolerRefuses) {
        // The refusal comes from the device, not the engine, so by then the table is open and has
        // to be closed again on the way out.
        device.recording().failNth(DeviceCall::StartDoc, 1);
    }
    PrintServicesList(device);
    QCOMPARE(m_boxes->texts(), box.isEmpty() ? QStringList{} : QStringList{box});
    QCOMPARE(device.recording().count(DeviceCall::StartPage), box.isEmpty() ? 1 : 0);
    QVERIFY(!device.isInDocument());
    // The global flag is cleared before the final check, so that an error provoked on purpose does
    // not affect the engine calls made there.
    EngineErrorFlag = false;
    CheckTableLeftClean();
}

void TestServicesReports::listDropsOnlyTheIndexItAdded() {
    Add(Vendor("Caterer"));
    m_store.reset();
    // Two faults are planned: the first makes adding the index fail, the second serves as a probe
    // that any DropIndex call by the report would use up.
    engine::InjectFault("AddIndex", 1, engine::DiskFull);
    engine::InjectFault("DropIndex", 1, engine::TableBusy);
    RecordingDevice device;
    PrintServicesList(device);
    QCOMPARE(m_boxes->texts(),
             QStringList{"Paradox Error: Not enough disk space to complete operation"});
    QCOMPARE(device.recording().count(DeviceCall::StartDoc), 0);
    // The report never tried to drop an index it did not add: the planned
    // fault is still waiting for the first DropIndex.
    QCOMPARE(engine::DropIndex("Vendor", vendor::Name), engine::TableBusy);
    EngineErrorFlag = false;
    CheckTableLeftClean();
}

void TestServicesReports::listStopsOnEngineFailure() {
    Add(Vendor("Alpha", "1 Elm St"));
    Add(Vendor("Beta", "2 Oak Ave"));
    Add(Vendor("Gamma", "3 Pine Rd"));
    m_store.reset();
    // Alpha is read; Beta's record fails; Gamma prints nothing either.
    engine::InjectFault("ReadRecord", 2, engine::TableCorrupted);
    RecordingDevice device;
    PrintServicesList(device);
    const DeviceRecording& rec = device.recording();
    QCOMPARE(m_boxes->texts().size(), 1);
    QVERIFY(m_boxes->texts()[0].startsWith("Paradox Error: "));
    // What was drawn before the failure stays on the page. Nothing of Beta may appear, not even
    // its name, and the loop must not go on to Gamma.
    const QStringList texts = rec.texts();
    QVERIFY(texts.contains("Alpha"));
    QVERIFY(texts.contains("1 Elm St"));
    for (const char* missing : {"Beta", "2 Oak Ave", "Gamma", "3 Pine Rd"}) {
        QVERIFY2(!texts.contains(QString::fromLatin1(missing)), missing);
    }
    // The page already begun and the document are ended in spite of the error.
    QCOMPARE(rec.count(DeviceCall::EndPage), 1);
    QCOMPARE(rec.count(DeviceCall::EndDoc), 1);
    EngineErrorFlag = false;
    CheckTableLeftClean();
}

void TestServicesReports::listIntoPdf() {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QSKIP("pdftotext is not installed");
    }
    const char* names[] = {"Photographer", "Caterer", "Florist", "Baker", "Band", "Limousine"};
    // The names repeat every six vendors and the number makes each one unique: i = 3 gives "Baker
    // 4" with the quote "400.5", printed as 400.50, and i = 18 gives "Photographer 19" with
    // 1900.50.
    for (int i = 0; i < 20; ++i) {
        Add(Vendor(QStringLiteral("%1 %2").arg(QLatin1String(names[i % 6])).arg(i + 1),
                   QStringLiteral("%1 Maple Street\r\nSpringfield").arg(i + 1),
                   QStringLiteral("%1.5").arg(100 * (i + 1)),
                   QStringLiteral("Contact %1").arg(i + 1), "6/12/93"));
    }
    m_store.reset();
    const QString file = m_dir->file("list.pdf");
    {
        PainterDevice device(PdfSetup(file));
        PrintServicesList(device);
    }
    const QString text = pdftest::Text(file, /*layout=*/true);
    for (const char* expected :
         {"Services list as of Monday, January 4, 1993", "Page: 1", "Service/Contact", "Address",
          "Date", "Quote", "Baker 4", "Contact 4", "4 Maple Street", "Springfield", "6/12/93",
          "400.50", "Photographer 19", "1900.50"}) {
        QVERIFY2(text.contains(QString::fromLatin1(expected)), qPrintable(text));
    }
    // Columns line up: a vendor's first line reads name, address, date and quote.
    static const QRegularExpression row(
        QStringLiteral("Caterer 2\\s+2 Maple Street\\s+6/12/93\\s+200.50"));
    QVERIFY2(text.contains(row), qPrintable(text));
    // Name order: Baker before Band before Caterer.
    QVERIFY(text.indexOf("Baker 4") < text.indexOf("Band 5"));
    QVERIFY(text.indexOf("Band 5") < text.indexOf("Caterer 2"));
    // Only a lower limit, because the lines per page depend on the real font. Twenty vendors of
    // three lines each need 60 lines.
    QVERIFY(pdftest::PageCount(file) >= 2);
}

void TestServicesReports::listCommand_data() {
    QTest::addColumn<bool>("chosen");
    QTest::newRow("printer chosen") << true;
    QTest::newRow("print dialog cancelled") << false;
}

void TestServicesReports::listCommand() {
    QFETCH(bool, chosen);
    Add(Vendor("Caterer"));
    const RecordingPrinter printer;
    // A reference, so the calls recorded while the command runs further down are visible through
    // it.
    const DeviceRecording& recording = printer.recording();
    m_store.reset();
    RunReportCommand([] { PrintServicesListCommand(nullptr); }, chosen, m_dir->file("list.pdf"));
    // A failed check inside a helper function ends only that helper, so the test has to stop here
    // by itself before it looks at the recording.
    if (QTest::currentTestFailed()) {
        return;
    }
    QCOMPARE(recording.texts(DeviceCall::StartDoc),
             chosen ? QStringList{"Vendor List"} : QStringList{});
    // Cancelling the dialog must leave no trace: no document, no text and, as the last check
    // shows, no message box either.
    QCOMPARE(recording.texts().contains("Caterer"), chosen);
    QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(m_boxes->texts().join('\n')));
}

// Supplies main() with the application object that the cursor checks rely on. The moc output is
// included after it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestServicesReports)
#include "tst_servicesreports.moc"
