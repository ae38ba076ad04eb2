// SPDX-License-Identifier: GPL-3.0-or-later
// The window of one checklist: a panel frame (CheckList) holding the button
// bar and the sheet (SubCheckWindow), a scrolling page with one check box an
// item.
//
// The sheet ticks items, adds and deletes them and prints the list. Ticks
// are stored by OK, by Yes in the close question, and before an Add or a
// Delete; an Add or a Delete is stored at once, and the window then closes
// and the main window opens the list afresh.
#pragma once

#include "checklists/ChecklistStore.h"
#include "toolkit/Busy.h"
#include "toolkit/ChangedMark.h"
#include "toolkit/PanelFrame.h"

#include <QAbstractScrollArea>
#include <QVector>
#include <memory>

class QCheckBox;

class SubCheckWindow : public QAbstractScrollArea {
    Q_OBJECT

  public:
    // The sheet's commands: the panel's buttons and the click of an item.
    enum Command {
        CmdOk = 1,
        CmdCancel = 2,
        CmdHelp = 101,
        CmdPrint = 102,
        CmdAdd = 103,
        CmdDelete = 104,
        ItemControl = 105, // every item's check box
    };

    SubCheckWindow(int list, const QString& title, const QVector<ChecklistItem>& items,
                   QWidget* parent = nullptr);

    int listNumber() const { return m_list; }
    const QString& title() const { return m_title; }
    int itemCount() const { return int(m_items.size()); }
    // The number of items + 1.
    int nextItemNumber() const { return m_nextNumber; }
    int lineHeight() const { return m_lineHeight; }
    QCheckBox* itemBox(int index) const { return m_boxes.value(index); }
    // The items with the check marks their boxes show now.
    QVector<ChecklistItem> currentItems() const;

    bool isModified() const { return m_changed.isSet(); }
    bool isBusy() const { return m_busy; }
    bool isInDeleteMode() const { return m_deleteMode; }

    // The item at a height of the page (0 at the first item's top), or -1
    // when there is none there.
    int itemAt(int pageY) const;

    // The close question ("Save changes to " + the title + "?"); true when
    // the window may close.
    bool canClose();
    // Runs one of the sheet's commands; false for any other number.
    bool sheetCommand(int command);
    // Ends delete mode (the Esc key); false when it was not on.
    bool endDeleteMode();

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    // Stores the ticks; false when that failed.
    bool save();
    void itemClicked(QCheckBox* box);
    void deleteItem(int index);
    void addItem();
    void printList();
    void setDeleteMode(bool on);
    void setBusy(bool on);
    void updateCursor();
    void updateScrolling();
    // Scrolls the sheet so that the item is in sight.
    void showItem(int index);
    // Opens the list afresh in a new window and closes this one.
    void reopen();
    void closeWindow();

    int m_list;
    QString m_title;
    QVector<ChecklistItem> m_items;
    QVector<QCheckBox*> m_boxes;
    int m_nextNumber;
    int m_lineHeight;
    QWidget* m_page;
    bool m_busy = false;
    std::unique_ptr<Busy> m_wait;
    bool m_deleteMode = false;
    // Set by a tick; cleared when the ticks are stored or dropped.
    ChangedMark m_changed;
};

class CheckList : public PanelFrame {
    Q_OBJECT

  public:
    // Reads the list's title and items and makes its window, so that a
    // window is made (and counted by the main window) only when both could
    // be read. Null when an engine call failed (its box has been shown).
    static CheckList* make(int list, QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    SubCheckWindow* sheet() const { return m_sheet; }

    bool canClose() override;

  protected:
    // Esc pressed on the window's buttons ends delete mode as in the sheet.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    CheckList(int list, const QString& title, const QVector<ChecklistItem>& items, QWidget* parent);

    QString m_title;
    SubCheckWindow* m_sheet;
};
