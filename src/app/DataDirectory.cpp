// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DataDirectory.h"

#include "store/ProgramDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

const char* const kDeliveredTables[] = {"Checks.DB", "Budget.DB"};

// The folder chosen with ChooseDataDirectory, absolute; empty for the default.
QString g_chosen;

constexpr mode_t kOwnerOnly = S_IRWXU;
constexpr mode_t kOthers = S_IRWXG | S_IRWXO;

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

// Takes the group's and the others' bits from one path; says so in the log.
bool Tighten(const QString& path, mode_t mode) {
    const mode_t permissions = mode & 07777;
    const mode_t tightened = permissions & ~kOthers;
    if (tightened == permissions) {
        return false;
    }
    if (::chmod(Native(path).constData(), tightened) != 0) {
        qWarning("Cannot make %s private: %s", qPrintable(path), std::strerror(errno));
        return false;
    }
    qInfo("Made %s private: its mode %04o is now %04o", qPrintable(path),
          static_cast<unsigned>(permissions), static_cast<unsigned>(tightened));
    return true;
}

// Copies the delivered table under a temporary name and renames it into
// place, so that a start cut short never leaves half a table behind.
void CopyDelivered(const QString& name, const QDir& data) {
    const QString target = data.filePath(name);
    const QString source = ProgramFile(name);
    if (QFile::exists(target) || !QFile::exists(source)) {
        return;
    }
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(source, part)) {
        return;
    }
    // The installed original is read-only and readable by everyone; the
    // couple's copy is theirs alone, to read and to change.
    QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
    }
}

} // namespace

void ChooseDataDirectory(const QString& folder) {
    g_chosen =
        folder.isEmpty() ? QString() : QDir::cleanPath(QDir::current().absoluteFilePath(folder));
}

QString DataDirectoryPath() {
    const QString path =
        !g_chosen.isEmpty()
            ? g_chosen
            : QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                  .filePath(QStringLiteral("orvelle-wedding-planner"));
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(path).absolutePath()) : canonical;
}

void KeepNewFilesPrivate() {
    ::umask(kOthers);
}

int TightenDataDirectory(const QString& folder) {
    struct stat info;
    if (::stat(Native(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return 0;
    }
    int changed = Tighten(folder, info.st_mode) ? 1 : 0;
    DIR* dir = ::opendir(Native(folder).constData());
    if (!dir) {
        return changed;
    }
    const QDir parent(folder);
    while (const dirent* entry = ::readdir(dir)) {
        const QString path = parent.filePath(QFile::decodeName(entry->d_name));
        // lstat: a symbolic link's target is not the planner's to change.
        if (::lstat(Native(path).constData(), &info) == 0 && S_ISREG(info.st_mode) &&
            Tighten(path, info.st_mode)) {
            ++changed;
        }
    }
    ::closedir(dir);
    return changed;
}

bool EnterDataDirectory(QString* reason) {
    const QString path = DataDirectoryPath();
    const QFileInfo info(path);
    if (info.exists() && !info.isDir()) {
        if (reason) {
            *reason = QStringLiteral("it is not a folder");
        }
        return false;
    }
    if (!info.exists()) {
        // Every folder made on the way (the data home too, when missing) is
        // made its owner's only, whatever the file-creation mask.
        const mode_t previous = ::umask(kOthers);
        const bool made = QDir().mkpath(path);
        ::umask(previous);
        if (!made) {
            if (reason) {
                *reason = QStringLiteral("it cannot be made");
            }
            return false;
        }
    }
    const QString folder = DataDirectoryPath();
    TightenDataDirectory(folder);
    QDir data(folder);
    for (const char* name : kDeliveredTables) {
        CopyDelivered(QString::fromLatin1(name), data);
    }
    if (!QDir::setCurrent(folder)) {
        if (reason) {
            *reason = QStringLiteral("it cannot be entered");
        }
        return false;
    }
    return true;
}
