// SPDX-License-Identifier: GPL-3.0-or-later
// Steps of the seating dialog tests: the shared modal-dialog steps, and the
// seating lists read back column by column.
#pragma once

#include "support/ModalScript.h"
#include "toolkit/TemplateDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// A list box's lines with their tab stops shown as "|", as the seating
// lists lay out their columns.
inline QStringList ColumnLines(TemplateDialog* dialog, int id) {
    QStringList lines;
    for (QString line : Lines(dialog, id)) {
        lines << line.replace(QLatin1Char('\t'), QLatin1Char('|'));
    }
    return lines;
}

} // namespace
