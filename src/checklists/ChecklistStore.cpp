// SPDX-License-Identifier: GPL-3.0-or-later
#include "checklists/ChecklistStore.h"

#include "store/Catalogue.h"
#include "store/Errors.h"
#include "store/Records.h"

using namespace engine;

namespace {

// Field 3 holds at most 79 characters; the buffers count the terminator.
constexpr int kTextBuffer = checks::ItemTextWidth + 1;
// One mark character and the terminator.
constexpr int kMarkBuffer = 2;
constexpr int kNameBuffer = 26;

// Searches the Checks table for one item of a list (the buffer is cleared
// first); found tells whether it is there.
bool FindItem(int list, int number, bool& found) {
    return FindKey(ChecksRecord, {std::int16_t(list), std::int16_t(number)}, found);
}

// A name of the wedding record; empty when the record is not open.
bool WeddingName(FieldNumber field, QString& name) {
    name.clear();
    if (!WeddingRecord.isOpen()) {
        // A closed wedding record counts as success with an empty name, so a title template falls
        // back to "Bride" or "Groom" instead of failing the read.
        return true;
    }
    return !EngineFailed(GetText(WeddingRecord.record(), field, kNameBuffer, name));
}

} // namespace

QString ResolveChecklistTitle(const QString& stored, const QString& bride, const QString& groom) {
    QString title = stored;
    if (stored.startsWith(QLatin1Char('%'))) {
        QString name;
        // The letter is compared as it is: "%B's list" with the bride Anna gives "Anna's list",
        // while "%b" or a lone "%" takes the groom's name.
        if (stored.mid(1, 1) == QStringLiteral("B")) {
            name = bride.isEmpty() ? QStringLiteral("Bride") : bride;
        } else {
            name = groom.isEmpty() ? QStringLiteral("Groom") : groom;
        }
        title = name + stored.mid(2);
    }
    // The cut comes after the name is put in, since a name can push a title that fitted past the
    // limit.
    return title.left(checks::TitleLimit);
}

bool ChecksAvailable() {
    if (ChecksRecord.isOpen()) {
        return true;
    }
    ShowChecksMissing();
    return false;
}

bool ReadChecklistTitle(int list, QString& title) {
    title.clear();
    if (!ChecksAvailable()) {
        return false;
    }
    bool found = false;
    if (!FindItem(list, 0, found)) {
        return false;
    }
    if (!found) {
        // A list without its title record has no title.
        return true;
    }
    QString stored;
    QString bride;
    QString groom;
    // FindItem tells just whether the record is there; it has to be read into the buffer before
    // its text can be fetched.
    if (EngineFailed(ReadRecord(ChecksRecord.record())) ||
        EngineFailed(GetText(ChecksRecord.record(), checks::ItemText, kTextBuffer, stored))) {
        return false;
    }
    // A plain title needs no wedding record. A template reads both names, so a failure on either
    // one fails the title.
    if (stored.startsWith(QLatin1Char('%')) &&
        (!WeddingName(wedd::Bride, bride) || !WeddingName(wedd::Groom, groom))) {
        return false;
    }
    title = ResolveChecklistTitle(stored, bride, groom);
    return true;
}

bool LoadChecklistItems(int list, QVector<ChecklistItem>& items) {
    items.clear();
    if (!ChecksAvailable()) {
        return false;
    }
    const RecordHandle record = ChecksRecord.record();
    // The loop has no upper bound and ends at the first gap: with records 1, 2 and 4 it returns
    // two items.
    for (int n = 1;; ++n) {
        bool found = false;
        if (!FindItem(list, n, found)) {
            // Items read before the failure are dropped, so the caller does not get half a list.
            items.clear();
            return false;
        }
        if (!found) {
            return true;
        }
        ChecklistItem item;
        item.list = std::int16_t(list);
        item.number = std::int16_t(n);
        QString mark;
        if (EngineFailed(ReadRecord(record)) ||
            EngineFailed(GetText(record, checks::ItemText, kTextBuffer, item.text)) ||
            EngineFailed(GetText(record, checks::CheckMark, kMarkBuffer, mark))) {
            items.clear();
            return false;
        }
        // An empty mark, or one that starts with another character, loads as not ticked.
        item.checked = mark.startsWith(checks::DoneMark);
        items.append(item);
    }
}

bool SaveChecklistItems(const QVector<ChecklistItem>& items) {
    if (!ChecksAvailable()) {
        return false;
    }
    const RecordHandle record = ChecksRecord.record();
    return RunInTransaction([&] {
        for (const ChecklistItem& item : items) {
            bool exists = false;
            // The order matters: FindItem clears the buffer and sets the two keys, the text and
            // mark are put beside them, and exists then chooses between update and insert.
            if (!FindItem(item.list, item.number, exists) ||
                EngineFailed(PutText(record, checks::ItemText, item.text)) ||
                EngineFailed(PutText(record, checks::CheckMark,
                                     item.checked ? checks::DoneMark : checks::OpenMark)) ||
                EngineFailed(exists ? UpdateRecord(record) : InsertRecord(record))) {
                return false;
            }
        }
        return true;
    });
}

bool AddChecklistItem(int list, const QString& text, std::int16_t* number) {
    if (!ChecksAvailable()) {
        return false;
    }
    const RecordHandle record = ChecksRecord.record();
    int n = 1;
    bool found = false;
    if (!FindItem(list, n, found)) {
        return false;
    }
    // Gaps are filled first: with items 1, 2 and 4 the new one becomes 3.
    while (found) {
        ++n;
        if (!FindItem(list, n, found)) {
            return false;
        }
    }
    // The last search, the one that found nothing, was for n, so the buffer holds the new item's
    // keys and needs its text and mark.
    if (EngineFailed(PutText(record, checks::ItemText, text)) ||
        EngineFailed(PutText(record, checks::CheckMark, checks::OpenMark)) ||
        EngineFailed(AppendRecord(record))) {
        return false;
    }
    if (number) {
        *number = std::int16_t(n);
    }
    return true;
}

ChecklistDelete DeleteChecklistItem(int list, int number) {
    if (!ChecksAvailable()) {
        return ChecklistDelete::Failed;
    }
    const RecordHandle record = ChecksRecord.record();
    bool found = false;
    // found lives outside the transaction, because its result alone cannot tell a deleted item
    // from a missing one.
    const bool done = RunInTransaction([&] {
        if (!FindItem(list, number, found)) {
            return false;
        }
        if (!found) {
            return true;
        }
        if (EngineFailed(DeleteCurrent(ChecksRecord.table()))) {
            return false;
        }
        // Going upwards, each item moves into the number just freed. Deleting 2 of 4 turns 3 into
        // 2 and 4 into 3, and the search for 5 ends the loop. Going downwards, 4 would meet the 3
        // still in place.
        for (int n = number + 1;; ++n) {
            bool behind = false;
            if (!FindItem(list, n, behind)) {
                return false;
            }
            if (!behind) {
                return true;
            }
            // The search cleared the buffer, so the record is read back first; otherwise the
            // update would lose its text and mark.
            if (EngineFailed(ReadRecord(record)) ||
                EngineFailed(PutShort(record, checks::ItemNumber, std::int16_t(n - 1))) ||
                EngineFailed(UpdateRecord(record))) {
                return false;
            }
        }
    });
    // Tested before found, which is also true when a later renumbering step failed.
    if (!done) {
        return ChecklistDelete::Failed;
    }
    return found ? ChecklistDelete::Deleted : ChecklistDelete::NotFound;
}
