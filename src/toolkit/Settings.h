// SPDX-License-Identifier: GPL-3.0-or-later
// The planner's own settings file, for choices that belong to the user
// rather than to the wedding's data: $XDG_CONFIG_HOME/orvelle-wedding-planner/
// planner.ini (tests point QSettings' user scope at a temporary place).
#pragma once

class QSettings;

// A new QSettings on the planner's settings file; the caller owns it.
QSettings* NewSettings();
