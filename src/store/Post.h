// SPDX-License-Identifier: GPL-3.0-or-later
// Commands and private messages between windows. "Post" queues the event on
// the receiver, so it is handled after the current handler returns; "send"
// delivers it at once. Windows handle CommandEvent and MessageEvent in their
// event() override.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <cstdint>

namespace post {

// A menu or button command, with its command number (toolkit/Commands.h).
class CommandEvent : public QEvent {
  public:
    static QEvent::Type eventType();
    explicit CommandEvent(int command) : QEvent(eventType()), m_command(command) {}
    int command() const { return m_command; }

  private:
    int m_command;
};

// A private message (1124 to 1130) with its two parameters.
class MessageEvent : public QEvent {
  public:
    static QEvent::Type eventType();
    MessageEvent(int message, std::intptr_t wParam = 0, std::intptr_t lParam = 0)
        : QEvent(eventType()), m_message(message), m_wParam(wParam), m_lParam(lParam) {}
    int message() const { return m_message; }
    std::intptr_t wParam() const { return m_wParam; }
    std::intptr_t lParam() const { return m_lParam; }

  private:
    int m_message;
    std::intptr_t m_wParam;
    std::intptr_t m_lParam;
};

inline void PostCommand(QObject* target, int command) {
    if (target) {
        QCoreApplication::postEvent(target, new CommandEvent(command));
    }
}
inline bool SendCommand(QObject* target, int command) {
    if (!target) {
        return false;
    }
    CommandEvent event(command);
    return QCoreApplication::sendEvent(target, &event);
}
inline void PostMessage(QObject* target, int message, std::intptr_t wParam = 0,
                        std::intptr_t lParam = 0) {
    if (target) {
        QCoreApplication::postEvent(target, new MessageEvent(message, wParam, lParam));
    }
}
inline bool SendMessage(QObject* target, int message, std::intptr_t wParam = 0,
                        std::intptr_t lParam = 0) {
    if (!target) {
        return false;
    }
    MessageEvent event(message, wParam, lParam);
    return QCoreApplication::sendEvent(target, &event);
}

} // namespace post
