// SPDX-License-Identifier: GPL-3.0-or-later
// Turning engine failures into message boxes.
#pragma once

#include "store/Engine.h"

#include <QString>

// Set by EngineFailed on the first nonzero code; cleared when the session
// opens and whenever the user starts a new command (StartEngineCommand), so
// that a failure stops the rest of its own command and nothing after it.
extern bool EngineErrorFlag;

// True when this code or any earlier engine code of the current command was
// a failure. A nonzero code shows EngineErrorText(code) in a "Paradox Error"
// box.
bool EngineFailed(engine::Result code);

// A user command begins (a click, a key press or a window's close box
// reaches the program): a failure of an earlier command no longer counts.
// While EngineFailed's own box is up (the click that closes it ends the
// failing command, it starts no new one) nothing changes.
void StartEngineCommand();

// How many engine failures EngineFailed has shown in this run: a window that
// keeps it when it opens can tell whether anything failed while it was open,
// whatever commands came since.
int EngineFailureCount();

QString EngineErrorText(int code);
