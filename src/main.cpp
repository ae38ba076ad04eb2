// Orvelle's Wedding Planner. The program works in its data directory
// (app/DataDirectory.h), which holds its tables; it reads no arguments.
#include "app/Application.h"

int main(int argc, char** argv) {
    return RunPlanner(argc, argv);
}
