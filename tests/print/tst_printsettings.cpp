// Getting a printer: the print dialog record kept for the run, the printer
// set-up command, GetPrinterDC with its cancel and failure paths, and the
// spooler-error helpers of reports.
#include "device/RecordingDevice.h"
#include "print/CommonDialogErrors.h"
#include "print/PdfText.h"
#include "print/PrintDialogs.h"
#include "print/PrintSettings.h"
#include "store/Notify.h"
#include "store/TestHooks.h"
#include "support/BoxLog.h"

#include <QApplication>
#include <QPrintDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <memory>

namespace {

// Devices for a chosen printer: recording devices sharing one recording.
std::shared_ptr<DeviceRecording> g_recording;
QVector<PrinterSetup> g_madeFor;

std::unique_ptr<PrintDevice> MakeRecordingDevice(const PrinterSetup& setup) {
    g_madeFor.append(setup);
    return std::make_unique<RecordingDevice>(g_recording);
}

PrinterSetup LegalLandscape(const QString& file) {
    PrinterSetup setup = PdfSetup(file);
    setup.pageLayout = QPageLayout(QPageSize(QPageSize::Legal), QPageLayout::Landscape,
                                   QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
    setup.copies = 2;
    return setup;
}

} // namespace

class TestPrintSettings : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void reportDialogOffersNoPageRangeAndKeepsTheChoice();
    void printerSetupChoiceOpensTheNextPrintDialog();
    void firstUseMarkForgetsThePrinter();
    void cancelAndFailures_data();
    void cancelAndFailures();
    void spoolerErrors_data();
    void spoolerErrors();
    void printsIntoTheChosenPdfFile();
    void realPrintDialogOffersNoPageRange_data();
    void realPrintDialogOffersNoPageRange();

  private:
    QTemporaryDir m_dir;
    QWidget m_owner;
    std::unique_ptr<BoxLog> m_log; // records every box shown
};

void TestPrintSettings::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_log = std::make_unique<BoxLog>();
}

void TestPrintSettings::init() {
    m_log->boxes.clear();
    g_madeFor.clear();
    g_recording = std::make_shared<DeviceRecording>();
    SetPrintDeviceFactoryForTests(MakeRecordingDevice);
    SetCommonDialogError(0);
    MarkPrintSettingsFirstUse();
}

void TestPrintSettings::cleanup() {
    ResetTestHooks();
}

void TestPrintSettings::reportDialogOffersNoPageRangeAndKeepsTheChoice() {
    const PrinterSetup chosen = LegalLandscape(m_dir.filePath(QStringLiteral("legal.pdf")));
    DialogScript script;
    script.answerPrint(PrintDialogAnswer::Choose(chosen));
    // The second dialog: OK on whatever it opened with.
    script.answerPrint(
        [](const PrintDialogRequest& request) { return PrintDialogAnswer::Choose(request.setup); });

    std::unique_ptr<PrintDevice> first = GetPrinterDC(&m_owner);
    QVERIFY(first);
    const PrintSettings& settings = ThePrintSettings();
    QCOMPARE(settings.structSize, 52u);
    QCOMPARE(settings.owner, &m_owner);
    QCOMPARE(settings.flags, PrintFlagReturnDC | PrintFlagNoPageNumbers | PrintFlagNoSelection);
    QCOMPARE(settings.fromPage, 65535);
    QCOMPARE(settings.toPage, 65535);
    QCOMPARE(settings.minPage, 0);
    QCOMPARE(settings.maxPage, 99);
    QCOMPARE(settings.copies, 1);
    QVERIFY(settings.device.has_value());
    QCOMPARE(*settings.device, chosen);

    QWidget otherOwner;
    std::unique_ptr<PrintDevice> second = GetPrinterDC(&otherOwner);
    QVERIFY(second);
    QCOMPARE(ThePrintSettings().owner, &otherOwner);

    QCOMPARE(script.printRequests().size(), 2);
    for (const PrintDialogRequest& request : script.printRequests()) {
        QVERIFY(!request.setupOnly);
        QVERIFY(!request.allowPageRange);
        QVERIFY(!request.allowSelection);
    }
    QCOMPARE(script.printRequests()[0].owner, &m_owner);
    // The second dialog opened on the printer and paper chosen in the first.
    QCOMPARE(script.printRequests()[1].setup, chosen);
    QCOMPARE(g_madeFor, (QVector<PrinterSetup>{chosen, chosen}));
    QVERIFY(m_log->boxes.isEmpty());
}

void TestPrintSettings::printerSetupChoiceOpensTheNextPrintDialog() {
    const PrinterSetup elsewhere = QueueSetup(QStringLiteral("upstairs-laser"));
    DialogScript script;
    script.answerPrint(PrintDialogAnswer::Choose(elsewhere));
    RunPrinterSetup(&m_owner);
    QCOMPARE(script.printRequests().size(), 1);
    const PrintDialogRequest setupRequest = script.printRequests().first();
    QVERIFY(setupRequest.setupOnly);
    QCOMPARE(ThePrintSettings().flags, PrintFlagPrintSetup);
    // The set-up makes no device.
    QVERIFY(g_madeFor.isEmpty());

    // A cancelled dialog afterwards changes nothing ...
    script.answerPrint(PrintDialogAnswer::Cancelled());
    QVERIFY(!GetPrinterDC(&m_owner));
    // ... and the next print dialog still opens on the printer set up.
    script.answerPrint(
        [](const PrintDialogRequest& request) { return PrintDialogAnswer::Choose(request.setup); });
    std::unique_ptr<PrintDevice> device = GetPrinterDC(&m_owner);
    QVERIFY(device);
    QCOMPARE(script.printRequests().size(), 3);
    QCOMPARE(script.printRequests()[1].setup, elsewhere);
    QCOMPARE(script.printRequests()[2].setup, elsewhere);
    QCOMPARE(g_madeFor, QVector<PrinterSetup>{elsewhere});
    QVERIFY(m_log->boxes.isEmpty());
    QCOMPARE(script.unanswered(), 0);
}

void TestPrintSettings::firstUseMarkForgetsThePrinter() {
    DialogScript script;
    script.answerPrint(
        PrintDialogAnswer::Choose(LegalLandscape(m_dir.filePath(QStringLiteral("a.pdf")))));
    QVERIFY(GetPrinterDC(nullptr));
    MarkPrintSettingsFirstUse();
    script.answerPrint(PrintDialogAnswer::Cancelled());
    QVERIFY(!GetPrinterDC(nullptr));
    QCOMPARE(script.printRequests().size(), 2);
    QCOMPARE(script.printRequests()[1].setup, DefaultPrinterSetup());
    QVERIFY(!ThePrintSettings().device.has_value());
}

void TestPrintSettings::cancelAndFailures_data() {
    QTest::addColumn<bool>("setupCommand");
    QTest::addColumn<int>("outcome"); // PrintDialogAnswer::Outcome, or -1: no device can be made
    QTest::addColumn<unsigned>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::newRow("print dialog cancelled")
        << false << int(PrintDialogAnswer::Cancel) << 0u << QString() << QString();
    QTest::newRow("printer set-up cancelled")
        << true << int(PrintDialogAnswer::Cancel) << 0u << QString() << QString();
    QTest::newRow("no printers") << false << int(PrintDialogAnswer::Fail) << 0x1007u
                                 << "No printer devices found"
                                 << "Error...";
    QTest::newRow("set-up without a default printer")
        << true << int(PrintDialogAnswer::Fail) << 0x1008u << "No default printer"
        << "Error...";
    QTest::newRow("unknown code") << false << int(PrintDialogAnswer::Fail) << 0x7777u
                                  << "Unknown Error"
                                  << "Common Dialog Error...";
    QTest::newRow("printer cannot be opened")
        << false << -1 << 0x100Au << "Unable to create Information Context"
        << "Error...";
}

void TestPrintSettings::cancelAndFailures() {
    QFETCH(bool, setupCommand);
    QFETCH(int, outcome);
    QFETCH(unsigned, code);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    DialogScript script;
    if (outcome == -1) {
        SetPrintDeviceFactoryForTests([](const PrinterSetup&) { return nullptr; });
        script.answerPrint(
            PrintDialogAnswer::Choose(PdfSetup(m_dir.filePath(QStringLiteral("x.pdf")))));
    } else if (outcome == PrintDialogAnswer::Fail) {
        script.answerPrint(PrintDialogAnswer::Failed(code));
    } else {
        script.answerPrint(PrintDialogAnswer::Cancelled());
    }
    if (setupCommand) {
        RunPrinterSetup(&m_owner);
    } else {
        QVERIFY(!GetPrinterDC(&m_owner));
    }
    QCOMPARE(script.printRequests().size(), 1);
    QCOMPARE(CommonDialogError(), code);
    if (text.isEmpty()) {
        QVERIFY(m_log->boxes.isEmpty());
    } else {
        QCOMPARE(m_log->boxes.size(), 1);
        QCOMPARE(m_log->boxes.first().text, text);
        QCOMPARE(m_log->boxes.first().caption, caption);
    }
    // Nothing was printed.
    QVERIFY(g_recording->calls.isEmpty());
}

void TestPrintSettings::spoolerErrors_data() {
    QTest::addColumn<int>("failing"); // DeviceCall::Kind, or -1 for none
    QTest::newRow("all accepted") << -1;
    QTest::newRow("document refused") << int(DeviceCall::StartDoc);
    QTest::newRow("page refused") << int(DeviceCall::StartPage);
    QTest::newRow("page end refused") << int(DeviceCall::EndPage);
    QTest::newRow("document end refused") << int(DeviceCall::EndDoc);
}

void TestPrintSettings::spoolerErrors() {
    QFETCH(int, failing);
    RecordingDevice device;
    if (failing >= 0) {
        device.recording().FailNth(static_cast<DeviceCall::Kind>(failing), 1);
    }
    // A report's document, stopping at the first refusal.
    const bool printed = StartDocOrWarn(device, QStringLiteral("Guest List")) &&
                         StartPageOrWarn(device) && EndPageOrWarn(device) && EndDocOrWarn(device);
    QCOMPARE(printed, failing < 0);
    if (failing < 0) {
        QVERIFY(m_log->boxes.isEmpty());
        return;
    }
    QCOMPARE(m_log->boxes.size(), 1);
    QCOMPARE(m_log->boxes.first().text, QStringLiteral("Spooler error.  Unable to print."));
    QCOMPARE(m_log->boxes.first().caption, QStringLiteral("Error..."));
    QCOMPARE(m_log->boxes.first().icon, notify::Icon::Stop);
    QCOMPARE(device.recording().calls.last().kind, static_cast<DeviceCall::Kind>(failing));
}

void TestPrintSettings::printsIntoTheChosenPdfFile() {
    SetPrintDeviceFactoryForTests(nullptr);
    const QString file = m_dir.filePath(QStringLiteral("chosen.pdf"));
    DialogScript script;
    script.answerPrint(PrintDialogAnswer::Choose(PdfSetup(file)));
    std::unique_ptr<PrintDevice> device = GetPrinterDC(&m_owner);
    QVERIFY(device);
    QCOMPARE(device->DpiX(), 300);
    QVERIFY(StartDocOrWarn(*device, QStringLiteral("Seating List")));
    QVERIFY(StartPageOrWarn(*device));
    device->TextOut(240, 342, QStringLiteral("Seating list as of Monday, June 1, 2026"));
    QVERIFY(EndPageOrWarn(*device));
    QVERIFY(EndDocOrWarn(*device));
    device.reset();
    QVERIFY(
        pdftest::Text(file).contains(QStringLiteral("Seating list as of Monday, June 1, 2026")));
    QVERIFY(m_log->boxes.isEmpty());
}

void TestPrintSettings::realPrintDialogOffersNoPageRange_data() {
    QTest::addColumn<bool>("setupCommand");
    QTest::newRow("report") << false;
    QTest::newRow("printer set-up") << true;
}

void TestPrintSettings::realPrintDialogOffersNoPageRange() {
    QFETCH(bool, setupCommand);
    // The printer remembered from an earlier (scripted) dialog.
    const QString file = m_dir.filePath(QStringLiteral("remembered.pdf"));
    {
        DialogScript script;
        script.answerPrint(PrintDialogAnswer::Choose(PdfSetup(file)));
        QVERIFY(GetPrinterDC(&m_owner));
    }
    m_owner.show();
    bool opened = false;
    bool pageRange = true;
    bool selection = true;
    QString openedOn;
    QTimer::singleShot(0, qApp, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<QPrintDialog*>(modal);
        if (!dialog) {
            if (modal) {
                modal->close(); // not the print dialog: fail below rather than hang
            }
            return;
        }
        opened = true;
        pageRange = dialog->testOption(QAbstractPrintDialog::PrintPageRange);
        selection = dialog->testOption(QAbstractPrintDialog::PrintSelection);
        openedOn = dialog->printer()->outputFileName();
        dialog->reject();
    });
    if (setupCommand) {
        RunPrinterSetup(&m_owner);
    } else {
        QVERIFY(!GetPrinterDC(&m_owner));
    }
    QVERIFY(opened);
    QVERIFY(!pageRange);
    QVERIFY(!selection);
    QCOMPARE(openedOn, file);
    QVERIFY(m_log->boxes.isEmpty());
    QCOMPARE(g_madeFor.size(), 1);
}

QTEST_MAIN(TestPrintSettings)
#include "tst_printsettings.moc"
