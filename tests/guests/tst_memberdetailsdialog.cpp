// SPDX-License-Identifier: GPL-3.0-or-later
// The Member Details dialog through Family Members: reached by its button,
// its key and a double click on the member's marks, by keyboard alone; the
// marks follow the choices; the details are stored with the members by the
// family dialog's OK and left alone by Cancel.
#include "guests/FamilyMembersDialog.h"
#include "guests/GuestTemplates.h"
#include "guests/MemberDetailsDialog.h"

#include "store/Replies.h"
#include "support/DialogSession.h"
#include "support/ModalScript.h"
#include "toolkit/HelpContexts.h"

#include <QComboBox>
#include <QtTest>

#include <functional>

namespace {

using namespace tmpl;
using dlg::IdCancel;
using dlg::IdOk;

// Drives the family dialog and the details dialog it opens by means of a Script, whose steps name
// the dialog they expect and run in order. AddFamily() stores a family through a store of its own,
// and OpenFamily then opens a second store on that family for the dialog under test. The steps
// copy what they see into local variables, which are compared once RunDialog() has returned.
// Finally the stored details are loaded to see what OK or Cancel left behind.
struct OpenFamily {
    // The && chain stops at the first failure, so an id of 0 from AddFamily() leaves ok false
    // without opening any table.
    explicit OpenFamily(std::int16_t family)
        : id(family), ok(family != 0 && store.OpenGuestTables() && store.FindFamily(family)) {}

    std::int16_t id;
    GuestStore store;
    // Has to stay declared after store: members are initialised in the order of declaration, and
    // the value of ok comes from calls on the store.
    bool ok;
    QWidget owner;
};

// Numbers the members from 1 in the order of the names. The local store is gone on return, so the
// caller has only the id to go on with, or 0 on failure.
std::int16_t AddFamily(const QStringList& names) {
    GuestStore store;
    MemberList members;
    for (const QString& name : names) {
        members.push_back({name, false, false, 0});
    }
    if (!store.OpenGuestTables() ||
        !store.addFamily(QStringLiteral("Lee"), {}, {}, guest::GuestOfBride, members)) {
        return 0;
    }
    return store.currentFamilyId();
}

// Sends the key to whichever child has the focus at that moment, or to the widget itself when none
// has. A series of calls therefore follows the focus from field to field as it would for a user.
void Key(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(widget->focusWidget() ? widget->focusWidget() : widget, key, modifiers);
}

} // namespace

class TestMemberDetailsDialog : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void detailsThroughFamilyMembers_data();
    void detailsThroughFamilyMembers();
    void cancelLeavesDetailsAlone();
    void detailsHaveTheirTopic();

  private:
    DialogSession m_session;
};

void TestMemberDetailsDialog::init() {
    m_session.begin();
}

void TestMemberDetailsDialog::cleanup() {
    m_session.end();
}

// Each row differs only in how the details dialog is opened; everything expected afterwards is the
// same.
void TestMemberDetailsDialog::detailsThroughFamilyMembers_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("the Details button") << "button";
    QTest::newRow("its key") << "key";
    QTest::newRow("a double click on the marks") << "double click";
}

void TestMemberDetailsDialog::detailsThroughFamilyMembers() {
    QFETCH(QString, way);
    Menu menu{{0, QStringLiteral("Beef")}, {0, QStringLiteral("Salmon")}};
    // The meals start with id 0 and the save fills in their numbers, which is why menu[1].id can
    // be used in the last comparison.
    QVERIFY(SaveMenu(menu, {}));
    OpenFamily prepared(AddFamily({QStringLiteral("Ann"), QStringLiteral("Bob")}));
    QVERIFY(prepared.ok);
    // Declared after prepared, so the dialog is destroyed before the owner widget and the store it
    // uses.
    FamilyMembersDialog family(&prepared.owner, prepared.id, prepared.store);
    QStringList marksBefore;
    QStringList marksAfter;
    QString shownName;
    QStringList meals;
    Script script;
    script
        .On("GuestFamily",
            [&](TemplateDialog* d) {
                marksBefore = Lines(d, guestfamily::Marks);
                SelectLine(d, guestfamily::Names, QStringLiteral("Bob"));
                d->control(guestfamily::Names)->setFocus();
                if (way == QLatin1String("button")) {
                    Click(d, guestfamily::Details);
                } else if (way == QLatin1String("key")) {
                    Key(d, Qt::Key_T, Qt::AltModifier);
                } else {
                    // Rows count from 0, so row 1 is Bob, the same member as the line selected
                    // above.
                    DoubleClickRow(d->control<QListWidget>(guestfamily::Marks), 1);
                }
            })
        .On("MemberDetails",
            [&](TemplateDialog* d) {
                // Values are only collected here. A failed QCOMPARE inside the lambda would leave
                // the lambda and not the test function.
                shownName = d->controlText(memberdetails::Member);
                auto* combo = d->control<QComboBox>(memberdetails::Meal);
                for (int i = 0; i < combo->count(); ++i) {
                    meals << combo->itemText(i);
                }
                // By keyboard alone: the reply, the meal, the needs, Enter.
                Key(d, Qt::Key_T, Qt::AltModifier);
                // A button's key presses it the way a click does, once the
                // press has been shown.
                QTRY_VERIFY(d->isChecked(memberdetails::Attending));
                Key(d, Qt::Key_M, Qt::AltModifier);
                Key(d, Qt::Key_Down);
                // The list starts at "(no meal chosen)", so the first Down reaches Beef and the
                // second Salmon.
                Key(d, Qt::Key_Down);
                Key(d, Qt::Key_D, Qt::AltModifier);
                // The text goes to whatever Alt+D gave the focus, so it ends up in the needs only
                // if that key works.
                QTest::keyClicks(d->focusWidget(), QStringLiteral("nut allergy"));
                Key(d, Qt::Key_Return);
            })
        .On("GuestFamily", [&](TemplateDialog* d) {
            // Read before OK is clicked: the marks have to follow the details dialog at once,
            // ahead of any save.
            marksAfter = Lines(d, guestfamily::Marks);
            Click(d, IdOk);
        });
    RunDialog(family, script);
    QVERIFY2(script.done(), qPrintable(script.report()));
    QCOMPARE(marksBefore, (QStringList{"   ", "   "}));
    QCOMPARE(shownName, QStringLiteral("Bob"));
    QCOMPARE(meals, (QStringList{"(no meal chosen)", "Beef", "Salmon"}));
    // Ann's mark stays blank. Bob's is A for attending, S for Salmon and a star for the allergy.
    QCOMPARE(marksAfter, (QStringList{"   ", "AS*"}));
    DetailsMap stored;
    QVERIFY(LoadDetails(stored));
    // Bob is the second name and so member 2. The map holds his row alone, which means that Ann,
    // without any details, got none.
    QVERIFY(stored ==
            (DetailsMap{{{prepared.id, 2},
                         {reply::Attending, menu[1].id, QStringLiteral("nut allergy")}}}));
}

void TestMemberDetailsDialog::cancelLeavesDetailsAlone() {
    QVERIFY(CreateDetailsTable());
    const std::int16_t id = AddFamily({QStringLiteral("Ann")});
    // The reply is stored directly, without a dialog, so the table is created first.
    QVERIFY(SaveMemberDetails(id, 1, {reply::Declined, 0, QStringLiteral("vegan")}));
    OpenFamily prepared(id);
    QVERIFY(prepared.ok);
    FamilyMembersDialog family(&prepared.owner, prepared.id, prepared.store);
    QString needsShown;
    bool declinedShown = false;
    // Starts as the opposite of what is expected, as declinedShown does, so a step that did not
    // run cannot pass for a good result.
    bool changedAfterCancel = true;
    QStringList marks;
    Script script;
    script.Press("GuestFamily", guestfamily::Details)
        .On("MemberDetails",
            [&](TemplateDialog* d) {
                needsShown = d->controlText(memberdetails::Needs);
                declinedShown = d->isChecked(memberdetails::Declined);
                // Changes the answer first, so that Cancel has something to throw away.
                Click(d, memberdetails::Attending);
                Click(d, IdCancel);
            })
        .On("GuestFamily", [&](TemplateDialog* d) {
            changedAfterCancel = family.isChanged();
            marks = Lines(d, guestfamily::Marks);
            Click(d, IdCancel);
        });
    RunDialog(family, script);
    QVERIFY2(script.done(), qPrintable(script.report()));
    QCOMPARE(needsShown, QStringLiteral("vegan"));
    QVERIFY(declinedShown);
    QVERIFY(!changedAfterCancel);
    // D for declined, a blank because no meal was chosen, and a star for "vegan".
    QCOMPARE(marks, QStringList{"D *"});
    DetailsMap stored;
    QVERIFY(LoadDetails(stored));
    QVERIFY(stored == (DetailsMap{{{id, 1}, {reply::Declined, 0, QStringLiteral("vegan")}}}));
}

// F1 on the Details button and on each of the details opens their topic.
void TestMemberDetailsDialog::detailsHaveTheirTopic() {
    Menu menu{{0, QStringLiteral("Beef")}, {0, QStringLiteral("Salmon")}};
    QVERIFY(SaveMenu(menu, {}));
    OpenFamily prepared(AddFamily({QStringLiteral("Ann")}));
    QVERIFY(prepared.ok);
    FamilyMembersDialog family(&prepared.owner, prepared.id, prepared.store);
    QList<quint32> contexts;
    // HelpContext is shared by the whole program and keeps its last value. Setting it to 0 before
    // each touch makes sure the number recorded comes from that touch.
    const auto touched = [&](const std::function<void()>& touch) {
        HelpContext = 0;
        touch();
        contexts << HelpContext;
    };
    Script script;
    script
        .On("GuestFamily",
            [&](TemplateDialog* d) {
                HelpContext = 0;
                Click(d, guestfamily::Details);
            })
        .On("MemberDetails",
            [&](TemplateDialog* d) {
                // This has to be read before anything here is touched, while it still holds the
                // number set by the click in the family dialog.
                contexts << HelpContext; // from the Details button
                touched([&] { Click(d, memberdetails::Declined); });
                touched([&] {
                    auto* meal = d->control<QComboBox>(memberdetails::Meal);
                    meal->setFocus();
                    QTest::keyClick(meal, Qt::Key_Down);
                });
                touched([&] {
                    auto* needs = d->control(memberdetails::Needs);
                    needs->setFocus();
                    QTest::keyClicks(needs, QStringLiteral("vegan"));
                });
                Click(d, IdCancel);
            })
        .Press("GuestFamily", IdCancel);
    RunDialog(family, script);
    QVERIFY2(script.done(), qPrintable(script.report()));
    // Four entries are expected: the Details button, the Declined button, the meal and the needs.
    // The size is compared too, so a touch left out would also show.
    QCOMPARE(contexts, QList<quint32>(4, helpctx::MemberDetails));
}

QTEST_MAIN(TestMemberDetailsDialog)
#include "tst_memberdetailsdialog.moc"
