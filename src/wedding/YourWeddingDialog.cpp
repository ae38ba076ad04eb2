// SPDX-License-Identifier: GPL-3.0-or-later
#include "wedding/YourWeddingDialog.h"

#include "help/ShowHelp.h"
#include "store/Catalogue.h"
#include "store/Errors.h"
#include "store/Notify.h"
#include "text/FieldText.h"
#include "toolkit/Busy.h"
#include "toolkit/HelpContexts.h"
#include "toolkit/Shell.h"

#include <QPlainTextEdit>
#include <QTextCursor>

namespace {
using namespace dlg;

// clang-format off
const Control kYourWeddingControls[] = {
    {NoId, Kind::Static, "Wedding Date:", 8, 10, 62, 8, NoWrap},
    {YourWeddingDialog::IdDate, Kind::DateEdit, "", 74, 8, 40, 12, TabStop, 8, nullptr,
     helpctx::WeddingDate},
    {NoId, Kind::Static, "MM/DD/YY", 120, 10, 44, 8, NoWrap},
    {NoId, Kind::Static, "Groom:", 8, 28, 62, 8, NoWrap},
    {YourWeddingDialog::IdGroom, Kind::Edit, "", 74, 26, 112, 12, TabStop, 25, nullptr,
     helpctx::WeddingGroom},
    {NoId, Kind::Static, "Bride:", 8, 46, 62, 8, NoWrap},
    {YourWeddingDialog::IdBride, Kind::Edit, "", 74, 44, 112, 12, TabStop, 25, nullptr,
     helpctx::WeddingBride},
    {NoId, Kind::Static, "Return address (including name):", 8, 64, 178, 8, NoWrap},
    {YourWeddingDialog::IdAddress, Kind::MultiLineEdit, "", 8, 74, 178, 44, TabStop | WantReturn,
     119, nullptr, helpctx::WeddingReturnAddress},
    {NoId, Kind::Static, "Single Initial:", 8, 128, 62, 8, NoWrap},
    {YourWeddingDialog::IdInitial, Kind::Edit, "", 74, 126, 16, 12, TabStop | AlignCenter, 1,
     nullptr, helpctx::WeddingInitial},
    {IdOk, Kind::DefPushButton, "OK", 200, 8, 44, 14},
    {IdCancel, Kind::PushButton, "Cancel", 200, 26, 44, 14},
    {YourWeddingDialog::IdHelp, Kind::PushButton, "&Help", 200, 44, 44, 14},
};
// clang-format on
const Template kYourWedding{"YourWedding", "Your Wedding", 252, 146, kYourWeddingControls};

// Relies on the edits' ids running without a gap from IdDate (101) to IdInitial (105). IdHelp
// (106) falls just outside, so a new edit needs an id inside this range for its changes and focus
// to be followed.
bool IsEdit(int id) {
    return id >= YourWeddingDialog::IdDate && id <= YourWeddingDialog::IdInitial;
}
} // namespace

YourWeddingDialog::YourWeddingDialog(QWidget* owner) : TemplateDialog(kYourWedding, owner) {
    load();
}

// With no wedding record open the edits keep the empty text of the template, and the dialog still
// starts as unchanged.
void YourWeddingDialog::load() {
    const TableRecord& w = WeddingRecord;
    if (w.isOpen()) {
        setControlText(IdDate, FieldText(w.table(), w.record(), wedd::Date));
        setControlText(IdGroom, FieldText(w.table(), w.record(), wedd::Groom));
        setControlText(IdBride, FieldText(w.table(), w.record(), wedd::Bride));
        setControlText(IdAddress, FieldText(w.table(), w.record(), wedd::Address));
        setControlText(IdInitial, FieldText(w.table(), w.record(), wedd::Initial));
    }
    // Comes after the edits are filled, so that a Changed notice raised by setting their text does
    // not count as the user's edit.
    m_changed.clear();
}

bool YourWeddingDialog::save() {
    Busy busy;
    const TableRecord& w = WeddingRecord;
    // A field that cannot take its text is left to the update below, which
    // reports any failure of the record.
    PutFieldText(w.table(), w.record(), wedd::Date, controlText(IdDate));
    PutFieldText(w.table(), w.record(), wedd::Bride, controlText(IdBride));
    PutFieldText(w.table(), w.record(), wedd::Groom, controlText(IdGroom));
    PutFieldText(w.table(), w.record(), wedd::Address, controlText(IdAddress));
    PutFieldText(w.table(), w.record(), wedd::Initial, controlText(IdInitial));
    // On failure the return skips the clear below, so the texts still count as unsaved.
    if (EngineFailed(engine::UpdateRecord(w.record()))) {
        return false;
    }
    m_changed.clear();
    return true;
}

void YourWeddingDialog::controlNotify(int id, Notify what) {
    if (IsEdit(id)) {
        switch (what) {
        case Notify::Changed:
            m_changed.set();
            break;
        case Notify::FocusOut:
            // Noted on leaving, because a click on Help can take the focus before help() runs.
            // Going from Groom to the Help button leaves 102 here, and help() returns the focus
            // there.
            m_lastEdit = id;
            break;
        case Notify::FocusIn:
            if (id == IdAddress) {
                // Tabbing into the address must not select all of it.
                if (auto* edit = control<QPlainTextEdit>(IdAddress)) {
                    QTextCursor cursor = edit->textCursor();
                    // Moves the anchor along with the position, which collapses the selection to
                    // its start: 0 to 30 selected becomes a caret at 0. With nothing selected the
                    // caret stays where it is.
                    cursor.setPosition(cursor.selectionStart());
                    // textCursor() gave a copy, so the edit changes only once the cursor is set
                    // back.
                    edit->setTextCursor(cursor);
                }
            }
            break;
        default:
            break;
        }
    } else if (id == IdHelp && what == Notify::Clicked) {
        help();
    }
    // The base class gets every notice, including those handled above.
    TemplateDialog::controlNotify(id, what);
}

void YourWeddingDialog::help() {
    // Copied before the focus moves, since HelpContext is a global that the focus events from
    // setFocus() could change.
    const quint32 context = HelpContext;
    // 0 means that no edit has lost the focus yet; the date edit then takes it.
    if (QWidget* edit = control(m_lastEdit != 0 ? m_lastEdit : int(IdDate))) {
        edit->setFocus(Qt::OtherFocusReason);
    }
    ShowHelp(this, MainHelpFile(), context);
}

void YourWeddingDialog::okPressed() {
    // The date is checked before anything is stored: a mistyped date would
    // otherwise blank the stored wedding date while the dialog stays open.
    if (!controlsCanClose()) {
        return;
    }
    m_changed.saveIfChanged();
    closeWindow(QDialog::Accepted);
}

bool YourWeddingDialog::canClose() {
    // The question and the call to save() both come from m_changed, which was built with them; its
    // answer decides whether the dialog may close.
    return m_changed.query();
}

void RunYourWeddingDialog(QWidget* owner) {
    YourWeddingDialog dialog(owner);
    // Blocks until the dialog closes. The result is not needed, as save() has already written to
    // the record itself.
    dialog.exec();
}
