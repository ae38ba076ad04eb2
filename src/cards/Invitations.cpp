#include "cards/Invitations.h"

#include "help/ShowHelp.h"
#include "print/PrintSettings.h"
#include "print/ReportFont.h"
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

constexpr int kSizeLimit = 5;

const Control kControls[] = {
    {Labels, Kind::RadioButton, "Labels", 7, 8, 37, 12, Group, 0, nullptr, helpctx::InviteLabels},
    // Both envelope buttons reach to the "Width:" labels, so that their texts
    // fit beside them in the layout face.
    {InsideEnvelope, Kind::RadioButton, "Inside Envelope", 7, 25, 71, 12, NoStyle, 0, nullptr,
     helpctx::InviteInsideEnvelope},
    {OutsideEnvelope, Kind::RadioButton, "Outside Envelope", 7, 42, 71, 12, NoStyle, 0, nullptr,
     helpctx::InviteOutsideEnvelope},
    {NoId, Kind::Static, "Width:", 79, 27, 23, 8, Group},
    {InsideWidth, Kind::Edit, "", 104, 25, 18, 12, NoStyle, kSizeLimit, nullptr,
     helpctx::InviteInsideWidth},
    {NoId, Kind::Static, "Height:", 127, 27, 24, 8},
    {InsideHeight, Kind::Edit, "", 154, 25, 18, 12, NoStyle, kSizeLimit, nullptr,
     helpctx::InviteInsideHeight},
    {NoId, Kind::Static, "Width:", 79, 45, 23, 8},
    {OutsideWidth, Kind::Edit, "", 104, 43, 18, 12, NoStyle, kSizeLimit, nullptr,
     helpctx::InviteOutsideWidth},
    {NoId, Kind::Static, "Height:", 127, 45, 24, 8},
    {OutsideHeight, Kind::Edit, "", 154, 43, 18, 12, NoStyle, kSizeLimit, nullptr,
     helpctx::InviteOutsideHeight},
    {IdOk, Kind::DefPushButton, "&OK", 21, 65, 35, 14},
    {IdCancel, Kind::PushButton, "&Cancel", 72, 65, 35, 14},
    {Help, Kind::PushButton, "&Help", 123, 65, 35, 14},
};

// A length of `inches` in device units at `dpi`, the fraction dropped; kept
// within the device's coordinates whatever was typed.
int Trunc(double inches, int dpi) {
    const double units = std::trunc(inches * dpi);
    return static_cast<int>(std::clamp(units, 0.0, double(std::numeric_limits<int>::max() / 4)));
}

constexpr int kNoPageYet = 9999;

class InvitationJob {
  public:
    InvitationJob(PrintDevice& device, const FontDescription& reportFont, InvitationKind kind,
                  double width, double height);

    bool family(const QString& address, const QString& inside);
    void end();

    void setReturn(const QString& returnAddress, const QString& initial) {
        m_return = returnAddress;
        m_initial = initial;
    }

  private:
    FontDescription Font(int height, int width) const {
        FontDescription font = m_base;
        font.height = height;
        font.width = width;
        return font;
    }
    bool newPage();
    void label(const QString& address, const QString& inside);
    void envelope(const QString& address, const QString& inside);
    // Lines running down the page, the block centred in the area.
    void rotatedBlock(const PrintRect& area, const QString& text);

    PrintDevice& m_device;
    InvitationKind m_kind;
    FontDescription m_base;
    FontDescription m_large;
    FontDescription m_small;
    FontDescription m_initialFont;
    int m_x = 0; // the envelope's size in device units
    int m_y = 0;
    int m_perPage = 1;
    int m_count = kNoPageYet;
    bool m_firstPage = true;
    // The font selected before the job's first page, selected back at its end.
    std::optional<FontDescription> m_before;
    bool m_fontSetAside = false;
    QString m_return;
    QString m_initial;
};

InvitationJob::InvitationJob(PrintDevice& device, const FontDescription& reportFont,
                             InvitationKind kind, double width, double height)
    : m_device(device), m_kind(kind), m_base(reportFont) {
    const int dpiX = device.DpiX();
    const int dpiY = device.DpiY();
    if (kind == InvitationKind::Labels) {
        m_base.escapement = m_base.orientation = EscapementDown;
        m_perPage = 3;
    } else {
        m_x = Trunc(width, dpiX);
        m_y = Trunc(height, dpiY);
    }
    m_large = Font(Trunc(0.3, dpiX), Trunc(0.2, dpiY));
    m_small = Font(Trunc(0.2, dpiX), Trunc(0.2, dpiY));
    m_initialFont = Font(Trunc(0.75, dpiX), 0);
}

bool InvitationJob::newPage() {
    if (m_firstPage) {
        m_firstPage = false;
    } else if (!EndPageOrWarn(m_device)) {
        return false;
    }
    if (!StartPageOrWarn(m_device)) {
        return false;
    }
    const std::optional<FontDescription> previous = m_device.SelectFont(m_base);
    if (!m_fontSetAside) {
        m_before = previous;
        m_fontSetAside = true;
    }
    m_count = 0;
    return true;
}

bool InvitationJob::family(const QString& address, const QString& inside) {
    if (m_count >= m_perPage && !newPage()) {
        return false;
    }
    if (m_kind == InvitationKind::Labels) {
        label(address, inside);
    } else {
        envelope(address, inside);
    }
    ++m_count;
    return true;
}

void InvitationJob::end() {
    if (m_device.InPage()) {
        EndPageOrWarn(m_device);
    }
    if (m_fontSetAside) {
        m_device.SelectFont(m_before);
    }
}

void InvitationJob::rotatedBlock(const PrintRect& area, const QString& text) {
    const QStringList lines = SplitLines(text);
    const int h = m_device.GetTextExtent(text).height();
    const int pitch = h + h / 2;
    const int n = static_cast<int>(lines.size());
    const int middle = area.left + (area.width() + n * pitch) / 2;
    for (int j = 1; j <= n; ++j) {
        const QString& line = lines[j - 1];
        if (line.isEmpty()) {
            continue;
        }
        const int w = m_device.GetTextExtent(line).width();
        m_device.TextOut(middle - j * pitch, area.top + (area.height() - w) / 2, line);
    }
}

void InvitationJob::label(const QString& address, const QString& inside) {
    const LabelAreas areas = LabelStripAreas(m_device.DpiX(), m_device.DpiY(), m_count);
    m_device.SetTextAlign(PrintDevice::AlignBottom | PrintDevice::AlignLeft);
    {
        const PrintDevice::FontScope font(m_device, m_large);
        rotatedBlock(areas.address, address);
    }
    {
        const PrintDevice::FontScope font(m_device, m_small);
        rotatedBlock(areas.inside, inside);
        rotatedBlock(areas.returnAddress, m_return);
    }
    m_device.SetTextAlign(PrintDevice::AlignBaseline | PrintDevice::AlignLeft);
    if (!m_initial.isEmpty()) {
        const PrintDevice::FontScope font(m_device, m_initialFont);
        const QSize extent = m_device.GetTextExtent(m_initial);
        const PrintRect& area = areas.initial;
        m_device.TextOut(area.left + (area.width() - extent.height()) / 2,
                         area.top + (area.height() - extent.width()) / 2, m_initial);
    }
}

void InvitationJob::envelope(const QString& address, const QString& inside) {
    const unsigned flags = PrintDevice::DrawLeft | PrintDevice::DrawExternalLeading;
    const PrintRect addressee{m_x / 3, m_y / 2, m_x, m_y};
    if (m_kind == InvitationKind::InsideEnvelope) {
        const PrintDevice::FontScope font(m_device, m_small);
        m_device.DrawText(addressee, inside, flags);
        return;
    }
    {
        const PrintDevice::FontScope font(m_device, m_small);
        m_device.DrawText(
            PrintRect{Trunc(0.25, m_device.DpiX()), Trunc(0.25, m_device.DpiY()), m_x, m_y / 2},
            m_return, flags);
    }
    const PrintDevice::FontScope font(m_device, m_large);
    m_device.DrawText(addressee, address, flags);
}

// The temporary index that puts the families in FamilyName order, dropped
// again (after the table's close) on every way out.
class FamilyNameOrder {
  public:
    bool add() {
        m_added = !EngineFailed(
            engine::AddIndex(guest::Schema.name(), 1, {guest::FamilyName}, engine::SecondaryIndex));
        return m_added;
    }
    ~FamilyNameOrder() {
        if (m_added) {
            EngineFailed(engine::DropIndex(guest::Schema.name(), guest::FamilyName));
        }
    }

  private:
    bool m_added = false;
};

QString WeddingText(engine::FieldNumber field) {
    return WeddingRecord.isOpen() ? FieldText(WeddingRecord.table(), WeddingRecord.record(), field)
                                  : QString();
}

} // namespace

namespace tmpl {
const dlg::Template& PrintInvite() {
    static const dlg::Template tmpl{
        "PrintInvite",   "Print invitation addresses", 179, 86, kControls,
        dlg::LayoutFace, dlg::LayoutPointSize};
    return tmpl;
}
} // namespace tmpl

PrintInviteDialog::PrintInviteDialog(QWidget* parent)
    : TemplateDialog(tmpl::PrintInvite(), parent) {}

void PrintInviteDialog::setupWindow() {
    setChecked(Labels, true);
    control(Labels)->setFocus();
}

void PrintInviteDialog::controlNotify(int id, Notify what) {
    if (what != Notify::Clicked) {
        return;
    }
    if (id == InsideEnvelope) {
        control(InsideWidth)->setFocus();
    } else if (id == OutsideEnvelope) {
        control(OutsideWidth)->setFocus();
    } else if (id == Help) {
        ShowHelp(this, MainHelpFile(), HelpContext);
    }
}

void PrintInviteDialog::okPressed() {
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
    if (widthId != 0) {
        const auto size = [this](int id) {
            const QString text = controlText(id);
            return text.isEmpty() ? 0.0 : ParseNumber(text);
        };
        layout.width = size(widthId);
        layout.height = size(heightId);
        // An envelope without a size would print one blank page a family.
        if (layout.width <= 0 || layout.height <= 0) {
            notify::Show(QStringLiteral("Please enter the envelope's width and height in inches "
                                        "(each more than 0)"),
                         QStringLiteral("Print invitation addresses"));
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
        return InvitationLayout();
    }
    return dialog.layout();
}

LabelAreas LabelStripAreas(int dpiX, int dpiY, int strip) {
    const double offsets[] = {0, 2.75, 5.5};
    const int c = Trunc(offsets[std::clamp(strip, 0, 2)], dpiX);
    const auto area = [&](double left, double top, double right, double bottom) {
        return PrintRect{Trunc(left, dpiX) + c, Trunc(top, dpiY), Trunc(right, dpiX) + c,
                         Trunc(bottom, dpiY)};
    };
    LabelAreas areas;
    areas.address = area(0, 0.25, 2.5, 5.375);
    areas.inside = area(1.3125, 5.625, 2.5, 10.75);
    areas.returnAddress = area(0, 5.625, 1.125, 9.25);
    areas.initial = area(0, 9.5, 1.125, 10.75);
    return areas;
}

void PrintInvitationAddresses(PrintDevice& device, const FontDescription& reportFont,
                              InvitationKind kind, double width, double height) {
    Busy busy;
    InvitationJob job(device, reportFont, kind, width, height);
    bool exists = false;
    if (EngineFailed(engine::TableExists(guest::Schema.name(), exists))) {
        return;
    }
    if (!exists) {
        notify::Show(QStringLiteral("There are no guests to print"), QStringLiteral("Guests"),
                     notify::Icon::Stop);
        return;
    }
    FamilyNameOrder order; // declared first: dropped after the table is closed
    TableRecord guests;
    if (!order.add() || !guests.open(guest::Schema, guest::FamilyName)) {
        return;
    }
    job.setReturn(WeddingText(wedd::Address), WeddingText(wedd::Initial));
    if (!StartDocOrWarn(device, QStringLiteral("Place Cards"))) {
        return;
    }
    std::int32_t count = 0;
    bool printing = !EngineFailed(engine::CountRecords(guests.table(), count));
    for (std::int32_t row = 0; printing && row < count; ++row) {
        const engine::Result step =
            row == 0 ? engine::GotoFirst(guests.table()) : engine::GotoNext(guests.table());
        printing = !EngineFailed(step) && !EngineFailed(engine::ReadRecord(guests.record())) &&
                   job.family(FieldText(guests.table(), guests.record(), guest::Address),
                              FieldText(guests.table(), guests.record(), guest::Inside));
    }
    job.end();
    EndDocOrWarn(device);
}

void PrintLabelsCommand(QWidget* parent) {
    FontDescription font;
    if (!ChooseReportFont(parent, font)) {
        return;
    }
    const InvitationLayout layout = ChooseInvitationLayout(parent);
    if (!layout.confirmed) {
        return;
    }
    if (const std::unique_ptr<PrintDevice> device =
            GetPrinterDC(parent, QStringLiteral("Invitation Addresses"))) {
        PrintInvitationAddresses(*device, font, layout.kind, layout.width, layout.height);
    }
}
