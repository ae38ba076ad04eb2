// SPDX-License-Identifier: GPL-3.0-or-later
// The speed bar across the top of the main window (window class
// "SpeedBar"): a row of picture buttons, each sending a command. Pressing a
// button shows its command's status text on the status line.
#pragma once

#include <QAbstractButton>
#include <QFrame>
#include <QList>
#include <QPixmap>
#include <QPointer>

class StatusLine;

// One picture button (window class "Button"); its command number is also
// its control id.
class SpeedButton : public QAbstractButton {
    Q_OBJECT

  public:
    SpeedButton(int command, const QPixmap& picture, QWidget* parent);
    int command() const { return m_command; }
    const QPixmap& pictureShown() const { return m_picture; }
    QSize sizeHint() const override { return m_picture.size(); }

  signals:
    void leftPressed(int command);
    void leftReleased(int command);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    int m_command;
    QPixmap m_picture;
};

class SpeedBar : public QFrame {
    Q_OBJECT

  public:
    SpeedBar(StatusLine* status, QWidget* parent = nullptr);

    // Adds the button of `command` with the picture resource `pictureName`
    // at the next position, y 2 (both inside the bar's one-pixel border); a
    // picture that does not exist adds nothing and takes no space. Returns
    // the button, or null.
    SpeedButton* AddSpeedButton(int command, const QString& pictureName);
    // Leaves a gap of a third of the bar's height so far.
    void AddSpeedGap();

    // The largest picture height + 6 (0 while there is no button).
    int barHeight() const { return m_height; }
    int nextPosition() const { return m_next; }
    const QList<SpeedButton*>& buttons() const { return m_buttons; }
    SpeedButton* button(int command) const;

    QSize sizeHint() const override { return {m_next, m_height}; }

  private:
    void buttonPressed(int command);
    void buttonReleased();

    int m_next = 2;
    int m_height = 0;
    QPointer<StatusLine> m_status;
    QList<SpeedButton*> m_buttons;
};
