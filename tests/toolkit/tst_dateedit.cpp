// SPDX-License-Identifier: GPL-3.0-or-later
// The date edit refusing badly typed dates on Tab, on leaving it and on OK,
// and letting Cancel through unchecked.
#include "store/Notify.h"
#include "store/TestHooks.h"
#include "support/BoxLog.h"
#include "support/DataDir.h"
#include "support/PostedEvents.h"
#include "text/FieldText.h"
#include "toolkit/DateEdit.h"

#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

namespace {

// A dialog the way the real ones hold a date: the date edit, another edit,
// OK (control 1) that checks the date, Cancel (control 2) that does not.
class DateDialog : public QDialog {
  public:
    // Qt's tab order follows the order in which the children are made: date, other, OK, Cancel.
    // Tab from the date goes to other, and Shift+Tab wraps round to Cancel, which tab() relies on.
    DateDialog() {
        auto* layout = new QVBoxLayout(this);
        date = new DateEdit(this);
        // Longer text would be cut by setText(), so test texts must fit in 10 characters; "1/5/93
        // xy" has 9.
        date->setMaxLength(10);
        other = new QLineEdit(this);
        ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setProperty("controlId", 1);
        cancel = new QPushButton(QStringLiteral("Cancel"), this);
        cancel->setProperty("controlId", 2);
        layout->addWidget(date);
        layout->addWidget(other);
        layout->addWidget(ok);
        layout->addWidget(cancel);
        connect(ok, &QPushButton::clicked, this, [this] {
            if (date->checkDate()) {
                accept();
            }
        });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }

    // The dialog is the parent of all four and deletes them, so these pointers are good only as
    // long as it lives.
    DateEdit* date;
    QLineEdit* other;
    QPushButton* ok;
    QPushButton* cancel;
};

// Counts the times a widget gets the focus.
class FocusCounter : public QObject {
  public:
    // The counter is a child of the widget it watches and is deleted with it, so callers need not
    // keep or free it.
    explicit FocusCounter(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }
    int count = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // A count also catches focus that arrives and leaves again, which a look at the final
        // focus widget would miss.
        if (event->type() == QEvent::FocusIn) {
            ++count;
        }
        // False passes the event on, so the watched widget behaves as usual.
        return false;
    }
};

const QString kInvalidDate = QStringLiteral("Invalid date.  Type as:\r\n      MM/DD/YY");

} // namespace

class TestDateEdit : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void checkDate_data();
    void checkDate();
    void tab_data();
    void tab();
    void leavingForAnotherControl_data();
    void leavingForAnotherControl();
    void cancelDoesNotCheck();
    void escapeDoesNotCheck();
    void okChecksAndKeepsTheDialogOpen();

  private:
    void expectOneInvalidDateBox();

    std::unique_ptr<DataDir> m_dir;
    std::unique_ptr<DateDialog> m_dialog;
    std::unique_ptr<BoxLog> m_log; // records every box shown
};

// One log serves the whole run, and init() empties it before each test row.
void TestDateEdit::initTestCase() {
    m_log = std::make_unique<BoxLog>();
}

void TestDateEdit::init() {
    m_dir = std::make_unique<DataDir>();
    QVERIFY(m_dir->ok());
    // With a fixed day, the reading of two-digit years cannot change with the day the test is run
    // on.
    SetTodayForTests(QDate(2026, 6, 1));
    m_dialog = std::make_unique<DateDialog>();
    m_dialog->show();
    // A widget has the focus only in the active window, so the window must be active before the
    // focus is set and waited for.
    m_dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    m_dialog->date->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(m_dialog->date->hasFocus());
    // Comes last, so that a box shown while setting up is not counted in the test.
    m_log->boxes.clear();
}

void TestDateEdit::cleanup() {
    // The dialog goes first, while the data directory and the fixed day it was made under still
    // exist.
    m_dialog.reset();
    ResetTestHooks();
    m_dir.reset();
}

// A failed QCOMPARE returns from this helper only, and the calling test runs on. The size is
// compared first because boxes[0] needs an entry.
void TestDateEdit::expectOneInvalidDateBox() {
    QCOMPARE(m_log->boxes.size(), 1);
    QCOMPARE(m_log->boxes[0].text, kInvalidDate);
    QCOMPARE(m_log->boxes[0].caption, "Error...");
    QCOMPARE(m_log->boxes[0].icon, notify::Icon::Stop);
}

void TestDateEdit::checkDate_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("slashes") << "12/25/93" << true;
    QTest::newRow("dots") << "12.25.93" << true;
    QTest::newRow("letters after") << "1/5/93 xy" << true;
    QTest::newRow("four-digit year") << "1/5/1993" << true;
    QTest::newRow("year ahead") << "06/12/27" << true;
    QTest::newRow("month 13") << "13/01/93" << false;
    QTest::newRow("February 30") << "02/30/93" << false;
    QTest::newRow("word") << "tomorrow" << false;
    QTest::newRow("one-digit year") << "1/5/3" << false;
}

void TestDateEdit::checkDate() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    m_dialog->date->setText(text);
    // checkDate() shows the box itself, so the log is read only after it has returned.
    QCOMPARE(m_dialog->date->checkDate(), valid);
    if (valid) {
        QVERIFY(m_log->boxes.isEmpty());
    } else {
        expectOneInvalidDateBox();
    }
    // The check leaves the text as typed.
    QCOMPARE(m_dialog->date->text(), text);
}

void TestDateEdit::tab_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<bool>("valid");
    QTest::newRow("bad date") << "13/01/93" << false << false;
    QTest::newRow("bad date, Shift+Tab") << "02/30/93" << true << false;
    QTest::newRow("good date") << "12/25/93" << false << true;
    QTest::newRow("good date, Shift+Tab") << "12-25-93" << true << true;
    QTest::newRow("empty") << "" << false << true;
}

void TestDateEdit::tab() {
    QFETCH(QString, text);
    QFETCH(bool, backwards);
    QFETCH(bool, valid);
    DateEdit* date = m_dialog->date;
    // Forwards leads to other and backwards to Cancel, so both are counted. The counters start at
    // 0 after init() has placed the focus: a good date gives a sum of 1 in either direction, a
    // refused one 0.
    auto* otherFocus = new FocusCounter(m_dialog->other);
    auto* cancelFocus = new FocusCounter(m_dialog->cancel);
    date->setText(text);
    QTest::keyClick(date, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    QCoreApplication::processEvents();
    // A refused date keeps the focus: it never goes to the next control.
    QCOMPARE(otherFocus->count + cancelFocus->count, valid ? 1 : 0);
    if (valid) {
        QVERIFY(!date->hasFocus());
        // The two branches have different pointer types; casting one to QWidget gives the
        // conditional a common type.
        QCOMPARE(QApplication::focusWidget(),
                 backwards ? static_cast<QWidget*>(m_dialog->cancel) : m_dialog->other);
        QVERIFY(m_log->boxes.isEmpty());
    } else {
        QVERIFY(date->hasFocus());
        expectOneInvalidDateBox();
    }
    QCOMPARE(date->text(), text);
}

void TestDateEdit::leavingForAnotherControl_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("bad date") << "13/01/93" << false;
    // Spaces are refused as separators, while the slashes, dots and dashes in the other tables
    // pass.
    QTest::newRow("space separators") << "12 25 93" << false;
    QTest::newRow("good date") << "12/25/93" << true;
    QTest::newRow("empty") << "" << true;
}

void TestDateEdit::leavingForAnotherControl() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    DateEdit* date = m_dialog->date;
    date->setText(text);
    // Unlike Tab, a click gives the other edit the focus directly, so a bad date has to fetch it
    // back. That may take a few turns of the event loop, hence the waiting checks below.
    QTest::mouseClick(m_dialog->other, Qt::LeftButton);
    if (valid) {
        QTRY_VERIFY(m_dialog->other->hasFocus());
        QVERIFY(m_log->boxes.isEmpty());
    } else {
        QTRY_VERIFY(date->hasFocus());
        expectOneInvalidDateBox();
        // Back in the edit, no further box comes by itself.
        QVERIFY(PostedEventsDelivered());
        // Returning the focus must not set off another check, which would show box after box.
        QVERIFY(date->hasFocus());
        QCOMPARE(m_log->boxes.size(), 1);
    }
}

void TestDateEdit::cancelDoesNotCheck() {
    // A date that the other tests see refused, so an empty log means that no check ran, not that
    // one passed.
    m_dialog->date->setText("13/01/93");
    QTest::mouseClick(m_dialog->cancel, Qt::LeftButton);
    QCoreApplication::processEvents();
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
    QVERIFY(m_log->boxes.isEmpty());
}

void TestDateEdit::escapeDoesNotCheck() {
    m_dialog->date->setText("02/30/93");
    // The key goes to the edit, not to the dialog, as it would when the user presses Esc while
    // typing.
    QTest::keyClick(m_dialog->date, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
    QVERIFY(m_log->boxes.isEmpty());
}

void TestDateEdit::okChecksAndKeepsTheDialogOpen() {
    DateEdit* date = m_dialog->date;
    date->setText("02/30/93");
    // Moving to OK is no check by itself; pressing it is, once.
    QTest::mouseClick(m_dialog->ok, Qt::LeftButton);
    QCoreApplication::processEvents();
    expectOneInvalidDateBox();
    QVERIFY(m_dialog->isVisible());

    // The same dialog goes on with a good date. Emptying the log keeps the first box out of the
    // second count.
    m_log->boxes.clear();
    date->setText("02/28/93");
    QTest::mouseClick(m_dialog->ok, Qt::LeftButton);
    QCoreApplication::processEvents();
    QVERIFY(m_log->boxes.isEmpty());
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestDateEdit)
#include "tst_dateedit.moc"
