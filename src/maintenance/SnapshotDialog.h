// SPDX-License-Identifier: GPL-3.0-or-later
// "Restore a snapshot...": the snapshots of the wedding, newest first, with
// the moment each was taken and how many families, guests, vendors and
// tables it holds; the one chosen is restored after a question, once the
// data as it is now has been kept as a snapshot of its own.
#pragma once

#include <QDialog>
#include <QString>

class QTreeWidget;

class SnapshotDialog : public QDialog {
    Q_OBJECT

  public:
    SnapshotDialog(QWidget* owner, const QString& dataDir);

    // The snapshot of the current row; empty when there is none.
    QString chosen() const;
    QTreeWidget* list() const { return m_list; }

  private:
    QTreeWidget* m_list = nullptr;
};

// The command: the list, then RestoreSnapshot for the one chosen.
void RunRestoreSnapshot(QWidget* owner);

// Asks, keeps the current data as a snapshot, then restores the snapshot
// `name` of the current data directory. True when restored.
bool RestoreSnapshot(QWidget* owner, const QString& name);
