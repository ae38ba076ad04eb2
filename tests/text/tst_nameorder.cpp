// The order names are looked up in: accented letters with their plain ones,
// case not counted, numbers by value, also where the system's locale is C.
#include "text/NameOrder.h"

#include <QLocale>
#include <QtTest>

// Checks that the collator from NameCollator() puts one name strictly before another, whatever the
// default locale. Each data row sets that locale, builds a fresh collator and compares the pair
// both ways.
class TestNameOrder : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this after each data row, even a failed one, so no row's locale leaks into the
    // next.
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void before_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        for (const char* locale : {"C", "en_US", "fr_FR"}) {
            const auto row = [&](const char* name, const char* first, const char* second) {
                QTest::addRow("%s %s", locale, name)
                    << QString::fromLatin1(locale) << QString::fromUtf8(first)
                    << QString::fromUtf8(second);
            };
            // By code point Á (U+00C1) comes after B, which would put Baker first.
            row("acute with its letter", "Ávila", "Baker");
            row("accent after the plain word", "Avila", "Ávila");
            row("slashed o with the o's", "Østergaard", "Parker");
            row("case not counted", "baker", "Cole");
            // Character by character, "1" sorts before "2" and Table 10 would come first.
            row("numbers by value", "Table 2", "Table 10");
            row("cedilla with its letter", "Françoise", "Frank");
        }
    }
    void before() {
        QFETCH(QString, locale);
        QFETCH(QString, first);
        QFETCH(QString, second);
        // Set before the collator is made, since a QCollator keeps the locale it was built with.
        QLocale::setDefault(QLocale(locale));
        const QCollator collator = NameCollator();
        QVERIFY2(collator.compare(first, second) < 0, qPrintable(first + " / " + second));
        QVERIFY(collator.compare(second, first) > 0);
    }
};

QTEST_MAIN(TestNameOrder)
#include "tst_nameorder.moc"
