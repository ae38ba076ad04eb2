// Invitation addresses: for every guest family, in family-name order, a
// label strip (three to a page, the text running down the page) or an
// envelope (one to a page), printed on its inside or its outside.
#pragma once

#include "device/PrintDevice.h"
#include "toolkit/TemplateDialog.h"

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

// Prints every family's label strip or envelope in the report font, the
// return address and initial taken from the wedding record.
void PrintInvitationAddresses(PrintDevice& device, const FontDescription& reportFont,
                              InvitationKind kind, double width, double height);

// The print command: the report font, the layout dialog, the printer, the
// addresses.
void PrintLabelsCommand(QWidget* parent);
