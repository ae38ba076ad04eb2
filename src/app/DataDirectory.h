// Where the couple's tables live: $XDG_DATA_HOME/orvelle-wedding-planner
// (by default ~/.local/share/orvelle-wedding-planner). The start-up makes
// that directory the current one, so that every table file is found there,
// and on the first start copies the delivered Checks and Budget tables in
// from the program's directory. Tables already there are never replaced:
// they hold the couple's own checklists and budget.
#pragma once

#include <QString>

// The data directory's path (not yet made).
QString DataDirectoryPath();

// Makes the data directory, copies in the delivered tables it lacks and makes
// it the current directory. Answers false, leaving the current directory as
// it was, when the directory cannot be made or entered; a delivered table
// that cannot be copied is left out (the program then reports it missing as
// usual).
bool EnterDataDirectory();
