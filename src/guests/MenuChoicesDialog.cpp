// SPDX-License-Identifier: GPL-3.0-or-later
#include "guests/MenuChoicesDialog.h"

#include "toolkit/ChangedMark.h"
#include "toolkit/HelpContexts.h"
#include "toolkit/InputDialog.h"

#include <QComboBox>
#include <QListWidget>

using namespace dlg;

namespace {

using namespace tmpl::menuchoices;

// F1 in either dialog opens the topic of the menu, as the command does.
constexpr quint32 kHelp = helpctx::CmdMenuChoices;

const Control kMenuControls[] = {
    {NoId, Kind::Static, "&Meals:", 6, 6, 60, 8},
    {Meals, Kind::ListBox, "", 5, 16, 130, 92, NoStyle, 0, nullptr, kHelp},
    {Add, Kind::PushButton, "&Add...", 142, 16, 50, 14, NoStyle, 0, nullptr, kHelp},
    {Rename, Kind::PushButton, "&Rename...", 142, 34, 50, 14, NoStyle, 0, nullptr, kHelp},
    {Delete, Kind::PushButton, "&Delete", 142, 52, 50, 14, NoStyle, 0, nullptr, kHelp},
    {Up, Kind::PushButton, "Move &up", 142, 74, 50, 14, NoStyle, 0, nullptr, kHelp},
    {Down, Kind::PushButton, "Move do&wn", 142, 92, 50, 14, NoStyle, 0, nullptr, kHelp},
    {IdOk, Kind::DefPushButton, "&Close", 142, 116, 50, 14},
};
const Template kMenuChoices{"MenuChoices", "Menu Choices", 198, 136, kMenuControls,
                            LayoutFace,    LayoutPointSize};

const Control kReplaceControls[] = {
    {tmpl::mealreplace::Question, Kind::Static, "", 6, 6, 180, 26},
    {NoId, Kind::Static, "&Instead:", 6, 38, 40, 8},
    {tmpl::mealreplace::Choice, Kind::ComboDropList, "", 50, 36, 136, 80, NoStyle, 0, nullptr,
     kHelp},
    {IdOk, Kind::DefPushButton, "&OK", 106, 56, 37, 14},
    {IdCancel, Kind::PushButton, "&Cancel", 149, 56, 37, 14},
};
const Template kMealReplace{"MealReplace", "Replace Meal", 192, 76, kReplaceControls,
                            LayoutFace,    LayoutPointSize};

const QString kCaption = QStringLiteral("Menu Choices");

// Asks what the guests of a meal about to be deleted get instead. The result is read from choice
// after exec() returns Accepted.
class ReplaceDialog : public TemplateDialog {
  public:
    ReplaceDialog(QWidget* parent, const Menu& menu, const MealRow& meal, int guests)
        : TemplateDialog(kMealReplace, parent), m_menu(menu), m_meal(meal), m_guests(guests) {
        CloseOnSessionEnd(this);
    }
    // The meal id picked, written only by okPressed; 0 stands for no meal.
    std::int16_t choice = 0;

  protected:
    void setupWindow() override {
        setControlText(tmpl::mealreplace::Question,
                       QStringLiteral("%1 guest(s) chose \"%2\". What do they get instead?")
                           .arg(m_guests)
                           .arg(m_meal.name));
        auto* combo = control<QComboBox>(tmpl::mealreplace::Choice);
        for (const MealRow& row : m_menu) {
            // The meal being deleted cannot replace itself.
            if (row.id != m_meal.id) {
                combo->addItem(row.name, row.id);
            }
        }
        // Added after the meals, so index 0 below is the first other meal, or "(no meal chosen)"
        // when the deleted meal was the only one.
        combo->addItem(QStringLiteral("(no meal chosen)"), 0);
        combo->setCurrentIndex(0);
    }
    void okPressed() override {
        choice = static_cast<std::int16_t>(
            control<QComboBox>(tmpl::mealreplace::Choice)->currentData().toInt());
        closeWindow(QDialog::Accepted);
    }

  private:
    // The menu is referenced and must outlive the dialog; the meal is a copy.
    const Menu& m_menu;
    MealRow m_meal;
    int m_guests;
};

} // namespace

bool AskReplacementMeal(QWidget* parent, const Menu& menu, const MealRow& meal, int guests,
                        std::int16_t& replacement) {
    ReplaceDialog dialog(parent, menu, meal, guests);
    // On Cancel the caller's replacement is left as it was.
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    replacement = dialog.choice;
    return true;
}

MenuChoicesDialog::MenuChoicesDialog(QWidget* parent) : TemplateDialog(kMenuChoices, parent) {
    CloseOnSessionEnd(this);
}

void MenuChoicesDialog::setupWindow() {
    // A menu that could not be read (the engine's box has been shown) is
    // not to be stored over: a change would drop the meals not read and
    // the guests' choices of them.
    m_unread = !LoadMenu(m_menu);
    // Drops whatever was read before the failure, so that the list shows no partial menu.
    if (m_unread) {
        m_menu.clear();
    }
    showMenu(0);
}

// Refills the list box from m_menu, so that row numbers and menu indexes stay the same. Called on
// opening and after each stored change.
void MenuChoicesDialog::showMenu(int current) {
    auto* list = control<QListWidget>(Meals);
    list->clear();
    for (const MealRow& row : m_menu) {
        list->addItem(row.name);
    }
    if (list->count() > 0) {
        // Clamping keeps a selection after the last row is deleted: with three meals and row 2
        // gone, 2 becomes 1. The count check comes first because clamp needs a range that is not
        // empty.
        list->setCurrentRow(std::clamp(current, 0, list->count() - 1));
    }
    // These four act on a selected meal and need one to exist; Add also works on an empty menu,
    // but not on an unread one.
    for (int id : {Rename, Delete, Up, Down}) {
        control(id)->setEnabled(!m_unread && list->count() > 0);
    }
    control(Add)->setEnabled(!m_unread);
}

// The selected index into m_menu, or -1 when nothing is selected; callers must check before
// indexing.
int MenuChoicesDialog::currentRow() const {
    const auto* list = control<QListWidget>(Meals);
    const int row = list->currentRow();
    return row >= 0 && row < static_cast<int>(m_menu.size()) ? row : -1;
}

// The one way by which add, rename, delete and move change the menu. Each builds a changed copy
// and passes it here, so m_menu is replaced only after SaveMenu has succeeded.
bool MenuChoicesDialog::store(Menu next, const std::map<std::int16_t, std::int16_t>& replacedBy,
                              int current) {
    if (!SaveMenu(next, replacedBy)) {
        return false; // the engine's box has been shown
    }
    // SaveMenu has been given this same object, so what it left in next is what the dialog goes on
    // with.
    m_menu = std::move(next);
    showMenu(current);
    // The click on a button took the focus away from the list.
    control(Meals)->setFocus();
    return true;
}

void MenuChoicesDialog::addMeal() {
    bool ok = false;
    const QString name =
        InputDialog::getText(this, kCaption, QStringLiteral("Name of the new meal:"), QString(),
                             meal::NameWidth, &ok)
            .trimmed();
    // A name of spaces only is empty after trimming and counts like Cancel.
    if (!ok || name.isEmpty()) {
        return;
    }
    Menu next = m_menu;
    // A new meal goes in with id 0, the value the choice lists use for no meal, and at the end of
    // the order.
    next.push_back({0, name});
    // The size is taken before store() replaces m_menu, so it is the row of the new meal: with
    // three meals, row 3.
    store(std::move(next), {}, static_cast<int>(m_menu.size()));
}

void MenuChoicesDialog::renameMeal() {
    const int row = currentRow();
    if (row < 0) {
        return;
    }
    bool ok = false;
    const QString name =
        InputDialog::getText(this, kCaption, QStringLiteral("New name of the meal:"),
                             m_menu[static_cast<size_t>(row)].name, meal::NameWidth, &ok)
            .trimmed();
    if (!ok || name.isEmpty()) {
        return;
    }
    Menu next = m_menu;
    // Only the name changes; the id stays, and guests' choices refer to meals by id.
    next[static_cast<size_t>(row)].name = name;
    store(std::move(next), {}, row);
}

// Deletes the selected meal, first asking for a replacement if guests have chosen it. Nothing is
// stored until that question is answered.
void MenuChoicesDialog::deleteMeal() {
    const int row = currentRow();
    if (row < 0) {
        return;
    }
    // A copy, since store() later replaces the menu it comes from.
    const MealRow gone = m_menu[static_cast<size_t>(row)];
    std::map<std::int16_t, int> counts;
    // Without the counts it is unknown whether guests would lose their choice, so nothing is
    // deleted.
    if (!CountMealChoices(counts)) {
        return;
    }
    std::map<std::int16_t, std::int16_t> replacedBy;
    const int guests = counts.count(gone.id) ? counts[gone.id] : 0;
    if (guests > 0) {
        std::int16_t replacement = 0;
        if (!AskReplacementMeal(this, m_menu, gone, guests, replacement)) {
            control(Meals)->setFocus();
            return;
        }
        // The replacement may be 0, which leaves these guests with no meal. The map goes to
        // SaveMenu together with the shortened menu.
        replacedBy[gone.id] = replacement;
    }
    Menu next = m_menu;
    next.erase(next.begin() + row);
    // The same row now holds the meal that followed; showMenu clamps it if there was none.
    store(std::move(next), replacedBy, row);
}

// Swaps the selected meal with its neighbour, step being -1 for up and 1 for down. The selection
// follows the meal, so repeated clicks carry it on.
void MenuChoicesDialog::moveMeal(int step) {
    const int row = currentRow();
    const int to = row + step;
    // The row needs its own check: with no selection, -1 plus a step of 1 gives 0, which looks
    // like a valid target.
    if (row < 0 || to < 0 || to >= static_cast<int>(m_menu.size())) {
        return;
    }
    Menu next = m_menu;
    std::swap(next[static_cast<size_t>(row)], next[static_cast<size_t>(to)]);
    store(std::move(next), {}, to);
}

void MenuChoicesDialog::controlNotify(int id, Notify what) {
    // A double click renames. On an empty list renameMeal finds no row and does nothing.
    if (id == Meals && what == Notify::DoubleClicked) {
        renameMeal();
        return;
    }
    if (what != Notify::Clicked) {
        return;
    }
    switch (id) {
    case Add:
        addMeal();
        break;
    case Rename:
        renameMeal();
        break;
    case Delete:
        deleteMeal();
        break;
    case Up:
        moveMeal(-1);
        break;
    case Down:
        moveMeal(1);
        break;
    default:
        break;
    }
}

void MenuChoicesCommand(QWidget* parent) {
    MenuChoicesDialog dialog(parent);
    dialog.exec();
}
