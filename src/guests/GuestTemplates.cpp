// SPDX-License-Identifier: GPL-3.0-or-later
#include "guests/GuestTemplates.h"

#include "toolkit/HelpContexts.h"

namespace tmpl {

using namespace dlg;

namespace {

// The layouts below are measured for this face and size.
constexpr const char* kFace = LayoutFace;
constexpr int kPointSize = LayoutPointSize;

// Edits of the families' texts hold at most these many characters (a line
// break counting as the two characters it is stored as): no more than the
// fields that store them keep.
constexpr int kLastNameLimit = FieldWidth(guest::Fields[guest::FamilyName - 1]);
// Four address lines spend six of the 80 characters on their three line breaks, which leaves 74
// for text.
constexpr int kAddressLimit = 80;
constexpr int kPhoneLimit = 14;
constexpr int kInsideLimit = guestfamily::InsideLimit;
// The same value as MemberNameLimit in GuestRecords.h, which caps the names as held and shown; the
// two have to be changed together.
constexpr int kMemberNameLimit = 25;
constexpr int kGiftLimit = 40;
// Raising a limit above the width of a field named here stops the build, instead of letting a
// dialog accept text that the field cannot keep. Field numbers start at 1 and the Fields arrays at
// 0, hence the "- 1". The last name needs no check, as its limit is the field width itself.
static_assert(kAddressLimit <= FieldWidth(guest::Fields[guest::Address - 1]) &&
              kPhoneLimit <= FieldWidth(guest::Fields[guest::Phone - 1]) &&
              kMemberNameLimit <= FieldWidth(names::Fields[names::Name - 1]) &&
              kGiftLimit <= FieldWidth(guest::Fields[guest::WeddingGift - 1]) &&
              kGiftLimit <= FieldWidth(guest::Fields[guest::ShowerStore - 1]));
// This limit and kNotesLimit take no part in the assertion above, so a change to either has to be
// compared with the stored fields by hand.
constexpr int kDateLimit = 8;
constexpr int kNotesLimit = 2047;

// Group on the Bride button opens the radio set and Group on the Invitations box ends it, so Groom
// has to stay between them. The bottom buttons are 35 wide and 38 apart, from 7 to 197; the last
// ends at 232, leaving the same margin of 7 in the width of 239, so a further button needs a wider
// dialog. The letters after "&" are the keyboard shortcuts and must stay distinct within a dialog.
const Control kMainGuestControls[] = {
    {NoId, Kind::Static, "Last Name:", 7, 8, 40, 8},
    {mainguest::LastName, Kind::Edit, "", 54, 6, 95, 12, NoStyle, kLastNameLimit, nullptr,
     helpctx::GuestLastName},
    {NoId, Kind::Static, "Address as it should appear on invitation:", 7, 24, 137, 8},
    {mainguest::Address, Kind::MultiLineEdit, "", 7, 34, 142, 38, WantReturn, kAddressLimit,
     nullptr, helpctx::GuestAddress},
    {NoId, Kind::Static, "Phone Number:", 7, 83, 52, 8},
    {mainguest::Phone, Kind::Edit, "", 65, 81, 84, 12, NoStyle, kPhoneLimit, filter::Phone,
     helpctx::GuestPhone},
    {mainguest::GuestsOf, Kind::GroupBox, "Guests of:", 159, 2, 73, 36},
    // The radio buttons and check boxes are 65 units wide, so that
    // "Announcement:" fits beside its box; they end inside their frames.
    {mainguest::Bride, Kind::RadioButton, "Bride:", 165, 12, 65, 12, Group | LeftText, 0, nullptr,
     helpctx::GuestOfBride},
    {mainguest::Groom, Kind::RadioButton, "Groom:", 165, 22, 65, 12, LeftText, 0, nullptr,
     helpctx::GuestOfGroom},
    {mainguest::Invitations, Kind::GroupBox, "Invitations:", 159, 44, 73, 49, Group},
    {mainguest::Announcement, Kind::CheckBox, "Announcement:", 165, 54, 65, 12, LeftText, 0,
     nullptr, helpctx::GuestAnnouncement},
    {mainguest::Ceremony, Kind::CheckBox, "Ceremony:", 165, 65, 65, 12, LeftText, 0, nullptr,
     helpctx::GuestCeremony},
    {mainguest::Reception, Kind::CheckBox, "Reception:", 165, 76, 65, 12, LeftText, 0, nullptr,
     helpctx::GuestReception},
    {IdOk, Kind::DefPushButton, "&OK", 7, 98, 35, 14},
    {IdCancel, Kind::PushButton, "&Cancel", 45, 98, 35, 14},
    {mainguest::Help, Kind::PushButton, "&Help", 83, 98, 35, 14},
    {mainguest::Family, Kind::PushButton, "&Family", 121, 98, 35, 14},
    {mainguest::Gifts, Kind::PushButton, "&Gifts", 159, 98, 35, 14},
    {mainguest::Notes, Kind::PushButton, "&Notes", 197, 98, 35, 14},
};
// The control array is passed without a count, so a control added to it needs no second number
// here, only a larger size when it does not fit.
const Template kMainGuest{"MainGuest",        "Guest Info", 239,       118,
                          kMainGuestControls, kFace,        kPointSize};

// The four list boxes stand side by side from the same top, 17, as columns of one table. Only
// Names can be reached with Tab; the other three carry NoTabStop. The Reply column and the Details
// button come at the end of the array, and so last in the control order, although they are drawn
// at the right of the rows above.
const Control kGuestFamilyControls[] = {
    {NoId, Kind::Static, "Name:", 6, 6, 42, 8},
    {NoId, Kind::Static, "Child?", 140, 6, 23, 8},
    {NoId, Kind::Static, "RSVP?", 168, 6, 23, 8},
    {guestfamily::Names, Kind::ListBox, "", 5, 17, 124, 50, NoStyle, 0, nullptr,
     helpctx::FamilyNames},
    {guestfamily::Child, Kind::ListBox, "", 143, 17, 16, 50, NoTabStop},
    {guestfamily::Rsvp, Kind::ListBox, "", 171, 17, 16, 49, NoTabStop},
    {NoId, Kind::Static, "Inside Envelope:", 6, 73, 57, 8},
    {guestfamily::Inside, Kind::MultiLineEdit, "", 5, 83, 152, 21, WantReturn, kInsideLimit,
     nullptr, helpctx::FamilyInside},
    {guestfamily::Fill, Kind::PushButton, "<< &Fill   ", 161, 73, 35, 14, NoStyle, 0, nullptr,
     helpctx::FamilyFill},
    {guestfamily::Clear, Kind::PushButton, "<< C&lear", 161, 90, 35, 14, NoStyle, 0, nullptr,
     helpctx::FamilyClear},
    {IdOk, Kind::DefPushButton, "&OK", 5, 111, 35, 14},
    {IdCancel, Kind::PushButton, "&Cancel", 44, 111, 35, 14},
    {guestfamily::Help, Kind::PushButton, "&Help", 83, 111, 35, 14},
    {guestfamily::Add, Kind::PushButton, "&Add", 122, 111, 35, 14, NoStyle, 0, nullptr,
     helpctx::FamilyAdd},
    {guestfamily::Delete, Kind::PushButton, "&Delete", 161, 111, 35, 14, NoStyle, 0, nullptr,
     helpctx::FamilyDelete},
    {NoId, Kind::Static, "Reply:", 198, 6, 38, 8},
    {guestfamily::Marks, Kind::ListBox, "", 199, 17, 36, 50, NoTabStop},
    {guestfamily::Details, Kind::PushButton, "De&tails...", 200, 111, 36, 14, NoStyle, 0, nullptr,
     helpctx::MemberDetails},
};
// The Details button ends at 200 + 36 = 236, which leaves the same margin of 5 on the right as the
// lists and buttons have on the left.
const Template kGuestFamily{"GuestFamily", "Family Members", 241, 131, kGuestFamilyControls,
                            kFace,         kPointSize};

// LeftText puts each caption to the left of its box, so with equal x and width the two boxes line
// up at the right.
const Control kFamilyEntryControls[] = {
    {NoId, Kind::Static, "Name:", 6, 7, 23, 8},
    {familyentry::Name, Kind::Edit, "", 35, 5, 91, 12, NoStyle, kMemberNameLimit, nullptr,
     helpctx::MemberName},
    {familyentry::Child, Kind::CheckBox, "Child?", 26, 23, 85, 12, LeftText, 0, nullptr,
     helpctx::MemberChild},
    {familyentry::Rsvp, Kind::CheckBox, "RSVP?", 26, 39, 85, 12, LeftText, 0, nullptr,
     helpctx::MemberRsvp},
    {IdOk, Kind::DefPushButton, "&OK", 5, 58, 35, 14},
    {IdCancel, Kind::PushButton, "&Cancel", 50, 58, 35, 14},
    {familyentry::Help, Kind::PushButton, "&Help", 96, 58, 35, 14},
};
const Template kFamilyEntry{
    "FamilyEntry", "Family Member Entry", 137, 77, kFamilyEntryControls, kFace, kPointSize};

// The shower half repeats the wedding half 53 units lower: the gift edits are at 16 and 69, the
// stores at 29 and 82, the dates at 42 and 95. A row added to one half has to shift everything
// below it. The thank-you boxes end at 86 + 73 = 159, level with the right edge of the edits at 32
// + 127.
const Control kGuestGiftsControls[] = {
    {NoId, Kind::Static, "Wedding:", 32, 5, 33, 9},
    {NoId, Kind::Static, "Gift:", 5, 18, 25, 8},
    {guestgifts::WeddingGift, Kind::Edit, "", 32, 16, 127, 12, NoStyle, kGiftLimit, nullptr,
     helpctx::WeddingGift},
    {NoId, Kind::Static, "Store:", 5, 31, 25, 8},
    {guestgifts::WeddingStore, Kind::Edit, "", 32, 29, 127, 12, NoStyle, kGiftLimit, nullptr,
     helpctx::WeddingGiftStore},
    {NoId, Kind::Static, "Date:", 5, 44, 25, 8},
    {guestgifts::WeddingDate, Kind::DateEdit, "", 32, 42, 39, 12, NoStyle, kDateLimit, nullptr,
     helpctx::WeddingGiftDate},
    {guestgifts::WeddingThanks, Kind::CheckBox, "Thank-you Note:", 86, 42, 73, 12, LeftText, 0,
     nullptr, helpctx::WeddingGiftThanks},
    {NoId, Kind::Static, "Shower:", 32, 58, 28, 9},
    {NoId, Kind::Static, "Gift:", 5, 71, 25, 8},
    {guestgifts::ShowerGift, Kind::Edit, "", 32, 69, 127, 12, NoStyle, kGiftLimit, nullptr,
     helpctx::ShowerGift},
    {NoId, Kind::Static, "Store:", 5, 84, 25, 8},
    {guestgifts::ShowerStore, Kind::Edit, "", 32, 82, 127, 12, NoStyle, kGiftLimit, nullptr,
     helpctx::ShowerGiftStore},
    {NoId, Kind::Static, "Date:", 5, 97, 25, 8},
    {guestgifts::ShowerDate, Kind::DateEdit, "", 32, 95, 39, 12, NoStyle, kDateLimit, nullptr,
     helpctx::ShowerGiftDate},
    {guestgifts::ShowerThanks, Kind::CheckBox, "Thank-you Note:", 86, 95, 73, 12, LeftText, 0,
     nullptr, helpctx::ShowerGiftThanks},
    {IdOk, Kind::DefPushButton, "&OK", 14, 117, 35, 14},
    {IdCancel, Kind::PushButton, "&Cancel", 66, 117, 35, 14},
    {guestgifts::Help, Kind::PushButton, "&Help", 118, 117, 35, 14},
};
const Template kGuestGifts{"GuestGifts",        "Gifts Info", 168,       139,
                           kGuestGiftsControls, kFace,        kPointSize};

// WantReturn lets Enter start a new line in the text; without it the key would press the default
// button, OK, and close the dialog.
const Control kGuestNotesControls[] = {
    {guestnotes::Text, Kind::MultiLineEdit, "", 9, 10, 204, 57, WantReturn, kNotesLimit, nullptr,
     helpctx::GuestNotes},
    {IdOk, Kind::DefPushButton, "&OK", 17, 78, 35, 14},
    {IdCancel, Kind::PushButton, "&Cancel", 93, 78, 35, 14},
    {guestnotes::Help, Kind::PushButton, "&Help", 168, 78, 35, 14},
};
// The edit runs from 9 to 213, so the width of 222 gives it equal margins of 9.
const Template kGuestNotes{"GuestNotes", "Notes", 222, 98, kGuestNotesControls, kFace, kPointSize};

} // namespace

// The templates and their control arrays are private to this file, and these five functions hand
// them out. Each returns a reference to a constant with static storage, so a caller may keep it,
// and repeated calls give the same object.
const Template& MainGuest() {
    return kMainGuest;
}
const Template& GuestFamily() {
    return kGuestFamily;
}
const Template& FamilyEntry() {
    return kFamilyEntry;
}
const Template& GuestGifts() {
    return kGuestGifts;
}
const Template& GuestNotes() {
    return kGuestNotes;
}

} // namespace tmpl
