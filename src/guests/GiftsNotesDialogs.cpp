// SPDX-License-Identifier: GPL-3.0-or-later
#include "guests/GiftsNotesDialogs.h"

#include "guests/GuestRecords.h"
#include "guests/GuestTemplates.h"
#include "help/ShowHelp.h"
#include "store/Errors.h"
#include "text/FieldText.h"
#include "toolkit/Shell.h"

#include <QPlainTextEdit>

namespace {

// Texts are taken from the edits at most this long.
constexpr int kSaveTextLimit = 254;

void CaretToStart(QPlainTextEdit* edit) {
    QTextCursor cursor = edit->textCursor();
    cursor.movePosition(QTextCursor::Start);
    edit->setTextCursor(cursor);
}

} // namespace

// ---- GiftsInfoDialog -----------------------------------------------------------------

namespace gifts = tmpl::guestgifts;

namespace {
// The six edits and the fields they show, in the order they are filled.
const struct {
    // setupWindow() and save() walk the same table, so each text goes back to the field it came
    // from.
    int id;
    guest::Field field;
} kGiftEdits[] = {
    {gifts::WeddingGift, guest::WeddingGift}, {gifts::WeddingStore, guest::WeddingStore},
    {gifts::WeddingDate, guest::WeddingDate}, {gifts::ShowerGift, guest::ShowerGift},
    {gifts::ShowerStore, guest::ShowerStore}, {gifts::ShowerDate, guest::ShowerDate}};
} // namespace

// Both handles belong to the caller and must stay valid while the dialog lives; nothing here opens
// or closes them.
GiftsInfoDialog::GiftsInfoDialog(QWidget* parent, engine::TableHandle table,
                                 engine::RecordHandle record)
    : TemplateDialog(tmpl::GuestGifts(), parent), m_table(table), m_record(record) {
    m_changed.set();
    CloseOnSessionEnd(this);
}

// Looks the field up by name in the open table. Like GetShortOrZero(), it answers true on success,
// the reverse of EngineFailed().
bool GiftsInfoDialog::flagsField(engine::FieldNumber& field) {
    return !EngineFailed(engine::FieldNumberOf(m_table, QStringLiteral("Flags"), field));
}

// Shows the six texts, then the two thank-you marks. If the flags cannot be read, it stops with
// the change mark still set and m_unread blocking save().
void GiftsInfoDialog::setupWindow() {
    for (const auto& edit : kGiftEdits) {
        setControlText(edit.id, FieldText(m_table, m_record, edit.field));
    }
    engine::FieldNumber field = 0;
    std::int16_t flags = 0;
    if (!flagsField(field) || !GetShortOrZero(m_record, field, flags)) {
        m_unread = true;
        return;
    }
    setChecked(gifts::WeddingThanks, (flags & guest::WeddingThanksSent) != 0);
    setChecked(gifts::ShowerThanks, (flags & guest::ShowerThanksSent) != 0);
    m_changed.clear();
}

// Copies the screen into the record buffer, texts first and flags last. A failure part way leaves
// the texts already copied in the buffer and keeps the change mark set.
bool GiftsInfoDialog::save() {
    if (m_unread) {
        // What the screen holds was never read whole: storing it could
        // overwrite the family's gifts with blanks.
        return false;
    }
    for (const auto& edit : kGiftEdits) {
        // PutFieldText() answers with an error, so a true result means failure here.
        if (PutFieldText(m_table, m_record, edit.field,
                         LeftWhole(controlText(edit.id), kSaveTextLimit))) {
            return false;
        }
    }
    // The flags are read again just before they are written, because the same field holds bits
    // this dialog does not show, and those must be kept.
    engine::FieldNumber field = 0;
    std::int16_t flags = 0;
    if (!flagsField(field) || !GetShortOrZero(m_record, field, flags)) {
        return false;
    }
    // Both thank-you bits are cleared first and then set from the boxes, so unchecking a box
    // removes its bit. The work is done unsigned and cast back to the signed short the field
    // stores.
    auto bits = static_cast<std::uint16_t>(flags) & ~guest::ThanksBits;
    if (isChecked(gifts::WeddingThanks)) {
        bits |= guest::WeddingThanksSent;
    }
    if (isChecked(gifts::ShowerThanks)) {
        bits |= guest::ShowerThanksSent;
    }
    if (EngineFailed(engine::PutShort(m_record, field, static_cast<std::int16_t>(bits)))) {
        return false;
    }
    m_changed.clear();
    return true;
}

void GiftsInfoDialog::controlNotify(int id, Notify what) {
    // A Changed from whichever control counts, while clicks count only on the two boxes; otherwise
    // the Help button would mark the gifts as changed.
    if (what == Notify::Changed ||
        (what == Notify::Clicked && (id == gifts::WeddingThanks || id == gifts::ShowerThanks))) {
        m_changed.set();
    } else if (what == Notify::Clicked && id == gifts::Help) {
        const quint32 context = HelpContext;
        control(gifts::WeddingGift)->setFocus();
        ShowHelp(this, MainHelpFile(), context);
    }
}

void GiftsInfoDialog::okPressed() {
    m_changed.saveIfChanged();
    closeWindow(QDialog::Accepted);
}

bool GiftsInfoDialog::canClose() {
    return m_changed.query();
}

// ---- GuestNotesDialog ----------------------------------------------------------------

namespace notes = tmpl::guestnotes;

// The record is the caller's, as in GiftsInfoDialog, and must stay valid while the dialog lives.
GuestNotesDialog::GuestNotesDialog(QWidget* parent, engine::RecordHandle record)
    : TemplateDialog(tmpl::GuestNotes(), parent), m_record(record) {
    m_changed.set();
    CloseOnSessionEnd(this);
}

void GuestNotesDialog::setupWindow() {
    bool read = false;
    const QString text = ReadNotes(m_record, guest::Notes, &read);
    // A failed read and empty notes both show an empty screen; the read flag tells them apart. On
    // failure the change mark stays set and save() refuses.
    if (!read) {
        m_unread = true;
        return;
    }
    setControlText(notes::Text, text);
    m_changed.clear();
}

bool GuestNotesDialog::save() {
    if (m_unread) {
        // The notes were never read: an empty screen must not replace them.
        return false;
    }
    // WriteNotes() answers true on success, unlike PutFieldText(). The notes are passed on whole,
    // without the cut the gift texts get.
    if (!WriteNotes(m_record, guest::Notes, controlText(notes::Text))) {
        return false;
    }
    m_changed.clear();
    return true;
}

void GuestNotesDialog::controlNotify(int id, Notify what) {
    if (id == notes::Text) {
        if (what == Notify::Changed) {
            m_changed.set();
        } else if (what == Notify::FocusIn) {
            // Focus puts the caret at the start and drops any selection, so typing does not
            // replace the notes.
            CaretToStart(control<QPlainTextEdit>(notes::Text));
        }
    } else if (id == notes::Help && what == Notify::Clicked) {
        const quint32 context = HelpContext;
        control(notes::Text)->setFocus();
        ShowHelp(this, MainHelpFile(), context);
    }
}

void GuestNotesDialog::okPressed() {
    // save() clears the mark only once the notes are in the buffer, so after a failed write the
    // mark is still set when the dialog goes on to close.
    m_changed.saveIfChanged();
    closeWindow(QDialog::Accepted);
}

bool GuestNotesDialog::canClose() {
    return m_changed.query();
}
