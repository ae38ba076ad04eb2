// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog templates of the guest dialogs, with their control ids.
#pragma once

#include "store/Schema.h"
#include "toolkit/DialogTemplate.h"

namespace tmpl {

// The most characters a text field holds ("A20": 20). An edit whose text is
// stored in a field takes no more than this, so that nothing typed is cut
// off without a word when it is stored.
constexpr int FieldWidth(const schema::Field& field) {
    int width = 0;
    for (const char* c = field.type + 1; *c >= '0' && *c <= '9'; ++c) {
        width = width * 10 + (*c - '0');
    }
    return width;
}

// "MainGuest": one family.
namespace mainguest {
enum Id : int {
    LastName = 101,
    Address = 102,
    Phone = 103,
    GuestsOf = 104,
    Bride = 105,
    Groom = 106,
    Invitations = 107,
    Announcement = 108,
    Ceremony = 109,
    Reception = 110,
    Help = 111,
    Family = 112,
    Gifts = 113,
    Notes = 114,
};
}
const dlg::Template& MainGuest();

// "GuestFamily": the members of one family and its inside-envelope text.
namespace guestfamily {
enum Id : int {
    Names = 101,
    Child = 102,
    Rsvp = 103,
    Inside = 104,
    Help = 106,
    Add = 107,
    Delete = 108,
    Fill = 109,
    Clear = 110,
    // The members' replies, meals and dietary needs: their short marks and
    // the button to the Member Details dialog.
    Marks = 111,
    Details = 112,
};
// The inside-envelope edit holds what Guest's Inside field keeps.
inline constexpr int InsideLimit = FieldWidth(guest::Fields[guest::Inside - 1]);
} // namespace guestfamily
const dlg::Template& GuestFamily();

// "FamilyEntry": one member.
namespace familyentry {
enum Id : int { Name = 101, Child = 102, Rsvp = 103, Help = 105 };
}
const dlg::Template& FamilyEntry();

// "GuestGifts": the wedding and shower gifts.
namespace guestgifts {
enum Id : int {
    WeddingGift = 101,
    WeddingStore = 102,
    WeddingDate = 103,
    WeddingThanks = 104,
    ShowerGift = 105,
    ShowerStore = 106,
    ShowerDate = 107,
    ShowerThanks = 108,
    Help = 109,
};
}
const dlg::Template& GuestGifts();

// "GuestNotes": the family's free notes.
namespace guestnotes {
enum Id : int { Text = 101, Help = 102 };
}
const dlg::Template& GuestNotes();

} // namespace tmpl
