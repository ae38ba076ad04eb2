// SPDX-License-Identifier: GPL-3.0-or-later
// The print device on a real printer: QPainter on a QPrinter, either a
// printer queue of the system (CUPS) or a PDF file.
//
// The device works at 300 dots per inch across and down, whatever the
// printer: device pixels are 1/300 inch, and a picture drawn unscaled is 300
// of its pixels to the inch. The printable area is the page less the
// printer's margins; PDF files get US Letter paper with margins of 1/8 inch
// unless the set-up says otherwise.
//
// The default font is Liberation Mono at 12 points (50 pixels to the em).
// Fonts made from descriptions resolve their face through fontconfig, so
// "Times New Roman" prints in Liberation Serif (fonts-liberation). A
// description's width other than 0 stretches or squeezes the face
// horizontally to that average character width.
//
// Document calls: startDoc checks that the printer exists (for a PDF file:
// that the file can be written) and answers false otherwise; the first
// startPage opens the output; endDoc closes it, which sends a printer job to
// the queue. A document that never started a page prints nothing (and leaves
// no PDF file behind). abortDoc, or destroying the device in the middle of a
// document, removes a PDF file; a job for a printer queue cannot be
// withdrawn once pages were drawn, so the pages drawn so far are sent.
#pragma once

#include "device/PrintDevice.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTransform>
#include <optional>

// A printer and its settings as a print dialog chose them.
struct PrinterSetup {
    // A printer queue of the system; ignored when outputFile is set.
    QString printerName;
    // Not empty: print into this PDF file instead.
    QString outputFile;
    // Paper, orientation and margins; invalid: the printer's default.
    QPageLayout pageLayout;
    int copies = 1;
    QPrinter::ColorMode colorMode = QPrinter::Color;
    QPrinter::DuplexMode duplex = QPrinter::DuplexNone;

    bool isPdf() const { return !outputFile.isEmpty(); }
    bool operator==(const PrinterSetup& other) const;
};

// Letter paper, portrait, margins of 1/8 inch.
QPageLayout DefaultPdfPageLayout();
// A set-up for a PDF file with the default page layout.
PrinterSetup PdfSetup(const QString& file);
// A set-up for a printer queue with its default page.
PrinterSetup QueueSetup(const QString& printerName);
// The printer a dialog opens on when nothing was chosen yet: the system's
// default printer, else its first printer, else the PDF file "Wedding
// Planner.pdf" in the user's documents folder.
PrinterSetup DefaultPrinterSetup();
void ApplyPrinterSetup(QPrinter& printer, const PrinterSetup& setup);
PrinterSetup PrinterSetupOf(const QPrinter& printer);

class PainterDevice : public PrintDevice {
  public:
    static constexpr int Resolution = 300;

    explicit PainterDevice(const PrinterSetup& setup);
    // Draws one page onto a surface (a picture of the page on the screen)
    // instead of the printer, with the fonts and metrics the printer of the
    // set-up gives: `toSurface` maps device pixels onto the surface. Nothing
    // is sent to the printer; the document holds one page.
    PainterDevice(const PrinterSetup& setup, QPaintDevice* surface, const QTransform& toSurface);
    ~PainterDevice() override;

    // False when the printer queue does not exist.
    bool isValid() const;
    const PrinterSetup& setup() const { return m_setup; }

    int dpiX() const override { return Resolution; }
    int dpiY() const override { return Resolution; }
    int printableWidth() const override;
    int printableHeight() const override;
    // The whole sheet of paper in device pixels (the printable area starts
    // at 0,0, so the paper's left and top edges lie at minus the margins).
    QRect paperRect() const;

    // The Qt font a description resolves to (without the horizontal scale).
    QFont resolvedFont(const std::optional<FontDescription>& font) const;

  protected:
    TextMetrics fontMetrics(const std::optional<FontDescription>& font) const override;
    int textWidth(const std::optional<FontDescription>& font, const QString& text) const override;

    void doSelectFont(const std::optional<FontDescription>& font) override;
    void doSetTextAlign(unsigned align) override;
    void doTextOut(int x, int y, const QString& text, unsigned align) override;
    void doDrawText(const PrintRect& rect, const QString& text, unsigned flags,
                    const QVector<PrintTextLine>& lines) override;
    void doDrawLine(int x1, int y1, int x2, int y2) override;
    void doRectangle(const PrintRect& rect) override;
    void doRoundRect(const PrintRect& rect, int ellipseWidth, int ellipseHeight) override;
    void doDrawBitmap(int x, int y, const QImage& image) override;
    bool doStartDoc(const QString& documentName) override;
    bool doStartPage() override;
    bool doEndPage() override;
    bool doEndDoc() override;
    void doAbortDoc() override;

  private:
    struct ResolvedFace {
        std::optional<FontDescription> description;
        QFont font;
        // The font's Qt metrics against the printer, made once: texts are
        // measured through them many times.
        QFontMetricsF measure{QFont()};
        qreal xScale = 1.0;
        TextMetrics metrics;
    };
    const ResolvedFace& resolve(const std::optional<FontDescription>& font) const;
    bool canDraw() const;
    void preparePainter();

    PrinterSetup m_setup;
    QPrinter m_printer;
    QPainter m_painter;
    // The faces resolved so far (a report uses a handful).
    mutable QVector<ResolvedFace> m_faces;
    bool m_createdFile = false;
    QPaintDevice* m_surface = nullptr;
    QTransform m_toSurface;
};
