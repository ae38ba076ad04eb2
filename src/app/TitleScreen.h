// SPDX-License-Identifier: GPL-3.0-or-later
// The title screen: the picture "Bride16" shown over the main window for
// five seconds at every start, while the user can already work. A plain
// child window of the main window with a one-pixel border; only its timer
// closes it.
#pragma once

#include <QBasicTimer>
#include <QPixmap>
#include <QWidget>

class TitleScreen : public QWidget {
    Q_OBJECT

  public:
    // The title window's timer number and its period.
    static constexpr int kTimerId = 101;
    static constexpr int kDefaultPeriod = 5000;

    // Makes and shows the title window over `client` (the main window's
    // client area). Without the picture nothing is shown and null is
    // returned; otherwise the window, which deletes itself when its timer
    // fires.
    static TitleScreen* showOver(QWidget* client,
                             const QString& pictureName = QStringLiteral("Bride16"));

    // Tests: the period of the timer of every later title window (0 restores
    // the five seconds).
    static void setPeriodForTests(int milliseconds);
    static int period();

    bool isTimerRunning() const { return m_timer.isActive(); }
    const QPixmap& pictureShown() const { return m_picture; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

  private:
    TitleScreen(QWidget* client, const QPixmap& picture);

    QPixmap m_picture;
    QBasicTimer m_timer;
};

// The title screen over the main window's client area (command 1038).
void ShowTitleScreen(QWidget* client);
