// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/ReportFont.h"

#include "print/CommonDialogErrors.h"
#include "print/FontsDialog.h"
#include "print/PrintDialogs.h"

// Gives the report font its fixed start and lets the user change it. ChooseReportFont copies this
// start into the caller's font, runs the dialog on it and takes the answer's font over on Ok.
FontDescription StartingReportFont() {
    FontDescription font;
    font.height = 26;
    font.width = 10;
    font.escapement = 0;
    font.orientation = 0;
    font.weight = FontWeightBold;
    font.italic = false;
    font.underline = false;
    font.strikeOut = false;
    font.charSet = AnsiCharset;
    font.outPrecision = DefaultPrecision;
    font.clipPrecision = DefaultPrecision;
    font.quality = ProofQuality;
    font.pitchAndFamily = VariablePitch;
    font.faceName = QStringLiteral("Times New Roman");
    return font;
}

bool ChooseReportFont(QWidget* owner, FontDescription& font) {
    // The reset comes before the dialog, so after a false return the caller holds the starting
    // font, not its earlier one.
    font = StartingReportFont();
    FontDialogRequest request;
    request.owner = owner;
    request.font = font;
    request.scalableOnly = true;
    const FontDialogAnswer answer = RunFontDialog(request, &FontsDialog::run);
    if (answer.outcome == FontDialogAnswer::Ok) {
        SetCommonDialogError(dialogerror::None);
        font = answer.font;
        return true;
    }
    // A cancel records None, so the recorded code tells it from a failure.
    SetCommonDialogError(answer.outcome == FontDialogAnswer::Fail ? answer.errorCode
                                                                  : dialogerror::None);
    ShowCommonDialogError();
    return false;
}
