// SPDX-License-Identifier: GPL-3.0-or-later
// One reset for every test-only setting of the program. Each setter meant
// for tests (SetTodayForTests, SetProgramDirectoryForTests,
// SetHelpRequestForTests, SetPrintDeviceFactoryForTests, the engine's
// InjectFault, the message box's test mode and scripted answers, ...)
// registers how to put its setting back the first time it is used;
// ResetTestHooks puts all of them back at once, so a fixture needs to know
// none of them:
//
//     void TestVendors::cleanup() { ResetTestHooks(); }
//
// The program itself never calls a test-only setter, so nothing is
// registered outside tests.
#pragma once

#include <functional>

// Called by a test-only setter: `reset` puts the setting identified by `hook`
// (the address of what the setter changes) back. Registering the same hook
// again keeps the first reset.
void RegisterTestHookReset(const void* hook, std::function<void()> reset);

// Puts every registered test-only setting back and clears the engine's
// planned faults.
void ResetTestHooks();
