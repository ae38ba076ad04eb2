// SPDX-License-Identifier: GPL-3.0-or-later
// The budget at a glance ("Budget chart"): for each category of the
// worksheet a pair of bars, what was budgeted (hatched) and what was spent
// (solid), with their amounts; a category that spent more than it budgeted
// is marked "Over by ..." under its name; below the bars the totals and what
// is left. One drawing serves the window, the printed chart, its preview and
// the picture files: it is laid out for the area it gets (LayOutBudgetChart)
// and then drawn (DrawBudgetChart) on a print device; on the screen and in
// the pictures that device paints onto the widget or the picture.
//
// Everything is scaled to the area: when the categories do not fit at their
// natural size, the rows and their texts become smaller, so that the whole
// chart always lies inside the area; a category name too long for its column
// is printed smaller, then cut with the program's cut mark.
#pragma once

#include "device/PrintDevice.h"
#include "print/PictureExport.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class BudgetSheet;
class QPaintDevice;
class QWidget;

struct BudgetChartCategory {
    QString name;
    double budgeted = 0;
    double actual = 0;
    // Spent more than budgeted (to the cent).
    bool over() const;
};

struct BudgetChartData {
    std::vector<BudgetChartCategory> categories;
    // Every item of the worksheet, also those outside a category.
    double totalBudgeted = 0;
    double totalActual = 0;
    double left() const { return totalBudgeted - totalActual; }
};

// Amounts of item rows as the entry dialog shows them while they are typed:
// row number -> (budgeted, actual).
using TypedItemAmounts = QHash<int, std::pair<double, double>>;

// The chart of the sheet's amounts (as the worksheet shows them, not only as
// stored), with the typed amounts in place of their rows' amounts.
BudgetChartData BudgetChartOf(const BudgetSheet& sheet, const TypedItemAmounts& typed = {});

// The texts the chart writes.
QString ChartAmountText(double amount);
QString OverByText(double amount);
// "Left: 150.00", or "Over budget by: 150.00" when more was spent.
QString LeftText(double left);

struct BudgetChartRow {
    QString name;     // as drawn (cut when it did not fit)
    bool cut = false; // the name was cut
    std::optional<FontDescription> nameFont;
    int nameX = 0;
    int nameY = 0;
    QString overText; // empty unless the category is over budget
    std::optional<FontDescription> overFont;
    int overY = 0;
    PrintRect budgetedBar; // empty width for 0 or less
    PrintRect actualBar;
    QString budgetedText;
    QString actualText;
    int budgetedTextX = 0;
    int actualTextX = 0;
};

struct BudgetChartLayout {
    PrintRect area;
    QString title;
    FontDescription titleFont;
    int titleY = 0;
    FontDescription legendFont;
    int legendY = 0;
    PrintRect budgetedKey;
    PrintRect actualKey;
    int budgetedKeyTextX = 0;
    int actualKeyTextX = 0;
    FontDescription nameFont;
    FontDescription amountFont;
    std::vector<BudgetChartRow> rows;
    // Drawn when there is no category.
    QString emptyText;
    int emptyY = 0;
    FontDescription totalsFont;
    QStringList totals;
    std::vector<int> totalsY;
    // The pitch of the hatching of the budgeted bars.
    int hatch = 4;
};

// Lays the chart out in the area of the device (its fonts measure the texts;
// the font selected is selected again at the end).
BudgetChartLayout LayOutBudgetChart(PrintDevice& device, const BudgetChartData& data,
                                    const PrintRect& area);
// Draws a laid-out chart on the device's open page.
void DrawBudgetChart(PrintDevice& device, const BudgetChartLayout& layout);

// Paints the chart onto a surface (the window, a picture) of that size in
// its pixels at `dpi` pixels to the inch, white behind it, a margin of
// `margin` inches around it; answers the layout drawn.
BudgetChartLayout PaintBudgetChart(QPaintDevice* surface, const QSize& pixels, double dpi,
                                   double margin, const BudgetChartData& data);

// Prints the chart on one page of the device; false after the spooler's box
// when the printer refused.
bool PrintBudgetChart(PrintDevice& device, const BudgetChartData& data);
// The print dialog (with its preview), then the chart on the printer chosen.
void PrintBudgetChartCommand(QWidget* owner, const BudgetChartData& data);

// The picture files (print/PictureExport.h): writes the picture in one
// piece; false after the box naming the file.
bool ExportBudgetChart(const BudgetChartData& data, const QString& file, PictureFormat format,
                       int dpi = 150);

// Tests: the file and resolution the export's dialogs answer (an empty
// file: cancelled). An empty function brings the desktop's dialogs back.
void SetBudgetChartExportChooserForTests(std::function<PictureTarget()> chooser);
// The file dialog (SVG or PNG by the name), for a PNG its resolution, then
// the picture.
void ExportBudgetChartCommand(QWidget* owner, const BudgetChartData& data);
