// SPDX-License-Identifier: GPL-3.0-or-later
// "Select a Font" (resource "FONTS"): the face and the style of the report
// font. The face list holds the scalable faces that write Latin text; the
// style list the styles of the chosen face; the sample shows both. The size
// list and the effects, colour, Apply and Help controls exist but are
// hidden: the size of the font stays as the caller set it.
#pragma once

#include "device/PrintDevice.h"
#include "print/PrintDialogs.h"
#include "toolkit/TemplateDialog.h"

#include <QStringList>

namespace fontsdlg {
inline constexpr int IdFaceList = 1136;
inline constexpr int IdStyleList = 1137;
inline constexpr int IdSizeList = 1138;
inline constexpr int IdColorList = 1139;
inline constexpr int IdSampleFrame = 1073;
inline constexpr int IdEffectsFrame = 1072;
inline constexpr int IdSampleText = 1092;
inline constexpr int IdStrikeOut = 1040;
inline constexpr int IdUnderline = 1041;
inline constexpr int IdApply = 1026;
inline constexpr int IdHelp = 1038;
} // namespace fontsdlg

class FontsDialog : public TemplateDialog {
    Q_OBJECT

  public:
    FontsDialog(const FontDescription& start, QWidget* owner = nullptr);

    // The faces offered (empty when the system has no scalable face).
    QStringList faces() const;
    QString currentFace() const;
    QString currentStyle() const;
    // The starting description with the chosen face and style.
    FontDescription chosenFont() const;

    // Runs the dialog for a font dialog request.
    static FontDialogAnswer run(const FontDialogRequest& request);

  protected:
    void controlNotify(int id, Notify what) override;

  private:
    void fillStyles(int wantedWeight, bool wantedItalic);
    void updateSample();

    FontDescription m_start;
};
