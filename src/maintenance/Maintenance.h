// SPDX-License-Identifier: GPL-3.0-or-later
// Data maintenance: backup and restore of the table files (commands 1043
// and 1044), re-indexing (1045), and the path dialog they share.
#pragma once

#include "toolkit/TemplateDialog.h"

#include <QString>
#include <functional>

namespace tmpl {
// "PathDialog" ("Backup/Restore") and "DiskProgress" ("Backup/Restore").
const dlg::Template& PathDialog();
const dlg::Template& DiskProgress();
namespace pathdialog {
enum Id : int { Path = 101, Help = 102, Browse = 103 };
inline constexpr int PathLimit = 79;
} // namespace pathdialog
namespace diskprogress {
enum Id : int { CurrentFile = 101 };
}
} // namespace tmpl

// The dialog that asks for the backup drive or directory. It starts from
// startPath, or when that is empty from the wedding record's Path. OK makes
// the typed path a directory (a final "/" added), sends it to the main
// window (message 1126, which makes it BackupPath) and stores it in the
// wedding record; an empty edit ends it as Cancel does. Browse opens the
// desktop's directory chooser, whose answer goes into the edit.
class PathDialog : public TemplateDialog {
    Q_OBJECT

  public:
    PathDialog(QWidget* owner, const QString& startPath);

    // The path as OK takes it: a final "/" added when it lacks one.
    static QString asDirectory(const QString& typed);

    // Tests answer the directory chooser: the function gets the dialog and
    // the edit's text and returns the chosen directory (empty: cancelled).
    using Chooser = std::function<QString(QWidget* parent, const QString& start)>;
    static void setDirectoryChooserForTests(Chooser chooser);

  protected:
    void setupWindow() override;
    void controlNotify(int id, Notify what) override;
    void okPressed() override;

  private:
    void browse();
    QString m_start;
};

// The progress window of a backup or restore: the file being copied.
class DiskProgress : public TemplateDialog {
    Q_OBJECT

  public:
    explicit DiskProgress(QWidget* owner);
    void setCurrentFile(const QString& path);
};

// True when a file can be made in the directory (one of a unique name is
// made there and removed at once); otherwise shows "The path <path> does
// not exist." and answers false.
bool CheckPath(const QString& path);

// True when the directory can be read from (a restore's source, which may
// be write-protected); otherwise shows "The path <path> does not exist."
bool CheckSourcePath(const QString& path);

// Commands 1043, 1044 and 1045 of the main window (which has made sure that
// no child window is open).
void RunBackup(QWidget* owner);
void RunRestore(QWidget* owner);
void RunReindex(QWidget* owner);

// The install of a restore, once asked: the table files closed, the set in
// dir copied in all or nothing, the tables opened again and the outcome
// told (shownPath is how the source is named there). True when restored.
bool RestoreSetFrom(QWidget* owner, const QString& dir, const QString& shownPath);

// Run at start-up before the engine session opens: completes a restore that
// was stopped part-way (by a crash or a kill), or undoes it when it cannot
// be completed, and says which it was.
void CompleteInterruptedRestore();
