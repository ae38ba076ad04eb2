// SPDX-License-Identifier: GPL-3.0-or-later
// The planner's command line:
//
//   orvelle-wedding-planner [--data-dir FOLDER] [Qt options]
//   orvelle-wedding-planner --help | --version
//
// It is read before the application object is made, so that --help,
// --version and a wrong command line answer on a terminal without a
// display. Qt's own options (-platform, -display, -style, ...) are let
// through for the application object to take.
#pragma once

#include <QString>
#include <QStringList>

struct CommandLine {
    enum class Action {
        Run,     // start the planner
        Help,    // print UsageText() on standard output
        Version, // print VersionText() on standard output
        Wrong,   // print `error` and UsageText() on standard error
    };
    Action action = Action::Run;
    QString dataDir; // --data-dir, as given; empty for the default folder
    QString error;   // what is wrong, for Action::Wrong
};

// `arguments` as main() got them, the program's own name first.
CommandLine ParseCommandLine(const QStringList& arguments);

QString UsageText();
QString VersionText();
