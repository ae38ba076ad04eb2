// SPDX-License-Identifier: GPL-3.0-or-later
// Template dialogs: the widgets built from a table (kinds, ids, places in
// dialog units, limits, filters, styles), the OK, Cancel, Esc and Enter
// paths, the notifications and help contexts, radio groups and sorted lists.
#include "support/DataDir.h"
#include "toolkit/CaptionWidth.h"
#include "toolkit/DateEdit.h"
#include "toolkit/DialogTemplate.h"
#include "toolkit/MessageBox.h"
#include "toolkit/TemplateDialog.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolTip>
#include <QAccessible>
#include <QtTest>
#include <memory>

using namespace dlg;

namespace {

// A dialog of every kind, laid out like the guest dialogs.
const Control kControls[] = {
    {NoId, Kind::Static, "&Last Name:", 7, 8, 40, 8},
    {101, Kind::Edit, "", 54, 6, 95, 12, NoStyle, 40, nullptr, 2101},
    {102, Kind::MultiLineEdit, "", 7, 34, 142, 38, WantReturn, 20, nullptr, 2102},
    {103, Kind::Edit, "", 65, 81, 84, 12, NoStyle, 14, filter::Phone, 2103},
    {104, Kind::GroupBox, "Guests of:", 159, 2, 73, 36},
    {105, Kind::RadioButton, "Bride:", 165, 12, 61, 12, Group | LeftText, 0, nullptr, 2105},
    {106, Kind::RadioButton, "Groom:", 165, 22, 61, 12, NoStyle, 0, nullptr, 2106},
    {107, Kind::GroupBox, "Invitations:", 159, 44, 73, 49, Group},
    {108, Kind::CheckBox, "Announcement:", 165, 54, 61, 12, LeftText, 0, nullptr, 2108},
    {109, Kind::RadioButton, "Round", 165, 65, 61, 12, Group},
    {110, Kind::RadioButton, "Oval", 165, 76, 61, 12},
    {111, Kind::ListBox, "", 240, 8, 60, 50, Sorted},
    {112, Kind::ComboDropEdit, "", 240, 60, 27, 94, Sorted, 2, filter::Digits},
    {113, Kind::ComboDropList, "", 270, 60, 30, 60},
    {114, Kind::DateEdit, "", 240, 78, 39, 12, NoStyle, 8},
    {115, Kind::Edit, "", 240, 94, 20, 12, ReadOnly | AlignCenter | NoTabStop},
    {116, Kind::OwnerDraw, "Couple", 7, 100, 53, 53},
    {117, Kind::MultiLineEdit, "", 240, 110, 60, 30},
    {118, Kind::PushButton, "Hidden", 300, 8, 35, 14, Hidden},
    {119, Kind::PushButton, "Disabled", 300, 30, 35, 14, Disabled},
    {NoId, Kind::BlackRect, "", 7, 96, 290, 1},
    {IdOk, Kind::DefPushButton, "&OK", 7, 160, 35, 14},
    {IdCancel, Kind::PushButton, "&Cancel", 45, 160, 35, 14},
    {120, Kind::PushButton, "&Help", 83, 160, 35, 14},
    {121, Kind::Custom, "", 121, 160, 40, 12, NoStyle, 0, nullptr, 0,
     [](QWidget* parent) -> QWidget* { return new QLineEdit(parent); }},
};
// Sizes are in dialog units, so at the 2 pixels per unit used in these tests 340 by 180 becomes
// 680 by 360 pixels. The order of the rows in the table matters: the label in front goes to the
// next control, a row with Group begins a new radio group, and Tab follows the same order. Moving
// or inserting a row can therefore break tests that name neither of its neighbours.
const Template kTemplate{"TestDialog", "Guest Info", 340, 180, kControls};

// Without a default button Enter presses OK, even with another button
// before it.
const Control kPlainControls[] = {
    {101, Kind::Edit, "", 4, 4, 60, 12},
    {102, Kind::PushButton, "&Find", 84, 20, 35, 14},
    {IdOk, Kind::PushButton, "OK", 4, 20, 35, 14},
    {IdCancel, Kind::PushButton, "Cancel", 44, 20, 35, 14},
};
// No row here is a DefPushButton, and the Find button stands before OK. That is the layout in
// which Enter could land on the wrong button.
const Template kPlainTemplate{"Plain", "Plain", 90, 40, kPlainControls};

// A small dialog under a long caption.
const Control kNarrowControls[] = {
    {101, Kind::Edit, "", 4, 4, 52, 12},
    {IdOk, Kind::DefPushButton, "OK", 4, 20, 24, 14},
    {IdCancel, Kind::PushButton, "Cancel", 32, 20, 24, 14},
};
// 60 units come to 120 pixels here, less than this caption needs, so the dialog has to grow beyond
// what its table says.
const Template kNarrowTemplate{"Narrow", "Family Member Entry", 60, 40, kNarrowControls};

// Kept outside the fixture because RecordHelp() is a free function with no object to store into.
// init() empties it, so contexts from one test row do not reach the next.
QList<quint32> g_helpContexts;
// Keeps the contexts in order of arrival, repeats included, so a test can check both the last one
// and the exact sequence.
void RecordHelp(quint32 context) {
    g_helpContexts.append(context);
}

// Records what the base class reports through its virtual methods, so the tests can check which
// hooks ran, how often and in what order. The OK and Cancel hooks count first and then pass the
// call on, because the closing itself is done by the base class.
class TestDialog : public TemplateDialog {
  public:
    explicit TestDialog(const Template& tmpl = kTemplate) : TemplateDialog(tmpl) {}

    // The comparison operator lets QCOMPARE check a whole list of notes and lets contains() look
    // for a single one.
    struct Note {
        int id;
        Notify what;
        bool operator==(const Note& other) const { return id == other.id && what == other.what; }
    };
    QList<Note> notes;
    int okCount = 0;
    int cancelCount = 0;
    int canCloseCount = 0;
    int setupCount = 0;
    // The answer canClose() gives. Set it to false to have the dialog's own close query refuse.
    bool agree = true;
    // When true, an edit drops its selection as soon as it reports FocusIn. Only the test on the
    // order of focus handling turns it on.
    bool collapseOnFocus = false;
    QList<int> drawn;
    QList<int> messages;

  protected:
    void setupWindow() override { ++setupCount; }
    // The note is stored before the edit is touched. For a control that is no QLineEdit the typed
    // lookup gives null, and then nothing more is done.
    void controlNotify(int id, Notify what) override {
        notes.append({id, what});
        if (collapseOnFocus && what == Notify::FocusIn) {
            if (auto* edit = control<QLineEdit>(id)) {
                edit->deselect();
            }
        }
    }
    // Counted before the base class runs its checks, so okCount rises even when a control or
    // canClose() then keeps the dialog open.
    void okPressed() override {
        ++okCount;
        TemplateDialog::okPressed();
    }
    void cancelPressed() override {
        ++cancelCount;
        TemplateDialog::cancelPressed();
    }
    // The count shows whether the query was reached at all, which matters where a control refuses
    // first or the user cancels.
    bool canClose() override {
        ++canCloseCount;
        return agree;
    }
    // Fills the whole rectangle with a colour that a grabbed image can be tested for.
    void drawControl(int id, QPainter& painter, const DrawState& state) override {
        drawn.append(id);
        painter.fillRect(state.rect, Qt::red);
    }
    bool messageReceived(const post::MessageEvent& message) override {
        messages.append(message.message());
        return true;
    }
};

} // namespace

// Qt Test runs the private slots in the order they are declared. initTestCase() runs once, while
// init() and cleanup() run around each test and again around each data row. A slot ending in _data
// fills the table for the test with the same name, so the two names must stay in step.
class TestTemplateDialog : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void controlsByIdAndKind_data();
    void controlsByIdAndKind();
    void placesInDialogUnits_data();
    void placesInDialogUnits();
    void baseUnitsComeFromTheFont();
    void captionNameAndStyles();
    void typedText_data();
    void typedText();
    void multiLineLimitCountsLineBreaksTwice();
    void filterRefusesPastedCharacters_data();
    void filterRefusesPastedCharacters();
    void controlTextUsesCrLf();
    void okPath_data();
    void okPath();
    void badDateKeepsTheDialogOpen();
    void cancelPaths_data();
    void cancelPaths();
    void enterPressesTheDefaultButton_data();
    void enterPressesTheDefaultButton();
    void enterWithoutDefaultButtonPressesOk();
    void notifications();
    void focusInComesAfterTheControlsOwnHandling();
    void programTextIsNoChange();
    void programTextShowsItsBeginning_data();
    void programTextShowsItsBeginning();
    void helpContextsGoToTheSink();
    void radioButtonsAreExclusiveWithinTheirGroup();
    void dialogIsAsWideAsItsCaption_data();
    void dialogIsAsWideAsItsCaption();
    void radioGroupIsOneTabStop_data();
    void radioGroupIsOneTabStop();
    void arrowKeysChooseInTheGroup_data();
    void arrowKeysChooseInTheGroup();
    void addStringSortsWithoutRegardToCase();
    void cutLinesShowTheirWholeText();
    void comboFirstLineIsNoChoice();
    void setupWindowRunsOnceOnFirstShow();
    void ownerDrawButtonIsPaintedByTheDialog();
    void labelMnemonicNamesTheNextControl();
    void controlsNamedByTheirLabels();
    void postedMessagesReachTheDialog();

  private:
    void showAndFocus(QWidget* focus);
    // Made anew by init() and destroyed by cleanup(), so no row sees text, checks or counts left
    // by another. Tests that need a different template build their own dialog on the stack.
    std::unique_ptr<TestDialog> m_dialog;
};

// These settings belong to the whole process, not to a dialog. The base units have to be fixed
// before the first dialog is built, because a dialog takes its size from them in its constructor;
// with units from the system font the expected pixels would differ between machines.
void TestTemplateDialog::initTestCase() {
    MessageBox::install();
    MessageBox::setTestMode(true);
    // Base units of 8x16 pixels: two pixels per dialog unit each way.
    DialogUnits::setBaseUnitsForTests(QSize(8, 16));
}

// The recorders are emptied before the dialog is built, so anything noted during its construction
// belongs to the coming test.
void TestTemplateDialog::init() {
    MessageBox::reset();
    g_helpContexts.clear();
    m_dialog = std::make_unique<TestDialog>();
}

// The dialog goes first, so that problems reported while it is destroyed are still seen by the
// check at the end. The sink is static and would stay set for later tests if it were not cleared.
// A failure here counts against the test that has just run.
void TestTemplateDialog::cleanup() {
    m_dialog.reset();
    TemplateDialog::setHelpContextSink(nullptr);
    QVERIFY2(MessageBox::problems().isEmpty(), qPrintable(MessageBox::problems().join('\n')));
}

// Makes the dialog the active window, without which focus changes and key events do not arrive as
// they do for a user. A failed check leaves only this helper: the failure is recorded and the
// calling test goes on.
void TestTemplateDialog::showAndFocus(QWidget* focus) {
    m_dialog->show();
    m_dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    // Pass null to show the dialog without choosing where the focus goes. OtherFocusReason is used
    // because an edit selects its text on a Tab focus, which would change what typing does.
    if (focus) {
        focus->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(focus->hasFocus());
    }
}

// Kinds travel as int because the test reads them back from an integer property. Both button rows
// expect a QPushButton, so only the kind tells a default button from a plain one. The id 1 is that
// of the OK button.
void TestTemplateDialog::controlsByIdAndKind_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("kind");
    QTest::newRow("edit") << 101 << "QLineEdit" << int(Kind::Edit);
    QTest::newRow("multi-line edit") << 102 << "MultiLineEdit" << int(Kind::MultiLineEdit);
    QTest::newRow("group box") << 104 << "QGroupBox" << int(Kind::GroupBox);
    QTest::newRow("radio button") << 105 << "QRadioButton" << int(Kind::RadioButton);
    QTest::newRow("check box") << 108 << "QCheckBox" << int(Kind::CheckBox);
    QTest::newRow("list box") << 111 << "QListWidget" << int(Kind::ListBox);
    QTest::newRow("drop-down edit") << 112 << "QComboBox" << int(Kind::ComboDropEdit);
    QTest::newRow("drop-down list") << 113 << "QComboBox" << int(Kind::ComboDropList);
    QTest::newRow("date edit") << 114 << "DateEdit" << int(Kind::DateEdit);
    QTest::newRow("owner-drawn") << 116 << "OwnerDrawButton" << int(Kind::OwnerDraw);
    QTest::newRow("default button") << 1 << "QPushButton" << int(Kind::DefPushButton);
    QTest::newRow("button") << 120 << "QPushButton" << int(Kind::PushButton);
    QTest::newRow("custom") << 121 << "QLineEdit" << int(Kind::Custom);
}

// className() gives the nearest class that has its own meta-object, so a subclass without Q_OBJECT
// is reported under its base. The parent check matters for radio buttons: they are children of the
// dialog, not of the group box drawn around them, and so their places are measured from the
// dialog's corner.
void TestTemplateDialog::controlsByIdAndKind() {
    QFETCH(int, id);
    QFETCH(QString, className);
    QFETCH(int, kind);
    QWidget* widget = m_dialog->control(id);
    QVERIFY(widget);
    QCOMPARE(QString(widget->metaObject()->className()), className);
    QCOMPARE(widget->property("controlId").toInt(), id);
    QCOMPARE(widget->property("controlKind").toInt(), kind);
    QCOMPARE(widget->parentWidget(), m_dialog.get());
}

// The edit, for example, stands at 54, 6 with size 95 by 12 in the table, which gives 108, 12 and
// 190 by 24 in pixels.
void TestTemplateDialog::placesInDialogUnits_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QRect>("pixels");
    // Two pixels per unit across (8 / 4) and down (16 / 8).
    QTest::newRow("edit") << 101 << QRect(108, 12, 190, 24);
    QTest::newRow("multi-line edit") << 102 << QRect(14, 68, 284, 76);
    QTest::newRow("group box") << 104 << QRect(318, 4, 146, 72);
    QTest::newRow("radio button") << 105 << QRect(330, 24, 122, 24);
    QTest::newRow("owner-drawn") << 116 << QRect(14, 200, 106, 106);
    QTest::newRow("OK") << 1 << QRect(14, 320, 70, 28);
    QTest::newRow("custom") << 121 << QRect(242, 320, 80, 24);
}

// Places are final once the constructor has run, so the dialog need not be shown. The caption fits
// this dialog, so the controls are not shifted sideways either.
void TestTemplateDialog::placesInDialogUnits() {
    QFETCH(int, id);
    QFETCH(QRect, pixels);
    QCOMPARE(m_dialog->control(id)->geometry(), pixels);
}

// Checks the three sources of a size in turn: the fixed units of these tests, units measured from
// a font, and units handed straight to DialogUnits.
void TestTemplateDialog::baseUnitsComeFromTheFont() {
    QCOMPARE(m_dialog->size(), QSize(680, 360));
    // A combo box is as high as its edit field; its list drops below.
    auto* combo = m_dialog->control<QComboBox>(112);
    QCOMPARE(combo->geometry().topLeft(), QPoint(480, 120));
    // 27 units across give 54 pixels.
    QCOMPARE(combo->width(), 54);
    // 188 would be the full 94 units from the table. For a combo box that height includes the
    // dropped list, so the closed widget must be lower.
    QVERIFY(combo->height() < 188);

    // An empty size takes the fixed units away, so the next DialogUnits has to measure its font.
    DialogUnits::setBaseUnitsForTests(QSize());
    QFont font = QApplication::font();
    font.setPointSize(12);
    const QFontMetrics metrics(font);
    // The width of all 52 letters is averaged with rounding: dividing by 26 gives twice the
    // average, and adding 1 before halving rounds it. A width of 400 gives 400 / 26 = 15, then 16
    // / 2 = 8, where the true average is about 7.7.
    const int letters =
        metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const DialogUnits units(font);
    // Put back before the comparison, since a failing QCOMPARE leaves the function at once and
    // later tests would then run with units from the font.
    DialogUnits::setBaseUnitsForTests(QSize(8, 16));
    QCOMPARE(units.baseUnits(), QSize((letters / 26 + 1) / 2, metrics.height()));

    // Each coordinate is rounded on its own, halves away from zero.
    const DialogUnits odd(QSize(7, 15));
    QCOMPARE(odd.toPixelsX(2), 4); // 3.5
    QCOMPARE(odd.toPixelsX(1), 2); // 1.75
    QCOMPARE(odd.toPixelsY(3), 6); // 5.625
    QCOMPARE(odd.toPixelsY(4), 8); // 7.5
    // The size is converted by itself, not as the distance between two converted edges. Across,
    // the left edge 2 gives 4 and the width 1 gives 2. Taking the right edge 3 (5.25, so 5) less 4
    // would give a width of 1 instead.
    QCOMPARE(odd.toPixels(2, 4, 1, 3), QRect(4, 8, 2, 6));
}

void TestTemplateDialog::captionNameAndStyles() {
    QCOMPARE(m_dialog->windowTitle(), QString("Guest Info"));
    QCOMPARE(m_dialog->templateName(), QString("TestDialog"));
    // The styles are read on a visible dialog, so the hidden button has to stay hidden while its
    // parent is shown.
    showAndFocus(nullptr);
    QVERIFY(m_dialog->control(118)->isHidden());
    QVERIFY(!m_dialog->control(119)->isEnabled());
    auto* readOnly = m_dialog->control<QLineEdit>(115);
    QVERIFY(readOnly->isReadOnly());
    // A QLineEdit also carries a vertical alignment, so only the horizontal part is compared.
    QCOMPARE(readOnly->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // NoTabStop takes the edit out of the Tab order but still lets a click give it the focus.
    QCOMPARE(readOnly->focusPolicy(), Qt::ClickFocus);
    // LeftText is done by reversing the layout direction, which puts the button to the right of
    // its text. 109 has no such style and keeps the normal direction.
    QCOMPARE(m_dialog->control(105)->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(m_dialog->control(109)->layoutDirection(), Qt::LeftToRight);
    QVERIFY(m_dialog->control<QPushButton>(IdOk)->isDefault());
    // Pressing Enter relies on there being one default button, so Cancel must not have become one
    // as well.
    QVERIFY(!m_dialog->control<QPushButton>(IdCancel)->isDefault());
}

// What typing keeps: no more than a control's limit, and only the
// characters its filter lets through.
void TestTemplateDialog::typedText_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    const QString fifty(50, u'x');
    QTest::newRow("edit of 40") << 101 << fifty << QString(40, u'x');
    QTest::newRow("multi-line edit of 20") << 102 << fifty << QString(20, u'x');
    // Ten characters are typed into a field for eight, and the last two are lost.
    QTest::newRow("date edit of 8") << 114 << "12/25/1993"
                                    << "12/25/19";
    QTest::newRow("combo edit of 2") << 112 << "123"
                                     << "12";
    QTest::newRow("no limit") << 117 << fifty << fifty;
    // Sixteen characters are typed, the two letters are refused, and the remaining fourteen are
    // exactly the limit of the control. Refused characters must not use up any of it.
    QTest::newRow("phone filter") << 103 << "(555) 12a3-4x567"
                                  << "(555) 123-4567";
    QTest::newRow("phone filter, letters only") << 103 << "abc"
                                                << "";
    // Again the refused characters do not count: two of the four pass, and both fit the limit of
    // 2.
    QTest::newRow("digits filter") << 112 << "a1.2"
                                   << "12";
}

// The keys go in one at a time, so the filter and the limit decide on each character separately.
// controlText() reads edits, date fields and combo boxes alike, which lets one test serve all
// rows.
void TestTemplateDialog::typedText() {
    QFETCH(int, id);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QWidget* widget = m_dialog->control(id);
    showAndFocus(widget);
    QTest::keyClicks(widget, typed);
    QCOMPARE(m_dialog->controlText(id), kept);
}

// The limit counts text as controlText() gives it, with CR LF for a line break, while the widget
// itself holds one newline. Looking at toPlainText() alone, a full control seems to be one
// character short for each break.
void TestTemplateDialog::multiLineLimitCountsLineBreaksTwice() {
    auto* edit = m_dialog->control<MultiLineEdit>(102);
    showAndFocus(edit);
    // 8 + 2 (the line break) + 10 = 20: full.
    QTest::keyClicks(edit, "abcdefgh");
    QTest::keyClick(edit, Qt::Key_Return);
    // The ten digits fill the control to 20, so the three letters after them are refused.
    QTest::keyClicks(edit, "0123456789xyz");
    QCOMPARE(edit->toPlainText(), QString("abcdefgh\n0123456789"));
    QCOMPARE(m_dialog->controlText(102), QString("abcdefgh\r\n0123456789"));
    // A line break no longer fits either.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(edit->toPlainText(), QString("abcdefgh\n0123456789"));

    // Pasting over a selection gets what fits in place of it.
    edit->selectAll();
    // The selected text gives up its 20 places first. Then 8 for the first line and 2 for the
    // break leave 10, which is "line two a".
    QApplication::clipboard()->setText("line one\r\nline two and more");
    edit->paste();
    QCOMPARE(edit->toPlainText(), QString("line one\nline two a"));

    // Text the program puts in is cut to the limit the same way.
    m_dialog->setControlText(102, QString("12345678\r\n") + QString(30, u'z'));
    // 8 + 2 + 10 = 20, so ten of the thirty letters are kept.
    QCOMPARE(m_dialog->controlText(102), QString("12345678\r\n") + QString(10, u'z'));
}

// Nor can a filtered control be given other characters by pasting them.
void TestTemplateDialog::filterRefusesPastedCharacters_data() {
    QTest::addColumn<int>("id");
    QTest::newRow("phone") << 103;
    QTest::newRow("digits") << 112;
}

// The pasted text mixes a digit that both filters allow with a letter they do not. The whole paste
// is refused, so not even the digit appears, whereas typing the same two characters would keep it.
void TestTemplateDialog::filterRefusesPastedCharacters() {
    QFETCH(int, id);
    QWidget* widget = m_dialog->control(id);
    showAndFocus(widget);
    auto* edit = qobject_cast<QLineEdit*>(widget);
    // The combo box is a widget around its edit, and the text and the paste belong to that inner
    // edit. Both ids in the table are one of these two kinds, so the second cast finds its widget.
    if (!edit) {
        edit = qobject_cast<QComboBox*>(widget)->lineEdit();
    }
    edit->clear();
    QApplication::clipboard()->setText("1x");
    edit->paste();
    QCOMPARE(edit->text(), QString());
}

// Text goes in with CR LF, is held by the widget with plain newlines, and comes out with CR LF
// again. A caller can compare or store what it reads without converting it.
void TestTemplateDialog::controlTextUsesCrLf() {
    m_dialog->setControlText(117, "Mary Smith\r\n12 Elm Street\r\nSpringfield");
    QCOMPARE(m_dialog->control<MultiLineEdit>(117)->toPlainText(),
             QString("Mary Smith\n12 Elm Street\nSpringfield"));
    QCOMPARE(m_dialog->controlText(117), QString("Mary Smith\r\n12 Elm Street\r\nSpringfield"));
    m_dialog->setControlText(101, "Baker");
    QCOMPARE(m_dialog->controlText(101), QString("Baker"));
    // For a check box the text is its label, not its state.
    QCOMPARE(m_dialog->controlText(108), QString("Announcement:"));
    // For a group box both calls work on its title.
    m_dialog->setControlText(104, "Guests:");
    QCOMPARE(m_dialog->controlText(104), QString("Guests:"));
}

void TestTemplateDialog::okPath_data() {
    QTest::addColumn<bool>("agree");
    QTest::newRow("close query agrees") << true;
    QTest::newRow("close query refuses") << false;
}

// Both counts must be 1 in either row: the query is asked once per press, and its answer alone
// decides whether the dialog closes. The result is looked at only when it did close.
void TestTemplateDialog::okPath() {
    QFETCH(bool, agree);
    showAndFocus(m_dialog->control(101));
    m_dialog->agree = agree;
    QTest::mouseClick(m_dialog->control(IdOk), Qt::LeftButton);
    QCOMPARE(m_dialog->okCount, 1);
    QCOMPARE(m_dialog->canCloseCount, 1);
    QCOMPARE(m_dialog->isVisible(), !agree);
    if (agree) {
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    }
    QCOMPARE(m_dialog->cancelCount, 0);
}

void TestTemplateDialog::badDateKeepsTheDialogOpen() {
    DataDir dir;
    QVERIFY(dir.ok());
    // Month 13 and day 45 are both out of range. The text is accepted here without complaint; the
    // date is judged only when the dialog is to be closed.
    m_dialog->setControlText(114, "13/45/93");
    showAndFocus(m_dialog->control(101));
    // The answer has to be ready beforehand, because the message box comes up inside the mouse
    // click on the next line.
    MessageBox::setNextAnswer(notify::AnswerOk);
    QTest::mouseClick(m_dialog->control(IdOk), Qt::LeftButton);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown()[0].caption, QString("Error..."));
    QVERIFY(m_dialog->isVisible());
    // The dialog's own close query is not asked while a control refuses.
    QCOMPARE(m_dialog->canCloseCount, 0);
    // The focus is waited for, since it may arrive only after more events have been handled.
    QTRY_VERIFY(m_dialog->control(114)->hasFocus());

    m_dialog->setControlText(114, "12/25/93");
    // With a good date the same dialog closes. This shows that the earlier refusal left nothing
    // behind that would block it.
    QVERIFY(m_dialog->closeWindow());
    QVERIFY(!m_dialog->isVisible());
}

void TestTemplateDialog::cancelPaths_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "button";
    QTest::newRow("Esc in an edit") << "escape";
    QTest::newRow("close button") << "close";
}

// The date field is given text that would stop OK, so a way out that ran the checks by mistake
// would show up as a message box or a dialog still open. Closing the window must pass through
// cancelPressed() like the button and Esc do.
void TestTemplateDialog::cancelPaths() {
    QFETCH(QString, how);
    m_dialog->setControlText(114, "not a date");
    showAndFocus(m_dialog->control(101));
    if (how == "button") {
        QTest::mouseClick(m_dialog->control(IdCancel), Qt::LeftButton);
    } else if (how == "escape") {
        QTest::keyClick(m_dialog->control(101), Qt::Key_Escape);
    } else {
        m_dialog->close();
    }
    QCOMPARE(m_dialog->cancelCount, 1);
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
    // No checks and no question on the way out.
    QCOMPARE(m_dialog->canCloseCount, 0);
    QVERIFY(MessageBox::shown().isEmpty());
}

// The text column matters only for the multi-line edits. With WantReturn the key becomes a line
// break and OK is not pressed; without it the text stays empty and OK is pressed.
void TestTemplateDialog::enterPressesTheDefaultButton_data() {
    QTest::addColumn<int>("focus");
    QTest::addColumn<int>("okCount");
    QTest::addColumn<QString>("text");
    QTest::newRow("edit") << 101 << 1 << "";
    QTest::newRow("check box") << 108 << 1 << "";
    QTest::newRow("multi-line edit without WantReturn") << 117 << 1 << "";
    QTest::newRow("multi-line edit with WantReturn") << 102 << 0 << "\n";
    QTest::newRow("the Help button has the focus") << 120 << 0 << "";
}

// In the rows where OK closes the dialog, the widget can still be read afterwards because the
// fixture keeps the dialog object until cleanup().
void TestTemplateDialog::enterPressesTheDefaultButton() {
    QFETCH(int, focus);
    QFETCH(int, okCount);
    QFETCH(QString, text);
    QWidget* widget = m_dialog->control(focus);
    showAndFocus(widget);
    // Drops the notes made by showing and focusing, leaving those that the key causes.
    m_dialog->notes.clear();
    QTest::keyClick(widget, Qt::Key_Return);
    QCOMPARE(m_dialog->okCount, okCount);
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
        QCOMPARE(edit->toPlainText(), text);
    }
    // The zero count alone would also fit a key that did nothing, so the Help button must have
    // reported its click.
    if (focus == 120) {
        QVERIFY(m_dialog->notes.contains(TestDialog::Note{120, TemplateDialog::Notify::Clicked}));
    }
}

// Uses dialogs of its own, since showAndFocus() works on the fixture's dialog. Qt by itself lets
// Enter in a dialog press the first auto-default button, which here would be Find.
void TestTemplateDialog::enterWithoutDefaultButtonPressesOk() {
    TestDialog dialog(kPlainTemplate);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QWidget* edit = dialog.control(101);
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QVERIFY(!dialog.control<QPushButton>(102)->isDefault());
    // The Enter key of the keypad has a key code of its own, different from Key_Return, and must
    // do the same. The other Enter tests send Key_Return.
    QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(dialog.okCount, 1);
    QVERIFY(!dialog.isVisible());
    // OK having been pressed is not enough: Find must not have been pressed along the way.
    for (const TestDialog::Note& note : std::as_const(dialog.notes)) {
        QVERIFY2(!(note.id == 102 && note.what == TemplateDialog::Notify::Clicked),
                 "Enter pressed the first button");
    }

    // Enter on a button still presses that button.
    TestDialog again(kPlainTemplate);
    again.show();
    again.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&again));
    QWidget* find = again.control(102);
    find->setFocus();
    QTRY_VERIFY(find->hasFocus());
    QTest::keyClick(find, Qt::Key_Return);
    QCOMPARE(again.okCount, 0);
    QVERIFY(again.notes.contains(TestDialog::Note{102, TemplateDialog::Notify::Clicked}));
}

// The notes are cleared before each step. Where a step compares the complete list, it also proves
// that nothing extra was sent; where other notes may come along, it only looks for the expected
// one.
void TestTemplateDialog::notifications() {
    using N = TemplateDialog::Notify;
    using Note = TestDialog::Note;
    QWidget* edit = m_dialog->control(101);
    showAndFocus(edit);
    auto& notes = m_dialog->notes;

    notes.clear();
    QTest::keyClicks(edit, "B");
    QCOMPARE(notes, (QList<Note>{Note{101, N::Changed}}));

    notes.clear();
    m_dialog->control(108)->setFocus(Qt::TabFocusReason);
    // The control losing the focus reports before the one that gains it.
    QCOMPARE(notes, (QList<Note>{{101, N::FocusOut}, {108, N::FocusIn}}));

    notes.clear();
    QTest::keyClick(m_dialog->control(108), Qt::Key_Space);
    QCOMPARE(notes, (QList<Note>{Note{108, N::Clicked}}));

    auto* list = m_dialog->control<QListWidget>(111);
    AddString(list, "one");
    AddString(list, "two");
    // The focus is moved and its notes are cleared before the row changes, so the list below can
    // hold the selection alone.
    list->setFocus(Qt::TabFocusReason);
    notes.clear();
    list->setCurrentRow(1);
    QCOMPARE(notes, (QList<Note>{Note{111, N::SelectionChanged}}));

    // The position of a line is usable only when the list has been laid out, and the clicks below
    // need that position.
    QTRY_VERIFY(list->visualItemRect(list->item(1)).isValid());
    notes.clear();
    // A double click is a click followed by the double-click event.
    const QPoint line = list->visualItemRect(list->item(1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, line);
    QVERIFY(notes.contains(Note{111, N::DoubleClicked}));

    auto* combo = m_dialog->control<QComboBox>(113);
    AddString(combo, "a");
    notes.clear();
    combo->setCurrentIndex(0);
    QVERIFY(notes.contains(Note{113, N::SelectionChanged}));

    QWidget* address = m_dialog->control(102);
    address->setFocus(Qt::TabFocusReason);
    notes.clear();
    QTest::keyClicks(address, "x");
    QCOMPARE(notes, (QList<Note>{Note{102, N::Changed}}));

    // A made widget notifies like the kind it is.
    QWidget* custom = m_dialog->control(121);
    custom->setFocus(Qt::TabFocusReason);
    notes.clear();
    QTest::keyClicks(custom, "y");
    QCOMPARE(notes, (QList<Note>{Note{121, N::Changed}}));
}

void TestTemplateDialog::focusInComesAfterTheControlsOwnHandling() {
    // An edit selects its text when Tab brings the focus; the dialog's answer
    // to the notification has the last word.
    m_dialog->setControlText(103, "555-1234");
    showAndFocus(m_dialog->control(101));
    // Two rounds on the same edit. With the flag on, the selection made by Tab must be gone, which
    // is possible only if the notification comes after the edit's own focus handling.
    m_dialog->collapseOnFocus = true;
    auto* phone = m_dialog->control<QLineEdit>(103);
    phone->setFocus(Qt::TabFocusReason);
    QVERIFY(phone->hasFocus());
    QVERIFY(!phone->hasSelectedText());
    m_dialog->collapseOnFocus = false;
    // The second round, with the flag off, shows that Tab does select the text here. Without it
    // the first round would also pass on an edit that never selects anything.
    m_dialog->control(101)->setFocus(Qt::TabFocusReason);
    phone->setFocus(Qt::TabFocusReason);
    QCOMPARE(phone->selectedText(), QString("555-1234"));
}

// A dialog filled from stored data must not look as if the user had edited it. The focus rests on
// the Help button, away from the controls that are filled. Other kinds of note are allowed; only
// Changed and Clicked would be mistaken for the user's doing.
void TestTemplateDialog::programTextIsNoChange() {
    using N = TemplateDialog::Notify;
    showAndFocus(m_dialog->control(120));
    m_dialog->notes.clear();
    m_dialog->setControlText(101, "Baker");
    m_dialog->setControlText(102, "12 Elm Street");
    m_dialog->setControlText(112, "12");
    m_dialog->setChecked(108, true);
    for (const TestDialog::Note& note : std::as_const(m_dialog->notes)) {
        QVERIFY2(note.what != N::Changed && note.what != N::Clicked,
                 qPrintable(QString::number(note.id)));
    }
    // Shows that the silent call did take effect.
    QVERIFY(m_dialog->isChecked(108));
}

// A record's text longer than its edit opens at its first character, with
// the cursor there, whatever the edit showed before.
void TestTemplateDialog::programTextShowsItsBeginning_data() {
    QTest::addColumn<int>("id");
    QTest::newRow("edit") << 101;
    QTest::newRow("custom edit") << 121;
}

void TestTemplateDialog::programTextShowsItsBeginning() {
    QFETCH(int, id);
    auto* edit = m_dialog->control<QLineEdit>(id);
    QVERIFY(edit);
    showAndFocus(m_dialog->control(120));
    // "Abernathy-" has 10 characters, so the text is exactly as long as the edit allows: for the
    // edit with limit 40 that means thirty more. Anything longer would be cut, and the comparison
    // with controlText() below would fail.
    const QString text = QString("Abernathy-") + QString(edit->maxLength() - 10, QChar('x'));
    // The test means something only if the text is wider than the edit, so that is checked first.
    QVERIFY(edit->fontMetrics().horizontalAdvance(text) > edit->width());
    // A short text goes in first, so the long one replaces something already shown instead of
    // filling an empty edit.
    m_dialog->setControlText(id, "short");
    QCOMPARE(edit->cursorPosition(), 0);
    m_dialog->setControlText(id, text);
    QCOMPARE(m_dialog->controlText(id), text);
    QCOMPARE(edit->cursorPosition(), 0);
    // Drawn from its beginning: the left of the edit shows the first letters.
    QVERIFY(edit->cursorPositionAt(QPoint(4, edit->height() / 2)) <= 1);
}

void TestTemplateDialog::helpContextsGoToTheSink() {
    TemplateDialog::setHelpContextSink(&RecordHelp);
    QWidget* name = m_dialog->control(101);
    showAndFocus(name);
    // Gaining the focus has already sent a context, so the list is emptied before the key is
    // typed.
    g_helpContexts.clear();
    QTest::keyClicks(name, "B");
    QCOMPARE(g_helpContexts, QList<quint32>{2101});
    m_dialog->control(103)->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(m_dialog->control(103)->hasFocus());
    // Only the last entry is checked, because the control losing the focus sends its context as
    // well: 2101 comes before 2103.
    QCOMPARE(g_helpContexts.last(), quint32(2103));
    QTest::mouseClick(m_dialog->control(106), Qt::LeftButton);
    QCOMPARE(g_helpContexts.last(), quint32(2106));
    // A control without a context gives none: only 106 losing the focus counts.
    g_helpContexts.clear();
    QTest::mouseClick(m_dialog->control(109), Qt::LeftButton);
    QVERIFY(m_dialog->control(109)->hasFocus());
    QCOMPARE(g_helpContexts, QList<quint32>{2106});
}

// A group runs from a row with Group up to the next such row. That puts 105 and 106 together and
// 109 and 110 together, although all four are children of the same dialog, where plain Qt radio
// buttons would exclude one another.
void TestTemplateDialog::radioButtonsAreExclusiveWithinTheirGroup() {
    showAndFocus(nullptr);
    QTest::mouseClick(m_dialog->control(105), Qt::LeftButton);
    QTest::mouseClick(m_dialog->control(109), Qt::LeftButton);
    QVERIFY(m_dialog->isChecked(105));
    QVERIFY(m_dialog->isChecked(109));
    QTest::mouseClick(m_dialog->control(106), Qt::LeftButton);
    QVERIFY(!m_dialog->isChecked(105));
    QVERIFY(m_dialog->isChecked(106));
    QVERIFY(m_dialog->isChecked(109));
    // The check box in between does not belong to either group.
    QTest::mouseClick(m_dialog->control(108), Qt::LeftButton);
    QVERIFY(m_dialog->isChecked(106));
    // The program may set each button on its own, both or neither.
    m_dialog->setChecked(105, true);
    QVERIFY(m_dialog->isChecked(105) && m_dialog->isChecked(106));
    m_dialog->setChecked(105, false);
    m_dialog->setChecked(106, false);
    QVERIFY(!m_dialog->isChecked(105) && !m_dialog->isChecked(106));
}

void TestTemplateDialog::dialogIsAsWideAsItsCaption_data() {
    QTest::addColumn<bool>("narrow");
    QTest::newRow("narrower than its caption") << true;
    QTest::newRow("wide enough") << false;
}

// A dialog narrower than its caption is widened, and the extra width is shared between both sides.
// Only the width changes; the height stays as in the table.
void TestTemplateDialog::dialogIsAsWideAsItsCaption() {
    QFETCH(bool, narrow);
    const Template& t = narrow ? kNarrowTemplate : kTemplate;
    TestDialog dialog(t);
    const int width = t.cx * 2; // two pixels per dialog unit here
    const QString caption = QString::fromUtf8(t.caption);
    QVERIFY(dialog.width() >= CaptionWidth(caption));
    QCOMPARE(dialog.height(), t.cy * 2);
    // The controls keep their places to each other, in the middle.
    const int shift = (dialog.width() - width) / 2;
    QCOMPARE(shift > 0, narrow);
    // Both templates have an edit 101 and an OK button, so these two stand for the rest. The
    // narrow edit, at 4 units, must be at 8 pixels plus the shift.
    for (const Control& c : t.controls) {
        if (c.id == 101 || c.id == IdOk) {
            QCOMPARE(dialog.control(c.id)->geometry(),
                     dialog.units().toPixels(c.x, c.y, c.cx, c.cy).translated(shift, 0));
        }
    }
}

// The stop is the button Tab should reach: the first one checked, or the first of the group when
// none is.
void TestTemplateDialog::radioGroupIsOneTabStop_data() {
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<int>("stop");
    QTest::newRow("first chosen") << QList<int>{105} << 105;
    QTest::newRow("second chosen") << QList<int>{106} << 106;
    QTest::newRow("neither chosen") << QList<int>{} << 105;
    // The program may set both: the first of them is the stop.
    QTest::newRow("both set") << QList<int>{105, 106} << 105;
}

// Walks from the phone edit into the group, on to the check box, and back the same way. Going
// backwards must meet the same button, not the last of the group, and leaving takes one key
// whichever button is the stop. The group box between the phone edit and the radio buttons takes
// no focus.
void TestTemplateDialog::radioGroupIsOneTabStop() {
    QFETCH(QList<int>, checked);
    QFETCH(int, stop);
    for (int id : checked) {
        m_dialog->setChecked(id, true);
    }
    showAndFocus(m_dialog->control(103));
    QTest::keyClick(m_dialog->control(103), Qt::Key_Tab);
    QVERIFY(m_dialog->control(stop)->hasFocus());
    // One Tab leaves the group for the check box of the next group.
    QTest::keyClick(m_dialog->control(stop), Qt::Key_Tab);
    QVERIFY(m_dialog->control(108)->hasFocus());
    QTest::keyClick(m_dialog->control(108), Qt::Key_Backtab);
    QVERIFY(m_dialog->control(stop)->hasFocus());
    QTest::keyClick(m_dialog->control(stop), Qt::Key_Backtab);
    QVERIFY(m_dialog->control(103)->hasFocus());
}

// The from column is the button that has the focus when the key is pressed, whether or not it is
// checked. Right acts like Down and Left like Up, and both directions wrap round at the ends of
// the group.
void TestTemplateDialog::arrowKeysChooseInTheGroup_data() {
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    QTest::newRow("Down to the next") << QList<int>{105} << 105 << int(Qt::Key_Down) << 106;
    QTest::newRow("Right to the next") << QList<int>{105} << 105 << int(Qt::Key_Right) << 106;
    QTest::newRow("Up to the previous") << QList<int>{106} << 106 << int(Qt::Key_Up) << 105;
    QTest::newRow("Down round from the last") << QList<int>{106} << 106 << int(Qt::Key_Down) << 105;
    QTest::newRow("Left round from the first")
        << QList<int>{105} << 105 << int(Qt::Key_Left) << 106;
    QTest::newRow("neither chosen") << QList<int>{} << 105 << int(Qt::Key_Down) << 106;
    // The group behind the check box: its radios only.
    QTest::newRow("second group") << QList<int>{109} << 109 << int(Qt::Key_Down) << 110;
    QTest::newRow("second group, round") << QList<int>{110} << 110 << int(Qt::Key_Down) << 109;
}

// An arrow key moves the focus and the choice together, and reports it as a click would be. The
// row with nothing checked ends the same way, with the neighbour of the focused button chosen.
void TestTemplateDialog::arrowKeysChooseInTheGroup() {
    QFETCH(QList<int>, checked);
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    TemplateDialog::setHelpContextSink(RecordHelp);
    for (int id : checked) {
        m_dialog->setChecked(id, true);
    }
    showAndFocus(m_dialog->control(from));
    m_dialog->notes.clear();
    QTest::keyClick(m_dialog->control(from), Qt::Key(key));
    QVERIFY(m_dialog->control(to)->hasFocus());
    QVERIFY(m_dialog->isChecked(to));
    QVERIFY(!m_dialog->isChecked(from));
    // The choice is the user's, as a click: Clicked, and the help context.
    QVERIFY(m_dialog->notes.contains(TestDialog::Note{to, TemplateDialog::Notify::Clicked}));
    // In the table the contexts of these two buttons are their ids plus 2000, so 106 gives 2106.
    // 109 and 110 have no context, so nothing can be expected of them.
    if (to == 105 || to == 106) {
        QCOMPARE(g_helpContexts.last(), quint32(to + 2000));
    }
    // The other group is left as it was.
    const int other = (to == 105 || to == 106) ? 109 : 105;
    // None of the rows checks a button in both groups, so the button looked at in the other group
    // must still be unchecked.
    QCOMPARE(m_dialog->isChecked(other), checked.contains(other));
}

void TestTemplateDialog::addStringSortsWithoutRegardToCase() {
    auto* sorted = m_dialog->control<QListWidget>(111);
    for (const char* line :
         {"baker (#3)", "Adams (#7)", "Carter (#1)", "adams (#2)", "Baker (#3)"}) {
        AddString(sorted, line);
    }
    QStringList lines;
    for (int i = 0; i < sorted->count(); ++i) {
        lines << sorted->item(i)->text();
    }
    // Case is ignored, so the two Adams lines are ordered by what follows the name, #2 before #7.
    // The two Baker lines differ in case alone and stand in the order in which they were added.
    QCOMPARE(lines,
             QStringList({"adams (#2)", "Adams (#7)", "baker (#3)", "Baker (#3)", "Carter (#1)"}));
    // Accented letters stand beside their plain letters.
    sorted->clear();
    for (const char* line : {"Zoë (#4)", "Núñez-Gómez, Ángela (#5)", "Zimmer (#9)", "Ångström (#6)",
                             "Nyberg (#8)", "Oakes (#2)", "Ólafsson (#3)"}) {
        // The literals are UTF-8 bytes and are converted explicitly, so that the accented letters
        // arrive as single characters.
        AddString(sorted, QString::fromUtf8(line));
    }
    lines.clear();
    for (int i = 0; i < sorted->count(); ++i) {
        lines << sorted->item(i)->text();
    }
    // Comparing by character code would put Å and Ó behind Z, and Núñez behind Nyberg, since ú has
    // a higher code than y.
    QCOMPARE(lines, QStringList({"Ångström (#6)", "Núñez-Gómez, Ángela (#5)", "Nyberg (#8)",
                                 "Oakes (#2)", "Ólafsson (#3)", "Zimmer (#9)", "Zoë (#4)"}));

    auto* combo = m_dialog->control<QComboBox>(112);
    AddString(combo, "3");
    AddString(combo, "10");
    AddString(combo, "1");
    QCOMPARE(combo->itemText(0), QString("1"));
    // The lines are sorted as text, not as numbers, so 10 comes before 3.
    QCOMPARE(combo->itemText(1), QString("10"));
    QCOMPARE(combo->itemText(2), QString("3"));

    auto* unsorted = m_dialog->control<QComboBox>(113);
    // The result is the index at which the line was put. Without Sorted that is the end of the
    // list, so "a" follows "b".
    QCOMPARE(AddString(unsorted, "b"), 0);
    QCOMPARE(AddString(unsorted, "a"), 1);
    // A control that holds no list takes no line and gives -1.
    QCOMPARE(AddString(m_dialog->control(101), "x"), -1);
}

// A list box line cut by the box's width shows its whole text as a tooltip;
// a line that fits shows none.
void TestTemplateDialog::cutLinesShowTheirWholeText() {
    auto* list = m_dialog->control<QListWidget>(111);
    showAndFocus(list);
    const QString cut = QString::fromUtf8("Núñez-Gómez y Abernathy-Montgomery, Bartholomew (#12)");
    // addItem() bypasses the sorting done by AddString(), so the long line is row 0 and the short
    // one row 1. Sorted, the short one would come first.
    list->addItem(cut);
    list->addItem("Li (#2)");
    // The text comes back through a reference because the QTRY macro contains a plain return,
    // which allows only a lambda without a result. If the wait fails, tip keeps its placeholder,
    // which matches neither expected text.
    const auto tipOver = [list](int row, QString& tip) {
        tip = "(none asked)";
        QToolTip::hideText();
        // A tooltip does not vanish the moment it is told to hide, and one left from the previous
        // call would be taken for the new one.
        QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 5000);
        const QPoint at = list->visualItemRect(list->item(row)).center();
        // The event is made by hand instead of resting the mouse on the line. It goes to the
        // viewport, so the first position is in viewport coordinates and the second is the same
        // point on the screen.
        QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &help);
        tip = QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // Makes sure the long line really is cut with the font in use.
    QVERIFY(list->fontMetrics().horizontalAdvance(cut) > list->viewport()->width());
    QString tip;
    tipOver(0, tip);
    QCOMPARE(tip, cut);
    tipOver(1, tip);
    QCOMPARE(tip, QString());
    QToolTip::hideText();
}

// A QComboBox by itself selects the first line added to it while empty. That would overwrite the 7
// typed into the edit field, and would show a choice nobody made in the drop-down list, so
// AddString() has to leave the index at -1.
void TestTemplateDialog::comboFirstLineIsNoChoice() {
    auto* combo = m_dialog->control<QComboBox>(112);
    m_dialog->setControlText(112, "7");
    AddString(combo, "1");
    QCOMPARE(combo->currentIndex(), -1);
    QCOMPARE(m_dialog->controlText(112), QString("7"));
    auto* list = m_dialog->control<QComboBox>(113);
    AddString(list, "x");
    QCOMPARE(list->currentIndex(), -1);
}

// The set-up waits for the first show, so that a caller can still change the dialog between
// building and showing it. Hiding and showing again must not repeat it, or what the user had
// entered could be reset.
void TestTemplateDialog::setupWindowRunsOnceOnFirstShow() {
    QCOMPARE(m_dialog->setupCount, 0);
    showAndFocus(nullptr);
    QCOMPARE(m_dialog->setupCount, 1);
    m_dialog->hide();
    m_dialog->show();
    QCOMPARE(m_dialog->setupCount, 1);
}

void TestTemplateDialog::ownerDrawButtonIsPaintedByTheDialog() {
    QWidget* button = m_dialog->control(116);
    // grab() paints the button into an image without the dialog being shown, so this runs the
    // drawing path and needs no window.
    const QImage image = button->grab().toImage();
    QVERIFY(m_dialog->drawn.contains(116));
    // The middle is tested, where no frame or focus mark would be expected.
    QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::red));
}

void TestTemplateDialog::labelMnemonicNamesTheNextControl() {
    QLabel* label = nullptr;
    // The label has no id to ask for, so it is looked up by class. The first one found has to be
    // the "Last Name" label, the only Static row in the table.
    for (QWidget* widget : m_dialog->controls()) {
        if (auto* candidate = qobject_cast<QLabel*>(widget)) {
            label = candidate;
            break;
        }
    }
    QVERIFY(label);
    QCOMPARE(label->buddy(), m_dialog->control(101));
    // Plain text keeps a label containing angle brackets from being read as markup.
    QCOMPARE(label->textFormat(), Qt::PlainText);
}

// Screen readers read a control's label: the one on its left on the same
// line (not a hint on its right), else the heading above it.
void TestTemplateDialog::controlsNamedByTheirLabels() {
    using dlg::Kind;
    // The numbers set up each case. The first label ends at 8 + 62 = 70, left of the date field at
    // 74, and shares its line, while the hint begins at 120, to its right. "Name:" and "Child?"
    // lie at 46 to 54, just above the lists that begin at 57. Changing a place here can change
    // which label is chosen.
    const dlg::Control controls[] = {
        {dlg::NoId, Kind::Static, "Wedding Date:", 8, 10, 62, 8},
        {201, Kind::DateEdit, "", 74, 8, 40, 12},
        {dlg::NoId, Kind::Static, "MM/DD/YY", 120, 10, 44, 8},
        {dlg::NoId, Kind::Static, "&Groom:", 8, 28, 62, 8},
        {202, Kind::Edit, "", 74, 26, 112, 12},
        {dlg::NoId, Kind::Static, "Name:", 6, 46, 42, 8},
        {dlg::NoId, Kind::Static, "Child?", 140, 46, 23, 8},
        {203, Kind::ListBox, "", 5, 57, 124, 40},
        {204, Kind::ListBox, "", 143, 57, 16, 40},
        {205, Kind::ComboDropEdit, "", 74, 110, 60, 40},
        {dlg::IdOk, Kind::DefPushButton, "OK", 200, 8, 44, 14},
    };
    const dlg::Template tmpl{"Names", "Names", 250, 130, controls};
    TemplateDialog dialog(tmpl);
    // The interface belongs to Qt's accessibility cache and is not deleted here. A control without
    // one gives an empty name.
    const auto name = [&](int id) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(dialog.control(id));
        return face ? face->text(QAccessible::Name) : QString();
    };
    // The colon at the end and the mnemonic mark are dropped from the name. The question mark
    // further down is part of the text and stays.
    QCOMPARE(name(201), QStringLiteral("Wedding Date"));
    QCOMPARE(name(202), QStringLiteral("Groom"));
    QCOMPARE(name(203), QStringLiteral("Name"));
    QCOMPARE(name(204), QStringLiteral("Child?"));
    QCOMPARE(name(205), QString()); // no label of its own, and none above it
    // Radio buttons read as radio buttons, with their state.
    m_dialog->setChecked(105, true);
    QAccessibleInterface* radio = QAccessible::queryAccessibleInterface(m_dialog->control(105));
    QVERIFY(radio);
    QCOMPARE(radio->role(), QAccessible::RadioButton);
    QVERIFY(radio->state().checked);
    QVERIFY(!radio->text(QAccessible::Name).isEmpty());
    QVERIFY(!radio->text(QAccessible::Name).contains(QLatin1Char('&')));
    const dlg::Control alone[] = {{301, Kind::MultiLineEdit, "", 5, 5, 100, 40},
                                  {dlg::IdOk, Kind::DefPushButton, "OK", 110, 5, 40, 14}};
    // With no label anywhere, the control takes the caption of the dialog. The template's name and
    // caption differ here, so the check shows which of them is used.
    const dlg::Template notes{"Alone", "Notes", 160, 50, alone};
    TemplateDialog single(notes);
    QCOMPARE(single.control(301)->accessibleName(), QStringLiteral("Notes"));
}

// The message is delivered through the event loop and not inside the call, so the test waits for
// it. The whole list is compared, so it must arrive exactly once.
void TestTemplateDialog::postedMessagesReachTheDialog() {
    post::PostMessage(m_dialog.get(), 1129);
    QTRY_COMPARE(m_dialog->messages, QList<int>{1129});
}

// Supplies main() with the application object that widgets need. The .moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestTemplateDialog)
#include "tst_templatedialog.moc"
