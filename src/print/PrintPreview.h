// SPDX-License-Identifier: GPL-3.0-or-later
// The print preview. A report prints on a PreviewDevice exactly as it prints
// on a printer; the device keeps every call, measures with the printer's own
// fonts and metrics (so the pages are laid out as they will print), and
// shows the pages in the preview window as they come: the window opens as
// soon as the report has finished its first page, and the later pages join
// it while the report goes on. When the report ends its document, the window
// waits for the user:
// - Print plays the kept calls back on the printer chosen in the print
//   dialog (what was previewed is what prints);
// - Close (also Esc and the window's close button) ends the command with
//   nothing printed.
// A report that abandons its document closes the window, nothing printed.
//
// GetPrinterDC hands out a PreviewDevice when the print dialog was left with
// Preview, so every print command has the preview without knowing of it.
#pragma once

#include "device/PainterDevice.h"
#include "device/RecordingDevice.h"

#include <QDialog>
#include <QPointer>
#include <QRect>
#include <memory>

class QEventLoop;
class QLabel;
class QPushButton;
class QScrollArea;
class PrintPreviewWindow;

class PreviewDevice : public RecordingDevice {
  public:
    enum class Decision { Undecided, Print, Close };

    // `printer` is the device of the printer chosen; `owner` the window the
    // preview window belongs to.
    PreviewDevice(std::unique_ptr<PrintDevice> printer, QWidget* owner);
    ~PreviewDevice() override;

    int dpiX() const override { return m_printer->dpiX(); }
    int dpiY() const override { return m_printer->dpiY(); }
    int printableWidth() const override { return m_printer->printableWidth(); }
    int printableHeight() const override { return m_printer->printableHeight(); }

    PrintDevice& printer() { return *m_printer; }
    const PrintDevice& printer() const { return *m_printer; }
    // Pages finished so far in the current document.
    int finishedPages() const;
    // Whether the report has ended its document.
    bool documentEnded() const { return m_ended; }
    // The sheet of paper in device pixels; the printable area starts at 0,0.
    QRect paperRect() const { return m_paper; }
    // A picture of page n (from 1) at `scale` screen pixels per device pixel,
    // drawn through a print device with the printer's fonts.
    QImage renderPage(int page, double scale) const;

    // The user's choice in the window (Print, Close), or Undecided.
    Decision decision() const { return m_decision; }
    void decide(Decision decision);
    // The window while it is shown (tests drive it through this).
    PrintPreviewWindow* window() const { return m_window; }

  protected:
    TextMetrics fontMetrics(const std::optional<FontDescription>& font) const override;
    int textWidth(const std::optional<FontDescription>& font, const QString& text) const override;
    bool doStartDoc(const QString& documentName) override;
    bool doStartPage() override;
    bool doEndPage() override;
    bool doEndDoc() override;
    void doAbortDoc() override;

  private:
    // Where a page's calls lie in the recording, and the font and text
    // alignment selected when it started.
    struct PageStart {
        qsizetype first = 0;
        qsizetype end = -1; // -1 while the page is open
        std::optional<FontDescription> font;
        unsigned align = 0;
    };
    void showWindow();
    void closeWindow();
    bool printKeptPages();

    std::unique_ptr<PrintDevice> m_printer;
    QPointer<QWidget> m_owner;
    QPointer<PrintPreviewWindow> m_window;
    QVector<PageStart> m_pages;
    QRect m_paper;
    PrinterSetup m_renderSetup;
    Decision m_decision = Decision::Undecided;
    bool m_ended = false;
    qint64 m_lastUpdate = 0;
    QEventLoop* m_loop = nullptr;
};

// False when the device is a preview the user closed without printing: what
// was drawn on it never reached the printer.
bool WentToPrinter(const PrintDevice& device);

// The preview window: one page at a time, with page navigation, the zoom
// (fit page, fit width, 100 %), Print and Close.
class PrintPreviewWindow : public QDialog {
    Q_OBJECT

  public:
    enum class Zoom { FitPage, FitWidth, Actual };

    PrintPreviewWindow(PreviewDevice& device, QWidget* owner);

    int currentPage() const { return m_page; }
    void showPage(int page);
    Zoom zoom() const { return m_zoom; }
    void setZoom(Zoom zoom);
    // Screen pixels per device pixel at the current zoom.
    double scale() const;
    // The picture of the current page as shown.
    QImage shownPage() const { return m_shown; }
    QString pageText() const;
    // More pages came, or the document ended.
    void pagesChanged();
    // The device is going: the window shows nothing more of it.
    void detach();

  protected:
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void refresh();

    PreviewDevice* m_device = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_pageView = nullptr;
    QLabel* m_pageLabel = nullptr;
    QPushButton* m_first = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_last = nullptr;
    QImage m_shown;
    int m_page = 1;
    Zoom m_zoom = Zoom::FitPage;
    bool m_fitting = false;
};
