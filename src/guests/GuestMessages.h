// SPDX-License-Identifier: GPL-3.0-or-later
// The private message of the guest dialogs, as an event that carries its
// text with it (the event owns its copy, so nothing is left to free when a
// posted event is never delivered).
#pragma once

#include "store/Post.h"
#include "toolkit/Messages.h"

#include <QObject>
#include <QPointer>
#include <QString>

// GuestTextExchange (1125) between the Family Members dialog and the guest
// dialog. Towards the guest dialog: InsideText (here is the new
// inside-envelope text; the event is accepted when it was stored in the
// record buffer), AskInside and AskLastName (answered at once by a send to
// replyTo). Towards the Family Members dialog: InsideText (the inside text)
// and LastName (the family's last name).
class GuestTextEvent : public post::MessageEvent {
  public:
    enum Code : int { InsideText = 0, AskInside = 1, LastName = 1, AskLastName = 2 };

    GuestTextEvent(int code, const QString& text, QObject* replyTo = nullptr)
        : post::MessageEvent(msg::GuestTextExchange, code), m_text(text), m_replyTo(replyTo) {}

    int code() const { return static_cast<int>(wParam()); }
    const QString& text() const { return m_text; }
    QObject* replyTo() const { return m_replyTo; }

  private:
    QString m_text;
    QPointer<QObject> m_replyTo;
};
