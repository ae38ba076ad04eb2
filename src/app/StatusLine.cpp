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
    // The strip's own one-pixel border.
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(0, 0, width() - 1, height() - 1);

    // The sunken frame: dark grey up the left and across the top, white
    // down the right and back along the bottom.
    const int left = 4;
    const int top = 2;
    const int right = width() - 4;
    const int bottom = height() - 3;
    p.setPen(QPen(kShadow, 1));
    p.drawLine(left, bottom, left, top);
    p.drawLine(left, top, right, top);
    p.setPen(QPen(Qt::white, 1));
    p.drawLine(right, top, right, bottom);
    p.drawLine(right, bottom, left, bottom);

    p.setClipRect(QRect(QPoint(left, top), QPoint(right - 2, bottom)));
    p.setFont(m_font);
    p.setPen(Qt::black);
    p.drawText(QRect(8, 3, std::max(0, right - 2 - 8), height() - 3),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, ShownText());
}
