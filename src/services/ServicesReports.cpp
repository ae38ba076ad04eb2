#include "services/ServicesReports.h"

#include "device/PrintDevice.h"
#include "print/PrintSettings.h"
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

class SupplierSheet {
  public:
    SupplierSheet(engine::TableHandle table, engine::RecordHandle record, PrintDevice& device)
        : m_device(device), m_table(table), m_record(record) {
        const TextMetrics metrics = device.GetTextMetrics();
        m_lineHeight = metrics.height + metrics.externalLeading;
        m_width = device.PrintableWidth();
        m_middle = m_width / 2;
    }

    // Draws the page; false when an engine failure stopped it early.
    bool Draw();

  private:
    int Y(int line) const { return line * m_lineHeight; }
    int Width(const QString& text) const { return m_device.GetTextExtent(text).width(); }
    QString Field(vendor::Field field) const { return FieldText(m_table, m_record, field); }
    void Text(int x, int line, const QString& text) {
        m_device.TextOut(x, Y(line), text, PrintDevice::AlignLeft | PrintDevice::AlignTop);
    }
    void Centred(int line, const QString& text) { Text((m_width - Width(text)) / 2, line, text); }

    PrintDevice& m_device;
    engine::TableHandle m_table;
    engine::RecordHandle m_record;
    int m_lineHeight = 0;
    int m_width = 0;
    int m_middle = 0;
};

bool SupplierSheet::Draw() {
    const int addressIndent = Width(QStringLiteral("Address: "));
    const int phoneIndent = Width(QStringLiteral("Phone: "));
    const int notesIndent = Width(QStringLiteral("Notes: "));

    Centred(2, QStringLiteral("*** Supplier Info Sheet ***"));
    Centred(3, Field(vendor::Service));

    Text(0, 5, QStringLiteral("Name:"));
    Text(addressIndent, 5, Field(vendor::Name));
    Text(m_middle, 5, QStringLiteral("Phone:"));
    Text(m_middle + phoneIndent, 5, Field(vendor::Phone));

    Text(0, 6, QStringLiteral("Contact:"));
    Text(addressIndent, 6, Field(vendor::Contact));
    Text(m_middle, 6, QStringLiteral("Quote:"));
    Text(m_middle + phoneIndent, 6, Field(vendor::Quote));

    Text(m_middle, 7, QStringLiteral("Date:"));
    Text(m_middle + phoneIndent, 7, Field(vendor::Date));
    Text(0, 7, QStringLiteral("Address:"));

    // An empty address still takes its first line.
    const QStringList lines = AddressLines(Field(vendor::Address));
    int line = 7;
    for (const QString& text : lines) {
        Text(addressIndent, line, text);
        ++line;
    }
    const int notesLine = std::max(line, 8);

    Text(0, notesLine, QStringLiteral("Notes:"));
    const int rule = Y(notesLine) + m_lineHeight / 2;
    m_device.DrawLine(notesIndent, rule, m_width, rule);
    bool read = false;
    const QString notes = ReadNotes(m_record, vendor::Notes, &read);
    if (!read) {
        return false;
    }
    m_device.DrawText(PrintRect{0, Y(notesLine + 1), m_width, m_device.PrintableHeight()}, notes,
                      PrintDevice::DrawLeft | PrintDevice::DrawWordBreak |
                          PrintDevice::DrawExternalLeading);
    return true;
}

// ---- The services list ---------------------------------------------------------------

// The Vendor table opened on a Name index added for one walk: on every path
// out the record buffer and the table are closed and the index, when it was
// added, dropped again.
class NameOrderedVendors {
  public:
    NameOrderedVendors() = default;
    ~NameOrderedVendors() {
        vendors.Close();
        if (m_indexed) {
            EngineFailed(engine::DropIndex(vendor::Schema.Name(), vendor::Name));
        }
    }
    NameOrderedVendors(const NameOrderedVendors&) = delete;
    NameOrderedVendors& operator=(const NameOrderedVendors&) = delete;

    bool Open() {
        if (EngineFailed(engine::AddIndex(vendor::Schema.Name(), 1, {vendor::Name},
                                          engine::SecondaryIndex))) {
            return false;
        }
        m_indexed = true;
        return vendors.Open(vendor::Schema, vendor::Name) &&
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
        : m_device(device), m_vendors(vendors) {
        const TextMetrics metrics = device.GetTextMetrics();
        m_lineHeight = metrics.externalLeading != 0 ? metrics.height + metrics.externalLeading
                                                    : metrics.height + metrics.height / 4;
        m_linesPerPage = device.PrintableHeight() / std::max(m_lineHeight, 1);
        m_char = metrics.aveCharWidth;
        m_margin = 8 * m_char;
        m_right = device.PrintableWidth() - m_margin;
    }

    void Vendors();
    void EndLastPage() {
        if (m_page > 0) {
            m_device.EndPage();
        }
    }

  private:
    // Column offsets and widths in average character widths from the margin.
    static constexpr int kAddressOffset = 23;
    static constexpr int kDateOffset = 49;
    static constexpr int kQuoteEdge = 66;
    static constexpr int kNameWidth = 22;
    static constexpr int kAddressWidth = 25;
    static constexpr int kDateWidth = 8;
    static constexpr int kQuoteWidth = 8;

    int X(int offset) const { return m_margin + offset * m_char; }
    void Text(int x, int line, const QString& text) {
        m_device.TextOut(x, line * m_lineHeight, text,
                         PrintDevice::AlignLeft | PrintDevice::AlignTop);
    }
    void RightText(int x, int line, const QString& text) {
        m_device.TextOut(x, line * m_lineHeight, text,
                         PrintDevice::AlignRight | PrintDevice::AlignTop);
    }
    void PageHeader();
    void Vendor();

    PrintDevice& m_device;
    NameOrderedVendors& m_vendors;
    int m_lineHeight = 0;
    int m_linesPerPage = 0;
    int m_char = 0;
    int m_margin = 0;
    int m_right = 0;
    int m_line = 9999;
    int m_page = 0;
};

void ServicesList::PageHeader() {
    if (m_page > 0) {
        m_device.EndPage();
    }
    m_line = 6;
    ++m_page;
    m_device.StartPage();
    Text(m_margin, 6, QStringLiteral("Services list as of ") + TodayText());
    RightText(m_right, 6, QStringLiteral("Page: %1").arg(m_page));
    const struct {
        const char* heading;
        int offset;
        int width;
    } columns[] = {{"Service/Contact", 0, kNameWidth},
                   {"Address", kAddressOffset, kAddressWidth},
                   {"Date", kDateOffset, kDateWidth}};
    for (const auto& column : columns) {
        Text(X(column.offset), 8, QString::fromLatin1(column.heading));
        Text(X(column.offset), 8, QString(column.width, QLatin1Char('_')));
    }
    RightText(X(kQuoteEdge), 8, QStringLiteral("Quote"));
    RightText(X(kQuoteEdge), 8, QString(kQuoteWidth, QLatin1Char('_')));
    m_line = 9;
}

void ServicesList::Vendor() {
    if (m_linesPerPage - 12 < m_line) {
        PageHeader();
    }
    const int top = m_line;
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
    Text(m_margin, top, name.left(kNameWidth));
    Text(m_margin, top + 1, (QStringLiteral("   ") + contact).left(kNameWidth));
    const QStringList lines = AddressLines(address);
    for (qsizetype k = 0; k < lines.size(); ++k) {
        Text(X(kAddressOffset), top + static_cast<int>(k), lines.at(k).left(kAddressWidth));
    }
    Text(X(kDateOffset), top, FieldText(table, record, vendor::Date).left(kDateWidth));
    RightText(X(kQuoteEdge), top, FieldText(table, record, vendor::Quote).left(kQuoteWidth));
    const auto addressLines = static_cast<int>(lines.size());
    m_line = addressLines > 2 ? top + addressLines + 1 : top + 3;
}

void ServicesList::Vendors() {
    // An empty table has no first record: the document gets no page.
    if (m_vendors.count <= 0 || EngineFailed(engine::GotoFirst(m_vendors.vendors.table()))) {
        return;
    }
    for (std::int32_t i = 0; i < m_vendors.count; ++i) {
        Vendor();
        engine::GotoNext(m_vendors.vendors.table());
    }
}

} // namespace

void PrintSupplierSheet(engine::TableHandle table, engine::RecordHandle record,
                        PrintDevice& device) {
    Busy busy;
    if (!StartDocOrWarn(device, QStringLiteral("Vendor Info"))) {
        return;
    }
    if (StartPageOrWarn(device)) {
        SupplierSheet(table, record, device).Draw();
        device.EndPage();
    }
    device.EndDoc();
}

void PrintServicesList(PrintDevice& device) {
    Busy busy;
    bool exists = false;
    if (EngineFailed(engine::TableExists(vendor::Schema.Name(), exists))) {
        return;
    }
    if (!exists) {
        notify::Show(QStringLiteral("There are no Vendors to print"), QStringLiteral("Vendors"),
                     notify::Icon::Stop, notify::Buttons::Ok);
        return;
    }
    NameOrderedVendors vendors;
    if (!vendors.Open() || !StartDocOrWarn(device, QStringLiteral("Vendor List"))) {
        return;
    }
    ServicesList report(device, vendors);
    report.Vendors();
    report.EndLastPage();
    device.EndDoc();
}
