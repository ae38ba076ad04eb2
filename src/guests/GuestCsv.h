// The guest list as a spreadsheet file (CSV): one row per family member,
// the family's columns repeated on each of its rows, a family without
// members on one row of its own. The file is UTF-8 with a byte-order mark,
// so that spreadsheet programs read accents right.
//
// Export writes every family in table order. Import reads the same columns,
// matched by their header without regard to case and in any order (unknown
// columns are ignored, missing ones stay blank; only "Last name" is needed),
// groups the rows into families by their "Family" number (a row without one
// is a family of its own), and refuses each row it cannot take with its line
// and the reason. The families found are then added as new families, all in
// one transaction, numbered as new families always are; no family already
// stored is changed.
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
};

struct RefusedRow {
    int line = 0;
    QString reason;
};

struct Import {
    QVector<ImportedFamily> families;
    QVector<RefusedRow> refused;
    // Not empty: the file as a whole cannot be read (nothing is added).
    QString fileError;

    int memberCount() const;
};

// Reads a file's bytes.
Import ReadGuests(const QByteArray& bytes);

// The file export writes for the stored families. ok false: an engine call
// failed (its box was shown).
QByteArray ExportGuests(bool& ok);

// Adds the families in one transaction: all of them or, when anything fails,
// none. True when they were added.
bool AddFamilies(const QVector<ImportedFamily>& families);

} // namespace guestcsv
