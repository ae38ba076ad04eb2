// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/ServicesReports.h"

#include "device/PrintDevice.h"
#include "print/FitLine.h"
#include "print/PrintSettings.h"
#include "print/ReportPage.h"
#include "print/SheetPage.h"
#include "services/VendorRecords.h"
#include "store/Errors.h"
#include "store/Notify.h"
#include "store/Records.h"
#include "text/FieldText.h"
#include "text/LineBreaks.h"
#include "toolkit/Busy.h"

#include <QStringList>
#include <algorithm>

namespace {

// ---- The supplier info sheet -------------------------------------------------------

// Draws the sheet; false when an engine failure stopped it early.
bool DrawSupplierSheet(SheetPage& page, engine::TableHandle table, engine::RecordHandle record) {
    const auto field = [&](vendor::Field f) { return FieldText(table, record, f); };
    const int addressIndent = page.textWidth(QStringLiteral("Address: "));
    const int phoneIndent = page.textWidth(QStringLiteral("Phone: "));
    const int middle = page.middle();

    page.centred(2, QStringLiteral("*** Supplier Info Sheet ***"));
    page.centred(3, field(vendor::Service));

    page.text(0, 5, QStringLiteral("Name:"));
    // The left column's texts end one space short of the middle.
    const int leftEnd = middle - page.textWidth(QStringLiteral(" "));
    const int right = page.width();
    const auto fitted = [&](int x, int line, const QString& text, int end,
                            FitCut cut = FitCut::Allowed) {
        TextOutFitted(page.device(), x, page.y(line), text, end - x, PrintDevice::AlignLeft, cut);
    };
    fitted(addressIndent, 5, field(vendor::Name), leftEnd);
    page.text(middle, 5, QStringLiteral("Phone:"));
    fitted(middle + phoneIndent, 5, field(vendor::Phone), right);

    page.text(0, 6, QStringLiteral("Contact:"));
    fitted(addressIndent, 6, field(vendor::Contact), leftEnd);
    page.text(middle, 6, QStringLiteral("Quote:"));
    // An amount is never cut: it is made as small as it must be.
    fitted(middle + phoneIndent, 6, field(vendor::Quote), right, FitCut::Never);

    page.text(middle, 7, QStringLiteral("Date:"));
    page.text(middle + phoneIndent, 7, field(vendor::Date));
    page.text(0, 7, QStringLiteral("Address:"));

    // An empty address still takes its first line. Its first line shares the
    // line with the date in the right column; the others may take the width.
    // A first line too long for the left column even made smaller goes on
    // at a space onto the next line rather than being cut.
    QStringList lines = AddressLines(field(vendor::Address));
    if (!lines.isEmpty() && FitLine(page.device(), lines.first(), leftEnd - addressIndent).cut) {
        const QString first = lines.first();
        for (qsizetype space = first.lastIndexOf(QLatin1Char(' ')); space > 0;
             space = first.lastIndexOf(QLatin1Char(' '), space - 1)) {
            if (!FitLine(page.device(), first.left(space), leftEnd - addressIndent).cut) {
                lines[0] = first.left(space);
                lines.insert(1, first.mid(space + 1));
                break;
            }
        }
    }
    int line = 7;
    for (const QString& text : lines) {
        fitted(addressIndent, line, text, line == 7 ? leftEnd : right);
        ++line;
    }
    const int notesLine = std::max(line, 8);

    return page.notes(notesLine, record, vendor::Notes);
}

// ---- The services list ---------------------------------------------------------------

// The Vendor table opened on a Name index added for one walk: on every path
// out the record buffer and the table are closed and the index, when it was
// added, dropped again.
class NameOrderedVendors {
  public:
    NameOrderedVendors() = default;
    ~NameOrderedVendors() {
        // Closed by hand because the member's own destructor would run only after this body, when
        // the index had already been dropped under the open table.
        vendors.close();
        if (m_indexed) {
            EngineFailed(engine::DropIndex(vendor::Schema.name(), vendor::Name));
        }
    }
    NameOrderedVendors(const NameOrderedVendors&) = delete;
    NameOrderedVendors& operator=(const NameOrderedVendors&) = delete;

    bool open() {
        if (EngineFailed(engine::AddIndex(vendor::Schema.name(), 1, {vendor::Name},
                                          engine::SecondaryIndex))) {
            return false;
        }
        // Set as soon as the index exists, so that a failed open or count below still gets it
        // dropped, while an index that could not be added is left alone.
        m_indexed = true;
        return vendors.open(vendor::Schema, vendor::Name) &&
               !EngineFailed(engine::CountRecords(vendors.table(), count));
    }

    TableRecord vendors;
    std::int32_t count = 0;

  private:
    bool m_indexed = false;
};

class ServicesList {
  public:
    ServicesList(PrintDevice& device, NameOrderedVendors& vendors)
        : m_page(device, QStringLiteral("Services list as of ")), m_vendors(vendors) {
        // The callback holds this object's address, so a ServicesList has to stay where it was
        // built.
        m_page.setColumnHeadings([this](ReportPage&) { columnHeadings(); });
    }

    void printVendors();
    void endLastPage() { m_page.endLastPage(); }

  private:
    // Column offsets and widths in average character widths from the margin.
    static constexpr int kAddressOffset = 23;
    static constexpr int kDateOffset = 49;
    // The right edge of the quote column. Its 8 characters reach back to 58, one past the end of
    // the date column at 49 + 8 = 57.
    static constexpr int kQuoteEdge = 66;
    static constexpr int kNameWidth = 22;
    static constexpr int kAddressWidth = 25;
    static constexpr int kDateWidth = 8;
    static constexpr int kQuoteWidth = 8;

    int columnX(int offset) const { return m_page.left() + offset * m_page.charWidth(); }
    void text(int x, int line, const QString& text) { m_page.text(x, line, text); }
    // A text already cut to its column's characters, also kept inside the
    // column's width (wide characters take more than one).
    void columnText(int offset, int line, const QString& text, int width) {
        TextOutFitted(m_page.device(), columnX(offset), m_page.y(line), text,
                      width * m_page.charWidth());
    }
    void rightText(int x, int line, const QString& text) {
        m_page.device().textOut(x, m_page.y(line), text,
                                PrintDevice::AlignRight | PrintDevice::AlignTop);
    }
    void columnHeadings();
    void printVendor();

    ReportPage m_page;
    NameOrderedVendors& m_vendors;
};

void ServicesList::columnHeadings() {
    const struct {
        const char* heading;
        int offset;
        int width;
    } columns[] = {{"Service/Contact", 0, kNameWidth},
                   {"Address", kAddressOffset, kAddressWidth},
                   {"Date", kDateOffset, kDateWidth}};
    for (const auto& column : columns) {
        text(columnX(column.offset), 8, QString::fromLatin1(column.heading));
        // The underscores go on the same line as the heading and form its rule, as many characters
        // long as the column's text may be.
        text(columnX(column.offset), 8, QString(column.width, QLatin1Char('_')));
    }
    rightText(columnX(kQuoteEdge), 8, QStringLiteral("Quote"));
    rightText(columnX(kQuoteEdge), 8, QString(kQuoteWidth, QLatin1Char('_')));
    m_page.setLine(9);
}

void ServicesList::printVendor() {
    m_page.breakIfNeeded();
    const int top = m_page.line();
    const engine::TableHandle table = m_vendors.vendors.table();
    const engine::RecordHandle record = m_vendors.vendors.record();
    QString name;
    QString contact;
    QString address;
    if (EngineFailed(engine::ReadRecord(record)) ||
        EngineFailed(engine::GetText(record, vendor::Name, 81, name)) ||
        EngineFailed(engine::GetText(record, vendor::Contact, 77, contact)) ||
        EngineFailed(engine::GetText(record, vendor::Address, 129, address))) {
        return;
    }
    columnText(0, top, name.left(kNameWidth), kNameWidth);
    columnText(0, top + 1, (QStringLiteral("   ") + contact).left(kNameWidth), kNameWidth);
    const QStringList lines = AddressLines(address);
    for (qsizetype k = 0; k < lines.size(); ++k) {
        columnText(kAddressOffset, top + static_cast<int>(k), lines.at(k).left(kAddressWidth),
                   kAddressWidth);
    }
    columnText(kDateOffset, top, FieldText(table, record, vendor::Date).left(kDateWidth),
               kDateWidth);
    // The quote prints whole: a longer one is made smaller to fit between
    // the date column and the quote's edge, never cut.
    const int quoteRoom = (kQuoteEdge - kDateOffset - kDateWidth - 1) * m_page.charWidth();
    TextOutFitted(m_page.device(), columnX(kQuoteEdge), m_page.y(top),
                  FieldText(table, record, vendor::Quote), quoteRoom, PrintDevice::AlignRight,
                  FitCut::Never);
    const auto addressLines = static_cast<int>(lines.size());
    m_page.setLine(addressLines > 2 ? top + addressLines + 1 : top + 3);
}

void ServicesList::printVendors() {
    // An empty table has no first record: the document gets no page.
    const engine::TableHandle table = m_vendors.vendors.table();
    if (m_vendors.count <= 0 || EngineFailed(engine::GotoFirst(table))) {
        return;
    }
    for (std::int32_t i = 0; i < m_vendors.count; ++i) {
        printVendor();
        // After the last vendor there is no record to step to; the result is not looked at, and
        // the count alone ends the loop.
        engine::GotoNext(table);
    }
}

} // namespace

void PrintSupplierSheet(engine::TableHandle table, engine::RecordHandle record,
                        PrintDevice& device) {
    PrintSheet(device, QStringLiteral("Vendor Info"),
               [&](SheetPage& page) { DrawSupplierSheet(page, table, record); });
}

void PrintServicesList(PrintDevice& device) {
    Busy busy;
    bool exists = false;
    if (EngineFailed(engine::TableExists(vendor::Schema.name(), exists))) {
        return;
    }
    if (!exists) {
        notify::Show(QStringLiteral("There are no Vendors to print"), QStringLiteral("Vendors"),
                     notify::Icon::Stop, notify::Buttons::Ok);
        return;
    }
    NameOrderedVendors vendors;
    if (!vendors.open() || !StartDocOrWarn(device, QStringLiteral("Vendor List"))) {
        return;
    }
    ServicesList report(device, vendors);
    report.printVendors();
    report.endLastPage();
    device.endDoc();
}
