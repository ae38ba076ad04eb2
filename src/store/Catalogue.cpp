#include "store/Catalogue.h"

#include "store/Errors.h"
#include "store/Notify.h"

using namespace engine;

OpenTableRecord WeddingRecord;
OpenTableRecord ChecksRecord;

namespace {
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
    delete g_tableFileNames;
    g_tableFileNames = nullptr;
}

const QStringList& TableFileNames() {
    BuildTableFileNames();
    return *g_tableFileNames;
}

bool OpenWeddingRecord() {
    WeddingRecord.reset();
    bool exists = false;
    if (EngineFailed(TableExists(wedd::Schema.Name(), exists))) {
        return false;
    }
    if (!exists && EngineFailed(CreateTable(wedd::Schema.Name(), wedd::Schema.FieldNames(),
                                            wedd::Schema.TypeCodes()))) {
        return false;
    }
    TableHandle table = 0;
    if (OpenTable(wedd::Schema.Name(), table, 0, 1) != Ok) {
        notify::Show(
            QStringLiteral("WeddInit database is corrupted.\n\rPlease re-install the software."),
            QStringLiteral("Error..."), notify::Icon::Stop, notify::Buttons::Ok);
        return false;
    }
    RecordHandle record = 0;
    if (EngineFailed(OpenRecord(table, record))) {
        CloseTable(table);
        return false;
    }
    WeddingRecord.table = table;
    WeddingRecord.record = record;
    std::int32_t count = 0;
    if (EngineFailed(CountRecords(table, count))) {
        return false;
    }
    if (count == 0) {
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
    if (EngineFailed(GotoRecord(table, 1))) {
        return false;
    }
    EngineFailed(ReadRecord(record));
    return false;
}

void OpenChecks(QObject* owner) {
    Q_UNUSED(owner);
    ChecksRecord.reset();
    bool exists = false;
    if (EngineFailed(TableExists(checks::Schema.Name(), exists))) {
        return;
    }
    if (!exists) {
        notify::Show(
            QStringLiteral("Checklist database doesn't exist.  \r\nPlease re-install the software"),
            QStringLiteral("Error..."), notify::Icon::Stop, notify::Buttons::Ok);
        return;
    }
    TableHandle table = 0;
    if (EngineFailed(OpenTable(checks::Schema.Name(), table, 0, 1))) {
        return;
    }
    RecordHandle record = 0;
    if (EngineFailed(OpenRecord(table, record))) {
        CloseTable(table);
        return;
    }
    ChecksRecord.table = table;
    ChecksRecord.record = record;
}

void CloseLongLivedTables() {
    if (ChecksRecord.isSet()) {
        CloseTable(ChecksRecord.table);
    }
    if (WeddingRecord.isSet()) {
        CloseTable(WeddingRecord.table);
    }
    ChecksRecord.reset();
    WeddingRecord.reset();
}

std::int16_t NextID(FieldNumber counterField) {
    const RecordHandle record = WeddingRecord.record;
    bool blank = false;
    if (EngineFailed(IsBlank(record, counterField, blank))) {
        return 0;
    }
    std::int16_t value = 0;
    if (!blank && EngineFailed(GetShort(record, counterField, value))) {
        return 0;
    }
    if (value >= 32767) {
        // A 16-bit counter that has given out its last identifier refuses
        // rather than wrapping round to negative identifiers.
        EngineFailed(ArgumentOutOfRange);
        return 0;
    }
    const auto next = static_cast<std::int16_t>(value + 1);
    if (EngineFailed(PutShort(record, counterField, next))) {
        return 0;
    }
    if (EngineFailed(UpdateRecord(record))) {
        return 0;
    }
    return next;
}
