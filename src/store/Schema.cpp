// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Schema.h"

namespace schema {

// Turns the constant table layouts into Qt strings and lists for the callers, and gathers the
// layouts in one list.
QStringList Table::fieldNames() const {
    QStringList names;
    names.reserve(m_fieldCount);
    for (int i = 0; i < m_fieldCount; ++i) {
        names.append(QString::fromLatin1(m_fields[i].name));
    }
    return names;
}

QStringList Table::typeCodes() const {
    QStringList codes;
    codes.reserve(m_fieldCount);
    for (int i = 0; i < m_fieldCount; ++i) {
        codes.append(QString::fromLatin1(m_fields[i].type));
    }
    return codes;
}

QString Table::fieldName(engine::FieldNumber field) const {
    // Field numbers start at 1 and the array at 0: field 1 is m_fields[0], and 0 or fieldCount() +
    // 1 gives an empty string.
    if (field < 1 || field > m_fieldCount) {
        return {};
    }
    return QString::fromLatin1(m_fields[field - 1].name);
}

QString Table::typeCode(engine::FieldNumber field) const {
    if (field < 1 || field > m_fieldCount) {
        return {};
    }
    return QString::fromLatin1(m_fields[field - 1].type);
}

// The array is static, so the returned span stays valid. A new layout must be added here by hand
// to be listed.
std::span<const Table* const> AllTables() {
    static const Table* const tables[] = {
        &budget::Schema, &checks::Schema, &guest::Schema,   &names::Schema, &tables::Schema,
        &vendor::Schema, &wedd::Schema,   &seat::Schema,    &wish::Schema,  &payment::Schema,
        &reply::Schema,  &meal::Schema};
    return tables;
}

} // namespace schema
