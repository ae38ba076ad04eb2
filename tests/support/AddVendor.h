// SPDX-License-Identifier: GPL-3.0-or-later
// A vendor stored as the services dialog stores a new one, for tests that
// need vendors to hang payments on.
#pragma once

#include "services/VendorRecords.h"

#include <QString>

#include <cstdint>

// The new vendor's id; 0 when it could not be stored.
inline std::int16_t AddVendor(const QString& name, const QString& quote = QString()) {
    VendorStore store;
    std::int16_t id = 0;
    VendorTexts texts;
    texts.name = name;
    texts.quote = quote;
    if (!store.open() || !store.prepareNew() || !store.currentId(id) || !store.save(texts, true)) {
        return 0;
    }
    return id;
}
