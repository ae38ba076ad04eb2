// SPDX-License-Identifier: GPL-3.0-or-later
// The set-up the dialog tests share (header only: the store tests link
// the support library without the widget layers). Boxes go through the scripted message
// box (test mode), the help contexts the controls report land in
// HelpContext, and help requests are recorded instead of opening the
// viewer; each test gets a fresh data directory with the wedding record
// open. After each test no box may have come unscripted and no scripted
// answer may be left over.
//
//     void TestVendors::init() { m_session.begin(); }
//     void TestVendors::cleanup() { m_session.end(); }
#pragma once

#include "help/ShowHelp.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Errors.h"
#include "store/TestHooks.h"
#include "support/DataDir.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Shell.h"
#include "toolkit/TemplateDialog.h"

#include <QList>
#include <QtGlobal>
#include <QtTest>
#include <memory>

class DialogSession {
  public:
    // From the test's init(): a failed set-up fails the test.
    void begin();
    // From the test's cleanup(): closes everything, puts every test-only
    // setting back, then checks the boxes.
    void end();

    const DataDir& dir() const { return *m_dir; }
    // Puts the wedding record's counter `field` at the highest number a
    // record can have, so that the next record finds no number left.
    static void UseUpNumbers(engine::FieldNumber field);
    // The help contexts asked for since begin(), in order.
    const QList<quint32>& helpRequests() const { return m_help; }

  private:
    std::unique_ptr<DataDir> m_dir;
    QList<quint32> m_help;
};

inline void DialogSession::begin() {
    MessageBox::install();
    MessageBox::setTestMode(true);
    MessageBox::reset();
    TemplateDialog::setHelpContextSink([](quint32 context) { HelpContext = context; });
    m_help.clear();
    SetHelpRequestForTests([this](const QString&, HelpViewer::Command, quint32 context) {
        m_help << context;
        return true;
    });
    HelpContext = 0;
    EngineErrorFlag = false;
    m_dir = std::make_unique<DataDir>();
    QVERIFY(m_dir->ok());
    OpenWeddingRecord();
    QVERIFY(WeddingRecord.isOpen());
}

inline void DialogSession::UseUpNumbers(engine::FieldNumber field) {
    QCOMPARE(engine::PutShort(WeddingRecord.record(), field, 32767), engine::Ok);
    QCOMPARE(engine::UpdateRecord(WeddingRecord.record()), engine::Ok);
}

inline void DialogSession::end() {
    const QStringList problems = MessageBox::problems();
    const int pending = MessageBox::pendingAnswers();
    CloseLongLivedTables();
    m_dir.reset();
    ResetTestHooks();
    EngineErrorFlag = false;
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    QCOMPARE(pending, 0);
}
