// SPDX-License-Identifier: GPL-3.0-or-later
// Orvelle's Wedding Planner. The program works in its data directory
// (app/DataDirectory.h), which holds its tables; its command line is
// described in app/CommandLine.h and its manual page.
#include "app/Application.h"

int main(int argc, char** argv) {
    return RunPlanner(argc, argv);
}
