// SPDX-License-Identifier: GPL-3.0-or-later
// Printing from a test without a printer. While a RecordingPrinter lives,
// every print device the program opens for a printout is a recording device
// on one shared recording, so a test reads what a command printed; and
// RunReportCommand runs a report's command through its scripted print
// dialog (header only: the store tests link the support library without the
// print layers).
//
//     RecordingPrinter printer;
//     PrintGuestListCommand(nullptr);
//     QCOMPARE(printer.recording().texts(DeviceCall::StartDoc), ...);
#pragma once

#include "device/PainterDevice.h"
#include "device/RecordingDevice.h"
#include "print/PrintDialogs.h"
#include "print/PrintSettings.h"

#include <QString>
#include <QtTest>

#include <functional>
#include <memory>

class RecordingPrinter {
  public:
    RecordingPrinter() {
        SetPrintDeviceFactoryForTests(
            [recording = m_recording](const PrinterSetup&) -> std::unique_ptr<PrintDevice> {
                return std::make_unique<RecordingDevice>(recording);
            });
    }
    ~RecordingPrinter() { SetPrintDeviceFactoryForTests({}); }
    RecordingPrinter(const RecordingPrinter&) = delete;
    RecordingPrinter& operator=(const RecordingPrinter&) = delete;

    const DeviceRecording& recording() const { return *m_recording; }

  private:
    std::shared_ptr<DeviceRecording> m_recording = std::make_shared<DeviceRecording>();
};

// Runs a report's print command with its print dialog answered: printing
// into the file `pdf` when `chosen`, cancelled otherwise. A report asks the
// dialog once and offers neither a page range nor a selection in it.
inline void RunReportCommand(const std::function<void()>& command, bool chosen,
                             const QString& pdf) {
    DialogScript dialogs;
    if (chosen) {
        dialogs.answerPrint(PrintDialogAnswer::choose(PdfSetup(pdf)));
    }
    command();
    QCOMPARE(dialogs.printRequests().size(), 1);
    QVERIFY(!dialogs.printRequests()[0].allowPageRange);
    QVERIFY(!dialogs.printRequests()[0].allowSelection);
}
