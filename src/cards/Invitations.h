// SPDX-License-Identifier: GPL-3.0-or-later
// Invitation addresses: for every guest family, in family-name order, a
// label strip (three to a page, the text running down the page) or an
// envelope (one to a page), printed on its inside or its outside.
#pragma once

#include "device/PainterDevice.h"
#include "device/PrintDevice.h"
#include "print/TextFit.h"
#include "toolkit/TemplateDialog.h"

#include <QPageLayout>
#include <QPoint>
#include <QStringList>

class QWidget;

namespace tmpl {
namespace printinvite {
enum Id {
    Labels = 101,
    InsideEnvelope = 102,
    OutsideEnvelope = 103,
    InsideWidth = 104,
    InsideHeight = 105,
    OutsideWidth = 106,
    OutsideHeight = 107,
    Help = 108,
};
} // namespace printinvite
const dlg::Template& PrintInvite();
} // namespace tmpl

enum class InvitationKind { Labels = 1, InsideEnvelope = 2, OutsideEnvelope = 3 };

struct InvitationLayout {
    bool confirmed = false;
    InvitationKind kind = InvitationKind::Labels;
    // Envelopes: the envelope's size in inches (0 for labels).
    double width = 0;
    double height = 0;
};

// "Print invitation addresses": the kind, and for an envelope its width and
// height in inches. OK refuses an envelope whose width or height is empty,
// 0 or less (it would print one blank page a family).
class PrintInviteDialog : public TemplateDialog {
    Q_OBJECT

  public:
    explicit PrintInviteDialog(QWidget* parent = nullptr);
    const InvitationLayout& layout() const { return m_layout; }

  protected:
    void setupWindow() override;
    void controlNotify(int id, Notify what) override;
    void okPressed() override;

  private:
    InvitationLayout m_layout;
};

InvitationLayout ChooseInvitationLayout(QWidget* parent);

// The four areas of a label strip `strip` (0, 1 or 2 on its page): the
// family's address, its inside text, the return address and the initial.
struct LabelAreas {
    PrintRect address;
    PrintRect inside;
    PrintRect returnAddress;
    PrintRect initial;
};
LabelAreas LabelStripAreas(int dpiX, int dpiY, int strip);

// What a print of invitation addresses came to.
struct InvitationsResult {
    bool printed = false; // the document was ended
    QStringList smaller;  // families whose texts were printed smaller, e.g. "Baker (#12)"
    QStringList cut;      // families whose texts were cut
    FittedText::Outcome returnAddress = FittedText::Fits; // the return address and initial
};

// Prints every family's label strip or envelope in the report font, the
// return address and initial taken from the wedding record. Each text is
// fitted into its area within the printable area: smaller a point at a time
// down to the label sheets' floor, then cut (the inside text wraps at spaces
// first). An envelope's top-left corner is at envelopeCorner (device units
// from the printable area's corner).
InvitationsResult PrintInvitationAddresses(PrintDevice& device, const FontDescription& reportFont,
                                           InvitationKind kind, double width, double height,
                                           QPoint envelopeCorner = QPoint());

// The text of the box shown after printing when some texts did not fit at
// their own size; empty when all did.
QString NotFittedText(const InvitationsResult& result, InvitationKind kind);

// The page an outside envelope prints on: the envelope's size, landscape when
// it is wider than high, with the chosen printer's margins (none for a PDF).
QPageLayout EnvelopePageLayout(const PrinterSetup& chosen, double width, double height);

// The print command: the report font, the layout dialog, the printer (an
// outside envelope on a page of its own size, after a question when the
// printer cannot take it), the addresses, and afterwards the box naming the
// families whose texts did not fit.
void PrintLabelsCommand(QWidget* parent);
