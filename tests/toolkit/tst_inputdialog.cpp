// SPDX-License-Identifier: GPL-3.0-or-later
// The one-line input dialog: scripted texts and Cancel, the record of what
// was asked, the loud Cancel of an unscripted dialog, and the real dialog.
#include "toolkit/InputDialog.h"
#include "toolkit/MessageBox.h"
#include "toolkit/TemplateDialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Runs act on the next template dialog that comes up modally, once it is the
// active window that the user's keys go to.
void OnNextDialog(QObject* owner, std::function<void(TemplateDialog*)> act) {
    // The watch must be started before getText(), which blocks in its own event loop until the
    // dialog closes; the timer fires inside that loop. As a child of owner, it also ends with
    // owner if no dialog comes.
    auto* timer = new QTimer(owner);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        // With no modal widget, or one of another class, the cast gives null and the timer tries
        // again 10 ms later.
        auto* dialog = qobject_cast<TemplateDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || !dialog->isActiveWindow()) {
            return;
        }
        // Stopped before act, because act may run events and would be called again. The deletion
        // is put off since this code runs in the timer's own signal.
        timer->stop();
        timer->deleteLater();
        act(dialog);
    });
    timer->start();
}

} // namespace

class TestInputDialog : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void scriptedTextAndCancel();
    void scriptedTextIsCutToTheLimit();
    void unscriptedInTestModeIsCancel();
    void realDialog_data();
    void realDialog();

  private:
    // Owner of the timers that wait for a real dialog.
    std::unique_ptr<QObject> m_watches;
};

void TestInputDialog::init() {
    // The input dialog has no switch of its own here: the message box's test mode and reset()
    // govern it too.
    MessageBox::setTestMode(true);
    MessageBox::reset();
    m_watches = std::make_unique<QObject>();
}

void TestInputDialog::cleanup() {
    // An unused watch must not live into the next test: it would act on that test's dialog and
    // write to locals that are gone.
    m_watches.reset();
    MessageBox::setTestMode(true);
    MessageBox::reset();
}

void TestInputDialog::scriptedTextAndCancel() {
    InputDialog::setNextText("Order the cake");
    // Answers are used in the order they were queued, so the first call gets the text and the
    // second this Cancel.
    InputDialog::setNextCancel();
    QCOMPARE(InputDialog::pendingAnswers(), 2);
    bool ok = false;
    QCOMPARE(InputDialog::getText(nullptr, "Add checklist item",
                                  "Enter new checklist item here:", QString(), 79, &ok),
             QString("Order the cake"));
    QVERIFY(ok);
    QCOMPARE(InputDialog::getText(nullptr, "Add checklist item",
                                  "Enter new checklist item here:", "draft", 79, &ok),
             QString());
    // Cancel gives an empty string, not the initial "draft"; only ok tells it from an empty text.
    QVERIFY(!ok);

    const QList<InputDialog::Asked> asked = InputDialog::asked();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[0].caption, QString("Add checklist item"));
    QCOMPARE(asked[0].prompt, QString("Enter new checklist item here:"));
    QCOMPARE(asked[0].limit, 79);
    QVERIFY(asked[0].ok && asked[0].scripted);
    QCOMPARE(asked[1].initial, QString("draft"));
    QVERIFY(!asked[1].ok);
    // A scripted Cancel is no problem, unlike the one an unscripted dialog gets.
    QVERIFY(MessageBox::problems().isEmpty());
    MessageBox::reset();
    QVERIFY(InputDialog::asked().isEmpty());
}

void TestInputDialog::scriptedTextIsCutToTheLimit() {
    // 100 characters against a limit of 79: the script is cut as typing would be, so it cannot
    // return more than a user could enter.
    InputDialog::setNextText(QString(100, u'x'));
    QCOMPARE(InputDialog::getText(nullptr, "c", "p", QString(), 79), QString(79, u'x'));
}

void TestInputDialog::unscriptedInTestModeIsCancel() {
    // Must come before the call. The test also fails if the message is never printed, so this
    // checks that the Cancel is loud.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("unscripted input dialog"));
    // Starts true, so getText() must write false itself.
    bool ok = true;
    QCOMPARE(InputDialog::getText(nullptr, "Add checklist item",
                                  "Enter new checklist item here:", QString(), 79, &ok),
             QString());
    QVERIFY(!ok);
    QCOMPARE(MessageBox::problems().size(), 1);
    QVERIFY(MessageBox::problems()[0].contains("Enter new checklist item here:"));
    QCOMPARE(InputDialog::asked().size(), 1);
    QVERIFY(!InputDialog::asked()[0].scripted);
}

void TestInputDialog::realDialog_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("finish");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::newRow("typed, Enter") << "Book band" << int(Qt::Key_Return) << true << "Book band";
    // 13 characters are typed with a limit of 10, so the edit keeps the first ten and drops "abc".
    QTest::newRow("cut to the limit")
        << "0123456789abc" << int(Qt::Key_Return) << true << "0123456789";
    QTest::newRow("Esc") << "Book the band" << int(Qt::Key_Escape) << false << "";
}

void TestInputDialog::realDialog() {
    QFETCH(QString, typed);
    QFETCH(int, finish);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    // Only with test mode off does an unscripted dialog really open; cleanup() turns it on again.
    MessageBox::setTestMode(false);
    QString caption;
    QString prompt;
    QString initial;
    OnNextDialog(m_watches.get(), [&](TemplateDialog* dialog) {
        caption = dialog->windowTitle();
        // The texts of all labels are joined, so the comparison with the prompt also fails if
        // another label shows text.
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            prompt += label->text();
        }
        auto* edit = dialog->findChild<QLineEdit*>();
        initial = edit->text();
        // The first text is selected, so typing replaces it.
        QTest::keyClicks(edit, typed);
        // Return or Esc closes the dialog, which lets the blocked getText() below return.
        QTest::keyClick(edit, Qt::Key(finish));
    });
    // Starts as the opposite of what is expected, so an untouched flag fails the test.
    bool gotOk = !ok;
    const QString got = InputDialog::getText(nullptr, "Add checklist item",
                                             "Enter new checklist item here:", "old", 10, &gotOk);
    QCOMPARE(caption, QString("Add checklist item"));
    QCOMPARE(prompt, QString("Enter new checklist item here:"));
    QCOMPARE(initial, QString("old"));
    QCOMPARE(gotOk, ok);
    QCOMPARE(got, text);
    QCOMPARE(InputDialog::asked().size(), 1);
    QVERIFY(!InputDialog::asked()[0].scripted);
}

QTEST_MAIN(TestInputDialog)
#include "tst_inputdialog.moc"
