// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Post.h"

namespace post {

// Gives each event class its own Qt event type, registered on first use and unchanged for the rest
// of the run.
QEvent::Type CommandEvent::eventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type MessageEvent::eventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

} // namespace post
