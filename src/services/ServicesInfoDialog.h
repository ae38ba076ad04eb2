// SPDX-License-Identifier: GPL-3.0-or-later
// The services dialog: where the vendors hired for the wedding are kept. It
// owns the Vendor table for as long as it is open, shows one vendor at a
// time and leads the user round the loop "pick a vendor in the name list,
// edit it, OK, pick the next". The name list's Print prints the vendor's
// supplier info sheet.
#pragma once

#include "services/VendorRecords.h"
#include "store/Errors.h"
#include "toolkit/ChangedMark.h"
#include "toolkit/NameListDialog.h"
#include "toolkit/TemplateDialog.h"

class ServicesInfoDialog : public TemplateDialog {
    Q_OBJECT

  public:
    // Opens (creating on first use) the Vendor table. When that fails the
    // dialog must not be shown: see opened().
    explicit ServicesInfoDialog(QWidget* parent);
    ~ServicesInfoDialog() override;

    // Shows that vendor first instead of the name list (when it exists);
    // from there on the dialog runs as always. Call before exec().
    void startAtVendor(std::int16_t id) { m_startVendor = id; }

    // The table is open and the dialog may run.
    bool opened() const { return m_store.isOpen(); }
    VendorStore& store() { return m_store; }
    // The screen differs from what was last stored or loaded.
    bool isChanged() const { return m_changed.isSet(); }
    // The record buffer holds a new vendor that is not stored yet.
    bool isNew() const { return m_new; }

    // Asked when the desktop session ends with the dialog open: the
    // controls' own checks, then "Save changes to vendor?" when the vendor
    // was changed. True when the session may end.
    bool queryEndSession();

  protected:
    void setupWindow() override;
    void controlNotify(int id, Notify what) override;
    void okPressed() override;
    void cancelPressed() override;
    bool messageReceived(const post::MessageEvent& message) override;

  private:
    // Screen operations.
    // False when no vendor number could be drawn (nothing was prepared).
    bool newVendor();
    bool load();
    bool save();
    // Refuses a vendor without a name (the name list could never reach it)
    // and a quote that is not an amount (it would be stored as 0.00), each
    // with a box and the focus on its edit; then saves.
    bool saveChecked();
    // Opens a fresh name list of every vendor, or prepares a new vendor when
    // there is none.
    void openNameList();
    void NameListResult(NameListAction action, const QString& line);
    void printSheet();
    // "Payments...": the vendor's payments, after saving a new or changed
    // vendor.
    void showPayments();
    // Ends the dialog and gives the keyboard back to the window beneath.
    void finish(int result);
    void showCorrupted();
    VendorTexts screenTexts() const;
    void showTexts(const VendorTexts& texts);

    VendorStore m_store;
    ChangedMark m_changed{QStringLiteral("Save changes to vendor?"),
                          [this] { return saveChecked(); }};
    bool m_new = false;
    // EngineFailureCount() when the dialog was made.
    int m_failuresAtOpen = EngineFailureCount();
    std::int16_t m_startVendor = 0;
};
