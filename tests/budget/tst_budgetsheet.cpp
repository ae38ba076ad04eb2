// SPDX-License-Identifier: GPL-3.0-or-later
// The budget sheet: loading the Budget table into rows and texts, the
// recompute of one category with the grand totals adjusted through the
// texts shown, the save in one transaction, and tables that break the
// worksheet's shape.
#include "budget/BudgetFixture.h"

#include "budget/BudgetSheet.h"
#include "store/Engine.h"
#include "store/Errors.h"
#include "support/BoxLog.h"
#include "support/DataDir.h"

#include <QFile>
#include <QtTest>

Q_DECLARE_METATYPE(SheetRows)

namespace {

// What the sheet shows: "r b/a" for every row with amounts, then the title
// strip's totals.
QStringList Shown(const BudgetSheet& sheet) {
    QStringList shown;
    for (int r = 1; r <= sheet.rowCount(); ++r) {
        const BudgetRow& row = sheet.rowAt(r);
        if (!row.budgetedText.isEmpty() || !row.actualText.isEmpty()) {
            shown << QStringLiteral("%1 %2/%3").arg(r).arg(row.budgetedText, row.actualText);
        }
    }
    shown << QStringLiteral("total %1/%2").arg(sheet.totalBudgetedText(), sheet.totalActualText());
    return shown;
}

QList<int> EditableCategories(const BudgetSheet& sheet) {
    QList<int> rows;
    for (int r = 1; r <= sheet.rowCount(); ++r) {
        int first = 0;
        int last = 0;
        if (sheet.categoryItems(r, first, last)) {
            rows << r;
        }
    }
    return rows;
}

struct Step {
    int category;
    int item; // 0: no change before the recompute
    double budgeted;
    double actual;
};
using Steps = QList<Step>;

} // namespace

Q_DECLARE_METATYPE(Steps)

class TestBudgetSheet : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void load_data();
    void load();
    void deliveredTable();
    void missingOrUnopenable();

    void recompute_data();
    void recompute();

    void saveWritesItemAmountsOnly();
    void unreadableRowLoadsTheRest();
    void saveFailureLeavesTableAsItWas_data();
    void saveFailureLeavesTableAsItWas();

    void brokenShape_data();
    void brokenShape();

  private:
    std::unique_ptr<DataDir> m_dir;
};

void TestBudgetSheet::init() {
    m_dir = std::make_unique<DataDir>();
    QVERIFY(m_dir->ok());
}

void TestBudgetSheet::cleanup() {
    m_dir.reset();
}

// ---- Load ---------------------------------------------------------------------

void TestBudgetSheet::load_data() {
    QTest::addColumn<SheetRows>("rows");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QList<int>>("editable");
    QTest::addColumn<bool>("whole");

    QTest::newRow("two categories")
        << SmallSheet()
        << QStringList{"2 100.00/20.00",      "3 50.00/0.00",      "5 150.00/20.00",
                       "8 1000.00/900.50",    "10 1000.00/900.50", "12 1150.00/920.50",
                       "total 1150.00/920.50"}
        << QList<int>{1, 7} << true;

    // Each amount is read through its two-decimal text: 12.344 counts as
    // 12.34 (the sum shows 24.68, not 24.69) and 0.006 as 0.01.
    QTest::newRow("amounts rounded through their text")
        << SheetRows{{"2", "A"},
                     {"3", "x", 12.344, 0.006},
                     {"3", "y", 12.344, 0.006},
                     {"4"},
                     {"5"},
                     {"6"},
                     {"7"}}
        << QStringList{"2 12.34/0.01", "3 12.34/0.01", "5 24.68/0.02", "7 24.68/0.02",
                       "total 24.68/0.02"}
        << QList<int>{1} << true;

    // A blank amount shows 0.00 and adds nothing; a stored -5.00 counts as
    // what it shows.
    QTest::newRow("blank and negative amounts")
        << SheetRows{{"2", "A"}, {"3", "x", std::nullopt, -5}, {"3", "y", 3}, {"4"}, {"5"}, {"7"}}
        << QStringList{"2 0.00/-5.00", "3 3.00/0.00", "5 3.00/-5.00", "6 3.00/-5.00",
                       "total 3.00/-5.00"}
        << QList<int>{1} << true;

    // The category sums run from one sub-total to the next: an item after a
    // sub-total counts towards the next one. Such an item breaks the shape.
    QTest::newRow("sums reset only at sub-totals")
        << SheetRows{{"2", "A"}, {"3", "a", 10, 1}, {"4"}, {"5"}, {"3", "stray", 5, 5},
                     {"2", "B"}, {"3", "b", 20, 2}, {"4"}, {"5"}, {"6"},
                     {"7"}}
        << QStringList{"2 10.00/1.00", "4 10.00/1.00",  "5 5.00/5.00",     "7 20.00/2.00",
                       "9 25.00/7.00", "11 35.00/8.00", "total 35.00/8.00"}
        << QList<int>{1, 6} << false;
}

void TestBudgetSheet::load() {
    QFETCH(SheetRows, rows);
    QFETCH(QStringList, shown);
    QFETCH(QList<int>, editable);
    QFETCH(bool, whole);
    QVERIFY(WriteBudgetTable(rows));

    BoxLog boxes;
    BudgetSheet sheet;
    QVERIFY(sheet.load());
    QCOMPARE(Shown(sheet), shown);
    QCOMPARE(EditableCategories(sheet), editable);
    QCOMPARE(sheet.isReadWhole(), whole);
    QCOMPARE(boxes.boxes.size(), whole ? 0 : 1);
    QVERIFY(!sheet.isModified());
    QVERIFY(!sheet.isBusy());
    QCOMPARE(sheet.recordCount(), std::int32_t(rows.size()));
}

void TestBudgetSheet::deliveredTable() {
    QVERIFY(QFile::copy(ProgramDir() + QStringLiteral("/Budget.DB"), m_dir->file("Budget.DB")));
    BoxLog boxes;
    BudgetSheet sheet;
    QVERIFY(sheet.load());
    QVERIFY2(boxes.boxes.isEmpty(), qPrintable(boxes.boxes.value(0).text));
    QVERIFY(sheet.isReadWhole());
    int categories = 0;
    for (int r = 1; r <= sheet.rowCount(); ++r) {
        categories += sheet.rowAt(r).kind == budget::Kind::Category ? 1 : 0;
    }
    QVERIFY(categories > 0);
    QCOMPARE(EditableCategories(sheet).size(), categories);
    QVERIFY(sheet.grandTotalRow() > 0);
    QCOMPARE(sheet.totalBudgetedText(), QStringLiteral("0.00"));
}

void TestBudgetSheet::missingOrUnopenable() {
    {
        BoxLog boxes;
        BudgetSheet sheet;
        QVERIFY(!sheet.load());
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].text,
                 QStringLiteral("Budget database is missing.\r\nPlease reinstall the software"));
        QCOMPARE(boxes.boxes[0].caption, QStringLiteral("Error..."));
        QCOMPARE(boxes.boxes[0].icon, notify::Icon::Stop);
        QVERIFY(!sheet.isOpen());
    }
    QVERIFY(WriteBudgetTable(SmallSheet()));
    for (const char* operation : {"OpenTable", "OpenRecord", "CountRecords"}) {
        EngineErrorFlag = false;
        engine::InjectFault(operation, 1, engine::TableCorrupted);
        BoxLog boxes;
        BudgetSheet sheet;
        QVERIFY2(!sheet.load(), operation);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].caption, QStringLiteral("Paradox Error"));
        QVERIFY2(!sheet.isOpen(), operation);
        engine::ClearFaults();
    }
    EngineErrorFlag = false;
    // Nothing was left open: the table can be deleted.
    QCOMPARE(engine::DeleteTable(budget::Schema.name()), engine::Ok);

    // A file that is no table at all is an engine error, not a crash.
    {
        QFile damaged(m_dir->file(QStringLiteral("Budget.DB")));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(4096, '\x5a'));
    }
    BoxLog boxes;
    BudgetSheet sheet;
    QVERIFY(!sheet.load());
    QVERIFY(!sheet.isOpen());
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].caption, QStringLiteral("Paradox Error"));
    EngineErrorFlag = false;
}

// ---- Recompute ------------------------------------------------------------------

void TestBudgetSheet::recompute_data() {
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("one category changed")
        << Steps{{1, 2, 200, 30}}
        << QStringList{"2 200.00/30.00",      "3 50.00/0.00",      "5 250.00/30.00",
                       "8 1000.00/900.50",    "10 1000.00/900.50", "12 1250.00/930.50",
                       "total 1250.00/930.50"};

    // The grand total moves by the new sub-total less the one shown: after
    // 1150.006 is shown as 1150.01, adding 0.006 more gives 1150.02, where
    // summing every item again would give 1150.01.
    QTest::newRow("grand total adjusted from the texts shown")
        << Steps{{7, 8, 1000.006, 900.5}, {1, 2, 100.006, 20}}
        << QStringList{"2 100.01/20.00",      "3 50.00/0.00",      "5 150.01/20.00",
                       "8 1000.01/900.50",    "10 1000.01/900.50", "12 1150.02/920.50",
                       "total 1150.02/920.50"};

    QTest::newRow("no change") << Steps{{7, 0, 0, 0}}
                               << QStringList{"2 100.00/20.00",      "3 50.00/0.00",
                                              "5 150.00/20.00",      "8 1000.00/900.50",
                                              "10 1000.00/900.50",   "12 1150.00/920.50",
                                              "total 1150.00/920.50"};

    // Rows that are no category change nothing.
    QTest::newRow("not a category")
        << Steps{{2, 0, 0, 0}, {5, 0, 0, 0}, {0, 0, 0, 0}, {13, 0, 0, 0}}
        << QStringList{"2 100.00/20.00",      "3 50.00/0.00",      "5 150.00/20.00",
                       "8 1000.00/900.50",    "10 1000.00/900.50", "12 1150.00/920.50",
                       "total 1150.00/920.50"};
}

void TestBudgetSheet::recompute() {
    QFETCH(Steps, steps);
    QFETCH(QStringList, shown);
    QVERIFY(WriteBudgetTable(SmallSheet()));
    BudgetSheet sheet;
    QVERIFY(sheet.load());
    bool categoryRecomputed = false;
    for (const Step& step : steps) {
        if (step.item != 0) {
            sheet.rowAt(step.item).budgeted = step.budgeted;
            sheet.rowAt(step.item).actual = step.actual;
        }
        sheet.RecomputeCategory(step.category);
        categoryRecomputed = categoryRecomputed || step.category == 1 || step.category == 7;
    }
    QCOMPARE(Shown(sheet), shown);
    QCOMPARE(sheet.rowAt(sheet.grandTotalRow()).budgetedText, sheet.totalBudgetedText());
    // Even a recompute without a change marks the sheet: the entry dialog
    // was open.
    QCOMPARE(sheet.isModified(), categoryRecomputed);
    // Nothing reaches the table before a save.
    QCOMPARE(StoredAmounts().value(1), QStringLiteral("100/20"));
}

// ---- Save -----------------------------------------------------------------------

void TestBudgetSheet::saveWritesItemAmountsOnly() {
    SheetRows rows = SmallSheet();
    rows[1].budgeted = -5;     // a negative amount, edited in by hand
    rows[2].budgeted = 12.346; // stored with more decimals than shown
    rows[2].actual = 0.004;
    QVERIFY(WriteBudgetTable(rows));
    BudgetSheet sheet;
    QVERIFY(sheet.load());
    sheet.rowAt(8).budgeted = 999.5;
    sheet.rowAt(8).actual = 0;
    // A recompute of a category whose amounts nobody changed.
    sheet.RecomputeCategory(1);
    sheet.RecomputeCategory(7);
    QVERIFY(sheet.isModified());
    QVERIFY(sheet.save());
    QVERIFY(!sheet.isModified());
    QVERIFY(!engine::InTransaction());
    // Only the changed amounts are written; the others stay as stored, the
    // negative one and those with more decimals included; rows other than
    // items keep their blank amounts.
    QCOMPARE(StoredAmounts(), (QStringList{"-/-", "-5/20", "12.346/0.004", "-/-", "-/-", "-/-",
                                           "-/-", "999.5/0", "-/-", "-/-", "-/-", "-/-"}));
    // Kinds and labels are never written.
    BudgetSheet again;
    QVERIFY(again.load());
    QCOMPARE(again.rowAt(8).label, QStringLiteral("Hall"));
    QCOMPARE(again.rowAt(10).kind, budget::Kind::SubTotal);
    QCOMPARE(Shown(again).last(), QStringLiteral("total 1006.85/20.00"));
}

// A record that cannot be read is reported once and stays an empty row; the
// rows after it load, with the grand total, and Load's box names the row.
void TestBudgetSheet::unreadableRowLoadsTheRest() {
    QVERIFY(WriteBudgetTable(SmallSheet()));
    BoxLog boxes;
    BudgetSheet sheet;
    engine::InjectFault("ReadRecord", 3, engine::TableCorrupted); // row 3, "Officiant"
    QVERIFY(sheet.load());
    engine::ClearFaults();
    QCOMPARE(sheet.unreadRows(), QList<int>{3});
    QCOMPARE(sheet.rowAt(3).kind, budget::Kind::None);
    QCOMPARE(sheet.rowAt(8).label, QStringLiteral("Hall"));
    QCOMPARE(Shown(sheet),
             (QStringList{"2 100.00/20.00", "5 100.00/20.00", "8 1000.00/900.50",
                          "10 1000.00/900.50", "12 1100.00/920.50", "total 1100.00/920.50"}));
    QVERIFY(!sheet.isReadWhole());
    QCOMPARE(boxes.boxes.size(), 2);
    QCOMPARE(boxes.boxes[0].text, EngineErrorText(engine::TableCorrupted));
    QVERIFY2(
        boxes.boxes[1].text.contains(QStringLiteral("Row 3 could not be read; it is shown empty.")),
        qPrintable(boxes.boxes[1].text));
    // The failure stays with the load: the next command saves.
    QVERIFY(!EngineErrorFlag);
    sheet.rowAt(8).budgeted = 5;
    sheet.RecomputeCategory(7);
    QVERIFY(sheet.save());
    QCOMPARE(StoredAmounts().value(7), QStringLiteral("5/900.5"));
}

void TestBudgetSheet::saveFailureLeavesTableAsItWas_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("nth");
    // The small sheet has three items: the second item's update fails after
    // the first has been written.
    QTest::newRow("second update") << "UpdateRecord" << 2;
    QTest::newRow("last update") << "UpdateRecord" << 3;
    QTest::newRow("an amount of the third item") << "PutDouble" << 6;
    QTest::newRow("reaching the second item") << "GotoRecord" << 3;
    QTest::newRow("the commit") << "CommitTransaction" << 1;
    QTest::newRow("the begin") << "BeginTransaction" << 1;
}

void TestBudgetSheet::saveFailureLeavesTableAsItWas() {
    QFETCH(QString, operation);
    QFETCH(int, nth);
    QVERIFY(WriteBudgetTable(SmallSheet()));
    const QStringList before = StoredAmounts();
    BoxLog boxes;
    BudgetSheet sheet;
    QVERIFY(sheet.load());
    for (int r : {2, 3, 8}) {
        sheet.rowAt(r).budgeted = 7;
        sheet.rowAt(r).actual = 8;
    }
    sheet.RecomputeCategory(1);
    sheet.RecomputeCategory(7);

    engine::InjectFault(operation.toLatin1().constData(), nth, engine::DiskFull);
    QVERIFY(!sheet.save());
    QVERIFY(sheet.isModified());
    QVERIFY(!sheet.isBusy());
    QVERIFY(!engine::InTransaction());
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].caption, QStringLiteral("Paradox Error"));
    QCOMPARE(boxes.boxes[0].text, EngineErrorText(engine::DiskFull));
    QCOMPARE(StoredAmounts(), before);
    engine::ClearFaults();
    EngineErrorFlag = false;
}

// ---- Tables that break the worksheet's shape --------------------------------------

void TestBudgetSheet::brokenShape_data() {
    QTest::addColumn<SheetRows>("rows");
    QTest::addColumn<int>("loaded");
    QTest::addColumn<QList<int>>("editable");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QStringList>("told");

    const QString notWhole = QStringLiteral("could not be read whole");
    const QString first200 = QStringLiteral("Only its first 200 rows are shown.");
    const QString noGrand = QStringLiteral("no grand total");

    // 14 categories of ten items fit into the first 200 rows; the double
    // line and the grand total are rows 200 and 201. Without the grand
    // total the strip's totals count every loaded item.
    QList<int> fourteen;
    for (int c = 0; c < 14; ++c) {
        fourteen << 1 + 14 * c;
    }
    QTest::newRow("201 rows") << FullSheet(201) << 200 << fourteen
                              << QStringLiteral("9870.00/4935.00")
                              << QStringList{notWhole, first200, noGrand};

    SheetRows eleven{{"2", "A"}};
    for (int k = 1; k <= 11; ++k) {
        eleven.push_back({"3", QStringLiteral("item %1").arg(k), 1, 1});
    }
    eleven.insert(eleven.end(),
                  {{"4"}, {"5"}, {"2", "B"}, {"3", "b", 2, 2}, {"4"}, {"5"}, {"6"}, {"7"}});
    QTest::newRow("category of eleven items")
        << eleven << 20 << QList<int>{15} << QStringLiteral("13.00/13.00") << QStringList{notWhole};

    SheetRows noTotal = SmallSheet();
    noTotal.pop_back();
    QTest::newRow("no grand total")
        << noTotal << 11 << QList<int>{1, 7} << QStringLiteral("1150.00/920.50")
        << QStringList{notWhole, noGrand};

    QTest::newRow("rows out of order")
        << SheetRows{{"5"},
                     {"2", "A"},
                     {"4"},
                     {"3", "a", 1, 1},
                     {"5"},
                     {"2", "B"},
                     {"3", "b", 2, 2},
                     {"5"},
                     {"4"},
                     {"7"}}
        << 10 << QList<int>{} << QStringLiteral("3.00/3.00") << QStringList{notWhole};

    QTest::newRow("ends inside a category")
        << SheetRows{{"2", "A"}, {"3", "a", 1, 1}} << 2 << QList<int>{}
        << QStringLiteral("1.00/1.00") << QStringList{notWhole, noGrand};

    SheetRows twoTotals = SmallSheet();
    twoTotals.push_back({"7"});
    QTest::newRow("two grand totals") << twoTotals << 13 << QList<int>{1, 7}
                                      << QStringLiteral("1150.00/920.50") << QStringList{notWhole};

    SheetRows totalFirst = SmallSheet();
    totalFirst.pop_back();
    totalFirst.insert(totalFirst.begin(), {"7"});
    QTest::newRow("grand total before the categories")
        << totalFirst << 12 << QList<int>{} << QStringLiteral("0.00/0.00") << QStringList{notWhole};

    QTest::newRow("unknown kinds inside a category")
        << SheetRows{{"2", "A"}, {"3", "a", 1, 1}, {"9", "?", 5, 5}, {"4"}, {"5"}, {"7"}} << 6
        << QList<int>{} << QStringLiteral("1.00/1.00") << QStringList{notWhole};

    QTest::newRow("empty table") << SheetRows{} << 0 << QList<int>{} << QStringLiteral("0.00/0.00")
                                 << QStringList{notWhole, noGrand};
}

void TestBudgetSheet::brokenShape() {
    QFETCH(SheetRows, rows);
    QFETCH(int, loaded);
    QFETCH(QList<int>, editable);
    QFETCH(QString, total);
    QFETCH(QStringList, told);
    QVERIFY(WriteBudgetTable(rows));

    BoxLog boxes;
    BudgetSheet sheet;
    QVERIFY(sheet.load());
    QVERIFY(!sheet.isReadWhole());
    QCOMPARE(sheet.rowCount(), loaded);
    QCOMPARE(EditableCategories(sheet), editable);
    QCOMPARE(QStringLiteral("%1/%2").arg(sheet.totalBudgetedText(), sheet.totalActualText()),
             total);
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].caption, QStringLiteral("Error..."));
    for (const QString& part : told) {
        QVERIFY2(boxes.boxes[0].text.contains(part), qPrintable(boxes.boxes[0].text));
    }
    if (!told.contains(QStringLiteral("Only its first 200 rows are shown."))) {
        QVERIFY(!boxes.boxes[0].text.contains(QStringLiteral("200")));
    }

    // Every row may be asked for; only the editable categories recompute,
    // and their items lie inside the sheet.
    for (int r = -1; r <= sheet.rowCount() + 2; ++r) {
        int first = 0;
        int last = 0;
        if (sheet.categoryItems(r, first, last)) {
            QVERIFY(first == r + 1 && last >= first && last - first < budget::MaxItems);
            QVERIFY(last + 2 <= sheet.rowCount());
        }
        sheet.RecomputeCategory(r);
    }
    QCOMPARE(sheet.isModified(), !editable.isEmpty());
    // A save writes the loaded items back and leaves rows past 200 alone.
    QVERIFY(sheet.save());
    QCOMPARE(StoredAmounts().size(), int(rows.size()));
}

QTEST_MAIN(TestBudgetSheet)
#include "tst_budgetsheet.moc"
