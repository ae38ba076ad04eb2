// SPDX-License-Identifier: GPL-3.0-or-later
// "What's due" over real tables: the timed checklists with open items and
// the vendor payments at a day three months before the wedding, the text
// without a wedding date, Enter opening a line's checklist or vendor, the
// start-up showing with its check box, and the Checklists menu command.
#include "app/MainWindow.h"
#include "app/ShellFixture.h"
#include "app/SpeedBar.h"
#include "app/StatusLine.h"
#include "app/WhatsDueDialog.h"
#include "checklists/ChecksFixture.h"
#include "services/VendorRecords.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Payments.h"
#include "support/AddVendor.h"
#include "support/DataDir.h"
#include "support/PaymentRows.h"
#include "text/FieldText.h"
#include "toolkit/Commands.h"
#include "toolkit/MessageBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QDate kToday(2027, 1, 4);
const QDate kWedding(2027, 4, 4);

bool PutWeddingDay(const QDate& day) {
    engine::Date stored = 0;
    if (!day.isValid()) {
        return engine::PutBlank(WeddingRecord.record(), wedd::Date) == engine::Ok &&
               engine::UpdateRecord(WeddingRecord.record()) == engine::Ok;
    }
    return engine::EncodeDate(day.month(), day.day(), day.year(), stored) == engine::Ok &&
           engine::PutDate(WeddingRecord.record(), wedd::Date, stored) == engine::Ok &&
           engine::UpdateRecord(WeddingRecord.record()) == engine::Ok;
}

// The six timed lists (3 items each; the marks say which are done) and one
// untimed list, the wedding day, two vendors and their payments. Made in a
// session of its own, which is ended again.
bool MakePlan(const QDate& wedding) {
    using checksfixture::ListRows;
    QVector<checksfixture::Row> rows;
    const char* marks[] = {"X  ", "XX ", "   ", "  X", "XXX", "   ", "   "};
    for (int list = 1; list <= 7; ++list) {
        rows += ListRows(list, QStringLiteral("List %1").arg(list), {"a", "b", "c"},
                         QString::fromLatin1(marks[list - 1]));
    }
    if (engine::InitSession(QStringLiteral("NUPTOVA"), 2) != engine::Ok ||
        !checksfixture::MakeChecks(rows)) {
        return false;
    }
    OpenWeddingRecord();
    bool ok = WeddingRecord.isOpen() && PutWeddingDay(wedding);
    const std::int16_t florist = AddVendor("Florist");
    const std::int16_t band = AddVendor("Band");
    ok = ok && florist && band &&
         SaveVendorPayments(florist, {Payment("Deposit", 200, QDate(2026, 12, 20)),
                                      Payment("Balance", 800, QDate(2027, 3, 20))}) &&
         SaveVendorPayments(band, {Payment("Deposit", 150, QDate(2026, 12, 1), true),
                                   Payment("Balance", 1350.5, QDate(2027, 1, 14))});
    CloseLongLivedTables();
    return engine::EndSession() == engine::Ok && ok && !EngineErrorFlag;
}

QStringList ListTexts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts << list->item(i)->text();
    }
    return texts;
}

} // namespace

class TestWhatsDueDialog : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();
    void linesFromTheTables();
    void withoutAWeddingDate();
    void enterOpensTheLine_data();
    void enterOpensTheLine();
    void startUpShowingAndItsSwitch_data();
    void startUpShowingAndItsSwitch();
    void checklistsMenuCommand();
    void statusLineCountdown_data();
    void statusLineCountdown();

  private:
    // Opens a session over the plan with the long-lived tables open.
    bool openSession();

    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<DataDir> m_dir;
};

void TestWhatsDueDialog::initTestCase() {
    // The settings file lives in a folder of the test's own.
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
    MessageBox::install();
    MessageBox::setTestMode(true);
}

void TestWhatsDueDialog::init() {
    MessageBox::reset();
    SetTodayForTests(kToday);
    SetShowWhatsDueAtStart(true);
    m_dir = std::make_unique<DataDir>(false);
    QVERIFY(m_dir->ok());
}

void TestWhatsDueDialog::cleanup() {
    CloseLongLivedTables();
    if (engine::SessionOpen()) {
        engine::EndSession();
    }
    m_dir.reset();
    SetTodayForTests(QDate());
    EngineErrorFlag = false;
    QVERIFY2(MessageBox::problems().isEmpty(), qPrintable(MessageBox::problems().join('\n')));
}

bool TestWhatsDueDialog::openSession() {
    if (engine::InitSession(QStringLiteral("NUPTOVA"), 2) != engine::Ok) {
        return false;
    }
    OpenWeddingRecord();
    OpenChecks(nullptr);
    return WeddingRecord.isOpen() && ChecksRecord.isOpen();
}

void TestWhatsDueDialog::linesFromTheTables() {
    QVERIFY(MakePlan(kWedding));
    QVERIFY(openSession());
    WhatsDueDialog d(nullptr, {});
    QCOMPARE(d.heading()->text(), QStringLiteral("90 days to go (the wedding: 4 April 2027)."));
    // Lists 1 and 2 are overdue, 3 is due (its window began 4 December),
    // 4 to 6 have not begun; list 5's items are all done anyway. The paid
    // deposit and the balance 75 days ahead are not listed.
    QCOMPARE(ListTexts(d.list()),
             (QStringList{"Overdue: Bride (10-24 Months): 2 of 3 open, was due by 4 June 2026",
                          "Overdue: Bride (4-6 Months): 1 of 3 open, was due by 4 December 2026",
                          "Overdue: Florist: Deposit of 200.00, overdue since 20 December 2026",
                          "Band: Balance of 1350.50, due 14 January 2027",
                          "Bride (2-4 Months): 3 of 3 open, due by 4 February 2027"}));
    QVERIFY(d.list()->item(0)->font().bold());
    QVERIFY(!d.list()->item(3)->font().bold());
    // Paying the overdue deposit takes it off the list.
    QVERIFY(SaveVendorPayments(1, {Payment("Deposit", 200, QDate(2026, 12, 20), true),
                                   Payment("Balance", 800, QDate(2027, 3, 20))}));
    d.reload();
    QCOMPARE(d.lines().size(), std::size_t(4));
    QVERIFY(!ListTexts(d.list()).join('\n').contains(QLatin1String("Florist")));
}

void TestWhatsDueDialog::withoutAWeddingDate() {
    QVERIFY(MakePlan(QDate()));
    QVERIFY(openSession());
    WhatsDueDialog d(nullptr, {});
    QCOMPARE(d.heading()->text(),
             QStringLiteral("No wedding date is set. Choose File > Your Wedding and type the "
                            "wedding date to see which checklists are due."));
    // The payments are due all the same.
    QCOMPARE(ListTexts(d.list()),
             (QStringList{"Overdue: Florist: Deposit of 200.00, overdue since 20 December 2026",
                          "Band: Balance of 1350.50, due 14 January 2027"}));
}

void TestWhatsDueDialog::enterOpensTheLine_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("list");
    QTest::addColumn<int>("vendor");
    QTest::newRow("a checklist") << 1 << 2 << 0;
    QTest::newRow("a payment") << 3 << 0 << 2;
}

void TestWhatsDueDialog::enterOpensTheLine() {
    QFETCH(int, row);
    QFETCH(int, list);
    QFETCH(int, vendor);
    QVERIFY(MakePlan(kWedding));
    QVERIFY(openSession());
    std::vector<due::Line> opened;
    WhatsDueDialog d(nullptr, [&](const due::Line& line) { opened.push_back(line); });
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QCOMPARE(QApplication::focusWidget(), d.list());
    for (int i = 0; i < row; ++i) {
        QTest::keyClick(d.list(), Qt::Key_Down);
    }
    QTest::keyClick(d.list(), Qt::Key_Return);
    QCOMPARE(opened.size(), std::size_t(1));
    QCOMPARE(opened[0].list, list);
    QCOMPARE(int(opened[0].vendorId), vendor);
    QVERIFY(!d.isVisible());
}

void TestWhatsDueDialog::startUpShowingAndItsSwitch_data() {
    QTest::addColumn<QDate>("wedding");
    QTest::addColumn<bool>("payments");
    QTest::addColumn<bool>("switchedOn");
    QTest::addColumn<bool>("shown");
    QTest::newRow("something due") << kWedding << true << true << true;
    QTest::newRow("switched off") << kWedding << true << false << false;
    QTest::newRow("nothing due yet") << QDate(2030, 1, 1) << false << true << false;
}

void TestWhatsDueDialog::startUpShowingAndItsSwitch() {
    QFETCH(QDate, wedding);
    QFETCH(bool, payments);
    QFETCH(bool, switchedOn);
    QFETCH(bool, shown);
    QVERIFY(MakePlan(wedding));
    if (!payments) {
        QVERIFY(QFile::remove(m_dir->file(QStringLiteral("Payments.DB"))));
    }
    SetShowWhatsDueAtStart(switchedOn);
    SetProgramDirectoryForTests(ProgramDir());
    {
        auto window = MakeMainWindow();
        QVERIFY(window->isMade());
        // The start-up's posted commands, the title screen's among them.
        QTRY_VERIFY(!StartupBusy);
        // At start-up it waits for the window's first paint.
        QTRY_VERIFY(!window->isWhatsDuePending());
        QApplication::processEvents();
        auto* dialog = window->findChild<WhatsDueDialog*>();
        QCOMPARE(dialog != nullptr && dialog->isVisible(), shown);
        if (shown) {
            // Its check box turns the start-up showing off, kept for the
            // next start.
            QVERIFY(dialog->showAtStart()->isChecked());
            dialog->showAtStart()->setFocus();
            QTest::keyClick(dialog->showAtStart(), Qt::Key_Space);
            QVERIFY(!dialog->showAtStart()->isChecked());
            QVERIFY(!ShowWhatsDueAtStart());
            QSettings stored(QSettings::IniFormat, QSettings::UserScope,
                             QStringLiteral("orvelle-wedding-planner"), QStringLiteral("planner"));
            QCOMPARE(stored.value(QStringLiteral("WhatsDue/ShowAtStart")).toBool(), false);
            dialog->close();
        }
        MessageBox::setNextAnswer(notify::AnswerYes); // "Exit program?"
        window->close();
    }
    QTRY_VERIFY(!engine::SessionOpen());
}

void TestWhatsDueDialog::checklistsMenuCommand() {
    QVERIFY(MakePlan(kWedding));
    SetShowWhatsDueAtStart(false);
    SetProgramDirectoryForTests(ProgramDir());
    auto window = MakeMainWindow();
    QVERIFY(window->isMade());
    QTRY_VERIFY(!StartupBusy);
    int seen = 0;
    const auto closeWhenShown = [&] {
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<WhatsDueDialog*>(QApplication::activeModalWidget());
            seen += dialog && dialog->lines().size() == 5 ? 1 : 0;
            if (dialog) {
                dialog->reject();
            }
        });
    };
    closeWhenShown();
    QVERIFY(window->runCommand(cmd::WhatsDue));
    QCOMPARE(seen, 1);
    // The same from the button at the speed bar's end.
    SpeedButton* button = window->speedBar()->buttons().last();
    QCOMPARE(button->command(), cmd::WhatsDue);
    closeWhenShown();
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(seen, 2);
    MessageBox::setNextAnswer(notify::AnswerYes); // "Exit program?"
    window->close();
    window.reset();
    QTRY_VERIFY(!engine::SessionOpen());
}

void TestWhatsDueDialog::statusLineCountdown_data() {
    QTest::addColumn<QDate>("wedding");
    QTest::addColumn<QString>("countdown");
    QTest::newRow("three months away") << kWedding << "90 days to go";
    QTest::newRow("today") << kToday << "The wedding is today";
    QTest::newRow("no date") << QDate() << "";
}

void TestWhatsDueDialog::statusLineCountdown() {
    QFETCH(QDate, wedding);
    QFETCH(QString, countdown);
    QVERIFY(MakePlan(wedding));
    SetShowWhatsDueAtStart(false);
    SetProgramDirectoryForTests(ProgramDir());
    auto window = MakeMainWindow();
    QVERIFY(window->isMade());
    QTRY_VERIFY(!StartupBusy);
    StatusLine* status = window->statusLine();
    QCOMPARE(status->countdownText(), countdown);
    QCOMPARE(status->isCountdownShown(), !countdown.isEmpty());
    // The status texts keep their place: the countdown steps aside for a
    // text that would reach it, and comes back after.
    const QString idle = status->shownText();
    status->SetStatusText(QString(StatusLine::MaxText, QLatin1Char('W')));
    QCOMPARE(status->shownText(), QString(StatusLine::MaxText, QLatin1Char('W')));
    QVERIFY(!status->isCountdownShown());
    status->SetStatusText(QString());
    QCOMPARE(status->shownText(), idle);
    QCOMPARE(status->isCountdownShown(), !countdown.isEmpty());
    MessageBox::setNextAnswer(notify::AnswerYes); // "Exit program?"
    window->close();
    window.reset();
    QTRY_VERIFY(!engine::SessionOpen());
}

QTEST_MAIN(TestWhatsDueDialog)
#include "tst_whatsdue.moc"
