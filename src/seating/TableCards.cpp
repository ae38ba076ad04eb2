// SPDX-License-Identifier: GPL-3.0-or-later
#include "seating/TableCards.h"

#include "print/PrintPreview.h"
#include "print/PrintSettings.h"
#include "print/TextFit.h"
#include "store/Notify.h"
#include "store/TestHooks.h"
#include "toolkit/Busy.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace tmpl::tablecards;
using namespace dlg;

// Prints one page for each table of the seating plan and runs the command around that. The command
// loads the chart data, asks in a small dialog whether to list guests, gets a printer device and
// passes data and device to the page loop. The loop returns the tables whose guests were shrunk or
// cut, and this becomes a message only once the document has ended and gone to the printer. The
// answer about guests is held in a file-wide flag, so the next run of the dialog starts from it.
constexpr char kFace[] = "Liberation Sans";
constexpr int kWordPoints = 48;
const QString kCaption = QStringLiteral("Table cards");

const Control kControls[] = {
    {WithGuests, Kind::CheckBox, "&List each table's guests below its number", 7, 8, 170, 12},
    {IdOk, Kind::DefPushButton, "&OK", 40, 30, 40, 14, Group},
    {IdCancel, Kind::PushButton, "&Cancel", 104, 30, 40, 14},
};

bool g_withGuests = false;

// The height is held to at least 1, so a very small page or a low resolution cannot lead to a font
// of zero height.
FontDescription Face(int height, int weight = FontWeightNormal) {
    FontDescription font;
    font.faceName = QString::fromLatin1(kFace);
    font.height = std::max(1, height);
    font.weight = weight;
    font.pitchAndFamily = VariablePitch;
    font.quality = ProofQuality;
    return font;
}

// Converts type points to device pixels at 72 points to the inch, rounded to the nearest: 48
// points at 600 dpi give 48 * 600 / 72 = 400.
int Points(int points, int dpi) {
    return static_cast<int>(std::lround(points * dpi / 72.0));
}

} // namespace

TableCardsResult PrintTableCards(PrintDevice& device, const ChartData& data, bool withGuests) {
    TableCardsResult result;
    // Pointers into data, so the caller's tables are neither copied nor reordered; they hold as
    // long as data is left alone.
    std::vector<const ChartTable*> tables;
    for (const ChartTable& table : data.tables) {
        tables.push_back(&table);
    }
    std::stable_sort(tables.begin(), tables.end(),
                     [](const ChartTable* a, const ChartTable* b) { return a->id < b->id; });
    // A return before EndDocOrWarn leaves printed false, and the command then shows no report.
    if (!StartDocOrWarn(device, QStringLiteral("Table Cards"))) {
        return result;
    }
    const int width = device.printableWidth();
    const int height = device.printableHeight();
    const int dpi = device.dpiY();
    const FontDescription word = Face(Points(kWordPoints, dpi), FontWeightBold);
    const TextMetrics wordMetrics = device.metricsOf(word);
    for (const ChartTable* table : tables) {
        if (!StartPageOrWarn(device)) {
            return result;
        }
        const QString number = QString::number(table->id);
        // The number as tall as a third of the page (half without guests),
        // and no wider than nine tenths of it.
        const bool guests = withGuests && !table->names.isEmpty();
        FontDescription big = Face(guests ? height / 3 : height / 2, FontWeightBold);
        // Takes a tenth off until the number fits: 1000, 900, 810, 729 and so on. The integer
        // division lowers every height above 1 (2 * 9 / 10 is 1), so the loop ends.
        while (big.height > 1 && device.textWidthOf(big, number) > width * 9 / 10) {
            big.height = big.height * 9 / 10;
        }
        const int bigHeight = device.metricsOf(big).height;
        const int block = wordMetrics.height + bigHeight;
        // The guests below the number, fitted to the room the page leaves;
        // then the whole card (word, number and guests) centred top to
        // bottom, as it stands in its holder.
        FittedText fitted;
        int used = block;
        // The gap counts both in the room given to FitText and in used; the two must agree or the
        // card is no longer centred.
        const int gap = wordMetrics.height / 2;
        if (guests) {
            fitted = FitText(
                device,
                PointSteps(Face(Points(kTableCardNamePoints, dpi)), dpi, kTableCardFloorPoints),
                table->names, TextRoom{width, std::max(1, height - block - gap)},
                LinePitch::Leading, Wrap::None);
            const QString heading = QStringLiteral("Table %1").arg(table->id);
            if (fitted.outcome == FittedText::Cut) {
                result.cut << heading;
            } else if (fitted.outcome == FittedText::Smaller) {
                result.smaller << heading;
            }
            used += gap + int(fitted.lines.size()) * fitted.pitch;
        }
        // With a height of 3000, a block of 1400, a gap of 200 and ten lines of 100, used is 2600
        // and the card starts at 200. A card taller than the page starts at 0 instead of above the
        // edge.
        const int top = std::max(0, (height - used) / 2);
        {
            const PrintDevice::FontScope font(device, word);
            device.textOut(width / 2, top, QStringLiteral("Table"),
                           PrintDevice::AlignCenter | PrintDevice::AlignTop);
        }
        {
            const PrintDevice::FontScope font(device, big);
            device.textOut(width / 2, top + wordMetrics.height, number,
                           PrintDevice::AlignCenter | PrintDevice::AlignTop);
        }
        if (guests) {
            const PrintDevice::FontScope font(device, fitted.font);
            int y = top + block + gap;
            for (const QString& line : fitted.lines) {
                device.textOut(width / 2, y, line,
                               PrintDevice::AlignCenter | PrintDevice::AlignTop);
                y += fitted.pitch;
            }
        }
        if (!EndPageOrWarn(device)) {
            return result;
        }
    }
    result.printed = EndDocOrWarn(device);
    return result;
}

// The command shows no box when this text is empty.
QString TableCardsReport(const TableCardsResult& result) {
    return NotFittedReport(
        QStringLiteral("The guests of these tables did not fit their cards and were cut:"),
        result.cut, QStringLiteral("The guests of these tables were printed smaller to fit:"),
        result.smaller);
}

namespace tmpl {
const dlg::Template& TableCardsTemplate() {
    static const dlg::Template tmpl{"TableCards",    "Table cards",       184, 52, kControls,
                                    dlg::LayoutFace, dlg::LayoutPointSize};
    return tmpl;
}
} // namespace tmpl

TableCardsDialog::TableCardsDialog(bool withGuests, QWidget* parent)
    : TemplateDialog(tmpl::TableCardsTemplate(), parent), m_withGuests(withGuests) {
    setChecked(WithGuests, withGuests);
}

// The box is read before the window closes, as the command asks withGuests() only after exec has
// returned.
void TableCardsDialog::okPressed() {
    m_withGuests = isChecked(WithGuests);
    closeWindow(Accepted);
}

void PrintTableCardsCommand(QWidget* parent, const TableList* plan) {
    ChartData data;
    {
        // The braces destroy the Busy object before the dialog opens.
        Busy busy;
        if (!LoadChartData(data, ChartNameOrder::FirstLast, plan)) {
            return;
        }
    }
    TableCardsDialog dialog(g_withGuests, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    RegisterTestHookReset(&g_withGuests, [] { g_withGuests = false; });
    // Kept as soon as OK is pressed, so the choice is remembered even if no printer device is
    // obtained afterwards.
    g_withGuests = dialog.withGuests();
    const std::unique_ptr<PrintDevice> device = GetPrinterDC(parent, QStringLiteral("Table Cards"));
    if (!device) {
        return;
    }
    const TableCardsResult result = PrintTableCards(*device, data, g_withGuests);
    if (!result.printed || !WentToPrinter(*device)) {
        return;
    }
    if (const QString report = TableCardsReport(result); !report.isEmpty()) {
        notify::Show(report, kCaption, notify::Icon::Information);
    }
}
