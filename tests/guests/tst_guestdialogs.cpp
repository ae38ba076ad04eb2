// SPDX-License-Identifier: GPL-3.0-or-later
// The guest dialogs driven as a user drives them: the name list, the guest
// dialog, family members, gifts and notes, with scripted message boxes.
#include "guests/FamilyMembersDialog.h"
#include "guests/GiftsNotesDialogs.h"
#include "guests/GuestCsvCommands.h"
#include "guests/GuestInfoDialog.h"
#include "guests/GuestRecords.h"
#include "guests/GuestTemplates.h"
#include "guests/Guests.h"
#include "toolkit/NameListDialog.h"

#include "device/RecordingDevice.h"
#include "help/ShowHelp.h"
#include "print/PrintDialogs.h"
#include "print/PrintSettings.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Errors.h"
#include "support/DataDir.h"
#include "support/DialogSession.h"
#include "support/ModalScript.h"
#include "support/RecordingPrinter.h"
#include "support/SaveQuestion.h"
#include "text/FieldText.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Shell.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <deque>
#include <functional>
#include <memory>

namespace {

// A stored family found in an open store, with a window to own the
// dialogs a test opens on it directly.
struct OpenFamily {
    // AddFamily gives 0 when it fails, and the test for 0 comes first, so the store is not opened
    // for a family that was never stored. A test checks ok before it builds a dialog on the store.
    explicit OpenFamily(std::int16_t family)
        : id(family), ok(family != 0 && store.OpenGuestTables() && store.FindFamily(family)) {}

    std::int16_t id;
    // Declared before ok, whose initial value is worked out from it. Members are initialised in
    // the order of declaration, so moving ok above store would use a store that is not built yet.
    GuestStore store;
    bool ok;
    // Tests build their dialog after the OpenFamily, so the dialog is destroyed first and takes
    // itself off this parent. The other way round, owner would delete a dialog that lives on the
    // stack.
    QWidget owner;
};

using namespace tmpl;
using dlg::IdCancel;
using dlg::IdOk;

} // namespace

// A typical test stores families with AddFamily, queues in a Script what to do with each dialog in
// the order they open, runs the guest dialog and then reads the tables back. Handlers mostly copy
// what they see into locals that are compared after the run. A QVERIFY or QCOMPARE that fails
// inside a handler leaves just that handler, not the test, so the dialog it was driving has not
// been closed by it.
class TestGuestDialogs : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    // Name list
    void nameListEscActsAsClose_data();
    void nameListEscActsAsClose();

    // Guest dialog
    void firstFamilyOnEmptyTables();
    void editedFamilyIsStoredByOk();
    void cancelOnNewFamilyUsesUpItsNumber();
    void cancelDropsEditsWithoutAQuestion();
    void deleteAsksWithTheLine_data();
    void deleteAsksWithTheLine();
    void deletingTheLastFamilyLeadsToANewOne();
    void phoneFormatting_data();
    void phoneFormatting();
    void subDialogsMarkTheFamilyChanged_data();
    void subDialogsMarkTheFamilyChanged();
    void failedSaveKeepsTheFamily();
    void nextCommandAfterAFailureStores();
    void failedImportLeavesTheListUsable();
    void unopenedTablesCloseTheDialog();
    void usedUpNumbersAddNoFamily();
    void sessionEndQuestion_data();
    void sessionEndQuestion();
    void printFromTheNameList();

    // Family members
    void fillInside_data();
    void fillInside();
    void membersAreStoredByOk();
    void fillTellsWhenNamesAreLeftOut();
    void memberEditsFollowTheRows();
    void markColumnsScrollWithTheNames();
    void addCancelledStillMarksChanged();
    void membersCloseQuestion_data();
    void membersCloseQuestion();
    void memberEntryCloseQuestion_data();
    void memberEntryCloseQuestion();

    // Gifts and notes
    void giftsRoundTrip();
    void giftsRefuseABadDate();
    void giftsCloseQuestion();
    void notesRoundTrip();
    void notesCloseQuestion();
    void setupFailureLeavesTheDialogChanged_data();
    void setupFailureLeavesTheDialogChanged();

    // Help
    void helpButtonsUseTheCurrentContext_data();
    void helpButtonsUseTheCurrentContext();

    // Keyboard, focus, and what the edits keep
    void focusGoesToTheLastName_data();
    void focusGoesToTheLastName();
    void firstNameListOverANewScreen();
    void editsTakeNoMoreThanTheirFields_data();
    void editsTakeNoMoreThanTheirFields();
    void typedLastNameIsStoredAsShown_data();
    void typedLastNameIsStoredAsShown();
    void twoLineInsideShowsNoScrollBar();

  private:
    // Gives the new family's number, or 0 when the store fails. The families of a test are
    // numbered from 1 in the order they are added, which is why the tests can write lines such as
    // "Baker (#2)".
    std::int16_t AddFamily(const QString& name, const QStringList& members = {},
                           std::uint16_t flags = guest::GuestOfBride);
    // The stored record of a family, as the name list would reach it.
    QString Stored(std::int16_t id, guest::Field field);
    // Gives -1, with every bit set, when the family cannot be read, so that a failure is not taken
    // for a family without flags.
    std::int16_t StoredFlags(std::int16_t id);
    // One "number:name" per member, with "*" for a child and "!" for a reply, as in "2:Tim*" or
    // "3:Mary!". The list is empty for a family without members and also when the tables cannot be
    // read.
    QStringList StoredMembers(std::int16_t family);
    // Runs the guest dialog until it closes, then fails if the script has steps left over. That
    // failure returns from this helper alone, so the calling test still goes on to its own
    // comparisons.
    void RunGuestDialog(Script& script);

    DialogSession m_session;
};

void TestGuestDialogs::init() {
    m_session.begin();
}

void TestGuestDialogs::cleanup() {
    m_session.end();
}

std::int16_t TestGuestDialogs::AddFamily(const QString& name, const QStringList& members,
                                         std::uint16_t flags) {
    // The store lives as long as this call, so the family is added and the tables are let go
    // before a dialog opens its own.
    GuestStore store;
    if (!store.OpenGuestTables() || !store.NewFamily()) {
        return 0;
    }
    const std::int16_t id = store.currentFamilyId();
    MemberList list;
    for (const QString& member : members) {
        // The members go in with number 0 and are numbered on saving: "Ann", "Bob", "Cy" are
        // stored as 1, 2 and 3.
        list.push_back({member, false, false, 0});
    }
    std::int16_t highest = 0;
    // Puts the thank-you bits into the record buffer ahead of SaveFamily. With GuestOfBride and
    // WeddingThanksSent given, the mask lets just the second through here; SaveFamily gets the
    // whole value.
    engine::PutShort(store.guestRecord(), guest::Flags,
                     static_cast<std::int16_t>(flags & guest::ThanksBits));
    // The members are saved under the new number before the family's own record. The last argument
    // is true for a family just prepared by NewFamily; twoLineInsideShowsNoScrollBar passes false
    // for one it has looked up.
    if (!store.SaveMembers(id, list, highest) ||
        !store.SaveFamily(name, QStringLiteral("1 Elm St\r\nSpringfield"), QString(), flags,
                          true)) {
        return 0;
    }
    return id;
}

QString TestGuestDialogs::Stored(std::int16_t id, guest::Field field) {
    GuestStore store;
    if (!store.OpenGuestTables() || !store.FindFamily(id)) {
        // A text no field holds, so a missing family shows up in the failed comparison with its
        // number instead of looking like a blank field.
        return QStringLiteral("<no family %1>").arg(id);
    }
    return FieldText(store.guestTable(), store.guestRecord(), field);
}

std::int16_t TestGuestDialogs::StoredFlags(std::int16_t id) {
    GuestStore store;
    std::int16_t flags = -1;
    if (store.OpenGuestTables() && store.FindFamily(id)) {
        engine::GetShort(store.guestRecord(), guest::Flags, flags);
    }
    return flags;
}

QStringList TestGuestDialogs::StoredMembers(std::int16_t family) {
    GuestStore store;
    MemberList list;
    std::int16_t highest = 0;
    QStringList members;
    if (store.OpenGuestTables() && store.LoadMembers(family, list, highest)) {
        for (const MemberEntry& entry : list) {
            members << QStringLiteral("%1:%2%3%4")
                           .arg(entry.memberId)
                           .arg(entry.name)
                           .arg(entry.isChild ? "*" : "")
                           .arg(entry.hasRsvp ? "!" : "");
        }
    }
    return members;
}

void TestGuestDialogs::RunGuestDialog(Script& script) {
    {
        // The inner block destroys the dialog before the script is judged, so the tests that call
        // this read the tables with no guest dialog left alive.
        GuestInfoDialog dialog(nullptr);
        dialog.exec();
    }
    QVERIFY2(script.done(), qPrintable(script.report()));
}

// ---- Name list ---------------------------------------------------------------------------

void TestGuestDialogs::nameListEscActsAsClose_data() {
    QTest::addColumn<bool>("closeButton");
    QTest::newRow("Esc") << false;
    QTest::newRow("window close button") << true;
}

void TestGuestDialogs::nameListEscActsAsClose() {
    QFETCH(bool, closeButton);
    // Leaving the name list without a choice closes the guest dialog, so no
    // unchosen, empty family can be stored over a real one.
    const std::int16_t id = AddFamily("Baker");
    Script script;
    script.On("NameList", [&](TemplateDialog* d) {
        // A line is selected first: leaving must not act on the selection, as Edit would.
        SelectLine(d, namelist::List, "Baker (#1)");
        if (closeButton) {
            d->close();
        } else {
            QTest::keyClick(d->control(namelist::List), Qt::Key_Escape);
        }
    });
    RunGuestDialog(script);
    QCOMPARE(Stored(id, guest::FamilyName), QString("Baker"));
    // The stored name alone would not show an extra family, so the count is checked as well.
    GuestStore store;
    QVERIFY(store.OpenGuestTables());
    QCOMPARE(store.familyCount(), 1);
    QVERIFY(Boxes().isEmpty());
}

// ---- Guest dialog ----------------------------------------------------------------------

void TestGuestDialogs::firstFamilyOnEmptyTables() {
    Script script;
    QStringList listed;
    script
        .On("MainGuest",
            [&](TemplateDialog* d) {
                // An empty new family with "Bride:" chosen, straight away.
                QVERIFY(QFile::exists(m_session.dir().file("Guest.DB")));
                QCOMPARE(d->controlText(mainguest::LastName), QString());
                QVERIFY(d->isChecked(mainguest::Bride));
                QVERIFY(!d->isChecked(mainguest::Groom));
                QVERIFY(!d->isChecked(mainguest::Ceremony));
                // The dialog checks "Bride:" itself for a new family. That preset must not count
                // as an edit, or an untouched family would be taken for a changed one.
                QVERIFY(static_cast<GuestInfoDialog*>(d)->isNew());
                QVERIFY(!static_cast<GuestInfoDialog*>(d)->isChanged());
                Type(d, mainguest::LastName, "Baker");
                Type(d, mainguest::Address, "12 Oak Ave");
                // Return inside the address starts a new line and does not press OK. The break is
                // stored as "\r\n", as the comparison after the run shows.
                QTest::keyClick(d->control(mainguest::Address), Qt::Key_Return);
                QTest::keyClicks(d->control(mainguest::Address), "Springfield");
                Click(d, mainguest::Ceremony);
                QVERIFY(static_cast<GuestInfoDialog*>(d)->isChanged());
                Click(d, IdOk);
            })
        .On("NameList", [&](TemplateDialog* d) {
            // Storing the first family leads on to the name list, which was not shown at the start
            // because there was nothing to list.
            listed = Lines(d, namelist::List);
            Click(d, namelist::Close);
        });
    RunGuestDialog(script);
    QCOMPARE(listed, QStringList{"Baker (#1)"});
    QCOMPARE(Stored(1, guest::Address), QString("12 Oak Ave\r\nSpringfield"));
    // The whole value is compared, so a stray bit fails the test as much as a missing one.
    QCOMPARE(StoredFlags(1), std::int16_t(guest::GuestOfBride | guest::InviteCeremony));
    QVERIFY(Boxes().isEmpty());
}

void TestGuestDialogs::editedFamilyIsStoredByOk() {
    // Takes number 1, so that the edited family is not the first record and an edit that went to
    // the wrong one would show.
    AddFamily("Adams");
    const std::int16_t id =
        AddFamily("Baker", {}, std::uint16_t(guest::GuestOfBride | guest::WeddingThanksSent));
    Script script;
    script.EditLine("Baker (#2)")
        .On("MainGuest",
            [&](TemplateDialog* d) {
                QCOMPARE(d->controlText(mainguest::LastName), QString("Baker"));
                QCOMPARE(d->controlText(mainguest::Address), QString("1 Elm St\r\nSpringfield"));
                QVERIFY(d->isChecked(mainguest::Bride));
                QVERIFY(!static_cast<GuestInfoDialog*>(d)->isChanged());
                Append(d, mainguest::LastName, "-Smith");
                // The two sides exclude each other: choosing "Groom" must clear "Bride", or the
                // stored flags would hold both bits.
                Click(d, mainguest::Groom);
                QVERIFY(!d->isChecked(mainguest::Bride));
                Click(d, mainguest::Reception);
                Click(d, IdOk);
            })
        .On("NameList", [&](TemplateDialog* d) {
            // The list is built again after OK, so it shows the new name under the old number.
            QCOMPARE(Lines(d, namelist::List), (QStringList{"Adams (#1)", "Baker-Smith (#2)"}));
            Click(d, namelist::Close);
        });
    RunGuestDialog(script);
    QCOMPARE(Stored(id, guest::FamilyName), QString("Baker-Smith"));
    // The thank-you bit is the gifts dialog's and stays.
    QCOMPARE(StoredFlags(id),
             std::int16_t(guest::GuestOfGroom | guest::InviteReception | guest::WeddingThanksSent));
}

void TestGuestDialogs::cancelOnNewFamilyUsesUpItsNumber() {
    AddFamily("Adams");
    Script script;
    QStringList afterCancel;
    QStringList afterOk;
    script.Press("NameList", namelist::Add)
        .On("MainGuest",
            [&](TemplateDialog* d) {
                // Typed so that the next new family can prove it starts blank, with nothing left
                // over from the one given up.
                Type(d, mainguest::LastName, "Ghost");
                Click(d, IdCancel);
            })
        .On("NameList",
            [&](TemplateDialog* d) {
                afterCancel = Lines(d, namelist::List);
                Click(d, namelist::Add);
            })
        .On("MainGuest",
            [&](TemplateDialog* d) {
                QCOMPARE(d->controlText(mainguest::LastName), QString());
                Type(d, mainguest::LastName, "Carter");
                Click(d, IdOk);
            })
        .On("NameList", [&](TemplateDialog* d) {
            afterOk = Lines(d, namelist::List);
            Click(d, namelist::Close);
        });
    RunGuestDialog(script);
    // The family given up is not listed, but its number is spent: Adams is 1, Ghost took 2 and
    // Carter becomes 3. Numbers are not handed out again.
    QCOMPARE(afterCancel, QStringList{"Adams (#1)"});
    QCOMPARE(afterOk, (QStringList{"Adams (#1)", "Carter (#3)"}));
    QVERIFY(Boxes().isEmpty());
}

void TestGuestDialogs::cancelDropsEditsWithoutAQuestion() {
    const std::int16_t id = AddFamily("Baker");
    Script script;
    script.EditLine("Baker (#1)")
        .On("MainGuest",
            [&](TemplateDialog* d) {
                // One text and one check box are changed, so both the name and the flags must be
                // seen to keep their stored values.
                Type(d, mainguest::LastName, "Changed");
                Click(d, mainguest::Announcement);
                Click(d, IdCancel);
            })
        .Press("NameList", namelist::Close);
    RunGuestDialog(script);
    QCOMPARE(Stored(id, guest::FamilyName), QString("Baker"));
    QCOMPARE(StoredFlags(id), std::int16_t(guest::GuestOfBride));
    QVERIFY(Boxes().isEmpty());
}

void TestGuestDialogs::deleteAsksWithTheLine_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("remaining");
    // Adams was added second and has number 2, yet stands first: the list goes by name and not by
    // number.
    QTest::newRow("Yes") << int(notify::AnswerYes) << QStringList{"Adams (#2)"};
    QTest::newRow("No") << int(notify::AnswerNo) << QStringList{"Adams (#2)", "Baker (#1)"};
}

void TestGuestDialogs::deleteAsksWithTheLine() {
    QFETCH(int, answer);
    QFETCH(QStringList, remaining);
    AddFamily("Baker");
    AddFamily("Adams");
    Script script;
    QString behind;
    QStringList listed;
    script
        .On("NameList",
            [&](TemplateDialog* d) {
                // The family shows behind the question.
                MessageBox::setNextAnswer([&, answer](const MessageBox::Shown&) {
                    // The name list is gone by now; the guest dialog is on top.
                    auto* guest = qobject_cast<GuestInfoDialog*>(QApplication::activeModalWidget());
                    // Should another window be on top, the cast gives null and the name stays
                    // empty, which fails the comparison with "Baker" after the run instead of
                    // crashing here.
                    behind = guest ? guest->controlText(mainguest::LastName) : QString();
                    return answer;
                });
                // The answer is queued before the click because the list closes on Delete and the
                // question follows with no script step in between.
                SelectLine(d, namelist::List, "Baker (#1)");
                Click(d, namelist::Delete);
            })
        .On("NameList", [&](TemplateDialog* d) {
            listed = Lines(d, namelist::List);
            Click(d, namelist::Close);
        });
    RunGuestDialog(script);
    // The size is checked before the first box is taken; the comparison returns from the test when
    // no box was shown.
    QCOMPARE(MessageBox::shown().size(), 1);
    const MessageBox::Shown box = MessageBox::shown()[0];
    QCOMPARE(box.text, QString("Baker (#1)"));
    QCOMPARE(box.caption, QString("Delete?"));
    QCOMPARE(box.icon, notify::Icon::Question);
    QCOMPARE(box.buttons, notify::Buttons::YesNo);
    QCOMPARE(behind, QString("Baker"));
    QCOMPARE(listed, remaining);
}

void TestGuestDialogs::deletingTheLastFamilyLeadsToANewOne() {
    AddFamily("Baker");
    Script script;
    bool newFamily = false;
    script
        .On("NameList",
            [&](TemplateDialog* d) {
                // Queued ahead of the click for the same reason as in deleteAsksWithTheLine: the
                // question comes up once the list has gone.
                MessageBox::setNextAnswer(notify::AnswerYes);
                SelectLine(d, namelist::List, "Baker (#1)");
                Click(d, namelist::Delete);
            })
        .On("MainGuest", [&](TemplateDialog* d) {
            auto* guest = static_cast<GuestInfoDialog*>(d);
            // Three signs together tell a fresh family from the deleted one still on show: the new
            // mark, the blank name and the preset "Bride:".
            newFamily = guest->isNew() && d->controlText(mainguest::LastName).isEmpty() &&
                        d->isChecked(mainguest::Bride);
            // With no family left, Cancel closes the dialog.
            Click(d, IdCancel);
        });
    RunGuestDialog(script);
    QVERIFY(newFamily);
    GuestStore store;
    QVERIFY(store.OpenGuestTables());
    // The family prepared after the deletion was cancelled, so it must not have left a record
    // either.
    QCOMPARE(store.familyCount(), 0);
}

void TestGuestDialogs::phoneFormatting_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ten digits") << "5551234567"
                                << "(555) 123-4567";
    // The spaces are dropped and the digits counted: "555 12 34" holds seven, so it becomes
    // "555-1234". Ten digits get the area code in brackets, and five fit neither form and stay as
    // typed.
    QTest::newRow("seven digits with spaces") << "555 12 34"
                                              << "555-1234";
    QTest::newRow("five digits") << "12345"
                                 << "12345";
    // The letters never reach the edit, which leaves "555-1234". Formatting a number that already
    // has its hyphen must give the same text again.
    QTest::newRow("letters are refused") << "555-ab1234"
                                         << "555-1234";
}

void TestGuestDialogs::phoneFormatting() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    Script script;
    QString afterTab;
    script.On("MainGuest", [&](TemplateDialog* d) {
        // Formatting happens when the focus leaves the edit, and focus changes are delivered just
        // in an active window, so the test waits for that before it types.
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d));
        Type(d, mainguest::Phone, typed);
        QTest::keyClick(d->control(mainguest::Phone), Qt::Key_Tab);
        afterTab = d->controlText(mainguest::Phone);
        // With no family stored, Cancel closes the guest dialog itself, so the script needs no
        // step for a name list.
        Click(d, IdCancel);
    });
    RunGuestDialog(script);
    QCOMPARE(afterTab, shown);
}

void TestGuestDialogs::subDialogsMarkTheFamilyChanged_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("templateName");
    QTest::newRow("Family") << int(mainguest::Family) << "GuestFamily";
    QTest::newRow("Gifts") << int(mainguest::Gifts) << "GuestGifts";
    QTest::newRow("Notes") << int(mainguest::Notes) << "GuestNotes";
}

void TestGuestDialogs::subDialogsMarkTheFamilyChanged() {
    QFETCH(int, button);
    QFETCH(QString, templateName);
    const std::int16_t id = AddFamily("Baker");
    Script script;
    bool changedBefore = true;
    bool changedAfter = false;
    // Set in the first step and used in a later one. The pointer turns null if the dialog is
    // destroyed in between.
    QPointer<GuestInfoDialog> guest;
    // Held in a local so that the pointer given to the script stays valid until the run is over.
    const QByteArray name = templateName.toLatin1();
    script.EditLine("Baker (#1)")
        .On("MainGuest",
            [&](TemplateDialog* d) {
                guest = static_cast<GuestInfoDialog*>(d);
                changedBefore = guest->isChanged();
                Click(d, button);
            })
        .Press(name.constData(), IdCancel)
        .On("MainGuest",
            [&](TemplateDialog* d) {
                // The sub-dialog was left with Cancel, and the family still counts as changed:
                // opening it is enough. The guest dialog's own Cancel then drops that without a
                // question.
                changedAfter = guest->isChanged();
                Click(d, IdCancel);
            })
        .Press("NameList", namelist::Close);
    RunGuestDialog(script);
    QVERIFY(!changedBefore);
    QVERIFY(changedAfter);
    QCOMPARE(Stored(id, guest::FamilyName), QString("Baker"));
    QVERIFY(Boxes().isEmpty());
}

void TestGuestDialogs::failedSaveKeepsTheFamily() {
    const std::int16_t id = AddFamily("Baker");
    Script script;
    bool stayed = false;
    bool changed = false;
    script.EditLine("Baker (#1)").On("MainGuest", [&](TemplateDialog* d) {
        Type(d, mainguest::LastName, "X");
        // Set after the list and the family have been read and right before OK, so that it is the
        // save that meets the fault.
        engine::InjectFault("UpdateRecord", 1, engine::DiskFull);
        // Two boxes follow one failure, the engine's own and then the guest dialog's, and each
        // needs an answer waiting.
        MessageBox::setNextAnswer(notify::AnswerOk);
        MessageBox::setNextAnswer(notify::AnswerOk);
        Click(d, IdOk);
        // Read straight after the click: a dialog that had closed would no longer be the active
        // modal window.
        stayed = QApplication::activeModalWidget() == d;
        changed = static_cast<GuestInfoDialog*>(d)->isChanged();
        // After an engine failure Cancel closes the dialog.
        Click(d, IdCancel);
    });
    RunGuestDialog(script);
    QVERIFY(stayed);
    QVERIFY(changed);
    QCOMPARE(Boxes(), (QStringList{"Paradox Error: Not enough disk space to complete operation",
                                   "Error...: Error saving guest info."}));
    // Engine checks go on failing while this flag is set, so Stored could not read the family
    // without clearing it first.
    EngineErrorFlag = false;
    QCOMPARE(Stored(id, guest::FamilyName), QString("Baker"));
}

// A failure counts for its own command only: OK clicked again after a
// failed save is a new command, and stores the family.
void TestGuestDialogs::nextCommandAfterAFailureStores() {
    const std::int16_t id = AddFamily("Baker");
    Script script;
    bool changedAfterFailure = false;
    script.EditLine("Baker (#1)").On("MainGuest", [&](TemplateDialog* d) {
        // Adds to the name, so a stored "BakerX" proves the edit survived the failed save and went
        // in with the second OK.
        Append(d, mainguest::LastName, "X");
        engine::InjectFault("UpdateRecord", 1, engine::DiskFull);
        MessageBox::setNextAnswer(notify::AnswerOk);
        MessageBox::setNextAnswer(notify::AnswerOk);
        Click(d, IdOk);
        changedAfterFailure = static_cast<GuestInfoDialog*>(d)->isChanged();
        // No answer is queued for this click, as the second save is expected to show no box.
        Click(d, IdOk);
    });
    script.Press("NameList", namelist::Close);
    RunGuestDialog(script);
    QVERIFY(changedAfterFailure);
    QCOMPARE(Boxes(), (QStringList{"Paradox Error: Not enough disk space to complete operation",
                                   "Error...: Error saving guest info."}));
    // Unlike in failedSaveKeepsTheFamily, the test does not clear the flag itself: the second
    // command has to have done it.
    QVERIFY(!EngineErrorFlag);
    QCOMPARE(Stored(id, guest::FamilyName), QString("BakerX"));
}

// A failed import (its transaction rolled back) leaves the guest list
// usable: the next command, started by a click, lists every family.
void TestGuestDialogs::failedImportLeavesTheListUsable() {
    AddFamily("Baker");
    AddFamily("Cole");
    QTemporaryDir in;
    QVERIFY(in.isValid());
    const QString path = in.filePath(QStringLiteral("list.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Two families that are both new, so that either of them in the list afterwards would show an
    // import only partly undone.
    file.write("Last name,Member\r\nDunn,Di\r\nEads,Ed\r\n");
    file.close();
    // Answers the question for a file with the list just written, so no file dialog opens.
    SetGuestFileChooserForTests([&](GuestFileDialog) { return path; });
    Script import;
    import.On("ImportGuests", [](TemplateDialog* d) {
        // The commit is the last step of the import, so the rows have been read and added by then
        // and it is the rollback that must remove them.
        engine::InjectFault("CommitTransaction", 1, engine::DiskFull);
    MessageBox::setNextAnswer(notify::AnswerOk);
    MessageBox::setNextAnswer(notify::AnswerOk);
    Click(d, IdOk);
});
ImportGuestsCommand(nullptr);
QVERIFY2(import.done(), qPrintable(import.report()));
QCOMPARE(Boxes(), (QStringList{"Paradox Error: Not enough disk space to complete operation",
                               "Import guests: No guests were added."}));
// Drops the import's two boxes from the log, so that the check for no boxes at the end speaks for
// the guest list alone.
MessageBox::reset();

QStringList listed;
Script script;
script.On("NameList", [&](TemplateDialog* d) {
    listed = Lines(d, namelist::List);
    Click(d, namelist::Close);
});
QPushButton guests(QStringLiteral("Guests"));
// The dialog runs inside the clicked slot, so mouseClick returns after the dialog has closed and
// the script can be judged on the next line.
connect(&guests, &QPushButton::clicked, this, [] {
    GuestInfoDialog dialog(nullptr);
    dialog.exec();
});
guests.show();
QVERIFY(QTest::qWaitForWindowExposed(&guests));
QTest::mouseClick(&guests, Qt::LeftButton);
QVERIFY2(script.done(), qPrintable(script.report()));
// Both old families are there and neither Dunn nor Eads, so the list was read in full and the
// import left nothing behind.
QCOMPARE(listed, (QStringList{"Baker (#1)", "Cole (#2)"}));
QVERIFY(Boxes().isEmpty());
}

// Guest tables that cannot be opened: after the engine's box the dialog
// closes, rather than offering a new family as if the list were empty.
void TestGuestDialogs::unopenedTablesCloseTheDialog() {
    AddFamily("Baker");
    // Set after AddFamily, which opens the tables itself and would otherwise have used up the
    // fault.
    engine::InjectFault("OpenTable", 1, engine::TableCorrupted);
    MessageBox::setNextAnswer(notify::AnswerOk);
    GuestInfoDialog dialog(nullptr);
    // A watchdog, so that a dialog that stays open fails the test instead of
    // hanging it.
    bool stayedOpen = false;
    // The dialog is its context object, so the timer cannot fire into a dialog that has been
    // destroyed.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, &dialog, [&] {
        stayedOpen = true;
        // The qualified call goes straight to QDialog and past any override, so the dialog ends
        // whatever state it is in. Its result is the same Rejected the test expects, which is why
        // stayedOpen is needed to tell the two apart.
        dialog.QDialog::done(QDialog::Rejected);
    });
    watchdog.start(10000);
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(!stayedOpen);
    QVERIFY(!dialog.isNew());
    QCOMPARE(Boxes(), QStringList{"Error...: Guest database is corrupted.\n\r"
                                  "Please re-install the software."});
}

// With every family number used, Add says so, prepares nothing and brings
// the name list back.
void TestGuestDialogs::usedUpNumbersAddNoFamily() {
    AddFamily("Baker");
    DialogSession::UseUpNumbers(wedd::GuestID);
    // A check that fails inside UseUpNumbers returns from that helper only, so the test has to
    // stop here by itself.
    if (QTest::currentTestFailed()) {
        return;
    }
    Script script;
    // The list must come back after the box, so the script goes from the refused Add straight to a
    // second name list with no guest dialog between them.
    script.PressAnswered("NameList", namelist::Add, notify::AnswerOk)
        .Press("NameList", namelist::Close);
    RunGuestDialog(script);
    QCOMPARE(Boxes(), QStringList{"Error...: Every family number up to 32767 has been used: no "
                                  "more can be added."});
    GuestStore store;
    QVERIFY(store.OpenGuestTables());
    // The stored lines are compared as well, as a family prepared but not shown would not be
    // noticed from the dialogs.
    QCOMPARE(store.ListFamilies(), QStringList{"Baker (#1)"});
}

void TestGuestDialogs::sessionEndQuestion_data() {
    // The rows are shared with other save questions; "Baker" is the name they build the expected
    // stored text from.
    SaveQuestionRows("Baker");
}

void TestGuestDialogs::sessionEndQuestion() {
    QFETCH(bool, edit);
    QFETCH(int, answer);
    QFETCH(bool, agrees);
    QFETCH(QString, stored);
    const std::int16_t id = AddFamily("Baker");
    Script script;
    // Starts as the opposite of what is expected, so the test fails if the handler never runs.
    bool agreed = !agrees;
    script.EditLine("Baker (#1)")
        .On("MainGuest",
            [&](TemplateDialog* d) {
                // An answer is queued for an edited family alone. An untouched one must agree to
                // the session's end without asking, which CheckSaveQuestion confirms from the same
                // edit value.
                if (edit) {
                    Append(d, mainguest::LastName, "Z");
                    MessageBox::setNextAnswer(answer);
                }
                agreed = static_cast<GuestInfoDialog*>(d)->queryEndSession();
                // Cancel stores nothing, so whatever is found in the table afterwards was written
                // while the question was answered.
                Click(d, IdCancel);
            })
        .Press("NameList", namelist::Close);
    RunGuestDialog(script);
    QCOMPARE(agreed, agrees);
    QCOMPARE(Stored(id, guest::FamilyName), stored);
    CheckSaveQuestion(edit, "Attention!: Save changes to guest?");
}

void TestGuestDialogs::printFromTheNameList() {
    AddFamily("Adams");
    AddFamily("Baker", {"John", "Mary"});
    // Set up before the dialog runs, so that everything the Print button sends is caught in the
    // recording.
    const RecordingPrinter printer;
    const DeviceRecording& recording = printer.recording();
    DialogScript printDialog;
    // The print dialog's answer is queued beforehand because it is asked for while the Print click
    // is still being handled.
    printDialog.answerPrint(PrintDialogAnswer::choose(PdfSetup(m_session.dir().file("sheet.pdf"))));
    Script script;
    script
        .On("NameList",
            [&](TemplateDialog* d) {
                // Picks the second family, so that a sheet made from the first or current record
                // would carry "Adams" and fail below.
                SelectLine(d, namelist::List, "Baker (#2)");
                Click(d, namelist::Print);
            })
        .Press("NameList", namelist::Close);
    RunGuestDialog(script);
    // One request and, further down, one EndDoc: a single click prints a single document, and the
    // document is finished.
    QCOMPARE(printDialog.printRequests().size(), 1);
    QVERIFY(!printDialog.printRequests()[0].allowPageRange);
    QCOMPARE(recording.texts(DeviceCall::StartDoc), QStringList{"Guest Info"});
    const QStringList texts = recording.texts();
    QVERIFY(texts.contains("Baker"));
    QVERIFY(texts.contains("John"));
    QVERIFY(texts.contains("Mary"));
    QVERIFY(!texts.contains("Adams"));
    QCOMPARE(recording.count(DeviceCall::EndDoc), 1);
}

// ---- Family members --------------------------------------------------------------------

void TestGuestDialogs::fillInside_data() {
    QTest::addColumn<QStringList>("members"); // * child, - deleted
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QString>("inside");
    QTest::addColumn<bool>("askedForName");
    QTest::addColumn<bool>("shortened");
    // The first two adults share the first line with the last name. Everyone after them, children
    // and further adults alike, goes to the second line in list order.
    QTest::newRow("two adults, two children")
        << QStringList{"John", "Mary", "Tim*", "Ann*"} << "Smith"
        << "John and Mary Smith\r\nTim, Ann" << true << false;
    QTest::newRow("third adult goes to the second line")
        << QStringList{"John", "Mary", "Bob"} << "Smith"
        << "John and Mary Smith\r\nBob" << true << false;
    QTest::newRow("one adult") << QStringList{"John"} << "Smith"
                               << "John Smith" << true << false;
    // Without an adult the last name has no place in the text, so it must not even be asked for.
    // The same holds for a family with no members.
    QTest::newRow("only a child") << QStringList{"Tim*"} << "Smith"
                                  << "Tim" << false << false;
    // Position does not matter: the adult takes the first line though the child is listed before
    // him.
    QTest::newRow("child first") << QStringList{"Tim*", "John"} << "Smith"
                                 << "John Smith\r\nTim" << true << false;
    QTest::newRow("deleted entries skipped") << QStringList{"John-", "Mary", "Tim*-"} << "Smith"
                                             << "Mary Smith" << true << false;
    QTest::newRow("no members") << QStringList{} << "Smith"
                                << "" << false << false;
    // The name is asked for and comes back blank; no space may be left after "Mary".
    QTest::newRow("no last name") << QStringList{"John", "Mary"} << ""
                                  << "John and Mary" << true << false;
    // Too long for the 80 characters Inside keeps: whole names are left out
    // from the end, "and family" in their place.
    QTest::newRow("family of nine")
        << QStringList{"Konstantinos", "Aikaterini", "Eleftheria*", "Dimitrios*", "Georgios*",
                       "Panagiota*",   "Sofia*",     "Christos*",   "Alexandros*"}
        << "Papadopoulos"
        << "Konstantinos and Aikaterini Papadopoulos\r\nEleftheria, Dimitrios and family" << true
        << true;
    QStringList children;
    for (int i = 0; i < 30; ++i) {
        // Padded to two digits, Child00 to Child29, so that every name has the same seven letters
        // and the lengths are easy to add up.
        children << QStringLiteral("Child%1*").arg(i, 2, 10, QLatin1Char('0'));
    }
    // Two names of 25 characters and a last name of 20 fill 76 of the 80
    // characters: with "and family" only the first adult has room.
    QTest::newRow("two long adults and thirty children")
        << (QStringList{QString(25, 'A'), QString(25, 'B')} + children) << QString(20, 'L')
        << QString(25, 'A') + ' ' + QString(20, 'L') + " and family" << true << true;
    // Seven names of 7 characters with six separators make 61, and " and family" brings them to
    // 72. An eighth name costs 9 more and gives 81, one too many.
    QTest::newRow("only children, too many")
        << children << "Smith"
        << "Child00, Child01, Child02, Child03, Child04, Child05, Child06 and family" << false
        << true;
    // 40 + 5 + 14 + 1 + 20 is 80: a text that just fits is kept whole and not marked as shortened.
    QTest::newRow("exactly 80 characters")
        << QStringList{QString(40, 'A'), QString(14, 'B')} << QString(20, 'L')
        << QString(40, 'A') + " and " + QString(14, 'B') + ' ' + QString(20, 'L') << true << false;
}

void TestGuestDialogs::fillInside() {
    QFETCH(QStringList, members);
    QFETCH(QString, lastName);
    QFETCH(QString, inside);
    QFETCH(bool, askedForName);
    QFETCH(bool, shortened);
    MemberList list;
    // Each name is copied because the marks are removed from it further down.
    for (QString name : members) {
        MemberEntry entry;
        // Both marks are read before they are stripped from the name, so these lines cannot change
        // places with the one that fills entry.name.
        entry.isChild = name.contains('*');
        entry.memberId = name.contains('-') ? DeletedUnstored : 0;
        entry.name = name.remove('*').remove('-');
        list.push_back(entry);
    }
    bool asked = false;
    // Starts as the opposite of the expected value, so FillInside has to set it in both cases and
    // not just when it shortens.
    bool wasShortened = !shortened;
    // The last name is handed over as a function, so the test can see whether it was wanted at
    // all.
    const QString result = FillInside(
        list,
        [&] {
            asked = true;
            return lastName;
        },
        &wasShortened);
    QCOMPARE(asked, askedForName);
    QCOMPARE(result, inside);
    // Holds for every row, whatever the row expects: a longer text would not fit the field.
    QVERIFY(result.size() <= 80);
    QCOMPARE(wasShortened, shortened);
}

void TestGuestDialogs::membersAreStoredByOk() {
    const std::int16_t id = AddFamily("Smith", {"John"});
    Script script;
    QString filled;
    QStringList rowsAfterAdd;
    script.EditLine("Smith (#1)")
        .Press("MainGuest", mainguest::Family)
        .Press("GuestFamily", guestfamily::Add)
        .On("FamilyEntry",
            [&](TemplateDialog* d) {
                Type(d, familyentry::Name, "Tim");
                Click(d, familyentry::Child);
                Click(d, IdOk);
            })
        .On("GuestFamily",
            [&](TemplateDialog* d) {
                // The three lists are joined into one for a single comparison: two names, two
                // child marks, two reply marks. A blank mark is a space and not an empty line, so
                // the columns keep one line for each member.
                rowsAfterAdd = Lines(d, guestfamily::Names) + Lines(d, guestfamily::Child) +
                               Lines(d, guestfamily::Rsvp);
                Click(d, guestfamily::Add);
            })
        .On("FamilyEntry",
            [&](TemplateDialog* d) {
                Type(d, familyentry::Name, "Mary");
                Click(d, familyentry::Rsvp);
                Click(d, IdOk);
            })
        .On("GuestFamily",
            [&](TemplateDialog* d) {
                // Fill must use the members as the dialog holds them now, Tim and Mary included,
                // although neither has been stored yet.
                Click(d, guestfamily::Fill);
                filled = d->controlText(guestfamily::Inside);
                // Nothing reaches Names before OK.
                QCOMPARE(StoredMembers(id), QStringList{"1:John"});
                // OK stores the members. The inside text belongs to the family's own record, so
                // the guest dialog is left with OK as well before Stored looks for it.
                Click(d, IdOk);
            })
        .Press("MainGuest", IdOk)
        .Press("NameList", namelist::Close);
    RunGuestDialog(script);
    QCOMPARE(rowsAfterAdd, (QStringList{"John", "Tim", " ", "X", " ", " "}));
    QCOMPARE(filled, QString("John and Mary Smith\r\nTim"));
    // John keeps number 1 and the new members take the next ones in the order they were added.
    QCOMPARE(StoredMembers(id), (QStringList{"1:John", "2:Tim*", "3:Mary!"}));
    QCOMPARE(Stored(id, guest::Inside), QString("John and Mary Smith\r\nTim"));
    QVERIFY(Boxes().isEmpty());
}

void TestGuestDialogs::fillTellsWhenNamesAreLeftOut() {
    // All nine are adults here, unlike in the fillInside row with the same names. The text is the
    // same, because from the third adult on they share the second line with the children.
    const std::int16_t id =
        AddFamily("Papadopoulos", {"Konstantinos", "Aikaterini", "Eleftheria", "Dimitrios",
                                   "Georgios", "Panagiota", "Sofia", "Christos", "Alexandros"});
    Script script;
    QString filled;
    QStringList boxesWhileOpen;
    script.EditLine("Papadopoulos (#1)")
        .Press("MainGuest", mainguest::Family)
        .On("GuestFamily",
            [&](TemplateDialog* d) {
                MessageBox::setNextAnswer(notify::AnswerOk);
                Click(d, guestfamily::Fill);
                filled = d->controlText(guestfamily::Inside);
                // Copied while the dialog is still open, which ties the message to Fill and not to
                // the OK that follows.
                boxesWhileOpen = Boxes();
                Click(d, IdOk);
            })
        .Press("MainGuest", IdOk)
        .Press("NameList", namelist::Close);
    RunGuestDialog(script);
    const QString shortened =
        "Konstantinos and Aikaterini Papadopoulos\r\nEleftheria, Dimitrios and family";
    QCOMPARE(filled, shortened);
    QCOMPARE(Stored(id, guest::Inside), shortened);
    QCOMPARE(boxesWhileOpen,
             QStringList{"Family Members: The names are longer than the 80 characters the inside "
                         "text holds: the last ones were left out, with \"and family\" in their "
                         "place."});
}

// A family longer than its lists: the Child? and RSVP? columns show no
// scroll bar of their own and stand on the rows of the names beside them.
void TestGuestDialogs::markColumnsScrollWithTheNames() {
    // Fourteen names are more than the list can show at once, so there is something to scroll.
    QStringList members;
    for (int i = 1; i <= 14; ++i) {
        members << QStringLiteral("Member %1").arg(i);
    }
    AddFamily("Smith", members);
    Script script;
    bool marksWithoutBars = false;
    bool namesScrolled = false;
    QList<int> topRows;
    script.EditLine("Smith (#1)")
        .Press("MainGuest", mainguest::Family)
        .On("GuestFamily",
            [&](TemplateDialog* d) {
                auto* names = d->control<QListWidget>(guestfamily::Names);
                auto* child = d->control<QListWidget>(guestfamily::Child);
                auto* rsvp = d->control<QListWidget>(guestfamily::Rsvp);
                marksWithoutBars = !child->verticalScrollBar()->isVisible() &&
                                   !rsvp->verticalScrollBar()->isVisible();
                // Just the names are scrolled; the two mark lists have to follow by themselves.
                names->verticalScrollBar()->setValue(names->verticalScrollBar()->maximum());
                namesScrolled = names->verticalScrollBar()->value() > 0;
                // A point a few pixels inside the list, which falls on whichever row is at the top
                // after scrolling. Asked of all three lists, it tells whether the same member
                // stands on that line.
                const QPoint top(4, 4);
                topRows = {names->row(names->itemAt(top)), child->row(child->itemAt(top)),
                           rsvp->row(rsvp->itemAt(top))};
                Click(d, IdCancel);
            })
        .Press("MainGuest", IdCancel)
        .Press("NameList", namelist::Close);
    RunGuestDialog(script);
    QVERIFY(marksWithoutBars);
    QVERIFY(namesScrolled);
    // The list stays empty if the handler never ran, so its size is checked before the entries are
    // used.
    QCOMPARE(topRows.size(), 3);
    // A first row above 0 proves the names really moved; without it, three unscrolled lists would
    // pass the two comparisons below.
    QVERIFY(topRows[0] > 0);
    QCOMPARE(topRows[1], topRows[0]);
    QCOMPARE(topRows[2], topRows[0]);
}

void TestGuestDialogs::memberEditsFollowTheRows() {
    const std::int16_t id = AddFamily("Smith", {"Ann", "Bob", "Cy"});
    Script script;
    QString editedName;
    QStringList rows;
    QString insideShown;
    script.EditLine("Smith (#1)")
        .On("MainGuest",
            [&](TemplateDialog* d) {
                // An inside text typed into the record buffer is what the
                // family dialog shows.
                static_cast<GuestInfoDialog*>(d)->store().PutInside("Dear Smiths");
                Click(d, mainguest::Family);
            })
        .On("GuestFamily",
            [&](TemplateDialog* d) {
                // The text was put in the buffer and never saved, so seeing it here shows that the
                // family dialog works on the guest dialog's own record.
                insideShown = d->controlText(guestfamily::Inside);
                QVERIFY(!static_cast<FamilyMembersDialog*>(d)->isChanged());
                // A click on a mark list selects that row in all three.
                auto* marks = d->control<QListWidget>(guestfamily::Rsvp);
                // The click goes to the viewport because visualItemRect gives its rectangle in the
                // viewport's coordinates.
                QTest::mouseClick(marks->viewport(), Qt::LeftButton, {},
                                  marks->visualItemRect(marks->item(1)).center());
                // Delete and the double click below act on the row selected in the names, so a
                // click on a mark has to move that selection too.
                QCOMPARE(d->control<QListWidget>(guestfamily::Names)->currentRow(), 1);
                QCOMPARE(d->control<QListWidget>(guestfamily::Child)->currentRow(), 1);
                // Removes Bob, and with him his line in each of the lists. Had the member list and
                // the rows gone out of step, the double click below would open the wrong member.
                Click(d, guestfamily::Delete);
                // The new second row is Cy.
                auto* names = d->control<QListWidget>(guestfamily::Names);
                DoubleClickRow(names, 1);
            })
        .On("FamilyEntry",
            [&](TemplateDialog* d) {
                editedName = d->controlText(familyentry::Name);
                Append(d, familyentry::Name, "rus");
                Click(d, IdOk);
            })
        .On("GuestFamily",
            [&](TemplateDialog* d) {
                rows = Lines(d, guestfamily::Names);
                Click(d, IdOk);
            })
        .Press("MainGuest", IdCancel)
        .Press("NameList", namelist::Close);
    RunGuestDialog(script);
    QCOMPARE(insideShown, QString("Dear Smiths"));
    QCOMPARE(editedName, QString("Cy"));
    // Cy moves up to the second row but keeps number 3, as the stored members show. Numbers stay
    // with the member and do not follow the rows.
    QCOMPARE(rows, (QStringList{"Ann", "Cyrus"}));
    // The members are stored by the family dialog's OK, whatever the guest
    // dialog does afterwards.
    QCOMPARE(StoredMembers(id), (QStringList{"1:Ann", "3:Cyrus"}));
}

void TestGuestDialogs::addCancelledStillMarksChanged() {
    // The dialog is opened straight on a store here, without a guest dialog around it, so that
    // isChanged can be asked of the dialog itself.
    OpenFamily prepared(AddFamily("Smith"));
    QVERIFY(prepared.ok);
    FamilyMembersDialog family(&prepared.owner, prepared.id, prepared.store);
    Script script;
    bool changed = false;
    // Starts at -1, so that the expected 0 can come from the handler alone.
    int rows = -1;
    script
        .On("GuestFamily",
            [&](TemplateDialog* d) {
                // Without members: three empty lists, and Delete does nothing.
                QCOMPARE(d->control<QListWidget>(guestfamily::Names)->count(), 0);
                // Nothing is selected in an empty list, so Delete must neither fail nor mark the
                // family changed.
                Click(d, guestfamily::Delete);
                QVERIFY(!family.isChanged());
                Click(d, guestfamily::Add);
            })
        .Press("FamilyEntry", IdCancel)
        .On("GuestFamily", [&](TemplateDialog* d) {
            // Pressing Add is what sets the mark, not the member it might bring: the entry was
            // cancelled, no row was added and the family still counts as changed.
            changed = family.isChanged();
            rows = d->control<QListWidget>(guestfamily::Names)->count();
            Click(d, IdCancel);
        });
    RunDialog(family, script);
    QVERIFY(changed);
    QCOMPARE(rows, 0);
    QVERIFY(StoredMembers(prepared.id).isEmpty());
}

void TestGuestDialogs::membersCloseQuestion_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    // A Yes tries the save again. The engine still counts as failed, so the second try fails too
    // and the dialog stays just as it does after Cancel.
    QTest::newRow("Yes retries and stays") << int(notify::AnswerYes) << false;
    QTest::newRow("No closes") << int(notify::AnswerNo) << true;
    QTest::newRow("Cancel stays") << int(notify::AnswerCancel) << false;
}

void TestGuestDialogs::membersCloseQuestion() {
    QFETCH(int, answer);
    QFETCH(bool, closes);
    const std::int16_t id = AddFamily("Smith");
    Script script;
    bool closed = false;
    script.EditLine("Smith (#1)")
        .Press("MainGuest", mainguest::Family)
        .Press("GuestFamily", guestfamily::Add)
        .On("FamilyEntry",
            [&](TemplateDialog* d) {
                // A member has to be added, as the fault waits for a record to be inserted.
                Type(d, familyentry::Name, "Tim");
                Click(d, IdOk);
            })
        .On("GuestFamily",
            [&](TemplateDialog* d) {
                // The save fails, so the closing path asks; a second try
                // (Yes) fails again, as every engine check does after a
                // failure.
                engine::InjectFault("InsertRecord", 1, engine::DiskFull);
                // The first answer is for the engine's box and the second for the save question.
                // The retry after Yes shows no further box, so two answers do for every row.
                MessageBox::setNextAnswer(notify::AnswerOk);
                MessageBox::setNextAnswer(answer);
                Click(d, IdOk);
                // Noted before the Cancel below, which would hide the difference between a dialog
                // that stayed and one that closed.
                closed = !d->isVisible();
                if (!closed) {
                    Click(d, IdCancel);
                }
            })
        // After an engine failure the guest dialog's Cancel closes it.
        .Press("MainGuest", IdCancel);
    RunGuestDialog(script);
    QCOMPARE(closed, closes);
    QCOMPARE(Boxes(), (QStringList{"Paradox Error: Not enough disk space to complete operation",
                                   "Attention!: Save changes to family members?"}));
    // The second box is the question. Three buttons are needed, since No and Cancel lead to
    // different ends.
    QCOMPARE(MessageBox::shown()[1].buttons, notify::Buttons::YesNoCancel);
    // StoredMembers gives an empty list when it cannot read, so with the flag still set the next
    // check would pass without having looked.
    EngineErrorFlag = false;
    QVERIFY(StoredMembers(id).isEmpty());
}

void TestGuestDialogs::memberEntryCloseQuestion_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("name");
    QTest::newRow("Yes stores") << int(notify::AnswerYes) << true << "Tim";
    // "closed" tells whether the dialog went away and "name" what the entry holds afterwards: No
    // closes and keeps "Old", Cancel does neither.
    QTest::newRow("No leaves the entry") << int(notify::AnswerNo) << true << "Old";
    QTest::newRow("Cancel stays") << int(notify::AnswerCancel) << false << "Old";
}

void TestGuestDialogs::memberEntryCloseQuestion() {
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(QString, name);
    // The dialog works on this entry itself, so the result is read from here once it has closed.
    // Number 4 is there to show that an edit leaves the member's number alone.
    MemberEntry entry{"Old", false, false, 4};
    QWidget owner;
    MemberEntryDialog dialog(&owner, entry);
    Script script;
    bool result = !closed;
    script.On("FamilyEntry", [&](TemplateDialog* d) {
        // The old name is cleared first, so that "Tim" is all the edit holds and not a mix of the
        // two.
        d->setControlText(familyentry::Name, QString());
        Type(d, familyentry::Name, "Tim");
        MessageBox::setNextAnswer(answer);
        // The ordinary closing path, as a session end takes it.
        result = d->closeWindow(QDialog::Accepted);
        // After the question was cancelled the dialog is still open and has to be left by another
        // way. Cancel asks nothing, which is why one box is expected in every row.
        if (!result) {
            Click(d, IdCancel);
        }
    });
    RunDialog(dialog, script);
    QCOMPARE(result, closed);
    QCOMPARE(entry.name, name);
    QCOMPARE(entry.memberId, std::int16_t(4));
    QCOMPARE(Boxes(), QStringList{"Attention!: Save changes to this family member?"});
}

// ---- Gifts and notes -----------------------------------------------------------------

void TestGuestDialogs::giftsRoundTrip() {
    // The thank-you for the shower is set from the start, so the test can watch one bit go on
    // while another goes off.
    const std::int16_t id = AddFamily(
        "Baker", {},
        std::uint16_t(guest::GuestOfGroom | guest::InviteCeremony | guest::ShowerThanksSent));
    Script script;
    QStringList opened;
    script.EditLine("Baker (#1)")
        .Press("MainGuest", mainguest::Gifts)
        .On("GuestGifts",
            [&](TemplateDialog* d) {
                for (int id2 : {101, 102, 103, 105, 106, 107}) {
                    opened << d->controlText(id2);
                }
                // Six texts and then the two check boxes, joined into one list: the gifts were
                // never filled in, and just the shower's thank-you is checked.
                opened << QString::number(d->isChecked(guestgifts::WeddingThanks))
                       << QString::number(d->isChecked(guestgifts::ShowerThanks));
                Type(d, guestgifts::WeddingGift, "Toaster");
                Type(d, guestgifts::WeddingStore, "Macy's");
                // Typed with leading zeros and stored as a date, so it reads back as "6/5/93" and
                // not as the typed text.
                Type(d, guestgifts::WeddingDate, "06/05/93");
                Click(d, guestgifts::WeddingThanks);
                Click(d, guestgifts::ShowerThanks); // unchecks
                Click(d, IdOk);
            })
        .Press("MainGuest", IdOk)
        .Press("NameList", namelist::Close);
    RunGuestDialog(script);
    QCOMPARE(opened, (QStringList{"", "", "", "", "", "", "0", "1"}));
    QCOMPARE(Stored(id, guest::WeddingGift), QString("Toaster"));
    QCOMPARE(Stored(id, guest::WeddingStore), QString("Macy's"));
    QCOMPARE(Stored(id, guest::WeddingDate), QString("6/5/93"));
    // The two thank-you bits have changed places, while the side and the invitation, which belong
    // to the guest dialog, are as before.
    QCOMPARE(StoredFlags(id),
             std::int16_t(guest::GuestOfGroom | guest::InviteCeremony | guest::WeddingThanksSent));
    QVERIFY(Boxes().isEmpty());
}

void TestGuestDialogs::giftsRefuseABadDate() {
    OpenFamily prepared(AddFamily("Baker"));
    QVERIFY(prepared.ok);
    // The dialog gets the table and the record buffer of the prepared store and writes into that
    // buffer. The test reads the dates back from the same buffer and does not save the family.
    GiftsInfoDialog gifts(&prepared.owner, prepared.store.guestTable(),
                          prepared.store.guestRecord());
    Script script;
    bool stayed = false;
    // Starts with a text that is neither blank nor a date, so that a blank can only have been read
    // from the record.
    QString blankWhileOpen = "not read";
    script.On("GuestGifts", [&](TemplateDialog* d) {
        // There is no month 13, so the text has the right shape and is still not a date.
        Type(d, guestgifts::ShowerDate, "13/01/93");
        MessageBox::setNextAnswer(notify::AnswerOk);
        Click(d, IdOk);
        stayed = d->isVisible();
        // OK's save stored the bad date as a blank date first.
        blankWhileOpen =
            FieldText(prepared.store.guestTable(), prepared.store.guestRecord(), guest::ShowerDate);
        // The refused text is cleared before the new date is typed, so that nothing of it is left
        // in the edit.
        d->setControlText(guestgifts::ShowerDate, QString());
        Type(d, guestgifts::ShowerDate, "1/5/93");
        Click(d, IdOk);
    });
    RunDialog(gifts, script);
    QVERIFY(stayed);
    QCOMPARE(blankWhileOpen, QString());
    QCOMPARE(
        FieldText(prepared.store.guestTable(), prepared.store.guestRecord(), guest::ShowerDate),
        QString("1/5/93"));
    QCOMPARE(Boxes(), QStringList{"Error...: Invalid date.  Type as:\r\n      MM/DD/YY"});
}

void TestGuestDialogs::giftsCloseQuestion() {
    OpenFamily prepared(AddFamily("Baker"));
    QVERIFY(prepared.ok);
    GiftsInfoDialog gifts(&prepared.owner, prepared.store.guestTable(),
                          prepared.store.guestRecord());
    Script script;
    bool stayed = false;
    script.On("GuestGifts", [&](TemplateDialog* d) {
        Type(d, guestgifts::WeddingGift, "Vase");
        // The fault is placed before OK and the gift is typed first, so the save is what fails and
        // there is a change worth asking about.
        engine::InjectFault("PutShort", 1, engine::InvalidRecordHandle);
        MessageBox::setNextAnswer(notify::AnswerOk);
        // Cancel to the question keeps the dialog open, which gives the test a second way to close
        // it below.
        MessageBox::setNextAnswer(notify::AnswerCancel);
        Click(d, IdOk);
        stayed = d->isVisible();
        MessageBox::setNextAnswer(notify::AnswerNo);
        // This call does the closing as well as the checking: it asks once more, gets No and
        // closes. The engine shows its box for the first failure alone, so the log holds one error
        // and two questions.
        QVERIFY(d->closeWindow(QDialog::Accepted));
    });
    RunDialog(gifts, script);
    QVERIFY(stayed);
    QCOMPARE(Boxes(), (QStringList{"Paradox Error: Invalid record handle",
                                   "Attention!: Save changes to gifts?",
                                   "Attention!: Save changes to gifts?"}));
    // The provoked failure is cleared here, so the test does not end with the flag still set.
    EngineErrorFlag = false;
}

void TestGuestDialogs::notesRoundTrip() {
    const std::int16_t id = AddFamily("Baker");
    Script script;
    script.EditLine("Baker (#1)")
        .Press("MainGuest", mainguest::Notes)
        .On("GuestNotes",
            [&](TemplateDialog* d) {
                QCOMPARE(d->controlText(guestnotes::Text), QString());
                // One short of the limit of 2047, so the first typed character fits and the second
                // does not.
                d->setControlText(guestnotes::Text, QString(2046, 'n'));
                // The caret starts at the beginning; the x is one past the limit.
                Type(d, guestnotes::Text, "mx");
                QCOMPARE(d->controlText(guestnotes::Text).size(), 2047);
                Click(d, IdOk);
            })
        .Press("MainGuest", IdOk)
        .EditLine("Baker (#1)")
        .Press("MainGuest", mainguest::Notes)
        .On("GuestNotes",
            [&](TemplateDialog* d) {
                // The notes are opened again through the name list, so they come from the stored
                // family and not from the first dialog's edit.
                QCOMPARE(d->controlText(guestnotes::Text), 'm' + QString(2046, 'n'));
                Click(d, IdCancel);
            })
        .Press("MainGuest", IdCancel)
        .Press("NameList", namelist::Close);
    RunGuestDialog(script);
    GuestStore store;
    QVERIFY(store.OpenGuestTables());
    QVERIFY(store.FindFamily(id));
    // Read a third time from a store of its own, now that the dialogs are gone, to check the memo
    // itself at its full length.
    QCOMPARE(ReadNotes(store.guestRecord(), guest::Notes), 'm' + QString(2046, 'n'));
    QVERIFY(Boxes().isEmpty());
}

void TestGuestDialogs::notesCloseQuestion() {
    OpenFamily prepared(AddFamily("Baker"));
    QVERIFY(prepared.ok);
    GuestNotesDialog notes(&prepared.owner, prepared.store.guestRecord());
    Script script;
    bool stayed = false;
    script.On("GuestNotes", [&](TemplateDialog* d) {
        Type(d, guestnotes::Text, "Vegetarian");
        // The fault sits where the memo is opened for writing. The dialog has read its notes by
        // then, so just the save is touched.
        engine::InjectFault("OpenMemoWrite", 1, engine::InvalidBlobHandle);
        MessageBox::setNextAnswer(notify::AnswerOk);
        MessageBox::setNextAnswer(notify::AnswerCancel);
        Click(d, IdOk);
        stayed = d->isVisible();
        Click(d, IdCancel); // no question on Cancel
    });
    RunDialog(notes, script);
    // After the question was cancelled the dialog stayed; the plain Cancel button then left it,
    // and the single question in the log shows that it did not ask again.
    QVERIFY(stayed);
    QCOMPARE(Boxes(), (QStringList{"Paradox Error: Invalid Blob handle",
                                   "Attention!: Save changes to notes?"}));
    EngineErrorFlag = false;
}

void TestGuestDialogs::setupFailureLeavesTheDialogChanged_data() {
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QByteArray>("operation");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("question");
    // Each dialog is stopped at a different engine call: the gifts while looking up a field's
    // number, the notes while opening the memo to read it.
    QTest::newRow("gifts, Flags not found") << "GuestGifts" << QByteArray("FieldNumberOf")
                                            << int(engine::InvalidFieldName) << "Invalid field name"
                                            << "Save changes to gifts?";
    QTest::newRow("notes not read") << "GuestNotes" << QByteArray("OpenMemoRead")
                                    << int(engine::InvalidBlobHandle) << "Invalid Blob handle"
                                    << "Save changes to notes?";
}

void TestGuestDialogs::setupFailureLeavesTheDialogChanged() {
    QFETCH(QString, templateName);
    QFETCH(QByteArray, operation);
    QFETCH(int, code);
    QFETCH(QString, error);
    QFETCH(QString, question);
    // A setup stopped by an engine failure leaves the changed mark set: OK
    // then tries to save, fails (every engine check fails from now on) and
    // asks; Cancel to the question keeps the dialog, No closes it.
    OpenFamily prepared(AddFamily("Baker"));
    QVERIFY(prepared.ok);
    // Declared after prepared and so destroyed before it, while the owner and the record it was
    // built on still exist.
    std::unique_ptr<TemplateDialog> dialog;
    // Keeps the way to the dialog's own isChanged, since the two kinds are held below as a plain
    // TemplateDialog.
    std::function<bool()> changed;
    if (templateName == "GuestGifts") {
        auto* gifts = new GiftsInfoDialog(&prepared.owner, prepared.store.guestTable(),
                                          prepared.store.guestRecord());
        changed = [gifts] { return gifts->isChanged(); };
        dialog.reset(gifts);
    } else {
        auto* notes = new GuestNotesDialog(&prepared.owner, prepared.store.guestRecord());
        changed = [notes] { return notes->isChanged(); };
        dialog.reset(notes);
    }
    // Set after the dialog is built and before it is run, so the fault is met while the dialog
    // fills its controls. The code travels as an int in the test data and is turned back here.
    engine::InjectFault(operation.constData(), 1, static_cast<engine::Result>(code));
    MessageBox::setNextAnswer(notify::AnswerOk); // the engine's box during setup
    Script script;
    bool changedAfterSetup = false;
    bool stayed = false;
    const QByteArray name = templateName.toLatin1();
    script.On(name.constData(), [&](TemplateDialog* d) {
        changedAfterSetup = changed();
        MessageBox::setNextAnswer(notify::AnswerCancel);
        // Two presses of OK with different answers: the first question gets Cancel and the dialog
        // stays, the second gets No and it closes.
        Click(d, IdOk);
        stayed = d->isVisible();
        MessageBox::setNextAnswer(notify::AnswerNo);
        Click(d, IdOk);
    });
    RunDialog(*dialog, script);
    QVERIFY(changedAfterSetup);
    QVERIFY(stayed);
    QVERIFY(!dialog->isVisible());
    // The later failures show no engine box of their own, so one error is followed by the two
    // questions.
    QCOMPARE(Boxes(), (QStringList{"Paradox Error: " + error, "Attention!: " + question,
                                   "Attention!: " + question}));
    EngineErrorFlag = false;
}

// ---- Help ---------------------------------------------------------------------------

void TestGuestDialogs::helpButtonsUseTheCurrentContext_data() {
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<int>("focused");
    QTest::addColumn<int>("helpButton");
    QTest::addColumn<quint32>("context");
    QTest::addColumn<int>("focusAfter");
    // Each row gives the control to focus, the help context that focus must set, and the control
    // that has the focus once Help has been pressed. In the gifts that is the first edit again,
    // wherever the user was.
    QTest::newRow("guest dialog") << "MainGuest" << int(mainguest::Phone) << int(mainguest::Help)
                                  << quint32(2103) << int(mainguest::LastName);
    QTest::newRow("gifts") << "GuestGifts" << int(guestgifts::ShowerStore) << int(guestgifts::Help)
                           << quint32(2706) << int(guestgifts::WeddingGift);
    QTest::newRow("notes") << "GuestNotes" << int(guestnotes::Text) << int(guestnotes::Help)
                           << quint32(2801) << int(guestnotes::Text);
    QTest::newRow("family members")
        << "GuestFamily" << int(guestfamily::Names) << int(guestfamily::Help) << quint32(2901)
        << int(guestfamily::Inside);
}

void TestGuestDialogs::helpButtonsUseTheCurrentContext() {
    QFETCH(QString, templateName);
    QFETCH(int, focused);
    QFETCH(int, helpButton);
    QFETCH(quint32, context);
    QFETCH(int, focusAfter);
    Script script;
    bool focusMoved = false;
    const QByteArray name = templateName.toLatin1();
    const auto act = [&](TemplateDialog* d) {
        // The context follows the focus, and a window that is not active gets no focus events, so
        // the wait has to come before setFocus.
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d));
        d->control(focused)->setFocus();
        // Checked before the click, to tell a wrong context from a button that asks for the wrong
        // page.
        QCOMPARE(HelpContext, context);
        Click(d, helpButton);
        focusMoved = d->focusWidget() == d->control(focusAfter);
        Click(d, IdCancel);
    };
    // No family is stored, so the guest dialog opens at once on a new one and can be tested as the
    // first step. The other three are reached through its buttons and need it cancelled again
    // afterwards.
    if (templateName == "MainGuest") {
        script.On("MainGuest", act);
    } else {
        const int opener = templateName == "GuestGifts"   ? int(mainguest::Gifts)
                           : templateName == "GuestNotes" ? int(mainguest::Notes)
                                                          : int(mainguest::Family);
        script.Press("MainGuest", opener).On(name.constData(), act).Press("MainGuest", IdCancel);
    }
    RunGuestDialog(script);
    // Compared as a whole list, so one press must lead to exactly one request.
    QCOMPARE(m_session.helpRequests(), QList<quint32>{context});
    QVERIFY(focusMoved);
}

// ---- Keyboard, focus, and what the edits keep -------------------------------------------

void TestGuestDialogs::focusGoesToTheLastName_data() {
    QTest::addColumn<int>("leaveKey");
    QTest::addColumn<bool>("add");
    QTest::newRow("Enter, then Add") << int(Qt::Key_Return) << true;
    QTest::newRow("Enter, then Edit") << int(Qt::Key_Return) << false;
    QTest::newRow("Esc, then Add") << int(Qt::Key_Escape) << true;
    QTest::newRow("Esc, then Edit") << int(Qt::Key_Escape) << false;
}

void TestGuestDialogs::focusGoesToTheLastName() {
    QFETCH(int, leaveKey);
    QFETCH(bool, add);
    QVERIFY(AddFamily("Adams") != 0);
    QVERIFY(AddFamily("Baker") != 0);
    Script script;
    QString focusOnOpening;
    QString focusAfter;
    QString shownName;
    // Gives the name of the focused control, or "nothing", so that a failed comparison tells where
    // the focus was.
    const auto focused = [](TemplateDialog* d) {
        QWidget* w = d->focusWidget();
        return w ? w->objectName() : QStringLiteral("nothing");
    };
    script.EditLine("Adams (#1)")
        .On("MainGuest",
            [&](TemplateDialog* d) {
                focusOnOpening = focused(d);
                // The user works the check boxes and radio buttons from the
                // keyboard, then leaves the family with Enter or Esc.
                d->control(mainguest::Groom)->setFocus();
                // The key goes to the radio button and not to OK or Cancel: Enter and Esc have to
                // leave the dialog from wherever the focus is.
                QTest::keyClick(d->control(mainguest::Groom), Qt::Key(leaveKey));
            })
        .On("NameList",
            [&](TemplateDialog* d) {
                if (add) {
                    Click(d, namelist::Add);
                } else {
                    SelectLine(d, namelist::List, "Baker (#2)");
                    Click(d, namelist::Edit);
                }
            })
        .On("MainGuest",
            [&](TemplateDialog* d) {
                // Delivers what is still posted to the dialog, so that the focus is read after a
                // change that was put off has taken place.
                QCoreApplication::sendPostedEvents(d);
                focusAfter = focused(d);
                shownName = d->controlText(mainguest::LastName);
                Click(d, IdCancel);
            })
        .Press("NameList", namelist::Close);
    RunGuestDialog(script);
    // The controls are named "control" followed by their number, so this is the name the last
    // name's edit must report.
    const QString lastName = QStringLiteral("control%1").arg(int(mainguest::LastName));
    QCOMPARE(focusOnOpening, lastName);
    QCOMPARE(focusAfter, lastName);
    // Also checks that the right family came up, as focus on the right edit of the wrong family
    // would otherwise pass.
    QCOMPARE(shownName, add ? QString() : QStringLiteral("Baker"));
}

void TestGuestDialogs::firstNameListOverANewScreen() {
    QVERIFY(AddFamily("Adams") != 0);
    Script script;
    // Both values start as the opposite of what is expected, so a handler that never ran is
    // noticed.
    bool bride = false;
    bool groom = true;
    QList<QPoint> offsets; // of each list's middle from the guest dialog's
    // Measures from the middle of the list to the middle of the guest dialog that owns it. The
    // difference does not depend on where on the screen the two stand.
    const auto offset = [&](TemplateDialog* list) {
        const QWidget* guestDialog = list->parentWidget();
        offsets << list->geometry().center() - guestDialog->geometry().center();
    };
    script
        .On("NameList",
            [&](TemplateDialog* d) {
                auto* guestDialog = qobject_cast<TemplateDialog*>(d->parentWidget());
                QVERIFY(guestDialog);
                // The guest dialog behind the first list already looks like a new family, although
                // nothing has been chosen or added yet.
                bride = guestDialog->isChecked(mainguest::Bride);
                groom = guestDialog->isChecked(mainguest::Groom);
                offset(d);
                Click(d, namelist::Add);
            })
        .On("MainGuest",
            [&](TemplateDialog* d) {
                Type(d, mainguest::LastName, "Baker");
                Click(d, IdOk);
            })
        .On("NameList", [&](TemplateDialog* d) {
            offset(d);
            Click(d, namelist::Close);
        });
    RunGuestDialog(script);
    QVERIFY(bride);
    QVERIFY(!groom);
    // Every list sits in the middle of the guest dialog, the first one too
    // (placed at once, not after a window manager has framed the dialog).
    QCOMPARE(offsets.size(), 2);
    QCOMPARE(offsets[0], offsets[1]);
    // One pixel in one direction is allowed, since the middle of a rectangle is rounded to whole
    // pixels. An offset of 1 both ways adds up to 2 and fails.
    QVERIFY2(offsets[0].manhattanLength() <= 1,
             qPrintable(QStringLiteral("%1, %2").arg(offsets[0].x()).arg(offsets[0].y())));
}

void TestGuestDialogs::editsTakeNoMoreThanTheirFields_data() {
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("fieldType");
    // Takes the template itself and not its name as text, so a row cannot name a template that
    // does not exist. The field's type comes from the schema, so a widened field is followed
    // without touching the rows.
    const auto row = [](const char* name, const dlg::Template& t, int id, const QString& type) {
        QTest::newRow(name) << QString::fromLatin1(t.name) << id << type;
    };
    row("last name", MainGuest(), mainguest::LastName, guest::Schema.typeCode(guest::FamilyName));
    row("address", MainGuest(), mainguest::Address, guest::Schema.typeCode(guest::Address));
    row("phone", MainGuest(), mainguest::Phone, guest::Schema.typeCode(guest::Phone));
    row("inside envelope", GuestFamily(), guestfamily::Inside,
        guest::Schema.typeCode(guest::Inside));
    // The member's name is kept in another table than the rest, so its width comes from that
    // table's schema.
    row("member name", FamilyEntry(), familyentry::Name, names::Schema.typeCode(names::Name));
    row("wedding gift", GuestGifts(), guestgifts::WeddingGift,
        guest::Schema.typeCode(guest::WeddingGift));
    row("wedding store", GuestGifts(), guestgifts::WeddingStore,
        guest::Schema.typeCode(guest::WeddingStore));
    row("shower gift", GuestGifts(), guestgifts::ShowerGift,
        guest::Schema.typeCode(guest::ShowerGift));
    row("shower store", GuestGifts(), guestgifts::ShowerStore,
        guest::Schema.typeCode(guest::ShowerStore));
}

void TestGuestDialogs::editsTakeNoMoreThanTheirFields() {
    QFETCH(QString, templateName);
    QFETCH(int, id);
    QFETCH(QString, fieldType);
    const dlg::Template* t = nullptr;
    for (const dlg::Template* each :
         {&MainGuest(), &GuestFamily(), &FamilyEntry(), &GuestGifts()}) {
        // The test data holds just the name, so the template is looked up again here. An unknown
        // name leaves t null, which stops the test before it is used.
        if (templateName == QLatin1String(each->name)) {
            t = each;
        }
    }
    QVERIFY(t);
    QVERIFY(fieldType.startsWith('A'));
    // The width follows the letter: the type "A20" gives 20. A type without a number gives 0,
    // which no limit can meet, so it fails below.
    const int width = fieldType.mid(1).toInt();
    TemplateDialog dialog(*t);
    int limit = 0;
    // The control is asked for as a one-line edit first; that gives null when it is of another
    // kind, and the multi-line edit is tried next.
    if (auto* edit = dialog.control<QLineEdit>(id)) {
        limit = edit->maxLength();
    } else if (auto* edit = dialog.control<MultiLineEdit>(id)) {
        limit = edit->textLimit();
    }
    // A limit of 0 means that neither kind of edit was found. A one-line edit that was given no
    // limit also fails, as Qt's default of 32767 is far above these widths.
    QVERIFY2(limit > 0 && limit <= width,
             qPrintable(QStringLiteral("edit takes %1, field %2 keeps %3")
                            .arg(limit)
                            .arg(fieldType)
                            .arg(width)));
}

void TestGuestDialogs::typedLastNameIsStoredAsShown_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // "Vanderbilt-" takes 11 places and "Worthingt" 9, which fills the 20 of the field; the rest
    // is refused.
    QTest::newRow("longer than the field") << QStringLiteral("Vanderbilt-Worthington-Smythe")
                                           << QStringLiteral("Vanderbilt-Worthingt");
    // An emoji needs two UTF-16 units: at the 20th place only its first half
    // would fit, and half a character is stored as "?".
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    // Nineteen letters leave a single place, and the character needs two, so it is refused whole
    // and the name ends with "s".
    QTest::newRow("two-unit character at the cut")
        << QStringLiteral("Abcdefghijklmnopqrs") + smile << QStringLiteral("Abcdefghijklmnopqrs");
    // Six units in all, well within the field: the same character is kept when there is room for
    // both its halves.
    QTest::newRow("two-unit character inside")
        << QStringLiteral("Ab") + smile + QStringLiteral("cd")
        << QStringLiteral("Ab") + smile + QStringLiteral("cd");
}

void TestGuestDialogs::typedLastNameIsStoredAsShown() {
    // A last name longer than the field: the edit takes what the field keeps
    // and refuses the rest as it is typed, so what shows is what is stored.
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    Script script;
    QString shown;
    script
        .On("MainGuest",
            [&](TemplateDialog* d) {
                // Typed key by key and not set in one go, as the refusal under test happens while
                // typing.
                Type(d, mainguest::LastName, typed);
                shown = d->controlText(mainguest::LastName);
                Click(d, IdOk);
            })
        .Press("NameList", namelist::Close);
    RunGuestDialog(script);
    QCOMPARE(shown, kept);
    // The tables were empty, so the family has number 1. It is compared with what was shown, which
    // is the promise the user relies on.
    QCOMPARE(Stored(1, guest::FamilyName), shown);
}

void TestGuestDialogs::twoLineInsideShowsNoScrollBar() {
    const std::int16_t id = AddFamily("Smith", {"John", "Mary"});
    QVERIFY(id != 0);
    {
        // The store is closed at the end of the block, so the dialog reads the inside text from
        // the table and not from this buffer.
        GuestStore store;
        QVERIFY(store.OpenGuestTables() && store.FindFamily(id));
        QVERIFY(store.PutInside("John and Mary Smith\r\nTim, Ann"));
        // PutInside changes the buffer alone; this save carries it to the table. False is passed
        // because the family already exists.
        QVERIFY(store.SaveFamily("Smith", QString(), QString(), guest::GuestOfBride, false));
    }
    Script script;
    bool scrollBar = true;
    QString inside;
    script.EditLine("Smith (#1)")
        .Press("MainGuest", mainguest::Family)
        .On("GuestFamily",
            [&](TemplateDialog* d) {
                // Whether the scroll bar is needed is settled as the edit is laid out, so the
                // waiting events are worked off before it is looked at.
                QCoreApplication::sendPostedEvents(d);
                QApplication::processEvents();
                inside = d->controlText(guestfamily::Inside);
                scrollBar = d->control<QPlainTextEdit>(guestfamily::Inside)
                                ->verticalScrollBar()
                                ->isVisible();
                Click(d, IdCancel);
            })
        .Press("MainGuest", IdCancel)
        .Press("NameList", namelist::Close);
    RunGuestDialog(script);
    // Without both lines in the edit the missing scroll bar would prove nothing, so the text is
    // checked first.
    QCOMPARE(inside, QStringLiteral("John and Mary Smith\r\nTim, Ann"));
    QVERIFY(!scrollBar);
}

QTEST_MAIN(TestGuestDialogs)
#include "tst_guestdialogs.moc"
