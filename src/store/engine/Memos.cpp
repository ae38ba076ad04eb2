// SPDX-License-Identifier: GPL-3.0-or-later
// Memo fields: a memo's bytes are kept with its record buffer while it is
// open, and the buffer's next insert or update stores them.

#include "store/engine/State.h"

#include <algorithm>

namespace engine {

using namespace detail;

namespace {

// Checks that the record buffer, its table and the field exist, that the field is a memo, and that
// no other handle has the same field of the same buffer open. The handle is set to 0 first and
// gets its value only on success, so a failed open leaves 0 behind.
Result OpenMemo(const char* operation, RecordHandle record, FieldNumber field, MemoHandle& memo,
                bool writing, std::int32_t size) {
    memo = 0;
    if (Result r = Enter(operation); r != Ok) {
        return r;
    }
    Record* rec = FindRecord(record);
    Table* t = rec ? FindTable(rec->table) : nullptr;
    if (!t) {
        return InvalidRecordHandle;
    }
    if (field < 1 || field > t->file->fields.size()) {
        return InvalidFieldHandle;
    }
    if (t->file->fields[field - 1].kind != Kind::Memo) {
        return DataTypeMismatch;
    }
    for (const auto& [h, m] : g.memos) {
        if (m->record == record && m->field == field) {
            return BlobAlreadyOpen;
        }
    }
    if (writing && size < 0) {
        return InvalidBlobSize;
    }
    const MemoHandle h = FreeHandle(g.memos);
    if (h == 0) {
        return InvalidBlobHandle;
    }
    auto m = std::make_unique<Memo>();
    m->record = record;
    m->field = field;
    m->writing = writing;
    // The bytes come from the record buffer, not from the table: a reader sees what the last read
    // or put left there, and a blank field opens as an empty memo.
    const QVariant& value = rec->values[field - 1];
    if (writing) {
        // A memo opened for writing starts as exactly `size` zero bytes, not as the old content.
        // WriteMemo fills it in pieces but cannot make it longer, and what is not written stays
        // zero.
        m->data = QByteArray(size, '\0');
    } else if (!value.isNull()) {
        m->data = value.toByteArray();
    }
    g.memos.emplace(h, std::move(m));
    memo = h;
    return Ok;
}

Result MemoFor(const char* operation, MemoHandle memo, Memo*& m) {
    m = nullptr;
    if (Result r = Enter(operation); r != Ok) {
        return r;
    }
    m = FindMemo(memo);
    return m ? Ok : InvalidBlobHandle;
}

} // namespace

Result OpenMemoRead(RecordHandle record, FieldNumber field, MemoHandle& memo) {
    return OpenMemo("OpenMemoRead", record, field, memo, false, 0);
}

Result OpenMemoWrite(RecordHandle record, FieldNumber field, MemoHandle& memo, std::int32_t size,
                     int reserved) {
    Q_UNUSED(reserved);
    return OpenMemo("OpenMemoWrite", record, field, memo, true, size);
}

Result MemoSize(MemoHandle memo, std::int32_t& size) {
    size = 0;
    Memo* m = nullptr;
    Result r = MemoFor("MemoSize", memo, m);
    if (r == Ok) {
        size = static_cast<std::int32_t>(m->data.size());
    }
    return r;
}

Result ReadMemo(MemoHandle memo, std::int32_t count, std::int32_t offset, QByteArray& bytes) {
    bytes.clear();
    Memo* m = nullptr;
    if (Result r = MemoFor("ReadMemo", memo, m); r != Ok) {
        return r;
    }
    if (m->writing) {
        return BlobOpenModeNA;
    }
    // The sum is taken in 64 bits so that two large arguments cannot overflow. Of 10 bytes, offset
    // 8 with count 3 is refused (11 > 10), while offset 10 with count 0 gives an empty result.
    if (offset < 0 || count < 0 || static_cast<qint64>(offset) + count > m->data.size()) {
        return InvalidBlobOffset;
    }
    bytes = m->data.mid(offset, count);
    return Ok;
}

Result WriteMemo(MemoHandle memo, std::int32_t count, std::int32_t offset,
                 const QByteArray& bytes) {
    Memo* m = nullptr;
    if (Result r = MemoFor("WriteMemo", memo, m); r != Ok) {
        return r;
    }
    if (!m->writing) {
        return BlobOpenModeNA;
    }
    if (offset < 0 || count < 0 || count > bytes.size() ||
        static_cast<qint64>(offset) + count > m->data.size()) {
        return InvalidBlobOffset;
    }
    std::copy(bytes.constBegin(), bytes.constBegin() + count, m->data.begin() + offset);
    return Ok;
}

Result CloseMemo(MemoHandle memo, int keep) {
    Memo* m = nullptr;
    if (Result r = MemoFor("CloseMemo", memo, m); r != Ok) {
        return r;
    }
    // The field changes only here, and only for a writer closed with `keep` set; otherwise the
    // written bytes are dropped and the field keeps its value. For a reader `keep` has no effect.
    if (m->writing && keep) {
        Record* rec = FindRecord(m->record);
        if (rec && m->field >= 1 && m->field <= rec->values.size()) {
            rec->values[m->field - 1] = m->data;
        }
    }
    g.memos.erase(memo);
    return Ok;
}

} // namespace engine
