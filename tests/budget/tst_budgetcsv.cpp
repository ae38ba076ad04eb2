// SPDX-License-Identifier: GPL-3.0-or-later
// The budget worksheet as a spreadsheet file: its rows read back whole
// (quotes, commas, accents, line breaks and formula starts in the names),
// the amounts as the worksheet shows them, the file written from the
// worksheet's button, and a file that cannot be written.
#include "app/ShellFixture.h"
#include "budget/BudgetFixture.h"

#include "budget/BudgetCsv.h"
#include "budget/BudgetSheet.h"
#include "budget/BudgetWindow.h"
#include "store/TestHooks.h"
#include "text/Csv.h"
#include "toolkit/Commands.h"
#include "toolkit/CsvFile.h"
#include "toolkit/MessageBox.h"

#include <QFile>
#include <QMdiArea>
#include <QPushButton>
#include <QtTest>

namespace {

// Names a spreadsheet must read back as they are.
const QString kQuoted = QStringLiteral("The \"big\" day");
// The comma must not split the name into two fields.
const QString kComma = QStringLiteral("Hall, garden and terrace");
const QString kAccents = QStringLiteral("Fête à Évian — Ñúñez & Ørsted");
// The line break lies inside one field and must not end the row when the file is read back.
const QString kBreak = QStringLiteral("Cake\r\nand dessert");
const QString kFormula = QStringLiteral("=SUM(A1:A9)");
// A leading minus can start a formula too, so this name needs a guard although a negative amount
// must not get one.
const QString kMinus = QStringLiteral("-extras");

// The first category sums to 1500 + 300 = 1800 budgeted and 1234.5 - 20 = 1214.5 actual. The item
// kMinus has no amounts at all and must come out as 0.00.
SheetRows AwkwardSheet() {
    return {{"2", kQuoted},
            {"3", kComma, 1500, 1234.5},
            {"3", kBreak, 300, -20},
            {"4"},
            {"5"},
            {"1"},
            {"2", kAccents},
            {"3", kFormula, 0.1, 0.2},
            {"3", kMinus},
            {"4"},
            {"5"},
            {"6"},
            {"7"}};
}

// The file's rows read back as the spreadsheet and the guest import read
// them: fields with their guards taken off.
QList<QStringList> ReadBack(const QByteArray& bytes) {
    // Problems are returned as rows and not checked here, so they show up as a readable difference
    // when the caller compares the result.
    QList<QStringList> rows;
    const QByteArray bom("\xEF\xBB\xBF");
    if (!bytes.startsWith(bom)) {
        return {{QStringLiteral("no byte-order mark")}};
    }
    for (const csv::Row& row : csv::ParseRows(QString::fromUtf8(bytes.mid(bom.size())))) {
        if (!row.error.isEmpty()) {
            rows << QStringList{row.error};
            continue;
        }
        QStringList fields;
        for (const QString& field : row.fields) {
            fields << csv::UnguardCell(field);
        }
        // A blank line reads as one empty field and is dropped. An empty QString also equals a
        // null one, so either form of empty field matches.
        if (fields != QStringList{QString()}) {
            rows << fields;
        }
    }
    return rows;
}

// Objects in one source file are initialized in the order they are defined, so this table must
// stay below the names it copies. The category is repeated on each of its rows, the grand total
// has none, and the rules and blank rows of the sheet give no row here: 1800 + 0.10 = 1800.10 and
// 1214.50 + 0.20 = 1214.70.
const QList<QStringList> kAwkwardRows = {
    {"Category", "Item", "Budgeted", "Actual"}, {kQuoted, kComma, "1500.00", "1234.50"},
    {kQuoted, kBreak, "300.00", "-20.00"},      {kQuoted, "Sub-total", "1800.00", "1214.50"},
    {kAccents, kFormula, "0.10", "0.20"},       {kAccents, kMinus, "0.00", "0.00"},
    {kAccents, "Sub-total", "0.10", "0.20"},    {"", "Grand-total", "1800.10", "1214.70"}};

} // namespace

class TestBudgetCsv : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { MessageBox::install(); }
    void init();
    void cleanup();

    void rowsReadBackWhole();
    void shownAmountsNotOnlyStored();
    void writtenFromTheWorksheet();
    void writeFailureShownOnce_data();
    void writeFailureShownOnce();
};

void TestBudgetCsv::init() {
    ResetTestHooks();
    StartShellTest();
}

// The problems are read before MessageBox is reset, and the reset keeps the boxes shown in one
// test out of the counts of the next.
void TestBudgetCsv::cleanup() {
    QVERIFY2(MessageBox::problems().isEmpty(), qPrintable(MessageBox::problems().join('\n')));
    ResetTestHooks();
    MessageBox::reset();
}

void TestBudgetCsv::rowsReadBackWhole() {
    DataDir dir;
    QVERIFY(dir.ok());
    QVERIFY(WriteBudgetTable(AwkwardSheet()));
    BudgetSheet sheet;
    QVERIFY(sheet.load());
    // The text itself has no byte-order mark, as the check of its start below shows. FileBytes()
    // is what makes the bytes that ReadBack() accepts.
    const QString text = BudgetWorksheetCsv(sheet);
    QCOMPARE(ReadBack(csv::FileBytes(text)), kAwkwardRows);
    // A name that would run as a formula is written guarded; amounts, also
    // negative ones, are written as numbers.
    QVERIFY(text.contains(QStringLiteral(",'=SUM(A1:A9),0.10,0.20\r\n")));
    QVERIFY(text.contains(QStringLiteral(",'-extras,")));
    // A minus in front of an amount gets no apostrophe, so a spreadsheet can still add the number
    // up.
    QVERIFY(text.contains(QStringLiteral(",300.00,-20.00\r\n")));
    QVERIFY(text.startsWith(QStringLiteral("Category,Item,Budgeted,Actual\r\n")));
}

// Amounts changed in the worksheet and not yet saved are written as shown.
void TestBudgetCsv::shownAmountsNotOnlyStored() {
    DataDir dir;
    QVERIFY(dir.ok());
    QVERIFY(WriteBudgetTable(SmallSheet()));
    BudgetSheet sheet;
    QVERIFY(sheet.load());
    // Rows count from 1 with the category first, so row 3 is the Officiant. The sums are
    // recomputed after the change: 20 + 75.25 = 95.25 for Ceremony, and with 900.50 the grand
    // total is 995.75.
    sheet.rowAt(3).actual = 75.25;
    sheet.RecomputeCategory(1);
    const QList<QStringList> rows = ReadBack(csv::FileBytes(BudgetWorksheetCsv(sheet)));
    QCOMPARE(rows.mid(1), (QList<QStringList>{{"Ceremony", "Site fee", "100.00", "20.00"},
                                              {"Ceremony", "Officiant", "50.00", "75.25"},
                                              {"Ceremony", "Sub-total", "150.00", "95.25"},
                                              {"Reception", "Hall", "1000.00", "900.50"},
                                              {"Reception", "Sub-total", "1000.00", "900.50"},
                                              {"", "Grand-total", "1150.00", "995.75"}}));
    // The list counts from 0, so entry 2 is row 3. Its stored actual amount is still empty, which
    // proves that the 75.25 came from the sheet in memory.
    QCOMPARE(StoredAmounts().at(2), QStringLiteral("50/-"));
}

void TestBudgetCsv::writtenFromTheWorksheet() {
    ShellData data;
    QVERIFY(data.ok());
    // The table is written in a session of its own, which ends before the main window is made.
    QCOMPARE(engine::InitSession(QStringLiteral("NUPTOVA"), 2), engine::Ok);
    QVERIFY(WriteBudgetTable(AwkwardSheet()));
    QCOMPARE(engine::EndSession(), engine::Ok);
    std::unique_ptr<MainWindow> main = MakeMainWindow();
    QVERIFY(main->isMade());
    post::SendCommand(main.get(), cmd::Worksheet);
    QApplication::processEvents();
    auto* worksheet = qobject_cast<BudgetWindow*>(PanelFrame::findOpen(budgetwin::PanelNumber));
    QVERIFY(worksheet);
    const QString file = data.file(QStringLiteral("Budget.csv"));
    QStringList asked;
    // The chooser gets the caption the user would see and returns the path to write; noting each
    // caption also counts how often it was asked.
    SetCsvSaveChooserForTests([&](const QString& caption) {
        asked << caption;
        return file;
    });
    QPushButton* button = worksheet->buttonBar()->button(budgetwin::Export);
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("E&xport..."));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(asked, QStringList{"Export budget worksheet"});
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(ReadBack(written.readAll()), kAwkwardRows);
    // Neither the group nor others may read the exported file, so the masked permissions must be
    // empty.
    QCOMPARE(written.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
    QVERIFY(MessageBox::shown().isEmpty());

    // Cancelled: nothing is written.
    QVERIFY(written.remove());
    SetCsvSaveChooserForTests([&](const QString& caption) {
        asked << caption;
        // A null path stands for a cancelled dialog. The earlier file is removed first, so finding
        // one afterwards would mean that the cancelled export wrote it.
        return QString();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(asked.size(), 2);
    QVERIFY(!QFile::exists(file));
    QVERIFY(MessageBox::shown().isEmpty());
}

// The first path lies in a folder that is never created; the second is the name of a folder the
// test makes, so no file can take its place.
void TestBudgetCsv::writeFailureShownOnce_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("folder missing") << "missing/Budget.csv";
    QTest::newRow("a folder in the way") << "taken";
}

void TestBudgetCsv::writeFailureShownOnce() {
    QFETCH(QString, name);
    DataDir dir;
    QVERIFY(dir.ok());
    QVERIFY(WriteBudgetTable(SmallSheet()));
    BudgetSheet sheet;
    QVERIFY(sheet.load());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken")));
    const QString file = dir.file(name);
    SetCsvSaveChooserForTests([&](const QString&) { return file; });
    // The answer is set before the command runs, as the message box comes up within it.
    MessageBox::setNextAnswer(notify::AnswerOk);
    ExportBudgetWorksheetCommand(nullptr, sheet);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown()[0].caption, QStringLiteral("Export budget worksheet"));
    QCOMPARE(
        MessageBox::shown()[0].text,
        QStringLiteral("The file %1 could not be written.").arg(QDir::toNativeSeparators(file)));
    QCOMPARE(MessageBox::shown()[0].icon, notify::Icon::Stop);
    // isFile() and not exists(), because in the second case the path does exist, as the folder.
    QVERIFY(!QFileInfo(file).isFile());
    // Nothing is left beside it.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.csv*")}, QDir::Files), QStringList());
}

QTEST_MAIN(TestBudgetCsv)
#include "tst_budgetcsv.moc"
