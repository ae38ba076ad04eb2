// SPDX-License-Identifier: GPL-3.0-or-later
#include "guests/GuestCsvDetails.h"

#include "guests/MemberDetails.h"

namespace guestcsv {

// Turns a member's stored reply, meal number and needs into three text cells and back again.
// CellsOf looks the meal's name up on the menu, and ReadCells searches the menu for the number
// that belongs to a name. ReadCells resets its output first and stops at the first cell it
// refuses, so details are complete only when the returned reason is empty.
DetailsCells CellsOf(const MemberDetails& details, const Menu& menu) {
    return {AnswerText(details.answer), MealName(menu, details.mealId), details.needs};
}

QString ReadCells(const DetailsCells& cells, std::optional<Menu>& menu, MemberDetails& details) {
    details = {};
    const QString reply = cells.reply.trimmed();
    const auto is = [&reply](std::int16_t answer) {
        return reply.compare(AnswerText(answer), Qt::CaseInsensitive) == 0;
    };
    if (reply.isEmpty() || is(reply::NoReply)) {
        details.answer = reply::NoReply;
    } else if (is(reply::Attending)) {
        details.answer = reply::Attending;
    } else if (is(reply::Declined)) {
        details.answer = reply::Declined;
    } else {
        return QStringLiteral("\"Reply\" is \"%1\", not No reply yet, Attending or Declined")
            .arg(reply);
    }
    const QString meal = cells.meal.trimmed();
    if (!meal.isEmpty()) {
        // The caller passes the same optional for row after row, so only the first named meal
        // loads the menu. A failed load leaves it unset, and the next such row tries again.
        if (!menu) {
            Menu stored;
            if (!LoadMenu(stored)) {
                return QStringLiteral("the menu cannot be read");
            }
            menu = std::move(stored);
        }
        for (const MealRow& row : *menu) {
            if (row.name.trimmed().compare(meal, Qt::CaseInsensitive) == 0) {
                details.mealId = row.id;
            }
        }
        // Zero is still the reset value here, meaning no menu row matched.
        if (details.mealId == 0) {
            return QStringLiteral("the meal \"%1\" is not on the menu").arg(meal);
        }
    }
    details.needs = cells.needs.trimmed();
    if (details.needs.size() > reply::NeedsWidth) {
        return QStringLiteral("\"Dietary needs\" is longer than %1 characters")
            .arg(reply::NeedsWidth);
    }
    return {};
}

} // namespace guestcsv
