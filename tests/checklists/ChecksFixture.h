// SPDX-License-Identifier: GPL-3.0-or-later
// A Checks table of the tests' own making, and the table's rows read back
// with plain engine calls (no EngineFailed, so a failure injected earlier
// does not hide what is stored).
#pragma once

#include "store/Engine.h"
#include "store/Schema.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace checksfixture {

struct Row {
    int list = 0;
    int item = 0;
    QString text;
    QString mark = QStringLiteral(" ");
};

// Makes the Checks table with these rows in the current directory; false
// when any engine call failed.
inline bool MakeChecks(const QVector<Row>& rows) {
    using namespace engine;
    const QString name = checks::Schema.name();
    if (CreateTable(name, checks::Schema.fieldNames(), checks::Schema.typeCodes()) != Ok ||
        AddIndex(name, checks::Schema.keyFieldCount(), {}, PrimaryIndex) != Ok) {
        return false;
    }
    TableHandle table = 0;
    RecordHandle record = 0;
    bool ok = OpenTable(name, table) == Ok && OpenRecord(table, record) == Ok;
    for (const Row& row : rows) {
        ok = ok && ClearRecord(record) == Ok && PutShort(record, 1, std::int16_t(row.list)) == Ok &&
             PutShort(record, 2, std::int16_t(row.item)) == Ok &&
             PutText(record, 3, row.text) == Ok && PutText(record, 4, row.mark) == Ok &&
             InsertRecord(record) == Ok;
    }
    if (record != 0) {
        CloseRecord(record);
    }
    if (table != 0) {
        CloseTable(table);
    }
    return ok;
}

// A list as rows: its title as item 0 and then items numbered from 1.
inline QVector<Row> ListRows(int list, const QString& title, const QStringList& items,
                             const QString& marks = QString()) {
    QVector<Row> rows{{list, 0, title, QStringLiteral(" ")}};
    for (int i = 0; i < items.size(); ++i) {
        rows.append(
            {list, i + 1, items[i],
             marks.mid(i, 1) == QStringLiteral("X") ? QStringLiteral("X") : QStringLiteral(" ")});
    }
    return rows;
}

// The stored items of a list (item 0 left out) in key order as
// "number:text:[mark]"; a blank mark shows as [].
inline QStringList StoredItems(int list) {
    using namespace engine;
    QStringList out;
    TableHandle table = 0;
    RecordHandle record = 0;
    if (OpenTable(QStringLiteral("Checks"), table) != Ok || OpenRecord(table, record) != Ok) {
        out << QStringLiteral("cannot open Checks");
    }
    for (Result r = GotoFirst(table); r == Ok; r = GotoNext(table)) {
        std::int16_t l = 0;
        std::int16_t n = 0;
        QString text;
        QString mark;
        if (ReadRecord(record) != Ok || GetShort(record, 1, l) != Ok ||
            GetShort(record, 2, n) != Ok || GetText(record, 3, 80, text) != Ok ||
            GetText(record, 4, 2, mark) != Ok) {
            out << QStringLiteral("unreadable record");
            break;
        }
        if (l == list && n != 0) {
            out << QStringLiteral("%1:%2:[%3]").arg(n).arg(text, mark);
        }
    }
    if (record != 0) {
        CloseRecord(record);
    }
    if (table != 0) {
        CloseTable(table);
    }
    return out;
}

} // namespace checksfixture
