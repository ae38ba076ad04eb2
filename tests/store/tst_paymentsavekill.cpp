// SPDX-License-Identifier: GPL-3.0-or-later
// A vendor's payments, saved in place of its stored ones, survive a crash
// whole or not at all: a child process saves new payment lists for three
// vendors in turn (each list longer or shorter than the last) and is killed
// at a random moment among its saves.
#include "store/Engine.h"
#include "store/Payments.h"
#include "store/Records.h"
#include "store/Schema.h"
#include "support/DataDir.h"
#include "support/KillRounds.h"

#include <QtTest>

#include <map>

namespace {

constexpr int kVendors = 3;

std::int16_t VendorOf(int save) {
    return static_cast<std::int16_t>(save % kVendors + 1);
}

// The list save n stores: 1 to 6 payments that name the save.
std::vector<PaymentRow> ListOf(int save) {
    std::vector<PaymentRow> rows;
    const int count = 1 + save * 7 % 6;
    for (int i = 0; i < count; ++i) {
        PaymentRow row;
        row.label = QStringLiteral("save %1 payment %2").arg(save).arg(i);
        row.amount = save * 10 + i + 0.25;
        row.due = QDate(2027, 1, 1).addDays(save + i);
        row.paid = i % 2 == 0;
        row.paidOn = row.paid ? QDate(2026, 12, 1).addDays(i) : QDate();
        rows.push_back(row);
    }
    return rows;
}

QString Line(const PaymentRow& row) {
    return QStringLiteral("%1/%2 %3 %4 %5 %6 %7")
        .arg(row.vendorId)
        .arg(row.number)
        .arg(row.label)
        .arg(row.amount, 0, 'f', 2)
        .arg(row.due.toString(Qt::ISODate))
        .arg(row.paid ? 1 : 0)
        .arg(row.paidOn.toString(Qt::ISODate));
}

QStringList Expected(int saves) {
    std::map<std::int16_t, int> last;
    for (int n = 0; n < saves; ++n) {
        last[VendorOf(n)] = n;
    }
    QStringList lines;
    for (const auto& [vendorId, save] : last) {
        std::int16_t number = 0;
        for (PaymentRow row : ListOf(save)) {
            row.vendorId = vendorId;
            row.number = ++number;
            lines << Line(row);
        }
    }
    return lines;
}

QStringList Stored() {
    std::vector<PaymentRow> rows;
    if (!LoadPayments(rows)) {
        return {QStringLiteral("cannot read Payments")};
    }
    QStringList lines;
    for (const PaymentRow& row : rows) {
        lines << Line(row);
    }
    return lines;
}

} // namespace

class TestPaymentSaveKill : public QObject {
    Q_OBJECT

  private slots:
    void killedSavesAreWholeOrAbsent();
};

void TestPaymentSaveKill::killedSavesAreWholeOrAbsent() {
    DataDir dir(false);
    QVERIFY(dir.ok());
    // The table exists before the first child starts, so that every kill
    // lands in a save.
    QCOMPARE(engine::InitSession(QStringLiteral("NUPTOVA"), 2), engine::Ok);
    QVERIFY(CreateTableIfMissing(payment::Schema));
    QCOMPARE(engine::EndSession(), engine::Ok);

    killrounds::Plan plan;
    plan.open = [] { return true; };
    plan.save = [](int n) { return SaveVendorPayments(VendorOf(n), ListOf(n)); };
    plan.stored = Stored;
    plan.expected = Expected;
    killrounds::Run(plan, 20, 4);
}

QTEST_GUILESS_MAIN(TestPaymentSaveKill)
#include "tst_paymentsavekill.moc"
