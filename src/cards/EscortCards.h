// SPDX-License-Identifier: GPL-3.0-or-later
// Escort cards: the cards on a table at the reception's door that tell each
// guest (or each family) their table, a name and "Table 4" on each, in
// alphabetical order of the family names. Flat cards print on the label
// sheets of the address labels (their presets, or the custom sheet kept
// there), from a chosen start label; folded tent cards print two or four to
// a sheet of the printer's paper, the name on both halves (the upper one
// upside down, to read from the far side once folded) about a fold line.
//
// A name starts at kEscortStartPoints and is made smaller, down to
// kEscortFloorPoints, then put on two lines, then cut with "..."; the
// table's line is never cut. Nothing is drawn outside its card.
#pragma once

#include "cards/LabelSheets.h"
#include "device/PrintDevice.h"

#include <QString>
#include <QStringList>
#include <QVector>

inline constexpr int kEscortStartPoints = 20;
inline constexpr int kEscortFloorPoints = 8;

enum class EscortGrouping { PerGuest, PerFamily };

struct EscortCard {
    QString name;  // "Ann Baker", or "Baker" for a family
    QString table; // "Table 4"; a family at several tables "Tables 2, 4"
};

// The cards of every seated guest (or family) at a table of the plan, in
// alphabetical order of family names, then of the members' own. A seat of
// a table no longer on the plan or of a member no longer on the list is
// left out. Missing tables are told in their boxes and a damaged one in
// the engine's; false then.
bool EscortCardList(EscortGrouping grouping, QVector<EscortCard>& cards);

enum class EscortStock {
    LabelSheet, // flat cards on a label sheet
    TwoTents,   // two tent cards to a sheet, one above the other
    FourTents,  // four, two across and two down
};

struct EscortJob {
    EscortStock stock = EscortStock::LabelSheet;
    LabelSheet sheet = PresetSheet(SheetPreset::Avery5163);
    LabelPlacement placement;
    int startLabel = 1; // label sheets only
};

// One card's place: its rectangle on the page and, for a tent, its fold.
struct EscortCardPlace {
    PrintRect card;
    bool tent = false;
    int foldY = 0;
};

// The place of the n-th card (from 1) of a sheet of the job's stock, and
// how many a sheet holds.
EscortCardPlace EscortPlace(const PrintDevice& device, const EscortJob& job, int n);
int EscortCardsPerSheet(const EscortJob& job);

struct EscortPrintResult {
    bool printed = false;
    int pages = 0;
    QStringList smaller; // names made smaller or put on two lines
    QStringList cut;     // names cut
};

// Empty when the job's label sheet is one to print on; otherwise why not, as
// a sentence for the user (a size of zero or less, labels off the sheet).
QString EscortSheetProblem(const EscortJob& job);
// The same, and also a label sheet larger than the device's paper, both
// sizes named. A device that does not know its paper is taken at its word.
QString EscortStockProblem(const PrintDevice& device, const EscortJob& job);

// Prints the cards as the document "Escort Cards". A job with a stock
// problem prints nothing: its box is shown and no document is started.
EscortPrintResult PrintEscortCards(PrintDevice& device, const EscortJob& job,
                                   const QVector<EscortCard>& cards);

// The box after printing; empty when every name fitted whole.
QString EscortNotFittedText(const EscortPrintResult& result);
