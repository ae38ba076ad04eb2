#include "app/DataDirectory.h"

#include "store/ProgramDir.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

const char* const kDeliveredTables[] = {"Checks.DB", "Budget.DB"};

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
    // The installed original is read-only; the couple's copy is theirs to
    // change.
    QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
    }
}

} // namespace

QString DataDirectoryPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("orvelle-wedding-planner"));
}

bool EnterDataDirectory() {
    const QString path = DataDirectoryPath();
    QDir data(path);
    if (!data.mkpath(QStringLiteral("."))) {
        return false;
    }
    for (const char* name : kDeliveredTables) {
        CopyDelivered(QString::fromLatin1(name), data);
    }
    return QDir::setCurrent(path);
}
