// SPDX-License-Identifier: GPL-3.0-or-later
// The list reports' page model on the recording device: line height, left
// edge, where pages break, and what every page begins with.
#include "device/RecordingDevice.h"
#include "print/ReportPage.h"
#include "store/TestHooks.h"
#include "text/FieldText.h"

#include <QtTest>

namespace {

RecordingSetup Setup(int height, int leading, int aveCharWidth = 30) {
    RecordingSetup setup;
    // Integer division splits the height four to one: 50 gives 40 and 10, while 41 gives 32 and 8,
    // one short of the whole.
    setup.defaultMetrics =
        TextMetrics{height, height * 4 / 5, height / 5, 0, leading, aveCharWidth, aveCharWidth};
    return setup;
}

} // namespace

class TestReportPage : public QObject {
    Q_OBJECT

  private slots:
    // Pins today's date, so the date in a page's heading and the one the checks build cannot
    // differ when a run crosses midnight.
    void initTestCase() { SetTodayForTests(QDate(1993, 1, 4)); }
    void cleanupTestCase() { ResetTestHooks(); }

    void measures_data();
    void measures();
    void firstBlockOpensPageOne();
    void breaksPastTheBottomReserve();
    void endLastPageOnlyAfterAPage();
    void keepTogether_data();
    void keepTogether();
};

void TestReportPage::measures_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("leading");
    QTest::addColumn<int>("lineHeight");
    // 50 / 4 is 12 in whole numbers, so the line is 50 + 12 = 62.
    QTest::newRow("no leading: a quarter more") << 50 << 0 << 62;
    // A font with leading of its own gets 50 + 5 and no added quarter.
    QTest::newRow("leading") << 50 << 5 << 55;
    QTest::newRow("quarter rounds down") << 41 << 0 << 51;
}

void TestReportPage::measures() {
    QFETCH(int, height);
    QFETCH(int, leading);
    QFETCH(int, lineHeight);
    RecordingDevice device(Setup(height, leading, 25));
    ReportPage page(device, QStringLiteral("Guest list as of "));
    QCOMPARE(page.lineHeight(), lineHeight);
    // Whole lines only: 3150 / 62 is 50, 3150 / 55 is 57 and 3150 / 51 is 61.
    QCOMPARE(page.linesPerPage(), 3150 / lineHeight);
    QCOMPARE(page.left(), 8 * 25);
    QCOMPARE(page.right(), 2400 - 8 * 25);
    QCOMPARE(page.y(7), 7 * lineHeight);
    // 9999 lies past the last line of a page, so the first breakIfNeeded() opens page 1 without a
    // special case in the caller.
    QCOMPARE(page.line(), 9999);
    QCOMPARE(page.page(), 0);
}

void TestReportPage::firstBlockOpensPageOne() {
    auto recording = std::make_shared<DeviceRecording>();
    RecordingDevice device(recording, Setup(50, 0));
    ReportPage page(device, QStringLiteral("Services list as of "));
    QVERIFY(page.breakIfNeeded());
    QCOMPARE(page.page(), 1);
    QCOMPARE(page.line(), 7); // no column headings
    QVERIFY(!page.breakIfNeeded());

    QCOMPARE(recording->count(DeviceCall::StartPage), 1);
    QCOMPARE(recording->count(DeviceCall::EndPage), 0);
    const DeviceCall* heading = recording->findText("Services list as of " + TodayText());
    QVERIFY(heading);
    QCOMPARE(heading->point, QPoint(page.left(), 6 * 62));
    QCOMPARE(heading->align, unsigned(PrintDevice::AlignLeft | PrintDevice::AlignTop));
    const DeviceCall* number = recording->findText("Page: 1");
    QVERIFY(number);
    QCOMPARE(number->point, QPoint(page.right(), 6 * 62));
    QCOMPARE(number->align, unsigned(PrintDevice::AlignRight | PrintDevice::AlignTop));
}

void TestReportPage::breaksPastTheBottomReserve() {
    auto recording = std::make_shared<DeviceRecording>();
    RecordingDevice device(recording, Setup(50, 0));
    QVERIFY(device.startDoc(QStringLiteral("Seating List")));
    ReportPage page(device, QStringLiteral("Seating list as of "));
    int headings = 0;
    page.setColumnHeadings([&](ReportPage& p) {
        ++headings;
        p.text(p.left(), 8, QStringLiteral("Table"));
        p.setLine(9);
    });
    page.newPage();
    QCOMPARE(page.line(), 9);
    const int last = page.linesPerPage() - 12; // the last line before the bottom reserve
    page.setLine(last);
    QVERIFY(!page.breakIfNeeded());
    QCOMPARE(page.page(), 1);
    page.advance();
    QVERIFY(page.breakIfNeeded());
    QCOMPARE(page.page(), 2);
    QCOMPARE(page.line(), 9);
    QCOMPARE(headings, 2);
    QCOMPARE(recording->textsOnPage(2),
             (QStringList{"Seating list as of " + TodayText(), "Page: 2", "Table"}));

    QStringList order;
    for (const DeviceCall& call : recording->calls) {
        if (call.kind == DeviceCall::StartPage || call.kind == DeviceCall::EndPage) {
            order << DeviceCall::kindName(call.kind);
        }
    }
    // Page 1 ends before page 2 starts, and page 2 stays open until endLastPage() closes it, which
    // has to come before endDoc().
    QCOMPARE(order, (QStringList{"StartPage", "EndPage", "StartPage"}));
    page.endLastPage();
    QVERIFY(device.endDoc());
}

void TestReportPage::endLastPageOnlyAfterAPage() {
    auto recording = std::make_shared<DeviceRecording>();
    RecordingDevice device(recording, Setup(50, 0));
    ReportPage page(device, QStringLiteral("Guest list as of "));
    // With no page started there is nothing to end, so an empty report must not record an EndPage.
    page.endLastPage();
    QCOMPARE(recording->count(DeviceCall::EndPage), 0);
    page.newPage();
    page.endLastPage();
    QCOMPARE(recording->count(DeviceCall::EndPage), 1);
}

void TestReportPage::keepTogether_data() {
    QTest::addColumn<bool>("headings"); // column headings: blocks start on line 9, else 7
    QTest::addColumn<int>("start");     // 0: before the first page
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("page"); // after keepTogether
    QTest::addColumn<int>("line");
    // 50 lines to a page of 62 pixels: the last line is 38.
    QTest::newRow("fits below") << false << 30 << 9 << 1 << 30;
    // A block's last line is start + lines - 1: nine lines from 30 end on 38 and fit, ten end on
    // 39 and move to page 2.
    QTest::newRow("one line past the last") << false << 30 << 10 << 2 << 7;
    QTest::newRow("a whole page") << false << 30 << 32 << 2 << 7;
    QTest::newRow("longer than a page runs on") << false << 30 << 33 << 1 << 30;
    QTest::newRow("at the top of a page") << false << 7 << 40 << 1 << 7;
    QTest::newRow("past the bottom reserve") << false << 39 << 1 << 2 << 7;
    QTest::newRow("before the first page") << false << 0 << 5 << 1 << 7;
    // Column headings take two more lines, leaving 9 to 38: 30 lines fit a page, 31 do not.
    QTest::newRow("a whole page under column headings") << true << 30 << 30 << 2 << 9;
    QTest::newRow("longer than a page under column headings") << true << 30 << 31 << 1 << 30;
}

void TestReportPage::keepTogether() {
    QFETCH(bool, headings);
    QFETCH(int, start);
    QFETCH(int, lines);
    QFETCH(int, page);
    QFETCH(int, line);
    auto recording = std::make_shared<DeviceRecording>();
    RecordingDevice device(recording, Setup(50, 0));
    ReportPage report(device, QStringLiteral("Caterer's report as of "));
    if (headings) {
        report.setColumnHeadings([](ReportPage& p) { p.setLine(9); });
    }
    QCOMPARE(report.lastLine(), 38);
    if (start > 0) {
        report.newPage();
        report.setLine(start);
    }
    const bool opened = report.keepTogether(lines);
    QCOMPARE(report.page(), page);
    QCOMPARE(report.line(), line);
    // True when a page was opened: the very first one, or page 2 after the page that newPage()
    // began.
    QCOMPARE(opened, start == 0 || page == 2);
    QCOMPARE(recording->count(DeviceCall::StartPage), page);
}

QTEST_MAIN(TestReportPage)
#include "tst_reportpage.moc"
