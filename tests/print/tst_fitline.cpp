// SPDX-License-Identifier: GPL-3.0-or-later
// One line fitted into a width: as it is, smaller down to the floor, then
// cut at a whole character with the cut mark; amounts shrink as far as they must.
#include "device/RecordingDevice.h"
#include "print/FitLine.h"
#include "print/TextFit.h"

#include <QtTest>

class TestFitLine : public QObject {
    Q_OBJECT

  private slots:
    void fits_data();
    void fits();
    void drawnOnTheLinesBaseline();
};

// The recording device's default font: 50 high, 30 to a character.
void TestFitLine::fits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("never");
    QTest::addColumn<QString>("drawn");
    QTest::addColumn<bool>("shrunk");
    QTest::newRow("fits as it is") << "Montgomery" << 300 << false << "Montgomery" << false;
    QTest::newRow("a little smaller") << "Montgomery-F" << 300 << false << "Montgomery-F" << true;
    // 20 characters in 10 widths: past the floor of two thirds, where 15
    // characters of 20 fit, the mark included.
    QTest::newRow("cut at the floor")
        << "Featherstonehaughxyz" << 300 << false << QString("Featherstoneha" + kCutMark) << true;
    // The fourteenth character is an "e" whose combining acute accent
    // follows: the cut comes before the letter rather than between it and
    // its accent.
    QTest::newRow("cut keeps a letter with its accent")
        << QStringLiteral("Abcdefghijklme\u0301xyzxyz") << 300 << false
        << QString(QStringLiteral("Abcdefghijklm") + kCutMark) << true;
    // The cut falls just after a space: no space stands before the mark.
    QTest::newRow("cut after a space")
        << "Featherstoneh xyzabc" << 300 << false << QString("Featherstoneh" + kCutMark) << true;
    QTest::newRow("an amount is never cut")
        << "123456789012345678.00" << 240 << true << "123456789012345678.00" << true;
    QTest::newRow("not even without room") << "987654321.99" << 0 << true << "987654321.99" << true;
}

void TestFitLine::fits() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(bool, never);
    QFETCH(QString, drawn);
    QFETCH(bool, shrunk);
    RecordingDevice device;
    const FittedLine fitted = FitLine(device, text, width, never ? FitCut::Never : FitCut::Allowed);
    QCOMPARE(fitted.text, drawn);
    QCOMPARE(fitted.shrunk, shrunk);
    QCOMPARE(fitted.cut, drawn != text);
    if (width > 0) {
        QVERIFY(device.textWidthOf(fitted.font, fitted.text) <= width);
    }
    if (shrunk && !never) {
        // Never below the floor.
        QVERIFY(device.metricsOf(fitted.font).height >= 50 * 2 / 3);
    }
}

void TestFitLine::drawnOnTheLinesBaseline() {
    RecordingDevice device;
    const FittedLine fitted = TextOutFitted(device, 900, 100, QStringLiteral("123456789.00"), 240,
                                            PrintDevice::AlignRight, FitCut::Never);
    QVERIFY(fitted.shrunk);
    const QVector<DeviceCall> calls = device.recording().callsOf(DeviceCall::TextOut);
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].point, QPoint(900, 100 + 40)); // the default font's ascent
    QCOMPARE(calls[0].align, unsigned(PrintDevice::AlignRight | PrintDevice::AlignBaseline));
    QCOMPARE(calls[0].font, fitted.font);
    // The font selected before is selected back.
    QVERIFY(!device.selectedFont());
}

QTEST_MAIN(TestFitLine)
#include "tst_fitline.moc"
