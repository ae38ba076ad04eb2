// SPDX-License-Identifier: GPL-3.0-or-later
// "Export seating chart...": the seating chart as a picture file, an SVG
// drawing (its texts kept as text) or a PNG image at a chosen resolution,
// the same drawing as the printed chart on a Letter page across.
#pragma once

#include "print/PictureExport.h"
#include "seating/SeatingChart.h"

#include <QString>
#include <functional>

class QWidget;

// Writes the picture in one piece (a file already there is replaced only
// once the new one is whole). False when it could not be written; the box
// has then been shown.
bool ExportSeatingChart(const ChartData& data, const QString& file, PictureFormat format,
                        int dpi = 150, ChartLayout* layout = nullptr);

// Tests: the file and resolution the dialogs answer (an empty file:
// cancelled). An empty function brings the desktop's dialogs back.
using ChartExportChooser = std::function<PictureTarget()>;
void SetChartExportChooserForTests(ChartExportChooser chooser);

// The command: the file to write (SVG or PNG by its name), for a PNG its
// resolution, then the picture, its names in the order last chosen for the
// printed chart. `plan`: the plan being edited.
void ExportSeatingChartCommand(QWidget* parent, const TableList* plan = nullptr);
