// SPDX-License-Identifier: GPL-3.0-or-later
// The sixteen checklists in the Checks table, reached through ChecksRecord
// (the table and record buffer open for the whole run).
//
// Every list keeps its title as item 0 and its items as 1, 2, 3 ... in field
// order: list number, item number (the two key fields), the item's text and
// its check mark ("X" when done, " " when not). A list is read up to its
// first missing item number.
//
// Every operation here first needs the Checks table: without it
// (ChecksAvailable) it shows "Checklist database doesn't exist." and makes
// no engine call at all. Engine failures show their box through EngineFailed
// and answer false.
#pragma once

#include "store/Schema.h"

#include <QString>
#include <QVector>
#include <cstdint>

// The Checks table's fields and widths are in store/Schema.h.
namespace checks {

inline constexpr int ListCount = 16;
// The longest title a list window shows.
inline constexpr int TitleLimit = 64;

inline const QString DoneMark = QStringLiteral("X");
inline const QString OpenMark = QStringLiteral(" ");

} // namespace checks

// One item of a list as loaded: its keys, its text and whether it is ticked.
struct ChecklistItem {
    std::int16_t list = 0;
    std::int16_t number = 0;
    QString text;
    bool checked = false;
};

// A stored title with its template resolved: "%B" at the start becomes the
// bride's name ("Bride" when it is empty), "%" followed by any other
// character the groom's name ("Groom" when empty); the rest follows
// unchanged. The result is cut to checks::TitleLimit characters.
QString ResolveChecklistTitle(const QString& stored, const QString& bride, const QString& groom);

// True when the Checks table is open. Otherwise shows the box
// "Checklist database doesn't exist." (caption "Error...", stop icon).
bool ChecksAvailable();

// Reads item 0 of the list and resolves its template with the names of the
// wedding record. A list without item 0 has an empty title.
bool ReadChecklistTitle(int list, QString& title);

// Reads items 1, 2, 3 ... of the list up to the first missing number.
bool LoadChecklistItems(int list, QVector<ChecklistItem>& items);

// Stores every item's text and check mark under its list and item number,
// updating the record that is there or inserting it when missing. All the
// items are stored in one transaction, or none of them.
bool SaveChecklistItems(const QVector<ChecklistItem>& items);

// Stores a new unticked item under the first item number of the list that
// is free; *number (when given) tells which.
bool AddChecklistItem(int list, const QString& text, std::int16_t* number = nullptr);

// Deletes one item and moves every item behind it up by one number, so that
// the list stays numbered without gaps. The deletion and the renumbering
// are one transaction: after a failure the list is as it was.
enum class ChecklistDelete { Deleted, NotFound, Failed };
ChecklistDelete DeleteChecklistItem(int list, int number);
