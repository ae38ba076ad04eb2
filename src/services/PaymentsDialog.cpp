// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/PaymentsDialog.h"

#include "store/Notify.h"
#include "text/FieldText.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Edits one vendor's payments in a table widget whose cells are the working copy. The constructor
// loads the stored rows, and after that each change to a cell, and each row added or removed, has
// the whole table read again for the totals line. OK reads the table through the same screenRows,
// so totals and saving judge the input by the same rules; it then checks the length of the names
// and stores the rows. Amounts and days are turned into text for the cells and parsed back from
// it.
QTableWidgetItem* TextItem(const QString& text) {
    return new QTableWidgetItem(text);
}

// An amount as typed: digits with at most one point and two decimals.
bool ReadAmount(const QString& text, double& amount) {
    // Accepts 1250, 1250., 1250.5 and .50; refuses the empty text, a lone point, a sign, a
    // thousands comma and 1.234.
    static const QRegularExpression pattern(QStringLiteral("^(\\d+(\\.\\d{0,2})?|\\.\\d{1,2})$"));
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch()) {
        return false;
    }
    amount = ParseNumber(trimmed);
    return true;
}

// A day as typed (M/D/YY); the empty text is no day.
bool ReadDay(const QString& text, QDate& day) {
    // Cleared first, so an empty text leaves an invalid day, which stands for no day, and not
    // whatever the caller had there.
    day = QDate();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return true;
    }
    int month = 0;
    int dayOfMonth = 0;
    int year = 0;
    if (!ParseTypedDate(trimmed, month, dayOfMonth, year)) {
        return false;
    }
    day = QDate(year, month, dayOfMonth);
    // QDate has the last word on the calendar: a 30 February that got through the parsing is
    // refused here.
    return day.isValid();
}

} // namespace

QString PaymentAmountText(double amount) {
    return NumberText(amount, 2);
}

QString PaymentDayText(const QDate& day) {
    if (!day.isValid()) {
        return QString();
    }
    // Month and day get no leading zero but the year has two digits: 5 March 2007 gives 3/5/07.
    // The century is dropped, and on the way back ReadDay relies on ParseTypedDate for the full
    // year.
    return QStringLiteral("%1/%2/%3")
        .arg(day.month())
        .arg(day.day())
        .arg(day.year() % 100, 2, 10, QLatin1Char('0'));
}

PaymentsDialog::PaymentsDialog(std::int16_t vendorId, const QString& vendorName, double quote,
                               QWidget* parent)
    : QDialog(parent), m_vendorId(vendorId), m_quote(quote) {
    setObjectName(QStringLiteral("Payments"));
    setWindowTitle(QStringLiteral("Payments - %1").arg(vendorName));

    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(QStringLiteral("&Payments to %1:").arg(vendorName), this);
    caption->setWordWrap(true);
    layout->addWidget(caption);

    m_table = new QTableWidget(0, ColumnCount, this);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Payment"), QStringLiteral("Amount"),
                                        QStringLiteral("Due"), QStringLiteral("Paid"),
                                        QStringLiteral("Date paid")});
    m_table->setAccessibleName(QStringLiteral("Payments"));
    m_table->setAccessibleDescription(QStringLiteral(
        "One line per payment: what it is, its amount, the day it is due, "
        "whether it is paid (Space) and the day it was paid. Type dates as M/D/YY."));
    // Tab then leaves the table for the next control instead of walking through the cells.
    m_table->setTabKeyNavigation(false);
    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->horizontalHeader()->setSectionResizeMode(LabelColumn, QHeaderView::Stretch);
    m_table->setMinimumWidth(520);
    // The caption's mnemonic moves the focus to the table.
    caption->setBuddy(m_table);
    layout->addWidget(m_table);

    m_totals = new QLabel(this);
    m_totals->setWordWrap(true);
    m_totals->setAccessibleName(QStringLiteral("Totals"));
    m_totals->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    // Lets the keyboard reach the totals, which a label would otherwise not allow.
    m_totals->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(m_totals);

    auto* buttons = new QDialogButtonBox(this);
    auto* add = buttons->addButton(QStringLiteral("&Add"), QDialogButtonBox::ActionRole);
    m_remove = buttons->addButton(QStringLiteral("&Remove"), QDialogButtonBox::ActionRole);
    auto* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    auto* cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    add->setAccessibleName(QStringLiteral("Add a payment"));
    m_remove->setAccessibleName(QStringLiteral("Remove the payment"));
    ok->setDefault(true);
    Q_UNUSED(cancel);
    layout->addWidget(buttons);
    connect(add, &QPushButton::clicked, this, &PaymentsDialog::addPayment);
    connect(m_remove, &QPushButton::clicked, this, &PaymentsDialog::removePayment);
    connect(buttons, &QDialogButtonBox::accepted, this, &PaymentsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    std::vector<PaymentRow> stored;
    // The rows go in before itemChanged is connected. Otherwise the handler below could fill in
    // today for a stored payment that is marked paid without a day.
    m_loaded = LoadVendorPayments(vendorId, stored);
    for (const PaymentRow& row : stored) {
        appendRow(row);
    }
    connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Ticking a payment paid gives it today as its day paid, unless a
        // day is typed there already.
        if (item->column() == PaidColumn && item->checkState() == Qt::Checked) {
            QTableWidgetItem* day = m_table->item(item->row(), PaidDateColumn);
            if (day && day->text().trimmed().isEmpty()) {
                // This raises itemChanged again, but for the date column, so the nested call only
                // refreshes the totals and goes no deeper.
                day->setText(PaymentDayText(Today()));
            }
        }
        updateTotals();
    });
    updateTotals();
    m_table->setFocus();
}

void PaymentsDialog::appendRow(const PaymentRow& row) {
    const int at = m_table->rowCount();
    m_table->insertRow(at);
    m_table->setItem(at, LabelColumn, TextItem(row.label));
    auto* amount = TextItem(PaymentAmountText(row.amount));
    amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_table->setItem(at, AmountColumn, amount);
    m_table->setItem(at, DueColumn, TextItem(PaymentDayText(row.due)));
    auto* paid = new QTableWidgetItem;
    // Without the editable flag the cell can be ticked but not typed in.
    paid->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    paid->setCheckState(row.paid ? Qt::Checked : Qt::Unchecked);
    m_table->setItem(at, PaidColumn, paid);
    m_table->setItem(at, PaidDateColumn, TextItem(PaymentDayText(row.paidOn)));
}

void PaymentsDialog::addPayment() {
    PaymentRow row;
    // Goes by the number of rows, so a list that was emptied starts again with a deposit.
    row.label = m_table->rowCount() == 0 ? QStringLiteral("Deposit") : QStringLiteral("Instalment");
    appendRow(row);
    const int at = m_table->rowCount() - 1;
    m_table->setCurrentCell(at, LabelColumn);
    m_table->setFocus();
    updateTotals();
}

void PaymentsDialog::removePayment() {
    const int at = m_table->currentRow();
    // The Remove button is enabled whenever there are rows, even with no current cell, so that
    // case is caught here.
    if (at < 0) {
        return;
    }
    m_table->removeRow(at);
    m_table->setFocus();
    // Removing a row does not raise itemChanged, so the totals have to be refreshed by hand.
    updateTotals();
}

// Reads the table from the top and stops at the first bad cell; rows then holds just the lines
// before it. The table itself is not changed. Names are trimmed but their length is not judged
// here.
bool PaymentsDialog::screenRows(std::vector<PaymentRow>& rows, int& badRow, int& badColumn) const {
    rows.clear();
    // A cell without an item reads as empty text, so a row that appendRow has only partly filled
    // can be screened too.
    const auto cell = [this](int row, int column) {
        const QTableWidgetItem* item = m_table->item(row, column);
        return item ? item->text() : QString();
    };
    for (int r = 0; r < m_table->rowCount(); ++r) {
        PaymentRow row;
        row.vendorId = m_vendorId;
        // Numbers follow the position on screen, from 1, so they close up after a removal. accept
        // uses number - 1 to find the row again.
        row.number = static_cast<std::int16_t>(r + 1);
        row.label = cell(r, LabelColumn).trimmed();
        const QTableWidgetItem* paid = m_table->item(r, PaidColumn);
        row.paid = paid && paid->checkState() == Qt::Checked;
        // Set before the checks, so a failing one has only the column to add.
        badRow = r;
        if (!ReadAmount(cell(r, AmountColumn), row.amount)) {
            badColumn = AmountColumn;
            return false;
        }
        if (!ReadDay(cell(r, DueColumn), row.due)) {
            badColumn = DueColumn;
            return false;
        }
        if (!ReadDay(cell(r, PaidDateColumn), row.paidOn)) {
            badColumn = PaidDateColumn;
            return false;
        }
        // Unticking alone does not make a payment unpaid: while a valid day stands in the last
        // column, the row is read as paid. Just the copy in rows is changed, not the tick on
        // screen.
        if (!row.paid && row.paidOn.isValid()) {
            // A day paid marks the payment paid: the day is what was typed.
            row.paid = true;
        }
        rows.push_back(row);
    }
    badRow = -1;
    badColumn = -1;
    return true;
}

QString PaymentsDialog::totalsText() const {
    std::vector<PaymentRow> rows;
    int badRow = -1;
    int badColumn = -1;
    // One unreadable cell replaces all the sums with a message, so no total is shown that leaves a
    // line out. The row index counts from 0 and the message from 1; a bad column other than the
    // amount is one of the two date columns.
    if (!screenRows(rows, badRow, badColumn)) {
        return QStringLiteral("Line %1: the %2 cannot be read.")
            .arg(badRow + 1)
            .arg(badColumn == AmountColumn ? QStringLiteral("amount") : QStringLiteral("date"));
    }
    const PaymentTotals totals = TotalPayments(rows, m_quote);
    return QStringLiteral("Paid: %1   Still to pay: %2   Left of the quote: %3")
        .arg(PaymentAmountText(totals.paid), PaymentAmountText(totals.unpaid),
             PaymentAmountText(totals.balance));
}

void PaymentsDialog::updateTotals() {
    m_totals->setText(totalsText());
    // Every path that changes the number of rows after loading ends here, which keeps the button
    // in step with the table.
    m_remove->setEnabled(m_table->rowCount() > 0);
}

void PaymentsDialog::accept() {
    std::vector<PaymentRow> rows;
    int badRow = -1;
    int badColumn = -1;
    // Nothing is stored unless every row can be read. On a bad cell the dialog stays open with
    // that cell current, ready to be retyped.
    if (!screenRows(rows, badRow, badColumn)) {
        notify::Show(badColumn == AmountColumn
                         ? QStringLiteral("The amount is not an amount.\r\n"
                                          "Type it with at most one decimal point, as 1250.50.")
                         : QStringLiteral("The date is not a date.\r\nType it as M/D/YY."),
                     QStringLiteral("Error..."), notify::Icon::Stop, notify::Buttons::Ok);
        m_table->setCurrentCell(badRow, badColumn);
        m_table->setFocus();
        return;
    }
    // Checked here and not in screenRows, so a name that is too long stops the saving but not the
    // totals. The label was trimmed before, so outer spaces do not count.
    for (const PaymentRow& row : rows) {
        if (row.label.size() > payment::LabelWidth) {
            notify::Show(QStringLiteral("A payment's name takes at most %1 characters.")
                             .arg(payment::LabelWidth),
                         QStringLiteral("Error..."), notify::Icon::Stop, notify::Buttons::Ok);
            m_table->setCurrentCell(row.number - 1, LabelColumn);
            m_table->setFocus();
            return;
        }
    }
    // A failed save keeps the dialog open with what was typed.
    if (!SaveVendorPayments(m_vendorId, rows)) {
        return;
    }
    QDialog::accept();
}
