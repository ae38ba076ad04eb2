// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/CommonDialogErrors.h"
#include "support/BoxLog.h"

#include <QtTest>

// Sets an error code, has it shown, and compares the single box that BoxLog catches with the text
// and caption of the row. The code is state kept between calls, so each row sets it and clears it
// again.
class TestCommonDialogErrors : public QObject {
    Q_OBJECT

  private slots:
    void commonDialogErrors_data();
    void commonDialogErrors();
};

void TestCommonDialogErrors::commonDialogErrors_data() {
    QTest::addColumn<unsigned>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    // An empty text means that no box may appear.
    QTest::newRow("cancelled") << 0u << ""
                               << "";
    QTest::newRow("no printers") << 0x1007u << "No printer devices found"
                                 << "Error...";
    QTest::newRow("no fonts") << 0x2001u << "No fonts available"
                              << "Error...";
    // Only the low sixteen bits choose the text: 0x10004001 is looked up as 0x4001.
    QTest::newRow("high bits ignored") << 0x10004001u << "Invalid buffer pointer"
                                       << "Error...";
    QTest::newRow("unknown") << 0x5005u << "Unknown Error"
                             << "Common Dialog Error...";
}

void TestCommonDialogErrors::commonDialogErrors() {
    QFETCH(unsigned, code);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    BoxLog log;
    SetCommonDialogError(code);
    ShowCommonDialogError();
    // Cleared before the checks, because a failed one returns at once and would leave the code
    // set.
    SetCommonDialogError(0);
    if (text.isEmpty()) {
        QVERIFY(log.boxes.isEmpty());
        return;
    }
    QCOMPARE(log.boxes.size(), 1);
    QCOMPARE(log.boxes[0].text, text);
    QCOMPARE(log.boxes[0].caption, caption);
    QCOMPARE(log.boxes[0].icon, notify::Icon::None);
}

QTEST_GUILESS_MAIN(TestCommonDialogErrors)
#include "tst_commondialogerrors.moc"
