// SPDX-License-Identifier: GPL-3.0-or-later
#include "seating/SeatEditWindow.h"

#include "seating/SeatPlanAccessible.h"
#include "seating/TableCursors.h"
#include "store/Post.h"
#include "toolkit/Messages.h"
#include "toolkit/SharedControls.h"

#include <QCursor>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QToolTip>

#include <algorithm>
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
    // Built on the first call, not at program start, because a QPixmap needs the application
    // object to exist already.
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

// The index is whatever DrawnTableType returns for the stored type, so that function has to stay
// within 0 to TableTypeCount. CursorOf depends on it in the same way, which keeps a table's
// picture and its pointer alike.
const QPixmap& PictureOf(int type) {
    return Art().pictures[static_cast<size_t>(DrawnTableType(type))];
}

const QCursor& CursorOf(int type) {
    return Art().cursors[static_cast<size_t>(DrawnTableType(type))];
}

} // namespace

SeatEditWindow::SeatEditWindow(QWidget* parent) : QWidget(parent) {
    // Done before anyone can ask for this widget's accessible interface, so that the factory is
    // there to answer.
    InstallSeatPlanAccessibility();
    setObjectName(QStringLiteral("SEATEDIT"));
    setGeometry(frame());
    // paintEvent fills the whole widget itself, so Qt need not erase the background first. Pixels
    // a changed paintEvent left out would show stale content.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

SeatEditWindow::~SeatEditWindow() {
    // A grab still held would otherwise keep the mouse tied to a widget that is going away.
    release();
}

QRect SeatEditWindow::frame() {
    // The border counts on both sides: 356 + 2 * 1 by 232 + 2 * 1 gives a widget of 358 by 234
    // pixels.
    return QRect(kLeft, kTop, kClientWidth + 2 * kBorder, kClientHeight + 2 * kBorder);
}

QSize SeatEditWindow::clientSize() {
    return QSize(kClientWidth, kClientHeight);
}

QPoint SeatEditWindow::toClient(const QPoint& widgetPoint) {
    return widgetPoint - QPoint(kBorder, kBorder);
}

// Clamps x and y separately, so a point beyond a corner lands in that corner. With half a picture
// as the margin, a point at x = -5 becomes x = half. std::clamp needs its lower bound not to
// exceed the upper, so a table picture may not be larger than the client area.
QPoint SeatEditWindow::inside(const QPoint& clientPoint) {
    const int half = TablePictureSize / 2;
    return QPoint(std::clamp(clientPoint.x(), half, kClientWidth - half),
                  std::clamp(clientPoint.y(), half, kClientHeight - half));
}

QString SeatEditWindow::tableTip(const TableEntry& entry, int seated) {
    return QStringLiteral("Table %1, %2, %3 of %4 seats")
        .arg(entry.id)
        .arg(TableTypeName(entry.type))
        .arg(seated)
        .arg(entry.seats);
}

// Gives the mouse back first, since the grab belongs to a table of the list about to be replaced.
// The flags and both id lists start afresh whatever LoadTables reports; the caller gets that state
// to act on.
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

// Entries hold client coordinates while update() takes widget ones, hence the shift by the border.
// A table with left = 10 has its picture at widget x = 11, and the repainted area starts at x =
// 10. An entry without a place is not drawn, so nothing is repainted for it.
void SeatEditWindow::updateTable(const TableEntry& entry) {
    if (entry.placed) {
        // One pixel more on each side than the picture: the selection frame.
        update(QRect(entry.left, entry.top, TablePictureSize, TablePictureSize)
                   .translated(kBorder, kBorder)
                   .adjusted(-1, -1, 1, 1));
    }
}

// Without a current table there is no picture for the pointer to show, and nothing is grabbed.
// Calling it again during a carry renews the grab.
void SeatEditWindow::capture() {
    if (TableEntry* entry = m_tables.currentEntry()) {
        const QCursor& cursor = CursorOf(entry->type);
        setCursor(cursor);
        grabMouse(cursor);
        // Moves without a button held come too, so that the pointer can be
        // kept inside the area.
        setMouseTracking(true);
        // Kept apart from m_placing: release() uses it to know whether there is a grab to give
        // back, and mouseMoveEvent whether to hold the pointer inside.
        m_captured = true;
    }
}

void SeatEditWindow::release() {
    if (m_captured) {
        releaseMouse();
        setMouseTracking(false);
        m_captured = false;
    }
    // Outside the condition, so the ordinary pointer comes back even when no grab was held.
    unsetCursor();
}

// Begins a carry of the current table, so the caller must have selected it first. From here the
// carry ends in endPlacing, cancelPlacing, mouseReleaseEvent or load, and each of them gives the
// mouse back.
void SeatEditWindow::startCarrying(const QPoint& clientPoint) {
    if (TableEntry* carried = m_tables.currentEntry()) {
        // A copy, not a pointer: the entry itself changes as the arrow keys move it, and
        // cancelPlacing needs the old place.
        m_carriedFrom = *carried;
    }
    // Has to be read before m_changed is set below; otherwise cancelPlacing could not return an
    // untouched plan to unchanged.
    m_changedBefore = m_changed;
    m_keyMoved = false;
    m_placing = true;
    m_changed = true;
    // The keys act on the carried table (Enter never presses a button under it).
    setFocus(Qt::OtherFocusReason);
    // The pointer goes to the table's centre, so that the picture it shows
    // stands where the table stood (where the platform lets a program move
    // the pointer).
    m_warpedTo = mapToGlobal(clientPoint + QPoint(kBorder, kBorder));
    // m_warpedTo is recorded before the pointer moves, so that mouseMoveEvent can tell the move
    // caused here from one made by the user's hand.
    QCursor::setPos(m_warpedTo);
    capture();
}

void SeatEditWindow::addTable(std::int16_t id, std::int16_t type, std::int16_t seats) {
    // The carried table is the current one, so it must be put down before the new table takes over
    // the selection.
    endPlacing();
    if (TableEntry* selected = m_tables.currentEntry()) {
        // Repainted while it can still be reached as the current entry, to clear its selection
        // frame.
        updateTable(*selected);
    }
    TableEntry entry;
    entry.id = id;
    entry.type = type;
    entry.seats = seats;
    m_tables.append(entry);
    m_tables.setCurrent(m_tables.size() - 1);
    m_added.push_back(id);
    // The new entry gets no place here. The pointer starts at the middle of the area, (178, 116),
    // and the table's place is set when it is put down or first moved by an arrow key.
    startCarrying(QPoint(kClientWidth / 2, kClientHeight / 2));
}

bool SeatEditWindow::deleteSelected() {
    TableEntry* selected = m_tables.currentEntry();
    if (!selected || m_placing) {
        return false;
    }
    // The id is noted before the entry goes, as the pointer is of no use after removeCurrent. A
    // table added since the load and then deleted stands in both added() and deleted().
    m_deleted.push_back(selected->id);
    m_tables.removeCurrent();
    m_changed = true;
    update();
    return true;
}

// Keeps m_changed as startCarrying set it, so a carry that ends here counts as a change even when
// the table did not move. A table with a place stays there; one without goes to (178, 116).
void SeatEditWindow::endPlacing() {
    if (!m_placing) {
        return;
    }
    TableEntry* carried = m_tables.currentEntry();
    if (carried && !carried->placed) {
        carried->placeAt(kClientWidth / 2, kClientHeight / 2);
    }
    m_placing = false;
    m_keyMoved = false;
    release();
    update();
}

bool SeatEditWindow::cancelPlacing() {
    if (!m_placing) {
        return false;
    }
    if (TableEntry* carried = m_tables.currentEntry()) {
        // The copy taken at pick-up decides, not the entry: a new table already moved by the arrow
        // keys has a place by now, yet it still leaves the plan.
        if (m_carriedFrom.placed) {
            *carried = m_carriedFrom;
        } else {
            // Added and never put down: the add is taken back.
            const std::int16_t id = carried->id;
            // Both traces of the add go, the id in added() and the entry itself; with one left
            // behind the two would disagree.
            m_added.erase(std::remove(m_added.begin(), m_added.end(), id), m_added.end());
            m_tables.removeCurrent();
            m_tables.setCurrent(-1);
        }
    }
    m_placing = false;
    m_keyMoved = false;
    // Picking a table up and pressing Esc leaves an unchanged plan unchanged, while earlier
    // changes still count.
    m_changed = m_changedBefore;
    release();
    update();
    return true;
}

// Both tables are repainted around the switch, the old one to lose its frames and the new one to
// gain them. These repaints are also how the accessibility code notices the new selection. An
// index of -1 selects nothing.
void SeatEditWindow::select(int index) {
    if (TableEntry* old = m_tables.currentEntry()) {
        updateTable(*old);
    }
    m_tables.setCurrent(index);
    if (TableEntry* now = m_tables.currentEntry()) {
        updateTable(*now);
    }
}

// Measures from centre to centre and scores each placed table by its distance along the arrow plus
// twice its distance to the side; the lowest score wins. For Right, a table 100 pixels on and
// level scores 100, one 60 on and 30 lower scores 60 + 2 * 30 = 120, so the first is chosen.
int SeatEditWindow::nearestToward(int key) const {
    const int from = m_tables.current();
    // With nothing selected there is no place to measure from, so an arrow key starts at the first
    // table of the list.
    if (from < 0) {
        return m_tables.empty() ? -1 : 0;
    }
    const TableEntry& here = m_tables.at(from);
    int best = -1;
    long bestScore = 0;
    for (int i = 0; i < m_tables.size(); ++i) {
        const TableEntry& other = m_tables.at(i);
        if (i == from || !other.placed) {
            continue;
        }
        const int dx = (other.left + other.right) / 2 - (here.left + here.right) / 2;
        const int dy = (other.top + other.bottom) / 2 - (here.top + here.bottom) / 2;
        int along = 0;
        int across = 0;
        switch (key) {
        case Qt::Key_Right:
            along = dx;
            across = dy;
            break;
        case Qt::Key_Left:
            along = -dx;
            across = dy;
            break;
        case Qt::Key_Down:
            along = dy;
            across = dx;
            break;
        default:
            along = -dy;
            across = dx;
            break;
        }
        // Tables behind or exactly level with the selected one are left out, which keeps an arrow
        // key from going against its direction.
        if (along <= 0) {
            continue;
        }
        // Straight on counts for more than off to the side.
        const long score = long(along) + 2L * std::abs(across);
        // The comparison is strict, so of two equal scores the table earlier in the list stays
        // chosen. best < 0 lets the first candidate in whatever its score.
        if (best < 0 || score < bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

// Shifts the carried table's centre by the step and clamps it through inside(), so at the edge of
// the plan further presses leave it where it is. A step of 4 to the right takes a centre at x =
// 100 to 104.
void SeatEditWindow::moveCarried(int dx, int dy) {
    TableEntry* carried = m_tables.currentEntry();
    if (!carried) {
        return;
    }
    // A table just added has no place to move from, so the step is taken from the middle of the
    // area.
    if (!carried->placed) {
        carried->placeAt(kClientWidth / 2, kClientHeight / 2);
    }
    updateTable(*carried);
    const QPoint centre = inside(QPoint((carried->left + carried->right) / 2 + dx,
                                        (carried->top + carried->bottom) / 2 + dy));
    carried->placeAt(centre.x(), centre.y());
    // From now on paintEvent draws the table at its own place, and putDownByKey leaves it there
    // instead of asking the pointer.
    m_keyMoved = true;
    // The pointer, which shows the carried table, goes along.
    m_warpedTo = mapToGlobal(centre + QPoint(kBorder, kBorder));
    QCursor::setPos(m_warpedTo);
    update();
}

void SeatEditWindow::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Arrows and Enter on the numeric keypad carry this flag; dropping it makes them act like the
    // main keys.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool arrow =
        key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    // Combinations with Ctrl, Alt or Meta are passed on even during a carry, so shortcuts of the
    // dialog can still have them.
    if ((mods & ~Qt::ShiftModifier) != 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (m_placing) {
        if (arrow) {
            const int step = (mods & Qt::ShiftModifier) ? LargeKeyStep : KeyStep;
            moveCarried(key == Qt::Key_Left    ? -step
                        : key == Qt::Key_Right ? step
                                               : 0,
                        key == Qt::Key_Up     ? -step
                        : key == Qt::Key_Down ? step
                                              : 0);
            return;
        }
        switch (key) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            putDownByKey();
            return;
        case Qt::Key_Escape:
            cancelPlacing();
            return;
        default:
            // Every other key is the table's while it is carried.
            return;
        }
    }
    if (arrow) {
        const int next = nearestToward(key);
        if (next >= 0) {
            select(next);
        }
        // The arrow is used up even when no table lies that way; passed on, it could move the
        // focus to another control.
        return;
    }
    TableEntry* selected = m_tables.currentEntry();
    switch (key) {
    case Qt::Key_Space:
        if (selected && selected->placed && mods == Qt::NoModifier) {
            // The pointer is sent to the picture's centre, so a mouse move that takes over
            // continues from the table's own place.
            startCarrying(QPoint(selected->left + TablePictureSize / 2,
                                 selected->top + TablePictureSize / 2));
            m_keyMoved = true; // carried by the keys: drawn where it stands
            update();
        }
        return;
    case Qt::Key_Delete:
        // As on the dialog's buttons.
        post::PostMessage(window(), msg::DeleteKey);
        return;
    case Qt::Key_F1:
        post::PostMessage(SharedControls::mainWindow(), msg::ContextHelp);
        return;
    case Qt::Key_F9:
        post::PostMessage(SharedControls::mainWindow(), msg::MinimiseMain);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// Settles the place first, then ends the carry through endPlacing. If the pointer is outside the
// widget, the table keeps the place it had, or goes to the middle when it has none.
void SeatEditWindow::putDownByKey() {
    TableEntry* carried = m_tables.currentEntry();
    if (carried && !m_keyMoved) {
        // Carried by the mouse: down where the pointer is, when it is over
        // the area.
        const QPoint at = mapFromGlobal(QCursor::pos());
        if (rect().contains(at)) {
            const QPoint centre = inside(toClient(at));
            carried->placeAt(centre.x(), centre.y());
        }
    }
    endPlacing();
}

void SeatEditWindow::focusInEvent(QFocusEvent* event) {
    // Coming in by Tab chooses the first table, by Shift+Tab the last (not
    // the dialog's own first focus as it is shown).
    if (hasFocus() && !m_placing && m_tables.current() < 0 && !m_tables.empty()) {
        if (event->reason() == Qt::TabFocusReason) {
            select(0);
        } else if (event->reason() == Qt::BacktabFocusReason) {
            select(m_tables.size() - 1);
        }
    }
    // The dotted frame round the area and the selected table's keyboard frame depend on the focus,
    // so both need drawing again.
    update();
    QWidget::focusInEvent(event);
}

void SeatEditWindow::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

// Walks the tables in list order before letting the focus go. With three tables and the second
// selected, Tab gives index 2 and selects the third; the next Tab gives 3, which is past the end,
// so the focus leaves. Shift+Tab with nothing selected starts at the last table, and an empty plan
// lets the focus go at once.
bool SeatEditWindow::focusNextPrevChild(bool next) {
    if (!hasFocus()) {
        return QWidget::focusNextPrevChild(next);
    }
    if (m_placing) {
        // Must come before select(): putting down works on the current table, which would by then
        // be a different one.
        putDownByKey();
    }
    const int current = m_tables.current();
    const int target = next ? current + 1 : (current < 0 ? m_tables.size() - 1 : current - 1);
    if (target >= 0 && target < m_tables.size()) {
        select(target);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void SeatEditWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // Keeps the keyboard frame, which reaches one pixel beyond the picture, from painting over the
    // border when a table stands at the edge.
    painter.setClipRect(QRect(QPoint(kBorder, kBorder), clientSize()));
    painter.translate(kBorder, kBorder);
    const QColor focusColour = palette().color(QPalette::Active, QPalette::Highlight);
    for (int i = 0; i < m_tables.size(); ++i) {
        const TableEntry& entry = m_tables.at(i);
        const bool selected = i == m_tables.current();
        // A table carried by the mouse is shown by the pointer alone.
        if (!entry.placed || (selected && m_placing && !m_keyMoved)) {
            continue;
        }
        painter.drawPixmap(entry.left, entry.top, PictureOf(entry.type));
        if (selected && !m_placing) {
            painter.setPen(frameColour());
            // drawRect covers one pixel more than the width it is given, so size - 1 keeps this
            // frame on the picture's outermost pixels. The keyboard frame below starts one pixel
            // further out and uses size + 1, so the two do not overlap.
            painter.drawRect(entry.left, entry.top, TablePictureSize - 1, TablePictureSize - 1);
        }
        if (selected && hasFocus()) {
            // The keyboard's table: a frame round it, dashed while it is carried.
            painter.setPen(QPen(focusColour, 1, m_placing ? Qt::DashLine : Qt::SolidLine));
            painter.drawRect(entry.left - 1, entry.top - 1, TablePictureSize + 1,
                             TablePictureSize + 1);
        }
    }
    if (hasFocus()) {
        painter.setPen(QPen(focusColour, 1, Qt::DotLine));
        painter.drawRect(QRect(QPoint(0, 0), clientSize()).adjusted(0, 0, -1, -1));
    }
}

void SeatEditWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // A press selects the table under the pointer and picks it up at once, so even a plain click
    // is a short carry ended by the release. A press on empty plan takes the selection away.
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
    // A press during a carry puts nothing down yet; it renews the grab, and the release that
    // follows sets the place.
    capture();
}

void SeatEditWindow::mouseReleaseEvent(QMouseEvent* event) {
    // Releases without a carry arrive too, such as the one after a press on empty plan, and must
    // not move the selected table.
    if (event->button() != Qt::LeftButton || !m_placing) {
        return;
    }
    release();
    // Let go outside, the table comes down at the nearest place where all
    // of it is on the plan.
    const QPoint centre = inside(toClient(event->position().toPoint()));
    // Ends the carry here, not through endPlacing, because the release itself gives the place.
    // m_changed stays set.
    m_placing = false;
    m_keyMoved = false;
    if (TableEntry* carried = m_tables.currentEntry()) {
        carried->placeAt(centre.x(), centre.y());
        updateTable(*carried);
    }
    update();
}

void SeatEditWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!m_captured) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // The pointer stays on the plan (its client area and border) while a
    // table is carried.
    const QPoint global = event->globalPosition().toPoint();
    const QRect outer(mapToGlobal(QPoint(0, 0)), size());
    if (!outer.contains(global)) {
        // Sets the pointer back to the nearest pixel of the widget. With its left edge at screen x
        // = 100 and a width of 358, right() is 457, so a pointer at 500 returns to 457.
        QCursor::setPos(std::clamp(global.x(), outer.left(), outer.right()),
                        std::clamp(global.y(), outer.top(), outer.bottom()));
    }
    if (m_keyMoved && global != m_warpedTo) {
        // The mouse takes the table on from where the keys left it.
        m_keyMoved = false;
        update();
    }
}

// Qt delivers a press and a release before the double click, so the table has been selected and
// put down again by the time this runs.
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
        // No tooltip while a table is carried, since the pointer is then showing that table's
        // picture.
        const int hit = m_placing ? -1 : m_tables.hitTest(at.x(), at.y());
        int seated = 0;
        if (hit >= 0 && CountTableAssignments(m_tables.at(hit).id, seated)) {
            QToolTip::showText(help->globalPos(), tableTip(m_tables.at(hit), seated), this);
        } else {
            QToolTip::hideText();
            // An ignored tooltip event tells Qt that this widget had nothing to show at that
            // point.
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}
