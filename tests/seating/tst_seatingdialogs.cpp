// SPDX-License-Identifier: GPL-3.0-or-later
// The seating dialogs driven as a user drives them: the floor plan with the
// mouse and keys, the table type dialog and the seat assignments, with
// scripted message boxes. Nested modal dialogs are acted on from a queued
// call once they are up.
#include "seating/SeatEditWindow.h"
#include "seating/SeatPlanAccessible.h"
#include "seating/SeatingLayoutDialog.h"
#include "seating/SeatingListDialog.h"
#include "seating/SeatingRecords.h"
#include "seating/SeatingTemplates.h"
#include "seating/TableTypeDialog.h"

#include "help/ShowHelp.h"
#include "seating/TableCursors.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Errors.h"
#include "store/Replies.h"
#include "support/DataDir.h"
#include "support/PostedEvents.h"
#include "toolkit/MessageBox.h"
#include "toolkit/SharedControls.h"
#include "toolkit/Shell.h"

#include "DialogSteps.h"
#include "SeatingData.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <functional>
#include <memory>

using namespace seatdata;

namespace {

// Presses a button from the keyboard: the mouse may be held by the area.
void Press(TemplateDialog* dialog, int id) {
    auto* button = dialog->control<QAbstractButton>(id);
    // A failing QVERIFY returns from this helper only: the test is marked as failed, but its
    // caller runs on.
    QVERIFY(button);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
}

// Types through key events, so the edit applies its own limit and sends its own notifications:
// "123" typed into the table type's seat count leaves 12. The old text is erased first, and an
// empty text therefore leaves the field empty.
void Retype(TemplateDialog* dialog, int id, const QString& text) {
    auto* edit = dialog->control<QLineEdit>(id);
    QVERIFY(edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// The widget point of a point of the area's client.
QPoint At(int x, int y) {
    // The plan has a border one pixel wide, so client point (100, 100) is widget point (101, 101).
    return QPoint(x + 1, y + 1);
}

// A table is 32 pixels square, so its centre is 16 in from its corner: a table at (10, 10) gives
// widget point (27, 27). A carried table hangs by its centre, so pressing and releasing here
// leaves it where it was.
QPoint CentreOf(const TableEntry& entry) {
    return At(entry.left + 16, entry.top + 16);
}

QString StatusOf(TemplateDialog* dialog) {
    return dialog->controlText(tmpl::seatinglayout::Status);
}

// Reads the first wedding record through handles of its own rather than through WeddingRecord, so
// a test sees what was stored and not what that record holds in memory. The -1 it starts from is a
// value no test expects, so a read that leaves it untouched shows up as a failed comparison.
std::int16_t WeddingShort(engine::FieldNumber field) {
    engine::TableHandle t = 0;
    engine::RecordHandle r = 0;
    std::int16_t value = -1;
    engine::OpenTable(QStringLiteral("WeddInit"), t);
    engine::OpenRecord(t, r);
    engine::GotoFirst(t);
    engine::ReadRecord(r);
    engine::GetShort(r, field, value);
    engine::CloseRecord(r);
    engine::CloseTable(t);
    return value;
}

using namespace tmpl;
using dlg::IdCancel;
using dlg::IdOk;

} // namespace

// The floor plan is shown without being run, so its tests act on it directly and then close it
// with OK, Cancel or Esc. The table type and seating dialogs run modally and hold the caller, so
// their steps are queued with WhenUp before the call that opens them. Results are mostly compared
// as text rows: TableRows gives number, left, top, bottom, right, type and seats, with bottom
// before right; SeatRows gives family, member and table.
class TestSeatingDialogs : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Floor plan
    void firstUseAsksForTableType();
    void storedPlanOpensWithoutAsking();
    void addedTableDropsWhereReleased_data();
    void addedTableDropsWhereReleased();
    void overlapLiftsTheEarlierTable();
    void deleteKeyAndSelection();
    void cancelAfterMovesKeepsStoredPlan();
    void numbersAreNeverReused();
    void usedUpTableNumbersAddNothing();
    void placingEndsBeforeAddOrClosing_data();
    void placingEndsBeforeAddOrClosing();
    void assignmentsOfAddedTables_data();
    void assignmentsOfAddedTables();
    void assignmentsOfDeletedTables_data();
    void assignmentsOfDeletedTables();
    void failedSaveKeepsDialogOpen();
    void damagedPlanIsNeverSavedOver();
    void doubleClickSeatsTheTable();
    void typeOutsideRangeDrawnAsRound();
    void tooltipNamesTheTable();
    void keyboardChoosesAndMovesTables();
    void escapePutsACarriedTableBack();
    void returnWhileCarryingPutsTheTableDown();
    void pointerStaysOnThePlanWhileCarrying();
    void screenReadersSeeEveryTable();

    // Table type
    void tableTypeSeats_data();
    void tableTypeSeats();
    void tableTypeCancelStillWrites();

    // Seat assignments
    void assignmentLists();
    void memberAtTwoTables();
    void declinedGuestsLeftOut_data();
    void declinedGuestsLeftOut();
    void unreadableRepliesOpenNoDialog();
    void noGuestsToAssign_data();
    void noGuestsToAssign();
    void damagedSeatingShowsItsBox();
    void movesBothWays();
    void tooManyPeople();
    void seatCountWrittenBack_data();
    void seatCountWrittenBack();
    void failedAssignmentSaveKeepsRows();
    void entryTexts_data();
    void entryTexts();

  private:
    // Stores tables with numbers drawn from the wedding record's counter.
    void StoreTables(const QVector<QPoint>& topLefts, std::int16_t type = 1);
    // A layout dialog shown (not run): the test acts on it directly.
    std::unique_ptr<SeatingLayoutDialog> ShowLayout();

    // Made anew by init for each test, and dropped by cleanup once the tables in it are closed.
    std::unique_ptr<DataDir> m_dir;
    // The topics asked of the help since init, in order. They come in through the hook set in
    // initTestCase, in place of a help viewer.
    QList<quint32> m_help;
};

// The help hook captures nothing and reaches the test object through this pointer, which
// initTestCase sets before it installs the hook.
TestSeatingDialogs* g_test = nullptr;

void TestSeatingDialogs::initTestCase() {
    MessageBox::install();
    MessageBox::setTestMode(true);
    SharedControls::install();
    // The last context a dialog reported stays in HelpContext until the next report, or until a
    // test sets it back.
    TemplateDialog::setHelpContextSink([](quint32 context) { HelpContext = context; });
    // The offscreen platform cannot hold the mouse for a widget; the events
    // of the tests go to the area directly anyway.
    static const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    // Installing a null handler above returned the one in force, to which every other message is
    // passed on. It is kept in a static because a message handler is a plain function pointer: the
    // lambda can capture nothing, and it may be called long after this function has returned.
    qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (!text.contains(QLatin1String("does not support grabbing the mouse"))) {
                previous(type, context, text);
            }
        });
    g_test = this;
    SetHelpRequestForTests([](const QString&, HelpViewer::Command, quint32 context) {
        g_test->m_help << context;
        return true;
    });
}

// What the test before left in the boxes, the missed dialogs and the help list is cleared first.
// The data directory has to stand before OpenWeddingRecord, which opens its table there.
void TestSeatingDialogs::init() {
    MessageBox::reset();
    MissedDialogs().clear();
    m_help.clear();
    m_dir = std::make_unique<DataDir>();
    QVERIFY(m_dir->ok());
    OpenWeddingRecord();
}

// QtTest calls this after a failed test too. The tables are closed before their directory goes,
// and the checks come last because a failing one returns at once: by then everything is released
// for the next test.
void TestSeatingDialogs::cleanup() {
    CloseLongLivedTables();
    m_dir.reset();
    QVERIFY2(MissedDialogs().isEmpty(), qPrintable(MissedDialogs().join(", ")));
    QVERIFY2(MessageBox::problems().isEmpty(), qPrintable(MessageBox::problems().join('\n')));
}

// Drawing the numbers from the counter, rather than making them up, keeps it in step with the
// plan: after two stored tables, 1 and 2, the dialog's Add gets 3. The tables seat 8 unless a test
// changes that.
void TestSeatingDialogs::StoreTables(const QVector<QPoint>& topLefts, std::int16_t type) {
    std::vector<TableEntry> entries;
    for (const QPoint& p : topLefts) {
        entries.push_back(Entry(NextID(wedd::TableID), p.x(), p.y(), type));
    }
    StorePlan(entries);
}

// The caller owns the dialog. It gets null when the window does not become active in time, so each
// test checks the pointer before it uses it.
std::unique_ptr<SeatingLayoutDialog> TestSeatingDialogs::ShowLayout() {
    auto dialog = std::make_unique<SeatingLayoutDialog>(nullptr);
    dialog->show();
    // The tests move the focus between its controls: that takes the
    // active window.
    if (!QTest::qWaitForWindowActive(dialog.get())) {
        return nullptr;
    }
    return dialog;
}

// ---- Floor plan --------------------------------------------------------------------------

void TestSeatingDialogs::firstUseAsksForTableType() {
    // Queued before the plan is shown, as this dialog comes up by itself when no table is stored.
    // The type buttons follow one another from Round, which is type 1, so Round + 4 is type 5.
    WhenUp("TableType", [](TemplateDialog* d) {
        Click(d, tabletype::Round + 4); // Octagon
        Retype(d, tabletype::Seats, "10");
        Click(d, IdOk);
    });
    auto layout = std::make_unique<SeatingLayoutDialog>(nullptr);
    // The question is not asked by the constructor: until the dialog is shown, the status line
    // still tells the type and seats it began with.
    QCOMPARE(StatusOf(layout.get()), QStringLiteral("Using Round table that seats 8 people."));
    layout->show();
    // The question is asked and answered from the event loop, after show has returned, so the new
    // status has to be waited for.
    QTRY_COMPARE(StatusOf(layout.get()),
                 QStringLiteral("Using Octagon table that seats 10 people."));
    QCOMPARE(WeddingShort(wedd::TableType), 5);
    QCOMPARE(WeddingShort(wedd::PeoplePerTable), 10);
    // Tables added from now on get the new type and seats.
    Click(layout.get(), seatinglayout::Add);
    QTest::mouseClick(layout->area(), Qt::LeftButton, {}, At(100, 100));
    QCOMPARE(layout->area()->tables().at(0).type, 5);
    QCOMPARE(layout->area()->tables().at(0).seats, 10);
    Click(layout.get(), IdCancel);
}

void TestSeatingDialogs::storedPlanOpensWithoutAsking() {
    StoreTables({{10, 10}});
    auto layout = ShowLayout();
    QVERIFY(layout);
    // A type question still waiting in the event queue would come up here, so that the next check
    // cannot pass merely by being too early.
    QVERIFY(PostedEventsDelivered());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(layout->area()->tables().size(), 1);
    // 356 by 232 pixels inside a one-pixel border, at (18, 18) of the dialog.
    QCOMPARE(layout->area()->geometry(), QRect(18, 18, 358, 234));
    QVERIFY(layout->area()->geometry().right() <
            layout->control(seatinglayout::Add)->geometry().left());
    QVERIFY(layout->area()->geometry().bottom() <
            layout->control(seatinglayout::Status)->geometry().top());
    Click(layout.get(), seatinglayout::Help);
    QCOMPARE(m_help, QList<quint32>{3201});
    Click(layout.get(), IdCancel);
    QVERIFY(!layout->isVisible());
}

void TestSeatingDialogs::addedTableDropsWhereReleased_data() {
    QTest::addColumn<QPoint>("release"); // in the area's client
    QTest::addColumn<QRect>("expected");
    // Let go where part of it would leave the plan, a table comes down at
    // the nearest place where all of it is on the plan.
    QTest::newRow("top-left corner") << QPoint(0, 0) << QRect(0, 0, 32, 32);
    // The table hangs by its centre from the pointer: 100 - 16 = 84 across and 60 - 16 = 44 down.
    QTest::newRow("inside") << QPoint(100, 60) << QRect(84, 44, 32, 32);
    // The plan is 356 by 232, so a table's corner goes no further than 356 - 32 = 324 and 232 - 32
    // = 200. The pointer alone would give 484 and 384.
    QTest::newRow("beyond the bottom right") << QPoint(500, 400) << QRect(324, 200, 32, 32);
    QTest::newRow("left of the area") << QPoint(-40, 100) << QRect(0, 84, 32, 32);
    QTest::newRow("at the right edge") << QPoint(350, 20) << QRect(324, 4, 32, 32);
}

void TestSeatingDialogs::addedTableDropsWhereReleased() {
    QFETCH(QPoint, release);
    QFETCH(QRect, expected);
    // With one table stored no type question comes up, and the added table is number 2 at index 1.
    StoreTables({{200, 150}});
    auto layout = ShowLayout();
    QVERIFY(layout);
    SeatEditWindow* area = layout->area();
    Click(layout.get(), seatinglayout::Add);
    QVERIFY(area->isPlacing());
    QCOMPARE(area->cursor().shape(), Qt::BitmapCursor);
    QTest::mouseClick(area, Qt::LeftButton, {}, At(release.x(), release.y()));
    QVERIFY(!area->isPlacing());
    QCOMPARE(area->cursor().shape(), Qt::ArrowCursor);
    const TableEntry& added = area->tables().at(1);
    // An entry's right and bottom lie one past its last pixel, while a QRect made of two points
    // includes both. A table at left 84 has right 116, and its last pixel is at 115: hence the 1
    // taken off here and added again for the stored row.
    QCOMPARE(QRect(QPoint(added.left, added.top), QPoint(added.right - 1, added.bottom - 1)),
             expected);
    Click(layout.get(), IdOk);
    QVERIFY(!layout->isVisible());
    QCOMPARE(TableRows().size(), 2);
    QCOMPARE(TableRows().at(1), QStringLiteral("2 %1 %2 %3 %4 1 8 -")
                                    .arg(expected.left())
                                    .arg(expected.top())
                                    .arg(expected.bottom() + 1)
                                    .arg(expected.right() + 1));
}

void TestSeatingDialogs::overlapLiftsTheEarlierTable() {
    StoreTables({{100, 100}, {110, 110}});
    auto layout = ShowLayout();
    QVERIFY(layout);
    SeatEditWindow* area = layout->area();
    // Client point (120, 120) lies in both tables, which cover 100 to 131 and 110 to 141. The one
    // earlier in the list is lifted.
    QTest::mousePress(area, Qt::LeftButton, {}, At(120, 120));
    QCOMPARE(area->tables().current(), 0);
    QVERIFY(area->isPlacing());
    // Letting go at (200, 60) puts the corner at 200 - 16 = 184 and 60 - 16 = 44, which is also
    // what the stored row shows at the end.
    QTest::mouseRelease(area, Qt::LeftButton, {}, At(200, 60));
    QCOMPARE(area->tables().at(0).left, 184);
    QCOMPARE(area->tables().at(1).left, 110);
    // A click on empty floor clears the selection and lifts nothing.
    QTest::mouseClick(area, Qt::LeftButton, {}, At(20, 200));
    QCOMPARE(area->tables().current(), -1);
    QVERIFY(!area->isPlacing());
    // A click on a table puts it back where it was (its centre is under the
    // pointer) and still counts as a change.
    area->setChanged(false);
    QTest::mouseClick(area, Qt::LeftButton, {}, CentreOf(area->tables().at(1)));
    QCOMPARE(area->tables().current(), 1);
    QCOMPARE(area->tables().at(1).left, 110);
    QCOMPARE(area->tables().at(1).top, 110);
    QVERIFY(area->isChanged());
    Click(layout.get(), IdOk);
    QCOMPARE(TableRows(), (QStringList{"1 184 44 76 216 1 8 -", "2 110 110 142 142 1 8 -"}));
}

void TestSeatingDialogs::deleteKeyAndSelection() {
    StoreTables({{10, 10}, {60, 10}, {110, 10}, {160, 10}});
    auto layout = ShowLayout();
    QVERIFY(layout);
    SeatEditWindow* area = layout->area();
    // Nothing selected: nothing goes.
    Press(layout.get(), seatinglayout::Delete);
    QCOMPARE(area->tables().size(), 4);

    // Of tables 1 to 4, index 2 is table 3: once it is gone, the selection steps back to index 1,
    // table 2. Deleting index 0, table 1, leaves nothing before it, so the selection stays at
    // index 0, which is then table 2 again. The same number is thus expected twice, for different
    // reasons.
    QTest::mouseClick(area, Qt::LeftButton, {}, CentreOf(area->tables().at(2)));
    QCOMPARE(area->tables().current(), 2);
    auto* button = layout->control<QPushButton>(seatinglayout::Add);
    // The focus is on a button and not on the plan, as the Delete key has to work from there as
    // well. keyboardChoosesAndMovesTables tries it on the plan.
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Delete); // the shared Delete key of a button
    QTRY_COMPARE(area->tables().size(), 3);
    QCOMPARE(area->selected()->id, 2); // the one before

    QTest::mouseClick(area, Qt::LeftButton, {}, CentreOf(area->tables().at(0)));
    Click(layout.get(), seatinglayout::Delete);
    QCOMPARE(area->tables().size(), 2);
    QCOMPARE(area->selected()->id, 2); // the new first
    QVERIFY(area->isChanged());
    Click(layout.get(), IdOk);
    QCOMPARE(TableRows(), (QStringList{"2 60 10 42 92 1 8 -", "4 160 10 42 192 1 8 -"}));
}

void TestSeatingDialogs::cancelAfterMovesKeepsStoredPlan() {
    StoreTables({{10, 10}, {60, 10}});
    const QStringList before = TableRows();
    auto layout = ShowLayout();
    QVERIFY(layout);
    SeatEditWindow* area = layout->area();
    QTest::mousePress(area, Qt::LeftButton, {}, CentreOf(area->tables().at(1)));
    QTest::mouseRelease(area, Qt::LeftButton, {}, At(300, 200));
    QCOMPARE(area->tables().at(1).left, 284);
    // Nothing is carried any more, so Esc closes the dialog as Cancel does. During a carry it
    // would only put the table back, as escapePutsACarriedTableBack shows.
    QTest::keyClick(layout.get(), Qt::Key_Escape);
    QVERIFY(!layout->isVisible());
    QCOMPARE(TableRows(), before);
}

// The counter lives in the wedding record, apart from the plan. Tables 1 to 3 are stored; deleting
// 3 and adding one gives 4, not 3 again. Cancel brings table 3 back but does not return the 4, so
// the next table added is 5, at index 3 behind the three stored ones. Were a number used twice,
// seat rows kept under it could turn up at the wrong table.
void TestSeatingDialogs::numbersAreNeverReused() {
    StoreTables({{10, 10}, {60, 10}, {110, 10}});
    {
        auto layout = ShowLayout();
        QVERIFY(layout);
        SeatEditWindow* area = layout->area();
        QTest::mouseClick(area, Qt::LeftButton, {}, CentreOf(area->tables().at(2)));
        Click(layout.get(), seatinglayout::Delete);
        Click(layout.get(), seatinglayout::Add);
        QTest::mouseClick(area, Qt::LeftButton, {}, At(150, 150));
        QCOMPARE(area->tables().at(2).id, 4);
        Click(layout.get(), IdCancel);
    }
    auto layout = ShowLayout();
    QVERIFY(layout);
    Click(layout.get(), seatinglayout::Add);
    QTest::mouseClick(layout->area(), Qt::LeftButton, {}, At(150, 150));
    QCOMPARE(layout->area()->tables().at(3).id, 5);
    Click(layout.get(), IdOk);
    QCOMPARE(TableRows().size(), 4);
    QVERIFY(TableRows().at(3).startsWith("5 "));
}

// With every table number used, Add says so and adds nothing, and the
// dialog goes on working without another box.
void TestSeatingDialogs::usedUpTableNumbersAddNothing() {
    StoreTables({{10, 10}});
    // The largest number a 16-bit table number holds, so the counter has none left to give. The
    // update stores it, as a number that had really been drawn would be.
    QCOMPARE(engine::PutShort(WeddingRecord.record(), wedd::TableID, 32767), engine::Ok);
    QCOMPARE(engine::UpdateRecord(WeddingRecord.record()), engine::Ok);
    auto layout = ShowLayout();
    QVERIFY(layout);
    SeatEditWindow* area = layout->area();
    MessageBox::setNextAnswer(notify::AnswerOk);
    Click(layout.get(), seatinglayout::Add);
    QCOMPARE(Boxes(), QStringList{"Error...: Every table number up to 32767 has been used: no "
                                  "more can be added."});
    // Were a table being carried after all, this click on empty floor would put it down and the
    // count would be 2.
    QTest::mouseClick(area, Qt::LeftButton, {}, At(150, 150));
    QCOMPARE(area->tables().size(), 1);
    Click(layout.get(), IdOk);
    QCOMPARE(Boxes().size(), 1);
    QCOMPARE(TableRows().size(), 1);
    QVERIFY(TableRows().at(0).startsWith("1 "));
}

void TestSeatingDialogs::placingEndsBeforeAddOrClosing_data() {
    QTest::addColumn<int>("closeWith");
    QTest::newRow("OK") << int(IdOk);
    QTest::newRow("Cancel") << int(IdCancel);
}

void TestSeatingDialogs::placingEndsBeforeAddOrClosing() {
    QFETCH(int, closeWith);
    StoreTables({{10, 10}});
    auto layout = ShowLayout();
    QVERIFY(layout);
    SeatEditWindow* area = layout->area();
    // The button is pressed and not released, so the table is still carried when Add is reached
    // from the keyboard.
    QTest::mousePress(area, Qt::LeftButton, {}, CentreOf(area->tables().at(0)));
    QVERIFY(area->isPlacing());
    Press(layout.get(), seatinglayout::Add); // a lifted table is put back where it was
    QCOMPARE(area->tables().at(0).left, 10);
    Press(layout.get(), seatinglayout::Add); // a new one goes to the middle
    QVERIFY(area->isPlacing());
    const TableEntry& first = area->tables().at(1);
    QVERIFY(first.placed);
    // The middle of the plan: (356 - 32) / 2 = 162 across and (232 - 32) / 2 = 100 down.
    QCOMPARE(QRect(first.left, first.top, first.right - first.left, first.bottom - first.top),
             QRect(162, 100, 32, 32));
    // Table 3, from the second Add, is still carried here. Closing ends the carry first, so OK
    // finds it put down in the middle as well and stores it at the same place as table 2; Cancel
    // stores neither.
    Press(layout.get(), closeWith);
    QVERIFY(!layout->isVisible());
    QVERIFY(!area->isPlacing());
    if (closeWith == IdOk) {
        QCOMPARE(TableRows(), (QStringList{"1 10 10 42 42 1 8 -", "2 162 100 132 194 1 8 -",
                                           "3 162 100 132 194 1 8 -"}));
    } else {
        QCOMPARE(TableRows(), QStringList{"1 10 10 42 42 1 8 -"});
    }
}

void TestSeatingDialogs::assignmentsOfAddedTables_data() {
    QTest::addColumn<int>("closeWith");
    QTest::newRow("OK keeps them") << int(IdOk);
    QTest::newRow("Cancel removes them") << int(IdCancel);
}

void TestSeatingDialogs::assignmentsOfAddedTables() {
    QFETCH(int, closeWith);
    AddFamily(1, "Baker", {"Ann", "Bob"});
    StoreTables({{10, 10}});
    // Ann sits at table 1 and is in neither list of table 2, so the first unassigned line below is
    // Bob, member 2.
    Seat(1, 1, 1);
    auto layout = ShowLayout();
    QVERIFY(layout);
    SeatEditWindow* area = layout->area();
    Click(layout.get(), seatinglayout::Add);
    QTest::mouseClick(area, Qt::LeftButton, {}, At(200, 100));
    WhenUp("SeatingList", [](TemplateDialog* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Seating Assignments for Table 2"));
        d->control<QListWidget>(seatinglist::Unassigned)->item(0)->setSelected(true);
        Click(d, seatinglist::Add);
        Click(d, IdOk);
    });
    Click(layout.get(), seatinglayout::Seating);
    // OK in the seating dialog stores its rows at once, while the plan holding table 2 is still
    // unsaved. This is why Cancel on the plan has work to do: without it, Bob would keep a seat at
    // a table that was never stored.
    QCOMPARE(SeatRows(), (QStringList{"1 1 1", "1 2 2"}));
    Click(layout.get(), closeWith);
    QVERIFY(!layout->isVisible());
    if (closeWith == IdOk) {
        QCOMPARE(SeatRows(), (QStringList{"1 1 1", "1 2 2"}));
        QCOMPARE(TableRows().size(), 2);
    } else {
        QCOMPARE(SeatRows(), QStringList{"1 1 1"});
        QCOMPARE(TableRows().size(), 1);
    }
}

void TestSeatingDialogs::assignmentsOfDeletedTables_data() {
    QTest::addColumn<int>("closeWith");
    QTest::newRow("OK removes them") << int(IdOk);
    QTest::newRow("Cancel keeps them") << int(IdCancel);
}

void TestSeatingDialogs::assignmentsOfDeletedTables() {
    QFETCH(int, closeWith);
    StoreTables({{10, 10}, {60, 10}});
    Seat(1, 1, 1);
    Seat(1, 2, 2);
    auto layout = ShowLayout();
    QVERIFY(layout);
    SeatEditWindow* area = layout->area();
    QTest::mouseClick(area, Qt::LeftButton, {}, CentreOf(area->tables().at(0)));
    Click(layout.get(), seatinglayout::Delete);
    QCOMPARE(SeatRows(), (QStringList{"1 1 1", "1 2 2"})); // nothing written yet
    // A table and its seat rows share one fate: OK removes both table 1 and Ann's row, Cancel
    // leaves both. A row outliving its table would keep a guest out of every list of unassigned
    // people.
    Click(layout.get(), closeWith);
    if (closeWith == IdOk) {
        QCOMPARE(SeatRows(), QStringList{"1 2 2"});
        QCOMPARE(TableRows(), QStringList{"2 60 10 42 92 1 8 -"});
    } else {
        QCOMPARE(SeatRows(), (QStringList{"1 1 1", "1 2 2"}));
        QCOMPARE(TableRows().size(), 2);
    }
}

void TestSeatingDialogs::failedSaveKeepsDialogOpen() {
    StoreTables({{10, 10}});
    const QStringList before = TableRows();
    auto layout = ShowLayout();
    QVERIFY(layout);
    SeatEditWindow* area = layout->area();
    // The table is moved first because OK on an untouched plan saves nothing and would never meet
    // the fault.
    QTest::mousePress(area, Qt::LeftButton, {}, CentreOf(area->tables().at(0)));
    QTest::mouseRelease(area, Qt::LeftButton, {}, At(200, 200));
    // Set only now, so that the inserts of StoreTables cannot use the fault up.
    engine::InjectFault("InsertRecord", 1, engine::DiskFull);
    MessageBox::setNextAnswer(notify::AnswerOk);
    Click(layout.get(), IdOk);
    QCOMPARE(Boxes().size(), 1);
    QCOMPARE(MessageBox::shown()[0].caption, QStringLiteral("Paradox Error"));
    QVERIFY(layout->isVisible());
    // The plan still counts as changed, so its edits are not taken for stored; the table on disk
    // is as it was before OK.
    QVERIFY(area->isChanged());
    QCOMPARE(TableRows(), before);
    Click(layout.get(), IdCancel);
    QVERIFY(!layout->isVisible());
    QCOMPARE(TableRows(), before);
}

void TestSeatingDialogs::damagedPlanIsNeverSavedOver() {
    Damage(tables::Schema.name());
    QFile file(tables::Schema.name() + ".DB");
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The whole file is kept, to be compared byte for byte at the end, and closed again before the
    // dialog opens the table.
    const QByteArray before = file.readAll();
    file.close();
    const QString corrupted = QStringLiteral(
        "Error...: Tables database is corrupted.\n\rPlease re-install the software.");

    MessageBox::setNextAnswer(notify::AnswerOk);
    auto layout = ShowLayout();
    QVERIFY(layout);
    QCOMPARE(Boxes(), QStringList{corrupted});
    QVERIFY(PostedEventsDelivered());
    QCOMPARE(QApplication::activeModalWidget(), nullptr); // no table type question
    Click(layout.get(), seatinglayout::Add);
    // Putting a table down makes the plan a changed one. OK then tries to save, and is refused
    // with the same box as at the opening.
    QTest::mouseClick(layout->area(), Qt::LeftButton, {}, At(100, 100));
    MessageBox::setNextAnswer(notify::AnswerOk);
    Click(layout.get(), IdOk);
    QCOMPARE(Boxes(), (QStringList{corrupted, corrupted}));
    QVERIFY(layout->isVisible());
    Click(layout.get(), IdCancel);
    // Opened and closed with OK untouched: nothing to save, no second box.
    MessageBox::setNextAnswer(notify::AnswerOk);
    // The new dialog is opened before the assignment destroys the old one, which is closed
    // already. The answer for its box has to be set beforehand, as the box comes up while it
    // opens.
    layout = ShowLayout();
    QVERIFY(layout);
    Click(layout.get(), IdOk);
    QVERIFY(!layout->isVisible());
    // One box for each of the two openings and one for the refused OK. The second OK adds none.
    QCOMPARE(Boxes().size(), 3);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void TestSeatingDialogs::doubleClickSeatsTheTable() {
    AddFamily(1, "Baker", {"Ann"});
    StoreTables({{10, 10}, {60, 60}});
    auto layout = ShowLayout();
    QVERIFY(layout);
    SeatEditWindow* area = layout->area();
    // Queued before the clicks, as the dialog they open holds the event loop until it is closed.
    WhenUp("SeatingList", [](TemplateDialog* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Seating Assignments for Table 2"));
        Retype(d, seatinglist::Seats, "12");
        Click(d, IdOk);
    });
    const QPoint centre = CentreOf(area->tables().at(1));
    // A double click reaches a widget as a whole click followed by the second press, so the table
    // is lifted and put down once before the dialog is asked for.
    QTest::mouseClick(area, Qt::LeftButton, {}, centre);
    QTest::mouseDClick(area, Qt::LeftButton, {}, centre);
    QTRY_COMPARE(area->tables().at(1).seats, 12);
    // The double click must not leave the table hanging on the pointer or move it from its place.
    QVERIFY(!area->isPlacing());
    QCOMPARE(area->tables().at(1).left, 60);
    // The seat count is stored at once, whatever the layout does next.
    Click(layout.get(), IdCancel);
    QCOMPARE(TableRows().at(1), QStringLiteral("2 60 60 92 92 1 12 -"));
}

void TestSeatingDialogs::typeOutsideRangeDrawnAsRound() {
    // Type 9 is beyond the known ones, type 1 is round and type 3 is square. The third table shows
    // that the pictures do differ, without which the first comparison would prove nothing.
    StorePlan({Entry(1, 40, 40, 9), Entry(2, 140, 40, 1), Entry(3, 240, 40, 3)});
    auto layout = ShowLayout();
    QVERIFY(layout);
    SeatEditWindow* area = layout->area();
    // Taken before anything is selected, so no frame lies over the pictures compared.
    const QImage drawn = area->grab().toImage();
    const auto picture = [&](int x, int y) { return drawn.copy(QRect(At(x, y), QSize(32, 32))); };
    QCOMPARE(picture(40, 40), picture(140, 40));
    QVERIFY(picture(140, 40) != picture(240, 40));
    QTest::mousePress(area, Qt::LeftButton, {}, CentreOf(area->tables().at(0)));
    // The cursor carries the picture of the lifted table. Both images are brought to one format,
    // as images of different formats can compare as unequal even with the same colours.
    QCOMPARE(area->cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
             TablePicture(1).toImage().convertToFormat(QImage::Format_ARGB32));
    QTest::mouseRelease(area, Qt::LeftButton, {}, CentreOf(area->tables().at(0)));
    // The selected table gets its light grey frame, on its rectangle's edge.
    const QImage selected = area->grab().toImage();
    QCOMPARE(selected.pixelColor(At(40, 40)), QColor(192, 192, 192));
    // The last pixel of the table: 40 + 31 = 71.
    QCOMPARE(selected.pixelColor(At(71, 71)), QColor(192, 192, 192));
    QCOMPARE(drawn.pixelColor(At(40, 40)), drawn.pixelColor(At(20, 20))); // floor before
    Click(layout.get(), IdOk);
    QCOMPARE(TableRows().at(0), QStringLiteral("1 40 40 72 72 9 8 -")); // stored as it was
}

void TestSeatingDialogs::tooltipNamesTheTable() {
    StorePlan({Entry(4, 40, 40, 1, 8)});
    Seat(1, 1, 4);
    Seat(1, 2, 4);
    auto layout = ShowLayout();
    QVERIFY(layout);
    SeatEditWindow* area = layout->area();
    const QPoint at = CentreOf(area->tables().at(0));
    // Sent by hand, so the test need not hover over the table until Qt asks for the tooltip
    // itself.
    QHelpEvent help(QEvent::ToolTip, at, area->mapToGlobal(at));
    QApplication::sendEvent(area, &help);
    // The 2 counts the seat rows of table 4. No families are on file here, so the tooltip does not
    // depend on the guests' names.
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("Table 4, Round, 2 of 8 seats"));
    QToolTip::hideText();
    Click(layout.get(), IdCancel);
}

void TestSeatingDialogs::screenReadersSeeEveryTable() {
    StorePlan({Entry(4, 40, 40, 1, 8), Entry(7, 200, 100, 3, 6)});
    Seat(1, 1, 4);
    Seat(1, 2, 4);
    auto layout = ShowLayout();
    QVERIFY(layout);
    SeatEditWindow* area = layout->area();
    // Qt keeps the interface and owns it, so the test must not delete it.
    QAccessibleInterface* plan = QAccessible::queryAccessibleInterface(area);
    QVERIFY(plan);
    QCOMPARE(plan->role(), QAccessible::List);
    QCOMPARE(plan->text(QAccessible::Name), QStringLiteral("Floor plan"));
    QCOMPARE(plan->childCount(), 2);
    QStringList names;
    for (int i = 0; i < plan->childCount(); ++i) {
        QAccessibleInterface* table = plan->child(i);
        QVERIFY(table && table->isValid());
        QCOMPARE(table->role(), QAccessible::ListItem);
        QVERIFY(table->state().selectable);
        // The tree has to agree in every direction: the child names the plan as its parent, the
        // plan finds the child's index, and the point in the middle of its rectangle leads back to
        // it. As pointers are compared, the plan has to hand out the same object for a table each
        // time.
        QCOMPARE(table->parent(), plan);
        QCOMPARE(plan->indexOfChild(table), i);
        // Accessible rectangles are in screen coordinates, so the plan's own rectangle is moved
        // there first.
        QVERIFY(area->rect().translated(area->mapToGlobal(QPoint(0, 0))).contains(table->rect()));
        QCOMPARE(plan->childAt(table->rect().center().x(), table->rect().center().y()), table);
        names << table->text(QAccessible::Name);
    }
    QCOMPARE(names, (QStringList{"Table 4, Round, 2 of 8 seats", "Table 7, Square, 0 of 6 seats"}));
    // The selected table is the selected item; a click on the other one
    // moves the selection there, and the screen reader is told.
    QStringList told;
    // The hook writes into a local list, so it is taken out again below, before the list goes.
    SetSeatPlanSelectionToldForTests([&told](const QString& name) { told << name; });
    QTest::mouseClick(area, Qt::LeftButton, {}, CentreOf(area->tables().at(1)));
    QTRY_VERIFY(plan->child(1)->state().selected);
    QVERIFY(!plan->child(0)->state().selected);
    // The list is compared whole: the change is told once, and by the name of the newly selected
    // table alone.
    QTRY_COMPARE(told, QStringList{"Table 7, Square, 0 of 6 seats"});
    SetSeatPlanSelectionToldForTests({});
    // A deleted table is no item any more.
    QVERIFY(area->deleteSelected());
    QCOMPARE(plan->childCount(), 1);
    QCOMPARE(plan->child(0)->text(QAccessible::Name),
             QStringLiteral("Table 4, Round, 2 of 8 seats"));
    Click(layout.get(), IdCancel);
}

// ---- Table type ----------------------------------------------------------------------------

namespace {

// Right and bottom lie one past the last pixel, so the differences are the true width and height,
// with no 1 to add.
QRect PlaceOf(const TableEntry& entry) {
    return QRect(entry.left, entry.top, entry.right - entry.left, entry.bottom - entry.top);
}

// Closes any modal dialog that comes up while it lives and names it, so that
// a dialog opened by mistake fails the test instead of holding it.
class ModalGuard {
  public:
    ModalGuard() {
        // A modal dialog runs an event loop of its own in which timers still fire, so it is found
        // within a few milliseconds even while its opener waits. The connection ends with the
        // timer, which is a member, so the captured object is never used after it is gone.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                opened << modal->objectName();
                // Calls QDialog's own done, past any override in the dialog's class, so that no
                // check or save there can keep it open.
                modal->QDialog::done(QDialog::Rejected);
            }
        });
        m_timer.start(5);
    }
    // The object names of the dialogs closed, in the order they came up; empty when there were
    // none.
    QStringList opened;

  private:
    QTimer m_timer;
};

} // namespace

// Tab and Shift+Tab walk the tables and then leave the plan; the arrow keys
// choose the nearest table that way; Space picks the chosen one up, the
// arrows move it (Shift by a table's width, never off the plan) and Space
// or Enter put it down.
void TestSeatingDialogs::keyboardChoosesAndMovesTables() {
    // Table 2 lies to the right of table 1 and table 3 below it, so each arrow key used below has
    // one clear target or none.
    StoreTables({{10, 10}, {100, 10}, {10, 100}});
    auto layout = ShowLayout();
    QVERIFY(layout);
    layout->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(layout.get()));
    SeatEditWindow* area = layout->area();
    // The plan is the first stop of the Tab order.
    // The plan has the focus from the start, and comes after Help in the
    // Tab order; coming in by Tab chooses the first table.
    QCOMPARE(QApplication::focusWidget(), area);
    QCOMPARE(area->tables().current(), -1);
    QWidget* help = layout->control(seatinglayout::Help);
    help->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(help, Qt::Key_Tab);
    QVERIFY(area->hasFocus());
    QCOMPARE(area->tables().current(), 0);
    QTest::keyClick(area, Qt::Key_Tab);
    QCOMPARE(area->tables().current(), 1);
    QTest::keyClick(area, Qt::Key_Left);
    QCOMPARE(area->tables().current(), 0);
    QTest::keyClick(area, Qt::Key_Down);
    QCOMPARE(area->tables().current(), 2);
    QTest::keyClick(area, Qt::Key_Down); // nothing further down
    QCOMPARE(area->tables().current(), 2);
    QTest::keyClick(area, Qt::Key_Up);
    QCOMPARE(area->tables().current(), 0);
    // Choosing tables by keys is not a change: only picking one up and putting it down makes the
    // plan worth saving.
    QVERIFY(!area->isChanged());

    QTest::keyClick(area, Qt::Key_Space);
    QVERIFY(area->isPlacing());
    QTest::keyClick(area, Qt::Key_Right);
    QTest::keyClick(area, Qt::Key_Right);
    QTest::keyClick(area, Qt::Key_Down, Qt::ShiftModifier);
    // An arrow key moves by 4 pixels, and by the table's 32 with Shift: 10 + 4 + 4 = 18 across and
    // 10 + 32 = 42 down.
    QCOMPARE(PlaceOf(area->tables().at(0)), QRect(18, 42, 32, 32));
    QTest::keyClick(area, Qt::Key_Return);
    QVERIFY(!area->isPlacing());
    QCOMPARE(PlaceOf(area->tables().at(0)), QRect(18, 42, 32, 32));
    QVERIFY(area->isChanged());

    // Moved by the keys, a table stops at the edge of the plan.
    QTest::keyClick(area, Qt::Key_Space);
    // Three steps of 32 from 18 would end at -78; the first already stops at 0.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(area, Qt::Key_Left, Qt::ShiftModifier);
    }
    QCOMPARE(PlaceOf(area->tables().at(0)), QRect(0, 42, 32, 32));
    QTest::keyClick(area, Qt::Key_Space);
    QVERIFY(!area->isPlacing());

    // Past the last table Tab moves on to the buttons; Shift+Tab comes back
    // to the last table.
    QTest::keyClick(area, Qt::Key_Tab);
    QTest::keyClick(area, Qt::Key_Tab);
    QCOMPARE(area->tables().current(), 2);
    QTest::keyClick(area, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), layout->control(seatinglayout::TableType));
    // Keyboards send Shift+Tab as the Backtab key with Shift held.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), area);
    QCOMPARE(area->tables().current(), 2);
    // The Delete key on the plan deletes the chosen table, as on the buttons.
    QTest::keyClick(area, Qt::Key_Delete);
    QTRY_COMPARE(area->tables().size(), 2);

    Click(layout.get(), IdOk);
    QCOMPARE(TableRows().value(0), QStringLiteral("1 0 42 74 32 1 8 -"));
    QCOMPARE(TableRows().size(), 2);
}

// Esc puts a carried table back where it was, and takes back a table just
// added; the dialog stays open.
void TestSeatingDialogs::escapePutsACarriedTableBack() {
    StoreTables({{10, 10}});
    auto layout = ShowLayout();
    QVERIFY(layout);
    SeatEditWindow* area = layout->area();
    // With nothing chosen, an arrow key chooses the first table.
    QTest::keyClick(area, Qt::Key_Right);
    QCOMPARE(area->tables().current(), 0);
    QTest::keyClick(area, Qt::Key_Space);
    // One step of a table's width: 10 + 32 = 42.
    QTest::keyClick(area, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(PlaceOf(area->tables().at(0)), QRect(42, 10, 32, 32));
    QTest::keyClick(area, Qt::Key_Escape);
    QVERIFY(!area->isPlacing());
    QCOMPARE(PlaceOf(area->tables().at(0)), QRect(10, 10, 32, 32));
    QVERIFY(!area->isChanged());
    QVERIFY(layout->isVisible());

    // Picked up with the mouse and let go of with Esc: back as well.
    QTest::mousePress(area, Qt::LeftButton, {}, CentreOf(area->tables().at(0)));
    QVERIFY(area->isPlacing());
    QTest::keyClick(area, Qt::Key_Escape);
    // The button comes up after Esc has ended the carry. This late release must not drop the table
    // at (300, 200).
    QTest::mouseRelease(area, Qt::LeftButton, {}, At(300, 200));
    QCOMPARE(PlaceOf(area->tables().at(0)), QRect(10, 10, 32, 32));

    Click(layout.get(), seatinglayout::Add);
    QVERIFY(area->isPlacing());
    QCOMPARE(area->tables().size(), 2);
    QTest::keyClick(area, Qt::Key_Escape);
    QVERIFY(!area->isPlacing());
    QCOMPARE(area->tables().size(), 1);
    // The taken back table is gone from the list of added ones too, so closing the dialog finds
    // nothing of it to keep or to clean up.
    QVERIFY(area->added().empty());
    QCOMPARE(area->tables().current(), -1);
    QVERIFY(layout->isVisible());
    QCOMPARE(area->cursor().shape(), Qt::ArrowCursor);
    Click(layout.get(), IdOk);
    QCOMPARE(TableRows(), QStringList{"1 10 10 42 42 1 8 -"});
}

// A table added by keyboard (Alt+A) while the focus was on Table Type is put
// down by Return; no dialog opens over it.
void TestSeatingDialogs::returnWhileCarryingPutsTheTableDown() {
    StoreTables({{10, 10}});
    auto layout = ShowLayout();
    QVERIFY(layout);
    layout->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(layout.get()));
    SeatEditWindow* area = layout->area();
    // The worst place for the focus to be: Return on this button would open the table type dialog,
    // which the guard below would close and name.
    layout->control(seatinglayout::TableType)->setFocus(Qt::TabFocusReason);
    ModalGuard guard;
    QTest::keyClick(layout.get(), Qt::Key_A, Qt::AltModifier);
    QTRY_VERIFY(area->isPlacing());
    // The keys go to whatever has the focus after Add, as a user's would. If the focus had stayed
    // on the button, they would miss the plan and the test would fail.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Lets whatever the keys have queued run before the guard is asked.
    QCoreApplication::processEvents();
    QCOMPARE(guard.opened, QStringList());
    QVERIFY(!area->isPlacing());
    QCOMPARE(area->tables().size(), 2);
    // One arrow step of 4 pixels from the middle of the plan: 162 + 4 = 166.
    QCOMPARE(PlaceOf(area->tables().at(1)), QRect(166, 100, 32, 32));
    QVERIFY(layout->isVisible());
    Click(layout.get(), IdCancel);
}

// While a table is carried, the pointer is held on the plan: a move out of
// it puts the pointer back on the plan's edge.
void TestSeatingDialogs::pointerStaysOnThePlanWhileCarrying() {
    StoreTables({{10, 10}});
    auto layout = ShowLayout();
    QVERIFY(layout);
    SeatEditWindow* area = layout->area();
    Click(layout.get(), seatinglayout::Add);
    QVERIFY(area->isPlacing());
    // A table just added is carried with no mouse button held, and Qt sends such moves only to
    // widgets with mouse tracking on. It has to be off again once the table is down.
    QVERIFY(area->hasMouseTracking());
    const QRect outer(area->mapToGlobal(QPoint(0, 0)), area->size());
    // The pointer is held within the whole widget, border included: 358 by 234 pixels, so the
    // furthest points are 357 across and 233 down. Each coordinate is held by itself: (-50, 300)
    // becomes (0, 233), while (120, -5) keeps its 120.
    const struct {
        QPoint to;      // in the area's own coordinates
        QPoint clamped; // where the pointer is held
    } moves[] = {{{-50, 300}, {0, 233}}, {{400, 100}, {357, 100}}, {{120, -5}, {120, 0}}};
    for (const auto& move : moves) {
        const QPoint global = area->mapToGlobal(move.to);
        // No button is given, as when a table just added is being carried.
        QMouseEvent event(QEvent::MouseMove, QPointF(move.to), QPointF(global), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(area, &event);
        QCOMPARE(QCursor::pos(), area->mapToGlobal(move.clamped));
        QVERIFY(outer.contains(QCursor::pos()));
    }
    QTest::mouseClick(area, Qt::LeftButton, {}, At(100, 100));
    QVERIFY(!area->isPlacing());
    QVERIFY(!area->hasMouseTracking());
    Click(layout.get(), IdCancel);
}

void TestSeatingDialogs::tableTypeSeats_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("seats");
    QTest::newRow("12") << "12" << 12;
    // The digits at the start are what counts: none gives 0, and "7x" gives 7.
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("7x") << "7x" << 7;
    QTest::newRow("three digits: two kept") << "123" << 12;
}

void TestSeatingDialogs::tableTypeSeats() {
    QFETCH(QString, typed);
    QFETCH(int, seats);
    QString shown;
    // The lambda may use the test's locals by reference: it runs while ChooseTableType waits for
    // the dialog, before that call returns.
    WhenUp("TableType", [&](TemplateDialog* d) {
        shown = d->controlText(tabletype::Seats);
        QVERIFY(d->isChecked(tabletype::Round));
        Click(d, tabletype::Round + 2); // Square
        Retype(d, tabletype::Seats, typed);
        Click(d, tabletype::Help);
        Click(d, IdOk);
    });
    // Cleared so that a context left by an earlier test cannot be taken for one of this dialog.
    HelpContext = 0;
    // Holds the type and seats after OK, and nothing after Cancel. On OK the same values are also
    // written to the wedding record, which the checks below read back from the store.
    const std::optional<TableChoice> choice = ChooseTableType(nullptr);
    QCOMPARE(shown, QStringLiteral("8"));
    QVERIFY(choice);
    QCOMPARE(choice->type, 3);
    QCOMPARE(choice->seats, seats);
    QCOMPARE(WeddingShort(wedd::TableType), 3);
    QCOMPARE(WeddingShort(wedd::PeoplePerTable), seats);
    // Help opens the topic of the control that last notified: the seat count.
    QCOMPARE(m_help, QList<quint32>{3707});
}

void TestSeatingDialogs::tableTypeCancelStillWrites() {
    WhenUp("TableType", [](TemplateDialog* d) {
        Click(d, tabletype::Other);
        Click(d, IdCancel);
    });
    // The fault is how the write is seen: the box can come up only if the record is updated
    // although Cancel was clicked.
    engine::InjectFault("UpdateRecord", 1, engine::DiskFull);
    MessageBox::setNextAnswer(notify::AnswerOk);
    QVERIFY(!ChooseTableType(nullptr));
    QCOMPARE(Boxes().size(), 1);
    QCOMPARE(MessageBox::shown()[0].caption, QStringLiteral("Paradox Error"));
    // The failed update leaves the stored type at 1, whatever was clicked in the dialog.
    QCOMPARE(WeddingShort(wedd::TableType), 1);
}

// ---- Seat assignments --------------------------------------------------------------------

void TestSeatingDialogs::assignmentLists() {
    AddFamily(1, "Baker", {"Ann", "Bob", "Cid"});
    AddFamily(2, "adams", {"Zed"});
    AddFamily(3, "Ames, Jr", {"Al"});
    AddFamily(4, "Ábel", {"Ola"});
    AddFamily(6, "Vandersloot-Aberdeen", {"Maximiliana Josephine"});
    Seat(1, 1, 5); // here
    Seat(1, 2, 2); // elsewhere: in neither list
    QStringList unassigned;
    QStringList seated;
    QString tip;
    WhenUp("SeatingList", [&](TemplateDialog* d) {
        // A line cut by the list shows its name whole in a tooltip.
        auto* list = d->control<QListWidget>(seatinglist::Unassigned);
        const QListWidgetItem* longest =
            list->findItems("Vandersloot", Qt::MatchStartsWith).value(0);
        QVERIFY(longest);
        const QPoint at = list->visualItemRect(longest).center();
        // Sent to the viewport, which is the widget that gets the mouse and tooltip events of a
        // list.
        QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &help);
        // An empty text unless the tooltip is really on the screen, so that an old text cannot
        // pass the check below.
        tip = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        unassigned = ColumnLines(d, seatinglist::Unassigned);
        seated = ColumnLines(d, seatinglist::Seated);
        QCOMPARE(d->controlText(seatinglist::Seats), QStringLiteral("8"));
        Click(d, seatinglist::Help);
        Click(d, IdOk);
    });
    std::int16_t seats = 8;
    EditTableAssignments(nullptr, 5, seats);
    // The names are in alphabetical order without regard to case or accents: Ábel, adams, Ames. A
    // line ends with the family's and the member's number, so "Baker, Cid" is family 1, member 3.
    // Bob is missing because his row is for table 2.
    QCOMPARE(unassigned, (QStringList{"Ábel, Ola|||4,1", "adams, Zed|||2,1", "Ames, Jr, Al|||3,1",
                                      "Baker, Cid|||1,3",
                                      "Vandersloot-Aberdeen, Maximiliana Josephine|||6,1"}));
    QCOMPARE(tip, QString("Vandersloot-Aberdeen, Maximiliana Josephine"));
    QCOMPARE(seated, QStringList{"Baker, Ann|||1,1"});
    QCOMPARE(m_help, QList<quint32>{3801});
    QCOMPARE(seats, 8);
    QVERIFY(!EngineErrorFlag);
}

// A member with rows at two tables is shown at both, and OK at either keeps
// the other's row and its own.
void TestSeatingDialogs::memberAtTwoTables() {
    AddFamily(1, "Baker", {"Ann", "Bob"});
    Seat(1, 1, 2);
    Seat(1, 1, 5);
    // Each of the two tables is opened once. The rows must be the same after both passes, or OK at
    // one table would have taken the other's seat away.
    for (const std::int16_t table : {5, 2}) {
        QStringList seated;
        QStringList unassigned;
        WhenUp("SeatingList", [&](TemplateDialog* d) {
            seated = ColumnLines(d, seatinglist::Seated);
            unassigned = ColumnLines(d, seatinglist::Unassigned);
            // A change of the seat count, so that OK stores the table.
            Retype(d, seatinglist::Seats, "9");
            Click(d, IdOk);
        });
        std::int16_t seats = 8;
        EditTableAssignments(nullptr, table, seats);
        QCOMPARE(seats, 9);
        QCOMPARE(seated, QStringList{"Baker, Ann|||1,1"});
        QCOMPARE(unassigned, QStringList{"Baker, Bob|||1,2"});
        QCOMPARE(SeatRows(), (QStringList{"1 1 2", "1 1 5"}));
    }
}

void TestSeatingDialogs::declinedGuestsLeftOut_data() {
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QStringList>("unassigned");
    QTest::addColumn<QStringList>("rows");
    // Ann declined but sits here, Bob declined, Cid comes, Dee has not
    // answered; Eve declined and sits at table 2. The first unassigned line
    // is added to table 5 before OK.
    QTest::newRow("left out (the default)")
        << 0 << QStringList{"Baker, Cid|||1,3", "Baker, Dee|||1,4"}
        << QStringList{"1 1 5", "1 3 5", "2 1 2"};
    QTest::newRow("offered when the box is cleared")
        << 1 << QStringList{"Baker, Bob|||1,2", "Baker, Cid|||1,3", "Baker, Dee|||1,4"}
        << QStringList{"1 1 5", "1 2 5", "2 1 2"};
    QTest::newRow("left out again when it is checked again")
        << 2 << QStringList{"Baker, Cid|||1,3", "Baker, Dee|||1,4"}
        << QStringList{"1 1 5", "1 3 5", "2 1 2"};
}

void TestSeatingDialogs::declinedGuestsLeftOut() {
    QFETCH(int, clicks);
    QFETCH(QStringList, unassigned);
    QFETCH(QStringList, rows);
    AddFamily(1, "Baker", {"Ann", "Bob", "Cid", "Dee"});
    AddFamily(2, "Cole", {"Eve"});
    StorePlan({Entry(5, 10, 10, 1, 8)});
    Seat(1, 1, 5);
    Seat(2, 1, 2);
    // Dee is given no details below, which is how a guest who has not answered is stored here. She
    // is offered like Cid, who is attending.
    QVERIFY(CreateDetailsTable());
    QVERIFY(SaveMemberDetails(1, 1, {reply::Declined, 0, {}}));
    QVERIFY(SaveMemberDetails(1, 2, {reply::Declined, 0, {}}));
    QVERIFY(SaveMemberDetails(1, 3, {reply::Attending, 0, {}}));
    QVERIFY(SaveMemberDetails(2, 1, {reply::Declined, 0, {}}));
    bool checkedAtFirst = false;
    QStringList shown;
    QStringList seated;
    WhenUp("SeatingList", [&](TemplateDialog* d) {
        checkedAtFirst = d->isChecked(seatinglist::LeaveOutDeclined);
        for (int i = 0; i < clicks; ++i) {
            Click(d, seatinglist::LeaveOutDeclined);
        }
        shown = ColumnLines(d, seatinglist::Unassigned);
        seated = ColumnLines(d, seatinglist::Seated);
        // Who comes first depends on the box: Cid while declined guests are left out, giving the
        // row "1 3 5", and Bob once they are offered, giving "1 2 5". The stored rows thus confirm
        // that the filtered list still leads to the right member.
        d->control<QListWidget>(seatinglist::Unassigned)->item(0)->setSelected(true);
        Click(d, seatinglist::Add);
        Click(d, IdOk);
    });
    std::int16_t seats = 8;
    EditTableAssignments(nullptr, 5, seats);
    QVERIFY(checkedAtFirst);
    QCOMPARE(shown, unassigned);
    // A declined guest already at the table stays there.
    QCOMPARE(seated, QStringList{"Baker, Ann|||1,1"});
    QCOMPARE(SeatRows(), rows);
    QVERIFY(Boxes().isEmpty());
}

// Replies that cannot be read stop the dialog before it shows, with the
// box of the damaged table.
void TestSeatingDialogs::unreadableRepliesOpenNoDialog() {
    AddFamily(1, "Baker", {"Ann"});
    QVERIFY(CreateDetailsTable());
    QVERIFY(SaveMemberDetails(1, 1, {reply::Declined, 0, {}}));
    Damage(reply::Schema.name());
    MessageBox::setNextAnswer(notify::AnswerOk);
    std::int16_t seats = 8;
    // No steps are queued, since the call has to come back by itself, with the seat count as it
    // was passed in.
    EditTableAssignments(nullptr, 1, seats);
    QCOMPARE(Boxes().size(), 1);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(seats, 8);
}

void TestSeatingDialogs::noGuestsToAssign_data() {
    QTest::addColumn<bool>("guestTable");
    QTest::addColumn<QString>("box");
    QTest::newRow("no Guest table")
        << false
        << "Seating Assignments: There are no guests on file yet.\r\nPlease add some guests first.";
    QTest::newRow("no families") << true
                                 << "Seating Assignments: There are no guests to assign "
                                    "yet.\r\nPlease add some guests first.";
}

void TestSeatingDialogs::noGuestsToAssign() {
    QFETCH(bool, guestTable);
    QFETCH(QString, box);
    // The guest tables are made but left empty, which has a message of its own, apart from the one
    // for tables that do not exist.
    if (guestTable) {
        MakeGuestTables();
    }
    MessageBox::setNextAnswer(notify::AnswerOk);
    std::int16_t seats = 8;
    EditTableAssignments(nullptr, 1, seats);
    QCOMPARE(Boxes(), QStringList{box});
    QCOMPARE(MessageBox::shown()[0].icon, notify::Icon::None);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TestSeatingDialogs::damagedSeatingShowsItsBox() {
    // With a family on file, the box cannot be the one about missing guests.
    AddFamily(1, "A", {"1"});
    Damage(seat::Schema.name());
    MessageBox::setNextAnswer(notify::AnswerOk);
    std::int16_t seats = 8;
    EditTableAssignments(nullptr, 1, seats);
    QCOMPARE(Boxes(), QStringList{"Error...: Seating database is corrupted.\n\r"
                                  "Please re-install the software."});
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(seats, 8);
}

void TestSeatingDialogs::movesBothWays() {
    AddFamily(1, "A", {"1", "2", "3", "4", "5"});
    QStringList left;
    QStringList right;
    WhenUp("SeatingList", [&](TemplateDialog* d) {
        auto* unassigned = d->control<QListWidget>(seatinglist::Unassigned);
        unassigned->item(1)->setSelected(true);
        unassigned->item(3)->setSelected(true);
        Click(d, seatinglist::Add);
        left = ColumnLines(d, seatinglist::Unassigned);
        right = ColumnLines(d, seatinglist::Seated);
        // A double click in the table's list moves the line back.
        auto* seated = d->control<QListWidget>(seatinglist::Seated);
        // Leaves the double-clicked line as the only one selected, so that it alone goes back.
        seated->clearSelection();
        const QPoint at = seated->visualItemRect(seated->item(1)).center();
        QTest::mouseClick(seated->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(seated->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(ColumnLines(d, seatinglist::Seated), QStringList{"A, 2|||1,2"});
        Click(d, IdOk);
    });
    std::int16_t seats = 8;
    EditTableAssignments(nullptr, 3, seats);
    QCOMPARE(left, (QStringList{"A, 1|||1,1", "A, 3|||1,3", "A, 5|||1,5"}));
    QCOMPARE(right, (QStringList{"A, 2|||1,2", "A, 4|||1,4"}));
    QCOMPARE(SeatRows(), QStringList{"1 2 3"});
}

void TestSeatingDialogs::tooManyPeople() {
    AddFamily(1, "A", {"1", "2", "3", "4", "5", "6", "7", "8"});
    StorePlan({Entry(1, 10, 10, 1, 8)});
    for (std::int16_t m = 1; m <= 8; ++m) {
        Seat(1, m, 1);
    }
    WhenUp("SeatingList", [](TemplateDialog* d) {
        // One seat fewer than the eight people at the table, so OK has to refuse.
        Retype(d, seatinglist::Seats, "7");
        MessageBox::setNextAnswer(notify::AnswerOk);
        Click(d, IdOk);
        // The refusal leaves the dialog open for the user to correct, so the test closes it with
        // Cancel. Neither the caller's count nor the stored one may have changed.
        QVERIFY(d->isVisible());
        Click(d, IdCancel);
    });
    std::int16_t seats = 8;
    EditTableAssignments(nullptr, 1, seats);
    QCOMPARE(Boxes(), QStringList{"Tables...: Too many people assigned to this table.\r\n"
                                  "Please remove some people first."});
    QCOMPARE(MessageBox::shown()[0].icon, notify::Icon::Stop);
    QCOMPARE(seats, 8);
    QCOMPARE(TableRows(), QStringList{"1 10 10 42 42 1 8 -"});
    QCOMPARE(SeatRows().size(), 8);
}

void TestSeatingDialogs::seatCountWrittenBack_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::newRow("10") << "10" << 10;
    QTest::newRow("a fraction") << "9.7" << 9;
    // 65544 is 65536 + 8: cut to 16 bits it would turn into a plausible 8, so the value has to be
    // limited before it is made a short.
    QTest::newRow("beyond a short: held at 32767") << "65544" << 32767;
}

void TestSeatingDialogs::seatCountWrittenBack() {
    QFETCH(QString, typed);
    QFETCH(int, stored);
    AddFamily(1, "A", {"1", "2"});
    StorePlan({Entry(1, 10, 10, 1, 8)});
    Seat(1, 1, 1);
    WhenUp("SeatingList", [&](TemplateDialog* d) {
        Retype(d, seatinglist::Seats, typed);
        Click(d, IdOk);
    });
    std::int16_t seats = 8;
    EditTableAssignments(nullptr, 1, seats);
    // The new count goes two ways: back to the caller through the reference, and into the table's
    // stored row. The seat rows stay as they were.
    QCOMPARE(seats, stored);
    QCOMPARE(TableRows(), QStringList{QStringLiteral("1 10 10 42 42 1 %1 -").arg(stored)});
    QCOMPARE(SeatRows(), QStringList{"1 1 1"});
}

void TestSeatingDialogs::failedAssignmentSaveKeepsRows() {
    AddFamily(1, "A", {"1", "2", "3"});
    StorePlan({Entry(1, 10, 10, 1, 8)});
    Seat(1, 1, 1);
    const QStringList before = SeatRows();
    WhenUp("SeatingList", [](TemplateDialog* d) {
        auto* unassigned = d->control<QListWidget>(seatinglist::Unassigned);
        unassigned->item(0)->setSelected(true);
        unassigned->item(1)->setSelected(true);
        Click(d, seatinglist::Add);
        Retype(d, seatinglist::Seats, "10");
        // Set inside the steps, after the test's own inserts, so that only the save meets it. It
        // strikes at the second insert, when part of the rows may be written already: the
        // comparison with the rows from before shows that nothing of a half-done save remains.
        engine::InjectFault("InsertRecord", 2, engine::DiskFull);
        MessageBox::setNextAnswer(notify::AnswerOk);
        Click(d, IdOk);
        QVERIFY(d->isVisible());
        Click(d, IdCancel);
    });
    std::int16_t seats = 8;
    EditTableAssignments(nullptr, 1, seats);
    QCOMPARE(Boxes().size(), 1);
    QCOMPARE(MessageBox::shown()[0].caption, QStringLiteral("Paradox Error"));
    // The caller's count must not take the typed 10 when the save behind it failed.
    QCOMPARE(seats, 8);
    QCOMPARE(SeatRows(), before);
    QCOMPARE(TableRows(), QStringList{"1 10 10 42 42 1 8 -"});
}

void TestSeatingDialogs::entryTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("member");
    QTest::newRow("made by the dialog")
        << AssignmentEntry("Baker", "Ann", 17, 2) << true << 17 << 2;
    // The numbers are sought behind the tabs, so commas in the names do not mislead the reading: 3
    // and 11 come out whole.
    QTest::newRow("commas in the names")
        << AssignmentEntry("Smith, Jr", "Ann, Mary", 3, 11) << true << 3 << 11;
    QTest::newRow("no tab") << "Baker, Ann 17,2" << false << 0 << 0;
    QTest::newRow("no comma after the tabs") << "Baker, Ann\t\t\t17" << false << 0 << 0;
}

void TestSeatingDialogs::entryTexts() {
    QFETCH(QString, text);
    QFETCH(bool, readable);
    QFETCH(int, family);
    QFETCH(int, member);
    SeatedMember read{0, 0};
    QCOMPARE(EntryMember(text, read), readable);
    // Numbers are compared for readable texts only; for the others the answer false is all that is
    // asked.
    if (readable) {
        QCOMPARE(int(read.first), family);
        QCOMPARE(int(read.second), member);
    }
    // The first rows are made by AssignmentEntry itself, so reading them back would still succeed
    // if writer and reader changed together. This pins the form down: the name, three tabs, the
    // two numbers.
    QCOMPARE(AssignmentEntry("Baker", "Ann", 17, 2), QStringLiteral("Baker, Ann\t\t\t17,2"));
}

// Makes the application object that widgets need and runs the tests. The moc output is included
// below because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestSeatingDialogs)
#include "tst_seatingdialogs.moc"
