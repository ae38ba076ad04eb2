// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Payments.h"

#include "store/Errors.h"
#include "store/Records.h"

#include <cmath>

namespace {

// Loads, replaces and deletes vendors' payment rows through TableRecord, and totals them in whole
// cents. Both load functions walk the table and turn the current record into a PaymentRow with
// ReadRow; saving deletes a vendor's rows and inserts the new list inside one transaction. Days
// cross the engine boundary here and in PutDay, where a blank field and an invalid QDate stand for
// each other. Each chain of engine calls stops at its first failure and returns false.
bool GetDay(engine::RecordHandle record, engine::FieldNumber field, QDate& day) {
    day = QDate();
    bool blank = false;
    if (EngineFailed(engine::IsBlank(record, field, blank))) {
        return false;
    }
    if (blank) {
        return true;
    }
    engine::Date stored = 0;
    int month = 0;
    int dayOfMonth = 0;
    int year = 0;
    if (EngineFailed(engine::GetDate(record, field, stored)) ||
        EngineFailed(engine::DecodeDate(stored, month, dayOfMonth, year))) {
        return false;
    }
    day = QDate(year, month, dayOfMonth);
    return true;
}

bool PutDay(engine::RecordHandle record, engine::FieldNumber field, const QDate& day) {
    if (!day.isValid()) {
        return !EngineFailed(engine::PutBlank(record, field));
    }
    engine::Date stored = 0;
    return !EngineFailed(engine::EncodeDate(day.month(), day.day(), day.year(), stored)) &&
           !EngineFailed(engine::PutDate(record, field, stored));
}

// The caller's walk must already have made the record current; ReadRecord then fills the buffer
// that the other calls read from. A failure part way leaves row half filled, so both callers drop
// it.
bool ReadRow(engine::RecordHandle record, PaymentRow& row) {
    std::int16_t paid = 0;
    bool blankAmount = false;
    if (EngineFailed(engine::ReadRecord(record)) ||
        !GetShortOrZero(record, payment::VendorID, row.vendorId) ||
        !GetShortOrZero(record, payment::Number, row.number) ||
        EngineFailed(engine::GetText(record, payment::Label, payment::LabelWidth + 1, row.label)) ||
        EngineFailed(engine::IsBlank(record, payment::Amount, blankAmount)) ||
        (!blankAmount && EngineFailed(engine::GetDouble(record, payment::Amount, row.amount))) ||
        !GetDay(record, payment::DueDate, row.due) ||
        !GetShortOrZero(record, payment::Paid, paid) ||
        !GetDay(record, payment::PaidDate, row.paidOn)) {
        return false;
    }
    // GetDouble was skipped for a blank field, so this clears an amount the caller's row may have
    // held before.
    if (blankAmount) {
        row.amount = 0.0;
    }
    row.paid = paid != 0;
    return true;
}

// Cents, so that sums of many amounts stay exact.
long long Cents(double amount) {
    // Rounding matters because decimal amounts are rarely exact in binary: 0.29 * 100.0 comes out
    // just below 29, and plain truncation would give 28 cents.
    return std::llround(amount * 100.0);
}

} // namespace

// The vector is emptied first and grows row by row, so after a false result it may hold only the
// rows read before the failure.
bool LoadPayments(std::vector<PaymentRow>& payments) {
    payments.clear();
    TableRecord stored;
    bool exists = false;
    if (!stored.openExisting(payment::Schema, exists)) {
        return false;
    }
    if (!exists) {
        return true;
    }
    return ForEachRecord(stored, [&] {
        PaymentRow row;
        if (!ReadRow(stored.record(), row)) {
            return false;
        }
        payments.push_back(row);
        return true;
    });
}

bool LoadVendorPayments(std::int16_t vendorId, std::vector<PaymentRow>& payments) {
    payments.clear();
    TableRecord stored;
    bool exists = false;
    if (!stored.openExisting(payment::Schema, exists)) {
        return false;
    }
    if (!exists) {
        return true;
    }
    // Only the first key field is given, so the search matches this vendor's rows whatever their
    // number.
    return ForEachMatch(stored, {vendorId}, [&] {
        PaymentRow row;
        if (!ReadRow(stored.record(), row)) {
            return false;
        }
        payments.push_back(row);
        return true;
    });
}

bool SaveVendorPayments(std::int16_t vendorId, const std::vector<PaymentRow>& payments) {
    // The table is made before this function starts its own transaction, so the rollback there
    // concerns only the rows.
    if (!CreateTableIfMissing(payment::Schema)) {
        return false;
    }
    return RunInTransaction([&] {
        // The old rows must go first: the new ones reuse the keys (vendorId, 1), (vendorId, 2) and
        // so on, and a delete by vendor afterwards would take the new rows too.
        if (!DeleteVendorPayments(vendorId)) {
            return false;
        }
        TableRecord stored;
        if (!stored.openOrCreate(payment::Schema)) {
            return false;
        }
        const engine::RecordHandle record = stored.record();
        std::int16_t number = 0;
        for (const PaymentRow& row : payments) {
            ++number;
            // Clearing keeps values of the previous row out of this one. A paid day is written
            // only for a paid row; if an unpaid row still carries one, the field is stored blank.
            if (EngineFailed(engine::ClearRecord(record)) ||
                EngineFailed(engine::PutShort(record, payment::VendorID, vendorId)) ||
                EngineFailed(engine::PutShort(record, payment::Number, number)) ||
                EngineFailed(engine::PutText(record, payment::Label, row.label)) ||
                EngineFailed(engine::PutDouble(record, payment::Amount, row.amount)) ||
                !PutDay(record, payment::DueDate, row.due) ||
                EngineFailed(engine::PutShort(record, payment::Paid, row.paid ? 1 : 0)) ||
                !PutDay(record, payment::PaidDate, row.paid ? row.paidOn : QDate()) ||
                EngineFailed(engine::InsertRecord(record))) {
                return false;
            }
        }
        // Closed by hand because the destructor drops the result: a failed close must make the
        // body fail, so that the transaction is rolled back.
        return stored.close();
    });
}

bool DeleteVendorPayments(std::int16_t vendorId) {
    TableRecord stored;
    bool exists = false;
    if (!stored.openExisting(payment::Schema, exists)) {
        return false;
    }
    if (!exists) {
        return true;
    }
    return DeleteMatches(stored, {vendorId}) && stored.close();
}

// Only paid amounts reduce the balance. With a quote of 1000.00, 250.50 paid and 300.00 unpaid,
// the balance is 100000 - 25050 = 74950 cents, or 749.50. Adding whole cents and dividing once at
// the end keeps rounding errors from piling up.
PaymentTotals TotalPayments(const std::vector<PaymentRow>& payments, double quote) {
    long long paid = 0;
    long long unpaid = 0;
    for (const PaymentRow& row : payments) {
        (row.paid ? paid : unpaid) += Cents(row.amount);
    }
    PaymentTotals totals;
    totals.paid = static_cast<double>(paid) / 100.0;
    totals.unpaid = static_cast<double>(unpaid) / 100.0;
    totals.balance = static_cast<double>(Cents(quote) - paid) / 100.0;
    return totals;
}

bool PaymentOverdue(const PaymentRow& payment, const QDate& today) {
    // A payment due today is not yet overdue, and one without a due day never becomes so.
    return !payment.paid && payment.due.isValid() && payment.due < today;
}

// Adds to the hash without clearing it: entries already there stay unless a vendor with the same
// ID replaces them. After a false result, the names read so far remain.
bool ReadVendorNames(QHash<std::int16_t, QString>& names) {
    TableRecord vendors;
    bool exists = false;
    if (!vendors.openExisting(vendor::Schema, exists)) {
        return false;
    }
    if (!exists) {
        return true;
    }
    std::int32_t count = 0;
    if (EngineFailed(engine::CountRecords(vendors.table(), count))) {
        return false;
    }
    for (std::int32_t n = 1; n <= count; ++n) {
        std::int16_t id = 0;
        QString name;
        if (EngineFailed(engine::GotoRecord(vendors.table(), n)) ||
            EngineFailed(engine::ReadRecord(vendors.record())) ||
            !GetShortOrZero(vendors.record(), vendor::ID, id) ||
            EngineFailed(engine::GetText(vendors.record(), vendor::Name, 256, name))) {
            return false;
        }
        names.insert(id, name);
    }
    return !EngineErrorFlag;
}
