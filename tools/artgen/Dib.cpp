// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dib.h"

#include <QFile>
#include <QSaveFile>

namespace artgen {

namespace {

// Low byte first, as the bitmap format requires, whatever the byte order of the machine.
void PutU16(QByteArray& out, quint16 v) {
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}

void PutU32(QByteArray& out, quint32 v) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.append(char((v >> shift) & 0xff));
    }
}

// 72 dots per inch, in pixels per metre.
constexpr quint32 PixelsPerMetre = 2835;

} // namespace

QByteArray EncodeDib(const QImage& indexed, int bpp) {
    if (indexed.format() != QImage::Format_Indexed8 || indexed.isNull()) {
        return {};
    }
    if (bpp != 1 && bpp != 4 && bpp != 8) {
        return {};
    }
    const int colours = 1 << bpp;
    const QList<QRgb> table = indexed.colorTable();
    // A shorter table is fine and gets padded below; a longer one cannot be stored at this depth.
    if (table.size() > colours) {
        return {};
    }
    const int width = indexed.width();
    const int height = indexed.height();
    // Rounds the row's bits up to whole 32-bit units: 33 pixels at 1 bit give (33 + 31) / 32 = 2
    // units, so 8 bytes.
    const int rowBytes = ((width * bpp + 31) / 32) * 4;
    const quint32 imageSize = quint32(rowBytes) * quint32(height);
    const quint32 headerBytes = 14 + 40 + 4 * quint32(colours);

    QByteArray out;
    out.reserve(int(headerBytes + imageSize));
    // File header.
    out.append("BM", 2);
    PutU32(out, headerBytes + imageSize);
    PutU16(out, 0);
    PutU16(out, 0);
    // Where the pixels start, right after the colour table: 14 + 40 + 4 * 16 = 118 for 4 bits.
    PutU32(out, headerBytes);
    // Information header.
    PutU32(out, 40);
    PutU32(out, quint32(width));
    PutU32(out, quint32(height)); // positive: rows bottom-up
    PutU16(out, 1);               // planes
    PutU16(out, quint16(bpp));
    PutU32(out, 0); // uncompressed
    PutU32(out, imageSize);
    PutU32(out, PixelsPerMetre);
    PutU32(out, PixelsPerMetre);
    PutU32(out, quint32(colours)); // colours used: the whole table
    PutU32(out, 0);                // all colours important
    // Colour table, blue-green-red-reserved, padded with black.
    for (int i = 0; i < colours; ++i) {
        const QRgb c = i < table.size() ? table[i] : qRgb(0, 0, 0);
        out.append(char(qBlue(c)));
        out.append(char(qGreen(c)));
        out.append(char(qRed(c)));
        out.append(char(0));
    }
    // Pixels, last row first; the most significant bits hold the leftmost pixel.
    for (int y = height - 1; y >= 0; --y) {
        const uchar* line = indexed.constScanLine(y);
        // Must start as zeros: pixels are merged in with OR, and the padding bytes stay as they
        // are.
        QByteArray row(rowBytes, '\0');
        for (int x = 0; x < width; ++x) {
            const int index = line[x];
            // A larger index would spill into the neighbouring pixel's bits, so the whole image is
            // refused.
            if (index >= colours) {
                return {};
            }
            const int bit = x * bpp;
            // At 4 bits, pixel 2 starts at bit 8 and is shifted by 4 into the upper half of byte
            // 1; pixel 3 gets shift 0, the lower half.
            const int shift = 8 - bpp - bit % 8;
            row[bit / 8] = char(uchar(row[bit / 8]) | uchar(index << shift));
        }
        out.append(row);
    }
    return out;
}

// QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed write
// leaves an existing file unchanged.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace artgen
