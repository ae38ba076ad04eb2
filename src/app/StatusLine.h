// SPDX-License-Identifier: GPL-3.0-or-later
// The status line across the bottom of the main window (window class
// "StatusWindow"): shows the help text of the menu item or speed-bar button
// being pressed, and otherwise the program's version line.
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

class StatusLine : public QWidget {
    Q_OBJECT

  public:
    // The longest text the line keeps.
    static constexpr int MaxText = 80;

    explicit StatusLine(QWidget* parent = nullptr);

    // The current text becomes `text` cut to 80 characters (an empty text
    // brings the idle text back), and the line is repainted. Setting the
    // widget's window title does the same.
    void SetStatusText(const QString& text);
    QString currentText() const { return m_text; }
    // "Wedding Planner v1.00  " and our notice.
    QString idleText() const { return m_idle; }
    // What the line shows now.
    QString shownText() const { return m_text.isEmpty() ? m_idle : m_text; }

    // The days until the wedding ("120 days to go"), shown at the line's
    // right end whenever it fits beside the shown text, which keeps its
    // place; empty shows nothing there.
    void setCountdownText(const QString& text);
    QString countdownText() const { return m_countdown; }
    // Whether the countdown is drawn at the present width and text.
    bool isCountdownShown() const;

    // The font's character height + 8.
    int lineHeight() const { return m_height; }
    const QFont& lineFont() const { return m_font; }

    // The area inside the line's one-pixel border, in its own coordinates
    // (the painting's origin is the border's inner corner).
    QRect clientRect() const;

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    QFont m_font;
    int m_height = 0;
    QString m_text;
    QString m_idle;
    QString m_countdown;
};
