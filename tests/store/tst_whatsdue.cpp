// SPDX-License-Identifier: GPL-3.0-or-later
// What is due at a day: which timed checklists are listed around each edge
// of their windows (the day a window begins, the day it is due, the day
// after), across month ends and leap days, with no wedding day and after
// the wedding; which payments are listed (due within 30 days, overdue,
// paid, without a day), the order of the lines, and the countdown text.
#include "store/WhatsDue.h"

#include <QtTest>

using due::Line;
using due::ListCounts;
// payments_data() makes a column of PaymentRow, so Qt's meta-type system has to know the type. The
// macro must stand at global scope and before that use.
Q_DECLARE_METATYPE(PaymentRow)

namespace {

// All six timed lists with open items, and one untimed list that never shows.
std::vector<ListCounts> SixOpen() {
    std::vector<ListCounts> lists;
    // The open count equals the list's number, so no list drops out for having 0 open. List 7, the
    // untimed one, has 7 of 10 open and must still not show.
    for (int list = 1; list <= 7; ++list) {
        lists.push_back({list, QStringLiteral("List %1").arg(list), 10, list});
    }
    return lists;
}

// Boils the lines down to list numbers in their given order, negative for overdue: list 1 overdue
// followed by list 2 due gives {-1, 2}. Payment lines are skipped.
QList<int> ListsOf(const std::vector<Line>& lines) {
    QList<int> lists;
    for (const Line& line : lines) {
        if (line.kind == Line::Kind::Checklist) {
            lists << (line.overdue ? -line.list : line.list);
        }
    }
    return lists;
}

PaymentRow Due(std::int16_t vendor, QDate day, bool paid = false, double amount = 100) {
    PaymentRow row;
    row.vendorId = vendor;
    row.label = QStringLiteral("Deposit");
    row.amount = amount;
    row.due = day;
    row.paid = paid;
    return row;
}

} // namespace

// QTest runs a slot once per row of the _data() slot that shares its name, or once if there is
// none. The slots share no state, so their order doesn't matter.
class TestWhatsDue : public QObject {
    Q_OBJECT

  private slots:
    void checklistsAtTheEdges_data();
    void checklistsAtTheEdges();
    void windowsAcrossMonthEnds_data();
    void windowsAcrossMonthEnds();
    void listWithNothingOpenIsLeftOut();
    void payments_data();
    void payments();
    void linesReadAndOrder();
    void countdown_data();
    void countdown();
};

// Both end days belong to a window. List 1 begins 24 months before the wedding, on 12 June 2025,
// and is due by 12 August 2026: it is absent on 11 June 2025 and overdue from 13 August 2026. An
// overdue list stays listed, even past the wedding.
void TestWhatsDue::checklistsAtTheEdges_data() {
    QTest::addColumn<QDate>("wedding");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QList<int>>("lists"); // overdue ones negative, first
    const QDate w(2027, 6, 12);
    QTest::newRow("three years before") << w << QDate(2024, 6, 12) << QList<int>{};
    QTest::newRow("day before 24 months") << w << QDate(2025, 6, 11) << QList<int>{};
    QTest::newRow("24 months before") << w << QDate(2025, 6, 12) << QList<int>{1};
    QTest::newRow("10 months before") << w << QDate(2026, 8, 12) << QList<int>{1};
    QTest::newRow("day after 10 months") << w << QDate(2026, 8, 13) << QList<int>{-1};
    QTest::newRow("day before 6 months") << w << QDate(2026, 12, 11) << QList<int>{-1};
    QTest::newRow("6 months before") << w << QDate(2026, 12, 12) << QList<int>{-1, 2};
    // List 2 ends on the day list 3 begins, 12 February 2027, so both are due on that day and only
    // the next day turns list 2 overdue.
    QTest::newRow("4 months before") << w << QDate(2027, 2, 12) << QList<int>{-1, 2, 3};
    QTest::newRow("day after 4 months") << w << QDate(2027, 2, 13) << QList<int>{-1, -2, 3};
    QTest::newRow("2 months before") << w << QDate(2027, 4, 12) << QList<int>{-1, -2, 3, 4};
    QTest::newRow("1 month before") << w << QDate(2027, 5, 12) << QList<int>{-1, -2, -3, 4};
    QTest::newRow("day after 1 month") << w << QDate(2027, 5, 13) << QList<int>{-1, -2, -3, -4};
    QTest::newRow("2 weeks before") << w << QDate(2027, 5, 29) << QList<int>{-1, -2, -3, -4, 5};
    QTest::newRow("1 week before") << w << QDate(2027, 6, 5) << QList<int>{-1, -2, -3, -4, 5, 6};
    QTest::newRow("6 days before") << w << QDate(2027, 6, 6) << QList<int>{-1, -2, -3, -4, -5, 6};
    QTest::newRow("the wedding day") << w << w << QList<int>{-1, -2, -3, -4, -5, 6};
    QTest::newRow("a day after the wedding")
        << w << QDate(2027, 6, 13) << QList<int>{-1, -2, -3, -4, -5, -6};
    QTest::newRow("no wedding day") << QDate() << QDate(2027, 6, 1) << QList<int>{};
}

void TestWhatsDue::checklistsAtTheEdges() {
    QFETCH(QDate, wedding);
    QFETCH(QDate, today);
    QFETCH(QList<int>, lists);
    QCOMPARE(ListsOf(due::DueLines(wedding, today, SixOpen(), {}, {})), lists);
}

void TestWhatsDue::windowsAcrossMonthEnds_data() {
    QTest::addColumn<QDate>("wedding");
    QTest::addColumn<int>("list");
    QTest::addColumn<QDate>("begins");
    QTest::addColumn<QDate>("dueBy");
    // A month without the wedding's day ends the count at its last day.
    QTest::newRow("31 August, 6 months: leap February")
        << QDate(2028, 8, 31) << 2 << QDate(2028, 2, 29) << QDate(2028, 4, 30);
    QTest::newRow("31 August, 6 months: common February")
        << QDate(2027, 8, 31) << 2 << QDate(2027, 2, 28) << QDate(2027, 4, 30);
    // 24 months back lands in February 2026, which has 28 days, so the day shrinks to 28; 10
    // months back is April 2027, which has a 29th, so the day stays.
    QTest::newRow("leap day, 24 and 10 months")
        << QDate(2028, 2, 29) << 1 << QDate(2026, 2, 28) << QDate(2027, 4, 29);
    // Each edge is counted from the wedding day, not from the other edge: two months back keeps
    // the 31st of January although one month back gives 28 February.
    QTest::newRow("31 March, 1 month")
        << QDate(2027, 3, 31) << 4 << QDate(2027, 1, 31) << QDate(2027, 2, 28);
    // Weeks are plain days: 7 March less 14 days is 22 February and less 7 is 29 February, as 2028
    // has that day.
    QTest::newRow("weeks over a leap day")
        << QDate(2028, 3, 7) << 5 << QDate(2028, 2, 22) << QDate(2028, 2, 29);
    QTest::newRow("weeks over the new year")
        << QDate(2027, 1, 3) << 6 << QDate(2026, 12, 27) << QDate(2027, 1, 3);
}

void TestWhatsDue::windowsAcrossMonthEnds() {
    QFETCH(QDate, wedding);
    QFETCH(int, list);
    QFETCH(QDate, begins);
    QFETCH(QDate, dueBy);
    QDate from;
    QDate to;
    QVERIFY(due::TimedWindow(list, wedding, from, to));
    QCOMPARE(from, begins);
    QCOMPARE(to, dueBy);
    // A false return stands for no window: list 7 is untimed, and a timed list has no window
    // without a wedding day.
    QVERIFY(!due::TimedWindow(7, wedding, from, to));
    QVERIFY(!due::TimedWindow(list, QDate(), from, to));
}

void TestWhatsDue::listWithNothingOpenIsLeftOut() {
    std::vector<ListCounts> lists = SixOpen();
    lists[2].open = 0; // list 3, all ticked
    // With list 3 still open, the same dates give {-1, -2, 3, 4}, as the row "2 months before"
    // above shows.
    QCOMPARE(ListsOf(due::DueLines(QDate(2027, 6, 12), QDate(2027, 4, 12), lists, {}, {})),
             (QList<int>{-1, -2, 4}));
}

void TestWhatsDue::payments_data() {
    QTest::addColumn<PaymentRow>("row");
    QTest::addColumn<int>("shown"); // 0 not, 1 due, -1 overdue
    const QDate today(2028, 2, 10);
    QTest::newRow("due today") << Due(1, today) << 1;
    // From 10 February 2028, 19 days reach 29 February and 11 more reach 11 March, the last day
    // still listed.
    QTest::newRow("due in 30 days (over the leap day)") << Due(1, QDate(2028, 3, 11)) << 1;
    QTest::newRow("due in 31 days") << Due(1, QDate(2028, 3, 12)) << 0;
    QTest::newRow("due yesterday") << Due(1, QDate(2028, 2, 9)) << -1;
    QTest::newRow("long overdue") << Due(1, QDate(2026, 1, 1)) << -1;
    QTest::newRow("paid, though overdue") << Due(1, QDate(2028, 2, 9), true) << 0;
    QTest::newRow("no due day") << Due(1, QDate()) << 0;
}

void TestWhatsDue::payments() {
    QFETCH(PaymentRow, row);
    QFETCH(int, shown);
    // Payments are due whether or not the wedding day is set.
    for (const QDate& wedding : {QDate(), QDate(2028, 6, 1)}) {
        // No checklists are passed in, so a line can only come from the one payment.
        const std::vector<Line> lines =
            due::DueLines(wedding, QDate(2028, 2, 10), {}, {row}, {{1, QStringLiteral("Band")}});
        QCOMPARE(int(lines.size()), shown == 0 ? 0 : 1);
        if (shown != 0) {
            QCOMPARE(lines[0].kind, Line::Kind::Payment);
            QCOMPARE(lines[0].vendorId, std::int16_t(1));
            QCOMPARE(lines[0].overdue, shown < 0);
        }
    }
}

void TestWhatsDue::linesReadAndOrder() {
    const QDate wedding(2027, 6, 14);
    const QDate today(2027, 3, 20);
    // Lists and payments both go in against the expected order, so keeping the input order would
    // fail. On 20 March, list 2 (due 14 February) and vendor 9's payment (1 March) are overdue;
    // vendor 9 is missing from the names passed in and reads as "Vendor".
    std::vector<ListCounts> lists{{3, QStringLiteral("Bride (2-4 Months)"), 19, 7},
                                  {2, QStringLiteral("Bride (4-6 Months)"), 12, 1}};
    const std::vector<PaymentRow> payments{Due(4, QDate(2027, 4, 1), false, 1250.5),
                                           Due(9, QDate(2027, 3, 1), false, 80)};
    const std::vector<Line> lines =
        due::DueLines(wedding, today, lists, payments, {{4, QStringLiteral("Florist")}});
    QStringList texts;
    for (const Line& line : lines) {
        texts << line.text;
    }
    // Overdue first by day, then the rest by day; a vendor without a name
    // still shows.
    QCOMPARE(texts, (QStringList{"Bride (4-6 Months): 1 of 12 open, was due by 14 February 2027",
                                 "Vendor: Deposit of 80.00, overdue since 1 March 2027",
                                 "Florist: Deposit of 1250.50, due 1 April 2027",
                                 "Bride (2-4 Months): 7 of 19 open, due by 14 April 2027"}));
}

void TestWhatsDue::countdown_data() {
    QTest::addColumn<QDate>("wedding");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("text");
    QTest::newRow("no day") << QDate() << QDate(2027, 1, 1) << QString();
    // The year from 1 January 2028 contains 29 February, hence 366 rather than 365.
    QTest::newRow("over a leap year") << QDate(2029, 1, 1) << QDate(2028, 1, 1) << "366 days to go";
    QTest::newRow("tomorrow") << QDate(2027, 1, 2) << QDate(2027, 1, 1) << "1 day to go";
    QTest::newRow("today") << QDate(2027, 1, 1) << QDate(2027, 1, 1) << "The wedding is today";
    QTest::newRow("passed") << QDate(2027, 1, 1) << QDate(2027, 1, 4)
                            << "The wedding was 3 days ago";
}

void TestWhatsDue::countdown() {
    QFETCH(QDate, wedding);
    QFETCH(QDate, today);
    QFETCH(QString, text);
    QCOMPARE(due::CountdownText(wedding, today), text);
}

// No GUI application is created; dates and text need none. The .moc include below is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestWhatsDue)
#include "tst_whatsdue.moc"
