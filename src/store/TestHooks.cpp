// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/TestHooks.h"

#include "store/Engine.h"

#include <utility>
#include <vector>

namespace {

// Keeps one reset function per hook address, in order of registration, and runs them all on
// request, emptying the list so that later setters can register again.
struct Registered {
    const void* hook;
    std::function<void()> reset;
};

std::vector<Registered>& Resets() {
    static std::vector<Registered> resets;
    return resets;
}

} // namespace

void RegisterTestHookReset(const void* hook, std::function<void()> reset) {
    for (const Registered& registered : Resets()) {
        if (registered.hook == hook) {
            return;
        }
    }
    Resets().push_back({hook, std::move(reset)});
}

void ResetTestHooks() {
    // Taken out first: a reset may call its setter, which registers again.
    std::vector<Registered> resets = std::move(Resets());
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    Resets().clear();
    for (const Registered& registered : resets) {
        registered.reset();
    }
    engine::ClearFaults();
}
