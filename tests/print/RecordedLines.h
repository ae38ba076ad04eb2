// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a report back from the recording print device by line: the line
// a text landed on, and every text as "line:x:text" for comparing whole
// blocks of a page.
#pragma once

#include "device/RecordingDevice.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace recorded {

// The line a TextOut call landed on.
inline int LineOf(const DeviceCall& call, int lineHeight) {
    return call.point.y() / lineHeight;
}

// Every TextOut (on one page, or on every page for 0) as "line:x:text".
inline QStringList Lines(const DeviceRecording& recording, int lineHeight, int page = 0) {
    QStringList lines;
    for (const DeviceCall& call : recording.callsOf(DeviceCall::TextOut)) {
        if (page == 0 || call.page == page) {
            lines << QStringLiteral("%1:%2:%3")
                         .arg(LineOf(call, lineHeight))
                         .arg(call.point.x())
                         .arg(call.text);
        }
    }
    return lines;
}

// The line of every TextOut of that text, in order.
inline QList<int> LinesOf(const DeviceRecording& recording, const QString& text, int lineHeight) {
    QList<int> lines;
    for (const DeviceCall& call : recording.callsOf(DeviceCall::TextOut)) {
        if (call.text == text) {
            lines << LineOf(call, lineHeight);
        }
    }
    return lines;
}

} // namespace recorded
