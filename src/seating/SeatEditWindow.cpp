#include "seating/SeatEditWindow.h"

#include "seating/SeatPlanAccessible.h"
#include "seating/TableCursors.h"

#include <QCursor>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolTip>

#include <array>

namespace {

// The area's place in the dialog and the size of its client area.
constexpr int kLeft = 18;
constexpr int kTop = 18;
constexpr int kClientWidth = 356;
constexpr int kClientHeight = 232;
constexpr int kBorder = 1;

// The six table pictures and their cursors, by table type ([0] unused),
// loaded once for the whole run.
struct TableArt {
    std::array<QPixmap, TableTypeCount + 1> pictures;
    std::array<QCursor, TableTypeCount + 1> cursors;
};

const TableArt& Art() {
    static const TableArt art = [] {
        TableArt loaded;
        for (int type = 1; type <= TableTypeCount; ++type) {
            loaded.pictures[static_cast<size_t>(type)] = TablePicture(type);
            loaded.cursors[static_cast<size_t>(type)] = TableCursor(type);
        }
        return loaded;
    }();
    return art;
}

const QPixmap& PictureOf(int type) {
    return Art().pictures[static_cast<size_t>(DrawnTableType(type))];
}

const QCursor& CursorOf(int type) {
    return Art().cursors[static_cast<size_t>(DrawnTableType(type))];
}

} // namespace

SeatEditWindow::SeatEditWindow(QWidget* parent) : QWidget(parent) {
    InstallSeatPlanAccessibility();
    setObjectName(QStringLiteral("SEATEDIT"));
    setGeometry(frame());
    setAttribute(Qt::WA_OpaquePaintEvent);
}

SeatEditWindow::~SeatEditWindow() {
    release();
}

QRect SeatEditWindow::frame() {
    return QRect(kLeft, kTop, kClientWidth + 2 * kBorder, kClientHeight + 2 * kBorder);
}

QSize SeatEditWindow::clientSize() {
    return QSize(kClientWidth, kClientHeight);
}

QPoint SeatEditWindow::toClient(const QPoint& widgetPoint) {
    return widgetPoint - QPoint(kBorder, kBorder);
}

QString SeatEditWindow::tableTip(const TableEntry& entry, int seated) {
    return QStringLiteral("Table %1, %2, %3 of %4 seats")
        .arg(entry.id)
        .arg(TableTypeName(entry.type))
        .arg(seated)
        .arg(entry.seats);
}

TablesState SeatEditWindow::load() {
    release();
    m_placing = false;
    m_changed = false;
    m_added.clear();
    m_deleted.clear();
    const TablesState state = LoadTables(m_tables);
    update();
    return state;
}

void SeatEditWindow::updateTable(const TableEntry& entry) {
    if (entry.placed) {
        // One pixel more on each side than the picture: the selection frame.
        update(QRect(entry.left, entry.top, TablePictureSize, TablePictureSize)
                   .translated(kBorder, kBorder)
                   .adjusted(-1, -1, 1, 1));
    }
}

void SeatEditWindow::capture() {
    if (TableEntry* entry = m_tables.currentEntry()) {
        const QCursor& cursor = CursorOf(entry->type);
        setCursor(cursor);
        grabMouse(cursor);
        m_captured = true;
    }
}

void SeatEditWindow::release() {
    if (m_captured) {
        releaseMouse();
        m_captured = false;
    }
    unsetCursor();
}

void SeatEditWindow::startCarrying(const QPoint& clientPoint) {
    m_placing = true;
    m_changed = true;
    // The pointer goes to the table's centre, so that the picture it shows
    // stands where the table stood (where the platform lets a program move
    // the pointer).
    QCursor::setPos(mapToGlobal(clientPoint + QPoint(kBorder, kBorder)));
    capture();
}

void SeatEditWindow::addTable(std::int16_t id, std::int16_t type, std::int16_t seats) {
    endPlacing();
    if (TableEntry* selected = m_tables.currentEntry()) {
        updateTable(*selected);
    }
    TableEntry entry;
    entry.id = id;
    entry.type = type;
    entry.seats = seats;
    m_tables.append(entry);
    m_tables.setCurrent(m_tables.size() - 1);
    m_added.push_back(id);
    startCarrying(QPoint(kClientWidth / 2, kClientHeight / 2));
}

bool SeatEditWindow::deleteSelected() {
    TableEntry* selected = m_tables.currentEntry();
    if (!selected || m_placing) {
        return false;
    }
    m_deleted.push_back(selected->id);
    m_tables.removeCurrent();
    m_changed = true;
    update();
    return true;
}

void SeatEditWindow::endPlacing() {
    if (!m_placing) {
        return;
    }
    TableEntry* carried = m_tables.currentEntry();
    if (carried && !carried->placed) {
        carried->placeAt(kClientWidth / 2, kClientHeight / 2);
    }
    m_placing = false;
    release();
    update();
}

void SeatEditWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setClipRect(QRect(QPoint(kBorder, kBorder), clientSize()));
    painter.translate(kBorder, kBorder);
    for (int i = 0; i < m_tables.size(); ++i) {
        const TableEntry& entry = m_tables.at(i);
        const bool selected = i == m_tables.current();
        if (!entry.placed || (selected && m_placing)) {
            continue;
        }
        painter.drawPixmap(entry.left, entry.top, PictureOf(entry.type));
        if (selected && !m_placing) {
            painter.setPen(frameColour());
            painter.drawRect(entry.left, entry.top, TablePictureSize - 1, TablePictureSize - 1);
        }
    }
}

void SeatEditWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (!m_placing) {
        const QPoint at = toClient(event->position().toPoint());
        if (TableEntry* old = m_tables.currentEntry()) {
            updateTable(*old);
        }
        m_tables.setCurrent(m_tables.hitTest(at.x(), at.y()));
        if (TableEntry* hit = m_tables.currentEntry()) {
            updateTable(*hit);
            startCarrying(
                QPoint(hit->left + TablePictureSize / 2, hit->top + TablePictureSize / 2));
        }
        return;
    }
    capture();
}

void SeatEditWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_placing) {
        return;
    }
    release();
    // The release point is held to the area and its border.
    const QPoint at = toClient(event->position().toPoint());
    const int x = std::clamp(at.x(), -kBorder, kClientWidth);
    const int y = std::clamp(at.y(), -kBorder, kClientHeight);
    m_placing = false;
    if (TableEntry* carried = m_tables.currentEntry()) {
        carried->placeAt(x, y);
        updateTable(*carried);
    }
}

void SeatEditWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_tables.currentEntry() || m_placing) {
        return;
    }
    m_changed = true;
    if (onDoubleClick) {
        onDoubleClick();
    }
}

bool SeatEditWindow::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QPoint at = toClient(help->pos());
        const int hit = m_placing ? -1 : m_tables.hitTest(at.x(), at.y());
        int seated = 0;
        if (hit >= 0 && CountTableAssignments(m_tables.at(hit).id, seated)) {
            QToolTip::showText(help->globalPos(), tableTip(m_tables.at(hit), seated), this);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}
