// SPDX-License-Identifier: GPL-3.0-or-later
#include "guests/GuestInfoDialog.h"

#include "guests/FamilyMembersDialog.h"
#include "guests/GiftsNotesDialogs.h"
#include "guests/GuestMessages.h"
#include "guests/GuestReports.h"
#include "guests/GuestTemplates.h"
#include "help/ShowHelp.h"
#include "print/PrintSettings.h"
#include "store/Errors.h"
#include "store/Notify.h"
#include "text/FieldText.h"
#include "toolkit/Busy.h"
#include "toolkit/NameListDialog.h"
#include "toolkit/PhoneEdit.h"
#include "toolkit/Shell.h"

#include <QLineEdit>
#include <QPlainTextEdit>

using namespace tmpl::mainguest;

namespace {
// Texts handed to SaveFamily are read from the edits at most this long.
constexpr int kSaveTextLimit = 254;
// Caps the last name sent back for AskLastName, separately from the limit used when saving.
constexpr int kLastNameAnswerLimit = 255;
} // namespace

// Opens the tables but shows nothing yet: the outcome is kept in m_open for setupWindow to act on.
// The busy state begun here lasts until setupWindow or openFirstNameList resets it.
// m_failuresAtOpen is initialised before this body runs, so a failure while opening already counts
// for cancelPressed.
GuestInfoDialog::GuestInfoDialog(QWidget* parent) : TemplateDialog(tmpl::MainGuest(), parent) {
    m_busy.emplace();
    if (auto* phone = control<QLineEdit>(Phone)) {
        FormatPhoneOnFocusOut(phone);
    }
    m_open = m_store.OpenGuestTables();
    OnSessionEnd(this, [this] { return queryEndSession(); });
}

GuestInfoDialog::~GuestInfoDialog() = default;

// Chooses one of three starts: close again when the tables did not open, go straight to a new
// family when the list is empty, or open the name list. Each path must end the busy state, the
// last one through openFirstNameList.
void GuestInfoDialog::setupWindow() {
    if (!m_open) {
        // The tables could not be opened (the box has been shown): a count
        // of 0 would offer a new family as if the list were empty.
        m_busy.reset();
        // Queued, so that the dialog closes from the event loop and not in the middle of its own
        // setup.
        QMetaObject::invokeMethod(this, &GuestInfoDialog::finish, Qt::QueuedConnection);
        return;
    }
    if (m_store.familyCount() == 0) {
        newFamily();
        m_busy.reset();
        return;
    }
    // Behind the first name list the screen looks as it does for a new
    // family (no family is prepared until the list says what to do).
    setChecked(Bride, true);
    // The name list opens once this dialog is on the screen.
    QMetaObject::invokeMethod(this, &GuestInfoDialog::openFirstNameList, Qt::QueuedConnection);
}

// The busy state has to end before openNameList, which does not return until the modal list is
// closed.
void GuestInfoDialog::openFirstNameList() {
    m_busy.reset();
    openNameList();
    focusLastName();
}

void GuestInfoDialog::focusLastName() {
    if (QWidget* edit = control(LastName)) {
        edit->setFocus();
    }
}

// Prepares a family in the record buffer and resets the screen to match. Nothing is stored until
// save() runs, and m_new then makes SaveFamily insert a row instead of updating one. On failure
// the controls, m_new and the changed mark stay as they were.
bool GuestInfoDialog::newFamily() {
    if (!m_store.NewFamily()) {
        // No number could be drawn (its box has been shown): no new family.
        return false;
    }
    setControlText(LastName, {});
    setControlText(Address, {});
    setControlText(Phone, {});
    setChecked(Bride, true);
    setChecked(Groom, false);
    setChecked(Announcement, false);
    setChecked(Ceremony, false);
    setChecked(Reception, false);
    m_new = true;
    // Cleared after the controls are filled, because a Changed notification from the text edits
    // sets the mark.
    m_changed.clear();
    // Typing goes into the family that was just started.
    focusLastName();
    return true;
}

// Fills the screen from the row the store stands on, so FindFamily must have succeeded first. The
// record is read again here, which replaces whatever the buffer held.
bool GuestInfoDialog::load() {
    const engine::TableHandle table = m_store.guestTable();
    const engine::RecordHandle record = m_store.guestRecord();
    if (EngineFailed(engine::ReadRecord(record))) {
        return false;
    }
    setControlText(LastName, FieldText(table, record, guest::FamilyName));
    setControlText(Address, FieldText(table, record, guest::Address));
    setControlText(Phone, FieldText(table, record, guest::Phone));
    engine::FieldNumber flagsField = 0;
    std::int16_t flags = 0;
    // The flags field is located by its name in the table. An empty field reads as zero, which
    // leaves all five choices unticked.
    if (EngineFailed(engine::FieldNumberOf(table, QStringLiteral("Flags"), flagsField)) ||
        !GetShortOrZero(record, flagsField, flags)) {
        return false;
    }
    const auto has = [flags](std::uint16_t bit) { return (flags & bit) != 0; };
    setChecked(Groom, has(guest::GuestOfGroom));
    setChecked(Bride, has(guest::GuestOfBride));
    setChecked(Announcement, has(guest::SendAnnouncement));
    setChecked(Ceremony, has(guest::InviteCeremony));
    setChecked(Reception, has(guest::InviteReception));
    m_changed.clear();
    m_new = false;
    focusLastName();
    return true;
}

// Collects the five choices into one bit mask and hands it to SaveFamily with the three texts.
// With only Bride and Reception ticked, bits is GuestOfBride | InviteReception. The changed mark
// and m_new are reset only after success, so a failed save can be repeated and a new family is
// still inserted.
bool GuestInfoDialog::save() {
    std::uint16_t bits = 0;
    const struct {
        int id;
        std::uint16_t bit;
    } choices[] = {{Groom, guest::GuestOfGroom},
                   {Bride, guest::GuestOfBride},
                   {Announcement, guest::SendAnnouncement},
                   {Ceremony, guest::InviteCeremony},
                   {Reception, guest::InviteReception}};
    for (const auto& choice : choices) {
        if (isChecked(choice.id)) {
            bits |= choice.bit;
        }
    }
    if (!m_store.SaveFamily(LeftWhole(controlText(LastName), kSaveTextLimit),
                            LeftWhole(controlText(Address), kSaveTextLimit),
                            LeftWhole(controlText(Phone), kSaveTextLimit), bits, m_new)) {
        return false;
    }
    m_changed.clear();
    m_new = false;
    return true;
}

void GuestInfoDialog::openNameList() {
    if (m_store.familyCount() == 0) {
        newFamily();
        return;
    }
    // The list is built afresh on each call, so it reflects families added, renamed or deleted
    // since the last one. Its lines carry the family number that NameListResult later extracts
    // with FamilyIdOfLine.
    NameListDialog list(this);
    for (const QString& line : m_store.ListFamilies()) {
        list.AddName(line);
    }
    list.exec();
    activateWindow();
}

// Closes without asking about changes, since the mark is cleared first. The qualified call goes
// straight to QDialog's done, past any override.
void GuestInfoDialog::finish() {
    m_changed.clear();
    QDialog::done(QDialog::Rejected);
}

// Carries out what the user picked in the name list. Edit, Delete and Print find the family by the
// number in the line, not by its name, so families with equal names stay distinct.
void GuestInfoDialog::NameListResult(NameListAction action, const QString& line) {
    switch (action) {
    case NameListAction::Edit:
        if (m_store.FindFamily(FamilyIdOfLine(line))) {
            load();
        }
        break;
    case NameListAction::Add:
        if (!newFamily()) {
            // Without a number there is no family to edit, so the user is returned to the list.
            openNameList();
        }
        break;
    case NameListAction::Delete:
        // The family is loaded before the question, so the screen behind the box shows what would
        // be deleted. DeleteFamily then works on the row found here.
        if (!m_store.FindFamily(FamilyIdOfLine(line)) || !load()) {
            break;
        }
        if (notify::Show(line, QStringLiteral("Delete?"), notify::Icon::Question,
                         notify::Buttons::YesNo) == notify::AnswerYes) {
            m_store.DeleteFamily();
        }
        // The list returns after either answer. If the last family was deleted, openNameList
        // prepares a new one instead.
        openNameList();
        break;
    case NameListAction::Close:
        finish();
        break;
    case NameListAction::Print:
        if (m_store.FindFamily(FamilyIdOfLine(line)) && load()) {
            printSheet();
            openNameList();
        }
        break;
    }
}

void GuestInfoDialog::printSheet() {
    const std::unique_ptr<PrintDevice> device =
        GetPrinterDC(this, QStringLiteral("Guest Info Sheet"));
    // No device means no sheet is printed, and the caller carries on as usual.
    if (device) {
        PrintGuestSheet(m_store, *device);
    }
}

// Serves the Family Members dialog, which reads and sets the inside text through this dialog's
// record buffer. Codes are read by direction: AskInside and LastName are both 1, and a 1 arriving
// here is AskInside.
void GuestInfoDialog::textExchange(GuestTextEvent& event) {
    switch (event.code()) {
    case GuestTextEvent::InsideText:
        event.setAccepted(m_store.PutInside(event.text()));
        break;
    case GuestTextEvent::AskInside:
        // replyTo is a guarded pointer and turns null if the asker has been destroyed.
        if (event.replyTo()) {
            GuestTextEvent answer(GuestTextEvent::InsideText, m_store.GetInside());
            // Sent, not posted: the answer lives on the stack, and the asker receives it before
            // its own request returns.
            QCoreApplication::sendEvent(event.replyTo(), &answer);
        }
        break;
    case GuestTextEvent::AskLastName:
        if (event.replyTo()) {
            GuestTextEvent answer(GuestTextEvent::LastName,
                                  LeftWhole(controlText(LastName), kLastNameAnswerLimit));
            QCoreApplication::sendEvent(event.replyTo(), &answer);
        }
        break;
    default:
        break;
    }
}

bool GuestInfoDialog::event(QEvent* event) {
    // The text exchange answers through the event itself (accepted or not),
    // so it is taken before the base class hands messages on read-only.
    if (event->type() == post::MessageEvent::eventType() &&
        static_cast<post::MessageEvent*>(event)->message() == msg::GuestTextExchange) {
        textExchange(*static_cast<GuestTextEvent*>(event));
        return true;
    }
    return TemplateDialog::event(event);
}

// The message number decides the cast, so only NameListResultEvent objects may carry
// msg::NameListResult. True tells the caller that the message was handled.
bool GuestInfoDialog::messageReceived(const post::MessageEvent& message) {
    if (message.message() == msg::NameListResult) {
        const auto& result = static_cast<const NameListResultEvent&>(message);
        NameListResult(result.action(), result.line());
        return true;
    }
    return false;
}

// Text edits mark the family as changed on Changed, while the check boxes do so on Clicked. Only
// clicks reach the second switch, because every other notification returns from the first.
void GuestInfoDialog::controlNotify(int id, Notify what) {
    switch (what) {
    case Notify::Changed:
        if (id == LastName || id == Address || id == Phone) {
            m_changed.set();
        }
        return;
    case Notify::FocusIn:
        if (id == Address) {
            if (auto* edit = control<QPlainTextEdit>(Address)) {
                // textCursor() returns a copy, so the move takes effect only when the cursor is
                // set back. It also drops any selection.
                QTextCursor cursor = edit->textCursor();
                cursor.movePosition(QTextCursor::Start);
                edit->setTextCursor(cursor);
            }
        }
        return;
    case Notify::Clicked:
        break;
    default:
        return;
    }
    switch (id) {
    case Bride:
    case Groom:
    case Announcement:
    case Ceremony:
    case Reception:
        m_changed.set();
        break;
    case Help:
        ShowHelp(this, MainHelpFile(), HelpContext);
        focusLastName();
        break;
    case Family: {
        const std::int16_t id = m_store.currentFamilyId();
        FamilyMembersDialog members(this, id, m_store);
        members.exec();
        activateWindow();
        // Set whatever happened in the members dialog, because it may have put a new inside text
        // into the record buffer, which reaches the table only when this family is saved.
        m_changed.set();
        break;
    }
    case Gifts: {
        // This dialog and the notes dialog work on the same record handle that save() writes, so
        // the mark is set after either of them closes.
        GiftsInfoDialog gifts(this, m_store.guestTable(), m_store.guestRecord());
        gifts.exec();
        activateWindow();
        m_changed.set();
        break;
    }
    case Notes: {
        GuestNotesDialog notes(this, m_store.guestRecord());
        notes.exec();
        activateWindow();
        m_changed.set();
        break;
    }
    default:
        break;
    }
}

// A failed save keeps the dialog open with its contents and mark intact, so OK can be pressed
// again.
void GuestInfoDialog::okPressed() {
    if (!save()) {
        notify::Show(QStringLiteral("Error saving guest info."), QStringLiteral("Error..."),
                     notify::Icon::Stop, notify::Buttons::Ok);
        return;
    }
    if (m_store.familyCount() > 0) {
        openNameList();
    } else {
        QDialog::done(QDialog::Accepted);
    }
}

// Gives up the screen's edits and returns to the name list. With no stored family there is nothing
// to list, so the dialog closes instead.
void GuestInfoDialog::cancelPressed() {
    m_changed.clear();
    // After an engine failure while the dialog was open, Cancel closes it.
    if (m_store.familyCount() == 0 || EngineFailureCount() != m_failuresAtOpen) {
        QDialog::done(QDialog::Rejected);
        return;
    }
    openNameList();
}

// The mark was built with its question and with save() as the action, so storing from here follows
// the same path as OK.
bool GuestInfoDialog::queryEndSession() {
    return m_changed.query();
}
