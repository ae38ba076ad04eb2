// SPDX-License-Identifier: GPL-3.0-or-later
// The seating list on the recording device, line by line, and once into a
// PDF file read back with pdftotext.
#include "seating/Seating.h"
#include "seating/SeatingRecords.h"
#include "seating/SeatingReport.h"

#include "device/PainterDevice.h"
#include "device/RecordingDevice.h"
#include "print/PdfText.h"
#include "print/PrintDialogs.h"
#include "print/PrintSettings.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Errors.h"
#include "support/BoxLog.h"
#include "support/DataDir.h"
#include "text/FieldText.h"

#include "SeatingData.h"

#include <QStandardPaths>
#include <QtTest>

#include <memory>

using namespace seatdata;

namespace {

// Character height 40 without leading: lines 50 apart, 60 to a page of 3000.
RecordingSetup Setup(int externalLeading = 0) {
    // The line height follows from the metrics: with no external leading a quarter of the
    // character height is added, 40 + 10 = 50; otherwise the leading itself, 40 + 20 = 60.
    RecordingSetup setup;
    setup.printableWidth = 2400;
    setup.printableHeight = 3000;
    setup.defaultMetrics = TextMetrics{40, 32, 8, 0, externalLeading, 20, 20};
    return setup;
}

// The average character is 20 units wide in Setup, so the left margin is 8 * 20 = 160 and the
// indent 11 * 20 = 220.
constexpr int kLeft = 160;   // 8 average characters
constexpr int kIndent = 220; // 3 more
// The left margin mirrored at the other side: 2400 - 160.
constexpr int kRight = 2240;

// Every TextOut as "line:x:text" (the line of a 50-unit pitch).
QStringList Lines(const DeviceRecording& recording, int page = 0, int lineHeight = 50) {
    QStringList lines;
    for (const DeviceCall& call : recording.callsOf(DeviceCall::TextOut)) {
        if (page == 0 || call.page == page) {
            lines << QStringLiteral("%1:%2:%3")
                         .arg(call.point.y() / lineHeight)
                         .arg(call.point.x())
                         .arg(call.text);
        }
    }
    return lines;
}

QString Underline(const QString& text) {
    // One underscore for each character: the 29 characters of "Table 1 (maximum of 8 people)" give
    // 29 underscores.
    return QString(text.size(), QLatin1Char('_'));
}

// Each table of the report can be deleted, so none was left open.
void VerifyAllClosed() {
    // Call this last in a test, since it deletes the tables it checks.
    for (const QString& name : {seat::Schema.name(), tables::Schema.name(), QStringLiteral("Guest"),
                                QStringLiteral("Names")}) {
        // Asked first because missingTables has already deleted one of the four, and deleting it
        // again would be no test of an open handle.
        bool exists = false;
        engine::TableExists(name, exists);
        if (exists) {
            // On a mismatch the macro marks the running test as failed but returns from this
            // helper alone, not from the test.
            QCOMPARE(engine::DeleteTable(name), engine::Ok);
        }
    }
}

} // namespace

// Most tests store families, a plan and seat rows, run PrintSeatingList on a RecordingDevice and
// compare the recorded calls. Tests of missing or damaged tables also check that printing stopped
// before the device was touched and that the tables were closed again. The last two go further:
// one through a real PDF file, the other through the print dialog of the menu-level command.
class TestSeatingReport : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void twoTables();
    void missingTables_data();
    void missingTables();
    void damagedTables_data();
    void damagedTables();
    void emptySeating();
    void lostRowsPrintPlaceholders();
    void longNamesCut();
    void pageBreaks_data();
    void pageBreaks();
    void spoolerRefusal();
    void intoPdf();
    void command_data();
    void command();

  private:
    // Declared outside the private slots, since Qt Test would run a slot as a test of its own.
    void TwoTablesPlan();

    std::unique_ptr<DataDir> m_dir;
    std::unique_ptr<BoxLog> m_boxes;
};

void TestSeatingReport::initTestCase() {
    // The page heading contains today's date, so it is pinned once for the whole run to keep the
    // expected text fixed.
    SetTodayForTests(QDate(1993, 1, 4));
}

// Runs before each data row too, which matters here because several tests delete or damage tables.
void TestSeatingReport::init() {
    m_dir = std::make_unique<DataDir>();
    QVERIFY(m_dir->ok());
    m_boxes = std::make_unique<BoxLog>();
}

void TestSeatingReport::cleanup() {
    // The log goes before the directory, the reverse of init.
    m_boxes.reset();
    m_dir.reset();
}

void TestSeatingReport::TwoTablesPlan() {
    // Members are numbered from 1 in the order of this list, so Seat(1, 3, 1) puts Cy Baker at
    // table 1.
    AddFamily(1, "Baker", {"Ann", "Bob", "Cy"});
    AddFamily(2, "Cole", {"Dee", "Eve"});
    StorePlan({Entry(1, 10, 10, 1, 8), Entry(4, 60, 10, 2, 10)});
    // Stored out of order: the list groups them by table.
    Seat(2, 2, 4);
    Seat(1, 3, 1);
    Seat(1, 1, 4);
    Seat(2, 1, 1);
    Seat(1, 2, 4);
    // Ann also has a row for table 4, so the list must name her under both tables.
    Seat(1, 1, 1);
}

void TestSeatingReport::twoTables() {
    TwoTablesPlan();
    RecordingDevice device(Setup());
    PrintSeatingList(device);
    const QString first = QStringLiteral("Table 1 (maximum of 8 people)");
    const QString second = QStringLiteral("Table 4 (maximum of 10 people)");
    QCOMPARE(Lines(device.recording()),
             (QStringList{"6:160:Seating list as of Monday, January 4, 1993", "6:2240:Page: 1",
                          "8:160:" + first, "8:160:" + Underline(first), "9:220:Baker, Ann",
                          "10:220:Baker, Cy", "11:220:Cole, Dee", "13:160:" + second,
                          "13:160:" + Underline(second), "14:220:Baker, Ann", "15:220:Baker, Bob",
                          "16:220:Cole, Eve"}));
    const DeviceCall* page = device.recording().findText("Page: 1");
    // The search yields a null pointer when the text was not printed, so this check has to come
    // before the pointer is used.
    QVERIFY(page);
    QCOMPARE(page->point.x(), kRight);
    // With right alignment the x of 2240 is where the text ends, not where it starts.
    QCOMPARE(page->align & PrintDevice::HorizontalAlignMask, unsigned(PrintDevice::AlignRight));
    QCOMPARE(device.recording().texts(DeviceCall::StartDoc), QStringList{"Seating List"});
    QCOMPARE(device.recording().count(DeviceCall::StartPage), 1);
    QCOMPARE(device.recording().count(DeviceCall::EndPage), 1);
    QCOMPARE(device.recording().count(DeviceCall::EndDoc), 1);
    QVERIFY(m_boxes->boxes.isEmpty());
    VerifyAllClosed();
}

// Guest and Names share one message, because without either of them no guest can be named.
void TestSeatingReport::missingTables_data() {
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QString>("box");
    QTest::newRow("Seating") << "Seating"
                             << "Seating: There is no seating list to print";
    QTest::newRow("Guest") << "Guest"
                           << "Guests: There are no guests to print";
    QTest::newRow("Names") << "Names"
                           << "Guests: There are no guests to print";
    QTest::newRow("Tables") << "Tables"
                            << "Tables: There are no tables defined";
}

// Deletes one of the four tables and expects exactly one box, so the report has to stop at the
// first table it misses.
void TestSeatingReport::missingTables() {
    QFETCH(QString, missing);
    QFETCH(QString, box);
    TwoTablesPlan();
    QCOMPARE(engine::DeleteTable(missing), engine::Ok);
    RecordingDevice device(Setup());
    PrintSeatingList(device);
    QCOMPARE(m_boxes->boxes.size(), 1);
    QCOMPARE(m_boxes->boxes[0].caption + ": " + m_boxes->boxes[0].text, box);
    QCOMPARE(m_boxes->boxes[0].icon, notify::Icon::Stop);
    // Not even a StartDoc is recorded: the tables are checked before the document begins.
    QCOMPARE(device.recording().calls.size(), 0);
    VerifyAllClosed();
}

void TestSeatingReport::damagedTables_data() {
    QTest::addColumn<QString>("damaged");
    QTest::newRow("Seating") << "Seating";
    QTest::newRow("Names") << "Names";
    QTest::newRow("Tables") << "Tables";
}

// A table that exists but cannot be read gives the engine's error box instead of the messages for
// a missing one. The other tables must still be closed on this way out.
void TestSeatingReport::damagedTables() {
    QFETCH(QString, damaged);
    TwoTablesPlan();
    Damage(damaged);
    RecordingDevice device(Setup());
    PrintSeatingList(device);
    QCOMPARE(m_boxes->boxes.size(), 1);
    QCOMPARE(m_boxes->boxes[0].caption, QStringLiteral("Paradox Error"));
    QCOMPARE(device.recording().calls.size(), 0);
    VerifyAllClosed();
}

// A Seating table without rows is not the same as a missing one: the document is started and ended
// without a message, but no page is begun because there is no row to print.
void TestSeatingReport::emptySeating() {
    TwoTablesPlan();
    QCOMPARE(engine::EmptyTable(seat::Schema.name()), engine::Ok);
    RecordingDevice device(Setup());
    PrintSeatingList(device);
    QCOMPARE(device.recording().texts(DeviceCall::StartDoc), QStringList{"Seating List"});
    QCOMPARE(device.recording().count(DeviceCall::StartPage), 0);
    QCOMPARE(device.recording().count(DeviceCall::TextOut), 0);
    QCOMPARE(device.recording().count(DeviceCall::EndDoc), 1);
}

void TestSeatingReport::lostRowsPrintPlaceholders() {
    AddFamily(1, "Baker", {"Ann"});
    // Family 3 was deleted after it was seated; its member row stayed.
    InsertShorts(names::Schema.name(), {{names::FamilyID, 3}, {names::MemberID, 1}},
                 {{names::Name, "Al"}});
    StorePlan({Entry(1, 10, 10, 1, 8)});
    Seat(1, 1, 1);
    // Family 1 exists but has no member 7, so the family name is kept and the first name becomes a
    // question mark. The next row is the reverse: the member of family 3 is found and the family
    // is not.
    Seat(1, 7, 1); // a deleted member
    Seat(3, 1, 1);
    // Table 9 is not in the plan, so this row is left out altogether, without a heading or a
    // placeholder.
    Seat(1, 1, 9); // a table that is gone
    RecordingDevice device(Setup());
    PrintSeatingList(device);
    QCOMPARE(device.recording().texts(), (QStringList{"Seating list as of Monday, January 4, 1993",
                                                      "Page: 1", "Table 1 (maximum of 8 people)",
                                                      Underline("Table 1 (maximum of 8 people)"),
                                                      "Baker, Ann", "Baker, ?", "?, Al"}));
    QVERIFY(m_boxes->boxes.isEmpty());
    // Nothing failed, so later saves of the run still go through.
    QVERIFY(!EngineErrorFlag);
    TableList plan;
    plan.append(Entry(1, 20, 20));
    QVERIFY(SaveTables(plan));
}

void TestSeatingReport::longNamesCut() {
    AddFamily(1, "Worthington-Smyth", {"Alexandrina"});
    StorePlan({Entry(1, 10, 10)});
    Seat(1, 1, 1);
    RecordingDevice device(Setup());
    PrintSeatingList(device);
    // The name is cut to 25 characters, counting the comma and the space: 17 for the family name,
    // 2 for the separator and 6 of the 11 letters of the first name.
    QVERIFY(Lines(device.recording()).contains("9:220:Worthington-Smyth, Alexan"));
}

void TestSeatingReport::pageBreaks_data() {
    QTest::addColumn<int>("externalLeading");
    QTest::addColumn<int>("lineHeight");
    QTest::addColumn<int>("rowsOnFirstPage");
    // 3000 / 50 = 60 lines: rows from line 9 while the line is at most 48.
    QTest::newRow("no leading: a quarter of the height") << 0 << 50 << 40;
    // 3000 / 60 = 50 lines: rows from line 9 to 38.
    QTest::newRow("leading 20") << 20 << 60 << 30;
}

// 45 guests at one table are more than either first page holds, leaving 5 or 15 for the second
// page.
void TestSeatingReport::pageBreaks() {
    QFETCH(int, externalLeading);
    QFETCH(int, lineHeight);
    QFETCH(int, rowsOnFirstPage);
    QStringList members;
    for (int m = 1; m <= 45; ++m) {
        // Padded to two digits, from M01 to M45. The expected texts below do without padding
        // because the numbers they use, 30, 31, 40 and 41, have two digits anyway.
        members << QStringLiteral("M%1").arg(m, 2, 10, QLatin1Char('0'));
    }
    AddFamily(1, "F", members);
    StorePlan({Entry(1, 10, 10, 1, 45)});
    for (int m = 1; m <= 45; ++m) {
        Seat(1, static_cast<std::int16_t>(m), 1);
    }
    RecordingDevice device(Setup(externalLeading));
    PrintSeatingList(device);
    const QStringList first = Lines(device.recording(), 1, lineHeight);
    // The four other texts are the date heading, the page number, the table heading and its
    // underline.
    QCOMPARE(first.size(), 4 + rowsOnFirstPage);
    QCOMPARE(first.last(),
             QStringLiteral("%1:220:F, M%2").arg(8 + rowsOnFirstPage).arg(rowsOnFirstPage));
    const QStringList second = Lines(device.recording(), 2, lineHeight);
    // A new page repeats the page heading, not the table's.
    QCOMPARE(second.mid(0, 3),
             (QStringList{"6:160:Seating list as of Monday, January 4, 1993", "6:2240:Page: 2",
                          QStringLiteral("7:220:F, M%1").arg(rowsOnFirstPage + 1)}));
    QCOMPARE(device.recording().count(DeviceCall::StartPage), 2);
    QCOMPARE(device.recording().count(DeviceCall::EndPage), 2);
}

void TestSeatingReport::spoolerRefusal() {
    TwoTablesPlan();
    RecordingDevice device(Setup());
    // Makes the first StartDoc fail. The report must then show one box, print no text and still
    // close its tables.
    device.recording().failNth(DeviceCall::StartDoc, 1);
    PrintSeatingList(device);
    QCOMPARE(m_boxes->boxes.size(), 1);
    QCOMPARE(m_boxes->boxes[0].text, QStringLiteral("Spooler error.  Unable to print."));
    QCOMPARE(m_boxes->boxes[0].caption, QStringLiteral("Error..."));
    QCOMPARE(device.recording().count(DeviceCall::TextOut), 0);
    VerifyAllClosed();
}

void TestSeatingReport::intoPdf() {
    // The test depends on an external program, so it is skipped where that is not installed.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QSKIP("pdftotext is not installed");
    }
    TwoTablesPlan();
    const QString file = m_dir->file("seating.pdf");
    {
        // The inner block ends the device's life before the file is read back.
        PainterDevice device(PdfSetup(file));
        PrintSeatingList(device);
    }
    const QStringList lines = pdftest::Lines(pdftest::Text(file, /*layout=*/true));
    // Guards the access to lines[0] and shows the whole text on failure. The exact number of lines
    // is settled by the list comparison below.
    QVERIFY2(lines.size() >= 9, qPrintable(lines.join('\n')));
    QVERIFY2(lines[0].startsWith("Seating list as of Monday, January 4, 1993"),
             qPrintable(lines[0]));
    QVERIFY2(lines[0].endsWith("Page: 1"), qPrintable(lines[0]));
    // The underline drawn over a heading reads back as a line of its own.
    QCOMPARE(lines.mid(1), (QStringList{Underline("Table 1 (maximum of 8 people)"),
                                        "Table 1 (maximum of 8 people)", "Baker, Ann", "Baker, Cy",
                                        "Cole, Dee", Underline("Table 4 (maximum of 10 people)"),
                                        "Table 4 (maximum of 10 people)", "Baker, Ann",
                                        "Baker, Bob", "Cole, Eve"}));
    QCOMPARE(pdftest::PageCount(file), 1);
}

void TestSeatingReport::command_data() {
    QTest::addColumn<bool>("chosen");
    QTest::newRow("printer chosen") << true;
    QTest::newRow("print dialog cancelled") << false;
}

void TestSeatingReport::command() {
    QFETCH(bool, chosen);
    TwoTablesPlan();
    // The device belongs to the command and is gone when it returns, so the recording is shared to
    // outlive it.
    auto recording = std::make_shared<DeviceRecording>();
    // The factory ignores the chosen printer setup, so the PDF target named below merely serves as
    // an answer to the dialog.
    SetPrintDeviceFactoryForTests([recording](const PrinterSetup&) -> std::unique_ptr<PrintDevice> {
        return std::make_unique<RecordingDevice>(recording, Setup());
    });
    {
        DialogScript dialogs;
        // With no answer scripted, the print dialog counts as cancelled.
        if (chosen) {
            dialogs.answerPrint(PrintDialogAnswer::choose(PdfSetup(m_dir->file("list.pdf"))));
        }
        PrintSeatingListCommand(nullptr);
        // The dialog is asked for exactly once, whether or not a printer is then chosen.
        QCOMPARE(dialogs.printRequests().size(), 1);
    }
    // The factory is held outside this test, so it is taken out again before later tests create
    // devices.
    SetPrintDeviceFactoryForTests({});
    // After a cancelled dialog no document may have been started, and no box is shown either.
    QCOMPARE(recording->texts(DeviceCall::StartDoc),
             chosen ? QStringList{"Seating List"} : QStringList{});
    QCOMPARE(recording->texts().contains("Baker, Ann"), chosen);
    QVERIFY(m_boxes->boxes.isEmpty());
}

QTEST_MAIN(TestSeatingReport)
#include "tst_seatingreport.moc"
