// SPDX-License-Identifier: GPL-3.0-or-later
// The two Utilities commands that take the guest list to and from a
// spreadsheet file, ExportGuestsCommand and ImportGuestsCommand (declared in
// guests/Guests.h; guests/GuestCsv.h has the file's columns).
//
// Export asks for the file in the desktop's save dialog and writes it in one
// piece: a temporary file beside it is renamed over it, so a failure leaves
// any older file as it was. Import asks for the file, shows how it was read,
// what it would add (families and members, those already stored unticked)
// and every row it refuses or seat it cannot take, and adds the ticked
// families on OK. Both end with a line saying how many families and guests
// were written or added.
#pragma once

#include <QString>
#include <functional>

// Tests: the file the file dialog answers (empty: cancelled). An empty
// function brings the desktop's dialog back.
enum class GuestFileDialog { Save, Open };
using GuestFileChooser = std::function<QString(GuestFileDialog)>;
void SetGuestFileChooserForTests(GuestFileChooser chooser);

// Files larger than this are not read (no guest list comes near it).
inline constexpr qint64 kGuestFileLimit = 64 * 1024 * 1024;
