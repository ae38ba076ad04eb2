// SPDX-License-Identifier: GPL-3.0-or-later
// Utilities > Menu choices: the couple's meals, added, renamed, deleted and
// put in order. Every change is stored at once; a menu that cannot be read
// is shown empty and cannot be changed. A meal that guests have
// chosen is deleted only once another choice is made for them (the Replace
// Meal dialog).
#pragma once

#include "store/Replies.h"
#include "toolkit/TemplateDialog.h"

#include <map>

namespace tmpl::menuchoices {
enum Id : int { Meals = 101, Add = 102, Rename = 103, Delete = 104, Up = 105, Down = 106 };
} // namespace tmpl::menuchoices
namespace tmpl::mealreplace {
enum Id : int { Question = 101, Choice = 102 };
} // namespace tmpl::mealreplace

class MenuChoicesDialog : public TemplateDialog {
    Q_OBJECT

  public:
    explicit MenuChoicesDialog(QWidget* parent);

    const Menu& menu() const { return m_menu; }

  protected:
    void setupWindow() override;
    void controlNotify(int id, Notify what) override;

  private:
    void showMenu(int current);
    int currentRow() const;
    // Stores `next` (with the guests of deleted meals handed over); on
    // failure the list stays as it was.
    bool store(Menu next, const std::map<std::int16_t, std::int16_t>& replacedBy, int current);
    void addMeal();
    void renameMeal();
    void deleteMeal();
    void moveMeal(int step);

    Menu m_menu;
    bool m_unread = false; // the stored menu could not be read: nothing may change
};

// Asks which meal the guests of `meal` get instead: one of the other meals
// or none. False on Cancel.
bool AskReplacementMeal(QWidget* parent, const Menu& menu, const MealRow& meal, int guests,
                        std::int16_t& replacement);

// Declared in Guests.h for the main window.
void MenuChoicesCommand(QWidget* parent);
