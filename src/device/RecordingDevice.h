// SPDX-License-Identifier: GPL-3.0-or-later
// A print device for tests: it draws nothing, records every call in order,
// answers with metrics the test chooses, and can be told to refuse a
// document or page call.
//
// Metric model (RecordingDevice::Setup):
// - the default font answers `defaultMetrics`;
// - a font made from a description answers `fontMetrics(description)`; the
//   built-in model is: character height = |height| (the default font's
//   height when 0), ascent = 4/5 of it, descent the rest, no leading,
//   average and widest character width = the description's width, or 2/5
//   of the height when the width is 0;
// - text is monospaced: a text's width is its number of characters times the
//   average character width of the selected font (unless `textWidth` is set).
//
// The calls land in a DeviceRecording, which a test may share with the
// device (so that it outlives a device that the code under test deletes):
//
//   auto recording = std::make_shared<DeviceRecording>();
//   RecordingDevice device(recording);
//   PrintGuestList(nullptr, device);
//   QCOMPARE(recording->texts(DeviceCall::TextOut).first(), ...);
//   recording->failNth(DeviceCall::StartDoc, 1); // the next document refuses
#pragma once

#include "device/PrintDevice.h"

#include <QMap>
#include <QStringList>
#include <functional>
#include <memory>

struct DeviceCall {
    enum Kind {
        SelectFont,
        SetTextAlign,
        TextOut,
        DrawText,
        Line,
        Rectangle,
        RoundRect,
        Bitmap,
        StartDoc,
        StartPage,
        EndPage,
        EndDoc,
        AbortDoc,
    };

    Kind kind = TextOut;
    // Pages started in the document when the call was made (1 on the first
    // page; 0 before the first StartPage); inPage says whether a page was
    // open (drawing outside a page prints nothing on a real printer).
    int page = 0;
    bool inPage = false;
    // TextOut, DrawText: the text. StartDoc: the document name.
    QString text;
    // TextOut: the reference point. Line: the start. Bitmap: the top-left corner.
    QPoint point;
    // Line: the end.
    QPoint point2;
    // DrawText, Rectangle, RoundRect: the rectangle. Bitmap: where it lands.
    PrintRect rect;
    // TextOut: the alignment used. SetTextAlign: the new alignment.
    // DrawText: the flags.
    unsigned align = 0;
    // The font selected at the time of the call (for SelectFont: the font
    // selected by it); std::nullopt = the device's default font.
    std::optional<FontDescription> font;
    // RoundRect: the corner ellipse. Bitmap: the picture's size.
    QSize size;
    // DrawText: the lines as laid out.
    QVector<PrintTextLine> lines;
    // Bitmap: the picture.
    QImage image;
    // Document and page calls: what the call answered.
    bool result = true;

    // One line for test diagnostics, e.g. "TextOut 240,342 LT \"Page: 1\"" (line
    // breaks in texts shown as \r and \n).
    QString describe() const;
    static QString kindName(Kind kind);
};

class DeviceRecording {
  public:
    QVector<DeviceCall> calls;

    QVector<DeviceCall> callsOf(DeviceCall::Kind kind) const;
    // The texts of the calls of that kind in order (TextOut, DrawText or StartDoc).
    QStringList texts(DeviceCall::Kind kind = DeviceCall::TextOut) const;
    // The TextOut texts drawn on one page.
    QStringList textsOnPage(int page) const;
    // The first TextOut of that text, or nullptr.
    const DeviceCall* findText(const QString& text) const;
    int count(DeviceCall::Kind kind) const;
    QStringList describe() const;
    void clear() { calls.clear(); }

    // Makes the n-th call (counted from 1, from now on) of a document or
    // page call answer false. Several may be planned.
    void failNth(DeviceCall::Kind kind, int n);
    // Used by the device: consumes one call of that kind and says whether it
    // was planned to fail.
    bool shouldFail(DeviceCall::Kind kind);

  private:
    QMap<DeviceCall::Kind, QVector<int>> m_failures;
    QMap<DeviceCall::Kind, int> m_seen;
};

// Makes the same call on another device (a recorded document played back on
// a printer). Document and page calls answer what the device answered; the
// drawing calls answer true.
bool ReplayCall(const DeviceCall& call, PrintDevice& device);

// What a RecordingDevice answers about itself.
struct RecordingSetup {
    int dpiX = 300;
    int dpiY = 300;
    int printableWidth = 2400;  // 8 inches at 300 dots per inch
    int printableHeight = 3150; // 10.5 inches
    TextMetrics defaultMetrics{50, 40, 10, 0, 0, 30, 30};
    // Metrics of fonts made from descriptions; unset: the built-in model.
    std::function<TextMetrics(const FontDescription&)> fontMetrics;
    // Width of a text in a font with these metrics; unset: monospaced.
    std::function<int(const QString&, const TextMetrics&)> textWidth;
};

class RecordingDevice : public PrintDevice {
  public:
    using Setup = RecordingSetup;

    // The built-in model for a font made from a description.
    static TextMetrics modelMetrics(const FontDescription& font, const TextMetrics& defaultMetrics);
    // A set-up with the resolution, printable size and default-font metrics
    // of another device (for example a PainterDevice on a PDF file).
    static Setup setupLike(const PrintDevice& device);

    explicit RecordingDevice(const Setup& setup = Setup());
    explicit RecordingDevice(std::shared_ptr<DeviceRecording> recording,
                             const Setup& setup = Setup());
    ~RecordingDevice() override;

    DeviceRecording& recording() { return *m_recording; }
    const DeviceRecording& recording() const { return *m_recording; }
    std::shared_ptr<DeviceRecording> sharedRecording() const { return m_recording; }
    const Setup& setup() const { return m_setup; }

    int dpiX() const override { return m_setup.dpiX; }
    int dpiY() const override { return m_setup.dpiY; }
    int printableWidth() const override { return m_setup.printableWidth; }
    int printableHeight() const override { return m_setup.printableHeight; }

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
    DeviceCall newCall(DeviceCall::Kind kind) const;
    // Records a document or page call; a call made out of order (a page
    // outside a document, a second StartDoc ...) is refused like a real
    // printer refuses it.
    bool recordDocumentCall(DeviceCall::Kind kind, bool inOrder, const QString& text = QString());

    std::shared_ptr<DeviceRecording> m_recording;
    Setup m_setup;
};
