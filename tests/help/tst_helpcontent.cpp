// SPDX-License-Identifier: GPL-3.0-or-later
// The help files the build puts beside the program: they read back, the main
// file has a topic for exactly the context numbers the program asks for, and
// every link leads somewhere.
#include "help/HelpFile.h"
#include "support/DataDir.h"
#include "toolkit/HelpContexts.h"

#include <QDir>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QtTest>

namespace {

// Loads the built help files once into m_files, keyed by file name, and then checks them from
// several sides: context numbers, wording, links and length. LinksOf() supplies the link targets
// both for the check of single links and for the walk from the contents page. Most checks collect
// every failure in a list and test the list at the end, so that one run names all the topics to
// mend. The wording checks turn the topic's HTML into plain text first. The names here have to be
// spelled as the links spell them, because links are looked up by the same keys.
const QStringList HelpFiles = {QStringLiteral("NUPTOVA.HLP"), QStringLiteral("TIPS.HLP"),
                               QStringLiteral("ETIQUETT.HLP"), QStringLiteral("WINHELP.HLP")};

// Returns the targets in the order of the text, repeated ones included. Only href values in double
// quotes are found, so a link written with single quotes would escape the checks.
QStringList LinksOf(const HelpTopic& topic) {
    // Static, so the pattern is compiled once and not for each topic.
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    QStringList links;
    for (auto it = href.globalMatch(topic.body); it.hasNext();) {
        links.append(it.next().captured(1));
    }
    return links;
}

} // namespace

class TestHelpContent : public QObject {
    Q_OBJECT

    QMap<QString, HelpFile> m_files;

  private slots:
    // Qt Test runs this once before the other tests and runs none of them if it fails, so they can
    // take it that every file has been loaded.
    void initTestCase() {
        for (const QString& name : HelpFiles) {
            HelpFile file;
            // The files are looked for beside the program, and the message gives the file's name
            // with the loader's own error text.
            QVERIFY2(file.load(QDir(ProgramDir()).filePath(name)),
                     qPrintable(name + QStringLiteral(": ") + file.errorString()));
            m_files.insert(name, file);
        }
    }

    void everyFileHasATitleAndAContentsPage() {
        for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
            const HelpFile& file = it.value();
            QVERIFY2(!file.title().isEmpty(), qPrintable(it.key()));
            const HelpTopic& contents = file.topic(file.contentsTopic());
            QCOMPARE(contents.name, QStringLiteral("contents"));
            // Five links is the least a contents page may have; the file's name is shown when it
            // has fewer.
            QVERIFY2(LinksOf(contents).size() >= 5, qPrintable(it.key()));
        }
    }

    // The program asks for exactly the numbers of helpctx::All; the main
    // help file must answer each and carry no number nobody asks for.
    void mainFileCoversEveryContextNumberAndNoOther() {
        // value() returns a copy, and binding it to a const reference keeps that copy alive until
        // the end of the function.
        const HelpFile& main = m_files.value(QStringLiteral("NUPTOVA.HLP"));
        QSet<quint32> asked;
        QStringList missing;
        for (const helpctx::Entry& e : helpctx::All) {
            asked.insert(e.context);
            // A negative result means that no topic answers the number. The numbers are gathered
            // with their names, so the message is of use without looking them up.
            if (main.topicForContext(e.context) < 0) {
                missing.append(QStringLiteral("%1 (%2)").arg(e.context).arg(QLatin1String(e.name)));
            }
        }
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("no topic for ") + missing.join(QStringLiteral(", "))));
        // The other direction: numbers found in the help file are compared with the set just
        // filled. Both lists have to be empty for the two sides to match exactly.
        QStringList unasked;
        for (quint32 c : main.contexts()) {
            if (!asked.contains(c)) {
                unasked.append(QString::number(c));
            }
        }
        QVERIFY2(unasked.isEmpty(), qPrintable(QStringLiteral("nobody asks for ") +
                                               unasked.join(QStringLiteral(", "))));
        // The helpers the dialogs and the shell use land on the same topics.
        QCOMPARE(helpctx::ForCommand(1011), helpctx::CmdGuests);
        // Field 113 belongs to the third budgeted amount. It has a constant of its own, yet must
        // reach the same topic as the first amount, as the next check shows.
        QCOMPARE(helpctx::ForBudgetField(113), helpctx::BudgetBudgeted3);
        QCOMPARE(main.topicForContext(helpctx::BudgetBudgeted3),
                 main.topicForContext(helpctx::BudgetBudgeted1));
    }

    // Numbers shared by two askers reach a topic that speaks of both.
    void sharedNumbersExplainBothUses_data() {
        QTest::addColumn<quint32>("context");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // The row is named after the number, and its two texts are one phrase for each of the two
        // uses. A topic that covers only one of them fails.
        QTest::newRow("3301") << helpctx::InviteLabels << "Guest List"
                              << "Labels";
        QTest::newRow("3302") << helpctx::InviteInsideEnvelope << "Place cards"
                              << "Inside Envelope";
        QTest::newRow("3303") << helpctx::InviteOutsideEnvelope << "Labels / Envelopes"
                              << "Outside Envelope";
        QTest::newRow("3306") << helpctx::InviteOutsideWidth << "Services List"
                              << "width of your outer envelopes";
        QTest::newRow("3307") << helpctx::InviteOutsideHeight << "Seating"
                              << "height of your outer envelopes";
    }
    void sharedNumbersExplainBothUses() {
        QFETCH(quint32, context);
        QFETCH(QString, first);
        QFETCH(QString, second);
        const HelpFile& main = m_files.value(QStringLiteral("NUPTOVA.HLP"));
        const int t = main.topicForContext(context);
        // Has to come before topic(t), since a negative t is no index.
        QVERIFY(t >= 0);
        // Plain text, so that markup in the middle of a phrase does not keep it from being found.
        const QString text = QTextDocumentFragment::fromHtml(main.topic(t).body).toPlainText();
        QVERIFY2(text.contains(first), qPrintable(text));
        QVERIFY2(text.contains(second), qPrintable(text));
    }

    // Topics that describe what the planner does now, in its own words,
    // and no longer what it used to do.
    void topicsSayWhatThePlannerDoes_data() {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("says");
        // A phrase that must not appear. An empty one means that the row forbids nothing.
        QTest::addColumn<QString>("notAny");
        QTest::newRow("deleted tables come back on Cancel")
            << "seating-layout" << "If you press Cancel instead, the table comes back with its guests"
            << "even Cancel does not bring";
        QTest::newRow("table names as the tooltip reads them")
            << "seating-layout" << "Table 4, Round, 6 of 8 seats" << "";
        QTest::newRow("nothing stored at once by a deleted table")
            << "saving" << "automatic seating" << "the seat assignments of a table you delete";
        QTest::newRow("budget printing asks first")
            << "budget-print" << "Save changes before printing?" << "open it again with Worksheet";
        QTest::newRow("checklist printouts go on over further pages")
            << "checklist-window" << "goes on over further pages" << "";
        QTest::newRow("restore refuses a backup that does not stand on its own")
            << "restore" << "A backup that does not stand on its own is refused"
            << "only the checklists and the budget stay";
        QTest::newRow("restore asks before it removes a file")
            << "restore" << "the planner asks before it removes it" << "";
        // The match is on any part of the text, so this row bars "today" from the whole topic,
        // even inside a longer phrase.
        QTest::newRow("automatic seating: the save question has Cancel")
            << "seating-automatic" << "Cancel goes back to the plan" << "today";
        QTest::newRow("automatic seating: the current seats")
            << "seating-automatic" << "Replace the current seats?" << "today's seats";
        // Qt Test reads these plain literals as UTF-8, so the accented letters match only while
        // this source file is saved in that encoding.
        QTest::newRow("automatic seating: every unmet wish says why")
            << "seating-automatic" << "table 1 had 1 free seat, the Núñez-Gómez family is 3" << "";
        QTest::newRow("address labels: preview and Help")
            << "address-labels" << "Help in the Address labels dialog shows this topic" << "";
        QTest::newRow("a deleted family's seats go with it")
            << "name-list" << "Deleting a family also removes its members' seats"
            << "but not the seats its members were given";
        QTest::newRow("the data folder") << "data-files" << "orvelle-wedding-planner"
                                         << "in the folder it was started from";
        QTest::newRow("an engine error stops only its own command")
            << "messages" << "the next command works as usual"
            << "stores nothing more until it is started again";
        QTest::newRow("one copy per data folder")
            << "main-window" << "One copy of the planner runs for each data folder"
            << "Only one copy of the planner runs at a time";
        QTest::newRow("place-card picture an inch tall")
            << "place-cards" << "about an inch tall" << "comes out small";
        QTest::newRow("floor plan by keyboard")
            << "seating-layout" << "Space lifts the chosen table" << "";
        QTest::newRow("outside envelope on its own page size")
            << "print-labels-or-outside" << "the page the envelope's own size" << "";
        QTest::newRow("assignments: declined guests left out")
            << "seating-assignments" << "Leave out guests who have declined" << "";
        QTest::newRow("automatic seating: declined guests left out")
            << "seating-automatic" << "Leave out guests who have declined" << "";
        QTest::newRow("place cards: the meal in a corner")
            << "place-cards" << "A mark for each meal" << "";
        QTest::newRow("the caterer's report by table and by guest")
            << "caterer-report" << "By guest" << "";
        QTest::newRow("family members: the details marks")
            << "family-members" << "A for attending or D for declined" << "";
        QTest::newRow("menu choices: a meal in use") << "menu-choices" << "Replace Meal" << "";
        QTest::newRow("restore from a write-protected stick")
            << "restore" << "A backup on a write-protected stick or disc can be restored" << "";
    }
    void topicsSayWhatThePlannerDoes() {
        QFETCH(QString, topic);
        QFETCH(QString, says);
        QFETCH(QString, notAny);
        const HelpFile& main = m_files.value(QStringLiteral("NUPTOVA.HLP"));
        // Found by name and not by context number, so a renamed topic fails here with the name
        // that was looked for.
        const int t = main.topicNamed(topic);
        QVERIFY2(t >= 0, qPrintable(topic));
        // simplified() turns line breaks and runs of blanks into single spaces. A phrase is found
        // even where the help text wraps, but the phrases above have to be written with single
        // spaces themselves.
        const QString text = QTextDocumentFragment::fromHtml(main.topic(t).body)
                                 .toPlainText()
                                 .simplified();
        QVERIFY2(text.contains(says), qPrintable(text));
        // The test for an empty phrase is needed because contains() is true for an empty string,
        // and every row without a forbidden phrase would fail.
        QVERIFY2(notAny.isEmpty() || !text.contains(notAny), qPrintable(text));
    }

    void everyLinkLeadsToATopic() {
        QStringList broken;
        for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
            for (const HelpTopic& t : it.value().topics()) {
                for (const QString& link : LinksOf(t)) {
                    const QUrl url(link);
                    // A link such as "#restore" has no path and stays in its own file, while
                    // "TIPS.HLP#name" names another. The part after # is the topic's name in
                    // either case.
                    const QString fileName = url.path().isEmpty() ? it.key() : url.path();
                    const auto target = m_files.constFind(fileName);
                    // The file is checked first, because target cannot be used when it is the end
                    // of the map. File names are compared with upper and lower case told apart.
                    if (target == m_files.cend() || target->topicNamed(url.fragment()) < 0) {
                        // Reads as file, topic, arrow, link, which is enough to find the place to
                        // correct.
                        broken.append(QStringLiteral("%1 %2 -> %3").arg(it.key(), t.name, link));
                    }
                }
            }
        }
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(u'\n')));
    }

    // A reader who starts at the contents can reach every topic by links.
    void everyTopicCanBeReachedFromItsContents() {
        for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
            const HelpFile& file = it.value();
            QSet<int> seen{file.contentsTopic()};
            QList<int> todo{file.contentsTopic()};
            while (!todo.isEmpty()) {
                // Takes the newest entry first; the order makes no difference, since only the set
                // of topics reached matters.
                for (const QString& link : LinksOf(file.topic(todo.takeLast()))) {
                    const QUrl url(link);
                    const int next = file.topicNamed(url.fragment());
                    // Links into other files are passed over, so a topic that only another file
                    // leads to counts as an orphan. Names that match no topic are skipped here
                    // too.
                    if (url.path().isEmpty() && next >= 0 && !seen.contains(next)) {
                        // Marked when it is added and not when it is taken out, so each topic is
                        // queued once and topics that link to each other do not keep the loop
                        // going.
                        seen.insert(next);
                        todo.append(next);
                    }
                }
            }
            QStringList orphans;
            // Whatever the walk did not mark is listed by name, so a single run shows all the
            // orphans of a file.
            for (int i = 0; i < file.topicCount(); ++i) {
                if (!seen.contains(i)) {
                    orphans.append(file.topic(i).name);
                }
            }
            QVERIFY2(orphans.isEmpty(), qPrintable(it.key() + QStringLiteral(": ") +
                                                   orphans.join(QStringLiteral(", "))));
        }
    }

    // No topic is a stub: each says something in whole sentences.
    void everyTopicHasText() {
        QStringList thin;
        for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
            for (const HelpTopic& t : it.value().topics()) {
                const QString text = QTextDocumentFragment::fromHtml(t.body).toPlainText();
                // Counts the pieces between runs of white space. Empty pieces are skipped, so
                // blanks at either end do not add a word.
                const qsizetype words =
                    text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)
                        .size();
                // Fourteen words are too few and fifteen are enough; a title made only of blanks
                // counts as missing.
                if (t.title.trimmed().isEmpty() || words < 15) {
                    thin.append(it.key() + u' ' + t.name);
                }
            }
        }
        QVERIFY2(thin.isEmpty(), qPrintable(thin.join(u'\n')));
    }
};

QTEST_MAIN(TestHelpContent)
#include "tst_helpcontent.moc"
