// SPDX-License-Identifier: GPL-3.0-or-later
#include "help/HelpSource.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// Translates help source text into a HelpFile, or into a list of errors with line numbers.
// CompileHelpSource makes a Compiler, whose run walks the lines once, gathers them into blocks and
// turns each finished block into HTML through inlineText and link. Links are noted on the way and
// looked up when the walk is over, so a topic may link to a later one. An error does not stop the
// walk; it is stored, and a single one leaves the result without a file.
struct Link {
    QString target; // topic name within this file
    int line = 0;
};

// Holds the errors and links of one source. Neither list is cleared, so an object is good for a
// single run.
class Compiler {
  public:
    explicit Compiler(const QString& sourceName) : m_source(sourceName) {}

    // Only records the message: callers carry on after it, and run looks at m_errors at the end to
    // decide whether there is a file.
    void error(int line, const QString& what) {
        m_errors.append(QStringLiteral("%1:%2: %3").arg(m_source).arg(line).arg(what));
    }

    // Inline markup of one block's text: bold, italic, links and escapes.
    QString inlineText(const QString& text, int line, bool insideLink = false) {
        QString out;
        bool bold = false;
        bool italic = false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            // A backslash makes the next character literal and steps over it, so an escaped
            // asterisk does not reach the tests below. A backslash at the very end has nothing to
            // escape and is put out as itself.
            if (c == u'\\' && i + 1 < text.size()) {
                out += escaped(text.at(++i));
            } else if (c == u'*' && i + 1 < text.size() && text.at(i + 1) == u'*') {
                // The double asterisk must be tested before the single one, or it would be read as
                // italic switched on and straight off again. The marker has two characters, so i
                // moves one extra step.
                out += bold ? QStringLiteral("</b>") : QStringLiteral("<b>");
                bold = !bold;
                ++i;
            } else if (c == u'*') {
                out += italic ? QStringLiteral("</i>") : QStringLiteral("<i>");
                italic = !italic;
            } else if (c == u'[' && !insideLink) {
                // For "[a](#b)" with i at 0, close is 2 and end is 6: the label is the one
                // character from index 1, the target the two characters from index 4. Setting i to
                // end makes the loop go on behind the closing parenthesis.
                const qsizetype close = text.indexOf(QStringLiteral("]("), i + 1);
                const qsizetype end = close < 0 ? -1 : text.indexOf(u')', close + 2);
                if (end < 0) {
                    error(line, QStringLiteral("a link is not closed: \"[text](target)\""));
                    // The text may stop here with bold or italic still open, but the recorded
                    // error already keeps it out of the result.
                    return out;
                }
                const QString label = text.mid(i + 1, close - i - 1);
                const QString target = text.mid(close + 2, end - close - 2).trimmed();
                out += link(label, target, line);
                i = end;
            } else if (c == u']' && !insideLink) {
                error(line,
                      QStringLiteral("a \"]\" without its \"[\"; write \\] for the character"));
            } else {
                // Inside a link's label both square brackets arrive here as plain characters,
                // since insideLink switches off the two tests above. That also keeps links from
                // nesting.
                out += escaped(c);
            }
        }
        if (bold) {
            error(line, QStringLiteral("bold text (**) is not closed"));
            out += QStringLiteral("</b>");
        }
        if (italic) {
            error(line, QStringLiteral("italic text (*) is not closed"));
            out += QStringLiteral("</i>");
        }
        return out;
    }

    QString link(const QString& label, const QString& target, int line) {
        // "#intro" leaves captured(1) empty and puts "intro" in captured(2); "GUESTS.HLP#intro"
        // fills both. The whole target has to match, so capitals in a topic name or a lower-case
        // file ending are refused.
        static const QRegularExpression form(
            QStringLiteral("^(?:([A-Za-z0-9_]+\\.HLP))?#([a-z0-9][a-z0-9-]*)$"));
        const QRegularExpressionMatch m = form.match(target);
        if (!m.hasMatch()) {
            error(line, QStringLiteral("the link target \"%1\" is not #topic or FILE.HLP#topic")
                            .arg(target));
            return escapedText(label);
        }
        if (label.trimmed().isEmpty()) {
            error(line, QStringLiteral("a link without text"));
        }
        if (m.captured(1).isEmpty()) {
            // Only links within this file are kept for the check in run; the topics of another
            // file are not known here.
            m_links.append({m.captured(2), line});
        }
        // Both values go in through one arg call, so a "%1" or "%2" in the label is not taken for
        // a placeholder. The label runs through inlineText again, so it may hold bold and italic.
        return QStringLiteral("<a href=\"%1\">%2</a>")
            .arg(escapedText(target), inlineText(label, line, true));
    }

    // The double quote is escaped too, because link puts such text inside a quoted attribute.
    static QString escaped(QChar c) {
        switch (c.unicode()) {
        case u'&':
            return QStringLiteral("&amp;");
        case u'<':
            return QStringLiteral("&lt;");
        case u'>':
            return QStringLiteral("&gt;");
        case u'"':
            return QStringLiteral("&quot;");
        default:
            return QString(c);
        }
    }
    static QString escapedText(const QString& text) {
        QString out;
        for (QChar c : text) {
            out += escaped(c);
        }
        return out;
    }

    // A small state machine: inTopic tells topic lines from the rest, block is the text still
    // being gathered, and list is the list still open in body. The lambdas share these by
    // reference. Whatever begins something new must flush the old block first, or its text is
    // lost.
    HelpSourceResult run(const QString& text) {
        const QStringList lines = text.split(u'\n');
        // The title is matched lazily so that spaces before the brace stay out of it. "# Last Name
        // {#guest-last-name 2101}" yields "Last Name", "guest-last-name" and " 2101", the last
        // with its leading space.
        static const QRegularExpression heading(QStringLiteral(
            "^# (.+?)\\s*\\{#([a-z0-9][a-z0-9-]*)((?:\\s+[0-9]+(?:-[0-9]+)?)*)\\s*\\}\\s*$"));
        static const QRegularExpression numbered(QStringLiteral("^[0-9]+\\. "));

        QString title;
        QString contentsName = QStringLiteral("contents");
        QList<HelpTopic> topics;
        // Runs parallel to topics: entry i is the source line of topic i, needed for errors found
        // after the walk.
        QList<int> topicLines;
        bool inTopic = false;

        // The block being gathered: its kind, its text so far and its first line.
        enum class Block { None, Paragraph, Bullet, Number, Note, Heading };
        Block block = Block::None;
        QString blockText;
        int blockLine = 0;
        Block list = Block::None; // the list open in the topic, if any
        QString body;

        auto closeList = [&] {
            if (list == Block::Bullet) {
                body += QStringLiteral("</ul>\n");
            } else if (list == Block::Number) {
                body += QStringLiteral("</ol>\n");
            }
            list = Block::None;
        };
        auto flush = [&] {
            if (block == Block::None) {
                return;
            }
            // A note is rendered line by line further down. Running it through inlineText here as
            // well would record its errors and links twice.
            const QString html =
                block == Block::Note ? QString() : inlineText(blockText.trimmed(), blockLine);
            if (block == Block::Bullet || block == Block::Number) {
                // The first item opens the list and flush leaves it open, so items with blank
                // lines between them share one list. A change from bullets to numbers closes the
                // old list first.
                if (list != block) {
                    closeList();
                    body += block == Block::Bullet ? QStringLiteral("<ul>\n")
                                                   : QStringLiteral("<ol>\n");
                    list = block;
                }
                body += QStringLiteral("<li>%1</li>\n").arg(html);
            } else {
                closeList();
                if (block == Block::Heading) {
                    body += QStringLiteral("<h2>%1</h2>\n").arg(html);
                } else if (block == Block::Note) {
                    // A note keeps its lines, so that addresses and wordings read as written.
                    QStringList parts;
                    for (const QString& part : blockText.split(u'\n')) {
                        // Each line is marked up on its own, so bold or italic must close on the
                        // line where it opens. Errors carry the note's first line, the only one
                        // kept.
                        parts.append(inlineText(part.trimmed(), blockLine));
                    }
                    body += QStringLiteral("<table width=\"100%\" cellpadding=\"6\" "
                                           "bgcolor=\"#f6efd9\"><tr><td>%1</td></tr></table>\n")
                                .arg(parts.join(QStringLiteral("<br>")));
                } else {
                    body += QStringLiteral("<p>%1</p>\n").arg(html);
                }
            }
            block = Block::None;
            blockText.clear();
        };
        auto start = [&](Block kind, const QString& textPart, int line) {
            flush();
            block = kind;
            blockText = textPart;
            blockLine = line;
        };
        // Must run before the next topic is appended, since it writes the gathered body to
        // topics.last(). The last topic has no topic line after it, so the end of the walk calls
        // this once more.
        auto finishTopic = [&] {
            flush();
            closeList();
            if (inTopic) {
                if (body.isEmpty()) {
                    error(topicLines.last(),
                          QStringLiteral("the topic \"%1\" has no text").arg(topics.last().name));
                }
                topics.last().body = body;
            }
            body.clear();
        };

        for (int n = 0; n < lines.size(); ++n) {
            const int line = n + 1;
            QString raw = lines.at(n);
            // Sources with CRLF line ends keep the carriage return after the split. Without this
            // cut, a lone ">" would not be recognised below.
            if (raw.endsWith(u'\r')) {
                raw.chop(1);
            }
            // Skipped without a flush, so a comment in the middle of a paragraph does not split
            // it. The percent sign must stand in the first column.
            if (raw.startsWith(u'%')) {
                continue;
            }
            if (raw.startsWith(QStringLiteral("# "))) {
                finishTopic();
                const QRegularExpressionMatch m = heading.match(raw);
                if (!m.hasMatch()) {
                    error(line, QStringLiteral("a topic line reads \"# Title {#name numbers}\""));
                    inTopic = false;
                    continue;
                }
                HelpTopic t;
                t.title = m.captured(1);
                t.name = m.captured(2);
                const QStringList numbers = m.captured(3).split(
                    QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
                for (const QString& item : numbers) {
                    const QStringList range = item.split(u'-');
                    bool okFirst = false;
                    bool okLast = false;
                    const quint32 first = range.first().toUInt(&okFirst);
                    const quint32 last = range.last().toUInt(&okLast);
                    // A single number has equal first and last. Testing last < first before
                    // subtracting keeps the unsigned difference from wrapping. 3511-3520 has a
                    // difference of 9 and adds 10 numbers; the widest range allowed adds 1001.
                    // Values beyond 32 bits make toUInt fail and are refused here too.
                    if (!okFirst || !okLast || first == 0 || last < first || last - first > 1000) {
                        error(line,
                              QStringLiteral("\"%1\" is not a context number or range").arg(item));
                        continue;
                    }
                    for (quint32 c = first; c <= last; ++c) {
                        t.contexts.append(c);
                    }
                }
                topics.append(t);
                topicLines.append(line);
                inTopic = true;
                continue;
            }
            // Reached before the first topic and after a malformed topic line. In the second case,
            // once some topic exists, lines are passed over in silence because the topic line has
            // already been reported.
            if (!inTopic) {
                if (raw.trimmed().isEmpty()) {
                    continue;
                }
                if (topics.isEmpty() && raw.startsWith(QStringLiteral("Title:"))) {
                    title = raw.mid(6).trimmed();
                } else if (topics.isEmpty() && raw.startsWith(QStringLiteral("Contents:"))) {
                    contentsName = raw.mid(9).trimmed();
                } else if (topics.isEmpty()) {
                    error(line, QStringLiteral("only \"Title:\" and \"Contents:\" lines may come "
                                               "before the first topic"));
                }
                continue;
            }
            if (raw.trimmed().isEmpty()) {
                flush();
                continue;
            }
            if (raw.startsWith(QStringLiteral("## "))) {
                // A heading is one line long, so it is flushed at once and the next line cannot
                // join it.
                start(Block::Heading, raw.mid(3), line);
                flush();
            } else if (raw.startsWith(QStringLiteral("- "))) {
                start(Block::Bullet, raw.mid(2), line);
            } else if (numbered.match(raw).hasMatch()) {
                // Only the text behind the first space is kept: "12. Open" gives "Open". The HTML
                // list counts for itself, so the source's own figures do not matter.
                start(Block::Number, raw.mid(raw.indexOf(u' ') + 1), line);
            } else if (raw.startsWith(QStringLiteral("> ")) || raw == QStringLiteral(">")) {
                if (block == Block::Note) {
                    // A lone ">" adds an empty part, which shows as a blank line in the note.
                    blockText += u'\n' + raw.mid(1).trimmed();
                } else {
                    start(Block::Note, raw.mid(1), line);
                }
            } else if (block == Block::None) {
                start(Block::Paragraph, raw, line);
            } else if ((block == Block::Bullet || block == Block::Number) &&
                       !raw.startsWith(u' ')) {
                // A line flush with the margin after a list item starts a paragraph.
                start(Block::Paragraph, raw, line);
            } else {
                // Joins a wrapped line with one space, whatever its indent. A line without ">"
                // directly after a note also lands here and continues the note's last line.
                blockText += u' ' + raw.trimmed();
            }
        }
        finishTopic();

        if (title.isEmpty()) {
            error(1, QStringLiteral("the source has no \"Title:\" line"));
        }
        QHash<QString, int> names;     // name -> line of its topic
        QHash<quint32, int> contextAt; // context number -> line of its topic
        for (int i = 0; i < topics.size(); ++i) {
            const HelpTopic& t = topics.at(i);
            const int line = topicLines.at(i);
            // The first topic keeps the name or number, and later ones are reported against its
            // line. A number repeated within one topic is caught as well.
            if (names.contains(t.name)) {
                error(line, QStringLiteral("the topic name \"%1\" is already used on line %2")
                                .arg(t.name)
                                .arg(names.value(t.name)));
            } else {
                names.insert(t.name, line);
            }
            for (quint32 c : t.contexts) {
                if (contextAt.contains(c)) {
                    error(line, QStringLiteral("the context number %1 already belongs to the "
                                               "topic on line %2")
                                    .arg(c)
                                    .arg(contextAt.value(c)));
                } else {
                    contextAt.insert(c, line);
                }
            }
        }
        for (const Link& l : m_links) {
            if (!names.contains(l.target)) {
                error(l.line, QStringLiteral("the link goes to \"%1\", which is no topic of this "
                                             "file")
                                  .arg(l.target));
            }
        }
        int contents = -1;
        for (int i = 0; i < topics.size(); ++i) {
            if (topics.at(i).name == contentsName) {
                contents = i;
            }
        }
        if (contents < 0) {
            error(1, QStringLiteral("there is no contents topic \"%1\"").arg(contentsName));
        }

        HelpSourceResult result;
        if (m_errors.isEmpty() && !result.file.setTopics(title, topics, contents)) {
            error(1, result.file.errorString());
        }
        // Copied after the last step that can fail. Callers get a file or errors, never both.
        result.errors = m_errors;
        if (!result.errors.isEmpty()) {
            result.file = HelpFile();
        }
        return result;
    }

  private:
    QString m_source;
    QStringList m_errors;
    QList<Link> m_links;
};

} // namespace

HelpSourceResult CompileHelpSource(const QString& text, const QString& sourceName) {
    return Compiler(sourceName).run(text);
}
