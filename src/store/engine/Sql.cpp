// SPDX-License-Identifier: GPL-3.0-or-later
// SQLite results onto engine codes, the planner's collation, and the
// statements each table file keeps for the session.

#include "store/engine/State.h"

#include "store/NameOrder.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace engine::detail {

Result MapSqlite(int rc) {
    switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
        return Ok;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
    // The engine's statements are fixed and correct for the tables it makes,
    // so a plain SQL error (a missing column or index) means a damaged file.
    case SQLITE_ERROR:
        return TableCorrupted;
    case SQLITE_FULL:
        return DiskFull;
    case SQLITE_READONLY:
        return rc == SQLITE_READONLY_DIRECTORY ? DiskWriteProtected : TableWriteProtected;
    case SQLITE_CANTOPEN:
        return CouldNotFindFile;
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return NoAccessToDirectory;
    case SQLITE_NOMEM:
        return OutOfMemory;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return FileBusy;
    case SQLITE_CONSTRAINT:
        return KeyViolation;
    case SQLITE_IOERR:
        if (rc == SQLITE_IOERR_NOMEM) {
            return OutOfMemory;
        }
        return GeneralSystemError;
    default:
        return GeneralSystemError;
    }
}

Result MapWriteFailure(sqlite3* db, int rc) {
    if (rc != SQLITE_READONLY_DIRECTORY && (rc & 0xff) != SQLITE_CANTOPEN) {
        return MapSqlite(rc);
    }
    // The table file is open, so what could not be opened is its journal,
    // which is made beside it: the directory decides.
    const char* name = sqlite3_db_filename(db, "main");
    const QByteArray dir =
        QFile::encodeName(QFileInfo(QFile::decodeName(name ? name : "")).absolutePath());
    if (::access(dir.constData(), W_OK) == 0) {
        return MapSqlite(rc);
    }
    switch (errno) {
    case EROFS:
        return DiskWriteProtected;
    case ENOENT:
        return CouldNotFindFile;
    default:
        return NoAccessToDirectory;
    }
}

Result Exec(sqlite3* db, const char* sql) {
    return MapSqlite(sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

// The order texts are walked in (store/NameOrder.h): two texts are equal
// only when they are the same text.
int PlannerCollation(void*, int lengthA, const void* a, int lengthB, const void* b) {
    return CompareStoredTexts(static_cast<const char*>(a), lengthA, static_cast<const char*>(b),
                              lengthB);
}

File::~File() {
    DropStatements(*this);
    if (db) {
        sqlite3_close_v2(db);
    }
}

sqlite3_stmt* Prepare(File& file, const QByteArray& sql, Result& result) {
    auto it = file.statements.find(sql);
    if (it != file.statements.end()) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        result = Ok;
        return it->second;
    }
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(file.db, sql.constData(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        result = MapSqlite(rc);
        return nullptr;
    }
    file.statements.emplace(sql, stmt);
    result = Ok;
    return stmt;
}

void DropStatements(File& file) {
    for (auto& [handle, table] : g.tables) {
        if (table->file == &file) {
            for (auto& [sql, stmt] : table->borrowed) {
                sqlite3_finalize(stmt);
            }
            table->borrowed.clear();
            table->searches.clear();
            table->row = nullptr;
            table->level = -1;
        }
    }
    for (auto& [sql, stmt] : file.statements) {
        sqlite3_finalize(stmt);
    }
    file.statements.clear();
    file.partialUpdates.clear();
    for (auto& [sql, list] : file.idle) {
        for (sqlite3_stmt* stmt : list) {
            sqlite3_finalize(stmt);
        }
    }
    file.idle.clear();
}

} // namespace engine::detail
