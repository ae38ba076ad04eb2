// SPDX-License-Identifier: GPL-3.0-or-later
// The "Address labels" dialog: which label sheet (a preset, or a custom
// sheet described by its figures), which families, the label to start at on
// the first sheet, the printer offsets, and whether to print only the
// outline test page. The choices are kept between runs in the program's
// settings file, and the command that prints the labels.
#pragma once

#include "cards/LabelSheets.h"
#include "toolkit/Settings.h"
#include "toolkit/TemplateDialog.h"

class QSettings;
class QWidget;

struct LabelSheetChoice {
    SheetPreset preset = SheetPreset::Avery5160;
    // The figures of the custom sheet (kept also while a preset is chosen).
    LabelSheet custom = PresetSheet(SheetPreset::Avery5160);
    FamilyFilter families = FamilyFilter::All;
    int startLabel = 1;
    double horizontalOffsetMm = 0;
    double verticalOffsetMm = 0;
    bool testPage = false;

    LabelSheet sheet() const {
        return preset == SheetPreset::Custom ? custom : PresetSheet(preset);
    }
    bool operator==(const LabelSheetChoice&) const = default;
};

// The offsets a printer may need, either way, in millimetres.
inline constexpr double kMaxOffsetMm = 20;

// The choices kept in the settings (the group "AddressLabels"); what is
// missing or unusable there is taken from LabelSheetChoice's defaults.
LabelSheetChoice LoadLabelSheetChoice(QSettings& settings);
void SaveLabelSheetChoice(QSettings& settings, const LabelSheetChoice& choice);

namespace tmpl {
namespace labelsheet {
enum Id {
    Sheet = 101,
    PageWidth,
    PageHeight,
    Millimetres,
    Inches,
    Rows,
    Columns,
    LabelWidth,
    LabelHeight,
    TopMargin,
    LeftMargin,
    AcrossPitch,
    DownPitch,
    AllFamilies,
    Ceremony,
    Reception,
    Announcement,
    StartLabel,
    TestPage,
    AcrossOffset,
    DownOffset,
    Help,
};
} // namespace labelsheet
const dlg::Template& AddressLabels();
} // namespace tmpl

class LabelSheetDialog : public TemplateDialog {
    Q_OBJECT

  public:
    explicit LabelSheetDialog(const LabelSheetChoice& choice, QWidget* parent = nullptr);
    // The choices as OK accepted them.
    const LabelSheetChoice& choice() const { return m_choice; }

  protected:
    void controlNotify(int id, Notify what) override;
    void okPressed() override;

  private:
    void showSheet(const LabelSheet& sheet, bool editable);
    LabelSheet typedSheet() const;
    SheetPreset chosenPreset() const;
    double number(int id) const;
    bool refuse(const QString& text, int id);

    LabelSheetChoice m_choice;
};

// Runs the dialog on the kept choices; OK keeps the new ones. False on Cancel.
bool ChooseLabelSheet(QWidget* parent, LabelSheetChoice& choice);

// The print command: the dialog, the report font (for addresses), the
// printer, then the labels or the test page; afterwards a box lists the
// families whose addresses did not fit their labels.
void PrintAddressLabelsCommand(QWidget* parent);
