// SPDX-License-Identifier: GPL-3.0-or-later
// The place-card graphic dialog as a user meets it: the table list and the
// boxes that stop it from opening, the order of OK's checks, the graphic kept
// for the run (through Cancel too), help, and the picture buttons' drawing.
#include "cards/PlaceCardGraphicDialog.h"

#include "help/ShowHelp.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/TestHooks.h"
#include "support/DataDir.h"
#include "toolkit/Artwork.h"
#include "toolkit/MessageBox.h"
#include "toolkit/SharedControls.h"
#include "toolkit/Shell.h"

#include "CardsFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>
#include <memory>

using namespace cardsdata;
using namespace tmpl::placecard;

namespace {

// Gives the rows in the order the box shows them, so a test can check sorting as well as content.
// If the dialog has no such combo box the loop never starts and the list comes back empty.
QStringList ListOf(TemplateDialog* dialog) {
    QStringList lines;
    auto* box = dialog->control<QComboBox>(Table);
    for (int i = 0; box && i < box->count(); ++i) {
        lines << box->itemText(i);
    }
    return lines;
}

// The text goes into the combo box's own line edit, which Qt provides only while the box is
// editable; otherwise lineEdit() returns null.
void TypeTable(TemplateDialog* dialog, const QString& text) {
    Retype(dialog->control<QComboBox>(Table)->lineEdit(), text);
}

} // namespace

// Most tests follow one pattern: fill the store, arm WhenUp with what the user does, then call
// ChoosePlaceCardGraphic and compare. The arming has to come first, because the callback does its
// work during that call and the values it captures are read as soon as the call returns.
class TestPlaceCardDialog : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nothingToPrint_data();
    void nothingToPrint();
    void listsTablesWithSeatsAsText();
    void okChecksTableBeforeGraphic();
    void tableNumberOfTypedText_data();
    void tableNumberOfTypedText();
    void graphicKeptThroughCancel();
    void mealChoiceKeptOnOk();
    void tableBoxTakesFiveCharacters();
    void help();
    void picturesCentredWithFocusMark();

  private:
    // Made anew by init() and dropped by cleanup(), so tables and seats added by one test or data
    // row do not reach the next.
    std::unique_ptr<DataDir> m_dir;
};

void TestPlaceCardDialog::initTestCase() {
    InstallDialogTestMode();
}

// Qt Test calls this before each test function and again for each data row. The recorded boxes,
// missed dialogs, help requests and kept choice outlive a single test, so they are cleared here to
// keep the result independent of the order the tests run in.
void TestPlaceCardDialog::init() {
    MessageBox::reset();
    MissedDialogs().clear();
    HelpRequests().clear();
    SetPlaceCardChoiceForTests(QString(), 0);
    // Stands in for the help viewer and notes the context number only when the main help file is
    // asked for. A request for another file leaves the list empty, which makes the comparison in
    // help() fail.
    SetHelpRequestForTests([](const QString& file, HelpViewer::Command, quint32 context) {
        if (file == MainHelpFile()) {
            HelpRequests() << context;
        }
        return true;
    });
    m_dir = std::make_unique<DataDir>();
    QVERIFY(m_dir->ok());
}

// The checks stand last because a failing QVERIFY2 returns from the function at once; ahead of the
// resets, it would leave the data folder and hooks in place for the next test.
void TestPlaceCardDialog::cleanup() {
    m_dir.reset();
    ResetTestHooks();
    QVERIFY2(MissedDialogs().isEmpty(), qPrintable(MissedDialogs().join(", ")));
    QVERIFY2(MessageBox::problems().isEmpty(), qPrintable(MessageBox::problems().join('\n')));
}

// Each row gets one step further: no tables at all, then a table without seating, then both
// present but with the only seat at table 9 while the plan holds just table 3.
void TestPlaceCardDialog::nothingToPrint_data() {
    QTest::addColumn<bool>("tables");
    QTest::addColumn<bool>("seating");
    QTest::addColumn<QString>("box");
    QTest::newRow("no Tables") << false << true << "Error...: There are no tables to print yet.";
    QTest::newRow("no Seating") << true << false
                                << "Error...: There are no seating assignments to print yet.";
    QTest::newRow("no table has seats")
        << true << true << "Error...: There were no seating assignments to print.";
}

void TestPlaceCardDialog::nothingToPrint() {
    QFETCH(bool, tables);
    QFETCH(bool, seating);
    QFETCH(QString, box);
    if (tables) {
        QVERIFY(AddTable(3));
    }
    if (seating) {
        QVERIFY(CreateTableIfMissing(seat::Schema));
        QVERIFY(Seat(1, 1, 9)); // a table that is not in the plan
    }
    // A recognisable choice, different from the blank one set by init(), so the last two
    // comparisons can tell "left alone" from "cleared".
    SetPlaceCardChoiceForTests(QStringLiteral("Bells"), 4);
    MessageBox::setNextAnswer(notify::AnswerOk);
    const PlaceCardChoice choice = ChoosePlaceCardGraphic(nullptr);
    QVERIFY(!choice.confirmed);
    QCOMPARE(Boxes(), QStringList{box});
    QCOMPARE(MessageBox::shown()[0].icon, notify::Icon::None);
    // The kept choice stays as it was.
    QCOMPARE(choice.graphic, QStringLiteral("Bells"));
    QCOMPARE(choice.table, 4);
}

// Table 5 has no seat and must be left out; table 10 has two and must appear once. As text, "10"
// sorts before "105" and both before "2", where numeric order would give 2, 10, 105.
void TestPlaceCardDialog::listsTablesWithSeatsAsText() {
    for (const int table : {2, 5, 10, 105}) {
        QVERIFY(AddTable(table));
    }
    QVERIFY(Seat(1, 1, 10));
    QVERIFY(Seat(1, 2, 2));
    QVERIFY(Seat(2, 1, 105));
    QVERIFY(Seat(2, 2, 10));
    QStringList lines;
    bool focused = false;
    WhenUp("PlaceCardGraphic", [&](TemplateDialog* d) {
        lines = ListOf(d);
        // An editable combo box holds its line edit as a child, so the focus may be reported on
        // either; both count as being in the table box.
        focused = d->focusWidget() && (d->focusWidget() == d->control(Table) ||
                                       d->focusWidget()->parentWidget() == d->control(Table));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QVERIFY(!ChoosePlaceCardGraphic(nullptr).confirmed);
    QCOMPARE(lines, (QStringList{"10", "105", "2"}));
    QVERIFY(focused);
    QVERIFY(Boxes().isEmpty());
}

void TestPlaceCardDialog::okChecksTableBeforeGraphic() {
    QVERIFY(AddTable(1));
    QVERIFY(Seat(1, 1, 1));
    QStringList afterEmptyOk;
    QStringList afterTableOk;
    // One answer is queued for each of the two boxes expected from the first two OK clicks.
    MessageBox::setNextAnswer(notify::AnswerOk);
    MessageBox::setNextAnswer(notify::AnswerOk);
    WhenUp("PlaceCardGraphic", [&](TemplateDialog* d) {
        Click(d, dlg::IdOk); // neither a table nor a graphic
        afterEmptyOk = Boxes();
        TypeTable(d, QStringLiteral("7")); // a table without seats is accepted
        Click(d, dlg::IdOk);
        // Boxes accumulate over the test, so the first one, already held in afterEmptyOk, is
        // skipped to leave only what the second OK raised.
        afterTableOk = Boxes().mid(1);
        Click(d, Roses);
        Click(d, dlg::IdOk);
    });
    const PlaceCardChoice choice = ChoosePlaceCardGraphic(nullptr);
    QCOMPARE(afterEmptyOk, QStringList{"Tables: Please enter a table number first"});
    QCOMPARE(afterTableOk, QStringList{"Tables: Please select a graphic to be used (or None)"});
    QVERIFY(choice.confirmed);
    QCOMPARE(choice.graphic, QStringLiteral("Roses"));
    QCOMPARE(choice.table, 7);
    // Still two after the third OK, which shows that it was accepted without another box.
    QCOMPARE(Boxes().size(), 2);
}

// The number is read from the leading digits and the rest is ignored: "3.9" gives 3, not 4. Text
// with no leading digit, such as "x", gives 0 and is still confirmed.
void TestPlaceCardDialog::tableNumberOfTypedText_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("table");
    QTest::newRow("1x") << "1x" << 1;
    QTest::newRow("12") << "12" << 12;
    QTest::newRow("3.9") << "3.9" << 3;
    QTest::newRow("x") << "x" << 0;
    QTest::newRow("99999") << "99999" << 99999;
}

void TestPlaceCardDialog::tableNumberOfTypedText() {
    QFETCH(QString, typed);
    QFETCH(int, table);
    QVERIFY(AddTable(1));
    QVERIFY(Seat(1, 1, 1));
    // "None" counts as a chosen graphic, so OK gets past its second check without a picture being
    // clicked.
    SetPlaceCardChoiceForTests(QStringLiteral("None"), 0);
    WhenUp("PlaceCardGraphic", [&](TemplateDialog* d) {
        TypeTable(d, typed);
        Click(d, dlg::IdOk);
    });
    const PlaceCardChoice choice = ChoosePlaceCardGraphic(nullptr);
    QVERIFY(choice.confirmed);
    QCOMPARE(choice.table, table);
    QCOMPARE(KeptPlaceCardTable(), table);
}

void TestPlaceCardDialog::graphicKeptThroughCancel() {
    QVERIFY(AddTable(4));
    QVERIFY(Seat(1, 1, 4));
    WhenUp("PlaceCardGraphic", [](TemplateDialog* d) {
        // Two pictures are clicked to show that the later one replaces the earlier.
        Click(d, Couple);
        Click(d, Flowers);
        TypeTable(d, QStringLiteral("4"));
        Click(d, dlg::IdCancel);
    });
    PlaceCardChoice choice = ChoosePlaceCardGraphic(nullptr);
    QVERIFY(!choice.confirmed);
    QCOMPARE(choice.graphic, QStringLiteral("Flowers"));
    QCOMPARE(choice.table, 0); // the table number changes only on OK
    // The next opening takes OK at once with the kept picture.
    WhenUp("PlaceCardGraphic", [](TemplateDialog* d) {
        auto* box = d->control<QComboBox>(Table);
        box->setCurrentIndex(box->findText(QStringLiteral("4")));
        Click(d, dlg::IdOk);
    });
    choice = ChoosePlaceCardGraphic(nullptr);
    QVERIFY(choice.confirmed);
    QCOMPARE(choice.graphic, QStringLiteral("Flowers"));
    QCOMPARE(choice.table, 4);
    QVERIFY(Boxes().isEmpty());
}

// What the cards show of the meal starts as "Nothing" and, like the table
// number, changes only on OK; the next opening shows the kept choice.
void TestPlaceCardDialog::mealChoiceKeptOnOk() {
    QVERIFY(AddTable(4));
    QVERIFY(Seat(1, 1, 4));
    SetPlaceCardChoiceForTests(QStringLiteral("None"), 0);
    QStringList items;
    QString atFirst;
    WhenUp("PlaceCardGraphic", [&](TemplateDialog* d) {
        auto* meal = d->control<QComboBox>(MealChoice);
        for (int i = 0; i < meal->count(); ++i) {
            items << meal->itemText(i);
        }
        atFirst = meal->currentText();
        meal->setCurrentIndex(2);
        Click(d, dlg::IdCancel);
    });
    PlaceCardChoice choice = ChoosePlaceCardGraphic(nullptr);
    QCOMPARE(items, (QStringList{"Nothing", "The meal's first letter", "A mark for each meal"}));
    QCOMPARE(atFirst, QStringLiteral("Nothing"));
    QVERIFY(!choice.confirmed);
    QCOMPARE(choice.meal, MealCorner::Nothing);
    // The order of the pairs matters. The first pass expects "Nothing", proving that the cancelled
    // index 2 was dropped, and keeps Mark; the second expects to see that mark choice and replaces
    // it with FirstLetter.
    for (const auto& [index, kept] :
         {std::pair{2, MealCorner::Mark}, {1, MealCorner::FirstLetter}}) {
        QString shown;
        WhenUp("PlaceCardGraphic", [&](TemplateDialog* d) {
            auto* meal = d->control<QComboBox>(MealChoice);
            shown = meal->currentText();
            meal->setCurrentIndex(index);
            // OK asks for a table number before anything else, so one is typed to let the meal
            // choice be kept.
            TypeTable(d, QStringLiteral("4"));
            Click(d, dlg::IdOk);
        });
        choice = ChoosePlaceCardGraphic(nullptr);
        QVERIFY(choice.confirmed);
        QCOMPARE(choice.meal, kept);
        QCOMPARE(KeptPlaceCardMeal(), kept);
        QCOMPARE(shown, kept == MealCorner::Mark ? QStringLiteral("Nothing")
                                                 : QStringLiteral("A mark for each meal"));
    }
    QVERIFY(Boxes().isEmpty());
}

// Table numbers pass 99: a number of three or more digits is taken whole.
void TestPlaceCardDialog::tableBoxTakesFiveCharacters() {
    QVERIFY(AddTable(1));
    QVERIFY(Seat(1, 1, 1));
    SetPlaceCardChoiceForTests(QStringLiteral("Bells"), 0);
    WhenUp("PlaceCardGraphic", [](TemplateDialog* d) {
        // Seven characters are typed and the first five stay, so the result is 10503 and not
        // 1050321.
        TypeTable(d, QStringLiteral("1050321"));
        Click(d, dlg::IdOk);
    });
    const PlaceCardChoice choice = ChoosePlaceCardGraphic(nullptr);
    QVERIFY(choice.confirmed);
    QCOMPARE(choice.table, 10503);
}

void TestPlaceCardDialog::help() {
    QVERIFY(AddTable(1));
    QVERIFY(Seat(1, 1, 1));
    bool focusBack = false;
    WhenUp("PlaceCardGraphic", [&](TemplateDialog* d) {
        // Cleared once the dialog is up, so a context left from earlier cannot be the one
        // requested.
        HelpContext = 0;
        d->control(Couple)->setFocus();
        TypeTable(d, QStringLiteral("1")); // focus and typing in the box
        // Moves the focus off the table box, so that finding it there after the Help click shows
        // it was brought back.
        d->control(Bells)->setFocus();
        Click(d, Help);
        QWidget* focus = d->focusWidget();
        focusBack =
            focus && (focus == d->control(Table) || focus->parentWidget() == d->control(Table));
        Click(d, dlg::IdCancel);
    });
    ChoosePlaceCardGraphic(nullptr);
    QCOMPARE(HelpRequests(), QList<quint32>{3407});
    QVERIFY(focusBack);
}

// At two pixels to a dialog unit the buttons are 106 pixels square and each
// picture sits at ((106 - w) / 2, (106 - h) / 2), unscaled. The button with
// the focus has a grey dotted rounded outline; the others have none.
void TestPlaceCardDialog::picturesCentredWithFocusMark() {
    // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the
    // base height, so 8 by 16 gives two pixels each way. This has to be set before the dialog is
    // built.
    dlg::DialogUnits::setBaseUnitsForTests(QSize(8, 16));
    PlaceCardGraphicDialog dialog;
    dialog.show();
    // The focus mark needs the focus, and the focus needs the active window.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.control(Bells)->setFocus();
    // Focus can arrive through the event loop, so this polls for it; grabbing too early could miss
    // the outline.
    QTRY_VERIFY(dialog.control(Bells)->hasFocus());
    // Relies on the picture buttons' ids running without a gap from Couple to None.
    for (int id = Couple; id <= None; ++id) {
        QWidget* button = dialog.control(id);
        QCOMPARE(button->size(), QSize(106, 106));
        // Both images are brought to the same format without alpha, so the comparison further down
        // is about colours only.
        const QImage shot = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage picture =
            PictureImage(PlaceCardGraphicName(id)).convertToFormat(QImage::Format_RGB32);
        const QPoint at((106 - picture.width()) / 2, (106 - picture.height()) / 2);
        QCOMPARE(shot.copy(QRect(at, picture.size())), picture);
        // The outline's top edge, away from the rounded corners.
        int grey = 0;
        // Looks at 66 pixels of row 1, from x = 20 to 85. A solid line would count 66 and fail the
        // upper limit of 60, while a missing one would count 0.
        for (int x = 20; x < 86; ++x) {
            grey += shot.pixel(x, 1) == qRgb(127, 127, 127) ? 1 : 0;
        }
        if (id == Bells) {
            QVERIFY2(grey > 10 && grey < 60, qPrintable(QString::number(grey))); // dotted
        } else {
            QCOMPARE(grey, 0);
        }
    }
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(TestPlaceCardDialog)
#include "tst_placecarddialog.moc"
