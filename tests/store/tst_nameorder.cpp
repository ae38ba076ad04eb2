// SPDX-License-Identifier: GPL-3.0-or-later
// The order names are looked up in, the same for the engine's indexes and
// every list and printout: accented letters with their plain ones, case not
// counted, whatever the system's locale.
#include "store/NameOrder.h"

#include <QLocale>
#include <QtTest>

class TestNameOrder : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void before_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        for (const char* locale : {"C", "en_US", "fr_FR", "sv_SE"}) {
            const auto row = [&](const char* name, const char* first, const char* second) {
                QTest::addRow("%s %s", locale, name)
                    << QString::fromLatin1(locale) << QString::fromUtf8(first)
                    << QString::fromUtf8(second);
            };
            row("acute with its letter", "Ávila", "Baker");
            row("accent after the plain word", "Avila", "Ávila");
            row("slashed o with the o's", "Østergaard", "Parker");
            row("case not counted", "baker", "Cole");
            row("cedilla with its letter", "Françoise", "Frank");
            row("accented names before later letters", "Núñez-Gómez, Ángela", "Zoë");
        }
    }
    void before() {
        QFETCH(QString, locale);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QLocale::setDefault(QLocale(locale));
        QVERIFY2(CompareNames(first, second) < 0, qPrintable(first + " / " + second));
        QVERIFY(CompareNames(second, first) > 0);
        QVERIFY(NameBefore(first, second));
        QVERIFY(!NameBefore(second, first));
    }
};

QTEST_MAIN(TestNameOrder)
#include "tst_nameorder.moc"
