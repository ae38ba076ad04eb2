// SPDX-License-Identifier: GPL-3.0-or-later
// The worksheet and the budget chart inside the real main window, for the
// tests that drive them as a user does.
#pragma once

#include "app/ShellFixture.h"
#include "budget/BudgetChartWindow.h"
#include "budget/BudgetFixture.h"
#include "budget/BudgetWindow.h"
#include "support/PostedEvents.h"
#include "toolkit/Commands.h"
#include "toolkit/Shell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

#include <memory>

// A data directory with a main window and, unless told otherwise, a Budget
// table of these rows.
class Desk {
  public:
    explicit Desk(const SheetRows& rows, bool withTable = true) {
        if (!m_data.ok()) {
            return;
        }
        if (withTable) {
            const bool written = engine::InitSession(QStringLiteral("NUPTOVA"), 2) == engine::Ok &&
                                 WriteBudgetTable(rows);
            if (engine::EndSession() != engine::Ok || !written) {
                return;
            }
        }
        m_main = MakeMainWindow();
        QApplication::processEvents();
    }
    bool ok() const { return m_main && m_main->isMade(); }
    MainWindow* main() const { return m_main.get(); }
    QString file(const QString& name) const { return m_data.file(name); }

    // Command 1013, as the menu sends it.
    BudgetWindow* Open() {
        post::SendCommand(m_main.get(), cmd::Worksheet);
        QApplication::processEvents();
        return Worksheet();
    }
    BudgetWindow* Worksheet() const {
        return qobject_cast<BudgetWindow*>(PanelFrame::findOpen(budgetwin::PanelNumber));
    }
    BudgetChartWindow* Chart() const {
        return qobject_cast<BudgetChartWindow*>(PanelFrame::findOpen(budgetchartwin::PanelNumber));
    }
    int Worksheets() const { return Count<BudgetWindow>(); }
    int Charts() const { return Count<BudgetChartWindow>(); }

  private:
    template <typename Window> int Count() const {
        int count = 0;
        for (QMdiSubWindow* child : m_main->mdiArea()->subWindowList()) {
            count += qobject_cast<Window*>(child) ? 1 : 0;
        }
        return count;
    }

    ShellData m_data;
    std::unique_ptr<MainWindow> m_main;
};

inline void ClickButton(QAbstractButton* button) {
    QVERIFY(button);
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}
