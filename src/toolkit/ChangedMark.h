// SPDX-License-Identifier: GPL-3.0-or-later
// The changed mark of a dialog or window that edits records, and the
// questions that go with it:
// - OK stores only when the mark is set (saveIfChanged);
// - Cancel, Esc and the close button drop the changes without a question
//   (clear, then close);
// - the ordinary closing path (after OK, after a failed store, when the
//   desktop session ends) asks the save question when the mark is still
//   set (query): Yes saves and agrees when the save went through, No agrees
//   without saving, Cancel refuses.
// A dialog asks with the caption "Attention!" and the stop icon, a window
// (checklist sheet, budget worksheet) with "Wedding Planner" and the
// question icon; both offer Yes, No and Cancel. A save that succeeds clears
// the mark; a failed one leaves it set, so the next close asks again.
//
//     class VendorDialog : public TemplateDialog {
//         ...
//         bool Save(); // stores the controls; false when the engine failed
//         ChangedMark m_changed{QStringLiteral("Save changes to vendor?"),
//                               [this] { return Save(); }};
//     };
//
//     VendorDialog::VendorDialog(QWidget* owner) : TemplateDialog(tmpl::Vendor(), owner) {
//         CloseOnSessionEnd(this);
//     }
//     void VendorDialog::setupWindow() { /* fill the controls */ m_changed.clear(); }
//     void VendorDialog::controlNotify(int id, Notify what) {
//         if (what == Notify::Changed) m_changed.set();
//     }
//     void VendorDialog::okPressed() {
//         m_changed.saveIfChanged();
//         closeWindow(QDialog::Accepted); // asks again when the save failed
//     }
//     void VendorDialog::cancelPressed() {
//         m_changed.clear();
//         TemplateDialog::cancelPressed();
//     }
//     bool VendorDialog::canClose() { return m_changed.query(); }
#pragma once

#include <QString>
#include <functional>

class QObject;
class TemplateDialog;

class ChangedMark {
  public:
    enum class Asker { Dialog, Window };

    // save stores the changes and returns whether they were stored.
    ChangedMark(QString question, std::function<bool()> save, Asker asker = Asker::Dialog);

    bool isSet() const { return m_set; }
    void set() { m_set = true; }
    void clear() { m_set = false; }

    // Saves when the mark is set. Returns whether nothing is left unsaved.
    bool saveIfChanged();
    // The close query: agrees at once without the mark, otherwise asks.
    bool query();

  private:
    bool runSave();

    QString m_question;
    std::function<bool()> m_save;
    Asker m_asker;
    bool m_set = false;
};

// When the desktop session ends while receiver lives, mayEnd decides: the
// session end is refused when it answers false.
void OnSessionEnd(QObject* receiver, std::function<bool()> mayEnd);
// The session end closes the dialog the ordinary way (the controls' checks,
// then its close query), and is refused when the dialog refuses to close.
void CloseOnSessionEnd(TemplateDialog* dialog);
