// Turning engine failures into message boxes.
#pragma once

#include "store/Engine.h"

#include <QString>

// Set by EngineFailed on the first nonzero code and never cleared for the rest
// of the run (start-up clears it once more right after the session opens).
extern bool EngineErrorFlag;

// True when this code or any earlier engine code of the run was a failure.
// A nonzero code shows EngineErrorText(code) in a "Paradox Error" box.
bool EngineFailed(engine::Result code);

QString EngineErrorText(int code);
