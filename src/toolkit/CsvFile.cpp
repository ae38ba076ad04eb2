// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/CsvFile.h"

#include "store/Notify.h"
#include "store/TestHooks.h"
#include "toolkit/Busy.h"

#include <QDir>
#include <QFileDialog>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

std::function<QString(const QString&)> g_chooser;

QString StartFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace

bool WriteCsvFile(const QString& path, const QByteArray& bytes) {
    // The new file replaces the old one only once every byte of it is
    // written and flushed: a full disk or a failing write leaves the old
    // file as it was.
    QSaveFile file(path);
    // The file is its owner's alone, even where it replaces a file that
    // others could read: only the owner's access is kept.
    constexpr QFileDevice::Permissions kOwnerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
        QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    const bool written =
        file.open(QIODevice::WriteOnly) && file.setPermissions(file.permissions() & kOwnerOnly) &&
        file.write(bytes) == bytes.size() && file.flush() && file.error() == QFileDevice::NoError;
    if (!written) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString ChooseCsvSaveFile(QWidget* parent, const QString& caption, const QString& suggested) {
    if (g_chooser) {
        return g_chooser(caption);
    }
    QFileDialog dialog(parent, caption, StartFolder(),
                       QStringLiteral("Spreadsheet files (*.csv);;All files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().first();
}

bool ExportCsvFile(QWidget* parent, const QString& caption, const QString& suggested,
                   const std::function<std::optional<QByteArray>()>& make) {
    const QString path = ChooseCsvSaveFile(parent, caption, suggested);
    if (path.isEmpty()) {
        return false;
    }
    Busy busy;
    const std::optional<QByteArray> bytes = make();
    if (!bytes) {
        return false;
    }
    const bool written = WriteCsvFile(path, *bytes);
    busy.done();
    if (!written) {
        notify::Show(
            QStringLiteral("The file %1 could not be written.").arg(QDir::toNativeSeparators(path)),
            caption, notify::Icon::Stop, notify::Buttons::Ok);
    }
    return written;
}

void SetCsvSaveChooserForTests(std::function<QString(const QString& caption)> chooser) {
    RegisterTestHookReset(&g_chooser, [] { g_chooser = nullptr; });
    g_chooser = std::move(chooser);
}
