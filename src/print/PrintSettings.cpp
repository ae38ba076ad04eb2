// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/PrintSettings.h"

#include "print/CommonDialogErrors.h"
#include "print/PrintDialogs.h"
#include "print/PrintPreview.h"
#include "store/Notify.h"
#include "store/TestHooks.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPageLayout>
#include <QPrinterInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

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
    if (!device->isValid()) {
        return nullptr;
    }
    return device;
}

// The paper chosen in the printer set-up (invalid: the printer's own), and
// the paper chosen in the dialog of each printout, by the printout's name.
QPageLayout g_setupPaper;
QHash<QString, QPageLayout> g_papers;

// Runs the print dialog on the record; on OK the record keeps the choice.
PrintDialogAnswer RunDialog(QWidget* owner, unsigned flags, const QString& document = QString()) {
    PreparePrintSettings(owner);
    g_settings.flags = flags;
    PrintDialogRequest request;
    request.owner = owner;
    request.setupOnly = (flags & PrintFlagPrintSetup) != 0;
    request.allowPageRange = (flags & PrintFlagNoPageNumbers) == 0;
    request.allowSelection = (flags & PrintFlagNoSelection) == 0;
    request.allowPreview = (flags & PrintFlagReturnDC) != 0;
    request.setup = g_settings.device ? *g_settings.device : DefaultPrinterSetup();
    if (!document.isEmpty()) {
        request.document = document;
        request.setup.pageLayout = g_papers.value(document, g_setupPaper);
        request.pdfFile = ProposedPdfFile(document, request.setup.outputFile);
        if (request.setup.isPdf()) {
            request.setup.outputFile = request.pdfFile;
        }
    }
    const PrintDialogAnswer answer = RunPrintDialog(request);
    if (answer.outcome == PrintDialogAnswer::Ok) {
        g_settings.device = answer.setup;
        if (request.setupOnly) {
            g_setupPaper = answer.setup.pageLayout;
            g_papers.clear();
        } else if (!document.isEmpty()) {
            g_papers.insert(document, answer.setup.pageLayout);
        }
        SetCommonDialogError(dialogerror::None);
    } else {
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
        g_settings.device.reset();
        g_setupPaper = QPageLayout();
        g_papers.clear();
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

QString ProposedPdfFile(const QString& document, const QString& previous) {
    QString folder = previous.isEmpty() ? QString() : QFileInfo(previous).absolutePath();
    if (folder.isEmpty() || !QDir(folder).exists()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
    if (folder.isEmpty() || !QDir(folder).exists()) {
        folder = QDir::homePath();
    }
    // The name becomes one file name: no path separator (it would name
    // another folder), none of the characters other systems refuse, no
    // control characters, and no leading dot (a hidden file).
    QString name;
    for (const QChar c : document) {
        if (c == QLatin1Char(':')) {
            continue;
        }
        name += c.isPrint() && !QStringLiteral("/\\*?\"<>|").contains(c) ? c : QLatin1Char('-');
    }
    name = name.simplified();
    while (name.startsWith(QLatin1Char('.'))) {
        name.remove(0, 1);
    }
    if (name.isEmpty()) {
        name = QStringLiteral("Wedding Planner");
    }
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

std::optional<PrinterChoice> ChoosePrinter(QWidget* owner, const QString& document) {
    const PrintDialogAnswer answer = RunDialog(
        owner, PrintFlagReturnDC | PrintFlagNoPageNumbers | PrintFlagNoSelection, document);
    if (answer.outcome != PrintDialogAnswer::Ok) {
        ShowCommonDialogError();
        return std::nullopt;
    }
    return PrinterChoice{answer.setup, answer.preview};
}

std::unique_ptr<PrintDevice> OpenPrinter(const PrinterChoice& choice, QWidget* owner) {
    std::unique_ptr<PrintDevice> device = MakeDevice(choice.setup);
    if (!device) {
        SetCommonDialogError(dialogerror::CreateDeviceFailure);
        ShowCommonDialogError();
        return nullptr;
    }
    if (choice.preview) {
        return std::make_unique<PreviewDevice>(std::move(device), owner);
    }
    return device;
}

std::unique_ptr<PrintDevice> GetPrinterDC(QWidget* owner, const QString& document) {
    const std::optional<PrinterChoice> choice = ChoosePrinter(owner, document);
    return choice ? OpenPrinter(*choice, owner) : nullptr;
}

bool PrinterTakesPaper(const PrinterSetup& setup, const QPageSize& size) {
    if (setup.isPdf()) {
        // The largest page a PDF file holds is 200 inches (14400 points)
        // each way.
        const QSizeF points = size.size(QPageSize::Point);
        return points.width() <= 14400 && points.height() <= 14400;
    }
    const QString name =
        setup.printerName.isEmpty() ? QPrinterInfo::defaultPrinterName() : setup.printerName;
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (name.isEmpty() || info.isNull()) {
        return false;
    }
    const QSizeF wanted = size.size(QPageSize::Millimeter);
    // Paper goes through either way round; a millimetre either way is the
    // same size.
    const auto same = [&](const QSizeF& other) {
        const auto near = [](qreal a, qreal b) { return std::abs(a - b) <= 1.0; };
        return (near(other.width(), wanted.width()) && near(other.height(), wanted.height())) ||
               (near(other.width(), wanted.height()) && near(other.height(), wanted.width()));
    };
    for (const QPageSize& own : info.supportedPageSizes()) {
        if (same(own.size(QPageSize::Millimeter))) {
            return true;
        }
    }
    if (!info.supportsCustomPageSizes()) {
        return false;
    }
    const QSizeF least = info.minimumPhysicalPageSize().size(QPageSize::Millimeter);
    const QSizeF most = info.maximumPhysicalPageSize().size(QPageSize::Millimeter);
    const qreal shorter = std::min(wanted.width(), wanted.height());
    const qreal longer = std::max(wanted.width(), wanted.height());
    return shorter >= std::min(least.width(), least.height()) - 1.0 &&
           longer <= std::max(most.width(), most.height()) + 1.0 &&
           shorter <= std::min(most.width(), most.height()) + 1.0;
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
    if (device.startDoc(documentName)) {
        return true;
    }
    ShowSpoolerError();
    return false;
}

bool StartPageOrWarn(PrintDevice& device) {
    if (device.startPage()) {
        return true;
    }
    ShowSpoolerError();
    return false;
}

bool EndPageOrWarn(PrintDevice& device) {
    if (device.endPage()) {
        return true;
    }
    ShowSpoolerError();
    return false;
}

bool EndDocOrWarn(PrintDevice& device) {
    if (device.endDoc()) {
        return true;
    }
    ShowSpoolerError();
    return false;
}
