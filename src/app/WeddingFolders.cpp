// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WeddingFolders.h"

#include "maintenance/FileSets.h"
#include "maintenance/Snapshots.h"
#include "store/Engine.h"
#include "store/ProgramDir.h"
#include "store/Schema.h"
#include "toolkit/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <memory>
#include <unistd.h>

namespace weddings {
namespace {

// Keeps the list of recently used wedding folders in the settings file and judges whether a folder
// can be worked in. Recent and Last read the stored values and Remember rewrites both, each
// through a settings object of its own, so nothing is cached between calls. Look and MenuText work
// as a pair: the first sorts a folder into a state and reads its couple, the second turns that
// into a menu line. Problem starts with the checks of FolderProblem and goes on to the contents;
// both answer with a text for the user.
const QString kRecentKey = QStringLiteral("Weddings/Recent");
const QString kLastKey = QStringLiteral("Weddings/Last");

QString Shown(const QString& folder) {
    return QDir::toNativeSeparators(folder);
}

// A menu text shows an ampersand only when it is doubled.
QString Escaped(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

QStringList Recent() {
    const std::unique_ptr<QSettings> settings(NewSettings());
    QStringList list;
    // Empty entries and repeats in the stored list are dropped. Of equal entries the first stays,
    // so a folder keeps its most recent place.
    for (const QString& folder : settings->value(kRecentKey).toStringList()) {
        if (!folder.isEmpty() && !list.contains(folder)) {
            list << folder;
        }
        if (list.size() == RecentCount) {
            break;
        }
    }
    return list;
}

QString Last() {
    const std::unique_ptr<QSettings> settings(NewSettings());
    return settings->value(kLastKey).toString();
}

void Remember(const QString& folder) {
    QStringList list = Recent();
    // Removing before prepending moves a known folder to the front: with A, B, C stored,
    // remembering C gives C, A, B. The match is by exact text, so the same folder must come in the
    // same spelling each time.
    list.removeAll(folder);
    list.prepend(folder);
    while (list.size() > RecentCount) {
        list.removeLast();
    }
    const std::unique_ptr<QSettings> settings(NewSettings());
    settings->setValue(kRecentKey, list);
    settings->setValue(kLastKey, folder);
    // Writes at once, because the status tells of a failed write only after the attempt.
    settings->sync();
    if (settings->status() != QSettings::NoError) {
        qWarning("Cannot store the recent weddings in %s", qPrintable(settings->fileName()));
    }
}

Wedding Look(const QString& folder) {
    Wedding wedding;
    if (!QFileInfo(folder).isDir()) {
        wedding.state = Wedding::State::Gone;
        return wedding;
    }
    // Listing a directory takes the read right, reaching the files in it the search right (X_OK).
    if (::access(QFile::encodeName(folder).constData(), R_OK | X_OK) != 0) {
        wedding.state = Wedding::State::Unreadable;
        return wedding;
    }
    const QString record = QDir(folder).filePath(QStringLiteral("WeddInit.DB"));
    if (!QFileInfo::exists(record)) {
        // A folder whose wedding has not been begun yet.
        return wedding;
    }
    QStringList texts;
    const engine::Result r =
        engine::ReadFirstTexts(record, wedd::Schema.name(), {wedd::Bride, wedd::Groom}, texts);
    // A table without its record counts like a missing table: the folder stays Usable, with no
    // couple.
    if (r == engine::RecordNotFound) {
        return wedding;
    }
    if (r != engine::Ok || texts.size() != 2) {
        wedding.state = Wedding::State::Unreadable;
        return wedding;
    }
    // Blank names are dropped before the joining, so "Ana" and a blank give "Ana" without a stray
    // "and".
    QStringList names;
    for (const QString& name : texts) {
        if (!name.trimmed().isEmpty()) {
            names << name.trimmed();
        }
    }
    wedding.couple = names.join(QStringLiteral(" and "));
    return wedding;
}

QString MenuText(int position, const QString& folder, const Wedding& wedding) {
    // This single ampersand makes the digit the item's shortcut key, so it must stay outside
    // Escaped.
    QString text = QStringLiteral("&%1 ").arg(position);
    const QString where = Escaped(Shown(folder));
    switch (wedding.state) {
    case Wedding::State::Gone:
        return text + where + QStringLiteral(" (not found)");
    case Wedding::State::Unreadable:
        return text + where + QStringLiteral(" (cannot be read)");
    case Wedding::State::Usable:
        break;
    }
    if (!wedding.couple.isEmpty()) {
        text += Escaped(wedding.couple) + QStringLiteral(" - ");
    }
    return text + where;
}

QString FolderProblem(const QString& folder) {
    const QFileInfo info(folder);
    const QString shown = Shown(folder);
    if (!info.exists()) {
        return QStringLiteral("The folder %1 does not exist.").arg(shown);
    }
    if (!info.isDir()) {
        return QStringLiteral("%1 is a file, not a folder: a wedding is kept in a folder.")
            .arg(shown);
    }
    // Look does not ask for the right to write, so a read-only folder can show its couple in the
    // menu and still be refused here.
    if (::access(QFile::encodeName(folder).constData(), R_OK | W_OK | X_OK) != 0) {
        return QStringLiteral("The folder %1 cannot be written to: the planner cannot keep a "
                              "wedding there.")
            .arg(shown);
    }
    return QString();
}

// The first objection found is returned. FolderProblem has to come first, since a path that does
// not exist has an empty canonical path.
QString Problem(const QString& folder) {
    if (QString problem = FolderProblem(folder); !problem.isEmpty()) {
        return problem;
    }
    const QString shown = Shown(folder);
    // Folders whose files the planner keeps as they are: its own delivered
    // tables, and a wedding's snapshots (brought back with Restore a
    // snapshot, never worked in).
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // Both sides are canonical, so a link or a path with ".." to the program's directory is
    // recognised too.
    if (canonical == QFileInfo(ProgramDirectory()).canonicalFilePath()) {
        return QStringLiteral("%1 holds the planner's own files: a wedding cannot be kept there.")
            .arg(shown);
    }
    // The snapshots' folder of a wedding, or anything in it.
    QDir inside(canonical);
    // Climbs from the folder to the root. A directory with the snapshots' name counts only when
    // its parent holds planner files, so an unrelated folder of that name is accepted. cdUp
    // changes the object it is called on, hence the copy.
    do {
        QDir wedding(inside);
        if (inside.dirName() == QLatin1String(snapshots::FolderName) && wedding.cdUp() &&
            !fileset::PresentNames(wedding.path()).isEmpty()) {
            return QStringLiteral("%1 holds snapshots of the wedding in %2: bring one back with "
                                  "Utilities > Restore a snapshot... there.")
                .arg(shown, Shown(wedding.path()));
        }
    } while (inside.cdUp());
    QStringList present;
    // Anything under a table's name must be that table: a directory or a
    // dangling link there is as damaged as a spoilt file.
    for (const QString& name : fileset::DataFileNames()) {
        const QString path = QDir(folder).filePath(name);
        const QFileInfo file(path);
        // exists() follows links and is false for a dangling one; isSymLink keeps that from
        // passing as an absent table.
        if (!file.exists() && !file.isSymLink()) {
            continue;
        }
        if (!fileset::IsTableFile(path, name)) {
            return QStringLiteral("The wedding in %1 cannot be opened: %2 is damaged or is not "
                                  "a data file of this program.")
                .arg(shown, name);
        }
        present << name;
    }
    // The answer is split at its first space: the word before it is the file with the need, the
    // rest is what it needs.
    if (const QString missing = fileset::MissingRequirement(present); !missing.isEmpty()) {
        return QStringLiteral("The wedding in %1 cannot be opened: %2 needs %3, which is not "
                              "there.")
            .arg(shown, missing.section(QLatin1Char(' '), 0, 0),
                 missing.section(QLatin1Char(' '), 1));
    }
    return QString();
}

} // namespace weddings
