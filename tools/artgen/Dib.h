// SPDX-License-Identifier: GPL-3.0-or-later
// Writing device-independent bitmap files: a 14-byte file header, the 40-byte
// information header, a full colour table of 2^bpp entries and the pixel rows
// bottom-up, each padded to a multiple of four bytes. Only the palette depths
// 1, 4 and 8 are written, uncompressed.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace artgen {

// The file's bytes for an indexed image (Format_Indexed8) whose colour indices
// all fit into bpp bits; empty when the image or depth does not fit.
QByteArray EncodeDib(const QImage& indexed, int bpp);

bool WriteFile(const QString& path, const QByteArray& bytes);

} // namespace artgen
