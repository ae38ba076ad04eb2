// SPDX-License-Identifier: GPL-3.0-or-later
#include "guests/GuestCsvCommands.h"

#include "guests/GuestCsv.h"
#include "guests/Guests.h"
#include "store/Notify.h"
#include "store/TestHooks.h"
#include "toolkit/Busy.h"
#include "toolkit/CsvFile.h"
#include "toolkit/DialogTemplate.h"
#include "toolkit/TemplateDialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Runs the guest list's export and import commands from the choice of a file to the closing
// message. Export asks for a path first, then builds the whole file in memory and writes it.
// Import reads a size-limited file, parses it, compares it with the store, lets the user tick
// families in a preview dialog and adds the ticked ones. Each step must succeed before the next
// starts, and a cancelled dialog ends the command without a message. Both commands get their path
// through one function, which a replaceable chooser can answer in place of the file dialog.
GuestFileChooser g_chooser;

const QString kExportCaption = QStringLiteral("Export guests");
const QString kImportCaption = QStringLiteral("Import guests");

QString StartFolder() {
    // The empty check has to come first: QDir treats an empty path as the current directory, which
    // would pass exists() and be returned as an empty start folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

QString ChooseFile(QWidget* parent, GuestFileDialog kind) {
    // A chooser that is set answers at once and no dialog opens; its result, empty or not, goes to
    // the caller as it is.
    if (g_chooser) {
        return g_chooser(kind);
    }
    const bool save = kind == GuestFileDialog::Save;
    QFileDialog dialog(parent, save ? kExportCaption : kImportCaption, StartFolder(),
                       QStringLiteral("Spreadsheet files (*.csv);;All files (*)"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save) {
        // The suffix is added only to a name typed without one, so "Family" is saved as
        // "Family.csv".
        dialog.setDefaultSuffix(QStringLiteral("csv"));
        dialog.selectFile(QStringLiteral("Guests.csv"));
    }
    // An empty path stands for a cancelled dialog, and both commands return quietly on it.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().first();
}

void ShowError(const QString& text, const QString& caption) {
    notify::Show(text, caption, notify::Icon::Stop, notify::Buttons::Ok);
}

namespace preview {
enum Id { Summary = 101, Families = 102, RefusedLabel = 103, Refused = 104, Format = 105 };
using namespace dlg;
// The numbers after each text are left, top, width and height in the template's units. The wide
// controls run from 7 to 273 in a width of 280, which leaves 7 on both sides; the buttons span 83
// to 197, which leaves 83 on both sides. Moving one control means checking the others and the
// template's size. The dialog's constructor and showSummary fill in the blank texts.
const Control kControls[] = {
    {Format, Kind::Static, "", 7, 6, 266, 10, NoWrap},
    {Summary, Kind::Static, "", 7, 18, 266, 10, NoWrap},
    {Families, Kind::ListBox, "", 7, 30, 266, 88, NoStyle},
    {RefusedLabel, Kind::Static, "", 7, 123, 266, 10, NoWrap},
    {Refused, Kind::ListBox, "", 7, 135, 266, 50, NoStyle},
    {IdOk, Kind::DefPushButton, "OK", 83, 192, 50, 14},
    {IdCancel, Kind::PushButton, "Cancel", 147, 192, 50, 14},
};
const Template kTemplate{"ImportGuests", "Import guests", 280, 212, kControls,
                         LayoutFace,     LayoutPointSize};
} // namespace preview

// Only a count of exactly 1 takes the singular: 1 gives "1 family", 0 gives "0 families".
QString Counted(int count, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(count).arg(QString::fromLatin1(count == 1 ? one : many));
}

// What the file would add, and the rows it refuses; OK adds the families
// whose box is ticked. Families already in the guest list start unticked.
class ImportPreviewDialog : public TemplateDialog {
  public:
    // Needs an import that CheckAgainstStore has already been through, since the ticks, the
    // "already in the guest list" notes and the table numbers shown come from what it sets.
    ImportPreviewDialog(const guestcsv::Import& import, QWidget* parent)
        : TemplateDialog(preview::kTemplate, parent), m_import(import) {
        control(preview::Families)->setAccessibleName(QStringLiteral("Guests to add"));
        control(preview::Refused)->setAccessibleName(QStringLiteral("Rows refused"));
        setControlText(preview::Format,
                       QStringLiteral("Read as %1, with the fields separated by %2.")
                           .arg(import.encoding == QLatin1String("UTF-8")
                                    ? import.encoding
                                    : import.encoding + QStringLiteral(" (the file is not UTF-8)"),
                                guestcsv::SeparatorName(import.separator)));
        auto* list = control<QListWidget>(preview::Families);
        for (qsizetype f = 0; f < import.families.size(); ++f) {
            const guestcsv::ImportedFamily& family = import.families.at(f);
            auto* item = new QListWidgetItem(
                family.exists ? family.lastName + QStringLiteral(" (already in the guest list)")
                              : family.lastName,
                list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(family.chosen ? Qt::Checked : Qt::Unchecked);
            // Ties the item to its family's index, because list rows don't match family indexes:
            // with two members in family 0, family 1 sits on row 3.
            m_familyItems.insert(item, f);
            for (const guestcsv::ImportedMember& member : family.members) {
                QString line = QStringLiteral("    ") + member.name;
                if (member.isChild) {
                    line += QStringLiteral(" (child)");
                }
                if (member.hasRsvp) {
                    line += QStringLiteral(" (RSVP)");
                }
                // 0 means no seat, so such a member is listed without a table.
                if (member.tableId != 0) {
                    line += QStringLiteral(" (table %1)").arg(member.tableId);
                }
                list->addItem(line);
            }
        }
        // Connected after the list is filled, so setting the first ticks doesn't run the handler.
        // Member lines aren't in the map, and a change to one of them is ignored.
        connect(list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
            const auto found = m_familyItems.constFind(item);
            if (found != m_familyItems.constEnd()) {
                m_import.families[*found].chosen = item->checkState() == Qt::Checked;
                showSummary();
            }
        });
        QStringList label;
        if (!import.refused.isEmpty()) {
            label << QStringLiteral("Rows not imported: %1").arg(import.refused.size());
        }
        if (!import.unseated.isEmpty()) {
            label << QStringLiteral("Seats not taken: %1").arg(import.unseated.size());
        }
        // Two refused rows and one lost seat give "Rows not imported: 2; Seats not taken: 1"; a
        // part whose count is zero is left out.
        setControlText(preview::RefusedLabel, label.isEmpty()
                                                  ? QStringLiteral("Every row can be imported.")
                                                  : label.join(QStringLiteral("; ")));
        auto* refused = control<QListWidget>(preview::Refused);
        for (const guestcsv::RefusedRow& row : import.refused) {
            // The reason is put in last, so a percent sign followed by a digit inside it isn't
            // taken for a placeholder.
            refused->addItem(QStringLiteral("Line %1: %2").arg(row.line).arg(row.reason));
        }
        for (const guestcsv::RefusedRow& row : import.unseated) {
            refused->addItem(QStringLiteral("Line %1: %2").arg(row.line).arg(row.reason));
        }
        // Sets the first summary and the OK button's state, which the handler above updates only
        // after a change.
        showSummary();
    }

    // The families as the user left them chosen.
    const guestcsv::Import& import() const { return m_import; }

  private:
    // Counts afresh from the chosen flags on each call, so a flag must be changed before this
    // runs. With one ticked family of three members and one unticked, it shows "1 family with 3
    // members will be added."
    void showSummary() {
        const int families = m_import.chosenFamilies();
        const int members = m_import.chosenMembers();
        setControlText(preview::Summary, m_import.families.isEmpty()
                                             ? QStringLiteral("The file holds no guests to add.")
                                             : QStringLiteral("%1 with %2 will be added.")
                                                   .arg(Counted(families, "family", "families"),
                                                        Counted(members, "member", "members")));
        // With no family ticked there is nothing to add, so OK is disabled until one is.
        control(dlg::IdOk)->setEnabled(families > 0);
    }

    // The dialog's own copy: ticking changes the flags here and not in the caller's import, so the
    // caller must read the result through import().
    guestcsv::Import m_import;
    // The indexes point into m_import.families, so that vector must keep its order and size while
    // the dialog lives.
    QHash<QListWidgetItem*, qsizetype> m_familyItems;
};

} // namespace

void SetGuestFileChooserForTests(GuestFileChooser chooser) {
    // Registers how to clear the chooser, so that one test's choice doesn't carry over into the
    // next once the hooks are reset.
    RegisterTestHookReset(&g_chooser, [] { g_chooser = nullptr; });
    g_chooser = std::move(chooser);
}

void ExportGuestsCommand(QWidget* parent) {
    const QString path = ChooseFile(parent, GuestFileDialog::Save);
    if (path.isEmpty()) {
        return;
    }
    Busy busy;
    bool ok = false;
    int families = 0;
    int guests = 0;
    const QByteArray bytes = guestcsv::ExportGuests(ok, &families, &guests);
    // ExportGuests has already shown the engine's message, so none is added here. Nothing has been
    // written to the path yet.
    if (!ok) {
        return;
    }
    const bool written = WriteCsvFile(path, bytes);
    // The busy state ends before either message box waits for the user.
    busy.done();
    if (!written) {
        ShowError(
            QStringLiteral("The file %1 could not be written.").arg(QDir::toNativeSeparators(path)),
            kExportCaption);
        return;
    }
    // One arg call fills all three places in a single pass, so a path that contains "%1" is shown
    // unchanged.
    notify::Show(QStringLiteral("%1 and %2 were written to %3.")
                     .arg(Counted(families, "family", "families"),
                          Counted(guests, "guest", "guests"), QDir::toNativeSeparators(path)),
                 kExportCaption, notify::Icon::Information, notify::Buttons::Ok);
}

void ImportGuestsCommand(QWidget* parent) {
    const QString path = ChooseFile(parent, GuestFileDialog::Open);
    if (path.isEmpty()) {
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(
            QStringLiteral("The file %1 could not be read.").arg(QDir::toNativeSeparators(path)),
            kImportCaption);
        return;
    }
    // Checked before reading, so that an oversized file is turned down without loading it.
    if (file.size() > kGuestFileLimit) {
        ShowError(QStringLiteral("The file is too large for a guest list."), kImportCaption);
        return;
    }
    // The read has its own bound, so a file that grows after the size check still can't bring in
    // more than one byte over the limit.
    const QByteArray bytes = file.read(kGuestFileLimit + 1);
    file.close();
    guestcsv::Import import = guestcsv::ReadGuests(bytes);
    // A file-level error means there is no usable list, so this ends the import before the store
    // is consulted.
    if (!import.fileError.isEmpty()) {
        ShowError(import.fileError, kImportCaption);
        return;
    }
    // The engine's own box has told what failed; this one adds what it means for the import.
    if (!guestcsv::CheckAgainstStore(import)) {
        ShowError(QStringLiteral("No guests were added."), kImportCaption);
        return;
    }
    ImportPreviewDialog dialog(import, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // Refers to the copy inside the dialog, which must outlive every use of it below; the local
    // import still has the ticks from before the dialog.
    const guestcsv::Import& chosen = dialog.import();
    if (chosen.chosenFamilies() == 0) {
        return;
    }
    Busy busy;
    // The whole list is passed, unticked families included; the chosen flags decide which are
    // added.
    const bool added = guestcsv::AddFamilies(chosen.families);
    busy.done();
    if (!added) {
        ShowError(QStringLiteral("No guests were added."), kImportCaption);
        return;
    }
    // The counts come from the chosen flags, which match what was stored because AddFamilies adds
    // all the chosen families or none.
    notify::Show(QStringLiteral("%1 with %2 were added.")
                     .arg(Counted(chosen.chosenFamilies(), "family", "families"),
                          Counted(chosen.chosenMembers(), "guest", "guests")),
                 kImportCaption, notify::Icon::Information, notify::Buttons::Ok);
}
