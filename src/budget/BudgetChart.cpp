// SPDX-License-Identifier: GPL-3.0-or-later
#include "budget/BudgetChart.h"

#include "budget/BudgetSheet.h"
#include "device/PainterDevice.h"
#include "print/FitLine.h"
#include "print/PrintSettings.h"
#include "print/TextFit.h"
#include "store/Notify.h"
#include "store/TestHooks.h"
#include "text/FieldText.h"
#include "toolkit/Busy.h"

#include <QDir>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <algorithm>
#include <cmath>
#include <cstring>

using budget::Kind;

namespace {

// Draws the worksheet's categories as pairs of bars, budgeted against actual, on paper or into a
// picture file. BudgetChartOf sums the rows into data, LayOutBudgetChart turns the data into
// fonts, texts and positions for one area, and DrawBudgetChart puts that layout on the device.
// PrintBudgetChart takes this path on a printer's page and PaintBudgetChart on any paint surface,
// which ExportBudgetChart uses for files. A layout is in pixels of the device that measured it, so
// it has to be drawn on that same device.
const QString kCaption = QStringLiteral("Budget chart");
// The white border of a picture file around the chart, in inches.
constexpr double kPictureMargin = 0.15;

// When set, AskTarget calls this in place of the file dialog.
std::function<PictureTarget()> g_chooser;

int Height(const PrintDevice& device, const FontDescription& font) {
    return device.metricsOf(font).height;
}

// Gives 0 for no texts, and Fitted then returns its font unchanged.
int Widest(const PrintDevice& device, const FontDescription& font, const QStringList& texts) {
    int widest = 0;
    for (const QString& text : texts) {
        widest = std::max(widest, device.textWidthOf(font, text));
    }
    return widest;
}

// The font made smaller, a pixel of height at a time, until the widest of
// the texts fits the width (or the font is a pixel high).
FontDescription Fitted(const PrintDevice& device, FontDescription font, const QStringList& texts,
                       int width) {
    while (font.height > 1 && Widest(device, font, texts) > width) {
        const int widest = Widest(device, font, texts);
        // Guesses the height from the excess width: a 20-pixel font whose widest text takes 300
        // where 240 are allowed goes straight to 16. Text widths do not follow the height exactly,
        // so the result is measured again; the clamp takes at least one pixel off each round,
        // which makes the loop end.
        const int estimate = static_cast<int>(std::floor(double(font.height) * width / widest));
        font.height = std::clamp(estimate, 1, font.height - 1);
    }
    return font;
}

// The line fitted into the width in that font (smaller, then cut unless
// `cut` forbids it).
FittedLine FitIn(PrintDevice& device, const FontDescription& font, const QString& text, int width,
                 FitCut cut) {
    if (device.textWidthOf(font, text) <= width) {
        FittedLine whole;
        whole.text = text;
        whole.font = font;
        return whole;
    }
    // FitLine measures in the selected font: it is selected for the
    // measuring only.
    const PrintDevice::FontScope scope(device, font);
    FittedLine fitted = FitLine(device, text, std::max(width, 1), cut);
    // The layout dereferences the font of every fitted line, so it must be set on both ways out of
    // this function.
    if (!fitted.font) {
        fitted.font = font;
    }
    return fitted;
}

// At least 1, so that no bar or gap vanishes at a small scale. Because of this floor and the
// rounding, heights do not shrink exactly with the scale, which LayOutBudgetChart has to allow
// for.
int Scaled(double value, double scale) {
    return std::max(1, static_cast<int>(std::lround(value * scale)));
}

// A bar as a picture of its size, one picture pixel to a device pixel: black
// where it is drawn, clear elsewhere. Solid, or hatched: an outline with
// stripes a third of `pitch` wide every `pitch` pixels, wide enough to
// survive the picture's reduction on the screen.
QImage BarPicture(const PrintRect& bar, bool hatched, int pitch) {
    QImage picture(bar.width(), bar.height(), QImage::Format_Mono);
    picture.setColorTable({qRgba(255, 255, 255, 0), qRgba(0, 0, 0, 255)});
    // Colour 1 is opaque black and colour 0 clear, so a solid bar is finished by the fill alone.
    picture.fill(hatched ? 0 : 1);
    if (!hatched) {
        return picture;
    }
    // With a pitch of 24 the stripes are 8 pixels wide and the outline 4. The minimum of 1 keeps
    // both visible at a small pitch.
    const int stripe = std::max(1, pitch / 3);
    const int edge = std::max(1, pitch / 6);
    const int width = picture.width();
    // One row of the stripes and one of the outline's top and bottom, copied
    // down the picture.
    QImage rows(width, 2, QImage::Format_Mono);
    rows.setColorTable(picture.colorTable());
    rows.fill(0);
    for (int x = 0; x < width; ++x) {
        rows.setPixel(x, 1, 1);
        // Row 0 gets the side edges and the stripes, row 1 is black all along.
        if (x < edge || x >= width - edge || x % pitch < stripe) {
            rows.setPixel(x, 0, 1);
        }
    }
    // Both pictures have the same width and format, so their rows are equally long in bytes and
    // can be copied whole.
    const auto bytes = static_cast<std::size_t>(picture.bytesPerLine());
    for (int y = 0; y < picture.height(); ++y) {
        const bool border = y < edge || y >= picture.height() - edge;
        std::memcpy(picture.scanLine(y), rows.constScanLine(border ? 1 : 0), bytes);
    }
    return picture;
}

void DrawBar(PrintDevice& device, const PrintRect& bar, bool hatched, int pitch) {
    // An amount of zero gives a bar without width, for which no picture could be made.
    if (bar.width() > 0 && bar.height() > 0) {
        device.drawBitmap(bar.left, bar.top, BarPicture(bar, hatched, pitch));
    }
}

// A print device painting onto a surface, measuring with the fonts a PDF
// printer has; no file is ever written.
PrinterSetup MeasuringSetup() {
    return PdfSetup(QDir(QDir::tempPath()).filePath(QStringLiteral("unwritten.pdf")));
}

void ShowWriteFailure(const QString& file) {
    notify::Show(QStringLiteral("The budget chart could not be written to \"%1\".")
                     .arg(QDir::toNativeSeparators(file)),
                 kCaption, notify::Icon::Stop);
}

PictureTarget AskTarget(QWidget* owner) {
    if (g_chooser) {
        return g_chooser();
    }
    return AskPictureTarget(owner, QStringLiteral("Export budget chart"),
                            QStringLiteral("Budget Chart.svg"));
}

// The layout at one scale of every size; `fits` says whether its height
// (`height`) is within the area.
BudgetChartLayout LayOutAt(PrintDevice& device, const BudgetChartData& data, const PrintRect& area,
                           double s, bool& fits, int& height, bool rows = true) {
    const int dpi = device.dpiY();
    // Points to device pixels at this scale: at 600 dpi, 9 points are 75 pixels at scale 1 and 38
    // at scale 0.5.
    const auto pt = [dpi, s](double points) { return Scaled(points * dpi / 72.0, s); };
    const int width = std::max(area.width(), 1);
    BudgetChartLayout layout;
    layout.area = area;
    // Depends on the resolution alone, so the stripes keep their width when the chart is made
    // smaller.
    layout.hatch = std::max(3, dpi / 25);
    // The top of the next part. Each part adds its height and the gap after it, so the last value
    // gives the height of the whole chart.
    int y = area.top;

    layout.title = kCaption;
    layout.titleFont = Fitted(device, SansFont(16 * s, dpi, FontWeightBold), {layout.title}, width);
    layout.titleY = y;
    y += Height(device, layout.titleFont) + pt(6);

    // The key: a hatched box "Budgeted", a solid one "Actual".
    const QString budgetedKey = QStringLiteral("Budgeted");
    const QString actualKey = QStringLiteral("Actual");
    FontDescription legend = SansFont(9 * s, dpi);
    // Adds up the key just as the block below places it: two boxes, each with a gap after it, two
    // words, and a double gap between the entries. A change to one must be made in the other.
    const auto legendWidth = [&](const FontDescription& font) {
        const int box = Height(device, font) * 3 / 2;
        const int gap = Height(device, font) / 2;
        return 2 * (box + gap) + device.textWidthOf(font, budgetedKey) + 2 * gap +
               device.textWidthOf(font, actualKey);
    };
    // Fitted cannot do this, because the boxes and gaps shrink along with the font.
    while (legend.height > 1 && legendWidth(legend) > width) {
        --legend.height;
    }
    layout.legendFont = legend;
    layout.legendY = y;
    {
        const int h = Height(device, legend);
        const int box = h * 3 / 2;
        const int gap = h / 2;
        const int top = y + h / 6;
        // The boxes are inset by a sixth of the line's height above and below, but stay at least
        // one pixel high.
        const int bottom = std::max(top + 1, y + h - h / 6);
        int x = area.left;
        layout.budgetedKey = {x, top, x + box, bottom};
        x += box + gap;
        layout.budgetedKeyTextX = x;
        x += device.textWidthOf(legend, budgetedKey) + 2 * gap;
        layout.actualKey = {x, top, x + box, bottom};
        layout.actualKeyTextX = x + box + gap;
        y += h + pt(8);
    }

    // The rows: the name column, the bars, the amounts' column at the right.
    const int barHeight = pt(9);
    const int barGap = pt(1.5);
    // The distance from one category to the next: two bars, the gap between them and the space
    // around them. At 600 dpi and scale 1 that is 2 * 75 + 13 + 46 = 209 pixels.
    const int pitch = 2 * barHeight + barGap + pt(5.5);
    const int gap = pt(4);
    const int nameWidth = std::max(1, width * 3 / 10 - gap);
    QStringList amounts;
    for (const BudgetChartCategory& category : data.categories) {
        // The amounts affect only widths, so a pass that asks for the height alone leaves them
        // out.
        if (rows) {
            amounts << ChartAmountText(category.budgeted) << ChartAmountText(category.actual);
        }
    }
    layout.nameFont = SansFont(9 * s, dpi);
    layout.amountFont = Fitted(device, SansFont(7.5 * s, dpi), amounts, std::max(1, width / 4));
    const int amountWidth = Widest(device, layout.amountFont, amounts);
    const int barsLeft = area.left + nameWidth + gap;
    // Room for the widest amount and a gap is kept at the right, so that the text after the
    // longest bar still ends inside the area. In a very narrow area the bars get no width rather
    // than a negative one.
    const int barsRight = std::max(barsLeft, area.right - amountWidth - gap);
    double largest = 0;
    for (const BudgetChartCategory& category : data.categories) {
        largest = std::max({largest, category.budgeted, category.actual});
    }
    // One scale serves all bars, so that lengths compare across categories. With 600 pixels of
    // room and a largest amount of 3000, a unit is 0.2 pixels and an amount of 450 gets 90. With
    // no amount above zero the scale is 0, which avoids a division by zero.
    const double perUnit = largest > 0 ? (barsRight - barsLeft) / largest : 0.0;
    const auto bar = [&](double amount, int top) {
        // A negative amount gets no bar, though its text is still shown. The upper limit keeps a
        // bar within the room kept for it.
        const int length = amount > 0 ? std::min(barsRight - barsLeft,
                                                 static_cast<int>(std::lround(amount * perUnit)))
                                      : 0;
        return PrintRect{barsLeft, top, barsLeft + length, top + barHeight};
    };
    for (const BudgetChartCategory& category : data.categories) {
        if (!rows) {
            // Only the height is asked for: it does not depend on the names.
            y += pitch;
            continue;
        }
        BudgetChartRow row;
        const int first = y + pt(2);
        const int second = first + barHeight + barGap;
        const FittedLine name =
            FitIn(device, layout.nameFont, category.name, nameWidth, FitCut::Allowed);
        row.name = name.text;
        row.cut = name.cut;
        row.nameFont = name.font;
        row.nameX = area.left;
        row.nameY = first + std::max(0, (barHeight - Height(device, *name.font)) / 2);
        if (category.over()) {
            // Stands under the name, level with the actual bar. It may be made smaller but not
            // cut: an amount with digits missing would read as a different one.
            const FittedLine over =
                FitIn(device, SansFont(7.5 * s, dpi, FontWeightBold),
                      OverByText(category.actual - category.budgeted), nameWidth, FitCut::Never);
            row.overText = over.text;
            row.overFont = over.font;
            row.overY = second + std::max(0, (barHeight - Height(device, *over.font)) / 2);
        }
        row.budgetedBar = bar(category.budgeted, first);
        row.actualBar = bar(category.actual, second);
        row.budgetedText = ChartAmountText(category.budgeted);
        row.actualText = ChartAmountText(category.actual);
        row.budgetedTextX = row.budgetedBar.right + gap;
        row.actualTextX = row.actualBar.right + gap;
        layout.rows.push_back(row);
        y += pitch;
    }
    if (data.categories.empty()) {
        layout.emptyText = QStringLiteral("The worksheet has no categories.");
        layout.emptyY = y;
        // The room is taken from the font before it is fitted to the width.
        y += Height(device, layout.nameFont) + pt(8);
        layout.nameFont = Fitted(device, layout.nameFont, {layout.emptyText}, width);
    } else {
        y += pt(8);
    }

    layout.totals =
        QStringList{QStringLiteral("Total budgeted: ") + ChartAmountText(data.totalBudgeted),
                    QStringLiteral("Total actual: ") + ChartAmountText(data.totalActual),
                    LeftText(data.left())};
    // The three lines share one font, fitted to the widest of them.
    layout.totalsFont = Fitted(device, SansFont(11 * s, dpi, FontWeightBold), layout.totals, width);
    const int line = Height(device, layout.totalsFont);
    for (int k = 0; k < layout.totals.size(); ++k) {
        layout.totalsY.push_back(y);
        y += line;
    }
    fits = y <= area.bottom;
    height = y - area.top;
    return layout;
}

} // namespace

bool BudgetChartCategory::over() const {
    // Compared in whole cents, so that a remainder of the floating-point sums does not count:
    // 100.004 against 100 is not over, 100.01 is.
    return std::llround(actual * 100) > std::llround(budgeted * 100);
}

BudgetChartData BudgetChartOf(const BudgetSheet& sheet, const TypedItemAmounts& typed) {
    BudgetChartData data;
    // Items count for the category whose heading they follow; every item
    // counts for the totals.
    bool inCategory = false;
    for (int r = 1; r <= sheet.rowCount(); ++r) {
        const BudgetRow& row = sheet.rowAt(r);
        if (row.kind == Kind::Category) {
            // Added at its heading, so a category without items still gets a row, with zero
            // amounts.
            data.categories.push_back({row.label, 0, 0});
            inCategory = true;
            continue;
        }
        if (row.kind != Kind::Item) {
            // Any other kind of row ends the category: items after it go into the totals alone
            // until the next heading.
            inCategory = false;
            continue;
        }
        // An entry for this row number in `typed` replaces both amounts of the sheet; without one
        // the sheet's own are used.
        const auto amounts = typed.value(r, {row.budgeted, row.actual});
        data.totalBudgeted += amounts.first;
        data.totalActual += amounts.second;
        if (inCategory) {
            data.categories.back().budgeted += amounts.first;
            data.categories.back().actual += amounts.second;
        }
    }
    return data;
}

QString ChartAmountText(double amount) {
    return NumberText(amount, 2);
}

QString OverByText(double amount) {
    return QStringLiteral("Over by ") + ChartAmountText(amount);
}

QString LeftText(double left) {
    // Decided in whole cents, like over(): a left of -0.004 rounds to zero and is not over budget.
    // A real overrun is shown without its sign, since the words already tell it.
    return std::llround(left * 100) < 0
               ? QStringLiteral("Over budget by: ") + ChartAmountText(-left)
               : QStringLiteral("Left: ") + ChartAmountText(left);
}

BudgetChartLayout LayOutBudgetChart(PrintDevice& device, const BudgetChartData& data,
                                    const PrintRect& area) {
    // The natural size when it fits; else the size its height asks for
    // (every part of it grows with the scale), made smaller still while
    // the fonts' whole sizes keep it from fitting.
    bool fits = false;
    int height = 0;
    double scale = 1.0;
    // The trial passes skip the rows' names and amounts, which cost the most measuring and do not
    // change the height.
    LayOutAt(device, data, area, scale, fits, height, false);
    if (!fits && height > 0) {
        // A chart 1200 high in an area of 900 is tried at 0.75. The lower limit keeps the scale
        // above zero when the area has no height.
        scale = std::max(double(area.height()) / height, 0.001);
        LayOutAt(device, data, area, scale, fits, height, false);
    }
    // If 0.75 is still too high after rounding, 0.7275 is next, and so on. The bound ends the
    // search when the sizes, which stop at one pixel, can shrink no further.
    for (int step = 0; !fits && step < 200; ++step) {
        scale *= 0.97;
        LayOutAt(device, data, area, scale, fits, height, false);
    }
    // The one pass that fills in the rows, at the scale found above.
    return LayOutAt(device, data, area, scale, fits, height);
}

void DrawBudgetChart(PrintDevice& device, const BudgetChartLayout& layout) {
    const unsigned align = PrintDevice::AlignLeft | PrintDevice::AlignTop;
    {
        const PrintDevice::FontScope scope(device, layout.titleFont);
        device.textOut(layout.area.left, layout.titleY, layout.title, align);
    }
    {
        const PrintDevice::FontScope scope(device, layout.legendFont);
        DrawBar(device, layout.budgetedKey, true, layout.hatch);
        device.textOut(layout.budgetedKeyTextX, layout.legendY, QStringLiteral("Budgeted"), align);
        DrawBar(device, layout.actualKey, false, layout.hatch);
        device.textOut(layout.actualKeyTextX, layout.legendY, QStringLiteral("Actual"), align);
    }
    // All rows share the amounts' font, so its height is asked for once.
    const int amountHeight = device.metricsOf(layout.amountFont).height;
    for (const BudgetChartRow& row : layout.rows) {
        {
            const PrintDevice::FontScope scope(device, row.nameFont);
            device.textOut(row.nameX, row.nameY, row.name, align);
        }
        if (!row.overText.isEmpty()) {
            const PrintDevice::FontScope scope(device, row.overFont);
            device.textOut(row.nameX, row.overY, row.overText, align);
        }
        DrawBar(device, row.budgetedBar, true, layout.hatch);
        DrawBar(device, row.actualBar, false, layout.hatch);
        const PrintDevice::FontScope scope(device, layout.amountFont);
        // Centres an amount on its bar; a text higher than the bar starts at the bar's top instead
        // of above it.
        const auto middle = [amountHeight](const PrintRect& bar) {
            return bar.top + std::max(0, (bar.height() - amountHeight) / 2);
        };
        device.textOut(row.budgetedTextX, middle(row.budgetedBar), row.budgetedText, align);
        device.textOut(row.actualTextX, middle(row.actualBar), row.actualText, align);
    }
    if (!layout.emptyText.isEmpty()) {
        const PrintDevice::FontScope scope(device, layout.nameFont);
        device.textOut(layout.area.left, layout.emptyY, layout.emptyText, align);
    }
    const PrintDevice::FontScope scope(device, layout.totalsFont);
    for (int k = 0; k < layout.totals.size(); ++k) {
        device.textOut(layout.area.left, layout.totalsY.at(std::size_t(k)), layout.totals.at(k),
                       align);
    }
}

BudgetChartLayout PaintBudgetChart(QPaintDevice* surface, const QSize& pixels, double dpi,
                                   double margin, const BudgetChartData& data) {
    // The device works in its own pixels (PainterDevice::Resolution to the
    // inch); the surface's pixels are `dpi` to the inch.
    const double toDevice = PainterDevice::Resolution / dpi;
    const int width = static_cast<int>(std::floor(pixels.width() * toDevice));
    const int height = static_cast<int>(std::floor(pixels.height() * toDevice));
    const int in = static_cast<int>(std::lround(margin * PainterDevice::Resolution));
    QTransform toSurface;
    // The inverse of toDevice, which brings the drawing back to the surface's size. Positions are
    // thus rounded at the device's resolution, not at the surface's.
    toSurface.scale(1.0 / toDevice, 1.0 / toDevice);
    PainterDevice device(MeasuringSetup(), surface, toSurface);
    // The margin is taken off on all four sides. Margins larger than the surface still leave an
    // area of one pixel, not a negative one.
    const PrintRect area{in, in, std::max(in + 1, width - in), std::max(in + 1, height - in)};
    const BudgetChartLayout layout = LayOutBudgetChart(device, data, area);
    device.startDoc(QString());
    device.startPage();
    DrawBudgetChart(device, layout);
    device.endPage();
    device.endDoc();
    return layout;
}

bool PrintBudgetChart(PrintDevice& device, const BudgetChartData& data) {
    if (!StartDocOrWarn(device, kCaption)) {
        return false;
    }
    // Once the document has begun, a page that fails to start or end aborts it, so that no partial
    // job is left to print.
    if (!StartPageOrWarn(device)) {
        device.abortDoc();
        return false;
    }
    // The chart always takes a single page, since the layout shrinks it to the printable area.
    const BudgetChartLayout layout = LayOutBudgetChart(
        device, data, PrintRect{0, 0, device.printableWidth(), device.printableHeight()});
    DrawBudgetChart(device, layout);
    if (!EndPageOrWarn(device)) {
        device.abortDoc();
        return false;
    }
    return EndDocOrWarn(device);
}

void PrintBudgetChartCommand(QWidget* owner, const BudgetChartData& data) {
    const std::optional<PrinterChoice> choice =
        ChoosePrinter(owner, QStringLiteral("Budget Chart"));
    // No choice means that nothing is printed, and no device is opened.
    if (!choice) {
        return;
    }
    const std::unique_ptr<PrintDevice> device = OpenPrinter(*choice, owner);
    if (!device) {
        return;
    }
    PrintBudgetChart(*device, data);
}

bool ExportBudgetChart(const BudgetChartData& data, const QString& file, PictureFormat format,
                       int dpi) {
    Busy busy;
    // WritePicture provides the surface and calls back with its size and resolution, so the chart
    // is laid out for the very picture being written.
    if (!WritePicture(file, format, dpi, kCaption,
                      [&](QPaintDevice* surface, const QSize& size, int surfaceDpi) {
                          PaintBudgetChart(surface, size, surfaceDpi, kPictureMargin, data);
                      })) {
        ShowWriteFailure(file);
        return false;
    }
    return true;
}

void SetBudgetChartExportChooserForTests(std::function<PictureTarget()> chooser) {
    // The registered reset empties the chooser again, which brings the file dialog back.
    RegisterTestHookReset(&g_chooser, [] { g_chooser = nullptr; });
    g_chooser = std::move(chooser);
}

void ExportBudgetChartCommand(QWidget* owner, const BudgetChartData& data) {
    const PictureTarget target = AskTarget(owner);
    // An empty file name means that no target was chosen, so nothing is written.
    if (target.file.isEmpty()) {
        return;
    }
    // The format follows from the chosen file's name.
    ExportBudgetChart(data, target.file, PictureFormatOf(target.file), target.dpi);
}
