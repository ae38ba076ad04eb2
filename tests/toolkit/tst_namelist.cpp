// SPDX-License-Identifier: GPL-3.0-or-later
// The name list: its order, the buttons that need a line, the results it
// queues to its owner, and the line the keys leave selected.
#include "toolkit/NameListDialog.h"

#include "store/Post.h"
#include "support/DialogSession.h"
#include "support/ModalScript.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Messages.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeySequence>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <QWidget>
#include <QtTest>

#include <utility>

namespace {

using namespace tmpl;

// Records the results a name list queues to its owner.
class ResultCatcher : public QWidget {
  public:
    // Pairs of action number and line text, in the order they arrive. The numbers are compared as
    // plain ints, so they can stand in a test table.
    QList<std::pair<int, QString>> results;

  protected:
    // Keeps NameListResult messages and hands the rest on to QWidget, other message numbers
    // included, so the owner still behaves as an ordinary widget. Returning true marks the event
    // as handled.
    bool event(QEvent* event) override {
        if (event->type() == post::MessageEvent::eventType()) {
            auto* message = static_cast<post::MessageEvent*>(event);
            if (message->message() == msg::NameListResult) {
                // The static_cast rests on the message number alone. It holds only while
                // NameListResult is carried by a NameListResultEvent.
                auto* result = static_cast<NameListResultEvent*>(message);
                results << std::pair{int(result->action()), result->line()};
                return true;
            }
        }
        return QWidget::event(event);
    }
};

} // namespace

// Drives a real name list through a script. Each test builds an owner and a list, registers a
// callback under "NameList", and lets RunDialog open the dialog and run it. The callback presses
// keys or buttons and copies out what it sees. The checks follow after RunDialog returns, together
// with the results delivered to the owner.
class TestNameList : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void nameListSortsWithoutCase();
    void nameListNeedsASelection_data();
    void nameListNeedsASelection();
    void nameListActions_data();
    void nameListActions();
    void nameListCurrentLineIsSelected_data();
    void nameListCurrentLineIsSelected();
    void nameListShowsLinesAsAListBox_data();
    void nameListShowsLinesAsAListBox();

  private:
    DialogSession m_session;
};

// QTest calls init and cleanup around each data row, not just each function, so a message box
// recorded by one row is not meant to be counted in the next.
void TestNameList::init() {
    m_session.begin();
}

void TestNameList::cleanup() {
    m_session.end();
}

void TestNameList::nameListSortsWithoutCase() {
    QWidget owner;
    NameListDialog list(&owner);
    list.AddName("baker (#2)");
    list.AddName("Adams (#1)");
    // An empty name must not become a line: nine names are added here and eight are expected
    // below.
    list.AddName("");
    list.AddName("Carter (#3)");
    list.AddName("Baker (#4)");
    // Accents stand beside their letters.
    list.AddName(QString::fromUtf8("Zoë (#5)"));
    list.AddName(QString::fromUtf8("Ábrego (#6)"));
    list.AddName(QString::fromUtf8("Núñez-Gómez (#7)"));
    list.AddName("Nyberg (#8)");
    QCOMPARE(HelpContext, quint32(3901));
    Script script;
    QStringList shown;
    script.On("NameList", [&](TemplateDialog* d) {
        // The lines are copied out before Close is clicked, so the comparison can wait until the
        // dialog has finished.
        shown = Lines(d, namelist::List);
        Click(d, namelist::Close);
    });
    RunDialog(list, script);
    // Comparing character codes would fail here. "Baker (#4)" would come before "baker (#2)", and
    // Ábrego would land after Zoë. Without case the two Bakers tie on the name, so the number
    // decides, 2 before 4. Ábrego precedes Adams because b comes before d, and Núñez precedes
    // Nyberg because u comes before y.
    QCOMPARE(shown, (QStringList{"Ábrego (#6)", "Adams (#1)", "baker (#2)", "Baker (#4)",
                                 "Carter (#3)", "Núñez-Gómez (#7)", "Nyberg (#8)", "Zoë (#5)"}));
}

void TestNameList::nameListNeedsASelection_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("Edit") << int(namelist::Edit) << "You need to select a name to edit first";
    QTest::newRow("Delete") << int(namelist::Delete) << "You need to select a name to delete first";
    QTest::newRow("Print") << int(namelist::Print) << "You need to select a name to print first";
}

void TestNameList::nameListNeedsASelection() {
    QFETCH(int, button);
    QFETCH(QString, text);
    // An empty list still opens; the three buttons ask for a line first and
    // the list stays open; Close then works.
    QWidget owner;
    NameListDialog list(&owner);
    Script script;
    bool stillOpen = false;
    script.On("NameList", [&](TemplateDialog* d) {
        // The answer is set before the click, so that a box raised by the click finds it ready and
        // does not wait for a user.
        MessageBox::setNextAnswer(notify::AnswerOk);
        Click(d, button);
        // Visibility is read between the refused button and Close, since after Close it would say
        // nothing about the button. The flag starts as false, so a script that never ran also
        // fails the test.
        stillOpen = d->isVisible();
        Click(d, namelist::Close);
    });
    RunDialog(list, script);
    QVERIFY(stillOpen);
    // The whole list of boxes is compared, so a second box, for instance one raised by Close,
    // fails the test as well.
    QCOMPARE(Boxes(), QStringList{"Names...: " + text});
    QCOMPARE(MessageBox::shown()[0].icon, notify::Icon::Stop);
}

// The "how" column is also an instruction to the test: "button N" clicks control N, and the other
// texts name a key or mouse gesture. Edit gives 0, Add -1, Delete -2, Close -3 and Print -4,
// whichever way the action is reached. Add and Close must send an empty line even though one is
// selected.
void TestNameList::nameListActions_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("withLine");
    QTest::newRow("Edit button") << "button 102" << 0 << true;
    QTest::newRow("Enter") << "enter" << 0 << true;
    QTest::newRow("double-click") << "double-click" << 0 << true;
    QTest::newRow("Add") << "button 103" << -1 << false;
    QTest::newRow("Delete button") << "button 104" << -2 << true;
    QTest::newRow("Delete key on the Help button") << "delete key" << -2 << true;
    QTest::newRow("Close") << "button 106" << -3 << false;
    QTest::newRow("Print") << "button 107" << -4 << true;
}

void TestNameList::nameListActions() {
    QFETCH(QString, how);
    QFETCH(int, action);
    QFETCH(bool, withLine);
    // 90 letters and the five characters of " (#7)" make 95. The result carries the first 80, so
    // the expected text is 80 letters and the number is cut off.
    const QString longLine = QString(90, 'x') + " (#7)";
    ResultCatcher owner;
    NameListDialog list(&owner);
    list.AddName("Adams (#1)");
    list.AddName(longLine);
    Script script;
    bool queuedWhileOpen = true;
    script.On("NameList", [&](TemplateDialog* d) {
        // The list opens with its first line selected. Choosing the second one shows that the
        // result follows the selection and not the opening state.
        SelectLine(d, namelist::List, longLine);
        auto* view = d->control<QListWidget>(namelist::List);
        if (how == "enter") {
            QTest::keyClick(view, Qt::Key_Return);
        } else if (how == "double-click") {
            DoubleClickRow(view, view->currentRow());
        } else if (how == "delete key") {
            // The key goes to the Help button, so Delete has to work without the focus being on
            // the list.
            QTest::keyClick(d->control(namelist::Help), Qt::Key_Delete);
            // Delete reaches the dialog as a posted message, so it is delivered here, before the
            // script ends. Naming d leaves events posted to the owner in the queue, which the
            // check below depends on.
            QCoreApplication::sendPostedEvents(d);
        } else {
            // mid(7) skips the word "button" and its space, so "button 102" gives 102.
            Click(d, how.mid(7).toInt());
        }
        // The result is queued, not handled while the list is open.
        queuedWhileOpen = owner.results.isEmpty();
    });
    RunDialog(list, script);
    QVERIFY(queuedWhileOpen);
    // Delivers whatever is still queued for the owner, so the results are complete before they are
    // counted.
    QCoreApplication::sendPostedEvents(&owner);
    // A failed QCOMPARE returns from the test, so the indexing below never touches an empty list.
    QCOMPARE(owner.results.size(), 1);
    QCOMPARE(owner.results[0].first, action);
    QCOMPARE(owner.results[0].second, withLine ? longLine.left(80) : QString());
    QVERIFY(Boxes().isEmpty());
}

// The "edited" column is the line that Edit must report once the keys have been pressed. It shows
// that moving the current line also moves the selection.
void TestNameList::nameListCurrentLineIsSelected_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("edited");
    const QStringList three{"Adams (#1)", "Baker (#2)", "Carter (#3)"};
    const QStringList one{"Adams (#1)"};
    QTest::newRow("as opened") << three << QList<int>{} << "Adams (#1)";
    QTest::newRow("Down") << three << QList<int>{Qt::Key_Down} << "Baker (#2)";
    // Starting at row 0, the keys lead to rows 1, 2 and back to 1, which is Baker.
    QTest::newRow("Down, Down, Up")
        << three << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up} << "Baker (#2)";
    QTest::newRow("End") << three << QList<int>{Qt::Key_End} << "Carter (#3)";
    QTest::newRow("End, Home") << three << QList<int>{Qt::Key_End, Qt::Key_Home} << "Adams (#1)";
    QTest::newRow("a letter") << three << QList<int>{Qt::Key_C} << "Carter (#3)";
    // In a Qt item view Ctrl+Space can take the mark off the current line. Here the mark has to
    // stay, or Edit would have no line to act on. Key and modifier are packed into one int to fit
    // the column.
    QTest::newRow("Ctrl+Space keeps the mark")
        << three << QList<int>{(Qt::CTRL | Qt::Key_Space).toCombined()} << "Adams (#1)";
    // With a single line the keys have nowhere to go, so the selection has to be there from the
    // opening and cannot come from a move.
    QTest::newRow("one family, Down") << one << QList<int>{Qt::Key_Down} << "Adams (#1)";
    QTest::newRow("one family, Home") << one << QList<int>{Qt::Key_Home} << "Adams (#1)";
}

void TestNameList::nameListCurrentLineIsSelected() {
    QFETCH(QStringList, lines);
    QFETCH(QList<int>, keys);
    QFETCH(QString, edited);
    ResultCatcher owner;
    NameListDialog list(&owner);
    for (const QString& line : lines) {
        list.AddName(line);
    }
    Script script;
    QStringList unselected;
    script.On("NameList", [&](TemplateDialog* d) {
        auto* view = d->control<QListWidget>(namelist::List);
        // Notes the step after which the selection was wrong instead of asserting. A QTest check
        // in here would return from the lambda alone, and the script would carry on.
        const auto check = [&](const QString& after) {
            const QListWidgetItem* current = view->currentItem();
            // The null test comes first because the other two conditions need a current line.
            // Exactly one line may be selected, and it must be the current one.
            if (!current || !current->isSelected() || view->selectedItems().size() != 1) {
                unselected << after;
            }
        };
        check("opening");
        for (int key : keys) {
            // Undoes the packing of the data rows. Key_Down comes out with no modifier, Ctrl+Space
            // as Key_Space with the Control modifier.
            const auto combination = QKeyCombination::fromCombined(key);
            QTest::keyClick(view, combination.key(), combination.keyboardModifiers());
            check(QKeySequence(key).toString());
        }
        // Edit acts on the line the keys reached, with no box.
        Click(d, namelist::Edit);
    });
    RunDialog(list, script);
    QCoreApplication::sendPostedEvents(&owner);
    QCOMPARE(unselected, QStringList());
    QCOMPARE(Boxes(), QStringList());
    // One comparison covers three things: a single result arrived, its action is 0, and its line
    // is the expected one.
    QCOMPARE(owner.results, (QList<std::pair<int, QString>>{{0, edited}}));
}

void TestNameList::nameListShowsLinesAsAListBox_data() {
    QTest::addColumn<QStringList>("lines");
    // The letter put in front fixes where the long line sorts: "A" places it before Baker, "B"
    // between Adams and Carter.
    const QString wide = QString(90, 'x') + " (#9)";
    QTest::newRow("plain names") << QStringList{"Adams (#1)", "Baker (#2)", "Carter (#3)"};
    QTest::newRow("accents") << QStringList{QString::fromUtf8("Ábrego (#6)"),
                                            QString::fromUtf8("Núñez-Gómez (#7)"),
                                            QString::fromUtf8("Zoë (#5)"), "Zoller (#8)"};
    // Characters the list's font has no glyph for come from another font
    // (or none), whose line may be taller or shorter.
    QTest::newRow("other scripts") << QStringList{"Adams (#1)",
                                                  QString::fromUtf8("李 (#2)"),
                                                  "Baker (#3)",
                                                  QString::fromUtf8("Ωmega ☂ (#4)"),
                                                  QString::fromUtf8("王小明 (#5)"),
                                                  QString::fromUtf8("अनुच्छेद (#6)"),
                                                  QString::fromUtf8("ثعلب 😀 (#7)")};
    // The name with the newline still counts as one row, so three rows are expected.
    QTest::newRow("a line break") << QStringList{"Adams (#1)", "Baker\nCarter (#2)", "Dunn (#3)"};
    QTest::newRow("wider than the box, first")
        << QStringList{"A" + wide, "Baker (#2)", "Carter (#3)"};
    QTest::newRow("wider than the box, later")
        << QStringList{"Adams (#1)", "B" + wide, "Carter (#3)"};
    QStringList many;
    for (int i = 1; i <= 60; ++i) {
        // Both %1 marks take the same padded number, so 7 gives "Family 007 (#007)". The zeros
        // keep text order equal to number order.
        many << QStringLiteral("Family %1 (#%1)").arg(i, 3, 10, QLatin1Char('0'));
    }
    // Sorts after the Family lines, so the row with mixed scripts is at the bottom, where the
    // second picture is taken.
    many << QString::fromUtf8("Zhang 张 (#61)");
    QTest::newRow("more than the box shows") << many;
}

void TestNameList::nameListShowsLinesAsAListBox() {
    QFETCH(QStringList, lines);
    // The lines are placed and drawn exactly as a list box with the standard
    // delegate places and draws them: the same rows in the same places, the
    // same pixels in sight, at the top and scrolled to the end.
    QWidget owner;
    NameListDialog list(&owner);
    for (const QString& line : lines) {
        list.AddName(line);
    }
    Script script;
    QList<QRect> rows;
    QList<QRect> standardRows;
    QList<QImage> shown;
    QList<QImage> standard;
    script.On("NameList", [&](TemplateDialog* d) {
        auto* view = d->control<QListWidget>(namelist::List);
        // Records the row places and then two pictures, one at the top and one at the end. It runs
        // once for each delegate on the same view, so font, size and selection stay equal and only
        // the delegate differs.
        const auto take = [view](QList<QRect>& places, QList<QImage>& images) {
            const int width = view->viewport()->width();
            for (int row = 0; row < view->count(); ++row) {
                // The part of the row in the box's width, where it is in sight.
                const QRect place = view->visualItemRect(view->item(row));
                // A row may be wider than the viewport, and the width out of sight is not
                // compared. The clip uses the row's own top and height, so rows below the visible
                // part keep their full vertical place.
                places << place.intersected(QRect(0, place.top(), width, place.height()));
            }
            view->scrollToTop();
            images << view->viewport()->grab().toImage();
            view->scrollToBottom();
            images << view->viewport()->grab().toImage();
            // Row places depend on the scroll position, so the list goes back to the top before
            // the next call measures it.
            view->scrollToTop();
        };
        take(rows, shown);
        // The dialog's own delegate has to be measured before this replaces it. A view does not
        // own its delegate, so the view is passed as parent to have it deleted.
        view->setItemDelegate(new QStyledItemDelegate(view));
        take(standardRows, standard);
        Click(d, namelist::Close);
    });
    RunDialog(list, script);
    // Without this count, two equally empty lists of places would pass the next comparison.
    QCOMPARE(rows.size(), lines.size());
    QCOMPARE(rows, standardRows);
    QCOMPARE(shown.size(), 2);
    QVERIFY2(shown[0] == standard[0], "the list at its top differs");
    QVERIFY2(shown[1] == standard[1], "the list scrolled to its end differs");
}

QTEST_MAIN(TestNameList)
#include "tst_namelist.moc"
