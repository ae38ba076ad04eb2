// SPDX-License-Identifier: GPL-3.0-or-later
// Phone edits tidying their text when they lose the focus.
#include "toolkit/PhoneEdit.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

// Tests the formatting directly on a lone edit, and then through the focus change that sets it off
// in a window.
class TestPhoneEdit : public QObject {
    Q_OBJECT

  private slots:
    void formatPhone_data();
    void formatPhone();
    void formatsOnLeaving();
};

void TestPhoneEdit::formatPhone_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("seven digits") << "555 1234"
                                  << "555-1234";
    QTest::newRow("ten digits") << "617 555 1234"
                                << "(617) 555-1234";
    // Eight digits are neither seven nor ten, so even the hyphen already typed stays where it was.
    QTest::newRow("eight digits stay as typed") << "555-12345"
                                                << "555-12345";
    QTest::newRow("words stay as typed") << "see card"
                                         << "see card";
    QTest::newRow("empty") << ""
                           << "";
    // Only the first 64 characters are read.
    QTest::newRow("digits past 64 characters are not read")
        << QString(60, QLatin1Char('.')) + "5551234" << QString(60, QLatin1Char('.')) + "5551234";
    // The digits fill the first 7 places and the 70 spaces push "99" to places 78 and 79, beyond
    // the limit. Seven digits are therefore counted, not nine, and the formatted number replaces
    // the whole text.
    QTest::newRow("text past 64 characters is dropped with a number")
        << "5551234" + QString(70, QLatin1Char(' ')) + "99"
        << "555-1234";
}

void TestPhoneEdit::formatPhone() {
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QLineEdit edit;
    // The longest row has 79 characters, so the edit itself cuts nothing and any loss is
    // FormatPhone's doing.
    edit.setMaxLength(200);
    edit.setText(typed);
    FormatPhone(&edit);
    QCOMPARE(edit.text(), expected);
}

void TestPhoneEdit::formatsOnLeaving() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* phone = new QLineEdit(&window);
    auto* other = new QLineEdit(&window);
    layout->addWidget(phone);
    layout->addWidget(other);
    FormatPhoneOnFocusOut(phone);
    window.show();
    window.activateWindow();
    // Focus moves between the edits only in an active window, so the test waits for that first.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    phone->setFocus();
    QTRY_VERIFY(phone->hasFocus());

    QTest::keyClicks(phone, "6175551234");
    QCOMPARE(phone->text(), "6175551234"); // typing is not touched
    QTest::keyClick(phone, Qt::Key_Tab);
    // Once the other edit has the focus, the phone edit has lost it and its text can be checked.
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(phone->text(), "(617) 555-1234");
}

QTEST_MAIN(TestPhoneEdit)
#include "tst_phoneedit.moc"
