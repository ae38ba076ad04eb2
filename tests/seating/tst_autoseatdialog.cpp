// SPDX-License-Identifier: GPL-3.0-or-later
// Automatic seating as the user reaches it: the floor plan's context menu
// and shortcut, the question for an unsaved plan, the dialog's wishes kept
// between runs with the choice of sides, the question before a wish of the
// other kind replaces a pair's wish, the preview (its size kept) and what
// Apply writes, and the question before everyone's seats are replaced.
#include "seating/AutoSeatDialog.h"
#include "seating/SeatEditWindow.h"
#include "seating/SeatingLayoutDialog.h"
#include "seating/SeatingTemplates.h"

#include "help/ShowHelp.h"
#include "store/Catalogue.h"
#include "store/Errors.h"
#include "store/Replies.h"
#include "store/Wishes.h"
#include "support/DataDir.h"
#include "toolkit/HelpContexts.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Settings.h"
#include "toolkit/SharedControls.h"

#include "DialogSteps.h"
#include "SeatingData.h"
#include "support/TemporaryDirOnUse.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace seatdata;
using namespace tmpl;

namespace {

// Drives automatic seating through its real dialogs and checks what is shown, asked and stored. A
// test arms its steps with WhenUp before the call that opens a dialog, because RunAutoSeating and
// the click on Preview come back only after the dialog has closed; steps for the preview are
// therefore nested in those of the seating dialog. Answers to message boxes are likewise set
// before the click that raises them. Every test starts on a new data directory, and cleanup also
// fails it for dialogs that were missed or message box problems.
void ChooseFamily(TemplateDialog* d, int id, const QString& line) {
    auto* combo = d->control<QComboBox>(id);
    QVERIFY(combo);
    const int at = combo->findText(line);
    QVERIFY2(at >= 0, qPrintable(line));
    combo->setCurrentIndex(at);
}

// Fills in both families and the kind, then clicks the add button. That click may raise the
// question about a wish of the other kind, so a test expecting it sets the answer before calling
// this.
void AddWish(TemplateDialog* d, const QString& first, int kind, const QString& second) {
    ChooseFamily(d, seatguests::First, first);
    d->control<QComboBox>(seatguests::KindOfWish)->setCurrentIndex(kind == wish::KeepApart ? 1 : 0);
    ChooseFamily(d, seatguests::Second, second);
    Click(d, seatguests::AddWish);
}

// Gives seats the form SeatRows() uses, family, member and table, so that plan and stored rows can
// be compared. The result is sorted as text; the stored rows need the same sort first, as their
// order is not the plan's.
QStringList RowsOf(const std::vector<autoseat::Seat>& seats) {
    QStringList rows;
    for (const autoseat::Seat& seat : seats) {
        rows << QStringLiteral("%1 %2 %3").arg(seat.familyId).arg(seat.memberId).arg(seat.tableId);
    }
    rows.sort();
    return rows;
}

// Finds the menu entry by its exact text, so rewording the entry makes this answer null.
QAction* SeatAction(SeatingLayoutDialog* layout) {
    for (QAction* action : layout->area()->actions()) {
        if (action->text() == QLatin1String("Seat guests automatically...")) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

class TestAutoSeatDialog : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void contextMenuWithShortcut();
    void unsavedPlanAsksFirst_data();
    void unsavedPlanAsksFirst();
    void nothingToSeat_data();
    void nothingToSeat();
    void previewThenApply();
    void otherKindOfWishAsksFirst_data();
    void otherKindOfWishAsksFirst();
    void sidesChoiceKeptBetweenRuns();
    void previewGrowsAndKeepsItsSize();
    void declinedGuestsLeftOut_data();
    void declinedGuestsLeftOut();
    void everyoneAsksBeforeReplacing();
    void helpShowsItsTopic();

  private:
    // Baker (2), Bennett (3), Okafor (2) and tables 1 and 2 of four seats,
    // Ann Baker already at table 2.
    void makeWedding();
    std::unique_ptr<SeatingLayoutDialog> showLayout();

    // Made anew by init() and dropped by cleanup(), so no guests, tables or wishes pass from one
    // test to the next.
    std::unique_ptr<DataDir> m_dir;
    TemporaryDirOnUse m_config; // the settings file's place
};

void TestAutoSeatDialog::initTestCase() {
    QVERIFY(m_config.isValid());
    // Has to come before any QSettings object is made, as existing ones keep their path. It sends
    // the settings to a temporary folder instead of the user's own.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config.path());
    MessageBox::install();
    MessageBox::setTestMode(true);
    SharedControls::install();
    // Installing a null handler hands back the one in use, which the filter below passes its
    // messages on to. It is static because a lambda used as a plain function pointer cannot
    // capture a local.
    static const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            // Drops only messages with this text about mouse grabbing; everything else reaches the
            // earlier handler unchanged.
            if (!text.contains(QLatin1String("does not support grabbing the mouse"))) {
                previous(type, context, text);
            }
        });
}

// The data directory must exist before the wedding record is opened in it.
void TestAutoSeatDialog::init() {
    MessageBox::reset();
    MissedDialogs().clear();
    m_dir = std::make_unique<DataDir>();
    QVERIFY(m_dir->ok());
    OpenWeddingRecord();
}

void TestAutoSeatDialog::cleanup() {
    // The long-lived tables are closed while their directory still exists. The checks come last
    // because a failing QVERIFY2 returns at once and would skip the clearing up.
    CloseLongLivedTables();
    m_dir.reset();
    QVERIFY2(MissedDialogs().isEmpty(), qPrintable(MissedDialogs().join(", ")));
    QVERIFY2(MessageBox::problems().isEmpty(), qPrintable(MessageBox::problems().join('\n')));
}

void TestAutoSeatDialog::makeWedding() {
    AddFamily(1, "Baker", {"Ann", "Bob"});
    AddFamily(2, "Bennett", {"Cy", "Di", "Ed"});
    AddFamily(3, "Okafor", {"Fay", "Gus"});
    // Numbers drawn from the counter, as the floor plan draws them.
    const std::int16_t first = NextID(wedd::TableID);
    // On a new data directory the counter gives 1 and then 2, which the literal table number in
    // Seat() below and the expected texts of the tests rely on.
    const std::int16_t second = NextID(wedd::TableID);
    StorePlan({Entry(first, 10, 10, 1, 4), Entry(second, 60, 10, 1, 4)});
    Seat(1, 1, 2);
}

// Answers null when the window does not appear in time, so callers check the pointer before using
// it.
std::unique_ptr<SeatingLayoutDialog> TestAutoSeatDialog::showLayout() {
    auto dialog = std::make_unique<SeatingLayoutDialog>(nullptr);
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog.get())) {
        return nullptr;
    }
    return dialog;
}

void TestAutoSeatDialog::contextMenuWithShortcut() {
    makeWedding();
    auto layout = showLayout();
    QVERIFY(layout);
    QCOMPARE(layout->area()->contextMenuPolicy(), Qt::ActionsContextMenu);
    QAction* action = SeatAction(layout.get());
    QVERIFY(action);
    QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    QVERIFY(action->isShortcutVisibleInContextMenu());
    // The shortcut works anywhere in the floor plan (once it is the active
    // window, as it is for the user pressing the keys).
    layout->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(layout.get()));
    // Armed before the key press, since the shortcut opens a modal dialog that something must
    // close.
    WhenUp("AutoSeat", [](TemplateDialog* d) { Click(d, dlg::IdCancel); });
    QTest::keyClick(layout.get(), Qt::Key_G, Qt::ControlModifier);
    QTRY_COMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(MissedDialogs().isEmpty());
    QCOMPARE(SeatRows(), QStringList{"1 1 2"}); // Cancel writes nothing
    Click(layout.get(), dlg::IdCancel);
}

void TestAutoSeatDialog::unsavedPlanAsksFirst_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("yes: saved, then the dialog") << int(notify::AnswerYes);
    QTest::newRow("no: the dialog over the saved layout") << int(notify::AnswerNo);
    QTest::newRow("cancel: back to the floor plan") << int(notify::AnswerCancel);
}

void TestAutoSeatDialog::unsavedPlanAsksFirst() {
    QFETCH(int, answer);
    makeWedding();
    auto layout = showLayout();
    QVERIFY(layout);
    // A third table, not yet saved.
    Click(layout.get(), seatinglayout::Add);
    // After Add, a click on the floor plan puts the new table there, which leaves the plan changed
    // but not stored.
    QTest::mouseClick(layout->area(), Qt::LeftButton, {}, QPoint(200, 100));
    QVERIFY(layout->area()->isChanged());
    // Taken before the question, so it holds the two saved tables that No and Cancel must leave as
    // they are.
    const QStringList stored = TableRows();
    MessageBox::setNextAnswer(answer);
    bool dialogShown = false;
    // After Cancel no seating dialog is expected, so no step is armed for one and dialogShown has
    // to stay false.
    if (answer != notify::AnswerCancel) {
        WhenUp("AutoSeat", [&](TemplateDialog* d) {
            dialogShown = true;
            Click(d, dlg::IdCancel);
        });
    }
    SeatAction(layout.get())->trigger();
    // Boxes() gives each message as its title, a colon and the text.
    QCOMPARE(Boxes(), QStringList{"Attention!: Save changes to the seating layout first?\r\n"
                                  "Guests are seated at the tables of the saved layout."});
    QCOMPARE(MessageBox::shown().first().buttons, notify::Buttons::YesNoCancel);
    QCOMPARE(dialogShown, answer != notify::AnswerCancel);
    if (answer == notify::AnswerYes) {
        QCOMPARE(TableRows().size(), 3);
        QVERIFY(!layout->area()->isChanged());
        // The saved table is kept, with whatever seats it gets, if the layout
        // is cancelled now.
        Click(layout.get(), dlg::IdCancel);
        QCOMPARE(TableRows().size(), 3);
    } else {
        // The third table is still only on the plan: the stored rows match the earlier two and the
        // plan still counts as changed.
        QCOMPARE(TableRows(), stored);
        QVERIFY(layout->area()->isChanged());
        Click(layout.get(), dlg::IdCancel);
    }
}

void TestAutoSeatDialog::nothingToSeat_data() {
    QTest::addColumn<bool>("guests");
    QTest::addColumn<bool>("tables");
    QTest::addColumn<QString>("box");
    // Each row leaves out just one of the two things needed, so the box shown tells which check
    // refused.
    QTest::newRow("no guests")
        << false << true << "There are no guests on file yet.\r\nPlease add some guests first.";
    QTest::newRow("no tables") << true << false
                               << "There are no tables in the saved seating layout.\r\n"
                                  "Please add some tables first.";
}

void TestAutoSeatDialog::nothingToSeat() {
    QFETCH(bool, guests);
    QFETCH(bool, tables);
    QFETCH(QString, box);
    if (guests) {
        AddFamily(1, "Baker", {"Ann"});
    }
    if (tables) {
        StorePlan({Entry(1, 10, 10)});
    }
    MessageBox::setNextAnswer(notify::AnswerOk);
    // False stands for a run that applied nothing, here because it ended before the seating dialog
    // opened.
    QVERIFY(!RunAutoSeating(nullptr));
    QCOMPARE(Boxes(), QStringList{QStringLiteral("Seat Guests Automatically: ") + box});
    QCOMPARE(SeatRows(), QStringList{});
}

void TestAutoSeatDialog::previewThenApply() {
    makeWedding();
    std::vector<autoseat::Seat> previewed;
    QStringList seatingLines;
    QStringList problemLines;
    WhenUp("AutoSeat", [&](TemplateDialog* d) {
        QVERIFY(d->isChecked(seatguests::Unseated));
        QVERIFY(d->isChecked(seatguests::SidesShare));
        AddWish(d, "Bennett (#2)", wish::KeepApart, "Okafor (#3)");
        AddWish(d, "Baker (#1)", wish::KeepTogether, "Okafor (#3)");
        // Okafor and Baker already have a wish to be together, so the next one, with the pair
        // named the other way round, raises a question.
        MessageBox::setNextAnswer(notify::AnswerYes);
        AddWish(d, "Okafor (#3)", wish::KeepApart, "Baker (#1)"); // the pair's wish replaced
        // The replaced wish keeps its place in the list and names the family with the lower number
        // first, although Okafor was chosen first.
        QCOMPARE(ColumnLines(d, seatguests::Wishes),
                 (QStringList{"Keep apart: Bennett and Okafor", "Keep apart: Baker and Okafor"}));
        WhenUp("SeatPreview", [&](TemplateDialog* p) {
            // Copied out while the preview is up, because the dialog is gone by the time the
            // checks below run.
            previewed = static_cast<AutoSeatPreview*>(p)->plan().seats;
            seatingLines = ColumnLines(p, seatpreview::Seating);
            problemLines = ColumnLines(p, seatpreview::Problems);
            Click(p, dlg::IdOk);
        });
        Click(d, seatguests::Preview);
    });
    QVERIFY(RunAutoSeating(nullptr));
    QVERIFY(MissedDialogs().isEmpty());
    // Okafor, kept apart from both Bennett and Ann Baker (at table 2), cannot
    // be met at either table; Bob Baker joins Ann rather than split Baker.
    // Which of the two wishes breaks is the seating's choice (keeping this
    // one would break the other), so the note claims no more.
    QCOMPARE(seatingLines,
             (QStringList{"Table 1: 3 of 4 seats", "    Bennett, Cy", "    Bennett, Di",
                          "    Bennett, Ed", "Table 2: 4 of 4 seats", "    Baker, Bob",
                          "    Okafor, Fay", "    Okafor, Gus"}));
    QCOMPARE(problemLines, QStringList{"Keep apart: Baker and Okafor both at table 2: no better "
                                       "seating was found"});
    QStringList expected = RowsOf(previewed);
    // Ann keeps the seat she had, so she is not in the plan and her row is added by hand: six
    // planned seats and hers make seven. This is also why table 2 shows 4 of 4 seats with only
    // three names under it.
    expected << QStringLiteral("1 1 2");
    expected.sort();
    QStringList rows = SeatRows();
    rows.sort();
    QCOMPARE(rows, expected);
    // The wishes are kept for the next run.
    std::vector<WishRow> wishes;
    QVERIFY(LoadWishes(wishes));
    // Stored with the lower family number first and in order of the pair, so {1, 3} precedes {2,
    // 3} although it was entered later. The next run lists the wishes in this order.
    QVERIFY(wishes == (std::vector<WishRow>{{1, 3, wish::KeepApart}, {2, 3, wish::KeepApart}}));
    WhenUp("AutoSeat", [](TemplateDialog* d) {
        QCOMPARE(ColumnLines(d, seatguests::Wishes),
                 (QStringList{"Keep apart: Baker and Okafor", "Keep apart: Bennett and Okafor"}));
        Click(d, dlg::IdCancel);
    });
    QVERIFY(!RunAutoSeating(nullptr));
}

void TestAutoSeatDialog::otherKindOfWishAsksFirst_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("line");
    // Each row names the kind entered first, the answer, the question expected and the one wish
    // that must be left afterwards.
    QTest::newRow("together over apart, yes")
        << int(wish::KeepApart) << int(notify::AnswerYes)
        << "Bennett and Okafor are to be kept apart.\r\nKeep them together instead?"
        << "Keep together: Bennett and Okafor";
    QTest::newRow("together over apart, no")
        << int(wish::KeepApart) << int(notify::AnswerNo)
        << "Bennett and Okafor are to be kept apart.\r\nKeep them together instead?"
        << "Keep apart: Bennett and Okafor";
    QTest::newRow("apart over together, yes")
        << int(wish::KeepTogether) << int(notify::AnswerYes)
        << "Bennett and Okafor are to be kept together.\r\nKeep them apart instead?"
        << "Keep apart: Bennett and Okafor";
}

void TestAutoSeatDialog::otherKindOfWishAsksFirst() {
    QFETCH(int, first);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(QString, line);
    makeWedding();
    // The kind opposite to the first, which is what brings up the question.
    const int second = first == wish::KeepApart ? wish::KeepTogether : wish::KeepApart;
    WhenUp("AutoSeat", [&](TemplateDialog* d) {
        AddWish(d, "Bennett (#2)", first, "Okafor (#3)");
        // A pair counts as the same in either order, so this neither asks nor adds a second line.
        AddWish(d, "Okafor (#3)", first, "Bennett (#2)"); // the same wish again: no question
        QVERIFY(Boxes().isEmpty());
        MessageBox::setNextAnswer(answer);
        AddWish(d, "Okafor (#3)", second, "Bennett (#2)");
        QCOMPARE(Boxes(), QStringList{QStringLiteral("Seat Guests Automatically: ") + question});
        // Yes swaps the wish and No keeps the old one; either way a single line remains for the
        // pair.
        QCOMPARE(ColumnLines(d, seatguests::Wishes), QStringList{line});
        Click(d, dlg::IdCancel);
    });
    QVERIFY(!RunAutoSeating(nullptr));
    QVERIFY(MissedDialogs().isEmpty());
}

void TestAutoSeatDialog::sidesChoiceKeptBetweenRuns() {
    makeWedding();
    WhenUp("AutoSeat", [&](TemplateDialog* d) {
        QVERIFY(d->isChecked(seatguests::SidesShare));
        // The box is cleared, a preview is opened and both dialogs are cancelled. Nothing is
        // applied, yet the next run must start with the box still cleared.
        Click(d, seatguests::SidesShare);
        QVERIFY(!d->isChecked(seatguests::SidesShare));
        WhenUp("SeatPreview", [](TemplateDialog* p) { Click(p, dlg::IdCancel); });
        Click(d, seatguests::Preview);
        Click(d, dlg::IdCancel);
    });
    QVERIFY(!RunAutoSeating(nullptr));
    // Kept like the wishes: the next run starts from it, and back.
    WhenUp("AutoSeat", [&](TemplateDialog* d) {
        QVERIFY(!d->isChecked(seatguests::SidesShare));
        Click(d, seatguests::SidesShare);
        WhenUp("SeatPreview", [](TemplateDialog* p) { Click(p, dlg::IdCancel); });
        Click(d, seatguests::Preview);
        Click(d, dlg::IdCancel);
    });
    QVERIFY(!RunAutoSeating(nullptr));
    WhenUp("AutoSeat", [&](TemplateDialog* d) {
        // The second run ticked the box again, so both directions of the change are shown to last.
        QVERIFY(d->isChecked(seatguests::SidesShare));
        Click(d, dlg::IdCancel);
    });
    QVERIFY(!RunAutoSeating(nullptr));
    QVERIFY(MissedDialogs().isEmpty());
}

void TestAutoSeatDialog::previewGrowsAndKeepsItsSize() {
    {
        // Forgets any size kept earlier, so that the preview first opens at its smallest. The
        // block ends the settings object, which writes the removal out, before a dialog reads
        // them.
        const std::unique_ptr<QSettings> settings(NewSettings());
        settings->remove(QStringLiteral("SeatingPreview"));
    }
    makeWedding();
    QSize smallest;
    QSize seatingList;
    QSize bigger;
    WhenUp("AutoSeat", [&](TemplateDialog* d) {
        WhenUp("SeatPreview", [&](TemplateDialog* p) {
            smallest = p->size();
            // The size it first opens at is also its lower limit; the window may only grow from
            // there.
            QCOMPARE(p->minimumSize(), smallest);
            QVERIFY(p->maximumWidth() > smallest.width());
            QVERIFY(p->isSizeGripEnabled());
            auto* seating = p->control<QListWidget>(seatpreview::Seating);
            auto* problems = p->control<QListWidget>(seatpreview::Problems);
            seatingList = seating->size();
            const QRect ok = p->control(dlg::IdOk)->geometry();
            const QRect problemsAt = problems->geometry();
            bigger = smallest + QSize(120, 90);
            p->resize(bigger);
            // Waits for the size, as the window system may apply a resize later.
            QTRY_COMPARE(p->size(), bigger);
            // All the added width goes to both lists, but the 90 pixels of height are shared: 60
            // to the seating list and 30 to the problems.
            QCOMPARE(seating->size(), seatingList + QSize(120, 60));
            // The top edge moves down by 60 and the bottom by 90, so the list starts lower and is
            // 30 taller.
            QCOMPARE(problems->geometry(), problemsAt.adjusted(0, 60, 120, 90));
            // The button follows the right edge by 120 and does not move down with the bottom.
            QCOMPARE(p->control(dlg::IdOk)->geometry(), ok.translated(120, 0));
            Click(p, dlg::IdCancel);
        });
        Click(d, seatguests::Preview);
        WhenUp("SeatPreview", [&](TemplateDialog* p) {
            QCOMPARE(p->size(), bigger); // opens again at the size it was given
            Click(p, dlg::IdCancel);
        });
        Click(d, seatguests::Preview);
        Click(d, dlg::IdCancel);
    });
    QVERIFY(!RunAutoSeating(nullptr));
    QVERIFY(MissedDialogs().isEmpty());
    // A default QSize is invalid, so this fails if the preview's steps never ran and their checks
    // were never made.
    QVERIFY(smallest.isValid());
}

void TestAutoSeatDialog::declinedGuestsLeftOut_data() {
    QTest::addColumn<bool>("leaveOut");
    QTest::newRow("left out (the default)") << true;
    QTest::newRow("seated when the box is cleared") << false;
}

void TestAutoSeatDialog::declinedGuestsLeftOut() {
    QFETCH(bool, leaveOut);
    makeWedding();
    QVERIFY(CreateDetailsTable());
    // Members are numbered in the order makeWedding() lists them, so family 2, member 2 is Di and
    // member 3 is Ed.
    QVERIFY(SaveMemberDetails(2, 2, {reply::Declined, 0, {}}));  // Di Bennett
    QVERIFY(SaveMemberDetails(2, 3, {reply::Attending, 0, {}})); // Ed Bennett
    bool checkedAtFirst = false;
    QStringList seatingLines;
    WhenUp("AutoSeat", [&](TemplateDialog* d) {
        checkedAtFirst = d->isChecked(seatguests::LeaveOutDeclined);
        if (!leaveOut) {
            // The box starts ticked, so one click clears it and brings declined guests back into
            // the seating.
            Click(d, seatguests::LeaveOutDeclined);
        }
        WhenUp("SeatPreview", [&](TemplateDialog* p) {
            seatingLines = ColumnLines(p, seatpreview::Seating);
            // Back in the seating dialog: Cancel there too.
            WhenUp("AutoSeat", [](TemplateDialog* again) { Click(again, dlg::IdCancel); });
            // Cancel closes only the preview and leads back to the seating dialog, where the step
            // armed just above cancels as well.
            Click(p, dlg::IdCancel);
        });
        Click(d, seatguests::Preview);
    });
    QVERIFY(!RunAutoSeating(nullptr));
    QVERIFY(MissedDialogs().isEmpty());
    QVERIFY(checkedAtFirst);
    // An empty list would also lack Di and let the next check pass for the wrong reason.
    QVERIFY(!seatingLines.isEmpty());
    QCOMPARE(seatingLines.contains(QStringLiteral("    Bennett, Di")), !leaveOut);
    // Ed is attending and must be seated in both rows, so leaving out Di does not cost the rest of
    // the family their places.
    QVERIFY(seatingLines.contains(QStringLiteral("    Bennett, Ed")));
}

void TestAutoSeatDialog::everyoneAsksBeforeReplacing() {
    makeWedding();
    // Holds Ann's row alone, which must still be the only one after the answer No.
    const QStringList before = SeatRows();
    std::vector<autoseat::Seat> previewed;
    WhenUp("AutoSeat", [&](TemplateDialog* d) {
        Click(d, seatguests::Everyone);
        WhenUp("SeatPreview", [&](TemplateDialog* p) {
            previewed = static_cast<AutoSeatPreview*>(p)->plan().seats;
            // The first OK is answered No and the second Yes, so one preview shows both that
            // refusing writes nothing and that agreeing applies the plan.
            MessageBox::setNextAnswer(notify::AnswerNo);
            Click(p, dlg::IdOk); // No: the preview stays, nothing written
            QVERIFY(p->isVisible());
            QCOMPARE(SeatRows(), before);
            MessageBox::setNextAnswer(notify::AnswerYes);
            Click(p, dlg::IdOk);
        });
        Click(d, seatguests::Preview);
    });
    QVERIFY(RunAutoSeating(nullptr));
    QCOMPARE(Boxes().size(), 2);
    QVERIFY(Boxes().first().startsWith(QLatin1String("Attention!: Replace the current seats?")));
    // Everyone means all 2 + 3 + 2 guests, including Ann, who already had a seat.
    QCOMPARE(previewed.size(), size_t{7});
    QStringList rows = SeatRows();
    rows.sort();
    // Unlike previewThenApply(), no row is added for Ann: her old seat is replaced, and the stored
    // rows are exactly the plan's.
    QCOMPARE(rows, RowsOf(previewed));
}

void TestAutoSeatDialog::helpShowsItsTopic() {
    makeWedding();
    QList<quint32> asked;
    // Catches the help request and reports it as handled, keeping only the topic number.
    SetHelpRequestForTests([&asked](const QString&, HelpViewer::Command, quint32 context) {
        asked << context;
        return true;
    });
    WhenUp("AutoSeat", [](TemplateDialog* d) {
        Click(d, seatguests::Help);
        Click(d, dlg::IdCancel);
    });
    QVERIFY(!RunAutoSeating(nullptr));
    // The hook refers to the local list, so it has to be taken out before this function returns.
    SetHelpRequestForTests({});
    QCOMPARE(asked, QList<quint32>{helpctx::AutoSeat});
}

// Supplies main() with the application object that the dialogs need. The moc file is included
// below because a Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestAutoSeatDialog)
#include "tst_autoseatdialog.moc"
