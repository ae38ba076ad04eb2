// SPDX-License-Identifier: GPL-3.0-or-later
// Splitting multi-line texts at CR LF, lone CRs and lone LFs, the one place
// that reports, the print device, message boxes and edits take lines from.
#include "text/LineBreaks.h"

#include <QtTest>

class TestLineBreaks : public QObject {
    Q_OBJECT

  private slots:
    void splitLines_data();
    void splitLines();
};

void TestLineBreaks::splitLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("printed"); // SplitLines, LF CR two breaks
    QTest::addColumn<QStringList>("shown");   // SplitLines, LF CR one break
    QTest::addColumn<QStringList>("address"); // AddressLines
    QTest::newRow("empty") << "" << QStringList{""} << QStringList{""} << QStringList{};
    QTest::newRow("one line") << "Ana" << QStringList{"Ana"} << QStringList{"Ana"}
                              << QStringList{"Ana"};
    QTest::newRow("CR LF") << "Ana\r\nMain St" << QStringList{"Ana", "Main St"}
                           << QStringList{"Ana", "Main St"} << QStringList{"Ana", "Main St"};
    QTest::newRow("lone CR and LF") << "a\rb\nc" << QStringList{"a", "b", "c"}
                                    << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c"};
    QTest::newRow("final break") << "Ana\r\n"
                                 << QStringList{"Ana", ""} << QStringList{"Ana", ""}
                                 << QStringList{"Ana"};
    QTest::newRow("blank line kept") << "a\r\n\r\nb" << QStringList{"a", "", "b"}
                                     << QStringList{"a", "", "b"} << QStringList{"a", "", "b"};
    QTest::newRow("two final breaks")
        << "a\r\n\r\n"
        << QStringList{"a", "", ""} << QStringList{"a", "", ""} << QStringList{"a", ""};
    QTest::newRow("LF CR") << "corrupted.\n\rPlease" << QStringList{"corrupted.", "", "Please"}
                           << QStringList{"corrupted.", "Please"}
                           << QStringList{"corrupted.", "", "Please"};
    // A CR LF and then a stray CR are two breaks, whichever way LF CR counts.
    QTest::newRow("CR LF CR") << "a\r\n\rb" << QStringList{"a", "", "b"}
                              << QStringList{"a", "", "b"} << QStringList{"a", "", "b"};
    QTest::newRow("CR CR") << "a\r\rb" << QStringList{"a", "", "b"} << QStringList{"a", "", "b"}
                           << QStringList{"a", "", "b"};
    QTest::newRow("only a break") << "\n"
                                  << QStringList{"", ""} << QStringList{"", ""} << QStringList{""};
}

void TestLineBreaks::splitLines() {
    QFETCH(QString, text);
    QFETCH(QStringList, printed);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, address);
    QCOMPARE(SplitLines(text), printed);
    QCOMPARE(SplitLines(text, LfCr::OneBreak), shown);
    QCOMPARE(AddressLines(text), address);
    QCOMPARE(WithLfBreaks(text), shown.join('\n'));
}

QTEST_GUILESS_MAIN(TestLineBreaks)
#include "tst_linebreaks.moc"
