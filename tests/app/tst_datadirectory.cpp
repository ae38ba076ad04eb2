// The data directory: made under $XDG_DATA_HOME, the delivered tables copied
// in (writable) only where the couple has none, and made current.
#include "app/DataDirectory.h"

#include "store/TestHooks.h"
#include "store/ProgramDir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

bool Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

class TestDataDirectory : public QObject {
    Q_OBJECT

    QString m_previousDir;
    QByteArray m_previousHome;

  private slots:
    void init() {
        m_previousDir = QDir::currentPath();
        m_previousHome = qgetenv("XDG_DATA_HOME");
    }
    void cleanup() {
        QDir::setCurrent(m_previousDir);
        qputenv("XDG_DATA_HOME", m_previousHome);
        ResetTestHooks();
    }

    void firstStartCopiesTheDeliveredTables_data() {
        QTest::addColumn<bool>("couplesChecks");
        QTest::newRow("first start") << false;
        QTest::newRow("the couple's Checks kept") << true;
    }
    void firstStartCopiesTheDeliveredTables() {
        QFETCH(bool, couplesChecks);
        QTemporaryDir program;
        QTemporaryDir home;
        QVERIFY(program.isValid() && home.isValid());
        QVERIFY(Write(program.filePath(QStringLiteral("Checks.DB")), "delivered checks"));
        QVERIFY(Write(program.filePath(QStringLiteral("Budget.DB")), "delivered budget"));
        // Installed files are read-only; the copies must not be.
        QVERIFY(QFile::setPermissions(program.filePath(QStringLiteral("Checks.DB")),
                                      QFileDevice::ReadOwner | QFileDevice::ReadOther));
        SetProgramDirectoryForTests(program.path());
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
        const QString data = QDir(home.path()).filePath(QStringLiteral("orvelle-wedding-planner"));
        QCOMPARE(DataDirectoryPath(), data);
        if (couplesChecks) {
            QVERIFY(QDir().mkpath(data));
            QVERIFY(Write(data + QStringLiteral("/Checks.DB"), "our own checks"));
        }

        QVERIFY(EnterDataDirectory());
        QCOMPARE(QDir::currentPath(), QDir(data).canonicalPath());
        QCOMPARE(Read(data + QStringLiteral("/Checks.DB")),
                 couplesChecks ? QByteArray("our own checks") : QByteArray("delivered checks"));
        QCOMPARE(Read(data + QStringLiteral("/Budget.DB")), QByteArray("delivered budget"));
        QVERIFY(QFileInfo(data + QStringLiteral("/Checks.DB")).isWritable());
        QCOMPARE(QDir(data).entryList(QDir::Files),
                 (QStringList{QStringLiteral("Budget.DB"), QStringLiteral("Checks.DB")}));

        // A later start copies nothing over the couple's changes.
        QVERIFY(Write(data + QStringLiteral("/Budget.DB"), "our budget"));
        QVERIFY(EnterDataDirectory());
        QCOMPARE(Read(data + QStringLiteral("/Budget.DB")), QByteArray("our budget"));
        QDir::setCurrent(m_previousDir);
    }

    // A data home that cannot hold the directory: the start-up stays where
    // it is.
    void unusableDataHomeLeavesTheCurrentDirectory() {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString file = home.filePath(QStringLiteral("not-a-directory"));
        QVERIFY(Write(file, "x"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(file));
        QVERIFY(!EnterDataDirectory());
        QCOMPARE(QDir::currentPath(), m_previousDir);
    }
};

QTEST_GUILESS_MAIN(TestDataDirectory)
#include "tst_datadirectory.moc"
