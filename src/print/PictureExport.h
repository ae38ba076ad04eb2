// SPDX-License-Identifier: GPL-3.0-or-later
// A printout's drawing saved as a picture file instead of printed: an SVG
// drawing (its texts kept as text) or a PNG image at a chosen resolution,
// of a Letter page across with a quarter inch all round.
#pragma once

#include <QPageLayout>
#include <QSize>
#include <QString>
#include <functional>

class QPaintDevice;
class QWidget;

enum class PictureFormat { Svg, Png };

inline constexpr int kLowestPngDpi = 72;
inline constexpr int kHighestPngDpi = 600;

// The page a picture holds.
QPageLayout PicturePage();
// The picture's size in pixels: the page's printable part at the print
// devices' resolution for an SVG drawing, at `dpi` for a PNG image.
QSize PictureSize(PictureFormat format, int dpi);
// The format a file's name asks for: PNG for ".png" (in any case), else SVG.
PictureFormat PictureFormatOf(const QString& file);

// The file (and for a PNG image its resolution) a user chose in the save
// dialog; an empty file: cancelled.
struct PictureTarget {
    QString file;
    int dpi = 150;
};
// The save dialog titled `caption`, offering `suggestedName` in the
// documents folder; a name without a suffix gets the one of the filter
// chosen; for a PNG image, then the resolution (72 to 600 dots per inch).
PictureTarget AskPictureTarget(QWidget* owner, const QString& caption,
                               const QString& suggestedName);

// Paints the picture on `surface`, `size` pixels at `dpi` pixels to the inch.
using PicturePainter = std::function<void(QPaintDevice* surface, const QSize& size, int dpi)>;
// Writes the picture in one piece (a file already there is replaced only
// once the new one is whole), the resolution of a PNG image kept between
// 72 and 600. False when it could not be written; the caller says so.
bool WritePicture(const QString& file, PictureFormat format, int dpi, const QString& title,
                  const PicturePainter& paint);
