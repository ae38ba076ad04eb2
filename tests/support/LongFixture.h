// SPDX-License-Identifier: GPL-3.0-or-later
// A wedding whose every text is as long as its field holds: the test data of
// the printouts' "nothing off the page" checks. Names fill their schema
// widths and carry accents and wide characters (Núñez-Gómez, 王小明), the
// addresses fill their fields over several lines, one family has nine
// members, the vendors quote nine-digit sums and the budget holds twelve-
// digit amounts. Written straight into the tables through the engine (an
// engine session must be open in the test's data directory).
//
//     QVERIFY(longfixture::Write());
//     PrintGuestList(device);
//     for (const QString& name : longfixture::MemberNames()) ...
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace longfixture {

struct Family {
    std::int16_t id = 0;
    QString name;    // FamilyName, up to 20 characters
    QString address; // up to 80 characters, lines separated by CR LF
    QString phone;   // up to 14
    QString weddingGift, weddingStore, showerGift, showerStore; // up to 40 each
    QString notes;
    QStringList members; // Name, up to 40 characters each
};

struct Vendor {
    std::int16_t id = 0;
    QString name, service, contact; // up to 40 each
    QString address;                // up to 120, lines separated by CR LF
    QString phone;
    QString quote; // as typed
    QString date;  // as typed, M/D/YY
    QString notes;
};

struct BudgetRow {
    QString kind; // "1" blank ... "7" grand total
    QString label;
    double budgeted = 0;
    double actual = 0;
};

QVector<Family> Families();
QVector<Vendor> Vendors();
QVector<BudgetRow> BudgetRows();
// Checklist items of the field's 79 characters (the last one ticked).
QStringList ChecklistItems();

// Every member's name, family by family.
QStringList MemberNames();
// The reception tables: (ID, seats); every member of the fixture is seated,
// the family of nine at table 1.
QVector<QPair<std::int16_t, std::int16_t>> Tables();

// Creates Guest, Names, Vendor, Budget, Tables and Seating and fills them.
// False (with a test failure message) when the engine refused.
bool Write();

} // namespace longfixture
