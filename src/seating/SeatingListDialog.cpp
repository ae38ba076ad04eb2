// SPDX-License-Identifier: GPL-3.0-or-later
#include "seating/SeatingListDialog.h"

#include "help/ShowHelp.h"
#include "seating/SeatingTemplates.h"
#include "store/Errors.h"
#include "store/NameOrder.h"
#include "store/Notify.h"
#include "store/Replies.h"
#include "text/FieldText.h"
#include "toolkit/HelpContexts.h"
#include "toolkit/Shell.h"

#include <QHash>
#include <QListWidget>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

using namespace tmpl::seatinglist;

namespace {

// Moves guests between an unassigned list and the list of one table, then stores that table's
// guests and seat count together. Each list line carries its member's two ids behind tabs, so the
// list widgets themselves hold the working state and saving reads the ids back from the text. The
// tables must be opened and the lists filled before the dialog runs; edits set a changed flag, and
// OK writes only when it is set.
const QString kTabs = QStringLiteral("\t\t\t");

// `first` is the opening sentence and brings its own line break, so both callers share the closing
// advice.
void NoGuests(const QString& first) {
    notify::Show(first + QStringLiteral("Please add some guests first."),
                 QStringLiteral("Seating Assignments"), notify::Icon::None, notify::Buttons::Ok);
}

// The stable sort keeps lines that NameBefore ranks as equal in the order they were read.
void SortLines(QStringList& lines) {
    std::stable_sort(lines.begin(), lines.end(), &NameBefore);
}

} // namespace

// Family 12, member 3 gives "Baker, Ann", three tabs, then "12,3". EntryMember reads this form
// back, so the two must change together.
QString AssignmentEntry(const QString& familyName, const QString& name, std::int16_t familyId,
                        std::int16_t memberId) {
    return familyName + QStringLiteral(", ") + name + kTabs + NumberText(familyId, 0) +
           QLatin1Char(',') + NumberText(memberId, 0);
}

// Returns false and leaves `member` untouched when the tab or the comma after it is absent.
bool EntryMember(const QString& entry, SeatedMember& member) {
    const qsizetype tab = entry.indexOf(QLatin1Char('\t'));
    if (tab < 0) {
        return false;
    }
    // The comma search starts behind the tabs because the name part has a comma of its own. In
    // "Baker, Ann" with ids 12,3 the first tab is at 10, the ids start at 13 and their comma is at
    // 15.
    const qsizetype start = tab + kTabs.size();
    const qsizetype comma = entry.indexOf(QLatin1Char(','), start);
    if (comma < 0) {
        return false;
    }
    member.first =
        static_cast<std::int16_t>(std::trunc(ParseNumber(entry.mid(start, comma - start))));
    member.second = static_cast<std::int16_t>(std::trunc(ParseNumber(entry.mid(comma + 1))));
    return true;
}

// Drops any fraction and caps the value before narrowing it: 8.7 gives 8, and 40000 gives 32767
// instead of overflowing 16 bits.
std::int16_t SeatingListDialog::seatsOfText(const QString& text) {
    const double seats = std::trunc(ParseNumber(text));
    return static_cast<std::int16_t>(
        std::min(seats, double(std::numeric_limits<std::int16_t>::max())));
}

SeatingListDialog::SeatingListDialog(QWidget* parent, std::int16_t tableId, std::int16_t seats)
    : TemplateDialog(tmpl::SeatingList(), parent), m_tableId(tableId), m_seats(seats) {
    setWindowTitle(QStringLiteral("Seating Assignments for Table %1").arg(tableId));
    setControlText(Seats, QString::number(seats));
    control(Seated)->setAccessibleName(QStringLiteral("Guests at table %1").arg(tableId));
    // Set before fill() runs, whose last step reads this box to decide whether declined guests
    // start out hidden.
    setChecked(LeaveOutDeclined, true);
}

// The || chain stops at the first failure, so fill() runs only with all three tables open. On
// false the caller must not run the dialog.
bool SeatingListDialog::openTables() {
    if (!m_guests.openOrCreate(guest::Schema) || !m_names.openOrCreate(names::Schema) ||
        !OpenSeatingTable(m_seatRows) || !fill()) {
        m_changed = false;
        return false;
    }
    return true;
}

// The order matters: the member pass needs the family names, the seats and the replies already in
// memory. The list widgets are filled only after every read has succeeded, so a failure leaves
// them without partial contents.
bool SeatingListDialog::fill() {
    // Each table is read once from end to end: the families' names, every
    // member's seat, then the members themselves.
    QHash<std::int16_t, QString> familyNames;
    std::int32_t families = 0;
    if (!ForEachRow(m_guests, families, [&] {
            std::int16_t id = 0;
            if (EngineFailed(engine::GetShort(m_guests.record(), guest::ID, id))) {
                return false;
            }
            familyNames.insert(id,
                               FieldText(m_guests.table(), m_guests.record(), guest::FamilyName));
            return true;
        })) {
        return false;
    }
    if (families == 0) {
        NoGuests(QStringLiteral("There are no guests to assign yet.\r\n"));
        return false;
    }
    // A member with rows at two tables (damaged or restored data) is shown
    // at each of them, so that OK here keeps the row here unless the user
    // removes it, and no table's OK touches another table's rows.
    QSet<quint32> seatedAnywhere;
    QSet<quint32> seatedHere;
    std::int32_t rows = 0;
    if (!ForEachRow(m_seatRows, rows, [&] {
            std::int16_t family = 0;
            std::int16_t member = 0;
            std::int16_t table = 0;
            const engine::RecordHandle row = m_seatRows.record();
            if (EngineFailed(engine::GetShort(row, seat::FamilyID, family)) ||
                EngineFailed(engine::GetShort(row, seat::MemberID, member)) ||
                EngineFailed(engine::GetShort(row, seat::TableID, table))) {
                return false;
            }
            // Family and member id together form the key, as both are needed to identify a guest.
            const quint32 key = MemberKey(family, member);
            seatedAnywhere.insert(key);
            if (table == m_tableId) {
                seatedHere.insert(key);
            }
            return true;
        })) {
        return false;
    }
    DetailsMap details;
    if (!LoadDetails(details)) {
        return false;
    }
    QStringList unassigned;
    QStringList seated;
    std::int32_t members = 0;
    if (!ForEachRow(m_names, members, [&] {
            std::int16_t familyId = 0;
            std::int16_t memberId = 0;
            const engine::RecordHandle member = m_names.record();
            if (EngineFailed(engine::GetShort(member, names::FamilyID, familyId)) ||
                EngineFailed(engine::GetShort(member, names::MemberID, memberId))) {
                return false;
            }
            const auto family = familyNames.constFind(familyId);
            if (family == familyNames.cend()) {
                return true; // a member of a family that is gone
            }
            // The ids make the text differ even for two guests of the same name, which lets
            // m_declined recognise a guest by the whole line.
            const QString entry = AssignmentEntry(
                *family, FieldText(m_names.table(), member, names::Name), familyId, memberId);
            const quint32 key = MemberKey(familyId, memberId);
            const auto said = details.find({familyId, memberId});
            if (said != details.end() && said->second.answer == reply::Declined) {
                m_declined.insert(entry);
            }
            // Someone seated only at another table goes into neither list, and so can't be
            // assigned here until that seat is given up.
            if (seatedHere.contains(key)) {
                seated << entry;
            } else if (!seatedAnywhere.contains(key)) {
                unassigned << entry;
            }
            return true;
        })) {
        return false;
    }
    SortLines(unassigned);
    SortLines(seated);
    control<QListWidget>(Unassigned)->addItems(unassigned);
    control<QListWidget>(Seated)->addItems(seated);
    // Must follow addItems, since hiding works by taking lines out of the filled widget.
    showDeclined(!isChecked(LeaveOutDeclined));
    return true;
}

// Hidden lines are parked in m_hiddenDeclined and put back from there. Only the unassigned list is
// filtered, so a declined guest already seated here stays visible and is kept by a save.
void SeatingListDialog::showDeclined(bool show) {
    auto* list = control<QListWidget>(Unassigned);
    if (show) {
        for (const QString& entry : std::as_const(m_hiddenDeclined)) {
            AddString(list, entry);
        }
        m_hiddenDeclined.clear();
        return;
    }
    // Runs from the bottom up so that removing a line doesn't shift the rows still to be checked.
    for (int row = list->count() - 1; row >= 0; --row) {
        if (m_declined.contains(list->item(row)->text())) {
            m_hiddenDeclined << list->item(row)->text();
            // takeItem hands ownership of the item to the caller, hence the delete.
            delete list->takeItem(row);
        }
    }
}

// Works in three passes: note the selected rows, copy their texts across, then remove them from
// the source. Collecting first keeps the row numbers valid while copying.
void SeatingListDialog::moveSelected(int from, int to) {
    auto* source = control<QListWidget>(from);
    auto* destination = control<QListWidget>(to);
    std::vector<int> rows;
    for (int row = 0; row < source->count(); ++row) {
        if (source->item(row)->isSelected()) {
            rows.push_back(row);
        }
    }
    for (const int row : rows) {
        AddString(destination, source->item(row)->text());
    }
    for (size_t k = 0; k < rows.size(); ++k) {
        // Each removal moves later rows up by one, so the k-th row is now k places higher: rows 1,
        // 3 and 4 are taken at 1, 2 and 2.
        delete source->takeItem(rows[k] - static_cast<int>(k));
    }
    // An empty selection is no edit, so OK then still has nothing to write.
    if (!rows.empty()) {
        m_changed = true;
    }
}

void SeatingListDialog::controlNotify(int id, Notify what) {
    if (what == Notify::Clicked) {
        switch (id) {
        case Add:
            moveSelected(Unassigned, Seated);
            break;
        case Remove:
            moveSelected(Seated, Unassigned);
            break;
        case LeaveOutDeclined:
            showDeclined(!isChecked(LeaveOutDeclined));
            break;
        case Help:
            HelpContext = helpctx::SeatingAssignments;
            ShowHelp(this, MainHelpFile(), HelpContext);
            break;
        default:
            break;
        }
    } else if (what == Notify::DoubleClicked) {
        if (id == Unassigned) {
            moveSelected(Unassigned, Seated);
        } else if (id == Seated) {
            moveSelected(Seated, Unassigned);
        }
    } else if (what == Notify::Changed && id == Seats) {
        m_changed = true;
    }
}

// Returns false with the dialog's state unchanged when the guests outnumber the seats or the
// transaction fails.
bool SeatingListDialog::save() {
    const std::int16_t seats = seatsOfText(controlText(Seats));
    auto* list = control<QListWidget>(Seated);
    // A full table passes: 8 guests need at least 8 seats, and 7 seats are refused before anything
    // is written.
    if (seats < list->count()) {
        notify::Show(QStringLiteral("Too many people assigned to this table.\r\n"
                                    "Please remove some people first."),
                     QStringLiteral("Tables..."), notify::Icon::Stop, notify::Buttons::Ok);
        return false;
    }
    std::vector<SeatedMember> members;
    members.reserve(static_cast<size_t>(list->count()));
    for (int row = 0; row < list->count(); ++row) {
        SeatedMember member;
        if (EntryMember(list->item(row)->text(), member)) {
            members.push_back(member);
        }
    }
    // The rows and the seat count go together, or not at all.
    const bool saved = RunInTransaction([&] {
        return ReplaceTableAssignments(m_seatRows, m_tableId, members) &&
               (seats == m_seats || UpdateTableSeats(m_tableId, seats));
    });
    if (saved) {
        // Taken over only after the transaction succeeds, so a failed save leaves the earlier
        // count in m_seats.
        m_seats = seats;
    }
    return saved;
}

// A failed save returns with the window open and m_changed still set, so OK can be tried again.
// Without edits neither the seat check nor a write takes place.
void SeatingListDialog::okPressed() {
    if (m_changed) {
        if (!save()) {
            return;
        }
        m_changed = false;
    }
    closeWindow(Accepted);
}

// Nothing needs undoing here, because moves touch only the lists until save() runs.
void SeatingListDialog::cancelPressed() {
    m_changed = false;
    done(Rejected);
}

// `seats` is both input and result: it fills the dialog's seat field and receives the dialog's
// count afterwards. Every early return leaves it as the caller passed it.
void EditTableAssignments(QWidget* parent, std::int16_t tableId, std::int16_t& seats) {
    bool exists = false;
    if (EngineFailed(engine::TableExists(guest::Schema.name(), exists))) {
        return;
    }
    // Has to come before openTables(), which would create the guest table if it were absent and so
    // hide this case.
    if (!exists) {
        NoGuests(QStringLiteral("There are no guests on file yet.\r\n"));
        return;
    }
    SeatingListDialog dialog(parent, tableId, seats);
    if (!dialog.openTables()) {
        return;
    }
    dialog.exec();
    // Read whatever way the dialog closed; m_seats changes only through a successful save, so
    // Cancel doesn't bring back a typed number.
    seats = dialog.seats();
}
