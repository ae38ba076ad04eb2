/*
 * Keeps a single print dialog record for the run and turns the user's choice in the dialog into a
 * device to draw on. Both dialog commands go through RunDialog, which resets the record, runs the
 * dialog, stores an accepted printer for the next one and sets the common-dialog error code. The
 * commands then call ShowCommonDialogError, which depends on that code. The OrWarn helpers each
 * pass one step of a print job to the device and report a refusal to the user.
 */
#include "print/PrintSettings.h"

#include "print/CommonDialogErrors.h"
#include "print/PrintDialogs.h"
#include "print/PrintPreview.h"
#include "store/Notify.h"
#include "store/TestHooks.h"

namespace {

PrintSettings g_settings;
bool g_firstUse = true;
PrintDeviceFactory g_factory;

const char* const SpoolerErrorText = "Spooler error.  Unable to print.";
const char* const ErrorCaption = "Error...";

std::unique_ptr<PrintDevice> MakeDevice(const PrinterSetup& setup) {
    if (g_factory) {
        return g_factory(setup);
    }
    auto device = std::make_unique<PainterDevice>(setup);
    // A device that cannot be used becomes null here, so GetPrinterDC needs only one test for it
    // and for a factory that answers null.
    if (!device->IsValid()) {
        return nullptr;
    }
    return device;
}

// Runs the print dialog on the record; on OK the record keeps the choice.
PrintDialogAnswer RunDialog(QWidget* owner, unsigned flags) {
    // This must come before the flags are stored, because it sets them back to 0.
    PreparePrintSettings(owner);
    g_settings.flags = flags;
    PrintDialogRequest request;
    request.owner = owner;
    request.setupOnly = (flags & PrintFlagPrintSetup) != 0;
    request.allowPageRange = (flags & PrintFlagNoPageNumbers) == 0;
    request.allowSelection = (flags & PrintFlagNoSelection) == 0;
    request.allowPreview = (flags & PrintFlagReturnDC) != 0;
    request.setup = g_settings.device ? *g_settings.device : DefaultPrinterSetup();
    const PrintDialogAnswer answer = RunPrintDialog(request);
    if (answer.outcome == PrintDialogAnswer::Ok) {
        g_settings.device = answer.setup;
        SetCommonDialogError(dialogerror::None);
    } else {
        // Cancel stores None, so an error code left by an earlier dialog is not shown by the
        // caller afterwards.
        SetCommonDialogError(answer.outcome == PrintDialogAnswer::Fail ? answer.errorCode
                                                                       : dialogerror::None);
    }
    return answer;
}

} // namespace

PrintSettings& ThePrintSettings() {
    return g_settings;
}

void MarkPrintSettingsFirstUse() {
    g_firstUse = true;
}

void PreparePrintSettings(QWidget* owner) {
    if (g_firstUse) {
        g_settings.structSize = PrintSettingsStructSize;
        // Only the first use drops the printer; the fields below are reset for every dialog.
        g_settings.device.reset();
        g_firstUse = false;
    }
    g_settings.owner = owner;
    g_settings.flags = 0;
    g_settings.fromPage = 65535;
    g_settings.toPage = 65535;
    g_settings.minPage = 0;
    g_settings.maxPage = 99;
    g_settings.copies = 1;
}

void RunPrinterSetup(QWidget* owner) {
    const PrintDialogAnswer answer = RunDialog(owner, PrintFlagPrintSetup);
    if (answer.outcome != PrintDialogAnswer::Ok) {
        ShowCommonDialogError();
    }
}

std::unique_ptr<PrintDevice> GetPrinterDC(QWidget* owner) {
    const PrintDialogAnswer answer =
        RunDialog(owner, PrintFlagReturnDC | PrintFlagNoPageNumbers | PrintFlagNoSelection);
    if (answer.outcome != PrintDialogAnswer::Ok) {
        ShowCommonDialogError();
        return nullptr;
    }
    std::unique_ptr<PrintDevice> device = MakeDevice(answer.setup);
    if (!device) {
        // RunDialog left the code at None after OK, so the failure needs its own code before the
        // error is shown.
        SetCommonDialogError(dialogerror::CreateDeviceFailure);
        ShowCommonDialogError();
        return nullptr;
    }
    // The printer's device is made even for a preview, since the preview measures with it. A
    // printer that cannot be opened therefore fails before any preview starts.
    if (answer.preview) {
        return std::make_unique<PreviewDevice>(std::move(device), owner);
    }
    return device;
}

void SetPrintDeviceFactoryForTests(PrintDeviceFactory factory) {
    RegisterTestHookReset(&g_factory, [] { g_factory = nullptr; });
    g_factory = std::move(factory);
}

void ShowSpoolerError() {
    notify::Show(QString::fromLatin1(SpoolerErrorText), QString::fromLatin1(ErrorCaption),
                 notify::Icon::Stop, notify::Buttons::Ok);
}

bool StartDocOrWarn(PrintDevice& device, const QString& documentName) {
    if (device.StartDoc(documentName)) {
        return true;
    }
    ShowSpoolerError();
    return false;
}

bool StartPageOrWarn(PrintDevice& device) {
    if (device.StartPage()) {
        return true;
    }
    ShowSpoolerError();
    return false;
}

bool EndPageOrWarn(PrintDevice& device) {
    if (device.EndPage()) {
        return true;
    }
    ShowSpoolerError();
    return false;
}

bool EndDocOrWarn(PrintDevice& device) {
    if (device.EndDoc()) {
        return true;
    }
    ShowSpoolerError();
    return false;
}
