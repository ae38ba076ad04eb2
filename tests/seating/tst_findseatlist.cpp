// SPDX-License-Identifier: GPL-3.0-or-later
// The "find your seat" list: its order (accented names with their plain
// letters), its columns filled downwards, its size (the largest that fits
// the pages chosen), on Letter and A4 at 300 and 600 dots per inch with the
// printer's own fonts and the longest names; its dialog and the command
// through the preview into a PDF file.
#include "seating/FindSeatList.h"
#include "seating/SeatEditWindow.h"
#include "seating/SeatingLayoutDialog.h"
#include "seating/SeatingChart.h"

#include "print/PdfText.h"
#include "print/PrintDialogs.h"
#include "print/PrintPreview.h"
#include "print/PrintSettings.h"
#include "print/TextFit.h"
#include "store/Catalogue.h"
#include "store/TestHooks.h"
#include "support/BoxLog.h"
#include "support/DataDir.h"
#include "support/LongestTexts.h"
#include "support/ModalScript.h"
#include "support/PreviewAnswer.h"
#include "support/PrintoutSession.h"

#include "ChartFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace chartdata;

namespace {

ChartData Loaded() {
    ChartData data;
    [&] { QVERIFY(LoadChartData(data, ChartNameOrder::LastFirst)); }();
    return data;
}

// Checks a laid-out and printed list: every entry once, in order down the
// columns and across the pages, its table on its row, every text inside the
// page and its column, no two texts overlapping.
void VerifyList(const RecordingDevice& device, const SeatListLayout& layout,
                const std::vector<SeatListEntry>& entries) {
    const QRect page(0, 0, device.printableWidth(), device.printableHeight());
    QVector<QVector<QPair<QRect, QString>>> pages(layout.pages + 1);
    for (const DeviceCall& call : device.recording().callsOf(DeviceCall::TextOut)) {
        const int width = device.textWidthOf(call.font, call.text);
        const int height = device.metricsOf(call.font).height;
        const unsigned horizontal = call.align & PrintDevice::HorizontalAlignMask;
        const int left = call.point.x() - (horizontal == PrintDevice::AlignRight    ? width
                                           : horizontal == PrintDevice::AlignCenter ? width / 2
                                                                                    : 0);
        const QRect box(left, call.point.y(), width, height);
        QVERIFY2(page.contains(box), qPrintable(call.text));
        QVERIFY(call.page >= 1 && call.page <= layout.pages);
        for (const auto& [other, text] : pages[call.page]) {
            QVERIFY2(!other.intersects(box), qPrintable(text + " / " + call.text));
        }
        pages[call.page].append({box, call.text});
    }
    QCOMPARE(device.recording().count(DeviceCall::StartPage), layout.pages);
    // The entries in order: each line's name (the first line of a name on
    // two lines) followed by its table.
    size_t next = 0;
    for (const SeatListLine& line : layout.lines) {
        if (line.table.isEmpty()) {
            continue; // the second line of a name
        }
        QVERIFY(next < entries.size());
        const SeatListEntry& entry = entries[next++];
        QCOMPARE(line.table, QStringLiteral("Table %1").arg(entry.table));
        if (layout.cut.contains(entry.name)) {
            QVERIFY(line.font);
            QVERIFY2(line.name.endsWith(kCutMark) ||
                         (&line != &layout.lines.back() && (&line + 1)->name.endsWith(kCutMark)),
                     qPrintable(entry.name));
        } else if (layout.smaller.contains(entry.name)) {
            // Smaller on one line, or on two.
            QVERIFY(line.font);
            const bool twoLines = &line != &layout.lines.back() && (&line + 1)->table.isEmpty();
            QCOMPARE(twoLines ? line.name + ' ' + (&line + 1)->name : line.name, entry.name);
        } else {
            QCOMPARE(line.name, entry.name);
            QVERIFY(!line.font);
        }
        QVERIFY(line.x + device.textWidthOf(line.font ? line.font : layout.font, line.name) <
                line.right - device.textWidthOf(layout.font, line.table));
    }
    QCOMPARE(next, entries.size());
    // Down each column, then to the next column, then to the next page.
    for (size_t l = 1; l < layout.lines.size(); ++l) {
        const SeatListLine& a = layout.lines[l - 1];
        const SeatListLine& b = layout.lines[l];
        QVERIFY(std::tie(a.page, a.x, a.y) < std::tie(b.page, b.x, b.y));
    }
}

} // namespace

class TestFindSeatList : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void entriesInOrder();
    void pages_data();
    void pages();
    void largestThatFits();
    void longerThanThePages();
    void longestNames_data();
    void longestNames();
    void dialogRefuses_data();
    void dialogRefuses();
    void dialogTakesTheChoice();
    void commandThroughPreview();
    void fromTheFloorPlan();

  private:
    PrintoutSession m_session;
};

void TestFindSeatList::init() {
    m_session.start();
}

void TestFindSeatList::cleanup() {
    m_session.end();
}

// By family name and then the member's own, accented letters with their
// plain ones, whatever the table.
void TestFindSeatList::entriesInOrder() {
    AddFamily(1, "Zeller", {"Ann"});
    AddFamily(2, "Ávila", {"Bob", "Al"});
    AddFamily(3, "Avila", {"Cy"});
    AddFamily(4, "Østergaard", {"Di"});
    AddFamily(5, "Olsen", {"Ed"});
    StorePlan({Entry(1, 10, 10), Entry(2, 60, 10), Entry(12, 120, 10)});
    Seat(1, 1, 1);
    Seat(2, 1, 2);
    Seat(2, 2, 12);
    Seat(3, 1, 1);
    Seat(4, 1, 2);
    Seat(5, 1, 12);
    const std::vector<SeatListEntry> entries = SeatListEntries(Loaded());
    QStringList got;
    for (const SeatListEntry& entry : entries) {
        got << QStringLiteral("%1 %2").arg(entry.name).arg(entry.table);
    }
    QCOMPARE(got, (QStringList{"Avila, Cy 1", "Ávila, Al 12", "Ávila, Bob 2", "Olsen, Ed 12",
                               "Østergaard, Di 2", "Zeller, Ann 1"}));
}

void TestFindSeatList::pages_data() {
    QTest::addColumn<QString>("paper");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("columns");
    for (const char* paper : {"Letter", "A4"}) {
        for (const int dpi : {300, 600}) {
            for (const int columns : {2, 3}) {
                QTest::addRow("%s %d, %d columns", paper, dpi, columns)
                    << QString::fromLatin1(paper) << dpi << columns;
            }
        }
    }
}

void TestFindSeatList::pages() {
    QFETCH(QString, paper);
    QFETCH(int, dpi);
    QFETCH(int, columns);
    TenTables();
    const ChartData data = Loaded();
    const std::vector<SeatListEntry> entries = SeatListEntries(data);
    QCOMPARE(int(entries.size()), 38);
    MeasuredDevice device(Paper(paper, QPageLayout::Portrait), dpi,
                          m_session.dir->file("unwritten.pdf"));
    const SeatListChoice choice{columns, 1};
    const SeatListLayout layout = LayOutSeatList(device, data.title, entries, choice);
    QVERIFY(PrintSeatList(device, layout));
    QCOMPARE(device.recording().texts(DeviceCall::StartDoc), QStringList{"Find Your Seat"});
    QCOMPARE(layout.pages, 1);
    // 38 guests fill a page in large type: the one long name does not make
    // the whole list small.
    QVERIFY2(layout.font.height >= 14 * dpi / 72, qPrintable(QString::number(layout.font.height)));
    // Only the member's name of the field's full width is made smaller, on
    // its own.
    QVERIFY(layout.cut.isEmpty());
    for (const QString& name : layout.smaller) {
        QVERIFY2(name.contains("Maximiliana"), qPrintable(name));
    }
    VerifyList(device, layout, entries);
    // Every line starts at one of the columns.
    const int gutter = dpi / 4;
    const int columnWidth = (device.printableWidth() - (columns - 1) * gutter) / columns;
    for (const SeatListLine& line : layout.lines) {
        QCOMPARE(line.x % (columnWidth + gutter), 0);
        QVERIFY(line.x / (columnWidth + gutter) < columns);
        QCOMPARE(line.right, line.x + columnWidth);
    }
    QCOMPARE(SeatListReport(layout, choice).isEmpty(), layout.smaller.isEmpty());
    QVERIFY(device.recording().texts().contains("Find your seat"));
}

// The size is the largest at which the list fits the pages: one step larger
// it takes more; more pages allow a larger size.
void TestFindSeatList::largestThatFits() {
    TenTables();
    const ChartData data = Loaded();
    std::vector<SeatListEntry> entries;
    for (int copy = 0; copy < 3; ++copy) { // 114 entries
        for (const SeatListEntry& entry : SeatListEntries(data)) {
            entries.push_back(entry);
        }
    }
    MeasuredDevice device(Paper("Letter", QPageLayout::Portrait), 300,
                          m_session.dir->file("unwritten.pdf"));
    const SeatListLayout one = LayOutSeatList(device, QString(), entries, {2, 1});
    const SeatListLayout two = LayOutSeatList(device, QString(), entries, {2, 2});
    QCOMPARE(one.pages, 1);
    QCOMPARE(two.pages, 2);
    QVERIFY(two.font.height > one.font.height);
    // Down the first column, then the second.
    QSet<int> columns;
    for (const SeatListLine& line : one.lines) {
        columns.insert(line.x);
    }
    QCOMPARE(columns.size(), 2);
    // One point larger, the rows of one page would not hold the list.
    const auto rowsAt = [&](const FontDescription& font) {
        const TextMetrics heading = device.metricsOf(one.headingFont);
        const TextMetrics names = device.metricsOf(font);
        return (device.printableHeight() - 2 * (heading.height + heading.externalLeading)) /
               ((names.height + names.externalLeading) * 6 / 5);
    };
    QVERIFY(rowsAt(one.font) * 2 >= int(entries.size()));
    FontDescription larger = one.font;
    larger.height += 300 / 72;
    QVERIFY(rowsAt(larger) * 2 < int(entries.size()));
}

// A list too long for its pages at the smallest size takes more pages, and
// the box says so.
void TestFindSeatList::longerThanThePages() {
    std::vector<SeatListEntry> entries;
    for (int i = 0; i < 400; ++i) {
        entries.push_back(
            {QStringLiteral("Guest %1").arg(i, 3, 10, QLatin1Char('0')), std::int16_t(i % 40 + 1)});
    }
    MeasuredDevice device(Paper("A4", QPageLayout::Portrait), 300,
                          m_session.dir->file("unwritten.pdf"));
    const SeatListChoice choice{2, 1};
    const SeatListLayout layout =
        LayOutSeatList(device, QStringLiteral("Ann & Bob"), entries, choice);
    QVERIFY(PrintSeatList(device, layout));
    QVERIFY(std::abs(layout.font.height - 8 * 300 / 72.0) < 1); // 8 points
    QVERIFY(layout.pages > 1);
    VerifyList(device, layout, entries);
    QCOMPARE(SeatListReport(layout, choice),
             QStringLiteral("The list did not fit on 1 page(s) at the smallest size and took "
                            "%1.")
                 .arg(layout.pages));
    QCOMPARE(device.recording().textsOnPage(2).first(),
             QStringLiteral("Find your seat \u00b7 Ann & Bob"));
}

void TestFindSeatList::longestNames_data() {
    QTest::addColumn<QString>("paper");
    QTest::addColumn<int>("dpi");
    for (const char* paper : {"Letter", "A4"}) {
        for (const int dpi : {300, 600}) {
            QTest::addRow("%s %d", paper, dpi) << QString::fromLatin1(paper) << dpi;
        }
    }
}

// The longest names in three columns: inside their columns, whole or told.
void TestFindSeatList::longestNames() {
    QFETCH(QString, paper);
    QFETCH(int, dpi);
    OpenWeddingRecord();
    QVERIFY(longest::Write());
    const ChartData data = Loaded();
    const std::vector<SeatListEntry> entries = SeatListEntries(data);
    QVERIFY(!entries.empty());
    MeasuredDevice device(Paper(paper, QPageLayout::Portrait), dpi,
                          m_session.dir->file("unwritten.pdf"));
    const SeatListChoice choice{3, 1};
    const SeatListLayout layout = LayOutSeatList(device, data.title, entries, choice);
    QVERIFY(PrintSeatList(device, layout));
    VerifyList(device, layout, entries);
    const QString report = SeatListReport(layout, choice);
    for (const QString& name : layout.cut + layout.smaller) {
        QVERIFY(report.contains(name));
    }
}

void TestFindSeatList::dialogRefuses_data() {
    QTest::addColumn<QString>("pages");
    QTest::newRow("none") << "";
    QTest::newRow("zero") << "0";
    QTest::newRow("too many") << "21";
}

void TestFindSeatList::dialogRefuses() {
    QFETCH(QString, pages);
    SeatListDialog dialog(SeatListChoice{3, 4});
    dialog.setControlText(tmpl::seatlist::Pages, pages);
    MessageBox::setNextAnswer(notify::AnswerOk);
    Click(&dialog, dlg::IdOk);
    QVERIFY(dialog.result() != QDialog::Accepted);
    QCOMPARE(m_session.boxes->boxes.size(), 1);
    QCOMPARE(m_session.boxes->boxes[0].text,
             QStringLiteral("Please enter a number of pages from 1 to 20."));
    QCOMPARE(dialog.choice(), (SeatListChoice{3, 4}));
}

// The dialog shows the choice it was given and takes the new one; every
// control has a name of its own and the mnemonics differ.
void TestFindSeatList::dialogTakesTheChoice() {
    SeatListDialog dialog(SeatListChoice{3, 4});
    QVERIFY(dialog.isChecked(tmpl::seatlist::ThreeColumns));
    QCOMPARE(dialog.controlText(tmpl::seatlist::Pages), QStringLiteral("4"));
    dialog.setChecked(tmpl::seatlist::ThreeColumns, false);
    dialog.setChecked(tmpl::seatlist::TwoColumns, true);
    dialog.setControlText(tmpl::seatlist::Pages, QStringLiteral("2"));
    Click(&dialog, dlg::IdOk);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.choice(), (SeatListChoice{2, 2}));
    QSet<QChar> mnemonics;
    for (const dlg::Control& control : tmpl::FindYourSeat().controls) {
        const QString text = QString::fromLatin1(control.text);
        const qsizetype at = text.indexOf(QLatin1Char('&'));
        if (at >= 0) {
            const QChar key = text.at(at + 1).toLower();
            QVERIFY2(!mnemonics.contains(key), qPrintable(text));
            mnemonics.insert(key);
        }
    }
    QCOMPARE(mnemonics.size(), 5);
}

// The command: the dialog, the print dialog's preview, Print into the PDF
// file; the names read back in their order.
void TestFindSeatList::commandThroughPreview() {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QSKIP("pdftotext is not installed");
    }
    TenTables();
    const std::vector<SeatListEntry> entries = SeatListEntries(Loaded());
    const QString file = m_session.dir->file("Find Your Seat.pdf");
    DialogScript dialogs;
    dialogs.answerPrint(PrintDialogAnswer::previewed(PdfSetup(file)));
    Script script;
    script.On("FindYourSeat", [](TemplateDialog* dialog) {
        Click(dialog, tmpl::seatlist::ThreeColumns);
        Click(dialog, dlg::IdOk);
    });
    const PreviewAnswer preview("print");
    PrintSeatListCommand(nullptr);
    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY(!preview.pages().isEmpty());
    QCOMPARE(dialogs.printRequests().size(), 1);
    QCOMPARE(dialogs.printRequests().first().document, QStringLiteral("Find Your Seat"));
    // In three columns the longest name is printed smaller, and told.
    QCOMPARE(m_session.boxes->boxes.size(), 1);
    QVERIFY2(m_session.boxes->boxes[0].text.contains(
                 "printed smaller or on two lines to fit:\nCole, Maximiliana Wilhelmina"),
             qPrintable(m_session.boxes->boxes[0].text));
    QCOMPARE(pdftest::PageCount(file), 1);
    const QString text = pdftest::Text(file);
    qsizetype at = 0;
    for (const SeatListEntry& entry : entries) {
        // A name on two lines is looked for by its first two words.
        const QString start = entry.name.section(QLatin1Char(' '), 0, 1);
        const qsizetype found = text.indexOf(start, at);
        QVERIFY2(found >= 0, qPrintable(start));
        at = found;
    }
}

// From the floor plan's context menu the list is that of the plan being
// edited: the guests of a table just taken off it are not listed.
void TestFindSeatList::fromTheFloorPlan() {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QSKIP("pdftotext is not installed");
    }
    TenTables();
    OpenWeddingRecord(); // the floor plan reads the wedding's table type
    SeatingLayoutDialog layout(nullptr);
    QAction* list = nullptr;
    for (QAction* action : layout.area()->actions()) {
        if (action->text() == QLatin1String("&Find your seat list...")) {
            list = action;
        }
    }
    QVERIFY(list);
    // Table 9 (at 60, 190 of the plan), where the longest name sits, taken off.
    SeatEditWindow* area = layout.area();
    const int border = (SeatEditWindow::frame().width() - SeatEditWindow::clientSize().width()) / 2;
    const QPoint table9(border + 60 + TablePictureSize / 2, border + 190 + TablePictureSize / 2);
    QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, table9);
    QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, table9);
    QVERIFY(area->selected() && area->selected()->id == 9);
    QVERIFY(area->deleteSelected());
    const QString file = m_session.dir->file("Find Your Seat.pdf");
    DialogScript dialogs;
    dialogs.answerPrint(PrintDialogAnswer::previewed(PdfSetup(file)));
    Script script;
    script.On("FindYourSeat", [](TemplateDialog* dialog) { Click(dialog, dlg::IdOk); });
    const PreviewAnswer preview("print");
    list->trigger();
    QVERIFY2(script.done(), qPrintable(script.report()));
    const QString text = pdftest::Text(file);
    QVERIFY2(text.contains("Baker, Hal") && text.contains("Table 8"), qPrintable(text));
    QVERIFY2(!text.contains("Maximiliana") && !text.contains("Table 9"), qPrintable(text));
}

QTEST_MAIN(TestFindSeatList)
#include "tst_findseatlist.moc"
