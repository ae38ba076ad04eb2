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

// These names are the keys of m_files as well as the files to load. Lookup is case-sensitive, so a
// link into another file has to spell its name exactly as here.
const QStringList HelpFiles = {QStringLiteral("NUPTOVA.HLP"), QStringLiteral("TIPS.HLP"),
                               QStringLiteral("ETIQUETT.HLP"), QStringLiteral("WINHELP.HLP")};

// Collects the targets in the order they stand in the body, repeats included. Only double-quoted
// href attributes match: <a href="#gifts"> gives "#gifts".
QStringList LinksOf(const HelpTopic& topic) {
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    QStringList links;
    for (auto it = href.globalMatch(topic.body); it.hasNext();) {
        links.append(it.next().captured(1));
    }
    return links;
}

} // namespace

// initTestCase fills m_files once, and Qt Test runs it before the other slots, which only read the
// map. If a file fails to load there, Qt Test skips the remaining tests, so they may rely on all
// the files being present.
class TestHelpContent : public QObject {
    Q_OBJECT

    QMap<QString, HelpFile> m_files;

  private slots:
    void initTestCase() {
        for (const QString& name : HelpFiles) {
            HelpFile file;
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
            // Links are counted with repeats, so five links to one topic would pass as well.
            QVERIFY2(LinksOf(contents).size() >= 5, qPrintable(it.key()));
        }
    }

    // The program asks for exactly the numbers of helpctx::All; the main
    // help file must answer each and carry no number nobody asks for.
    void mainFileCoversEveryContextNumberAndNoOther() {
        // QMap::value returns a copy; binding it to a const reference keeps that copy alive to the
        // end of the function.
        const HelpFile& main = m_files.value(QStringLiteral("NUPTOVA.HLP"));
        QSet<quint32> asked;
        QStringList missing;
        for (const helpctx::Entry& e : helpctx::All) {
            asked.insert(e.context);
            // A negative index means that no topic carries the number. Numbers are collected
            // rather than checked one at a time, so that a failure names all the missing ones.
            if (main.topicForContext(e.context) < 0) {
                missing.append(QStringLiteral("%1 (%2)").arg(e.context).arg(QLatin1String(e.name)));
            }
        }
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("no topic for ") + missing.join(QStringLiteral(", "))));
        QStringList unasked;
        // The opposite direction: a number in the file that is absent from helpctx::All is left
        // over or mistyped, and the loop above cannot notice it.
        for (quint32 c : main.contexts()) {
            if (!asked.contains(c)) {
                unasked.append(QString::number(c));
            }
        }
        QVERIFY2(unasked.isEmpty(), qPrintable(QStringLiteral("nobody asks for ") +
                                               unasked.join(QStringLiteral(", "))));
        // The helpers the dialogs and the shell use land on the same topics.
        QCOMPARE(helpctx::ForCommand(1011), helpctx::CmdGuests);
        // Field 113 maps to BudgetBudgeted3, and the comparison after it requires that number to
        // open the same topic as BudgetBudgeted1. One topic may thus carry several numbers.
        QCOMPARE(helpctx::ForBudgetField(113), helpctx::BudgetBudgeted3);
        QCOMPARE(main.topicForContext(helpctx::BudgetBudgeted3),
                 main.topicForContext(helpctx::BudgetBudgeted1));
    }

    // Numbers shared by two askers reach a topic that speaks of both.
    void sharedNumbersExplainBothUses_data() {
        QTest::addColumn<quint32>("context");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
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
        QVERIFY(t >= 0);
        // The search runs on plain text, because tags or entities inside a phrase would break a
        // match on the HTML. It is case-sensitive, so the phrases must be worded as in the topic.
        const QString text = QTextDocumentFragment::fromHtml(main.topic(t).body).toPlainText();
        QVERIFY2(text.contains(first), qPrintable(text));
        QVERIFY2(text.contains(second), qPrintable(text));
    }

    void everyLinkLeadsToATopic() {
        QStringList broken;
        for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
            for (const HelpTopic& t : it.value().topics()) {
                for (const QString& link : LinksOf(t)) {
                    const QUrl url(link);
                    // A link without a path stays in its own file: "#gifts" has an empty path and
                    // the fragment "gifts", while "TIPS.HLP#budget" names the file first.
                    const QString fileName = url.path().isEmpty() ? it.key() : url.path();
                    const auto target = m_files.constFind(fileName);
                    // The end check must come first, since the second half dereferences target.
                    if (target == m_files.cend() || target->topicNamed(url.fragment()) < 0) {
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
                for (const QString& link : LinksOf(file.topic(todo.takeLast()))) {
                    const QUrl url(link);
                    const int next = file.topicNamed(url.fragment());
                    // Only links within the same file count, so a topic reached solely from
                    // another help file is still an orphan. Links to unknown names are passed over
                    // here; everyLinkLeadsToATopic reports them.
                    if (url.path().isEmpty() && next >= 0 && !seen.contains(next)) {
                        seen.insert(next);
                        todo.append(next);
                    }
                }
            }
            QStringList orphans;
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
                // Tags are gone by now and runs of white space count as one separator, so this is
                // the number of words a reader sees.
                const qsizetype words =
                    text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)
                        .size();
                // Fourteen words are too few and fifteen pass; a title of blanks counts as
                // missing.
                if (t.title.trimmed().isEmpty() || words < 15) {
                    thin.append(it.key() + u' ' + t.name);
                }
            }
        }
        QVERIFY2(thin.isEmpty(), qPrintable(thin.join(u'\n')));
    }
};

// QTextDocumentFragment belongs to Qt GUI, so this test uses QTEST_MAIN and not the guiless
// variant.
QTEST_MAIN(TestHelpContent)
#include "tst_helpcontent.moc"
