// SPDX-License-Identifier: GPL-3.0-or-later
// artgen MANIFEST SOURCE_DIR OUTPUT_DIR PROGRAM_DIR
//
// Renders every entry of the artwork manifest: pictures, icons and cursors as
// PNG files under OUTPUT_DIR (pictures/, icons/, cursors/), place cards as
// palette bitmaps both under OUTPUT_DIR/pictures and as NAME.BMP in
// PROGRAM_DIR. Cursor images carry their hot spot as the PNG text "HotSpot".

#include "Dib.h"
#include "Quantize.h"
#include "TableShapes.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTextStream>

#include <cstdio>

namespace {

// Reads the manifest into a list of entries, then draws them one at a time in file order and stops
// at the first failure. Run picks a handler by the entry's kind; the handler checks size and
// options, gets its image from the SVG renderer, an XPM file or TableShape, and passes it to the
// writers. A handler that returns false has already printed its message, so its caller only passes
// the result up. The Qt message handler shares one global flag with main, which tests it after
// each entry.
struct Entry {
    int line = 0;
    QString kind;
    QString name;
    QString source;
    QString size;
    QHash<QString, QString> options;
};

// The stream is built on first use, so the message handler can write through it even while the
// application object is still being constructed.
QTextStream& Err() {
    static QTextStream stream(stderr);
    return stream;
}

// The result is false in every case, which lets a caller report and leave with a single return
// statement.
bool Fail(const Entry& e, const QString& message) {
    Err() << "manifest line " << e.line << " (" << e.name << "): " << message << Qt::endl;
    return false;
}

// Takes digits, an x and digits, so "32x16" gives 32 by 16. The size may be written even when the
// result is false; use it only after true.
bool ParseSize(const QString& text, QSize* size) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)x(\\d+)$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch()) {
        return false;
    }
    *size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    // The pattern lets "0x32" through, and toInt gives 0 for a number too large for int; both are
    // refused here.
    return size->width() > 0 && size->height() > 0;
}

// Both flags start as false, so a text without exactly two parts fails and leaves the point alone.
// Negative numbers pass; SaveCursor refuses them later.
bool ParsePoint(const QString& text, QPoint* point) {
    const QStringList parts = text.split(QLatin1Char(','));
    bool okX = false;
    bool okY = false;
    if (parts.size() == 2) {
        *point = QPoint(parts[0].toInt(&okX), parts[1].toInt(&okY));
    }
    return okX && okY;
}

// Keeps only the three directories between entries, so no entry depends on the image or options of
// another.
class Generator {
  public:
    Generator(QString sourceDir, QString outputDir, QString programDir)
        : m_source(std::move(sourceDir)), m_output(std::move(outputDir)),
          m_program(std::move(programDir)) {}

    // Kinds are compared exactly, including case. An unknown kind is an error and not skipped, so
    // a misspelt entry stops the run.
    bool Run(const Entry& e) {
        if (e.kind == QLatin1String("picture")) {
            return Picture(e);
        }
        if (e.kind == QLatin1String("icon")) {
            return Icon(e);
        }
        if (e.kind == QLatin1String("cursor")) {
            return Cursor(e);
        }
        if (e.kind == QLatin1String("table")) {
            return Table(e);
        }
        if (e.kind == QLatin1String("placecard")) {
            return PlaceCard(e);
        }
        return Fail(e, QStringLiteral("unknown kind ") + e.kind);
    }

  private:
    // The SVG drawn into a transparent image of the given size.
    bool Render(const Entry& e, const QString& source, QSize size, QImage* image) {
        QSvgRenderer renderer(QDir(m_source).filePath(source));
        if (!renderer.isValid()) {
            return Fail(e, QStringLiteral("cannot read ") + source);
        }
        // A null image asks for a fresh transparent one. An image that already has pixels is drawn
        // over, which is how Picture lays its drawing on a base.
        if (image->isNull()) {
            *image = QImage(size, QImage::Format_ARGB32_Premultiplied);
            // A new QImage has undefined pixels, so without the fill the parts the drawing leaves
            // open would show garbage.
            image->fill(Qt::transparent);
        }
        QPainter painter(image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The target rectangle scales the drawing to the whole image, whatever size the SVG itself
        // states.
        renderer.render(&painter, QRectF(QPointF(0, 0), size));
        return true;
    }

    // Creates the directory of the target first. A failure to create it is not reported here but
    // shows up when the image is saved.
    bool Save(const Entry& e, const QImage& image, const QString& relative) {
        const QString path = QDir(m_output).filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!image.save(path, "PNG")) {
            return Fail(e, QStringLiteral("cannot write ") + path);
        }
        return true;
    }

    // The pictures shown at every start are also stored as raw pixels
    // ("ORGB", width, height, format, then the rows), so that the program
    // shows them without decoding anything.
    bool SaveRaw(const Entry& e, const QImage& image, const QString& relative) {
        const QString path = QDir(m_output).filePath(relative);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return Fail(e, QStringLiteral("cannot write ") + path);
        }
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        // Four 32-bit words in the byte order of the build machine; on a little-endian one the
        // first word lands in the file as the letters O, R, G, B.
        const quint32 header[4] = {0x4247524fu /* "ORGB" */, static_cast<quint32>(argb.width()),
                                   static_cast<quint32>(argb.height()),
                                   static_cast<quint32>(QImage::Format_ARGB32)};
        file.write(reinterpret_cast<const char*>(header), sizeof header);
        for (int y = 0; y < argb.height(); ++y) {
            // ARGB32 takes four bytes per pixel and the rows follow without gaps: a 32x32 image
            // gives 16 + 32 * 128 = 4112 bytes.
            file.write(reinterpret_cast<const char*>(argb.constScanLine(y)), argb.width() * 4);
        }
        // The single writes are not tested; the file object remembers an error, and the flush
        // brings out one that is still waiting in the buffer.
        if (!file.flush() || file.error() != QFile::NoError) {
            return Fail(e, QStringLiteral("cannot write ") + path);
        }
        return true;
    }

    // Output names are lower case, so within one kind two names that differ only in case lead to
    // the same file.
    QString Key(const Entry& e) const { return e.name.toLower(); }

    bool Picture(const Entry& e) {
        QSize size;
        if (!ParseSize(e.size, &size)) {
            return Fail(e, QStringLiteral("bad size ") + e.size);
        }
        QImage image;
        // The optional base goes first. It leaves the image non-null, so the second Render draws
        // on top of it.
        if (e.options.contains(QStringLiteral("base")) &&
            !Render(e, e.options.value(QStringLiteral("base")), size, &image)) {
            return false;
        }
        if (!Render(e, e.source, size, &image)) {
            return false;
        }
        // The order matters: Save creates the pictures directory, and SaveRaw relies on it being
        // there.
        return Save(e, image.convertToFormat(QImage::Format_ARGB32),
                    QStringLiteral("pictures/%1.png").arg(Key(e))) &&
               SaveRaw(e, image, QStringLiteral("pictures/%1.argb").arg(Key(e)));
    }

    // The size field is a list of sides: "16,32" writes a PNG and a raw file for each of the two.
    bool Icon(const Entry& e) {
        for (const QString& text : e.size.split(QLatin1Char(','))) {
            // toInt gives 0 for text that is no number, so this also catches an empty part such as
            // the one after the comma in "16,".
            const int side = text.toInt();
            if (side <= 0) {
                return Fail(e, QStringLiteral("bad icon size ") + text);
            }
            // A hand-tuned drawing for a small size wins over the scaled one.
            const QString tuned = QString(e.source).replace(QStringLiteral(".svg"),
                                                            QStringLiteral("-%1.svg").arg(side));
            // For "app.svg" at side 16 this looks for "app-16.svg" and falls back to "app.svg" if
            // there is none.
            const QString source = QFile::exists(QDir(m_source).filePath(tuned)) ? tuned : e.source;
            // Declared inside the loop because Render would draw over the image of the previous
            // side.
            QImage image;
            if (!Render(e, source, QSize(side, side), &image) ||
                !Save(e, image.convertToFormat(QImage::Format_ARGB32),
                      QStringLiteral("icons/%1-%2.png").arg(Key(e)).arg(side)) ||
                !SaveRaw(e, image, QStringLiteral("icons/%1-%2.argb").arg(Key(e)).arg(side))) {
                return false;
            }
        }
        return true;
    }

    // Takes the image by value because it adds a text to it. In a 32x32 image the hot spot may run
    // from 0,0 to 31,31.
    bool SaveCursor(const Entry& e, QImage image, QPoint hotSpot) {
        if (!image.rect().contains(hotSpot)) {
            return Fail(e, QStringLiteral("hot spot outside the image"));
        }
        image.setText(QStringLiteral("HotSpot"),
                      QStringLiteral("%1,%2").arg(hotSpot.x()).arg(hotSpot.y()));
        return Save(e, image, QStringLiteral("cursors/%1.png").arg(Key(e)));
    }

    bool Cursor(const Entry& e) {
        QSize size;
        QPoint hotSpot;
        if (!ParseSize(e.size, &size)) {
            return Fail(e, QStringLiteral("bad size ") + e.size);
        }
        if (!ParsePoint(e.options.value(QStringLiteral("hotspot")), &hotSpot)) {
            return Fail(e, QStringLiteral("a cursor needs hotspot=X,Y"));
        }
        QImage image;
        if (e.source.endsWith(QLatin1String(".xpm"))) {
            // Drawn pixel by pixel.
            image = QImage(QDir(m_source).filePath(e.source));
            // An unreadable file gives a null image of size 0x0, which never equals a size
            // ParseSize accepted, so one test covers both faults.
            if (image.size() != size) {
                return Fail(e, QStringLiteral("cannot read ") + e.source +
                                   QStringLiteral(" at its size"));
            }
        } else if (!Render(e, e.source, size, &image)) {
            return false;
        }
        return SaveCursor(e, image.convertToFormat(QImage::Format_ARGB32), hotSpot);
    }

    // The name alone selects the shape; the source and size fields are not used. The hot spot is
    // the middle, 16,16 for a 32x32 image.
    bool Table(const Entry& e) {
        const QImage image = artgen::TableShape(e.name);
        if (image.isNull()) {
            return Fail(e, QStringLiteral("no such table shape"));
        }
        return SaveCursor(e, image, QPoint(image.width() / 2, image.height() / 2));
    }

    bool PlaceCard(const Entry& e) {
        QSize size;
        if (!ParseSize(e.size, &size)) {
            return Fail(e, QStringLiteral("bad size ") + e.size);
        }
        // A missing or non-numeric bpp becomes 0 and is refused below, once the drawing is done.
        const int bpp = e.options.value(QStringLiteral("bpp")).toInt();
        const bool dither = e.options.value(QStringLiteral("dither")) == QLatin1String("ordered");
        QImage image;
        if (dither) {
            // Dot patterns are for the grey areas only: sample each pixel at
            // its centre from a finer drawing, so that edges stay hard
            // instead of turning into smoothed greys that would be dotted too.
            constexpr int Fine = 8;
            QImage fine;
            if (!Render(e, e.source, size * Fine, &fine)) {
                return false;
            }
            image = QImage(size, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < size.height(); ++y) {
                for (int x = 0; x < size.width(); ++x) {
                    // With Fine at 8, pixel 3,0 is read from 28,4 of the finer drawing, the middle
                    // of its 8x8 block.
                    image.setPixel(x, y, fine.pixel(x * Fine + Fine / 2, y * Fine + Fine / 2));
                }
            }
        } else if (!Render(e, e.source, size, &image)) {
            return false;
        }
        QImage indexed;
        if (bpp == 1) {
            // Only the one-bit path passes the dither mode on; with 4 or 8 bits the option affects
            // just the sampling above.
            indexed = artgen::ToMonochrome(image,
                                           dither ? artgen::Dither::Ordered : artgen::Dither::None);
        } else if (bpp == 4 || bpp == 8) {
            // 4 bits allow 16 colours and 8 bits allow 256.
            indexed = artgen::ToPalette(image, 1 << bpp);
        } else {
            return Fail(e, QStringLiteral("a place card needs bpp=1, 4 or 8"));
        }
        const QByteArray bytes = artgen::EncodeDib(indexed, bpp);
        if (bytes.isEmpty()) {
            return Fail(e, QStringLiteral("cannot encode the bitmap"));
        }
        const QString resource =
            QDir(m_output).filePath(QStringLiteral("pictures/%1.bmp").arg(Key(e)));
        // This copy keeps the name as the manifest spells it, while the one under pictures uses
        // the lower-case key.
        const QString file = QDir(m_program).filePath(e.name + QStringLiteral(".BMP"));
        QDir().mkpath(QFileInfo(resource).absolutePath());
        QDir().mkpath(m_program);
        if (!artgen::WriteFile(resource, bytes) || !artgen::WriteFile(file, bytes)) {
            return Fail(e, QStringLiteral("cannot write ") + file);
        }
        return true;
    }

    QString m_source;
    QString m_output;
    QString m_program;
};

// Fields are split at white space, so none of them can contain a blank. Entries are appended as
// they are read and stay in the list if a later line fails.
bool ReadManifest(const QString& path, QList<Entry>* entries) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Err() << "cannot open " << path << Qt::endl;
        return false;
    }
    static const QRegularExpression space(QStringLiteral("\\s+"));
    int number = 0;
    while (!file.atEnd()) {
        // Counted before blank lines and comments are skipped, so messages give the true line of
        // the file.
        ++number;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const QStringList fields = line.split(space);
        // All four fields are required even for a kind that ignores some, such as table.
        if (fields.size() < 4) {
            Err() << path << ":" << number << ": expected kind, name, source and size" << Qt::endl;
            return false;
        }
        Entry e;
        e.line = number;
        e.kind = fields[0];
        e.name = fields[1];
        e.source = fields[2];
        e.size = fields[3];
        for (const QString& option : fields.mid(4)) {
            // At or below 0 covers both a missing equals sign (-1) and an empty key (0). Only the
            // first sign splits, so a value may contain more of them.
            const qsizetype eq = option.indexOf(QLatin1Char('='));
            if (eq <= 0) {
                Err() << path << ":" << number << ": bad option " << option << Qt::endl;
                return false;
            }
            // A key given twice keeps its last value.
            e.options.insert(option.left(eq), option.mid(eq + 1));
        }
        entries->append(e);
    }
    return true;
}

// Any complaint of the SVG reader (an unknown element, a reference that does
// not resolve) means a picture is not drawn as written: fail the build.
bool g_svgComplained = false;

// Any message in the SVG category sets the flag, even a debug message that is not printed.
void NoteMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (context.category != nullptr && QLatin1String(context.category) == QLatin1String("qt.svg")) {
        g_svgComplained = true;
    }
    if (type != QtDebugMsg) {
        Err() << message << Qt::endl;
    }
}

} // namespace

int main(int argc, char** argv) {
    // Installed before the application object so that messages from its start-up pass through here
    // too.
    qInstallMessageHandler(NoteMessages);
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program name counts as the first argument, hence five for four parameters. A wrong call
    // exits with 2, a failed run with 1.
    if (args.size() != 5) {
        Err() << "usage: artgen MANIFEST SOURCE_DIR OUTPUT_DIR PROGRAM_DIR" << Qt::endl;
        return 2;
    }
    QList<Entry> entries;
    // The whole manifest is read before anything is drawn, so a malformed line stops the run with
    // no output written.
    if (!ReadManifest(args[1], &entries)) {
        return 1;
    }
    Generator generator(args[2], args[3], args[4]);
    for (const Entry& e : entries) {
        if (!generator.Run(e)) {
            return 1;
        }
        // Render returns true despite such complaints, so the flag is tested here. The entry's
        // files are already written; the exit code is what reports the failure.
        if (g_svgComplained) {
            Fail(e, QStringLiteral("the SVG reader could not follow the drawing"));
            return 1;
        }
    }
    return 0;
}
