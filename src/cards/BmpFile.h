// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the place cards' picture files: device-independent bitmaps with a
// 14-byte file header, the 40-byte information header, a colour table of
// 2^bits entries and the pixel rows bottom-up, each padded to four bytes.
//
// The files come from outside the program (anyone may replace them), so the
// reader trusts nothing in them: a file gives a picture only when it is a
// well-formed uncompressed bitmap of 1, 4 or 8 bits per pixel, at least one
// and at most MaxBmpSide pixels wide and high, whose colour table and rows
// (sizes computed in 64 bits) lie inside the file, and whose every read
// succeeds. Anything else gives no picture and says why.
#pragma once

#include <QImage>
#include <QString>

class QIODevice;

inline constexpr int MaxBmpSide = 16384;

enum class BmpProblem {
    None,        // the picture was read
    CannotOpen,  // the file is missing or cannot be read
    NotBitmap,   // no "BM" signature or not a 40-byte information header
    BadSize,     // width or height not within 1 .. MaxBmpSide
    BadDepth,    // not 1, 4 or 8 bits per pixel
    Compressed,  // a compression other than none
    Truncated,   // the colour table or the rows run past the end of the file
    OutOfMemory, // no room for the picture
};

struct BmpPicture {
    QImage image; // null when no picture was read
    int width = 0;
    int height = 0;
    BmpProblem problem = BmpProblem::CannotOpen;

    bool isNull() const { return image.isNull(); }
};

// Reads the bitmap from the device's current position to its end (the
// device is open for reading).
BmpPicture ReadBmp(QIODevice& device);
// Reads a bitmap file.
BmpPicture LoadBmpFile(const QString& path);

// Why a file gave no picture, as a sentence for the user.
QString BmpProblemText(BmpProblem problem);
