// SPDX-License-Identifier: GPL-3.0-or-later
// The seating commands of the main window's command map: 1015 opens the
// floor plan on the stored plan, 1007 prints the seating list through the
// print dialog.
#include "seating/SeatingLayoutDialog.h"
#include "seating/SeatingRecords.h"

#include "app/ShellFixture.h"
#include "device/RecordingDevice.h"
#include "print/PrintDialogs.h"
#include "print/PrintSettings.h"
#include "toolkit/Commands.h"
#include "toolkit/MessageBox.h"

#include "SeatingData.h"

#include <QtTest>

using namespace seatdata;

// Sends two seating commands to a shell window, as its menu would, and checks what each leads to.
// The message boxes are put in test mode once, and StartShellTest runs before every test. The
// floor plan is examined while its modal dialog is up, through a callback that brings out the
// number of tables. The seating list is printed to a recording device put in place of the printer,
// so that the started document and the drawn names can be compared, with the print dialog answered
// and unanswered.
class TestSeatingCommands : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();

    void floorPlanCommand();
    void seatingListCommand_data();
    void seatingListCommand();
};

void TestSeatingCommands::initTestCase() {
    MessageBox::install();
    MessageBox::setTestMode(true);
}

void TestSeatingCommands::init() {
    StartShellTest();
}

void TestSeatingCommands::floorPlanCommand() {
    ShellWindow w;
    QVERIFY(w.ok());
    StorePlan({Entry(1, 10, 10), Entry(2, 60, 10)});
    // No plan has -1 tables, so the comparison with 2 also fails when the dialog that came up was
    // of another class.
    int tables = -1;
    const QString seen =
        WithModal([&] { post::SendCommand(w.get(), cmd::Seating); },
                  [&](QWidget* dialog) {
                      if (auto* layout = qobject_cast<SeatingLayoutDialog*>(dialog)) {
                          tables = layout->area()->tables().size();
                          QCOMPARE(layout->windowTitle(), QStringLiteral("Seating Layout"));
                      }
                  });
    QCOMPARE(seen, QStringLiteral("Seating"));
    QCOMPARE(tables, 2);
    QVERIFY2(MessageBox::problems().isEmpty(), qPrintable(MessageBox::problems().join('\n')));
}

void TestSeatingCommands::seatingListCommand_data() {
    QTest::addColumn<bool>("chosen");
    QTest::newRow("printer chosen") << true;
    QTest::newRow("print dialog cancelled") << false;
}

void TestSeatingCommands::seatingListCommand() {
    QFETCH(bool, chosen);
    ShellWindow w;
    QVERIFY(w.ok());
    AddFamily(1, "Baker", {"Ann"});
    StorePlan({Entry(1, 10, 10)});
    Seat(1, 1, 1);
    auto recording = std::make_shared<DeviceRecording>();
    // The recording is shared with the device, so it can still be read after printing has
    // destroyed the device.
    SetPrintDeviceFactoryForTests([recording](const PrinterSetup&) -> std::unique_ptr<PrintDevice> {
        return std::make_unique<RecordingDevice>(recording);
    });
    {
        DialogScript dialogs;
        if (chosen) {
            dialogs.answerPrint(PrintDialogAnswer::choose(PdfSetup(w.data().file("list.pdf"))));
        }
        post::SendCommand(w.get(), cmd::PrintSeating);
        QCOMPARE(dialogs.printRequests().size(), 1);
    }
    // Taken out before the comparisons below: a failing QCOMPARE returns at once and would leave
    // the factory to later tests.
    SetPrintDeviceFactoryForTests({});
    QCOMPARE(recording->texts(DeviceCall::StartDoc),
             chosen ? QStringList{"Seating List"} : QStringList{});
    QCOMPARE(recording->texts().contains("Baker, Ann"), chosen);
    QVERIFY(MessageBox::shown().isEmpty());
}

QTEST_MAIN(TestSeatingCommands)
#include "tst_seatingcommands.moc"
