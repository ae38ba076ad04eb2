// SPDX-License-Identifier: GPL-3.0-or-later
// End to end through a real printer queue: the print dialog chooses a CUPS
// queue of cups-pdf, GetPrinterDC gives the device, a page is printed, and
// the PDF that cups-pdf writes is read back.
//
// Runs when ORVELLE_CUPS_QUEUE names the queue and ORVELLE_CUPS_PDF_DIR the
// directory cups-pdf writes into (tests/print/cups-queue.sh start prints
// both); skipped otherwise.
#include "device/PainterDevice.h"
#include "print/PdfText.h"
#include "print/PrintDialogs.h"
#include "print/PrintSettings.h"
#include "store/Notify.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QSet>
#include <QThread>
#include <QtTest>

namespace {

// Prints one page carrying a marker text and then watches the output directory until a new PDF
// contains that marker. A scripted answer stands in for the user, so GetPrinterDC goes through the
// dialog and returns a device on the queue. Message boxes raised on the way are collected in
// g_boxes by RecordBox; the list explains a missing device and must be empty once the document has
// ended. The device is released before the search for the file begins.
QStringList g_boxes;

// Answers OK at once, so a warning cannot hold up an unattended run, and keeps the text for the
// checks.
int RecordBox(const QString& text, const QString&, notify::Icon, notify::Buttons) {
    g_boxes.append(text);
    return notify::AnswerOk;
}

} // namespace

class TestCupsEndToEnd : public QObject {
    Q_OBJECT

  private slots:
    void printsAPageThroughTheQueue();
};

void TestCupsEndToEnd::printsAPageThroughTheQueue() {
    const QString queue = qEnvironmentVariable("ORVELLE_CUPS_QUEUE");
    if (queue.isEmpty()) {
        QSKIP("ORVELLE_CUPS_QUEUE names no queue (start one with tests/print/cups-queue.sh start)");
    }
    const QString outDir = qEnvironmentVariable("ORVELLE_CUPS_PDF_DIR");
    // A named queue without a usable directory is a broken setup and fails, whereas no queue at
    // all only skips the test.
    QVERIFY2(!outDir.isEmpty() && QFileInfo(outDir).isDir(),
             "ORVELLE_CUPS_PDF_DIR must name the directory cups-pdf writes into");
    QVERIFY2(QPrinterInfo::availablePrinterNames().contains(queue),
             qPrintable(QStringLiteral("CUPS does not offer the queue %1").arg(queue)));
    notify::SetHandler(RecordBox);

    // Process number and time in milliseconds keep the marker apart from those of earlier runs and
    // other jobs.
    const QString id = QStringLiteral("%1-%2")
                           .arg(QCoreApplication::applicationPid())
                           .arg(QDateTime::currentMSecsSinceEpoch());
    const QString heading = QStringLiteral("Guest list as of Monday, June 1, 2026");
    const QString marker = QStringLiteral("Orvelle print check %1").arg(id);
    // The PDF names present before printing; only names that are not among them are opened later.
    const QSet<QString> before = [&] {
        const QStringList names = QDir(outDir).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        return QSet<QString>(names.begin(), names.end());
    }();

    // The user picks the queue in the print dialog.
    DialogScript script;
    script.answerPrint([queue](const PrintDialogRequest& request) {
        // Starts from the setup the dialog was asked with. The output file is cleared so the job
        // goes to the queue and not into a PDF file, and the default-constructed layout is an
        // invalid one, so the requested layout is not carried over.
        PrinterSetup setup = request.setup;
        setup.outputFile.clear();
        setup.printerName = queue;
        setup.pageLayout = QPageLayout();
        return PrintDialogAnswer::choose(setup);
    });
    MarkPrintSettingsFirstUse();
    std::unique_ptr<PrintDevice> device = GetPrinterDC(nullptr);
    QVERIFY2(device, qPrintable(g_boxes.join(QLatin1Char('\n'))));
    auto* painter = dynamic_cast<PainterDevice*>(device.get());
    QVERIFY(painter);
    QCOMPARE(painter->setup().printerName, queue);
    QVERIFY(!painter->setup().isPdf());

    const TextMetrics tm = device->textMetrics();
    // A line is the font's height and a quarter, in whole pixels: a height of 50 gives 62.
    const int line = tm.height + tm.height / 4;
    QVERIFY(StartDocOrWarn(*device, QStringLiteral("Guest List %1").arg(id)));
    QVERIFY(StartPageOrWarn(*device));
    device->textOut(8 * tm.aveCharWidth, 6 * line, heading);
    // With right alignment the point is the right end of the text, here eight average characters
    // inside the printable width.
    device->textOut(device->printableWidth() - 8 * tm.aveCharWidth, 6 * line,
                    QStringLiteral("Page: 1"), PrintDevice::AlignRight);
    device->textOut(8 * tm.aveCharWidth, 8 * line, marker);
    device->drawLine(0, 10 * line, device->printableWidth(), 10 * line);
    {
        FontDescription up;
        up.faceName = QStringLiteral("Times New Roman");
        // The text runs upwards, so the height of its letters lies along the horizontal axis,
        // hence dpiX. A sixth of an inch is 12 points, or 100 pixels at 600 dpi.
        up.height = device->dpiX() / 6;
        up.escapement = EscapementUp;
        PrintDevice::FontScope scope(*device, up);
        device->textOut(device->printableWidth() / 2, 30 * line, QStringLiteral("Table 12"));
    }
    QVERIFY(EndPageOrWarn(*device));
    QVERIFY(EndDocOrWarn(*device));
    device.reset();
    QVERIFY(g_boxes.isEmpty());

    // cups-pdf writes the file once the job has gone through the filters.
    QString found;
    // Looks four times a second for up to two minutes.
    QElapsedTimer timer;
    timer.start();
    while (found.isEmpty() && timer.elapsed() < 120000) {
        const QStringList names = QDir(outDir).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        for (const QString& name : names) {
            if (before.contains(name)) {
                continue;
            }
            const QString path = QDir(outDir).filePath(name);
            // Text returns an empty string when pdftotext fails, so a file that is still being
            // written is simply tried again on the next pass.
            if (pdftest::Text(path).contains(marker)) {
                found = path;
                break;
            }
        }
        if (found.isEmpty()) {
            QThread::msleep(250);
        }
    }
    QVERIFY2(!found.isEmpty(), qPrintable(QStringLiteral("no PDF with the page appeared in %1 "
                                                         "(see the cups-pdf log)")
                                              .arg(outDir)));
    QCOMPARE(pdftest::PageCount(found), 1);
    const QString text = pdftest::Text(found);
    QVERIFY2(text.contains(heading), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Page: 1")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Table 12")), qPrintable(text));
    // Reached only when the checks above have passed; after a failure the PDF stays for
    // inspection.
    QFile::remove(found);
}

// A GUI application is needed here, for the fonts and the print dialog.
QTEST_MAIN(TestCupsEndToEnd)
#include "cups_endtoend.moc"
