// SPDX-License-Identifier: GPL-3.0-or-later
// The private messages between the program's windows (message numbers from
// 1024 on, each 1024 plus an offset). They travel as post::MessageEvent
// (store/Post.h): "post" queues them, "send" delivers them at once.
#pragma once

#include <cstdint>

namespace msg {

inline constexpr int FirstUser = 1024;

// The name list's chosen action, queued to its owner (guests).
inline constexpr int NameListResult = 1124;
// The text exchange between the family members dialog and the guest dialog.
inline constexpr int GuestTextExchange = 1125;

// Sent to the main window by the backup path dialog: lParam is a
// `const QString*` (valid during the send only) with the confirmed path,
// which becomes BackupPath.
inline constexpr int SetBackupPath = 1126;

// Posted to the main window by every child window when it is made
// (wParam ChildOpened) and destroyed (ChildClosed); start-up posts
// ChildCountRefresh. Keeps OpenChildCount and greys the Window menu.
inline constexpr int ChildCount = 1127;
inline constexpr std::intptr_t ChildClosed = 0;
inline constexpr std::intptr_t ChildOpened = 1;
inline constexpr std::intptr_t ChildCountRefresh = 2;

// Posted by the shared controls (toolkit/SharedControls.h): F1 asks the
// main window for context help, Delete asks the control's own dialog or
// panel to delete, F9 asks the main window to minimise itself.
inline constexpr int ContextHelp = 1128;
inline constexpr int DeleteKey = 1129;
inline constexpr int MinimiseMain = 1130;

} // namespace msg
