// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/PainterDevice.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageSize>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <cmath>

namespace {

// Draws pages through one QPainter, either onto a QPrinter (a print queue or a PDF file) or onto a
// given surface as a picture of the page. Coordinates and font measures are pixels at Resolution
// with the origin at the corner of the printable area, so a layout serves both targets. Fonts are
// resolved once per description and kept for measuring and drawing alike. The painter begins with
// the first page and stays active across pages until the document is ended or aborted, and drawing
// calls outside a page do nothing.
const char* const DefaultFace = "Liberation Mono";
// 12 points at 300 dots per inch.
constexpr int DefaultPixelSize = 12 * PainterDevice::Resolution / 72;

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int Round(qreal value) {
    return static_cast<int>(std::lround(value));
}

} // namespace

bool PrinterSetup::operator==(const PrinterSetup& other) const {
    return printerName == other.printerName && outputFile == other.outputFile &&
           pageLayout == other.pageLayout && copies == other.copies &&
           colorMode == other.colorMode && duplex == other.duplex;
}

QPageLayout DefaultPdfPageLayout() {
    // On Letter paper this leaves a printable area of 8.25 by 10.75 inches.
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                       QMarginsF(0.125, 0.125, 0.125, 0.125), QPageLayout::Inch);
}

PrinterSetup PdfSetup(const QString& file) {
    PrinterSetup setup;
    setup.outputFile = file;
    setup.pageLayout = DefaultPdfPageLayout();
    return setup;
}

PrinterSetup QueueSetup(const QString& printerName) {
    PrinterSetup setup;
    setup.printerName = printerName;
    return setup;
}

PrinterSetup DefaultPrinterSetup() {
    // The choice falls from the system's default printer to the first one listed, and then to a
    // PDF file, so a computer without printers still gets a usable setup.
    const QString name = QPrinterInfo::defaultPrinterName();
    if (!name.isEmpty()) {
        return QueueSetup(name);
    }
    const QStringList names = QPrinterInfo::availablePrinterNames();
    if (!names.isEmpty()) {
        return QueueSetup(names.first());
    }
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The system can name a documents folder that has not been created; the home folder takes its
    // place.
    if (folder.isEmpty() || !QDir(folder).exists()) {
        folder = QDir::homePath();
    }
    return PdfSetup(QDir(folder).filePath(QStringLiteral("Wedding Planner.pdf")));
}

void ApplyPrinterSetup(QPrinter& printer, const PrinterSetup& setup) {
    if (setup.isPdf()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(setup.outputFile);
    } else {
        // An empty name would switch QPrinter to PDF output; the system's
        // default printer stands in for it.
        const QString name =
            setup.printerName.isEmpty() ? QPrinterInfo::defaultPrinterName() : setup.printerName;
        printer.setOutputFormat(QPrinter::NativeFormat);
        // Clears a file name left from an earlier setup, which would keep the output going to a
        // file.
        printer.setOutputFileName(QString());
        if (!name.isEmpty()) {
            printer.setPrinterName(name);
        }
    }
    // A valid layout wins. Without one a PDF gets the default page, while a print queue keeps the
    // layout its printer came with.
    if (setup.pageLayout.isValid()) {
        printer.setPageLayout(setup.pageLayout);
    } else if (setup.isPdf()) {
        printer.setPageLayout(DefaultPdfPageLayout());
    }
    // A count of zero or less prints one copy.
    printer.setCopyCount(std::max(setup.copies, 1));
    printer.setColorMode(setup.colorMode);
    printer.setDuplex(setup.duplex);
    // Puts the painter's origin at the corner of the printable area rather than of the paper;
    // paperRect counts on this.
    printer.setFullPage(false);
    printer.setResolution(PainterDevice::Resolution);
}

PrinterSetup PrinterSetupOf(const QPrinter& printer) {
    PrinterSetup setup;
    // A native printer that prints to a file is also described by its file, and its printer name
    // is not kept.
    if (printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty()) {
        setup.outputFile = printer.outputFileName();
    } else {
        setup.printerName = printer.printerName();
    }
    setup.pageLayout = printer.pageLayout();
    setup.copies = printer.copyCount();
    setup.colorMode = printer.colorMode();
    setup.duplex = printer.duplex();
    return setup;
}

PainterDevice::PainterDevice(const PrinterSetup& setup)
    : m_setup(setup), m_printer(QPrinter::HighResolution) {
    ApplyPrinterSetup(m_printer, setup);
}

PainterDevice::PainterDevice(const PrinterSetup& setup, QPaintDevice* surface,
                             const QTransform& toSurface)
    : m_setup(setup), m_printer(QPrinter::HighResolution), m_surface(surface),
      m_toSurface(toSurface) {
    // The printer is only measured against, never begun: PDF output keeps
    // the printer system out of it.
    m_printer.setOutputFormat(QPrinter::PdfFormat);
    m_printer.setPageLayout(setup.pageLayout.isValid() ? setup.pageLayout : DefaultPdfPageLayout());
    m_printer.setFullPage(false);
    m_printer.setResolution(Resolution);
}

PainterDevice::~PainterDevice() {
    // A document still open here is incomplete, so it is aborted rather than ended and printed in
    // part.
    if (isInDocument() || m_painter.isActive()) {
        doAbortDoc();
    }
}

bool PainterDevice::isValid() const {
    // Neither target needs a print queue. Whether a PDF file can be written is tested later, in
    // doStartDoc.
    if (m_setup.isPdf() || m_surface) {
        return true;
    }
    // The same fallback as in ApplyPrinterSetup, so the queue checked is the one that will be
    // used.
    const QString name =
        m_setup.printerName.isEmpty() ? QPrinterInfo::defaultPrinterName() : m_setup.printerName;
    return !name.isEmpty() && !QPrinterInfo::printerInfo(name).isNull() && m_printer.isValid();
}

int PainterDevice::printableWidth() const {
    return m_printer.pageLayout().paintRectPixels(Resolution).width();
}

int PainterDevice::printableHeight() const {
    return m_printer.pageLayout().paintRectPixels(Resolution).height();
}

QRect PainterDevice::paperRect() const {
    const QPageLayout layout = m_printer.pageLayout();
    const QRect paint = layout.paintRectPixels(Resolution);
    // The paper as seen from the printable area's corner: with margins of half an inch its top
    // left is at (-150, -150).
    return layout.fullRectPixels(Resolution).translated(-paint.topLeft());
}

QFont PainterDevice::resolvedFont(const std::optional<FontDescription>& font) const {
    return resolve(font).font;
}

// Finds or builds the face for a description; no description is a key of its own and stands for
// the default font. The reference points into m_faces, which grows with new descriptions, so it is
// to be used before another font is resolved.
const PainterDevice::ResolvedFace&
PainterDevice::resolve(const std::optional<FontDescription>& description) const {
    for (const ResolvedFace& face : m_faces) {
        if (face.description == description) {
            return face;
        }
    }
    ResolvedFace face;
    face.description = description;
    QFont font;
    // The printer is a paint device of 300 dots per inch; measuring against
    // it gives metrics in device pixels.
    const QPaintDevice* device = &m_printer;
    if (!description) {
        font = QFont(QString::fromLatin1(DefaultFace));
        font.setStyleHint(QFont::Monospace);
        font.setFixedPitch(true);
        font.setPixelSize(DefaultPixelSize);
    } else {
        const FontDescription& d = *description;
        QString family = d.faceName;
        if (family.isEmpty()) {
            // The low two bits hold the pitch. They choose the face when no name is given, and
            // below they also steer the substitute for a named face that is not installed.
            family = (d.pitchAndFamily & 0x3) == FixedPitch ? QStringLiteral("Liberation Mono")
                                                            : QStringLiteral("Liberation Sans");
        }
        font = QFont(family);
        if ((d.pitchAndFamily & 0x3) == FixedPitch) {
            font.setStyleHint(QFont::Monospace);
        }
        // Zero or less means normal weight, 400; anything above 1000 is brought down to 1000, the
        // top of QFont's range.
        font.setWeight(
            static_cast<QFont::Weight>(std::clamp(d.weight <= 0 ? 400 : d.weight, 1, 1000)));
        font.setItalic(d.italic);
        font.setUnderline(d.underline);
        font.setStrikeOut(d.strikeOut);
        if (d.height > 0) {
            // The height asked for is the character cell (ascent plus
            // descent). Faces come in whole pixels to the em: take the em
            // whose cell comes nearest.
            QFont probe = font;
            // Measured at a large size, the ratio of cell to em is hardly disturbed by rounding.
            // If the cell is 1130 at 1000 pixels, a height of 50 gives an estimate of 44.2.
            probe.setPixelSize(1000);
            const QFontMetricsF probeMetrics(probe, device);
            const qreal cell = probeMetrics.ascent() + probeMetrics.descent();
            const qreal estimate = cell > 0 ? d.height * 1000.0 / cell : d.height;
            int best = std::max(1, static_cast<int>(std::floor(estimate)));
            qreal bestError = -1;
            // From an estimate of 44 this starts at 43. The upper bound moves with best, so the
            // search goes on until two sizes past the best one found; if 44 stays nearest, 45 and
            // 46 are the last tried.
            for (int em = std::max(1, best - 1); em <= best + 2; ++em) {
                QFont candidate = font;
                candidate.setPixelSize(em);
                const QFontMetricsF metrics(candidate, device);
                const qreal error = std::abs(metrics.ascent() + metrics.descent() - d.height);
                // The negative start value lets the first candidate in. The small tolerance keeps
                // the smaller size when two are equally near.
                if (bestError < 0 || error < bestError - 1e-9) {
                    bestError = error;
                    best = em;
                }
            }
            font.setPixelSize(best);
        } else if (d.height < 0) {
            // A negative height gives the em directly: -50 is a font of 50 pixels, with no search
            // for the cell.
            font.setPixelSize(-d.height);
        } else {
            font.setPixelSize(DefaultPixelSize);
        }
    }
    font.setHintingPreference(QFont::PreferNoHinting);
    // Without kerning a letter's advance does not depend on its neighbours, which keeps columns of
    // figures even.
    font.setKerning(false);

    const QFontMetricsF metrics(font, device);
    if (description && description->width != 0 && metrics.averageCharWidth() > 0) {
        // The width asked for is that of an average character: 20 against a natural 25 squeezes
        // the text to 0.8. Its sign is ignored, and zero leaves the face unscaled.
        face.xScale = std::abs(description->width) / metrics.averageCharWidth();
    }
    face.font = font;
    face.measure = metrics;
    TextMetrics& m = face.metrics;
    m.height = Round(metrics.ascent() + metrics.descent());
    m.ascent = Round(metrics.ascent());
    // Taken as the remainder so that ascent and descent add up to the height. With 40.4 and 9.3
    // the height is 50 and the ascent 40, so the descent is 10, where rounding it alone would give
    // 9.
    m.descent = m.height - m.ascent;
    m.internalLeading = std::max(0, m.height - font.pixelSize());
    m.externalLeading = std::max(0, Round(metrics.leading()));
    // Only widths are multiplied by xScale; the stretch is horizontal and leaves the heights
    // alone.
    m.aveCharWidth = Round(metrics.averageCharWidth() * face.xScale);
    m.maxCharWidth = Round(metrics.maxWidth() * face.xScale);
    m_faces.append(face);
    return m_faces.last();
}

TextMetrics PainterDevice::fontMetrics(const std::optional<FontDescription>& font) const {
    return resolve(font).metrics;
}

int PainterDevice::textWidth(const std::optional<FontDescription>& font,
                             const QString& text) const {
    const ResolvedFace& face = resolve(font);
    // Scaled first and rounded once at the end, so the error does not grow with the length of the
    // text.
    return Round(face.measure.horizontalAdvance(text) * face.xScale);
}

bool PainterDevice::canDraw() const {
    // An active painter is not enough, as it stays active between two pages.
    return m_painter.isActive() && isInPage();
}

void PainterDevice::preparePainter() {
    QPen pen(Qt::black, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    // On a smaller picture of the page a line stays one screen pixel wide.
    pen.setCosmetic(m_surface != nullptr);
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
}

// Nothing to do at selection time: the drawing methods look up selectedFont() when they need it.
void PainterDevice::doSelectFont(const std::optional<FontDescription>&) {}

// The alignment reaches doTextOut as an argument.
void PainterDevice::doSetTextAlign(unsigned) {}

void PainterDevice::doTextOut(int x, int y, const QString& text, unsigned align) {
    if (!canDraw() || text.isEmpty()) {
        return;
    }
    const ResolvedFace& face = resolve(selectedFont());
    qreal dx = 0;
    const unsigned horizontal = align & HorizontalAlignMask;
    // The shift uses the unscaled width, because the painter's scale below shrinks or stretches it
    // along with the text: 100 at a scale of 0.8 moves the text by 80.
    if (horizontal == AlignRight || horizontal == AlignCenter) {
        const qreal naturalWidth = face.measure.horizontalAdvance(text);
        dx = horizontal == AlignRight ? -naturalWidth : -naturalWidth / 2;
    }
    // drawText wants the baseline. For y 200, ascent 40 and descent 10 it lies at 240 with top
    // alignment, at 200 with baseline and at 190 with bottom.
    qreal dy = face.metrics.ascent; // top of the cell at the reference point
    switch (align & VerticalAlignMask) {
    case AlignBaseline:
        dy = 0;
        break;
    case AlignBottom:
        dy = -face.metrics.descent;
        break;
    default:
        break;
    }
    const int escapement = selectedFont() ? selectedFont()->escapement : 0;
    // Escapement counts tenths of a degree, so multiples of 3600 are whole turns and leave the
    // text level.
    if (escapement % 3600 == 0 && face.xScale == 1.0) {
        // The common case, a line of a report: no transformation needed.
        if (m_painter.font() != face.font) {
            m_painter.setFont(face.font);
        }
        m_painter.drawText(QPointF(x + dx, y + dy), text);
        return;
    }
    m_painter.save();
    m_painter.setFont(face.font);
    // Moving to the reference point comes first, so the text turns around that point; scaling
    // comes last, so the stretch runs along the text and not across the page.
    m_painter.translate(x, y);
    if (escapement % 3600 != 0) {
        // Escapement turns anticlockwise on the page; with y growing down
        // the page that is a negative angle for QPainter.
        m_painter.rotate(-escapement / 10.0);
    }
    m_painter.scale(face.xScale, 1.0);
    m_painter.drawText(QPointF(dx, dy), text);
    m_painter.restore();
}

void PainterDevice::doDrawText(const PrintRect& rect, const QString&, unsigned flags,
                               const QVector<PrintTextLine>& lines) {
    if (!canDraw()) {
        return;
    }
    const ResolvedFace& face = resolve(selectedFont());
    m_painter.save();
    m_painter.setFont(face.font);
    // The clip lasts until the outer restore and does not reach later drawing. Negative sizes are
    // taken as zero.
    if (!(flags & DrawNoClip)) {
        m_painter.setClipRect(
            QRect(rect.left, rect.top, std::max(rect.width(), 0), std::max(rect.height(), 0)));
    }
    for (const PrintTextLine& line : lines) {
        if (line.text.isEmpty()) {
            continue;
        }
        m_painter.save();
        // The lines arrive already broken and placed, with x and y at the top left of the cell.
        // Moving before scaling keeps x itself from being stretched.
        m_painter.translate(line.x, line.y);
        m_painter.scale(face.xScale, 1.0);
        m_painter.drawText(QPointF(0, face.metrics.ascent), line.text);
        m_painter.restore();
    }
    m_painter.restore();
}

void PainterDevice::doDrawLine(int x1, int y1, int x2, int y2) {
    if (canDraw()) {
        m_painter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    }
}

void PainterDevice::doRectangle(const PrintRect& rect) {
    if (canDraw() && rect.width() > 0 && rect.height() > 0) {
        // The outline's pixels are the outermost ones of left..right-1 and
        // top..bottom-1.
        m_painter.drawRect(
            QRectF(rect.left + 0.5, rect.top + 0.5, rect.width() - 1.0, rect.height() - 1.0));
    }
}

void PainterDevice::doRoundRect(const PrintRect& rect, int ellipseWidth, int ellipseHeight) {
    if (canDraw() && rect.width() > 0 && rect.height() > 0) {
        // The ellipse sizes are full widths and heights, while Qt takes radii: 30 becomes 15.
        m_painter.drawRoundedRect(
            QRectF(rect.left + 0.5, rect.top + 0.5, rect.width() - 1.0, rect.height() - 1.0),
            ellipseWidth / 2.0, ellipseHeight / 2.0, Qt::AbsoluteSize);
    }
}

void PainterDevice::doDrawBitmap(int x, int y, const QImage& image) {
    if (canDraw() && !image.isNull()) {
        m_painter.drawImage(QPoint(x, y), image);
    }
}

bool PainterDevice::doStartDoc(const QString& documentName) {
    if (isInDocument() || m_painter.isActive() || !isValid()) {
        return false;
    }
    if (m_surface) {
        return true;
    }
    m_createdFile = false;
    if (m_setup.isPdf()) {
        // Refuse at once when the file cannot be written, rather than at the
        // first page.
        QFile file(m_setup.outputFile);
        const bool existed = file.exists();
        // ReadWrite creates a missing file but does not empty an existing one, so an older
        // document survives if no page follows.
        if (!file.open(QIODevice::ReadWrite)) {
            return false;
        }
        file.close();
        // Remembered so that ending without a page removes a file made here but not one that was
        // there before.
        m_createdFile = !existed;
    }
    m_printer.setDocName(documentName);
    m_printer.setCreator(QStringLiteral("Orvelle's Wedding Planner"));
    return true;
}

bool PainterDevice::doStartPage() {
    if (!isInDocument() || isInPage()) {
        return false;
    }
    if (!m_painter.isActive()) {
        // Begun with the first page and not in doStartDoc, because beginning on a printer opens
        // the print job; a document without pages thus sends nothing.
        if (!m_painter.begin(m_surface ? m_surface : static_cast<QPaintDevice*>(&m_printer))) {
            return false;
        }
        if (m_surface) {
            m_painter.setTransform(m_toSurface);
        }
        preparePainter();
        return true;
    }
    // A surface holds a single page, so starting a second one fails. On a printer the page break
    // is made here, when another page is really wanted.
    if (m_surface || !m_printer.newPage()) {
        return false;
    }
    preparePainter();
    return true;
}

bool PainterDevice::doEndPage() {
    // The sheet is not ended here, so the last page is not followed by a blank one.
    return isInPage();
}

bool PainterDevice::doEndDoc() {
    if (!isInDocument()) {
        return false;
    }
    if (m_painter.isActive()) {
        const bool ended = m_painter.end();
        // Ending the painter completes the output, so the printer's state is asked afterwards; a
        // surface has none to ask.
        return ended && (m_surface || m_printer.printerState() != QPrinter::Error);
    }
    // No page was started: nothing to print.
    if (m_createdFile) {
        QFile::remove(m_setup.outputFile);
    }
    return true;
}

void PainterDevice::doAbortDoc() {
    if (m_surface) {
        if (m_painter.isActive()) {
            m_painter.end();
        }
        return;
    }
    // Noted before the painter is ended, since its state is what tells whether output had begun.
    const bool wrote = m_painter.isActive();
    if (wrote) {
        // Aborted while the painter is still active; ending it first would complete the job.
        m_printer.abort();
        m_painter.end();
    }
    // The file holds an unfinished document (or nothing of ours).
    if (m_setup.isPdf() && (wrote || m_createdFile)) {
        // Once a page was begun, an older file of that name has been written over and goes too. If
        // none was, a file that existed before is left alone.
        QFile::remove(m_setup.outputFile);
    }
    m_createdFile = false;
}
