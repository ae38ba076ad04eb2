// SPDX-License-Identifier: GPL-3.0-or-later
// "What's due": the days until the wedding, the timed checklists whose time
// has come with their open items, and the payments due within 30 days or
// overdue, overdue ones first. Double click (or Enter) on a line opens its
// checklist or its vendor's services. A check box says whether the planner
// shows it at start-up when something is due.
#pragma once

#include "store/WhatsDue.h"

#include <QDate>
#include <QDialog>
#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;

// What the planner knows now: the wedding day (invalid when not set), and
// the due lines at `today`. The tables are only read; a table that is
// missing counts as empty. False when an engine call failed (its box shown).
bool LoadWhatsDue(const QDate& today, QDate& wedding, std::vector<due::Line>& lines);

// The wedding record's date; invalid when it is blank or the record is not
// open. False when an engine call failed (its box shown).
bool ReadWeddingDay(QDate& wedding);

// Whether "What's due" comes up at start-up when something is due (on until
// the user clears the check box). Kept in the planner's settings file.
bool ShowWhatsDueAtStart();
void SetShowWhatsDueAtStart(bool show);

class WhatsDueDialog : public QDialog {
    Q_OBJECT

  public:
    // open: runs a command of the main window (a checklist's, or the
    // services' for a payment's line; vendorId tells which vendor).
    using Opener = std::function<void(const due::Line& line)>;
    WhatsDueDialog(QWidget* parent, Opener open);

    // Reads everything again at today's date.
    void reload();

    QListWidget* list() const { return m_list; }
    QLabel* heading() const { return m_heading; }
    QCheckBox* showAtStart() const { return m_showAtStart; }
    const std::vector<due::Line>& lines() const { return m_lines; }
    bool hasDueLines() const { return !m_lines.empty(); }

  private:
    void openLine(int row);

    Opener m_open;
    std::vector<due::Line> m_lines;
    QLabel* m_heading = nullptr;
    QListWidget* m_list = nullptr;
    QCheckBox* m_showAtStart = nullptr;
};
