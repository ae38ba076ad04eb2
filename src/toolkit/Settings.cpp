// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/Settings.h"

#include <QSettings>

// Naming the ini format gives a file even where Qt's native format is none.
QSettings* NewSettings() {
    return new QSettings(QSettings::IniFormat, QSettings::UserScope,
                         QStringLiteral("orvelle-wedding-planner"), QStringLiteral("planner"));
}
