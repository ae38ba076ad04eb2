// SPDX-License-Identifier: GPL-3.0-or-later
// The record helpers every subsystem builds its store operations on: a table
// opened with its record buffer and closed again on every path out, tables
// created with their indexes on first use, steps run in one transaction,
// memos read and written as text, short fields that may be blank, and key
// searches that tell "no (further) match" from a real failure.
//
// Every engine result passes through EngineFailed, so a failure shows its
// "Paradox Error" box and every later check of the run reports failure;
// each helper stops at the first failure and answers false.
//
//     TableRecord vendors;
//     if (!vendors.openOrCreate(vendor::Schema)) {
//         return false; // the box has been shown
//     }
//     bool found = false;
//     if (!FindKey(vendors, {id}, found)) {
//         return false;
//     }
//     if (found && !RunInTransaction([&] {
//             return !EngineFailed(engine::ReadRecord(vendors.record())) && ...;
//         })) {
//         return false;
//     }
//     // vendors closes its buffer and its table when it goes out of scope.
#pragma once

#include "store/Engine.h"
#include "store/Schema.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>

// One open table and one record buffer on it. Closing (explicitly or when
// the object goes) closes the buffer, then the table; a TableRecord that is
// not open closes nothing. After a failed open nothing of it stays open.
class TableRecord {
  public:
    TableRecord() = default;
    ~TableRecord();
    TableRecord(TableRecord&& other) noexcept;
    TableRecord& operator=(TableRecord&& other) noexcept;
    TableRecord(const TableRecord&) = delete;
    TableRecord& operator=(const TableRecord&) = delete;

    // Opens the table on its primary order (or on the secondary index of the
    // field `index`) and a record buffer on it.
    bool open(const schema::Table& table, engine::FieldNumber index = 0);
    // Opens the table when it exists; `exists` tells whether it did. True
    // also when it does not exist (nothing is then open).
    bool openExisting(const schema::Table& table, bool& exists);
    // Creates the table with its indexes when it does not exist yet, then
    // opens it. A table that cannot be opened shows "<Name> database is
    // corrupted." (ShowTableCorrupted) instead of the engine's box.
    bool openOrCreate(const schema::Table& table);
    // Closes the buffer and the table; false when either close failed.
    bool close();

    bool isOpen() const { return m_table != 0; }
    engine::TableHandle table() const { return m_table; }
    engine::RecordHandle record() const { return m_record; }

  private:
    // Opens without a box of its own: the raw result of the failing call;
    // tableOpened tells whether the table itself opened.
    engine::Result openRaw(const QString& name, engine::FieldNumber index, bool& tableOpened);

    engine::TableHandle m_table = 0;
    engine::RecordHandle m_record = 0;
};

// Creates the table with its primary index over its key fields (and its
// maintained secondary index, where it has one) unless it exists already.
bool CreateTableIfMissing(const schema::Table& table);

// The box for a table that exists but cannot be opened: its name followed by
// " database is corrupted.\n\r" and "Please re-install the software.",
// caption "Error...", stop icon.
void ShowTableCorrupted(const QString& tableName);

// Runs body inside one engine transaction: committed when body succeeds,
// rolled back when it fails (or when the commit fails). True when body
// succeeded and the commit held. Inside a running transaction body simply
// runs as part of it.
bool RunInTransaction(const std::function<bool()>& body);

// Reads a memo as text: at most its first NotesLimit characters, ending at
// the first zero. ok (optional) tells whether every engine call went through.
constexpr int NotesLimit = 2048;
QString ReadNotes(engine::RecordHandle record, engine::FieldNumber field, bool* ok = nullptr);
// Writes the text (followed by one zero byte) into the buffer's memo; the
// next insert or update of the record stores it. True on success.
bool WriteNotes(engine::RecordHandle record, engine::FieldNumber field, const QString& text);

// Gets a short integer field, a blank field counting as 0 (a new record's
// fields are blank until they are first stored).
bool GetShortOrZero(engine::RecordHandle record, engine::FieldNumber field, std::int16_t& value);

// True when a search's (or a step's) nonzero result only means "no (further)
// match" or "end of table": no failure, and nothing to show.
bool SearchEnded(engine::Result code);

// Clears the buffer and puts the leading short key fields, in order.
bool SetKey(engine::RecordHandle record, std::initializer_list<std::int16_t> key);
// Searches for the first record whose leading key fields equal `key` (the
// buffer is cleared first). found: the match is the current record (not yet
// read into the buffer); not found is no failure.
bool FindKey(const TableRecord& table, std::initializer_list<std::int16_t> key, bool& found);
// Makes every record whose leading key fields equal `key` current in turn,
// in key order, and runs visit on it (visit reads what it needs). Stops with
// false when visit answers false or an engine call failed; true at the end
// of the matches.
bool ForEachMatch(const TableRecord& table, std::initializer_list<std::int16_t> key,
                  const std::function<bool()>& visit);
// Makes every record of an open table current in turn, in the table's
// order, and runs visit on it (visit reads what it needs, as for
// ForEachMatch). Stops with false when visit answers false or an engine
// call failed. count, when given, is set to the number of records.
bool ForEachRecord(const TableRecord& table, const std::function<bool()>& visit,
                   std::int32_t* count = nullptr);
// The same with each record read into the buffer before visit sees it.
bool ForEachReadRecord(const TableRecord& table, const std::function<bool()>& visit,
                       std::int32_t* count = nullptr);

// Deletes every record whose leading key fields equal `key`. False when an
// engine call failed.
bool DeleteMatches(const TableRecord& table, std::initializer_list<std::int16_t> key);

// Opens a table that must exist for what the caller does: when it does not,
// `text` is shown in a box with the stop icon under `caption`. False then,
// and (after the engine's box) when it cannot be opened.
bool OpenRequired(TableRecord& table, const schema::Table& schema, const char* text,
                  const char* caption);
