// SPDX-License-Identifier: GPL-3.0-or-later
// Record buffers: the field values of one record, moved between a buffer
// and the current record of its table; the fields' values and dates.

#include "store/engine/State.h"

#include <QDate>

#include <algorithm>
#include <utility>

namespace engine::detail {

// A walk asks for the same table and buffer over and over: the last one
// found is kept, good until a table or a buffer is closed.
namespace {
// Each map type gets its own set of these statics, so looking up a record does not push out the
// table found last. The kept pointer survives insertions into the map, since the map owns its
// objects through pointers and does not move them.
template <typename Map, typename Handle> auto* Lookup(const Map& map, Handle h) {
    using Object = typename Map::mapped_type::element_type;
    static Handle lastHandle = 0;
    static Object* last = nullptr;
    static std::uint64_t lastCloses = ~std::uint64_t(0);
    // Handle 0 is the starting value of lastHandle and stands for no object, so it must not match
    // here. A changed g.closes means the kept pointer may belong to an object already destroyed,
    // and the map is asked again.
    if (h != 0 && h == lastHandle && g.closes == lastCloses) {
        return last;
    }
    auto it = map.find(h);
    Object* found = it == map.end() ? nullptr : it->second.get();
    // A miss is not kept: OpenRecord can hand out that handle later without changing g.closes, and
    // a remembered miss would then hide the new buffer.
    if (found) {
        lastHandle = h;
        last = found;
        lastCloses = g.closes;
    }
    return found;
}
} // namespace

Table* FindTable(TableHandle h) {
    return Lookup(g.tables, h);
}

Record* FindRecord(RecordHandle h) {
    return Lookup(g.records, h);
}

// Memos bypass Lookup and its kept pointer, which is why CloseMemo can erase one without raising
// g.closes.
Memo* FindMemo(MemoHandle h) {
    auto it = g.memos.find(h);
    return it == g.memos.end() ? nullptr : it->second.get();
}

// ---- Values ----------------------------------------------------------------------------

namespace {

// Buffers hold shorts and dates as int and numbers as double (see
// ColumnValue and the Put functions); these take them out and put them in
// directly, without a conversion of QVariant's.
qint64 IntOf(const QVariant& value) {
    return value.metaType() == QMetaType::fromType<int>()
               ? *static_cast<const int*>(value.constData())
               : value.toLongLong();
}

double DoubleOf(const QVariant& value) {
    return value.metaType() == QMetaType::fromType<double>()
               ? *static_cast<const double*>(value.constData())
               : value.toDouble();
}

template <typename T> void SetValue(QVariant& value, T in) {
    // Written in place when the value holds a T already.
    value.setValue(std::move(in));
}

} // namespace

void BindValue(sqlite3_stmt* st, int index, const FieldDef& def, const QVariant& value) {
    if (value.isNull()) {
        sqlite3_bind_null(st, index);
        return;
    }
    switch (def.kind) {
    case Kind::Text: {
        const QByteArray utf8 = value.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. The local array is gone
        // before the statement is stepped, so a binding by pointer alone would dangle; the same
        // holds for memo bytes below.
        sqlite3_bind_text(st, index, utf8.constData(), static_cast<int>(utf8.size()),
                          SQLITE_TRANSIENT);
        break;
    }
    case Kind::Short:
    case Kind::Date:
        sqlite3_bind_int64(st, index, IntOf(value));
        break;
    case Kind::Amount:
    case Kind::Number:
        sqlite3_bind_double(st, index, DoubleOf(value));
        break;
    case Kind::Memo: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob(st, index, bytes.constData(), static_cast<int>(bytes.size()),
                          SQLITE_TRANSIENT);
        break;
    }
    }
}

QVariant ColumnValue(sqlite3_stmt* st, int col, const FieldDef& def) {
    // The column's value itself: its accessors skip the checks every
    // sqlite3_column_* call makes of the statement.
    sqlite3_value* value = sqlite3_column_value(st, col);
    if (sqlite3_value_type(value) == SQLITE_NULL) {
        return QVariant();
    }
    switch (def.kind) {
    case Kind::Text:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                                 sqlite3_value_bytes(value));
    case Kind::Short:
        // The value is narrowed to 16 bits but kept as an int, the type IntOf reads directly. A
        // stored 40000 would come out as -25536.
        return QVariant::fromValue<int>(static_cast<std::int16_t>(sqlite3_value_int(value)));
    case Kind::Date:
        return QVariant::fromValue<int>(sqlite3_value_int(value));
    case Kind::Amount:
    case Kind::Number:
        return sqlite3_value_double(value);
    case Kind::Memo: {
        const void* blob = sqlite3_value_blob(value);
        return QByteArray(static_cast<const char*>(blob), sqlite3_value_bytes(value));
    }
    }
    return QVariant();
}

// Gives the same values as ColumnValue, but into an existing variant, so that reading record after
// record into one buffer can reuse its storage. The two must agree on the type kept for each kind,
// or IntOf and DoubleOf lose their direct path.
void ReadColumn(sqlite3_stmt* st, int col, const FieldDef& def, QVariant& out) {
    sqlite3_value* value = sqlite3_column_value(st, col);
    if (sqlite3_value_type(value) == SQLITE_NULL) {
        // A variant that is blank already is left alone, which spares an assignment for each field
        // that stays NULL from one record to the next.
        if (out.isValid()) {
            out = QVariant();
        }
        return;
    }
    switch (def.kind) {
    case Kind::Text: {
        SetValue(out, QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                                        sqlite3_value_bytes(value)));
        return;
    }
    case Kind::Short:
        SetValue<int>(out, static_cast<std::int16_t>(sqlite3_value_int(value)));
        return;
    case Kind::Date:
        SetValue<int>(out, sqlite3_value_int(value));
        return;
    case Kind::Amount:
    case Kind::Number:
        SetValue<double>(out, sqlite3_value_double(value));
        return;
    case Kind::Memo: {
        const void* blob = sqlite3_value_blob(value);
        SetValue(out, QByteArray(static_cast<const char*>(blob), sqlite3_value_bytes(value)));
        return;
    }
    }
    out = QVariant();
}

QString CutToWidth(const QString& text, int width) {
    // Widths count characters (code points), not UTF-16 units or bytes: a
    // character written as a surrogate pair is kept whole or left out whole.
    if (text.size() <= width) {
        return text;
    }
    qsizetype units = 0;
    for (int characters = 0; characters < width && units < text.size(); ++characters) {
        // With width 2, an "a", a surrogate pair and a "b" make 4 units: the first pass takes 1
        // unit, the second 2, and the first 3 units are returned. A surrogate without its partner
        // counts as one character.
        const bool pair = text.at(units).isHighSurrogate() && units + 1 < text.size() &&
                          text.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return text.left(units);
}

// Looks for another record with the same key, but only when part of the key is blank. With the key
// (5, blank) stored already, the index would accept a second (5, blank), and this query finds it.
// For a key without blanks `taken` stays false even if a duplicate exists; the write itself then
// fails.
Result KeyTaken(File& file, const QVector<QVariant>& values, qint64 except, bool& taken) {
    taken = false;
    if (file.keyCount == 0) {
        return Ok;
    }
    // A key without blanks is kept unique by the primary index itself (a
    // duplicate fails the insert or update with "Key violation"); the index
    // counts blanks (NULL) as all different, the engine as equal.
    bool blank = false;
    for (int i = 0; i < file.keyCount && !blank; ++i) {
        blank = values[i].isNull();
    }
    if (!blank) {
        return Ok;
    }
    QByteArray sql = "SELECT rowid FROM records WHERE ";
    for (int i = 1; i <= file.keyCount; ++i) {
        // IS treats two NULLs as equal where = would not, so a blank key part matches a stored
        // blank.
        sql += MatchColumn(file, i) + " IS ?" + QByteArray::number(i) + " AND ";
    }
    sql += "rowid IS NOT ?" + QByteArray::number(file.keyCount + 1) + " LIMIT 1";
    Result r = Ok;
    sqlite3_stmt* st = Prepare(file, sql, r);
    if (!st) {
        return r;
    }
    for (int i = 1; i <= file.keyCount; ++i) {
        BindValue(st, i, file.fields[i - 1], values[i - 1]);
    }
    // An update passes its own rowid so that the record does not clash with itself. An insert
    // passes 0 and nothing is bound: an unbound parameter is NULL, and `rowid IS NOT NULL` is true
    // of every row.
    if (except != 0) {
        sqlite3_bind_int64(st, file.keyCount + 1, except);
    }
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc == SQLITE_ROW) {
        taken = true;
        return Ok;
    }
    return rc == SQLITE_DONE ? Ok : MapSqlite(rc);
}

Result InsertValues(File& file, const QVector<QVariant>& values, qint64& rowid) {
    Result r = Ok;
    sqlite3_stmt* st = Prepare(file, file.insertSql, r);
    if (!st) {
        return r;
    }
    for (int i = 1; i <= file.fields.size(); ++i) {
        // value() gives an empty variant beyond the end of the list, so missing trailing values
        // are stored as NULL.
        BindValue(st, i, file.fields[i - 1], values.value(i - 1));
    }
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
        return MapWriteFailure(file.db, rc);
    }
    rowid = sqlite3_last_insert_rowid(file.db);
    // The kept record count follows the insert only when there is one; a negative count is left as
    // it is.
    if (file.count >= 0) {
        file.count++;
    }
    return Ok;
}

namespace {

// The record buffer and its table.
Result BufferFor(const char* operation, RecordHandle record, Record*& rec, Table*& t) {
    rec = nullptr;
    t = nullptr;
    if (Result r = Enter(operation); r != Ok) {
        return r;
    }
    rec = FindRecord(record);
    t = rec ? FindTable(rec->table) : nullptr;
    if (!t) {
        return InvalidRecordHandle;
    }
    // Reached only with a good buffer and table. The Get and Put functions come through here too,
    // by way of FieldFor, so they also begin a read on the table's file.
    BeginRead(*t->file);
    return Ok;
}

// The record buffer, its table and the table's current record.
Result BufferOnCurrent(const char* operation, RecordHandle record, Record*& rec, Table*& t) {
    // `rec` and `t` stay set when the table turns out to be empty or has no current record.
    // ReadFields relies on this to check its field numbers even when this function fails.
    Result r = BufferFor(operation, record, rec, t);
    std::int32_t count = 0;
    if (r == Ok) {
        r = CountOf(*t->file, count);
    }
    if (r != Ok) {
        return r;
    }
    if (count == 0) {
        return TableEmpty;
    }
    return (t->current == 0 || t->vanished) ? RecordNotFound : Ok;
}

// The update of the fields in `changed` (bit i for field i + 1) of a
// record by its rowid, reset; its caller binds every parameter.
sqlite3_stmt* PrepareUpdate(File& file, quint64 changed, quint64 all, Result& result) {
    if (changed == all) {
        return Prepare(file, file.updateSql, result);
    }
    auto it = file.partialUpdates.find(changed);
    if (it != file.partialUpdates.end()) {
        sqlite3_reset(it->second); // every parameter is bound anew
        result = Ok;
        return it->second;
    }
    QByteArray sql = "UPDATE records SET ";
    int param = 0;
    for (int i = 0; i < file.fields.size(); ++i) {
        if (changed & (quint64(1) << i)) {
            if (param > 0) {
                sql += ", ";
            }
            sql += Column(i + 1) + " = ?" + QByteArray::number(++param);
        }
    }
    sql += " WHERE rowid = ?" + QByteArray::number(param + 1);
    sqlite3_stmt* st = Prepare(file, sql, result);
    if (st) {
        file.partialUpdates.emplace(changed, st);
    }
    return st;
}

// Inserts the buffer's values as a new record. InsertRecord and AppendRecord differ only in the
// operation name they pass. The key is checked before the write starts, and a failed write leaves
// the table's position alone, as both calls that follow are made only on success.
Result StoreNew(const char* operation, RecordHandle record) {
    Record* rec = nullptr;
    Table* t = nullptr;
    Result r = BufferFor(operation, record, rec, t);
    if (r != Ok) {
        return r;
    }
    File& file = *t->file;
    bool taken = false;
    r = KeyTaken(file, rec->values, 0, taken);
    if (r != Ok) {
        return r;
    }
    if (taken) {
        return KeyViolation;
    }
    qint64 rowid = 0;
    // The lambda fills in `rowid` by reference, so it has its value by the time RecordChanged and
    // StandOnNew use it.
    r = WriteInTransaction(file, [&] { return InsertValues(file, rec->values, rowid); });
    if (r == Ok) {
        RecordChanged(file, rowid, Change::Inserted);
        StandOnNew(*t, rowid, rec->values);
    }
    return r;
}

} // namespace

} // namespace engine::detail

namespace engine {

using namespace detail;

Result OpenRecord(TableHandle table, RecordHandle& record) {
    record = 0;
    if (Result r = Enter("OpenRecord"); r != Ok) {
        return r;
    }
    Table* t = FindTable(table);
    if (!t) {
        return InvalidTableHandle;
    }
    const RecordHandle h = FreeHandle(g.records);
    if (h == 0) {
        return NoMoreRecordHandles;
    }
    auto rec = std::make_unique<Record>();
    rec->table = table;
    // The list gets one blank value per field here. Later code indexes it with field - 1 after
    // checking the number against the table's field count, so the two sizes must stay equal.
    rec->values.resize(t->file->fields.size());
    g.records.emplace(h, std::move(rec));
    record = h;
    return Ok;
}

Result CloseRecord(RecordHandle record) {
    if (Result r = Enter("CloseRecord"); r != Ok) {
        return r;
    }
    auto it = g.records.find(record);
    if (it == g.records.end()) {
        return InvalidRecordHandle;
    }
    // Memos of this buffer are closed with it, and bytes written but not yet kept by CloseMemo are
    // lost. Left in place, they would refer to a handle that a later OpenRecord may give to
    // another buffer.
    for (auto m = g.memos.begin(); m != g.memos.end();) {
        m = m->second->record == record ? g.memos.erase(m) : std::next(m);
    }
    g.records.erase(it);
    // Makes Lookup forget its kept pointer. Without it, FindRecord could return the destroyed
    // buffer for this same handle.
    g.closes++;
    return Ok;
}

Result ClearRecord(RecordHandle record) {
    if (Result r = Enter("ClearRecord"); r != Ok) {
        return r;
    }
    Record* rec = FindRecord(record);
    if (!rec) {
        return InvalidRecordHandle;
    }
    // Blanks the values but keeps the list's length. Nothing in the table changes, and memos open
    // on the buffer stay open with their own bytes.
    for (QVariant& v : rec->values) {
        v = QVariant();
    }
    return Ok;
}

namespace {

// Reads the current record's fields `only` (every field when null) into
// the buffer.
Result ReadCurrent(Record* rec, Table* t, const QVector<FieldNumber>* only) {
    Result r = Ok;
    if (ReadFromRow(*t, rec->values, only)) {
        return Ok;
    }
    File& file = *t->file;
    sqlite3_stmt* st = Prepare(file, file.readSql, r);
    if (!st) {
        return r;
    }
    sqlite3_bind_int64(st, 1, t->current);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW) {
        sqlite3_reset(st);
        // SQLITE_DONE on the first step means that no row has this rowid any more, which is
        // reported as a missing record rather than as an SQLite error.
        return rc == SQLITE_DONE ? RecordNotFound : MapSqlite(rc);
    }
    if (only) {
        for (const FieldNumber field : *only) {
            ReadColumn(st, field - 1, file.fields[field - 1], rec->values[field - 1]);
        }
    } else {
        for (int i = 0; i < file.fields.size(); ++i) {
            ReadColumn(st, i, file.fields[i], rec->values[i]);
        }
    }
    sqlite3_reset(st);
    return Ok;
}

} // namespace

Result ReadRecord(RecordHandle record) {
    Record* rec = nullptr;
    Table* t = nullptr;
    Result r = BufferOnCurrent("ReadRecord", record, rec, t);
    return r == Ok ? ReadCurrent(rec, t, nullptr) : r;
}

// An invalid field number is reported ahead of an empty table or a missing record, and before any
// value is read. An empty list is passed on as a list, not as null, so it selects no fields rather
// than all of them.
Result ReadFields(RecordHandle record, const QVector<FieldNumber>& fields) {
    Record* rec = nullptr;
    Table* t = nullptr;
    const Result r = BufferOnCurrent("ReadFields", record, rec, t);
    if (t) { // the buffer is good: its fields are checked before its record
        for (const FieldNumber field : fields) {
            if (field < 1 || field > t->file->fields.size()) {
                return InvalidFieldHandle;
            }
        }
    }
    return r == Ok ? ReadCurrent(rec, t, &fields) : r;
}

Result InsertRecord(RecordHandle record) {
    return StoreNew("InsertRecord", record);
}

Result AppendRecord(RecordHandle record) {
    return StoreNew("AppendRecord", record);
}

Result UpdateRecord(RecordHandle record) {
    Record* rec = nullptr;
    Table* t = nullptr;
    Result r = BufferOnCurrent("UpdateRecord", record, rec, t);
    if (r != Ok) {
        return r;
    }
    File& file = *t->file;
    const qint64 rowid = t->current;
    bool taken = false;
    // The key is checked against all records except this one, so saving a record whose key has not
    // changed is no violation.
    r = KeyTaken(file, rec->values, rowid, taken);
    if (r != Ok) {
        return r;
    }
    if (taken) {
        return KeyViolation;
    }
    // Only the fields that differ from the stored record are written, so
    // that SQLite leaves the others and their indexes alone. Every field is
    // written when the stored values are not at hand, and when none differs
    // (the write still takes place, as any update does).
    const quint64 all =
        file.fields.size() >= 64 ? ~quint64(0) : (quint64(1) << file.fields.size()) - 1;
    const quint64 changed = StandsOnStored(*t) ? FieldsChanged(*t, rec->values) : all;
    // With three fields `all` is 7. If fields 1 and 3 differ, `changed` is 5 and just those two
    // are written; if none differs, `changed` is 0 and `written` becomes 7. From 64 fields on
    // `all` is all ones, since shifting a 64-bit value by 64 is undefined.
    const quint64 written = (changed == 0 || (changed & all) == all) ? all : changed;
    r = WriteInTransaction(file, [&] {
        Result pr = Ok;
        sqlite3_stmt* st = PrepareUpdate(file, written, all, pr);
        if (!st) {
            return pr;
        }
        const bool every = written == all;
        int param = 0;
        for (int i = 0; i < file.fields.size(); ++i) {
            // `param` moves on only for fields that are written, which matches the numbering in
            // PrepareUpdate and leaves the rowid as the last parameter.
            if (every || (written >> i) & 1) {
                BindValue(st, ++param, file.fields[i], rec->values[i]);
            }
        }
        sqlite3_bind_int64(st, param + 1, rowid);
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        return rc == SQLITE_DONE ? Ok : MapWriteFailure(file.db, rc);
    });
    if (r == Ok) {
        // Passes on `changed`, not `written`: when every field was rewritten although none
        // differs, RecordChanged still gets 0.
        RecordChanged(file, rowid, Change::Updated, &rec->values, changed);
    }
    return r;
}

// ---- Fields ----------------------------------------------------------------------------

namespace {

// Pointers into an open buffer and its table's field list, filled in by FieldFor. They own nothing
// and are meant for the length of one call: closing the buffer would leave them dangling.
struct Field {
    Record* record = nullptr;
    const FieldDef* def = nullptr;
    QVariant* value = nullptr;
};

// The field of a record buffer, checked.
Result FieldFor(const char* operation, RecordHandle record, FieldNumber field, Field& out) {
    Record* rec = nullptr;
    Table* t = nullptr;
    Result r = BufferFor(operation, record, rec, t);
    if (r != Ok) {
        return r;
    }
    if (field < 1 || field > t->file->fields.size()) {
        return InvalidFieldHandle;
    }
    out.record = rec;
    out.def = &t->file->fields[field - 1];
    out.value = &rec->values[field - 1];
    return Ok;
}

// A field of one of the kinds `kinds`.
template <typename... Kinds>
Result TypedField(const char* operation, RecordHandle record, FieldNumber field, Field& out,
                  Kinds... kinds) {
    Result r = FieldFor(operation, record, field, out);
    // The fold is true only when the field's kind differs from every kind listed. For GetDouble an
    // Amount field fails the first comparison, so the whole is false and the field is accepted. A
    // bad handle or field number is reported before a wrong kind.
    if (r == Ok && ((out.def->kind != kinds) && ...)) {
        r = DataTypeMismatch;
    }
    return r;
}

} // namespace

Result IsBlank(RecordHandle record, FieldNumber field, bool& blank) {
    blank = false;
    Field f;
    Result r = FieldFor("IsBlank", record, field, f);
    if (r == Ok) {
        blank = f.value->isNull();
    }
    return r;
}

Result PutBlank(RecordHandle record, FieldNumber field) {
    Field f;
    Result r = FieldFor("PutBlank", record, field, f);
    if (r == Ok) {
        *f.value = QVariant();
    }
    return r;
}

Result GetShort(RecordHandle record, FieldNumber field, std::int16_t& out) {
    out = 0;
    Field f;
    Result r = TypedField("GetShort", record, field, f, Kind::Short);
    if (r == Ok) {
        // A blank field reads as 0 with Ok, the same as a stored 0; IsBlank tells the two apart.
        // GetDouble and GetDate do likewise.
        out = f.value->isNull() ? 0 : static_cast<std::int16_t>(IntOf(*f.value));
    }
    return r;
}

Result PutShort(RecordHandle record, FieldNumber field, std::int16_t in) {
    Field f;
    Result r = TypedField("PutShort", record, field, f, Kind::Short);
    if (r == Ok) {
        // Stored as int rather than as a 16-bit type, to match what ReadColumn leaves in the
        // buffer and what IntOf takes out directly.
        SetValue<int>(*f.value, in);
    }
    return r;
}

Result GetDouble(RecordHandle record, FieldNumber field, double& out) {
    out = 0;
    Field f;
    Result r = TypedField("GetDouble", record, field, f, Kind::Amount, Kind::Number);
    if (r == Ok) {
        out = f.value->isNull() ? 0.0 : DoubleOf(*f.value);
    }
    return r;
}

Result PutDouble(RecordHandle record, FieldNumber field, double in) {
    Field f;
    Result r = TypedField("PutDouble", record, field, f, Kind::Amount, Kind::Number);
    if (r == Ok) {
        SetValue<double>(*f.value, in);
    }
    return r;
}

Result GetDate(RecordHandle record, FieldNumber field, Date& out) {
    out = 0;
    Field f;
    Result r = TypedField("GetDate", record, field, f, Kind::Date);
    if (r == Ok) {
        out = f.value->isNull() ? 0 : static_cast<Date>(IntOf(*f.value));
    }
    return r;
}

Result PutDate(RecordHandle record, FieldNumber field, Date in) {
    Field f;
    Result r = TypedField("PutDate", record, field, f, Kind::Date);
    if (r != Ok) {
        return r;
    }
    int m, d, y;
    // Decoding serves only as the range check, and its parts are dropped. Day 0 is refused, so a
    // date is made blank through PutBlank, not by putting the 0 that GetDate returns for a blank.
    // After a failure the field keeps its old value.
    if (DecodeDate(in, m, d, y) != Ok) {
        return InvalidDate;
    }
    SetValue<int>(*f.value, in);
    return Ok;
}

// `size` counts one more than the characters returned: 6 gives at most 5, and 1 gives an empty
// text with Ok. A blank field also gives an empty text.
Result GetText(RecordHandle record, FieldNumber field, int size, QString& text) {
    text.clear();
    Field f;
    Result r = TypedField("GetText", record, field, f, Kind::Text);
    if (r != Ok) {
        return r;
    }
    if (size < 1) {
        return ArgumentOutOfRange;
    }
    if (f.value->metaType() == QMetaType::fromType<QString>()) {
        text = CutToWidth(*static_cast<const QString*>(f.value->constData()), size - 1);
    } else if (!f.value->isNull()) {
        text = CutToWidth(f.value->toString(), size - 1);
    }
    return Ok;
}

// A text longer than the field's width is cut without an error: at width 3, "abcd" is stored as
// "abc" and the result is Ok.
Result PutText(RecordHandle record, FieldNumber field, const QString& text) {
    Field f;
    Result r = TypedField("PutText", record, field, f, Kind::Text);
    if (r == Ok) {
        // An empty text leaves the field blank, as a text never typed.
        *f.value = text.isEmpty() ? QVariant() : QVariant(CutToWidth(text, f.def->width));
    }
    return r;
}

namespace {
// Day numbers count from 1 January of the year 1 (day 1).
constexpr qint64 kDayZero = 1721425; // Julian day of 31 December of the year 0
} // namespace

Result EncodeDate(int month, int day, int year, Date& date) {
    date = 0;
    Result fault = Ok;
    if (FaultFires("EncodeDate", fault)) {
        return fault;
    }
    // QDate checks the day against the month and leap years, so 29 February passes only in a leap
    // year. It takes the year first, unlike this function.
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day)) {
        return InvalidDate;
    }
    // 1 January of the year 1 is Julian day 1721426, which gives 1; 1 February of that year gives
    // 32, and 31 December 9999 gives 3652059.
    date = static_cast<Date>(QDate(year, month, day).toJulianDay() - kDayZero);
    return Ok;
}

// The reverse of EncodeDate. All three parts are 0 unless the result is Ok.
Result DecodeDate(Date date, int& month, int& day, int& year) {
    month = day = year = 0;
    Result fault = Ok;
    if (FaultFires("DecodeDate", fault)) {
        return fault;
    }
    const QDate d = QDate::fromJulianDay(static_cast<qint64>(date) + kDayZero);
    // QDate also accepts days before the year 1, so the lower bound is tested on the day number
    // itself. The year test refuses numbers above 3652059, which EncodeDate could not have
    // produced.
    if (date < 1 || !d.isValid() || d.year() > 9999) {
        return InvalidDate;
    }
    month = d.month();
    day = d.day();
    year = d.year();
    return Ok;
}

} // namespace engine
