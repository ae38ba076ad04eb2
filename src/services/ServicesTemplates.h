// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog template of the services dialog, with its control ids.
#pragma once

#include "toolkit/DialogTemplate.h"

namespace tmpl {

// "MainVendor": one vendor.
namespace mainvendor {
enum Id : int {
    Name = 101,
    Address = 102,
    Service = 103,
    Phone = 104,
    Contact = 105,
    Quote = 106,
    Date = 107,
    Notes = 108,
    Help = 109,
};
// Most characters each edit takes (a line break counting as the two
// characters it is stored as).
inline constexpr int NameLimit = 40;
inline constexpr int AddressLimit = 120;
inline constexpr int ServiceLimit = 40;
inline constexpr int PhoneLimit = 14;
inline constexpr int ContactLimit = 40;
inline constexpr int QuoteLimit = 40;
inline constexpr int DateLimit = 8;
inline constexpr int NotesLimit = 2047;
} // namespace mainvendor
const dlg::Template& MainVendor();

} // namespace tmpl
