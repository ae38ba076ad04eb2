// SPDX-License-Identifier: GPL-3.0-or-later
// Utilities > Menu choices: meals added, renamed and put in order, each
// change stored at once; a meal in use deleted only with another choice made
// for its guests, and kept when that choice is cancelled.
#include "guests/MenuChoicesDialog.h"

#include "store/Engine.h"
#include "store/Replies.h"
#include "support/DialogSession.h"
#include "support/ModalScript.h"
#include "toolkit/Commands.h"
#include "toolkit/HelpContexts.h"
#include "toolkit/InputDialog.h"

#include <QComboBox>
#include <QtTest>

namespace {

using namespace tmpl;
using dlg::IdCancel;
using dlg::IdOk;

// Runs the menu dialog by Script against a stored menu and checks both what its list shows and
// what StoredMenu() reads back from the tables. Names typed into the input prompt are queued in
// InputDialog beforehand, because the prompt opens while the click or key that asked for it is
// still being handled. Tests about meals in use first store guests' replies with the ids that
// SaveMenu() gave the meals. Deleting such a meal leads to a second dialog, so it takes a script
// step of its own.
QStringList StoredMenu() {
    Menu menu;
    if (!LoadMenu(menu)) {
        // A made-up entry instead of an empty list, so that a failed read cannot pass for an empty
        // menu and shows up by name in the comparison.
        return {QStringLiteral("cannot read")};
    }
    QStringList names;
    for (const MealRow& row : menu) {
        names << row.name;
    }
    return names;
}

} // namespace

class TestMenuChoicesDialog : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void addRenameAndOrder();
    void mealInUse_data();
    void mealInUse();
    void unusedMealGoesWithoutQuestion();
    void bothDialogsHaveTheMenusTopic();
    void unreadMenuCannotBeChanged();

  private:
    DialogSession m_session;
};

void TestMenuChoicesDialog::init() {
    m_session.begin();
    // Drops queued answers and the record of earlier prompts; addRenameAndOrder() counts its
    // prompts from here.
    InputDialog::reset();
}

void TestMenuChoicesDialog::cleanup() {
    // An answer still waiting means that a prompt the test expected did not open.
    QCOMPARE(InputDialog::pendingAnswers(), 0);
    InputDialog::reset();
    m_session.end();
}

void TestMenuChoicesDialog::addRenameAndOrder() {
    MenuChoicesDialog dialog(nullptr);
    QStringList lines;
    QList<bool> enabledEmpty;
    Script script;
    script.On("MenuChoices", [&](TemplateDialog* d) {
        // Looked at while the menu is empty and there is no meal to act on.
        for (int id : {menuchoices::Rename, menuchoices::Delete, menuchoices::Up}) {
            enabledEmpty << d->control(id)->isEnabled();
        }
        // By keyboard: Alt+A adds; a blank name adds nothing.
        for (const char* name : {"Beef", "  ", "Salmon", "Risotto", "Child's plate"}) {
            // The answer has to be waiting before the key is sent, since the prompt takes it as
            // soon as it opens.
            InputDialog::setNextText(QString::fromLatin1(name));
            QTest::keyClick(d, Qt::Key_A, Qt::AltModifier);
            // A key presses its button with a short delay, so this waits until the prompt has
            // taken the answer before the next name is queued. Five names go in, but the blank one
            // adds nothing, which leaves four meals.
            QTRY_COMPARE(InputDialog::pendingAnswers(), 0);
        }
        // Risotto renamed, then moved up above Salmon.
        d->control<QListWidget>(menuchoices::Meals)->setCurrentRow(2);
        InputDialog::setNextText(QStringLiteral("Vegetarian risotto"));
        Click(d, menuchoices::Rename);
        // There is no new selection after the rename: the renamed meal stays the current one, and
        // Up moves it from row 2 to row 1.
        Click(d, menuchoices::Up);
        // Child's plate cannot move past the end.
        d->control<QListWidget>(menuchoices::Meals)->setCurrentRow(3);
        // Row 3 is the last of the four, so this click must leave the order as it is.
        Click(d, menuchoices::Down);
        lines = Lines(d, menuchoices::Meals);
        Click(d, IdOk);
    });
    RunDialog(dialog, script);
    QVERIFY2(script.done(), qPrintable(script.report()));
    QCOMPARE(enabledEmpty, (QList<bool>{false, false, false}));
    const QStringList expected{"Beef", "Vegetarian risotto", "Salmon", "Child's plate"};
    QCOMPARE(lines, expected);
    QCOMPARE(StoredMenu(), expected);
    // Prompts 0 to 4 were the five Adds, the blank one included, so number 5 is the rename. It has
    // to start with the old name.
    QCOMPARE(InputDialog::asked().at(5).initial, QStringLiteral("Risotto"));
}

void TestMenuChoicesDialog::mealInUse_data() {
    QTest::addColumn<int>("choice"); // line of the Replace Meal list, -1: Cancel
    QTest::addColumn<QStringList>("menu");
    QTest::addColumn<int>("mealOfGuests"); // index in the first menu, -1: none
    // Two ways of counting meet here. The choice is a line in the list offered, which lacks Beef:
    // 0 is Salmon, 1 Risotto, 2 no meal. The last column is an index in the menu before the
    // deletion, where Salmon is 1 and Risotto 2.
    QTest::newRow("another meal for its guests") << 0 << QStringList{"Salmon", "Risotto"} << 1;
    QTest::newRow("the second other meal") << 1 << QStringList{"Salmon", "Risotto"} << 2;
    QTest::newRow("no meal for its guests") << 2 << QStringList{"Salmon", "Risotto"} << -1;
    // On Cancel the guests keep index 0, Beef.
    QTest::newRow("cancelled: the meal stays")
        << -1 << QStringList{"Beef", "Salmon", "Risotto"} << 0;
}

void TestMenuChoicesDialog::mealInUse() {
    QFETCH(int, choice);
    QFETCH(QStringList, menu);
    QFETCH(int, mealOfGuests);
    Menu first{
        {0, QStringLiteral("Beef")}, {0, QStringLiteral("Salmon")}, {0, QStringLiteral("Risotto")}};
    QVERIFY(SaveMenu(first, {}));
    QVERIFY(CreateDetailsTable());
    // Two guests from different families chose Beef, and one of them also has a need that must
    // survive the change of meal. The third guest chose Salmon and must not be touched by any row.
    QVERIFY(SaveMemberDetails(1, 1, {reply::Attending, first[0].id, QStringLiteral("gluten")}));
    QVERIFY(SaveMemberDetails(2, 1, {reply::Attending, first[0].id, {}}));
    QVERIFY(SaveMemberDetails(2, 2, {reply::Attending, first[1].id, {}}));

    MenuChoicesDialog dialog(nullptr);
    QString question;
    QStringList offered;
    Script script;
    script
        .On("MenuChoices",
            [&](TemplateDialog* d) {
                d->control<QListWidget>(menuchoices::Meals)->setCurrentRow(0);
                Click(d, menuchoices::Delete);
            })
        .On("MealReplace",
            [&](TemplateDialog* d) {
                question = d->controlText(mealreplace::Question);
                auto* combo = d->control<QComboBox>(mealreplace::Choice);
                for (int i = 0; i < combo->count(); ++i) {
                    offered << combo->itemText(i);
                }
                if (choice < 0) {
                    Click(d, IdCancel);
                    return;
                }
                combo->setFocus();
                for (int i = 0; i < choice; ++i) {
                    // The list starts on its first line, so the number of Downs equals the line
                    // wanted; choice 2 ends on "(no meal chosen)".
                    QTest::keyClick(combo, Qt::Key_Down);
                }
                QTest::keyClick(combo, Qt::Key_Return);
            })
        .Press("MenuChoices", IdOk);
    RunDialog(dialog, script);
    QVERIFY2(script.done(), qPrintable(script.report()));
    // The count covers only the two guests with Beef, not the third one.
    QCOMPARE(question, QStringLiteral("2 guest(s) chose \"Beef\". What do they get instead?"));
    QCOMPARE(offered, (QStringList{"Salmon", "Risotto", "(no meal chosen)"}));
    QCOMPARE(StoredMenu(), menu);
    // A meal id of 0 stands for no meal chosen, the value stored when the guests get nothing
    // instead.
    const std::int16_t meal = mealOfGuests < 0 ? 0 : first[static_cast<size_t>(mealOfGuests)].id;
    DetailsMap details;
    QVERIFY(LoadDetails(details));
    // The inner parentheses keep the macro from splitting its argument at the commas within the
    // braces. If a row were missing, operator[] would supply default details, and the comparison
    // would fail.
    QVERIFY((details[{1, 1}] == MemberDetails{reply::Attending, meal, QStringLiteral("gluten")}));
    QVERIFY((details[{2, 1}] == MemberDetails{reply::Attending, meal, {}}));
    QVERIFY((details[{2, 2}] == MemberDetails{reply::Attending, first[1].id, {}}));
}

void TestMenuChoicesDialog::unusedMealGoesWithoutQuestion() {
    Menu first{{0, QStringLiteral("Beef")}, {0, QStringLiteral("Salmon")}};
    QVERIFY(SaveMenu(first, {}));
    QVERIFY(CreateDetailsTable());
    // A guest has chosen Beef, so the test also shows that only the meal being deleted counts, not
    // whether any meal is in use.
    QVERIFY(SaveMemberDetails(1, 1, {reply::Attending, first[0].id, {}}));
    MenuChoicesDialog dialog(nullptr);
    QStringList lines;
    Script script;
    script.On("MenuChoices", [&](TemplateDialog* d) {
        d->control<QListWidget>(menuchoices::Meals)->setCurrentRow(1);
        Click(d, menuchoices::Delete);
        // Read right after the click: the script has no step for a question, so Salmon has to be
        // gone already.
        lines = Lines(d, menuchoices::Meals);
        Click(d, IdOk);
    });
    RunDialog(dialog, script);
    QVERIFY2(script.done(), qPrintable(script.report()));
    QCOMPARE(lines, QStringList{"Beef"});
    QCOMPARE(StoredMenu(), QStringList{"Beef"});
}

// F1 in the menu or in the question of a meal in use opens the menu's
// topic, as F1 on the command does.
void TestMenuChoicesDialog::bothDialogsHaveTheMenusTopic() {
    Menu first{{0, QStringLiteral("Beef")}, {0, QStringLiteral("Salmon")}};
    QVERIFY(SaveMenu(first, {}));
    QVERIFY(CreateDetailsTable());
    QVERIFY(SaveMemberDetails(1, 1, {reply::Attending, first[0].id, {}}));
    MenuChoicesDialog dialog(nullptr);
    QList<quint32> contexts;
    Script script;
    script
        .On("MenuChoices",
            [&](TemplateDialog* d) {
                d->control<QListWidget>(menuchoices::Meals)->setCurrentRow(0);
                HelpContext = 0;
                // Moves Beef from row 0 to row 1. It stays selected, so the Delete below still
                // concerns Beef.
                Click(d, menuchoices::Down);
                contexts << HelpContext;
                HelpContext = 0;
                Click(d, menuchoices::Delete); // Beef, chosen by a guest
            })
        .On("MealReplace",
            [&](TemplateDialog* d) {
                // Set to 0 again because the Delete click has left its own number; what is
                // recorded next has to come from the list in this dialog.
                HelpContext = 0;
                auto* combo = d->control<QComboBox>(mealreplace::Choice);
                combo->setFocus();
                QTest::keyClick(combo, Qt::Key_Down);
                contexts << HelpContext;
                Click(d, IdCancel);
            })
        .Press("MenuChoices", IdOk);
    RunDialog(dialog, script);
    QVERIFY2(script.done(), qPrintable(script.report()));
    QCOMPARE(contexts, (QList<quint32>{helpctx::CmdMenuChoices, helpctx::CmdMenuChoices}));
    QCOMPARE(helpctx::ForCommand(cmd::MenuChoices), helpctx::CmdMenuChoices);
    // Cancelling the question kept Beef, while the move made before it had already been stored.
    QCOMPARE(StoredMenu(), (QStringList{"Salmon", "Beef"}));
}

// A menu that cannot be read is never stored over: a change would drop
// the meals not read, and the guests' choices of them.
void TestMenuChoicesDialog::unreadMenuCannotBeChanged() {
    Menu first{{0, QStringLiteral("Beef")}, {0, QStringLiteral("Salmon")}};
    QVERIFY(SaveMenu(first, {}));
    QVERIFY(CreateDetailsTable());
    QVERIFY(SaveMemberDetails(1, 1, {reply::Attending, first[1].id, {}}));
    MenuChoicesDialog dialog(nullptr);
    QStringList lines;
    QList<bool> enabled;
    // Queued in advance, because the message box opens while the dialog is running and needs an
    // answer to go on.
    MessageBox::setNextAnswer(notify::AnswerOk); // the engine's box
    // Set after SaveMenu() and just before the dialog runs, so the first record it reads is the
    // one that fails.
    engine::InjectFault("ReadRecord", 1, engine::DiskFull);
    Script script;
    script.On("MenuChoices", [&](TemplateDialog* d) {
        lines = Lines(d, menuchoices::Meals);
        // Add is in the list as well: even one new meal would store a menu without the two that
        // were not read.
        for (int id : {menuchoices::Add, menuchoices::Rename, menuchoices::Delete, menuchoices::Up,
                       menuchoices::Down}) {
            enabled << d->control(id)->isEnabled();
        }
        // Leaving by OK must not write the empty list over the stored menu.
        Click(d, IdOk);
    });
    RunDialog(dialog, script);
    // Removed before StoredMenu() and LoadDetails(), which have to read the real tables.
    engine::ClearFaults();
    QVERIFY2(script.done(), qPrintable(script.report()));
    QCOMPARE(MessageBox::shown().size(), 1);
    QVERIFY(lines.isEmpty());
    QCOMPARE(enabled, QList<bool>(5, false));
    QCOMPARE(StoredMenu(), (QStringList{"Beef", "Salmon"}));
    DetailsMap details;
    QVERIFY(LoadDetails(details));
    // The guest's choice of Salmon must still carry the same id.
    QCOMPARE((details[{1, 1}].mealId), first[1].id);
}

QTEST_MAIN(TestMenuChoicesDialog)
#include "tst_menuchoicesdialog.moc"
