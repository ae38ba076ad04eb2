/*
 * Resolves the names of the program's own files against the directory of the running executable,
 * unless a test has put another directory in its place.
 */
#include "toolkit/ProgramDir.h"

#include "store/TestHooks.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString g_override;
}

QString ProgramDirectory() {
    if (!g_override.isEmpty()) {
        return g_override;
    }
    return QCoreApplication::applicationDirPath();
}

QString ProgramFile(const QString& name) {
    return QDir(ProgramDirectory()).filePath(name);
}

void SetProgramDirectoryForTests(const QString& dir) {
    // The reset is registered before the directory changes.
    RegisterTestHookReset(&g_override, [] { g_override.clear(); });
    g_override = dir;
}
