// SPDX-License-Identifier: GPL-3.0-or-later
// Table cards: one page a table in the order of their numbers, the number
// large and centred, the guests below when asked, on Letter and A4 at 300
// and 600 dots per inch with the printer's fonts; a table too full for its
// page; the dialog and the command through the preview into a PDF file.
#include "seating/SeatingChart.h"
#include "seating/SeatingLayoutDialog.h"
#include "seating/SeatEditWindow.h"
#include "seating/TableCards.h"

#include "print/PdfText.h"
#include "print/PrintDialogs.h"
#include "print/PrintPreview.h"
#include "print/PrintSettings.h"
#include "print/TextFit.h"
#include "store/Catalogue.h"
#include "store/TestHooks.h"
#include "support/BoxLog.h"
#include "support/DataDir.h"
#include "support/ModalScript.h"
#include "support/PreviewAnswer.h"
#include "support/PrintoutSession.h"

#include "ChartFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace chartdata;

namespace {

// One piece of recorded text as the checks need it: the page it was drawn on, the box it fills in
// device units, and its wording.
struct Drawn {
    int page = 0;
    QRect box;
    QString text;
};

// Turns the recorded text calls into boxes, kept in drawing order, which the callers rely on for
// their first and last entries. The call's x is the middle of the text and its y is taken as the
// top: a text 400 wide and 100 high at (1200, 300) gets the box from (1000, 300) to (1399, 399).
QVector<Drawn> Texts(const RecordingDevice& device) {
    QVector<Drawn> texts;
    for (const DeviceCall& call : device.recording().callsOf(DeviceCall::TextOut)) {
        const int width = device.textWidthOf(call.font, call.text);
        // QCOMPARE leaves its function with a bare return, which cannot compile where a vector is
        // returned, so it sits in a lambda of its own. The box below holds only for centred text,
        // hence the check on every call.
        [&] {
            QCOMPARE(call.align & PrintDevice::HorizontalAlignMask,
                     unsigned(PrintDevice::AlignCenter));
        }();
        texts.append({call.page,
                      QRect(call.point.x() - width / 2, call.point.y(), width,
                            device.metricsOf(call.font).height),
                      call.text});
    }
    return texts;
}

// Reads the stored plan and its guests back, with the first name in front as in "Ann Baker". Call
// it after StorePlan and Seat, since it sees only what is stored by then.
ChartData Loaded() {
    ChartData data;
    [&] { QVERIFY(LoadChartData(data, ChartNameOrder::FirstLast)); }();
    return data;
}

} // namespace

class TestTableCards : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs init and cleanup around every test function and around each data row, so
    // cards() starts and ends its session eight times.
    void init();
    void cleanup();

    void cards_data();
    void cards();
    void tableTooFull();
    void dialog();
    void commandThroughPreview();
    void fromTheFloorPlan();

  private:
    PrintoutSession m_session;
};

void TestTableCards::init() {
    m_session.start();
}

void TestTableCards::cleanup() {
    m_session.end();
}

// Two papers, two resolutions and guests on or off make eight rows, named like "A4 600 with
// guests".
void TestTableCards::cards_data() {
    QTest::addColumn<QString>("paper");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<bool>("guests");
    for (const char* paper : {"Letter", "A4"}) {
        for (const int dpi : {300, 600}) {
            for (const bool guests : {false, true}) {
                QTest::addRow("%s %d%s", paper, dpi, guests ? " with guests" : "")
                    << QString::fromLatin1(paper) << dpi << guests;
            }
        }
    }
}

// Prints straight to a measuring device, without dialogs, and checks the recorded calls page by
// page.
void TestTableCards::cards() {
    QFETCH(QString, paper);
    QFETCH(int, dpi);
    QFETCH(bool, guests);
    TenTables();
    // Stored out of their numbers' order: the cards come in that order.
    StorePlan({Entry(7, 10, 10), Entry(2, 60, 10), Entry(10, 120, 10), Entry(1, 200, 10),
               Entry(3, 10, 100), Entry(4, 60, 100), Entry(5, 120, 100), Entry(6, 200, 100),
               Entry(8, 10, 190), Entry(9, 60, 190)});
    // Kept in a variable because the same data is printed and later supplies the guest names each
    // page must show.
    const ChartData data = Loaded();
    MeasuredDevice device(Paper(paper, QPageLayout::Portrait), dpi,
                          m_session.dir->file("unwritten.pdf"));
    const TableCardsResult result = PrintTableCards(device, data, guests);
    QVERIFY(result.printed);
    QCOMPARE(device.recording().texts(DeviceCall::StartDoc), QStringList{"Table Cards"});
    QCOMPARE(device.recording().count(DeviceCall::StartPage), 10);
    // Positions are checked within the printable area, whose corner is (0, 0), so the paper's
    // margins play no part.
    const QRect page(0, 0, device.printableWidth(), device.printableHeight());
    const QVector<Drawn> texts = Texts(device);
    // The tables are numbered 1 to 10, so page p must be the card of table p.
    for (int p = 1; p <= 10; ++p) {
        QVector<Drawn> here;
        // Each text is compared with those already gathered for its page, so every pair is tested
        // for overlap once.
        for (const Drawn& text : texts) {
            if (text.page == p) {
                QVERIFY2(page.contains(text.box), qPrintable(text.text));
                for (const Drawn& other : here) {
                    QVERIFY2(!other.box.intersects(text.box), qPrintable(text.text));
                }
                here.append(text);
            }
        }
        // The word and the number must both be there before they are read by index below.
        QVERIFY(here.size() >= 2);
        QCOMPARE(here[0].text, QStringLiteral("Table"));
        QCOMPARE(here[1].text, QString::number(p));
        // The number large, centred across the page.
        QVERIFY(here[1].box.height() >= page.height() / 4);
        // Halving whole numbers, here and in Texts, can shift the centre by one unit.
        QVERIFY(std::abs(here[1].box.center().x() - page.width() / 2) <= 1);
        // The stored plan holds every number from 1 to 10, so the search has a table to find for
        // each page.
        const ChartTable& table = *std::find_if(data.tables.begin(), data.tables.end(),
                                                [&](const ChartTable& t) { return t.id == p; });
        QStringList names;
        // Skips the word and the number; what is left are guests, and each must start below the
        // number.
        for (const Drawn& text : here.mid(2)) {
            names << text.text;
            QVERIFY(text.box.top() > here[1].box.bottom());
        }
        // Order counts as well as content. Without guests the list must be empty, so the card
        // holds exactly two texts.
        QCOMPARE(names, guests ? table.names : QStringList());
        // The card, guests and all, centred top to bottom: as much room
        // above the word as below its last line, give or take a line.
        const int above = here.first().box.top();
        // The page's bottom is its last row, not its height: on a page 3000 high, a box ending at
        // row 2799 leaves 2999 - 2799 = 200 below, which matches a first box starting at row 200.
        const int below = page.bottom() - here.last().box.bottom();
        // The allowance is the height of the last text. With guests that is one name's line;
        // without them it is the number itself, so the check is much looser.
        QVERIFY2(std::abs(above - below) <= here.last().box.height() + 2,
                 qPrintable(QStringLiteral("%1 above, %2 below").arg(above).arg(below)));
    }
    // Ten ordinary tables fit at full size: no names are left out or made smaller, and the report
    // has nothing to tell.
    QVERIFY(result.cut.isEmpty() && result.smaller.isEmpty());
    QVERIFY(TableCardsReport(result).isEmpty());
}

// Sixty guests at one table: their names smaller down to the floor, then the
// rest left out with the last kept one marked, and the table told.
void TestTableCards::tableTooFull() {
    QStringList members;
    for (int m = 1; m <= 60; ++m) {
        // Padded to two digits, "Guest 01" to "Guest 60", so all the names have the same number of
        // characters.
        members << QStringLiteral("Guest %1").arg(m, 2, 10, QLatin1Char('0'));
    }
    AddFamily(1, "Crowd", members);
    StorePlan({Entry(3, 10, 10)});
    // Seats members 1 to 60 of family 1 at table 3, the only table in the plan.
    for (int m = 1; m <= 60; ++m) {
        Seat(1, std::int16_t(m), 3);
    }
    MeasuredDevice device(Paper("Letter", QPageLayout::Portrait), 300,
                          m_session.dir->file("unwritten.pdf"));
    const TableCardsResult result = PrintTableCards(device, Loaded(), true);
    QVERIFY(result.printed);
    // A table is named once in the list however many of its guests are left out.
    QCOMPARE(result.cut, QStringList{"Table 3"});
    const QRect page(0, 0, device.printableWidth(), device.printableHeight());
    const QVector<Drawn> texts = Texts(device);
    for (const Drawn& text : texts) {
        QVERIFY2(page.contains(text.box), qPrintable(text.text));
    }
    // Texts keeps the drawing order, so the last entry is the last guest kept, and the mark must
    // end that name.
    QVERIFY(texts.last().text.endsWith(kCutMark));
    QVERIFY(TableCardsReport(result).contains("Table 3"));
}

// Drives the dialog by clicks without running it modally; the choice is read after OK has closed
// it.
void TestTableCards::dialog() {
    TableCardsDialog dialog(false);
    QVERIFY(!dialog.isChecked(tmpl::tablecards::WithGuests));
    Click(&dialog, tmpl::tablecards::WithGuests);
    Click(&dialog, dlg::IdOk);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(dialog.withGuests());
    // Gathers the letter after each "&" in the template. Lower case makes "&P" and "&p" count as
    // the same key, and a repeated letter fails with the text of its control.
    QSet<QChar> mnemonics;
    for (const dlg::Control& control : tmpl::TableCardsTemplate().controls) {
        const QString text = QString::fromLatin1(control.text);
        if (const qsizetype amp = text.indexOf('&'); amp >= 0) {
            QVERIFY2(!mnemonics.contains(text.at(amp + 1).toLower()), qPrintable(text));
            mnemonics.insert(text.at(amp + 1).toLower());
        }
    }
    QCOMPARE(mnemonics.size(), 3);
}

// Takes the whole path from the command to a real PDF file, then reads that file back with
// pdftotext.
void TestTableCards::commandThroughPreview() {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QSKIP("pdftotext is not installed");
    }
    TenTables();
    const QString file = m_session.dir->file("Table Cards.pdf");
    DialogScript dialogs;
    // The answers to the print dialog, the cards dialog and the preview are all set up before the
    // command runs, because it does not return until they have been dealt with.
    dialogs.answerPrint(PrintDialogAnswer::previewed(PdfSetup(file)));
    Script script;
    script.On("TableCards", [](TemplateDialog* dialog) {
        Click(dialog, tmpl::tablecards::WithGuests);
        Click(dialog, dlg::IdOk);
    });
    const PreviewAnswer preview("print");
    PrintTableCardsCommand(nullptr);
    // Also catches a cards dialog that never opened, which would leave its step in the script
    // unused.
    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY(!preview.pages().isEmpty());
    QCOMPARE(dialogs.printRequests().first().document, QStringLiteral("Table Cards"));
    QCOMPARE(pdftest::PageCount(file), 10);
    const QStringList first = pdftest::Lines(pdftest::Text(file, false, 1));
    // At least three lines: the word, the number and a guest, which shows that the ticked box
    // reached the printout.
    QVERIFY2(first.size() >= 3 && first[0] == "Table" && first[1] == "1",
             qPrintable(first.join('\n')));
    QVERIFY(first.contains("Ann Baker"));
    QVERIFY(m_session.boxes->boxes.isEmpty());
}

// The floor plan's context menu holds the reception's printouts; its table
// cards are those of the plan being edited (a table just taken off it has
// none), not of the plan last stored.
void TestTableCards::fromTheFloorPlan() {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QSKIP("pdftotext is not installed");
    }
    TenTables();
    OpenWeddingRecord(); // the floor plan reads the wedding's table type
    SeatingLayoutDialog layout(nullptr);
    QStringList texts;
    QAction* cards = nullptr;
    // Finds the command by its full menu text, ampersand included; the other texts are kept for
    // the check below.
    for (QAction* action : layout.area()->actions()) {
        texts << action->text();
        if (action->text() == QLatin1String("Ta&ble cards...")) {
            cards = action;
        }
    }
    for (const char* command : {"Seating &chart...", "&Find your seat list...", "Ta&ble cards...",
                                "E&xport seating chart..."}) {
        QVERIFY2(texts.contains(QLatin1String(command)), qPrintable(texts.join(", ")));
    }
    // Stops here if the menu lacks the command, as the pointer is used to trigger it further down.
    QVERIFY(cards);
    // Table 10 (at 300, 190 of the plan) taken off the plan, not yet stored.
    SeatEditWindow* area = layout.area();
    // Half the difference between the outer and inner widths is the border on one side; it is used
    // for the top as well.
    const int border = (SeatEditWindow::frame().width() - SeatEditWindow::clientSize().width()) / 2;
    const QPoint table10(border + 300 + TablePictureSize / 2, border + 190 + TablePictureSize / 2);
    QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, table10);
    QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, table10);
    // Proves the click hit table 10 before anything is deleted.
    QVERIFY(area->selected() && area->selected()->id == 10);
    QVERIFY(area->deleteSelected());
    const QString file = m_session.dir->file("Table Cards.pdf");
    DialogScript dialogs;
    dialogs.answerPrint(PrintDialogAnswer::previewed(PdfSetup(file)));
    Script script;
    // OK alone, with the guests box left as it is, so the cards carry no names.
    script.On("TableCards", [](TemplateDialog* dialog) { Click(dialog, dlg::IdOk); });
    const PreviewAnswer preview("print");
    cards->trigger();
    QVERIFY2(script.done(), qPrintable(script.report()));
    // Nine pages although ten tables are still stored: the edited plan was printed.
    QCOMPARE(pdftest::PageCount(file), 9);
    // The last card is exactly the word and the number, with no guest lines.
    QCOMPARE(pdftest::Lines(pdftest::Text(file, false, 9)), (QStringList{"Table", "9"}));
    QVERIFY(m_session.boxes->boxes.isEmpty());
}

QTEST_MAIN(TestTableCards)
#include "tst_tablecards.moc"
