// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WhatsDueDialog.h"

#include "checklists/ChecklistStore.h"
#include "store/Catalogue.h"
#include "store/Errors.h"
#include "store/Payments.h"
#include "store/Records.h"
#include "text/FieldText.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include <memory>

namespace {

// Gathers what is due from the open tables and shows it in a dialog whose lines open the matching
// command. LoadWhatsDue reads the wedding day, the counts of the timed checklists and the
// payments, and hands them to due::DueLines, which makes the lines. The dialog keeps those lines
// in m_lines in the same order as the rows of its list, so a row number is enough to find the line
// to open. The start-up choice lives in the settings file and is written as soon as the check box
// changes.
const QString kShowAtStartKey = QStringLiteral("WhatsDue/ShowAtStart");

// The timed lists by their menu names.
QString TimedListName(int list) {
    // List numbers start at 1, so list 5 is names[4], "Bride (2 Weeks)". The number is not checked
    // here: callers must stay within 1 to 6, and the order must follow the list numbers.
    static const char* const names[] = {"Bride (10-24 Months)", "Bride (4-6 Months)",
                                        "Bride (2-4 Months)",   "Bride (1-2 Months)",
                                        "Bride (2 Weeks)",      "Bride (1 Week)"};
    return QString::fromLatin1(names[list - 1]);
}

// Each caller gets an object of its own, and its destruction at the end of the calling statement
// writes a changed value out.
std::unique_ptr<QSettings> Settings() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("orvelle-wedding-planner"),
                                       QStringLiteral("planner"));
}

} // namespace

bool ReadWeddingDay(QDate& wedding) {
    // Cleared first, so that every early return, failed or not, leaves an invalid date.
    wedding = QDate();
    if (!WeddingRecord.isOpen()) {
        return true;
    }
    bool blank = true;
    if (EngineFailed(engine::IsBlank(WeddingRecord.record(), wedd::Date, blank))) {
        return false;
    }
    // A blank date is a normal answer, not a failure: true with an invalid date.
    if (blank) {
        return true;
    }
    engine::Date stored = 0;
    int month = 0;
    int day = 0;
    int year = 0;
    if (EngineFailed(engine::GetDate(WeddingRecord.record(), wedd::Date, stored)) ||
        EngineFailed(engine::DecodeDate(stored, month, day, year))) {
        return false;
    }
    wedding = QDate(year, month, day);
    return true;
}

// The lines are assigned only after everything has been read, so a false answer leaves them empty
// and never half filled.
bool LoadWhatsDue(const QDate& today, QDate& wedding, std::vector<due::Line>& lines) {
    lines.clear();
    if (!ReadWeddingDay(wedding)) {
        return false;
    }
    std::vector<due::ListCounts> lists;
    // Without the Checks table (its box came at start-up) no list is due.
    if (wedding.isValid() && ChecksRecord.isOpen()) {
        for (int list = 1; list <= due::TimedListCount; ++list) {
            QVector<ChecklistItem> items;
            if (!LoadChecklistItems(list, items)) {
                return false;
            }
            due::ListCounts counts;
            counts.list = list;
            counts.title = TimedListName(list);
            counts.items = static_cast<int>(items.size());
            for (const ChecklistItem& item : items) {
                // Counts the unchecked items: 12 items with 5 checked give 7 open. A list with
                // none open is still passed on.
                counts.open += item.checked ? 0 : 1;
            }
            lists.push_back(counts);
        }
    }
    std::vector<PaymentRow> payments;
    QHash<std::int16_t, QString> names;
    // The vendors are read only when there is at least one payment to name.
    if (!LoadPayments(payments) || (!payments.empty() && !ReadVendorNames(names))) {
        return false;
    }
    lines = due::DueLines(wedding, today, lists, payments, names);
    return true;
}

bool ShowWhatsDueAtStart() {
    return Settings()->value(kShowAtStartKey, true).toBool();
}

void SetShowWhatsDueAtStart(bool show) {
    Settings()->setValue(kShowAtStartKey, show);
}

WhatsDueDialog::WhatsDueDialog(QWidget* parent, Opener open)
    : QDialog(parent), m_open(std::move(open)) {
    setObjectName(QStringLiteral("WhatsDue"));
    setWindowTitle(QStringLiteral("What's due"));
    auto* layout = new QVBoxLayout(this);
    m_heading = new QLabel(this);
    m_heading->setWordWrap(true);
    m_heading->setAccessibleName(QStringLiteral("Days to the wedding"));
    layout->addWidget(m_heading);
    auto* caption = new QLabel(QStringLiteral("&Due now (double click or Enter opens):"), this);
    layout->addWidget(caption);
    m_list = new QListWidget(this);
    m_list->setAccessibleName(QStringLiteral("Due now"));
    m_list->setAccessibleDescription(
        QStringLiteral("Checklists whose time has come and payments due within 30 days or "
                       "overdue, overdue ones first. Enter opens the checklist or the vendor."));
    // Long lines wrap rather than hide behind a scroll bar.
    m_list->setMinimumWidth(560);
    m_list->setWordWrap(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    caption->setBuddy(m_list);
    layout->addWidget(m_list);
    m_showAtStart = new QCheckBox(QStringLiteral("&Show at start-up when something is due"), this);
    // Set before toggled is connected below, so that opening the dialog does not write the
    // setting.
    m_showAtStart->setChecked(ShowWhatsDueAtStart());
    layout->addWidget(m_showAtStart);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole);
    // Buttons in a dialog are auto-default, and Enter in the list would press Close as well as
    // open the line.
    close->setAutoDefault(false);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_showAtStart, &QCheckBox::toggled, this,
            [](bool checked) { SetShowWhatsDueAtStart(checked); });
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { openLine(m_list->row(item)); });
    reload();
}

void WhatsDueDialog::reload() {
    QDate wedding;
    const QDate today = Today();
    LoadWhatsDue(today, wedding, m_lines);
    if (!wedding.isValid()) {
        m_heading->setText(
            QStringLiteral("No wedding date is set. Choose File > Your Wedding and type the "
                           "wedding date to see which checklists are due."));
    } else {
        m_heading->setText(QStringLiteral("%1 (the wedding: %2).")
                               .arg(due::CountdownText(wedding, today), due::LongDay(wedding)));
    }
    m_list->clear();
    // One row for each line, in order: openLine uses the row as the index into m_lines.
    for (const due::Line& line : m_lines) {
        auto* item = new QListWidgetItem(
            (line.overdue ? QStringLiteral("Overdue: ") : QString()) + line.text, m_list);
        if (line.overdue) {
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
        }
    }
    // This row has no line behind it; the range check in openLine makes activating it do nothing.
    if (m_lines.empty()) {
        new QListWidgetItem(QStringLiteral("Nothing is due."), m_list);
    }
    m_list->setCurrentRow(0);
    m_list->setFocus();
}

void WhatsDueDialog::openLine(int row) {
    if (row < 0 || row >= static_cast<int>(m_lines.size())) {
        return;
    }
    // A copy, so that the line stays valid whatever the closing or the opened command does to
    // m_lines. The dialog is closed first, so that it is not in the way of the window the command
    // opens.
    const due::Line line = m_lines[static_cast<std::size_t>(row)];
    accept();
    if (m_open) {
        m_open(line);
    }
}
