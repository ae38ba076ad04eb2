// SPDX-License-Identifier: GPL-3.0-or-later
// The worksheet's save survives a crash whole or not at all: a child process
// gives every item of a full worksheet new amounts and saves, again and
// again, and is killed at a random moment among its saves. The table then
// holds the amounts of one save throughout, never a mixture of two.
#include "budget/BudgetFixture.h"
#include "budget/BudgetSheet.h"

#include "store/Engine.h"
#include "support/DataDir.h"
#include "support/KillRounds.h"

#include <QtTest>

namespace {

constexpr int kRows = budget::MaxRows;

// The amounts save n gives the item of row r.
double BudgetedOf(int n, int r) {
    return n * 1000 + r + 0.25;
}
double ActualOf(int n, int r) {
    return n + r / 4.0;
}

QString Amount(double value) {
    return QString::number(value, 'g', 12);
}

QStringList Expected(int saves) {
    QStringList rows;
    const SheetRows sheet = FullSheet(kRows);
    for (int r = 1; r <= kRows; ++r) {
        const SheetRow& row = sheet[static_cast<size_t>(r - 1)];
        if (row.kind != QLatin1String("3")) {
            rows << QStringLiteral("-/-");
        } else if (saves == 0) {
            rows << Amount(*row.budgeted) + QLatin1Char('/') + Amount(*row.actual);
        } else {
            rows << Amount(BudgetedOf(saves - 1, r)) + QLatin1Char('/') +
                        Amount(ActualOf(saves - 1, r));
        }
    }
    return rows;
}

} // namespace

class TestBudgetSaveKill : public QObject {
    Q_OBJECT

  private slots:
    void killedSavesAreWholeOrAbsent();
};

void TestBudgetSaveKill::killedSavesAreWholeOrAbsent() {
    DataDir dir(false);
    QVERIFY(dir.ok());
    QCOMPARE(engine::InitSession(QStringLiteral("NUPTOVA"), 2), engine::Ok);
    QVERIFY(WriteBudgetTable(FullSheet(kRows)));
    QCOMPARE(engine::EndSession(), engine::Ok);
    QCOMPARE(Expected(0).size(), kRows);

    BudgetSheet sheet;
    killrounds::Plan plan;
    plan.open = [&] { return sheet.load() && sheet.rowCount() == kRows; };
    plan.save = [&](int n) {
        for (int r = 1; r <= sheet.rowCount(); ++r) {
            BudgetRow& row = sheet.rowAt(r);
            if (row.kind == budget::Kind::Item) {
                row.budgeted = BudgetedOf(n, r);
                row.actual = ActualOf(n, r);
            }
        }
        return sheet.save();
    };
    plan.stored = StoredAmounts;
    plan.expected = Expected;
    killrounds::Run(plan, 20, 3);
}

QTEST_GUILESS_MAIN(TestBudgetSaveKill)
#include "tst_budgetsavekill.moc"
