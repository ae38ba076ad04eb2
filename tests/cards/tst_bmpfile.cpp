// SPDX-License-Identifier: GPL-3.0-or-later
// The picture files' reader: well-formed bitmaps of 1, 4 and 8 bits read
// pixel for pixel, the six delivered pictures, and files that must give no
// picture however they are damaged (and never crash or over-read).
#include "cards/BmpFile.h"
#include "cards/PlaceCardPictures.h"
#include "store/TestHooks.h"
#include "support/DataDir.h"
#include "toolkit/Artwork.h"
#include "store/ProgramDir.h"

#include "CardsFixture.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace cardsdata;

// Drives the bitmap reader with bytes built in memory and with files on disk, and compares the
// picture or the problem it gives. MakeBmp supplies a good file, With16 and With32 spoil one field
// of a copy, and Read passes the bytes to ReadBmp through a QBuffer; the tests on files go through
// LoadBmpFile instead. Functions ending in _data fill the rows that the test of the same name
// fetches. The metatype declaration here lets a BmpProblem be a column of such rows.
Q_DECLARE_METATYPE(BmpProblem)

namespace {

// The buffer must be open for reading before ReadBmp gets it, as a closed QBuffer yields no bytes.
BmpPicture Read(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadBmp(buffer);
}

// Copies of a good 8-bit file with one header field changed.
QByteArray With32(QByteArray bytes, int at, quint32 value) {
    // The array is taken by value, so the caller's file stays good for the next row, and calls can
    // be nested to change two fields. Offsets count from the start of the file: 14 is the header
    // size, 18 the width, 22 the height, 30 the compression.
    Put32(bytes, at, value);
    return bytes;
}
QByteArray With16(QByteArray bytes, int at, quint16 value) {
    Put16(bytes, at, value);
    return bytes;
}

} // namespace

class TestBmpFile : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls this once before the first test and cleanupTestCase once after the last, so
    // the program directory stays set for the whole run.
    void initTestCase() { SetProgramDirectoryForTests(ProgramDir()); }
    void cleanupTestCase() { ResetTestHooks(); }

    void wellFormed_data();
    void wellFormed();
    void malformed_data();
    void malformed();
    void truncatedAtEveryHeaderField_data();
    void truncatedAtEveryHeaderField();
    void deliveredPictures_data();
    void deliveredPictures();
    void files();
    void fuzzRegressions();
};

void TestBmpFile::wellFormed_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bits");
    // Widths that do and do not fill whole bytes and four-byte rows.
    QTest::newRow("1 bit, 13 x 5") << 13 << 5 << 1;
    // 32 pixels of 1 bit are exactly four bytes, so the row has no padding; the 13 pixels above
    // take two bytes and leave two of padding.
    QTest::newRow("1 bit, 32 x 2") << 32 << 2 << 1;
    // Seven pixels of 4 bits are 28 bits, which leaves half of the row's fourth byte unused.
    QTest::newRow("4 bits, 7 x 3") << 7 << 3 << 4;
    QTest::newRow("4 bits, 1 x 1") << 1 << 1 << 4;
    QTest::newRow("8 bits, 5 x 4") << 5 << 4 << 8;
    // Wider than the 256 colours, so the index starts again within a row: pixel 256 of the top row
    // has index 0.
    QTest::newRow("8 bits, 300 x 2") << 300 << 2 << 8;
}

void TestBmpFile::wellFormed() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, bits);
    const BmpPicture picture = Read(MakeBmp(width, height, bits));
    QCOMPARE(picture.problem, BmpProblem::None);
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.width, width);
    QCOMPARE(picture.height, height);
    QCOMPARE(picture.image.size(), QSize(width, height));
    const int colours = 1 << bits;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The same sum as MakeBmp's colour table. At 4 bits, pixel (3, 2) has index 7 and the
            // grey 7 * 255 / 15 = 119. The 2y makes the rows differ at 4 and 8 bits, so rows read
            // bottom to top would show.
            const int grey = ((x + 2 * y) % colours) * 255 / (colours - 1);
            QCOMPARE(picture.image.pixel(x, y), qRgb(grey, grey, grey));
        }
    }
}

void TestBmpFile::malformed_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<BmpProblem>("problem");
    // 10 x 6 at 8 bits gives 54 + 1024 bytes before the rows and six rows of 12, 1150 in all; the
    // 1-bit file below has 62 bytes before six rows of 4, 86 in all.
    const QByteArray good = MakeBmp(10, 6, 8);
    const QByteArray mono = MakeBmp(10, 6, 1);
    QTest::newRow("empty file") << QByteArray() << BmpProblem::NotBitmap;
    QTest::newRow("no signature") << QByteArray(good).replace(0, 2, "XY") << BmpProblem::NotBitmap;
    QTest::newRow("core header (12)") << With32(good, 14, 12) << BmpProblem::NotBitmap;
    QTest::newRow("V5 header (124)") << With32(good, 14, 124) << BmpProblem::NotBitmap;
    QTest::newRow("width 0") << With32(good, 18, 0) << BmpProblem::BadSize;
    QTest::newRow("height 0") << With32(good, 22, 0) << BmpProblem::BadSize;
    QTest::newRow("width -10") << With32(good, 18, quint32(-10)) << BmpProblem::BadSize;
    // A negative height is how the format marks rows stored from the top down; the reader is
    // expected to refuse it like any other size out of range.
    QTest::newRow("height -6 (top-down)") << With32(good, 22, quint32(-6)) << BmpProblem::BadSize;
    QTest::newRow("width -2^31") << With32(good, 18, 0x80000000u) << BmpProblem::BadSize;
    // One more than the largest side allowed, 16384.
    QTest::newRow("width 16385") << With32(good, 18, 16385) << BmpProblem::BadSize;
    QTest::newRow("height 2^31-1") << With32(good, 22, 0x7fffffffu) << BmpProblem::BadSize;
    // Largest allowed sides: 256 MB of rows that the file does not hold.
    QTest::newRow("16384 x 16384, rows past the end")
        << With32(With32(good, 18, 16384), 22, 16384) << BmpProblem::Truncated;
    // Values between, just above and far above the depths read (1, 4 and 8), up to the largest the
    // 16-bit field holds.
    for (const int bits : {0, 2, 3, 9, 16, 24, 32, 0xffff}) {
        QTest::addRow("%d bits", bits) << With16(good, 28, quint16(bits)) << BmpProblem::BadDepth;
    }
    QTest::newRow("RLE8") << With32(good, 30, 1) << BmpProblem::Compressed;
    QTest::newRow("RLE4") << With32(good, 30, 2) << BmpProblem::Compressed;
    QTest::newRow("bit fields") << With32(good, 30, 3) << BmpProblem::Compressed;
    QTest::newRow("compression 2^32-1") << With32(good, 30, 0xffffffffu) << BmpProblem::Compressed;
    // Holds 100 of the 256 colours the file needs.
    QTest::newRow("palette past the end") << good.left(14 + 40 + 4 * 100) << BmpProblem::Truncated;
    QTest::newRow("last row one byte short") << good.chopped(1) << BmpProblem::Truncated;
    // Takes away three of the six rows of four bytes.
    QTest::newRow("1 bit, rows missing") << mono.chopped(4 * 3) << BmpProblem::Truncated;
    QTest::newRow("1 bit, no rows") << mono.left(14 + 40 + 8) << BmpProblem::Truncated;
    // 8-bit rows sized for a 1-bit header: the file is too short for 8 bits.
    QTest::newRow("depth raised past the rows") << With16(mono, 28, 8) << BmpProblem::Truncated;
}

void TestBmpFile::malformed() {
    QFETCH(QByteArray, bytes);
    QFETCH(BmpProblem, problem);
    const BmpPicture picture = Read(bytes);
    QVERIFY(picture.isNull());
    QCOMPARE(picture.problem, problem);
    // A refused picture must not keep the size its header claimed, even where the file was found
    // short only after the size had been read.
    QCOMPARE(picture.width, 0);
    QCOMPARE(picture.height, 0);
    QVERIFY(!BmpProblemText(problem).isEmpty());
}

void TestBmpFile::truncatedAtEveryHeaderField_data() {
    QTest::addColumn<int>("length");
    // The start of every field of the two headers, and the header's end.
    const struct {
        const char* field;
        int offset;
    } fields[] = {{"signature", 0},     {"file size", 2},     {"reserved", 6},
                  {"pixel offset", 10}, {"header size", 14},  {"width", 18},
                  {"height", 22},       {"planes", 26},       {"bits", 28},
                  {"compression", 30},  {"image size", 34},   {"x resolution", 38},
                  {"y resolution", 42}, {"colours used", 46}, {"colours important", 50},
                  {"end of header", 54}};
    // Two lengths for each offset: one ends just before the field, the other one byte into it. For
    // the width these are 18 and 19 bytes. The last pair is a whole header with no colour table,
    // and one with a single byte of it.
    for (const auto& f : fields) {
        QTest::addRow("in %s (%d bytes)", f.field, f.offset + 1) << f.offset + 1;
        QTest::addRow("before %s (%d bytes)", f.field, f.offset) << f.offset;
    }
}

void TestBmpFile::truncatedAtEveryHeaderField() {
    QFETCH(int, length);
    const BmpPicture picture = Read(MakeBmp(4, 4, 8).left(length));
    QVERIFY(picture.isNull());
    // Either answer is accepted, since the row gives only a length and not which check should
    // notice the cut first.
    QVERIFY(picture.problem == BmpProblem::NotBitmap || picture.problem == BmpProblem::Truncated);
}

void TestBmpFile::deliveredPictures_data() {
    QTest::addColumn<QString>("graphic");
    QTest::addColumn<QSize>("size");
    QTest::newRow("Couple") << "Couple" << QSize(89, 99);
    QTest::newRow("Champgn") << "Champgn" << QSize(41, 100);
    QTest::newRow("Bells") << "Bells" << QSize(100, 100);
    QTest::newRow("Flowers") << "Flowers" << QSize(100, 100);
    QTest::newRow("Roses") << "Roses" << QSize(73, 100);
    QTest::newRow("None") << "None" << QSize(64, 24);
}

void TestBmpFile::deliveredPictures() {
    QFETCH(QString, graphic);
    QFETCH(QSize, size);
    const BmpPicture picture = LoadBmpFile(PlaceCardFile(graphic));
    QCOMPARE(picture.problem, BmpProblem::None);
    QCOMPARE(QSize(picture.width, picture.height), size);
    // Both sides are brought to one pixel format first, so that colours are compared and not the
    // way each image stores them.
    QCOMPARE(picture.image.convertToFormat(QImage::Format_RGB32),
             PictureImage(graphic).convertToFormat(QImage::Format_RGB32));
}

void TestBmpFile::files() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(LoadBmpFile(dir.filePath("Missing.BMP")).problem, BmpProblem::CannotOpen);
    // A directory by the picture's name.
    QVERIFY(QDir(dir.path()).mkdir("Couple.BMP"));
    // Only the lack of a picture is asked for; which problem is reported for a directory is left
    // open.
    QVERIFY(LoadBmpFile(dir.filePath("Couple.BMP")).isNull());
    QFile file(dir.filePath("Bells.BMP"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(MakeBmp(3, 2, 4));
    // Closing writes out what QFile still buffers; LoadBmpFile opens the file by name and could
    // otherwise find it short.
    file.close();
    const BmpPicture picture = LoadBmpFile(file.fileName());
    QCOMPARE(picture.problem, BmpProblem::None);
    QCOMPARE(picture.image.size(), QSize(3, 2));
}

// The fuzz target's inputs kept in the source tree (see the README there):
// each is read without harm, and a picture it gives has the size it claims.
void TestBmpFile::fuzzRegressions() {
    const QDir dir(QStringLiteral(PLANNER_SOURCE_DIR "/tests/cards/bmp-regressions"));
    QStringList inputs = dir.entryList(QDir::Files);
    inputs.removeAll(QStringLiteral("README.md"));
    // With no inputs the loop below would pass without having read anything.
    QVERIFY2(!inputs.isEmpty(), qPrintable(dir.path()));
    for (const QString& name : inputs) {
        const BmpPicture picture = LoadBmpFile(dir.filePath(name));
        if (!picture.isNull()) {
            QCOMPARE(picture.image.size(), QSize(picture.width, picture.height));
            QVERIFY(picture.width >= 1 && picture.width <= MaxBmpSide);
            QVERIFY(picture.height >= 1 && picture.height <= MaxBmpSide);
        } else {
            QVERIFY2(picture.problem != BmpProblem::None, qPrintable(name));
        }
    }
}

// The moc output is included after this because a class with Q_OBJECT defined in a .cpp file needs
// its meta-object code in the same file.
QTEST_MAIN(TestBmpFile)
#include "tst_bmpfile.moc"
