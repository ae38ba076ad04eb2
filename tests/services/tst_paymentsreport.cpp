// SPDX-License-Identifier: GPL-3.0-or-later
// The payments list on the recording device (by due day, the paid marks and
// the totals, page breaks with the totals kept together), with the longest
// texts its fields hold on Letter and A4 at 300 and 600 dots per inch where
// every word must lie inside the printable area and every amount print
// whole, and once into a PDF file read back with pdftotext.
#include "services/PaymentsReport.h"
#include "services/VendorRecords.h"

#include "device/PainterDevice.h"
#include "device/RecordingDevice.h"
#include "print/PdfText.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Errors.h"
#include "store/Notify.h"
#include "store/Payments.h"
#include "support/AddVendor.h"
#include "support/DataDir.h"
#include "support/PaymentRows.h"
#include "text/FieldText.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {

// Shared by the handler, a plain function with no object to keep its state in, and the tests.
// init() empties it, so a test sees just its own boxes.
QStringList g_boxes;
int RecordBox(const QString& text, const QString& caption, notify::Icon, notify::Buttons) {
    g_boxes << caption + QStringLiteral(": ") + text;
    return notify::AnswerOk;
}

// Builds a device for a paper size at a given resolution, less an eighth of an inch on each side.
// Letter at 600 dpi is 5100 by 6600 dots; with 75 taken off each edge, 4950 by 6450 remain
// printable.
RecordingSetup SetupFor(QPageSize::PageSizeId paper, int dpi) {
    const QPageLayout layout(QPageSize(paper), QPageLayout::Portrait,
                             QMarginsF(0.125, 0.125, 0.125, 0.125), QPageLayout::Inch);
    RecordingSetup setup;
    setup.dpiX = dpi;
    setup.dpiY = dpi;
    const QRect area = layout.paintRectPixels(dpi);
    setup.printableWidth = area.width();
    setup.printableHeight = area.height();
    // Whole-number division: the metrics below are given for 100 dpi and multiplied by 3 or 6, so
    // 19 becomes 57 at 300 dpi. Resolutions passed in should be multiples of 100, or the text
    // comes out too small for the page.
    const int scale = dpi / 100;
    setup.defaultMetrics =
        TextMetrics{19 * scale, 15 * scale, 4 * scale, 2 * scale, 0, 10 * scale, 10 * scale};
    return setup;
}

// The texts whose boxes leave the printable area.
QStringList OffThePage(const RecordingDevice& device) {
    // Positions count from the corner of the printable area, not of the paper, so the area starts
    // at 0, 0.
    const QRect page(0, 0, device.printableWidth(), device.printableHeight());
    QStringList off;
    for (const DeviceCall& call : device.recording().calls) {
        if (call.kind != DeviceCall::TextOut || call.text.trimmed().isEmpty()) {
            continue;
        }
        const TextMetrics m = device.metricsOf(call.font);
        const int width = device.textWidthOf(call.font, call.text);
        int left = call.point.x();
        // A right-aligned text is drawn leftwards from its point: at x = 2000 with a width of 300
        // it covers 1700 to 2000. Without this step amounts set against the right edge would be
        // reported as off the page.
        if ((call.align & PrintDevice::HorizontalAlignMask) == PrintDevice::AlignRight) {
            left -= width;
        }
        if (!page.contains(QRect(left, call.point.y(), width, m.height))) {
            off << call.describe();
        }
    }
    return off;
}

// Keeps the order of drawing. The tests use positions in this list to tell what is printed before
// what.
QStringList Texts(const RecordingDevice& device) {
    QStringList texts;
    for (const DeviceCall& call : device.recording().calls) {
        if (call.kind == DeviceCall::TextOut) {
            texts << call.text;
        }
    }
    return texts;
}

} // namespace

class TestPaymentsReport : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();
    void byDueDayWithTotals();
    void totalsKeptTogetherOverPages();
    void noPaymentsSaysSo();
    void longestTextsInsideThePage_data();
    void longestTextsInsideThePage();
    void intoPdf();

  private:
    // Held by pointer, so that init() can give each test a new directory and cleanup() can drop it
    // at a chosen moment.
    std::unique_ptr<DataDir> m_dir;
};

void TestPaymentsReport::initTestCase() {
    // Set once for the whole run, before the first test prints, so no message box waits for a
    // user.
    notify::SetHandler(RecordBox);
}

void TestPaymentsReport::init() {
    g_boxes.clear();
    SetTodayForTests(QDate(2027, 1, 4));
    // The directory has to be in place before the wedding record is opened, and AddVendor needs
    // that record in turn. cleanup() goes the other way: tables closed first, then the directory
    // released.
    m_dir = std::make_unique<DataDir>();
    QVERIFY(m_dir->ok());
    OpenWeddingRecord(); // the vendors' IDs are drawn from it
    QVERIFY(WeddingRecord.isOpen());
}

void TestPaymentsReport::cleanup() {
    CloseLongLivedTables();
    m_dir.reset();
    SetTodayForTests(QDate());
    EngineErrorFlag = false;
}

void TestPaymentsReport::byDueDayWithTotals() {
    const std::int16_t florist = AddVendor("Florist");
    const std::int16_t band = AddVendor("Band");
    // The two vendors interleave by due day: florist 12/20, band 1/14, florist 3/20. A list
    // grouped by vendor would fail the order checks. The open amounts are 800 + 50 + 150.25 =
    // 1000.25.
    QVERIFY(SaveVendorPayments(
        florist, {Payment("Deposit", 200, QDate(2026, 12, 20), true, QDate(2026, 12, 18)),
                  Payment("Balance", 800, QDate(2027, 3, 20)), Payment("Tip", 50, QDate())}));
    QVERIFY(SaveVendorPayments(band, {Payment("Deposit", 150.25, QDate(2027, 1, 14))}));
    RecordingDevice device;
    PrintPaymentsList(device);
    QVERIFY(g_boxes.isEmpty());
    const QStringList texts = Texts(device);
    const auto at = [&](const char* text) { return texts.indexOf(QString::fromUtf8(text)); };
    QVERIFY(texts.contains("Payments list as of Monday, January 4, 2027"));
    // Comes before the order checks on purpose. A text that is missing has index -1, which is
    // smaller than any real position and would satisfy a "before" comparison.
    for (const char* expected : {"12/20/26", "1/14/27", "3/20/27", "Paid 12/18/26", "Not paid",
                                 "150.25", "Total paid:", "Still to pay:", "1000.25"}) {
        QVERIFY2(at(expected) >= 0, expected);
    }
    // By due day, the payment without a day last; the totals after them.
    QVERIFY(at("12/20/26") < at("1/14/27"));
    QVERIFY(at("1/14/27") < at("3/20/27"));
    QVERIFY(at("Tip") > at("3/20/27"));
    QVERIFY(at("Total paid:") > at("Tip"));
    // The figure is drawn directly after its label, so the next text in the list is the total
    // itself and not an equal amount from some row.
    QCOMPARE(texts.at(at("Total paid:") + 1), QStringLiteral("200.00"));
    QCOMPARE(texts.at(at("Still to pay:") + 1), QStringLiteral("1000.25"));
    QVERIFY(OffThePage(device).isEmpty());
}

void TestPaymentsReport::totalsKeptTogetherOverPages() {
    const std::int16_t band = AddVendor("Band");
    std::vector<PaymentRow> rows;
    // One payment a day from January 1 to May 30, 10.00 each and none paid: enough lines to pass
    // one page, and 1500.00 still to pay.
    for (int i = 0; i < 150; ++i) {
        rows.push_back(Payment(QStringLiteral("Part %1").arg(i), 10, QDate(2027, 1, 1).addDays(i)));
    }
    QVERIFY(SaveVendorPayments(band, rows));
    RecordingDevice device;
    PrintPaymentsList(device);
    const DeviceRecording& recording = device.recording();
    int paidPage = 0;
    int duePage = 0;
    int lastPage = 0;
    for (const DeviceCall& call : recording.calls) {
        lastPage = std::max(lastPage, call.page);
        if (call.text == QLatin1String("Total paid:")) {
            paidPage = call.page;
        } else if (call.text == QLatin1String("Still to pay:")) {
            duePage = call.page;
        }
    }
    // Guards the next check, which would hold trivially if the whole list fitted on one page.
    QVERIFY(lastPage >= 2);
    QCOMPARE(paidPage, duePage);
    // No single row has this amount, so finding it shows that the total was printed and covers the
    // rows of all pages.
    QVERIFY(Texts(device).contains(QStringLiteral("1500.00")));
    QVERIFY(OffThePage(device).isEmpty());
}

// With nothing stored the user gets a notice, and the device receives no text, not even the
// heading.
void TestPaymentsReport::noPaymentsSaysSo() {
    RecordingDevice device;
    PrintPaymentsList(device);
    QCOMPARE(g_boxes, QStringList{"Payments: There are no payments to print"});
    QVERIFY(Texts(device).isEmpty());
}

void TestPaymentsReport::longestTextsInsideThePage_data() {
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("dpi");
    QTest::newRow("Letter, 300 dpi") << int(QPageSize::Letter) << 300;
    QTest::newRow("Letter, 600 dpi") << int(QPageSize::Letter) << 600;
    QTest::newRow("A4, 300 dpi") << int(QPageSize::A4) << 300;
    QTest::newRow("A4, 600 dpi") << int(QPageSize::A4) << 600;
}

void TestPaymentsReport::longestTextsInsideThePage() {
    QFETCH(int, paper);
    QFETCH(int, dpi);
    // A vendor name of the field's width in wide letters, a payment name of
    // its width, and the largest amounts.
    const std::int16_t id = AddVendor(QString(40, QChar(0x00C9)));
    QVERIFY(id);
    // One payment is paid and one open, so each total consists of a single row. That is why each
    // amount must turn up exactly twice below.
    QVERIFY(SaveVendorPayments(
        id, {Payment(QString(payment::LabelWidth, QLatin1Char('W')), 999999999.99,
                     QDate(2027, 12, 31), true, QDate(2027, 12, 30)),
             Payment(QString(payment::LabelWidth, QLatin1Char('M')), 888888888.88,
                     QDate(2027, 11, 30))}));
    RecordingDevice device(SetupFor(static_cast<QPageSize::PageSizeId>(paper), dpi));
    PrintPaymentsList(device);
    QVERIFY(g_boxes.isEmpty());
    QVERIFY2(OffThePage(device).isEmpty(), qPrintable(OffThePage(device).join('\n')));
    // The amounts and the totals print whole.
    const QStringList texts = Texts(device);
    for (const char* amount : {"999999999.99", "888888888.88"}) {
        // Counts texts equal to the whole amount; a figure cut short or split to fit its column
        // would lower the count.
        QCOMPARE(texts.count(QString::fromLatin1(amount)), 2); // the row and its total
    }
}

void TestPaymentsReport::intoPdf() {
    // The PDF is read back with an outside program. Where it is missing the test is skipped, not
    // failed.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QSKIP("pdftotext is not installed");
    }
    const std::int16_t florist = AddVendor("Florist");
    QVERIFY(SaveVendorPayments(
        florist, {Payment("Deposit", 200, QDate(2026, 12, 20), true, QDate(2026, 12, 18)),
                  Payment("Balance", 800, QDate(2027, 3, 20))}));
    const QString file = m_dir->file("payments.pdf");
    {
        // The block ends the device before the file is read, so that the PDF is complete by then.
        PainterDevice device(PdfSetup(file));
        PrintPaymentsList(device);
    }
    const QString text = pdftest::Text(file, /*layout=*/true);
    // Columns arrive as runs of blanks whose length depends on the layout, hence \s+ between the
    // fields. Matching across them also proves that the day, vendor, name, amount and mark stand
    // together in one row.
    static const QRegularExpression row(
        QStringLiteral("3/20/27\\s+Florist\\s+Balance\\s+800.00\\s+Not paid"));
    QVERIFY2(text.contains(row), qPrintable(text));
    for (const char* expected : {"Payments list as of Monday, January 4, 2027", "Paid 12/18/26",
                                 "Total paid:", "Still to pay:"}) {
        QVERIFY2(text.contains(QString::fromLatin1(expected)), qPrintable(text));
    }
}

QTEST_MAIN(TestPaymentsReport)
#include "tst_paymentsreport.moc"
