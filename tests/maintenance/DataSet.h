// SPDX-License-Identifier: GPL-3.0-or-later
// Data sets for the maintenance tests: every table of the planner filled
// with records that tell one data set from another, and every record read
// back as text, so that two data sets can be compared record by record.
#pragma once

#include "store/Engine.h"
#include "store/Records.h"
#include "store/Schema.h"
#include "text/FieldText.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <span>

inline std::span<const schema::Table* const> AllTables() {
    static const schema::Table* const tables[] = {
        &wedd::Schema,   &checks::Schema, &guest::Schema, &names::Schema,   &vendor::Schema,
        &budget::Schema, &tables::Schema, &seat::Schema,  &wish::Schema,    &payment::Schema,
        &reply::Schema,  &meal::Schema};
    return tables;
}

// Fills `table` (made when missing) with `rows` records of data set `set`.
// Key fields are short numbers (the first one the row number), so that the
// keys stay unique; every other field carries the set and row in its value.
inline bool FillTable(const schema::Table& table, int set, int rows) {
    if (!CreateTableIfMissing(table)) {
        return false;
    }
    TableRecord open;
    if (!open.open(table)) {
        return false;
    }
    const engine::RecordHandle record = open.record();
    for (int row = 1; row <= rows; ++row) {
        if (engine::ClearRecord(record) != engine::Ok) {
            return false;
        }
        for (int f = 1; f <= table.fieldCount(); ++f) {
            const auto field = static_cast<engine::FieldNumber>(f);
            const QString type = table.typeCode(field);
            engine::Result r = engine::Ok;
            if (type == QLatin1String("S")) {
                const int value = f <= table.keyFieldCount() ? (f == 1 ? row : 1) : set * 100 + f;
                r = engine::PutShort(record, field, static_cast<std::int16_t>(value));
            } else if (type == QLatin1String("D")) {
                r = engine::PutDate(record, field, 700000 + set * 10 + row);
            } else if (type == QLatin1String("$") || type == QLatin1String("N")) {
                r = engine::PutDouble(record, field, set * 1000.25 + row);
            } else if (type.startsWith(QLatin1Char('M'))) {
                if (!WriteNotes(record, field,
                                QStringLiteral("notes of set %1 row %2").arg(set).arg(row))) {
                    return false;
                }
            } else {
                r = engine::PutText(record, field,
                                    QStringLiteral("s%1r%2f%3").arg(set).arg(row).arg(f));
            }
            if (r != engine::Ok) {
                return false;
            }
        }
        if (engine::InsertRecord(record) != engine::Ok) {
            return false;
        }
    }
    return true;
}

// A whole data set: one wedding record, and `rows` records in every other
// table.
inline bool MakeDataSet(int set, int rows = 5) {
    for (const schema::Table* table : AllTables()) {
        if (!FillTable(*table, set, table == &wedd::Schema ? 1 : rows)) {
            return false;
        }
    }
    return engine::ReleaseTableFiles() == engine::Ok;
}

// Every record of every table, in walk order, as "Table: f1|f2|...", or
// "Table missing".
inline QStringList DumpDataSet() {
    QStringList lines;
    for (const schema::Table* table : AllTables()) {
        bool exists = false;
        TableRecord open;
        if (!open.openExisting(*table, exists)) {
            lines << table->name() + QStringLiteral(" cannot be opened");
            continue;
        }
        if (!exists) {
            lines << table->name() + QStringLiteral(" missing");
            continue;
        }
        std::int32_t count = 0;
        engine::CountRecords(open.table(), count);
        lines << table->name() + QStringLiteral(" %1 records").arg(count);
        if (count > 0 && engine::GotoFirst(open.table()) != engine::Ok) {
            lines << table->name() + QStringLiteral(" cannot be walked");
            continue;
        }
        for (std::int32_t i = 0; i < count; ++i) {
            if (engine::ReadRecord(open.record()) != engine::Ok) {
                lines << table->name() + QStringLiteral(" cannot be read");
                break;
            }
            QStringList values;
            for (int f = 1; f <= table->fieldCount(); ++f) {
                const auto field = static_cast<engine::FieldNumber>(f);
                values << (table->typeCode(field).startsWith(QLatin1Char('M'))
                               ? ReadNotes(open.record(), field)
                               : FieldText(open.table(), open.record(), field));
            }
            lines << table->name() + QStringLiteral(": ") + values.join(QLatin1Char('|'));
            engine::GotoNext(open.table());
        }
    }
    engine::ReleaseTableFiles();
    return lines;
}

// The files of a directory with their bytes, by name.
inline QMap<QString, QByteArray> DirectoryFiles(const QString& dir) {
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile file(QDir(dir).filePath(name));
        files[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
    }
    return files;
}

// Makes a file or directory immutable (chattr +i) while it lives: the way
// to make something read-only for a test that runs as root, where
// permissions do not bite.
class Immutable {
  public:
    explicit Immutable(const QString& path) : m_path(path) {
        m_ok = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), m_path}) == 0;
    }
    ~Immutable() {
        if (m_ok) {
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
        }
    }
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
    bool ok() const { return m_ok; }

  private:
    QString m_path;
    bool m_ok = false;
};
