// SPDX-License-Identifier: GPL-3.0-or-later
// The floor plan for screen readers: the drawing area is a list whose items
// are the tables, each named like its tooltip ("Table 4, Round, 6 of 8
// seats"), selected when it is the selected table, with its place on the
// screen; a change of the selected table is told to the screen reader.
#pragma once

#include <QString>
#include <functional>

// Makes Qt's accessibility layer describe every floor plan this way; once is
// enough, later calls do nothing.
void InstallSeatPlanAccessibility();

// Tests: the name of each table the screen reader is told of, whether or not
// a screen reader listens (null: none).
void SetSeatPlanSelectionToldForTests(std::function<void(const QString&)> told);
