// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/ServicesTemplates.h"

#include "toolkit/HelpContexts.h"

namespace tmpl {

using namespace dlg;
using namespace mainvendor;

namespace {

// clang-format off
const Control kMainVendorControls[] = {
    {NoId, Kind::Static, "Name:", 32, 6, 25, 8, AlignRight | NoWrap},
    {mainvendor::Name, Kind::Edit, "", 61, 4, 165, 12, NoStyle, NameLimit, nullptr,
     helpctx::VendorName},
    {NoId, Kind::Static, "Address:", 24, 20, 33, 8, AlignRight | NoWrap},
    {mainvendor::Address, Kind::MultiLineEdit, "", 61, 17, 165, 29, WantReturn, AddressLimit,
     nullptr, helpctx::VendorAddress},
    {NoId, Kind::Static, "Type of Service:", 2, 49, 55, 8, AlignRight | NoWrap},
    {mainvendor::Service, Kind::Edit, "", 61, 47, 165, 12, NoStyle, ServiceLimit, nullptr,
     helpctx::VendorService},
    {NoId, Kind::Static, "Phone:", 30, 62, 27, 8, AlignRight | NoWrap},
    {mainvendor::Phone, Kind::Edit, "", 61, 60, 63, 12, NoStyle, PhoneLimit, filter::Phone,
     helpctx::VendorPhone},
    {NoId, Kind::Static, "Contact:", 30, 75, 27, 8, AlignRight | NoWrap},
    {mainvendor::Contact, Kind::Edit, "", 61, 73, 63, 12, NoStyle, ContactLimit, nullptr,
     helpctx::VendorContact},
    {NoId, Kind::Static, "Quote:", 140, 62, 24, 8, AlignRight | NoWrap},
    {mainvendor::Quote, Kind::Edit, "", 168, 60, 58, 12, NoStyle, QuoteLimit, nullptr,
     helpctx::VendorQuote},
    {NoId, Kind::Static, "Date:", 144, 75, 20, 8, AlignRight | NoWrap},
    {mainvendor::Date, Kind::DateEdit, "", 168, 73, 58, 12, NoStyle, DateLimit, nullptr,
     helpctx::VendorDate},
    {NoId, Kind::BlackFrame, "", 7, 90, 29, 11},
    {NoId, Kind::Static, "Notes:", 10, 91, 23, 8, NoWrap},
    {mainvendor::Notes, Kind::MultiLineEdit, "", 6, 100, 220, 39, WantReturn, NotesLimit,
     nullptr, helpctx::VendorNotes},
    {IdOk, Kind::DefPushButton, "&OK", 54, 145, 35, 14},
    {IdCancel, Kind::PushButton, "&Cancel", 98, 145, 35, 14},
    {mainvendor::Help, Kind::PushButton, "&Help", 142, 145, 35, 14},
};
// clang-format on
const Template kMainVendor{"MainVendor", "Services Info", 232, 165, kMainVendorControls,
                           LayoutFace,   LayoutPointSize};

} // namespace

// The reference is to one constant in static storage, so it and the control table behind it stay
// valid for the whole run and no caller frees them. Positions in the table depend on each other:
// the right-aligned labels beside the left edits end at 57 (32 + 25 for the name), four units
// before the edits at 61, and those beside the right edits end at 164, before the edits at 168.
// Widening a label means moving its start back by as much.
const Template& MainVendor() {
    // At one byte a character, the 2047 characters of the notes edit and the zero byte that
    // WriteNotes adds make exactly the 2048 bytes that ReadNotes reads back, so the two limits
    // must change together.
    return kMainVendor;
}

} // namespace tmpl
