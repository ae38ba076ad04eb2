// The two private messages of the guest dialogs, as events that carry their
// text with them (the event owns its copy, so nothing is left to free when a
// posted event is never delivered).
#pragma once

#include "store/Post.h"
#include "toolkit/Messages.h"

#include <QObject>
#include <QPointer>
#include <QString>

// NameListResult (1124): the name list's chosen action, queued to its owner.
// wParam is the action; the line is the chosen list line (Edit, Delete and
// Print), at most 80 characters.
enum class NameListAction : int { Edit = 0, Add = -1, Delete = -2, Close = -3, Print = -4 };

class NameListResultEvent : public post::MessageEvent {
  public:
    static constexpr int LineLimit = 80;

    NameListResultEvent(NameListAction action, const QString& line)
        : post::MessageEvent(msg::NameListResult, static_cast<std::intptr_t>(action)),
          m_line(line.left(LineLimit)) {}

    NameListAction action() const { return static_cast<NameListAction>(wParam()); }
    const QString& line() const { return m_line; }

  private:
    QString m_line;
};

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
