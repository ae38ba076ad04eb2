// SPDX-License-Identifier: GPL-3.0-or-later
// The floor plan's drawing area ("SEATEDIT"): a fixed 356 by 232 pixel
// client area inside a one-pixel border, in whose pixels the tables'
// rectangles are kept. Tables are drawn as their type's picture; the
// selected one gets a light grey frame.
//
// A table is carried by the mouse ("placing") after a press on it or after
// AddTable: the pointer shows the table's picture and stays inside the area,
// and the release of the left button puts the table's centre there (held so
// that the whole table lies inside the area). While a table is carried by
// the mouse it is not drawn.
//
// By keyboard: Tab and Shift+Tab choose the next and previous table (past
// the last one the focus moves on), the arrow keys choose the nearest table
// that way, and Space picks the chosen table up. While a table is carried
// the arrow keys move it (Shift: by a table's width), Space or Enter put it
// down and Esc puts it back where it was (a table just added leaves the plan
// again).
#pragma once

#include "seating/SeatingRecords.h"

#include <QWidget>
#include <functional>

class SeatEditWindow : public QWidget {
    Q_OBJECT

  public:
    explicit SeatEditWindow(QWidget* parent = nullptr);
    ~SeatEditWindow() override;

    // The area in the dialog's client coordinates, border included, and the
    // size of its client area.
    static QRect frame();
    static QSize clientSize();
    static QColor frameColour() { return QColor(192, 192, 192); }

    // Loads the stored plan (LoadTables); nothing selected, not placing, unchanged.
    TablesState load();

    const TableList& tables() const { return m_tables; }
    TableEntry* selected() { return m_tables.currentEntry(); }
    bool isPlacing() const { return m_placing; }
    bool isChanged() const { return m_changed; }
    void setChanged(bool changed) { m_changed = changed; }
    // The plan as it stands has been stored: unchanged, and no table counts
    // as added or deleted any more.
    void markSaved() {
        m_changed = false;
        m_added.clear();
        m_deleted.clear();
    }
    // The tables added and deleted since the plan was loaded.
    const std::vector<std::int16_t>& added() const { return m_added; }
    const std::vector<std::int16_t>& deleted() const { return m_deleted; }

    // Appends a new table, selected and carried by the mouse until it is put
    // down; a table still being carried is put down first.
    void addTable(std::int16_t id, std::int16_t type, std::int16_t seats);
    // Removes the selected table from the plan (nothing while placing or
    // with no selection). True when one was removed.
    bool deleteSelected();
    // Puts a carried table down: where it is, or in the middle of the area
    // when it has no place yet.
    void endPlacing();
    // Puts a carried table back where it was when it was picked up; a table
    // added and not yet put down leaves the plan. False when none was carried.
    bool cancelPlacing();

    // The steps of the arrow keys while a table is carried, in pixels.
    static constexpr int KeyStep = 4;
    static constexpr int LargeKeyStep = TablePictureSize;

    // Called on a double click with a table selected.
    std::function<void()> onDoubleClick;

    // The tooltip of a table, also its name for screen readers:
    // "Table 4, Round, 6 of 8 seats".
    static QString tableTip(const TableEntry& entry, int seated);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent* event) override;

  private:
    // Client coordinates of a point of the widget.
    static QPoint toClient(const QPoint& widgetPoint);
    void updateTable(const TableEntry& entry);
    void startCarrying(const QPoint& clientPoint);
    void capture();
    void release();
    // The nearest point to p at which a table's centre keeps the whole table
    // inside the area.
    static QPoint inside(const QPoint& clientPoint);
    void select(int index);
    // The nearest table from the selected one in the direction of an arrow
    // key, or -1.
    int nearestToward(int key) const;
    void moveCarried(int dx, int dy);
    void putDownByKey();

    TableList m_tables;
    bool m_placing = false;
    bool m_changed = false;
    bool m_captured = false;
    // Where the carried table stood when it was picked up, and whether the
    // plan had changed before.
    TableEntry m_carriedFrom;
    bool m_changedBefore = false;
    // The carried table was moved by the keyboard: it is drawn where it is.
    bool m_keyMoved = false;
    QPoint m_warpedTo;
    std::vector<std::int16_t> m_added;
    std::vector<std::int16_t> m_deleted;
};
