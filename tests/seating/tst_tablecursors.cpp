// SPDX-License-Identifier: GPL-3.0-or-later
// The table shapes of the seating plan: their names, their pictures and the
// cursors made from them.
#include "seating/TableCursors.h"
#include "store/TestHooks.h"
#include "support/DataDir.h"
#include "toolkit/Artwork.h"
#include "toolkit/ImageChecks.h"
#include "store/ProgramDir.h"

#include <QtTest>

class TestTableCursors : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { SetProgramDirectoryForTests(ProgramDir()); }
    void cleanupTestCase() { ResetTestHooks(); }

    void tableCursors_data();
    void tableCursors();
    void shapeImages_data() { tableCursors_data(); }
    void shapeImages();
    void tableKindsOutOfRange_data();
    void tableKindsOutOfRange();
};

void TestTableCursors::tableCursors_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("bounds");
    // Length of the straight run along the top edge; 0 when the edge is curved.
    QTest::addColumn<int>("topRun");
    QTest::addColumn<bool>("oneLine");
    QTest::newRow("round") << 1 << "Round" << QRect(QPoint(2, 2), QPoint(29, 29)) << 0 << true;
    QTest::newRow("oval") << 2 << "Oval" << QRect(QPoint(2, 8), QPoint(29, 23)) << 0 << true;
    QTest::newRow("square") << 3 << "Square" << QRect(QPoint(2, 2), QPoint(29, 29)) << 28 << true;
    QTest::newRow("rectangle") << 4 << "Rectangle" << QRect(QPoint(2, 8), QPoint(29, 23)) << 28
                               << true;
    QTest::newRow("octagon") << 5 << "Octagon" << QRect(QPoint(2, 2), QPoint(29, 29)) << 12 << true;
    // A frame four pixels thick; its corners are cut, so the top edge is
    // shorter than the 24 pixels of its bounds.
    QTest::newRow("other") << 6 << "Other" << QRect(QPoint(4, 4), QPoint(27, 27)) << 20 << false;
}

void TestTableCursors::tableCursors() {
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QRect, bounds);
    QFETCH(int, topRun);
    QFETCH(bool, oneLine);

    QCOMPARE(TableCursorName(kind), name);
    const QCursor cursor = TableCursor(kind);
    QCOMPARE(cursor.hotSpot(), QPoint(16, 16));
    QCOMPARE(CursorResource(name.toUpper()).hotSpot(), QPoint(16, 16));

    const QImage image = TablePicture(kind).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(32, 32));
    QCOMPARE(cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32), image);

    // Black lines on a transparent ground.
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb p = image.pixel(x, y);
            QVERIFY(qAlpha(p) == 0 || p == qRgba(0, 0, 0, 255));
        }
    }
    QCOMPARE(OpaqueBounds(image), bounds);
    QVERIFY(!Opaque(image, 16, 16));
    // Centred: the same when mirrored either way.
    QCOMPARE(image.mirrored(true, false), image);
    QCOMPARE(image.mirrored(false, true), image);

    if (topRun > 0) {
        int run = 0;
        for (int x = 0; x < 32; ++x) {
            run += Opaque(image, x, bounds.top()) ? 1 : 0;
        }
        QCOMPARE(run, topRun);
    }
    if (oneLine) {
        // Outlines one pixel wide: no 2x2 block is solid anywhere.
        for (int y = 0; y < 31; ++y) {
            for (int x = 0; x < 31; ++x) {
                QVERIFY(!(Opaque(image, x, y) && Opaque(image, x + 1, y) &&
                          Opaque(image, x, y + 1) && Opaque(image, x + 1, y + 1)));
            }
        }
    } else {
        // A solid band: four pixels across at the middle of each side.
        for (int x = 4; x < 8; ++x) {
            QVERIFY(Opaque(image, x, 16));
        }
        QVERIFY(!Opaque(image, 8, 16));
    }
}

// The shapes drawn large for a printed plan: ten times the picture, each of
// its lines where the picture has one and nothing where it has none near,
// the curves and slants antialiased rather than in steps.
void TestTableCursors::shapeImages() {
    QFETCH(int, kind);
    QFETCH(QRect, bounds);
    constexpr int k = 10;
    const QImage picture = TablePicture(kind).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage large = TableShapeImage(kind, 32 * k).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(large.size(), QSize(32 * k, 32 * k));
    const auto inked = [&](int left, int top, int right, int bottom, int alpha) {
        for (int y = std::max(0, top); y <= std::min(32 * k - 1, bottom); ++y) {
            for (int x = std::max(0, left); x <= std::min(32 * k - 1, right); ++x) {
                if (qAlpha(large.pixel(x, y)) >= alpha) {
                    return true;
                }
            }
        }
        return false;
    };
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            bool near = false;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    near = near || (x + dx >= 0 && x + dx < 32 && y + dy >= 0 && y + dy < 32 &&
                                    Opaque(picture, x + dx, y + dy));
                }
            }
            if (Opaque(picture, x, y)) {
                QVERIFY2(inked(x * k - k / 2, y * k - k / 2, x * k + k + k / 2, y * k + k + k / 2,
                               128),
                         qPrintable(QStringLiteral("no line at %1,%2").arg(x).arg(y)));
            } else if (!near) {
                QVERIFY2(!inked(x * k, y * k, x * k + k - 1, y * k + k - 1, 1),
                         qPrintable(QStringLiteral("a line at %1,%2").arg(x).arg(y)));
            }
        }
    }
    const QRect drawn = OpaqueBounds(large);
    const QRect expected(bounds.left() * k, bounds.top() * k, bounds.width() * k,
                         bounds.height() * k);
    QVERIFY2(std::abs(drawn.left() - expected.left()) <= k &&
                 std::abs(drawn.right() - expected.right()) <= k &&
                 std::abs(drawn.top() - expected.top()) <= k &&
                 std::abs(drawn.bottom() - expected.bottom()) <= k,
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(drawn.x())
                            .arg(drawn.y())
                            .arg(drawn.width())
                            .arg(drawn.height())));
    if (kind == RoundTable || kind == OvalTable || kind == OctagonTable) {
        bool partial = false;
        for (int y = 0; y < large.height() && !partial; ++y) {
            for (int x = 0; x < large.width() && !partial; ++x) {
                const int alpha = qAlpha(large.pixel(x, y));
                partial = alpha > 0 && alpha < 255;
            }
        }
        QVERIFY(partial);
    }
    // Any size asked for, even one the grid does not divide.
    QCOMPARE(TableShapeImage(kind, 75).size(), QSize(75, 75));
}

void TestTableCursors::tableKindsOutOfRange_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("0") << 0;
    QTest::newRow("7") << 7;
    QTest::newRow("-1") << -1;
}

void TestTableCursors::tableKindsOutOfRange() {
    QFETCH(int, kind);
    QVERIFY(TableCursorName(kind).isEmpty());
    QVERIFY(TablePicture(kind).isNull());
    QCOMPARE(TableCursor(kind).shape(), Qt::ArrowCursor);
}

QTEST_MAIN(TestTableCursors)
#include "tst_tablecursors.moc"
