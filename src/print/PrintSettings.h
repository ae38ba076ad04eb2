// SPDX-License-Identifier: GPL-3.0-or-later
// Getting a printer: the one print dialog record of the run, the printer
// set-up command and GetPrinterDC, and the spooler-error helpers of reports.
//
// The printer (or PDF file) and its settings chosen in any print dialog stay
// chosen until the program ends: every later dialog opens on them.
#pragma once

#include "device/PainterDevice.h"
#include "device/PrintDevice.h"

#include <QPageSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

// Flags of the print dialog record.
inline constexpr unsigned PrintFlagNoSelection = 0x0004;
inline constexpr unsigned PrintFlagNoPageNumbers = 0x0008;
inline constexpr unsigned PrintFlagPrintSetup = 0x0040;
inline constexpr unsigned PrintFlagReturnDC = 0x0100;

// The print dialog record kept for the whole run.
struct PrintSettings {
    unsigned structSize = 0; // 52 once used
    // The printer and its settings as the last dialog returned them (device
    // mode and device names); none before the first dialog.
    std::optional<PrinterSetup> device;
    QWidget* owner = nullptr;
    unsigned flags = 0;
    int fromPage = 0;
    int toPage = 0;
    int minPage = 0;
    int maxPage = 0;
    int copies = 0;
};

inline constexpr unsigned PrintSettingsStructSize = 52;

// The record of the run.
PrintSettings& ThePrintSettings();
// Sets the first-use mark: the next preparation forgets the printer chosen so
// far. The main window sets it when it is made; tests use it to start afresh.
void MarkPrintSettingsFirstUse();
// Prepares the record for a dialog owned by `owner` (flags left at 0).
void PreparePrintSettings(QWidget* owner);

// The printer set-up command (1009): the dialog to choose the printer and its
// paper. Cancel shows nothing; a failure shows the common-dialog error.
void RunPrinterSetup(QWidget* owner);

// The print dialog of a report (no page range, no selection). OK: a device
// on the chosen printer, which the caller owns and deletes after printing.
// Preview: a PreviewDevice in front of that printer (print/PrintPreview.h).
// Cancel: no device and nothing shown. A failure (also a printer that cannot
// be opened): the common-dialog error is shown, no device.
//
// `document` names the printout ("Guest List", "Place Cards"): "Print to
// File (PDF)" proposes "<document>.pdf" in the folder of the PDF file chosen
// last, or in the user's documents folder. The paper chosen in its dialog is
// remembered for that printout only; another printout opens on the paper of
// the printer set-up, or on the printer's own default paper.
std::unique_ptr<PrintDevice> GetPrinterDC(QWidget* owner, const QString& document = QString());

// The PDF file proposed for a printout: "<document>.pdf" in the folder of
// `previous` (a PDF file chosen before) when that folder exists, otherwise
// in the user's documents folder (the home folder when there is none).
QString ProposedPdfFile(const QString& document, const QString& previous = QString());

// GetPrinterDC in its two steps, for a printout that sets the printer's page
// itself (an envelope's own size) between them. ChoosePrinter: the print
// dialog (`document` as for GetPrinterDC); the printer chosen, or nothing on Cancel or a failure
// (shown). OpenPrinter: the device on it, in front of it the preview when Preview was pressed; null
// after the error box when the printer cannot be opened.
struct PrinterChoice {
    PrinterSetup setup;
    bool preview = false;
};
std::optional<PrinterChoice> ChoosePrinter(QWidget* owner, const QString& document = QString());
std::unique_ptr<PrintDevice> OpenPrinter(const PrinterChoice& choice, QWidget* owner);

// Whether the printer of the set-up takes paper of that size: a PDF file
// any size up to 200 inches each way; a printer queue one of its own sizes,
// or one within its limits when it takes custom sizes.
bool PrinterTakesPaper(const PrinterSetup& setup, const QPageSize& size);

// Tests: the devices GetPrinterDC makes for a chosen printer (for example a
// RecordingDevice sharing the test's recording). A factory answering null
// counts as a printer that cannot be opened. An empty function restores
// the real devices (PainterDevice).
using PrintDeviceFactory = std::function<std::unique_ptr<PrintDevice>(const PrinterSetup&)>;
void SetPrintDeviceFactoryForTests(PrintDeviceFactory factory);

// "Spooler error.  Unable to print." in an "Error..." box with the stop icon.
void ShowSpoolerError();
// Starts the document, or shows the spooler error and answers false.
bool StartDocOrWarn(PrintDevice& device, const QString& documentName);
// Starts a page, or shows the spooler error and answers false.
bool StartPageOrWarn(PrintDevice& device);
// Ends the page, or shows the spooler error and answers false.
bool EndPageOrWarn(PrintDevice& device);
// Ends the document, or shows the spooler error and answers false.
bool EndDocOrWarn(PrintDevice& device);
