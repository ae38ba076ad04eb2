// SPDX-License-Identifier: GPL-3.0-or-later
// The "Your Wedding" dialog (command 1000): the couple's names, the wedding
// date, the return address and a single initial, edited in the open wedding
// record (WeddingRecord).
#pragma once

#include "toolkit/ChangedMark.h"
#include "toolkit/TemplateDialog.h"

class YourWeddingDialog : public TemplateDialog {
    Q_OBJECT

  public:
    // Control ids.
    enum : int {
        IdDate = 101,
        IdGroom = 102,
        IdBride = 103,
        IdAddress = 104,
        IdInitial = 105,
        IdHelp = 106,
    };

    explicit YourWeddingDialog(QWidget* owner = nullptr);

    bool isChanged() const { return m_changed.isSet(); }
    // The edit that last lost the focus, or 0.
    int lastEdit() const { return m_lastEdit; }

    // Puts every edit's text into the wedding record and stores it. Returns
    // whether it was stored; only then is the changed mark cleared.
    bool save();

  protected:
    void controlNotify(int id, Notify what) override;
    void okPressed() override;
    bool canClose() override;

  private:
    void load();
    void help();

    ChangedMark m_changed{QStringLiteral("Save changes?"), [this] { return save(); }};
    int m_lastEdit = 0;
};

// Runs the dialog modally over the main window.
void RunYourWeddingDialog(QWidget* owner);
