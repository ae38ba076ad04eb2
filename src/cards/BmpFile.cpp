// SPDX-License-Identifier: GPL-3.0-or-later
#include "cards/BmpFile.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QVector>
#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Turns an uncompressed bitmap with a colour table into a QImage, or into a BmpProblem that says
// why there is none. ReadBmp moves strictly forward through the device, from headers to colour
// table to pixel rows, and checks the header fields it uses before it computes a size or takes
// memory from them. LoadBmpFile only opens the file and hands it on. Refusals are built by Failed,
// so a returned picture has an image exactly when its problem is None.
constexpr qint64 kFileHeaderSize = 14;
constexpr qint64 kInfoHeaderSize = 40;
// The pixel rows are read in pieces of at most this many bytes.
constexpr qint64 kReadPiece = 16384;

// Reads exactly `count` bytes, in pieces; false when the device ends early
// or a read fails.
bool ReadExactly(QIODevice& device, qint64 count, QByteArray& bytes) {
    bytes.clear();
    // The upper limit keeps the length within an int. The largest picture ReadBmp lets through,
    // 16384 by 16384 at 8 bits, needs 268435456 bytes and stays below it.
    if (count < 0 || count > std::numeric_limits<int>::max()) {
        return false;
    }
    bytes.resize(static_cast<qsizetype>(count));
    qint64 done = 0;
    while (done < count) {
        const qint64 piece = std::min(kReadPiece, count - done);
        const qint64 got = device.read(bytes.data() + done, piece);
        // A read may bring fewer bytes than asked for, and the loop then asks for the rest. Zero
        // counts as the end of the data, which also keeps the loop from spinning.
        if (got <= 0) {
            return false;
        }
        done += got;
    }
    return true;
}

// These readers do no bounds check, so the caller must know that the whole field lies inside the
// bytes. The offsets used below count from the start of the file header.
std::uint16_t U16(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<std::uint16_t>(bytes.constData() + at);
}
std::uint32_t U32(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<std::uint32_t>(bytes.constData() + at);
}
std::int32_t I32(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<std::int32_t>(bytes.constData() + at);
}

BmpPicture Failed(BmpProblem problem) {
    BmpPicture picture;
    picture.problem = problem;
    return picture;
}

} // namespace

BmpPicture ReadBmp(QIODevice& device) {
    QByteArray headers;
    if (!ReadExactly(device, kFileHeaderSize + kInfoHeaderSize, headers)) {
        // A file too short for its headers is no bitmap at all.
        return Failed(headers.size() >= 2 && headers.startsWith("BM") ? BmpProblem::Truncated
                                                                      : BmpProblem::NotBitmap);
    }
    // Offset 14 is the first field of the information header, which gives that header's own size.
    if (!headers.startsWith("BM") || U32(headers, 14) != kInfoHeaderSize) {
        return Failed(BmpProblem::NotBitmap);
    }
    const std::int32_t width = I32(headers, 18);
    const std::int32_t height = I32(headers, 22);
    const std::uint16_t bits = U16(headers, 28);
    const std::uint32_t compression = U32(headers, 30);
    // Height is signed, so a bitmap stored top-down, with a negative height, is refused here as
    // well. The row arithmetic below relies on both sides being positive.
    if (width < 1 || width > MaxBmpSide || height < 1 || height > MaxBmpSide) {
        return Failed(BmpProblem::BadSize);
    }
    if (bits != 1 && bits != 4 && bits != 8) {
        return Failed(BmpProblem::BadDepth);
    }
    if (compression != 0) {
        return Failed(BmpProblem::Compressed);
    }

    const qint64 colours = qint64(1) << bits;
    // Rounds the row up to whole 32-bit units: 10 pixels at 4 bits are 40 bits, (40 + 31) / 32
    // gives 2 units, so 8 bytes.
    const qint64 rowBytes = ((qint64(width) * bits + 31) / 32) * 4;
    const qint64 pixelBytes = rowBytes * height;
    const qint64 needed = colours * 4 + pixelBytes;
    // Finds a short file before memory is taken for its rows. A sequential device cannot tell its
    // size, so there the shortage shows only when ReadExactly fails.
    if (!device.isSequential() && device.size() - device.pos() < needed) {
        return Failed(BmpProblem::Truncated);
    }
    QByteArray palette;
    QByteArray pixels;
    if (!ReadExactly(device, colours * 4, palette) || !ReadExactly(device, pixelBytes, pixels)) {
        return Failed(BmpProblem::Truncated);
    }

    // The table has an entry for every value a pixel of this depth can hold, so the pixel loops
    // need not check their indexes.
    QVector<QRgb> table(static_cast<qsizetype>(colours));
    for (qsizetype i = 0; i < table.size(); ++i) {
        const auto* entry = reinterpret_cast<const uchar*>(palette.constData() + i * 4);
        table[i] = qRgb(entry[2], entry[1], entry[0]); // stored blue, green, red, reserved
    }
    // One bit a pixel keeps its packed rows (most significant bit first, as
    // in the file); four and eight bits become one byte a pixel.
    QImage image(width, height, bits == 1 ? QImage::Format_Mono : QImage::Format_Indexed8);
    // QImage comes out null when its pixel memory cannot be had, and scanLine must not be used on
    // it then.
    if (image.isNull()) {
        return Failed(BmpProblem::OutOfMemory);
    }
    image.setColorTable(table);
    for (int y = 0; y < height; ++y) {
        // The file's first row is the picture's bottom row.
        const auto* row =
            reinterpret_cast<const uchar*>(pixels.constData() + qint64(height - 1 - y) * rowBytes);
        // With three rows of 8 bytes, y = 0 takes the bytes from offset 16. Rows are copied one by
        // one because the image has its own line length.
        uchar* line = image.scanLine(y);
        switch (bits) {
        case 1:
            // Copies only the bytes that hold pixels, without the row's padding: a width of 10
            // needs 2 bytes.
            std::copy(row, row + (width + 7) / 8, line);
            break;
        case 4:
            for (int x = 0; x < width; ++x) {
                // The high half of a byte is the left pixel: 0x3A gives 3 at x = 0 and 10 at x =
                // 1. With an odd width the last low half is not used.
                const uchar pair = row[x / 2];
                line[x] = (x % 2 == 0) ? uchar(pair >> 4) : uchar(pair & 0x0f);
            }
            break;
        default:
            // Only 8 bits can arrive here, since other depths were refused above.
            std::copy(row, row + width, line);
            break;
        }
    }
    BmpPicture picture;
    picture.image = image;
    picture.width = width;
    picture.height = height;
    picture.problem = BmpProblem::None;
    return picture;
}

BmpPicture LoadBmpFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Failed(BmpProblem::CannotOpen);
    }
    return ReadBmp(file);
}

QString BmpProblemText(BmpProblem problem) {
    switch (problem) {
    case BmpProblem::None:
        return QString();
    case BmpProblem::CannotOpen:
        return QStringLiteral("The file is missing or cannot be read.");
    case BmpProblem::NotBitmap:
        return QStringLiteral("The file is not a bitmap.");
    case BmpProblem::BadSize:
        return QStringLiteral("The picture's width or height is not between 1 and %1 pixels.")
            .arg(MaxBmpSide);
    case BmpProblem::BadDepth:
        return QStringLiteral("Only pictures of 1, 4 or 8 bits per pixel can be printed.");
    case BmpProblem::Compressed:
        return QStringLiteral("Compressed pictures cannot be printed.");
    case BmpProblem::Truncated:
        return QStringLiteral("The file ends before the picture does.");
    case BmpProblem::OutOfMemory:
        return QStringLiteral("There is not enough memory for the picture.");
    }
    return QString();
}
