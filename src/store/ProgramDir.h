// SPDX-License-Identifier: GPL-3.0-or-later
// The directory the program's own files sit in (help files, pictures,
// delivered tables): <prefix>/share/orvelle-wedding-planner when the program
// is installed in <prefix>/bin, otherwise the executable's directory, unless a
// test points it at the build's output directory.
#pragma once

#include <QString>

QString ProgramDirectory();
// "Directory of the program" + name.
QString ProgramFile(const QString& name);
void SetProgramDirectoryForTests(const QString& dir);
