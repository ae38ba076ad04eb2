// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/PaymentsReport.h"

#include "device/PrintDevice.h"
#include "print/FitLine.h"
#include "print/PrintSettings.h"
#include "print/ReportPage.h"
#include "services/PaymentsDialog.h"
#include "store/Errors.h"
#include "store/Notify.h"
#include "store/Payments.h"
#include "store/Records.h"
#include "text/FieldText.h"
#include "toolkit/Busy.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

// Loads the payments and vendor names, sorts the rows and lays them out as a paged table with two
// totals beneath. PrintPaymentsList runs the job and PaymentsList draws it through one ReportPage,
// whose current line is the shared state: each row reads it, draws there and advances it. The page
// calls back for the column headings, which set that line to the first body row. The order
// matters: start the document, print, end the last page, end the document.
class PaymentsList {
  public:
    explicit PaymentsList(PrintDevice& device)
        : m_page(device, QStringLiteral("Payments list as of ")) {
        // The callback holds this, so the object must stay where it was built for as long as the
        // page may ask for headings.
        m_page.setColumnHeadings([this](ReportPage&) { columnHeadings(); });
    }

    void print(const std::vector<PaymentRow>& rows, const QHash<std::int16_t, QString>& names);
    void endLastPage() { m_page.endLastPage(); }

  private:
    // Column offsets and widths in average character widths from the margin;
    // the last column ends at 64, inside the right margin of the narrowest
    // paper.
    static constexpr int kDueWidth = 8;
    static constexpr int kVendorOffset = 10;
    static constexpr int kVendorWidth = 15;
    static constexpr int kLabelOffset = 27;
    static constexpr int kLabelWidth = 12;
    static constexpr int kAmountEdge = 50;
    static constexpr int kPaidOffset = 51;
    static constexpr int kPaidWidth = 13;
    // The totals' labels run from the vendor column to the end of the payment column: 27 + 12 - 10
    // = 29 characters.
    static constexpr int kTotalWidth = kLabelOffset + kLabelWidth - kVendorOffset;

    int columnX(int offset) const { return m_page.left() + offset * m_page.charWidth(); }
    void columnText(int offset, int line, const QString& text, int width) {
        TextOutFitted(m_page.device(), columnX(offset), m_page.y(line), text,
                      width * m_page.charWidth());
    }
    // An amount prints whole: a long one is made smaller, never cut.
    void amountText(int line, const QString& text, int room) {
        TextOutFitted(m_page.device(), columnX(kAmountEdge), m_page.y(line), text,
                      room * m_page.charWidth(), PrintDevice::AlignRight, FitCut::Never);
    }
    void columnHeadings();

    ReportPage m_page;
};

void PaymentsList::columnHeadings() {
    const struct {
        const char* heading;
        int offset;
        int width;
    } columns[] = {{"Due", 0, kDueWidth},
                   {"Vendor", kVendorOffset, kVendorWidth},
                   {"Payment", kLabelOffset, kLabelWidth},
                   {"Paid", kPaidOffset, kPaidWidth}};
    for (const auto& column : columns) {
        m_page.text(columnX(column.offset), 8, QString::fromLatin1(column.heading));
        m_page.text(columnX(column.offset), 8, QString(column.width, QLatin1Char('_')));
    }
    m_page.device().textOut(columnX(kAmountEdge), m_page.y(8), QStringLiteral("Amount"),
                            PrintDevice::AlignRight | PrintDevice::AlignTop);
    // Ten underscores match the room print() gives an amount, so the rule spans the same width.
    m_page.device().textOut(columnX(kAmountEdge), m_page.y(8), QString(10, QLatin1Char('_')),
                            PrintDevice::AlignRight | PrintDevice::AlignTop);
    m_page.setLine(9);
}

void PaymentsList::print(const std::vector<PaymentRow>& rows,
                         const QHash<std::int16_t, QString>& names) {
    long long paid = 0;
    long long unpaid = 0;
    // Room from one character after the payment column to the amount edge: 50 - 27 - 12 - 1 = 10
    // characters.
    const int amountRoom = kAmountEdge - kLabelOffset - kLabelWidth - 1;
    for (const PaymentRow& row : rows) {
        // The break comes before the line is read, since a new page changes it.
        m_page.breakIfNeeded();
        const int line = m_page.line();
        columnText(0, line, PaymentDayText(row.due), kDueWidth);
        // A vendor ID missing from the map gives an empty name; the row still prints and counts in
        // the totals.
        columnText(kVendorOffset, line, names.value(row.vendorId), kVendorWidth);
        columnText(kLabelOffset, line, row.label, kLabelWidth);
        amountText(line, PaymentAmountText(row.amount), amountRoom);
        // When the paid day gives no text, trimming leaves just "Paid" without its trailing space.
        columnText(kPaidOffset, line,
                   row.paid ? QStringLiteral("Paid %1").arg(PaymentDayText(row.paidOn)).trimmed()
                            : QStringLiteral("Not paid"),
                   kPaidWidth);
        (row.paid ? paid : unpaid) += std::llround(row.amount * 100.0);
        m_page.advance();
    }
    // The totals, kept together on one page.
    m_page.advance();
    if (m_page.line() + 2 > m_page.linesPerPage() - 6) {
        m_page.newPage();
    }
    const int line = m_page.line();
    columnText(kVendorOffset, line, QStringLiteral("Total paid:"), kTotalWidth);
    amountText(line, PaymentAmountText(static_cast<double>(paid) / 100.0), amountRoom);
    columnText(kVendorOffset, line + 1, QStringLiteral("Still to pay:"), kTotalWidth);
    amountText(line + 1, PaymentAmountText(static_cast<double>(unpaid) / 100.0), amountRoom);
    m_page.setLine(line + 2);
}

} // namespace

void PrintPaymentsList(PrintDevice& device) {
    Busy busy;
    std::vector<PaymentRow> rows;
    QHash<std::int16_t, QString> names;
    if (!LoadPayments(rows) || !ReadVendorNames(names)) {
        return;
    }
    if (rows.empty()) {
        notify::Show(QStringLiteral("There are no payments to print"), QStringLiteral("Payments"),
                     notify::Icon::Stop, notify::Buttons::Ok);
        return;
    }
    // By due day, those without one last; one day's in vendor order.
    std::stable_sort(rows.begin(), rows.end(), [](const PaymentRow& a, const PaymentRow& b) {
        if (a.due.isValid() != b.due.isValid()) {
            return a.due.isValid();
        }
        return a.due < b.due;
    });
    // Started only once there are rows, so an empty list opens no document.
    if (!StartDocOrWarn(device, QStringLiteral("Payments List"))) {
        return;
    }
    PaymentsList report(device);
    report.print(rows, names);
    report.endLastPage();
    device.endDoc();
}
