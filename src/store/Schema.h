// SPDX-License-Identifier: GPL-3.0-or-later
// The layout of every table the planner keeps: its name, its fields in order
// with their type codes, and how many leading fields make its primary key.
// Each table has one namespace here with its field numbers as an enum and
// its layout as `Schema`; whatever creates, opens or reads a table takes them
// from here, so that two subsystems reading one table agree on its layout.
//
//     bool exists = false;
//     TableRecord seats;
//     if (!seats.openExisting(seat::Schema, exists)) ...       // Records.h
//     engine::PutShort(seats.record(), seat::TableID, id);
//     engine::CreateTable(vendor::Schema.name(), vendor::Schema.fieldNames(),
//                         vendor::Schema.typeCodes());
//
// Type codes: "An" text of at most n characters, "S" short integer, "D" date,
// "$" amount, "N" number, "Mn" memo.
#pragma once

#include "store/Engine.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <span>

namespace schema {

struct Field {
    const char* name;
    const char* type;
};

class Table {
  public:
    // keyFieldCount: the primary index covers the first keyFieldCount fields
    // (0: no primary index; the table is read in stored order).
    // maintainedIndexField: a secondary index kept up to date on that field,
    // added right after the primary index when the table is created (0: none).
    template <std::size_t N>
    constexpr Table(const char* name, const Field (&fields)[N], int keyFieldCount,
                    engine::FieldNumber maintainedIndexField = 0)
        : m_name(name), m_fields(fields), m_fieldCount(static_cast<int>(N)),
          m_keyFieldCount(keyFieldCount), m_maintainedIndexField(maintainedIndexField) {}

    QString name() const { return QString::fromLatin1(m_name); }
    constexpr int fieldCount() const { return m_fieldCount; }
    int keyFieldCount() const { return m_keyFieldCount; }
    bool hasPrimaryIndex() const { return m_keyFieldCount > 0; }
    engine::FieldNumber maintainedIndexField() const { return m_maintainedIndexField; }
    QStringList fieldNames() const;
    QStringList typeCodes() const;
    // Field number 1 .. fieldCount(); empty outside.
    QString fieldName(engine::FieldNumber field) const;
    QString typeCode(engine::FieldNumber field) const;

  private:
    const char* m_name;
    const Field* m_fields;
    int m_fieldCount;
    int m_keyFieldCount;
    engine::FieldNumber m_maintainedIndexField;
};

// The eight tables, in the order of their files in the backup list, then
// Wishes, Payments, Replies and Meals, whose files come after that list
// (AddedTableFileNames).
std::span<const Table* const> AllTables();

} // namespace schema

// WeddInit: the single wedding record with the identifier counters. No index.
namespace wedd {
enum Field : engine::FieldNumber {
    ID = 1, // never written; stays blank
    Bride,
    Groom,
    Date,
    Address,
    Initial,
    Path,
    GuestID,
    MemberID,
    VendorID,
    TableID,
    PeoplePerTable,
    TableType
};
inline constexpr schema::Field Fields[] = {
    {"ID", "S"},         {"Bride", "A25"},  {"Groom", "A25"}, {"Date", "D"},
    {"Address", "A120"}, {"Initial", "A2"}, {"Path", "A80"},  {"GuestID", "S"},
    {"MemberID", "S"},   {"VendorID", "S"}, {"TableID", "S"}, {"PeoplePerTable", "S"},
    {"TableType", "S"}};
inline constexpr schema::Table Schema{"WeddInit", Fields, 0};
static_assert(Schema.fieldCount() == TableType);
} // namespace wedd

// Checks: the items of the sixteen checklists, keyed on (list, item); item 0
// of a list is its title. Delivered with the program, never created by it.
namespace checks {
enum Field : engine::FieldNumber { ListNumber = 1, ItemNumber, ItemText, CheckMark };
inline constexpr int ItemTextWidth = 79;
inline constexpr schema::Field Fields[] = {
    {"ListNumber", "S"}, {"ItemNumber", "S"}, {"ItemText", "A79"}, {"CheckMark", "A1"}};
inline constexpr schema::Table Schema{"Checks", Fields, 2};
static_assert(Schema.fieldCount() == CheckMark);
} // namespace checks

// Guest: one record per family, keyed on ID (creation order).
namespace guest {
enum Field : engine::FieldNumber {
    ID = 1,
    FamilyName,
    Address,
    Phone,
    Flags,
    WeddingGift,
    WeddingStore,
    WeddingDate,
    ShowerGift,
    ShowerStore,
    ShowerDate,
    Notes,
    Inside
};
inline constexpr schema::Field Fields[] = {
    {"ID", "S"},           {"FamilyName", "A20"},  {"Address", "A80"},      {"Phone", "A14"},
    {"Flags", "S"},        {"WeddingGift", "A40"}, {"WeddingStore", "A40"}, {"WeddingDate", "D"},
    {"ShowerGift", "A40"}, {"ShowerStore", "A40"}, {"ShowerDate", "D"},     {"Notes", "M1"},
    {"Inside", "A80"}};
inline constexpr schema::Table Schema{"Guest", Fields, 1};
static_assert(Schema.fieldCount() == Inside);

// Flags bits; bits 0x0080 and above are never set in Guest records.
enum FlagBit : std::uint16_t {
    GuestOfGroom = 0x0001,
    GuestOfBride = 0x0002,
    SendAnnouncement = 0x0004,
    InviteCeremony = 0x0008,
    InviteReception = 0x0010,
    WeddingThanksSent = 0x0020,
    ShowerThanksSent = 0x0040,
};
} // namespace guest

// Names: one record per family member, keyed on (FamilyID, MemberID);
// MemberID counts within the family.
namespace names {
enum Field : engine::FieldNumber { FamilyID = 1, MemberID, Name, Flags };
inline constexpr schema::Field Fields[] = {
    {"FamilyID", "S"}, {"MemberID", "S"}, {"Name", "A40"}, {"Flags", "S"}};
inline constexpr schema::Table Schema{"Names", Fields, 2};
static_assert(Schema.fieldCount() == Flags);

// Flags bits; a member's Flags holds exactly these two, every other bit zero.
enum FlagBit : std::uint16_t { MemberIsChild = 0x0080, MemberHasRSVP = 0x0100 };
} // namespace names

// Vendor: one record per service, keyed on ID.
namespace vendor {
enum Field : engine::FieldNumber {
    ID = 1,
    Name,
    Address,
    Service,
    Phone,
    Quote,
    Contact,
    Date,
    Notes
};
inline constexpr schema::Field Fields[] = {
    {"ID", "S"},    {"Name", "A40"},    {"Address", "A120"}, {"Service", "A40"}, {"Phone", "A14"},
    {"Quote", "$"}, {"Contact", "A40"}, {"Date", "D"},       {"Notes", "M1"}};
inline constexpr schema::Table Schema{"Vendor", Fields, 1};
static_assert(Schema.fieldCount() == Notes);
} // namespace vendor

// Budget: the worksheet's rows in stored order, addressed by record number.
// No index. Delivered with the program, never created by it.
namespace budget {
enum Field : engine::FieldNumber { RowKind = 1, Label, Budgeted, Actual };
inline constexpr int LabelWidth = 30;
inline constexpr schema::Field Fields[] = {
    {"RowKind", "A1"}, {"Label", "A30"}, {"Budgeted", "$"}, {"Actual", "$"}};
inline constexpr schema::Table Schema{"Budget", Fields, 0};
static_assert(Schema.fieldCount() == Actual);
} // namespace budget

// Tables: the reception tables of the seating layout, keyed on ID, with a
// secondary index on TableNum (which stays blank) kept up to date. Note that
// B (bottom) comes before R (right).
namespace tables {
enum Field : engine::FieldNumber { ID = 1, X, Y, B, R, Type, NumOfPeople, TableNum };
inline constexpr schema::Field Fields[] = {{"ID", "S"},          {"X", "S"},       {"Y", "S"},
                                           {"B", "S"},           {"R", "S"},       {"Type", "S"},
                                           {"NumOfPeople", "S"}, {"TableNum", "S"}};
inline constexpr schema::Table Schema{"Tables", Fields, 1, TableNum};
static_assert(Schema.fieldCount() == TableNum);
} // namespace tables

// Seating: one row per seated family member, keyed on all three fields.
namespace seat {
enum Field : engine::FieldNumber { FamilyID = 1, MemberID, TableID };
inline constexpr schema::Field Fields[] = {{"FamilyID", "S"}, {"MemberID", "S"}, {"TableID", "S"}};
inline constexpr schema::Table Schema{"Seating", Fields, 3};
static_assert(Schema.fieldCount() == TableID);
} // namespace seat

// Wishes: the couple's seating wishes, one row per pair of families (the
// lower family ID first), keyed on the pair: keep the two at one table, or
// at different tables.
namespace wish {
enum Field : engine::FieldNumber { FirstFamily = 1, SecondFamily, Kind };
enum WishKind : std::int16_t { KeepTogether = 1, KeepApart = 2, SidesApart = 3 };
// The row of family 0 with itself, of kind SidesApart, says that the bride's
// and the groom's guests may not share a table; without it they may.
inline constexpr std::int16_t ChoiceFamily = 0;
inline constexpr schema::Field Fields[] = {
    {"FirstFamily", "S"}, {"SecondFamily", "S"}, {"Kind", "S"}};
inline constexpr schema::Table Schema{"Wishes", Fields, 2};
static_assert(Schema.fieldCount() == Kind);
} // namespace wish

// Payments: what is owed to each vendor (deposit, instalments, balance), one
// row per payment keyed on (VendorID, Number); Number counts within the
// vendor. Paid is 1 once the payment is made, PaidDate the day it was (blank
// while unpaid); a blank DueDate has no due day.
namespace payment {
enum Field : engine::FieldNumber { VendorID = 1, Number, Label, Amount, DueDate, Paid, PaidDate };
inline constexpr int LabelWidth = 30;
inline constexpr schema::Field Fields[] = {{"VendorID", "S"}, {"Number", "S"},  {"Label", "A30"},
                                           {"Amount", "$"},   {"DueDate", "D"}, {"Paid", "S"},
                                           {"PaidDate", "D"}};
inline constexpr schema::Table Schema{"Payments", Fields, 2};
static_assert(Schema.fieldCount() == PaidDate);
} // namespace payment

// Replies: a family member's reply, meal and dietary needs, keyed on
// (FamilyID, MemberID) like the member's Names record; a member without any
// of them has no row.
namespace reply {
enum Field : engine::FieldNumber { FamilyID = 1, MemberID, Answer, MealID, Needs };
enum AnswerKind : std::int16_t { NoReply = 0, Attending = 1, Declined = 2 };
inline constexpr int NeedsWidth = 80;
inline constexpr schema::Field Fields[] = {
    {"FamilyID", "S"}, {"MemberID", "S"}, {"Answer", "S"}, {"MealID", "S"}, {"Needs", "A80"}};
inline constexpr schema::Table Schema{"Replies", Fields, 2};
static_assert(Schema.fieldCount() == Needs);
} // namespace reply

// Meals: the couple's menu, one row per meal keyed on ID, listed in
// Position order.
namespace meal {
enum Field : engine::FieldNumber { ID = 1, Position, Name };
inline constexpr int NameWidth = 30;
inline constexpr schema::Field Fields[] = {{"ID", "S"}, {"Position", "S"}, {"Name", "A30"}};
inline constexpr schema::Table Schema{"Meals", Fields, 1};
static_assert(Schema.fieldCount() == Name);
} // namespace meal
