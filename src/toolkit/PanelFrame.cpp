// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/PanelFrame.h"

#include "store/Post.h"
#include "toolkit/Artwork.h"
#include "toolkit/Messages.h"
#include "toolkit/SharedControls.h"
#include "toolkit/Shell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QResizeEvent>

namespace {
// Builds the common frame of the program's MDI child windows: a title strip, a client area and a
// row of command buttons, laid out by hand on one body widget. Whenever the body is resized or a
// part is exchanged, layoutParts() places the parts again. A button click becomes a command for
// the bar's target or, without one, the active window; a command that reaches a panel and is
// declined there goes on to the main window. An application-wide event filter gives the focused
// panel's Alt mnemonics precedence over other shortcuts.
const char* const kControlId = "controlId";

// The frame's own client area: holds the parts and hands every size change
// to the frame's layout.
class PanelBody : public QWidget {
  public:
    PanelBody(PanelFrame* frame) : QWidget(frame), m_frame(frame) {}

  protected:
    // The size is taken from the event and passed on, so layoutParts() needs nothing from the
    // frame but its parts.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        m_frame->layoutParts(event->size().width(), event->size().height());
    }

  private:
    PanelFrame* m_frame;
};
// The mnemonics of the active panel come before the menu bar's: Alt+C on a
// checklist is its Cancel button, not the Checklists menu. One filter on the
// application takes an Alt+letter whose focus lies in a panel that has a
// button (or a label's buddy) with that mnemonic, before any shortcut sees it.
class PanelMnemonics : public QObject {
  public:
    static void install() {
        // The QPointer turns null when the application object deletes the filter, so a later
        // application gets a new one; otherwise every panel after the first finds the filter in
        // place.
        static QPointer<PanelMnemonics> filter;
        if (!filter && qApp) {
            filter = new PanelMnemonics(qApp);
            qApp->installEventFilter(filter);
        }
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) ||
            !watched->isWidgetType()) {
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is dropped so that Alt with a keypad digit counts as plain Alt; Ctrl or
        // Shift held as well rules the key out.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        // Leaves only keys strictly between Space and Escape in Qt's numbering, which are the
        // character keys; function, arrow and modifier keys start at Key_Escape.
        if (mods != Qt::AltModifier || key->key() >= Qt::Key_Escape ||
            key->key() <= Qt::Key_Space) {
            return false;
        }
        QWidget* target = mnemonicTarget(static_cast<QWidget*>(watched), key->key());
        if (!target) {
            return false;
        }
        if (type == QEvent::ShortcutOverride) {
            // Accepting the override makes Qt deliver the key as an ordinary KeyPress instead of
            // triggering a shortcut. That second event passes through this filter too and does the
            // work below.
            event->accept(); // the key comes to the panel as a key press
            return true;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(target)) {
            if (button->focusPolicy() != Qt::NoFocus) {
                // Focus moves before the click, so the field being edited gets its focus-out
                // before the button's handler runs.
                button->setFocus(Qt::ShortcutFocusReason);
            }
            // Nothing touches the button after this call, as its handler may close the panel.
            button->click();
        } else {
            target->setFocus(Qt::ShortcutFocusReason);
        }
        return true;
    }

  private:
    using QObject::QObject;

    // The control of the widget's panel that the mnemonic Alt+key stands
    // for, or null.
    static QWidget* mnemonicTarget(QWidget* widget, int key) {
        PanelFrame* panel = nullptr;
        for (QWidget* up = widget; up && !panel; up = up->parentWidget()) {
            panel = qobject_cast<PanelFrame*>(up);
            // A separate window, such as a dialog whose parent is a panel, ends the climb, so its
            // keys are not taken for the panel behind it.
            if (up->isWindow() && !panel) {
                return nullptr;
            }
        }
        if (!panel || !panel->isVisible()) {
            return nullptr;
        }
        const QKeySequence wanted(key | Qt::AltModifier);
        for (QAbstractButton* button : panel->findChildren<QAbstractButton*>()) {
            // Qt sets a button's shortcut from the "&" in its text: "&Cancel" gives Alt+C. The
            // first usable match wins, and buttons come before label buddies.
            if (button->isVisibleTo(panel) && button->isEnabled() && button->shortcut() == wanted) {
                return button;
            }
        }
        for (QLabel* label : panel->findChildren<QLabel*>()) {
            QWidget* buddy = label->buddy();
            if (buddy && buddy->isVisibleTo(panel) && buddy->isEnabled() &&
                QKeySequence::mnemonic(label->text()) == wanted) {
                return buddy;
            }
        }
        return nullptr;
    }
};

} // namespace

ButtonBar::ButtonBar(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("BottomButtons"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(192, 192, 192));
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    resize(m_width, m_height);
}

QPushButton* ButtonBar::AddPanelButton(int id, const QString& caption, int x, int y, int width,
                                       int height, bool isDefault) {
    auto* button = new QPushButton(caption, this);
    button->setProperty(kControlId, id);
    // (x, y) counts from the inside of the bar's border.
    button->setGeometry(frameWidth() + x, frameWidth() + y, width, height);
    button->setDefault(isDefault);
    button->setAutoDefault(false);
    button->show();
    connect(button, &QPushButton::clicked, this, [this, id] { buttonClicked(id); });
    // The bar only grows. A button at x 10, 60 wide and 24 high, asks for at least 82 by 30.
    m_width = std::max(m_width, x + width + 12);
    m_height = std::max(m_height, height + 6);
    updateGeometry();
    return button;
}

void ButtonBar::SetButtonTarget(QWidget* target) {
    m_target = target;
}

QPushButton* ButtonBar::button(int id) const {
    for (QPushButton* button : findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        // A button without the property reads as id 0.
        if (button->property(kControlId).toInt() == id) {
            return button;
        }
    }
    return nullptr;
}

void ButtonBar::buttonClicked(int id) {
    if (m_target) {
        post::SendCommand(m_target, id);
    } else {
        SendCommandToActive(id);
    }
}

PanelFrame::PanelFrame(QWidget* parent) : QMdiSubWindow(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    // The program's icon until the derived window gives its own.
    setWindowIcon(AppIcon(QStringLiteral("AAMainIcon")));
    m_body = new PanelBody(this);
    setWidget(m_body);
    SharedControls::markPanel(this);
    PanelMnemonics::install();
    // Queued, and balanced by the ChildClosed of the destructor; neither message refers to the
    // panel, so it may be gone when they arrive.
    post::PostMessage(MainFrame(), msg::ChildCount, msg::ChildOpened);
}

PanelFrame::~PanelFrame() {
    post::PostMessage(MainFrame(), msg::ChildCount, msg::ChildClosed);
}

PanelFrame* PanelFrame::findOpen(int number) {
    QMdiArea* area = MainMdiArea();
    if (!area) {
        return nullptr;
    }
    for (QMdiSubWindow* child : area->subWindowList()) {
        auto* panel = qobject_cast<PanelFrame*>(child);
        if (panel && panel->HasPanelNumber(number)) {
            return panel;
        }
    }
    return nullptr;
}

void PanelFrame::comeForward() {
    if (isMinimized()) {
        showNormal();
    }
    if (QMdiArea* area = mdiArea()) {
        area->setActiveSubWindow(this);
    }
    setFocus(Qt::OtherFocusReason);
}

void PanelFrame::setTitleStrip(QWidget* strip, int height) {
    // The frame owns its strip: a different one, or null, deletes the old, while passing the same
    // one again just changes the height.
    if (m_title != strip) {
        delete m_title;
    }
    m_title = strip;
    m_titleHeight = height;
    if (strip) {
        strip->setParent(m_body);
        strip->show();
    }
    layoutParts(m_body->width(), m_body->height());
}

ButtonBar* PanelFrame::makeButtonBar() {
    delete m_buttons;
    m_buttons = new ButtonBar(m_body);
    m_buttons->show();
    layoutParts(m_body->width(), m_body->height());
    return m_buttons;
}

void PanelFrame::setClientArea(QWidget* client) {
    if (m_client != client) {
        delete m_client;
    }
    m_client = client;
    if (client) {
        client->setParent(m_body);
        client->show();
        // The client overlaps its neighbours by a pixel row, so the bar and the title are raised
        // to keep their borders on top.
        if (m_buttons) {
            m_buttons->raise();
        }
        if (m_title) {
            m_title->raise();
        }
    }
    layoutParts(m_body->width(), m_body->height());
}

// Parts reach one pixel past the body's sides and share border rows. For 400 by 300 with a title
// height of 20 and a 30 high bar, the title covers rows -1 to 19, the bar 270 to 299 and the
// client 19 to 270.
void PanelFrame::layoutParts(int w, int h) {
    int top = 0;
    if (m_title) {
        const int t = m_titleHeight;
        top = -1;
        m_title->setGeometry(-1, top, w + 2, t + 1);
        top = t;
        h -= t + 1;
    }
    if (m_buttons) {
        const int b = m_buttons->barHeight();
        m_buttons->setGeometry(-1, top + h - b + 1, w + 2, b);
        h -= b - 1;
    }
    if (m_client) {
        m_client->setGeometry(-1, top - 1, w + 2, h + 2);
    }
}

bool PanelFrame::panelCommand(int command) {
    Q_UNUSED(command);
    return false;
}

bool PanelFrame::panelMessage(const post::MessageEvent& message) {
    Q_UNUSED(message);
    return false;
}

bool PanelFrame::event(QEvent* event) {
    if (event->type() == post::MessageEvent::eventType()) {
        // The result is ignored: a posted message ends here whether or not the panel handled it.
        panelMessage(*static_cast<post::MessageEvent*>(event));
        return true;
    }
    if (event->type() == post::CommandEvent::eventType()) {
        const int command = static_cast<post::CommandEvent*>(event)->command();
        if (!panelCommand(command)) {
            post::SendCommand(MainFrame(), command);
        }
        return true;
    }
    return QMdiSubWindow::event(event);
}

void PanelFrame::closeEvent(QCloseEvent* event) {
    // Asked before the base class accepts the close, because WA_DeleteOnClose then deletes the
    // panel.
    if (!canClose()) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}
