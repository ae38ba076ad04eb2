// SPDX-License-Identifier: GPL-3.0-or-later
// The seating chart to hang at the reception's door: the floor plan as the
// seating window draws it, each table with its number, and beside each table
// a block headed "Table 4" with the names of the guests seated there, placed
// so that no block covers another table or another table's names. One
// drawing serves the printed chart, its preview and the exports.
//
// The drawing is laid out once for a page (LayOutChart) and then drawn
// (DrawChart): the names take the largest size at which every block finds a
// place and every name fits its line; at the smallest size a name too long
// for its line goes onto two lines, then is cut with "...", and those names
// are listed for the user.
#pragma once

#include "device/PrintDevice.h"
#include "seating/SeatingRecords.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class QWidget;

enum class ChartNameOrder {
    FirstLast, // "Ann Baker"
    LastFirst, // "Baker, Ann"
};

// A guest seated at a table, as the guest list names them.
struct ChartGuest {
    std::int16_t familyId = 0;
    std::int16_t memberId = 0;
    QString family;
    QString member;
};

// A table of the chart: its place on the floor plan (in the plan's pixels)
// and its guests, in alphabetical order of their family names and then
// their own; `names` as the chart writes them.
struct ChartTable {
    std::int16_t id = 0;
    std::int16_t type = 1;
    QRect plan;
    std::vector<ChartGuest> guests;
    QStringList names;
};

struct ChartData {
    QString title; // the couple's names and the wedding's date; empty when unknown
    std::vector<ChartTable> tables;
};

// A member's name as the chart writes it.
QString ChartName(const QString& member, const QString& family, ChartNameOrder order);

// Reads the chart's tables (from `plan` when given, the plan being edited;
// otherwise the stored plan), the seats and the names. Only placed tables
// are drawn; a seat of a table not on the plan, or of a member no longer on
// the guest list, is left out. Missing tables are told in their boxes and a
// damaged one in the engine's; false then.
bool LoadChartData(ChartData& data, ChartNameOrder order, const TableList* plan = nullptr);

// One line of a block, with its top-left corner.
struct ChartLine {
    QString text;
    int x = 0;
    int y = 0;
};

struct PlacedTable {
    std::int16_t id = 0;
    std::int16_t type = 1;
    PrintRect picture; // the table's drawing
    PrintRect block;   // its heading and names; empty when it found no place
    std::vector<ChartLine> lines;
};

struct ChartLayout {
    PrintRect page; // the area drawn on
    int titleY = 0; // the title's top
    FontDescription titleFont;
    FontDescription numberFont; // the tables' numbers
    FontDescription headingFont;
    FontDescription nameFont;
    std::vector<PlacedTable> tables;
    QStringList smaller; // names put on two lines
    QStringList cut;     // names cut to their line
    QStringList leftOut; // tables whose names found no place ("Table 7")
};

// Lays the chart out in `page` (device pixels of `device`, which measures).
ChartLayout LayOutChart(const PrintDevice& device, const ChartData& data, const PrintRect& page);
// Draws a laid-out chart on the page in progress; with a view, the part of
// the layout inside it, moved so that its corner is the page's.
void DrawChart(PrintDevice& device, const ChartData& data, const ChartLayout& layout);
void DrawChart(PrintDevice& device, const ChartData& data, const ChartLayout& layout,
               const PrintRect& view);

// The chart on one page of its own document ("Seating Chart"). False when
// the device refused (the spooler error shown). `layout` gets what was drawn.
bool PrintSeatingChart(PrintDevice& device, const ChartData& data, ChartLayout* layout = nullptr);

// The chart as a poster of `across` by `down` pages (up to kMaxPosterPages
// each way), laid out as one page that large less the overlaps: each sheet
// shows its part of it, overlapping its neighbours by PosterOverlap, with
// crop marks in the middle of each overlap where the sheets are cut to be
// taped edge to edge. Pages go along the rows.
inline constexpr int kMaxPosterPages = 6;
bool PrintSeatingChart(PrintDevice& device, const ChartData& data, int across, int down,
                       ChartLayout* layout = nullptr);
int PosterOverlap(const PrintDevice& device);
// The part of the poster's layout page `column`, `row` (from 0) shows.
PrintRect PosterPage(const PrintDevice& device, int column, int row);

// The box listing what did not fit as it is; empty when everything did.
QString ChartNotFittedReport(const ChartLayout& layout);

// Whether the chart fits the page (or the poster's pages) better across
// (landscape) than up.
bool ChartPrefersLandscape(const ChartData& data, int across = 1, int down = 1);

// "Seating chart...": the chart's dialog (one page or a poster, the names'
// order), the print dialog (turned to the chart's best orientation), then
// the chart. `plan`: the plan being edited.
void PrintSeatingChartCommand(QWidget* parent, const TableList* plan = nullptr);
