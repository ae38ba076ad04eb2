// The floor plan for screen readers: the drawing area is a list whose items
// are the tables, each named like its tooltip ("Table 4, Round, 6 of 8
// seats"), selected when it is the selected table, with its place on the
// screen.
#pragma once

// Makes Qt's accessibility layer describe every floor plan this way; once is
// enough, later calls do nothing.
void InstallSeatPlanAccessibility();
