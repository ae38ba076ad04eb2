// SPDX-License-Identifier: GPL-3.0-or-later
// Backup, restore and re-index as the user meets them through the main
// window: the path dialog and its rules, the checks of the path, the boxes,
// the tables the program keeps open, the first-run path after a restore,
// and the completion of a restore stopped part-way at the next start.
#include "maintenance/Maintenance.h"

#include "app/ShellFixture.h"
#include "maintenance/DataSet.h"
#include "maintenance/FileSets.h"
#include "store/TestHooks.h"
#include "toolkit/Commands.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <cerrno>

#include <sqlite3.h>

namespace {

using tmpl::pathdialog::Path;

// Runs a backup or restore command whose path dialog gets `typed` and OK.
// `start` receives what the edit showed when the dialog opened.
QString RunWithPath(MainWindow* window, int command, const QString& typed,
                    QString* start = nullptr) {
    // Returns what WithModal returns, the class name of the dialog that opened, so callers can
    // compare it with "PathDialog". The first lambda sends the command and the second works the
    // dialog while it is open.
    return WithModal([&] { post::SendCommand(window, command); },
                     [&](QWidget* modal) {
                         auto* dialog = qobject_cast<PathDialog*>(modal);
                         // Inside the lambda a failed check leaves only the lambda, not the test
                         // that called this. The null check has to come before the first use of
                         // the dialog.
                         QVERIFY(dialog);
                         if (start) {
                             *start = dialog->controlText(Path);
                         }
                         auto* edit = dialog->control<QLineEdit>(Path);
                         // The edit may open with an earlier path in it, so its text is removed
                         // before typing. With an empty `typed` nothing is entered afterwards, and
                         // OK is pressed on an empty edit.
                         edit->selectAll();
                         QTest::keyClick(edit, Qt::Key_Delete);
                         QTest::keyClicks(edit, typed);
                         dialog->control<QPushButton>(dlg::IdOk)->click();
                     });
}

// Reads the path through the kept wedding record, not from BackupPath, so a test can tell the
// stored path from the one held for this run. The record has to be open.
QString StoredPath() {
    QString path;
    engine::GetText(WeddingRecord.record(), wedd::Path, 81, path);
    return path;
}

// The records of the data set the main window's directory holds, apart from
// the two tables the main window keeps open.
bool FillData(int set, int rows) {
    // Stops with false at the first table that fails; the tables before it have been replaced by
    // then. The two kept tables are passed over because the main window has them open, so their
    // records stay as they were.
    for (const schema::Table* table : AllTables()) {
        if (table == &wedd::Schema || table == &checks::Schema) {
            continue;
        }
        bool exists = false;
        engine::TableExists(table->name(), exists);
        // The order of the tests matters: a table that exists is deleted first, one that does not
        // exist skips the delete, and FillTable runs only when no delete failed. The new rows
        // therefore never mix with the rows of an earlier set.
        if ((exists && engine::DeleteTable(table->name()) != engine::Ok) ||
            !FillTable(*table, set, rows)) {
            return false;
        }
    }
    engine::ReleaseTableFiles();
    return true;
}

// The files of the data directory apart from the wedding record, which the
// path dialog's OK writes (it stores the path there).
QMap<QString, QByteArray> FilesBesideWeddInit() {
    QMap<QString, QByteArray> files = DirectoryFiles(QDir::currentPath());
    files.remove(QStringLiteral("WeddInit.DB"));
    return files;
}

QString Bride() {
    QString bride;
    engine::GetText(WeddingRecord.record(), wedd::Bride, 26, bride);
    return bride;
}

// Changes the record and then writes it to the table; a test needs both steps before it compares
// or restores. A failed check ends this helper and marks the test as failed, but the caller's next
// statement still runs.
void SetBride(const QString& bride) {
    QCOMPARE(engine::PutText(WeddingRecord.record(), wedd::Bride, bride), engine::Ok);
    QCOMPARE(engine::UpdateRecord(WeddingRecord.record()), engine::Ok);
}

// Joins caption and text as "Backup...: Backup successful.", in the order in which the boxes
// appeared. Comparing the whole list thus checks the number of boxes, their order and both of
// their texts at once.
QStringList Texts() {
    QStringList texts;
    for (const MessageBox::Shown& box : MessageBox::shown()) {
        texts << box.caption + QStringLiteral(": ") + box.text;
    }
    return texts;
}

} // namespace

// Each test gets its cases from the slot of the same name with _data, where there is one, and runs
// once for each row. A test queues its answers with setNextAnswer before it sends the command,
// then looks at the boxes recorded in MessageBox::shown(). When one test sends several commands,
// MessageBox::reset() between them keeps the boxes of the earlier command out of the next
// comparison.
class TestMaintenanceDialogs : public QObject {
    Q_OBJECT

  private slots:
    // Runs once before the first test. The tests depend on it, since they answer message boxes
    // from a queue and read them back afterwards instead of clicking them.
    void initTestCase() { MessageBox::install(); }
    void init();
    void cleanup();

    void pathDialogTakesADirectory_data();
    void pathDialogTakesADirectory();
    void pathDialogHelp();
    void pathIsRefused_data();
    void pathIsRefused();
    void browseFillsTheEdit_data();
    void browseFillsTheEdit();
    void backupChangeRestore();
    void copyFailuresShowTheirBoxes_data();
    void copyFailuresShowTheirBoxes();
    void restoreAnsweredNoChangesNothing();
    void restoreFromAReadOnlyDirectory();
    void restoreRefusesASetThatDoesNotStandAlone_data();
    void restoreRefusesASetThatDoesNotStandAlone();
    void restoreSaysWhatItWouldRemove_data();
    void restoreSaysWhatItWouldRemove();
    void failedRestoreGoesOnWithTheOldData_data();
    void failedRestoreGoesOnWithTheOldData();
    void restoreWithoutAWeddingRecordAsksForTheDetails();
    void reindexCommand_data();
    void reindexCommand();
    void interruptedRestoreAtStart_data();
    void interruptedRestoreAtStart();
};

// Qt Test calls this before every test function and again before every data row, so no row starts
// from what the row before it left behind.
void TestMaintenanceDialogs::init() {
    StartShellTest();
}

// Also runs after every row. Problems noted while boxes were shown fail the test here even if its
// own comparisons passed. Hooks and engine faults belong to one row only and are cleared so that
// the next one starts without them.
void TestMaintenanceDialogs::cleanup() {
    QVERIFY2(MessageBox::problems().isEmpty(), qPrintable(MessageBox::problems().join('\n')));
    ResetTestHooks();
    ClearEngineFaults();
}

void TestMaintenanceDialogs::pathDialogTakesADirectory_data() {
    QTest::addColumn<bool>("slash"); // typed with a final "/"
    QTest::newRow("typed without a final /") << false;
    QTest::newRow("typed with it") << true;
}

void TestMaintenanceDialogs::pathDialogTakesADirectory() {
    QFETCH(bool, slash);
    QTemporaryDir backup;
    const QString expected = backup.path() + QLatin1Char('/');
    ShellWindow w;
    QVERIFY(w.ok());
    MessageBox::setNextAnswer(notify::AnswerOk);
    QString start;
    QCOMPARE(RunWithPath(w.get(), cmd::Backup, slash ? expected : backup.path(), &start),
             QStringLiteral("PathDialog"));
    // The wedding record of a new data directory has no path and BackupPath is empty too, so the
    // edit starts empty.
    QCOMPARE(start, QString());
    // Both rows expect the same result: "/tmp/x" and "/tmp/x/" are each kept as "/tmp/x/". The
    // later code can put a file name directly after the path.
    QCOMPARE(BackupPath, expected);
    QCOMPARE(StoredPath(), expected);
    QCOMPARE(Texts(), QStringList{QStringLiteral("Backup...: Backup successful.")});
    QCOMPARE(MessageBox::shown().first().icon, notify::Icon::None);
    QVERIFY(QFileInfo::exists(QDir(backup.path()).filePath("WeddInit.DB")));
    // No probe file is left behind.
    QCOMPARE(QDir(backup.path()).entryList({"Delete.Me*"}, QDir::Files), QStringList());

    // The next time in this run the dialog starts from BackupPath; an empty
    // edit is Cancel.
    MessageBox::reset();
    // Backup and restore share BackupPath, so the path given for the backup is offered for the
    // restore. The empty edit must neither show a box nor clear the path that was kept.
    QCOMPARE(RunWithPath(w.get(), cmd::Restore, QString(), &start), QStringLiteral("PathDialog"));
    QCOMPARE(start, expected);
    QVERIFY(MessageBox::shown().isEmpty());
    QCOMPARE(BackupPath, expected);

    // In the next run (same data directory) the path comes from the wedding
    // record.
    w.reset();
    QCOMPARE(BackupPath, QString());
    std::unique_ptr<MainWindow> again = MakeMainWindow();
    QVERIFY(again->isMade());
    // Cleared so that the comparison below cannot pass on the text left from the dialog before.
    start.clear();
    // The handler only reads the edit and never presses OK. The path from the record is shown as a
    // proposal, and BackupPath stays empty because only OK takes it over.
    WithModal([&] { post::SendCommand(again.get(), cmd::Backup); },
              [&](QWidget* modal) { start = static_cast<PathDialog*>(modal)->controlText(Path); });
    QCOMPARE(start, expected);
    QCOMPARE(BackupPath, QString()); // cancelled
}

void TestMaintenanceDialogs::pathDialogHelp() {
    ShellWindow w;
    QVERIFY(w.ok());
    // Records the calls to the help viewer, so the test can check the file, the command and the
    // context number that were asked for.
    HelpRecorder help;
    quint32 afterTyping = 0;
    bool editHasFocus = false;
    WithModal([&] { post::SendCommand(w.get(), cmd::Restore); },
              [&](QWidget* modal) {
                  auto* dialog = static_cast<PathDialog*>(modal);
                  // Set to 0 so that the 3101 seen after typing can only have come from the dialog
                  // itself.
                  HelpContext = 0;
                  QTest::keyClicks(dialog->control<QLineEdit>(Path), QStringLiteral("/m"));
                  afterTyping = HelpContext;
                  // Set again so that the check of the help call does not depend on whether typing
                  // set the context.
                  HelpContext = 3101;
                  // A click() from code does not move the focus. Without this line the edit would
                  // still have the focus from the typing, and the check that Help gives it back
                  // would prove nothing.
                  dialog->control<QPushButton>(tmpl::pathdialog::Help)->setFocus();
                  dialog->control<QPushButton>(tmpl::pathdialog::Help)->click();
                  // Only noted here and checked after the dialog has closed, where a failed check
                  // ends the whole test.
                  editHasFocus = dialog->focusWidget() == dialog->control(Path);
              });
    QCOMPARE(afterTyping, quint32(3101));
    QVERIFY(editHasFocus);
    QCOMPARE(help.calls, (QList<HelpCall>{
                             {QStringLiteral("NUPTOVA.HLP"), HelpViewer::Command::Context, 3101}}));
}

void TestMaintenanceDialogs::pathIsRefused_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("kind");
    // The rows fall into two groups with a text each: a path that is missing or cannot be written,
    // and a path that leads to the data directory. The rows with "." and with the link name that
    // directory by another spelling, so comparing the typed text with the directory's path would
    // not be enough to refuse them.
    QTest::newRow("backup to a missing directory") << int(cmd::Backup) << "missing";
    QTest::newRow("restore from a missing directory") << int(cmd::Restore) << "missing";
    QTest::newRow("backup to a read-only directory") << int(cmd::Backup) << "read-only";
    QTest::newRow("backup to the data directory") << int(cmd::Backup) << "data";
    QTest::newRow("backup to .") << int(cmd::Backup) << ".";
    QTest::newRow("backup through a link to the data directory") << int(cmd::Backup) << "link";
    QTest::newRow("restore from the data directory") << int(cmd::Restore) << "data";
}

void TestMaintenanceDialogs::pathIsRefused() {
    QFETCH(int, command);
    QFETCH(QString, kind);
    ShellWindow w;
    QVERIFY(w.ok());
    QTemporaryDir other;
    const QString dataDir = QDir::currentPath();
    QString typed;
    std::unique_ptr<Immutable> locked;
    // The name is only formed, never created. The temporary directory itself exists, so just the
    // last part of the path is missing.
    if (kind == QLatin1String("missing")) {
        typed = other.filePath("none");
    } else if (kind == QLatin1String("read-only")) {
        // Run as root, permissions do not bite: the directory is immutable.
        typed = other.path();
        locked = std::make_unique<Immutable>(typed);
        QVERIFY(locked->ok());
    } else if (kind == QLatin1String("data")) {
        typed = dataDir;
    } else if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(dataDir, other.filePath("here")));
        typed = other.filePath("here");
    } else {
        typed = kind;
    }
    // Taken after the link or the lock is in place and before the command, so any difference found
    // later comes from the command.
    const QMap<QString, QByteArray> before = FilesBesideWeddInit();
    const QStringList dump = DumpDataSet();
    MessageBox::setNextAnswer(notify::AnswerOk);
    QCOMPARE(RunWithPath(w.get(), command, typed), QStringLiteral("PathDialog"));
    QCOMPARE(MessageBox::shown().size(), 1);
    const MessageBox::Shown box = MessageBox::shown().first();
    QCOMPARE(box.caption, QStringLiteral("Error..."));
    QCOMPARE(box.icon, notify::Icon::Stop);
    // The box shows the path as it was typed with a final "/" added, not as resolved: "." appears
    // as "./", and the link appears under its own name.
    const QString path = typed + QLatin1Char('/');
    // A directory that exists but cannot be written gets the same text as a missing one, so both
    // kinds are checked against one string.
    if (kind == QLatin1String("missing") || kind == QLatin1String("read-only")) {
        QCOMPARE(box.text, QStringLiteral("The path ") + path + QStringLiteral(" does not exist."));
    } else {
        QCOMPARE(box.text, QStringLiteral("The directory ") + path +
                               QStringLiteral(" is where the planner keeps its own data "
                                              "files.\r\nPlease choose another drive or "
                                              "directory for the ") +
                               (command == cmd::Restore ? QStringLiteral("restore.")
                                                        : QStringLiteral("backup.")));
    }
    // Nothing was touched, and the kept tables stayed open.
    QVERIFY(WeddingRecord.isOpen() && ChecksRecord.isOpen());
    // The lock is lifted before the directory is read, and so before QTemporaryDir has to remove
    // it at the end of the test.
    locked.reset();
    QCOMPARE(FilesBesideWeddInit(), before);
    // Storing the path changes the wedding record even though the path is refused afterwards, so
    // the first two entries of the dump are left out and only the rest must be equal.
    QCOMPARE(DumpDataSet().mid(2), dump.mid(2)); // WeddInit now has the path
    // No backup file and no probe file may be left in the other directory. The row with the link
    // expects an empty list too, as its only entry leads to a directory.
    QCOMPARE(DirectoryFiles(other.path()).keys(), QStringList());
}

void TestMaintenanceDialogs::browseFillsTheEdit_data() {
    QTest::addColumn<QString>("chosen"); // "{tmp}" stands for a temporary directory
    QTest::addColumn<QString>("edit");   // what the edit holds afterwards
    QTest::addColumn<bool>("refused");
    // The chooser's answer has no final "/", and the edit must show it with one, as after typing.
    QTest::newRow("a directory") << "{tmp}"
                                 << "{tmp}/" << false;
    // An empty answer stands for a cancelled chooser; the text typed before must stay in the edit.
    QTest::newRow("cancelled") << ""
                               << "typed" << false;
    // The name of 90 characters comes on top of the temporary directory's own path. The edit must
    // keep "typed" instead of taking a cut-off path, which could name another directory.
    QTest::newRow("too long for the edit") << "{tmp}/" + QString(90, 'x') << "typed" << true;
}

void TestMaintenanceDialogs::browseFillsTheEdit() {
    QFETCH(QString, chosen);
    QFETCH(QString, edit);
    QFETCH(bool, refused);
    QTemporaryDir tmp;
    // The temporary directory is made per row, after the data were written down, so its path can
    // only be filled in here.
    chosen.replace("{tmp}", tmp.path());
    edit.replace("{tmp}", tmp.path());
    ShellWindow w;
    QVERIFY(w.ok());
    QString askedWith;
    // Takes the place of the directory chooser, which a test could not work. It notes the
    // directory it was asked to start from, which must be the text in the edit. The lambda refers
    // to locals of this function and must not be called after the function has returned.
    PathDialog::setDirectoryChooserForTests([&](QWidget*, const QString& start) {
        askedWith = start;
        return chosen;
    });
    // An answer is queued only for the row that expects a box; the other rows must show none,
    // which the count below checks.
    if (refused) {
        MessageBox::setNextAnswer(notify::AnswerOk);
    }
    QString text;
    WithModal([&] { post::SendCommand(w.get(), cmd::Backup); },
              [&](QWidget* modal) {
                  auto* dialog = static_cast<PathDialog*>(modal);
                  QTest::keyClicks(dialog->control<QLineEdit>(Path), QStringLiteral("typed"));
                  dialog->control<QPushButton>(tmpl::pathdialog::Browse)->click();
                  text = dialog->controlText(Path);
              });
    QCOMPARE(askedWith, QStringLiteral("typed"));
    QCOMPARE(text, edit);
    QCOMPARE(MessageBox::shown().size(), refused ? 1 : 0);
    if (refused) {
        QVERIFY(MessageBox::shown().first().text.contains(QLatin1String("is too long")));
    }
    QCOMPARE(BackupPath, QString()); // the dialog was cancelled
}

void TestMaintenanceDialogs::backupChangeRestore() {
    ShellWindow w;
    QVERIFY(w.ok());
    QTemporaryDir backup;
    // The set number selects the content and the second number the rows. The test later fills set
    // 2 with 8 rows, so both the values and the number of records differ from the backup.
    QVERIFY(FillData(1, 6));
    SetBride(QStringLiteral("Anna"));

    MessageBox::setNextAnswer(notify::AnswerOk);
    RunWithPath(w.get(), cmd::Backup, backup.path());
    QCOMPARE(Texts(), QStringList{QStringLiteral("Backup...: Backup successful.")});
    // Taken after the backup because OK in the path dialog stores the path in the wedding record
    // first. The dump then holds the same path as the backup's WeddInit.DB, which lets the last
    // comparison cover the whole dump.
    const QStringList atBackup = DumpDataSet();

    // Everything changes: other guests, no seating, another bride.
    QVERIFY(FillData(2, 8));
    // With this table gone, the restore has to bring back a file that the data directory does not
    // have, besides replacing those it has.
    QCOMPARE(engine::DeleteTable(QStringLiteral("Seating")), engine::Ok);
    SetBride(QStringLiteral("Beatrice"));
    // Guards the test itself: if the data had not changed, the equality after the restore would
    // hold without any restore.
    QVERIFY(DumpDataSet() != atBackup);

    MessageBox::reset();
    // Answers are used in the order in which they are queued: Yes for the question, then OK for
    // the box that reports success.
    MessageBox::setNextAnswer(notify::AnswerYes);
    MessageBox::setNextAnswer(notify::AnswerOk);
    RunWithPath(w.get(), cmd::Restore, backup.path());
    const QString path = backup.path() + QLatin1Char('/');
    QCOMPARE(Texts(),
             (QStringList{QStringLiteral("Restore...: Restore the data files from ") + path +
                              QStringLiteral("?\r\nEverything entered since that backup "
                                             "was made will be replaced by the backup."),
                          QStringLiteral("Restore...: Restore successful.")}));
    QCOMPARE(MessageBox::shown().first().buttons, notify::Buttons::YesNo);
    // The kept tables were opened again on the restored files.
    QVERIFY(WeddingRecord.isOpen() && ChecksRecord.isOpen());
    // Read through the kept record. It would still say "Beatrice" if the window had gone on with
    // the record it had before the restore.
    QCOMPARE(Bride(), QStringLiteral("Anna"));
    QCOMPARE(DumpDataSet(), atBackup);
    QVERIFY(!EngineErrorFlag);
}

void TestMaintenanceDialogs::copyFailuresShowTheirBoxes_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("answer"); // to "Error writing..."
    QTest::addColumn<QStringList>("boxes");
    const QString unchanged = QStringLiteral("\r\nThe backup in {dir} is as it was before.");
    // The three rows differ in what stays uncopied. A failing copy stops at Guest.DB and lists it
    // with the nine files after it. When a file cannot be made, OK leaves out just that file and
    // goes on, while Cancel ends the copying and lists the rest. Even with a single file left out
    // no backup is made, and the one from before stays whole.
    QTest::newRow("a copy fails")
        << "copy" << 0
        << QStringList{"Error...: Error copying files.\r\nPlease check destination disk.",
                       "Error...: The backup was not made. Not copied: Guest.DB, Names.DB, "
                       "Tables.DB, Vendor.DB, WeddInit.DB, Seating.DB, Wishes.DB, Payments.DB, "
                       "Replies.DB, Meals.DB" +
                           unchanged};
    QTest::newRow("a file cannot be made, OK")
        << "create" << int(notify::AnswerOk)
        << QStringList{"Error writing...: Guest.DB",
                       "Error...: The backup was not made. Not copied: Guest.DB" + unchanged};
    QTest::newRow("a file cannot be made, Cancel")
        << "create" << int(notify::AnswerCancel)
        << QStringList{"Error writing...: Guest.DB",
                       "Error...: The backup was not made. Not copied: Guest.DB, Names.DB, "
                       "Tables.DB, Vendor.DB, WeddInit.DB, Seating.DB, Wishes.DB, Payments.DB, "
                       "Replies.DB, Meals.DB" +
                           unchanged};
}

void TestMaintenanceDialogs::copyFailuresShowTheirBoxes() {
    QFETCH(QString, fault);
    QFETCH(int, answer);
    QFETCH(QStringList, boxes);
    ShellWindow w;
    QVERIFY(w.ok());
    QTemporaryDir backup;
    const QString dir = backup.path() + QLatin1Char('/');
    // The rows hold "{dir}" because the backup directory does not exist yet when they are written.
    boxes.replaceInStrings(QStringLiteral("{dir}"), dir);
    QVERIFY(FillData(1, 2));
    MessageBox::setNextAnswer(notify::AnswerOk);
    RunWithPath(w.get(), cmd::Backup, backup.path());
    // The backup from before, which every row must leave byte for byte as it is. The data are
    // changed right after it, so a file that reached the backup from the failed run would show as
    // a difference.
    const QMap<QString, QByteArray> previous = DirectoryFiles(backup.path());
    QVERIFY(FillData(2, 3));

    std::unique_ptr<Immutable> blocked;
    if (fault == QLatin1String("copy")) {
        // Budget.DB and Checks.DB come before Guest.DB in the order of copying and succeed, which
        // is why the expected list begins with Guest.DB.
        fileset::FailCopyForTests(3, 100, EIO); // Guest.DB, the third file
    } else {
        // A staged copy of Guest.DB that cannot be replaced (run as root:
        // the file is made immutable).
        const QString staged = fileset::StagedPath(backup.path(), QStringLiteral("Guest.DB"));
        // The file has to exist before it can be locked. Only this one name is blocked, so the
        // other files can still be copied, and the answers OK and Cancel lead to different lists.
        QFile file(staged);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        blocked = std::make_unique<Immutable>(staged);
        QVERIFY(blocked->ok());
    }
    MessageBox::reset();
    if (answer != 0) {
        MessageBox::setNextAnswer(answer);
    }
    // The row with the failing copy shows two boxes that need OK. The other rows use the answer
    // queued above for their first box and one of these for the second.
    MessageBox::setNextAnswer(notify::AnswerOk);
    MessageBox::setNextAnswer(notify::AnswerOk);
    RunWithPath(w.get(), cmd::Backup, backup.path());
    QCOMPARE(Texts(), boxes);
    QCOMPARE(MessageBox::shown().first().icon, notify::Icon::Stop);
    if (answer != 0) {
        QCOMPARE(MessageBox::shown().first().buttons, notify::Buttons::OkCancel);
    }
    QVERIFY(WeddingRecord.isOpen() && ChecksRecord.isOpen());
    // Lifted first, since the file could not be deleted with the temporary directory while it is
    // locked.
    blocked.reset();
    QMap<QString, QByteArray> now = DirectoryFiles(backup.path());
    // The test made this staged file itself, so it is not counted as a change to the backup. In
    // the row with the failing copy the name may be absent, and removing an absent key does
    // nothing.
    now.remove(QStringLiteral("Guest.DB.copying"));
    QCOMPARE(now, previous);
}

void TestMaintenanceDialogs::restoreAnsweredNoChangesNothing() {
    ShellWindow w;
    QVERIFY(w.ok());
    QTemporaryDir backup;
    QVERIFY(FillData(1, 3));
    MessageBox::setNextAnswer(notify::AnswerOk);
    RunWithPath(w.get(), cmd::Backup, backup.path());
    QVERIFY(FillData(2, 4));
    // Taken after the backup has stored its path. The restore below stores the same path again, so
    // after the answer No even the whole dump must be equal.
    const QMap<QString, QByteArray> before = FilesBesideWeddInit();
    const QStringList dump = DumpDataSet();

    MessageBox::reset();
    MessageBox::setNextAnswer(notify::AnswerNo);
    RunWithPath(w.get(), cmd::Restore, backup.path());
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().icon, notify::Icon::Question);
    QCOMPARE(FilesBesideWeddInit(), before);
    QCOMPARE(DumpDataSet(), dump);

    // A directory without a backup says so, and nothing is asked.
    QTemporaryDir empty;
    MessageBox::reset();
    MessageBox::setNextAnswer(notify::AnswerOk);
    // The directory exists and passes the path dialog; the restore itself then finds no backup
    // there. This path differs from the one stored before, so only the files besides the wedding
    // record are compared afterwards.
    RunWithPath(w.get(), cmd::Restore, empty.path());
    QCOMPARE(Texts(),
             QStringList{QStringLiteral("Error...: No backup was found in ") + empty.path() +
                         QStringLiteral("/.\r\nNothing was restored; your data files "
                                        "are as they were before.")});
    QCOMPARE(FilesBesideWeddInit(), before);
}

// A write-protected stick or a disc: a restore only reads there.
void TestMaintenanceDialogs::restoreFromAReadOnlyDirectory() {
    ShellWindow w;
    QVERIFY(w.ok());
    QTemporaryDir backup;
    QVERIFY(FillData(1, 3));
    MessageBox::setNextAnswer(notify::AnswerOk);
    RunWithPath(w.get(), cmd::Backup, backup.path());
    const QStringList atBackup = DumpDataSet();
    QVERIFY(FillData(2, 4));
    // Compared again at the end, so a probe file, a marker or a changed byte in the backup would
    // be noticed.
    const QMap<QString, QByteArray> backupFiles = DirectoryFiles(backup.path());
    // Run as root, permissions do not bite: the directory is made immutable.
    Immutable locked(backup.path());
    // The lock is declared after `backup` and so is destroyed before it; the directory can be
    // changed again by the time QTemporaryDir removes it.
    QVERIFY(locked.ok());

    MessageBox::reset();
    MessageBox::setNextAnswer(notify::AnswerYes);
    MessageBox::setNextAnswer(notify::AnswerOk);
    RunWithPath(w.get(), cmd::Restore, backup.path());
    QCOMPARE(MessageBox::shown().size(), 2);
    QCOMPARE(Texts().last(), QStringLiteral("Restore...: Restore successful."));
    QCOMPARE(DumpDataSet().mid(2), atBackup.mid(2)); // WeddInit holds the path now
    QCOMPARE(DirectoryFiles(backup.path()), backupFiles);
}

void TestMaintenanceDialogs::restoreRefusesASetThatDoesNotStandAlone_data() {
    QTest::addColumn<QString>("change"); // what is done to the backup
    QTest::addColumn<QString>("box");
    const QString damaged = QStringLiteral(
        "Error...: The backup file {dir}Guest.DB is damaged or is not a data file of this "
        "program.");
    // The first two rows take away a file that another one depends on: members need Guest.DB,
    // seats need Tables.DB. The other rows leave something named Guest.DB in place that is not a
    // usable guest file, and all of them must end in the same text.
    QTest::newRow("no guest list beside the members")
        << "remove Guest.DB"
        << "Error...: The backup file {dir}Names.DB cannot be restored without Guest.DB, "
           "which the backup does not hold.";
    QTest::newRow("seats without the reception tables")
        << "remove Tables.DB"
        << "Error...: The backup file {dir}Seating.DB cannot be restored without Tables.DB, "
           "which the backup does not hold.";
    QTest::newRow("Guest.DB a directory") << "directory Guest.DB" << damaged;
    QTest::newRow("Guest.DB a dangling link") << "dangling Guest.DB" << damaged;
    QTest::newRow("Guest.DB a copy of the services") << "vendor as Guest.DB" << damaged;
    QTest::newRow("Guest.DB a link to the services") << "link Guest.DB" << damaged;
    QTest::newRow("a field of Guest.DB of another type") << "retype Guest.DB" << damaged;
    QTest::newRow("a value in Guest.DB wider than its field") << "widen Guest.DB" << damaged;
}

void TestMaintenanceDialogs::restoreRefusesASetThatDoesNotStandAlone() {
    QFETCH(QString, change);
    QFETCH(QString, box);
    ShellWindow w;
    QVERIFY(w.ok());
    QTemporaryDir backup;
    QVERIFY(FillData(1, 3));
    MessageBox::setNextAnswer(notify::AnswerOk);
    RunWithPath(w.get(), cmd::Backup, backup.path());
    QVERIFY(FillData(2, 4));
    const QString guests = QDir(backup.path()).filePath(QStringLiteral("Guest.DB"));
    const QString vendors = QDir(backup.path()).filePath(QStringLiteral("Vendor.DB"));
    // The first word selects what is done, and the rest is a file name only for "remove": "remove
    // Tables.DB" gives "remove" and "Tables.DB".
    const QString verb = change.section(' ', 0, 0);
    if (verb == QLatin1String("remove")) {
        QVERIFY(QFile::remove(QDir(backup.path()).filePath(change.section(' ', 1))));
    } else {
        // The name must be free first, because QFile::copy, QFile::link and mkdir do not replace a
        // file that exists.
        QVERIFY(QFile::remove(guests));
    }
    if (verb == QLatin1String("directory")) {
        QVERIFY(QDir(backup.path()).mkdir(QStringLiteral("Guest.DB")));
    } else if (verb == QLatin1String("dangling")) {
        // The target lies in a directory that does not exist, so the name is listed in the backup
        // but cannot be opened.
        QVERIFY(QFile::link(QDir(backup.path()).filePath(QStringLiteral("gone/Guest.DB")), guests));
    } else if (verb == QLatin1String("vendor")) {
        // A readable data file with the wrong table in it: the check has to look at the content,
        // not only at whether the file opens. The next case reaches the same content through a
        // link.
        QVERIFY(QFile::copy(vendors, guests));
    } else if (verb == QLatin1String("link")) {
        QVERIFY(QFile::link(vendors, guests));
    } else if (verb == QLatin1String("retype") || verb == QLatin1String("widen")) {
        // The backup's guest file, changed by another program.
        QVERIFY(QFile::copy(QStringLiteral("Guest.DB"), guests));
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(guests).constData(), &db), SQLITE_OK);
        // "retype" changes only the description of one field and leaves the records alone. "widen"
        // leaves the description alone and puts a text of 200000 times "x" into f2 of every
        // record, as the statement has no WHERE. Field list and values therefore both have to be
        // checked.
        const char* sql = verb == QLatin1String("retype")
                              ? "UPDATE fields SET type = 'S' WHERE name = 'FamilyName'"
                              : "UPDATE records SET f2 = printf('%.*c', 200000, 'x')";
        QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        // Closed before the restore opens the file, so that the connection of the test holds
        // nothing on it.
        sqlite3_close(db);
    }
    box.replace(QStringLiteral("{dir}"), backup.path() + QLatin1Char('/'));
    box += QStringLiteral("\r\nNothing was restored; your data files are as they were before.");
    const QMap<QString, QByteArray> before = FilesBesideWeddInit();
    const QStringList dump = DumpDataSet();

    MessageBox::reset();
    MessageBox::setNextAnswer(notify::AnswerOk);
    RunWithPath(w.get(), cmd::Restore, backup.path());
    QCOMPARE(Texts(), QStringList{box});
    QCOMPARE(FilesBesideWeddInit(), before);
    QCOMPARE(DumpDataSet().mid(2), dump.mid(2));
    QVERIFY(WeddingRecord.isOpen() && ChecksRecord.isOpen());
}

void TestMaintenanceDialogs::restoreSaysWhatItWouldRemove_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("No keeps everything") << int(notify::AnswerNo);
    QTest::newRow("Yes restores the backup") << int(notify::AnswerYes);
}

void TestMaintenanceDialogs::restoreSaysWhatItWouldRemove() {
    QFETCH(int, answer);
    ShellWindow w;
    QVERIFY(w.ok());
    QTemporaryDir backup;
    // A backup made before any guest was entered.
    QVERIFY(FillData(1, 4));
    // These four go together: without Guest.DB a backup that holds Names.DB would be refused, and
    // the question checked here would never be asked.
    for (const char* name : {"Guest", "Names", "Seating", "Wishes"}) {
        QCOMPARE(engine::DeleteTable(QString::fromLatin1(name)), engine::Ok);
    }
    MessageBox::setNextAnswer(notify::AnswerOk);
    RunWithPath(w.get(), cmd::Backup, backup.path());
    const QStringList atBackup = DumpDataSet();
    QVERIFY(FillData(2, 30));
    // Wishes is cut down to one row so that the question must use the singular, "your 1 seating
    // wish", beside the plural "your 30 families".
    QCOMPARE(engine::DeleteTable(QStringLiteral("Wishes")), engine::Ok);
    QVERIFY(FillTable(wish::Schema, 2, 1));
    engine::ReleaseTableFiles();
    const QMap<QString, QByteArray> before = FilesBesideWeddInit();
    const QStringList dump = DumpDataSet();

    MessageBox::reset();
    MessageBox::setNextAnswer(answer);
    // Used only in the row with Yes, for the box that reports success. After No the question is
    // the only box.
    MessageBox::setNextAnswer(notify::AnswerOk);
    RunWithPath(w.get(), cmd::Restore, backup.path());
    const QString path = backup.path() + QLatin1Char('/');
    QStringList boxes{
        QStringLiteral("Restore...: Restore the data files from ") + path +
        QStringLiteral("?\r\nEverything entered since that backup was made will be replaced by "
                       "the backup.\r\n"
                       "This backup holds no guest list: your 30 families would be removed.\r\n"
                       "This backup holds no family members: your 30 family members would be "
                       "removed.\r\n"
                       "This backup holds no seat assignments: your 30 seat assignments would be "
                       "removed.\r\n"
                       "This backup holds no seating wishes: your 1 seating wish would be "
                       "removed.")};
    if (answer == notify::AnswerYes) {
        boxes << QStringLiteral("Restore...: Restore successful.");
    }
    QCOMPARE(Texts(), boxes);
    QCOMPARE(MessageBox::shown().first().buttons, notify::Buttons::YesNo);
    if (answer == notify::AnswerNo) {
        QCOMPARE(FilesBesideWeddInit(), before);
        QCOMPARE(DumpDataSet(), dump);
    } else {
        // The backup was dumped without the four tables, so equality means that their 30 rows, and
        // the one wish, are really gone and not left beside the restored files.
        QCOMPARE(DumpDataSet().mid(2), atBackup.mid(2));
    }
}

void TestMaintenanceDialogs::failedRestoreGoesOnWithTheOldData_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("boxes"); // after the question
    const QString unchanged =
        QStringLiteral("\r\nNothing was restored; your data files are as they were before.");
    // The full disk is met at the third file, so Budget.DB and Checks.DB are not in the list. In
    // the locked directory the first file already fails and Cancel ends the copying, so all twelve
    // files are listed. In both rows the copies made so far must not reach the data.
    QTest::newRow("disk full")
        << "full"
        << QStringList{"Error...: Error copying files.\r\nPlease check destination disk.",
                       "Error...: Not copied: Guest.DB, Names.DB, Tables.DB, Vendor.DB, "
                       "WeddInit.DB, Seating.DB, Wishes.DB, Payments.DB, Replies.DB, Meals.DB" +
                           unchanged};
    QTest::newRow("read-only data directory")
        << "read-only"
        << QStringList{"Error writing...: Budget.DB",
                       "Error...: Not copied: Budget.DB, Checks.DB, Guest.DB, Names.DB, "
                       "Tables.DB, Vendor.DB, WeddInit.DB, Seating.DB, Wishes.DB, Payments.DB, Replies.DB, Meals.DB" +
                           unchanged};
}

void TestMaintenanceDialogs::failedRestoreGoesOnWithTheOldData() {
    QFETCH(QString, fault);
    QFETCH(QStringList, boxes);
    ShellWindow w;
    QVERIFY(w.ok());
    QTemporaryDir backup;
    QVERIFY(FillData(1, 3));
    MessageBox::setNextAnswer(notify::AnswerOk);
    RunWithPath(w.get(), cmd::Backup, backup.path());
    QVERIFY(FillData(2, 4));
    // Gives the kept wedding table a value that is not in the backup, which shows later whether
    // the old record or the backup's is in use.
    SetBride(QStringLiteral("Clara"));
    const QMap<QString, QByteArray> before = FilesBesideWeddInit();
    const QStringList dump = DumpDataSet();

    std::unique_ptr<Immutable> locked;
    if (fault == QLatin1String("full")) {
        fileset::FailCopyForTests(3, 100, ENOSPC); // Guest.DB, the third file
    } else {
        // The path is stored already (the backup), so the path dialog has
        // nothing to write; the directory is locked (as root: immutable).
        locked = std::make_unique<Immutable>(QDir::currentPath());
        QVERIFY(locked->ok());
    }
    MessageBox::reset();
    // Yes goes to the question. In the locked row the Cancel queued next answers "Error
    // writing...", and an OK then closes the last box; with the full disk both boxes after the
    // question take OK.
    MessageBox::setNextAnswer(notify::AnswerYes);
    if (locked) {
        MessageBox::setNextAnswer(notify::AnswerCancel); // "Error writing...": end the copying
    }
    MessageBox::setNextAnswer(notify::AnswerOk);
    MessageBox::setNextAnswer(notify::AnswerOk);
    RunWithPath(w.get(), cmd::Restore, backup.path());
    QStringList shown = Texts();
    // Has to come before removeFirst(), which must not be called on an empty list.
    QVERIFY(!shown.isEmpty());
    shown.removeFirst(); // the question
    QCOMPARE(shown, boxes);
    // Unlocked before SetBride below, which writes to the data directory.
    locked.reset();
    // The program works on as before, on the data it had.
    QVERIFY(WeddingRecord.isOpen() && ChecksRecord.isOpen());
    QCOMPARE(Bride(), QStringLiteral("Clara"));
    QCOMPARE(FilesBesideWeddInit(), before);
    QCOMPARE(DumpDataSet().mid(2), dump.mid(2));
    // An open table is not enough: this write and the reading back show that the kept record can
    // still be changed after the failed restore.
    SetBride(QStringLiteral("Dora"));
    QCOMPARE(Bride(), QStringLiteral("Dora"));
}

void TestMaintenanceDialogs::restoreWithoutAWeddingRecordAsksForTheDetails() {
    ShellWindow w;
    QVERIFY(w.ok());
    QTemporaryDir backup;
    MessageBox::setNextAnswer(notify::AnswerOk);
    RunWithPath(w.get(), cmd::Backup, backup.path());
    QCOMPARE(Texts(), QStringList{QStringLiteral("Backup...: Backup successful.")});
    // The backup's WeddInit holds no record.
    const QString saved = QDir(backup.path()).filePath("WeddInit.DB");
    // The order is essential. The record is deleted from the live table, the file is copied into
    // the backup while it is empty, and only then is the record put back from the kept buffer. The
    // backup ends up with a valid WeddInit.DB without a record, while the program has its record
    // again.
    QCOMPARE(engine::GotoRecord(WeddingRecord.table(), 1), engine::Ok);
    QCOMPARE(engine::DeleteCurrent(WeddingRecord.table()), engine::Ok);
    // The old file is removed first because QFile::copy does not overwrite; if the removal fails,
    // the copy is not tried.
    QVERIFY(QFile::remove(saved) && QFile::copy(QStringLiteral("WeddInit.DB"), saved));
    QCOMPARE(engine::InsertRecord(WeddingRecord.record()), engine::Ok);

    MessageBox::reset();
    MessageBox::setNextAnswer(notify::AnswerYes);
    MessageBox::setNextAnswer(notify::AnswerOk);
    RunWithPath(w.get(), cmd::Restore, backup.path());
    QCOMPARE(MessageBox::shown().size(), 2);
    QCOMPARE(MessageBox::shown().last().text, QStringLiteral("Restore successful."));
    // The first-run path: a new record, and the "Your Wedding" dialog opens.
    QCOMPARE(WithModal([] {}, [](QWidget*) {}), QStringLiteral("YourWedding"));
    std::int32_t count = 0;
    QCOMPARE(engine::CountRecords(WeddingRecord.table(), count), engine::Ok);
    // Exactly one: the restored table was empty and the first-run path added a single record,
    // although nothing was entered in the dialog.
    QCOMPARE(count, 1);
}

void TestMaintenanceDialogs::reindexCommand_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("fault");
    QTest::addColumn<QStringList>("boxes");
    const QString question = QStringLiteral("Reindex Files: Do you really wish to re-index?");
    // The first box is the question in every row. No ends the command there, so nothing follows
    // it.
    QTest::newRow("No") << int(notify::AnswerNo) << false << QStringList{question};
    QTest::newRow("Yes") << int(notify::AnswerYes) << false
                         << QStringList{question, "Re-index...: Re-index successful."};
    QTest::newRow("Yes, and an index fails")
        << int(notify::AnswerYes) << true
        << QStringList{question, "Paradox Error: Disk is full.",
                       "Error...: An error ocurred during the re-indexing.\r\nYour data may be "
                       "corrupted."};
}

void TestMaintenanceDialogs::reindexCommand() {
    QFETCH(int, answer);
    QFETCH(bool, fault);
    QFETCH(QStringList, boxes);
    ShellWindow w;
    QVERIFY(w.ok());
    QVERIFY(FillData(1, 4));
    const QStringList before = DumpDataSet();
    if (fault) {
        // Set after FillData, so that making the tables cannot run into the fault and only the
        // re-index meets it.
        engine::InjectFault("AddIndex", 2, engine::DiskFull);
    }
    MessageBox::setNextAnswer(answer);
    // Starts at 1 because the question has its own answer. Each further box gets one OK: none for
    // No, one for success, two for the failing index.
    for (int i = 1; i < boxes.size(); ++i) {
        MessageBox::setNextAnswer(notify::AnswerOk);
    }
    // Sent without WithModal, as this command shows only message boxes, and those are answered
    // from the queue.
    QVERIFY(post::SendCommand(w.get(), cmd::Reindex));
    QStringList shown = Texts();
    // The size is tested first so that shown[1] exists. If the number of boxes is wrong, the text
    // is left alone and the comparison below reports both lists.
    if (fault && shown.size() == boxes.size()) {
        // The engine's own text for the code may differ in its wording.
        QVERIFY(shown[1].startsWith(QLatin1String("Paradox Error: ")));
        shown[1] = boxes[1];
    }
    QCOMPARE(shown, boxes);
    // Cleared before the dump, which works through the engine as well.
    ClearEngineFaults();
    // Holds for the failing index too: the box warns about the data, but the records must be the
    // same as before the command.
    QCOMPARE(DumpDataSet(), before);
}

void TestMaintenanceDialogs::interruptedRestoreAtStart_data() {
    QTest::addColumn<bool>("undo");
    QTest::addColumn<QString>("box");
    QTest::newRow("completed") << false
                               << "Restore...: The restore that was stopped part-way last time "
                                  "has now been completed.";
    QTest::newRow("undone") << true
                            << "Restore...: The restore that was stopped part-way last time "
                               "could not be completed.\r\nIt was undone: your data files are as "
                               "they were before it.";
}

void TestMaintenanceDialogs::interruptedRestoreAtStart() {
    QFETCH(bool, undo);
    QFETCH(QString, box);
    // No main window is made here. The completion is called directly, as it would run at a start,
    // and needs only a data directory.
    DataDir data;
    QVERIFY(data.ok());
    QTemporaryDir backup;
    QVERIFY(MakeDataSet(1));
    QCOMPARE(int(fileset::BackupFiles(backup.path(), {}).result), int(fileset::SetResult::Done));
    // The backup now holds set 1. All tables are deleted so that set 2 is built from nothing and
    // does not share a file with the backup.
    for (const schema::Table* table : AllTables()) {
        QCOMPARE(engine::DeleteTable(table->name()), engine::Ok);
    }
    QVERIFY(MakeDataSet(2));
    // Leaves one file that the backup has and the data directory lacks, so that the list below
    // contains both kinds of entry.
    QCOMPARE(engine::DeleteTable(QStringLiteral("Seating")), engine::Ok);
    const QMap<QString, QByteArray> today = DirectoryFiles(data.path());

    // A restore stopped after its copies and its list were on disk, before
    // any file was put in place (or, with "undo", while it was undoing).
    QByteArray list;
    for (const QString& name : fileset::PresentNames(backup.path())) {
        QVERIFY(QFile::copy(QDir(backup.path()).filePath(name),
                            fileset::StagedPath(data.path(), name)));
        // The "+" marks a name that the data directory already has. Guest.DB gives "in+ Guest.DB",
        // while Seating.DB, deleted above, gives "in Seating.DB". An undo must leave such a file
        // absent rather than bring it in.
        list += (today.contains(name) ? "in+ " : "in ") + name.toUtf8() + '\n';
    }
    // The list closes with "end". The "undo" row puts its word just before that, so the completion
    // finds a restore that was already being taken back.
    list += undo ? "undo\nend\n" : "end\n";
    QFile marker(data.file(fileset::RestoreMarker));
    QVERIFY(marker.open(QIODevice::WriteOnly) && marker.write(list) == list.size());
    // QFile buffers what is written; closing puts the whole list on disk before the completion
    // reads it.
    marker.close();

    MessageBox::setNextAnswer(notify::AnswerOk);
    CompleteInterruptedRestore();
    QCOMPARE(Texts(), QStringList{box});
    // The whole directories are compared, so the staged copies and the marker must be gone as
    // well. When completed, the directory equals the backup, with Seating.DB; when undone, it
    // equals today's files, without it.
    QCOMPARE(DirectoryFiles(data.path()), undo ? today : DirectoryFiles(backup.path()));

    // Nothing is left for the next start.
    MessageBox::reset();
    CompleteInterruptedRestore();
    QVERIFY(MessageBox::shown().isEmpty());
}

// Supplies main() with an application object for the widgets. The generated file is included after
// it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMaintenanceDialogs)
#include "tst_maintenancedialogs.moc"
