// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target of the picture files' reader: any bytes at all, read as a
// place card's picture file. Built with clang's libFuzzer, AddressSanitizer
// and UndefinedBehaviorSanitizer (see CMakeLists.txt in this folder).
#include "cards/BmpFile.h"

#include <QBuffer>
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QBuffer buffer;
    buffer.setData(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    buffer.open(QIODevice::ReadOnly);
    const BmpPicture picture = ReadBmp(buffer);
    // A picture is exactly what its header claims; no picture says why.
    if (picture.isNull()
            ? picture.problem == BmpProblem::None
            : (picture.problem != BmpProblem::None || picture.image.width() != picture.width ||
               picture.image.height() != picture.height || picture.width < 1 ||
               picture.width > MaxBmpSide || picture.height < 1 || picture.height > MaxBmpSide)) {
        std::abort();
    }
    return 0;
}
