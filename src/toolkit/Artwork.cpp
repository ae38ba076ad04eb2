// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/Artwork.h"

#include <QResource>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QIconEngine>
#include <QMap>
#include <QPainter>
#include <QPoint>
#include <QSet>
#include <QStringList>

#include <algorithm>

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

namespace {

// An icon whose sizes are read when first asked for: most are never drawn
// (a title bar wants one or two), and a pixmap of each would stay in memory
// for as long as the program runs. What it draws comes from an icon of the
// sizes read so far, which also makes the disabled and selected looks.
class LazyIconEngine : public QIconEngine {
  public:
    explicit LazyIconEngine(QMap<int, QString> files) : m_files(std::move(files)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        load(size);
        return m_loaded.pixmap(size, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        load(rect.size() * painter->device()->devicePixelRatio());
        m_loaded.paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = sideFor(size);
        return side > 0 ? QSize(side, side).scaled(size, Qt::KeepAspectRatio) : QSize();
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int side : m_files.keys()) {
            sizes << QSize(side, side);
        }
        return sizes;
    }
    bool isNull() override { return m_files.isEmpty(); }
    QString key() const override { return QStringLiteral("LazyIconEngine"); }
    QIconEngine* clone() const override { return new LazyIconEngine(*this); }

  private:
    // The size that draws `size` best: the smallest that covers it, else
    // the largest.
    int sideFor(const QSize& size) const {
        const int wanted = std::max(size.width(), size.height());
        const auto it = m_files.lowerBound(wanted);
        return it != m_files.end() ? it.key() : (m_files.isEmpty() ? 0 : m_files.lastKey());
    }
    void load(const QSize& size) {
        const int side = sideFor(size);
        if (side <= 0 || m_read.contains(side)) {
            return;
        }
        m_read.insert(side);
        // Each size is a PNG, with its raw pixels beside it (the same name
        // with ".argb") when they were made.
        const QString& path = m_files[side];
        if (const QImage raw = LoadRawImage(path); !raw.isNull()) {
            m_loaded.addPixmap(QPixmap::fromImage(raw));
        } else {
            m_loaded.addFile(path);
        }
    }

    QMap<int, QString> m_files; // by side
    QSet<int> m_read;
    QIcon m_loaded;
};

} // namespace

QIcon AppIcon(const QString& name) {
    if (!PlainName(name)) {
        return {};
    }
    const QDir dir(ResourcePath(QStringLiteral("icons"), name));
    if (!dir.exists()) {
        return {};
    }
    // Each size is named after its side.
    QMap<int, QString> files;
    for (const QString& size : dir.entryList(QDir::Files)) {
        bool number = false;
        const int side = size.toInt(&number);
        if (number && side > 0) {
            files.insert(side, dir.filePath(size));
        }
    }
    return files.isEmpty() ? QIcon() : QIcon(new LazyIconEngine(std::move(files)));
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
