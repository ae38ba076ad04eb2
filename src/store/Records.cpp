// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Records.h"

#include "store/Errors.h"
#include "store/Notify.h"

#include <QByteArray>
#include <utility>

// Wraps the engine's handle-based calls in helpers that close what they open and answer false on
// failure. TableRecord owns a table handle and a record handle, with 0 meaning none, and the
// searches and walks move that table's current record. SetKey and Search are the steps under
// FindKey and ForEachMatch, and DeleteMatches repeats FindKey. Because EngineFailed can report an
// earlier failure for a call that succeeded, code that opens something also checks the raw result
// to know whether it must close it. The destructor drops the result of close, so callers who need
// it close explicitly.
TableRecord::~TableRecord() {
    close();
}

// The source's handles become 0, so each handle keeps a single owner and the source's destructor
// closes nothing.
TableRecord::TableRecord(TableRecord&& other) noexcept
    : m_table(std::exchange(other.m_table, 0)), m_record(std::exchange(other.m_record, 0)) {}

TableRecord& TableRecord::operator=(TableRecord&& other) noexcept {
    // Without this test, assigning an object to itself would close the very handles it is meant to
    // keep.
    if (this != &other) {
        close();
        m_table = std::exchange(other.m_table, 0);
        m_record = std::exchange(other.m_record, 0);
    }
    return *this;
}

// Returns the raw result so that openOrCreate can tell a table that would not open from a buffer
// that would not. The members are set only once both are open, so a failure leaves the object
// closed.
engine::Result TableRecord::openRaw(const QString& name, engine::FieldNumber index,
                                    bool& tableOpened) {
    close();
    engine::TableHandle table = 0;
    const engine::Result opened = engine::OpenTable(name, table, index, 1);
    tableOpened = opened == engine::Ok;
    if (!tableOpened) {
        return opened;
    }
    engine::RecordHandle record = 0;
    const engine::Result buffered = engine::OpenRecord(table, record);
    if (buffered != engine::Ok) {
        // The failure is what gets reported; this close is only tidying up.
        engine::CloseTable(table);
        return buffered;
    }
    m_table = table;
    m_record = record;
    return engine::Ok;
}

bool TableRecord::open(const schema::Table& table, engine::FieldNumber index) {
    bool tableOpened = false;
    // A call that went through still reports failure after an earlier one;
    // what it opened is then closed again rather than handed out.
    if (EngineFailed(openRaw(table.name(), index, tableOpened))) {
        close();
        return false;
    }
    return true;
}

bool TableRecord::openExisting(const schema::Table& table, bool& exists) {
    exists = false;
    close();
    if (EngineFailed(engine::TableExists(table.name(), exists))) {
        exists = false;
        return false;
    }
    // A missing table is a success with nothing open, so callers must look at exists before using
    // the handles. When the table is there but open fails, the result is false while exists stays
    // true.
    return !exists || open(table);
}

bool TableRecord::openOrCreate(const schema::Table& table) {
    close();
    if (!CreateTableIfMissing(table)) {
        return false;
    }
    bool tableOpened = false;
    // Uses openRaw instead of open because a table that will not open gets its own message. That
    // result does not go through EngineFailed, so this path neither sets EngineErrorFlag nor adds
    // to the failure count.
    const engine::Result opened = openRaw(table.name(), 0, tableOpened);
    if (!tableOpened) {
        ShowTableCorrupted(table.name());
        return false;
    }
    if (EngineFailed(opened)) {
        close();
        return false;
    }
    return true;
}

// The buffer is closed before the table it belongs to. CloseTable stands to the left of "&& ok",
// so it runs even when closing the buffer failed. The handles are zeroed either way, so a second
// call closes nothing and returns true.
bool TableRecord::close() {
    bool ok = true;
    if (m_record) {
        ok = !EngineFailed(engine::CloseRecord(m_record));
    }
    if (m_table) {
        ok = !EngineFailed(engine::CloseTable(m_table)) && ok;
    }
    m_record = 0;
    m_table = 0;
    return ok;
}

bool CreateTableIfMissing(const schema::Table& table) {
    const QString name = table.name();
    bool exists = false;
    if (EngineFailed(engine::TableExists(name, exists))) {
        return false;
    }
    if (exists) {
        return true;
    }
    return !EngineFailed(engine::CreateIndexedTable(name, table.fieldNames(), table.typeCodes(),
                                                    table.keyFieldCount(),
                                                    table.maintainedIndexField()));
}

void ShowTableCorrupted(const QString& tableName) {
    notify::Show(tableName + QStringLiteral(" database is corrupted.\n\r") +
                     QStringLiteral("Please re-install the software."),
                 QStringLiteral("Error..."), notify::Icon::Stop, notify::Buttons::Ok);
}

// After an engine failure earlier in the run EngineFailed reports failure even
// for calls that went through. A transaction or memo such a call opened is
// still open, so it is closed again by its raw result, never left open for
// the rest of the run.

bool RunInTransaction(const std::function<bool()>& body) {
    // A nested call does not roll back by itself: its false result must be passed up by the outer
    // body, whose own RunInTransaction then undoes everything.
    if (engine::InTransaction()) {
        return body();
    }
    const engine::Result begun = engine::BeginTransaction();
    const bool failed = EngineFailed(begun);
    if (begun != engine::Ok) {
        return false;
    }
    // When the begin went through but an earlier failure still counts, body is skipped and control
    // falls to the rollback, as it does after a failed body or commit.
    if (!failed && body() && !EngineFailed(engine::CommitTransaction())) {
        return true;
    }
    if (engine::InTransaction()) {
        EngineFailed(engine::RollbackTransaction());
    }
    return false;
}

QString ReadNotes(engine::RecordHandle record, engine::FieldNumber field, bool* ok) {
    // Stays false through every early return and turns true only at the end, so a caller can tell
    // an empty memo from a failed read.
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
    if (read && size > 0) {
        read = !EngineFailed(engine::ReadMemo(memo, size, 0, bytes));
    }
    // The memo is closed even after a failed read, and a failed close also discards the text.
    const bool closed = !EngineFailed(engine::CloseMemo(memo, 1));
    if (!read || !closed) {
        return {};
    }
    // WriteNotes ends the text with a zero byte, which is cut off here together with anything
    // behind it.
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0) {
        bytes.truncate(zero);
    }
    if (ok) {
        *ok = true;
    }
    // The limit is applied after decoding and counts QString's UTF-16 units, not bytes: 2048
    // letters "é" take 4096 bytes and are all kept.
    return QString::fromUtf8(bytes).left(NotesLimit);
}

bool WriteNotes(engine::RecordHandle record, engine::FieldNumber field, const QString& text) {
    QByteArray bytes = text.toUtf8();
    bytes.append('\0');
    // The size counts UTF-8 bytes and the closing zero: "é" gives 2 + 1 = 3, and an empty text
    // still writes 1 byte.
    const auto size = static_cast<std::int32_t>(bytes.size());
    engine::MemoHandle memo = 0;
    const engine::Result opened = engine::OpenMemoWrite(record, field, memo, size, 0);
    const bool open = !EngineFailed(opened);
    if (opened != engine::Ok) {
        return false;
    }
    const bool written = open && !EngineFailed(engine::WriteMemo(memo, size, 0, bytes));
    // The close runs after a failed write too, with 0 in place of 1 as its second argument. A
    // failed close makes the whole write fail.
    const bool closed = !EngineFailed(engine::CloseMemo(memo, written ? 1 : 0));
    return written && closed;
}

bool GetShortOrZero(engine::RecordHandle record, engine::FieldNumber field, std::int16_t& value) {
    value = 0;
    bool blank = false;
    if (EngineFailed(engine::IsBlank(record, field, blank))) {
        return false;
    }
    return blank || !EngineFailed(engine::GetShort(record, field, value));
}

bool SearchEnded(engine::Result code) {
    return code == engine::RecordNotFound || code == engine::EndOfTable;
}

bool SetKey(engine::RecordHandle record, std::initializer_list<std::int16_t> key) {
    if (EngineFailed(engine::ClearRecord(record))) {
        return false;
    }
    // Relies on the key being the table's leading fields, numbered from 1: {5, 2} puts 5 in field
    // 1 and 2 in field 2.
    engine::FieldNumber field = 1;
    for (const std::int16_t value : key) {
        if (EngineFailed(engine::PutShort(record, field, value))) {
            return false;
        }
        ++field;
    }
    return true;
}

namespace {
// found: a match became current; false only on a real failure.
bool Search(const TableRecord& table, int keyFields, int mode, bool& found) {
    const engine::Result result = engine::SearchKey(table.table(), table.record(), keyFields, mode);
    found = false;
    // Must come before EngineFailed: an ordinary "no match" is a nonzero code and would otherwise
    // show an error box and fail the rest of the command.
    if (SearchEnded(result)) {
        return true;
    }
    if (EngineFailed(result)) {
        return false;
    }
    found = true;
    return true;
}
} // namespace

bool FindKey(const TableRecord& table, std::initializer_list<std::int16_t> key, bool& found) {
    found = false;
    return SetKey(table.record(), key) &&
           Search(table, static_cast<int>(key.size()), engine::SearchFirst, found);
}

// The key is set once, and each SearchNext carries on from the current record and the buffer.
// visit may read the record, as its leading key fields equal the key anyway, but it must not move
// the table or change those fields. Three matches take four searches, the last of which ends the
// loop with true.
bool ForEachMatch(const TableRecord& table, std::initializer_list<std::int16_t> key,
                  const std::function<bool()>& visit) {
    if (!SetKey(table.record(), key)) {
        return false;
    }
    const auto keyFields = static_cast<int>(key.size());
    int mode = engine::SearchFirst;
    for (;;) {
        bool found = false;
        if (!Search(table, keyFields, mode, found)) {
            return false;
        }
        if (!found) {
            return true;
        }
        if (!visit()) {
            return false;
        }
        mode = engine::SearchNext;
    }
}

bool ForEachRecord(const TableRecord& table, const std::function<bool()>& visit,
                   std::int32_t* count) {
    // The count is taken once, before the walk, so visit must not add or delete records. An empty
    // table succeeds without a visit.
    std::int32_t records = 0;
    if (EngineFailed(engine::CountRecords(table.table(), records))) {
        return false;
    }
    if (count) {
        *count = records;
    }
    if (records > 0 && EngineFailed(engine::GotoFirst(table.table()))) {
        return false;
    }
    // Steps only between records: three records need two GotoNext calls, so the walk never runs
    // into the end of the table, which EngineFailed would treat as a failure.
    for (std::int32_t i = 0; i < records; ++i) {
        if (!visit() || (i + 1 < records && EngineFailed(engine::GotoNext(table.table())))) {
            return false;
        }
    }
    return true;
}

bool ForEachReadRecord(const TableRecord& table, const std::function<bool()>& visit,
                       std::int32_t* count) {
    return ForEachRecord(
        table, [&] { return !EngineFailed(engine::ReadRecord(table.record())) && visit(); }, count);
}

bool OpenRequired(TableRecord& table, const schema::Table& schema, const char* text,
                  const char* caption) {
    bool exists = false;
    if (!table.openExisting(schema, exists)) {
        return false;
    }
    if (!exists) {
        notify::Show(QString::fromUtf8(text), QString::fromUtf8(caption), notify::Icon::Stop,
                     notify::Buttons::Ok);
    }
    return exists;
}

// Rows deleted before a failure stay deleted unless a transaction is running, which is why
// SaveVendorPayments reaches this from inside RunInTransaction.
bool DeleteMatches(const TableRecord& table, std::initializer_list<std::int16_t> key) {
    // Each deletion makes the next row current, so the search starts over
    // every time.
    for (;;) {
        bool found = false;
        if (!FindKey(table, key, found)) {
            return false;
        }
        if (!found) {
            return true;
        }
        if (EngineFailed(engine::DeleteCurrent(table.table()))) {
            return false;
        }
    }
}
