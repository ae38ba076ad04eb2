// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StatusLine.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace {
const QColor kFace(192, 192, 192);
const QColor kShadow(128, 128, 128);

QString MakeIdleText() {
    // "%s v%i.%02i%c %s": the caption, the version 1.00, a space character
    // and the format's own space, then the notice.
    const QString caption = QStringLiteral("Wedding Planner");
    const int major = 1;
    const int minor = 0;
    const QChar gap = QLatin1Char(' ');
    const QString notice = QStringLiteral("Your wedding plans, kept in one place.");
    return QStringLiteral("%1 v%2.%3%4 %5")
        .arg(caption)
        .arg(major)
        .arg(minor, 2, 10, QLatin1Char('0'))
        .arg(gap)
        .arg(notice);
}
} // namespace

StatusLine::StatusLine(QWidget* parent) : QWidget(parent), m_idle(MakeIdleText()) {
    setObjectName(QStringLiteral("StatusWindow"));
    m_font = QApplication::font();
    m_font.setWeight(QFont::Bold);
    m_height = QFontMetrics(m_font).height() + 8;
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void StatusLine::SetStatusText(const QString& text) {
    const QString cut = text.left(MaxText);
    if (cut != m_text) {
        m_text = cut;
    }
    update();
}

QSize StatusLine::sizeHint() const {
    return {200, m_height};
}

void StatusLine::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowTitleChange) {
        SetStatusText(windowTitle());
    }
    QWidget::changeEvent(event);
}

void StatusLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kFace);
    // The strip's own one-pixel border; everything else is drawn in the
    // area inside it.
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(0, 0, width() - 1, height() - 1);
    p.translate(1, 1);
    const QRect client = clientRect();

    // The sunken frame: the client rectangle moved in by 4 on the left and
    // right, 2 at the top and 3 at the bottom; dark grey up the left and
    // across the top, white down the right and back along the bottom (each
    // line stops short of its end point, where the next one starts).
    const int left = 4;
    const int top = 2;
    const int right = client.width() - 4;
    const int bottom = client.height() - 3;
    if (right > left && bottom > top) {
        p.setPen(QPen(kShadow, 1));
        p.drawLine(left, bottom, left, top + 1);
        p.drawLine(left, top, right - 1, top);
        p.setPen(QPen(Qt::white, 1));
        p.drawLine(right, top, right, bottom - 1);
        p.drawLine(right, bottom, left + 1, bottom);
    }

    // The text at (8, 3), its cell's top there, clipped to the frame's
    // rectangle less 2 pixels on the right.
    p.setClipRect(QRect(left, top, std::max(0, right - 2 - left), std::max(0, bottom - top)));
    p.setFont(m_font);
    p.setPen(Qt::black);
    p.drawText(QPoint(8, 3 + QFontMetrics(m_font).ascent()), shownText());
    if (isCountdownShown()) {
        const QFontMetrics metrics(m_font);
        const int x = right - 8 - metrics.horizontalAdvance(m_countdown);
        p.drawText(QPoint(x, 3 + metrics.ascent()), m_countdown);
    }
}

void StatusLine::setCountdownText(const QString& text) {
    if (text != m_countdown) {
        m_countdown = text;
        update();
    }
}

bool StatusLine::isCountdownShown() const {
    if (m_countdown.isEmpty()) {
        return false;
    }
    // Right of the shown text with a gap of its own, inside the frame.
    const QFontMetrics metrics(m_font);
    const int textEnd = 8 + metrics.horizontalAdvance(shownText());
    const int right = clientRect().width() - 4;
    const int start = right - 8 - metrics.horizontalAdvance(m_countdown);
    return start >= textEnd + 3 * metrics.averageCharWidth();
}

QRect StatusLine::clientRect() const {
    return QRect(0, 0, std::max(0, width() - 2), std::max(0, height() - 2));
}
