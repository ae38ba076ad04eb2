// SPDX-License-Identifier: GPL-3.0-or-later
// One call puts every test-only setting back: each setter below changes what
// the program sees, and ResetTestHooks undoes all of them together.
#include "app/TitleScreen.h"
#include "help/ShowHelp.h"
#include "store/Engine.h"
#include "store/TestHooks.h"
#include "support/DataDir.h"
#include "text/FieldText.h"
#include "toolkit/DialogTemplate.h"
#include "toolkit/MessageBox.h"
#include "store/ProgramDir.h"

#include <QApplication>
#include <QtTest>

// Changes the test hooks, reads back all but the injected fault to show that they took, then calls
// ResetTestHooks once and reads everything again. The platform's own font units and message box
// mode are recorded first, so the last checks compare with what was there before. Without the
// checks in the middle, a setter that did nothing would look properly reset.
class TestTestHooks : public QObject {
    Q_OBJECT

  private slots:
    void oneResetUndoesEverySetter();
};

void TestTestHooks::oneResetUndoesEverySetter() {
    DataDir dir;
    QVERIFY(dir.ok());
    const QSize fontUnits = dlg::DialogUnits(QApplication::font()).baseUnits();
    const bool platformTestMode = MessageBox::testMode();
    int helpRequests = 0;

    SetTodayForTests(QDate(1993, 1, 4));
    SetProgramDirectoryForTests(dir.path());
    TitleScreen::setPeriodForTests(10);
    // Added to the measured units, so the value differs from the real one under any font: 8 by 16
    // would become 11 by 19.
    dlg::DialogUnits::setBaseUnitsForTests(fontUnits + QSize(3, 3));
    MessageBox::setTestMode(!platformTestMode);
    MessageBox::setNextAnswer(notify::AnswerNo);
    // The hook counts through a reference to a local, so it must be gone before this function
    // returns.
    SetHelpRequestForTests([&](const QString&, HelpViewer::Command, quint32) {
        ++helpRequests;
        return true;
    });
    engine::InjectFault("TableExists", 1, engine::DiskFull);
    // Setting again registers nothing twice.
    SetTodayForTests(QDate(1993, 1, 5));

    QCOMPARE(Today(), QDate(1993, 1, 5));
    QCOMPARE(ProgramDirectory(), dir.path());
    QCOMPARE(TitleScreen::period(), 10);
    QCOMPARE(dlg::DialogUnits(QApplication::font()).baseUnits(), fontUnits + QSize(3, 3));
    QCOMPARE(MessageBox::testMode(), !platformTestMode);
    QCOMPARE(MessageBox::pendingAnswers(), 1);
    QVERIFY(ShowHelp(nullptr, MainHelpFile(), 0));
    QCOMPARE(helpRequests, 1);

    ResetTestHooks();

    QCOMPARE(Today(), QDate::currentDate());
    QCOMPARE(ProgramDirectory(), QCoreApplication::applicationDirPath());
    QCOMPARE(TitleScreen::period(), int(TitleScreen::kDefaultPeriod));
    QCOMPARE(dlg::DialogUnits(QApplication::font()).baseUnits(), fontUnits);
    QCOMPARE(MessageBox::testMode(), platformTestMode);
    QCOMPARE(MessageBox::pendingAnswers(), 0);
    // Starts as true, so that the check below proves the call wrote false.
    bool exists = true;
    QCOMPARE(engine::TableExists(QStringLiteral("Guest"), exists), engine::Ok); // no fault left
    QVERIFY(!exists);
    ShowHelp(nullptr, MainHelpFile(), 0); // the real viewer (the file is not there)
    // Still 1 from the call before the reset, so the counting hook was not called again.
    QCOMPARE(helpRequests, 1);
    QuitHelp();
}

QTEST_MAIN(TestTestHooks)
#include "tst_testhooks.moc"
