// SPDX-License-Identifier: GPL-3.0-or-later
// What is due now: the checklists whose time before the wedding has come,
// with their open items, and the vendor payments due soon or overdue. Worked
// out from plain values (the wedding day, today, the lists' counts, the
// payments) so that a view only has to read them and show the lines.
#pragma once

#include "store/Payments.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <cstdint>
#include <vector>

namespace due {

// Lists 1 to 6 are named by how long before the wedding they apply.
inline constexpr int TimedListCount = 6;
// Payments due within this many days from today are listed.
inline constexpr int PaymentDays = 30;

// The days a timed list applies: from `begins` up to `dueBy` (both counted
// back from the wedding day). False for a list that is not timed or an
// invalid wedding day.
bool TimedWindow(int list, const QDate& wedding, QDate& begins, QDate& dueBy);

// One checklist's counts as loaded.
struct ListCounts {
    int list = 0;
    QString title;
    int items = 0;
    int open = 0;
};

struct Line {
    enum class Kind { Checklist, Payment };
    Kind kind = Kind::Checklist;
    int list = 0;              // Checklist: its number
    std::int16_t vendorId = 0; // Payment: its vendor
    QDate dueBy;
    bool overdue = false;
    QString text;
};

// The lines in order: overdue ones first, then by due day; a checklist
// before a payment on the same day. A timed list appears once its window
// has begun and while it has open items; a payment while unpaid, when its
// due day is before today (overdue) or at most PaymentDays days ahead.
// Without a wedding day no checklist is due (payments still are).
std::vector<Line> DueLines(const QDate& wedding, const QDate& today,
                           const std::vector<ListCounts>& lists,
                           const std::vector<PaymentRow>& payments,
                           const QHash<std::int16_t, QString>& vendorNames);

// "14 March 2027".
QString LongDay(const QDate& day);
// "120 days to go", "1 day to go", "The wedding is today", "The wedding was
// 3 days ago"; empty without a wedding day.
QString CountdownText(const QDate& wedding, const QDate& today);

} // namespace due
