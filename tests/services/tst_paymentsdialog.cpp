// SPDX-License-Identifier: GPL-3.0-or-later
// A vendor's payments as the user keeps them: the "Payments..." button of
// the services dialog (a new or changed vendor saved first), the payments
// dialog's rows typed by keyboard, its totals against the quote, amounts
// and dates that cannot be read refused with the typing kept, and a
// vendor's payments deleted together with the vendor or not at all.
#include "services/PaymentsDialog.h"
#include "services/Services.h"
#include "services/ServicesInfoDialog.h"
#include "services/ServicesTemplates.h"
#include "services/VendorRecords.h"

#include "store/Engine.h"
#include "store/Errors.h"
#include "store/Payments.h"
#include "support/AddVendor.h"
#include "support/DialogSession.h"
#include "support/ModalScript.h"
#include "support/PaymentRows.h"
#include "text/FieldText.h"
#include "toolkit/MessageBox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

using Rows = std::vector<PaymentRow>;

namespace {

using namespace tmpl::mainvendor;

// Turns rows into one string each, "vendorId label amount due state paidOn", so that a whole set
// of stored payments can be compared at once and a mismatch reads plainly in the test log. A
// missing day gives empty text, so an open row ends in a blank: "2 All 300.00 5/1/27 open ".
// Expected strings must carry that trailing blank.
QStringList Lines(const Rows& rows) {
    QStringList lines;
    for (const PaymentRow& row : rows) {
        lines << QStringLiteral("%1 %2 %3 %4 %5 %6")
                     .arg(row.vendorId)
                     .arg(row.label)
                     .arg(PaymentAmountText(row.amount), PaymentDayText(row.due))
                     .arg(row.paid ? QStringLiteral("paid") : QStringLiteral("open"),
                          PaymentDayText(row.paidOn));
    }
    return lines;
}

// Reads the payments of all vendors from the store, not from an open dialog. A failed load comes
// back as a marker line that matches no real row; an empty list would look the same as "nothing
// stored" and let a check pass.
QStringList StoredLines() {
    Rows rows;
    if (!LoadPayments(rows)) {
        return {QStringLiteral("<cannot load>")};
    }
    return Lines(rows);
}

// A cell that was never given an item has a null item, which is kept apart here from a cell whose
// text is empty.
QString Cell(QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}

// Types into a cell as a user does: move there, type, Enter.
void TypeCell(QTableWidget* table, int row, int column, const QString& text) {
    table->setFocus();
    table->setCurrentCell(row, column);
    // F2 is the edit key of Qt's item views. The editor it opens takes the focus, which is how the
    // next line finds it, so the table must hold the focus and the right current cell beforehand.
    QTest::keyClick(table, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY2(editor, "no cell editor");
    editor->selectAll();
    // The old text is deleted explicitly because typing an empty string sends no key at all.
    // Without this the "empty amount" row would leave the stored 10.00 in the cell and test
    // nothing.
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The cell takes the text once the editor has closed.
    QTRY_COMPARE(Cell(table, row, column), text);
}

// Tabs from where the keyboard is to the button of that text and presses
// it with Space.
void PressByKeyboard(const QString& text) {
    // The limit ends the search in a window that lacks the button, where Tab would otherwise
    // circle for good. The text compared includes the ampersand of the shortcut, so callers pass
    // "&Add", not "Add".
    for (int tabs = 0; tabs < 20; ++tabs) {
        auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
        if (button && button->text() == text) {
            QTest::keyClick(button, Qt::Key_Space);
            return;
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QFAIL(qPrintable(QStringLiteral("no button %1 in the Tab order").arg(text)));
}

// Acts on the payments dialog once it is the modal dialog on top.
void WhenPaymentsShow(const std::function<void(PaymentsDialog*)>& action) {
    // Polls every 5 ms, because the payments dialog runs modally inside the click that opens it:
    // the caller gets no control back until it closes. The call must therefore come before that
    // click. The action is copied into the lambda, but whatever it captures by reference has to
    // live until it has run.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        auto* dialog = qobject_cast<PaymentsDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            // Stopped before the action runs, so that an action which lets events through cannot
            // be started a second time. The timer is in the middle of its own signal here, hence
            // deleteLater rather than delete.
            timer->stop();
            timer->deleteLater();
            action(dialog);
        }
    });
    timer->start(5);
}

} // namespace

// Qt Test calls init and cleanup around each test function, and once per data row, so each row
// starts with a new session. The tests rely on vendor numbers beginning again at 1: the second
// vendor added is expected as number 2.
class TestPaymentsDialog : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void vendorDeletedWithItsPayments_data();
    void vendorDeletedWithItsPayments();
    void storedRowsAndTotals();
    void typedRowsAreStored();
    void unreadableCellIsRefused_data();
    void unreadableCellIsRefused();
    void cancelKeepsTheStoredRows();
    void servicesOpenedAtAVendor_data();
    void servicesOpenedAtAVendor();
    void buttonOfTheServicesDialog_data();
    void buttonOfTheServicesDialog();

  private:
    DialogSession m_session;
};

void TestPaymentsDialog::init() {
    m_session.begin();
}

void TestPaymentsDialog::cleanup() {
    // Runs after a failed test too, since a failing check just returns from the test function. A
    // fault still waiting or an error flag still set would otherwise reach the end of the session
    // and the next test. The faults go first, so that closing the session does not trip over one.
    engine::ClearFaults();
    EngineErrorFlag = false;
    m_session.end();
}

// The number says which DeleteCurrent call fails. The florist has two payments, so calls 1 and 2
// delete those and call 3 deletes the vendor. Failing at 2 or 3 means something has already been
// deleted and has to come back.
void TestPaymentsDialog::vendorDeletedWithItsPayments_data() {
    QTest::addColumn<int>("failingDelete"); // 0: none
    QTest::newRow("together") << 0;
    QTest::newRow("a payment's deletion fails") << 2;
    QTest::newRow("the vendor's deletion fails") << 3;
}

void TestPaymentsDialog::vendorDeletedWithItsPayments() {
    QFETCH(int, failingDelete);
    const std::int16_t florist = AddVendor("Florist", "900");
    const std::int16_t baker = AddVendor("Baker", "300");
    QVERIFY(florist && baker);
    QVERIFY(SaveVendorPayments(florist, {Payment("Deposit", 100, QDate(2027, 2, 1)),
                                         Payment("Balance", 800, QDate(2027, 5, 1))}));
    QVERIFY(SaveVendorPayments(baker, {Payment("All", 300, QDate(2027, 5, 1))}));
    // Taken with both vendors' payments in place, so the comparison after a failure covers the
    // three rows, the baker's included.
    const QStringList before = StoredLines();
    {
        // The inner block ends this store before the payments are read again below.
        VendorStore store;
        QVERIFY(store.open());
        QVERIFY(store.find("Florist"));
        VendorTexts texts;
        QVERIFY(store.load(texts));
        // The buffer may hold another vendor's ID (a search puts only the
        // name): the vendor deleted is the current record's.
        QVERIFY(!engine::PutShort(store.record(), vendor::ID, baker));
        if (failingDelete) {
            // An answer is queued just for the failing rows, because remove() reports the failure
            // in a message box. The count of boxes further down checks that it is one box, not one
            // per deletion undone.
            MessageBox::setNextAnswer(notify::AnswerOk);
            engine::InjectFault("DeleteCurrent", failingDelete, engine::DiskFull);
        }
        QCOMPARE(store.remove(), failingDelete == 0);
        // Cleared before the rows are read back, so that the check sees the stored state and not
        // the after-effects of the fault.
        engine::ClearFaults();
        EngineErrorFlag = false;
    }
    if (failingDelete) {
        // With the fault at the second deletion, the "Deposit" row was already gone when "Balance"
        // failed; equality with the earlier snapshot shows that it was restored.
        QCOMPARE(StoredLines(), before);
        QCOMPARE(MessageBox::shown().size(), 1);
    } else {
        // The baker's row also proves which vendor was used: the record buffer held the baker's
        // ID, so deleting by the buffer would have removed this line and left the florist's two.
        QCOMPARE(StoredLines(), QStringList{"2 All 300.00 5/1/27 open "});
    }
}

// No vendor record is needed here. Payments are saved under a bare vendor number, and the dialog
// is handed the name and the quote by its caller. It is never shown either, because its rows are
// loaded on construction.
void TestPaymentsDialog::storedRowsAndTotals() {
    QVERIFY(
        SaveVendorPayments(5, {Payment("Deposit", 250, QDate(2027, 2, 1), true, QDate(2027, 1, 30)),
                               Payment("Balance", 750.5, QDate(2028, 2, 29))}));
    PaymentsDialog d(5, "Florist", 1200, nullptr);
    QVERIFY(d.loaded());
    QCOMPARE(d.windowTitle(), QStringLiteral("Payments - Florist"));
    QTableWidget* t = d.table();
    QCOMPARE(t->rowCount(), 2);
    QCOMPARE(Cell(t, 0, PaymentsDialog::LabelColumn), QStringLiteral("Deposit"));
    QCOMPARE(Cell(t, 0, PaymentsDialog::PaidDateColumn), QStringLiteral("1/30/27"));
    QCOMPARE(t->item(0, PaymentsDialog::PaidColumn)->checkState(), Qt::Checked);
    QCOMPARE(Cell(t, 1, PaymentsDialog::AmountColumn), QStringLiteral("750.50"));
    QCOMPARE(Cell(t, 1, PaymentsDialog::DueColumn), QStringLiteral("2/29/28"));
    // What is left of the quote is the quote less what has been paid: 1200 - 250 = 950. The open
    // 750.50 is not taken off, so the last two figures need not agree.
    QCOMPARE(d.totalsText(),
             QStringLiteral("Paid: 250.00   Still to pay: 750.50   Left of the quote: 950.00"));
}

void TestPaymentsDialog::typedRowsAreStored() {
    // Fixes the day that ticking the paid mark enters further down; with the real date the
    // expected "1/4/27" could not be written into the test.
    SetTodayForTests(QDate(2027, 1, 4));
    PaymentsDialog d(3, "Band", 2000, nullptr);
    d.show();
    // The helpers ask the application for its focus widget, and there is none until the window is
    // active.
    QVERIFY(QTest::qWaitForWindowActive(&d));
    // Add adds a line, with "Deposit" as its first name.
    PressByKeyboard("&Add");
    PressByKeyboard("&Add");
    QTableWidget* t = d.table();
    QCOMPARE(t->rowCount(), 2);
    QCOMPARE(Cell(t, 0, PaymentsDialog::LabelColumn), QStringLiteral("Deposit"));
    TypeCell(t, 0, PaymentsDialog::AmountColumn, "500");
    TypeCell(t, 0, PaymentsDialog::DueColumn, "12/31/26");
    TypeCell(t, 1, PaymentsDialog::LabelColumn, "Balance");
    TypeCell(t, 1, PaymentsDialog::AmountColumn, "1500.25");
    TypeCell(t, 1, PaymentsDialog::DueColumn, "2/29/28");
    // Space on the paid mark ticks it and gives it today as its day.
    t->setCurrentCell(0, PaymentsDialog::PaidColumn);
    QTest::keyClick(t, Qt::Key_Space);
    QCOMPARE(Cell(t, 0, PaymentsDialog::PaidDateColumn), QStringLiteral("1/4/27"));
    // Ticking the first row moves its 500 from open to paid at once: 2000 - 500 = 1500 is left of
    // the quote, while the open row of 1500.25 counts just under "Still to pay".
    QCOMPARE(d.totalsText(),
             QStringLiteral("Paid: 500.00   Still to pay: 1500.25   Left of the quote: 1500.00"));
    PressByKeyboard("&OK");
    QVERIFY(!d.isVisible());
    // The dialog was shown, not executed, so there is no return value to look at: its visibility
    // and its result are checked instead.
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(StoredLines(), (QStringList{"3 Deposit 500.00 12/31/26 paid 1/4/27",
                                         "3 Balance 1500.25 2/29/28 open "}));
}

// Each row gives a column, the text typed there and the exact box expected. 2/29/27 fails because
// 2027 has no leap day, and 13/1/27 because of its month. "1.005" is refused rather than rounded,
// unlike a vendor's quote, where a third decimal is rounded to the cent.
void TestPaymentsDialog::unreadableCellIsRefused_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("box");
    const QString amount = QStringLiteral("The amount is not an amount.\r\n"
                                          "Type it with at most one decimal point, as 1250.50.");
    const QString date = QStringLiteral("The date is not a date.\r\nType it as M/D/YY.");
    QTest::newRow("two points") << int(PaymentsDialog::AmountColumn) << "12.3.4" << amount;
    QTest::newRow("letters") << int(PaymentsDialog::AmountColumn) << "ten" << amount;
    QTest::newRow("empty amount") << int(PaymentsDialog::AmountColumn) << "" << amount;
    QTest::newRow("three decimals") << int(PaymentsDialog::AmountColumn) << "1.005" << amount;
    QTest::newRow("no leap day") << int(PaymentsDialog::DueColumn) << "2/29/27" << date;
    QTest::newRow("no such month") << int(PaymentsDialog::DueColumn) << "13/1/27" << date;
    QTest::newRow("paid day of words") << int(PaymentsDialog::PaidDateColumn) << "soon" << date;
    // A name longer than the stored field would be cut: refused instead.
    QTest::newRow("name too long") << int(PaymentsDialog::LabelColumn) << QString(31, 'n')
                                   << "A payment's name takes at most 30 characters.";
}

void TestPaymentsDialog::unreadableCellIsRefused() {
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, box);
    // The stored row is readable throughout, so after one cell is retyped the box can be about
    // that cell alone.
    QVERIFY(SaveVendorPayments(4, {Payment("Deposit", 10, QDate(2027, 3, 1))}));
    const QStringList before = StoredLines();
    PaymentsDialog d(4, "Caterer", 100, nullptr);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    TypeCell(d.table(), 0, column, typed);
    // Queued before accept(), since the box opens and closes inside that call.
    MessageBox::setNextAnswer(notify::AnswerOk);
    d.accept();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown()[0].text, box);
    // The dialog stays, on the cell, with what was typed; nothing is stored.
    QVERIFY(d.isVisible());
    QCOMPARE(d.table()->currentColumn(), column);
    QCOMPARE(Cell(d.table(), 0, column), typed);
    QCOMPARE(StoredLines(), before);
}

// Makes two kinds of change, a retyped amount and a removed row, and then leaves by Escape. Both
// live in the table widget until OK, so the stored rows must be as they were.
void TestPaymentsDialog::cancelKeepsTheStoredRows() {
    QVERIFY(SaveVendorPayments(4, {Payment("Deposit", 10, QDate(2027, 3, 1))}));
    const QStringList before = StoredLines();
    PaymentsDialog d(4, "Caterer", 100, nullptr);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    TypeCell(d.table(), 0, PaymentsDialog::AmountColumn, "99");
    // Remove works on the current row, which is still row 0 from the typing just before.
    PressByKeyboard("&Remove");
    QCOMPARE(d.table()->rowCount(), 0);
    QTest::keyClick(&d, Qt::Key_Escape);
    QVERIFY(!d.isVisible());
    QCOMPARE(StoredLines(), before);
}

// Number 2 is the baker, the second vendor added by the test; no record has number 9, and the
// services dialog then starts at its name list.
void TestPaymentsDialog::servicesOpenedAtAVendor_data() {
    QTest::addColumn<int>("vendor");
    QTest::addColumn<QString>("first"); // the first dialog on top
    QTest::newRow("a stored vendor") << 2 << "MainVendor";
    QTest::newRow("no such vendor") << 9 << "NameList";
}

void TestPaymentsDialog::servicesOpenedAtAVendor() {
    QFETCH(int, vendor);
    QFETCH(QString, first);
    AddVendor("Florist", "900");
    AddVendor("Baker", "300");
    // The script holds one step per expected dialog, in order. That the right dialog came first is
    // proved by done(): a step whose dialog never appeared leaves the script unfinished.
    Script script;
    QString shown;
    if (first == QLatin1String("MainVendor")) {
        script.On("MainVendor", [&](TemplateDialog* d) {
            shown = d->controlText(Name);
            QCOMPARE(QApplication::focusWidget(), d->control(Name));
            Click(d, dlg::IdCancel);
        });
    } else {
        // Nothing needs observing in this case, as the script expects the name list first. The
        // text merely gives the common comparison at the end a value.
        shown = QStringLiteral("the name list");
    }
    // From there on the dialog runs as always: Cancel leads to the name list.
    script.Press("NameList", tmpl::namelist::Close);
    RunServicesDialogAt(nullptr, static_cast<std::int16_t>(vendor));
    QVERIFY2(script.done(), qPrintable(script.report()));
    QCOMPARE(shown, vendor == 2 ? QStringLiteral("Baker") : QStringLiteral("the name list"));
}

void TestPaymentsDialog::buttonOfTheServicesDialog_data() {
    QTest::addColumn<bool>("newVendor");
    QTest::newRow("a stored vendor") << false;
    QTest::newRow("a new vendor, saved first") << true;
}

void TestPaymentsDialog::buttonOfTheServicesDialog() {
    QFETCH(bool, newVendor);
    AddVendor("Florist", "900");
    Script script;
    script.On("NameList", [&](TemplateDialog* d) {
        if (newVendor) {
            Click(d, tmpl::namelist::Add);
        } else {
            SelectLine(d, tmpl::namelist::List, "Florist");
            Click(d, tmpl::namelist::Edit);
        }
    });
    QString title;
    QString totals;
    // Runs inside the modal loop of the services dialog. The title and the totals are written
    // through references and compared after exec() has returned.
    script.On("MainVendor", [&](TemplateDialog* d) {
        if (newVendor) {
            d->control(Name)->setFocus();
            QTest::keyClicks(d->control(Name), "Baker");
            d->control(Quote)->setFocus();
            QTest::keyClicks(d->control(Quote), "300");
        }
        // Set up before the button is pressed, because the press does not return until the
        // payments dialog has been closed by this action.
        WhenPaymentsShow([&](PaymentsDialog* p) {
            title = p->windowTitle();
            totals = p->totalsText();
            p->reject();
        });
        auto* button = d->findChild<QPushButton*>(QStringLiteral("PaymentsButton"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("&Payments..."));
        // Reached by keyboard: after Help in the Tab order.
        PressByKeyboard("&Payments...");
        // Opening the payments saved the new vendor, so nothing is left unsaved. The Cancel that
        // follows therefore does not lose the baker, as the count of 2 at the end confirms. For
        // the stored florist nothing was changed in the first place.
        QVERIFY(!static_cast<ServicesInfoDialog*>(d)->isChanged());
        Click(d, dlg::IdCancel);
    });
    script.Press("NameList", tmpl::namelist::Close);
    {
        ServicesInfoDialog dialog(nullptr);
        QVERIFY(dialog.opened());
        dialog.exec();
    }
    QVERIFY2(script.done(), qPrintable(script.report()));
    QCOMPARE(title,
             newVendor ? QStringLiteral("Payments - Baker") : QStringLiteral("Payments - Florist"));
    // With no payments yet, the last figure is the whole quote. For the new vendor it is the 300
    // typed a moment earlier, so the quote reached the payments dialog along with the name.
    QCOMPARE(totals,
             newVendor
                 ? QStringLiteral("Paid: 0.00   Still to pay: 0.00   Left of the quote: 300.00")
                 : QStringLiteral("Paid: 0.00   Still to pay: 0.00   Left of the quote: 900.00"));
    VendorStore store;
    QVERIFY(store.open());
    QCOMPARE(store.vendorCount(), newVendor ? 2 : 1);
}

QTEST_MAIN(TestPaymentsDialog)
#include "tst_paymentsdialog.moc"
