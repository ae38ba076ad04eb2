// SPDX-License-Identifier: GPL-3.0-or-later
// The print preview behind GetPrinterDC: previewed and then printed gives the
// same calls on the printer as printing directly, Close prints nothing (also
// when pressed while the report is still running), the window's navigation
// and zoom, and a preview printed into a PDF file read back.
#include "print/PrintPreview.h"

#include "guests/GuestRecords.h"
#include "guests/Guests.h"
#include "print/PdfText.h"
#include "print/PrintDialogs.h"
#include "print/PrintSettings.h"
#include "store/Catalogue.h"
#include "store/TestHooks.h"
#include "support/BoxLog.h"
#include "support/DataDir.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A report of `pages` pages using every kind of drawing call, the way the
// reports do: font and alignment chosen outside the pages, checked document
// and page calls.
bool DrawingReport(PrintDevice& device, int pages) {
    // A refused document ends the report before any font or page call. The later checks also leave
    // at the first failure, so the result is true only if the document, each page and the final
    // EndDoc succeeded.
    if (!StartDocOrWarn(device, QStringLiteral("Drawing report"))) {
        return false;
    }
    FontDescription bold;
    bold.height = 60;
    bold.weight = FontWeightBold;
    bold.faceName = QStringLiteral("Times New Roman");
    // Chosen before the first page starts, so the first heading is bold only if the device carries
    // the font into the page.
    device.selectFont(bold);
    device.setTextAlign(PrintDevice::AlignCenter | PrintDevice::AlignTop);
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::black);
    for (int page = 1; page <= pages; ++page) {
        if (!StartPageOrWarn(device)) {
            return false;
        }
        const int width = device.printableWidth();
        device.textOut(width / 2, 0, QStringLiteral("Page heading %1").arg(page));
        device.selectDefaultFont();
        // The height is read after the default font is selected, and the row positions are
        // computed from it: row 19 lands at 200 + 19 * line. A preview that measured differently
        // from the printer would therefore give other textOut coordinates.
        const int line = device.textMetrics().height;
        for (int row = 0; row < 20; ++row) {
            device.textOut(100, 200 + row * line,
                           QStringLiteral("Row %1 of page %2").arg(row).arg(page),
                           PrintDevice::AlignLeft | PrintDevice::AlignTop);
        }
        device.drawText(PrintRect{100, 1500, width - 100, 2000},
                        QStringLiteral("Words that wrap across the rectangle, page %1, on and on "
                                       "until the line is full and a new one starts.")
                            .arg(page),
                        PrintDevice::DrawWordBreak);
        device.drawLine(0, 2100, width, 2100);
        device.rectangle(100, 2200, 600, 2500);
        device.roundRect(700, 2200, 1200, 2500, 60, 60);
        device.drawBitmap(1300, 2200, picture);
        // The rows left the default font selected. Choosing bold again before the page ends sets
        // up the next page's heading, so the font has to survive the page change.
        device.selectFont(bold);
        if (!EndPageOrWarn(device)) {
            return false;
        }
    }
    return EndDocOrWarn(device);
}

// Runs `act` on the preview window from the event loop, as soon as `ready`
// holds for it (the window opens while the report is running).
class PreviewDriver : public QObject {
  public:
    using Check = std::function<bool(PrintPreviewWindow&)>;
    // Polling starts at once but needs a running event loop. Construct the driver before the call
    // that prints, because acted() is checked as soon as that call returns.
    PreviewDriver(Check ready, std::function<void(PrintPreviewWindow&)> act)
        : m_ready(std::move(ready)), m_act(std::move(act)) {
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start(1);
    }
    bool acted() const { return m_acted; }
    // What the window looked like when the driver acted.
    QString pageText;
    int pagesSeen = 0;
    bool documentEndedWhenActed = false;

  private:
    void poll() {
        // The window is found by type among the top-level widgets because a report that runs
        // through a command gives the test no pointer to it.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<PrintPreviewWindow*>(widget);
            if (window && window->isVisible() && m_ready(*window)) {
                // The timer stops before the action runs, since an action may process events
                // itself (navigationAndZoom does) and would otherwise be started a second time.
                m_timer.stop();
                m_acted = true;
                // Read before the action, which may close the window or move to another page.
                pageText = window->pageText();
                m_act(*window);
                // Leaves at once after acting: the list being walked holds plain pointers, and the
                // action may have closed the window.
                return;
            }
        }
    }
    QTimer m_timer;
    Check m_ready;
    std::function<void(PrintPreviewWindow&)> m_act;
    bool m_acted = false;
};

void Click(PrintPreviewWindow& window, const char* name) {
    auto* button = window.findChild<QPushButton*>(QString::fromLatin1(name));
    // A failed check here returns from Click only, so the caller carries on. The button's object
    // name serves as the failure message.
    QVERIFY2(button, name);
    button->click();
}

// Accepts the first visible window, whatever its page text, which lets a driver act while pages
// are still being added.
bool Always(PrintPreviewWindow&) {
    return true;
}

// The page text ends in dots until the document has ended: "Page 1 of 2..." while the report runs,
// "Page 1 of 6" when it is complete.
bool WhenComplete(PrintPreviewWindow& window) {
    return !window.pageText().endsWith(QStringLiteral("..."));
}

int DarkPixels(const QImage& image) {
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The limit lies above middle grey (128), so the softened edges of smoothed text and
            // thin lines count as well as pure black.
            if (qGray(image.pixel(x, y)) < 160) {
                ++dark;
            }
        }
    }
    return dark;
}

enum class Report { GuestList, Drawing };

} // namespace

// Lets the enum be stored in a QVariant, which addColumn and QFETCH need. The macro specialises a
// Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Report)

class TestPrintPreview : public QObject {
    Q_OBJECT

  private:
    // Prints one report through GetPrinterDC with the given print dialog
    // answer; the printer is a recording device on `recording`.
    void print(Report report, const PrintDialogAnswer& answer,
               const std::shared_ptr<DeviceRecording>& recording) {
        DialogScript script;
        script.answerPrint(answer);
        // The lambda holds its own shared pointer and hands it on to the device, so the calls can
        // still be read after the device has been destroyed.
        SetPrintDeviceFactoryForTests([recording](const PrinterSetup&) {
            return std::make_unique<RecordingDevice>(recording);
        });
        if (report == Report::GuestList) {
            PrintGuestListCommand(nullptr);
        } else if (auto device = GetPrinterDC(nullptr)) {
            // The result is dropped because runs with a refusing printer come through here too.
            // The callers judge by the recording and the message boxes.
            DrawingReport(*device, 6);
        }
        // Exactly one dialog per report. This check also comes first because first() must not be
        // called on an empty list.
        QCOMPARE(script.printRequests().size(), 1);
        QVERIFY(script.printRequests().first().allowPreview);
        QVERIFY(!script.printRequests().first().allowPageRange);
    }

    void addFamilies(int count) {
        GuestStore store;
        QVERIFY(store.OpenGuestTables());
        for (int i = 1; i <= count; ++i) {
            MemberList members;
            for (int m = 1; m <= 3; ++m) {
                MemberEntry entry;
                entry.name = QStringLiteral("Member%1").arg(m);
                // Each family gets two adults and, as its third member, a child.
                entry.isChild = m == 3;
                members.push_back(entry);
            }
            QVERIFY(store.addFamily(QStringLiteral("Family%1").arg(i),
                                    QStringLiteral("%1 Elm Street\r\nSpringfield").arg(i),
                                    QStringLiteral("555-01%1").arg(i % 100), guest::GuestOfBride,
                                    members));
        }
    }

  private slots:
    void init() {
        ResetTestHooks();
        MarkPrintSettingsFirstUse();
    }
    void cleanup() {
        ResetTestHooks();
        // Objects given to deleteLater are normally freed on return to the event loop. Sending
        // those events here, for all receivers, keeps a closed window from lasting into the next
        // test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void previewedThenPrintedIsPrintedDirectly_data() {
        QTest::addColumn<Report>("report");
        QTest::addColumn<bool>("printEarly");
        QTest::newRow("guest list, Print at the end") << Report::GuestList << false;
        QTest::newRow("guest list, Print while it runs") << Report::GuestList << true;
        QTest::newRow("every drawing call") << Report::Drawing << false;
    }
    void previewedThenPrintedIsPrintedDirectly() {
        QFETCH(Report, report);
        QFETCH(bool, printEarly);
        DataDir data;
        QVERIFY(data.ok());
        OpenWeddingRecord();
        // Enough families for the guest list to need several pages, which the StartPage count
        // below confirms. The record has to be opened before they are added.
        addFamilies(150);
        const PrinterSetup printer = QueueSetup(QStringLiteral("Office"));

        auto direct = std::make_shared<DeviceRecording>();
        // The direct run is the reference. It uses the same printer setup and data as the
        // previewed run, so any difference in the recordings comes from the preview.
        print(report, PrintDialogAnswer::choose(printer), direct);
        QVERIFY(direct->count(DeviceCall::StartPage) > 1);

        auto previewed = std::make_shared<DeviceRecording>();
        PreviewDriver driver(printEarly ? Always : WhenComplete,
                             [](PrintPreviewWindow& window) { Click(window, "print"); });
        print(report, PrintDialogAnswer::previewed(printer), previewed);
        QVERIFY(driver.acted());
        // Proves the moment of the click: with printEarly the text still ended in dots, so Print
        // really was pressed before the report had finished.
        QCOMPARE(driver.pageText.endsWith(QStringLiteral("...")), printEarly);
        // Compares the described calls in order, so a missing, extra or reordered call fails, not
        // just a wrong page count.
        QCOMPARE(previewed->describe(), direct->describe());
        // Done while the data directory still exists; it goes away when this function returns.
        CloseLongLivedTables();
    }

    void closePrintsNothing_data() {
        QTest::addColumn<bool>("whileRunning");
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Close at the end") << false << false;
        QTest::newRow("Close while the report runs") << true << false;
        QTest::newRow("Esc") << false << true;
    }
    void closePrintsNothing() {
        QFETCH(bool, whileRunning);
        QFETCH(bool, byEscape);
        BoxLog boxes;
        auto recording = std::make_shared<DeviceRecording>();
        PreviewDriver driver(whileRunning ? Always : WhenComplete,
                             [byEscape](PrintPreviewWindow& window) {
                                 if (byEscape) {
                                     // The key goes to the window itself rather than to a button,
                                     // so this row covers the keyboard way out.
                                     QTest::keyClick(&window, Qt::Key_Escape);
                                 } else {
                                     Click(window, "close");
                                 }
                             });
        print(Report::Drawing, PrintDialogAnswer::previewed(QueueSetup(QStringLiteral("Office"))),
              recording);
        QVERIFY(driver.acted());
        // Not even a StartDoc may reach the printer. On failure the recorded calls are listed in
        // the message.
        QVERIFY2(recording->calls.isEmpty(), qPrintable(recording->describe().join('\n')));
        // Closing the preview is not a printing error, so the report must stay silent.
        QVERIFY(boxes.boxes.isEmpty());
    }

    // The printer refusing a page when the kept pages go to it: the report
    // shows the spooler error, as it does when printing directly.
    void printerRefusingShowsSpoolerError() {
        BoxLog boxes;
        auto recording = std::make_shared<DeviceRecording>();
        // The first page is accepted and the second refused, so the failure comes in the middle of
        // the document, after the preview itself has completed.
        recording->failNth(DeviceCall::StartPage, 2);
        PreviewDriver driver(WhenComplete,
                             [](PrintPreviewWindow& window) { Click(window, "print"); });
        print(Report::Drawing, PrintDialogAnswer::previewed(QueueSetup(QStringLiteral("Office"))),
              recording);
        QVERIFY(driver.acted());
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().text, QStringLiteral("Spooler error.  Unable to print."));
        // The document already begun on the printer has to be abandoned, and just once.
        QCOMPARE(recording->count(DeviceCall::AbortDoc), 1);
    }

    // A report that abandons its document (or drops the device in the middle
    // of it) closes the window, and nothing reaches the printer.
    void abandonedDocumentClosesTheWindow_data() {
        QTest::addColumn<bool>("dropDevice");
        QTest::newRow("AbortDoc") << false;
        QTest::newRow("device dropped") << true;
    }
    void abandonedDocumentClosesTheWindow() {
        QFETCH(bool, dropDevice);
        auto recording = std::make_shared<DeviceRecording>();
        DialogScript script;
        script.answerPrint(PrintDialogAnswer::previewed(QueueSetup(QStringLiteral("Office"))));
        SetPrintDeviceFactoryForTests([recording](const PrinterSetup&) {
            return std::make_unique<RecordingDevice>(recording);
        });
        // Becomes null when the window is deleted, which lets the checks after the block tell a
        // deleted window from a hidden one.
        QPointer<PrintPreviewWindow> shown;
        {
            auto device = GetPrinterDC(nullptr);
            QVERIFY(device);
            // Borrowed from the device, which keeps ownership; not to be used after the block
            // ends.
            auto* preview = dynamic_cast<PreviewDevice*>(device.get());
            QVERIFY(preview);
            QVERIFY(device->startDoc(QStringLiteral("Abandoned")));
            for (int page = 0; page < 2; ++page) {
                QVERIFY(device->startPage());
                device->textOut(10, 10, QStringLiteral("Page %1").arg(page + 1));
                QVERIFY(device->endPage());
            }
            shown = preview->window();
            QVERIFY(shown && shown->isVisible());
            // The dots remain because endDoc has not been called, although both pages are
            // finished.
            QCOMPARE(shown->pageText(), QStringLiteral("Page 1 of 2..."));
            if (!dropDevice) {
                device->abortDoc();
                // The device lets go of its window as soon as abortDoc returns. In the other row
                // the end of the block destroys the device with its document still open.
                QVERIFY(!preview->window());
            }
        }
        QVERIFY(!shown || !shown->isVisible());
        // The window may be waiting for a deferred delete. Once those events are sent it must be
        // gone, not merely hidden.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(shown.isNull());
        QVERIFY(recording->calls.isEmpty());
    }

    void navigationAndZoom() {
        auto recording = std::make_shared<DeviceRecording>();
        QStringList texts;
        QList<int> dark;
        QList<QSize> sizes;
        // The action only collects values, and they are compared after printing returns. A failed
        // check in here would leave the lambda before the click on Close, with the preview still
        // open.
        PreviewDriver driver(WhenComplete, [&](PrintPreviewWindow& window) {
            window.resize(800, 900);
            // Lets the new size reach the layout before pages and the viewport are measured.
            QCoreApplication::processEvents();
            texts << window.pageText();
            dark << DarkPixels(window.shownPage());
            const QImage first = window.shownPage();
            Click(window, "next");
            texts << window.pageText();
            const QImage second = window.shownPage();
            Click(window, "last");
            texts << window.pageText();
            Click(window, "next"); // past the end stays on the last page
            texts << window.pageText();
            Click(window, "first");
            texts << window.pageText();
            window.setZoom(PrintPreviewWindow::Zoom::FitPage);
            sizes << window.shownPage().size();
            Click(window, "fitWidth");
            sizes << window.shownPage().size();
            Click(window, "actualSize");
            sizes << window.shownPage().size();
            // This second entry is a flag, 1 if the two page images differ, not a pixel count like
            // the first.
            dark << (first == second ? 0 : 1);
            const QSize room = window.findChild<QScrollArea*>()->viewport()->size();
            sizes << room;
            // Kept as the sixth text because the window is closed by the time the sizes are
            // checked.
            texts << QString::number(window.logicalDpiX());
            Click(window, "close");
        });
        print(Report::Drawing, PrintDialogAnswer::previewed(QueueSetup(QStringLiteral("Office"))),
              recording);
        QVERIFY(driver.acted());
        QCOMPARE(texts.mid(0, 5),
                 (QStringList{QStringLiteral("Page 1 of 6"), QStringLiteral("Page 2 of 6"),
                              QStringLiteral("Page 6 of 6"), QStringLiteral("Page 6 of 6"),
                              QStringLiteral("Page 1 of 6")}));
        QVERIFY2(dark.at(0) > 100, "the first page shows its text and lines");
        QCOMPARE(dark.at(1), 1); // page 2 is another picture than page 1
        // The recording printer's page: its printable area, 8 x 10.5 inches.
        const QSize fitPage = sizes.at(0), fitWidth = sizes.at(1), actual = sizes.at(2);
        const QSize room = sizes.at(3);
        QVERIFY(fitPage.height() <= room.height() && fitPage.width() <= room.width());
        // Fitting must also fill the room: in at least one direction the page comes within 30
        // pixels of the viewport.
        QVERIFY(fitPage.height() >= room.height() - 30 || fitPage.width() >= room.width() - 30);
        QVERIFY(fitWidth.width() > fitPage.width());
        QVERIFY(fitWidth.width() <= room.width());
        // At full width the page is taller than the viewport, so it has to be scrolled.
        QVERIFY(fitWidth.height() > room.height());
        const int dpi = texts.at(5).toInt();
        QVERIFY(qAbs(actual.width() - 8 * dpi) <= 1);
        // 10.5 inches is written as 21 / 2 to stay in whole numbers: at 96 dpi the page is 768 by
        // 1008 pixels. One pixel is allowed for rounding.
        QVERIFY(qAbs(actual.height() - 21 * dpi / 2) <= 1);
        QVERIFY(recording->calls.isEmpty());
    }

    // The real printer device on a PDF file: the preview measures with it,
    // Print writes the file, Close leaves none.
    void previewIntoPdf_data() {
        QTest::addColumn<bool>("printIt");
        QTest::newRow("Print") << true;
        QTest::newRow("Close") << false;
    }
    void previewIntoPdf() {
        QFETCH(bool, printIt);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("preview.pdf"));
        DialogScript script;
        // No device factory is set in this test and init has reset the hooks, so GetPrinterDC
        // builds its usual device for the PDF setup.
        script.answerPrint(PrintDialogAnswer::previewed(PdfSetup(file)));
        int dark = 0;
        PreviewDriver driver(WhenComplete, [&](PrintPreviewWindow& window) {
            dark = DarkPixels(window.shownPage());
            Click(window, printIt ? "print" : "close");
        });
        if (auto device = GetPrinterDC(nullptr)) {
            QVERIFY(dynamic_cast<PreviewDevice*>(device.get()));
            // Holds for both rows: a report whose preview is closed still counts as successful,
            // though no file is written.
            QVERIFY(DrawingReport(*device, 3));
        }
        QVERIFY(driver.acted());
        QVERIFY(dark > 100);
        QCOMPARE(QFile::exists(file), printIt);
        if (printIt) {
            // Read only after the block above has destroyed the device. The heading of the last
            // page and the last of the 20 rows on page 2 show that later pages arrived in full.
            const QString text = pdftest::Text(file);
            QVERIFY2(text.contains(QStringLiteral("Page heading 3")), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("Row 19 of page 2")));
        }
    }
};

// Creates the QApplication that the widgets need, then runs the private slots, once for each data
// row where a _data function exists.
QTEST_MAIN(TestPrintPreview)
#include "tst_printpreview.moc"
