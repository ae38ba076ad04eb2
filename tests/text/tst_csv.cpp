// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing comma-separated rows: line ends of every kind, quoted
// fields with commas, quotes and line breaks, the line each row starts on,
// and malformed quotes refusing only their own row.
#include "text/Csv.h"

#include <QtTest>

namespace {

// A row as "line|field|field..." or "line!error".
QStringList Describe(const csv::Rows& rows) {
    // The list holds one string per row, so a failed comparison names the row that differs instead
    // of two unlike structures.
    QStringList out;
    for (const csv::Row& row : rows) {
        // A refused row is described by its line and message alone; fields it may still carry are
        // not compared.
        if (!row.error.isEmpty()) {
            out << QStringLiteral("%1!%2").arg(row.line).arg(row.error);
        } else {
            out << QString::number(row.line) + QLatin1Char('|') + row.fields.join(QLatin1Char('|'));
        }
    }
    return out;
}

} // namespace

class TestCsv : public QObject {
    Q_OBJECT

  private slots:
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("CR LF") << "a,b\r\nc,d\r\n" << QStringList{"1|a|b", "2|c|d"};
        QTest::newRow("LF only, no final break") << "a,b\nc,d" << QStringList{"1|a|b", "2|c|d"};
        QTest::newRow("CR only") << "a,b\rc,d\r" << QStringList{"1|a|b", "2|c|d"};
        QTest::newRow("comma inside quotes") << "\"Ng, Ana\",555\r\n"
                                             << QStringList{"1|Ng, Ana|555"};
        QTest::newRow("doubled quotes") << "\"say \"\"hi\"\"\",b\r\n"
                                        << QStringList{"1|say \"hi\"|b"};
        QTest::newRow("line breaks inside quotes keep the line count")
            << "\"l1\r\nl2\nl3\",b\r\nnext,row\r\n"
            << QStringList{"1|l1\r\nl2\nl3|b", "4|next|row"};
        // Two commas make three empty fields, hence "1|||". The blank line still counts as a row;
        // "2|" is what Describe gives for no field as well as for one empty field.
        QTest::newRow("empty fields and blank line") << ",,\r\n\r\n\"\",x\r\n"
                                                     << QStringList{"1|||", "2|", "3||x"};
        QTest::newRow("quote inside an unquoted field")
            << "ab\"c,d\r\nok,1\r\n"
            << QStringList{"1!a quote stands inside a field", "2|ok|1"};
        QTest::newRow("text after a closing quote")
            << "\"ab\"c,d\nok\n"
            << QStringList{"1!text follows a closing quote", "2|ok"};
        QTest::newRow("quote never closed: the next lines are read again")
            << "a,\"open\r\nnext,row\r\n"
            << QStringList{"1!a quote is not closed", "2|next|row"};
        QTest::newRow("empty text") << "" << QStringList{};
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        QCOMPARE(Describe(csv::ParseRows(text)), rows);
    }

    void write_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "Baker"
                               << "Baker";
        // An empty field is written as nothing, not as a pair of quotes.
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("comma") << "Ng, Ana"
                               << "\"Ng, Ana\"";
        QTest::newRow("quote") << "say \"hi\""
                               << "\"say \"\"hi\"\"\"";
        QTest::newRow("CR LF") << "l1\r\nl2"
                               << "\"l1\r\nl2\"";
        QTest::newRow("lone LF") << "l1\nl2"
                                 << "\"l1\nl2\"";
    }
    void write() {
        QFETCH(QString, field);
        QFETCH(QString, written);
        QCOMPARE(csv::Field(field), written);
    }

    // What is written reads back as the same fields, one row per line.
    void writtenReadsBack() {
        const QList<QStringList> table = {
            {"Ng, Ana", "say \"hi\"", "", "l1\r\nl2", "Zoë"},
            {"\"", ",", "\r\n", "plain", "02134"},
        };
        QString text;
        // The flags go by column. The last one asks for quotes even where the content needs none,
        // which the next check sees on "02134".
        for (const QStringList& fields : table) {
            text += csv::Line(fields, {false, false, false, false, true});
        }
        QVERIFY(text.endsWith(QStringLiteral("\"02134\"\r\n")));
        const csv::Rows rows = csv::ParseRows(text);
        // The sizes are compared first, since the loop below indexes both lists with the same
        // number.
        QCOMPARE(rows.size(), table.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QVERIFY(rows.at(i).error.isEmpty());
            QCOMPARE(rows.at(i).fields, table.at(i));
        }
        QCOMPARE(rows.at(1).line, 3); // the first row has a line break inside
    }
};

// Runs the slots under a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestCsv)
#include "tst_csv.moc"
