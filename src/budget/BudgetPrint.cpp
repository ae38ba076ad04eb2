// SPDX-License-Identifier: GPL-3.0-or-later
#include "budget/BudgetPrint.h"

#include "budget/BudgetSheet.h"
#include "device/PrintDevice.h"
#include "print/FitLine.h"
#include "print/PrintSettings.h"
#include "store/Errors.h"
#include "text/FieldText.h"
#include "text/TypedAmount.h"
#include "toolkit/ChangedMark.h"

#include <algorithm>

using budget::Kind;
using namespace budgetprint;

namespace budgetprint {

// Filling the line to its full width up front lets Put overwrite characters by index.
Line::Line() : m_text(LineWidth, QLatin1Char(' ')) {}

void Line::put(int start, const QString& text) {
    const int from = std::max(start, 0);
    for (int i = 0; i < text.size() && from + i < LineWidth; ++i) {
        m_text[from + i] = text.at(i);
    }
}

QString Line::text() const {
    qsizetype end = m_text.size();
    while (end > 0 && m_text.at(end - 1) == QLatin1Char(' ')) {
        --end;
    }
    return m_text.left(end);
}

} // namespace budgetprint

namespace {

class BudgetPrintout {
  public:
    BudgetPrintout(BudgetSheet& sheet, PrintDevice& device) : m_sheet(sheet), m_device(device) {
        const TextMetrics metrics = device.textMetrics();
        m_lineHeight = std::max(static_cast<int>(metrics.height * 1.25), 1);
        m_left = 5 * metrics.aveCharWidth;
        m_linesPerPage = device.printableHeight() / m_lineHeight - 4;
    }

    // Prints every row; false when the printer refused a page.
    bool printRows();
    void endLastPage() {
        if (m_page > 0) {
            EndPageOrWarn(m_device);
        }
    }

  private:
    void printLine(const QString& text) {
        if (!text.isEmpty()) {
            m_device.textOut(m_left, m_line * m_lineHeight, text,
                             PrintDevice::AlignLeft | PrintDevice::AlignTop);
        }
        for (const Apart& part : m_apart) {
            const bool amount = part.align == PrintDevice::AlignRight;
            TextOutFitted(m_device, m_left + advance(part.at), m_line * m_lineHeight, part.text,
                          advance(part.width), part.align,
                          amount ? FitCut::Never : FitCut::Allowed);
        }
        m_apart.clear();
        ++m_line;
    }
    // An amount ends at its column's end. One longer than its column's rule
    // would run into the column before it: it is drawn on its own, made
    // smaller to fit the rule's width, and never loses a digit.
    void putAmounts(Line& line, const QString& budgeted, const QString& actual) {
        for (const auto& [text, end] :
             {std::pair{budgeted, BudgetedEnd}, std::pair{actual, ActualEnd}}) {
            if (text.size() > AmountWidth) {
                m_apart.append({text, end, PrintDevice::AlignRight, AmountWidth});
            } else {
                line.put(end - static_cast<int>(text.size()), text);
            }
        }
    }
    // A label from its position. One whose letters are wider than the
    // line's character positions (wide characters) would run into the
    // amounts: it is drawn on its own, inside the room before the budgeted
    // amount.
    void putLabel(Line& line, int at, const QString& label, const QString& budgeted) {
        if (m_device.textExtent(label).width() <= advance(static_cast<int>(label.size()))) {
            line.put(at, label);
            return;
        }
        const int amountAt =
            BudgetedEnd - static_cast<int>(std::min<qsizetype>(budgeted.size(), AmountWidth));
        m_apart.append({label, at, PrintDevice::AlignLeft, std::max(amountAt - 1 - at, 1)});
    }
    // The width of the first `characters` positions of a line.
    int advance(int characters) const {
        return m_device.textExtent(QString(characters, QLatin1Char(' '))).width();
    }
    bool pageHeading();
    void printRow(std::int32_t r);

    // A text drawn apart from its line: from (or, right-aligned, up to)
    // character position `at`, fitted into `width` positions.
    struct Apart {
        QString text;
        int at = 0;
        unsigned align = PrintDevice::AlignLeft;
        int width = 0;
    };
    // The width of the rules under the amount columns.
    static constexpr int AmountWidth = 13;

    BudgetSheet& m_sheet;
    PrintDevice& m_device;
    QVector<Apart> m_apart;
    int m_lineHeight = 1;
    int m_left = 0;
    int m_linesPerPage = 0;
    // Past any ordinary page limit, so the first row brings up the first page heading.
    int m_line = 9999;
    int m_page = 0;
    double m_categoryBudgeted = 0;
    double m_categoryActual = 0;
    double m_grandBudgeted = 0;
    double m_grandActual = 0;
};

bool BudgetPrintout::pageHeading() {
    if (m_page > 0 && !EndPageOrWarn(m_device)) {
        return false;
    }
    if (!StartPageOrWarn(m_device)) {
        return false;
    }
    ++m_page;
    m_line = 4;
    Line heading;
    heading.put(0, QStringLiteral("Budget Worksheet as of ") + TodayText());
    heading.put(PageNumberAt, QStringLiteral("Page: %1").arg(m_page));
    printLine(heading.text());
    printLine(QString());
    printLine(QStringLiteral("Item                                     Budgeted         Actual"));
    printLine(QStringLiteral("-----------------------------------  -------------  -------------"));
    return true;
}

void BudgetPrintout::printRow(std::int32_t r) {
    const engine::TableHandle table = m_sheet.table();
    const engine::RecordHandle record = m_sheet.record();
    if (EngineFailed(engine::GotoRecord(table, r)) || EngineFailed(engine::ReadRecord(record))) {
        return;
    }
    Line line;
    switch (budget::KindOf(FieldText(table, record, budget::RowKind))) {
    case Kind::Blank:
        printLine(QString());
        return;
    case Kind::Category:
        line.put(CategoryAt, FieldText(table, record, budget::Label));
        m_categoryBudgeted = 0;
        m_categoryActual = 0;
        break;
    case Kind::Item: {
        const QString budgeted = FieldText(table, record, budget::Budgeted);
        const QString actual = FieldText(table, record, budget::Actual);
        putLabel(line, LabelAt, FieldText(table, record, budget::Label), budgeted);
        putAmounts(line, budgeted, actual);
        // Each amount counts as it is printed, its sign included.
        m_categoryBudgeted += ShownAmount(budgeted);
        m_grandBudgeted += ShownAmount(budgeted);
        m_categoryActual += ShownAmount(actual);
        m_grandActual += ShownAmount(actual);
        break;
    }
    case Kind::Underline:
        line.put(
            0, QStringLiteral("                                     -------------  -------------"));
        break;
    case Kind::SubTotal:
        line.put(SubTotalAt, QStringLiteral("Sub-total"));
        putAmounts(line, NumberText(m_categoryBudgeted, 2), NumberText(m_categoryActual, 2));
        break;
    case Kind::DoubleLine:
        line.put(
            0, QStringLiteral("                                     =============  ============="));
        break;
    case Kind::GrandTotal:
        line.put(GrandTotalAt, QStringLiteral("*** Grand-total ==>"));
        putAmounts(line, NumberText(m_grandBudgeted, 2), NumberText(m_grandActual, 2));
        break;
    default:
        return;
    }
    printLine(line.text());
}

bool BudgetPrintout::printRows() {
    const std::int32_t rows = m_sheet.recordCount();
    for (std::int32_t r = 1; r <= rows; ++r) {
        if (m_line >= m_linesPerPage && !pageHeading()) {
            return false;
        }
        printRow(r);
    }
    return true;
}

} // namespace

void PrintBudget(BudgetSheet& sheet, PrintDevice& device) {
    if (!sheet.isOpen()) {
        return;
    }
    BudgetSheet::BusyScope busy(sheet);
    if (!StartDocOrWarn(device, QStringLiteral("Budget Worksheet"))) {
        return;
    }
    BudgetPrintout printout(sheet, device);
    if (!printout.printRows()) {
        device.abortDoc();
        return;
    }
    printout.endLastPage();
    EndDocOrWarn(device);
}

void PrintBudgetWorksheet(QWidget* owner, BudgetSheet& sheet) {
    // The printout shows the table as stored: changes only on the screen
    // are saved first when the user says so.
    if (sheet.isModified()) {
        ChangedMark unsaved(
            QStringLiteral("Save changes before printing?"), [&sheet] { return sheet.save(); },
            ChangedMark::Asker::Window);
        unsaved.set();
        if (!unsaved.query()) {
            return;
        }
    }
    const std::unique_ptr<PrintDevice> device =
        GetPrinterDC(owner, QStringLiteral("Budget Worksheet"));
    if (device) {
        PrintBudget(sheet, *device);
    }
}
