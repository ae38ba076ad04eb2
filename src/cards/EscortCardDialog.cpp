// SPDX-License-Identifier: GPL-3.0-or-later
#include "cards/EscortCardDialog.h"

#include "cards/LabelSheetDialog.h"
#include "print/PrintPreview.h"
#include "print/PrintSettings.h"
#include "store/Notify.h"
#include "store/TestHooks.h"
#include "toolkit/Busy.h"

#include <QComboBox>
#include <QSettings>
#include <memory>

namespace {

using namespace tmpl::escort;
using namespace dlg;

// Asks how the escort cards are to be printed and carries the print through.
// PrintEscortCardsCommand opens the dialog with the choice kept in g_choice, stores the accepted
// one there, gathers the cards, and only then asks for a printer and prints. EscortJobOf turns a
// choice into a job both when OK is pressed and before printing, from the same custom sheet, so
// the sheet that was checked is the one printed.
const QString kCaption = QStringLiteral("Escort cards");
// These are positions in the stock list, after the presets at 0 to 3. They hold only while the
// constructor adds its entries in that order.
constexpr int kCustomStock = 4;
constexpr int kTwoTents = 5;
constexpr int kFourTents = 6;

// The letters marked with & are S, g, f, l, O and C, so a new control needs a different one.
const Control kControls[] = {
    {NoId, Kind::Static, "&Sheet:", 7, 10, 30, 8},
    {Stock, Kind::ComboDropList, "", 40, 8, 213, 80},
    {NoId, Kind::GroupBox, "Cards", 7, 26, 246, 28},
    {PerGuest, Kind::RadioButton, "One per &guest", 12, 37, 80, 12, Group},
    {PerFamily, Kind::RadioButton, "One per &family", 110, 37, 80, 12},
    {NoId, Kind::Static, "Start at &label:", 7, 62, 60, 8, Group},
    {StartLabel, Kind::Edit, "", 70, 60, 26, 12, NoStyle, 3, filter::Digits},
    {IdOk, Kind::DefPushButton, "&OK", 70, 82, 40, 14, Group},
    {IdCancel, Kind::PushButton, "&Cancel", 150, 82, 40, 14},
};

// The last accepted choice, kept in memory and offered again the next time the dialog opens.
EscortChoice g_choice;

} // namespace

// Fills in the stock, sheet and start label only. The printer offsets and printable origin are
// added by the print command, and the start label is not checked against the sheet here.
EscortJob EscortJobOf(const EscortChoice& choice, const LabelSheet& customSheet) {
    EscortJob job;
    job.startLabel = choice.startLabel;
    if (choice.stock == kTwoTents || choice.stock == kFourTents) {
        job.stock = choice.stock == kTwoTents ? EscortStock::TwoTents : EscortStock::FourTents;
        // Tent cards have no start label, so a 7 left over in the choice becomes 1.
        job.startLabel = 1;
    } else if (choice.stock == kCustomStock) {
        job.sheet = customSheet;
    } else {
        // The clamp keeps the array index in range: -1, which a combo box gives when nothing is
        // selected, picks the first preset. job.stock keeps its default for label sheets.
        job.sheet = PresetSheet(kPresets[std::clamp(choice.stock, 0, 3)]);
    }
    return job;
}

namespace tmpl {
const dlg::Template& EscortCardsTemplate() {
    static const dlg::Template tmpl{"EscortCards",   "Escort cards",      260, 104, kControls,
                                    dlg::LayoutFace, dlg::LayoutPointSize};
    return tmpl;
}
} // namespace tmpl

EscortCardDialog::EscortCardDialog(const EscortChoice& choice, const LabelSheet& customSheet,
                                   QWidget* parent)
    : TemplateDialog(tmpl::EscortCardsTemplate(), parent), m_choice(choice), m_custom(customSheet) {
    auto* stock = control<QComboBox>(Stock);
    for (const SheetPreset preset : kPresets) {
        AddString(stock, PresetName(preset));
    }
    AddString(stock, QStringLiteral("Custom sheet of the address labels: %1 per sheet")
                         .arg(customSheet.perSheet()));
    AddString(stock, QStringLiteral("Tent cards, two to a sheet"));
    AddString(stock, QStringLiteral("Tent cards, four to a sheet"));
    // A stock number outside the list is moved to its nearest end, so an entry is always selected.
    stock->setCurrentIndex(std::clamp(choice.stock, 0, kFourTents));
    setChecked(choice.grouping == EscortGrouping::PerFamily ? PerFamily : PerGuest, true);
    setControlText(StartLabel, QString::number(choice.startLabel));
}

// Works on a fresh choice and stores it in m_choice only after both checks pass. A refused entry
// leaves the dialog open, the focus on the control to correct, and m_choice as it was.
void EscortCardDialog::okPressed() {
    EscortChoice choice;
    choice.stock = control<QComboBox>(Stock)->currentIndex();
    choice.grouping = isChecked(PerFamily) ? EscortGrouping::PerFamily : EscortGrouping::PerGuest;
    // The start label has not been read yet, so this job serves only to check the sheet and count
    // its cards.
    const EscortJob job = EscortJobOf(choice, m_custom);
    // The paper is not known yet: the sheet's own figures are checked here,
    // its size against the paper once the printer is chosen.
    if (const QString problem = EscortSheetProblem(job); !problem.isEmpty()) {
        notify::Show(problem, kCaption, notify::Icon::Exclamation);
        control(Stock)->setFocus();
        return;
    }
    const int perSheet = EscortCardsPerSheet(job);
    bool ok = false;
    const int start = controlText(StartLabel).trimmed().toInt(&ok);
    // On a sheet of 30, 1 and 30 pass while 0, 31 and an empty field are refused. For tent cards
    // whatever the field holds is ignored.
    if (job.stock == EscortStock::LabelSheet && (!ok || start < 1 || start > perSheet)) {
        notify::Show(QStringLiteral("Please enter a start label from 1 to %1.").arg(perSheet),
                     kCaption, notify::Icon::Exclamation);
        control(StartLabel)->setFocus();
        return;
    }
    choice.startLabel = job.stock == EscortStock::LabelSheet ? start : 1;
    m_choice = choice;
    closeWindow(Accepted);
}

void PrintEscortCardsCommand(QWidget* parent) {
    const std::unique_ptr<QSettings> settings(NewSettings());
    // The address labels' kept custom sheet and printer offsets serve the
    // escort cards on the same stock.
    const LabelSheetChoice labels = LoadLabelSheetChoice(*settings);
    EscortCardDialog dialog(g_choice, labels.custom, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // The hook puts g_choice back to its default values, so that a choice made in one test need
    // not carry over into another.
    RegisterTestHookReset(&g_choice, [] { g_choice = EscortChoice(); });
    // Kept before the cards are gathered, so the choice is offered again even when no printer is
    // chosen afterwards.
    g_choice = dialog.choice();
    QVector<EscortCard> cards;
    {
        // The inner block ends the busy state before a message or the printer choice can appear.
        Busy busy;
        if (!EscortCardList(g_choice.grouping, cards)) {
            return;
        }
    }
    // An empty list is a success of EscortCardList, unlike the false above, and gets its own
    // message.
    if (cards.isEmpty()) {
        notify::Show(QStringLiteral("There are no guests to print"), QStringLiteral("Guests"),
                     notify::Icon::Stop);
        return;
    }
    EscortJob job = EscortJobOf(g_choice, labels.custom);
    job.placement.horizontalOffsetMm = labels.horizontalOffsetMm;
    job.placement.verticalOffsetMm = labels.verticalOffsetMm;
    const std::unique_ptr<PrintDevice> device =
        GetPrinterDC(parent, QStringLiteral("Escort Cards"));
    if (!device) {
        return;
    }
    // The origin depends on the chosen printer, so it can be set only now, and must be set before
    // PrintEscortCards uses the job.
    job.placement.printableOrigin = PrintableOriginOf(*device);
    const EscortPrintResult result = PrintEscortCards(*device, job, cards);
    // The note about what did not fit is shown only after a print that also went to the printer.
    if (!result.printed || !WentToPrinter(*device)) {
        return;
    }
    if (const QString text = EscortNotFittedText(result); !text.isEmpty()) {
        notify::Show(text, kCaption, notify::Icon::Information);
    }
}
