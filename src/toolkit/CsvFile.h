// SPDX-License-Identifier: GPL-3.0-or-later
// Spreadsheet files (CSV) as every export of the planner writes them: asked
// for in the desktop's save dialog, written in one piece (a temporary file
// beside it is renamed over it, so a failure leaves any older file as it
// was), readable by their owner only, since they hold the couple's records.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

// Writes the bytes into the file in one piece with the owner's access only.
// False when any of it could not be written (nothing is shown).
bool WriteCsvFile(const QString& path, const QByteArray& bytes);

// The save dialog for a spreadsheet file, captioned `caption`, proposing
// `suggested` ("Budget.csv") in the user's documents folder. Empty when
// cancelled.
QString ChooseCsvSaveFile(QWidget* parent, const QString& caption, const QString& suggested);

// Asks for the file, then writes the bytes made by `make` (not called when
// the dialog is cancelled; an empty answer means it failed and has said
// so). A failure to write is shown once, in a box with the caption. True
// when the file was written.
bool ExportCsvFile(QWidget* parent, const QString& caption, const QString& suggested,
                   const std::function<std::optional<QByteArray>()>& make);

// Tests: the file the save dialog answers (empty: cancelled), given the
// dialog's caption. An empty function brings the desktop's dialog back.
void SetCsvSaveChooserForTests(std::function<QString(const QString& caption)> chooser);
