// SPDX-License-Identifier: GPL-3.0-or-later
// The gifts and the notes of the family on screen in the guest dialog. Both
// write only into the guest dialog's Guest record buffer; the family is
// stored by the guest dialog's OK.
#pragma once

#include "store/Engine.h"
#include "toolkit/ChangedMark.h"
#include "toolkit/TemplateDialog.h"

class GiftsInfoDialog : public TemplateDialog {
    Q_OBJECT

  public:
    GiftsInfoDialog(QWidget* parent, engine::TableHandle table, engine::RecordHandle record);
    bool isChanged() const { return m_changed.isSet(); }

  protected:
    void setupWindow() override;
    void controlNotify(int id, Notify what) override;
    void okPressed() override;
    bool canClose() override;

  private:
    // Puts the six texts and the two thank-you bits into the buffer.
    bool save();
    bool flagsField(engine::FieldNumber& field);

    engine::TableHandle m_table;
    engine::RecordHandle m_record;
    // Set until Setup has filled every control: a Setup stopped by an engine
    // failure leaves it set, so that closing the ordinary way asks.
    // The setup could not read what the dialog shows: it never stores.
    bool m_unread = false;
    ChangedMark m_changed{QStringLiteral("Save changes to gifts?"), [this] { return save(); }};
};

class GuestNotesDialog : public TemplateDialog {
    Q_OBJECT

  public:
    GuestNotesDialog(QWidget* parent, engine::RecordHandle record);
    bool isChanged() const { return m_changed.isSet(); }

  protected:
    void setupWindow() override;
    void controlNotify(int id, Notify what) override;
    void okPressed() override;
    bool canClose() override;

  private:
    bool save();

    engine::RecordHandle m_record;
    // Set until Setup has read the notes (see GiftsInfoDialog).
    // The setup could not read what the dialog shows: it never stores.
    bool m_unread = false;
    ChangedMark m_changed{QStringLiteral("Save changes to notes?"), [this] { return save(); }};
};
