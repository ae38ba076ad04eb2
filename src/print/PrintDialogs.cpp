// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/PrintDialogs.h"

#include "store/Notify.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

namespace {
// The innermost living DialogScript, or null. Its constructor and destructor set and restore this
// pointer; it is not owned here.
DialogScript* g_script = nullptr;

// The controls of Qt's print dialog (its Options page) that choose part of
// the document: a page range, the current page or the selection.
const char* const PageRangeControls[] = {"printRange",       "from",          "to",
                                         "pagesRadioButton", "pagesLineEdit", "printCurrentPage"};
const char* const SelectionControls[] = {"printSelection"};

// Qt's print dialog on Linux enables its page-range controls whatever the
// options say, and enables them again when another printer is chosen; this
// one keeps them off, so that a report always prints all its pages. The
// printer set-up dialog only chooses the printer: its button reads "OK".
class PlannerPrintDialog : public QPrintDialog {
  public:
    PlannerPrintDialog(QPrinter* printer, const PrintDialogRequest& request)
        : QPrintDialog(printer, request.owner),
          m_pageRange(request.allowPageRange && !request.setupOnly),
          m_selection(request.allowSelection && !request.setupOnly),
          m_setupOnly(request.setupOnly) {
        if (auto* printers = findChild<QComboBox*>(QStringLiteral("printers"))) {
            connect(printers, &QComboBox::currentIndexChanged, this, [this] { keepChoicesOff(); });
        }
    }

    void setVisible(bool visible) override {
        QPrintDialog::setVisible(visible);
        if (visible) {
            keepChoicesOff();
        }
    }

  private:
    void disableChoice(const char* name) {
        for (QWidget* widget : findChildren<QWidget*>(QString::fromLatin1(name))) {
            widget->setEnabled(false);
            widget->hide();
        }
    }

    void keepChoicesOff() {
        if (!m_pageRange) {
            for (const char* name : PageRangeControls) {
                disableChoice(name);
            }
        }
        if (!m_selection) {
            for (const char* name : SelectionControls) {
                disableChoice(name);
            }
        }
        if (!m_pageRange && !m_selection) {
            // "Print all" is all that would be left of the range group.
            if (auto* all = findChild<QAbstractButton*>(QStringLiteral("printAll"))) {
                all->setChecked(true);
            }
            if (auto* group = findChild<QWidget*>(QStringLiteral("gbPrintRange"))) {
                group->hide();
            }
        }
        if (m_setupOnly) {
            if (auto* buttons = findChild<QDialogButtonBox*>()) {
                if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) {
                    ok->setText(QStringLiteral("OK"));
                }
            }
        }
    }

    bool m_pageRange;
    bool m_selection;
    bool m_setupOnly;
};

// Whether printing may go into the file: yes when there is none yet, or
// when the user agrees to replace it.
bool MayReplaceFile(const QString& file) {
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        return true;
    }
    return notify::Show(QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(file),
                        QStringLiteral("Print"), notify::Icon::Question,
                        notify::Buttons::YesNo) == notify::AnswerYes;
}

PrintDialogAnswer RealPrintDialog(const PrintDialogRequest& request) {
    QPrinter printer(QPrinter::HighResolution);
    ApplyPrinterSetup(printer, request.setup);
    if (!request.setup.isPdf() && !request.setup.printerName.isEmpty() && !printer.isValid()) {
        // The printer chosen earlier is gone: open on the system's default.
        ApplyPrinterSetup(printer, DefaultPrinterSetup());
    }
    if (!request.document.isEmpty()) {
        printer.setDocName(request.document);
    }
    PlannerPrintDialog dialog(&printer, request);
    if (request.setup.isPdf()) {
        // Making the dialog moves the printer onto the system's default
        // queue; a PDF file chosen earlier is chosen again, with its name.
        ApplyPrinterSetup(printer, request.setup);
    }
    // "Print to File (PDF)" proposes the printout's own file, also when the
    // dialog opens on a printer queue and the user switches to the file.
    auto* fileName = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    if (fileName && !request.pdfFile.isEmpty()) {
        fileName->setText(request.pdfFile);
    }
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
            QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &preview, fileName] {
                // Print asks before it replaces a file; the preview's Print
                // writes the file without coming back here, so ask now.
                if (fileName && fileName->isEnabled() && !MayReplaceFile(fileName->text())) {
                    return;
                }
                preview = true;
                dialog.accept();
            });
        }
    }
    if (dialog.exec() != QDialog::Accepted) {
        return PrintDialogAnswer::cancelled();
    }
    return preview ? PrintDialogAnswer::previewed(PrinterSetupOf(printer))
                   : PrintDialogAnswer::choose(PrinterSetupOf(printer));
}

} // namespace

PrintDialogAnswer PrintDialogAnswer::choose(const PrinterSetup& setup) {
    PrintDialogAnswer answer;
    answer.outcome = Ok;
    answer.setup = setup;
    return answer;
}

PrintDialogAnswer PrintDialogAnswer::previewed(const PrinterSetup& setup) {
    PrintDialogAnswer answer = choose(setup);
    answer.preview = true;
    return answer;
}

PrintDialogAnswer PrintDialogAnswer::cancelled() {
    return PrintDialogAnswer();
}

PrintDialogAnswer PrintDialogAnswer::failed(unsigned errorCode) {
    PrintDialogAnswer answer;
    answer.outcome = Fail;
    answer.errorCode = errorCode;
    return answer;
}

FontDialogAnswer FontDialogAnswer::choose(const QString& face, int weight, bool italic) {
    FontDialogAnswer answer;
    answer.outcome = Ok;
    answer.relative = true;
    answer.face = face;
    answer.weight = weight;
    answer.italic = italic;
    return answer;
}

FontDialogAnswer FontDialogAnswer::accept() {
    FontDialogAnswer answer;
    answer.outcome = Ok;
    answer.relative = true;
    return answer;
}

FontDialogAnswer FontDialogAnswer::cancelled() {
    return FontDialogAnswer();
}

FontDialogAnswer FontDialogAnswer::failed(unsigned errorCode) {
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
        return PrintDialogAnswer::cancelled();
    }
    const DialogScript::PrintAnswerFunction answer = g_script->m_printAnswers.takeFirst();
    return answer(request);
}

FontDialogAnswer RunFontDialog(const FontDialogRequest& request, const FontDialogFunction& dialog) {
    FontDialogAnswer answer;
    if (!g_script) {
        if (!dialog) {
            return FontDialogAnswer::failed(dialogerror::InitializationFailed);
        }
        answer = dialog(request);
    } else {
        g_script->m_fontRequests.append(request);
        if (g_script->m_fontAnswers.isEmpty()) {
            ++g_script->m_unanswered;
            return FontDialogAnswer::cancelled();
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

// Scripts nest like a stack: the new one takes over and remembers the one before. They must be
// destroyed in reverse order, or g_script would be set back to a script that no longer exists.
DialogScript::DialogScript() : m_previous(g_script) {
    g_script = this;
}

DialogScript::~DialogScript() {
    g_script = m_previous;
}

// The fixed answer is copied into a function that ignores its request, so both overloads share one
// queue and are served in the order they were added.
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
