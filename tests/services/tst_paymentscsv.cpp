// SPDX-License-Identifier: GPL-3.0-or-later
// The payments as a spreadsheet file: in the payments list's order, with
// names and labels that hold quotes, commas, accents, line breaks and
// formula starts read back whole, the dates as year-month-day, and the
// Utilities command with its file and a file that cannot be written.
#include "app/ShellFixture.h"

#include "services/PaymentsCsv.h"
#include "services/VendorRecords.h"
#include "store/Payments.h"
#include "store/TestHooks.h"
#include "support/AddVendor.h"
#include "support/PaymentRows.h"
#include "text/Csv.h"
#include "toolkit/Commands.h"
#include "toolkit/CsvFile.h"
#include "toolkit/MessageBox.h"

#include <QFile>
#include <QtTest>

namespace {

// Undoes the export: checks and skips the byte-order mark, decodes UTF-8, parses the rows and
// takes the formula guard off each field. A missing mark comes back as a row of its own, so the
// caller's comparison fails and shows the reason.
QList<QStringList> ReadBack(const QByteArray& bytes) {
    const QByteArray bom("\xEF\xBB\xBF");
    if (!bytes.startsWith(bom)) {
        return {{QStringLiteral("no byte-order mark")}};
    }
    QList<QStringList> rows;
    for (const csv::Row& row : csv::ParseRows(QString::fromUtf8(bytes.mid(bom.size())))) {
        QStringList fields;
        for (const QString& field : row.fields) {
            // A guarded "'-10% early" becomes "-10% early" again, so the expected rows can be
            // written with the original texts.
            fields << csv::UnguardCell(field);
        }
        // A row that does not parse is replaced by its error text, which then shows up in the
        // failed comparison.
        if (!row.error.isEmpty()) {
            fields = QStringList{row.error};
        }
        // Drops rows made of a single empty field, as a blank line gives; a row of several empty
        // fields is kept.
        if (fields != QStringList{QString()}) {
            rows << fields;
        }
    }
    return rows;
}

// Between them these hold quotes, a comma, accented letters, a leading equals sign and a line
// break.
const QString kVendorA = QStringLiteral("Fleurs \"Ô Jardin\", Évian");
const QString kVendorB = QStringLiteral("=HYPERLINK(\"x\")");
const QString kLabel = QStringLiteral("Deposit\nfirst half");

} // namespace

class TestPaymentsCsv : public QObject {
    Q_OBJECT

  private slots:
    // Installed once for the whole run. The tests count the boxes shown from zero, which is why
    // cleanup resets them each time.
    void initTestCase() { MessageBox::install(); }
    void init();
    void cleanup();

    void rowsInListOrderReadBackWhole();
    void command();
    void writeFailureShownOnce();
};

void TestPaymentsCsv::init() {
    ResetTestHooks();
    StartShellTest();
}

void TestPaymentsCsv::cleanup() {
    // Read before the reset below, so that a box problem in any test is reported with that test.
    QVERIFY2(MessageBox::problems().isEmpty(), qPrintable(MessageBox::problems().join('\n')));
    ResetTestHooks();
    MessageBox::reset();
}

// The payments go in out of order and come out by due date, the one without a date last. Vendor 3
// is not in the map: its row stays, with an empty vendor name.
void TestPaymentsCsv::rowsInListOrderReadBackWhole() {
    const QHash<std::int16_t, QString> vendors{{1, kVendorA}, {2, kVendorB}};
    const std::vector<PaymentRow> payments{
        ForVendor(1, Payment(QStringLiteral("Balance, on the day"), 1250.5, QDate())),
        ForVendor(1, Payment(kLabel, 300, QDate(2027, 3, 14), true, QDate(2027, 2, 28))),
        ForVendor(2, Payment(QStringLiteral("-10% early"), -25, QDate(2027, 1, 2))),
        ForVendor(3, Payment(QStringLiteral("Gone vendor"), 10, QDate(2027, 3, 14))),
    };
    // PaymentsCsv gives only the text; FileBytes makes the bytes of the file from it, including
    // the mark ReadBack asks for.
    const QString text = PaymentsCsv(payments, vendors);
    QCOMPARE(ReadBack(csv::FileBytes(text)),
             (QList<QStringList>{{"Vendor", "Payment", "Amount", "Due", "Paid", "Paid on"},
                                 {kVendorB, "-10% early", "-25.00", "2027-01-02", "No", ""},
                                 {kVendorA, kLabel, "300.00", "2027-03-14", "Yes", "2027-02-28"},
                                 {"", "Gone vendor", "10.00", "2027-03-14", "No", ""},
                                 {kVendorA, "Balance, on the day", "1250.50", "", "No", ""}}));
    // Formula starts are guarded; the negative amount stays a number.
    QVERIFY(text.contains(QStringLiteral("\"'=HYPERLINK(\"\"x\"\")\",'-10% early,-25.00,")));
    // No payments still give a valid file, with the headings alone.
    QCOMPARE(ReadBack(csv::FileBytes(PaymentsCsv({}, vendors))),
             (QList<QStringList>{{"Vendor", "Payment", "Amount", "Due", "Paid", "Paid on"}}));
}

// Runs the command in a shell window on stored payments and reads the file it wrote.
void TestPaymentsCsv::command() {
    ShellWindow main;
    QVERIFY(main.ok());
    const std::int16_t a = AddVendor(kVendorA);
    QVERIFY(a > 0);
    QVERIFY(SaveVendorPayments(
        a, {Payment(kLabel, 300, QDate(2027, 3, 14)),
            Payment(QStringLiteral("Balance"), 900, QDate(2027, 5, 1), true, QDate(2027, 4, 30))}));
    const QString file = main.data().file(QStringLiteral("Payments.csv"));
    QStringList asked;
    // Stands in for the save dialog: it notes each caption and answers with the path, so the
    // comparison below also proves it was asked exactly once.
    SetCsvSaveChooserForTests([&](const QString& caption) {
        asked << caption;
        return file;
    });
    QVERIFY(main->runCommand(cmd::ExportPayments));
    QCOMPARE(asked, QStringList{"Export payments"});
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(
        ReadBack(written.readAll()),
        (QList<QStringList>{{"Vendor", "Payment", "Amount", "Due", "Paid", "Paid on"},
                            {kVendorA, kLabel, "300.00", "2027-03-14", "No", ""},
                            {kVendorA, "Balance", "900.00", "2027-05-01", "Yes", "2027-04-30"}}));
    // The payments are private: neither the group nor other users may have read permission on the
    // file.
    QCOMPARE(written.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
    // A successful export says nothing.
    QVERIFY(MessageBox::shown().isEmpty());
}

// The path lies in a folder that is not created, so the file cannot be opened for writing.
void TestPaymentsCsv::writeFailureShownOnce() {
    ShellWindow main;
    QVERIFY(main.ok());
    const QString file = main.data().file(QStringLiteral("missing/Payments.csv"));
    SetCsvSaveChooserForTests([&](const QString&) { return file; });
    // Set before the command runs, as the box needs its answer while the command is still at work.
    MessageBox::setNextAnswer(notify::AnswerOk);
    // True even though the write fails: the result does not tell whether a file was written.
    QVERIFY(main->runCommand(cmd::ExportPayments));
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown()[0].caption, QStringLiteral("Export payments"));
    // The message shows the path with the platform's own separators, so the expected text converts
    // it too.
    QCOMPARE(
        MessageBox::shown()[0].text,
        QStringLiteral("The file %1 could not be written.").arg(QDir::toNativeSeparators(file)));
    QVERIFY(!QFile::exists(file));
}

QTEST_MAIN(TestPaymentsCsv)
#include "tst_paymentscsv.moc"
