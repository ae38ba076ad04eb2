// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/RecordingDevice.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Stands in for a printer: drawing and document calls become DeviceCall entries in a
// DeviceRecording, which tests can query, turn into text or play back on another device. The do...
// overrides take a snapshot of the base class's page and font state through newCall, add their own
// arguments and append the result. Document and page calls go through recordDocumentCall, which
// answers false when the call is out of order or when failNth planned its failure. The recording
// is held by shared pointer, so its calls and failure counters can outlive the device.
QString AlignText(unsigned align) {
    QString text;
    switch (align & PrintDevice::HorizontalAlignMask) {
    case PrintDevice::AlignRight:
        text = QStringLiteral("R");
        break;
    case PrintDevice::AlignCenter:
        text = QStringLiteral("C");
        break;
    default:
        text = QStringLiteral("L");
        break;
    }
    switch (align & PrintDevice::VerticalAlignMask) {
    case PrintDevice::AlignBottom:
        text += QStringLiteral("B");
        break;
    case PrintDevice::AlignBaseline:
        text += QStringLiteral("Base");
        break;
    default:
        text += QStringLiteral("T");
        break;
    }
    return text;
}

// Gives for example "Face" h-50 w0 wt400 italic. Height and width are shown as requested, with
// their sign and a possible zero, and not as the sizes that modelMetrics works out from them.
QString FontText(const std::optional<FontDescription>& font) {
    if (!font) {
        return QStringLiteral("default");
    }
    QString text = QStringLiteral("\"%1\" h%2 w%3 wt%4")
                       .arg(font->faceName)
                       .arg(font->height)
                       .arg(font->width)
                       .arg(font->weight);
    if (font->escapement != 0) {
        text += QStringLiteral(" esc%1").arg(font->escapement);
    }
    if (font->italic) {
        text += QStringLiteral(" italic");
    }
    return text;
}

// Line breaks shown as \r and \n, so that one call stays one line.
QString Quoted(const QString& text) {
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    shown.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

// The numbers are the four edges, not a width and height: a box at 10,20 that is 100 wide and 50
// high reads 10,20,110,70.
QString RectText(const PrintRect& rect) {
    return QStringLiteral("%1,%2,%3,%4")
        .arg(rect.left)
        .arg(rect.top)
        .arg(rect.right)
        .arg(rect.bottom);
}

} // namespace

// A value outside the enum gives an empty string. A new kind needs its own case here, in
// describe() and in ReplayCall, since none of the three switches has a default.
QString DeviceCall::kindName(Kind kind) {
    switch (kind) {
    case SelectFont:
        return QStringLiteral("SelectFont");
    case SetTextAlign:
        return QStringLiteral("SetTextAlign");
    case TextOut:
        return QStringLiteral("TextOut");
    case DrawText:
        return QStringLiteral("DrawText");
    case Line:
        return QStringLiteral("Line");
    case Rectangle:
        return QStringLiteral("Rectangle");
    case RoundRect:
        return QStringLiteral("RoundRect");
    case Bitmap:
        return QStringLiteral("Bitmap");
    case StartDoc:
        return QStringLiteral("StartDoc");
    case StartPage:
        return QStringLiteral("StartPage");
    case EndPage:
        return QStringLiteral("EndPage");
    case EndDoc:
        return QStringLiteral("EndDoc");
    case AbortDoc:
        return QStringLiteral("AbortDoc");
    }
    return QString();
}

QString DeviceCall::describe() const {
    const QString name = kindName(kind);
    switch (kind) {
    case SelectFont:
        return name + QLatin1Char(' ') + FontText(font);
    case SetTextAlign:
        return name + QLatin1Char(' ') + AlignText(align);
    case TextOut: {
        // The last arg() call fills %4 and %5 in a single pass, so a recorded text that itself
        // contains something like %5 is shown unchanged and not filled in a second time.
        QString text = QStringLiteral("%1 %2,%3 %4 %5")
                           .arg(name)
                           .arg(point.x())
                           .arg(point.y())
                           .arg(AlignText(align), Quoted(this->text));
        if (font && font->escapement != 0) {
            text += QStringLiteral(" esc%1").arg(font->escapement);
        }
        return text;
    }
    case DrawText:
        // The text goes in last, so that a % sequence inside it cannot take the place of a later
        // argument. The flags are hexadecimal: 37 is shown as 0x25.
        return QStringLiteral("%1 %2 0x%3 %4")
            .arg(name, RectText(rect))
            .arg(align, 0, 16)
            .arg(Quoted(text));
    case Line:
        return QStringLiteral("%1 %2,%3 %4,%5")
            .arg(name)
            .arg(point.x())
            .arg(point.y())
            .arg(point2.x())
            .arg(point2.y());
    case Rectangle:
        return name + QLatin1Char(' ') + RectText(rect);
    case RoundRect:
        return QStringLiteral("%1 %2 %3x%4")
            .arg(name, RectText(rect))
            .arg(size.width())
            .arg(size.height());
    case Bitmap:
        return QStringLiteral("%1 %2,%3 %4x%5")
            .arg(name)
            .arg(point.x())
            .arg(point.y())
            .arg(size.width())
            .arg(size.height());
    case StartDoc:
        return QStringLiteral("%1 %2%3").arg(name, Quoted(text),
                                             result ? QString() : QStringLiteral(" refused"));
    case StartPage:
    case EndPage:
    case EndDoc:
        return name + (result ? QString() : QStringLiteral(" refused"));
    case AbortDoc:
        return name;
    }
    return name;
}

QVector<DeviceCall> DeviceRecording::callsOf(DeviceCall::Kind kind) const {
    QVector<DeviceCall> result;
    for (const DeviceCall& call : calls) {
        if (call.kind == kind) {
            result.append(call);
        }
    }
    return result;
}

// Each call of the kind adds one entry, so positions match those in callsOf(). Kinds that carry no
// text, such as Line, give empty strings.
QStringList DeviceRecording::texts(DeviceCall::Kind kind) const {
    QStringList result;
    for (const DeviceCall& call : calls) {
        if (call.kind == kind) {
            result.append(call.text);
        }
    }
    return result;
}

// Matches the page number alone and does not look at inPage. DrawText calls are left out even
// though they carry text as well.
QStringList DeviceRecording::textsOnPage(int page) const {
    QStringList result;
    for (const DeviceCall& call : calls) {
        if (call.kind == DeviceCall::TextOut && call.page == page) {
            result.append(call.text);
        }
    }
    return result;
}

// The comparison is exact and case-sensitive. The pointer leads into the calls vector, so do not
// keep it across a further recorded call or clear(), either of which can invalidate it.
const DeviceCall* DeviceRecording::findText(const QString& text) const {
    for (const DeviceCall& call : calls) {
        if (call.kind == DeviceCall::TextOut && call.text == text) {
            return &call;
        }
    }
    return nullptr;
}

int DeviceRecording::count(DeviceCall::Kind kind) const {
    return static_cast<int>(std::count_if(
        calls.begin(), calls.end(), [kind](const DeviceCall& call) { return call.kind == kind; }));
}

QStringList DeviceRecording::describe() const {
    QStringList result;
    for (const DeviceCall& call : calls) {
        result.append(call.describe());
    }
    return result;
}

void DeviceRecording::failNth(DeviceCall::Kind kind, int n) {
    if (n >= 1) {
        // The relative n is stored as an absolute call number. After two StartPage calls,
        // failNth(StartPage, 1) stores 3, and the next StartPage raises m_seen to 3 and matches.
        // clear() empties only the calls, so counters and planned failures survive it.
        m_failures[kind].append(m_seen.value(kind) + n);
    }
}

// Asking has a side effect: the counter goes up before the lookup, so the first call is number 1.
// Ask exactly once per device call, or later planned failures hit the wrong call.
bool DeviceRecording::shouldFail(DeviceCall::Kind kind) {
    const int seen = ++m_seen[kind];
    return m_failures.value(kind).contains(seen);
}

// With height -50 and width 0 this gives height 50, ascent 40, descent 10 and character width 20.
// A height of 0 takes the default font's height, and the width is then derived from that.
TextMetrics RecordingDevice::modelMetrics(const FontDescription& font,
                                          const TextMetrics& defaultMetrics) {
    TextMetrics metrics;
    metrics.height = font.height == 0 ? defaultMetrics.height : std::abs(font.height);
    metrics.ascent = metrics.height * 4 / 5;
    // Taken as the remainder, so that ascent and descent add up to the height despite integer
    // division: height 33 gives 26 and 7.
    metrics.descent = metrics.height - metrics.ascent;
    metrics.aveCharWidth = font.width != 0 ? std::abs(font.width) : metrics.height * 2 / 5;
    metrics.maxCharWidth = metrics.aveCharWidth;
    return metrics;
}

RecordingDevice::Setup RecordingDevice::setupLike(const PrintDevice& device) {
    Setup setup;
    setup.dpiX = device.dpiX();
    setup.dpiY = device.dpiY();
    setup.printableWidth = device.printableWidth();
    setup.printableHeight = device.printableHeight();
    // The metrics are taken over only while the other device has no font selected, because they
    // are meant to describe its default font. Otherwise the built-in values of Setup stay. The two
    // function hooks are left unset in both cases.
    if (!device.selectedFont()) {
        setup.defaultMetrics = device.textMetrics();
    }
    return setup;
}

RecordingDevice::RecordingDevice(const Setup& setup)
    : RecordingDevice(std::make_shared<DeviceRecording>(), setup) {}

// A null recording is replaced by a new one, so m_recording is never null after construction and
// recording() can dereference it without a check.
RecordingDevice::RecordingDevice(std::shared_ptr<DeviceRecording> recording, const Setup& setup)
    : m_recording(recording ? std::move(recording) : std::make_shared<DeviceRecording>()),
      m_setup(setup) {}

// Leaves an AbortDoc entry when the device is destroyed with a document still open, which a test
// can see through a shared recording. It has to happen here, since a base class destructor can no
// longer reach this class's override.
RecordingDevice::~RecordingDevice() {
    if (isInDocument()) {
        doAbortDoc();
    }
}

// The default font comes first and bypasses the hook, which takes a description and so cannot
// answer for a font without one.
TextMetrics RecordingDevice::fontMetrics(const std::optional<FontDescription>& font) const {
    if (!font) {
        return m_setup.defaultMetrics;
    }
    if (m_setup.fontMetrics) {
        return m_setup.fontMetrics(*font);
    }
    return modelMetrics(*font, m_setup.defaultMetrics);
}

// Five characters in a font with average width 30 measure 150. The length is counted in UTF-16
// units, so a character outside the basic plane counts twice. A textWidth hook receives the
// metrics already worked out by fontMetrics().
int RecordingDevice::textWidth(const std::optional<FontDescription>& font,
                               const QString& text) const {
    const TextMetrics metrics = fontMetrics(font);
    if (m_setup.textWidth) {
        return m_setup.textWidth(text, metrics);
    }
    return static_cast<int>(text.size()) * metrics.aveCharWidth;
}

// Reads the state that the base class reports at this moment. Fields that belong to a particular
// kind keep their defaults until the caller fills them in.
DeviceCall RecordingDevice::newCall(DeviceCall::Kind kind) const {
    DeviceCall call;
    call.kind = kind;
    call.page = pageCount();
    call.inPage = isInPage();
    call.font = selectedFont();
    return call;
}

void RecordingDevice::doSelectFont(const std::optional<FontDescription>& font) {
    DeviceCall call = newCall(DeviceCall::SelectFont);
    // Replaces the font that newCall took from selectedFont(), so the entry holds the newly chosen
    // one whatever the base class reports at this point.
    call.font = font;
    m_recording->calls.append(call);
}

void RecordingDevice::doSetTextAlign(unsigned align) {
    DeviceCall call = newCall(DeviceCall::SetTextAlign);
    call.align = align;
    m_recording->calls.append(call);
}

void RecordingDevice::doTextOut(int x, int y, const QString& text, unsigned align) {
    DeviceCall call = newCall(DeviceCall::TextOut);
    call.point = QPoint(x, y);
    call.text = text;
    call.align = align;
    m_recording->calls.append(call);
}

void RecordingDevice::doDrawText(const PrintRect& rect, const QString& text, unsigned flags,
                                 const QVector<PrintTextLine>& lines) {
    DeviceCall call = newCall(DeviceCall::DrawText);
    call.rect = rect;
    call.text = text;
    // The flags share the align field with text alignment; the kind decides how to read it, which
    // is why describe() prints them as a number here and as letters for TextOut.
    call.align = flags;
    call.lines = lines;
    m_recording->calls.append(call);
}

void RecordingDevice::doDrawLine(int x1, int y1, int x2, int y2) {
    DeviceCall call = newCall(DeviceCall::Line);
    call.point = QPoint(x1, y1);
    call.point2 = QPoint(x2, y2);
    m_recording->calls.append(call);
}

void RecordingDevice::doRectangle(const PrintRect& rect) {
    DeviceCall call = newCall(DeviceCall::Rectangle);
    call.rect = rect;
    m_recording->calls.append(call);
}

void RecordingDevice::doRoundRect(const PrintRect& rect, int ellipseWidth, int ellipseHeight) {
    DeviceCall call = newCall(DeviceCall::RoundRect);
    call.rect = rect;
    call.size = QSize(ellipseWidth, ellipseHeight);
    m_recording->calls.append(call);
}

void RecordingDevice::doDrawBitmap(int x, int y, const QImage& image) {
    DeviceCall call = newCall(DeviceCall::Bitmap);
    call.point = QPoint(x, y);
    call.size = image.size();
    // Right and bottom are position plus size: an image of 100 by 50 at 10,20 gives the rectangle
    // 10,20,110,70.
    call.rect = PrintRect{x, y, x + image.width(), y + image.height()};
    call.image = image;
    m_recording->calls.append(call);
}

bool RecordingDevice::recordDocumentCall(DeviceCall::Kind kind, bool inOrder, const QString& text) {
    DeviceCall call = newCall(kind);
    call.text = text;
    // A planned failure is counted whether or not the call is in order.
    const bool planned = m_recording->shouldFail(kind);
    // Refused calls are recorded too, with result false, so count() includes them. The failure was
    // looked up beforehand in its own statement, because a lookup after && would be skipped for a
    // call out of order.
    call.result = inOrder && !planned;
    m_recording->calls.append(call);
    return call.result;
}

// The order checks here and in the next three methods rely on the base class still reporting the
// state from before the call.
bool RecordingDevice::doStartDoc(const QString& documentName) {
    return recordDocumentCall(DeviceCall::StartDoc, !isInDocument(), documentName);
}

bool RecordingDevice::doStartPage() {
    return recordDocumentCall(DeviceCall::StartPage, isInDocument() && !isInPage());
}

bool RecordingDevice::doEndPage() {
    return recordDocumentCall(DeviceCall::EndPage, isInPage());
}

bool RecordingDevice::doEndDoc() {
    return recordDocumentCall(DeviceCall::EndDoc, isInDocument());
}

// Does not ask shouldFail, so a failure planned for AbortDoc has no effect, and the entry keeps
// its default result of true.
void RecordingDevice::doAbortDoc() {
    m_recording->calls.append(newCall(DeviceCall::AbortDoc));
}

// Uses the kind's own arguments and ignores page, inPage and result. A StartDoc that was refused
// when recorded is thus tried again, and the target device's answer is what counts.
bool ReplayCall(const DeviceCall& call, PrintDevice& device) {
    switch (call.kind) {
    case DeviceCall::SelectFont:
        device.selectFont(call.font);
        return true;
    case DeviceCall::SetTextAlign:
        device.setTextAlign(call.align);
        return true;
    case DeviceCall::TextOut:
        device.textOut(call.point.x(), call.point.y(), call.text, call.align);
        return true;
    case DeviceCall::DrawText:
        // The recorded line layout is not passed on; the target gets only the rectangle, the text
        // and the flags.
        device.drawText(call.rect, call.text, call.align);
        return true;
    case DeviceCall::Line:
        device.drawLine(call.point.x(), call.point.y(), call.point2.x(), call.point2.y());
        return true;
    case DeviceCall::Rectangle:
        device.rectangle(call.rect.left, call.rect.top, call.rect.right, call.rect.bottom);
        return true;
    case DeviceCall::RoundRect:
        device.roundRect(call.rect.left, call.rect.top, call.rect.right, call.rect.bottom,
                         call.size.width(), call.size.height());
        return true;
    case DeviceCall::Bitmap:
        device.drawBitmap(call.point.x(), call.point.y(), call.image);
        return true;
    case DeviceCall::StartDoc:
        return device.startDoc(call.text);
    case DeviceCall::StartPage:
        return device.startPage();
    case DeviceCall::EndPage:
        return device.endPage();
    case DeviceCall::EndDoc:
        return device.endDoc();
    case DeviceCall::AbortDoc:
        device.abortDoc();
        return true;
    }
    return true;
}
