// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/ServicesInfoDialog.h"

#include "help/ShowHelp.h"
#include "print/PrintSettings.h"
#include "services/PaymentsDialog.h"
#include "services/ServicesReports.h"
#include "services/ServicesTemplates.h"
#include "store/Errors.h"
#include "store/Notify.h"
#include "text/FieldText.h"
#include "text/TypedAmount.h"
#include "toolkit/Busy.h"
#include "toolkit/PhoneEdit.h"
#include "toolkit/Shell.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include <algorithm>

using namespace tmpl::mainvendor;

namespace {

// A change in one of these controls marks the vendor as changed. An edit missing here would not
// set the mark, and OK would go back to the list without saving what was typed in it.
constexpr int kEdits[] = {Name, Address, Service, Phone, Contact, Quote, Date, Notes};

bool IsEdit(int id) {
    return std::find(std::begin(kEdits), std::end(kEdits), id) != std::end(kEdits);
}

} // namespace

ServicesInfoDialog::ServicesInfoDialog(QWidget* parent)
    : TemplateDialog(tmpl::MainVendor(), parent) {
    Busy busy;
    if (auto* phone = control<QLineEdit>(Phone)) {
        FormatPhoneOnFocusOut(phone);
    }
    // "Payments..." stands at the free end of the button row, after Help in
    // the Tab order.
    auto* payments = new QPushButton(QStringLiteral("&Payments..."), this);
    payments->setObjectName(QStringLiteral("PaymentsButton"));
    payments->setAccessibleName(QStringLiteral("Payments of this vendor"));
    payments->setAutoDefault(false);
    payments->setGeometry(units().toPixels(186, 145, 40, 14));
    if (QWidget* help = control(Help)) {
        setTabOrder(help, payments);
    }
    connect(payments, &QPushButton::clicked, this, [this] { showPayments(); });
    m_store.open();
    OnSessionEnd(this, [this] { return queryEndSession(); });
}

ServicesInfoDialog::~ServicesInfoDialog() = default;

void ServicesInfoDialog::setupWindow() {
    if (m_store.vendorCount() == 0) {
        newVendor();
        if (QWidget* edit = control(Name)) {
            edit->setFocus();
        }
        return;
    }
    bool found = false;
    if (m_startVendor != 0 && m_store.findId(m_startVendor, found) && found) {
        if (!load()) {
            showCorrupted();
        }
        if (QWidget* edit = control(Name)) {
            edit->setFocus();
        }
        return;
    }
    // The name list opens once this dialog is on the screen.
    QMetaObject::invokeMethod(
        this, [this] { openNameList(); }, Qt::QueuedConnection);
}

VendorTexts ServicesInfoDialog::screenTexts() const {
    VendorTexts texts;
    texts.name = controlText(Name);
    texts.address = controlText(Address);
    texts.service = controlText(Service);
    texts.phone = controlText(Phone);
    texts.quote = controlText(Quote);
    texts.contact = controlText(Contact);
    texts.date = controlText(Date);
    texts.notes = controlText(Notes);
    return texts;
}

void ServicesInfoDialog::showTexts(const VendorTexts& texts) {
    setControlText(Name, texts.name);
    setControlText(Address, texts.address);
    setControlText(Service, texts.service);
    setControlText(Phone, texts.phone);
    setControlText(Quote, texts.quote);
    setControlText(Contact, texts.contact);
    setControlText(Date, texts.date);
    setControlText(Notes, texts.notes);
}

bool ServicesInfoDialog::newVendor() {
    if (!m_store.prepareNew()) {
        // No number could be drawn (its box has been shown): no new vendor.
        return false;
    }
    showTexts({});
    m_new = true;
    m_changed.clear();
    return true;
}

bool ServicesInfoDialog::load() {
    VendorTexts texts;
    // On failure the screen, m_new and the changed mark all stay as they were.
    if (!m_store.load(texts)) {
        return false;
    }
    showTexts(texts);
    m_changed.clear();
    m_new = false;
    return true;
}

bool ServicesInfoDialog::save() {
    Busy busy;
    if (!m_store.save(screenTexts(), m_new)) {
        return false;
    }
    // Both marks are dropped only after the store has accepted the vendor. After a failed save a
    // new vendor is still new, so the next attempt stores it as such.
    m_changed.clear();
    m_new = false;
    return true;
}

bool ServicesInfoDialog::saveChecked() {
    const auto refuse = [this](const QString& text, int id) {
        notify::Show(text, QStringLiteral("Error..."), notify::Icon::Stop, notify::Buttons::Ok);
        if (QWidget* edit = control(id)) {
            edit->setFocus();
        }
        return false;
    };
    if (controlText(Name).trimmed().isEmpty()) {
        return refuse(QStringLiteral("Please enter the vendor's name."), Name);
    }
    // The quote is stored as typed or refused: a text that is no amount, or
    // one with more digits than the field keeps to the cent, would be stored
    // as something else. More than two decimals are rounded half up to the
    // cent.
    const QString quote = controlText(Quote);
    double value = 0;
    const TypedAmount reading = ReadTypedAmount(quote, value);
    if (reading == TypedAmount::NotAnAmount) {
        return refuse(QStringLiteral("The quote is not an amount.\r\n"
                                     "Type it with at most one decimal point, as 1250.50."),
                      Quote);
    }
    if (reading == TypedAmount::TooManyDigits) {
        return refuse(TypedAmountProblem(reading, quote), Quote);
    }
    // What is stored is the amount as read, in the form the field shows it
    // ("5." or " 12.50 " would not be read back the same way).
    if (!quote.trimmed().isEmpty() && quote != NumberText(value, 2)) {
        setControlText(Quote, NumberText(value, 2));
    }
    return save();
}

void ServicesInfoDialog::openNameList() {
    // The count is asked for on each call, because the vendor just deleted may have been the last
    // one; the screen then turns to a blank new vendor.
    if (m_store.vendorCount() > 0) {
        NameListDialog list(this);
        for (const QString& line : m_store.listNames()) {
            list.AddName(line);
        }
        list.exec();
        activateWindow();
    } else {
        newVendor();
    }
    // Whatever the name list led to, the screen starts at the vendor's name
    // (not at the control that had the focus before the list came up).
    if (QWidget* edit = control(Name)) {
        edit->setFocus();
    }
}

void ServicesInfoDialog::finish(int result) {
    QDialog::done(result);
    // The dialog often ends right after a name list of its own closed, while
    // the request to make it the active window again is still on its way;
    // the window it was opened over takes the keyboard back explicitly.
    if (QWidget* owner = parentWidget()) {
        owner->window()->activateWindow();
    }
}

void ServicesInfoDialog::showCorrupted() {
    notify::Show(
        QStringLiteral("Supplier file corrupted.\r\nRe-install the software and try again."),
        QStringLiteral("Error..."), notify::Icon::Stop, notify::Buttons::Ok);
}

void ServicesInfoDialog::NameListResult(NameListAction action, const QString& line) {
    switch (action) {
    case NameListAction::Edit:
        if (m_store.find(line) && !load()) {
            showCorrupted();
        }
        break;
    case NameListAction::Add:
        if (!newVendor()) {
            openNameList();
        }
        break;
    case NameListAction::Delete:
        if (!m_store.find(line)) {
            break;
        }
        if (!load()) {
            showCorrupted();
        }
        if (notify::Show(line, QStringLiteral("Delete?"), notify::Icon::Question,
                         notify::Buttons::YesNo) == notify::AnswerYes) {
            m_store.remove();
        }
        openNameList();
        break;
    case NameListAction::Close:
        m_changed.clear();
        finish(QDialog::Rejected);
        break;
    case NameListAction::Print:
        if (!m_store.find(line)) {
            break;
        }
        if (load()) {
            printSheet();
        } else {
            showCorrupted();
        }
        openNameList();
        break;
    }
}

void ServicesInfoDialog::showPayments() {
    // Payments belong to a stored vendor: a new or changed one is saved
    // first (with the same checks as OK).
    if ((m_new || m_changed.isSet()) && (!controlsCanClose() || !saveChecked())) {
        return;
    }
    std::int16_t id = 0;
    if (!m_store.currentId(id) || id == 0) {
        return;
    }
    PaymentsDialog payments(id, controlText(Name), ParseNumber(controlText(Quote)), this);
    if (payments.loaded()) {
        payments.exec();
    }
    activateWindow();
}

void ServicesInfoDialog::printSheet() {
    const std::unique_ptr<PrintDevice> device =
        GetPrinterDC(this, QStringLiteral("Supplier Info Sheet"));
    if (device) {
        PrintSupplierSheet(m_store.table(), m_store.record(), *device);
    }
}

bool ServicesInfoDialog::messageReceived(const post::MessageEvent& message) {
    if (message.message() == msg::NameListResult) {
        // The cast relies on the message number checked above: a message with this number must be
        // a NameListResultEvent.
        const auto& result = static_cast<const NameListResultEvent&>(message);
        NameListResult(result.action(), result.line());
        return true;
    }
    return false;
}

void ServicesInfoDialog::controlNotify(int id, Notify what) {
    switch (what) {
    case Notify::Changed:
        if (IsEdit(id)) {
            m_changed.set();
        }
        break;
    case Notify::FocusIn:
        if (id == Notes) {
            if (auto* edit = control<QPlainTextEdit>(Notes)) {
                // textCursor() returns a copy, so moving it has no effect on the edit until
                // setTextCursor hands it back. The notes are thus entered at their beginning.
                QTextCursor cursor = edit->textCursor();
                cursor.movePosition(QTextCursor::Start);
                edit->setTextCursor(cursor);
            }
        }
        break;
    case Notify::Clicked:
        if (id == Help) {
            ShowHelp(this, MainHelpFile(), HelpContext);
        }
        break;
    default:
        break;
    }
}

void ServicesInfoDialog::okPressed() {
    // A failed save (or a vendor without a name) keeps the dialog on the
    // vendor with its changed mark, so nothing typed is lost.
    if (m_changed.isSet() && (!controlsCanClose() || !m_changed.saveIfChanged())) {
        return;
    }
    // After a successful save there is a vendor to list. The dialog ends here only when none is
    // stored, as when OK is pressed on an untouched blank vendor in an empty table.
    if (m_store.vendorCount() > 0) {
        openNameList();
    } else {
        finish(QDialog::Accepted);
    }
}

void ServicesInfoDialog::cancelPressed() {
    m_changed.clear();
    // After an engine failure while the dialog was open, Cancel closes it.
    if (m_store.vendorCount() == 0 || EngineFailureCount() != m_failuresAtOpen) {
        finish(QDialog::Rejected);
        return;
    }
    openNameList();
}

bool ServicesInfoDialog::queryEndSession() {
    // The controls are checked first, and m_changed.query() runs only when they accept. The
    // combined answer is what the handler registered in the constructor returns.
    return controlsCanClose() && m_changed.query();
}
