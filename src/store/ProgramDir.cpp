// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ProgramDir.h"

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
    // Installed, the program's files lie in <prefix>/share beside the
    // <prefix>/bin the executable is in; in the build tree they lie beside
    // the executable.
    const QDir bin(QCoreApplication::applicationDirPath());
    const QString shared = bin.filePath(QStringLiteral("../share/orvelle-wedding-planner"));
    if (QDir(shared).exists()) {
        return QDir::cleanPath(shared);
    }
    return bin.path();
}

QString ProgramFile(const QString& name) {
    return QDir(ProgramDirectory()).filePath(name);
}

void SetProgramDirectoryForTests(const QString& dir) {
    RegisterTestHookReset(&g_override, [] { g_override.clear(); });
    g_override = dir;
}
