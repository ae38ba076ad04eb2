/*
 * Moves text between a QString and a memo field as UTF-8 bytes ended by a zero. Both functions
 * open the memo, transfer everything in one call and close it, and a failed close makes the whole
 * operation fail. Sizes and limits count bytes, not characters.
 */
#include "services/VendorNotes.h"

#include "store/Errors.h"

#include <QByteArray>

#include <algorithm>

namespace vendornotes {

QString ReadNotes(engine::RecordHandle record, engine::FieldNumber field, bool* ok) {
    if (ok) {
        *ok = false;
    }
    engine::MemoHandle memo = 0;
    const engine::Result opened = engine::OpenMemoRead(record, field, memo);
    bool read = !EngineFailed(opened);
    if (opened != engine::Ok) {
        return {};
    }
    std::int32_t size = 0;
    QByteArray bytes;
    read = read && !EngineFailed(engine::MemoSize(memo, size));
    // An empty memo skips the read and still counts as success: the result is the empty text with
    // ok set to true.
    if (read && size > 0) {
        read = !EngineFailed(engine::ReadMemo(memo, std::min(size, NotesLimit), 0, bytes));
    }
    const bool closed = !EngineFailed(engine::CloseMemo(memo, 1));
    if (!read || !closed) {
        return {};
    }
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0) {
        bytes.truncate(zero);
    }
    if (ok) {
        *ok = true;
    }
    return QString::fromUtf8(bytes.left(NotesLimit));
}

bool WriteNotes(engine::RecordHandle record, engine::FieldNumber field, const QString& text) {
    QByteArray bytes = text.toUtf8();
    // The zero is part of the size, so even an empty text writes one byte.
    bytes.append('\0');
    const auto size = static_cast<std::int32_t>(bytes.size());
    engine::MemoHandle memo = 0;
    const engine::Result opened = engine::OpenMemoWrite(record, field, memo, size, 0);
    const bool open = !EngineFailed(opened);
    if (opened != engine::Ok) {
        return false;
    }
    const bool written = open && !EngineFailed(engine::WriteMemo(memo, size, 0, bytes));
    const bool closed = !EngineFailed(engine::CloseMemo(memo, written ? 1 : 0));
    return written && closed;
}

} // namespace vendornotes
