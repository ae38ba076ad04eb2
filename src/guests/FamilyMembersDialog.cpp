// SPDX-License-Identifier: GPL-3.0-or-later
#include "guests/FamilyMembersDialog.h"

#include "text/FieldText.h"

#include "guests/GuestMessages.h"
#include "guests/GuestTemplates.h"
#include "guests/MemberDetailsDialog.h"
#include "help/ShowHelp.h"
#include "store/Notify.h"
#include "toolkit/Shell.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace {

// Bounds what FillInside() composes. QString counts UTF-16 units, and the CR LF between the two
// lines takes two of them.
constexpr int kInsideLimit = tmpl::guestfamily::InsideLimit;
// Bounds what save() sends to the guest dialog. It is wider than kInsideLimit, which only
// FillInside() and its notice use.
constexpr int kInsideSendLimit = 254;

QString Mark(bool set) {
    return set ? QStringLiteral("X") : QStringLiteral(" ");
}

// A mark of the Child? or RSVP? column, named for screen readers with the
// member it belongs to ("Ann, child: no"), since the mark itself is an X or
// nothing.
QListWidgetItem* MarkItem(const QString& member, const QString& what, bool set) {
    auto* item = new QListWidgetItem(Mark(set));
    item->setData(Qt::AccessibleTextRole,
                  QStringLiteral("%1, %2: %3")
                      .arg(member, what, set ? QStringLiteral("yes") : QStringLiteral("no")));
    return item;
}

} // namespace

// Sorts the names into two lists and joins them into at most two lines. If the result is too long,
// it builds shorter versions, richest first, and takes the first that fits. Adults Ann and Bob,
// child Cid and last name Lee give "Ann and Bob Lee", CR LF, "Cid".
QString FillInside(const MemberList& members, const std::function<QString()>& lastName,
                   bool* shortened) {
    QStringList adults;
    QStringList children;
    for (const MemberEntry& entry : members) {
        if (entry.isDeleted()) {
            continue;
        }
        // Two adults share the first line; a third adult, and every child,
        // goes to the second.
        if (entry.isChild || adults.size() == 2) {
            children.append(entry.name);
        } else {
            adults.append(entry.name);
        }
    }
    QString last;
    // An empty function is accepted as well. In both cases last stays empty, and withLast then
    // adds no trailing space.
    if (!adults.isEmpty() && lastName) {
        last = lastName();
    }
    const auto withLast = [&last](const QString& names) {
        return last.isEmpty() ? names : names + QLatin1Char(' ') + last;
    };
    const QString firstLine = withLast(adults.join(QStringLiteral(" and ")));
    // The line break is put only between two parts that both hold text, so a family of children
    // alone gets one line without a leading break.
    const auto compose = [](const QString& first, const QString& second) {
        if (first.isEmpty() || second.isEmpty()) {
            return first + second;
        }
        return first + QStringLiteral("\r\n") + second;
    };
    const QString full = compose(firstLine, children.join(QStringLiteral(", ")));
    if (shortened) {
        *shortened = false;
    }
    if (full.size() <= kInsideLimit) {
        return full;
    }
    if (shortened) {
        *shortened = true;
    }
    // Too long for the field: whole names are left out from the end, and
    // "and family" stands for them.
    const QString andFamily = QStringLiteral(" and family");
    QStringList candidates;
    // Drops one child at a time from the end. Cid, Dee and Eve give "Cid, Dee and family", then
    // "Cid and family". A single child adds no candidate here.
    for (qsizetype kept = children.size() - 1; kept >= 1; --kept) {
        candidates << compose(firstLine,
                              children.mid(0, kept).join(QStringLiteral(", ")) + andFamily);
    }
    // Once no child is named, the adults are cut back too: "Ann and Bob Lee and family", "Ann Lee
    // and family", "Ann and family".
    if (!adults.isEmpty()) {
        candidates << firstLine + andFamily;
        candidates << withLast(adults.first()) + andFamily;
        candidates << adults.first() + andFamily;
    } else if (!children.isEmpty()) {
        // Needed for a single child, where the loop above adds nothing. With more children it
        // repeats the loop's last candidate.
        candidates << children.first() + andFamily;
    }
    // The order of the candidates decides: they run from most names to fewest, so the first that
    // fits loses the least.
    for (const QString& candidate : candidates) {
        if (candidate.size() <= kInsideLimit) {
            return candidate;
        }
    }
    // The last resort when no candidate fits, for instance because one name alone fills the field:
    // the full text itself is cut to the limit.
    return LeftWhole(full, kInsideLimit);
}

// ---- FamilyMembersDialog -----------------------------------------------------------

using namespace tmpl::guestfamily;

// The dialog keeps a reference to the store and a plain pointer to the owner, so both must outlive
// it.
FamilyMembersDialog::FamilyMembersDialog(QWidget* owner, std::int16_t familyId, GuestStore& store)
    : TemplateDialog(tmpl::GuestFamily(), owner), m_owner(owner), m_familyId(familyId),
      m_store(store) {
    CloseOnSessionEnd(this);
    // The mark columns scroll with the names, on the names' scroll bar: a
    // bar of their own would cover their marks.
    auto* names = control<QListWidget>(Names);
    for (int id : {Child, Rsvp, Marks}) {
        auto* marks = control<QListWidget>(id);
        // Without a focus policy neither Tab nor a click gives these lists the keyboard focus.
        marks->setFocusPolicy(Qt::NoFocus);
        marks->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A scroll bar's value counts rows or pixels depending on this mode. The modes must agree,
        // or a value copied from one bar to the other would show different rows.
        marks->setVerticalScrollMode(names->verticalScrollMode());
        // The two connections form a loop that ends by itself, because a Qt scroll bar emits
        // valueChanged only when its value really changes.
        connect(names->verticalScrollBar(), &QScrollBar::valueChanged, marks->verticalScrollBar(),
                &QScrollBar::setValue);
        // The wheel over a mark column scrolls the names (and so all three).
        connect(marks->verticalScrollBar(), &QScrollBar::valueChanged, names->verticalScrollBar(),
                &QScrollBar::setValue);
    }
}

void FamilyMembersDialog::setupWindow() {
    // The guest dialog answers with the inside-envelope text once this
    // dialog runs; filling the edit with it is no change by the user.
    if (m_owner) {
        // postEvent takes ownership of the event, so it has to come from new. save() and the Fill
        // button use sendEvent with events on the stack instead, because they need the answer
        // before they go on.
        QCoreApplication::postEvent(m_owner,
                                    new GuestTextEvent(GuestTextEvent::AskInside, QString(), this));
    }
    // The order matters: the details are loaded for the members just read, and insertRows() needs
    // both the details and the menu to build the last column.
    m_store.LoadMembers(m_familyId, m_members, m_highestId);
    LoadMenu(m_menu);
    LoadMemberDetails(m_familyId, m_members, m_details);
    int row = 0;
    for (size_t i = 0; i < m_members.size(); ++i) {
        insertRows(row, i);
        // Selecting each row as it is added leaves the last member selected.
        selectRow(row);
        ++row;
    }
    // Done after the lists are filled, so that notifications raised by the filling do not count as
    // changes by the user.
    m_changed.clear();
}

// Deleted members stay in m_members but have no row, so a row number is not an index. The method
// counts the entries that still show: with Ann, a deleted Bob and Cid, row 1 gives index 2. A row
// past the last member gives -1, as a negative one does.
int FamilyMembersDialog::entryOfRow(int row) const {
    if (row < 0) {
        return -1;
    }
    int seen = 0;
    for (size_t i = 0; i < m_members.size(); ++i) {
        if (m_members[i].isDeleted()) {
            continue;
        }
        if (seen == row) {
            return static_cast<int>(i);
        }
        ++seen;
    }
    return -1;
}

// Puts one member at the same row of all four lists. The lists have to stay equally long, since a
// row number stands for the same member in each of them.
void FamilyMembersDialog::insertRows(int row, size_t index) {
    const MemberEntry& entry = m_members[index];
    control<QListWidget>(Names)->insertItem(row, entry.name);
    control<QListWidget>(Child)->insertItem(
        row, MarkItem(entry.name, QStringLiteral("child"), entry.isChild));
    control<QListWidget>(Rsvp)->insertItem(
        row, MarkItem(entry.name, QStringLiteral("RSVP"), entry.hasRsvp));
    // Stands in when m_details is shorter than m_members, so that such a member shows as one
    // without a reply.
    const MemberDetails none;
    const QString details =
        DetailsMark(index < m_details.size() ? m_details[index] : none, m_menu);
    auto* detailsItem = new QListWidgetItem(details);
    detailsItem->setData(Qt::AccessibleTextRole,
                         QStringLiteral("%1, reply: %2")
                             .arg(entry.name, details.trimmed().isEmpty() ? QStringLiteral("none")
                                                                          : details.trimmed()));
    control<QListWidget>(Marks)->insertItem(row, detailsItem);
}

// takeItem() takes the item out of the list and hands over its ownership, so it must be deleted
// here.
void FamilyMembersDialog::removeRows(int row) {
    for (int id : {Names, Child, Rsvp, Marks}) {
        delete control<QListWidget>(id)->takeItem(row);
    }
}

// A row outside the lists, such as -1, clears the selection. controlNotify() calls this again when
// the names' selection changes; that ends because setting the row that is already current changes
// nothing.
void FamilyMembersDialog::selectRow(int row) {
    for (int id : {Names, Child, Rsvp, Marks}) {
        auto* list = control<QListWidget>(id);
        if (row >= 0 && row < list->count()) {
            list->setCurrentRow(row);
        } else {
            list->setCurrentRow(-1);
        }
    }
}

// A list can have a current item that is not selected. That counts as no selection, and the -1
// passes through entryOfRow() to stop the caller.
int FamilyMembersDialog::selectedRow() const {
    const auto* names = control<QListWidget>(Names);
    const QListWidgetItem* item = names->currentItem();
    return item && item->isSelected() ? names->currentRow() : -1;
}

void FamilyMembersDialog::editSelected() {
    const int row = selectedRow();
    const int index = entryOfRow(row);
    if (index < 0) {
        return;
    }
    // The entry dialog holds a reference into m_members, so the list must not grow or shrink while
    // it runs.
    MemberEntryDialog entryDialog(this, m_members[static_cast<size_t>(index)]);
    entryDialog.exec();
    const MemberEntry& entry = m_members[static_cast<size_t>(index)];
    if (entry.name.isEmpty()) {
        return;
    }
    // The row is rebuilt from the entry rather than updated in place. Removing it makes Qt move
    // the current row, which is why the row number was taken beforehand and is selected again
    // afterwards.
    removeRows(row);
    insertRows(row, static_cast<size_t>(index));
    selectRow(row);
    m_changed.set();
}

// The new member is edited in a local entry and copied into the list only if it has a name, so an
// entry left empty adds no row.
void FamilyMembersDialog::addMember() {
    MemberEntry entry;
    MemberEntryDialog entryDialog(this, entry);
    entryDialog.exec();
    if (!entry.name.isEmpty()) {
        m_members.push_back(entry);
        // Keeps one details entry per member, at the same index.
        m_details.resize(m_members.size());
        // The new member is the last entry, so its row is the number of rows already shown. The
        // index would be too high as soon as a member has been deleted.
        const int row = control<QListWidget>(Names)->count();
        insertRows(row, m_members.size() - 1);
        selectRow(row);
    }
    m_changed.set();
}

void FamilyMembersDialog::deleteSelected() {
    const int row = selectedRow();
    const int index = entryOfRow(row);
    if (index < 0) {
        return;
    }
    removeRows(row);
    MemberEntry& entry = m_members[static_cast<size_t>(index)];
    // The entry stays in the list, so indexes into m_details still match and save() can pass the
    // deletion on. A stored member keeps its number with the sign turned, 5 becoming -5; one
    // without a stored number gets DeletedUnstored. entryOfRow() and FillInside() then skip it.
    entry.memberId =
        entry.memberId > 0 ? static_cast<std::int16_t>(-entry.memberId) : DeletedUnstored;
    m_changed.set();
}

void FamilyMembersDialog::editDetails() {
    const int row = selectedRow();
    const int index = entryOfRow(row);
    if (index < 0) {
        return;
    }
    // Must come before m_details[i] is used: the dialog gets a reference to that element, and a
    // later resize could move it.
    m_details.resize(m_members.size());
    const auto i = static_cast<size_t>(index);
    const MemberDetails before = m_details[i];
    MemberDetailsDialog detailsDialog(this, m_members[i].name, m_menu, m_details[i]);
    detailsDialog.exec();
    // Only a real difference redraws the row and sets the change mark, so looking at the details
    // and closing them leaves the family unchanged.
    if (m_details[i] == before) {
        return;
    }
    removeRows(row);
    insertRows(row, i);
    selectRow(row);
    m_changed.set();
}

// The save action of m_changed. It has two halves, the inside text for the guest dialog and the
// members with their details for the tables. The second is tried even when the first fails, but
// the mark is cleared only when both succeed.
bool FamilyMembersDialog::save() {
    GuestTextEvent inside(GuestTextEvent::InsideText,
                          LeftWhole(controlText(Inside), kInsideSendLimit));
    // Without an owner, or when it does not accept the event, the text has reached no one and the
    // save counts as failed.
    const bool sent =
        m_owner && QCoreApplication::sendEvent(m_owner, &inside) && inside.isAccepted();
    m_details.resize(m_members.size());
    const bool saved =
        SaveMembersAndDetails(m_store, m_familyId, m_members, m_highestId, m_details);
    if (!sent || !saved) {
        return false;
    }
    m_changed.clear();
    return true;
}

void FamilyMembersDialog::controlNotify(int id, Notify what) {
    if (id == Names) {
        if (what == Notify::SelectionChanged) {
            selectRow(control<QListWidget>(Names)->currentRow());
        } else if (what == Notify::DoubleClicked) {
            editSelected();
        }
        return;
    }
    // Has to come before the shared branch for the mark lists, which would end the call without
    // opening the details.
    if (id == Marks && what == Notify::DoubleClicked) {
        editDetails();
        return;
    }
    if (id == Child || id == Rsvp || id == Marks) {
        // The mark lists follow the names list and never keep the focus: a
        // click on one selects that row in all three and the focus stays on
        // (or goes back to) the names.
        const int row = control<QListWidget>(id)->currentRow();
        // selectRow() sets the names first, so the notifications it causes in the mark lists find
        // equal rows and go no further.
        if (what == Notify::SelectionChanged && row != control<QListWidget>(Names)->currentRow()) {
            selectRow(row);
            control(Names)->setFocus();
        } else if (what == Notify::FocusIn) {
            control(Names)->setFocus();
        }
        return;
    }
    if (id == Inside) {
        if (what == Notify::Changed) {
            m_changed.set();
        } else if (what == Notify::FocusIn) {
            auto* edit = control<QPlainTextEdit>(Inside);
            QTextCursor cursor = edit->textCursor();
            // Moving the caret this way also drops any selection, so the first key typed does not
            // replace the text.
            cursor.movePosition(QTextCursor::Start);
            edit->setTextCursor(cursor);
        }
        return;
    }
    if (what != Notify::Clicked) {
        return;
    }
    switch (id) {
    case Add:
        addMember();
        break;
    case Delete:
        deleteSelected();
        break;
    case Details:
        editDetails();
        break;
    case Fill: {
        bool shortened = false;
        setControlText(Inside, FillInside(
                                   m_members,
                                   [this] {
                                       // sendEvent returns after the owner has handled the
                                       // question. The name is expected to arrive during that call
                                       // as a LastName message, which messageReceived() puts into
                                       // m_lastName. Without an owner the last known name is used,
                                       // at first an empty one.
                                       if (m_owner) {
                                           GuestTextEvent ask(GuestTextEvent::AskLastName,
                                                              QString(), this);
                                           QCoreApplication::sendEvent(m_owner, &ask);
                                       }
                                       return m_lastName;
                                   },
                                   &shortened));
        m_changed.set();
        if (shortened) {
            notify::Show(QStringLiteral("The names are longer than the %1 characters the inside "
                                        "text holds: the last ones were left out, with \"and "
                                        "family\" in their place.")
                             .arg(kInsideLimit),
                         QStringLiteral("Family Members"), notify::Icon::Information);
        }
        break;
    }
    case Clear:
        // Tested before the text is cleared; emptying an empty edit is no change.
        if (!controlText(Inside).isEmpty()) {
            m_changed.set();
        }
        setControlText(Inside, QString());
        break;
    case Help:
        ShowHelp(this, MainHelpFile(), HelpContext);
        control(Inside)->setFocus();
        break;
    default:
        break;
    }
}

bool FamilyMembersDialog::messageReceived(const post::MessageEvent& message) {
    if (message.message() != msg::GuestTextExchange) {
        return false;
    }
    // The cast relies on the message number alone, so whatever is sent under GuestTextExchange
    // must be a GuestTextEvent.
    const auto& text = static_cast<const GuestTextEvent&>(message);
    if (text.code() == GuestTextEvent::InsideText) {
        setControlText(Inside, text.text());
    } else if (text.code() == GuestTextEvent::LastName) {
        m_lastName = text.text();
    }
    return true;
}

// Saves before closing. save() clears the mark only on success, so it does not hide a failure from
// canClose().
void FamilyMembersDialog::okPressed() {
    m_changed.saveIfChanged();
    closeWindow(QDialog::Accepted);
}

bool FamilyMembersDialog::canClose() {
    return m_changed.query();
}

// ---- MemberEntryDialog ---------------------------------------------------------------

MemberEntryDialog::MemberEntryDialog(QWidget* parent, MemberEntry& entry)
    : TemplateDialog(tmpl::FamilyEntry(), parent), m_entry(entry) {
    CloseOnSessionEnd(this);
}

void MemberEntryDialog::setupWindow() {
    using namespace tmpl::familyentry;
    setControlText(Name, m_entry.name);
    // The names are written out in full because the family dialog's template namespace, opened
    // above for the file, has a Child and an Rsvp too.
    setChecked(tmpl::familyentry::Child, m_entry.isChild);
    setChecked(tmpl::familyentry::Rsvp, m_entry.hasRsvp);
    m_changed.clear();
}

// Writes straight into the caller's entry, which must outlive the dialog. It is the only method
// here that does, so until it runs the caller sees the old values.
void MemberEntryDialog::storeEntry() {
    using namespace tmpl::familyentry;
    m_entry.name = LeftWhole(controlText(Name), MemberNameLimit);
    m_entry.isChild = isChecked(tmpl::familyentry::Child);
    m_entry.hasRsvp = isChecked(tmpl::familyentry::Rsvp);
    m_changed.clear();
}

void MemberEntryDialog::controlNotify(int id, Notify what) {
    using namespace tmpl::familyentry;
    if ((id == Name && what == Notify::Changed) ||
        ((id == tmpl::familyentry::Child || id == tmpl::familyentry::Rsvp) &&
         what == Notify::Clicked)) {
        m_changed.set();
    } else if (id == tmpl::familyentry::Help && what == Notify::Clicked) {
        ShowHelp(this, MainHelpFile(), HelpContext);
        control(Name)->setFocus();
    }
}

void MemberEntryDialog::okPressed() {
    m_changed.saveIfChanged();
    closeWindow(QDialog::Accepted);
}

void MemberEntryDialog::cancelPressed() {
    // Cleared before the base class handles the button, so that canClose() finds no change to ask
    // about. The entry keeps its old values.
    m_changed.clear();
    TemplateDialog::cancelPressed();
}

bool MemberEntryDialog::canClose() {
    return m_changed.query();
}
