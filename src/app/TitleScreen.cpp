// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TitleScreen.h"

#include "store/TestHooks.h"
#include "toolkit/Artwork.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>

namespace {
int g_period = 0;
}

void TitleScreen::setPeriodForTests(int milliseconds) {
    RegisterTestHookReset(&g_period, [] { g_period = 0; });
    g_period = milliseconds;
}
int TitleScreen::period() {
    return g_period > 0 ? g_period : kDefaultPeriod;
}

TitleScreen::TitleScreen(QWidget* client, const QPixmap& picture)
    : QWidget(client), m_picture(picture) {
    setObjectName(QStringLiteral("TitleScreen"));
    setAttribute(Qt::WA_DeleteOnClose);
}

TitleScreen* TitleScreen::showOver(QWidget* client, const QString& pictureName) {
    const QPixmap picture = Picture(pictureName);
    if (picture.isNull() || !client) {
        return nullptr;
    }
    auto* title = new TitleScreen(client, picture);
    const int w = picture.width();
    const int h = picture.height();
    client->window()->update();

    // Centred on the screen's size, measured from the client area's corner.
    QScreen* screen = client->screen() ? client->screen() : QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->size() : QSize(w, h);
    title->setGeometry((screenSize.width() - w) / 2, (screenSize.height() - h) / 2, w + 1, h + 1);
    title->show();
    title->raise();
    title->m_timer.start(period(), title);
    return title;
}

void TitleScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The window's one-pixel border all round; the picture is copied at its
    // own size to the top-left corner of the area inside it, which the
    // border clips.
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(0, 0, width() - 1, height() - 1);
    p.setClipRect(rect().adjusted(1, 1, -1, -1));
    p.drawPixmap(1, 1, m_picture);
}

void TitleScreen::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_timer.timerId()) {
        m_timer.stop();
        close();
        return;
    }
    QWidget::timerEvent(event);
}

void ShowTitleScreen(QWidget* client) {
    TitleScreen::showOver(client);
}
