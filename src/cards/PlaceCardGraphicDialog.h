// SPDX-License-Identifier: GPL-3.0-or-later
// The place-card graphic dialog ("Place Cards"): six picture buttons, one
// for each graphic a place card can carry, and the box for the number of
// the table whose guests get cards.
//
// The chosen graphic and table number are kept for the rest of the run: a
// click on a picture makes its graphic the choice at once (it survives
// Cancel and later openings), the table number changes only on OK. So does
// the choice of what the cards show of the guest's meal ("Nothing" at
// first).
#pragma once

#include "cards/PlaceCards.h"
#include "toolkit/DialogTemplate.h"
#include "toolkit/TemplateDialog.h"

#include <QPixmap>
#include <QString>
#include <array>

namespace tmpl {
namespace placecard {
enum Id {
    Couple = 101,
    Champgn = 102,
    Bells = 103,
    Flowers = 104,
    Roses = 105,
    None = 106,
    Table = 107,
    Help = 108,
    // What the cards show of the meal: the items in MealCorner's order.
    MealChoice = 109,
};
// The most characters the table number box takes.
inline constexpr int TableLimit = 5;
} // namespace placecard
const dlg::Template& PlaceCardGraphic();
} // namespace tmpl

// The graphic name of a picture button (101 to 106), e.g. "Couple"; empty
// for other ids.
QString PlaceCardGraphicName(int buttonId);

class PlaceCardGraphicDialog : public TemplateDialog {
    Q_OBJECT

  public:
    explicit PlaceCardGraphicDialog(QWidget* parent = nullptr);

    // Fills the table list with every table that has seat assignments. False
    // (after its box) when there is nothing to print cards for, or a table
    // could not be read: the dialog is then not shown.
    bool loadTables();

  protected:
    void setupWindow() override;
    void controlNotify(int id, Notify what) override;
    void okPressed() override;
    void drawControl(int id, QPainter& painter, const DrawState& state) override;

  private:
    std::array<QPixmap, 6> m_pictures;
};

struct PlaceCardChoice {
    bool confirmed = false;
    QString graphic;
    int table = 0;
    MealCorner meal = MealCorner::Nothing;
};

// Runs the dialog. confirmed: closed with OK; graphic: the kept graphic
// name; table: the kept table number; meal: the kept meal choice.
PlaceCardChoice ChoosePlaceCardGraphic(QWidget* parent);

// The kept choice (tests): the graphic name and the table number.
QString KeptPlaceCardGraphic();
int KeptPlaceCardTable();
MealCorner KeptPlaceCardMeal();
void SetPlaceCardChoiceForTests(const QString& graphic, int table,
                                MealCorner meal = MealCorner::Nothing);
