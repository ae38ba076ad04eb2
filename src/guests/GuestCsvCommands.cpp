#include "guests/GuestCsvCommands.h"

#include "guests/GuestCsv.h"
#include "guests/Guests.h"
#include "store/Notify.h"
#include "store/TestHooks.h"
#include "toolkit/Busy.h"
#include "toolkit/DialogTemplate.h"
#include "toolkit/TemplateDialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

GuestFileChooser g_chooser;

const QString kExportCaption = QStringLiteral("Export guests");
const QString kImportCaption = QStringLiteral("Import guests");

QString StartFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

QString ChooseFile(QWidget* parent, GuestFileDialog kind) {
    if (g_chooser) {
        return g_chooser(kind);
    }
    const bool save = kind == GuestFileDialog::Save;
    QFileDialog dialog(parent, save ? kExportCaption : kImportCaption, StartFolder(),
                       QStringLiteral("Spreadsheet files (*.csv);;All files (*)"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save) {
        dialog.setDefaultSuffix(QStringLiteral("csv"));
        dialog.selectFile(QStringLiteral("Guests.csv"));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().first();
}

void ShowError(const QString& text, const QString& caption) {
    notify::Show(text, caption, notify::Icon::Stop, notify::Buttons::Ok);
}

namespace preview {
enum Id { Summary = 101, Families = 102, RefusedLabel = 103, Refused = 104 };
using namespace dlg;
const Control kControls[] = {
    {Summary, Kind::Static, "", 7, 6, 266, 10, NoWrap},
    {Families, Kind::ListBox, "", 7, 18, 266, 100, NoStyle},
    {RefusedLabel, Kind::Static, "", 7, 123, 266, 10, NoWrap},
    {Refused, Kind::ListBox, "", 7, 135, 266, 50, NoStyle},
    {IdOk, Kind::DefPushButton, "OK", 83, 192, 50, 14},
    {IdCancel, Kind::PushButton, "Cancel", 147, 192, 50, 14},
};
const Template kTemplate{"ImportGuests", "Import guests", 280, 212, kControls,
                         LayoutFace,     LayoutPointSize};
} // namespace preview

// What the file would add, and the rows it refuses; OK adds them.
class ImportPreviewDialog : public TemplateDialog {
  public:
    ImportPreviewDialog(const guestcsv::Import& import, QWidget* parent)
        : TemplateDialog(preview::kTemplate, parent) {
        control(preview::Families)->setAccessibleName(QStringLiteral("Guests to add"));
        control(preview::Refused)->setAccessibleName(QStringLiteral("Rows refused"));
        const int families = static_cast<int>(import.families.size());
        setControlText(
            preview::Summary,
            families == 0
                ? QStringLiteral("The file holds no guests to add.")
                : QStringLiteral("%1 %2 with %3 %4 will be added.")
                      .arg(families)
                      .arg(families == 1 ? QStringLiteral("family") : QStringLiteral("families"))
                      .arg(import.memberCount())
                      .arg(import.memberCount() == 1 ? QStringLiteral("member")
                                                     : QStringLiteral("members")));
        auto* list = control<QListWidget>(preview::Families);
        for (const guestcsv::ImportedFamily& family : import.families) {
            list->addItem(family.lastName);
            for (const guestcsv::ImportedMember& member : family.members) {
                QString line = QStringLiteral("    ") + member.name;
                if (member.isChild) {
                    line += QStringLiteral(" (child)");
                }
                if (member.hasRsvp) {
                    line += QStringLiteral(" (RSVP)");
                }
                list->addItem(line);
            }
        }
        setControlText(preview::RefusedLabel,
                       import.refused.isEmpty()
                           ? QStringLiteral("Every row can be imported.")
                           : QStringLiteral("Rows not imported: %1").arg(import.refused.size()));
        auto* refused = control<QListWidget>(preview::Refused);
        for (const guestcsv::RefusedRow& row : import.refused) {
            refused->addItem(QStringLiteral("Line %1: %2").arg(row.line).arg(row.reason));
        }
        control(dlg::IdOk)->setEnabled(families > 0);
    }
};

} // namespace

void SetGuestFileChooserForTests(GuestFileChooser chooser) {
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
    const QByteArray bytes = guestcsv::ExportGuests(ok);
    if (!ok) {
        return;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        busy.done();
        ShowError(
            QStringLiteral("The file %1 could not be written.").arg(QDir::toNativeSeparators(path)),
            kExportCaption);
    }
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
    if (file.size() > kGuestFileLimit) {
        ShowError(QStringLiteral("The file is too large for a guest list."), kImportCaption);
        return;
    }
    const QByteArray bytes = file.read(kGuestFileLimit + 1);
    file.close();
    const guestcsv::Import import = guestcsv::ReadGuests(bytes);
    if (!import.fileError.isEmpty()) {
        ShowError(import.fileError, kImportCaption);
        return;
    }
    ImportPreviewDialog dialog(import, parent);
    if (dialog.exec() != QDialog::Accepted || import.families.isEmpty()) {
        return;
    }
    Busy busy;
    if (!guestcsv::AddFamilies(import.families)) {
        busy.done();
        ShowError(QStringLiteral("No guests were added."), kImportCaption);
    }
}
