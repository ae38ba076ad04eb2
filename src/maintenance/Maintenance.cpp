// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/Maintenance.h"

#include "help/ShowHelp.h"
#include "maintenance/FileSets.h"
#include "maintenance/Reindex.h"
#include "store/Catalogue.h"
#include "store/Errors.h"
#include "store/Notify.h"
#include "store/Post.h"
#include "store/TestHooks.h"
#include "toolkit/Busy.h"
#include "toolkit/Commands.h"
#include "toolkit/HelpContexts.h"
#include "toolkit/Messages.h"
#include "toolkit/Shell.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

#include <cstdlib>
#include <memory>
#include <new>
#include <unistd.h>

using namespace dlg;

namespace tmpl {
namespace {

// The edit takes at most PathLimit (79) characters. okPressed may add a final "/", so the longest
// path that leaves the dialog has 80 characters, which stays below the 81 passed to GetText for
// the record's Path.
const Control kPathDialogControls[] = {
    {NoId, Kind::Static, "Enter the drive/directory to be used:", 8, 8, 170, 8},
    {pathdialog::Path, Kind::Edit, "", 8, 20, 150, 12, NoStyle, pathdialog::PathLimit, nullptr,
     helpctx::BackupPath},
    {pathdialog::Browse, Kind::PushButton, "B&rowse...", 162, 19, 40, 14},
    {IdOk, Kind::DefPushButton, "&OK", 30, 40, 40, 14},
    {IdCancel, Kind::PushButton, "&Cancel", 85, 40, 40, 14},
    {pathdialog::Help, Kind::PushButton, "&Help", 140, 40, 40, 14},
};
const Template kPathDialog{"PathDialog",    "Backup/Restore",    210, 62, kPathDialogControls,
                           dlg::LayoutFace, dlg::LayoutPointSize};

// The current file's line is set to NoWrap because the field is only one text line high (8 units).
// Only this control has an id, so it is the only one setCurrentFile can reach.
const Control kDiskProgressControls[] = {
    {NoId, Kind::Static, "Backup/Restore status", 0, 6, 180, 8, AlignCenter},
    {NoId, Kind::BlackRect, "", 10, 17, 160, 1},
    {NoId, Kind::Static, "Current File:", 10, 23, 60, 8},
    {diskprogress::CurrentFile, Kind::Static, "", 10, 33, 160, 8, NoWrap},
};
const Template kDiskProgress{"DiskProgress",  "Backup/Restore",    180, 48, kDiskProgressControls,
                             dlg::LayoutFace, dlg::LayoutPointSize};

} // namespace

// The templates stay private to this file and are handed out by reference. They are static
// objects, so the reference holds for the whole run of the program.
const Template& PathDialog() {
    return kPathDialog;
}
const Template& DiskProgress() {
    return kDiskProgress;
}

} // namespace tmpl

using namespace tmpl::pathdialog;

namespace {

// While this is empty, browse() opens the desktop's own chooser. A function set here answers in
// its place.
PathDialog::Chooser g_chooser;

const QString kErrorCaption = QStringLiteral("Error...");

// The one form of error box used in this file: a stop icon, the fixed caption and a single OK
// button, so there is no answer to return.
void ShowError(const QString& text) {
    notify::Show(text, kErrorCaption, notify::Icon::Stop, notify::Buttons::Ok);
}

} // namespace

// ---- The path dialog ---------------------------------------------------------------

PathDialog::PathDialog(QWidget* owner, const QString& startPath)
    : TemplateDialog(tmpl::PathDialog(), owner), m_start(startPath) {}

void PathDialog::setDirectoryChooserForTests(Chooser chooser) {
    // The reset is registered under the address of g_chooser and empties it again, so that a
    // chooser set by one test does not answer in the next.
    RegisterTestHookReset(&g_chooser, [] { g_chooser = nullptr; });
    g_chooser = std::move(chooser);
}

// "/mnt/stick" becomes "/mnt/stick/", while "/mnt/stick/" stays as it is. An empty text would
// become "/", the root directory, so both callers here turn an empty text away before they call.
QString PathDialog::asDirectory(const QString& typed) {
    return typed.endsWith(QLatin1Char('/')) ? typed : typed + QLatin1Char('/');
}

// A start path given by the caller wins. The wedding record is read only when there is none, and
// if that read fails or finds nothing the edit starts empty.
void PathDialog::setupWindow() {
    if (m_start.isEmpty()) {
        QString stored;
        // The order of the two tests matters: stored is looked at only once the read is known to
        // have succeeded.
        if (!EngineFailed(engine::GetText(WeddingRecord.record(), wedd::Path, 81, stored)) &&
            !stored.isEmpty()) {
            m_start = stored;
        }
    }
    setControlText(Path, m_start);
}

// Only clicks on Help and Browse are handled here. OK goes through okPressed.
void PathDialog::controlNotify(int id, Notify what) {
    if (what != Notify::Clicked) {
        return;
    }
    if (id == Help) {
        // The focus moves from the Help button to the edit before the help opens, so that typing
        // can go on there afterwards.
        if (QWidget* edit = control(Path)) {
            edit->setFocus();
        }
        ShowHelp(this, MainHelpFile(), HelpContext);
    } else if (id == Browse) {
        browse();
    }
}

// The directory chooser starts from what the edit holds at the moment, typed or stored. A
// cancelled choice leaves that text as it was.
void PathDialog::browse() {
    const QString start = controlText(Path);
    QString chosen;
    if (g_chooser) {
        chosen = g_chooser(this, start);
    } else {
        chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Backup/Restore"), start);
    }
    if (chosen.isEmpty()) {
        return;
    }
    // cleanPath takes out doubled slashes, ".." steps and a final "/", and asDirectory then puts
    // exactly one back: "/mnt/stick//old/.." ends as "/mnt/stick/". The root comes out of
    // cleanPath as "/" and gets no second slash.
    chosen = asDirectory(QDir::cleanPath(chosen));
    // The one extra character is the final "/" just added: a directory of 79 characters makes 80
    // and passes, one of 80 makes 81 and is refused. Should the edit cut the 80 down to 79, only
    // the slash is lost, and okPressed adds it again.
    if (chosen.size() > PathLimit + 1) {
        // The edit (and the wedding record's Path) would cut it short.
        ShowError(QStringLiteral("The path ") + chosen +
                  QStringLiteral(" is too long.\r\nPlease choose a directory whose path has at "
                                 "most 79 characters."));
        return;
    }
    setControlText(Path, chosen);
    if (auto* edit = control<QLineEdit>(Path)) {
        edit->setFocus();
    }
}

// An empty edit is answered with Rejected and nothing is sent or stored. Otherwise the path is
// sent to the main window first and then saved, and the dialog is accepted whether or not the save
// worked.
void PathDialog::okPressed() {
    const QString typed = controlText(Path);
    if (typed.isEmpty()) {
        done(Rejected);
        return;
    }
    const QString path = asDirectory(typed);
    // The message carries the address of a local string. The receiver has to be done with it
    // before this call returns, so this must stay a sent message and not become a posted one.
    post::SendMessage(MainFrame(), msg::SetBackupPath, 0, reinterpret_cast<std::intptr_t>(&path));
    // The path is stored when it changed: a restore into a data directory
    // that cannot be written to then starts without a failed save.
    const engine::RecordHandle record = WeddingRecord.record();
    QString stored;
    // A Path that cannot be read counts as changed, so a save is still tried.
    if (engine::GetText(record, wedd::Path, 81, stored) != engine::Ok || stored != path) {
        // The record is written out only when the new text was accepted into it. A failure in
        // either step does not keep the dialog open, since the path has already been sent for this
        // run.
        if (!EngineFailed(engine::PutText(record, wedd::Path, path))) {
            EngineFailed(engine::UpdateRecord(record));
        }
    }
    done(Accepted);
}

// ---- The progress window ----------------------------------------------------------

DiskProgress::DiskProgress(QWidget* owner) : TemplateDialog(tmpl::DiskProgress(), owner) {
    // The window is opened with show() while the command goes on copying. It takes no answer from
    // the user, so it has no need of a modal loop.
    setModal(false);
}

// User input is left out of the event run, so a click or key cannot start another command in the
// middle of the copying. Qt does not drop such input but delivers it later, when events are
// handled without that flag.
void DiskProgress::setCurrentFile(const QString& path) {
    setControlText(tmpl::diskprogress::CurrentFile, path);
    // Painted now: the copying runs inside the command.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// ---- Checks of the path ----------------------------------------------------------

bool CheckPath(const QString& path) {
    // mkstemp overwrites the six X's in place with the name it made. The template therefore has to
    // be a writable byte array in the file system's encoding, and the same array afterwards names
    // the file to remove.
    QByteArray probe = QFile::encodeName(QDir(path).filePath(QStringLiteral("Delete.Me.XXXXXX")));
    const int fd = ::mkstemp(probe.data());
    // Whatever makes mkstemp fail, such as a missing directory or one without write permission,
    // ends in this one message.
    if (fd < 0) {
        ShowError(QStringLiteral("The path ") + path + QStringLiteral(" does not exist."));
        return false;
    }
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}

// Nothing is written to test the directory, so a read-only medium passes.
bool CheckSourcePath(const QString& path) {
    const QFileInfo dir(QDir(path).absolutePath());
    // Read permission lets the directory be listed, and execute permission lets the files in it be
    // reached by name. A restore needs both.
    if (!dir.isDir() || !dir.isReadable() || !dir.isExecutable()) {
        ShowError(QStringLiteral("The path ") + path + QStringLiteral(" does not exist."));
        return false;
    }
    return true;
}

namespace {

// The direction decides how AskForDirectory tests the path and which word the refusal of the data
// directory uses.
enum class Direction { Backup, Restore };

// A backup in the data directory itself would copy each file onto itself,
// and a restore from it would restore the data files onto themselves.
bool RefuseDataDirectory(const QString& path, Direction direction) {
    // Both sides are compared in canonical form, so a symbolic link or a relative path that leads
    // to the data directory is recognised too. canonicalFilePath is empty for a path that does not
    // exist, and such a path is not refused here.
    const QString target = QFileInfo(QDir(path).absolutePath()).canonicalFilePath();
    if (target.isEmpty() || target != QDir::current().canonicalPath()) {
        return false;
    }
    ShowError(QStringLiteral("The directory ") + path +
              QStringLiteral(" is where the planner keeps its own data files.\r\n"
                             "Please choose another drive or directory for the %1.")
                  .arg(direction == Direction::Backup ? QStringLiteral("backup")
                                                      : QStringLiteral("restore")));
    return true;
}

// The file copier needs its buffer; without memory nothing is begun.
bool CopierStarts(const QString& memoryText) {
    // The nothrow form gives null where plain new would throw, so the shortage can be told with
    // the caller's text. The buffer is freed again on return.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[64 * 1024]);
    if (!buffer) {
        ShowError(memoryText);
        return false;
    }
    return true;
}

// The path dialog, the copier and the checks of the path: the directory to
// use, or an empty text when the command stops here. Only a backup writes
// into the directory; a restore reads it (a write-protected stick, a disc).
QString AskForDirectory(QWidget* owner, const QString& memoryText, Direction direction) {
    // The dialog's answer does not come back through the dialog object: its OK sends the path to
    // the main window, which sets BackupPath, and that is read once exec() has returned. The same
    // variable gives the dialog its starting text.
    PathDialog dialog(owner, BackupPath);
    if (dialog.exec() != QDialog::Accepted || BackupPath.isEmpty()) {
        return QString();
    }
    const QString path = BackupPath;
    if (!CopierStarts(memoryText)) {
        return QString();
    }
    // A backup has to prove that a file can be made there, while a restore asks only for read
    // access.
    const bool usable =
        direction == Direction::Backup ? CheckPath(path) : CheckSourcePath(path);
    // RefuseDataDirectory is not asked once the path check has failed, so the user sees one
    // message and not two.
    if (!usable || RefuseDataDirectory(path, direction)) {
        return QString();
    }
    return path;
}

// What a current table holds, for the question before a restore takes it
// away: "your 30 families"; empty when it holds nothing.
QString RemovalNote(const QString& name) {
    struct Kind {
        const char* file;
        const char* what;
        const char* one;
        const char* many;
    };
    // A file name without a row here gets an empty note and is not mentioned in the question
    // before a restore. A table added to the set needs a row if its loss is to be announced.
    static const Kind kinds[] = {
        {"Guest.DB", "guest list", "family", "families"},
        {"Names.DB", "family members", "family member", "family members"},
        {"Vendor.DB", "services", "service", "services"},
        {"Tables.DB", "seating layout", "reception table", "reception tables"},
        {"Seating.DB", "seat assignments", "seat assignment", "seat assignments"},
        {"Wishes.DB", "seating wishes", "seating wish", "seating wishes"},
        {"Payments.DB", "vendor payments", "payment", "payments"},
        {"WeddInit.DB", "wedding record", "wedding record", "wedding records"},
    };
    const Kind* kind = nullptr;
    for (const Kind& k : kinds) {
        if (name == QLatin1String(k.file)) {
            kind = &k;
        }
    }
    if (!kind) {
        return QString();
    }
    // -1 stands for "could not be counted" and stays when the table does not open. Zero has its
    // own meaning below, an empty table, so the two must not be mixed up.
    std::int32_t count = -1;
    engine::TableHandle table = 0;
    if (engine::OpenTable(fileset::TableOfFile(name), table) == engine::Ok) {
        if (engine::CountRecords(table, count) != engine::Ok) {
            count = -1;
        }
        // The table is closed whether or not the count worked, because the restore that may follow
        // needs the table files closed.
        engine::CloseTable(table);
    }
    const QString what = QString::fromLatin1(kind->what);
    // Removing an empty table loses no entries, so nothing is said about it.
    if (count == 0) {
        return QString();
    }
    // For Vendor.DB this reads "This backup holds no services: the current services (Vendor.DB)
    // would be removed."
    if (count < 0) {
        // A file that cannot be read goes all the same.
        return QStringLiteral("This backup holds no %1: the current %2 (%3) would be removed.")
            .arg(what, what, name);
    }
    // The general sentence would speak of "your 1 wedding record", which does not tell the user
    // what is lost, so this table names its contents instead.
    if (name == QLatin1String("WeddInit.DB")) {
        return QStringLiteral("This backup holds no wedding record: the couple's details and "
                              "the backup path would be removed.");
    }
    // For Guest.DB with 30 records this gives "This backup holds no guest list: your 30 families
    // would be removed."; with one record it ends in "your 1 family would be removed."
    return QStringLiteral("This backup holds no %1: your %2 %3 would be removed.")
        .arg(what)
        .arg(count)
        .arg(QString::fromLatin1(count == 1 ? kind->one : kind->many));
}

// Undoes CloseLongLivedTables after a backup or restore, and is called on failure as well as on
// success, so that the program has its tables back either way. The command is posted and not run
// on the spot, which lets the caller finish its own work and report first.
void ReopenLongLivedTables(QWidget* owner) {
    if (OpenWeddingRecord()) {
        // The restored wedding record had no record: the first-run path.
        post::PostCommand(MainFrame() ? MainFrame() : owner, cmd::YourWedding);
    }
    OpenChecks(owner);
}

// The observer keeps a reference to the progress window and must not be used after that window is
// gone. Both callers pass it straight into the copying call, inside the block that holds the
// window.
fileset::Observer ProgressObserver(DiskProgress& progress) {
    fileset::Observer observer;
    observer.copying = [&progress](const QString& shown) { progress.setCurrentFile(shown); };
    // OK answers true and the copying goes on with the next name. Any other answer is false and
    // ends it.
    observer.writeFailed = [](const QString& name) {
        return notify::Show(name, QStringLiteral("Error writing..."), notify::Icon::Stop,
                            notify::Buttons::OkCancel) == notify::AnswerOk;
    };
    observer.copyFailed = [] {
        ShowError(QStringLiteral("Error copying files.\r\nPlease check destination disk."));
    };
    return observer;
}

QString NameList(const QStringList& names) {
    return names.join(QStringLiteral(", "));
}

// Each failure text ends with the promise that the previous backup is unchanged. That rests on
// BackupFiles putting the new set in place all or nothing.
void ReportBackup(const fileset::SetReport& report, const QString& path) {
    const QString unchanged =
        QStringLiteral("\r\nThe backup in ") + path + QStringLiteral(" is as it was before.");
    // The results are all listed and there is no default, so a compiler can warn when a value is
    // added to SetResult and not handled here.
    switch (report.result) {
    case fileset::SetResult::Done:
        notify::Show(QStringLiteral("Backup successful."), QStringLiteral("Backup..."),
                     notify::Icon::None, notify::Buttons::Ok);
        return;
    case fileset::SetResult::NotCopied:
        ShowError(QStringLiteral("The backup was not made. Not copied: ") +
                  NameList(report.notCopied) + unchanged);
        return;
    case fileset::SetResult::Damaged:
        ShowError(QStringLiteral("The backup was not made: the copy of ") + report.failedName +
                  QStringLiteral(" does not open as a data file.") + unchanged);
        return;
    case fileset::SetResult::InstallFailed:
        ShowError(QStringLiteral("The backup was not made: ") + report.failedName +
                  QStringLiteral(" could not be replaced.") + unchanged);
        return;
    case fileset::SetResult::RecoverFailed:
        ShowError(QStringLiteral("The backup was not made: ") + report.failedName +
                  QStringLiteral(" could not be brought to its last saved state.") + unchanged);
        return;
    case fileset::SetResult::NoBackup:
    case fileset::SetResult::Incomplete:
        return;
    }
}

// Serves two stages: the findings of ExamineBackup, before anything is touched, and the outcome of
// RestoreFiles. The closing sentence that nothing was restored fits both, because a failed restore
// changes nothing.
void ReportRestore(const fileset::SetReport& report, const QString& path) {
    const QString unchanged = QStringLiteral("\r\nNothing was restored; your data files are as "
                                             "they were before.");
    switch (report.result) {
    case fileset::SetResult::Done:
        notify::Show(QStringLiteral("Restore successful."), QStringLiteral("Restore..."),
                     notify::Icon::None, notify::Buttons::Ok);
        return;
    case fileset::SetResult::NoBackup:
        ShowError(QStringLiteral("No backup was found in ") + path + QStringLiteral(".") +
                  unchanged);
        return;
    case fileset::SetResult::Damaged:
        ShowError(QStringLiteral("The backup file ") + QDir(path).filePath(report.failedName) +
                  QStringLiteral(" is damaged or is not a data file of this program.") + unchanged);
        return;
    case fileset::SetResult::Incomplete:
        // With Names.DB as failedName and Guest.DB as requiredName, the text says that Names.DB in
        // the backup directory cannot be restored without Guest.DB.
        ShowError(QStringLiteral("The backup file ") + QDir(path).filePath(report.failedName) +
                  QStringLiteral(" cannot be restored without ") + report.requiredName +
                  QStringLiteral(", which the backup does not hold.") + unchanged);
        return;
    case fileset::SetResult::NotCopied:
        ShowError(QStringLiteral("Not copied: ") + NameList(report.notCopied) + unchanged);
        return;
    case fileset::SetResult::InstallFailed:
        ShowError(report.failedName + QStringLiteral(" could not be replaced.") + unchanged);
        return;
    case fileset::SetResult::RecoverFailed:
        ShowError(report.failedName +
                  QStringLiteral(" could not be brought to its last saved state.") + unchanged);
        return;
    }
}

} // namespace

// ---- The commands ------------------------------------------------------------------

void RunBackup(QWidget* owner) {
    const QString path = AskForDirectory(
        owner, QStringLiteral(
                   "Not enough memory to do the backup.\r\nPlease terminate some application and "
                   "try again"),
        Direction::Backup);
    if (path.isEmpty()) {
        return;
    }
    // BackupFiles needs the table files closed. The program's own long-lived tables are closed
    // first, then the engine lets go of the files it still keeps open.
    CloseLongLivedTables();
    engine::ReleaseTableFiles();
    Busy busy;
    fileset::SetReport report;
    {
        // The inner block takes the progress window down before the tables are opened again and
        // the result is shown.
        DiskProgress progress(owner);
        progress.show();
        report = fileset::BackupFiles(QDir(path).absolutePath(), ProgressObserver(progress));
    }
    // The tables are opened again before the report, whatever the result was, so the program is
    // already usable while the message waits for its answer.
    ReopenLongLivedTables(owner);
    busy.done();
    ReportBackup(report, path);
}

void RunRestore(QWidget* owner) {
    const QString path = AskForDirectory(
        owner, QStringLiteral(
                   "Not enough memory to do the restore.\r\nPlease terminate some application and "
                   "try again"),
        Direction::Restore);
    if (path.isEmpty()) {
        return;
    }
    const QString dir = QDir(path).absolutePath();
    // The backup is examined before the user is asked and before any table is closed, so an
    // unusable backup ends the command with the current data untouched.
    const fileset::SetReport found = fileset::ExamineBackup(dir);
    if (found.result != fileset::SetResult::Done) {
        ReportRestore(found, path);
        return;
    }
    // What the restore takes away is said before it is asked.
    QString removals;
    // Compares the files present in the data directory with those the backup would bring in. Each
    // name that would go adds a line to the question, unless RemovalNote has nothing to say about
    // it.
    for (const QString& name :
         fileset::RemovedByRestore(fileset::PresentNames(QDir::currentPath()), found.copied)) {
        if (const QString note = RemovalNote(name); !note.isEmpty()) {
            removals += QStringLiteral("\r\n") + note;
        }
    }
    // RemovalNote may just have opened tables to count them. The engine lets go of those files
    // before the question waits for an answer.
    engine::ReleaseTableFiles();
    if (notify::Show(QStringLiteral("Restore the data files from ") + path +
                         QStringLiteral("?\r\nEverything entered since that backup was made "
                                        "will be replaced by the backup.") +
                         removals,
                     QStringLiteral("Restore..."), notify::Icon::Question,
                     notify::Buttons::YesNo) != notify::AnswerYes) {
        return;
    }
    // dir is the absolute path to work with, while path is the form the user chose and sees again
    // in the messages.
    RestoreSetFrom(owner, dir, path);
}

// Asks nothing and does not examine the backup first, so a caller does both beforehand, as
// RunRestore does. Once the long-lived tables are closed, both ways out open them again.
bool RestoreSetFrom(QWidget* owner, const QString& dir, const QString& shownPath) {
    CloseLongLivedTables();
    // The restore replaces files by renaming. A connection still open would go on using the old
    // file, so nothing is begun when the release fails.
    if (EngineFailed(engine::ReleaseTableFiles())) {
        ReopenLongLivedTables(owner);
        return false;
    }
    Busy busy;
    fileset::SetReport report;
    {
        DiskProgress progress(owner);
        progress.show();
        report = fileset::RestoreFiles(dir, ProgressObserver(progress));
    }
    ReopenLongLivedTables(owner);
    busy.done();
    ReportRestore(report, shownPath);
    return report.result == fileset::SetResult::Done;
}

// The busy state covers only the rebuild itself and is ended before either message is shown.
void RunReindex(QWidget* owner) {
    Q_UNUSED(owner);
    if (notify::Show(QStringLiteral("Do you really wish to re-index?"),
                     QStringLiteral("Reindex Files"), notify::Icon::None,
                     notify::Buttons::YesNo) != notify::AnswerYes) {
        return;
    }
    Busy busy;
    const bool rebuilt = RebuildIndexes();
    busy.done();
    if (rebuilt) {
        notify::Show(QStringLiteral("Re-index successful."), QStringLiteral("Re-index..."),
                     notify::Icon::None, notify::Buttons::Ok);
    } else {
        ShowError(QStringLiteral(
            "An error ocurred during the re-indexing.\r\nYour data may be corrupted."));
    }
}

// Recover works on the current directory, so that must already be the data directory when this is
// called. It can rename and remove table files, which is why no table may be open yet.
void CompleteInterruptedRestore() {
    switch (fileset::Recover(QDir::currentPath(), QString::fromLatin1(fileset::RestoreMarker))) {
    // The usual start, with no interrupted restore to deal with, shows no message.
    case fileset::Recovery::Nothing:
        return;
    case fileset::Recovery::Completed:
        notify::Show(QStringLiteral("The restore that was stopped part-way last time has now "
                                    "been completed."),
                     QStringLiteral("Restore..."), notify::Icon::Information, notify::Buttons::Ok);
        return;
    case fileset::Recovery::Undone:
        notify::Show(QStringLiteral("The restore that was stopped part-way last time could not "
                                    "be completed.\r\nIt was undone: your data files are as they "
                                    "were before it."),
                     QStringLiteral("Restore..."), notify::Icon::Exclamation, notify::Buttons::Ok);
        return;
    // The list of files is kept in this case, so the next start comes through here again and makes
    // another attempt.
    case fileset::Recovery::Failed:
        ShowError(QStringLiteral("The restore that was stopped part-way last time could neither "
                                 "be completed nor undone.\r\nIt will be tried again at the next "
                                 "start (the list of its files is Restore.pending)."));
        return;
    }
}
