// SPDX-License-Identifier: GPL-3.0-or-later
// Our help file format: a set of topics, each with a unique name, a title and
// a body of simple rich text (a small HTML subset that QTextBrowser renders),
// reachable by name and by any of its context numbers. One topic is the
// file's contents page.
//
// Layout on disk (all integers little-endian, strings UTF-8):
//
//   header   magic "ORVHELP\x1A", u16 version (1), u16 0,
//            u32 topic count, u32 contents topic, u32 context count,
//            u32 file title offset, u32 file title length,
//            u32 string area size
//   topics   per topic: name, title and body as (offset, length) pairs
//            into the string area, u32 each
//   contexts per context number: u32 number, u32 topic, sorted by number
//   strings  the string area
//   trailer  u32 CRC-32 of everything before it
//
// Reading checks every length, offset and index, so a truncated or damaged
// file is refused as a whole and never read past its end.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

struct HelpTopic {
    QString name;            // unique within the file; links address topics by it
    QString title;           // shown above the body and in the search results
    QString body;            // simple rich text
    QList<quint32> contexts; // context numbers that open this topic (may be empty)
};

class HelpFile {
  public:
    HelpFile() = default;

    // Builds a file from topics. False (and errorString()) when a name is
    // empty or repeated, a context number is 0 or belongs to two topics, or
    // the contents topic does not exist.
    bool setTopics(const QString& title, const QList<HelpTopic>& topics, int contentsTopic);

    // Reads a file from disk or from its bytes. False when the file is
    // missing, unreadable, truncated or damaged; the object is then empty.
    bool load(const QString& path);
    bool decode(const QByteArray& bytes);
    // The bytes of this file; empty for an empty object.
    QByteArray encode() const;

    bool isValid() const { return !m_topics.isEmpty(); }
    QString errorString() const { return m_error; }

    QString title() const { return m_title; }
    int topicCount() const { return int(m_topics.size()); }
    const HelpTopic& topic(int index) const { return m_topics.at(index); }
    const QList<HelpTopic>& topics() const { return m_topics; }
    int contentsTopic() const { return m_contents; }
    // The topic for a context number or a name, or -1.
    int topicForContext(quint32 context) const { return m_byContext.value(context, -1); }
    int topicNamed(const QString& name) const { return m_byName.value(name, -1); }
    // Every context number that has a topic, ascending.
    QList<quint32> contexts() const;

    // Files larger than this are refused without being read.
    static constexpr qint64 MaximumSize = 16 * 1024 * 1024;

  private:
    bool fail(const QString& why);
    bool index();

    QString m_title;
    QList<HelpTopic> m_topics;
    int m_contents = -1;
    QHash<quint32, int> m_byContext;
    QHash<QString, int> m_byName;
    QString m_error;
};
