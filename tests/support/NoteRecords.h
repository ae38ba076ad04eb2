// SPDX-License-Identifier: GPL-3.0-or-later
// Records with a 4 KB note each, for the tests that kill a writer before it
// commits: enough text that an uncommitted change spills from SQLite's cache
// into the table file itself, so that a hot journal is left beside it.
#pragma once

#include "store/Engine.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// Inserts the records numbered `first` to `last` (the first field), each of
// member `member` and name `name` (fields 2 and 3) with a note in the memo
// field `noteField`. Failures are not checked: a child process about to be
// killed calls it.
inline void InsertWithNotes(engine::RecordHandle record, int first, int last, std::int16_t member,
                            const QString& name, engine::FieldNumber noteField) {
    const QByteArray note(4096, 'n');
    for (int i = first; i <= last; ++i) {
        engine::ClearRecord(record);
        engine::PutShort(record, 1, static_cast<std::int16_t>(i));
        engine::PutShort(record, 2, member);
        engine::PutText(record, 3, name);
        engine::MemoHandle memo = 0;
        engine::OpenMemoWrite(record, noteField, memo, static_cast<std::int32_t>(note.size()));
        engine::WriteMemo(memo, static_cast<std::int32_t>(note.size()), 0, note);
        engine::CloseMemo(memo, 1);
        engine::InsertRecord(record);
    }
}
