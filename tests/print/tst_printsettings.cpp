// SPDX-License-Identifier: GPL-3.0-or-later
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
#include "support/TemporaryDirOnUse.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Devices for a chosen printer: recording devices sharing one recording.
std::shared_ptr<DeviceRecording> g_recording;
// Holds every setup passed to MakeRecordingDevice, in call order, and init() empties it. A test
// that replaces the factory leaves this list empty, so its size counts recording devices only.
QVector<PrinterSetup> g_madeFor;

// Logs the setup before it builds the device, so a test can check both how many devices were asked
// for and for which printers. The device takes the current g_recording, which init() must have
// created by then.
std::unique_ptr<PrintDevice> MakeRecordingDevice(const PrinterSetup& setup) {
    g_madeFor.append(setup);
    return std::make_unique<RecordingDevice>(g_recording);
}

// Gives paper, orientation, margins and copy count particular values, so that a test can recognise
// this setup when it comes back from the dialog record.
PrinterSetup LegalLandscape(const QString& file) {
    PrinterSetup setup = PdfSetup(file);
    setup.pageLayout = QPageLayout(QPageSize(QPageSize::Legal), QPageLayout::Landscape,
                                   QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
    setup.copies = 2;
    return setup;
}

} // namespace

// Qt Test runs the private slots as tests and takes the rows of each from the slot of the same
// name ending in _data. init() and cleanup() run around every single row, so the print dialog
// record starts afresh each time, while the three members below last for the whole run.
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
    void pdfChosenInTheRealDialogIsKept_data();
    void pdfChosenInTheRealDialogIsKept();
    void pdfFileFollowsThePrintout();
    void paperStaysWithItsPrintout();
    void realDialogProposesThePrintoutsFile();
    void previewAsksBeforeReplacingAFile_data();
    void previewAsksBeforeReplacingAFile();

  private:
    // One directory serves the whole run, so a file written by one test or row is still there for
    // the next unless it is removed. Two tests below therefore delete their file at the end.
    TemporaryDirOnUse m_dir;
    // A widget member needs the application object to exist before the test object does;
    // QTEST_MAIN creates them in that order.
    QWidget m_owner;
    std::unique_ptr<BoxLog> m_log; // records every box shown
};

// If the directory check fails, the function returns with m_log still null. Qt Test then runs none
// of the tests, so init() does not get to dereference it.
void TestPrintSettings::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_log = std::make_unique<BoxLog>();
}

// Puts back everything a test may have changed: the boxes, the factory and its logs, the error
// code and the remembered printer. Without the first-use mark at the end, a dialog would open on
// the printer chosen by the test before.
void TestPrintSettings::init() {
    m_log->boxes.clear();
    g_madeFor.clear();
    g_recording = std::make_shared<DeviceRecording>();
    SetPrintDeviceFactoryForTests(MakeRecordingDevice);
    SetCommonDialogError(0);
    MarkPrintSettingsFirstUse();
}

// Runs even after a failed check, because QVERIFY and QCOMPARE merely return from the test
// function.
void TestPrintSettings::cleanup() {
    ResetTestHooks();
}

// Two print dialogs in a row. The second answer echoes the setup its request carried, so finding
// `chosen` in the second request and in the second device shows that the record supplied it, not
// the script.
void TestPrintSettings::reportDialogOffersNoPageRangeAndKeepsTheChoice() {
    const PrinterSetup chosen = LegalLandscape(m_dir.filePath(QStringLiteral("legal.pdf")));
    DialogScript script;
    script.answerPrint(PrintDialogAnswer::choose(chosen));
    // The second dialog: OK on whatever it opened with.
    script.answerPrint(
        [](const PrintDialogRequest& request) { return PrintDialogAnswer::choose(request.setup); });

    std::unique_ptr<PrintDevice> first = GetPrinterDC(&m_owner);
    QVERIFY(first);
    const PrintSettings& settings = ThePrintSettings();
    QCOMPARE(settings.structSize, 52u);
    QCOMPARE(settings.owner, &m_owner);
    // The flags are compared as a whole, so an additional flag fails the test as surely as a
    // missing one.
    QCOMPARE(settings.flags, PrintFlagReturnDC | PrintFlagNoPageNumbers | PrintFlagNoSelection);
    QCOMPARE(settings.fromPage, 65535);
    QCOMPARE(settings.toPage, 65535);
    QCOMPARE(settings.minPage, 0);
    QCOMPARE(settings.maxPage, 99);
    // The record's own copy count is 1 although the chosen setup asks for 2. The 2 travels inside
    // the setup, which is compared two lines further down.
    QCOMPARE(settings.copies, 1);
    QVERIFY(settings.device.has_value());
    QCOMPARE(*settings.device, chosen);

    // A different owner for the second call shows that the owner is taken from each call, while
    // the printer is kept from the first.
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
    // Each successful GetPrinterDC made exactly one device, and both were made for the setup
    // chosen in the first dialog.
    QCOMPARE(g_madeFor, (QVector<PrinterSetup>{chosen, chosen}));
    QVERIFY(m_log->boxes.isEmpty());
}

// Three dialogs run in order: request 0 is the set-up, request 1 a print dialog that is cancelled,
// request 2 a print dialog that is accepted. Only the last makes a device, so g_madeFor ends with
// one entry.
void TestPrintSettings::printerSetupChoiceOpensTheNextPrintDialog() {
    const PrinterSetup elsewhere = QueueSetup(QStringLiteral("upstairs-laser"));
    DialogScript script;
    script.answerPrint(PrintDialogAnswer::choose(elsewhere));
    RunPrinterSetup(&m_owner);
    QCOMPARE(script.printRequests().size(), 1);
    const PrintDialogRequest setupRequest = script.printRequests().first();
    QVERIFY(setupRequest.setupOnly);
    // The set-up command leaves its own flag alone in the record, with none of the three flags
    // that a report's dialog uses.
    QCOMPARE(ThePrintSettings().flags, PrintFlagPrintSetup);
    // The set-up makes no device.
    QVERIFY(g_madeFor.isEmpty());

    // A cancelled dialog afterwards changes nothing ...
    script.answerPrint(PrintDialogAnswer::cancelled());
    QVERIFY(!GetPrinterDC(&m_owner));
    // ... and the next print dialog still opens on the printer set up.
    script.answerPrint(
        [](const PrintDialogRequest& request) { return PrintDialogAnswer::choose(request.setup); });
    std::unique_ptr<PrintDevice> device = GetPrinterDC(&m_owner);
    QVERIFY(device);
    QCOMPARE(script.printRequests().size(), 3);
    QCOMPARE(script.printRequests()[1].setup, elsewhere);
    QCOMPARE(script.printRequests()[2].setup, elsewhere);
    QCOMPARE(g_madeFor, QVector<PrinterSetup>{elsewhere});
    QVERIFY(m_log->boxes.isEmpty());
    // Every scripted answer was used, so no dialog was skipped along the way.
    QCOMPARE(script.unanswered(), 0);
}

// The second dialog is cancelled on purpose. Its request still shows which setup it opened with,
// and since nothing is accepted, the record must stay without a device; an accepted dialog would
// fill it again.
void TestPrintSettings::firstUseMarkForgetsThePrinter() {
    DialogScript script;
    script.answerPrint(
        PrintDialogAnswer::choose(LegalLandscape(m_dir.filePath(QStringLiteral("a.pdf")))));
    // The device is released at once; only the setup left behind in the record matters here.
    QVERIFY(GetPrinterDC(nullptr));
    MarkPrintSettingsFirstUse();
    script.answerPrint(PrintDialogAnswer::cancelled());
    QVERIFY(!GetPrinterDC(nullptr));
    QCOMPARE(script.printRequests().size(), 2);
    QCOMPARE(script.printRequests()[1].setup, DefaultPrinterSetup());
    QVERIFY(!ThePrintSettings().device.has_value());
}

// An empty text means that no box may appear. A cancelled dialog has code 0, which is how it
// differs from a failed one, as GetPrinterDC returns null for both.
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
    // A code without a message of its own gets a general text and also a different caption from
    // the known codes.
    QTest::newRow("unknown code") << false << int(PrintDialogAnswer::Fail) << 0x7777u
                                  << "Unknown Error"
                                  << "Common Dialog Error...";
    // In this row the dialog itself succeeds and the script supplies no code, so 0x100A has to be
    // set by GetPrinterDC when no device can be made.
    QTest::newRow("printer cannot be opened")
        << false << -1 << 0x100Au << "Unable to create Information Context"
        << "Error...";
}

// Turns each row into one scripted answer, runs either the set-up command or GetPrinterDC, and
// then compares the error code and the box. RunPrinterSetup has no result to check, so for its
// rows the code and the box are the whole evidence.
void TestPrintSettings::cancelAndFailures() {
    QFETCH(bool, setupCommand);
    QFETCH(int, outcome);
    QFETCH(unsigned, code);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    DialogScript script;
    if (outcome == -1) {
        // The dialog is answered with a valid PDF setup, so the only step left to fail is making
        // the device.
        SetPrintDeviceFactoryForTests([](const PrinterSetup&) { return nullptr; });
        script.answerPrint(
            PrintDialogAnswer::choose(PdfSetup(m_dir.filePath(QStringLiteral("x.pdf")))));
    } else if (outcome == PrintDialogAnswer::Fail) {
        script.answerPrint(PrintDialogAnswer::failed(code));
    } else {
        script.answerPrint(PrintDialogAnswer::cancelled());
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
        // Exactly one box: a failure is reported once, not by both the dialog and its caller.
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

// Runs the four steps of a document joined by &&, so the first refusal ends the chain. With
// StartPage failing, StartDoc is accepted, StartPage is refused and shows the box, and EndPage and
// EndDoc are not called: one box, and StartPage as the last recorded call.
void TestPrintSettings::spoolerErrors() {
    QFETCH(int, failing);
    RecordingDevice device;
    // The value -1 is not a call kind, so it must be kept away from the cast. For the other rows
    // the first call of that kind is refused.
    if (failing >= 0) {
        device.recording().failNth(static_cast<DeviceCall::Kind>(failing), 1);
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
    // The refused call is recorded too, and nothing may follow it. A helper that carried on after
    // the refusal would leave another kind at the end.
    QCOMPARE(device.recording().calls.last().kind, static_cast<DeviceCall::Kind>(failing));
}

// Follows one printout from the dialog to a file on disk and reads the text back from the PDF.
void TestPrintSettings::printsIntoTheChosenPdfFile() {
    // Takes out the factory that init() installed, so that GetPrinterDC makes a device that really
    // writes the chosen file.
    SetPrintDeviceFactoryForTests(nullptr);
    const QString file = m_dir.filePath(QStringLiteral("chosen.pdf"));
    DialogScript script;
    script.answerPrint(PrintDialogAnswer::choose(PdfSetup(file)));
    std::unique_ptr<PrintDevice> device = GetPrinterDC(&m_owner);
    QVERIFY(device);
    QCOMPARE(device->dpiX(), 300);
    QVERIFY(StartDocOrWarn(*device, QStringLiteral("Seating List")));
    QVERIFY(StartPageOrWarn(*device));
    device->textOut(240, 342, QStringLiteral("Seating list as of Monday, June 1, 2026"));
    QVERIFY(EndPageOrWarn(*device));
    QVERIFY(EndDocOrWarn(*device));
    // The device is destroyed before the file is read, so that whatever it completes on
    // destruction is already on disk.
    device.reset();
    QVERIFY(
        pdftest::Text(file).contains(QStringLiteral("Seating list as of Monday, June 1, 2026")));
    QVERIFY(m_log->boxes.isEmpty());
}

namespace {

// Acts on Qt's print dialog once it is on the screen; a modal window that is
// not a print dialog is closed, so that the test fails instead of hanging.
void OnPrintDialog(std::function<void(QPrintDialog*)> act) {
    // The timer must be set before the call that opens the dialog, because that call does not
    // return until the dialog closes. It fires inside the dialog's own event loop, and it fires
    // once, so each dialog needs its own OnPrintDialog. For the same reason `act` may capture the
    // test's locals by reference, and it has to close the dialog itself.
    QTimer::singleShot(0, qApp, [act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<QPrintDialog*>(modal);
        if (!dialog) {
            if (modal) {
                modal->close();
            }
            // With no modal window at all, `act` is simply not run. Tests notice this by the
            // values it would have set.
            return;
        }
        act(dialog);
    });
}

// What the printer list of Qt's dialog offers for printing into a file.
QString PdfEntry() {
    // The text is looked up in Qt's own translation context, so it matches the list entry in a
    // translated dialog too.
    return QPrintDialog::tr("Print to File (PDF)");
}

// Finds the control by the object name it has inside Qt's dialog. If Qt had no such child, the
// marker text would make the comparison fail with a readable message instead of following a null
// pointer.
QString ChosenPrinter(QPrintDialog* dialog) {
    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
    return printers ? printers->currentText() : QStringLiteral("<no printer list>");
}

QString ChosenFile(QPrintDialog* dialog) {
    auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    return file ? file->text() : QStringLiteral("<no file name>");
}

// The controls of the dialog that the user can reach and that choose part of
// the document, with the options page open.
QStringList PartChoicesOffered(QPrintDialog* dialog) {
    // Gathers the names of matching controls instead of stopping at the first, so a failure shows
    // all that was offered. isVisibleTo() also takes hidden parents up to the dialog into account,
    // so a control inside a hidden group does not count.
    QStringList offered;
    for (const char* name : {"printRange", "from", "to", "pagesRadioButton", "pagesLineEdit",
                             "printCurrentPage", "printSelection"}) {
        for (QWidget* w : dialog->findChildren<QWidget*>(QString::fromLatin1(name))) {
            if (w->isEnabled() && w->isVisibleTo(dialog)) {
                offered << QString::fromLatin1(name);
            }
        }
    }
    return offered;
}

// The button shows ">>" only while the options are folded away. Checking for it keeps a second
// call from folding them up again.
void OpenOptions(QPrintDialog* dialog) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text().contains(QStringLiteral("Options")) &&
            button->text().contains(QStringLiteral(">>"))) {
            button->click();
        }
    }
}

} // namespace

void TestPrintSettings::realPrintDialogOffersNoPageRange_data() {
    QTest::addColumn<bool>("setupCommand");
    QTest::newRow("report") << false;
    QTest::newRow("printer set-up") << true;
}

// Opens Qt's own dialog on a remembered PDF printer, steps through the whole printer list and
// collects every control that would choose part of the document. The dialog is then rejected, so
// nothing is printed.
void TestPrintSettings::realPrintDialogOffersNoPageRange() {
    QFETCH(bool, setupCommand);
    // The printer remembered from an earlier (scripted) dialog.
    const QString file = m_dir.filePath(QStringLiteral("remembered.pdf"));
    {
        // The script answers dialogs only while it exists. It ends with this block, so the next
        // dialog is the real one, but the record keeps the printer chosen here.
        DialogScript script;
        script.answerPrint(PrintDialogAnswer::choose(PdfSetup(file)));
        QVERIFY(GetPrinterDC(&m_owner));
    }
    m_owner.show();
    bool opened = false;
    QString openedOn;
    QString openedFile;
    QString okText;
    QStringList offered;
    OnPrintDialog([&](QPrintDialog* dialog) {
        opened = true;
        // The printer and file are read before the loop below, which changes the selection.
        openedOn = ChosenPrinter(dialog);
        openedFile = ChosenFile(dialog);
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        okText = buttons && buttons->button(QDialogButtonBox::Ok)
                     ? buttons->button(QDialogButtonBox::Ok)->text()
                     : QString();
        OpenOptions(dialog);
        // Every printer of the list, the PDF file last: choosing another
        // printer must not bring the range back.
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        for (int i = 0; printers && i < printers->count(); ++i) {
            // Separators in the list have no text and stand for no printer.
            if (!printers->itemText(i).isEmpty()) {
                printers->setCurrentIndex(i);
                for (const QString& name : PartChoicesOffered(dialog)) {
                    // Each entry pairs printer and control, such as "Print to File (PDF): from",
                    // so the failure message shows where the range came back.
                    offered << printers->itemText(i) + QStringLiteral(": ") + name;
                }
            }
        }
        dialog->reject();
    });
    if (setupCommand) {
        RunPrinterSetup(&m_owner);
    } else {
        QVERIFY(!GetPrinterDC(&m_owner));
    }
    // Without this check, an action that never ran would leave `offered` empty and the next
    // comparison would pass.
    QVERIFY(opened);
    QCOMPARE(offered, QStringList());
    QCOMPARE(openedOn, PdfEntry());
    QCOMPARE(openedFile, file);
    if (setupCommand) {
        QCOMPARE(okText, QStringLiteral("OK"));
    }
    QVERIFY(m_log->boxes.isEmpty());
    // The one device comes from the scripted dialog at the start; the rejected dialog adds none.
    QCOMPARE(g_madeFor.size(), 1);
}

void TestPrintSettings::pdfChosenInTheRealDialogIsKept_data() {
    QTest::addColumn<bool>("setupCommand");
    QTest::newRow("chosen in a report's dialog") << false;
    QTest::newRow("chosen in printer set-up") << true;
}

// The first dialog is accepted on a PDF file, through either command, and the second is only
// looked at and rejected. Both rows must leave the same file in the record.
void TestPrintSettings::pdfChosenInTheRealDialogIsKept() {
    QFETCH(bool, setupCommand);
    // A new user's run: the first dialog opens on the system's printer; the
    // user picks the PDF entry and a file, and the next dialog opens there.
    SetPrintDeviceFactoryForTests(nullptr);
    const QString file = m_dir.filePath(QStringLiteral("kept.pdf"));
    m_owner.show();
    bool chose = false;
    OnPrintDialog([&](QPrintDialog* dialog) {
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        // A missing control rejects the dialog and leaves `chose` false, so the test fails cleanly
        // and does not hang.
        if (!printers || !name) {
            dialog->reject();
            return;
        }
        // The PDF entry is selected before the file name is typed, so that changing the printer
        // cannot overwrite the name.
        printers->setCurrentIndex(printers->findText(PdfEntry()));
        name->setText(file);
        chose = true;
        dialog->accept();
    });
    std::unique_ptr<PrintDevice> first;
    if (setupCommand) {
        RunPrinterSetup(&m_owner);
    } else {
        first = GetPrinterDC(&m_owner);
        QVERIFY(first);
    }
    QVERIFY(chose);
    // The next line dereferences the optional, so it has to hold a value first.
    QVERIFY(ThePrintSettings().device.has_value());
    QCOMPARE(ThePrintSettings().device->outputFile, file);
    // Lets go of the device on this file before another dialog opens on it. After the set-up
    // command the pointer is already null and this does nothing.
    first.reset();

    QString openedOn;
    QString openedFile;
    OnPrintDialog([&](QPrintDialog* dialog) {
        openedOn = ChosenPrinter(dialog);
        openedFile = ChosenFile(dialog);
        dialog->reject();
    });
    // No document name is passed, so the dialog keeps the very file chosen before. With a name, as
    // in the tests below, it would propose that printout's own file.
    QVERIFY(!GetPrinterDC(&m_owner));
    QCOMPARE(openedOn, PdfEntry());
    QCOMPARE(openedFile, file);
    QVERIFY(m_log->boxes.isEmpty());
    // The second row chooses the same path and must not find a file there when it accepts the
    // dialog.
    QFile::remove(file);
}

namespace {

// Works out the folder the tests expect as a fallback. Qt may return an empty path or one that
// does not exist; in both cases it is the home folder.
QString DocumentsFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !folder.isEmpty() && QDir(folder).exists() ? folder : QDir::homePath();
}

// Takes the setup by value, so the caller's copy keeps its paper and can be reused with another
// one. Everything except the page layout, including the output file, is passed on as it was.
PrinterSetup WithPaper(PrinterSetup setup, QPageSize::PageSizeId paper) {
    setup.pageLayout = QPageLayout(QPageSize(paper), QPageLayout::Portrait,
                                   QMarginsF(0.125, 0.125, 0.125, 0.125), QPageLayout::Inch);
    return setup;
}

// OK on whatever the dialog opened with.
PrintDialogAnswer AsOpened(const PrintDialogRequest& request) {
    return PrintDialogAnswer::choose(request.setup);
}

} // namespace

// Only the first dialog names a file. After "Guest List.pdf" is chosen in m_dir, the printout
// "Checklist" is offered "Checklist.pdf" in the same folder: the folder is remembered, the name
// follows the document.
void TestPrintSettings::pdfFileFollowsThePrintout() {
    DialogScript script;
    const QString chosen = m_dir.filePath(QStringLiteral("Guest List.pdf"));
    script.answerPrint(PrintDialogAnswer::choose(PdfSetup(chosen)));
    script.answerPrint(AsOpened);
    script.answerPrint(AsOpened);
    // A new user's first printout: its own name in the documents folder.
    QVERIFY(GetPrinterDC(&m_owner, QStringLiteral("Guest List")));
    QCOMPARE(script.printRequests()[0].document, QStringLiteral("Guest List"));
    // With no printer remembered yet, the proposal is found in the request's pdfFile. Once a PDF
    // file has been chosen, it arrives in setup.outputFile, as the next two requests show.
    QCOMPARE(script.printRequests()[0].pdfFile,
             QDir(DocumentsFolder()).filePath(QStringLiteral("Guest List.pdf")));
    // The next printouts propose their own files, in the folder chosen.
    QVERIFY(GetPrinterDC(&m_owner, QStringLiteral("Checklist")));
    QCOMPARE(script.printRequests()[1].setup.outputFile,
             m_dir.filePath(QStringLiteral("Checklist.pdf")));
    QVERIFY(GetPrinterDC(&m_owner, QStringLiteral("Place Cards")));
    QCOMPARE(script.printRequests()[2].setup.outputFile,
             m_dir.filePath(QStringLiteral("Place Cards.pdf")));
    QCOMPARE(g_madeFor.last().outputFile, m_dir.filePath(QStringLiteral("Place Cards.pdf")));
    // A folder that is gone falls back to the documents folder.
    QCOMPARE(ProposedPdfFile(QStringLiteral("Seating List"),
                             m_dir.filePath(QStringLiteral("gone/Old.pdf"))),
             QDir(DocumentsFolder()).filePath(QStringLiteral("Seating List.pdf")));
    // A checklist's title names its file: one file name, in that folder.
    QCOMPARE(ProposedPdfFile(QStringLiteral("Bride's checklist: 10 to 24 months before"), chosen),
             m_dir.filePath(QStringLiteral("Bride's checklist 10 to 24 months before.pdf")));
    // The leading dots go, and each slash, quote and line break becomes a dash, so the title
    // cannot lead out of the folder. In the title before it the colon is dropped and the
    // apostrophe stays.
    QCOMPARE(ProposedPdfFile(QStringLiteral("../Up/and \"away\"\n"), chosen),
             m_dir.filePath(QStringLiteral("-Up-and -away--.pdf")));
    QVERIFY(m_log->boxes.isEmpty());
}

// Requests 0 to 2 are labels, place cards and labels again, each keeping its own paper. Requests 3
// to 5 are the printer set-up, labels and place cards, where Legal replaces the paper of both.
void TestPrintSettings::paperStaysWithItsPrintout() {
    DialogScript script;
    const PrinterSetup letter = PdfSetup(m_dir.filePath(QStringLiteral("any.pdf")));
    script.answerPrint(PrintDialogAnswer::choose(WithPaper(letter, QPageSize::A4)));
    script.answerPrint(AsOpened);
    script.answerPrint(AsOpened);
    // Custom is the marker for a request without a valid layout, meaning that no paper was
    // proposed. The script is captured by reference, so requests made later can be looked up as
    // well.
    const auto paperOf = [&](qsizetype request) {
        const QPageLayout& layout = script.printRequests()[request].setup.pageLayout;
        return layout.isValid() ? layout.pageSize().id() : QPageSize::Custom;
    };
    // A4 for a label sheet; place cards open on the printer's own paper.
    QVERIFY(GetPrinterDC(&m_owner, QStringLiteral("Address Labels")));
    QVERIFY(GetPrinterDC(&m_owner, QStringLiteral("Place Cards")));
    QCOMPARE(paperOf(1), QPageSize::Custom);
    // Accepting such a dialog unchanged passes the empty layout on to the device; the A4 of the
    // labels does not leak into it.
    QVERIFY(!g_madeFor.last().pageLayout.isValid());
    // The label sheet keeps its A4.
    QVERIFY(GetPrinterDC(&m_owner, QStringLiteral("Address Labels")));
    QCOMPARE(paperOf(2), QPageSize::A4);
    // The paper of the printer set-up is every printout's from then on.
    script.answerPrint(PrintDialogAnswer::choose(WithPaper(letter, QPageSize::Legal)));
    script.answerPrint(AsOpened);
    script.answerPrint(AsOpened);
    RunPrinterSetup(&m_owner);
    QVERIFY(GetPrinterDC(&m_owner, QStringLiteral("Address Labels")));
    QVERIFY(GetPrinterDC(&m_owner, QStringLiteral("Place Cards")));
    // By now n is 6, so n - 2 is the label dialog and n - 1 the place card dialog, both opened
    // after the set-up.
    const qsizetype n = script.printRequests().size();
    QCOMPARE(paperOf(n - 2), QPageSize::Legal);
    QCOMPARE(paperOf(n - 1), QPageSize::Legal);
}

// Checks that the proposed name really reaches the file name field of Qt's dialog: "Guest
// List.pdf" was remembered, and the printout "Seating List" must show its own file in that folder.
void TestPrintSettings::realDialogProposesThePrintoutsFile() {
    // The printer remembered from an earlier (scripted) dialog is a PDF file.
    {
        DialogScript script;
        script.answerPrint(
            PrintDialogAnswer::choose(PdfSetup(m_dir.filePath(QStringLiteral("Guest List.pdf")))));
        QVERIFY(GetPrinterDC(&m_owner, QStringLiteral("Guest List")));
    }
    m_owner.show();
    QString openedFile;
    OnPrintDialog([&](QPrintDialog* dialog) {
        openedFile = ChosenFile(dialog);
        dialog->reject();
    });
    QVERIFY(!GetPrinterDC(&m_owner, QStringLiteral("Seating List")));
    QCOMPARE(openedFile, m_dir.filePath(QStringLiteral("Seating List.pdf")));
    QVERIFY(m_log->boxes.isEmpty());
}

void TestPrintSettings::previewAsksBeforeReplacingAFile_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("no: the dialog stays") << int(notify::AnswerNo);
    QTest::newRow("yes: on to the preview") << int(notify::AnswerYes);
}

// Remembers a PDF file that already exists, then presses the preview button of the real dialog. On
// No the dialog stays and no device comes back; on Yes the dialog closes and GetPrinterDC returns
// a device. The file must be untouched in both cases.
void TestPrintSettings::previewAsksBeforeReplacingAFile() {
    QFETCH(int, answer);
    const QString file = m_dir.filePath(QStringLiteral("Budget Worksheet.pdf"));
    {
        // The inner block closes the file, so its contents are on disk before any dialog looks at
        // it.
        QFile existing(file);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("kept");
    }
    {
        DialogScript script;
        script.answerPrint(PrintDialogAnswer::choose(PdfSetup(file)));
        // This device comes from the recording factory, so remembering the path does not write
        // over the file.
        QVERIFY(GetPrinterDC(&m_owner, QStringLiteral("Budget Worksheet")));
    }
    m_owner.show();
    m_log->answers = {answer};
    bool stayed = false;
    OnPrintDialog([&](QPrintDialog* dialog) {
        auto* preview = dialog->findChild<QPushButton*>(QStringLiteral("preview"));
        if (!preview) {
            dialog->reject();
            return;
        }
        // click() returns only after its handlers have run, including the replace question that
        // m_log answers, so the dialog's visibility on the next line already shows the outcome.
        preview->click();
        stayed = dialog->isVisible();
        // A dialog that stayed open must be rejected here, or GetPrinterDC would never return.
        if (stayed) {
            dialog->reject();
        }
    });
    const std::unique_ptr<PrintDevice> device =
        GetPrinterDC(&m_owner, QStringLiteral("Budget Worksheet"));
    QCOMPARE(m_log->boxes.size(), 1);
    QCOMPARE(m_log->boxes[0].text,
             file + QStringLiteral(" already exists.\nDo you want to replace it?"));
    QCOMPARE(m_log->boxes[0].buttons, notify::Buttons::YesNo);
    QCOMPARE(stayed, answer == notify::AnswerNo);
    QCOMPARE(device != nullptr, answer == notify::AnswerYes);
    QFile existing(file);
    QVERIFY(existing.open(QIODevice::ReadOnly));
    // Agreeing to replace the file is not yet printing: the old contents remain as long as nothing
    // is sent to the device.
    QCOMPARE(existing.readAll(), QByteArray("kept"));
    // Closed before removal, since some platforms refuse to delete an open file.
    existing.close();
    QFile::remove(file);
}

// The test class is declared in a source file, not a header, so the moc output must be included
// after it.
QTEST_MAIN(TestPrintSettings)
#include "tst_printsettings.moc"
