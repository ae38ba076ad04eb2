// SPDX-License-Identifier: GPL-3.0-or-later
// The shared keys of dialog and panel controls: F1 and F9 post 1128 and 1130
// to the main window, Delete posts 1129 to the control's dialog or panel and
// still deletes inside an edit; plain controls and controls elsewhere get
// nothing.
#include "store/Post.h"
#include "toolkit/DialogTemplate.h"
#include "toolkit/SharedControls.h"
#include "toolkit/TemplateDialog.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace dlg;

namespace {

// Collects the private messages posted to it.
class Inbox : public QWidget {
  public:
    // Numbers in order of arrival with repeats kept, so a message posted twice fails a comparison
    // with a one-element list.
    QList<int> messages;

  protected:
    // Takes any message number, so a stray one is recorded too. Other events go on to QWidget,
    // which still has to handle showing and focus.
    bool event(QEvent* event) override {
        if (event->type() == post::MessageEvent::eventType()) {
            messages.append(static_cast<post::MessageEvent*>(event)->message());
            return true;
        }
        return QWidget::event(event);
    }
};

// A template dialog gets its messages through messageReceived, so they are recorded there and not
// in event(). Returning true reports them as handled.
class Dialog : public TemplateDialog {
  public:
    using TemplateDialog::TemplateDialog;
    QList<int> messages;

  protected:
    bool messageReceived(const post::MessageEvent& message) override {
        messages.append(message.message());
        return true;
    }
};

// Controls 101 to 110 are the shared ones that keysOfEachKind goes through, while 111 and 112
// carry Plain. The controls used in the deletion tests start with "abc", so removing the first
// character leaves "bc".
const Control kControls[] = {
    {101, Kind::PushButton, "&Help", 4, 4, 40, 14},
    {102, Kind::CheckBox, "Child?", 4, 20, 60, 12},
    {103, Kind::RadioButton, "Round", 4, 34, 60, 12, Group},
    {104, Kind::Edit, "abc", 4, 48, 60, 12},
    {105, Kind::MultiLineEdit, "abc", 4, 62, 60, 24},
    {106, Kind::ListBox, "", 70, 4, 60, 40},
    {107, Kind::ComboDropList, "", 70, 48, 60, 40},
    {108, Kind::ComboDropEdit, "abc", 70, 62, 60, 40},
    {109, Kind::DateEdit, "abc", 70, 78, 40, 12},
    {110, Kind::OwnerDraw, "", 140, 4, 20, 20},
    {111, Kind::Edit, "abc", 140, 30, 60, 12, Plain},
    {112, Kind::CheckBox, "Item", 140, 44, 60, 12, Plain},
    {IdOk, Kind::DefPushButton, "OK", 140, 80, 35, 14},
};
const Template kTemplate{"Keys", "Keys", 210, 100, kControls};

} // namespace

// Presses keys on controls and looks at who receives a message. A fresh main window and dialog are
// made for each test. The key press only posts, so the tests run processEvents before they compare
// the two message lists.
class TestSharedControls : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keysOfEachKind_data();
    void keysOfEachKind();
    void deleteStillDeletesInAnEdit_data();
    void deleteStillDeletesInAnEdit();
    void plainControlsGetNothing_data();
    void plainControlsGetNothing();
    void otherKeysAreUntouched();
    void controlsOfAPanel();
    void controlsElsewhereGetNothing();
    void panelKeysReachNoShortcut();

  private:
    void focus(QWidget* window, QWidget* widget);
    // Declared before the dialog, so it is also destroyed after it if cleanup has not already
    // reset both.
    std::unique_ptr<Inbox> m_main;
    std::unique_ptr<Dialog> m_dialog;
};

// Runs once before the first test, so the installation is shared by the whole run while the
// windows are replaced for each test.
void TestSharedControls::initTestCase() {
    SharedControls::install();
}

void TestSharedControls::init() {
    m_main = std::make_unique<Inbox>();
    SharedControls::setMainWindow(m_main.get());
    m_dialog = std::make_unique<Dialog>(kTemplate);
    m_dialog->show();
    m_dialog->activateWindow();
    // Keyboard focus needs an active window, so the wait comes before any test sets the focus.
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
}

// The order matters. The dialog goes first, then the registered main window is cleared, and only
// then is that window deleted, so SharedControls is not left with a pointer to a deleted widget.
void TestSharedControls::cleanup() {
    m_dialog.reset();
    SharedControls::setMainWindow(nullptr);
    m_main.reset();
}

// Activates the window first, because a test may work on another window than the dialog that init
// activated. A failed check here returns from this helper only; the failure is recorded, but the
// calling test goes on.
void TestSharedControls::focus(QWidget* window, QWidget* widget) {
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    // With this reason a line edit does not select its whole text, as it would when reached by
    // Tab.
    widget->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(widget->hasFocus());
}

// Ten controls with three keys each give 30 rows. A 0 in a column means that this receiver must
// get nothing.
void TestSharedControls::keysOfEachKind_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("toMain");
    QTest::addColumn<int>("toDialog");
    const struct {
        const char* name;
        int id;
    } controls[] = {{"push button", 101},     {"check box", 102},
                    {"radio button", 103},    {"edit", 104},
                    {"multi-line edit", 105}, {"list box", 106},
                    {"drop-down list", 107},  {"drop-down edit", 108},
                    {"date edit", 109},       {"owner-drawn button", 110}};
    for (const auto& c : controls) {
        QTest::addRow("%s, F1", c.name) << c.id << int(Qt::Key_F1) << 1128 << 0;
        QTest::addRow("%s, F9", c.name) << c.id << int(Qt::Key_F9) << 1130 << 0;
        QTest::addRow("%s, Delete", c.name) << c.id << int(Qt::Key_Delete) << 0 << 1129;
    }
}

void TestSharedControls::keysOfEachKind() {
    QFETCH(int, id);
    QFETCH(int, key);
    QFETCH(int, toMain);
    QFETCH(int, toDialog);
    QWidget* control = m_dialog->control(id);
    focus(m_dialog.get(), control);
    QTest::keyClick(control, Qt::Key(key));
    // Posted, not sent: nothing has arrived before the event loop runs.
    QVERIFY(m_main->messages.isEmpty());
    QVERIFY(m_dialog->messages.isEmpty());
    QCoreApplication::processEvents();
    // Turns the 0 of a data row into an empty list. For F1 the main window must hold exactly 1128
    // and the dialog nothing; for Delete the dialog holds 1129 and the main window nothing.
    QCOMPARE(m_main->messages, toMain ? QList<int>{toMain} : QList<int>{});
    QCOMPARE(m_dialog->messages, toDialog ? QList<int>{toDialog} : QList<int>{});
}

void TestSharedControls::deleteStillDeletesInAnEdit_data() {
    QTest::addColumn<int>("id");
    QTest::newRow("edit") << 104;
    QTest::newRow("multi-line edit") << 105;
    QTest::newRow("drop-down edit") << 108;
    QTest::newRow("date edit") << 109;
}

void TestSharedControls::deleteStillDeletesInAnEdit() {
    QFETCH(int, id);
    QWidget* control = m_dialog->control(id);
    focus(m_dialog.get(), control);
    QTest::keyClick(control, Qt::Key_Home);
    // Home has put the cursor before the "a", so this leaves "bc". The text changes at once, while
    // the message arrives only with processEvents.
    QTest::keyClick(control, Qt::Key_Delete);
    QCOMPARE(m_dialog->controlText(id), QString("bc"));
    QCoreApplication::processEvents();
    QCOMPARE(m_dialog->messages, QList<int>{1129});
}

void TestSharedControls::plainControlsGetNothing_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("key");
    QTest::newRow("plain edit, F1") << 111 << int(Qt::Key_F1);
    QTest::newRow("plain edit, Delete") << 111 << int(Qt::Key_Delete);
    QTest::newRow("checklist item, F9") << 112 << int(Qt::Key_F9);
    QTest::newRow("checklist item, Delete") << 112 << int(Qt::Key_Delete);
}

void TestSharedControls::plainControlsGetNothing() {
    QFETCH(int, id);
    QFETCH(int, key);
    QWidget* control = m_dialog->control(id);
    // Asks for the classification directly, so a wrong mark shows up here and not just as an
    // unexpected message later.
    QVERIFY(!SharedControls::isShared(control));
    focus(m_dialog.get(), control);
    QTest::keyClick(control, Qt::Key_Home);
    QTest::keyClick(control, Qt::Key(key));
    QCoreApplication::processEvents();
    QVERIFY(m_main->messages.isEmpty());
    QVERIFY(m_dialog->messages.isEmpty());
    // The check box has no text to delete from, so this applies to the edit alone. It shows that
    // the key did reach the control and that only the message is missing.
    if (key == Qt::Key_Delete && id == 111) {
        QCOMPARE(m_dialog->controlText(id), QString("bc"));
    }
}

void TestSharedControls::otherKeysAreUntouched() {
    QWidget* edit = m_dialog->control(104);
    focus(m_dialog.get(), edit);
    // From the end, "d" makes "abcd" and Backspace restores "abc". If just one of the two were
    // swallowed, the text would differ.
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_F2);
    QTest::keyClicks(edit, "d");
    QTest::keyClick(edit, Qt::Key_Backspace);
    // With Alt the function keys are the window system's.
    QTest::keyClick(edit, Qt::Key_F1, Qt::AltModifier);
    QTest::keyClick(edit, Qt::Key_F9, Qt::AltModifier);
    QCoreApplication::processEvents();
    QCOMPARE(m_dialog->controlText(104), QString("abc"));
    QVERIFY(m_main->messages.isEmpty());
    QVERIFY(m_dialog->messages.isEmpty());
}

void TestSharedControls::controlsOfAPanel() {
    Inbox panel;
    auto* layout = new QVBoxLayout(&panel);
    auto* button = new QPushButton("&Print", &panel);
    auto* item = new QPushButton("item", &panel);
    layout->addWidget(button);
    layout->addWidget(item);
    // Makes this plain widget the receiver of Delete for the controls inside it, as a template
    // dialog is for its own.
    SharedControls::markPanel(&panel);
    SharedControls::markPlain(item);
    panel.show();
    focus(&panel, button);
    QTest::keyClick(button, Qt::Key_Delete);
    QTest::keyClick(button, Qt::Key_F1);
    // keyClick sends straight to the given widget, so the item gets the key without having the
    // focus. Its Delete must add no second 1129 to the panel's list.
    QTest::keyClick(item, Qt::Key_Delete);
    QCoreApplication::processEvents();
    QCOMPARE(panel.messages, QList<int>{1129});
    QCOMPARE(m_main->messages, QList<int>{1128});
    QCOMPARE(SharedControls::ownerOf(button), &panel);
}

void TestSharedControls::controlsElsewhereGetNothing() {
    // A window that is neither a template dialog nor a panel.
    Inbox window;
    auto* edit = new QLineEdit("abc", &window);
    window.show();
    focus(&window, edit);
    QTest::keyClick(edit, Qt::Key_F1);
    QTest::keyClick(edit, Qt::Key_Delete);
    // A message box owned by a template dialog has none of the keys either.
    QMessageBox box(QMessageBox::Question, "Delete?", "Baker (#12)",
                    QMessageBox::Yes | QMessageBox::No, m_dialog.get());
    // Shown without exec(), so the test keeps control and can press the keys itself. The box is a
    // local child of the dialog and is destroyed before cleanup deletes the dialog.
    box.show();
    focus(&box, box.button(QMessageBox::Yes));
    QTest::keyClick(box.button(QMessageBox::Yes), Qt::Key_F9);
    QTest::keyClick(box.button(QMessageBox::Yes), Qt::Key_Delete);
    QCoreApplication::processEvents();
    QVERIFY(window.messages.isEmpty());
    QVERIFY(m_main->messages.isEmpty());
    QVERIFY(m_dialog->messages.isEmpty());
    QVERIFY(!SharedControls::isShared(edit));
}

void TestSharedControls::panelKeysReachNoShortcut() {
    // The main window's own F1 accelerator does not fire for a panel
    // control: the control posts 1128 instead.
    Inbox window;
    int triggered = 0;
    auto* help = new QAction(&window);
    help->setShortcut(Qt::Key_F1);
    // This context covers focus anywhere in the window, the panel included, so the shortcut could
    // fire for the panel's button too.
    help->setShortcutContext(Qt::WindowShortcut);
    window.addAction(help);
    connect(help, &QAction::triggered, &window, [&triggered] { ++triggered; });
    auto* layout = new QVBoxLayout(&window);
    auto* panel = new QWidget(&window);
    auto* button = new QPushButton("&Close", panel);
    auto* outside = new QPushButton("outside", &window);
    new QVBoxLayout(panel);
    panel->layout()->addWidget(button);
    layout->addWidget(panel);
    layout->addWidget(outside);
    SharedControls::markPanel(panel);
    window.show();
    focus(&window, button);
    QTest::keyClick(button, Qt::Key_F1);
    QCoreApplication::processEvents();
    QCOMPARE(triggered, 0);
    // The message goes to the registered main window, m_main, and not to the window that holds the
    // panel.
    QCOMPARE(m_main->messages, QList<int>{1128});
    // Outside the panel the accelerator works as usual.
    focus(&window, outside);
    QTest::keyClick(outside, Qt::Key_F1);
    QCoreApplication::processEvents();
    QCOMPARE(triggered, 1);
    // Still the single 1128 from the first press: the key outside the panel set off the action and
    // posted nothing.
    QCOMPARE(m_main->messages, QList<int>{1128});
}

QTEST_MAIN(TestSharedControls)
#include "tst_sharedcontrols.moc"
