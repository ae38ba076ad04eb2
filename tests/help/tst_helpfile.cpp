// SPDX-License-Identifier: GPL-3.0-or-later
// The help file format and the help source compiler: what is written is read
// back whole, damaged files are refused without a crash, and the generator
// turns sources into files (and refuses broken sources).
#include "help/HelpFile.h"
#include "help/HelpSource.h"
#include "support/DataDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// The standard CRC-32 (zip, PNG), written independently of the reader.
quint32 Crc32(const QByteArray& data) {
    // The register starts with all bits set and is inverted at the end. The polynomial is in its
    // reflected form, so each step tests the low bit and shifts right.
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : data) {
        // The cast drops the sign. Where char is signed, a byte of 0xFF would otherwise widen to
        // 0xFFFFFFFF and disturb the whole register instead of its low eight bits.
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k) {
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
    }
    return ~crc;
}

// Replaces the trailer so that a deliberately changed file passes the checksum
// and reaches the structural checks.
QByteArray Resealed(QByteArray bytes) {
    // The old trailer has to go before the new checksum is computed, because the checksum covers
    // just the bytes in front of it. An input shorter than four bytes becomes empty here, and the
    // result is then a bare checksum.
    bytes.chop(4);
    char crc[4];
    qToLittleEndian(Crc32(bytes), crc);
    bytes.append(crc, 4);
    return bytes;
}

// Overwrites four bytes in place, so the array keeps its size and the fields behind it keep their
// offsets. The caller must make sure that at + 4 does not pass the end of the array.
void PutU32(QByteArray& bytes, qsizetype at, quint32 value) {
    qToLittleEndian(value, bytes.data() + at);
}

// Builds four topics whose order the tests rely on: index 0 has no context numbers, 1 has three, 2
// has an empty body and 3 a long one. That gives six context numbers in all, and topic 0 is the
// contents. Adding or moving a topic here also changes the offsets and indexes used in
// refusesResealedDamage_data.
HelpFile SampleFile() {
    QList<HelpTopic> topics;
    topics.append({QStringLiteral("contents"),
                   QStringLiteral("Contents"),
                   QStringLiteral("<p>See <a href=\"#gifts\">gifts</a>.</p>"),
                   {}});
    // The numbers are given out of order, while roundTrip expects contexts() to list them
    // ascending. The text outside ASCII makes the length in UTF-8 bytes differ from the length in
    // characters, so a mix-up of the two shows in the comparison.
    topics.append({QStringLiteral("gifts"),
                   QStringLiteral("Gifts — “Wedding” & shower"),
                   QStringLiteral("<p>Thank-you notes, Ünïcödé, 婚礼.</p>"),
                   {2704, 2701, 2708}});
    topics.append({QStringLiteral("empty-body"), QStringLiteral("No text"), QString(), {3901}});
    // The body has 20010 characters, which makes the encoded sample more than 20000 bytes long.
    // Other tests count on that size when they cut the file or enter lengths meant to exceed it.
    topics.append({QStringLiteral("long"),
                   QStringLiteral("Long"),
                   QString(20000, u'x') + QStringLiteral("<b>end</b>"),
                   {64044, 26640}});
    HelpFile file;
    const bool ok = file.setTopics(QStringLiteral("Sample Help"), topics, 0);
    Q_ASSERT(ok);
    return file;
}

// The generator is looked for in a tools directory beside the program directory, so it has to be
// built before the two generator tests run.
QString HelpgenPath() {
    return QDir(ProgramDir()).filePath(QStringLiteral("../tools/helpgen"));
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// the slot of the same name without that ending, which then runs once for each row.
class TestHelpFile : public QObject {
    Q_OBJECT

  private slots:
    void crcOfTheTestIsTheStandardOne() {
        // This is the well-known check value of CRC-32 for the nine digits. It anchors the helper,
        // on which both the trailer comparison in roundTrip and the resealed files depend.
        QCOMPARE(Crc32(QByteArrayLiteral("123456789")), 0xCBF43926u);
    }

    void roundTrip() {
        const HelpFile original = SampleFile();
        const QByteArray bytes = original.encode();
        // The trailer is the standard CRC-32 of everything before it.
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + bytes.size() - 4),
                 Crc32(bytes.left(bytes.size() - 4)));

        HelpFile read;
        QVERIFY2(read.decode(bytes), qPrintable(read.errorString()));
        QCOMPARE(read.title(), original.title());
        QCOMPARE(read.topicCount(), original.topicCount());
        QCOMPARE(read.contentsTopic(), 0);
        for (int i = 0; i < original.topicCount(); ++i) {
            // The comparison is with the topic as the original file object holds it, not with the
            // list handed to setTopics, so both sides have been through the same acceptance step.
            const HelpTopic& a = original.topic(i);
            const HelpTopic& b = read.topic(i);
            QCOMPARE(b.name, a.name);
            QCOMPARE(b.title, a.title);
            QCOMPARE(b.body, a.body);
            QCOMPARE(b.contexts, a.contexts);
            // Both lookups must lead back to the same index, which ties the names and the context
            // table to the order of the topics.
            QCOMPARE(read.topicNamed(a.name), i);
            for (quint32 c : a.contexts) {
                QCOMPARE(read.topicForContext(c), i);
            }
        }
        QCOMPARE(read.contexts(), (QList<quint32>{2701, 2704, 2708, 3901, 26640, 64044}));
        // 2702 lies between the assigned numbers 2701 and 2704, so this shows that a lookup needs
        // an exact match and does not settle for a neighbour.
        QCOMPARE(read.topicForContext(2702), -1);
        QCOMPARE(read.topicNamed(QStringLiteral("nothing")), -1);
        // Encoding is deterministic, so generated files only change with their source.
        QCOMPARE(read.encode(), bytes);
    }

    void roundTripThroughDisk() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("SAMPLE.HLP"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(SampleFile().encode());
        // Closing flushes the buffered bytes, so that load, which opens the path separately, finds
        // the complete file.
        out.close();
        HelpFile read;
        QVERIFY2(read.load(path), qPrintable(read.errorString()));
        QCOMPARE(read.topicForContext(2708), 1);
    }

    void refusesInconsistentTopics_data() {
        QTest::addColumn<QList<HelpTopic>>("topics");
        QTest::addColumn<int>("contents");
        // Both a and b are acceptable together. Each row below spoils a single property, so a
        // refusal can be traced to that property.
        const HelpTopic a{QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("x"), {2101}};
        const HelpTopic b{QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("y"), {2102}};
        HelpTopic sameName = b;
        sameName.name = a.name;
        HelpTopic sameContext = b;
        sameContext.contexts = {2101};
        HelpTopic zero = b;
        zero.contexts = {0};
        HelpTopic noName = b;
        noName.name.clear();
        QTest::newRow("no topics") << QList<HelpTopic>{} << 0;
        // Two topics have the indexes 0 and 1, so 2 is the first index past the end.
        QTest::newRow("contents missing") << QList<HelpTopic>{a, b} << 2;
        QTest::newRow("contents negative") << QList<HelpTopic>{a, b} << -1;
        QTest::newRow("name twice") << QList<HelpTopic>{a, sameName} << 0;
        // Number 2101 would belong to both topics, and a lookup by number could not tell which one
        // to show.
        QTest::newRow("context twice") << QList<HelpTopic>{a, sameContext} << 0;
        QTest::newRow("context zero") << QList<HelpTopic>{a, zero} << 0;
        QTest::newRow("no name") << QList<HelpTopic>{a, noName} << 0;
    }
    void refusesInconsistentTopics() {
        QFETCH(QList<HelpTopic>, topics);
        QFETCH(int, contents);
        HelpFile file;
        QVERIFY(!file.setTopics(QStringLiteral("T"), topics, contents));
        // A refusal has to leave the object invalid and with a message, and encode must then give
        // an empty array, so that an unusable file cannot be written out by mistake.
        QVERIFY(!file.isValid());
        QVERIFY(!file.errorString().isEmpty());
        QVERIFY(file.encode().isEmpty());
    }

    // Every shorter prefix and every single changed byte of a sound file is
    // refused.
    void refusesEveryTruncationAndEveryChangedByte() {
        QList<HelpTopic> topics{
            {QStringLiteral("contents"), QStringLiteral("C"), QStringLiteral("<p>c</p>"), {}},
            {QStringLiteral("t"), QStringLiteral("T"), QStringLiteral("<p>t</p>"), {3001, 3002}}};
        HelpFile small;
        QVERIFY(small.setTopics(QStringLiteral("Small"), topics, 0));
        const QByteArray bytes = small.encode();
        // Without this check an empty encoding would let both loops below pass without testing
        // anything.
        QVERIFY(!bytes.isEmpty());
        // The cut runs from no bytes at all up to one byte short of the whole, so it falls inside
        // each part of the file, the trailer included.
        for (qsizetype n = 0; n < bytes.size(); ++n) {
            HelpFile file;
            QVERIFY2(!file.decode(bytes.left(n)), qPrintable(QString::number(n)));
            QVERIFY(!file.isValid());
        }
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            // The masks change the lowest bit, the highest bit and all eight bits. None of them is
            // zero, so the byte always differs: 0x50, for example, becomes 0x51, 0xD0 and 0xAF.
            for (quint8 flip : {quint8(0x01), quint8(0x80), quint8(0xFF)}) {
                QByteArray changed = bytes;
                changed[i] = char(quint8(changed[i]) ^ flip);
                HelpFile file;
                QVERIFY2(!file.decode(changed), qPrintable(QStringLiteral("byte %1").arg(i)));
            }
        }
        // Surplus data counts as damage too. With one more byte at the end, the last four bytes
        // are no longer the checksum that was written.
        QByteArray longer = bytes;
        longer.append('\0');
        HelpFile file;
        QVERIFY(!file.decode(longer));
    }

    // Damage that still carries a correct checksum: the structure itself is
    // checked before anything is read through it.
    void refusesResealedDamage_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = SampleFile().encode();
        // Header fields: 12 topic count, 16 contents, 20 context count,
        // 24 title offset, 28 title length, 32 string area size; topics at 36.
        auto with = [&](qsizetype at, quint32 value) {
            QByteArray b = good;
            PutU32(b, at, value);
            return Resealed(b);
        };
        // The context table follows the header of 36 bytes and four topic records of 24 bytes
        // each, so it starts at 132. An entry holds the context number first and the topic index
        // four bytes later.
        const qsizetype contextsAt = 36 + 4 * 24;
        QTest::newRow("version 2") << [&] {
            QByteArray b = good;
            // The signature takes up bytes 0 to 7, and the version starts right behind it, with
            // its low byte first.
            b[8] = 2;
            return Resealed(b);
        }();
        QTest::newRow("topic count 0") << with(12, 0);
        // In 32-bit arithmetic this count times 24 wraps to 0xFFFFFFE8, so a table size has to be
        // checked in a wider type or before the multiplication.
        QTest::newRow("topic count huge") << with(12, 0xFFFFFFFFu);
        // A fifth record would take in bytes 132 to 155, where the context table begins, so the
        // tables no longer fit the count.
        QTest::newRow("topic count one more") << with(12, 5);
        // The sample has topics 0 to 3, which makes 4 the first index out of range.
        QTest::newRow("contents beyond topics") << with(16, 4);
        QTest::newRow("context count huge") << with(20, 0x7FFFFFFFu);
        QTest::newRow("title beyond strings") << with(24, 0xFFFFFFF0u);
        // The length is 1048576 bytes, more than the whole sample, although the offset in front of
        // it is still good.
        QTest::newRow("title too long") << with(28, 0x00100000u);
        QTest::newRow("string size wrong") << with(32, 3);
        // The first body is 38 bytes long. Added to this offset in 32 bits it wraps to 37, which
        // would look like a harmless end position.
        QTest::newRow("topic body offset huge") << with(36 + 16, 0xFFFFFFFFu);
        // Here the offset is good and the length is not. A 32-bit sum would end one byte before a
        // nonzero offset and so seem to lie inside the string area.
        QTest::newRow("topic body length huge") << with(36 + 20, 0xFFFFFFFFu);
        QTest::newRow("context to missing topic") << with(contextsAt + 4, 9);
        QTest::newRow("context number 0") << with(contextsAt, 0);
        // The first entry holds 2701 and the next 2704. Raising the first to 99999 breaks the
        // ascending order of the table.
        QTest::newRow("contexts out of order") << with(contextsAt, 99999);
        QTest::newRow("topic names equal") << [&] {
            // Point the second topic's name at the first one's.
            QByteArray b = good;
            // The second record starts at 36 + 24 = 60. Both its name offset and its name length
            // are replaced, so the two topics share one stored name and each reference is in range
            // by itself.
            PutU32(b, 36 + 24, qFromLittleEndian<quint32>(b.constData() + 36));
            PutU32(b, 36 + 28, qFromLittleEndian<quint32>(b.constData() + 40));
            return Resealed(b);
        }();
        QTest::newRow("invalid UTF-8") << [&] {
            QByteArray b = good;
            // The title is plain ASCII, so its UTF-8 bytes can be searched for directly. 0xC3
            // opens a two-byte sequence, but 0x28 is no continuation byte. The length stays the
            // same, so nothing but the encoding is wrong.
            const qsizetype title = b.indexOf("Sample Help");
            b[title] = char(0xC3);
            b[title + 1] = char(0x28);
            return Resealed(b);
        }();
    }
    void refusesResealedDamage() {
        QFETCH(QByteArray, bytes);
        HelpFile file;
        QVERIFY(!file.decode(bytes));
        QVERIFY(!file.isValid());
        // In the sample 2701 belongs to topic 1. Finding nothing here shows that a failed decode
        // leaves no half-read context table behind.
        QCOMPARE(file.topicForContext(2701), -1);
    }

    void refusesGarbage() {
        // The fixed seed gives the same bytes in each run, so a failure can be repeated.
        QRandomGenerator random(20240617);
        for (int round = 0; round < 400; ++round) {
            QByteArray bytes(random.bounded(1, 600), Qt::Uninitialized);
            for (char& c : bytes) {
                c = char(random.bounded(256));
            }
            // Of the 400 rounds, 200 are plain noise, 100 have just the right signature, and 100
            // have the signature and a matching checksum, which lets them get further into the
            // reader.
            if (round % 2) {
                // An array shorter than eight bytes is replaced as a whole and grows to eight.
                // This has to come before the resealing, since the checksum covers the signature.
                bytes.replace(0, qMin<qsizetype>(8, bytes.size()), "ORVHELP\x1A");
            }
            if (round % 4 == 3) {
                bytes = Resealed(bytes);
            }
            HelpFile file;
            QVERIFY(!file.decode(bytes));
        }
    }

    void loadRefusesWhatIsNoHelpFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        // A null array stands for a file that is not created, while the literal in the next row is
        // empty but not null and gives a file of zero bytes.
        QTest::newRow("missing") << QStringLiteral("MISSING.HLP") << QByteArray();
        QTest::newRow("empty") << QStringLiteral("EMPTY.HLP") << QByteArrayLiteral("");
        QTest::newRow("text") << QStringLiteral("TEXT.HLP")
                              << QByteArrayLiteral("Title: not compiled\n# Contents {#contents}\n");
        QTest::newRow("directory") << QStringLiteral("DIR.HLP") << QByteArray();
        // The cut at 200 lies behind the header and the topic table, which end at 132, so the
        // topic records are whole but the strings they point to are mostly gone.
        QTest::newRow("half a file")
            << QStringLiteral("HALF.HLP") << SampleFile().encode().left(200);
    }
    void loadRefusesWhatIsNoHelpFile() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (name == QLatin1String("DIR.HLP")) {
            QVERIFY(QDir(dir.path()).mkdir(name));
        } else if (!content.isNull()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        HelpFile file;
        QVERIFY(!file.load(path));
        QVERIFY(!file.isValid());
        QVERIFY(!file.errorString().isEmpty());
    }

    void loadRefusesOversizedFileUnread() {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("BIG.HLP")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The size is one byte over the limit. Extending the file with resize avoids building that
        // much data in memory.
        QVERIFY(f.resize(HelpFile::MaximumSize + 1));
        f.close();
        HelpFile file;
        QVERIFY(!file.load(f.fileName()));
    }

    void compilesMarkup_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("body");
        // The head ends with an open topic, so the text each row adds becomes the body of topic t.
        // Its contents topic links to that topic, which keeps the link valid in each row.
        const QString head = QStringLiteral("Title: T\n# Contents {#contents}\nSee [it](#t).\n"
                                            "# Topic {#t 2101}\n");
        QTest::newRow("paragraph lines joined")
            << head + QStringLiteral("One\ntwo.\n\nThree.\n")
            << QStringLiteral("<p>One two.</p>\n<p>Three.</p>\n");
        QTest::newRow("bold, italic, escapes")
            << head + QStringLiteral("**OK** and *Cancel* \\*\\*\\* 3 < 4 & \"q\"\n")
            << QStringLiteral(
                   "<p><b>OK</b> and <i>Cancel</i> *** 3 &lt; 4 &amp; &quot;q&quot;</p>\n");
        // An indented line continues the bullet above it, while a line at the margin ends the list
        // and starts a paragraph.
        QTest::newRow("bullets with continuation")
            << head + QStringLiteral("- first\n  goes on\n- second\nAfter.\n")
            << QStringLiteral(
                   "<ul>\n<li>first goes on</li>\n<li>second</li>\n</ul>\n<p>After.</p>\n");
        QTest::newRow("numbers then bullets")
            << head + QStringLiteral("1. one\n2. two\n\n- dot\n")
            << QStringLiteral(
                   "<ol>\n<li>one</li>\n<li>two</li>\n</ol>\n<ul>\n<li>dot</li>\n</ul>\n");
        // Lines of a note keep their breaks as <br>, unlike the lines of a paragraph, which are
        // joined with a space.
        QTest::newRow("heading and note")
            << head + QStringLiteral("## Sub\n> Careful:\n> two lines.\n")
            << QStringLiteral(
                   "<h2>Sub</h2>\n<table width=\"100%\" cellpadding=\"6\" "
                   "bgcolor=\"#f6efd9\"><tr><td>Careful:<br>two lines.</td></tr></table>\n");
        QTest::newRow("links") << head + QStringLiteral(
                                             "[Back](#contents), [**tips**](TIPS.HLP#budget).\n")
                               << QStringLiteral(
                                      "<p><a href=\"#contents\">Back</a>, "
                                      "<a href=\"TIPS.HLP#budget\"><b>tips</b></a>.</p>\n");
        QTest::newRow("comments skipped")
            << head + QStringLiteral("% a remark\nText.\n") << QStringLiteral("<p>Text.</p>\n");
    }
    void compilesMarkup() {
        QFETCH(QString, source);
        QFETCH(QString, body);
        const HelpSourceResult r = CompileHelpSource(source, QStringLiteral("s.txt"));
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join(u'\n')));
        const int t = r.file.topicForContext(2101);
        QVERIFY(t >= 0);
        QCOMPARE(r.file.topic(t).title, QStringLiteral("Topic"));
        QCOMPARE(r.file.topic(t).body, body);
        QCOMPARE(r.file.title(), QStringLiteral("T"));
        QCOMPARE(r.file.topic(r.file.contentsTopic()).name, QStringLiteral("contents"));
    }

    void compilesContextRanges() {
        // A "Contents:" line names the contents topic, so none has to be called "contents". The
        // range includes both ends: 3511-3513 gives three numbers, and 3520 stands alone.
        const HelpSourceResult r =
            CompileHelpSource(QStringLiteral("Title: T\nContents: start\n# Start {#start}\nText.\n"
                                             "# Fields {#fields 3511-3513 3520}\nText.\n"),
                              QStringLiteral("s.txt"));
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join(u'\n')));
        QCOMPARE(r.file.contentsTopic(), 0);
        QCOMPARE(r.file.contexts(), (QList<quint32>{3511, 3512, 3513, 3520}));
    }

    void reportsSourceErrors_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("error");
        const QString ok = QStringLiteral("Title: T\n# Contents {#contents}\nText.\n");
        QTest::newRow("no title") << QStringLiteral("# Contents {#contents}\nText.\n")
                                  << QStringLiteral("s.txt:1: the source has no \"Title:\" line");
        QTest::newRow("no contents")
            << QStringLiteral("Title: T\n# Other {#other}\nText.\n")
            << QStringLiteral("s.txt:1: there is no contents topic \"contents\"");
        QTest::newRow("bad heading") << ok + QStringLiteral("# Missing braces\nText.\n")
                                     << QStringLiteral("s.txt:4: a topic line reads");
        QTest::newRow("name twice") << ok + QStringLiteral("# Again {#contents}\nText.\n")
                                    << QStringLiteral("s.txt:4: the topic name \"contents\" is "
                                                      "already used on line 2");
        // The clash is inside the range 2100-2102, not at its ends, so the numbers have to be
        // compared one by one after the range is expanded.
        QTest::newRow("number twice")
            << ok + QStringLiteral("# A {#a 2101}\nText.\n# B {#b 2100-2102}\nText.\n")
            << QStringLiteral("s.txt:6: the context number 2101 already belongs to the topic on "
                              "line 4");
        QTest::newRow("bad range") << ok + QStringLiteral("# A {#a 2110-2101}\nText.\n")
                                   << QStringLiteral("s.txt:4: \"2110-2101\" is not a context");
        QTest::newRow("link to nowhere") << ok + QStringLiteral("# A {#a}\nSee [x](#nowhere).\n")
                                         << QStringLiteral("s.txt:5: the link goes to \"nowhere\"");
        QTest::newRow("link form") << ok + QStringLiteral("# A {#a}\nSee [x](http://x).\n")
                                   << QStringLiteral("s.txt:5: the link target \"http://x\"");
        QTest::newRow("unclosed link") << ok + QStringLiteral("# A {#a}\nSee [x(#a).\n")
                                       << QStringLiteral("s.txt:5: a link is not closed");
        QTest::newRow("unclosed bold") << ok + QStringLiteral("# A {#a}\nVery **bold.\n")
                                       << QStringLiteral("s.txt:5: bold text (**) is not closed");
        QTest::newRow("empty topic") << ok + QStringLiteral("# A {#a}\n\n")
                                     << QStringLiteral("s.txt:4: the topic \"a\" has no text");
        // Dropping the first nine characters removes "Title: T" and its line end, so the title is
        // not given twice and the stray line is the one fault.
        QTest::newRow("stray header") << QStringLiteral("Title: T\nAuthor: x\n") + ok.mid(9)
                                      << QStringLiteral("s.txt:2: only \"Title:\"");
    }
    void reportsSourceErrors() {
        QFETCH(QString, source);
        QFETCH(QString, error);
        const HelpSourceResult r = CompileHelpSource(source, QStringLiteral("s.txt"));
        QVERIFY(!r.file.isValid());
        bool found = false;
        for (const QString& e : r.errors) {
            // The expected text is the start of a message, and it may be any message in the list,
            // since one mistake can lead to more than one report.
            found = found || e.startsWith(error);
        }
        QVERIFY2(found, qPrintable(r.errors.join(u'\n')));
    }

    // The generator the build runs: source in, help file out, read back.
    void generatorWritesWhatTheReaderReads() {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("S.txt"));
        const QString output = dir.filePath(QStringLiteral("S.HLP"));
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file is opened without text mode, so the CRLF line ends and the UTF-8 bytes of the
        // dash reach the generator unchanged. The expected body further down has no carriage
        // returns.
        f.write("Title: Small Help\r\n\r\n# Contents {#contents}\r\nGo to [gifts](#gifts).\r\n"
                "# Gifts \xe2\x80\x94 wedding {#gifts 2701-2708}\r\nThe **gift**.\r\n");
        f.close();
        // The call waits until the generator has ended, so the output can be read right away. A
        // program that cannot be started gives a negative result, which also fails here.
        QCOMPARE(QProcess::execute(HelpgenPath(), {source, output}), 0);
        HelpFile file;
        QVERIFY2(file.load(output), qPrintable(file.errorString()));
        QCOMPARE(file.title(), QStringLiteral("Small Help"));
        QCOMPARE(file.topic(file.contentsTopic()).name, QStringLiteral("contents"));
        // Both ends of the range 2701-2708 are included, so eight numbers have to lead to the same
        // topic.
        for (quint32 c = 2701; c <= 2708; ++c) {
            QCOMPARE(file.topic(file.topicForContext(c)).title, QStringLiteral("Gifts — wedding"));
        }
        QCOMPARE(file.topic(file.topicForContext(2701)).body,
                 QStringLiteral("<p>The <b>gift</b>.</p>\n"));
    }

    void generatorFailsOnABrokenSourceAndWritesNothing() {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("BAD.txt"));
        const QString output = dir.filePath(QStringLiteral("BAD.HLP"));
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Title: Bad\n# Contents {#contents}\nSee [x](#missing).\n");
        f.close();
        QProcess p;
        p.start(HelpgenPath(), {source, output});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 1);
        // The message is searched for inside the output, so the test holds whether or not a
        // directory is printed in front of the file name.
        QVERIFY(QString::fromUtf8(p.readAllStandardError())
                    .contains(QStringLiteral("BAD.txt:3: the link goes to \"missing\"")));
        QVERIFY(!QFile::exists(output));
    }
};

// This main function creates a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(TestHelpFile)
#include "tst_helpfile.moc"
