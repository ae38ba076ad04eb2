// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/Reindex.h"

#include "store/Errors.h"

using namespace engine;

namespace {

// Drops and rebuilds the indexes of the tables listed here, inside one transaction. RebuildIndexes
// walks the list in order and hands each table to RebuildTable, which calls RebuildIndex for the
// primary index and then for the maintained secondary one. The first false on that path ends the
// walk and rolls back the tables already done.
const schema::Table* const kTables[] = {&guest::Schema,  &names::Schema,  &tables::Schema,
                                        &seat::Schema,   &vendor::Schema, &wish::Schema,
                                        &payment::Schema, &reply::Schema, &meal::Schema};

// Drops an index and builds it again from the table's records. An index
// that is missing altogether is simply built.
bool RebuildIndex(const QString& name, FieldNumber field, int keyFields) {
    Result dropped = DropIndex(name, field);
    // Field 0 stands for the primary index, and a missing one is reported with a different result
    // than a missing secondary index. The matching result becomes Ok before EngineFailed sees it,
    // so a lost index is built and not treated as an error.
    if (dropped == (field == 0 ? TableNotIndexed : SecondaryIndexNotFound)) {
        dropped = Ok;
    }
    if (EngineFailed(dropped)) {
        return false;
    }
    if (field == 0) {
        return !EngineFailed(AddIndex(name, keyFields, {}, PrimaryIndex));
    }
    return !EngineFailed(AddIndex(name, 1, {field}, MaintainedSecondaryIndex));
}

bool RebuildTable(const schema::Table& table) {
    bool exists = false;
    if (EngineFailed(TableExists(table.name(), exists))) {
        return false;
    }
    // A table that does not exist counts as done, so a data set lacking some tables can still
    // succeed.
    if (!exists) {
        return true;
    }
    if (table.hasPrimaryIndex() && !RebuildIndex(table.name(), 0, table.keyFieldCount())) {
        return false;
    }
    // Field 0 means here that the table has no maintained secondary index.
    const FieldNumber maintained = table.maintainedIndexField();
    return maintained == 0 || RebuildIndex(table.name(), maintained, 1);
}

} // namespace

std::span<const schema::Table* const> ReindexTables() {
    return kTables;
}

bool RebuildIndexes() {
    if (EngineFailed(BeginTransaction())) {
        return false;
    }
    for (const schema::Table* table : kTables) {
        if (!RebuildTable(*table)) {
            RollbackTransaction();
            return false;
        }
    }
    const Result committed = CommitTransaction();
    // A failed commit may leave the transaction open, so it is rolled back before the result is
    // reported.
    if (committed != Ok && InTransaction()) {
        RollbackTransaction();
    }
    return !EngineFailed(committed);
}
