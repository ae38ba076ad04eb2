// SPDX-License-Identifier: GPL-3.0-or-later
#include "cards/LabelSheets.h"

#include "device/PainterDevice.h"
#include "print/PrintSettings.h"
#include "store/Errors.h"
#include "store/NameOrder.h"
#include "store/Records.h"
#include "store/Schema.h"
#include "text/FieldText.h"
#include "text/LineBreaks.h"
#include "toolkit/Busy.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Turns a label sheet's figures into device rectangles, collects the families' addresses and
// prints one to a label. The two print functions both take positions from LabelRect, so the
// outlines of the test page show where addresses will land. For the real job the addresses are
// read and sorted beforehand; each then goes through LabelRect, FitAddress and DrawLabel, and the
// names of those that were shrunk or cut are gathered for NotFittedText. Fitting and drawing must
// agree on the room for text, so both ask LabelTextArea for it.
constexpr double kMmPerInch = 25.4;
// Space kept free inside every label's edges: the cutting of a sheet wanders
// by about this much, and the corners of many labels are rounded.
constexpr double kInnerMarginInches = 0.0625;

// A length in inches as device units at `dpi`, to the nearest unit, kept
// within the device's coordinates whatever was typed.
int DeviceUnits(double inches, int dpi) {
    // Halves round away from zero: 0.1875 in at 600 dpi is 112.5 units and becomes 113. The limit
    // is a quarter of the int range, so subtracting one clamped edge from another cannot overflow.
    const double units = std::round(inches * dpi);
    constexpr double limit = std::numeric_limits<int>::max() / 4;
    return static_cast<int>(std::clamp(units, -limit, limit));
}

// There are 72 points to the inch, so 12 points at 600 dpi make 100 units. The divisor must stay a
// floating-point number, as 12 / 72 in whole numbers would be 0.
int PointsToUnits(int points, int dpi) {
    return DeviceUnits(points / 72.0, dpi);
}

} // namespace

// The four preset sheets, with the figures Avery publishes on the template
// page of each product (avery.com for 5160 and 5163, avery.co.uk for
// L7160 and L7163): label size, top margin, side margin, vertical and
// horizontal pitch. The page sizes are US Letter (8.5 x 11 in) and ISO A4
// (210 x 297 mm). Each sheet's margins come out equal on both sides, which
// checks the figures against each other: 5160: 3/16 + 2 x 2.75 + 2 5/8 + 3/16
// = 8.5 in across, 0.5 + 10 x 1 + 0.5 = 11 in down; 5163: 5/32 + 4 3/16 + 4
// + 5/32 = 8.5 in, 0.5 + 5 x 2 + 0.5 = 11 in; L7160: 7.25 + 2 x 66.04 +
// 63.5 = 202.83 mm (7.17 mm right margin), 15.15 + 7 x 38.1 + 15.15 = 297 mm;
// L7163: 4.65 + 101.6 + 99.1 + 4.65 = 210 mm, 15.15 + 7 x 38.1 + 15.15 = 297 mm.
LabelSheet PresetSheet(SheetPreset preset) {
    switch (preset) {
    case SheetPreset::Avery5160:
        // The figures follow the order of LabelSheet's members: unit, page width and height, rows,
        // columns, label width and height, top and left margin, horizontal and vertical pitch.
        // Swapping two lengths still compiles, so check the order when adding a sheet.
        return {SheetUnit::Inches, 8.5, 11, 10, 3, 2.625, 1, 0.5, 0.1875, 2.75, 1};
    case SheetPreset::Avery5163:
        return {SheetUnit::Inches, 8.5, 11, 5, 2, 4, 2, 0.5, 0.15625, 4.1875, 2};
    case SheetPreset::AveryL7160:
        return {SheetUnit::Millimetres, 210, 297, 7, 3, 63.5, 38.1, 15.15, 7.25, 66.04, 38.1};
    case SheetPreset::AveryL7163:
        return {SheetUnit::Millimetres, 210, 297, 7, 2, 99.1, 38.1, 15.15, 4.65, 101.6, 38.1};
    case SheetPreset::Custom:
        break;
    }
    // A sheet of zeros: SheetProblem turns it down at its first test, and perSheet() is 0, which
    // both print functions refuse.
    return LabelSheet();
}

QString PresetName(SheetPreset preset) {
    switch (preset) {
    case SheetPreset::Avery5160:
        return QStringLiteral("Avery 5160: 30 per sheet, 2\u215C \u00D7 1 in");
    case SheetPreset::Avery5163:
        return QStringLiteral("Avery 5163: 10 per sheet, 4 \u00D7 2 in");
    case SheetPreset::AveryL7160:
        return QStringLiteral("Avery L7160: 21 per sheet, 63.5 \u00D7 38.1 mm");
    case SheetPreset::AveryL7163:
        return QStringLiteral("Avery L7163: 14 per sheet, 99.1 \u00D7 38.1 mm");
    case SheetPreset::Custom:
        break;
    }
    return QStringLiteral("Custom");
}

// The first problem found is the one returned, and an empty string means none. The sums at the end
// rely on the tests before them, so keep those first.
QString SheetProblem(const LabelSheet& sheet) {
    const auto positive = [](double value) { return std::isfinite(value) && value > 0; };
    const auto notNegative = [](double value) { return std::isfinite(value) && value >= 0; };
    if (!positive(sheet.pageWidth) || !positive(sheet.pageHeight)) {
        return QStringLiteral("Please enter the page's width and height.");
    }
    // The upper bound also keeps perSheet() at 10,000 or less for a sheet that passes.
    if (sheet.rows < 1 || sheet.columns < 1 || sheet.rows > 100 || sheet.columns > 100) {
        return QStringLiteral("Please enter from 1 to 100 rows and columns.");
    }
    if (!positive(sheet.labelWidth) || !positive(sheet.labelHeight)) {
        return QStringLiteral("Please enter the label's width and height.");
    }
    if (!notNegative(sheet.topMargin) || !notNegative(sheet.leftMargin)) {
        return QStringLiteral("The margins cannot be less than 0.");
    }
    // One pitch is not used by a single row or column.
    if ((sheet.columns > 1 && !(sheet.horizontalPitch >= sheet.labelWidth)) ||
        (sheet.rows > 1 && !(sheet.verticalPitch >= sheet.labelHeight))) {
        // The comparisons are written as a negated >= so that a pitch that is not a number is
        // refused too; a plain < would let it through.
        return QStringLiteral("The pitches must be at least the label's width and height, "
                              "or the labels would overlap.");
    }
    // A hundredth of the unit is allowed for figures rounded on a packaging.
    const double slack = 0.01;
    // The last label adds its own width, not another pitch: for the 5160 this gives 0.1875 + 2 x
    // 2.75 + 2.625 = 8.3125 in, within the 8.5 in page.
    const double across =
        sheet.leftMargin + (sheet.columns - 1) * sheet.horizontalPitch + sheet.labelWidth;
    const double down =
        sheet.topMargin + (sheet.rows - 1) * sheet.verticalPitch + sheet.labelHeight;
    if (across > sheet.pageWidth + slack || down > sheet.pageHeight + slack) {
        return QStringLiteral("The labels do not fit on the page.");
    }
    return QString();
}

PrintRect LabelRect(const LabelSheet& sheet, int label, int dpiX, int dpiY,
                    const LabelPlacement& placement) {
    // A label below 1 is treated as label 1, but one above perSheet() is not wrapped and falls
    // below the last row; callers bring it into range first. At least one column is assumed, to
    // avoid dividing by 0.
    const int index = std::max(label, 1) - 1;
    const int columns = std::max(sheet.columns, 1);
    // Label 5 on a sheet of three columns has index 4, so it lies in row 1, column 1, both counted
    // from 0.
    const int row = index / columns;
    const int column = index % columns;
    const double perInch = sheet.unitsPerInch();
    // Sheet figures are in the sheet's own unit and offsets in millimetres, so each is brought to
    // inches before they are added. Label 5 of the 5160 without offsets starts at 0.1875 + 2.75 =
    // 2.9375 in, or 1763 units at 600 dpi.
    const double left = (sheet.leftMargin + column * sheet.horizontalPitch) / perInch +
                        placement.horizontalOffsetMm / kMmPerInch;
    const double top = (sheet.topMargin + row * sheet.verticalPitch) / perInch +
                       placement.verticalOffsetMm / kMmPerInch;
    const double width = sheet.labelWidth / perInch;
    const double height = sheet.labelHeight / perInch;
    const QPoint origin = placement.printableOrigin;
    // Right and bottom are rounded from the full distance, not added to a rounded left or top. The
    // origin comes off after rounding, so an edge in the unprintable margin gets a negative
    // coordinate.
    return PrintRect{DeviceUnits(left, dpiX) - origin.x(), DeviceUnits(top, dpiY) - origin.y(),
                     DeviceUnits(left + width, dpiX) - origin.x(),
                     DeviceUnits(top + height, dpiY) - origin.y()};
}

namespace {

// The page layout a device prints with, when it is known: a printer's own,
// or, for a device standing in for the printer (the print preview), that of
// the printer the print dialog chose.
std::optional<QPageLayout> PageLayoutOf(const PrintDevice& device) {
    const auto* painter = dynamic_cast<const PainterDevice*>(&device);
    const std::optional<PrinterSetup>& chosen = ThePrintSettings().device;
    if (!painter && !chosen) {
        return std::nullopt;
    }
    const PrinterSetup& setup = painter ? painter->setup() : *chosen;
    QPageLayout layout = setup.pageLayout;
    // A PDF setup can lack a valid layout, and the default PDF page then stands in. For any other
    // setup an invalid layout means that the paper is unknown.
    if (!layout.isValid() && setup.isPdf()) {
        layout = DefaultPdfPageLayout();
    }
    if (layout.isValid()) {
        return layout;
    }
    return std::nullopt;
}

} // namespace

QPoint PrintableOriginOf(const PrintDevice& device) {
    if (const std::optional<QPageLayout> layout = PageLayoutOf(device)) {
        // The margins are measured at PainterDevice::Resolution, while LabelRect subtracts them
        // from units at the dpi it is given, so the two resolutions have to match.
        const QMargins margins = layout->marginsPixels(PainterDevice::Resolution);
        return QPoint(margins.left(), margins.top());
    }
    return QPoint();
}

std::optional<QSizeF> PaperInchesOf(const PrintDevice& device) {
    if (const std::optional<QPageLayout> layout = PageLayoutOf(device)) {
        // The full rectangle includes the margins, so this is the paper itself and can be compared
        // with a sheet's page size.
        return layout->fullRect(QPageLayout::Inch).size();
    }
    return std::nullopt;
}

bool LabelAddresses(FamilyFilter filter, QVector<LabelAddress>& addresses) {
    // Families are added to the list only after the whole table has been read, so a false return
    // leaves it empty, not half filled.
    addresses.clear();
    bool exists = false;
    TableRecord guests;
    if (!guests.openExisting(guest::Schema, exists)) {
        return false;
    }
    if (!exists) {
        return true;
    }
    // Stays 0 for All, which switches the flag test below off.
    std::uint16_t wanted = 0;
    switch (filter) {
    case FamilyFilter::All:
        break;
    case FamilyFilter::Ceremony:
        wanted = guest::InviteCeremony;
        break;
    case FamilyFilter::Reception:
        wanted = guest::InviteReception;
        break;
    case FamilyFilter::Announcement:
        wanted = guest::SendAnnouncement;
        break;
    }
    struct Family {
        QString name;
        LabelAddress label;
    };
    QVector<Family> families;
    std::int32_t count = 0;
    if (EngineFailed(engine::CountRecords(guests.table(), count))) {
        return false;
    }
    for (std::int32_t row = 0; row < count; ++row) {
        // The first row needs GotoFirst and later ones GotoNext; an empty table makes no move at
        // all. Moving only places the cursor, so ReadRecord must follow before any field is taken.
        const engine::Result step =
            row == 0 ? engine::GotoFirst(guests.table()) : engine::GotoNext(guests.table());
        if (EngineFailed(step) || EngineFailed(engine::ReadRecord(guests.record()))) {
            return false;
        }
        std::int16_t flags = 0;
        if (!GetShortOrZero(guests.record(), guest::Flags, flags)) {
            return false;
        }
        // One shared bit is enough to pass. A family with no flags set is therefore listed under
        // All alone.
        if (wanted != 0 && (static_cast<std::uint16_t>(flags) & wanted) == 0) {
            continue;
        }
        Family family;
        family.name = FieldText(guests.table(), guests.record(), guest::FamilyName);
        // The ID tells families of the same name apart in the box shown after printing.
        family.label.family = family.name + QStringLiteral(" (#") +
                              FieldText(guests.table(), guests.record(), guest::ID) +
                              QStringLiteral(")");
        family.label.address = FieldText(guests.table(), guests.record(), guest::Address);
        families.append(family);
    }
    // The table comes in ID order; a stable sort keeps it among equal names.
    std::stable_sort(families.begin(), families.end(),
                     [](const Family& a, const Family& b) { return NameBefore(a.name, b.name); });
    for (const Family& family : families) {
        addresses.append(family.label);
    }
    return true;
}

PrintRect LabelTextArea(const PrintRect& label, int dpiX, int dpiY) {
    // At 600 dpi the margin is 37.5 units, rounded to 38, so a 5160 label 1575 units wide leaves
    // 1499 for text.
    const int dx = DeviceUnits(kInnerMarginInches, dpiX);
    const int dy = DeviceUnits(kInnerMarginInches, dpiY);
    PrintRect area{label.left + dx, label.top + dy, label.right - dx, label.bottom - dy};
    // A label narrower than its two margins would give an inside-out area. It is collapsed to a
    // line at the label's middle instead, so the width handed to the text fitting is 0 and not
    // negative.
    if (area.right < area.left) {
        area.left = area.right = label.left + label.width() / 2;
    }
    if (area.bottom < area.top) {
        area.top = area.bottom = label.top + label.height() / 2;
    }
    return area;
}

namespace {

FontDescription FontAt(const FontDescription& face, int points, int dpiY) {
    // Face, weight and style are kept from the report font, while its size, width and rotation are
    // replaced.
    FontDescription font = face;
    font.height = -PointsToUnits(points, dpiY); // the em height
    font.width = 0;
    font.escapement = 0;
    font.orientation = 0;
    return font;
}

int LinePitch(const TextMetrics& metrics) {
    // At least 1, so that lines still move down if the metrics come back as 0.
    return std::max(metrics.height + metrics.externalLeading, 1);
}

} // namespace

FittedLabel FitAddress(PrintDevice& device, const FontDescription& face, const PrintRect& label,
                       const QString& address) {
    const PrintRect area = LabelTextArea(label, device.dpiX(), device.dpiY());
    QVector<FontDescription> fonts;
    // Largest first, one font per point size: position 0 is 12 points and position 6 is 6 points.
    // The point size worked out below depends on this order without gaps.
    for (int points = kStartPoints; points >= kFloorPoints; --points) {
        fonts.append(FontAt(face, points, device.dpiY()));
    }
    const FittedText text =
        FitText(device, fonts, AddressLines(address), TextRoom{area.width(), area.height()},
                LinePitch::Leading, Wrap::None);
    FittedLabel fitted;
    // Whatever is neither Fits nor Smaller counts as Cut.
    fitted.outcome = text.outcome == FittedText::Fits      ? FittedLabel::Fits
                     : text.outcome == FittedText::Smaller ? FittedLabel::Smaller
                                                           : FittedLabel::Cut;
    // The step is the position in the font list, so step 3 means 9 points.
    fitted.points = kStartPoints - text.step;
    fitted.lines = text.lines;
    fitted.font = text.font;
    return fitted;
}

namespace {

void DrawLabel(PrintDevice& device, const PrintRect& label, const FittedLabel& fitted) {
    const PrintRect area = LabelTextArea(label, device.dpiX(), device.dpiY());
    // The font has to be selected before the metrics are asked for, or the pitch would belong to
    // another font.
    const PrintDevice::FontScope scope(device, fitted.font);
    const int pitch = LinePitch(device.textMetrics());
    const int block = static_cast<int>(fitted.lines.size()) * pitch;
    // With 524 units of height and three lines of 120, the block starts 82 units down. A block
    // taller than the area starts at its top, not above it.
    int y = area.top + std::max(area.height() - block, 0) / 2;
    for (const QString& line : fitted.lines) {
        // A blank line draws nothing but still takes up its height.
        if (!line.isEmpty()) {
            device.textOut(area.left, y, line, PrintDevice::AlignLeft | PrintDevice::AlignTop);
        }
        y += pitch;
    }
}

} // namespace

LabelPrintResult PrintAddressLabels(PrintDevice& device, const LabelJob& job,
                                    const QVector<LabelAddress>& addresses) {
    Busy busy;
    LabelPrintResult result;
    const int perSheet = job.sheet.perSheet();
    // The count is tested first because the clamp and the remainder below need at least one label,
    // and no document should be started without one.
    if (perSheet < 1 || !StartDocOrWarn(device, QStringLiteral("Address labels"))) {
        return result;
    }
    // Counts from 0 and runs on across sheets. Starting at label 29 of 30 gives labels 29 and 30,
    // then label 1 of a new sheet.
    int position = std::clamp(job.startLabel, 1, perSheet) - 1;
    bool ok = true;
    for (qsizetype i = 0; ok && i < addresses.size(); ++i, ++position) {
        const int label = position % perSheet + 1;
        if (i == 0 || label == 1) {
            // The first address opens a page wherever it starts and has no earlier page to close.
            // Later pages open only at label 1, after the one before has ended.
            ok = (i == 0 || EndPageOrWarn(device)) && StartPageOrWarn(device);
            if (!ok) {
                break;
            }
            ++result.pages;
        }
        const PrintRect rect =
            LabelRect(job.sheet, label, device.dpiX(), device.dpiY(), job.placement);
        const FittedLabel fitted = FitAddress(device, job.font, rect, addresses[i].address);
        if (fitted.outcome == FittedLabel::Smaller) {
            result.smaller.append(addresses[i].family);
        } else if (fitted.outcome == FittedLabel::Cut) {
            result.cut.append(addresses[i].family);
        }
        DrawLabel(device, rect, fitted);
    }
    if (!ok) {
        device.abortDoc();
        return result;
    }
    // With no addresses no page was opened, so there is none to end here.
    if (device.isInPage() && !EndPageOrWarn(device)) {
        device.abortDoc();
        return result;
    }
    // Set only once the document has ended; a failed job can still return pages and names, so
    // callers must look at this first.
    result.printed = EndDocOrWarn(device);
    return result;
}

bool PrintLabelOutlines(PrintDevice& device, const LabelSheet& sheet,
                        const LabelPlacement& placement) {
    Busy busy;
    if (sheet.perSheet() < 1 || !StartDocOrWarn(device, QStringLiteral("Address labels"))) {
        return false;
    }
    if (!StartPageOrWarn(device)) {
        device.abortDoc();
        return false;
    }
    // The outlines follow the label's cut edge, without the inner margin, and cover all labels
    // whatever start label was chosen for the addresses.
    for (int label = 1; label <= sheet.perSheet(); ++label) {
        const PrintRect rect = LabelRect(sheet, label, device.dpiX(), device.dpiY(), placement);
        device.rectangle(rect.left, rect.top, rect.right, rect.bottom);
    }
    if (!EndPageOrWarn(device)) {
        device.abortDoc();
        return false;
    }
    return EndDocOrWarn(device);
}

QString NotFittedText(const LabelPrintResult& result) {
    // Each heading goes with the list after it. A family's label has a single outcome, so it is
    // entered in one list at most.
    return NotFittedReport(
        QStringLiteral("These addresses did not fit their labels and were cut:"), result.cut,
        QStringLiteral("These addresses were printed smaller to fit their labels:"),
        result.smaller);
}
