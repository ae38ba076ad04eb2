// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/WhatsDue.h"

#include <QLocale>

#include <algorithm>

namespace due {

// Works out what the couple should attend to on a given day, and words it. DueLines takes open
// checklists, whose dates TimedWindow counts back from the wedding, and unpaid payments, then
// sorts both into one list with LongDay's dates in the text. CountdownText stands apart and gives
// the days left or passed. Nothing is stored between calls.
bool TimedWindow(int list, const QDate& wedding, QDate& begins, QDate& dueBy) {
    if (!wedding.isValid()) {
        return false;
    }
    switch (list) {
    case 1: // 10-24 months
        begins = wedding.addMonths(-24);
        dueBy = wedding.addMonths(-10);
        return true;
    case 2: // 4-6 months
        begins = wedding.addMonths(-6);
        dueBy = wedding.addMonths(-4);
        return true;
    case 3: // 2-4 months
        begins = wedding.addMonths(-4);
        dueBy = wedding.addMonths(-2);
        return true;
    // For a wedding on 20 June this gives 20 April to 20 May. Where the day does not exist,
    // addMonths takes the month's last: two months before 31 August is 30 June.
    case 4: // 1-2 months
        begins = wedding.addMonths(-2);
        dueBy = wedding.addMonths(-1);
        return true;
    case 5: // 2 weeks
        begins = wedding.addDays(-14);
        dueBy = wedding.addDays(-7);
        return true;
    case 6: // 1 week
        begins = wedding.addDays(-7);
        dueBy = wedding;
        return true;
    // Other lists have no dates, and DueLines leaves them out.
    default:
        return false;
    }
}

QString LongDay(const QDate& day) {
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(day, QStringLiteral("d MMMM yyyy"));
}

QString CountdownText(const QDate& wedding, const QDate& today) {
    if (!wedding.isValid() || !today.isValid()) {
        return QString();
    }
    // Positive before the wedding: from 1 June to 20 June is 19, from 23 June it is -3, shown as 3
    // days ago.
    const qint64 days = today.daysTo(wedding);
    if (days == 0) {
        return QStringLiteral("The wedding is today");
    }
    if (days < 0) {
        return -days == 1 ? QStringLiteral("The wedding was 1 day ago")
                          : QStringLiteral("The wedding was %1 days ago").arg(-days);
    }
    return days == 1 ? QStringLiteral("1 day to go") : QStringLiteral("%1 days to go").arg(days);
}

std::vector<Line> DueLines(const QDate& wedding, const QDate& today,
                           const std::vector<ListCounts>& lists,
                           const std::vector<PaymentRow>& payments,
                           const QHash<std::int16_t, QString>& vendorNames) {
    std::vector<Line> lines;
    for (const ListCounts& counts : lists) {
        QDate begins;
        QDate dueBy;
        // An invalid wedding date drops the checklists here, while payments are still listed. A
        // list appears from its first day and stays after its last while items are open.
        if (counts.open <= 0 || !TimedWindow(counts.list, wedding, begins, dueBy) ||
            today < begins) {
            continue;
        }
        Line line;
        line.kind = Line::Kind::Checklist;
        line.list = counts.list;
        line.dueBy = dueBy;
        // The due day itself is not yet overdue.
        line.overdue = today > dueBy;
        line.text = QStringLiteral("%1: %2 of %3 open, %4 %5")
                        .arg(counts.title)
                        .arg(counts.open)
                        .arg(counts.items)
                        .arg(line.overdue ? QStringLiteral("was due by") : QStringLiteral("due by"),
                             LongDay(dueBy));
        lines.push_back(line);
    }
    const QDate horizon = today.addDays(PaymentDays);
    for (const PaymentRow& row : payments) {
        // Only the far end is limited, so an unpaid payment stays listed however old it is.
        if (row.paid || !row.due.isValid() || row.due > horizon) {
            continue;
        }
        Line line;
        line.kind = Line::Kind::Payment;
        line.vendorId = row.vendorId;
        line.dueBy = row.due;
        line.overdue = PaymentOverdue(row, today);
        const QString vendor = vendorNames.value(row.vendorId, QStringLiteral("Vendor"));
        // One arg call fills all five places at once, so a "%1" within a vendor's name or label is
        // left as it is.
        line.text = QStringLiteral("%1: %2 of %3, %4 %5")
                        .arg(vendor, row.label.isEmpty() ? QStringLiteral("payment") : row.label,
                             QString::number(row.amount, 'f', 2),
                             line.overdue ? QStringLiteral("overdue since") : QStringLiteral("due"),
                             LongDay(row.due));
        lines.push_back(line);
    }
    // Overdue lines come first, then earlier dates, then checklists before payments on the same
    // day. Lines equal in all three keep the order they were added in.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        if (a.overdue != b.overdue) {
            return a.overdue;
        }
        if (a.dueBy != b.dueBy) {
            return a.dueBy < b.dueBy;
        }
        return a.kind == Line::Kind::Checklist && b.kind == Line::Kind::Payment;
    });
    return lines;
}

} // namespace due
