// SPDX-License-Identifier: GPL-3.0-or-later
#include "cards/LabelSheetDialog.h"

#include "help/ShowHelp.h"

#include "print/PrintPreview.h"
#include "print/PrintSettings.h"
#include "print/ReportFont.h"
#include "store/Notify.h"
#include "toolkit/HelpContexts.h"
#include "toolkit/Shell.h"

#include <QComboBox>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <cmath>
#include <memory>

namespace {

using namespace tmpl::labelsheet;
using namespace dlg;

// Longest text, in characters, of a decimal figure's box. Figure writes at most seven significant
// digits, so a figure of 1 or more fits with its decimal point: "215.9001" is exactly eight.
constexpr int kFigureLimit = 8;
// The minus sign is let in because a print can be shifted either way. The filter lists characters,
// not their order, so "1-2" has to be caught when the number is read in okPressed.
constexpr const char* kOffsetFilter = "-0123456789.";
const QString kCaption = QStringLiteral("Address labels");

// Each row gives id, kind, text, position and size, then where needed a style, a length limit and
// a character filter. Group stands on the first radio button of a set and on the first control
// after the set, which keeps the mm/in pair and the four family buttons apart.
const Control kControls[] = {
    {NoId, Kind::Static, "&Sheet:", 7, 10, 30, 8},
    {Sheet, Kind::ComboDropList, "", 40, 8, 213, 80},
    {NoId, Kind::GroupBox, "Sheet size", 7, 26, 246, 96},
    {NoId, Kind::Static, "Page width:", 12, 40, 50, 8},
    {PageWidth, Kind::Edit, "", 64, 38, 32, 12, NoStyle, kFigureLimit, filter::Decimal},
    {NoId, Kind::Static, "Page height:", 104, 40, 50, 8},
    {PageHeight, Kind::Edit, "", 156, 38, 32, 12, NoStyle, kFigureLimit, filter::Decimal},
    {Millimetres, Kind::RadioButton, "mm", 194, 38, 30, 12, Group},
    {Inches, Kind::RadioButton, "in", 226, 38, 24, 12},
    {NoId, Kind::Static, "Rows:", 12, 56, 50, 8, Group},
    {Rows, Kind::Edit, "", 64, 54, 32, 12, NoStyle, 3, filter::Digits},
    {NoId, Kind::Static, "Columns:", 104, 56, 50, 8},
    {Columns, Kind::Edit, "", 156, 54, 32, 12, NoStyle, 3, filter::Digits},
    {NoId, Kind::Static, "Label width:", 12, 72, 50, 8},
    {LabelWidth, Kind::Edit, "", 64, 70, 32, 12, NoStyle, kFigureLimit, filter::Decimal},
    {NoId, Kind::Static, "Label height:", 104, 72, 50, 8},
    {LabelHeight, Kind::Edit, "", 156, 70, 32, 12, NoStyle, kFigureLimit, filter::Decimal},
    {NoId, Kind::Static, "Top margin:", 12, 88, 50, 8},
    {TopMargin, Kind::Edit, "", 64, 86, 32, 12, NoStyle, kFigureLimit, filter::Decimal},
    {NoId, Kind::Static, "Left margin:", 104, 88, 50, 8},
    {LeftMargin, Kind::Edit, "", 156, 86, 32, 12, NoStyle, kFigureLimit, filter::Decimal},
    {NoId, Kind::Static, "Across pitch:", 12, 104, 50, 8},
    {AcrossPitch, Kind::Edit, "", 64, 102, 32, 12, NoStyle, kFigureLimit, filter::Decimal},
    {NoId, Kind::Static, "Down pitch:", 104, 104, 50, 8},
    {DownPitch, Kind::Edit, "", 156, 102, 32, 12, NoStyle, kFigureLimit, filter::Decimal},
    {NoId, Kind::GroupBox, "Families", 7, 126, 246, 28},
    {AllFamilies, Kind::RadioButton, "&All", 12, 137, 40, 12, Group},
    {Ceremony, Kind::RadioButton, "C&eremony", 56, 137, 54, 12},
    {Reception, Kind::RadioButton, "&Reception", 114, 137, 58, 12},
    {Announcement, Kind::RadioButton, "A&nnouncement", 176, 137, 72, 12},
    {NoId, Kind::Static, "Start at &label:", 7, 162, 60, 8, Group},
    {StartLabel, Kind::Edit, "", 70, 160, 26, 12, NoStyle, 3, filter::Digits},
    {TestPage, Kind::CheckBox, "Outline &test page only", 110, 160, 120, 12},
    {NoId, Kind::Static, "Printer offset (mm) across:", 7, 180, 100, 8},
    {AcrossOffset, Kind::Edit, "", 110, 178, 32, 12, NoStyle, 6, kOffsetFilter},
    {NoId, Kind::Static, "down:", 150, 180, 26, 8},
    {DownOffset, Kind::Edit, "", 178, 178, 32, 12, NoStyle, 6, kOffsetFilter},
    {IdOk, Kind::DefPushButton, "&OK", 45, 200, 40, 14},
    {IdCancel, Kind::PushButton, "&Cancel", 110, 200, 40, 14},
    {Help, Kind::PushButton, "&Help", 175, 200, 40, 14},
};

// The controls showSheet enables for a custom sheet and greys for a preset. The two unit buttons
// belong here as well: a preset's figures would mean another size in the other unit.
constexpr int kSheetEdits[] = {PageWidth,   PageHeight,  Rows,        Columns,
                               LabelWidth,  LabelHeight, TopMargin,   LeftMargin,
                               AcrossPitch, DownPitch,   Millimetres, Inches};

// The presets in the order of the sheet list, Custom last.
constexpr SheetPreset kListed[] = {SheetPreset::Avery5160, SheetPreset::Avery5163,
                                   SheetPreset::AveryL7160, SheetPreset::AveryL7163,
                                   SheetPreset::Custom};

QString Figure(double value) {
    return QString::number(value, 'g', 7);
}

const QString kGroup = QStringLiteral("AddressLabels/");

double ReadDouble(QSettings& settings, const QString& key, double fallback) {
    bool ok = false;
    const double value = settings.value(kGroup + key).toDouble(&ok);
    return ok && std::isfinite(value) ? value : fallback;
}

// A value outside low to high is replaced by the fallback, not moved to the nearer limit: with 1
// to 30 and fallback 1, a stored 45 gives 1. The enum casts in LoadLabelSheetChoice rely on these
// limits.
int ReadInt(QSettings& settings, const QString& key, int fallback, int low, int high) {
    bool ok = false;
    const int value = settings.value(kGroup + key).toInt(&ok);
    return ok && value >= low && value <= high ? value : fallback;
}

} // namespace

// Rebuilds the last choice from the settings, checking each value because the stored text may be
// missing or edited. The order matters: the preset and custom sheet must be settled before the
// start label, whose upper limit comes from the sheet in use.
LabelSheetChoice LoadLabelSheetChoice(QSettings& settings) {
    LabelSheetChoice choice;
    const LabelSheetChoice defaults;
    choice.preset = static_cast<SheetPreset>(ReadInt(settings, QStringLiteral("Sheet"),
                                                     static_cast<int>(defaults.preset), 0,
                                                     static_cast<int>(SheetPreset::Custom)));
    // Figures that are not stored are read as 0, so a sheet that was not kept in full is turned
    // down by SheetProblem below instead of being filled up with made-up sizes.
    LabelSheet custom;
    custom.unit = ReadInt(settings, QStringLiteral("Unit"), 0, 0, 1) == 1 ? SheetUnit::Inches
                                                                          : SheetUnit::Millimetres;
    custom.pageWidth = ReadDouble(settings, QStringLiteral("PageWidth"), 0);
    custom.pageHeight = ReadDouble(settings, QStringLiteral("PageHeight"), 0);
    custom.rows = ReadInt(settings, QStringLiteral("Rows"), 0, 0, 100);
    custom.columns = ReadInt(settings, QStringLiteral("Columns"), 0, 0, 100);
    custom.labelWidth = ReadDouble(settings, QStringLiteral("LabelWidth"), 0);
    custom.labelHeight = ReadDouble(settings, QStringLiteral("LabelHeight"), 0);
    custom.topMargin = ReadDouble(settings, QStringLiteral("TopMargin"), 0);
    custom.leftMargin = ReadDouble(settings, QStringLiteral("LeftMargin"), 0);
    custom.horizontalPitch = ReadDouble(settings, QStringLiteral("AcrossPitch"), 0);
    custom.verticalPitch = ReadDouble(settings, QStringLiteral("DownPitch"), 0);
    // A custom sheet that was never kept, or not whole, starts from the first preset.
    choice.custom = SheetProblem(custom).isEmpty() ? custom : defaults.custom;
    // Custom cannot stay selected when its stored figures were rejected, since the figures now in
    // choice.custom are the defaults and not the user's own.
    if (choice.preset == SheetPreset::Custom && !SheetProblem(custom).isEmpty()) {
        choice.preset = defaults.preset;
    }
    choice.families = static_cast<FamilyFilter>(ReadInt(
        settings, QStringLiteral("Families"), 0, 0, static_cast<int>(FamilyFilter::Announcement)));
    // The limit is the number of labels on the sheet just loaded. A start label of 25 kept from a
    // larger sheet goes back to 1 when this one holds only 14.
    choice.startLabel =
        ReadInt(settings, QStringLiteral("StartLabel"), 1, 1, choice.sheet().perSheet());
    // A shift beyond kMaxOffsetMm either way is dropped to 0, not cut to the limit. It is the same
    // limit okPressed applies, so the dialog does not open with an offset it would refuse.
    const auto offset = [&](const QString& key) {
        const double value = ReadDouble(settings, key, 0);
        return std::abs(value) <= kMaxOffsetMm ? value : 0.0;
    };
    choice.horizontalOffsetMm = offset(QStringLiteral("AcrossOffset"));
    choice.verticalOffsetMm = offset(QStringLiteral("DownOffset"));
    choice.testPage = settings.value(kGroup + QStringLiteral("TestPage"), false).toBool();
    return choice;
}

// Writes the keys LoadLabelSheetChoice reads; a key or number code changed here must change there
// too, such as 1 for inches and 0 for millimetres. The custom sheet is written even when a preset
// is chosen, so the user's own figures outlast a spell with a preset.
void SaveLabelSheetChoice(QSettings& settings, const LabelSheetChoice& choice) {
    const auto put = [&](const QString& key, const QVariant& value) {
        settings.setValue(kGroup + key, value);
    };
    put(QStringLiteral("Sheet"), static_cast<int>(choice.preset));
    const LabelSheet& custom = choice.custom;
    put(QStringLiteral("Unit"), custom.unit == SheetUnit::Inches ? 1 : 0);
    put(QStringLiteral("PageWidth"), custom.pageWidth);
    put(QStringLiteral("PageHeight"), custom.pageHeight);
    put(QStringLiteral("Rows"), custom.rows);
    put(QStringLiteral("Columns"), custom.columns);
    put(QStringLiteral("LabelWidth"), custom.labelWidth);
    put(QStringLiteral("LabelHeight"), custom.labelHeight);
    put(QStringLiteral("TopMargin"), custom.topMargin);
    put(QStringLiteral("LeftMargin"), custom.leftMargin);
    put(QStringLiteral("AcrossPitch"), custom.horizontalPitch);
    put(QStringLiteral("DownPitch"), custom.verticalPitch);
    put(QStringLiteral("Families"), static_cast<int>(choice.families));
    put(QStringLiteral("StartLabel"), choice.startLabel);
    put(QStringLiteral("AcrossOffset"), choice.horizontalOffsetMm);
    put(QStringLiteral("DownOffset"), choice.verticalOffsetMm);
    put(QStringLiteral("TestPage"), choice.testPage);
    // Writes the values out now instead of leaving it to the event loop or the destructor, so they
    // are on their way to storage before printing starts.
    settings.sync();
}

namespace tmpl {
const dlg::Template& AddressLabels() {
    // Built on the first call and kept for the program's life, so the reference handed out stays
    // valid.
    static const dlg::Template tmpl{"AddressLabels", "Address labels",    260, 222, kControls,
                                    dlg::LayoutFace, dlg::LayoutPointSize};
    return tmpl;
}
} // namespace tmpl

LabelSheetDialog::LabelSheetDialog(const LabelSheetChoice& choice, QWidget* parent)
    : TemplateDialog(tmpl::AddressLabels(), parent), m_choice(choice) {
    auto* sheets = control<QComboBox>(Sheet);
    for (const SheetPreset preset : kListed) {
        AddString(sheets, PresetName(preset));
    }
    {
        // The list's signals are held back while the saved entry is selected, so the selection
        // does not itself set off a refill; the showSheet call below fills the boxes once. Using
        // the preset's value as the index requires kListed to follow the order of the SheetPreset
        // values.
        const QSignalBlocker quiet(sheets);
        sheets->setCurrentIndex(static_cast<int>(choice.preset));
    }
    showSheet(choice.sheet(), choice.preset == SheetPreset::Custom);
    // Indexed by the FamilyFilter value, so the buttons must stand in the order of that enum: All,
    // Ceremony, Reception, Announcement.
    const int family[] = {AllFamilies, Ceremony, Reception, Announcement};
    setChecked(family[static_cast<int>(choice.families)], true);
    setControlText(StartLabel, QString::number(choice.startLabel));
    setControlText(AcrossOffset, Figure(choice.horizontalOffsetMm));
    setControlText(DownOffset, Figure(choice.verticalOffsetMm));
    setChecked(TestPage, choice.testPage);
}

void LabelSheetDialog::showSheet(const LabelSheet& sheet, bool editable) {
    // A size, count or pitch of 0 means "not given" and leaves the box empty. The two margins go
    // round this helper because 0 is a real margin and has to be seen as "0".
    const auto show = [this](int id, double value) {
        setControlText(id, value > 0 ? Figure(value) : QString());
    };
    show(PageWidth, sheet.pageWidth);
    show(PageHeight, sheet.pageHeight);
    show(Rows, sheet.rows);
    show(Columns, sheet.columns);
    show(LabelWidth, sheet.labelWidth);
    show(LabelHeight, sheet.labelHeight);
    setControlText(TopMargin, Figure(sheet.topMargin));
    setControlText(LeftMargin, Figure(sheet.leftMargin));
    show(AcrossPitch, sheet.horizontalPitch);
    show(DownPitch, sheet.verticalPitch);
    setChecked(Millimetres, sheet.unit == SheetUnit::Millimetres);
    setChecked(Inches, sheet.unit == SheetUnit::Inches);
    for (const int id : kSheetEdits) {
        control(id)->setEnabled(editable);
    }
}

SheetPreset LabelSheetDialog::chosenPreset() const {
    const int index = control<QComboBox>(Sheet)->currentIndex();
    // With nothing selected the index is -1, which counts as Custom, so the typed figures are then
    // read and checked rather than a preset assumed.
    return index >= 0 && index < int(std::size(kListed)) ? kListed[index] : SheetPreset::Custom;
}

// Returns -1 for an empty box or text that is not a finite number. Callers need no separate flag:
// -1 lies below the lowest start label and becomes 0 in a row or column count.
double LabelSheetDialog::number(int id) const {
    bool ok = false;
    const double value = controlText(id).trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : -1;
}

// Collects the boxes without judging them; unreadable sizes stay -1. The result must pass
// SheetProblem, as okPressed makes it do, before it is used or kept.
LabelSheet LabelSheetDialog::typedSheet() const {
    LabelSheet sheet;
    sheet.unit = isChecked(Inches) ? SheetUnit::Inches : SheetUnit::Millimetres;
    sheet.pageWidth = number(PageWidth);
    sheet.pageHeight = number(PageHeight);
    // The range is tested before the cast because converting a double too large for an int is
    // undefined. An empty box (-1) or a count above 1000 becomes 0; 3.7 would become 3.
    const auto whole = [this](int id) {
        const double value = number(id);
        return value >= 0 && value <= 1000 ? static_cast<int>(value) : 0;
    };
    sheet.rows = whole(Rows);
    sheet.columns = whole(Columns);
    sheet.labelWidth = number(LabelWidth);
    sheet.labelHeight = number(LabelHeight);
    sheet.topMargin = number(TopMargin);
    sheet.leftMargin = number(LeftMargin);
    sheet.horizontalPitch = number(AcrossPitch);
    sheet.verticalPitch = number(DownPitch);
    return sheet;
}

void LabelSheetDialog::controlNotify(int id, Notify what) {
    if (id == Help && what == Notify::Clicked) {
        HelpContext = helpctx::CmdPrintAddressLabels;
        ShowHelp(this, MainHelpFile(), HelpContext);
        return;
    }
    if (id == Sheet && what == Notify::SelectionChanged) {
        const SheetPreset preset = chosenPreset();
        // Going back to Custom shows m_choice.custom, the sheet the dialog was opened with.
        // Figures typed since then are not in it, because okPressed alone stores them, and only
        // when it accepts.
        showSheet(preset == SheetPreset::Custom ? m_choice.custom : PresetSheet(preset),
                  preset == SheetPreset::Custom);
    }
}

bool LabelSheetDialog::refuse(const QString& text, int id) {
    notify::Show(text, kCaption, notify::Icon::Exclamation);
    control(id)->setFocus();
    return false;
}

// Works on a copy and assigns m_choice once every check has passed, so a refusal leaves the dialog
// open with its old choice whole. The sheet is settled first because the range of the start label
// depends on it.
void LabelSheetDialog::okPressed() {
    LabelSheetChoice choice = m_choice;
    choice.preset = chosenPreset();
    if (choice.preset == SheetPreset::Custom) {
        const LabelSheet sheet = typedSheet();
        const QString problem = SheetProblem(sheet);
        if (!problem.isEmpty()) {
            // SheetProblem gives back a text and not the box at fault, so the focus goes to the
            // first figure whatever the problem is.
            refuse(problem, PageWidth);
            return;
        }
        choice.custom = sheet;
    }
    choice.families = isChecked(Ceremony)       ? FamilyFilter::Ceremony
                      : isChecked(Reception)    ? FamilyFilter::Reception
                      : isChecked(Announcement) ? FamilyFilter::Announcement
                                                : FamilyFilter::All;
    const int perSheet = choice.sheet().perSheet();
    const double start = number(StartLabel);
    // On a sheet of 30 labels, 1 and 30 pass while 0 and 31 are refused. An empty box is refused
    // too, since number() makes it -1.
    if (start < 1 || start > perSheet) {
        refuse(QStringLiteral("Please enter a start label from 1 to %1.").arg(perSheet),
               StartLabel);
        return;
    }
    choice.startLabel = static_cast<int>(start);
    // An empty box means no shift and counts as 0. Text that is not a number, or lies beyond the
    // limit either way, fails. The value is written even then, but only into the local copy that
    // okPressed drops on refusal.
    const auto offset = [this](int id, double& value) {
        const QString text = controlText(id).trimmed();
        bool ok = text.isEmpty();
        value = ok ? 0 : text.toDouble(&ok);
        return ok && std::isfinite(value) && std::abs(value) <= kMaxOffsetMm;
    };
    for (const auto& [id, value] : {std::pair{AcrossOffset, &choice.horizontalOffsetMm},
                                    std::pair{DownOffset, &choice.verticalOffsetMm}}) {
        if (!offset(id, *value)) {
            refuse(QStringLiteral("Please enter offsets from -%1 to %1 mm.").arg(kMaxOffsetMm), id);
            return;
        }
    }
    choice.testPage = isChecked(TestPage);
    m_choice = choice;
    closeWindow(Accepted);
}

// Returns false on cancel, with the caller's choice and the settings untouched. On OK the choice
// is saved at once, so it is remembered even if the user later cancels the font or printer dialog.
bool ChooseLabelSheet(QWidget* parent, LabelSheetChoice& choice) {
    const std::unique_ptr<QSettings> settings(NewSettings());
    LabelSheetDialog dialog(LoadLabelSheetChoice(*settings), parent);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    choice = dialog.choice();
    SaveLabelSheetChoice(*settings, choice);
    return true;
}

namespace {

// Whether the sheet fits the paper of the device, or the user wants it
// printed anyway. Each figure keeps its unit on its line ("8.5 x 11 in").
bool SheetFitsPaper(const PrintDevice& device, const LabelSheet& sheet) {
    // When the device gives no paper size there is nothing to compare, so the sheet passes without
    // a question.
    const std::optional<QSizeF> paper = PaperInchesOf(device);
    if (!paper) {
        return true;
    }
    const double perInch = sheet.unitsPerInch();
    // Allows for rounding between millimetre and inch sizes. A sheet 8.5 in wide passes on paper
    // reported as 8.49 in (limit 8.51), but on paper 8.27 in wide (limit 8.29) the question is
    // asked.
    constexpr double slack = 0.02;
    if (sheet.pageWidth / perInch <= paper->width() + slack &&
        sheet.pageHeight / perInch <= paper->height() + slack) {
        return true;
    }
    // Rounded to hundredths for reading only; the comparison above uses the full figures. A width
    // of 8.2677 in is shown as 8.27.
    const auto size = [](double width, double height) {
        return QStringLiteral("%1\u00A0\u00D7\u00A0%2\u00A0in")
            .arg(Figure(std::round(width * 100) / 100), Figure(std::round(height * 100) / 100));
    };
    const QString question =
        QStringLiteral("The label sheet is %1, larger than the paper chosen (%2): labels at its "
                       "edges would be cut off.\nPrint anyway?")
            .arg(size(sheet.pageWidth / perInch, sheet.pageHeight / perInch),
                 size(paper->width(), paper->height()));
    return notify::Show(question, kCaption, notify::Icon::Question, notify::Buttons::YesNo) ==
           notify::AnswerYes;
}

} // namespace

void PrintAddressLabelsCommand(QWidget* parent) {
    LabelSheetChoice choice;
    if (!ChooseLabelSheet(parent, choice)) {
        return;
    }
    LabelJob job;
    job.sheet = choice.sheet();
    job.startLabel = choice.startLabel;
    job.placement.horizontalOffsetMm = choice.horizontalOffsetMm;
    job.placement.verticalOffsetMm = choice.verticalOffsetMm;
    QVector<LabelAddress> addresses;
    // A test page prints outlines without texts, so it needs neither guests nor a font. Otherwise
    // the guests are looked up first, so that nobody is asked for a font and a printer when there
    // is nothing to print.
    if (!choice.testPage) {
        if (!LabelAddresses(choice.families, addresses)) {
            return;
        }
        if (addresses.isEmpty()) {
            notify::Show(QStringLiteral("There are no guests to print"), QStringLiteral("Guests"),
                         notify::Icon::Stop);
            return;
        }
        if (!ChooseReportFont(parent, job.font)) {
            return;
        }
    }
    // Labels past the paper's edge would not print: a sheet larger than the
    // paper chosen is printed only when the user says so; otherwise the
    // print dialog comes back for another paper.
    std::unique_ptr<PrintDevice> device;
    // Ends when a sheet is accepted or the print dialog yields no device. Each further round
    // replaces the device, which releases the one turned down.
    for (;;) {
        device = GetPrinterDC(parent, QStringLiteral("Address Labels"));
        if (!device) {
            return;
        }
        if (SheetFitsPaper(*device, job.sheet)) {
            break;
        }
    }
    // A label sheet is costly to waste: the pages are always shown in the
    // print preview, which prints them only when the user says so.
    if (!dynamic_cast<PreviewDevice*>(device.get())) {
        device = std::make_unique<PreviewDevice>(std::move(device), parent);
    }
    // Asked of the final device, after any wrapping, because that is the one the labels are drawn
    // on.
    job.placement.printableOrigin = PrintableOriginOf(*device);
    if (choice.testPage) {
        PrintLabelOutlines(*device, job.sheet, job.placement);
        return;
    }
    const LabelPrintResult result = PrintAddressLabels(*device, job, addresses);
    const QString notFitted = NotFittedText(result);
    // Closing the preview prints nothing: then there is nothing to check.
    const auto* preview = dynamic_cast<const PreviewDevice*>(device.get());
    // A finished document is not enough, because the preview may have been closed without
    // printing. The box about texts that did not fit appears only when the user chose to print.
    const bool printed =
        result.printed && (!preview || preview->decision() == PreviewDevice::Decision::Print);
    if (printed && !notFitted.isEmpty()) {
        notify::Show(notFitted, kCaption, notify::Icon::Information);
    }
}
