// Memo fields as text (until the shared memo helpers are in the store layer).
#pragma once

#include "store/Engine.h"

#include <QString>

namespace vendornotes {

constexpr int NotesLimit = 2048;
// At most the memo's first NotesLimit bytes, ending at the first zero. ok
// (optional) tells whether every engine call went through.
QString ReadNotes(engine::RecordHandle record, engine::FieldNumber field, bool* ok = nullptr);
// The text followed by one zero byte into the buffer's memo. True on success.
bool WriteNotes(engine::RecordHandle record, engine::FieldNumber field, const QString& text);

} // namespace vendornotes
