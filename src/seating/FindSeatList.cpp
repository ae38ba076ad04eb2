// SPDX-License-Identifier: GPL-3.0-or-later
#include "seating/FindSeatList.h"

#include "print/PrintPreview.h"
#include "print/PrintSettings.h"
#include "print/TextFit.h"
#include "store/NameOrder.h"
#include "store/Notify.h"
#include "store/TestHooks.h"
#include "toolkit/Busy.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace tmpl::seatlist;
using namespace dlg;

// Builds, lays out and prints an alphabetical list of guests with their tables. SeatListEntries
// sorts the guests, LayOutSeatList finds the largest type size at which they fit the wished pages,
// and PrintSeatList draws the positions it worked out. The layout carries all results between the
// steps, including the names that were shrunk or cut, which SeatListReport turns into text. Layout
// and printing must use the same device, because positions are in its units.
constexpr int kLargestPoints = 28;
constexpr int kFloorPoints = 8;
constexpr int kHeadingPoints = 24;
const QString kCaption = QStringLiteral("Find your seat");

const Control kControls[] = {
    {NoId, Kind::GroupBox, "Columns", 7, 6, 150, 28},
    {TwoColumns, Kind::RadioButton, "T&wo", 14, 17, 50, 12, Group},
    {ThreeColumns, Kind::RadioButton, "T&hree", 80, 17, 60, 12},
    {NoId, Kind::Static, "&Pages:", 7, 44, 40, 8, Group},
    {Pages, Kind::Edit, "", 50, 42, 24, 12, NoStyle, 2, filter::Digits},
    {IdOk, Kind::DefPushButton, "&OK", 24, 64, 40, 14, Group},
    {IdCancel, Kind::PushButton, "&Cancel", 96, 64, 40, 14},
};

QString TableText(std::int16_t table) {
    return QStringLiteral("Table %1").arg(table);
}

int Pitch(const PrintDevice& device, const FontDescription& font) {
    // A height of 20 with no extra leading gives a pitch of 24. The minimum of 1 matters because
    // the row count is found by dividing by the pitch.
    const TextMetrics metrics = device.metricsOf(font);
    // A little air between the rows, so that an eye follows a row across.
    return std::max(1, (metrics.height + metrics.externalLeading) * 6 / 5);
}

SeatListChoice g_choice;

} // namespace

std::vector<SeatListEntry> SeatListEntries(const ChartData& data) {
    // Holds pointers into the caller's data, which outlives the sort, so no guest is copied while
    // sorting.
    struct Sorted {
        const ChartGuest* guest;
        std::int16_t table;
    };
    std::vector<Sorted> sorted;
    for (const ChartTable& table : data.tables) {
        for (const ChartGuest& guest : table.guests) {
            sorted.push_back({&guest, table.id});
        }
    }
    // Orders by family, then member, then table number; guests equal on all three keep the order
    // they have in the chart data.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Sorted& a, const Sorted& b) {
        if (const int family = CompareNames(a.guest->family, b.guest->family); family != 0) {
            return family < 0;
        }
        if (const int member = CompareNames(a.guest->member, b.guest->member); member != 0) {
            return member < 0;
        }
        return a.table < b.table;
    });
    std::vector<SeatListEntry> entries;
    entries.reserve(sorted.size());
    for (const Sorted& entry : sorted) {
        entries.push_back(
            {ChartName(entry.guest->member, entry.guest->family, ChartNameOrder::LastFirst),
             entry.table});
    }
    return entries;
}

// Tries the type sizes from largest to smallest and returns the first at which the entries stay
// within choice.pages without a cut name. The last size is accepted whatever happens, so the
// result may have more pages than asked for. With no entries the first size fits and gives one
// page with just the heading.
SeatListLayout LayOutSeatList(const PrintDevice& device, const QString& title,
                              const std::vector<SeatListEntry>& entries,
                              const SeatListChoice& choice) {
    SeatListLayout layout;
    const int dpi = device.dpiY();
    const int width = device.printableWidth();
    const int height = device.printableHeight();
    layout.heading = title.isEmpty() ? kCaption : kCaption + QStringLiteral(" \u00b7 ") + title;
    layout.headingFont = SansFont(kHeadingPoints, dpi, FontWeightBold);
    // A long heading is cut, not shrunk, so its height, and with it the top of the list, does not
    // depend on the title.
    if (device.textWidthOf(layout.headingFont, layout.heading) > width) {
        layout.heading = CutToWidth(device, layout.headingFont, layout.heading, width);
    }
    const TextMetrics heading = device.metricsOf(layout.headingFont);
    const int top = 2 * (heading.height + heading.externalLeading);
    // Keeps the divisor below at 2 or 3 whatever the caller passes.
    const int columns = std::clamp(choice.columns, 2, 3);
    const int gutter = dpi / 4;
    // With a width of 720 at 96 dpi and three columns, the gutter is 24 and each column (720 - 48)
    // / 3 = 224 wide, starting at 0, 248 and 496.
    const int columnWidth = (width - (columns - 1) * gutter) / columns;

    const QVector<FontDescription> steps =
        PointSteps(SansFont(kLargestPoints, dpi), dpi, kFloorPoints);
    for (int step = 0; step < steps.size(); ++step) {
        const bool last = step == steps.size() - 1;
        const FontDescription& font = steps[step];
        const int pitch = Pitch(device, font);
        // Turns the font's height in device units back into points, for the two-thirds limit
        // below.
        const int points = static_cast<int>(std::lround(font.height * 72.0 / dpi));
        // A height of 1000 with top 100 and pitch 30 gives 30 rows; at least one row is kept even
        // on a very short page.
        const int rows = std::max(1, (height - top) / pitch);
        const int space = device.textWidthOf(font, QStringLiteral("  "));
        // Each size starts from a fresh copy holding just the heading, so lines and names noted
        // during a failed try are dropped with it.
        SeatListLayout tried = layout;
        tried.font = font;
        int page = 1;
        int column = 0;
        int row = 0;
        bool fits = true;
        for (const SeatListEntry& entry : entries) {
            const QString table = TableText(entry.table);
            // What the name may take once the table text at the right edge and a gap of two spaces
            // are set aside.
            const int room = columnWidth - space - device.textWidthOf(font, table);
            QStringList lines{entry.name};
            std::optional<FontDescription> own;
            if (device.textWidthOf(font, entry.name) > room) {
                // A name too long for its column is made smaller on its own,
                // down to two thirds of the list's size, then put on two
                // lines; a name that would still have to be cut asks for a
                // smaller list, and at the smallest size it is cut.
                const QVector<FontDescription> smaller = PointSteps(
                    font, dpi, last ? kFloorPoints : std::max(kFloorPoints, points * 2 / 3));
                // The lower limit for a 24 point list is 16 points, for a 9 point list 8. The room
                // is two rows high, so a name on two lines fills exactly the rows it is counted
                // for.
                const FittedText fitted =
                    FitText(device, smaller, {entry.name}, TextRoom{std::max(1, room), 2 * pitch},
                            LinePitch::Leading, Wrap::TwoLines);
                if (!last && fitted.outcome == FittedText::Cut) {
                    fits = false;
                    break;
                }
                (fitted.outcome == FittedText::Cut ? tried.cut : tried.smaller) << entry.name;
                lines = fitted.lines;
                own = fitted.font;
            }
            // An entry's lines stay together in one column.
            if (row + lines.size() > rows) {
                // With 30 rows, a two-line name at row 29 would need 31, so it moves to the next
                // column and the last row stays empty.
                row = 0;
                if (++column == columns) {
                    column = 0;
                    ++page;
                }
            }
            // Gives up on this size at the first entry beyond the wished pages; the smallest size
            // carries on and adds pages.
            if (page > choice.pages && !last) {
                fits = false;
                break;
            }
            const int x = column * (columnWidth + gutter);
            for (int i = 0; i < lines.size(); ++i) {
                // The table goes on the first line only, so a name on two lines shows it once.
                // Lines are added in page order, which PrintSeatList relies on.
                tried.lines.push_back({page, x, top + (row + i) * pitch, x + columnWidth, lines[i],
                                       i == 0 ? table : QString(), own});
            }
            row += int(lines.size());
        }
        if (fits || last) {
            tried.pages = page;
            return tried;
        }
    }
    // Reached only if there were no sizes to try, as the last size always returns from the loop.
    return layout;
}

bool PrintSeatList(PrintDevice& device, const SeatListLayout& layout) {
    if (!StartDocOrWarn(device, QStringLiteral("Find Your Seat"))) {
        return false;
    }
    // Runs on across the pages: each page takes lines until one belongs to a later page, and the
    // next page resumes there.
    size_t next = 0;
    for (int page = 1; page <= layout.pages; ++page) {
        if (!StartPageOrWarn(device)) {
            return false;
        }
        {
            // The inner block puts the heading font away before the list font is selected.
            const PrintDevice::FontScope font(device, layout.headingFont);
            device.textOut(device.printableWidth() / 2, 0, layout.heading,
                           PrintDevice::AlignCenter | PrintDevice::AlignTop);
        }
        const PrintDevice::FontScope font(device, layout.font);
        for (; next < layout.lines.size() && layout.lines[next].page == page; ++next) {
            const SeatListLine& line = layout.lines[next];
            {
                // A name of its own size shares the row's top with the others.
                const PrintDevice::FontScope own(device, line.font ? line.font : layout.font);
                device.textOut(line.x, line.y, line.name,
                               PrintDevice::AlignLeft | PrintDevice::AlignTop);
            }
            // Drawn in the list's font, since the name's own font ended with the block above; an
            // empty table marks a name's second line.
            if (!line.table.isEmpty()) {
                device.textOut(line.right, line.y, line.table,
                               PrintDevice::AlignRight | PrintDevice::AlignTop);
            }
        }
        if (!EndPageOrWarn(device)) {
            return false;
        }
    }
    return EndDocOrWarn(device);
}

QString SeatListReport(const SeatListLayout& layout, const SeatListChoice& choice) {
    QString text = NotFittedReport(
        QStringLiteral("These names were cut to fit their column:"), layout.cut,
        QStringLiteral("These names were printed smaller or on two lines to fit:"), layout.smaller);
    // The page count can exceed the choice only at the smallest size, as larger ones are given up
    // before that, hence the wording.
    if (layout.pages > choice.pages) {
        if (!text.isEmpty()) {
            text += QStringLiteral("\n\n");
        }
        text += QStringLiteral("The list did not fit on %1 page(s) at the smallest size and "
                               "took %2.")
                    .arg(choice.pages)
                    .arg(layout.pages);
    }
    return text;
}

namespace tmpl {
const dlg::Template& FindYourSeat() {
    static const dlg::Template tmpl{"FindYourSeat",  "Find your seat",    164, 86, kControls,
                                    dlg::LayoutFace, dlg::LayoutPointSize};
    return tmpl;
}
} // namespace tmpl

SeatListDialog::SeatListDialog(const SeatListChoice& choice, QWidget* parent)
    : TemplateDialog(tmpl::FindYourSeat(), parent), m_choice(choice) {
    setChecked(choice.columns == 3 ? ThreeColumns : TwoColumns, true);
    setControlText(Pages, QString::number(choice.pages));
}

void SeatListDialog::okPressed() {
    bool ok = false;
    const int pages = controlText(Pages).trimmed().toInt(&ok);
    // An empty or out-of-range entry keeps the dialog open and leaves m_choice as it was.
    if (!ok || pages < 1 || pages > kMaxSeatListPages) {
        notify::Show(
            QStringLiteral("Please enter a number of pages from 1 to %1.").arg(kMaxSeatListPages),
            kCaption, notify::Icon::Exclamation);
        control(Pages)->setFocus();
        return;
    }
    m_choice.pages = pages;
    m_choice.columns = isChecked(ThreeColumns) ? 3 : 2;
    closeWindow(Accepted);
}

void PrintSeatListCommand(QWidget* parent, const TableList* plan) {
    ChartData data;
    {
        // The busy state ends with this block, before the dialog opens.
        Busy busy;
        if (!LoadChartData(data, ChartNameOrder::LastFirst, plan)) {
            return;
        }
    }
    SeatListDialog dialog(g_choice, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // The choice is kept once the dialog is accepted, so the next one opens on it even if no
    // printer is then chosen.
    RegisterTestHookReset(&g_choice, [] { g_choice = SeatListChoice(); });
    g_choice = dialog.choice();
    const std::unique_ptr<PrintDevice> device =
        GetPrinterDC(parent, QStringLiteral("Find Your Seat"));
    if (!device) {
        return;
    }
    // Laid out only now because the measurements need the chosen printer's device.
    const SeatListLayout layout =
        LayOutSeatList(*device, data.title, SeatListEntries(data), g_choice);
    // A failed or stopped print, or one WentToPrinter denies, ends without the report on fitting.
    if (!PrintSeatList(*device, layout) || !WentToPrinter(*device)) {
        return;
    }
    if (const QString report = SeatListReport(layout, g_choice); !report.isEmpty()) {
        notify::Show(report, kCaption, notify::Icon::Information, notify::Buttons::Ok);
    }
}
