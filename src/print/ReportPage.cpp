// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/ReportPage.h"

#include "device/PrintDevice.h"
#include "text/FieldText.h"

#include <algorithm>

namespace {
constexpr int kReservedLines = 6;
constexpr int kLeftEdgeChars = 8;
} // namespace

ReportPage::ReportPage(PrintDevice& device, QString heading)
    : m_device(device), m_heading(std::move(heading)) {
    const TextMetrics metrics = device.GetTextMetrics();
    m_lineHeight = metrics.externalLeading != 0 ? metrics.height + metrics.externalLeading
                                                : metrics.height + metrics.height / 4;
    m_linesPerPage = device.PrintableHeight() / std::max(m_lineHeight, 1);
    m_charWidth = metrics.aveCharWidth;
    m_left = kLeftEdgeChars * m_charWidth;
    m_right = device.PrintableWidth() - m_left;
}

bool ReportPage::breakIfNeeded() {
    if (m_linesPerPage - 2 * kReservedLines < m_line) {
        newPage();
        return true;
    }
    return false;
}

void ReportPage::newPage() {
    if (m_page > 0) {
        m_device.EndPage();
    }
    ++m_page;
    m_device.StartPage();
    text(m_left, kReservedLines, m_heading + TodayText());
    m_device.TextOut(m_right, y(kReservedLines), QStringLiteral("Page: %1").arg(m_page),
                     PrintDevice::AlignRight | PrintDevice::AlignTop);
    m_line = kReservedLines + 1;
    if (m_headings) {
        m_headings(*this);
    }
}

void ReportPage::endLastPage() {
    if (m_page > 0) {
        m_device.EndPage();
    }
}

void ReportPage::text(int x, int line, const QString& text) {
    m_device.TextOut(x, y(line), text, PrintDevice::AlignLeft | PrintDevice::AlignTop);
}
