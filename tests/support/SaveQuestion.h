// SPDX-License-Identifier: GPL-3.0-or-later
// The question a dialog with unsaved changes asks before it lets a session
// end or a window close: the cases a test runs it through, and the one box
// it must have shown (header only, beside ModalScript.h).
//
//     void TestVendors::sessionEndQuestion_data() { SaveQuestionRows("Caterer"); }
//     ...
//     CheckSaveQuestion(edit, "Attention!: Save changes to vendor?");
#pragma once

#include "support/ModalScript.h"
#include "toolkit/MessageBox.h"

#include <QString>
#include <QStringList>
#include <QtTest>

// A record named `name`, left unchanged or edited by typing "Z" after the
// name, then the answer to the question: whether the dialog agrees to go and
// the name stored afterwards.
inline void SaveQuestionRows(const QString& name) {
    QTest::addColumn<bool>("edit");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("agrees");
    QTest::addColumn<QString>("stored");
    const QString edited = name + QLatin1Char('Z');
    QTest::newRow("unchanged agrees at once") << false << 0 << true << name;
    QTest::newRow("Yes saves") << true << int(notify::AnswerYes) << true << edited;
    QTest::newRow("No drops") << true << int(notify::AnswerNo) << true << name;
    QTest::newRow("Cancel refuses") << true << int(notify::AnswerCancel) << false << name;
}

// When `asked`, the one box shown is `box` ("caption: text") with Yes, No
// and Cancel and the stop icon; otherwise no box came.
inline void CheckSaveQuestion(bool asked, const QString& box) {
    if (!asked) {
        QVERIFY(Boxes().isEmpty());
        return;
    }
    QCOMPARE(Boxes(), QStringList{box});
    QCOMPARE(MessageBox::shown()[0].buttons, notify::Buttons::YesNoCancel);
    QCOMPARE(MessageBox::shown()[0].icon, notify::Icon::Stop);
}
