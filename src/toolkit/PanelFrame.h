// SPDX-License-Identifier: GPL-3.0-or-later
// The panel frame: the child window of the main window's multiple-document
// area that the checklist and budget windows are built from. A frame has up
// to three parts, which the derived window makes and the frame owns: a title
// strip across the top, a button bar ("BottomButtons") across the bottom and
// the client area between them. The frame lays them out on every size change
// with one-pixel overlaps that hide the strips' borders.
//
// The frame also does what every child window owes the main window: it posts
// message 1127 when it is made (1) and destroyed (0), answers canClose when
// the main window or Close All asks, and passes every command it does not
// handle on to the main window. Its controls have the shared keys (F1, F9,
// Delete; toolkit/SharedControls.h), and their Delete key comes to the frame.
#pragma once

#include "store/Post.h"

#include <QFrame>
#include <QMdiSubWindow>
#include <QPointer>

class QPushButton;

// The bottom row of text buttons of a panel frame (window class
// "BottomButtons"): a plain strip with a one-pixel border whose size grows
// with each button added.
class ButtonBar : public QFrame {
    Q_OBJECT

  public:
    explicit ButtonBar(QWidget* parent = nullptr);

    // Makes a push button at (x, y) of that size, counted from the inside of
    // the bar's one-pixel border; the bar's width becomes at
    // least x + width + 12 and its height at least height + 6. Its clicks
    // are sent as command `id` (see SetButtonTarget).
    QPushButton* AddPanelButton(int id, const QString& caption, int x, int y, int width, int height,
                                bool isDefault);
    // Where the buttons' commands go. With none, they go to the main
    // window's current child window, or the main window when none is open.
    void SetButtonTarget(QWidget* target);
    QWidget* buttonTarget() const { return m_target.data(); }

    QPushButton* button(int id) const;
    int barWidth() const { return m_width; }
    int barHeight() const { return m_height; }

    QSize sizeHint() const override { return {m_width, m_height}; }

  private:
    void buttonClicked(int id);

    int m_width = 2;
    int m_height = 0;
    QPointer<QWidget> m_target;
};

class PanelFrame : public QMdiSubWindow {
    Q_OBJECT

  public:
    explicit PanelFrame(QWidget* parent = nullptr);
    ~PanelFrame() override;

    // The number by which the main window finds an open window (a
    // checklist's number); -1 when not set.
    void SetPanelNumber(int number) { m_panelNumber = number; }
    bool HasPanelNumber(int number) const { return m_panelNumber == number; }
    int panelNumber() const { return m_panelNumber; }

    // The open child window of the main window with that panel number, or
    // null.
    static PanelFrame* findOpen(int number);
    // Restores the window when it is minimised and gives it the focus.
    void comeForward();

    // The parts. Each is made a child of the frame, replaces any earlier
    // part of its kind and is laid out at once. The title strip keeps the
    // height given here; the button bar has the height its buttons gave it.
    void setTitleStrip(QWidget* strip, int height);
    ButtonBar* makeButtonBar();
    void setClientArea(QWidget* client);

    QWidget* titleStrip() const { return m_title; }
    ButtonBar* BottomButtons() const { return m_buttons; }
    QWidget* clientArea() const { return m_client; }

    // Whether the window may close now (it may ask its own save question).
    // Asked when the user closes the window, by Close All and by the main
    // window before the program ends. The frame itself always agrees.
    virtual bool canClose() { return true; }

    // Lays the parts out in an area of width w and height h.
    void layoutParts(int w, int h);

  protected:
    // A command that reached this window (from its buttons, the speed bar or
    // the menu). Returns false for one it does not handle, which then goes
    // on to the main window.
    virtual bool panelCommand(int command);
    // A private message sent or posted to the frame, such as 1129 from the
    // Delete key in one of its controls. Returns true when handled; the
    // frame ignores them.
    virtual bool panelMessage(const post::MessageEvent& message);

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    int m_panelNumber = -1;
    QWidget* m_body = nullptr;
    QWidget* m_title = nullptr;
    int m_titleHeight = 0;
    ButtonBar* m_buttons = nullptr;
    QWidget* m_client = nullptr;
};
