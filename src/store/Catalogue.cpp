// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Catalogue.h"

#include "store/Errors.h"
#include "store/Notify.h"

using namespace engine;

// Keeps two tables open for the run, names the table files to back up and hands out new
// identifiers. The wedding record's buffer is the state shared here: OpenWeddingRecord fills it,
// and NextID reads a counter from it, raises it and writes the record back. OpenWeddingRecord must
// therefore have succeeded before the first NextID, and other code using this buffer must leave
// the counters in it intact.
TableRecord WeddingRecord;
TableRecord ChecksRecord;

namespace {
// Null until the first use and again after FreeTableFileNames.
QStringList* g_tableFileNames = nullptr;
}

void BuildTableFileNames() {
    if (!g_tableFileNames) {
        g_tableFileNames =
            new QStringList{QStringLiteral("Budget.DB"),  QStringLiteral("Checks.DB"),
                            QStringLiteral("Checks.PX"),  QStringLiteral("Guest.DB"),
                            QStringLiteral("Guest.PX"),   QStringLiteral("Guest.MB"),
                            QStringLiteral("Names.DB"),   QStringLiteral("Names.PX"),
                            QStringLiteral("Tables.DB"),  QStringLiteral("Tables.PX"),
                            QStringLiteral("Vendor.DB"),  QStringLiteral("Vendor.PX"),
                            QStringLiteral("Vendor.MB"),  QStringLiteral("WeddInit.DB"),
                            QStringLiteral("Seating.DB"), QStringLiteral("Seating.PX")};
    }
}

void FreeTableFileNames() {
    // References that TableFileNames gave out earlier dangle from here on; the null pointer lets a
    // later call build the list anew.
    delete g_tableFileNames;
    g_tableFileNames = nullptr;
}

const QStringList& AddedTableFileNames() {
    // Built at the first call and kept until the program ends; FreeTableFileNames does not touch
    // it.
    static const QStringList names{QStringLiteral("Wishes.DB"), QStringLiteral("Payments.DB"),
                                   QStringLiteral("Replies.DB"), QStringLiteral("Meals.DB")};
    return names;
}

const QStringList& TableFileNames() {
    BuildTableFileNames();
    return *g_tableFileNames;
}

bool OpenWeddingRecord() {
    if (!WeddingRecord.openOrCreate(wedd::Schema)) {
        return false;
    }
    const RecordHandle record = WeddingRecord.record();
    std::int32_t count = 0;
    if (EngineFailed(CountRecords(WeddingRecord.table(), count))) {
        return false;
    }
    if (count == 0) {
        // The counters start at 0, so the first identifier drawn from each is 1. The chain stops
        // at the first failure, before anything is inserted.
        if (EngineFailed(ClearRecord(record)) || EngineFailed(PutShort(record, wedd::GuestID, 0)) ||
            EngineFailed(PutShort(record, wedd::MemberID, 0)) ||
            EngineFailed(PutShort(record, wedd::VendorID, 0)) ||
            EngineFailed(PutShort(record, wedd::TableID, 0)) ||
            EngineFailed(PutShort(record, wedd::PeoplePerTable, 8)) ||
            EngineFailed(PutShort(record, wedd::TableType, 1)) ||
            EngineFailed(InsertRecord(record))) {
            return false;
        }
        return true;
    }
    if (EngineFailed(GotoRecord(WeddingRecord.table(), 1))) {
        return false;
    }
    // Loads the stored counters for NextID. The answer is false either way, so EngineFailed is
    // called only for its box and its flag.
    EngineFailed(ReadRecord(record));
    return false;
}

void OpenChecks(QObject* owner) {
    Q_UNUSED(owner);
    bool exists = false;
    // Only an attempt that went through and found no table reaches the box below; a failed one
    // returns without it.
    if (!ChecksRecord.openExisting(checks::Schema, exists) || exists) {
        return;
    }
    ShowChecksMissing();
}

void ShowChecksMissing() {
    notify::Show(
        QStringLiteral("Checklist database doesn't exist.  \r\nPlease re-install the software"),
        QStringLiteral("Error..."), notify::Icon::Stop, notify::Buttons::Ok);
}

void CloseLongLivedTables() {
    ChecksRecord.close();
    WeddingRecord.close();
}

void ShowCounterUsedUp(FieldNumber counterField) {
    QString what;
    switch (counterField) {
    case wedd::GuestID:
        what = QStringLiteral("family");
        break;
    case wedd::VendorID:
        what = QStringLiteral("service");
        break;
    case wedd::TableID:
        what = QStringLiteral("table");
        break;
    default:
        what = QStringLiteral("record");
        break;
    }
    notify::Show(QStringLiteral("Every %1 number up to 32767 has been used: no more can be added.")
                     .arg(what),
                 QStringLiteral("Error..."), notify::Icon::Stop, notify::Buttons::Ok);
}

std::int16_t NextID(FieldNumber counterField) {
    const RecordHandle record = WeddingRecord.record();
    bool blank = false;
    // A blank counter counts as 0, so its first identifier is 1.
    if (EngineFailed(IsBlank(record, counterField, blank))) {
        return 0;
    }
    std::int16_t value = 0;
    if (!blank && EngineFailed(GetShort(record, counterField, value))) {
        return 0;
    }
    if (value >= 32767) {
        // A 16-bit counter that has given out its last identifier refuses
        // rather than wrapping round to negative identifiers. That is no
        // engine failure: it says so in words and leaves the failure mark
        // alone, so the rest of the command goes on working.
        ShowCounterUsedUp(counterField);
        return 0;
    }
    // The value is at most 32766 here, so the sum fits: 32766 gives 32767, and the call after that
    // is refused.
    const auto next = static_cast<std::int16_t>(value + 1);
    if (EngineFailed(PutShort(record, counterField, next))) {
        return 0;
    }
    // The number is given out only once it is stored. After a failed update the buffer keeps the
    // raised value, so a later draw skips a number rather than repeating one.
    if (EngineFailed(UpdateRecord(record))) {
        return 0;
    }
    return next;
}
