// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/VendorRecords.h"

#include "store/Catalogue.h"
#include "store/Errors.h"
#include "store/Payments.h"
#include "text/FieldText.h"

namespace {
// Texts handed to the fields are read from the controls at most this long.
constexpr int kSaveTextLimit = 127;
} // namespace

bool VendorStore::open() {
    if (!m_vendors.openOrCreate(vendor::Schema)) {
        return false;
    }
    // EngineFailed answers a sticky flag, so a failure left over from earlier in the command ends
    // the opening here even when the count succeeds. The table is closed again because listNames,
    // save and remove all rely on a correct count.
    if (EngineFailed(engine::CountRecords(m_vendors.table(), m_count))) {
        m_count = 0;
        m_vendors.close();
        return false;
    }
    return true;
}

QStringList VendorStore::listNames() {
    QStringList lines;
    lines.reserve(m_count);
    // Records count from 1. The walk moves the current record and overwrites the buffer, so a
    // vendor must be found and loaded again afterwards. A failure gives a shortened list, not an
    // empty one.
    for (std::int32_t n = 1; n <= m_count; ++n) {
        if (EngineFailed(engine::GotoRecord(table(), n)) ||
            EngineFailed(engine::ReadRecord(record()))) {
            break;
        }
        lines.append(FieldText(table(), record(), vendor::Name));
    }
    return lines;
}

// The name to look for travels in the buffer's own Name field, replacing what was there; call load
// before using the buffer as the vendor found.
bool VendorStore::find(const QString& name) {
    return !EngineFailed(engine::PutText(record(), vendor::Name, name)) &&
           !EngineFailed(engine::SearchField(table(), record(), vendor::Name, engine::SearchFirst));
}

bool VendorStore::findId(std::int16_t id, bool& found) {
    return FindKey(m_vendors, {id}, found);
}

bool VendorStore::prepareNew() {
    // Clearing comes first, as it would wipe an ID already put.
    if (EngineFailed(engine::ClearRecord(record()))) {
        return false;
    }
    const std::int16_t id = NextID(wedd::VendorID);
    // The test for 0 is needed beside EngineFailed: a used-up counter gives 0 without setting the
    // failure flag.
    return id != 0 && !EngineFailed(engine::PutShort(record(), vendor::ID, id));
}

bool VendorStore::load(VendorTexts& texts) {
    if (EngineFailed(engine::ReadRecord(record()))) {
        return false;
    }
    const auto text = [this](vendor::Field field) { return FieldText(table(), record(), field); };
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
    texts.notes = ReadNotes(record(), vendor::Notes, &read);
    return read;
}

bool VendorStore::save(const VendorTexts& texts, bool isNew) {
    const struct {
        vendor::Field field;
        const QString& text;
    } fields[] = {{vendor::Name, texts.name},       {vendor::Address, texts.address},
                  {vendor::Service, texts.service}, {vendor::Phone, texts.phone},
                  {vendor::Quote, texts.quote},     {vendor::Contact, texts.contact},
                  {vendor::Date, texts.date}};
    // The ID is not among these fields. It stays as load or prepareNew left it, so one of them
    // must come before save.
    for (const auto& f : fields) {
        // PutFieldText answers true on failure, the opposite of WriteNotes below.
        if (PutFieldText(table(), record(), f.field, f.text.left(kSaveTextLimit))) {
            return false;
        }
    }
    // The memo's bytes wait in the record buffer until the next insert or update, so the notes
    // must be written before either.
    if (!WriteNotes(record(), vendor::Notes, texts.notes)) {
        return false;
    }
    if (!isNew) {
        return !EngineFailed(engine::UpdateRecord(record()));
    }
    if (EngineFailed(engine::InsertRecord(record()))) {
        return false;
    }
    ++m_count;
    return true;
}

bool VendorStore::currentId(std::int16_t& id) const {
    return GetShortOrZero(record(), vendor::ID, id);
}

bool VendorStore::remove() {
    // The vendor's payments go with it, in the same transaction; its ID is
    // read from the record itself, not from whatever the buffer holds.
    std::int16_t id = 0;
    // The payments go first, and the vendor is deleted only if that succeeded. A failed read or ID
    // stops before the transaction starts.
    if (EngineFailed(engine::ReadRecord(record())) || !currentId(id) || !RunInTransaction([&] {
            return DeleteVendorPayments(id) && !EngineFailed(engine::DeleteCurrent(table()));
        })) {
        return false;
    }
    --m_count;
    return true;
}
