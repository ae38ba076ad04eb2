// SPDX-License-Identifier: GPL-3.0-or-later
// A checklist's saves survive a crash whole or not at all: a child process
// adds items, deletes items (the items behind renumbered in the same save)
// and stores ticks, and is killed at a random moment among its saves. The
// list must then be numbered without gaps, holding exactly the saves made;
// the list beside it stays as it was.
#include "checklists/ChecklistStore.h"

#include "checklists/ChecksFixture.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "support/DataDir.h"
#include "support/KillRounds.h"

#include <QtTest>

namespace {

constexpr int kList = 3;
constexpr int kOtherList = 4;

struct Item {
    QString text;
    bool checked = false;
};

enum class Kind { Add, Delete, Tick };

// Picks the kind of save n from its number alone, so every replay agrees. Saves 0 and 1 add, 2
// deletes, 3 ticks, then the pattern repeats: four saves make the list one item longer, and it
// never runs empty.
Kind KindOf(int n) {
    switch (n % 4) {
    case 2:
        return Kind::Delete;
    case 3:
        return Kind::Tick;
    default:
        return Kind::Add;
    }
}

QVector<Item> FirstItems() {
    QVector<Item> items;
    for (int i = 1; i <= 8; ++i) {
        items.append({QStringLiteral("Task %1").arg(i), false});
    }
    return items;
}

// The list after saves 0 to n - 1.
QVector<Item> ItemsAfter(int saves) {
    // Replays from the first items on each call and keeps no state, so the saving code and the
    // check of the result work out the same list from the number of saves alone.
    QVector<Item> items = FirstItems();
    for (int n = 0; n < saves; ++n) {
        switch (KindOf(n)) {
        case Kind::Add:
            items.append({QStringLiteral("Added %1").arg(n), false});
            break;
        case Kind::Delete:
            // The index counts from 0. For n = 2 the list holds 10 items and 14 % 10 = 4, so the
            // fifth item goes.
            items.remove((n * 7) % items.size());
            break;
        case Kind::Tick:
            for (int i = 0; i < items.size(); ++i) {
                // Sets every tick afresh, clearing those of earlier rounds. For n = 3 the indexes
                // 0, 3 and 6 are ticked, which are items 1, 4 and 7.
                items[i].checked = (i + n) % 3 == 0;
            }
            break;
        }
    }
    return items;
}

// Must give the same format as StoredItems. An unticked item is "[ ]", so a mark stored as an
// empty text would differ.
QStringList Rows(const QVector<Item>& items) {
    QStringList rows;
    for (int i = 0; i < items.size(); ++i) {
        rows << QStringLiteral("%1:%2:[%3]")
                    .arg(i + 1)
                    .arg(items[i].text,
                         items[i].checked ? QStringLiteral("X") : QStringLiteral(" "));
    }
    return rows;
}

QStringList OtherList() {
    return {QStringLiteral("1:Keep me:[X]"), QStringLiteral("2:And me:[ ]")};
}

// The lists come in the same order as in plan.stored: the changed one first, then its neighbour.
QStringList Expected(int saves) {
    return Rows(ItemsAfter(saves)) + OtherList();
}

} // namespace

class TestChecklistKill : public QObject {
    Q_OBJECT

  private slots:
    void killedSavesAreWholeOrAbsent();
};

void TestChecklistKill::killedSavesAreWholeOrAbsent() {
    using namespace checksfixture;
    DataDir dir(false);
    QVERIFY(dir.ok());
    QStringList first;
    for (const Item& item : FirstItems()) {
        first << item.text;
    }
    QCOMPARE(engine::InitSession(QStringLiteral("NUPTOVA"), 2), engine::Ok);
    QVERIFY(MakeChecks(ListRows(kList, QStringLiteral("Best Man"), first) +
                       ListRows(kOtherList, QStringLiteral("Location"),
                                {QStringLiteral("Keep me"), QStringLiteral("And me")},
                                QStringLiteral("X "))));
    // The session only serves to make the table, and it ends before the rounds start.
    QCOMPARE(engine::EndSession(), engine::Ok);

    killrounds::Plan plan;
    plan.open = [] {
        OpenChecks(nullptr);
        return ChecksRecord.isOpen();
    };
    // Save n must do to the table what ItemsAfter does to its list in step n; otherwise a complete
    // save would look like a broken one.
    plan.save = [](int n) {
        const QVector<Item> before = ItemsAfter(n);
        switch (KindOf(n)) {
        case Kind::Add:
            return AddChecklistItem(kList, QStringLiteral("Added %1").arg(n));
        case Kind::Delete:
            // Uses the list size before this save, as the model does, and adds 1 because stored
            // items are numbered from 1.
            return DeleteChecklistItem(kList, (n * 7) % int(before.size()) + 1) ==
                   ChecklistDelete::Deleted;
        case Kind::Tick: {
            // A tick save writes the whole list, with texts and numbers unchanged and only the
            // marks new.
            const QVector<Item> after = ItemsAfter(n + 1);
            QVector<ChecklistItem> items;
            for (int i = 0; i < after.size(); ++i) {
                items.append(
                    {std::int16_t(kList), std::int16_t(i + 1), after[i].text, after[i].checked});
            }
            return SaveChecklistItems(items);
        }
        }
        return false;
    };
    plan.stored = [] { return StoredItems(kList) + StoredItems(kOtherList); };
    plan.expected = Expected;
    killrounds::Run(plan, 20, 4);
}

QTEST_GUILESS_MAIN(TestChecklistKill)
#include "tst_checklistkill.moc"
