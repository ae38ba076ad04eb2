// SPDX-License-Identifier: GPL-3.0-or-later
// The "Escort cards" dialog: the stock (a label sheet of the address
// labels, their custom sheet, or tent cards two or four to a sheet), one
// card per guest or per family, and the label to start at; and the command
// that prints the cards.
#pragma once

#include "cards/EscortCards.h"
#include "toolkit/TemplateDialog.h"

class QWidget;

struct EscortChoice {
    // The stock as listed: the four preset sheets, the custom sheet of the
    // address labels, two tents, four tents.
    int stock = 1; // Avery 5163
    EscortGrouping grouping = EscortGrouping::PerGuest;
    int startLabel = 1;
    bool operator==(const EscortChoice&) const = default;
};

// The job of a choice: its sheet (the custom one given), its start.
EscortJob EscortJobOf(const EscortChoice& choice, const LabelSheet& customSheet);

namespace tmpl {
namespace escort {
enum Id { Stock = 101, PerGuest, PerFamily, StartLabel };
} // namespace escort
const dlg::Template& EscortCardsTemplate();
} // namespace tmpl

class EscortCardDialog : public TemplateDialog {
    Q_OBJECT

  public:
    EscortCardDialog(const EscortChoice& choice, const LabelSheet& customSheet,
                     QWidget* parent = nullptr);
    const EscortChoice& choice() const { return m_choice; }

  protected:
    void okPressed() override;

  private:
    EscortChoice m_choice;
    LabelSheet m_custom;
};

// "Escort cards...": the dialog, the print dialog, the cards through the
// print preview; then the box of the names that did not fit whole. The
// choice is kept for the rest of the run.
void PrintEscortCardsCommand(QWidget* parent);
