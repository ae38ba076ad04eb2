// SPDX-License-Identifier: GPL-3.0-or-later
// The program's pictures, icons and cursors, and the place-card bitmap files
// built into the program's directory (the table shapes' meaning is tested in
// tests/seating, the place-card file names in tests/cards).

#include "store/TestHooks.h"
#include "support/DataDir.h"
#include "toolkit/Artwork.h"
#include "toolkit/ImageChecks.h"
#include "store/ProgramDir.h"

#include <QFile>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <QtEndian>
#include <QtTest>

namespace {

// Reads two bytes low byte first whatever the host's byte order, and at offsets that need not be
// aligned. There is no bounds check: the caller must know that offset + 2 lies within the bytes,
// as placeCardFiles() does by checking the size first.
quint16 U16(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

quint32 U32(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

// Signed because the sign of a bitmap's height carries meaning: a negative one would mean rows
// stored top-down.
qint32 S32(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

// The drawing a picture is made from, rendered at the picture's size on white.
QImage RenderSource(const QString& source, QSize size) {
    QSvgRenderer renderer(QDir(SourceDir()).filePath(QStringLiteral("resources/art/") + source));
    QImage image(size, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so without the fill the parts the drawing leaves
    // transparent would compare as garbage.
    image.fill(Qt::white);
    // A drawing that cannot be loaded gives a null image, which the caller must check before
    // reading pixels.
    if (!renderer.isValid()) {
        return {};
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    return image;
}

// Weighted grey from 0 to 255, not a plain average: qGray is (11 r + 16 g + 5 b) / 32, so pure
// blue gives 39 and counts as dark.
int Brightness(QRgb c) {
    return qGray(qRed(c), qGreen(c), qBlue(c));
}

} // namespace

// Looks up pictures, icons and cursors by name and checks what comes back, then takes the
// place-card bitmap files apart byte by byte. Each _data() method supplies the rows for the test
// of the same name. The program directory set in initTestCase() stays in force for all of them.
// The place-card test is the strictest: its own decoding, Qt's reading and the built-in picture
// must agree exactly, and the result must resemble the source drawing.
class TestArtwork : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { SetProgramDirectoryForTests(ProgramDir()); }
    void cleanupTestCase() { ResetTestHooks(); }

    void pictures_data();
    void pictures();
    void namesIgnoreCase_data();
    void namesIgnoreCase();
    void missingNames_data();
    void missingNames();
    void icons_data();
    void icons();
    void deleteCursor();
    void placeCardFiles_data();
    void placeCardFiles();
};

void TestArtwork::pictures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    for (const char* name :
         {"Help", "Tips", "Etiquette", "Budget", "Vendors", "Guests", "Seating", "Exit"}) {
        QTest::newRow(name) << QString::fromLatin1(name) << QSize(40, 40);
    }
    // From Couple down, the names and sizes are repeated in placeCardFiles_data(), so a changed
    // size has to be entered in both tables.
    QTest::newRow("Bride16") << QStringLiteral("Bride16") << QSize(257, 339);
    QTest::newRow("Couple") << QStringLiteral("Couple") << QSize(89, 99);
    QTest::newRow("Champgn") << QStringLiteral("Champgn") << QSize(41, 100);
    QTest::newRow("Bells") << QStringLiteral("Bells") << QSize(100, 100);
    QTest::newRow("Flowers") << QStringLiteral("Flowers") << QSize(100, 100);
    QTest::newRow("Roses") << QStringLiteral("Roses") << QSize(73, 100);
    QTest::newRow("None") << QStringLiteral("None") << QSize(64, 24);
}

void TestArtwork::pictures() {
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const QPixmap pixmap = Picture(name);
    QVERIFY(!pixmap.isNull());
    QCOMPARE(pixmap.size(), size);

    // Drawn, not blank: more than one colour.
    const QImage image = PictureImage(name);
    QCOMPARE(image.size(), size);
    const QRgb first = image.pixel(0, 0);
    bool varied = false;
    for (int y = 0; y < image.height() && !varied; ++y) {
        for (int x = 0; x < image.width() && !varied; ++x) {
            // Compares with the top left pixel and stops at the first difference, so only a
            // picture of one single colour scans to the end and fails.
            varied = image.pixel(x, y) != first;
        }
    }
    QVERIFY(varied);
}

void TestArtwork::namesIgnoreCase_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("spelling");
    QTest::newRow("lower") << QStringLiteral("Help") << QStringLiteral("help");
    QTest::newRow("upper") << QStringLiteral("Bride16") << QStringLiteral("BRIDE16");
    QTest::newRow("mixed") << QStringLiteral("Champgn") << QStringLiteral("cHAMPGN");
}

void TestArtwork::namesIgnoreCase() {
    QFETCH(QString, name);
    QFETCH(QString, spelling);
    const QImage image = PictureImage(spelling);
    // Two null images compare equal, so without this check a lookup that failed for both spellings
    // would pass.
    QVERIFY(!image.isNull());
    QCOMPARE(image, PictureImage(name));
}

// A name is a bare picture name, not a path: an extension, a folder or a step upwards must find
// nothing, even around a name that exists.
void TestArtwork::missingNames_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("unknown") << QStringLiteral("NoSuchPicture");
    QTest::newRow("with extension") << QStringLiteral("Help.png");
    QTest::newRow("folder") << QStringLiteral("pictures/help");
    QTest::newRow("parent") << QStringLiteral("../pictures/help");
    QTest::newRow("dot") << QStringLiteral(".");
}

void TestArtwork::missingNames() {
    QFETCH(QString, name);
    QVERIFY(Picture(name).isNull());
    QVERIFY(PictureImage(name).isNull());
    QVERIFY(AppIcon(name).isNull());
    // A QCursor has no null state, so the plain arrow stands for "not found".
    QCOMPARE(CursorResource(name).shape(), Qt::ArrowCursor);
}

void TestArtwork::icons_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("AAMainIcon") << QStringLiteral("AAMainIcon");
    QTest::newRow("CheckIcon") << QStringLiteral("CheckIcon");
    QTest::newRow("BudgetIcon") << QStringLiteral("BudgetIcon");
}

void TestArtwork::icons() {
    QFETCH(QString, name);
    const QIcon icon = AppIcon(name);
    QVERIFY(!icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (int side : {16, 32, 48}) {
        QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
        const QImage image = icon.pixmap(QSize(side, side)).toImage();
        QCOMPARE(image.size(), QSize(side, side));
        // Something is drawn at every size.
        QVERIFY(!OpaqueBounds(image).isEmpty());
    }
    // A size in between is drawn from the next larger one; the disabled look
    // is made from it too.
    const QImage between = icon.pixmap(QSize(20, 20), QIcon::Disabled).toImage();
    QCOMPARE(between.size(), QSize(20, 20));
    QVERIFY(!OpaqueBounds(between).isEmpty());
    QCOMPARE(icon.actualSize(QSize(20, 20)), QSize(20, 20));
}

void TestArtwork::deleteCursor() {
    const QCursor cursor = DeleteCursor();
    QCOMPARE(cursor.shape(), Qt::BitmapCursor);
    const QImage image = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(32, 32));
    // The hot spot is the very tip of the arrow: drawn, with nothing above
    // or to the left of it.
    const QPoint hot = cursor.hotSpot();
    QVERIFY(image.rect().contains(hot));
    QVERIFY(Opaque(image, hot.x(), hot.y()));
    // Scans the rectangle from the corner to the hot spot inclusive, skipping the hot spot itself.
    // For one at (3, 2) that is 4 by 3 pixels less one, so 11 must be transparent.
    for (int y = 0; y <= hot.y(); ++y) {
        for (int x = 0; x <= hot.x(); ++x) {
            if (QPoint(x, y) != hot) {
                QVERIFY(!Opaque(image, x, y));
            }
        }
    }
    // The same cursor reached by its resource name, here in lower case, must have the same hot
    // spot.
    QCOMPARE(CursorResource(QStringLiteral("delete")).hotSpot(), hot);
}

void TestArtwork::placeCardFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bpp");
    QTest::addColumn<QString>("source");
    // The only row with 4 bits per pixel, so the only one that reaches the many-colour checks
    // further down; the others have two colours.
    QTest::newRow("Couple") << QStringLiteral("Couple") << 89 << 99 << 4 << "cards/couple.svg";
    QTest::newRow("Champgn") << QStringLiteral("Champgn") << 41 << 100 << 1 << "cards/champgn.svg";
    QTest::newRow("Bells") << QStringLiteral("Bells") << 100 << 100 << 1 << "cards/bells.svg";
    QTest::newRow("Flowers") << QStringLiteral("Flowers") << 100 << 100 << 1 << "cards/flowers.svg";
    QTest::newRow("Roses") << QStringLiteral("Roses") << 73 << 100 << 1 << "cards/roses.svg";
    QTest::newRow("None") << QStringLiteral("None") << 64 << 24 << 1 << "cards/none.svg";
}

void TestArtwork::placeCardFiles() {
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, bpp);
    QFETCH(QString, source);

    // The extension is in capitals, which matters on file systems that tell case apart.
    const QString path = QDir(ProgramDir()).filePath(name + QStringLiteral(".BMP"));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray bytes = file.readAll();
    // 54 is the 14-byte file header plus the 40-byte information header, so every fixed offset
    // read below lies inside the file.
    QVERIFY(bytes.size() > 54);

    // File header.
    QCOMPARE(bytes.left(2), QByteArray("BM"));
    // The recorded size must equal the real one, which catches both a cut-off file and stray bytes
    // at the end.
    QCOMPARE(U32(bytes, 2), quint32(bytes.size()));
    // Information header: 40 bytes, the size, one plane, a palette depth,
    // uncompressed.
    QCOMPARE(U32(bytes, 14), 40u);
    QCOMPARE(S32(bytes, 18), width);
    QCOMPARE(S32(bytes, 22), height); // positive: rows bottom-up
    QCOMPARE(U16(bytes, 26), quint16(1));
    QCOMPARE(int(U16(bytes, 28)), bpp);
    QCOMPARE(U32(bytes, 30), 0u);
    const int colours = 1 << bpp;
    // Rows are padded to whole groups of 4 bytes. Couple: 89 * 4 = 356 bits, (356 + 31) / 32 = 12
    // groups, 48 bytes a row and 48 * 99 = 4752 for the image.
    const int rowBytes = ((width * bpp + 31) / 32) * 4;
    const int imageBytes = rowBytes * height;
    QCOMPARE(int(U32(bytes, 34)), imageBytes);
    const quint32 used = U32(bytes, 46);
    // In this format a count of 0 means the full table for the depth, so both spellings of "all
    // colours" pass.
    QVERIFY(used == 0 || int(used) == colours);
    // A full colour table, and the pixels directly after it: readers that
    // take the table size from the depth alone find them there too.
    const int pixels = 14 + 40 + 4 * colours;
    // Each table entry takes 4 bytes. Couple: 14 + 40 + 4 * 16 = 118, and 118 + 4752 = 4870 bytes
    // in all; a two-colour file starts its pixels at 62.
    QCOMPARE(int(U32(bytes, 10)), pixels);
    QCOMPARE(bytes.size(), pixels + imageBytes);

    // Decode it by hand and compare with Qt's reading of the same file and
    // with the compiled-in picture of that name.
    QImage decoded(width, height, QImage::Format_RGB32);
    QSet<int> indices;
    for (int row = 0; row < height; ++row) {
        // Rows are stored bottom-up, so the picture's top row is the last in the file: row 0 of 99
        // starts 98 rows into the pixels.
        const char* line = bytes.constData() + pixels + (height - 1 - row) * rowBytes;
        for (int x = 0; x < width; ++x) {
            const int bit = x * bpp;
            // The leftmost pixel sits in the highest bits of a byte. With 4 bits, x = 3 is bit 12:
            // byte 1, shift 8 - 4 - 4 = 0, the low half. With 1 bit, x = 10 is byte 1, shift 8 - 1
            // - 2 = 5.
            const int index = (uchar(line[bit / 8]) >> (8 - bpp - bit % 8)) & (colours - 1);
            indices.insert(index);
            const char* entry = bytes.constData() + 54 + 4 * index;
            // Table entries are stored blue, green, red and a spare byte, hence the reversed
            // order.
            decoded.setPixel(x, row, qRgb(uchar(entry[2]), uchar(entry[1]), uchar(entry[0])));
        }
        // Padding bytes at the end of a row are zero.
        for (int b = (width * bpp + 7) / 8; b < rowBytes; ++b) {
            // Starts at the first byte holding no pixel bits. Couple: (356 + 7) / 8 = 45, so bytes
            // 45 to 47 are checked; the unused half of byte 44 is not.
            QCOMPARE(int(line[b]), 0);
        }
    }
    QVERIFY(indices.size() >= 2);
    if (bpp == 4) {
        // A 4-bit file that used only two colours would gain nothing from its depth.
        QVERIFY(indices.size() > 2);
    }

    const QImage read(path);
    QVERIFY(!read.isNull());
    QCOMPARE(read.size(), QSize(width, height));
    // Both sides need the same format: Qt loads a palette file as an indexed image, and QImage
    // treats different formats as unequal.
    QCOMPARE(read.convertToFormat(QImage::Format_RGB32), decoded);
    QCOMPARE(PictureImage(name).convertToFormat(QImage::Format_RGB32), decoded);

    // And it shows the drawing it was made from, the right way round: where
    // the drawing is clearly dark or light, so is the bitmap (with a few
    // pixels' leeway for the reduced colours), and colours stay close.
    const QImage drawing = RenderSource(source, QSize(width, height));
    QVERIFY(!drawing.isNull());
    int compared = 0;
    int wrong = 0;
    double colourError = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb want = drawing.pixel(x, y);
            const QRgb got = decoded.pixel(x, y);
            colourError += std::abs(qRed(want) - qRed(got)) + std::abs(qGreen(want) - qGreen(got)) +
                           std::abs(qBlue(want) - qBlue(got));
            // Only clearly dark or light pixels are judged. Those from 64 to 192 may fall either
            // way once colours are reduced, so they are left out of both counts.
            if (Brightness(want) < 64 || Brightness(want) > 192) {
                ++compared;
                wrong += (Brightness(want) < 128) != (Brightness(got) < 128) ? 1 : 0;
            }
        }
    }
    // More than half the pixels must have been judged, or the next check could pass on a handful:
    // Champgn needs over 2050 of its 4100.
    QVERIFY(compared > width * height / 2);
    // Allows one wrong pixel in a hundred, so 3000 compared pixels may include 30. A mirrored or
    // upside-down picture is meant to exceed that.
    QVERIFY2(wrong * 100 <= compared,
             qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(wrong).arg(compared)));
    // Two colours cannot follow the drawing's shades, so closeness is asked only of deeper files:
    // an average error below 6 on the 0 to 255 scale, per pixel and channel.
    if (bpp > 1) {
        const double perChannel = colourError / (3.0 * width * height);
        QVERIFY2(perChannel < 6, qPrintable(QString::number(perChannel)));
    }
}

QTEST_MAIN(TestArtwork)
#include "tst_artwork.moc"
