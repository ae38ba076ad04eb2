// SPDX-License-Identifier: GPL-3.0-or-later
// The vendor payments' table: rows stored and read back per vendor in
// number order, a save whole or absent when an engine call fails part-way,
// a vendor's payments deleted without touching another's, and the sums and
// the overdue mark the views show.
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Errors.h"
#include "store/Payments.h"
#include "support/BoxLog.h"
#include "support/DataDir.h"
#include "support/PaymentRows.h"

#include <QFile>
#include <QtTest>

#include <memory>

using Rows = std::vector<PaymentRow>;
// QTest::addColumn and QFETCH need the type registered, so both a single row and a list of rows
// are declared before the data tables use them.
Q_DECLARE_METATYPE(PaymentRow)
Q_DECLARE_METATYPE(Rows)

namespace {

// The rows as stored for that vendor: numbered 1, 2, ... in order.
Rows Numbered(std::int16_t vendorId, Rows rows) {
    // The list is taken by value, so the caller's rows keep their own vendor and number. The count
    // goes up before it is stored, so the first row gets 1.
    std::int16_t n = 0;
    for (PaymentRow& row : rows) {
        row.vendorId = vendorId;
        row.number = ++n;
    }
    return rows;
}

} // namespace

// The slots run against real tables in a directory made anew for each test and each data row, so
// no test can lean on rows another one saved. Boxes go to a log that the tests read, which shows
// both that a failure was reported and that a success stayed quiet.
class TestPayments : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void noTableIsNoPayments();
    void storedPerVendorInOrder();
    void failedSaveKeepsStoredPayments_data();
    void failedSaveKeepsStoredPayments();
    void totals_data();
    void totals();
    void overdue_data();
    void overdue();

  private:
    std::unique_ptr<DataDir> m_dir;
    std::unique_ptr<BoxLog> m_boxes;
};

void TestPayments::init() {
    m_dir = std::make_unique<DataDir>();
    QVERIFY(m_dir->ok());
    m_boxes = std::make_unique<BoxLog>();
}

void TestPayments::cleanup() {
    // A failed check returns from its test at once, so a fault or flag it left set is cleared
    // here, before it can upset the next one.
    engine::ClearFaults();
    EngineErrorFlag = false;
    m_boxes.reset();
    m_dir.reset();
}

void TestPayments::noTableIsNoPayments() {
    // The list starts with a row in it, so finding it empty afterwards shows that the load cleared
    // it and did not merely add nothing.
    Rows payments{Payment("Deposit", 10, QDate())};
    QVERIFY(LoadPayments(payments));
    QVERIFY(payments.empty());
    payments = {Payment("Deposit", 10, QDate())};
    QVERIFY(LoadVendorPayments(3, payments));
    QVERIFY(payments.empty());
    QVERIFY(DeleteVendorPayments(3));
    // Starts as true, so a call that left it untouched would fail the check below.
    bool exists = true;
    QCOMPARE(engine::TableExists(payment::Schema.name(), exists), engine::Ok);
    QVERIFY(!exists); // reading and deleting make no table
    QVERIFY(m_boxes->boxes.isEmpty());
}

void TestPayments::storedPerVendorInOrder() {
    // A leap day, a blank due day, a paid mark with and without its day, a
    // label of the full width and amounts with cents.
    const Rows florist{Payment("Deposit", 250.5, QDate(2028, 2, 29), true, QDate(2028, 2, 28)),
                       Payment("Balance", 1249.99, QDate())};
    const Rows band{Payment("Deposit", 100, QDate(2027, 1, 4), true),
                    Payment("Instalment 1234567890 abcdefgh", 0.01, QDate(2027, 12, 31)),
                    Payment("Balance", 3000, QDate(2099, 1, 1))};
    // Vendor 7 is saved before vendor 2 but expected after it, so the load must order by vendor
    // and not by time of saving.
    QVERIFY(SaveVendorPayments(7, band));
    QVERIFY(SaveVendorPayments(2, florist));
    Rows stored;
    QVERIFY(LoadPayments(stored));
    Rows expected = Numbered(2, florist);
    for (const PaymentRow& row : Numbered(7, band)) {
        expected.push_back(row);
    }
    QCOMPARE(stored.size(), expected.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        // Labels are compared first because QCOMPARE prints both texts on a mismatch; the
        // whole-row check below gives only the index.
        QCOMPARE(stored[i].label, expected[i].label);
        QVERIFY2(stored[i] == expected[i], qPrintable(QString::number(i)));
    }
    // A later save replaces that vendor's payments only.
    QVERIFY(SaveVendorPayments(7, {Payment("Everything", 3100, QDate(2027, 6, 1))}));
    // Three rows became one: the new row is number 1 again, and the old numbers 2 and 3 must be
    // gone.
    QVERIFY(LoadVendorPayments(7, stored));
    QVERIFY(stored == Numbered(7, {Payment("Everything", 3100, QDate(2027, 6, 1))}));
    QVERIFY(LoadVendorPayments(2, stored));
    QVERIFY(stored == Numbered(2, florist));
    // Deleting one vendor's leaves the other's.
    QVERIFY(DeleteVendorPayments(2));
    QVERIFY(LoadPayments(stored));
    QVERIFY(stored == Numbered(7, {Payment("Everything", 3100, QDate(2027, 6, 1))}));
    QVERIFY(m_boxes->boxes.isEmpty());
    // Backup and restore copy this table's file after the sixteen.
    QVERIFY(AddedTableFileNames().contains(QStringLiteral("Payments.DB")));
    QVERIFY(QFile::exists(m_dir->file(QStringLiteral("Payments.DB"))));
    QVERIFY(!TableFileNames().contains(QStringLiteral("Payments.DB")));
}

void TestPayments::failedSaveKeepsStoredPayments_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("nth");
    // The stored list has two rows, so the second delete fails when the first row is already
    // deleted and only a rollback can bring it back.
    QTest::newRow("deleting the old") << "DeleteCurrent" << 2;
    QTest::newRow("second row") << "InsertRecord" << 2;
    // The new list has three rows, so this fails on the last insert, with the old rows deleted and
    // two new ones in place.
    QTest::newRow("last row") << "InsertRecord" << 3;
    QTest::newRow("commit") << "CommitTransaction" << 1;
}

void TestPayments::failedSaveKeepsStoredPayments() {
    QFETCH(QString, operation);
    QFETCH(int, nth);
    const Rows before{Payment("Deposit", 200, QDate(2027, 3, 1), true, QDate(2027, 2, 1)),
                      Payment("Balance", 800, QDate(2027, 6, 1))};
    QVERIFY(SaveVendorPayments(4, before));
    const QByteArray op = operation.toLatin1();
    // Set only after the first save, so that the calls which store the old list are not the ones
    // that fail.
    engine::InjectFault(op.constData(), nth, engine::DiskFull);
    QVERIFY(!SaveVendorPayments(
        4, {Payment("A", 1, QDate()), Payment("B", 2, QDate()), Payment("C", 3, QDate())}));
    QCOMPARE(m_boxes->boxes.size(), 1);
    QCOMPARE(m_boxes->boxes.first().caption, QStringLiteral("Paradox Error"));
    engine::ClearFaults();
    // EngineFailed goes on returning true while this flag is set, even for a good result, so it is
    // cleared before the rows are read back.
    EngineErrorFlag = false;
    Rows stored;
    QVERIFY(LoadVendorPayments(4, stored));
    QVERIFY(stored == Numbered(4, before));
}

void TestPayments::totals_data() {
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<double>("quote");
    QTest::addColumn<double>("paid");
    QTest::addColumn<double>("unpaid");
    QTest::addColumn<double>("balance");
    QTest::newRow("none") << Rows{} << 500.0 << 0.0 << 0.0 << 500.0;
    // The balance is the quote less what is paid: 500 - 150.25 = 349.75. It equals the unpaid sum
    // here only because the two payments add up to the quote.
    QTest::newRow("deposit paid") << Rows{Payment("Deposit", 150.25, QDate(), true),
                                          Payment("Balance", 349.75, QDate())}
                                  << 500.0 << 150.25 << 349.75 << 349.75;
    // 300 + 250 = 550 against a quote of 500 gives -50: the balance goes below zero and is not
    // held at it.
    QTest::newRow("paid beyond the quote")
        << Rows{Payment("Deposit", 300, QDate(), true), Payment("Extra", 250, QDate(), true)}
        << 500.0 << 550.0 << 0.0 << -50.0;
    // Ten payments of 0.10 make exactly 1.00 (no drift of binary fractions).
    Rows dimes;
    for (int i = 0; i < 10; ++i) {
        dimes.push_back(Payment("Dime", 0.1, QDate(), true));
    }
    // The zero balance is the strict check. QCOMPARE allows doubles a small relative difference,
    // so a paid sum of 0.9999999999999999 would still pass as 1.0, but nothing other than zero
    // matches an expected 0.0.
    QTest::newRow("cents add up exactly") << dimes << 1.0 << 1.0 << 0.0 << 0.0;
}

void TestPayments::totals() {
    QFETCH(Rows, rows);
    QFETCH(double, quote);
    QFETCH(double, paid);
    QFETCH(double, unpaid);
    QFETCH(double, balance);
    const PaymentTotals totals = TotalPayments(rows, quote);
    QCOMPARE(totals.paid, paid);
    QCOMPARE(totals.unpaid, unpaid);
    QCOMPARE(totals.balance, balance);
}

void TestPayments::overdue_data() {
    QTest::addColumn<PaymentRow>("row");
    QTest::addColumn<bool>("overdue");
    // Must stay the same day as the one overdue() passes in, since the rows are chosen around it.
    const QDate today(2028, 3, 1);
    QTest::newRow("due yesterday (leap day)") << Payment("B", 1, QDate(2028, 2, 29)) << true;
    QTest::newRow("due today") << Payment("B", 1, today) << false;
    QTest::newRow("due tomorrow") << Payment("B", 1, QDate(2028, 3, 2)) << false;
    QTest::newRow("paid late") << Payment("B", 1, QDate(2027, 1, 1), true) << false;
    // A null QDate sorts before every valid date, so a plain "due before today" comparison would
    // wrongly count this row as overdue.
    QTest::newRow("no due day") << Payment("B", 1, QDate()) << false;
}

void TestPayments::overdue() {
    QFETCH(PaymentRow, row);
    QFETCH(bool, overdue);
    QCOMPARE(PaymentOverdue(row, QDate(2028, 3, 1)), overdue);
}

// Runs on QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestPayments)
#include "tst_payments.moc"
