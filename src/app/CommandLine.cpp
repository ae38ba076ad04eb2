// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace {

const QString kProgram = QStringLiteral("orvelle-wedding-planner");

// The options every Qt program takes (QGuiApplication's, QApplication's and
// the X11 ones), with or without a value: the application object removes
// them from the arguments; here they are only recognised and passed over.
const char* const kQtValueOptions[] = {
    "platform",
    "platformpluginpath",
    "platformtheme",
    "plugin",
    "qwindowgeometry",
    "qwindowicon",
    "qwindowtitle",
    "session",
    "display",
    "geometry",
    "title",
    "icon",
    "name",
    "style",
    "stylesheet",
    "qmljsdebugger",
    "dialogs",
    "fontengine",
};
const char* const kQtFlagOptions[] = {"reverse", "widgetcount", "sync", "nograb", "dograb"};

const QCommandLineOption& HelpOption() {
    static const QCommandLineOption option(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                           QStringLiteral("Displays this help."));
    return option;
}

const QCommandLineOption& VersionOption() {
    static const QCommandLineOption option(
        QStringList{QStringLiteral("v"), QStringLiteral("version")},
        QStringLiteral("Displays version information."));
    return option;
}

const QCommandLineOption& DataDirOption() {
    static const QCommandLineOption option(
        QStringList{QStringLiteral("data-dir")},
        QStringLiteral("Keeps the wedding in <folder> instead of "
                       "$XDG_DATA_HOME/orvelle-wedding-planner."),
        QStringLiteral("folder"));
    return option;
}

// The parser of the planner's command line. Qt's options begin with one
// dash and are words (-platform), so every option is read as a long one:
// -h and -v are the short names of --help and --version.
void SetUp(QCommandLineParser& parser) {
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Orvelle's Wedding Planner: the guest list, the services, the budget,\n"
                       "the checklists and the seating of a wedding."));
    parser.addOption(HelpOption());
    parser.addOption(VersionOption());
    parser.addOption(DataDirOption());
    for (const char* name : kQtValueOptions) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : kQtFlagOptions) {
        QCommandLineOption option(QString::fromLatin1(name), QString());
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    SetUp(parser);
    CommandLine line;
    if (!parser.parse(arguments)) {
        line.action = CommandLine::Action::Wrong;
        line.error = parser.errorText();
        return line;
    }
    if (!parser.positionalArguments().isEmpty()) {
        line.action = CommandLine::Action::Wrong;
        line.error = QStringLiteral("Unexpected argument '%1'.")
                         .arg(parser.positionalArguments().constFirst());
        return line;
    }
    if (parser.isSet(HelpOption())) {
        line.action = CommandLine::Action::Help;
        return line;
    }
    if (parser.isSet(VersionOption())) {
        line.action = CommandLine::Action::Version;
        return line;
    }
    if (parser.isSet(DataDirOption())) {
        const QStringList folders = parser.values(DataDirOption());
        if (folders.size() > 1) {
            line.action = CommandLine::Action::Wrong;
            line.error = QStringLiteral("--data-dir is given more than once.");
            return line;
        }
        if (folders.constFirst().isEmpty()) {
            line.action = CommandLine::Action::Wrong;
            line.error = QStringLiteral("--data-dir needs a folder.");
            return line;
        }
        line.dataDir = folders.constFirst();
    }
    return line;
}

QString UsageText() {
    QCommandLineParser parser;
    SetUp(parser);
    // Qt's text begins with a usage line naming the executable; the planner
    // names itself the same way wherever it was started from.
    QString text = parser.helpText();
    text.remove(0, text.indexOf(QLatin1Char('\n')) + 1);
    return QStringLiteral("Usage: %1 [options]\n").arg(kProgram) + text +
           QStringLiteral("\nQt's standard options (-platform, -display, -style, ...) are "
                          "accepted too.\nSee orvelle-wedding-planner(1) for the data folder "
                          "and its files.\n");
}

QString VersionText() {
    return QStringLiteral("%1 %2\n"
                          "Copyright 2026 Orvelle's Wedding Planner developers.\n"
                          "License GPL-3.0-or-later <https://www.gnu.org/licenses/gpl.html>.\n"
                          "This is free software: you are free to change and redistribute it.\n"
                          "There is NO WARRANTY, to the extent permitted by law.\n")
        .arg(kProgram, QStringLiteral(PLANNER_VERSION));
}
