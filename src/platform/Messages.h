// The private messages between the program's windows (the first user message
// number 1024 plus an offset). They travel as post::MessageEvent
// (store/Post.h): "post" queues them, "send" delivers them at once.
#pragma once

// The shared controls' messages 1128 (ContextHelp), 1129 (DeleteKey) and
// 1130 (MinimiseMain) are declared with the controls themselves.
#include "platform/SharedControls.h"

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

} // namespace msg
