#include "print/PrintDialogs.h"

#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

namespace {
DialogScript* g_script = nullptr;

PrintDialogAnswer RealPrintDialog(const PrintDialogRequest& request) {
    QPrinter printer(QPrinter::HighResolution);
    ApplyPrinterSetup(printer, request.setup);
    if (!request.setup.IsPdf() && !request.setup.printerName.isEmpty() && !printer.isValid()) {
        // The printer chosen earlier is gone: open on the system's default.
        ApplyPrinterSetup(printer, DefaultPrinterSetup());
    }
    QPrintDialog dialog(&printer, request.owner);
    QAbstractPrintDialog::PrintDialogOptions options =
        QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize;
    if (request.allowPageRange && !request.setupOnly) {
        options |= QAbstractPrintDialog::PrintPageRange;
    }
    if (request.allowSelection && !request.setupOnly) {
        options |= QAbstractPrintDialog::PrintSelection;
    }
    dialog.setOptions(options);
    if (request.setupOnly) {
        dialog.setWindowTitle(QStringLiteral("Print Setup"));
    }
    bool preview = false;
    if (request.allowPreview && !request.setupOnly) {
        // Preview accepts the dialog like Print does: the printer chosen
        // is the one the preview's Print goes on to.
        if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
            QPushButton* button =
                buttons->addButton(QStringLiteral("Pre&view"), QDialogButtonBox::ActionRole);
            button->setObjectName(QStringLiteral("preview"));
            QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &preview] {
                preview = true;
                dialog.accept();
            });
        }
    }
    if (dialog.exec() != QDialog::Accepted) {
        return PrintDialogAnswer::Cancelled();
    }
    return preview ? PrintDialogAnswer::Previewed(PrinterSetupOf(printer))
                   : PrintDialogAnswer::Choose(PrinterSetupOf(printer));
}

} // namespace

PrintDialogAnswer PrintDialogAnswer::Choose(const PrinterSetup& setup) {
    PrintDialogAnswer answer;
    answer.outcome = Ok;
    answer.setup = setup;
    return answer;
}

PrintDialogAnswer PrintDialogAnswer::Previewed(const PrinterSetup& setup) {
    PrintDialogAnswer answer = Choose(setup);
    answer.preview = true;
    return answer;
}

PrintDialogAnswer PrintDialogAnswer::Cancelled() {
    return PrintDialogAnswer();
}

PrintDialogAnswer PrintDialogAnswer::Failed(unsigned errorCode) {
    PrintDialogAnswer answer;
    answer.outcome = Fail;
    answer.errorCode = errorCode;
    return answer;
}

FontDialogAnswer FontDialogAnswer::Choose(const QString& face, int weight, bool italic) {
    FontDialogAnswer answer;
    answer.outcome = Ok;
    answer.relative = true;
    answer.face = face;
    answer.weight = weight;
    answer.italic = italic;
    return answer;
}

FontDialogAnswer FontDialogAnswer::Accept() {
    FontDialogAnswer answer;
    answer.outcome = Ok;
    answer.relative = true;
    return answer;
}

FontDialogAnswer FontDialogAnswer::Cancelled() {
    return FontDialogAnswer();
}

FontDialogAnswer FontDialogAnswer::Failed(unsigned errorCode) {
    FontDialogAnswer answer;
    answer.outcome = Fail;
    answer.errorCode = errorCode;
    return answer;
}

PrintDialogAnswer RunPrintDialog(const PrintDialogRequest& request) {
    if (!g_script) {
        return RealPrintDialog(request);
    }
    g_script->m_printRequests.append(request);
    if (g_script->m_printAnswers.isEmpty()) {
        ++g_script->m_unanswered;
        return PrintDialogAnswer::Cancelled();
    }
    const DialogScript::PrintAnswerFunction answer = g_script->m_printAnswers.takeFirst();
    return answer(request);
}

FontDialogAnswer RunFontDialog(const FontDialogRequest& request, const FontDialogFunction& dialog) {
    FontDialogAnswer answer;
    if (!g_script) {
        if (!dialog) {
            return FontDialogAnswer::Failed(dialogerror::InitializationFailed);
        }
        answer = dialog(request);
    } else {
        g_script->m_fontRequests.append(request);
        if (g_script->m_fontAnswers.isEmpty()) {
            ++g_script->m_unanswered;
            return FontDialogAnswer::Cancelled();
        }
        const DialogScript::FontAnswerFunction next = g_script->m_fontAnswers.takeFirst();
        answer = next(request);
    }
    if (answer.outcome == FontDialogAnswer::Ok && answer.relative) {
        FontDescription font = request.font;
        if (!answer.face.isEmpty()) {
            font.faceName = answer.face;
            font.weight = answer.weight;
            font.italic = answer.italic;
        }
        answer.font = font;
    }
    return answer;
}

DialogScript::DialogScript() : m_previous(g_script) {
    g_script = this;
}

DialogScript::~DialogScript() {
    g_script = m_previous;
}

void DialogScript::answerPrint(const PrintDialogAnswer& answer) {
    m_printAnswers.append([answer](const PrintDialogRequest&) { return answer; });
}

void DialogScript::answerPrint(PrintAnswerFunction answer) {
    m_printAnswers.append(std::move(answer));
}

void DialogScript::answerFont(const FontDialogAnswer& answer) {
    m_fontAnswers.append([answer](const FontDialogRequest&) { return answer; });
}

void DialogScript::answerFont(FontAnswerFunction answer) {
    m_fontAnswers.append(std::move(answer));
}

DialogScript* DialogScript::active() {
    return g_script;
}
