// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/PrintPreview.h"

#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// While the report goes on, the window is brought up to date at most this
// often (milliseconds), so that a long report is not slowed down by it.
constexpr qint64 kUpdateInterval = 100;
// The grey margin around the page in the window, in screen pixels.
constexpr int kPageMargin = 12;

} // namespace

bool WentToPrinter(const PrintDevice& device) {
    const auto* preview = dynamic_cast<const PreviewDevice*>(&device);
    return !preview || preview->decision() == PreviewDevice::Decision::Print;
}

PreviewDevice::PreviewDevice(std::unique_ptr<PrintDevice> printer, QWidget* owner)
    : m_printer(std::move(printer)), m_owner(owner) {
    if (auto* painter = dynamic_cast<PainterDevice*>(m_printer.get())) {
        m_renderSetup = painter->setup();
        m_paper = painter->paperRect();
    } else {
        // Another kind of device: the page is its printable area.
        m_renderSetup = PdfSetup(QString());
        m_paper = QRect(0, 0, m_printer->printableWidth(), m_printer->printableHeight());
    }
}

PreviewDevice::~PreviewDevice() {
    // A report that leaves without ending its document prints nothing.
    if (isInDocument()) {
        abortDoc();
    }
    closeWindow();
}

TextMetrics PreviewDevice::fontMetrics(const std::optional<FontDescription>& font) const {
    return m_printer->metricsOf(font);
}

int PreviewDevice::textWidth(const std::optional<FontDescription>& font,
                             const QString& text) const {
    return m_printer->textWidthOf(font, text);
}

// A page counts once DoEndPage() has set its end; the page still being drawn has a negative end
// and is left out.
int PreviewDevice::finishedPages() const {
    int count = 0;
    for (const PageStart& page : m_pages) {
        if (page.end >= 0) {
            ++count;
        }
    }
    return count;
}

bool PreviewDevice::doStartDoc(const QString& documentName) {
    if (isInDocument()) {
        return false;
    }
    recording().clear();
    m_pages.clear();
    m_decision = Decision::Undecided;
    m_ended = false;
    return RecordingDevice::doStartDoc(documentName);
}

bool PreviewDevice::doStartPage() {
    PageStart start;
    start.first = recording().calls.size();
    start.font = selectedFont();
    start.align = textAlign();
    if (!RecordingDevice::doStartPage()) {
        return false;
    }
    m_pages.append(start);
    return true;
}

bool PreviewDevice::doEndPage() {
    if (!RecordingDevice::doEndPage()) {
        return false;
    }
    if (!m_pages.isEmpty()) {
        m_pages.last().end = recording().calls.size();
    }
    if (m_decision == Decision::Close) {
        return true;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!m_window) {
        showWindow();
    } else if (now - m_lastUpdate >= kUpdateInterval) {
        m_window->pagesChanged();
    } else {
        return true;
    }
    m_lastUpdate = now;
    // Let the window paint and answer the user while the report goes on.
    QCoreApplication::processEvents();
    return true;
}

bool PreviewDevice::doEndDoc() {
    if (!RecordingDevice::doEndDoc()) {
        return false;
    }
    m_ended = true;
    if (finishedPages() == 0) {
        // Nothing to look at: the document goes to the printer as it came.
        closeWindow();
        return printKeptPages();
    }
    if (m_decision == Decision::Undecided) {
        if (!m_window) {
            showWindow();
        }
        m_window->pagesChanged();
        // The report's wait cursor gives way while the user looks.
        const bool overridden = QGuiApplication::overrideCursor() != nullptr;
        if (overridden) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
        }
        QEventLoop loop;
        m_loop = &loop;
        if (m_window && m_window->isVisible()) {
            loop.exec();
        }
        m_loop = nullptr;
        if (overridden) {
            QGuiApplication::restoreOverrideCursor();
        }
    }
    closeWindow();
    if (m_decision != Decision::Print) {
        return true;
    }
    return printKeptPages();
}

void PreviewDevice::doAbortDoc() {
    RecordingDevice::doAbortDoc();
    m_ended = true;
    closeWindow();
}

// The first decision stands; a later call can close the window but not change the outcome. While
// the report is still running there is no loop to quit, and DoEndDoc() finds the decision later.
void PreviewDevice::decide(Decision decision) {
    if (m_decision == Decision::Undecided) {
        m_decision = decision;
    }
    closeWindow();
    if (m_loop) {
        m_loop->quit();
    }
}

void PreviewDevice::showWindow() {
    m_window = new PrintPreviewWindow(*this, m_owner);
    // Blocks input to the application's other windows, which could otherwise interfere with the
    // report while DoEndPage() processes events. show() returns at once, so the report goes on.
    m_window->setWindowModality(Qt::ApplicationModal);
    m_window->show();
    m_window->pagesChanged();
}

void PreviewDevice::closeWindow() {
    if (m_window) {
        PrintPreviewWindow* window = m_window;
        // Cleared first, so a nested call finds nothing left to close. Deletion is deferred
        // because this can run from within one of the window's own button handlers.
        m_window = nullptr;
        // The window may outlive the device until its deletion comes round.
        window->detach();
        window->hide();
        window->deleteLater();
    }
}

bool PreviewDevice::printKeptPages() {
    const QVector<DeviceCall> calls = recording().calls;
    for (const DeviceCall& call : calls) {
        if (!ReplayCall(call, *m_printer)) {
            if (m_printer->isInDocument()) {
                m_printer->abortDoc();
            }
            return false;
        }
    }
    return true;
}

QImage PreviewDevice::renderPage(int page, double scale) const {
    const QSize size(std::max(1, static_cast<int>(std::lround(m_paper.width() * scale))),
                     std::max(1, static_cast<int>(std::lround(m_paper.height() * scale))));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (page < 1 || page > m_pages.size() || m_pages.at(page - 1).end < 0) {
        return image;
    }
    const PageStart& start = m_pages.at(page - 1);
    QTransform toImage;
    toImage.scale(scale, scale);
    toImage.translate(-m_paper.left(), -m_paper.top());
    PainterDevice painter(m_renderSetup, &image, toImage);
    painter.startDoc(QString());
    painter.selectFont(start.font);
    painter.setTextAlign(start.align);
    const QVector<DeviceCall>& calls = recording().calls;
    for (qsizetype i = start.first; i < start.end && i < calls.size(); ++i) {
        ReplayCall(calls.at(i), painter);
    }
    if (painter.isInPage()) {
        painter.endPage();
    }
    painter.endDoc();
    return image;
}

// Builds the window without any page; pages appear through pagesChanged(). The device is not
// owned, and the pointer to it becomes null in detach(), which is why the handlers test it.
PrintPreviewWindow::PrintPreviewWindow(PreviewDevice& device, QWidget* owner)
    : QDialog(owner), m_device(&device) {
    setObjectName(QStringLiteral("PrintPreview"));
    setWindowTitle(QStringLiteral("Print Preview"));

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto button = [this, bar](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Keeps Enter from pressing a button in the dialog, so a job is not printed by a stray
        // key.
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    QPushButton* print = button(QStringLiteral("&Print"), "print");
    QPushButton* close = button(QStringLiteral("&Close"), "close");
    bar->addSpacing(16);
    m_first = button(QStringLiteral("|<"), "first");
    m_previous = button(QStringLiteral("<"), "previous");
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
    m_pageLabel->setMinimumWidth(
        fontMetrics().horizontalAdvance(QStringLiteral("Page 0000 of 0000")));
    m_pageLabel->setAlignment(Qt::AlignCenter);
    bar->addWidget(m_pageLabel);
    m_next = button(QStringLiteral(">"), "next");
    m_last = button(QStringLiteral(">|"), "last");
    bar->addSpacing(16);
    QPushButton* fitPage = button(QStringLiteral("Fit p&age"), "fitPage");
    QPushButton* fitWidth = button(QStringLiteral("Fit &width"), "fitWidth");
    QPushButton* actual = button(QStringLiteral("&100 %"), "actualSize");
    bar->addStretch(1);
    layout->addLayout(bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("pageArea"));
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_pageView = new QLabel;
    m_pageView->setObjectName(QStringLiteral("page"));
    m_pageView->setAlignment(Qt::AlignCenter);
    // The scroll area takes ownership of the label. As it does not resize its widget, refresh()
    // has to set the label's size to that of the page.
    m_scroll->setWidget(m_pageView);
    m_scroll->setWidgetResizable(false);
    layout->addWidget(m_scroll, 1);
    // The viewport is watched rather than the window, because scroll bars coming and going change
    // the room for the page too.
    m_scroll->viewport()->installEventFilter(this);

    connect(print, &QPushButton::clicked, this, [this] {
        if (m_device) {
            m_device->decide(PreviewDevice::Decision::Print);
        }
    });
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_first, &QPushButton::clicked, this, [this] { showPage(1); });
    // May ask for page 0 or one past the last; showPage() brings the number back into range.
    connect(m_previous, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(m_last, &QPushButton::clicked, this,
            [this] { showPage(m_device ? m_device->finishedPages() : 1); });
    connect(fitPage, &QPushButton::clicked, this, [this] { setZoom(Zoom::FitPage); });
    connect(fitWidth, &QPushButton::clicked, this, [this] { setZoom(Zoom::FitWidth); });
    connect(actual, &QPushButton::clicked, this, [this] { setZoom(Zoom::Actual); });

    QSize size(900, 1000);
    if (const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen()) {
        // On a screen with 1920 by 1080 free, the limit is 1728 by 972 and the window becomes 900
        // by 972.
        size = size.boundedTo(screen->availableSize() * 9 / 10);
    }
    resize(size);
}

// Close, Escape and the title bar's close button all end up here. decide() detaches and hides this
// window but defers its deletion, so the base call afterwards still has a live object. Once
// detached, no second decision is made.
void PrintPreviewWindow::reject() {
    if (m_device) {
        m_device->decide(PreviewDevice::Decision::Close);
    }
    QDialog::reject();
}

void PrintPreviewWindow::detach() {
    m_device = nullptr;
}

bool PrintPreviewWindow::eventFilter(QObject* watched, QEvent* event) {
    // The fitting zooms follow the room the page has.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize &&
        m_zoom != Zoom::Actual && !m_fitting) {
        // Resizing the page label can show or hide a scroll bar, which resizes the viewport again;
        // the flag stops that from calling refresh() in a circle.
        m_fitting = true;
        refresh();
        m_fitting = false;
    }
    return QDialog::eventFilter(watched, event);
}

void PrintPreviewWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageDown:
        showPage(m_page + 1);
        return;
    case Qt::Key_PageUp:
        showPage(m_page - 1);
        return;
    case Qt::Key_Home:
        showPage(1);
        return;
    case Qt::Key_End:
        showPage(m_device ? m_device->finishedPages() : 1);
        return;
    default:
        // Escape goes on to QDialog from here, which turns it into reject().
        QDialog::keyPressEvent(event);
    }
}

// Numbers run from 1. With 5 finished pages a request for 7 shows 5, and with none finished the
// number stays at 1. An unchanged page is not drawn again.
void PrintPreviewWindow::showPage(int page) {
    if (!m_device) {
        return;
    }
    const int pages = m_device->finishedPages();
    page = std::clamp(page, 1, std::max(pages, 1));
    if (page != m_page) {
        m_page = page;
        refresh();
    }
}

void PrintPreviewWindow::setZoom(Zoom zoom) {
    m_zoom = zoom;
    refresh();
}

double PrintPreviewWindow::scale() const {
    if (!m_device) {
        return 1.0;
    }
    const QRect paper = m_device->paperRect();
    if (paper.isEmpty()) {
        return 1.0;
    }
    // 100 %: an inch of paper is an inch of the screen.
    const double actual = logicalDpiX() / static_cast<double>(m_device->dpiX());
    const QSize room = m_scroll->viewport()->size() - QSize(2 * kPageMargin, 2 * kPageMargin);
    const double width = std::max(room.width(), 16) / static_cast<double>(paper.width());
    switch (m_zoom) {
    case Zoom::FitPage:
        return std::min(width, std::max(room.height(), 16) / static_cast<double>(paper.height()));
    case Zoom::FitWidth: {
        // Leave room for the scroll bar that the taller page brings.
        const int bar = m_scroll->verticalScrollBar()->sizeHint().width();
        return std::max(room.width() - bar, 16) / static_cast<double>(paper.width());
    }
    case Zoom::Actual:
        return actual;
    }
    return actual;
}

QString PrintPreviewWindow::pageText() const {
    if (!m_device) {
        return {};
    }
    const int pages = m_device->finishedPages();
    QString text =
        QStringLiteral("Page %1 of %2").arg(std::min(m_page, std::max(pages, 1))).arg(pages);
    // The dots show that the total may still grow, as in "Page 1 of 3..." while the report is
    // running.
    if (!m_device->documentEnded()) {
        text += QStringLiteral("...");
    }
    return text;
}

// Called whenever the number of pages may have changed. It updates the label and buttons but draws
// a page only if none has been shown yet, so a growing report does not redraw the page being read.
void PrintPreviewWindow::pagesChanged() {
    if (!m_device) {
        return;
    }
    const int pages = m_device->finishedPages();
    m_pageLabel->setText(pageText());
    m_first->setEnabled(m_page > 1);
    m_previous->setEnabled(m_page > 1);
    m_next->setEnabled(m_page < pages);
    m_last->setEnabled(m_page < pages);
    if (m_shown.isNull() && pages > 0) {
        refresh();
    }
}

void PrintPreviewWindow::refresh() {
    if (!m_device || m_device->finishedPages() == 0) {
        return;
    }
    // Must be set before pagesChanged() is called below: that method calls refresh() while m_shown
    // is null, and the two would otherwise call each other without end.
    m_shown = m_device->renderPage(m_page, scale());
    QPixmap pixmap = QPixmap::fromImage(m_shown);
    m_pageView->setPixmap(pixmap);
    // Larger than the picture by the margin on each side: a page of 500 by 700 pixels gets a label
    // of 524 by 724, with the picture centred in it.
    m_pageView->resize(pixmap.size() + QSize(2 * kPageMargin, 2 * kPageMargin));
    pagesChanged();
}
