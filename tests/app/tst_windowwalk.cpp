// SPDX-License-Identifier: GPL-3.0-or-later
// Every window the planner opens, reached the way a user reaches it from the
// main window: each is walked as it shows, through Qt's accessibility
// interface (every element a user acts on has a name) and through its
// controls' mnemonics (no Alt+letter twice in one window), and the menus
// are walked item by item. Every dialog template in the sources has to be
// among the windows walked, so a new dialog cannot be left out.
#include "app/MainWindow.h"
#include "app/SpeedBar.h"
#include "app/WeddingFolders.h"
#include "budget/BudgetWindow.h"
#include "device/RecordingDevice.h"
#include "guests/GuestCsvCommands.h"
#include "guests/GuestTemplates.h"
#include "help/ShowHelp.h"
#include "maintenance/Maintenance.h"
#include "print/PrintPreview.h"
#include "seating/AutoSeatDialog.h"
#include "seating/SeatEditWindow.h"
#include "seating/SeatingLayoutDialog.h"
#include "seating/SeatingTemplates.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Errors.h"
#include "store/ProgramDir.h"
#include "support/DataDir.h"
#include "support/WindowChecks.h"
#include "toolkit/Commands.h"
#include "toolkit/MessageBox.h"
#include "toolkit/NameListDialog.h"
#include "toolkit/PanelFrame.h"
#include "toolkit/Shell.h"
#include "toolkit/TemplateDialog.h"

#include "ShellFixture.h"
#include "guests/MenuChoicesDialog.h"
#include "seating/SeatingData.h"
#include "support/TemporaryDirOnUse.h"

#include <QAccessible>
#include <QApplication>
#include <QDirIterator>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

using namespace windowchecks;

namespace {

// Walks every window as it shows and keeps what it found.
class Walker : public QObject {
  public:
    Walker() { qApp->installEventFilter(this); }
    ~Walker() override { qApp->removeEventFilter(this); }

    void walk(QWidget* window, const QString& name) {
        int interactive = 0;
        m_problems << UnnamedElements(window, &interactive) << WindowClashes(window);
        m_walked.insert(name);
        m_interactive += interactive;
    }

    QStringList problems() const { return m_problems; }
    const QSet<QString>& walked() const { return m_walked; }
    int interactive() const { return m_interactive; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const Qt::WindowType type = widget->windowType();
            if (widget->isWindow() && type != Qt::ToolTip && type != Qt::Popup) {
                // Queued: a dialog fills its controls as it is first shown,
                // after this event.
                QPointer<QWidget> window = widget;
                QMetaObject::invokeMethod(
                    this,
                    [this, window] {
                        if (window && window->isVisible()) {
                            walk(window, NameOf(window));
                        }
                    },
                    Qt::QueuedConnection);
            }
        }
        return false;
    }

  private:
    static QString NameOf(QWidget* window) {
        return window->objectName().isEmpty()
                   ? QString::fromLatin1(window->metaObject()->className())
                   : window->objectName();
    }

    QStringList m_problems;
    QSet<QString> m_walked;
    int m_interactive = 0;
};

// Acts on each modal window as it comes up on top, by its name: what the
// user does there. The action runs queued, so that windows it opens in turn
// are met by the same driver; a window without a rule is closed as Esc
// closes it.
class Driver : public QObject {
  public:
    using Rule = std::function<void(QDialog*)>;

    Driver() {
        connect(&m_poll, &QTimer::timeout, this, &Driver::look);
        m_poll.start(5);
    }
    void on(const QString& name, Rule rule) { m_rules[name] = std::move(rule); }
    // How often a window of that name has come up since the last reset().
    int count(const QString& name) const { return m_counts.value(name); }
    void reset() { m_counts.clear(); }
    // Dialogs that stayed open after their turn.
    const QStringList& stuck() const { return m_stuck; }

  private:
    void look() {
        auto* top = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A dialog made where a closed one was is a new one: pointers to
        // closed dialogs are dropped first.
        m_seen.erase(std::remove_if(m_seen.begin(), m_seen.end(),
                                    [](const Seen& seen) { return seen.dialog.isNull(); }),
                     m_seen.end());
        for (Seen& s : m_seen) {
            if (s.dialog != top) {
                s.since.restart();
            }
        }
        if (!top || !top->isVisible()) {
            return;
        }
        const auto seen = std::find_if(m_seen.begin(), m_seen.end(),
                                       [top](const Seen& s) { return s.dialog == top; });
        if (seen != m_seen.end()) {
            // On top again a while after its turn, with nothing open over
            // it (a window its rule opened may have come after the rule's
            // Esc): Esc again, twice at most. A dialog still open then did
            // not close as Esc closes it: told, then closed, so that the
            // walk goes on.
            if (seen->since.elapsed() > 2000) {
                if (seen->escapes < 2) {
                    ++seen->escapes;
                    qWarning("%s: Esc again", qPrintable(top->objectName()));
                    seen->since.restart();
                    QPointer<QDialog> again = top;
                    QMetaObject::invokeMethod(
                        this,
                        [again] {
                            if (again)
                                again->reject();
                        },
                        Qt::QueuedConnection);
                } else {
                    m_stuck << top->objectName();
                    top->QDialog::done(QDialog::Rejected);
                }
            }
            return;
        }
        m_seen.push_back({top, {}, 0});
        m_seen.back().since.start();
        const QString name = top->objectName();
        ++m_counts[name];
        QPointer<QDialog> dialog = top;
        const auto rule = m_rules.find(name);
        Rule action = rule != m_rules.end() ? rule->second : Rule();
        QMetaObject::invokeMethod(
            this,
            [dialog, action] {
                if (!dialog) {
                    return;
                }
                if (action) {
                    action(dialog);
                }
                if (dialog && dialog->isVisible() && QApplication::activeModalWidget() == dialog) {
                    dialog->reject();
                }
            },
            Qt::QueuedConnection);
    }

    struct Seen {
        QPointer<QDialog> dialog;
        QElapsedTimer since; // restarted while a window opened over it is up
        int escapes = 0;     // Esc pressed again after its turn
    };

    QTimer m_poll;
    std::vector<Seen> m_seen;
    QStringList m_stuck;
    std::map<QString, Rule> m_rules;
    QHash<QString, int> m_counts;
};

void Press(QDialog* dialog, int id) {
    auto* template_ = qobject_cast<TemplateDialog*>(dialog);
    QVERIFY(template_);
    auto* button = template_->control<QAbstractButton>(id);
    QVERIFY2(button,
             qPrintable(QStringLiteral("%1: no button %2").arg(dialog->objectName()).arg(id)));
    button->click();
}

// Waits until no modal window is open any more.
bool AllClosed() {
    QElapsedTimer clock;
    clock.start();
    while (QApplication::activeModalWidget() && clock.elapsed() < 20000) {
        QTest::qWait(5);
    }
    return !QApplication::activeModalWidget();
}

// The names of the dialog templates defined in the sources.
QStringList TemplateNamesInSources() {
    QStringList names;
    const QRegularExpression definition(QStringLiteral(R"re(\bTemplate\s+\w+\s*\{\s*"(\w+)")re"));
    QDirIterator it(SourceDir() + QStringLiteral("/src"), {QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = definition.globalMatch(text); match.hasNext();) {
            names << match.next().captured(1);
        }
    }
    names.removeDuplicates();
    names.sort();
    return names;
}

} // namespace

class TestWindowWalk : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void menusHaveNoMnemonicTwice();
    void everyWindowIsNamedAndHasNoMnemonicTwice();
    void checksCatchFaults();

  private:
    TemporaryDirOnUse m_config;
};

void TestWindowWalk::initTestCase() {
    // Windows that keep their size or choices write them here.
    QVERIFY(m_config.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config.path());
    MessageBox::install();
    MessageBox::setTestMode(true);
}

void TestWindowWalk::menusHaveNoMnemonicTwice() {
    StartShellTest();
    ShellWindow w;
    QVERIFY(w.ok());
    // Recent weddings full, their folders holding ampersands and leading
    // digits of their own.
    for (const char* folder :
         {"/weddings/R&D", "/weddings/1 & 2", "/weddings/&x", "/weddings/y", "/weddings/z&"}) {
        weddings::Remember(QString::fromLatin1(folder));
    }
    w->updateRecentWeddings();
    QCOMPARE(w->recentWeddingFolders().size(), weddings::RecentCount);
    QStringList clashes = MenuClashes(QStringLiteral("menu bar"), w->menu()->actions());
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join('\n')));
    // The menus are really there to be walked.
    QVERIFY(w->commandAction(cmd::Reindex));
    QVERIFY(w->commandAction(cmd::ImportGuests));
    QVERIFY(w->commandAction(cmd::LastChecklist));
    QVERIFY(w->commandAction(cmd::OpenWeddingFolder));
    QVERIFY(w->commandAction(cmd::LastRecentWedding)->isVisible());
}

void TestWindowWalk::everyWindowIsNamedAndHasNoMnemonicTwice() {
    StartShellTest();
    QTemporaryDir backup;
    QVERIFY(backup.isValid());
    DataDir dir(false);
    QVERIFY(dir.ok());
    SetProgramDirectoryForTests(ProgramDir());
    // A wedding with guests, tables, the delivered checklists and budget.
    QCOMPARE(engine::InitSession(QStringLiteral("NUPTOVA"), 2), engine::Ok);
    OpenWeddingRecord();
    QVERIFY(WeddingRecord.isOpen());
    CloseLongLivedTables();
    seatdata::AddFamily(1, QStringLiteral("Baker"), {QStringLiteral("Ann"), QStringLiteral("Bob")});
    seatdata::AddFamily(2, QStringLiteral("Okafor"), {QStringLiteral("Fay")});
    seatdata::StorePlan({seatdata::Entry(1, 40, 40, 1, 8), seatdata::Entry(2, 200, 100, 3, 6)});
    seatdata::Seat(1, 1, 1);
    for (const char* table : {"Checks.DB", "Budget.DB"}) {
        QVERIFY(QFile::copy(ProgramDir() + QLatin1Char('/') + QLatin1String(table),
                            dir.file(QLatin1String(table))));
        QFile::setPermissions(dir.file(QLatin1String(table)),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    QCOMPARE(engine::EndSession(), engine::Ok);
    const QString csv = dir.file(QStringLiteral("guests.csv"));
    {
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Last name,Member\r\nNakamura,Ken\r\n");
    }
    SetGuestFileChooserForTests([csv](GuestFileDialog) { return csv; });

    Walker walker;
    Driver driver;
    HelpRecorder help; // F1 and Help buttons record; the viewer is opened below
    std::unique_ptr<MainWindow> main = MakeMainWindow();
    QVERIFY(main && main->isMade());
    QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    walker.walk(main.get(), QStringLiteral("main window"));
    QCOMPARE(main->speedBar()->buttons().size(), 9);

    // The name lists: edit the first line once, then close.
    driver.on(QStringLiteral("NameList"), [&](QDialog* d) {
        auto* list = static_cast<TemplateDialog*>(d)->control<QListWidget>(tmpl::namelist::List);
        if (driver.count(QStringLiteral("NameList")) == 1 && list && list->count() > 0) {
            list->setCurrentRow(0);
            Press(d, tmpl::namelist::Edit);
        } else if (driver.count(QStringLiteral("NameList")) == 1) {
            Press(d, tmpl::namelist::Add);
        }
    });
    driver.on(QStringLiteral("MainGuest"), [](QDialog* d) {
        Press(d, tmpl::mainguest::Family);
        Press(d, tmpl::mainguest::Gifts);
        Press(d, tmpl::mainguest::Notes);
    });
    driver.on(QStringLiteral("GuestFamily"), [](QDialog* d) {
        // A member's details, then a new member.
        if (auto* names =
                static_cast<TemplateDialog*>(d)->control<QListWidget>(tmpl::guestfamily::Names);
            names && names->count() > 0) {
            names->setCurrentRow(0);
            Press(d, tmpl::guestfamily::Details);
        }
        Press(d, tmpl::guestfamily::Add);
    });
    driver.on(QStringLiteral("Seating"), [&](QDialog* d) {
        auto* layout = static_cast<SeatingLayoutDialog*>(d);
        walker.walk(d, QStringLiteral("SeatingLayout with its tables"));
        Press(d, tmpl::seatinglayout::TableType);
        layout->area()->setFocus();
        QTest::mouseClick(layout->area(), Qt::LeftButton, {}, QPoint(56, 56));
        if (layout->area()->selected()) {
            Press(d, tmpl::seatinglayout::Seating);
        }
        for (QAction* action : layout->area()->actions()) {
            if (action->text() == QLatin1String("Seat guests automatically...")) {
                if (layout->area()->isChanged()) {
                    MessageBox::setNextAnswer(notify::AnswerNo);
                }
                action->trigger();
            }
        }
    });
    driver.on(QStringLiteral("AutoSeat"), [](QDialog* d) { Press(d, tmpl::seatguests::Preview); });
    // The invitations ask for the font first.
    driver.on(QStringLiteral("Fonts"), [](QDialog* d) { Press(d, dlg::IdOk); });
    driver.on(QStringLiteral("PathDialog"), [&](QDialog* d) {
        if (driver.count(QStringLiteral("PathDialog")) == 1) {
            static_cast<TemplateDialog*>(d)->setControlText(tmpl::pathdialog::Path, backup.path());
            Press(d, dlg::IdOk);
        }
    });

    const auto run = [&](int command) {
        driver.reset();
        MessageBox::reset();
        QVERIFY(main->runCommand(command));
        QVERIFY2(AllClosed(), qPrintable(QStringLiteral("command %1").arg(command)));
    };
    run(cmd::YourWedding);
    run(cmd::Guests);
    run(cmd::Services);
    run(cmd::Seating);
    run(cmd::PrintPlaceCards);
    run(cmd::PrintLabels);
    run(cmd::PrintAddressLabels);
    run(cmd::PrintSeatingChart);
    run(cmd::PrintSeatList);
    run(cmd::PrintEscortCards);
    run(cmd::PrintTableCards);
    run(cmd::PrintCatererReport);
    run(cmd::MenuChoices);
    run(cmd::Backup);
    run(cmd::ImportGuests);
    run(cmd::About);

    // The panels, each a window of its own to the user, and the dialogs
    // they open.
    // A panel's button by its caption.
    const auto button = [](QWidget* panel, const QString& caption) -> QPushButton* {
        for (QPushButton* b : panel->findChildren<QPushButton*>()) {
            if (b->text() == caption) {
                return b;
            }
        }
        return nullptr;
    };
    const auto panel = [&](int command, const QString& name,
                           const std::function<void(QMdiSubWindow*)>& inside) {
        QVERIFY(main->runCommand(command));
        QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
        QVERIFY2(sub, qPrintable(name));
        walker.walk(sub, name);
        inside(sub);
        QVERIFY(AllClosed());
        QPointer<QMdiSubWindow> closing = sub;
        QPushButton* cancel = button(sub, QStringLiteral("&Cancel"));
        QVERIFY2(cancel, qPrintable(name));
        cancel->click();
        QTRY_VERIFY(!closing);
    };
    panel(cmd::Worksheet, QStringLiteral("Budget Worksheet"), [](QMdiSubWindow* sub) {
        // A category of the worksheet opens its entry dialog.
        for (QPushButton* b : sub->findChildren<QPushButton*>()) {
            if (b->objectName() == QLatin1String("BudgetCategory") && b->isEnabled()) {
                b->click();
                break;
            }
        }
    });
    // The budget chart, which opens with its worksheet and closes with it.
    {
        QVERIFY(main->runCommand(cmd::BudgetChart));
        QPointer<QMdiSubWindow> chart = main->mdiArea()->activeSubWindow();
        QVERIFY(chart);
        QCOMPARE(chart->windowTitle(), QStringLiteral("Budget chart"));
        walker.walk(chart, QStringLiteral("Budget chart"));
        QMdiSubWindow* worksheet = PanelFrame::findOpen(budgetwin::PanelNumber);
        QVERIFY(worksheet);
        QPointer<QMdiSubWindow> closing = worksheet;
        QPushButton* cancel = button(worksheet, QStringLiteral("&Cancel"));
        QVERIFY(cancel);
        cancel->click();
        QTRY_VERIFY(!closing);
        QTRY_VERIFY(!chart);
    }
    panel(cmd::FirstChecklist, QStringLiteral("Checklist"), [&](QMdiSubWindow* sub) {
        // The one-line input dialog of Add shows only outside the boxes'
        // test mode.
        QPushButton* add = button(sub, QStringLiteral("&Add"));
        QVERIFY(add);
        MessageBox::setTestMode(false);
        add->click();
        MessageBox::setTestMode(true);
    });

    // The print preview, and the help window.
    {
        auto recording = std::make_shared<DeviceRecording>();
        PreviewDevice preview(std::make_unique<RecordingDevice>(recording), main.get());
        QVERIFY(preview.startDoc(QStringLiteral("Walk")));
        QVERIFY(preview.startPage());
        preview.textOut(10, 10, QStringLiteral("Page 1"));
        QVERIFY(preview.endPage());
        QTRY_VERIFY(preview.window() && preview.window()->isVisible());
        walker.walk(preview.window(), QStringLiteral("print preview"));
        preview.abortDoc();
    }
    SetHelpRequestForTests({});
    QVERIFY(ShowHelp(main.get(), MainHelpFile(), 0));
    QTRY_VERIFY(walker.walked().contains(QStringLiteral("HelpViewer")));
    QuitHelp();

    // The question that comes only when a meal in use leaves the menu.
    {
        driver.reset();
        std::int16_t replacement = 0;
        QVERIFY(!AskReplacementMeal(
            main.get(), Menu{{1, QStringLiteral("Beef")}, {2, QStringLiteral("Salmon")}},
            MealRow{1, QStringLiteral("Beef")}, 3, replacement));
        QVERIFY(AllClosed());
    }

    MessageBox::reset();
    SetGuestFileChooserForTests({});
    QStringList missing;
    for (const QString& name : TemplateNamesInSources()) {
        if (!walker.walked().contains(name)) {
            missing << name;
        }
    }
    QVERIFY2(driver.stuck().isEmpty(), qPrintable(driver.stuck().join(", ")));
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("never walked: ") + missing.join(", ")));
    for (const QString& problem : walker.problems()) {
        qWarning("%s", qPrintable(problem)); // the failure message below is cut short
    }
    QVERIFY2(walker.problems().isEmpty(), qPrintable(walker.problems().join('\n')));
    QVERIFY(walker.interactive() > 100);
    main.reset();
}

void TestWindowWalk::checksCatchFaults() {
    // The checks themselves: two buttons on one letter, a menu with two
    // items on one letter, an edit and a picture button without a name.
    QWidget window;
    window.setObjectName(QStringLiteral("Sample"));
    window.resize(200, 100);
    auto* first = new QPushButton(QStringLiteral("Re-&Index"), &window);
    new QPushButton(QStringLiteral("&Import"), &window);
    new QPushButton(QStringLiteral("Save && &Close"), &window);
    auto* edit = new QLineEdit(&window);
    auto* picture = new SpeedButton(cmd::Guests, QPixmap(8, 8), &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(WindowClashes(&window), QStringList{"Sample: Alt+i for \"Re-&Index\", \"&Import\""});
    QCOMPARE(UnnamedElements(&window).size(), 2);
    edit->setAccessibleName(QStringLiteral("Last name"));
    picture->setAccessibleName(QStringLiteral("Guests"));
    first->setText(QStringLiteral("Re-I&ndex"));
    QVERIFY(WindowClashes(&window).isEmpty());
    QVERIFY(UnnamedElements(&window).isEmpty());
    QMenu menu;
    menu.addAction(QStringLiteral("&Export"));
    menu.addAction(QStringLiteral("&Eat"));
    QCOMPARE(MenuClashes(QStringLiteral("Utilities"), menu.actions()),
             QStringList{"Utilities: Alt+e for \"&Export\", \"&Eat\""});
}

QTEST_MAIN(TestWindowWalk)
#include "tst_windowwalk.moc"
