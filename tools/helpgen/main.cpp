// SPDX-License-Identifier: GPL-3.0-or-later
// Build-time help generator: turns one readable help source (resources/help)
// into a help file of ours.
//
//   helpgen SOURCE OUTPUT
//
// Every problem in the source is reported as "source:line: what" and makes
// the run fail, so a broken help source breaks the build.
#include "help/HelpSource.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: helpgen SOURCE OUTPUT\n");
        return 2;
    }
    QFile source(args.at(1));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "helpgen: cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(source.readAll());
    if (utf8.hasError()) {
        std::fprintf(stderr, "%s: the source is not UTF-8 text\n", qPrintable(args.at(1)));
        return 1;
    }
    const HelpSourceResult result = CompileHelpSource(text, QFileInfo(args.at(1)).fileName());
    if (!result.errors.isEmpty()) {
        for (const QString& e : result.errors) {
            std::fprintf(stderr, "%s\n", qPrintable(e));
        }
        return 1;
    }
    QSaveFile out(args.at(2));
    if (!out.open(QIODevice::WriteOnly) || out.write(result.file.encode()) < 0 || !out.commit()) {
        std::fprintf(stderr, "helpgen: cannot write %s\n", qPrintable(args.at(2)));
        return 1;
    }
    return 0;
}
