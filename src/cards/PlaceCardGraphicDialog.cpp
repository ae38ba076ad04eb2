// SPDX-License-Identifier: GPL-3.0-or-later
#include "cards/PlaceCardGraphicDialog.h"

#include "help/ShowHelp.h"
#include "store/Errors.h"
#include "store/Notify.h"
#include "store/Records.h"
#include "store/Schema.h"
#include "store/TestHooks.h"
#include "text/FieldText.h"
#include "toolkit/Artwork.h"
#include "toolkit/HelpContexts.h"
#include "toolkit/Shell.h"

#include <QComboBox>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using namespace tmpl::placecard;

// The choice kept for the run.
struct KeptChoice {
    QString graphic;
    int table = 0;
    MealCorner meal = MealCorner::Nothing;
};
// Shared by the dialog, the Kept functions and the test hook. A click on a picture changes the
// graphic at once, even if the dialog is then cancelled; table and meal change on OK. An empty
// graphic means nothing was picked yet, which differs from the choice "None".
KeptChoice g_kept;

// Ties a button's id to the name that both loads its picture and is handed back as the chosen
// graphic.
struct Graphic {
    int id;
    const char* name;
};
// In the order of the ids 101 to 106.
constexpr Graphic kGraphics[] = {{Couple, "Couple"},   {Champgn, "Champgn"}, {Bells, "Bells"},
                                 {Flowers, "Flowers"}, {Roses, "Roses"},     {None, "None"}};

bool IsPictureButton(int id) {
    // Needs the six ids to stay consecutive from Couple to None, since kGraphics and m_pictures
    // are indexed by the id less Couple.
    return id >= Couple && id <= None;
}

using namespace dlg;

// Two pixels to a dialog unit make the 53-unit buttons 106 pixels square,
// room for the 100-pixel pictures; this face and size come close to it.
constexpr int kPointSize = 12;

// The buttons stand here in screen order, three to a row, which is not the order of their ids.
// Look pictures up by id, not by position in this table.
const Control kControls[] = {
    {Couple, Kind::OwnerDraw, "Couple", 7, 6, 53, 53},
    {Bells, Kind::OwnerDraw, "Bells", 64, 6, 53, 53},
    {Roses, Kind::OwnerDraw, "Roses", 121, 6, 53, 53},
    {Champgn, Kind::OwnerDraw, "Champgn", 7, 62, 53, 53},
    {Flowers, Kind::OwnerDraw, "Flowers", 64, 62, 53, 53},
    {None, Kind::OwnerDraw, "None", 121, 62, 53, 53},
    {NoId, Kind::Static, "Table #:", 181, 6, 27, 8, NoWrap},
    {Table, Kind::ComboDropEdit, "", 181, 20, 27, 94, Sorted, TableLimit, nullptr,
     helpctx::PlaceCardTable},
    {NoId, Kind::Static, "&Meal in a corner:", 7, 143, 62, 8, NoWrap},
    {MealChoice, Kind::ComboDropList, "", 70, 141, 104, 40},
    {IdOk, Kind::DefPushButton, "&OK", 38, 121, 35, 14},
    {IdCancel, Kind::PushButton, "&Cancel", 89, 121, 35, 14},
    {Help, Kind::PushButton, "&Help", 140, 121, 35, 14},
};

void ShowError(const char* text) {
    notify::Show(QString::fromUtf8(text), QStringLiteral("Error..."));
}

void ShowTablesBox(const char* text) {
    notify::Show(QString::fromUtf8(text), QStringLiteral("Tables"));
}

// The items of the meal choice, in MealCorner's order.
constexpr const char* kMealChoices[] = {"Nothing", "The meal's first letter",
                                        "A mark for each meal"};

// The table number of a typed text: its number cut to a whole number.
int TableNumberOf(const QString& text) {
    // A typed 7.9 gives table 7.
    const double number = std::trunc(ParseNumber(text));
    // The box takes five digits at most; the bound keeps the conversion defined.
    return static_cast<int>(std::min(number, double(std::numeric_limits<int>::max())));
}

} // namespace

namespace tmpl {
const dlg::Template& PlaceCardGraphic() {
    // Built on the first call and kept, so the reference stays valid for later dialogs.
    static const dlg::Template tmpl{"PlaceCardGraphic", "Place Cards",   214,       160,
                                    kControls,          dlg::LayoutFace, kPointSize};
    return tmpl;
}
} // namespace tmpl

QString PlaceCardGraphicName(int buttonId) {
    // Id 103 less 101 is 2, the entry "Bells". Ids of other controls give an empty string.
    return IsPictureButton(buttonId) ? QString::fromLatin1(kGraphics[buttonId - Couple].name)
                                     : QString();
}

PlaceCardGraphicDialog::PlaceCardGraphicDialog(QWidget* parent)
    : TemplateDialog(tmpl::PlaceCardGraphic(), parent) {
    for (const Graphic& graphic : kGraphics) {
        // Loaded once here, so that drawControl need not load pictures on each repaint.
        m_pictures[static_cast<size_t>(graphic.id - Couple)] =
            Picture(QString::fromLatin1(graphic.name));
    }
    auto* meal = control<QComboBox>(MealChoice);
    for (const char* item : kMealChoices) {
        meal->addItem(QString::fromUtf8(item));
    }
    // The items were added in MealCorner's order, so index and enum value are the same number;
    // okPressed converts back the same way. The last table number is not restored.
    meal->setCurrentIndex(static_cast<int>(g_kept.meal));
}

// Has to succeed before the dialog is run. False covers both a failed read and having nothing to
// print. Only tables with at least one seat record are listed.
bool PlaceCardGraphicDialog::loadTables() {
    bool exists = false;
    TableRecord plan;
    if (!plan.openExisting(tables::Schema, exists)) {
        return false;
    }
    if (!exists) {
        ShowError("There are no tables to print yet.");
        return false;
    }
    TableRecord seats;
    if (!seats.openExisting(seat::Schema, exists)) {
        return false;
    }
    if (!exists) {
        ShowError("There are no seating assignments to print yet.");
        return false;
    }
    auto* box = control<QComboBox>(Table);
    std::int32_t count = 0;
    if (EngineFailed(engine::CountRecords(plan.table(), count))) {
        return false;
    }
    for (std::int32_t row = 0; row < count; ++row) {
        const engine::Result step =
            row == 0 ? engine::GotoFirst(plan.table()) : engine::GotoNext(plan.table());
        std::int16_t id = 0;
        // The chain stops at the first failure, so its order matters: the plan row is read before
        // its ID is taken, and the seat record is cleared before the ID goes in as the search key.
        if (EngineFailed(step) || EngineFailed(engine::ReadRecord(plan.record())) ||
            EngineFailed(engine::GetShort(plan.record(), tables::ID, id)) ||
            EngineFailed(engine::ClearRecord(seats.record())) ||
            EngineFailed(engine::PutShort(seats.record(), seat::TableID, id))) {
            return false;
        }
        const engine::Result found =
            engine::SearchField(seats.table(), seats.record(), seat::TableID, engine::SearchFirst);
        // A table without seats is normal and is skipped. This test must come before EngineFailed,
        // or the first such table would end the loading.
        if (SearchEnded(found)) {
            continue;
        }
        if (EngineFailed(found)) {
            return false;
        }
        AddString(box, FieldText(plan.table(), plan.record(), tables::ID));
    }
    // Both database tables exist, yet no table has anyone seated.
    if (box->count() == 0) {
        ShowError("There were no seating assignments to print.");
        return false;
    }
    // No table is preselected; the empty text is what okPressed checks, so the user has to pick or
    // type one.
    box->setCurrentIndex(-1);
    box->setEditText(QString());
    return true;
}

void PlaceCardGraphicDialog::setupWindow() {
    // The picture buttons come first in the template, so the focus is moved to the table box.
    control(Table)->setFocus();
}

void PlaceCardGraphicDialog::controlNotify(int id, Notify what) {
    if (what != Notify::Clicked) {
        return;
    }
    if (IsPictureButton(id)) {
        // Stored without waiting for OK; okPressed relies on it to know that a graphic was picked.
        g_kept.graphic = PlaceCardGraphicName(id);
    } else if (id == Help) {
        control(Table)->setFocus();
        ShowHelp(this, MainHelpFile(), HelpContext);
    }
}

void PlaceCardGraphicDialog::okPressed() {
    const QString text = controlText(Table);
    if (text.isEmpty()) {
        ShowTablesBox("Please enter a table number first");
        // Returning without closeWindow keeps the dialog open for another try. The text need only
        // be present; it is not compared with the listed tables.
        return;
    }
    if (g_kept.graphic.isEmpty()) {
        ShowTablesBox("Please select a graphic to be used (or None)");
        return;
    }
    g_kept.table = TableNumberOf(text);
    // Without a selection the index is -1, which is raised to 0, the item "Nothing".
    g_kept.meal =
        static_cast<MealCorner>(std::max(0, control<QComboBox>(MealChoice)->currentIndex()));
    // Closed last, as ChoosePlaceCardGraphic reads the kept values once exec returns.
    closeWindow(Accepted);
}

void PlaceCardGraphicDialog::drawControl(int id, QPainter& painter, const DrawState& state) {
    if (!IsPictureButton(id)) {
        return;
    }
    const QRect inset = state.rect.adjusted(1, 1, -1, -1);
    painter.fillRect(state.rect, palette().button());
    QPen pen(state.hasFocus ? QColor(127, 127, 127) : QColor(Qt::white));
    pen.setWidth(1);
    pen.setStyle(state.hasFocus ? Qt::DotLine : Qt::SolidLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, hence the
    // extra -1. On a 106-pixel button the frame runs from pixel 1 to 104, leaving one free pixel
    // on each side.
    painter.drawRoundedRect(inset.adjusted(0, 0, -1, -1), 12.5, 12.5);

    const QPixmap& picture = m_pictures[static_cast<size_t>(id - Couple)];
    // Without a picture the button still shows its background and frame.
    if (picture.isNull()) {
        return;
    }
    // Centred in the button; a button smaller than its picture (a small
    // dialog font) shows the picture shrunk to fit.
    QSize size = picture.size();
    const QSize room = state.rect.size();
    if (size.width() > room.width() || size.height() > room.height()) {
        size.scale(room, Qt::KeepAspectRatio);
    }
    // A 100-pixel picture on a 106-pixel button gets 3 pixels on each side; on an 80-pixel button
    // it has been shrunk to 80 and gets none.
    const QRect target((state.rect.width() - size.width()) / 2,
                       (state.rect.height() - size.height()) / 2, size.width(), size.height());
    // Smoothing is switched on only for a shrunken picture.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, size != picture.size());
    painter.drawPixmap(target, picture);
}

PlaceCardChoice ChoosePlaceCardGraphic(QWidget* parent) {
    PlaceCardChoice choice;
    PlaceCardGraphicDialog dialog(parent);
    if (dialog.loadTables()) {
        choice.confirmed = dialog.exec() == QDialog::Accepted;
    }
    // Filled in even after Cancel or a failed loading, so callers must check confirmed before
    // using these values.
    choice.graphic = g_kept.graphic;
    choice.table = g_kept.table;
    choice.meal = g_kept.meal;
    return choice;
}

QString KeptPlaceCardGraphic() {
    return g_kept.graphic;
}

int KeptPlaceCardTable() {
    // 0 until OK or the test hook has set a table.
    return g_kept.table;
}

MealCorner KeptPlaceCardMeal() {
    return g_kept.meal;
}

void SetPlaceCardChoiceForTests(const QString& graphic, int table, MealCorner meal) {
    // The reset is registered before the values change and puts the defaults back, so a test's
    // choice need not carry over to the next.
    RegisterTestHookReset(&g_kept, [] { g_kept = KeptChoice(); });
    g_kept.graphic = graphic;
    g_kept.table = table;
    g_kept.meal = meal;
}
