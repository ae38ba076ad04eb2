#include "toolkit/Artwork.h"

#include <QResource>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QPoint>
#include <QStringList>

// The artwork is compiled into the static planner library; its resource
// registration has to be pulled in from here. (The declaration this expands
// to must live outside any namespace.)
static void RegisterArtResources() {
    Q_INIT_RESOURCE(planner_art);
}

namespace {

void EnsureResources() {
    static const bool registered = [] {
        RegisterArtResources();
        return true;
    }();
    (void)registered;
}

QString ResourcePath(const QString& folder, const QString& name) {
    EnsureResources();
    return QStringLiteral(":/art/%1/%2").arg(folder, name.toLower());
}

// A name is one path element; anything that could reach into another folder
// of the resources is no name of ours.
bool PlainName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

// A picture stored as raw pixels beside its PNG: an image over the
// resource's own bytes, with nothing to decode. Null when there is none.
QImage LoadRawImage(const QString& path) {
    const QResource resource(path + QStringLiteral(".argb"));
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression) {
        return {};
    }
    const uchar* data = resource.data();
    const qint64 size = resource.size();
    quint32 header[4] = {};
    if (!data || size < static_cast<qint64>(sizeof header)) {
        return {};
    }
    std::memcpy(header, data, sizeof header);
    const quint32 width = header[1];
    const quint32 height = header[2];
    if (header[0] != 0x4247524fu || header[3] != static_cast<quint32>(QImage::Format_ARGB32) ||
        width == 0 || height == 0 || width > 4096 || height > 4096 ||
        size != static_cast<qint64>(sizeof header) + static_cast<qint64>(width) * height * 4) {
        return {};
    }
    return QImage(data + sizeof header, static_cast<int>(width), static_cast<int>(height),
                  static_cast<qsizetype>(width) * 4, QImage::Format_ARGB32);
}

QImage LoadResourceImage(const QString& folder, const QString& name) {
    if (!PlainName(name)) {
        return {};
    }
    const QString path = ResourcePath(folder, name);
    if (QImage raw = LoadRawImage(path); !raw.isNull()) {
        return raw;
    }
    if (!QFile::exists(path)) {
        return {};
    }
    return QImage(path);
}

QPoint HotSpot(const QImage& image) {
    const QStringList parts = image.text(QStringLiteral("HotSpot")).split(QLatin1Char(','));
    if (parts.size() == 2) {
        bool okX = false;
        bool okY = false;
        const QPoint p(parts[0].toInt(&okX), parts[1].toInt(&okY));
        if (okX && okY && image.rect().contains(p)) {
            return p;
        }
    }
    return QPoint(image.width() / 2, image.height() / 2);
}

} // namespace

QImage PictureImage(const QString& name) {
    return LoadResourceImage(QStringLiteral("pictures"), name);
}

QPixmap Picture(const QString& name) {
    const QImage image = PictureImage(name);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

QIcon AppIcon(const QString& name) {
    if (!PlainName(name)) {
        return {};
    }
    const QDir dir(ResourcePath(QStringLiteral("icons"), name));
    QIcon icon;
    if (!dir.exists()) {
        return icon;
    }
    for (const QString& size : dir.entryList(QDir::Files)) {
        // Each size is a PNG named after the size, with its raw pixels
        // beside it (the same name with ".argb"), used when present.
        if (size.contains(QLatin1Char('.'))) {
            continue;
        }
        const QString path = dir.filePath(size);
        if (const QImage raw = LoadRawImage(path); !raw.isNull()) {
            icon.addPixmap(QPixmap::fromImage(raw));
        } else {
            icon.addFile(path);
        }
    }
    return icon;
}

QImage CursorImage(const QString& name) {
    return LoadResourceImage(QStringLiteral("cursors"), name);
}

QCursor CursorResource(const QString& name) {
    const QImage image = CursorImage(name);
    if (image.isNull()) {
        return QCursor(Qt::ArrowCursor);
    }
    const QPoint hot = HotSpot(image);
    return QCursor(QPixmap::fromImage(image), hot.x(), hot.y());
}

QCursor DeleteCursor() {
    return CursorResource(QStringLiteral("Delete"));
}
