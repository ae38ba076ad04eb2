// SPDX-License-Identifier: GPL-3.0-or-later
// The print device: the one surface every report draws on.
//
// Coordinate model. Everything is in device pixels of the printer, with the
// origin at the top-left corner of the printable area, x growing to the
// right and y growing down the page. dpiX()/dpiY() say how many pixels make
// an inch (the Qt device prints at 300 dots per inch both ways, see
// PainterDevice.h); printableWidth()/printableHeight() give the size of the
// printable area in pixels.
//
// Fonts. A freshly made device has its default font selected: Liberation Mono
// at 12 points, a monospaced face, so that columns padded with spaces line
// up. Reports that print in another font select one made from a
// FontDescription (the logical font record: face, height, width, weight,
// italic, escapement ...). The metric and text calls always answer for the
// font that is selected at the time of the call.
//
// Text. textOut draws one line of text at a reference point; the text
// alignment (setTextAlign, or the explicit overload) says which point of the
// text that is. The selected font's escapement turns the text about the
// reference point: 900 runs up the page, 2700 runs down the page, and the
// alignment refers to the text's own frame (its "top" is the side its
// ascenders point to). drawText lays text out in a rectangle (own line breaks,
// optionally word wrap) and clips it to the rectangle; it always draws
// horizontally.
//
// Lines and shapes are drawn with a pen one device pixel wide, in black, and
// are not filled. Rectangles follow the usual device-context convention: the
// outline covers left..right-1 and top..bottom-1.
//
// Documents. startDoc, startPage, endPage and endDoc can refuse (answer
// false): a spooler or file that cannot take the job. A device destroyed in
// the middle of a document abandons that document (abortDoc). Reports show
// refusals with StartDocOrWarn / StartPageOrWarn (print/PrintSettings.h),
// which give the user "Spooler error.  Unable to print.".
//
// Implementations: PainterDevice (real printers through CUPS, and PDF files)
// and RecordingDevice (tests: records every call, with chosen metrics).
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QVector>
#include <optional>

// A rectangle as the device takes it: left, top, right and bottom edges, the
// right and bottom edges lying just outside the area.
struct PrintRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const PrintRect&) const = default;
};

// The logical font record reports use to describe a font. Heights and widths
// are in device pixels.
struct FontDescription {
    // > 0: the character height (ascent plus descent, as TextMetrics::height
    // answers); < 0: minus the em height; 0: 12 points.
    int height = 0;
    // The average character width; 0 keeps the face's own proportions.
    int width = 0;
    // Direction of the baseline, tenths of a degree anticlockwise from
    // left-to-right.
    int escapement = 0;
    int orientation = 0;
    int weight = 400; // FontWeightNormal, FontWeightBold
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charSet = 0; // AnsiCharset
    int outPrecision = 0;
    int clipPrecision = 0;
    int quality = 0;
    int pitchAndFamily = 0;
    QString faceName;

    bool operator==(const FontDescription&) const = default;
};

inline constexpr int FontWeightNormal = 400;
inline constexpr int FontWeightBold = 700;
inline constexpr int AnsiCharset = 0;
inline constexpr int DefaultPrecision = 0;
inline constexpr int ProofQuality = 2;
inline constexpr int FixedPitch = 1;
inline constexpr int VariablePitch = 2;
inline constexpr int EscapementUp = 900;    // text running up the page
inline constexpr int EscapementDown = 2700; // text running down the page

// Metrics of the selected font, in device pixels.
struct TextMetrics {
    int height = 0;          // ascent + descent: the character height
    int ascent = 0;          // baseline to the top of the character cell
    int descent = 0;         // baseline to the bottom of the character cell
    int internalLeading = 0; // height minus the em height
    int externalLeading = 0; // space the face asks for between lines (often 0)
    int aveCharWidth = 0;
    int maxCharWidth = 0;

    bool operator==(const TextMetrics&) const = default;
};

// One line that drawText laid out: its text and the reference point of its
// top-left corner.
struct PrintTextLine {
    QString text;
    int x = 0;
    int y = 0;

    bool operator==(const PrintTextLine&) const = default;
};

class PrintDevice {
  public:
    // textOut alignment: one horizontal and one vertical choice, or-ed.
    enum TextAlign : unsigned {
        AlignLeft = 0x00,
        AlignRight = 0x01,
        AlignCenter = 0x02,
        AlignTop = 0x00,
        AlignBottom = 0x10,
        AlignBaseline = 0x20,
        HorizontalAlignMask = 0x0f,
        VerticalAlignMask = 0xf0,
    };
    // drawText flags, or-ed.
    enum DrawTextFlag : unsigned {
        DrawLeft = 0x000,
        DrawCenter = 0x001,
        DrawRight = 0x002,
        DrawWordBreak = 0x010,       // wrap at spaces where a line reaches the right edge
        DrawSingleLine = 0x020,      // one line; the text's own line breaks are dropped
        DrawNoClip = 0x100,          // no clipping to the rectangle
        DrawExternalLeading = 0x200, // line pitch includes the external leading
    };

    PrintDevice() = default;
    PrintDevice(const PrintDevice&) = delete;
    PrintDevice& operator=(const PrintDevice&) = delete;
    virtual ~PrintDevice() = default;

    // ---- The device ------------------------------------------------------
    virtual int dpiX() const = 0;
    virtual int dpiY() const = 0;
    virtual int printableWidth() const = 0;
    virtual int printableHeight() const = 0;

    // ---- Fonts -----------------------------------------------------------
    // Selects a font made from the description (std::nullopt: the device's
    // default font) and returns the one that was selected before, so that it
    // can be selected back.
    std::optional<FontDescription> selectFont(const std::optional<FontDescription>& font);
    std::optional<FontDescription> selectDefaultFont() { return selectFont(std::nullopt); }
    // The selected font; std::nullopt while the default font is selected.
    const std::optional<FontDescription>& selectedFont() const { return m_font; }

    // Selects a font for one scope and selects the previous one back at its end.
    class FontScope {
      public:
        FontScope(PrintDevice& device, const std::optional<FontDescription>& font)
            : m_device(device), m_previous(device.selectFont(font)) {}
        ~FontScope() { m_device.selectFont(m_previous); }
        FontScope(const FontScope&) = delete;
        FontScope& operator=(const FontScope&) = delete;

      private:
        PrintDevice& m_device;
        std::optional<FontDescription> m_previous;
    };

    // ---- Text ------------------------------------------------------------
    TextMetrics textMetrics() const { return fontMetrics(m_font); }
    // The metrics and the advance width of a text in any font, without
    // selecting it (a device standing in for this one measures through them).
    TextMetrics metricsOf(const std::optional<FontDescription>& font) const {
        return fontMetrics(font);
    }
    int textWidthOf(const std::optional<FontDescription>& font, const QString& text) const {
        return textWidth(font, text);
    }
    // Width: the advance of the text along its baseline; height: the
    // character height of the selected font. Escapement does not change it.
    QSize textExtent(const QString& text) const;

    // Sets the alignment textOut uses and returns the previous one
    // (initially AlignLeft | AlignTop).
    unsigned setTextAlign(unsigned align);
    unsigned textAlign() const { return m_align; }

    void textOut(int x, int y, const QString& text) { textOut(x, y, text, m_align); }
    // With an alignment for this call only.
    void textOut(int x, int y, const QString& text, unsigned align);

    // Lays the text out in the rectangle and draws it; answers the height of
    // the text laid out (lines times line pitch). Lines are separated by CR
    // LF, CR or LF. The line pitch is the character height, plus the
    // external leading with DrawExternalLeading. Without DrawNoClip, nothing
    // is drawn outside the rectangle, and lines that start at or below its
    // bottom are not laid out.
    int drawText(const PrintRect& rect, const QString& text, unsigned flags);
    // The lines drawText would draw, with their positions.
    QVector<PrintTextLine> layoutText(const PrintRect& rect, const QString& text,
                                      unsigned flags) const;

    // ---- Lines, shapes, pictures -------------------------------------------
    void drawLine(int x1, int y1, int x2, int y2);
    void rectangle(int left, int top, int right, int bottom);
    // A rectangle with corners rounded by ellipses ellipseWidth x ellipseHeight.
    void roundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
    // Draws the picture unscaled, one picture pixel to one device pixel, with
    // its top-left corner at (x, y).
    void drawBitmap(int x, int y, const QImage& image);

    // ---- Documents and pages -----------------------------------------------
    // Each answers false when the printer refuses.
    bool startDoc(const QString& documentName);
    bool startPage();
    bool endPage();
    bool endDoc();
    // Abandons the document in progress (nothing of it is printed).
    void abortDoc();
    bool isInDocument() const { return m_inDocument; }
    bool isInPage() const { return m_inPage; }
    // Pages started in the current (or last) document.
    int pageCount() const { return m_pageCount; }

  protected:
    // Metrics of a font (std::nullopt: the default font).
    virtual TextMetrics fontMetrics(const std::optional<FontDescription>& font) const = 0;
    // Advance width of the text in the font, before any escapement.
    virtual int textWidth(const std::optional<FontDescription>& font,
                          const QString& text) const = 0;

    // The drawing calls, after the base class checked and laid them out.
    virtual void doSelectFont(const std::optional<FontDescription>& font) = 0;
    virtual void doSetTextAlign(unsigned align) = 0;
    virtual void doTextOut(int x, int y, const QString& text, unsigned align) = 0;
    virtual void doDrawText(const PrintRect& rect, const QString& text, unsigned flags,
                            const QVector<PrintTextLine>& lines) = 0;
    virtual void doDrawLine(int x1, int y1, int x2, int y2) = 0;
    virtual void doRectangle(const PrintRect& rect) = 0;
    virtual void doRoundRect(const PrintRect& rect, int ellipseWidth, int ellipseHeight) = 0;
    virtual void doDrawBitmap(int x, int y, const QImage& image) = 0;
    virtual bool doStartDoc(const QString& documentName) = 0;
    virtual bool doStartPage() = 0;
    virtual bool doEndPage() = 0;
    virtual bool doEndDoc() = 0;
    virtual void doAbortDoc() = 0;

  private:
    std::optional<FontDescription> m_font;
    unsigned m_align = AlignLeft | AlignTop;
    bool m_inDocument = false;
    bool m_inPage = false;
    int m_pageCount = 0;
};
