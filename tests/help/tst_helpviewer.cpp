// SPDX-License-Identifier: GPL-3.0-or-later
// The help viewer as the program uses it: requests for contents, context
// topics and help on help; refusals of missing or damaged files; quitting;
// navigation; and use while a modal dialog runs.
#include "help/HelpViewer.h"
#include "support/DataDir.h"
#include "toolkit/HelpContexts.h"
#include "store/ProgramDir.h"
#include "support/TemporaryDirOnUse.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

using Command = HelpViewer::Command;

const QString MainHelp = QStringLiteral("NUPTOVA.HLP");

// The title the main help file gives the topic of a context number.
QString TitleFor(quint32 context) {
    // Reads the help file directly and not through the viewer, so expected titles follow the help
    // text when it is edited. The result is empty both when the file fails to load and when no
    // topic has the number.
    HelpFile file;
    if (!file.load(ProgramFile(MainHelp))) {
        return {};
    }
    const int t = file.topicForContext(context);
    return t < 0 ? QString() : file.topic(t).title;
}

void Flush() {
    // Objects given to deleteLater are destroyed here explicitly, because processEvents called
    // outside a running event loop leaves them waiting. Tests that expect a QPointer to become
    // null depend on this step.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QPushButton* Button(HelpViewer* viewer, const char* name) {
    // The buttons are found by object name, so renaming one in the viewer breaks these tests. The
    // result is null when there is no such button.
    return viewer->findChild<QPushButton*>(QString::fromLatin1(name));
}

// A click as a user makes it, through the window system, so that a window
// closed to input by a modal dialog does not get it.
void UserClick(QWidget* widget) {
    // The click goes to the native window, which exists only once the widget has been shown.
    // Sending it to the widget itself would bypass the blocking by modal dialogs that the dialog
    // tests are about.
    QWindow* window = widget->window()->windowHandle();
    QVERIFY(window);
    // The position has to be in window coordinates, so the centre of the widget is mapped up to
    // its top-level window.
    QTest::mouseClick(window, Qt::LeftButton, {},
                      widget->mapTo(widget->window(), widget->rect().center()));
}

QRect Available() {
    // The available area leaves out space the desktop keeps for itself, such as a task bar, so it
    // can be smaller than the screen and need not start at 0,0.
    return QGuiApplication::primaryScreen()->availableGeometry();
}

QString Describe(const QRect& frame) {
    return QStringLiteral("help window at %1,%2 %3x%4 on a screen of %5x%6")
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(Available().width())
        .arg(Available().height());
}

} // namespace

// The viewer is a single shared window reached through static calls, so the tests here depend on
// cleanup closing it between them. The order of the slots matters as well, since the last test
// leaves a remembered window position behind.
class TestHelpViewer : public QObject {
    Q_OBJECT

    TemporaryDirOnUse m_dir;

    // Returns the full path, or an empty string when the file cannot be opened. The file is closed
    // as the function returns, so the bytes are on disk before a viewer loads it, and the
    // directory lasts as long as the test object.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            return {};
        }
        f.write(bytes);
        return path;
    }

  private slots:
    // Runs once before the other tests and their data functions, which already call ProgramFile
    // and so need the program directory to be set.
    void initTestCase() { SetProgramDirectoryForTests(ProgramDir()); }

    // Runs after each test and each data row, even a failed one. Quitting takes no file name and
    // succeeds with no viewer open, and the flush finishes the deletion, so the next row starts
    // without a window.
    void cleanup() {
        HelpViewer::request(QString(), Command::Quit);
        Flush();
        QVERIFY(!HelpViewer::instance());
    }

    void opensTheTopicOfAContextNumber_data() {
        QTest::addColumn<quint32>("context");
        QTest::newRow("guest last name") << helpctx::GuestLastName;
        QTest::newRow("budgeted field 3") << helpctx::BudgetBudgeted3;
        QTest::newRow("table seats") << helpctx::TableSeats;
        // Menu entries get their help number through ForCommand, so this row checks the mapping
        // from a command number as well as the topic itself.
        QTest::newRow("menu Guests") << helpctx::ForCommand(1011);
        QTest::newRow("Exit") << helpctx::CmdExit;
        QTest::newRow("system menu Size") << helpctx::SysSize;
    }
    void opensTheTopicOfAContextNumber() {
        QFETCH(quint32, context);
        const QString title = TitleFor(context);
        // An empty title would make the startsWith check below pass for whatever page is shown, so
        // a number without a topic has to fail here.
        QVERIFY(!title.isEmpty());
        QVERIFY(HelpViewer::request(MainHelp, Command::Context, context));
        HelpViewer* viewer = HelpViewer::instance();
        QVERIFY(viewer);
        QVERIFY(viewer->isVisible());
        QCOMPARE(viewer->currentFile(), ProgramFile(MainHelp));
        QCOMPARE(viewer->currentTopicTitle(), title);
        QVERIFY(viewer->browser()->toPlainText().startsWith(title));
        QVERIFY(viewer->notice().isEmpty());
        QCOMPARE(viewer->windowTitle(), QStringLiteral("Orvelle's Wedding Planner Help"));
    }

    void showsTheContents_data() {
        QTest::addColumn<QString>("file");
        // The command is stored as an int in the table and cast back to the enum in the test.
        QTest::addColumn<int>("command");
        QTest::addColumn<quint32>("context");
        QTest::addColumn<QString>("title");
        QTest::newRow("contents") << MainHelp << int(Command::Contents) << 0u
                                  << QStringLiteral("Contents");
        // Context 0 asks for the contents. It cannot hide a topic, since HelpFile refuses a topic
        // with the number 0.
        QTest::newRow("context 0")
            << MainHelp << int(Command::Context) << 0u << QStringLiteral("Contents");
        QTest::newRow("tips") << QStringLiteral("TIPS.HLP") << int(Command::Contents) << 0u
                              << QStringLiteral("Wedding Planning Tips");
        QTest::newRow("etiquette") << QStringLiteral("ETIQUETT.HLP") << int(Command::Contents) << 0u
                                   << QStringLiteral("Wedding Etiquette");
        QTest::newRow("help on help") << QStringLiteral("WINHELP.HLP") << int(Command::HelpOnHelp)
                                      << 0u << QStringLiteral("Using Help");
        // With no file name given, help on help falls back to a file of its own and shows the same
        // contents as the row above.
        QTest::newRow("help on help, default file")
            << QString() << int(Command::HelpOnHelp) << 0u << QStringLiteral("Using Help");
        QTest::newRow("absolute path")
            << ProgramFile(QStringLiteral("TIPS.HLP")) << int(Command::Contents) << 0u
            << QStringLiteral("Wedding Planning Tips");
    }
    void showsTheContents() {
        QFETCH(QString, file);
        QFETCH(int, command);
        QFETCH(quint32, context);
        QFETCH(QString, title);
        QVERIFY(HelpViewer::request(file, Command(command), context));
        HelpViewer* viewer = HelpViewer::instance();
        QVERIFY(viewer && viewer->isVisible());
        // Each row ends on a topic with the same name, so the title is what tells the files apart.
        QCOMPARE(viewer->currentTopicName(), QStringLiteral("contents"));
        QCOMPARE(viewer->currentTopicTitle(), title);
    }

    void aNumberWithoutTopicShowsTheContentsWithANote() {
        // The main help file has no topic for 2500. The request still counts as a success, because
        // there is something to show, and the notice tells the reader that it is not what was
        // asked for.
        QVERIFY(HelpViewer::request(MainHelp, Command::Context, 2500));
        HelpViewer* viewer = HelpViewer::instance();
        QVERIFY(viewer);
        QCOMPARE(viewer->currentTopicName(), QStringLiteral("contents"));
        QVERIFY(!viewer->notice().isEmpty());
        // The next topic shown clears the note.
        QVERIFY(HelpViewer::request(MainHelp, Command::Context, helpctx::GuestPhone));
        QVERIFY(viewer->notice().isEmpty());
    }

    void refusesFilesItCannotUse_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("command");
        // The damaged files are made from the real main help file, so they differ from a file the
        // viewer accepts only in the damage itself.
        QFile sound(ProgramFile(MainHelp));
        QVERIFY(sound.open(QIODevice::ReadOnly));
        const QByteArray good = sound.readAll();
        QByteArray flipped = good;
        // One bit in the middle changes and the length stays the same, so the size gives no hint
        // of the damage.
        flipped[flipped.size() / 2] = char(flipped.at(flipped.size() / 2) ^ 0x20);
        // The missing file is tried with a full path here and with a bare name in the next row,
        // since the two are located in different ways.
        QTest::newRow("missing") << m_dir.filePath(QStringLiteral("NONE.HLP"))
                                 << int(Command::Context);
        QTest::newRow("missing, relative")
            << QStringLiteral("NOSUCH.HLP") << int(Command::Contents);
        QTest::newRow("help on help missing")
            << QStringLiteral("NOWINHLP.HLP") << int(Command::HelpOnHelp);
        QTest::newRow("truncated")
            << writeFile(QStringLiteral("TRUNC.HLP"), good.left(good.size() / 3))
            << int(Command::Context);
        QTest::newRow("one byte changed")
            << writeFile(QStringLiteral("FLIP.HLP"), flipped) << int(Command::Context);
        // All 5000 bytes are 0x5A, so the file does not even begin with the signature of a help
        // file.
        QTest::newRow("garbage") << writeFile(QStringLiteral("JUNK.HLP"), QByteArray(5000, '\x5A'))
                                 << int(Command::Contents);
        QTest::newRow("empty") << writeFile(QStringLiteral("EMPTY.HLP"), QByteArray())
                               << int(Command::Contents);
    }
    void refusesFilesItCannotUse() {
        QFETCH(QString, file);
        QFETCH(int, command);
        // Nothing is shown when no viewer was open ...
        QVERIFY(!HelpViewer::request(file, Command(command), helpctx::GuestPhone));
        QVERIFY(!HelpViewer::instance());
        // ... and an open viewer is left exactly as it was.
        QVERIFY(HelpViewer::request(MainHelp, Command::Context, helpctx::VendorQuote));
        HelpViewer* viewer = HelpViewer::instance();
        const QString title = viewer->currentTopicTitle();
        const QString text = viewer->browser()->toPlainText();
        QVERIFY(!HelpViewer::request(file, Command(command), helpctx::GuestPhone));
        // The same window must still be there. A viewer that was closed and opened again would
        // lose its history, even if it showed the same topic.
        QCOMPARE(HelpViewer::instance(), viewer);
        QVERIFY(viewer->isVisible());
        QCOMPARE(viewer->currentFile(), ProgramFile(MainHelp));
        QCOMPARE(viewer->currentTopicTitle(), title);
        QCOMPARE(viewer->browser()->toPlainText(), text);
    }

    void quitClosesTheViewer() {
        QVERIFY(HelpViewer::request(MainHelp, Command::Contents));
        // A QPointer turns null when the viewer is destroyed, so it can be tested after the window
        // is gone, which a plain pointer could not.
        QPointer<HelpViewer> viewer = HelpViewer::instance();
        QVERIFY(viewer && viewer->isVisible());
        QVERIFY(HelpViewer::request(MainHelp, Command::Quit));
        // The viewer may be hidden now and destroyed later, so both states are accepted at this
        // point. After the flush it has to be gone.
        QVERIFY(!viewer || !viewer->isVisible());
        Flush();
        QVERIFY(!viewer);
        QVERIFY(!HelpViewer::instance());
        // Quitting with no viewer open is no failure, and help opens again afterwards.
        QVERIFY(HelpViewer::request(MainHelp, Command::Quit));
        QVERIFY(HelpViewer::request(MainHelp, Command::Contents));
        QVERIFY(HelpViewer::instance() && HelpViewer::instance()->isVisible());
    }

    void oneWindowServesEveryRequest() {
        QVERIFY(HelpViewer::request(MainHelp, Command::Contents));
        HelpViewer* viewer = HelpViewer::instance();
        QVERIFY(HelpViewer::request(QStringLiteral("ETIQUETT.HLP"), Command::Contents));
        // The window is reused for another file, so a pointer to the viewer stays valid from one
        // request to the next as long as nobody closes it.
        QCOMPARE(HelpViewer::instance(), viewer);
        QCOMPARE(viewer->currentFile(), ProgramFile(QStringLiteral("ETIQUETT.HLP")));
        QCOMPARE(viewer->windowTitle(), QStringLiteral("Wedding Etiquette"));
    }

    void theUserClosingTheWindowEndsIt() {
        QVERIFY(HelpViewer::request(MainHelp, Command::Contents));
        QPointer<HelpViewer> viewer = HelpViewer::instance();
        // Closing the window destroys the viewer once the pending deletion has run. The next
        // request must then create a new one and not reach for the old.
        Button(viewer, "close")->click();
        Flush();
        QVERIFY(!viewer);
        QVERIFY(HelpViewer::request(MainHelp, Command::Context, helpctx::GuestNotes));
        QCOMPARE(HelpViewer::instance()->currentTopicTitle(), TitleFor(helpctx::GuestNotes));
    }

    void linksBackForwardAndContents() {
        QVERIFY(HelpViewer::request(MainHelp, Command::Context, helpctx::MemberRsvp));
        HelpViewer* viewer = HelpViewer::instance();
        QPushButton* back = Button(viewer, "back");
        QPushButton* forward = Button(viewer, "forward");
        // The viewer is new and shows its first topic, so there is nothing behind it and nothing
        // ahead.
        QVERIFY(!back->isEnabled());
        QVERIFY(!forward->isEnabled());

        // A link within the file, then one into the etiquette guide.
        QVERIFY(viewer->followLink(QUrl(QStringLiteral("#member-entry"))));
        QCOMPARE(viewer->currentTopicName(), QStringLiteral("member-entry"));
        QVERIFY(viewer->followLink(QUrl(QStringLiteral("ETIQUETT.HLP#rsvp"))));
        QCOMPARE(viewer->currentFile(), ProgramFile(QStringLiteral("ETIQUETT.HLP")));
        QCOMPARE(viewer->currentTopicName(), QStringLiteral("rsvp"));
        QVERIFY(back->isEnabled());

        // Going back crosses from the etiquette guide to the main file, so a history entry has to
        // hold the file as well as the topic.
        back->click();
        QCOMPARE(viewer->currentFile(), ProgramFile(MainHelp));
        QCOMPARE(viewer->currentTopicName(), QStringLiteral("member-entry"));
        QVERIFY(forward->isEnabled());
        forward->click();
        QCOMPARE(viewer->currentTopicName(), QStringLiteral("rsvp"));
        QVERIFY(!forward->isEnabled());

        // Contents is the contents of the book being read; going somewhere new
        // drops what lay ahead.
        Button(viewer, "contents")->click();
        QCOMPARE(viewer->currentFile(), ProgramFile(QStringLiteral("ETIQUETT.HLP")));
        QCOMPARE(viewer->currentTopicName(), QStringLiteral("contents"));
        // The history now holds four entries: the first topic, member-entry, rsvp and the contents
        // of the guide. Two steps back lead to member-entry in the main file, which is why "#keys"
        // is looked up there. Following it drops the last two entries, so forward has nowhere to
        // go.
        QVERIFY(viewer->back());
        QVERIFY(viewer->back());
        QVERIFY(viewer->followLink(QUrl(QStringLiteral("#keys"))));
        QVERIFY(!viewer->forward());
        QCOMPARE(viewer->currentTopicName(), QStringLiteral("keys"));

        // Links that lead nowhere change nothing.
        QVERIFY(!viewer->followLink(QUrl(QStringLiteral("#no-such-topic"))));
        QVERIFY(!viewer->followLink(QUrl(QStringLiteral("MISSING.HLP#contents"))));
        QCOMPARE(viewer->currentTopicName(), QStringLiteral("keys"));
        QVERIFY(!viewer->notice().isEmpty());
    }

    void clickingALinkInTheTopicFollowsIt() {
        // The expected topic at the end is the target of the first link in this topic, so a change
        // to the help text that puts another link first also changes this test.
        QVERIFY(HelpViewer::request(MainHelp, Command::Context, helpctx::WeddingDate));
        HelpViewer* viewer = HelpViewer::instance();
        QTextBrowser* browser = viewer->browser();
        // Keys go to the browser with the focus: that takes the active window.
        QVERIFY(QTest::qWaitForWindowActive(viewer));
        // Tab to the first link of the topic and follow it with Enter.
        browser->setFocus();
        QTest::keyClick(browser, Qt::Key_Tab);
        QTest::keyClick(browser, Qt::Key_Return);
        QCOMPARE(viewer->currentTopicName(), QStringLiteral("typing"));
    }

    void searchListsTheTopicsWithAllTheWords() {
        QVERIFY(HelpViewer::request(MainHelp, Command::Contents));
        HelpViewer* viewer = HelpViewer::instance();
        auto* box = viewer->findChild<QLineEdit*>(QStringLiteral("search"));
        // The case of the words does not matter, but each one has to occur. The wedding note is
        // left out because it lacks "shower", while "Gifts Info" is found although its title has
        // neither word, so the body text is searched too.
        box->setText(QStringLiteral("thank-you SHOWER"));
        QTest::keyClick(box, Qt::Key_Return);
        // A page of search results is no topic of the file and therefore has an empty topic name.
        // It still takes a place in the history, as the step back further down shows.
        QVERIFY(viewer->currentTopicName().isEmpty());
        const QString page = viewer->browser()->toPlainText();
        QVERIFY(page.contains(QStringLiteral("Shower gift thank-you note")));
        QVERIFY(page.contains(QStringLiteral("Gifts Info")));
        QVERIFY(!page.contains(QStringLiteral("Wedding gift thank-you note")));
        // The list leads to the topic, and Back returns to the list.
        QVERIFY(viewer->followLink(QUrl(QStringLiteral("#gift-shower-thanks"))));
        QCOMPARE(viewer->currentTopicName(), QStringLiteral("gift-shower-thanks"));
        QVERIFY(viewer->back());
        QCOMPARE(viewer->browser()->toPlainText(), page);

        viewer->search(QStringLiteral("zzxqv"));
        QVERIFY(viewer->browser()->toPlainText().contains(QStringLiteral("No topic contains")));
    }

    // F1 in a dialog opens help while the dialog runs modally; the help window
    // must take the user's clicks then, and outlive the dialog.
    void staysUsableWhileAModalDialogRuns() {
        // The viewer is opened before the dialog, so it is an existing window that the modal
        // dialog would block, not one created while the dialog was already running.
        QVERIFY(HelpViewer::request(MainHelp, Command::Context, helpctx::GuestAddress));
        QPointer<HelpViewer> viewer = HelpViewer::instance();

        QDialog dialog;
        dialog.resize(300, 200);
        bool clickedThrough = false;
        // The timer fires once exec has started its event loop, so the steps inside run while the
        // dialog is modal. Code placed after exec would run too late for that.
        QTimer::singleShot(0, &dialog, [&] {
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QCOMPARE(QApplication::activeModalWidget(), &dialog);
            QVERIFY(HelpViewer::request(MainHelp, Command::Context, helpctx::GuestPhone));
            QVERIFY(QTest::qWaitForWindowExposed(viewer));
            // The dialog stays the modal window the rest of the program sees.
            QCOMPARE(QApplication::activeModalWidget(), &dialog);
            // The click passes through the window system, so it is lost if the dialog still blocks
            // the help window. The topic then stays the same and the flag remains false.
            UserClick(Button(viewer, "contents"));
            clickedThrough = viewer->currentTopicName() == QLatin1String("contents");
            dialog.accept();
        });
        dialog.exec();
        // Deletions that were put off while the dialog ran are carried out now, so the checks
        // below see whether the viewer really outlives it.
        Flush();
        QVERIFY(clickedThrough);
        QVERIFY(viewer);
        QVERIFY(viewer->isVisible());
        // A viewer that was still a child of the dialog would be destroyed along with it.
        QVERIFY(!viewer->parentWidget());
        // Free again: clicks reach it with no dialog open.
        UserClick(Button(viewer, "back"));
        QCOMPARE(viewer->currentTopicTitle(), TitleFor(helpctx::GuestPhone));
    }

    // F1 in a dialog opened from a dialog: when the inner one closes, the
    // help window goes on working beside the outer one.
    void followsTheOuterDialogWhenAnInnerOneCloses() {
        QDialog outer;
        bool usableBesideOuter = false;
        QTimer::singleShot(0, &outer, [&] {
            QDialog inner(&outer);
            // The second timer waits for the loop of the inner dialog, so help is requested with
            // two modal dialogs open and the inner one on top.
            QTimer::singleShot(0, &inner, [&] {
                QVERIFY(HelpViewer::request(MainHelp, Command::Context, helpctx::FamilyFill));
                inner.accept();
            });
            // Returns when the inner dialog has been accepted, while the loop of the outer one is
            // still running underneath. The events handled next give the viewer the chance to
            // react to the change.
            inner.exec();
            QCoreApplication::processEvents();
            HelpViewer* viewer = HelpViewer::instance();
            QVERIFY(viewer && viewer->isVisible());
            QVERIFY(QTest::qWaitForWindowExposed(viewer));
            // The outer dialog is the modal one again, so the click that follows gets through only
            // if the viewer has moved from the inner dialog to this one.
            QCOMPARE(QApplication::activeModalWidget(), &outer);
            UserClick(Button(viewer, "contents"));
            usableBesideOuter = viewer->currentTopicName() == QLatin1String("contents");
            outer.accept();
        });
        outer.exec();
        QVERIFY(usableBesideOuter);
    }

    void aDialogDeletedUnderTheViewerLeavesItUsable() {
        // The dialog is created on the heap so that the test can choose when it is destroyed, here
        // after its loop has ended and while the viewer is still open.
        auto* dialog = new QDialog;
        QPointer<HelpViewer> viewer;
        QTimer::singleShot(0, dialog, [&] {
            QVERIFY(HelpViewer::request(MainHelp, Command::Context, helpctx::NameList));
            viewer = HelpViewer::instance();
            dialog->reject();
        });
        dialog->exec();
        // If the viewer were owned by the dialog, this would destroy it as well, and the QPointer
        // checked below would be null.
        delete dialog;
        Flush();
        QVERIFY(viewer);
        QVERIFY(viewer->isVisible());
        QCOMPARE(viewer->currentTopicTitle(), TitleFor(helpctx::NameList));
    }

    // Opened for a window, the viewer comes up with its frame on the screen,
    // beside the window when there is room, else over part of it; never in
    // the screen's corner with its title bar above the edge.
    void opensBesideOrOverItsOwner_data() {
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<bool>("modal");
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("frameless"); // the owner, as a maximised window can be
        // The owner covers x from 10 to 209 in this row and from 590 to 789 in the next, so the
        // free space lies on opposite sides.
        QTest::newRow("dialog with room on its right")
            << QRect(10, 300, 200, 150) << true << "right" << false;
        QTest::newRow("dialog with room on its left")
            << QRect(590, 300, 200, 150) << true << "left" << false;
        QTest::newRow("dialog with no room beside it")
            << QRect(150, 150, 500, 300) << true << "over" << false;
        // The owner fills the whole available area, so no place beside it is left and the viewer
        // has to lie over it.
        QTest::newRow("the main window")
            << QRect(QPoint(), Available().size()) << false << "over" << false;
        // Its frame guessed from an owner without one: the viewer's own frame,
        // once known, still lies wholly on the screen.
        QTest::newRow("an owner without a frame")
            << QRect(QPoint(), Available().size()) << false << "over" << true;
    }

    void opensBesideOrOverItsOwner() {
        QFETCH(QRect, owner);
        QFETCH(bool, modal);
        QFETCH(QString, where);
        QFETCH(bool, frameless);
        // The frame is copied out while the viewer is open for its owner. If a check inside the
        // lambda fails, the rectangle stays null, and the containment check further down then
        // fails too.
        QRect frame;
        const auto ask = [&] {
            // In the modal rows the owner is the running dialog, otherwise the active window. It
            // has to be on the screen before help is requested, since the viewer is placed in
            // relation to it.
            QVERIFY(QTest::qWaitForWindowExposed(QApplication::activeModalWidget()
                                                     ? QApplication::activeModalWidget()
                                                     : QApplication::activeWindow()));
            QVERIFY(HelpViewer::request(MainHelp, Command::Context, helpctx::GuestAddress));
            HelpViewer* viewer = HelpViewer::instance();
            QVERIFY(viewer);
            QVERIFY(QTest::qWaitForWindowExposed(viewer));
            // The size of the window frame may be known only after the window system has shown the
            // window, and the position can still be corrected then. The check is therefore
            // repeated until it holds or the time runs out.
            QTRY_VERIFY(Available().contains(viewer->frameGeometry()));
            frame = viewer->frameGeometry();
        };
        if (modal) {
            QDialog dialog;
            dialog.setGeometry(owner);
            QTimer::singleShot(0, &dialog, [&] {
                ask();
                dialog.accept();
            });
            dialog.exec();
        } else {
            QWidget window(nullptr, frameless ? Qt::FramelessWindowHint : Qt::WindowFlags());
            window.setGeometry(owner);
            window.show();
            window.activateWindow();
            // The lambda looks up the owner as the active window, which could be null before the
            // window has been activated.
            QVERIFY(QTest::qWaitForWindowActive(&window));
            ask();
        }
        const QRect available = Available();
        QVERIFY2(available.contains(frame), qPrintable(Describe(frame)));
        QVERIFY2(frame.topLeft() != available.topLeft(), qPrintable(Describe(frame)));
        if (where == "right") {
            // The right edge of a QRect is its last pixel, 209 for an owner at 10 with a width of
            // 200, so the viewer has to start at 210 or later and may not overlap.
            QVERIFY2(frame.left() > owner.right(), qPrintable(Describe(frame)));
        } else if (where == "left") {
            QVERIFY2(frame.right() < owner.left(), qPrintable(Describe(frame)));
        } else {
            // Over the owner, below its top, so that its title stays in view.
            QVERIFY2(frame.intersects(owner) && frame.top() > owner.top(),
                     qPrintable(Describe(frame)));
        }
    }

    // Where the user puts the window is where it opens again in this run.
    // (Last of the tests: the place is kept for the rest of the run.)
    void opensWhereTheUserLastPutIt() {
        // Opens help for a dialog at the given place, runs act with the viewer while the dialog is
        // modal, and then closes the dialog. The final flush destroys a viewer that act has
        // closed, so the next call gets a new window.
        const auto openFor = [](const QRect& owner, const std::function<void(HelpViewer*)>& act) {
            QDialog dialog;
            dialog.setGeometry(owner);
            QTimer::singleShot(0, &dialog, [&] {
                QVERIFY(QTest::qWaitForWindowExposed(&dialog));
                QVERIFY(HelpViewer::request(MainHelp, Command::Context, helpctx::GuestPhone));
                HelpViewer* viewer = HelpViewer::instance();
                QVERIFY(viewer);
                QVERIFY(QTest::qWaitForWindowExposed(viewer));
                act(viewer);
                dialog.accept();
            });
            dialog.exec();
            Flush();
        };
        const QRect left(10, 300, 200, 150);
        const QRect right(590, 300, 200, 150);
        // The rectangles are kept by value out here, because the viewers they were taken from are
        // gone when they are compared.
        QRect first;
        QRect second;
        QRect moved;
        // Not moved: the next opening is beside the next owner.
        openFor(left, [&](HelpViewer* viewer) {
            first = viewer->frameGeometry();
            UserClick(Button(viewer, "close"));
        });
        openFor(right, [&](HelpViewer* viewer) {
            second = viewer->frameGeometry();
            // The user moves and sizes it, then closes it.
            viewer->move(60, 70);
            viewer->resize(620, 450);
            // The move and the new size have to be processed before the frame is read and the
            // window closed, or the values kept here might still be the old ones.
            QCoreApplication::processEvents();
            moved = viewer->frameGeometry();
            UserClick(Button(viewer, "close"));
        });
        QVERIFY2(first.left() > left.right(), qPrintable(Describe(first)));
        QVERIFY2(second.right() < right.left(), qPrintable(Describe(second)));
        QRect third;
        // This owner is the one from the first opening, where the viewer came up on its right.
        // Getting the moved frame instead shows that the user's choice of place and size comes
        // before the placement beside the owner.
        openFor(left, [&](HelpViewer* viewer) { third = viewer->frameGeometry(); });
        // For a top-level window move sets the corner of the frame, not of the content, so the
        // frame has to start at exactly 60,70.
        QCOMPARE(moved.topLeft(), QPoint(60, 70));
        QCOMPARE(third, moved);
    }
};

// Widgets need a full QApplication, so these tests require a windowing platform, unlike the file
// format tests.
QTEST_MAIN(TestHelpViewer)
#include "tst_helpviewer.moc"
