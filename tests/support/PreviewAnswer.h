// SPDX-License-Identifier: GPL-3.0-or-later
// A test's answer to the print preview, which waits for the user: a button
// of the preview ("print", "close", ...) pressed from the event loop as soon
// as the preview has every page.
#pragma once

#include "print/PrintPreview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>

// Presses a button of the print preview as soon as the preview has every
// page, from the event loop (the preview waits for the user).
class PreviewAnswer : public QObject {
  public:
    explicit PreviewAnswer(const char* button) : m_button(QString::fromLatin1(button)) {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* window = qobject_cast<PrintPreviewWindow*>(widget);
                if (window && window->isVisible() &&
                    !window->pageText().endsWith(QStringLiteral("..."))) {
                    if (auto* press = window->findChild<QAbstractButton*>(m_button)) {
                        m_timer.stop();
                        m_pages = window->pageText();
                        press->click();
                    }
                    return;
                }
            }
        });
        m_timer.start(2);
    }
    // The preview's page text when the button was pressed; empty: never shown.
    const QString& pages() const { return m_pages; }

  private:
    QString m_button;
    QString m_pages;
    QTimer m_timer;
};
