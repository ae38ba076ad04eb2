// SPDX-License-Identifier: GPL-3.0-or-later
#include "guests/MemberDetails.h"

#include "store/Records.h"

#include <algorithm>

// Loads and saves the details that lie beside a member list, matched by index, and turns them into
// short display text. Loading sizes the details to the list and then fills them from stored rows
// found by family and member id. Saving runs members first and details second, so that the rows
// are keyed by the ids the list holds after SaveMembers.
bool LoadMemberDetails(std::int16_t familyId, const MemberList& list, DetailsList& details) {
    details.assign(list.size(), MemberDetails{});
    DetailsMap stored;
    if (!LoadDetails(stored, familyId)) {
        return false;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const auto found = stored.find({familyId, list[i].memberId});
        if (list[i].memberId > 0 && found != stored.end()) {
            details[i] = found->second;
        }
    }
    return true;
}

bool SaveMembersAndDetails(GuestStore& store, std::int16_t familyId, MemberList& list,
                           std::int16_t& highestId, const DetailsList& details) {
    // The table is asked for only when some entry has details to store.
    const bool any = std::any_of(details.begin(), details.end(),
                                 [](const MemberDetails& d) { return !d.isEmpty(); });
    if (any && !CreateDetailsTable()) {
        return false;
    }
    // Work goes on in copies, so a failed save leaves the caller's list and highest id as they
    // were.
    MemberList working = list;
    std::int16_t highest = highestId;
    const bool saved = RunInTransaction([&] {
        if (!store.SaveMembers(familyId, working, highest)) {
            return false;
        }
        for (size_t i = 0; i < working.size(); ++i) {
            const MemberDetails none;
            // A details list shorter than the members counts as empty details for the rest.
            const MemberDetails& d = i < details.size() ? details[i] : none;
            if (working[i].memberId > 0 && !SaveMemberDetails(familyId, working[i].memberId, d)) {
                return false;
            }
        }
        return true;
    });
    if (!saved) {
        return false;
    }
    list = std::move(working);
    highestId = highest;
    return true;
}

QString DetailsMark(const MemberDetails& details, const Menu& menu) {
    QString mark;
    mark += details.answer == reply::Attending  ? QLatin1Char('A')
            : details.answer == reply::Declined ? QLatin1Char('D')
                                                : QLatin1Char(' ');
    const QString meal = MealName(menu, details.mealId).trimmed();
    // A first character outside the basic plane takes two QChars, and cutting it in half would
    // give an invalid mark. Attending, "beef" and some needs give "AB*".
    mark += meal.isEmpty() ? QStringLiteral(" ")
                           : meal.left(meal.front().isHighSurrogate() ? 2 : 1).toUpper();
    mark += details.needs.trimmed().isEmpty() ? QLatin1Char(' ') : QLatin1Char('*');
    return mark;
}

QString AnswerText(std::int16_t answer) {
    switch (answer) {
    case reply::Attending:
        return QStringLiteral("Attending");
    case reply::Declined:
        return QStringLiteral("Declined");
    default:
        return QStringLiteral("No reply yet");
    }
}
