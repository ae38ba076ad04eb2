#include "services/VendorRecords.h"

#include "services/VendorNotes.h"
#include "store/Catalogue.h"
#include "store/Errors.h"
#include "store/Notify.h"
#include "text/FieldText.h"

namespace {
// Texts handed to the fields are read from the controls at most this long.
constexpr int kSaveTextLimit = 127;
} // namespace

VendorStore::~VendorStore() {
    Close();
}

bool VendorStore::Open() {
    const QString name = vendor::Schema.Name();
    bool exists = false;
    if (EngineFailed(engine::TableExists(name, exists))) {
        return false;
    }
    if (!exists && (EngineFailed(engine::CreateTable(name, vendor::Schema.FieldNames(),
                                                     vendor::Schema.TypeCodes())) ||
                    EngineFailed(engine::AddIndex(name, vendor::Schema.KeyFieldCount(), {},
                                                  engine::PrimaryIndex)))) {
        return false;
    }
    if (engine::OpenTable(name, m_table, 0, 1) != engine::Ok) {
        m_table = 0;
        notify::Show(name + QStringLiteral(" database is corrupted.\n\r") +
                         QStringLiteral("Please re-install the software."),
                     QStringLiteral("Error..."), notify::Icon::Stop, notify::Buttons::Ok);
        return false;
    }
    if (EngineFailed(engine::OpenRecord(m_table, m_record)) ||
        EngineFailed(engine::CountRecords(m_table, m_count))) {
        m_count = 0;
        Close();
        return false;
    }
    return true;
}

void VendorStore::Close() {
    if (m_record) {
        EngineFailed(engine::CloseRecord(m_record));
    }
    if (m_table) {
        EngineFailed(engine::CloseTable(m_table));
    }
    m_record = 0;
    m_table = 0;
}

QStringList VendorStore::ListNames() {
    QStringList lines;
    lines.reserve(m_count);
    for (std::int32_t n = 1; n <= m_count; ++n) {
        if (EngineFailed(engine::GotoRecord(m_table, n)) ||
            EngineFailed(engine::ReadRecord(m_record))) {
            break;
        }
        lines.append(FieldText(m_table, m_record, vendor::Name));
    }
    return lines;
}

bool VendorStore::Find(const QString& name) {
    return !EngineFailed(engine::PutText(m_record, vendor::Name, name)) &&
           !EngineFailed(engine::SearchField(m_table, m_record, vendor::Name, engine::SearchFirst));
}

bool VendorStore::New() {
    if (EngineFailed(engine::ClearRecord(m_record))) {
        return false;
    }
    return !EngineFailed(engine::PutShort(m_record, vendor::ID, NextID(wedd::VendorID)));
}

bool VendorStore::Load(VendorTexts& texts) {
    if (EngineFailed(engine::ReadRecord(m_record))) {
        return false;
    }
    const auto text = [this](vendor::Field field) { return FieldText(m_table, m_record, field); };
    texts.name = text(vendor::Name);
    texts.address = text(vendor::Address);
    texts.service = text(vendor::Service);
    texts.phone = text(vendor::Phone);
    texts.quote = text(vendor::Quote);
    texts.contact = text(vendor::Contact);
    texts.date = text(vendor::Date);
    // FieldText answers the empty text after a failure it has shown; the
    // sticky error state tells that from a field that is really empty.
    if (EngineErrorFlag) {
        return false;
    }
    bool read = false;
    texts.notes = vendornotes::ReadNotes(m_record, vendor::Notes, &read);
    return read;
}

bool VendorStore::Save(const VendorTexts& texts, bool isNew) {
    const struct {
        vendor::Field field;
        const QString& text;
    } fields[] = {{vendor::Name, texts.name},       {vendor::Address, texts.address},
                  {vendor::Service, texts.service}, {vendor::Phone, texts.phone},
                  {vendor::Quote, texts.quote},     {vendor::Contact, texts.contact},
                  {vendor::Date, texts.date}};
    for (const auto& f : fields) {
        if (PutFieldText(m_table, m_record, f.field, f.text.left(kSaveTextLimit))) {
            return false;
        }
    }
    if (!vendornotes::WriteNotes(m_record, vendor::Notes, texts.notes)) {
        return false;
    }
    if (!isNew) {
        return !EngineFailed(engine::UpdateRecord(m_record));
    }
    if (EngineFailed(engine::InsertRecord(m_record))) {
        return false;
    }
    ++m_count;
    return true;
}

bool VendorStore::Delete() {
    if (EngineFailed(engine::DeleteCurrent(m_table))) {
        return false;
    }
    --m_count;
    return true;
}
