// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/ReportPage.h"

#include "device/PrintDevice.h"
#include "text/FieldText.h"

#include <algorithm>

namespace {
// Lays a list report out as numbered lines on a PrintDevice, opening pages as the current line
// runs down. The device's text metrics are read once, at construction, so the font must be set
// before that.
constexpr int kReservedLines = 6;
constexpr int kLeftEdgeChars = 8;
} // namespace

ReportPage::ReportPage(PrintDevice& device, QString heading)
    : m_device(device), m_heading(std::move(heading)) {
    const TextMetrics metrics = device.textMetrics();
    m_lineHeight = metrics.externalLeading != 0 ? metrics.height + metrics.externalLeading
                                                : metrics.height + metrics.height / 4;
    m_linesPerPage = device.printableHeight() / std::max(m_lineHeight, 1);
    m_charWidth = metrics.aveCharWidth;
    m_left = kLeftEdgeChars * m_charWidth;
    m_right = device.printableWidth() - m_left;
}

int ReportPage::lastLine() const {
    // Lines count from the top of the page, so both reserves come off the total: with 66 lines the
    // last is 54, and a current line of 55 breaks.
    return m_linesPerPage - 2 * kReservedLines;
}

bool ReportPage::breakIfNeeded() {
    if (lastLine() < m_line) {
        newPage();
        return true;
    }
    return false;
}

bool ReportPage::keepTogether(int lines) {
    if (breakIfNeeded()) {
        return true;
    }
    const bool fitsHere = m_line + lines - 1 <= lastLine();
    const bool fitsAPage = m_topLine + lines - 1 <= lastLine();
    if (fitsHere || !fitsAPage || m_line <= m_topLine) {
        return false;
    }
    newPage();
    return true;
}

void ReportPage::newPage() {
    if (m_page > 0) {
        m_device.endPage();
    }
    ++m_page;
    m_device.startPage();
    text(m_left, kReservedLines, m_heading + TodayText());
    m_device.textOut(m_right, y(kReservedLines), QStringLiteral("Page: %1").arg(m_page),
                     PrintDevice::AlignRight | PrintDevice::AlignTop);
    m_line = kReservedLines + 1;
    if (m_headings) {
        m_headings(*this);
    }
    // Read after the callback, which may have moved the current line.
    m_topLine = m_line;
}

void ReportPage::endLastPage() {
    if (m_page > 0) {
        m_device.endPage();
    }
}

void ReportPage::text(int x, int line, const QString& text) {
    m_device.textOut(x, y(line), text, PrintDevice::AlignLeft | PrintDevice::AlignTop);
}
