// SPDX-License-Identifier: GPL-3.0-or-later
// "Restore a snapshot...": the list with its counts, the restore after the
// question, and its undo through the snapshot the restore took first.
#include "maintenance/SnapshotDialog.h"

#include "maintenance/DataSet.h"
#include "maintenance/Snapshots.h"
#include "store/Notify.h"
#include "support/DataDir.h"

#include <QTreeWidget>
#include <QtTest>

namespace {

QStringList g_asked;
int g_answer = notify::AnswerYes;

// Takes the place of the message boxes: it notes the caption and the first line of the text, as in
// "Restore...: Restore successful.", and gives the same reply to questions and plain messages
// alike.
int Answer(const QString& text, const QString& caption, notify::Icon, notify::Buttons) {
    g_asked << caption + QStringLiteral(": ") + text.section(QStringLiteral("\r\n"), 0, 0);
    return g_answer;
}

// A fixed time makes the snapshot names and the order of the rows predictable.
const QDateTime kFirst(QDate(2026, 12, 1), QTime(9, 30));

} // namespace

class TestSnapshotRestore : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls this before each test function, so a No set by one test does not reach the
    // next.
    void init() {
        g_asked.clear();
        g_answer = notify::AnswerYes;
        notify::SetHandler(Answer);
    }
    void listShowsNewestFirstWithCounts();
    void restoreAndItsUndo();
    void answeringNoChangesNothing();
};

void TestSnapshotRestore::listShowsNewestFirstWithCounts() {
    DataDir data;
    QVERIFY(data.ok());
    QVERIFY(MakeDataSet(1, 5));
    QVERIFY(snapshots::Take(data.path(), kFirst).ok);
    QCOMPARE(engine::DeleteTable(guest::Schema.name()), engine::Ok);
    QVERIFY(FillTable(guest::Schema, 2, 7));
    // The second snapshot now differs from the first in two counts: 7 families instead of 5, and
    // no Tables file.
    QCOMPARE(engine::DeleteTable(tables::Schema.name()), engine::Ok);
    QCOMPARE(engine::ReleaseTableFiles(), engine::Ok);
    QVERIFY(snapshots::Take(data.path(), kFirst.addDays(1)).ok);

    SnapshotDialog dialog(nullptr, data.path());
    QTreeWidget* list = dialog.list();
    QCOMPARE(list->topLevelItemCount(), 2);
    const auto row = [list](int n) {
        QStringList texts;
        // Starts at 1 because column 0 holds the date, which depends on the locale and is compared
        // separately.
        for (int c = 1; c < list->columnCount(); ++c) {
            texts << list->topLevelItem(n)->text(c);
        }
        return texts.join(QLatin1Char(' '));
    };
    // Families, guests, vendors, tables; a table file the snapshot lacks
    // counts none.
    QCOMPARE(row(0), QStringLiteral("7 5 5 0"));
    QCOMPARE(row(1), QStringLiteral("5 5 5 5"));
    QCOMPARE(list->topLevelItem(1)->text(0), QLocale().toString(kFirst, QLocale::ShortFormat));
    // Nothing was clicked, so the newest snapshot must be chosen from the start.
    QCOMPARE(dialog.chosen(), snapshots::NameFor(kFirst.addDays(1)));
    QVERIFY(!list->accessibleName().isEmpty());
}

void TestSnapshotRestore::restoreAndItsUndo() {
    DataDir data;
    QVERIFY(data.ok());
    QVERIFY(MakeDataSet(1, 5));
    const QStringList first = DumpDataSet();
    QVERIFY(snapshots::Take(data.path(), kFirst).ok);
    for (const schema::Table* table : AllTables()) {
        QCOMPARE(engine::DeleteTable(table->name()), engine::Ok);
    }
    // 3 records per table against 5 before, so the two dumps cannot be mistaken for each other.
    QVERIFY(MakeDataSet(2, 3));
    const QStringList second = DumpDataSet();

    QVERIFY(RestoreSnapshot(nullptr, snapshots::NameFor(kFirst)));
    QCOMPARE(DumpDataSet(), first);
    // Two boxes are expected, the question and then the result; on failure the texts noted are
    // printed.
    QVERIFY2(g_asked.size() == 2 &&
                 g_asked.first().startsWith("Restore a snapshot...: Restore "
                                            "the snapshot of ") &&
                 g_asked.last() == QStringLiteral("Restore...: Restore successful."),
             qPrintable(g_asked.join('\n')));

    // The data as it was before the restore is the newest snapshot.
    const QStringList names = snapshots::List(data.path());
    // The list of names runs from oldest to newest, the reverse of the dialog's rows, so the
    // snapshot taken by the restore is the last one.
    QCOMPARE(names.size(), 2);
    QCOMPARE(names.first(), snapshots::NameFor(kFirst));
    QVERIFY(RestoreSnapshot(nullptr, names.last()));
    QCOMPARE(DumpDataSet(), second);
}

void TestSnapshotRestore::answeringNoChangesNothing() {
    DataDir data;
    QVERIFY(data.ok());
    QVERIFY(MakeDataSet(1, 5));
    QVERIFY(snapshots::Take(data.path(), kFirst).ok);
    // Without Vendor the data differs from the snapshot, so a restore that went ahead despite the
    // No would show in the dump.
    QCOMPARE(engine::DeleteTable(vendor::Schema.name()), engine::Ok);
    QCOMPARE(engine::ReleaseTableFiles(), engine::Ok);
    const QStringList now = DumpDataSet();

    g_answer = notify::AnswerNo;
    QVERIFY(!RestoreSnapshot(nullptr, snapshots::NameFor(kFirst)));
    QCOMPARE(g_asked.size(), 1);
    QCOMPARE(DumpDataSet(), now);
    // Still one: the snapshot that precedes a restore must not be taken when the answer is No.
    QCOMPARE(snapshots::List(data.path()).size(), 1);
}

// The dialog is a widget and needs a full QApplication, which the guiless main does not create.
QTEST_MAIN(TestSnapshotRestore)
#include "tst_snapshotrestore.moc"
