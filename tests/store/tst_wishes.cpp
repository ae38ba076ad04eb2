// SPDX-License-Identifier: GPL-3.0-or-later
// The seating wishes' table: stored and read back one row per pair, a save
// whole or absent when an engine call fails part-way, and the wishes of a
// family deleted from either side of their pair.
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Errors.h"
#include "store/Wishes.h"
#include "support/BoxLog.h"
#include "support/DataDir.h"

#include <QFile>
#include <QtTest>

#include <memory>

class TestWishes : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void noTableIsNoWishes();
    void onePairOneRow();
    void sidesChoiceKeptBesideTheWishes();
    void failedSaveKeepsStoredWishes_data();
    void failedSaveKeepsStoredWishes();
    void familyDeletedFromEitherSide();

  private:
    std::unique_ptr<DataDir> m_dir;
    std::unique_ptr<BoxLog> m_boxes;
};

using Rows = std::vector<WishRow>;

void TestWishes::init() {
    m_dir = std::make_unique<DataDir>();
    QVERIFY(m_dir->ok());
    m_boxes = std::make_unique<BoxLog>();
}

void TestWishes::cleanup() {
    m_boxes.reset();
    m_dir.reset();
}

void TestWishes::noTableIsNoWishes() {
    Rows wishes{{1, 2, wish::KeepApart}};
    QVERIFY(LoadWishes(wishes));
    QVERIFY(wishes.empty());
    QVERIFY(DeleteFamilyWishes(3));
    bool exists = true;
    QCOMPARE(engine::TableExists(wish::Schema.name(), exists), engine::Ok);
    QVERIFY(!exists); // reading and deleting make no table
    QVERIFY(m_boxes->boxes.isEmpty());
}

void TestWishes::sidesChoiceKeptBesideTheWishes() {
    Rows wishes;
    bool share = false;
    QVERIFY(LoadWishes(wishes, share));
    QVERIFY(share); // nothing stored: they may share
    QVERIFY(SaveWishes({{2, 1, wish::KeepTogether}}, false));
    QVERIFY(LoadWishes(wishes, share));
    QVERIFY(!share);
    // The choice is no wish: the planner's reading leaves it out.
    QVERIFY(wishes == (Rows{{1, 2, wish::KeepTogether}}));
    QVERIFY(LoadWishes(wishes));
    QVERIFY(wishes == (Rows{{1, 2, wish::KeepTogether}}));
    QVERIFY(SaveWishes({}, false));
    QVERIFY(LoadWishes(wishes, share));
    QVERIFY(!share && wishes.empty());
    QVERIFY(SaveWishes(wishes, true));
    QVERIFY(LoadWishes(wishes, share));
    QVERIFY(share && wishes.empty());
    QVERIFY(m_boxes->boxes.isEmpty());
}

void TestWishes::onePairOneRow() {
    // The lower ID goes first; the first wish of a pair wins; a family is
    // never paired with itself.
    QVERIFY(SaveWishes({{9, 4, wish::KeepApart},
                        {4, 9, wish::KeepTogether},
                        {5, 5, wish::KeepTogether},
                        {2, 30, wish::KeepTogether}}));
    Rows wishes;
    QVERIFY(LoadWishes(wishes));
    QVERIFY(wishes == (Rows{{2, 30, wish::KeepTogether}, {4, 9, wish::KeepApart}}));
    // A later save replaces them all.
    QVERIFY(SaveWishes({{7, 8, wish::KeepTogether}}));
    QVERIFY(LoadWishes(wishes));
    QVERIFY(wishes == (Rows{{7, 8, wish::KeepTogether}}));
    QVERIFY(SaveWishes({}));
    QVERIFY(LoadWishes(wishes));
    QVERIFY(wishes.empty());
    QVERIFY(m_boxes->boxes.isEmpty());
    // The file that backup and restore copy after the sixteen is this table's.
    QCOMPARE(AddedTableFileNames().first(), QStringLiteral("Wishes.DB"));
    QVERIFY(QFile::exists(m_dir->file(AddedTableFileNames().first())));
    QVERIFY(!TableFileNames().contains(AddedTableFileNames().first()));
}

void TestWishes::failedSaveKeepsStoredWishes_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("nth");
    QTest::newRow("emptying") << "EmptyTable" << 1;
    QTest::newRow("second row") << "InsertRecord" << 2;
    QTest::newRow("last row") << "InsertRecord" << 3;
    QTest::newRow("commit") << "CommitTransaction" << 1;
}

void TestWishes::failedSaveKeepsStoredWishes() {
    QFETCH(QString, operation);
    QFETCH(int, nth);
    const Rows before{{1, 2, wish::KeepApart}, {3, 4, wish::KeepTogether}};
    QVERIFY(SaveWishes(before));
    const QByteArray op = operation.toLatin1();
    engine::InjectFault(op.constData(), nth, engine::DiskFull);
    QVERIFY(
        !SaveWishes({{5, 6, wish::KeepApart}, {6, 7, wish::KeepApart}, {7, 8, wish::KeepApart}}));
    QCOMPARE(m_boxes->boxes.size(), 1);
    QCOMPARE(m_boxes->boxes.first().caption, QStringLiteral("Paradox Error"));
    engine::ClearFaults();
    EngineErrorFlag = false;
    Rows wishes;
    QVERIFY(LoadWishes(wishes));
    QVERIFY(wishes == before);
}

void TestWishes::familyDeletedFromEitherSide() {
    QVERIFY(SaveWishes({{1, 5, wish::KeepApart},
                        {5, 8, wish::KeepTogether},
                        {2, 5, wish::KeepTogether},
                        {1, 2, wish::KeepTogether},
                        {5, 9, wish::KeepApart}}));
    QVERIFY(DeleteFamilyWishes(5));
    Rows wishes;
    QVERIFY(LoadWishes(wishes));
    QVERIFY(wishes == (Rows{{1, 2, wish::KeepTogether}}));
    QVERIFY(DeleteFamilyWishes(5)); // nothing left to delete is no failure
    QVERIFY(m_boxes->boxes.isEmpty());
}

QTEST_GUILESS_MAIN(TestWishes)
#include "tst_wishes.moc"
