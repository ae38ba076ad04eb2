// SPDX-License-Identifier: GPL-3.0-or-later
// The message-box facade: scripted answers and the record of shown boxes,
// the loud answer to a box nobody scripted, and the real QMessageBox (its
// text, caption, icon, buttons, owner and the answer of each button).
#include "store/Notify.h"
#include "support/PostedEvents.h"
#include "toolkit/CaptionWidth.h"
#include "toolkit/MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>
#include <memory>

// Puts boxes through MessageBox in two ways: with test mode on or an answer queued, show() returns
// at once and the tests read its record; with test mode off and nothing queued, a real QMessageBox
// opens. Since show() then blocks, a timer started beforehand finds the box from inside its event
// loop, copies its looks to a RealBox and closes it. init() gives each test an empty record and an
// active window, which the boxes are expected to take as owner; cleanup() ends leftover watches
// and turns test mode on again.
Q_DECLARE_METATYPE(notify::Buttons)
Q_DECLARE_METATYPE(notify::Icon)

namespace {

// What a real box looked like when it came up.
struct RealBox {
    // Stays false when no box came up. Tests of a real box check it too, since some defaults
    // below, such as NoIcon, are also what a real box may have.
    bool seen = false;
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
    QWidget* parent = nullptr;
    // Differs from the plain text format expected of a box, so an unfilled value cannot pass for
    // it.
    Qt::TextFormat format = Qt::AutoText;
};

// Waits for the next real message box, notes how it looks and hands it to
// act (which must close it). The watch ends with its owner.
void OnNextRealBox(QObject* owner, RealBox* seen, std::function<void(QMessageBox*)> act) {
    // The timer belongs to owner, so a box that does not come leaves no watch behind once owner is
    // deleted.
    auto* timer = new QTimer(owner);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, seen, act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The box can be the modal widget before it is on screen. Waiting until it is visible
        // means that its size and default button are settled when they are read.
        if (!box || !box->isVisible()) {
            return;
        }
        // Stopped first, because act can run events and a second shot would handle the same box
        // again. deleteLater() is used as the timer is still emitting its signal.
        timer->stop();
        timer->deleteLater();
        // Everything is copied before act, which closes the box; afterwards the pointer may no
        // longer be good.
        seen->seen = true;
        seen->text = box->text();
        seen->caption = box->windowTitle();
        seen->icon = box->icon();
        seen->parent = box->parentWidget();
        seen->format = box->textFormat();
        for (QAbstractButton* button : box->buttons()) {
            // The ampersand marks the shortcut letter: "&Yes" is noted as "Yes", so the names
            // compare the same with or without shortcuts.
            seen->buttons.append(button->text().remove(u'&'));
        }
        // Without a default button the name stays empty.
        if (box->defaultButton()) {
            seen->defaultButton = box->defaultButton()->text().remove(u'&');
        }
        act(box);
    });
    timer->start();
}

// Compares labels without their shortcut mark and gives null if none fits, which the caller must
// handle: a box left open would block show() for good.
QAbstractButton* ButtonNamed(QMessageBox* box, const QString& name) {
    for (QAbstractButton* button : box->buttons()) {
        if (button->text().remove(u'&') == name) {
            return button;
        }
    }
    return nullptr;
}

} // namespace

class TestMessageBox : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void scriptedAnswersInOrder();
    void notifyShowComesThroughTheFacade();
    void answererSeesTheBoxAndItsOwner();
    void unscriptedBoxInTestMode_data();
    void unscriptedBoxInTestMode();
    void answerThatIsNoButtonIsAProblem();
    void resetForgetsEverything();
    void scriptedAnswerShowsNoRealBox();
    void realBox_data();
    void realBox();
    void realBoxEscape_data();
    void realBoxEscape();
    void realBoxShowsTextAsPlainText();
    void realBoxIsAsWideAsItsCaption_data();
    void realBoxIsAsWideAsItsCaption();

  private:
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window, so it dangles from cleanup() until the next init() sets it.
    QLineEdit* m_edit = nullptr;
    std::unique_ptr<QObject> m_watches; // the real-box watches of one test
};

void TestMessageBox::initTestCase() {
    qRegisterMetaType<notify::Buttons>();
    // Needed once for the run: it makes notify::Show() end up in MessageBox, which one of the
    // tests checks.
    MessageBox::install();
}

void TestMessageBox::init() {
    // Test mode comes first, so that a box shown by accident during the setup gets an answer
    // instead of blocking the run.
    MessageBox::setTestMode(true);
    MessageBox::reset();
    m_watches = std::make_unique<QObject>();
    m_window = std::make_unique<QWidget>();
    m_window->setWindowTitle(QStringLiteral("owner"));
    auto* layout = new QVBoxLayout(m_window.get());
    m_edit = new QLineEdit(m_window.get());
    layout->addWidget(m_edit);
    m_window->show();
    m_window->activateWindow();
    // The tests pass no owner to show() but expect this window as the owner, so it has to be
    // active before they start.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_edit->setFocus();
    QTRY_VERIFY(m_edit->hasFocus());
}

void TestMessageBox::cleanup() {
    // The watches hold references to locals of the finished test, so they go before anything here
    // can run events.
    m_watches.reset();
    m_window.reset();
    // The real-box tests turn test mode off, and a failed check returns before they could turn it
    // on again; doing it here covers both ways out.
    MessageBox::setTestMode(true);
    MessageBox::reset();
}

void TestMessageBox::scriptedAnswersInOrder() {
    MessageBox::setNextAnswer(notify::AnswerNo);
    MessageBox::setNextAnswer(notify::AnswerCancel);
    MessageBox::setNextAnswer(notify::AnswerOk);
    // Queuing shows nothing yet: the three answers wait, and each show() below takes the oldest
    // one.
    QCOMPARE(MessageBox::pendingAnswers(), 3);

    QCOMPARE(MessageBox::show("Delete the following item?\r\nCake", "Delete?",
                              notify::Icon::Question, notify::Buttons::YesNo),
             int(notify::AnswerNo));
    QCOMPARE(MessageBox::show("Save changes?", "Attention!", notify::Icon::Stop,
                              notify::Buttons::YesNoCancel),
             int(notify::AnswerCancel));
    // Called without icon and buttons to test the defaults: the record must show no icon and a
    // single OK.
    QCOMPARE(MessageBox::show("Re-index successful.", "Re-index..."), int(notify::AnswerOk));
    QCOMPARE(MessageBox::pendingAnswers(), 0);

    const QList<MessageBox::Shown> shown = MessageBox::shown();
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0].text, QString("Delete the following item?\r\nCake"));
    QCOMPARE(shown[0].caption, QString("Delete?"));
    QCOMPARE(shown[0].icon, notify::Icon::Question);
    QCOMPARE(shown[0].buttons, notify::Buttons::YesNo);
    QCOMPARE(shown[0].answer, int(notify::AnswerNo));
    QVERIFY(shown[0].scripted);
    QCOMPARE(shown[1].caption, QString("Attention!"));
    QCOMPARE(shown[1].icon, notify::Icon::Stop);
    QCOMPARE(shown[1].buttons, notify::Buttons::YesNoCancel);
    QCOMPARE(shown[2].text, QString("Re-index successful."));
    QCOMPARE(shown[2].icon, notify::Icon::None);
    QCOMPARE(shown[2].buttons, notify::Buttons::Ok);
    // No call named an owner, so the window in the record was found by the facade itself.
    for (const MessageBox::Shown& box : shown) {
        QCOMPARE(box.owner.data(), m_window.get());
    }
    QVERIFY(MessageBox::problems().isEmpty());
}

void TestMessageBox::notifyShowComesThroughTheFacade() {
    MessageBox::setNextAnswer(notify::AnswerNo);
    // Goes in through notify, the way code without knowledge of MessageBox would, and must use the
    // same queue and the same record.
    QCOMPARE(notify::Show("Exit program?", "Wedding Planner", notify::Icon::Question,
                          notify::Buttons::YesNo),
             int(notify::AnswerNo));
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown()[0].text, QString("Exit program?"));
    QCOMPARE(MessageBox::shown()[0].caption, QString("Wedding Planner"));
}

void TestMessageBox::answererSeesTheBoxAndItsOwner() {
    QString seenText;
    QWidget* seenOwner = nullptr;
    // An answer can also be a function that gets the box and decides. It runs inside show(), so
    // the locals it refers to are still there.
    MessageBox::setNextAnswer([&](const MessageBox::Shown& box) {
        seenText = box.text;
        seenOwner = box.owner;
        return int(notify::AnswerYes);
    });
    QCOMPARE(
        MessageBox::show("Baker (#12)", "Delete?", notify::Icon::Question, notify::Buttons::YesNo),
        int(notify::AnswerYes));
    QCOMPARE(seenText, QString("Baker (#12)"));
    QCOMPARE(seenOwner, m_window.get());
}

// Without a script the agreeing button is taken: OK where there is one, otherwise Yes. The code
// under test goes on, and the problem list tells that nobody planned the box.
void TestMessageBox::unscriptedBoxInTestMode_data() {
    QTest::addColumn<notify::Buttons>("buttons");
    QTest::addColumn<int>("answer");
    QTest::newRow("OK") << notify::Buttons::Ok << int(notify::AnswerOk);
    QTest::newRow("OK, Cancel") << notify::Buttons::OkCancel << int(notify::AnswerOk);
    QTest::newRow("Yes, No") << notify::Buttons::YesNo << int(notify::AnswerYes);
    QTest::newRow("Yes, No, Cancel") << notify::Buttons::YesNoCancel << int(notify::AnswerYes);
}

void TestMessageBox::unscriptedBoxInTestMode() {
    QFETCH(notify::Buttons, buttons);
    QFETCH(int, answer);
    // Registered before the call, and the test fails if no such critical message comes. The
    // pattern includes the box's text, so the message must say which box it was.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("unscripted box \"Nobody asked\""));
    QCOMPARE(MessageBox::show("Nobody asked", "Error...", notify::Icon::Stop, buttons), answer);
    QCOMPARE(MessageBox::shown().size(), 1);
    QVERIFY(!MessageBox::shown()[0].scripted);
    QCOMPARE(MessageBox::shown()[0].answer, answer);
    QCOMPARE(MessageBox::problems().size(), 1);
    // Text and caption must both be in the problem, so that a failing test elsewhere can be traced
    // to its box.
    QVERIFY(MessageBox::problems()[0].contains("Nobody asked"));
    QVERIFY(MessageBox::problems()[0].contains("Error..."));
}

void TestMessageBox::answerThatIsNoButtonIsAProblem() {
    // The box below has only the default OK button, so Yes cannot be an answer to it. The facade
    // reports the mistake, yet still returns the scripted Yes unchanged.
    MessageBox::setNextAnswer(notify::AnswerYes);
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("answer 6 is no button"));
    QCOMPARE(MessageBox::show("Error saving guest info.", "Error...", notify::Icon::Stop),
             int(notify::AnswerYes));
    QCOMPARE(MessageBox::problems().size(), 1);
}

void TestMessageBox::resetForgetsEverything() {
    // Fills every store that reset() must empty: box "one" leaves a record, the unscripted "two"
    // adds a problem, and the last answer stays queued. Without all three, an empty list
    // afterwards would prove nothing.
    MessageBox::setNextAnswer(notify::AnswerNo);
    MessageBox::show("one", "caption", notify::Icon::None, notify::Buttons::YesNo);
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("unscripted"));
    MessageBox::show("two", "caption");
    MessageBox::setNextAnswer(notify::AnswerOk);
    MessageBox::reset();
    QVERIFY(MessageBox::shown().isEmpty());
    QVERIFY(MessageBox::problems().isEmpty());
    QCOMPARE(MessageBox::pendingAnswers(), 0);
}

void TestMessageBox::scriptedAnswerShowsNoRealBox() {
    // With test mode off a real box would be possible, so this shows that a queued answer wins in
    // either mode.
    MessageBox::setTestMode(false);
    RealBox real;
    // Should a real box come up anyway, close it so that the test ends.
    OnNextRealBox(m_watches.get(), &real, [](QMessageBox* box) { box->reject(); });
    MessageBox::setNextAnswer(notify::AnswerNo);
    QCOMPARE(MessageBox::show("Exit program?", "Wedding Planner", notify::Icon::Question,
                              notify::Buttons::YesNo),
             int(notify::AnswerNo));
    // A box that was only posted for later gets its chance to open before the checks.
    QVERIFY(PostedEventsDelivered());
    QVERIFY(!real.seen);
    // The watch looks every 10 ms and may not have fired yet, so the open windows are searched
    // directly as well.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        QVERIFY(!(qobject_cast<QMessageBox*>(top) && top->isVisible()));
    }
}

void TestMessageBox::realBox_data() {
    QTest::addColumn<notify::Icon>("icon");
    QTest::addColumn<int>("qtIcon");
    QTest::addColumn<notify::Buttons>("buttons");
    // The first name in each list is also the expected default button, so the order in these lists
    // matters.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("click");
    QTest::addColumn<int>("answer");
    const QStringList ok{"OK"};
    const QStringList okCancel{"OK", "Cancel"};
    const QStringList yesNo{"Yes", "No"};
    const QStringList yesNoCancel{"Yes", "No", "Cancel"};
    QTest::newRow("OK") << notify::Icon::None << int(QMessageBox::NoIcon) << notify::Buttons::Ok
                        << ok << "OK" << int(notify::AnswerOk);
    // The icon names differ between the two sides: Exclamation becomes Qt's Warning and, further
    // down, Stop becomes Critical.
    QTest::newRow("OK, Cancel: Cancel")
        << notify::Icon::Exclamation << int(QMessageBox::Warning) << notify::Buttons::OkCancel
        << okCancel << "Cancel" << int(notify::AnswerCancel);
    QTest::newRow("Yes, No: Yes") << notify::Icon::Question << int(QMessageBox::Question)
                                  << notify::Buttons::YesNo << yesNo << "Yes"
                                  << int(notify::AnswerYes);
    QTest::newRow("Yes, No: No") << notify::Icon::Question << int(QMessageBox::Question)
                                 << notify::Buttons::YesNo << yesNo << "No"
                                 << int(notify::AnswerNo);
    QTest::newRow("Yes, No, Cancel: No")
        << notify::Icon::Stop << int(QMessageBox::Critical) << notify::Buttons::YesNoCancel
        << yesNoCancel << "No" << int(notify::AnswerNo);
    QTest::newRow("Yes, No, Cancel: Cancel")
        << notify::Icon::Information << int(QMessageBox::Information)
        << notify::Buttons::YesNoCancel << yesNoCancel << "Cancel" << int(notify::AnswerCancel);
}

void TestMessageBox::realBox() {
    QFETCH(notify::Icon, icon);
    QFETCH(int, qtIcon);
    QFETCH(notify::Buttons, buttons);
    QFETCH(QStringList, names);
    QFETCH(QString, click);
    QFETCH(int, answer);

    MessageBox::setTestMode(false);
    RealBox real;
    // If the wanted button is missing, the box is rejected instead, so the test fails on its
    // comparisons and does not hang in show().
    OnNextRealBox(m_watches.get(), &real, [click](QMessageBox* box) {
        if (QAbstractButton* button = ButtonNamed(box, click)) {
            button->click();
        } else {
            box->reject();
        }
    });
    const int got = MessageBox::show("Save changes?", "Attention!", icon, buttons);
    QVERIFY(real.seen);
    QCOMPARE(real.text, QString("Save changes?"));
    QCOMPARE(real.caption, QString("Attention!"));
    QCOMPARE(int(real.icon), qtIcon);
    // QMessageBox arranges its buttons by the platform's habits, so only the set of names is
    // compared. A copy is sorted because names must keep its order for the default button check.
    real.buttons.sort();
    QStringList expected = names;
    expected.sort();
    QCOMPARE(real.buttons, expected);
    QCOMPARE(real.defaultButton, names.first());
    QCOMPARE(real.parent, m_window.get());
    QCOMPARE(got, answer);
    QCOMPARE(MessageBox::shown().size(), 1);
    // A real box is recorded like a scripted one, with the clicked button as its answer and the
    // scripted flag off.
    QVERIFY(!MessageBox::shown()[0].scripted);
    QCOMPARE(MessageBox::shown()[0].answer, answer);
}

// Esc means Cancel where there is such a button, No in a Yes/No box and OK when that is all there
// is. So a question is never agreed to by Esc, while a plain notice can be closed with it.
void TestMessageBox::realBoxEscape_data() {
    QTest::addColumn<notify::Buttons>("buttons");
    QTest::addColumn<int>("answer");
    QTest::newRow("OK") << notify::Buttons::Ok << int(notify::AnswerOk);
    QTest::newRow("OK, Cancel") << notify::Buttons::OkCancel << int(notify::AnswerCancel);
    QTest::newRow("Yes, No") << notify::Buttons::YesNo << int(notify::AnswerNo);
    QTest::newRow("Yes, No, Cancel") << notify::Buttons::YesNoCancel << int(notify::AnswerCancel);
}

void TestMessageBox::realBoxEscape() {
    QFETCH(notify::Buttons, buttons);
    QFETCH(int, answer);
    MessageBox::setTestMode(false);
    RealBox real;
    // The key is sent to the box itself, and its answer comes back as the result of the blocked
    // show().
    OnNextRealBox(m_watches.get(), &real,
                  [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    QCOMPARE(MessageBox::show("text", "caption", notify::Icon::None, buttons), answer);
    QVERIFY(real.seen);
}

void TestMessageBox::realBoxShowsTextAsPlainText() {
    MessageBox::setTestMode(false);
    RealBox real;
    // How the box is closed does not matter here; only the looks noted before it closed are
    // compared.
    OnNextRealBox(m_watches.get(), &real, [](QMessageBox* box) { box->accept(); });
    // A typed name that looks like markup, and the engine's CR LF breaks.
    MessageBox::show("<b>Baker</b> database is corrupted.\n\rPlease re-install the software.",
                     "Error...", notify::Icon::Stop);
    QVERIFY(real.seen);
    // With Qt's automatic format the bold tag would be taken as markup and vanish from the screen.
    // As plain text it shows as typed, and the LF CR pair in the middle comes out as one line
    // break.
    QCOMPARE(real.format, Qt::PlainText);
    QCOMPARE(real.text,
             QString("<b>Baker</b> database is corrupted.\nPlease re-install the software."));
    // The record keeps the text as it was asked for.
    QCOMPARE(MessageBox::shown()[0].text,
             QString("<b>Baker</b> database is corrupted.\n\rPlease re-install the software."));
}

void TestMessageBox::realBoxIsAsWideAsItsCaption_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<notify::Buttons>("buttons");
    // In the first two rows the caption is what needs the room, as a box sized by its text alone
    // could cut it off; the last row turns this round.
    QTest::newRow("short question") << "Exit program?"
                                    << "Wedding Planner" << notify::Buttons::YesNo;
    QTest::newRow("short text, long caption") << "Done."
                                              << "Orvelle's Wedding Planner" << notify::Buttons::Ok;
    // A text wider than its caption keeps the width the text needs.
    QTest::newRow("long text") << "Please close all open windows before re-indexing."
                               << "Re-indexing" << notify::Buttons::Ok;
}

void TestMessageBox::realBoxIsAsWideAsItsCaption() {
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QFETCH(notify::Buttons, buttons);
    MessageBox::setTestMode(false);
    RealBox real;
    int width = 0;
    // Stays 0 if no label carries the text, which then fails the last check. That check thus tells
    // both a missing and a squeezed text.
    int textWidth = 0;
    OnNextRealBox(m_watches.get(), &real, [&](QMessageBox* box) {
        // Widths are taken while the box is on screen and laid out, before reject() closes it.
        width = box->width();
        for (QLabel* label : box->findChildren<QLabel*>()) {
            // The box has other labels too, such as the one for the icon, so the right one is
            // found by its text.
            if (label->text() == text) {
                textWidth = label->width();
            }
        }
        box->reject();
    });
    MessageBox::show(text, caption, notify::Icon::Question, buttons);
    QVERIFY(real.seen);
    // Only a lower bound: the box may be wider, and with a long text it has to be.
    QVERIFY2(width >= CaptionWidth(caption),
             qPrintable(QStringLiteral("%1 px wide, the caption needs %2")
                            .arg(width)
                            .arg(CaptionWidth(caption))));
    // The text still shows whole.
    QVERIFY(textWidth >= QFontMetrics(QApplication::font()).horizontalAdvance(text));
}

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
