// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SpeedBar.h"

#include "app/StatusLine.h"
#include "app/StatusTexts.h"
#include "toolkit/Artwork.h"
#include "toolkit/HelpContexts.h"
#include "toolkit/Shell.h"

#include <QMouseEvent>
#include <QPainter>

// Draws the bar's picture buttons and turns mouse actions on them into status texts and commands.
// A left press makes the bar show the command's text and the release clears it, while the command
// itself goes out only on a completed click. AddSpeedButton() and AddSpeedGap() place things from
// left to right by advancing a shared position, so the order of calls is the order on screen.
SpeedButton::SpeedButton(int command, const QPixmap& picture, QWidget* parent)
    : QAbstractButton(parent), m_command(command), m_picture(picture) {
    setObjectName(QStringLiteral("Button"));
    setProperty("controlId", command);
    setFocusPolicy(Qt::NoFocus);
    resize(picture.size());
}

void SpeedButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int w = m_picture.width();
    const int h = m_picture.height();
    // isDown() turns false while the pointer is dragged off the held button, so the picture rises
    // again.
    if (isDown()) {
        // The picture sinks: drawn one pixel in from the top-left, two
        // pixels narrower and lower, over the bar's face.
        p.fillRect(rect(), QColor(192, 192, 192));
        // Source and target have the same size, so nothing is scaled; the picture's last two
        // columns and rows are cut off.
        p.drawPixmap(QRect(1, 1, w - 2, h - 2), m_picture, QRect(0, 0, w - 2, h - 2));
    } else {
        p.drawPixmap(0, 0, m_picture);
    }
}

void SpeedButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        emit leftPressed(m_command);
    }
    QAbstractButton::mousePressEvent(event);
}

void SpeedButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Qt sends the release to the button that was pressed, even outside it, so the status text
        // is cleared although no click follows.
        emit leftReleased(m_command);
    }
    QAbstractButton::mouseReleaseEvent(event);
}

SpeedBar::SpeedBar(StatusLine* status, QWidget* parent) : QFrame(parent), m_status(status) {
    setObjectName(QStringLiteral("SpeedBar"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(192, 192, 192));
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
}

SpeedButton* SpeedBar::AddSpeedButton(int command, const QString& pictureName) {
    const QPixmap picture = Picture(pictureName);
    if (picture.isNull()) {
        return nullptr;
    }
    // The bar is the parent and deletes the button; m_buttons only refers to it.
    auto* button = new SpeedButton(command, picture, this);
    // Positions count from the inside of the bar's border.
    button->move(QPoint(frameWidth() + m_next, frameWidth() + 2));
    button->show();
    connect(button, &SpeedButton::leftPressed, this, &SpeedBar::buttonPressed);
    connect(button, &SpeedButton::leftReleased, this, [this](int) { buttonReleased(); });
    connect(button, &QAbstractButton::clicked, this, [command] { SendCommandToActive(command); });
    m_buttons.append(button);
    // With pictures 24 wide, m_next goes from 2 to 28 to 54.
    m_next += picture.width() + 2;
    m_height = std::max(m_height, picture.height() + 6);
    updateGeometry();
    return button;
}

void SpeedBar::AddSpeedGap() {
    // Uses the height reached so far: 30 gives 10, and a gap before the first button is 0. Taller
    // buttons added later do not widen it.
    m_next += m_height / 3;
}

SpeedButton* SpeedBar::button(int command) const {
    for (SpeedButton* button : m_buttons) {
        if (button->command() == command) {
            return button;
        }
    }
    return nullptr;
}

void SpeedBar::buttonPressed(int command) {
    // A QPointer, so it turns null if the status line is destroyed first.
    if (m_status) {
        m_status->SetStatusText(StatusText(int(helpctx::ForCommand(command))));
    }
}

void SpeedBar::buttonReleased() {
    if (m_status) {
        m_status->SetStatusText(QString());
    }
}
