// SPDX-License-Identifier: GPL-3.0-or-later
// The files the planner writes are its owner's only, even under the usual
// desktop file-creation mask (022): the table files the engine makes, their
// journals in a transaction over several files, and a
// backup's copies in the backup folder and a restore's in the data folder.
#include "maintenance/DataSet.h"
#include "maintenance/FileSets.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Errors.h"
#include "store/TestHooks.h"
#include "support/DataDir.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

mode_t ModeOf(const QString& path) {
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777
                                                                    : mode_t(-1);
}

// Every file in `dir` whose mode is not 0600, with its mode.
QStringList NotPrivate(const QString& dir) {
    QStringList open;
    const QDir folder(dir);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const mode_t mode = ModeOf(folder.filePath(name));
        if (mode != 0600) {
            open << QStringLiteral("%1 %2").arg(name).arg(mode, 4, 8, QLatin1Char('0'));
        }
    }
    return open;
}

QStringList Files(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

class TestPrivateData : public QObject {
    Q_OBJECT

    mode_t m_previousMask = 0;

  private slots:
    void init() {
        m_previousMask = ::umask(022);
        EngineErrorFlag = false;
    }
    void cleanup() {
        ::umask(m_previousMask);
        ResetTestHooks();
        EngineErrorFlag = false;
    }

    void tablesJournalsAndCommitLists() {
        DataDir data;
        QVERIFY(data.ok());
        QVERIFY(FillTable(guest::Schema, 1, 0));
        QVERIFY(FillTable(names::Schema, 1, 0));
        QVERIFY2(NotPrivate(data.path()).isEmpty(), qPrintable(NotPrivate(data.path()).join(", ")));

        // A transaction over two files, open and then failing to commit
        // after its first file: the journals stand meanwhile.
        QCOMPARE(engine::BeginTransaction(), engine::Ok);
        QVERIFY(FillTable(guest::Schema, 2, 1));
        QVERIFY(FillTable(names::Schema, 3, 1));
        QStringList seen = Files(data.path());
        QStringList open = NotPrivate(data.path());
        engine::InjectFault("CommitFile", 2, engine::GeneralSystemError);
        engine::CommitTransaction();
        seen += Files(data.path());
        open += NotPrivate(data.path());
        engine::RollbackTransaction();
        QVERIFY2(open.isEmpty(), qPrintable(open.join(", ")));
        QVERIFY2(seen.contains(QStringLiteral("Guest.DB-journal")), qPrintable(seen.join(' ')));
    }

    void backupAndRestoreCopies() {
        DataDir data;
        QVERIFY(data.ok());
        QVERIFY(MakeDataSet(1, 2));
        QTemporaryDir backup;
        QVERIFY(backup.isValid());
        QVERIFY(QFile::setPermissions(backup.path(), QFileDevice::ReadOwner |
                                                         QFileDevice::WriteOwner |
                                                         QFileDevice::ExeOwner));
        // While the copies are made, the staged ones stand beside the old.
        QStringList open;
        int looks = 0;
        fileset::Observer watching;
        watching.copying = [&](const QString&) {
            open += NotPrivate(backup.path());
            ++looks;
        };
        QCOMPARE(int(fileset::BackupFiles(backup.path(), watching).result),
                 int(fileset::SetResult::Done));
        QVERIFY(looks > 1);
        QVERIFY2(open.isEmpty(), qPrintable(open.join(", ")));
        QVERIFY(Files(backup.path()).contains(QStringLiteral("Guest.DB")));
        QVERIFY2(NotPrivate(backup.path()).isEmpty(),
                 qPrintable(NotPrivate(backup.path()).join(", ")));

        // Restored: the data folder's files come from the backup's.
        looks = 0;
        watching.copying = [&](const QString&) {
            open += NotPrivate(data.path());
            ++looks;
        };
        QCOMPARE(int(fileset::RestoreFiles(backup.path(), watching).result),
                 int(fileset::SetResult::Done));
        QVERIFY(looks > 1);
        QVERIFY2(open.isEmpty(), qPrintable(open.join(", ")));
        QVERIFY2(NotPrivate(data.path()).isEmpty(), qPrintable(NotPrivate(data.path()).join(", ")));
    }
};

QTEST_GUILESS_MAIN(TestPrivateData)
#include "tst_privatedata.moc"
