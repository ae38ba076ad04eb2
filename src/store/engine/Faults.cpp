// SPDX-License-Identifier: GPL-3.0-or-later
// The check every operation starts with, and the test-only fault hook.

#include "store/engine/State.h"

#include <QHash>

namespace engine::detail {

namespace {

// Armed faults are kept by operation name, and Enter consults them before its open check, so one
// can fire even while the engine is closed.
struct Fault {
    int remaining = 0;
    Result code = Ok;
};

QHash<QByteArray, Fault>& Faults() {
    // Never destroyed, like the session: static objects that close tables at
    // exit pass through here.
    static auto* faults = new QHash<QByteArray, Fault>;
    return *faults;
}

} // namespace

bool g_faultsWaiting = false;

bool FaultFires(const char* operation, Result& code) {
    QHash<QByteArray, Fault>& faults = Faults();
    if (faults.isEmpty()) {
        return false;
    }
    auto it = faults.find(QByteArray(operation));
    if (it == faults.end()) {
        return false;
    }
    if (--it->remaining > 0) {
        return false;
    }
    code = it->code;
    faults.erase(it);
    g_faultsWaiting = !faults.isEmpty();
    return true;
}

} // namespace engine::detail

namespace engine {

void InjectFault(const char* operation, int nthCall, Result code) {
    detail::Faults().insert(QByteArray(operation), {nthCall < 1 ? 1 : nthCall, code});
    detail::g_faultsWaiting = true;
}

void ClearFaults() {
    detail::Faults().clear();
    detail::g_faultsWaiting = false;
}

} // namespace engine
