// SPDX-License-Identifier: GPL-3.0-or-later
// The base of every dialog: builds the widgets of a dlg::Template, finds them
// by control id, and gives the dialog the closing paths and notifications a
// dialog needs.
//
//     class NameListDialog : public TemplateDialog {
//     public:
//         explicit NameListDialog(QWidget* owner) : TemplateDialog(kNameList, owner) {}
//     protected:
//         void controlNotify(int id, Notify what) override {
//             if (id == 102 && what == Notify::Clicked) { ... }
//         }
//     };
//     NameListDialog dialog(owner);
//     dialog.exec();
//
// Every widget carries its id in the dynamic property "controlId" (int; -1
// for controls without an id) and its template kind in "controlKind".
//
// Closing:
// - Control 1 (OK) and Enter on the default button (or, without a default
//   button, Enter anywhere but on another push button) call okPressed(). Its
//   default is closeWindow(Accepted): the ordinary closing path, which first
//   runs the controls' own checks (a DateEdit refuses a bad date), then
//   canClose() (the dialog's close query), and ends the dialog only when both
//   agree.
// - Control 2 (Cancel), Esc and the window's close button call
//   cancelPressed(), whose default ends the dialog with Rejected at once.
//
// Notifications: controlNotify(id, what) and the signal notified(id, what)
// report, for every control with an id:
//   FocusIn / FocusOut    the control got or lost the keyboard focus (after
//                         the control's own handling, so a FocusIn answer
//                         may change the selection an edit made on Tab);
//   Changed               the user changed an edit's text (typing, pasting,
//                         deleting); texts put in by the program through
//                         setControlText or QLineEdit::setText do not count;
//   Clicked               a push, owner-drawn, check or radio button was
//                         clicked (OK and Cancel too, before their paths run);
//   DoubleClicked         a list box line was double-clicked;
//   SelectionChanged      the current line of a list or combo box changed
//                         (also when the program changed it).
// Before a notification reaches the dialog, the control's help context
// (Control::help), if it has one, goes to the help-context sink. A widget of
// Kind::Custom notifies like the Qt class it is (a QLineEdit like an edit).
//
// Check boxes and radio buttons answer a click anywhere in their rectangle.
// Radio buttons are not Qt's auto-exclusive ones: a click checks the button
// and clears the others of its template group, while the program may set
// each button of a group on its own (both, or neither). Each group is one
// Tab stop (its checked button, else its first), and the arrow keys move
// round the group choosing the button they reach, as a click would. Every dialog also
// gets the shared keys F1, F9 and Delete (SharedControls) on its controls.
#pragma once

#include "store/Post.h"
#include "toolkit/DialogTemplate.h"

#include <QAbstractButton>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QPlainTextEdit>
#include <QSet>
#include <QString>

class QKeyEvent;
class QPainter;

class TemplateDialog : public QDialog {
    Q_OBJECT

  public:
    enum class Notify { FocusIn, FocusOut, Changed, Clicked, DoubleClicked, SelectionChanged };
    Q_ENUM(Notify)

    // Where help contexts go (the shell's current help context). One sink for
    // the whole program; null (the default) drops them.
    using HelpContextSink = void (*)(quint32 context);
    static void setHelpContextSink(HelpContextSink sink);
    static HelpContextSink helpContextSink();

    TemplateDialog(const dlg::Template& tmpl, QWidget* parent = nullptr);
    ~TemplateDialog() override;

    // The template's resource name, e.g. "YourWedding" (also the objectName).
    QString templateName() const { return objectName(); }
    const dlg::DialogUnits& units() const { return m_units; }

    // The control with this id (the first one, for ids used twice), or null.
    QWidget* control(int id) const;
    template <class T> T* control(int id) const { return qobject_cast<T*>(control(id)); }
    // Every control in template order (labels and frames too).
    const QList<QWidget*>& controls() const { return m_controls; }

    // The text of any control: the edit's text (a multi-line edit's lines
    // joined by CR LF), a combo box's edit text or current line, a label's or
    // button's text. Setting it does not notify Changed; a multi-line edit is
    // cut to its limit like a single-line edit.
    QString controlText(int id) const;
    void setControlText(int id, const QString& text);
    // Check boxes and radio buttons.
    bool isChecked(int id) const;
    void setChecked(int id, bool checked);

    // The ordinary closing path: the controls' own checks, then canClose();
    // ends the dialog with result when both agree. Returns whether it ended.
    bool closeWindow(int result = QDialog::Accepted);
    // The controls' own checks in template order (each DateEdit's checkDate);
    // stops at the first that refuses.
    bool controlsCanClose();

    void reject() override; // Esc and the close button: cancelPressed()

  signals:
    void notified(int id, TemplateDialog::Notify what);

  protected:
    // Called once, when the dialog is first shown (inside exec()), before it
    // is painted: the place to fill controls that need the window.
    virtual void setupWindow() {}
    virtual void controlNotify(int id, Notify what);
    virtual void okPressed();
    virtual void cancelPressed();
    // The dialog's close query on the ordinary path (after the controls'
    // own checks). The default agrees.
    virtual bool canClose() { return true; }

    // Painting of Kind::OwnerDraw buttons. The default draws nothing.
    struct DrawState {
        QRect rect; // the button's whole area, in its own coordinates
        bool hasFocus = false;
        bool isDown = false;
        bool isEnabled = true;
    };
    virtual void drawControl(int id, QPainter& painter, const DrawState& state);

    // Commands and private messages (post::PostCommand, post::PostMessage)
    // sent to the dialog, such as 1129 from the Delete key. Return true when
    // handled; the defaults ignore them.
    virtual bool commandReceived(int command);
    virtual bool messageReceived(const post::MessageEvent& message);

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    friend class OwnerDrawButton;
    void build(const dlg::Template& tmpl);
    void nameUnlabelledControls();
    QWidget* makeControl(const dlg::Control& c);
    void connectControl(QWidget* widget, int id, dlg::Kind kind);
    void notifyControl(int id, Notify what);
    void radioClicked(QAbstractButton* radio);
    QList<QAbstractButton*> radioGroup(int group) const; // in template order
    void updateRadioTabStop(int group);
    bool radioKey(QAbstractButton* radio, QKeyEvent* key);
    void paintOwnerDraw(int id, QPainter& painter, const DrawState& state) {
        drawControl(id, painter, state);
    }

    dlg::DialogUnits m_units;
    QList<QWidget*> m_controls;
    QHash<int, QWidget*> m_byId;
    QHash<int, quint32> m_help;
    QHash<QAbstractButton*, int> m_radioGroup; // radio button -> its group number
    QSet<QAbstractButton*> m_radioNoTabStop;
    int m_settingText = 0;
    bool m_setUp = false;
};

// The multi-line edit of Kind::MultiLineEdit: Tab moves the focus on, the
// text limit counts a line break as two characters, and Enter starts a line
// only with WantReturn.
class MultiLineEdit : public QPlainTextEdit {
    Q_OBJECT

  public:
    explicit MultiLineEdit(QWidget* parent = nullptr);

    void setTextLimit(int limit) { m_limit = limit; } // 0 = none
    int textLimit() const { return m_limit; }
    void setWantReturn(bool want) { m_wantReturn = want; }
    bool wantReturn() const { return m_wantReturn; }

    // Line breaks as CR LF (how the tables keep them), and back. Setting cuts
    // the text to the limit.
    QString crlfText() const;
    void setCrlfText(const QString& text);

    // The length the limit is measured in: line breaks count two.
    static int storedLength(const QString& plainText);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

  private:
    QString fitted(const QString& insert) const;
    int m_limit = 0;
    bool m_wantReturn = false;
};

// The button of Kind::OwnerDraw: its dialog paints it.
class OwnerDrawButton : public QAbstractButton {
    Q_OBJECT

  public:
    OwnerDrawButton(TemplateDialog* dialog, int id, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    TemplateDialog* m_dialog;
    int m_id;
};

// Adds a line to a list box or combo box: in alphabetical place (without
// regard to case, after equal lines) when the control is Sorted, else at the
// end. Returns the line's index, or -1 for other widgets.
int AddString(QWidget* listOrCombo, const QString& text);
