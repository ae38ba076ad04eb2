// SPDX-License-Identifier: GPL-3.0-or-later
// The guest list as a spreadsheet file (CSV): one row per family member,
// the family's columns repeated on each of its rows, a family without
// members on one row of its own. The file is UTF-8 with a byte-order mark,
// so that spreadsheet programs read accents right.
//
// Export writes every family in table order. A cell that a spreadsheet would
// run as a formula (one starting with = + - @, a tab or a CR) is written with
// a leading ' that the import takes off again.
//
// Import reads the same columns, matched by their header without regard to
// case and in any order (unknown columns are ignored, missing ones stay
// blank; only "Last name" is needed), separated by commas, semicolons or
// tabs (the one that gives a "Last name" column), from UTF-8 or, when the
// file holds no UTF-8 at all, Latin-1 (Import says which). It groups the rows
// into families by their "Family" number (a row without one is a family of
// its own; a row whose number belongs to another last name or address is
// refused), and refuses each row it cannot take with its line and the
// reason. CheckAgainstStore then marks the families already stored (same
// last name and address), which are left out unless chosen, and the seats
// of the "Table" column that can be taken. The chosen families are added as
// new families, all in one transaction, numbered as new families always
// are, with their members seated; no family already stored is changed.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>

#include "store/Replies.h"

namespace guestcsv {

// The columns, in the order export writes them.
enum Column {
    FamilyColumn,
    LastNameColumn,
    Address1Column,
    Address2Column,
    Address3Column,
    Address4Column,
    Address5Column,
    PhoneColumn,
    GuestsOfColumn,
    AnnouncementColumn,
    CeremonyColumn,
    ReceptionColumn,
    InsideColumn,
    MemberColumn,
    ChildColumn,
    RsvpColumn,
    TableColumn,
    WeddingGiftColumn,
    ShowerGiftColumn,
    WeddingThanksColumn,
    ShowerThanksColumn,
    ReplyColumn,
    MealColumn,
    DietaryNeedsColumn,
    ColumnCount
};
// The header of each column.
QStringList Headers();

struct ImportedMember {
    QString name;
    bool isChild = false;
    bool hasRsvp = false;
    int line = 0;
    QString table; // the "Table" cell
    // The table the member is seated at when added (CheckAgainstStore); 0:
    // no seat.
    std::int16_t tableId = 0;
    MemberDetails details; // reply, meal and dietary needs
};

struct ImportedFamily {
    int line = 0;   // the family's first row
    QString number; // its "Family" cell, which groups its rows
    QString lastName;
    QString address; // lines separated by CR LF
    QString phone;
    std::uint16_t flags = 0; // guest:: flag bits
    QString inside;          // lines separated by CR LF
    QString weddingGift;
    QString showerGift;
    QVector<ImportedMember> members;
    // Set by CheckAgainstStore: a stored family has the same last name and
    // address. Such a family is not chosen unless the user chooses it.
    bool exists = false;
    bool chosen = true;
};

struct RefusedRow {
    int line = 0;
    QString reason;
};

struct Import {
    QVector<ImportedFamily> families;
    QVector<RefusedRow> refused;
    // Seats of the "Table" column that are not taken (CheckAgainstStore):
    // the member is added without a seat.
    QVector<RefusedRow> unseated;
    // Not empty: the file as a whole cannot be read (nothing is added).
    QString fileError;
    // How the file was read: "UTF-8" or "Latin-1", and the separator.
    QString encoding;
    QChar separator = QLatin1Char(',');

    int memberCount() const;
    // The families (and their members) chosen to be added.
    int chosenFamilies() const;
    int chosenMembers() const;
};

// Reads a file's bytes.
Import ReadGuests(const QByteArray& bytes);

// "commas", "semicolons" or "tabs".
QString SeparatorName(QChar separator);

// Marks the families already stored (not chosen) and the members whose
// "Table" cell names a reception table that exists (seated there); the
// others are listed in import.unseated. False when an engine call failed
// (its box was shown).
bool CheckAgainstStore(Import& import);

// The file export writes for the stored families. ok false: an engine call
// failed (its box was shown). families and guests (optional): how many were
// written.
QByteArray ExportGuests(bool& ok, int* families = nullptr, int* guests = nullptr);

// A cell as export writes it: with a leading ' when a spreadsheet would run
// it as a formula (or when it starts with a ' before such a character).
QString GuardCell(const QString& cell);
// A cell as import reads it: the guard taken off.
QString UnguardCell(const QString& cell);

// Adds the chosen families in one transaction, with the seats of their
// members: all of them or, when anything fails, none. True when they were
// added.
bool AddFamilies(const QVector<ImportedFamily>& families);

} // namespace guestcsv
