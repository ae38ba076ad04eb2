// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/SnapshotDialog.h"

#include "maintenance/Maintenance.h"
#include "maintenance/Snapshots.h"
#include "store/Engine.h"
#include "store/Notify.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Shows the snapshots in a list and restores the one picked. The constructor stores each
// snapshot's directory name in its row, chosen reads it back, and RunRestoreSnapshot passes it to
// RestoreSnapshot. That function asks first, then takes a snapshot of the current data, and only
// when this has succeeded starts the restore. Both commands take the process's current directory
// as the data directory, so it must be the wedding's own when they run.
QString Shown(const QString& name) {
    return QLocale().toString(snapshots::TakenAt(name), QLocale::ShortFormat);
}

// CountsIn gives -1 for a file it cannot read, which shows as "?". A file the snapshot lacks
// counts as 0 and shows as "0".
QString CountText(int count) {
    return count < 0 ? QStringLiteral("?") : QString::number(count);
}

} // namespace

// CountsIn opens up to four table files for each snapshot, so the time to build the dialog grows
// with the number of snapshots.
SnapshotDialog::SnapshotDialog(QWidget* owner, const QString& dataDir) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Restore a snapshot"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("&Snapshots of this wedding:"), this);
    layout->addWidget(label);
    m_list = new QTreeWidget(this);
    m_list->setAccessibleName(QStringLiteral("Snapshots of this wedding"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels({QStringLiteral("Taken"), QStringLiteral("Families"),
                             QStringLiteral("Guests"), QStringLiteral("Vendors"),
                             QStringLiteral("Tables")});
    label->setBuddy(m_list);
    const QString folder = snapshots::Folder(dataDir);
    const QStringList names = snapshots::List(dataDir);
    // List returns the oldest first; walking it backwards puts the newest in the top row.
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        const snapshots::Counts counts = snapshots::CountsIn(QDir(folder).filePath(*it));
        auto* row = new QTreeWidgetItem(
            m_list, {Shown(*it), CountText(counts.families), CountText(counts.guests),
                     CountText(counts.vendors), CountText(counts.tables)});
        // The shown time cannot identify a snapshot: "2027-01-04 035501" and "2027-01-04 035501 2"
        // give the same text. The directory name is therefore kept as row data for chosen.
        row->setData(0, Qt::UserRole, *it);
        for (int column = 1; column < 5; ++column) {
            row->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->header()->setStretchLastSection(false);
    // The newest snapshot starts out as the current row, so the default button acts on it unless
    // another is picked.
    if (m_list->topLevelItemCount() > 0) {
        m_list->setCurrentItem(m_list->topLevelItem(0));
    }
    layout->addWidget(m_list);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* restore =
        buttons->addButton(QStringLiteral("&Restore"), QDialogButtonBox::AcceptRole);
    restore->setAccessibleName(QStringLiteral("Restore"));
    restore->setDefault(true);
    restore->setEnabled(m_list->topLevelItemCount() > 0);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Activating a row does the same as Restore; the question in RestoreSnapshot still comes
    // before anything is replaced.
    connect(m_list, &QTreeWidget::itemActivated, this, &QDialog::accept);
    layout->addWidget(buttons);
    m_list->setFocus();
    resize(520, 360);
}

// Still usable after exec has returned, because closing the dialog hides it and leaves the rows in
// place.
QString SnapshotDialog::chosen() const {
    const QTreeWidgetItem* row = m_list->currentItem();
    return row ? row->data(0, Qt::UserRole).toString() : QString();
}

void RunRestoreSnapshot(QWidget* owner) {
    const QString dataDir = QDir::currentPath();
    // An empty list is answered with a message, so the dialog normally opens with at least one
    // row.
    if (snapshots::List(dataDir).isEmpty()) {
        notify::Show(QStringLiteral("There are no snapshots of this wedding yet."),
                     QStringLiteral("Restore a snapshot..."), notify::Icon::Information,
                     notify::Buttons::Ok);
        return;
    }
    SnapshotDialog dialog(owner, dataDir);
    if (dialog.exec() != QDialog::Accepted || dialog.chosen().isEmpty()) {
        return;
    }
    RestoreSnapshot(owner, dialog.chosen());
}

// Expects a directory name as List returns it, not a path. False means that the user declined,
// that the current data could not be kept, or that RestoreSetFrom returned false.
bool RestoreSnapshot(QWidget* owner, const QString& name) {
    const QString dataDir = QDir::currentPath();
    const QString dir = QDir(snapshots::Folder(dataDir)).filePath(name);
    if (notify::Show(QStringLiteral("Restore the snapshot of ") + Shown(name) +
                         QStringLiteral("?\r\nEverything entered since then will be replaced by "
                                        "the snapshot. The data as it is now is kept as a "
                                        "snapshot first, so that this restore can be undone."),
                     QStringLiteral("Restore a snapshot..."), notify::Icon::Question,
                     notify::Buttons::YesNo) != notify::AnswerYes) {
        return false;
    }
    // The engine's table files are released before Take reads them and before the restore begins.
    engine::ReleaseTableFiles();
    // Take removes only unfinished leftovers and never an existing snapshot, so the chosen
    // directory is still there for the restore. If a snapshot already bears the current second,
    // the new one gets a number after its name.
    const snapshots::Taken before = snapshots::Take(dataDir, QDateTime::currentDateTime());
    // Without this copy the restore could not be undone, so a failure stops here with the current
    // data still in place.
    if (!before.ok) {
        notify::Show(QStringLiteral("The data as it is now could not be kept as a snapshot (") +
                         before.error + QStringLiteral(").\r\nNothing was restored."),
                     QStringLiteral("Error..."), notify::Icon::Stop, notify::Buttons::Ok);
        return false;
    }
    return RestoreSetFrom(owner, dir, dir);
}
