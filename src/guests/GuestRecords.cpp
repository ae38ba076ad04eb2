#include "guests/GuestRecords.h"

#include "store/Catalogue.h"
#include "store/Errors.h"
#include "store/Notify.h"
#include "text/FieldText.h"

#include <QByteArray>

std::uint16_t MemberEntry::flags() const {
    return static_cast<std::uint16_t>((isChild ? names::MemberIsChild : 0) |
                                      (hasRsvp ? names::MemberHasRSVP : 0));
}

std::int16_t FamilyIdOfLine(const QString& line) {
    const qsizetype hash = line.lastIndexOf(QLatin1Char('#'));
    if (hash < 0) {
        return 0;
    }
    return static_cast<std::int16_t>(ParseNumber(line.mid(hash + 1)));
}

bool SearchEnded(engine::Result code) {
    return code == engine::RecordNotFound || code == engine::EndOfTable;
}

bool GetShortOrZero(engine::RecordHandle record, engine::FieldNumber field, std::int16_t& value) {
    value = 0;
    bool blank = false;
    if (EngineFailed(engine::IsBlank(record, field, blank))) {
        return false;
    }
    return blank || !EngineFailed(engine::GetShort(record, field, value));
}

// After an engine failure earlier in the run EngineFailed reports failure even
// for calls that went through. A transaction or memo such a call opened is
// still open, so it is closed again by its raw result, never left open for
// the rest of the run.

bool RunInTransaction(const std::function<bool()>& body) {
    if (engine::InTransaction()) {
        return body();
    }
    const engine::Result begun = engine::BeginTransaction();
    const bool failed = EngineFailed(begun);
    if (begun != engine::Ok) {
        return false;
    }
    if (!failed && body() && !EngineFailed(engine::CommitTransaction())) {
        return true;
    }
    if (engine::InTransaction()) {
        EngineFailed(engine::RollbackTransaction());
    }
    return false;
}

QString ReadNotes(engine::RecordHandle record, engine::FieldNumber field, bool* ok) {
    if (ok) {
        *ok = false;
    }
    engine::MemoHandle memo = 0;
    const engine::Result opened = engine::OpenMemoRead(record, field, memo);
    bool read = !EngineFailed(opened);
    if (opened != engine::Ok) {
        return {};
    }
    std::int32_t size = 0;
    QByteArray bytes;
    read = read && !EngineFailed(engine::MemoSize(memo, size));
    if (read && size > 0) {
        read = !EngineFailed(engine::ReadMemo(memo, size, 0, bytes));
    }
    const bool closed = !EngineFailed(engine::CloseMemo(memo, 1));
    if (!read || !closed) {
        return {};
    }
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0) {
        bytes.truncate(zero);
    }
    if (ok) {
        *ok = true;
    }
    return QString::fromUtf8(bytes).left(NotesLimit);
}

bool WriteNotes(engine::RecordHandle record, engine::FieldNumber field, const QString& text) {
    QByteArray bytes = text.toUtf8();
    bytes.append('\0');
    const auto size = static_cast<std::int32_t>(bytes.size());
    engine::MemoHandle memo = 0;
    const engine::Result opened = engine::OpenMemoWrite(record, field, memo, size, 0);
    const bool open = !EngineFailed(opened);
    if (opened != engine::Ok) {
        return false;
    }
    const bool written = open && !EngineFailed(engine::WriteMemo(memo, size, 0, bytes));
    const bool closed = !EngineFailed(engine::CloseMemo(memo, written ? 1 : 0));
    return written && closed;
}

bool DeleteSeatRows(std::int16_t familyId, std::int16_t memberId) {
    bool exists = false;
    if (EngineFailed(engine::TableExists(seat::Schema.Name(), exists))) {
        return false;
    }
    if (!exists) {
        return true;
    }
    engine::TableHandle table = 0;
    if (EngineFailed(engine::OpenTable(seat::Schema.Name(), table, 0, 1))) {
        return false;
    }
    engine::RecordHandle record = 0;
    bool ok = !EngineFailed(engine::OpenRecord(table, record));
    const int keyFields = memberId > 0 ? 2 : 1;
    while (ok) {
        ok = !EngineFailed(engine::ClearRecord(record)) &&
             !EngineFailed(engine::PutShort(record, seat::FamilyID, familyId)) &&
             (keyFields == 1 || !EngineFailed(engine::PutShort(record, seat::MemberID, memberId)));
        if (!ok) {
            break;
        }
        const engine::Result found =
            engine::SearchKey(table, record, keyFields, engine::SearchFirst);
        if (SearchEnded(found)) {
            break;
        }
        ok = !EngineFailed(found) && !EngineFailed(engine::DeleteCurrent(table));
    }
    if (record) {
        ok = !EngineFailed(engine::CloseRecord(record)) && ok;
    }
    ok = !EngineFailed(engine::CloseTable(table)) && ok;
    return ok;
}

GuestStore::~GuestStore() {
    Close();
}

bool GuestStore::OpenOne(const QString& name, const QStringList& fields, const QStringList& types,
                         int keyFields, engine::TableHandle& table, engine::RecordHandle& record) {
    bool exists = false;
    if (EngineFailed(engine::TableExists(name, exists))) {
        return false;
    }
    if (!exists) {
        if (EngineFailed(engine::CreateTable(name, fields, types)) ||
            EngineFailed(engine::AddIndex(name, keyFields, {}, engine::PrimaryIndex))) {
            return false;
        }
    }
    if (engine::OpenTable(name, table, 0, 1) != engine::Ok) {
        table = 0;
        notify::Show(name + QStringLiteral(" database is corrupted.\n\r") +
                         QStringLiteral("Please re-install the software."),
                     QStringLiteral("Error..."), notify::Icon::Stop, notify::Buttons::Ok);
        return false;
    }
    return !EngineFailed(engine::OpenRecord(table, record));
}

bool GuestStore::OpenGuestTables() {
    if (!OpenOne(guest::Schema.Name(), guest::Schema.FieldNames(), guest::Schema.TypeCodes(),
                 guest::Schema.KeyFieldCount(), m_guestTable, m_guestRecord)) {
        return false;
    }
    if (EngineFailed(engine::CountRecords(m_guestTable, m_familyCount))) {
        m_familyCount = 0;
        return false;
    }
    return OpenOne(names::Schema.Name(), names::Schema.FieldNames(), names::Schema.TypeCodes(),
                   names::Schema.KeyFieldCount(), m_namesTable, m_namesRecord);
}

void GuestStore::Close() {
    if (m_guestRecord) {
        EngineFailed(engine::CloseRecord(m_guestRecord));
    }
    if (m_namesRecord) {
        EngineFailed(engine::CloseRecord(m_namesRecord));
    }
    if (m_guestTable) {
        EngineFailed(engine::CloseTable(m_guestTable));
    }
    if (m_namesTable) {
        EngineFailed(engine::CloseTable(m_namesTable));
    }
    m_guestRecord = m_namesRecord = 0;
    m_guestTable = m_namesTable = 0;
}

QStringList GuestStore::ListFamilies() {
    QStringList lines;
    if (m_familyCount <= 0 || EngineFailed(engine::GotoFirst(m_guestTable))) {
        return lines;
    }
    lines.reserve(m_familyCount);
    for (std::int32_t i = 0; i < m_familyCount; ++i) {
        if (EngineFailed(engine::ReadRecord(m_guestRecord))) {
            break;
        }
        lines.append(FieldText(m_guestTable, m_guestRecord, guest::FamilyName) +
                     QStringLiteral(" (#") + FieldText(m_guestTable, m_guestRecord, guest::ID) +
                     QLatin1Char(')'));
        engine::GotoNext(m_guestTable);
    }
    return lines;
}

bool GuestStore::FindFamily(std::int16_t id) {
    return !EngineFailed(engine::PutShort(m_guestRecord, guest::ID, id)) &&
           !EngineFailed(
               engine::SearchField(m_guestTable, m_guestRecord, guest::ID, engine::SearchFirst)) &&
           !EngineFailed(engine::ReadRecord(m_guestRecord));
}

bool GuestStore::NewFamily() {
    if (EngineFailed(engine::ClearRecord(m_guestRecord))) {
        return false;
    }
    return !EngineFailed(engine::PutShort(m_guestRecord, guest::ID, NextID(wedd::GuestID)));
}

bool GuestStore::SaveFamily(const QString& lastName, const QString& address, const QString& phone,
                            std::uint16_t choiceBits, bool isNew) {
    if (PutFieldText(m_guestTable, m_guestRecord, guest::FamilyName, lastName) ||
        PutFieldText(m_guestTable, m_guestRecord, guest::Address, address) ||
        PutFieldText(m_guestTable, m_guestRecord, guest::Phone, phone)) {
        return false;
    }
    std::int16_t flags = 0;
    if (!GetShortOrZero(m_guestRecord, guest::Flags, flags)) {
        return false;
    }
    const auto kept = static_cast<std::uint16_t>(flags) & ~guest::ChoiceBits;
    flags = static_cast<std::int16_t>(kept | (choiceBits & guest::ChoiceBits));
    if (EngineFailed(engine::PutShort(m_guestRecord, guest::Flags, flags))) {
        return false;
    }
    if (!isNew) {
        return !EngineFailed(engine::UpdateRecord(m_guestRecord));
    }
    if (EngineFailed(engine::InsertRecord(m_guestRecord))) {
        return false;
    }
    ++m_familyCount;
    return true;
}

std::int16_t GuestStore::CurrentFamilyId() {
    std::int16_t id = 0;
    if (EngineFailed(engine::GetShort(m_guestRecord, guest::ID, id))) {
        return 0;
    }
    return id;
}

bool GuestStore::DeleteFamily() {
    const std::int16_t id = CurrentFamilyId();
    const bool deleted = RunInTransaction([&] {
        return !EngineFailed(engine::DeleteCurrent(m_guestTable)) && DeleteSeatRows(id, 0);
    });
    if (deleted) {
        --m_familyCount;
    }
    return deleted;
}

bool GuestStore::LoadMembers(std::int16_t familyId, MemberList& list, std::int16_t& highestId) {
    highestId = 0;
    if (EngineFailed(engine::ClearRecord(m_namesRecord)) ||
        EngineFailed(engine::PutShort(m_namesRecord, names::FamilyID, familyId))) {
        return false;
    }
    int mode = engine::SearchFirst;
    for (;;) {
        const engine::Result found = engine::SearchKey(m_namesTable, m_namesRecord, 1, mode);
        if (SearchEnded(found)) {
            return true;
        }
        if (EngineFailed(found)) {
            return false;
        }
        mode = engine::SearchNext;
        MemberEntry entry;
        std::int16_t flags = 0;
        if (EngineFailed(engine::ReadRecord(m_namesRecord)) ||
            EngineFailed(engine::GetShort(m_namesRecord, names::MemberID, entry.memberId))) {
            return false;
        }
        entry.name = FieldText(m_namesTable, m_namesRecord, names::Name).left(MemberNameLimit);
        if (!GetShortOrZero(m_namesRecord, names::Flags, flags)) {
            return false;
        }
        entry.isChild = (flags & names::MemberIsChild) != 0;
        entry.hasRsvp = (flags & names::MemberHasRSVP) != 0;
        if (entry.memberId > highestId) {
            highestId = entry.memberId;
        }
        list.push_back(entry);
    }
}

bool GuestStore::SaveMembersSteps(std::int16_t familyId, MemberList& list,
                                  std::int16_t& highestId) {
    // Pass 1: the live entries, updated in place or inserted with a new number.
    for (MemberEntry& entry : list) {
        if (entry.memberId < 0) {
            continue;
        }
        if (EngineFailed(engine::ClearRecord(m_namesRecord)) ||
            EngineFailed(engine::PutShort(m_namesRecord, names::FamilyID, familyId)) ||
            PutFieldText(m_namesTable, m_namesRecord, names::Name, entry.name) ||
            EngineFailed(engine::PutShort(m_namesRecord, names::Flags,
                                          static_cast<std::int16_t>(entry.flags())))) {
            return false;
        }
        if (entry.memberId > 0) {
            if (EngineFailed(engine::PutShort(m_namesRecord, names::MemberID, entry.memberId))) {
                return false;
            }
            const engine::Result found =
                engine::SearchKey(m_namesTable, m_namesRecord, 2, engine::SearchFirst);
            if (SearchEnded(found)) {
                continue;
            }
            if (EngineFailed(found) || EngineFailed(engine::UpdateRecord(m_namesRecord))) {
                return false;
            }
        } else {
            ++highestId;
            entry.memberId = highestId;
            if (EngineFailed(engine::PutShort(m_namesRecord, names::MemberID, highestId)) ||
                EngineFailed(engine::InsertRecord(m_namesRecord))) {
                return false;
            }
        }
    }
    // Pass 2: the stored members marked for deletion, with their seats.
    for (const MemberEntry& entry : list) {
        if (entry.memberId >= 0 || entry.memberId == DeletedUnstored) {
            continue;
        }
        const auto memberId = static_cast<std::int16_t>(-entry.memberId);
        if (EngineFailed(engine::ClearRecord(m_namesRecord)) ||
            EngineFailed(engine::PutShort(m_namesRecord, names::FamilyID, familyId)) ||
            EngineFailed(engine::PutShort(m_namesRecord, names::MemberID, memberId))) {
            return false;
        }
        const engine::Result found =
            engine::SearchKey(m_namesTable, m_namesRecord, 2, engine::SearchFirst);
        if (!SearchEnded(found) &&
            (EngineFailed(found) || EngineFailed(engine::DeleteCurrent(m_namesTable)))) {
            return false;
        }
        if (!DeleteSeatRows(familyId, memberId)) {
            return false;
        }
    }
    return true;
}

bool GuestStore::SaveMembers(std::int16_t familyId, MemberList& list, std::int16_t& highestId) {
    // Work on copies, so that a failed (rolled back) save leaves the caller's
    // list and numbering exactly as they were and can simply be tried again.
    MemberList working = list;
    std::int16_t highest = highestId;
    if (!RunInTransaction([&] { return SaveMembersSteps(familyId, working, highest); })) {
        return false;
    }
    list = std::move(working);
    highestId = highest;
    return true;
}

QString GuestStore::GetInside() {
    QString text;
    if (EngineFailed(engine::GetText(m_guestRecord, guest::Inside, 255, text))) {
        return {};
    }
    return text;
}

bool GuestStore::PutInside(const QString& text) {
    return !EngineFailed(engine::PutText(m_guestRecord, guest::Inside, text));
}
