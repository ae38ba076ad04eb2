// SPDX-License-Identifier: GPL-3.0-or-later
#include "cards/Invitations.h"

#include "cards/LabelSheets.h"
#include "help/ShowHelp.h"
#include "print/PrintPreview.h"
#include "print/PrintSettings.h"
#include "print/ReportFont.h"
#include "print/TextFit.h"
#include "store/Catalogue.h"
#include "store/Errors.h"
#include "store/Notify.h"
#include "store/Records.h"
#include "store/Schema.h"
#include "text/FieldText.h"
#include "text/LineBreaks.h"
#include "toolkit/Busy.h"
#include "toolkit/HelpContexts.h"
#include "toolkit/Shell.h"

#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace {

using namespace tmpl::printinvite;
using namespace dlg;

// Prints the guests' addresses on label strips, three to a page, or on envelopes, one to a page,
// and holds the dialog that asks which. PrintLabelsCommand runs the whole course: font, layout,
// printer, paper size, printing, and a report of texts that did not fit. PrintInvitationAddresses
// walks the guests in family name order and hands each to an InvitationJob, which keeps the fonts,
// the place on the page and the worst fit so far. Measures are given in inches and turned into
// device units by Trunc; texts are fitted to the part of their area that can be printed.
constexpr int kSizeLimit = 5;

// Every caption has the room of its text in the layout face, each edit the
// room of five figures ("4.125"), and the unit follows each edit.
const Control kControls[] = {
    {Labels, Kind::RadioButton, "Labels", 7, 8, 37, 12, Group, 0, nullptr, helpctx::InviteLabels},
    {InsideEnvelope, Kind::RadioButton, "Inside Envelope", 7, 25, 80, 12, NoStyle, 0, nullptr,
     helpctx::InviteInsideEnvelope},
    {OutsideEnvelope, Kind::RadioButton, "Outside Envelope", 7, 42, 80, 12, NoStyle, 0, nullptr,
     helpctx::InviteOutsideEnvelope},
    {NoId, Kind::Static, "Width:", 91, 27, 28, 8, Group},
    {InsideWidth, Kind::Edit, "", 120, 25, 32, 12, NoStyle, kSizeLimit, nullptr,
     helpctx::InviteInsideWidth},
    {NoId, Kind::Static, "in", 154, 27, 10, 8},
    {NoId, Kind::Static, "Height:", 168, 27, 30, 8},
    {InsideHeight, Kind::Edit, "", 199, 25, 32, 12, NoStyle, kSizeLimit, nullptr,
     helpctx::InviteInsideHeight},
    {NoId, Kind::Static, "in", 233, 27, 10, 8},
    {NoId, Kind::Static, "Width:", 91, 45, 28, 8},
    {OutsideWidth, Kind::Edit, "", 120, 43, 32, 12, NoStyle, kSizeLimit, nullptr,
     helpctx::InviteOutsideWidth},
    {NoId, Kind::Static, "in", 154, 45, 10, 8},
    {NoId, Kind::Static, "Height:", 168, 45, 30, 8},
    {OutsideHeight, Kind::Edit, "", 199, 43, 32, 12, NoStyle, kSizeLimit, nullptr,
     helpctx::InviteOutsideHeight},
    {NoId, Kind::Static, "in", 233, 45, 10, 8},
    {IdOk, Kind::DefPushButton, "&OK", 42, 65, 40, 14},
    {IdCancel, Kind::PushButton, "&Cancel", 106, 65, 40, 14},
    {Help, Kind::PushButton, "&Help", 170, 65, 40, 14},
};

// A length of `inches` in device units at `dpi`, the fraction dropped; kept
// within the device's coordinates whatever was typed.
int Trunc(double inches, int dpi) {
    // 1.3125 in at 300 dpi is 393.75 and gives 393. The clamp comes before the cast, since a
    // double beyond int's range cannot be converted; a quarter of that range leaves room to add a
    // few such lengths together. Negative lengths become 0.
    const double units = std::trunc(inches * dpi);
    return static_cast<int>(std::clamp(units, 0.0, double(std::numeric_limits<int>::max() / 4)));
}

// Higher than any count of places on a page, so the first call of family() finds the page "full"
// and opens one.
constexpr int kNoPageYet = 9999;

// A size in inches as the user typed it: 9.5, 4.125.
QString Figure(double value) {
    // Seven significant figures without trailing zeros: 9.50 reads 9.5.
    return QString::number(value, 'g', 7);
}

// Carries one run of printing. Call setReturn() before the first family(), then family() once for
// each guest, then end(), all between the start and the end of the document, which belong to the
// caller. It keeps a reference to the device, so the device must outlive it.
class InvitationJob {
  public:
    InvitationJob(PrintDevice& device, const FontDescription& reportFont, InvitationKind kind,
                  double width, double height, QPoint corner);

    // Prints the family's strip or envelope; `fitted` says how its texts
    // were made to fit.
    bool family(const QString& address, const QString& inside, FittedText::Outcome& fitted);
    // Closes a page still open and puts the earlier font back. It does not end the document.
    void end();
    // How the return address and the initial were made to fit (the worst
    // of all strips and envelopes).
    FittedText::Outcome returnFitted() const { return m_returnFitted; }

    // The same two texts go on every strip, so they are set once and must be in place before the
    // first page is drawn. Envelopes leave the initial out, and inside envelopes the return
    // address as well.
    void setReturn(const QString& returnAddress, const QString& initial) {
        m_return = returnAddress;
        m_initial = initial;
    }

  private:
    // Everything but the size comes from m_base, the direction of the text included, so m_base has
    // to be final before this is called.
    FontDescription scaledFont(int height, int width) const {
        FontDescription font = m_base;
        font.height = height;
        font.width = width;
        return font;
    }
    bool newPage();
    void label(const QString& address, const QString& inside, FittedText::Outcome& fitted);
    void envelope(const QString& address, const QString& inside, FittedText::Outcome& fitted);
    // Lines running down the page, the block centred in the area, in the
    // font (or a smaller one) that fits them there.
    FittedText::Outcome rotatedBlock(const PrintRect& area, const QString& text,
                                     const FontDescription& font, Wrap wrap);
    // Lines from the area's top-left corner, in the font (or a smaller one)
    // that fits them there.
    FittedText::Outcome block(const PrintRect& area, const QString& text,
                              const FontDescription& font, Wrap wrap);
    // The area within the printable area, where nothing is lost.
    PrintRect printable(const PrintRect& area) const;

    PrintDevice& m_device;
    InvitationKind m_kind;
    FontDescription m_base;
    FontDescription m_large;
    FontDescription m_small;
    FontDescription m_initialFont;
    // Both stay 0 for labels, whose areas come from LabelStripAreas instead.
    int m_x = 0; // the envelope's size in device units
    int m_y = 0;
    int m_perPage = 1;
    // How many places of the current page are taken; for labels it is also the number of the strip
    // to print next, from 0.
    int m_count = kNoPageYet;
    bool m_firstPage = true;
    // The font selected before the job's first page, selected back at its end.
    std::optional<FontDescription> m_before;
    // Kept apart from m_before because an empty m_before is itself a state to go back to; this
    // flag alone tells whether there is anything to restore.
    bool m_fontSetAside = false;
    QString m_return;
    QString m_initial;
    QPoint m_corner; // the envelope's top-left corner
    FittedText::Outcome m_returnFitted = FittedText::Fits;
};

FittedText::Outcome Worse(FittedText::Outcome a, FittedText::Outcome b) {
    // Relies on the outcomes being declared in order from Fits to Cut; a new one has to be put in
    // its place by severity.
    return std::max(a, b);
}

InvitationJob::InvitationJob(PrintDevice& device, const FontDescription& reportFont,
                             InvitationKind kind, double width, double height, QPoint corner)
    : m_device(device), m_kind(kind), m_base(reportFont), m_corner(corner) {
    const int dpiX = device.dpiX();
    const int dpiY = device.dpiY();
    if (kind == InvitationKind::Labels) {
        // Set before the three fonts below are made, as each copies its direction from m_base.
        m_base.escapement = m_base.orientation = EscapementDown;
        m_perPage = 3;
    } else {
        m_x = Trunc(width, dpiX);
        m_y = Trunc(height, dpiY);
    }
    // On the strips the text runs down the page, so a letter's height lies across it and its width
    // down it: hence dpiX for the first and dpiY for the second. At 300 dpi this font is 90 by 60
    // units.
    m_large = scaledFont(Trunc(0.3, dpiX), Trunc(0.2, dpiY));
    m_small = scaledFont(Trunc(0.2, dpiX), Trunc(0.2, dpiY));
    m_initialFont = scaledFont(Trunc(0.75, dpiX), 0);
}

bool InvitationJob::newPage() {
    // The first page has none before it to end. Later calls close the full page first, and if that
    // fails no new page is started.
    if (m_firstPage) {
        m_firstPage = false;
    } else if (!EndPageOrWarn(m_device)) {
        return false;
    }
    if (!StartPageOrWarn(m_device)) {
        return false;
    }
    // The base font is selected on each page, but only the first call's answer is kept: later ones
    // would hand back a font of the job itself.
    const std::optional<FontDescription> previous = m_device.selectFont(m_base);
    if (!m_fontSetAside) {
        m_before = previous;
        m_fontSetAside = true;
    }
    // Reached only when the page is really open; after a failure the count still reads as full, so
    // nothing is drawn on a missing page.
    m_count = 0;
    return true;
}

bool InvitationJob::family(const QString& address, const QString& inside,
                           FittedText::Outcome& fitted) {
    fitted = FittedText::Fits;
    // Strips take counts 0, 1 and 2; the fourth family finds 3 and starts a new page. An envelope
    // page is full after one. False tells the caller to stop.
    if (m_count >= m_perPage && !newPage()) {
        return false;
    }
    if (m_kind == InvitationKind::Labels) {
        label(address, inside, fitted);
    } else {
        envelope(address, inside, fitted);
    }
    // Counted after the drawing, because label() uses the count as its strip number.
    ++m_count;
    return true;
}

void InvitationJob::end() {
    // No page is open when there were no guests or when a page failed to start.
    if (m_device.isInPage()) {
        EndPageOrWarn(m_device);
    }
    if (m_fontSetAside) {
        // Skipped when no page was ever started, as no font was selected then.
        m_device.selectFont(m_before);
    }
}

PrintRect InvitationJob::printable(const PrintRect& area) const {
    PrintRect inside{std::max(area.left, 0), std::max(area.top, 0),
                     std::min(area.right, m_device.printableWidth()),
                     std::min(area.bottom, m_device.printableHeight())};
    // An area wholly off the page would come out with its right edge left of its left one. With a
    // printable width of 2400, an area from 2500 to 2600 becomes one of width 0 at 2500, never a
    // negative width.
    inside.right = std::max(inside.right, inside.left);
    inside.bottom = std::max(inside.bottom, inside.top);
    return inside;
}

FittedText::Outcome InvitationJob::rotatedBlock(const PrintRect& area, const QString& text,
                                                const FontDescription& font, Wrap wrap) {
    // The fit below is given this room with its sides swapped: the height limits how long a line
    // may be, the width how many lines can stand beside each other.
    const PrintRect room = printable(area);
    // Across the page the lines take their pitch each, down it their length.
    const FittedText fitted =
        FitText(m_device, PointSteps(font, m_device.dpiX(), kFloorPoints), SplitLines(text),
                TextRoom{room.height(), room.width()}, LinePitch::HalfAgain, wrap);
    // The fitted font has to be selected before the metrics and line lengths below are taken, as
    // they are those of the current font.
    const PrintDevice::FontScope scope(m_device, fitted.font);
    const QStringList& lines = fitted.lines;
    const int pitch = fitted.pitch;
    const int h = m_device.textMetrics().height;
    const int n = static_cast<int>(lines.size());
    // Centred in the area; where the area reaches past the printable area,
    // moved back into it.
    int middle = area.left + (area.width() + n * pitch) / 2;
    // Line j stands at middle - j * pitch, its letters reaching h to the right of that. In an area
    // from 0 to 750, two lines of pitch 100 give a middle of 475 and lines at 375 and 275. This
    // bound keeps the first line's letters within the right edge.
    middle = std::min(middle, room.right + pitch - h);
    // Keeps the last line within the left edge. It is applied second, so it wins when the two
    // bounds cannot both be met.
    middle = std::max(middle, room.left + n * pitch);
    for (int j = 1; j <= n; ++j) {
        const QString& line = lines[j - 1];
        if (line.isEmpty()) {
            // An empty line draws nothing, but j still moves on, so its gap stays in the block.
            continue;
        }
        // The text's width is its length down the page, and it is centred by that. The inner max
        // keeps the clamp's upper bound from falling below the lower when a line is longer than
        // the room.
        const int w = m_device.textExtent(line).width();
        const int y = std::clamp(area.top + (area.height() - w) / 2, room.top,
                                 std::max(room.top, room.bottom - w));
        m_device.textOut(middle - j * pitch, y, line);
    }
    return fitted.outcome;
}

FittedText::Outcome InvitationJob::block(const PrintRect& whole, const QString& text,
                                         const FontDescription& font, Wrap wrap) {
    // Upright text, so the room goes to the fit with its sides as they are, and the point sizes
    // are reckoned by dpiY rather than dpiX.
    const PrintRect area = printable(whole);
    const FittedText fitted =
        FitText(m_device, PointSteps(font, m_device.dpiY(), kFloorPoints), SplitLines(text),
                TextRoom{area.width(), area.height()}, LinePitch::Leading, wrap);
    const PrintDevice::FontScope scope(m_device, fitted.font);
    // The lines are already split and wrapped by the fit, so they are only joined here. The fit
    // counts the font's leading in its pitch and the drawing adds it too; the two must agree or
    // the last line may fall outside the area.
    m_device.drawText(area, fitted.lines.join(QStringLiteral("\r\n")),
                      PrintDevice::DrawLeft | PrintDevice::DrawExternalLeading);
    return fitted.outcome;
}

void InvitationJob::label(const QString& address, const QString& inside,
                          FittedText::Outcome& fitted) {
    const LabelAreas areas = LabelStripAreas(m_device.dpiX(), m_device.dpiY(), m_count);
    // rotatedBlock counts on this: the x it passes is the bottom edge of the letters.
    m_device.setTextAlign(PrintDevice::AlignBottom | PrintDevice::AlignLeft);
    // An address keeps its lines, as on the address label sheets; the
    // inside text (names one after the other) wraps at spaces.
    fitted = rotatedBlock(areas.address, address, m_large, Wrap::None);
    // The family is reported once, with the worse outcome of its two texts.
    fitted = Worse(fitted, rotatedBlock(areas.inside, inside, m_small, Wrap::Words));
    // Kept for the whole job and not in `fitted`: the return address is the same on every strip,
    // and would otherwise list every family.
    m_returnFitted =
        Worse(m_returnFitted, rotatedBlock(areas.returnAddress, m_return, m_small, Wrap::None));
    // The initial is placed by its baseline. The next strip sets the bottom alignment again before
    // its blocks are drawn.
    m_device.setTextAlign(PrintDevice::AlignBaseline | PrintDevice::AlignLeft);
    if (!m_initial.isEmpty()) {
        const PrintRect area = printable(areas.initial);
        const FittedText initial =
            FitText(m_device, PointSteps(m_initialFont, m_device.dpiX(), kFloorPoints), {m_initial},
                    TextRoom{area.height(), area.width()}, LinePitch::Leading, Wrap::None);
        m_returnFitted = Worse(m_returnFitted, initial.outcome);
        // The fit may leave no line at all, and first() needs one.
        if (!initial.lines.isEmpty()) {
            const PrintDevice::FontScope font(m_device, initial.font);
            const QString& text = initial.lines.first();
            // Measured in the fitted font. The extent's height lies across the page and its width
            // down it, which is why the two are swapped in the sums below.
            const QSize extent = m_device.textExtent(text);
            const TextMetrics metrics = m_device.textMetrics();
            // Centred in the initial's area, kept within the printable area:
            // from the baseline the letters reach their ascent to the right
            // and their descent to the left.
            const PrintRect& whole = areas.initial;
            // With an area from 0 to 337, an extent 225 high, descent 45 and ascent 180, the
            // middle gives 56; the bounds are 45 and 157, so it stays. If the area is too narrow
            // for the letter, the left bound holds.
            const int x = std::clamp(
                whole.left + (whole.width() - extent.height()) / 2, area.left + metrics.descent,
                std::max(area.left + metrics.descent, area.right - metrics.ascent));
            const int y = std::clamp(whole.top + (whole.height() - extent.width()) / 2, area.top,
                                     std::max(area.top, area.bottom - extent.width()));
            m_device.textOut(x, y, text);
        }
    }
}

void InvitationJob::envelope(const QString& address, const QString& inside,
                             FittedText::Outcome& fitted) {
    const int x = m_corner.x();
    const int y = m_corner.y();
    // From a third of the way across and half way down to the far corner. An envelope of 9.5 by
    // 4.125 in at 300 dpi is 2850 by 1237 units, so the block starts 950 across and 618 down from
    // the envelope's corner.
    const PrintRect addressee{x + m_x / 3, y + m_y / 2, x + m_x, y + m_y};
    // The inside envelope carries the inside text alone, wrapped at spaces, without an address or
    // a return address.
    if (m_kind == InvitationKind::InsideEnvelope) {
        fitted = block(addressee, inside, m_small, Wrap::Words);
        return;
    }
    // The return address has the upper half, a quarter inch in from the left and top edges, so it
    // ends where the addressee's area begins.
    m_returnFitted = Worse(m_returnFitted,
                           block(PrintRect{x + Trunc(0.25, m_device.dpiX()),
                                           y + Trunc(0.25, m_device.dpiY()), x + m_x, y + m_y / 2},
                                 m_return, m_small, Wrap::None));
    fitted = block(addressee, address, m_large, Wrap::None);
}

// The temporary index that puts the families in FamilyName order, dropped
// again (after the table's close) on every way out.
class FamilyNameOrder {
  public:
    // Must succeed before the guests are opened, since they are opened on this index.
    bool add() {
        m_added = !EngineFailed(
            engine::AddIndex(guest::Schema.name(), 1, {guest::FamilyName}, engine::SecondaryIndex));
        return m_added;
    }
    ~FamilyNameOrder() {
        // Only an index added by this object is dropped. A failure of the drop goes through
        // EngineFailed but cannot be passed on from here.
        if (m_added) {
            EngineFailed(engine::DropIndex(guest::Schema.name(), guest::FamilyName));
        }
    }

  private:
    bool m_added = false;
};

QString WeddingText(engine::FieldNumber field) {
    // With no wedding record open the text is empty: the strips then have no initial and a blank
    // return address.
    return WeddingRecord.isOpen() ? FieldText(WeddingRecord.table(), WeddingRecord.record(), field)
                                  : QString();
}

} // namespace

namespace tmpl {
const dlg::Template& PrintInvite() {
    // Built on the first call and kept for the rest of the run, so the reference handed out stays
    // valid.
    static const dlg::Template tmpl{
        "PrintInvite",   "Print invitation addresses", 250, 86, kControls,
        dlg::LayoutFace, dlg::LayoutPointSize};
    return tmpl;
}
} // namespace tmpl

PrintInviteDialog::PrintInviteDialog(QWidget* parent)
    : TemplateDialog(tmpl::PrintInvite(), parent) {}

void PrintInviteDialog::setupWindow() {
    // Labels need no sizes, so OK works at once with this choice.
    setChecked(Labels, true);
    control(Labels)->setFocus();
}

void PrintInviteDialog::controlNotify(int id, Notify what) {
    if (what != Notify::Clicked) {
        return;
    }
    if (id == InsideEnvelope) {
        // Picking an envelope takes the user straight to the first of its two sizes, which
        // okPressed insists on.
        control(InsideWidth)->setFocus();
    } else if (id == OutsideEnvelope) {
        control(OutsideWidth)->setFocus();
    } else if (id == Help) {
        ShowHelp(this, MainHelpFile(), HelpContext);
    }
}

void PrintInviteDialog::okPressed() {
    // Filled in a local first: m_layout is changed only when the entries have passed, just before
    // the dialog closes.
    InvitationLayout layout;
    layout.confirmed = true;
    int widthId = 0;
    int heightId = 0;
    if (isChecked(InsideEnvelope)) {
        layout.kind = InvitationKind::InsideEnvelope;
        widthId = InsideWidth;
        heightId = InsideHeight;
    } else if (isChecked(OutsideEnvelope)) {
        layout.kind = InvitationKind::OutsideEnvelope;
        widthId = OutsideWidth;
        heightId = OutsideHeight;
    }
    // Still 0 when neither envelope is checked, which means labels; the size edits are then not
    // read at all.
    if (widthId != 0) {
        const auto size = [this](int id) {
            const QString text = controlText(id);
            // An empty edit counts as 0 and is refused below like a typed 0.
            return text.isEmpty() ? 0.0 : ParseNumber(text);
        };
        layout.width = size(widthId);
        layout.height = size(heightId);
        // An envelope without a size would print one blank page a family.
        if (layout.width <= 0 || layout.height <= 0) {
            notify::Show(QStringLiteral("Please enter the envelope's width and height in inches "
                                        "(each more than 0)"),
                         QStringLiteral("Print invitation addresses"));
            // Goes to the first size that is wrong, the width before the height. The return leaves
            // the dialog open with the entries kept.
            control(layout.width <= 0 ? widthId : heightId)->setFocus();
            return;
        }
    }
    m_layout = layout;
    closeWindow(Accepted);
}

InvitationLayout ChooseInvitationLayout(QWidget* parent) {
    PrintInviteDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted) {
        // Cancelling gives a default layout. The caller goes by `confirmed`, which okPressed sets.
        return InvitationLayout();
    }
    return dialog.layout();
}

LabelAreas LabelStripAreas(int dpiX, int dpiY, int strip) {
    const double offsets[] = {0, 2.75, 5.5};
    // Three strips side by side, 2.75 in apart. A number outside 0 to 2 takes the nearest strip,
    // so the array is never read past its ends.
    const int c = Trunc(offsets[std::clamp(strip, 0, 2)], dpiX);
    // The offset is cut to whole units by itself and then added, so an area has the same width on
    // all three strips. At 300 dpi the inside text of strip 1 runs from 393 + 825 = 1218 to 750 +
    // 825 = 1575.
    const auto area = [&](double left, double top, double right, double bottom) {
        return PrintRect{Trunc(left, dpiX) + c, Trunc(top, dpiY), Trunc(right, dpiX) + c,
                         Trunc(bottom, dpiY)};
    };
    LabelAreas areas;
    // The address fills the upper half of the strip. Below it the return address and the initial
    // share the left column and the inside text has the right one, so no two areas overlap.
    areas.address = area(0, 0.25, 2.5, 5.375);
    areas.inside = area(1.3125, 5.625, 2.5, 10.75);
    areas.returnAddress = area(0, 5.625, 1.125, 9.25);
    areas.initial = area(0, 9.5, 1.125, 10.75);
    return areas;
}

InvitationsResult PrintInvitationAddresses(PrintDevice& device, const FontDescription& reportFont,
                                           InvitationKind kind, double width, double height,
                                           QPoint envelopeCorner) {
    Busy busy;
    InvitationsResult result;
    // Making the job only works out sizes and fonts; nothing reaches the device until the first
    // family.
    InvitationJob job(device, reportFont, kind, width, height, envelopeCorner);
    // Asked first, so that a missing table gets a plain message instead of failing when the index
    // is added.
    bool exists = false;
    if (EngineFailed(engine::TableExists(guest::Schema.name(), exists))) {
        return result;
    }
    if (!exists) {
        notify::Show(QStringLiteral("There are no guests to print"), QStringLiteral("Guests"),
                     notify::Icon::Stop);
        return result;
    }
    FamilyNameOrder order; // declared first: dropped after the table is closed
    TableRecord guests;
    if (!order.add() || !guests.open(guest::Schema, guest::FamilyName)) {
        return result;
    }
    job.setReturn(WeddingText(wedd::Address), WeddingText(wedd::Initial));
    // The document starts only after the table is open, so the failures above leave none begun.
    if (!StartDocOrWarn(device, QStringLiteral("Place Cards"))) {
        return result;
    }
    std::int32_t count = 0;
    // A failure here or in the loop clears the flag but does not return: the steps after the loop
    // must still close the page and the document.
    bool printing = !EngineFailed(engine::CountRecords(guests.table(), count));
    for (std::int32_t row = 0; printing && row < count; ++row) {
        const engine::Result step =
            row == 0 ? engine::GotoFirst(guests.table()) : engine::GotoNext(guests.table());
        FittedText::Outcome fitted = FittedText::Fits;
        // Stops at the first failure, in this order: move, read, print. family() is not reached
        // with a record that was not read.
        printing = !EngineFailed(step) && !EngineFailed(engine::ReadRecord(guests.record())) &&
                   job.family(FieldText(guests.table(), guests.record(), guest::Address),
                              FieldText(guests.table(), guests.record(), guest::Inside), fitted);
        if (printing && fitted != FittedText::Fits) {
            // The record is still in its buffer, so the name and number are those of the family
            // just printed, as in "Baker (#3)". The number tells families of one name apart.
            const QString family = FieldText(guests.table(), guests.record(), guest::FamilyName) +
                                   QStringLiteral(" (#") +
                                   FieldText(guests.table(), guests.record(), guest::ID) +
                                   QStringLiteral(")");
            (fitted == FittedText::Cut ? result.cut : result.smaller).append(family);
        }
    }
    // Comes before EndDocOrWarn, as an open page has to be closed before its document.
    job.end();
    result.returnAddress = job.returnFitted();
    result.printed = EndDocOrWarn(device);
    return result;
}

QString NotFittedText(const InvitationsResult& result, InvitationKind kind) {
    const QString where =
        kind == InvitationKind::Labels ? QStringLiteral("labels") : QStringLiteral("envelopes");
    // Stays empty when every family's texts fitted; if the return address did too, the result is
    // empty and the caller shows no box.
    QString text = NotFittedReport(
        QStringLiteral("The texts of these families did not fit their %1 and were cut:").arg(where),
        result.cut,
        QStringLiteral("The texts of these families were printed smaller to fit their %1:")
            .arg(where),
        result.smaller);
    if (result.returnAddress != FittedText::Fits) {
        // The blank line is put in only when a list of families stands above it.
        if (!text.isEmpty()) {
            text += QStringLiteral("\n\n");
        }
        text += result.returnAddress == FittedText::Cut
                    ? QStringLiteral("The return address did not fit and was cut.")
                    : QStringLiteral("The return address was printed smaller to fit.");
    }
    return text;
}

QPageLayout EnvelopePageLayout(const PrinterSetup& chosen, double width, double height) {
    // Named by its short side first, as paper sizes are; turned so that the
    // page runs the envelope's way.
    // In whole points (sizes in inches would be rounded to hundredths:
    // 4.125 in to 4.12).
    const QPageSize size(QSize(static_cast<int>(std::lround(std::min(width, height) * 72)),
                               static_cast<int>(std::lround(std::max(width, height) * 72))),
                         QStringLiteral("Envelope"));
    // A PDF has no printer margins, and an invalid layout none to take over; both get zero.
    const QMarginsF margins = chosen.isPdf() || !chosen.pageLayout.isValid()
                                  ? QMarginsF()
                                  : chosen.pageLayout.margins(QPageLayout::Inch);
    // 9.5 by 4.125 in becomes a page of 297 by 684 points turned to landscape; a square envelope
    // counts as landscape too.
    return QPageLayout(size, width >= height ? QPageLayout::Landscape : QPageLayout::Portrait,
                       margins, QPageLayout::Inch);
}

// Each question can be cancelled, and all are asked before the device is opened, so giving up
// leaves nothing to undo.
void PrintLabelsCommand(QWidget* parent) {
    FontDescription font;
    if (!ChooseReportFont(parent, font)) {
        return;
    }
    const InvitationLayout layout = ChooseInvitationLayout(parent);
    if (!layout.confirmed) {
        return;
    }
    std::optional<PrinterChoice> choice =
        ChoosePrinter(parent, QStringLiteral("Invitation Addresses"));
    if (!choice) {
        return;
    }
    // Stays at the origin for labels, for inside envelopes, and for an outside envelope printed on
    // the printer's own paper.
    QPoint corner;
    if (layout.kind == InvitationKind::OutsideEnvelope) {
        // An envelope goes through the printer as a page of its own size;
        // a printer that cannot take that size prints on its paper only when
        // the user says so.
        const QPageLayout page = EnvelopePageLayout(choice->setup, layout.width, layout.height);
        if (PrinterTakesPaper(choice->setup, page.pageSize())) {
            choice->setup.pageLayout = page;
            // The envelope's corner is the paper's, outside the printer's
            // margins.
            const QMargins margins = page.marginsPixels(PainterDevice::Resolution);
            // The device counts from the corner of its printable area, so the paper's corner lies
            // at minus the margins: 50 pixels left and 40 on top give (-50, -40). The margins must
            // be taken at the device's own resolution, or the envelope's areas would shift.
            corner = QPoint(-margins.left(), -margins.top());
        } else {
            // The size serves only for the question below; letter paper is named when the
            // printer's layout is not valid.
            const QSizeF paper = choice->setup.pageLayout.isValid()
                                     ? choice->setup.pageLayout.fullRect(QPageLayout::Inch).size()
                                     : QSizeF(8.5, 11);
            const QString question =
                QStringLiteral("The printer chosen cannot take paper of the envelope's size "
                               "(%1 \u00D7 %2 in). Printed on its own paper (%3 \u00D7 %4 in), "
                               "parts of the envelopes may be cut off.\nPrint anyway?")
                    .arg(Figure(layout.width), Figure(layout.height),
                         Figure(std::round(paper.width() * 100) / 100),
                         Figure(std::round(paper.height() * 100) / 100));
            // Any answer but Yes ends the command before a device is opened.
            if (notify::Show(question, QStringLiteral("Print invitation addresses"),
                             notify::Icon::Question, notify::Buttons::YesNo) != notify::AnswerYes) {
                return;
            }
        }
    }
    const std::unique_ptr<PrintDevice> device = OpenPrinter(*choice, parent);
    // Without a device there is nothing to print on and no result to report.
    if (!device) {
        return;
    }
    // The device is kept until after the printing, because WentToPrinter is asked about it next.
    const InvitationsResult result =
        PrintInvitationAddresses(*device, font, layout.kind, layout.width, layout.height, corner);
    // Closing the preview prints nothing: then there is nothing to tell.
    if (result.printed && WentToPrinter(*device)) {
        const QString notFitted = NotFittedText(result, layout.kind);
        if (!notFitted.isEmpty()) {
            notify::Show(notFitted, QStringLiteral("Print invitation addresses"),
                         notify::Icon::Information);
        }
    }
}
