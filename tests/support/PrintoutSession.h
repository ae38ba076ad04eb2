// SPDX-License-Identifier: GPL-3.0-or-later
// What a test of a printout command starts and ends with: every test-only
// setting back, the print settings as at the program's first use, a data
// directory of its own and a log of the boxes shown; at the end the boxes
// and tables are let go, the data directory removed and the real print
// devices back.
//
//     void TestX::init() { m_session.start(); }
//     void TestX::cleanup() { m_session.end(); }
#pragma once

#include "print/PrintSettings.h"
#include "store/Catalogue.h"
#include "store/TestHooks.h"
#include "support/BoxLog.h"
#include "support/DataDir.h"
#include "toolkit/MessageBox.h"

#include <QtTest>

#include <memory>

struct PrintoutSession {
    std::unique_ptr<DataDir> dir;
    std::unique_ptr<BoxLog> boxes;

    void start() {
        ResetTestHooks();
        MarkPrintSettingsFirstUse();
        dir = std::make_unique<DataDir>();
        QVERIFY(dir->ok());
        boxes = std::make_unique<BoxLog>();
    }
    void end() {
        boxes.reset();
        CloseLongLivedTables();
        dir.reset();
        SetPrintDeviceFactoryForTests({});
        MessageBox::reset();
    }
};
