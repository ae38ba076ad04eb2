// SPDX-License-Identifier: GPL-3.0-or-later
// The print dialog and the font dialog, reached through one facade so that
// tests can choose a printer, a PDF file or a face, or cancel, without a real
// dialog on the screen.
//
// Without a script, RunPrintDialog shows Qt's print dialog on a QPrinter set
// up from the request, and RunFontDialog runs the dialog function its caller
// hands in. While a DialogScript exists, no real dialog is ever shown: every
// request is recorded and answered by the next queued answer (or cancelled
// when none is queued; unanswered() counts those).
//
//   DialogScript script;
//   script.answerPrint(PrintDialogAnswer::choose(PdfSetup(path)));
//   auto device = GetPrinterDC(nullptr);
//   QCOMPARE(script.printRequests().size(), 1);
#pragma once

#include "device/PainterDevice.h"
#include "device/PrintDevice.h"

#include <QVector>
#include <functional>
#include <optional>

class QWidget;

// Extended error codes of the common dialogs.
namespace dialogerror {
inline constexpr unsigned None = 0; // the user cancelled
inline constexpr unsigned InitializationFailed = 0x0002;
inline constexpr unsigned PrintDialogSetupFailure = 0x1001;
inline constexpr unsigned LoadDriverFailure = 0x1004;
inline constexpr unsigned PrintDialogInitFailure = 0x1006;
inline constexpr unsigned NoPrinterDevices = 0x1007;
inline constexpr unsigned NoDefaultPrinter = 0x1008;
inline constexpr unsigned CreateDeviceFailure = 0x100A;
inline constexpr unsigned PrinterNotFound = 0x100B;
inline constexpr unsigned NoFonts = 0x2001;
} // namespace dialogerror

struct PrintDialogRequest {
    QWidget* owner = nullptr;
    // The printer set-up dialog: choose the printer and its paper only.
    bool setupOnly = false;
    // Whether the dialog offers a page range and printing the selection.
    bool allowPageRange = false;
    bool allowSelection = false;
    // Whether the dialog offers Preview beside Print.
    bool allowPreview = false;
    // The printer and settings the dialog opens on.
    PrinterSetup setup;
    // The printout's name ("Guest List"): the print job's name, and the file
    // that "Print to File (PDF)" proposes. Empty for the printer set-up.
    QString document;
    // The PDF file proposed for the printout.
    QString pdfFile;
};

struct PrintDialogAnswer {
    enum Outcome { Ok, Cancel, Fail };
    Outcome outcome = Cancel;
    // With Ok: the chosen printer and settings.
    PrinterSetup setup;
    // With Fail: the extended error code of the failure.
    unsigned errorCode = dialogerror::None;
    // With Ok: the pages are to be shown in the print preview first.
    bool preview = false;

    static PrintDialogAnswer choose(const PrinterSetup& setup);
    // Preview pressed with that printer chosen.
    static PrintDialogAnswer previewed(const PrinterSetup& setup);
    static PrintDialogAnswer cancelled();
    static PrintDialogAnswer failed(unsigned errorCode);
};

struct FontDialogRequest {
    QWidget* owner = nullptr;
    // The font the dialog starts from; its size is kept, the user chooses
    // the face and the style.
    FontDescription font;
    // Only scalable (outline) faces are offered.
    bool scalableOnly = true;
};

struct FontDialogAnswer {
    enum Outcome { Ok, Cancel, Fail };
    Outcome outcome = Cancel;
    // With Ok: the chosen font.
    FontDescription font;
    unsigned errorCode = dialogerror::None;

    // OK with the face and style chosen, the rest of the description kept
    // from the request.
    static FontDialogAnswer choose(const QString& face, int weight = FontWeightNormal,
                                   bool italic = false);
    // OK with the starting font unchanged.
    static FontDialogAnswer accept();
    static FontDialogAnswer cancelled();
    static FontDialogAnswer failed(unsigned errorCode);

    // Answers made by Choose/Accept are relative to the request's starting
    // font: `font` is filled in from it, with the face and style replaced
    // when `face` is not empty.
    bool relative = false;
    QString face;
    int weight = FontWeightNormal;
    bool italic = false;
};

PrintDialogAnswer RunPrintDialog(const PrintDialogRequest& request);

using FontDialogFunction = std::function<FontDialogAnswer(const FontDialogRequest&)>;
FontDialogAnswer RunFontDialog(const FontDialogRequest& request, const FontDialogFunction& dialog);

// Scripted dialogs for tests; one at a time.
class DialogScript {
  public:
    using PrintAnswerFunction = std::function<PrintDialogAnswer(const PrintDialogRequest&)>;
    using FontAnswerFunction = std::function<FontDialogAnswer(const FontDialogRequest&)>;

    DialogScript();
    ~DialogScript();
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    void answerPrint(const PrintDialogAnswer& answer);
    void answerPrint(PrintAnswerFunction answer);
    void answerFont(const FontDialogAnswer& answer);
    void answerFont(FontAnswerFunction answer);

    const QVector<PrintDialogRequest>& printRequests() const { return m_printRequests; }
    const QVector<FontDialogRequest>& fontRequests() const { return m_fontRequests; }
    // Dialogs that came without a queued answer (they were cancelled).
    int unanswered() const { return m_unanswered; }
    // Answers queued but never used.
    int pendingAnswers() const {
        return static_cast<int>(m_printAnswers.size() + m_fontAnswers.size());
    }

    static DialogScript* active();

  private:
    friend PrintDialogAnswer RunPrintDialog(const PrintDialogRequest& request);
    friend FontDialogAnswer RunFontDialog(const FontDialogRequest& request,
                                          const FontDialogFunction& dialog);

    QVector<PrintAnswerFunction> m_printAnswers;
    QVector<FontAnswerFunction> m_fontAnswers;
    QVector<PrintDialogRequest> m_printRequests;
    QVector<FontDialogRequest> m_fontRequests;
    int m_unanswered = 0;
    DialogScript* m_previous = nullptr;
};
