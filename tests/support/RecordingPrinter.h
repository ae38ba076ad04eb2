// While it lives, every print device the program opens for a printout is a
// recording device on one shared recording, so a test reads what a command
// printed without a printer (header only: the store tests link the support
// library without the print layers).
//
//     RecordingPrinter printer;
//     PrintGuestListCommand(nullptr);
//     QCOMPARE(printer.recording().Texts(DeviceCall::StartDoc), ...);
#pragma once

#include "device/RecordingDevice.h"
#include "print/PrintSettings.h"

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
