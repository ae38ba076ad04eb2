// The floor plan's drawing area ("SEATEDIT"): a fixed 356 by 232 pixel
// client area inside a one-pixel border, in whose pixels the tables'
// rectangles are kept. Tables are drawn as their type's picture; the
// selected one gets a light grey frame.
//
// A table is carried by the mouse ("placing") after a press on it or after
// AddTable: the pointer shows the table's picture, and the release of the
// left button puts the table's centre there (the release point held to the
// area and its border). While a table is carried it is not drawn.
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
    bool event(QEvent* event) override;

  private:
    // Client coordinates of a point of the widget.
    static QPoint toClient(const QPoint& widgetPoint);
    void updateTable(const TableEntry& entry);
    void startCarrying(const QPoint& clientPoint);
    void capture();
    void release();

    TableList m_tables;
    bool m_placing = false;
    bool m_changed = false;
    bool m_captured = false;
    std::vector<std::int16_t> m_added;
    std::vector<std::int16_t> m_deleted;
};
