// SPDX-License-Identifier: GPL-3.0-or-later
// The table engine: tables of typed fields kept in one SQLite file each
// (<Table>.DB in the current directory), reached through 16-bit handles and
// 16-bit result codes (0 = success). Fields count from 1.
//
// Field type codes: "An" text of at most n characters, "S" short integer,
// "D" date (a day number), "$" amount, "N" number, "Mn" memo.
// A blank field is SQL NULL, distinct from 0 and from the empty text.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>

namespace engine {

using Result = std::int16_t;
using TableHandle = std::int16_t;
using RecordHandle = std::int16_t;
using MemoHandle = std::int16_t;
using FieldNumber = std::int16_t;
using Date = std::int32_t;

// Result codes the engine itself gives (texts in ErrorText.h).
inline constexpr Result Ok = 0;
inline constexpr Result FileBusy = 3;
inline constexpr Result CouldNotFindFile = 5;
inline constexpr Result TableCorrupted = 6;
inline constexpr Result NoAccessToDirectory = 12;
inline constexpr Result TableWriteProtected = 22;
inline constexpr Result DataTypeMismatch = 30;
inline constexpr Result ArgumentOutOfRange = 31;
inline constexpr Result InvalidArgument = 33;
inline constexpr Result OutOfMemory = 40;
inline constexpr Result DiskFull = 41;
inline constexpr Result BlobOpenModeNA = 51;
inline constexpr Result BlobAlreadyOpen = 52;
inline constexpr Result InvalidBlobOffset = 53;
inline constexpr Result InvalidBlobSize = 54;
inline constexpr Result InvalidBlobHandle = 59;
inline constexpr Result CannotSearchOnBlob = 60;
inline constexpr Result NoMoreTableHandles = 72;
inline constexpr Result InvalidDate = 73;
inline constexpr Result InvalidFieldName = 74;
inline constexpr Result InvalidFieldHandle = 75;
inline constexpr Result InvalidTableHandle = 76;
inline constexpr Result EngineNotInitialized = 78;
inline constexpr Result EngineAlreadyInitialized = 82;
inline constexpr Result OperationOnOpenTable = 83;
inline constexpr Result RecordNotFound = 89;
inline constexpr Result TableIndexed = 94;
inline constexpr Result TableNotIndexed = 95;
inline constexpr Result KeyViolation = 97;
inline constexpr Result TableNameInvalid = 99;
inline constexpr Result EndOfTable = 101;
inline constexpr Result StartOfTable = 102;
inline constexpr Result NoMoreRecordHandles = 103;
inline constexpr Result InvalidRecordHandle = 104;
inline constexpr Result TableEmpty = 105;
inline constexpr Result InvalidFileName = 108;
inline constexpr Result BufferTooSmall = 117;
inline constexpr Result TableBusy = 118;
inline constexpr Result TableNotFound = 120;
inline constexpr Result SecondaryIndexNotFound = 121;
inline constexpr Result DiskWriteProtected = 124;
inline constexpr Result GeneralSystemError = 126;

// Index modes for AddIndex.
enum IndexMode : int { PrimaryIndex = 0, SecondaryIndex = 1, MaintainedSecondaryIndex = 2 };
// Search modes.
enum SearchMode : int { SearchFirst = 0, SearchNext = 1 };

// ---- Session --------------------------------------------------------------
Result InitSession(const QString& clientName, int shareMode);
Result FlushSession();
Result EndSession();
bool SessionOpen();

// ---- Tables by name -------------------------------------------------------
Result TableExists(const QString& name, bool& exists);
Result CreateTable(const QString& name, const QStringList& fieldNames,
                   const QStringList& typeCodes);
// Creates the table whole: with its primary index over the first
// keyFieldCount fields (0: none) and a maintained secondary index on
// maintainedField (0: none). The file is built under a temporary name and
// put in place in one step, so that no table ever stands without them.
Result CreateIndexedTable(const QString& name, const QStringList& fieldNames,
                          const QStringList& typeCodes, int keyFieldCount,
                          FieldNumber maintainedField);
// Mode 0: the primary (unique) index on the first fieldCount fields, added
// right after the table is created; `fields` is not looked at. Modes 1 and 2:
// a secondary index on the one field fields[0] (fieldCount 1).
Result AddIndex(const QString& name, int fieldCount, const QVector<FieldNumber>& fields, int mode);
Result DropIndex(const QString& name, FieldNumber field);
Result CopyTable(const QString& source, const QString& destination);
Result EmptyTable(const QString& name);
Result AddTable(const QString& source, const QString& destination);
Result DeleteTable(const QString& name);

// ---- Open tables ----------------------------------------------------------
// index 0: primary order (stored order without a primary index); otherwise
// the field number of a secondary index. saveEveryChange is always 1.
Result OpenTable(const QString& name, TableHandle& table, FieldNumber index = 0,
                 int saveEveryChange = 1);
Result CloseTable(TableHandle table);
Result CountRecords(TableHandle table, std::int32_t& count);
Result GotoRecord(TableHandle table, std::int32_t number);
Result GotoFirst(TableHandle table);
Result GotoNext(TableHandle table);
Result DeleteCurrent(TableHandle table);

// ---- Record buffers -------------------------------------------------------
Result OpenRecord(TableHandle table, RecordHandle& record);
Result CloseRecord(RecordHandle record);
Result ClearRecord(RecordHandle record);
Result ReadRecord(RecordHandle record);
// Reads only `fields` of the current record into the buffer, each as
// ReadRecord reads it; the buffer's other fields keep what they hold. For a
// walk that shows a few fields of records with many.
Result ReadFields(RecordHandle record, const QVector<FieldNumber>& fields);
Result InsertRecord(RecordHandle record);
Result AppendRecord(RecordHandle record);
Result UpdateRecord(RecordHandle record);
Result SearchKey(TableHandle table, RecordHandle record, int keyFieldCount, int mode);
Result SearchField(TableHandle table, RecordHandle record, FieldNumber field, int mode);

// ---- Fields ---------------------------------------------------------------
Result FieldNumberOf(TableHandle table, const QString& name, FieldNumber& field);
Result FieldType(TableHandle table, FieldNumber field, QString& typeCode);
Result IsBlank(RecordHandle record, FieldNumber field, bool& blank);
Result PutBlank(RecordHandle record, FieldNumber field);
Result GetShort(RecordHandle record, FieldNumber field, std::int16_t& value);
Result PutShort(RecordHandle record, FieldNumber field, std::int16_t value);
Result GetDouble(RecordHandle record, FieldNumber field, double& value);
Result PutDouble(RecordHandle record, FieldNumber field, double value);
Result GetDate(RecordHandle record, FieldNumber field, Date& value);
Result PutDate(RecordHandle record, FieldNumber field, Date value);
// size: the caller's buffer size in characters, counting a terminator; a
// longer text is cut to size - 1 characters.
Result GetText(RecordHandle record, FieldNumber field, int size, QString& text);
// A text longer than the field's width is cut to the width. Widths count
// characters: a character of two UTF-16 units is kept or cut whole.
Result PutText(RecordHandle record, FieldNumber field, const QString& text);
Result EncodeDate(int month, int day, int year, Date& date);
Result DecodeDate(Date date, int& month, int& day, int& year);

// ---- Memos ----------------------------------------------------------------
// A memo's bytes are kept with the record buffer; the next insert or update
// of that buffer stores them.
Result OpenMemoRead(RecordHandle record, FieldNumber field, MemoHandle& memo);
Result OpenMemoWrite(RecordHandle record, FieldNumber field, MemoHandle& memo, std::int32_t size,
                     int reserved = 0);
Result MemoSize(MemoHandle memo, std::int32_t& size);
Result ReadMemo(MemoHandle memo, std::int32_t count, std::int32_t offset, QByteArray& bytes);
Result WriteMemo(MemoHandle memo, std::int32_t count, std::int32_t offset, const QByteArray& bytes);
Result CloseMemo(MemoHandle memo, int keep = 1);

// ---- Transactions --------------------------------------------------------------
// One transaction over every table the session has open (and any it opens
// meanwhile): all the changes made until Commit reach the disk together, or
// none of them after Rollback. A crash at any moment leaves either every
// file of the transaction committed or none: the next session (or the next
// open of one of its files) puts back the state before an unfinished commit.
// It leaves "Commit.pending" and "<Table>.DB-held" files for that while it
// commits. The held journals are hard links; on a file system without them
// (FAT) the files commit one after the other, each on its own. The list
// names the table files by their names in the data directory; a recovery
// touches nothing else: a list with lines naming anything else (a path, a
// file outside), or a "Commit.pending" that is not a file, is set aside
// ("Commit.pending.aside") and reported in a box. A commit that changes one
// file is on disk, its directory entry too, when it is reported.
Result BeginTransaction();
Result CommitTransaction();
Result RollbackTransaction();
bool InTransaction();

// Brings a table file left mid-change by a crash back to its last committed
// state (rolling back its hot journal), so that it can be copied as a file.
// A missing file is not an error.
Result RecoverTableFile(const QString& fileName);

// ---- Table files ----------------------------------------------------------------
// A table file's connection and its prepared statements are kept for the
// session once the file has been opened, also after its last table is
// closed. ReleaseTableFiles closes every kept connection that no open table
// and no transaction uses, so that the files can then be replaced (a
// restore); it answers OperationOnOpenTable when some file stays because a
// table is open on it. A file that is replaced while nothing is open on it
// is also noticed at the next open.
//
// The first open of a table file in a session runs SQLite's quick check and
// checks the file against the layout the planner gives a table of its name
// (Schema.h: its fields' names and types and its key fields) and every
// stored value against its field's type and width; any mismatch answers
// TableCorrupted, and the file is not used or written. A table of the
// planner's found without an index it keeps gets it then. A journal beside
// a table file that was not made for it is set aside (renamed to
// "<Table>.DB-journal.aside") and reported in a box, never rolled into the
// table; a journal that nothing ties to any file (one without the file's
// first page, as another program's writer leaves it) is rolled back into a
// copy of the file first, which replaces the file only when it is sound and
// is the table it should be.
//
// A table name that is a symbolic link to a regular file works as that file
// (replacing the table replaces the file). A dangling link answers
// CouldNotFindFile, and a name that is neither a file nor a link to one
// answers InvalidFileName; neither is ever replaced.
Result ReleaseTableFiles();

// Checks a table file anywhere (for example a backup copy) without changing
// it: the checks of a first open, with the layout of the table `tableName`
// (none given: the engine's own schema tables only). Ok for a sound table
// file, TableCorrupted for a damaged file, one that is not a table or not
// that table, CouldNotFindFile when there is no regular file at the path.
Result CheckTableFile(const QString& path, const QString& tableName = QString());

// Reads the texts of `fields` of the first record of a table file anywhere
// (another data folder's wedding record), without changing the file and
// after the same checks as CheckTableFile. A field that is blank or holds no
// text reads as an empty text. RecordNotFound when the table has no record.
Result ReadFirstTexts(const QString& path, const QString& tableName,
                      const QVector<FieldNumber>& fields, QStringList& texts);

// ---- Test-only fault injection ----------------------------------------------
// Makes the n-th call (counting from 1, from now) of the named operation
// (the function name above, e.g. "UpdateRecord") answer `code` without doing
// anything. One fault per operation; cleared by ClearFaults or by firing.
// "CommitFile" names the commit of one table file inside CommitTransaction,
// so that a commit failing after other files of it committed can be tested.
void InjectFault(const char* operation, int nthCall, Result code);
void ClearFaults();

} // namespace engine
