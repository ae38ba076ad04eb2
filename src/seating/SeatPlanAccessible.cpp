// SPDX-License-Identifier: GPL-3.0-or-later
#include "seating/SeatPlanAccessible.h"

#include "seating/SeatEditWindow.h"
#include "store/TestHooks.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <map>

namespace {

// Presents the floor plan to screen readers as a list whose items are the tables that have a
// place. Qt asks the factory for the plan's interface, which makes an item for a table when it is
// first asked for and keeps it by table id; the items look their table up again at each question.
// An event filter on the plan compares the selection at paints and focus arrivals with the one
// last told, and sends selection and focus events. Tests can listen through this function, which
// also turns the telling on when no screen reader is active.
std::function<void(const QString&)> g_toldForTests;

// Where the area's client coordinates start inside the widget.
QPoint ClientOrigin() {
    // The border is half the difference between the two sizes: (358 - 356) / 2 = 1 each way, so
    // client (0, 0) is widget (1, 1).
    const QRect frame = SeatEditWindow::frame();
    const QSize client = SeatEditWindow::clientSize();
    return QPoint((frame.width() - client.width()) / 2, (frame.height() - client.height()) / 2);
}

// The tables that are drawn, in list order: those put down somewhere.
std::vector<std::int16_t> PlacedTables(const SeatEditWindow& plan) {
    std::vector<std::int16_t> ids;
    for (const TableEntry& entry : plan.tables().entries()) {
        if (entry.placed) {
            ids.push_back(entry.id);
        }
    }
    return ids;
}

// The result points into the plan's list, so it must not be kept across a change to that list.
// index is written only when the table is found.
const TableEntry* FindTable(const SeatEditWindow* plan, std::int16_t id, int* index = nullptr) {
    if (!plan) {
        return nullptr;
    }
    const std::vector<TableEntry>& entries = plan->tables().entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].id == id) {
            if (index) {
                *index = static_cast<int>(i);
            }
            return &entries[i];
        }
    }
    return nullptr;
}

// One table as a list item. It holds the id and not a pointer to the entry, because entries come,
// go and move within the plan's list; once the table is deleted, isValid() turns false and the
// other answers become empty or invalid.
class TableAccessible : public QAccessibleInterface {
  public:
    TableAccessible(SeatEditWindow* plan, std::int16_t id) : m_plan(plan), m_id(id) {}

    bool isValid() const override { return FindTable(m_plan, m_id) != nullptr; }
    // There is no QObject behind a table, so Qt cannot tie this interface's life to one;
    // SeatPlanAccessible removes it instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return m_plan ? m_plan->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return m_plan ? QAccessible::queryAccessibleInterface(m_plan) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        const TableEntry* entry = FindTable(m_plan, m_id);
        if (!entry || t != QAccessible::Name) {
            return QString();
        }
        int seated = 0;
        if (!CountTableAssignments(entry->id, seated)) {
            // When the count fails, the table is still named, with 0 seated, so that a reader does
            // not meet an item without a name.
            seated = 0;
        }
        return SeatEditWindow::tableTip(*entry, seated);
    }
    void setText(QAccessible::Text, const QString&) override {}
    // Screen coordinates, as Qt's accessibility interface expects. A table without a place gives
    // an empty rectangle.
    QRect rect() const override {
        const TableEntry* entry = FindTable(m_plan, m_id);
        if (!entry || !entry->placed) {
            return QRect();
        }
        const QPoint topLeft =
            m_plan->mapToGlobal(ClientOrigin() + QPoint(entry->left, entry->top));
        return QRect(topLeft, QSize(entry->right - entry->left, entry->bottom - entry->top));
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        int index = -1;
        const TableEntry* entry = FindTable(m_plan, m_id, &index);
        if (!entry) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        // Compared by index, so FindTable has to report the position in the plan's full list here,
        // not the child index.
        const bool current = m_plan->tables().current() == index;
        state.selected = current;
        state.focused = current && m_plan->hasFocus();
        state.invisible = !entry->placed || !m_plan->isVisible();
        return state;
    }

  private:
    // Becomes null when the plan is destroyed, which FindTable and the other methods check for, as
    // a screen reader may hold on to an item longer.
    QPointer<SeatEditWindow> m_plan;
    std::int16_t m_id;
};

// Tells screen readers when another table becomes the selected one: the
// plan repaints on every change of selection, so each paint compares the
// selection with the one last told.
class SelectionWatcher : public QObject {
  public:
    SelectionWatcher(SeatEditWindow* plan, QAccessibleInterface* face)
        : QObject(plan), m_plan(plan), m_face(face) {
        plan->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint || event->type() == QEvent::FocusIn) {
            tell(event->type() == QEvent::FocusIn);
        }
        // Returns false so that the plan still gets the event; true would stop its painting and
        // focus handling.
        return false;
    }

  private:
    // Focus arriving tells the selection again even if it is unchanged. The filter runs before the
    // plan's own focusInEvent, so a table selected there by Tab is told at the repaint that
    // follows.
    void tell(bool focusCame) {
        const TableEntry* entry = m_plan->tables().current() >= 0
                                      ? &m_plan->tables().at(m_plan->tables().current())
                                      : nullptr;
        // 0 stands for no table to tell. A new table without a place counts as that and is told
        // once it has one.
        const std::int16_t id = entry && entry->placed ? entry->id : std::int16_t(0);
        if (id == m_told && !focusCame) {
            return;
        }
        // Noted even when nobody is listening, so a reader that starts later hears of the next
        // change or focus arrival.
        m_told = id;
        if (id == 0 || (!QAccessible::isActive() && !g_toldForTests)) {
            return;
        }
        const std::vector<std::int16_t> ids = PlacedTables(*m_plan);
        const int index = static_cast<int>(std::find(ids.begin(), ids.end(), id) - ids.begin());
        QAccessibleInterface* child = m_face->child(index);
        if (!child) {
            return;
        }
        if (g_toldForTests) {
            g_toldForTests(child->text(QAccessible::Name));
        }
        QAccessibleEvent selected(child, QAccessible::Selection);
        QAccessible::updateAccessibility(&selected);
        // A focus event while another control has the keyboard would draw the reader away from it.
        if (m_plan->hasFocus()) {
            QAccessibleEvent focus(child, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    }

    SeatEditWindow* m_plan;
    // Not owned and not checked: SeatPlanAccessible deletes this watcher before it goes itself, so
    // the pointer stays good for the watcher's life.
    QAccessibleInterface* m_face;
    std::int16_t m_told = 0;
};

class SeatPlanAccessible : public QAccessibleWidget {
  public:
    explicit SeatPlanAccessible(SeatEditWindow* plan)
        : QAccessibleWidget(plan, QAccessible::List), m_watcher(new SelectionWatcher(plan, this)) {}
    ~SeatPlanAccessible() override {
        // The watcher goes first, since it calls child() on this object. If the plan was destroyed
        // earlier it took the watcher along as its child object, and the QPointer is null, which
        // delete accepts.
        delete m_watcher.data();
        for (const auto& [id, child] : m_children) {
            QAccessible::deleteAccessibleInterface(child);
        }
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return QStringLiteral("Floor plan");
        }
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return static_cast<int>(PlacedTables(*plan()).size()); }
    // Gives the same interface for the same table as long as Qt still knows it, which indexOfChild
    // needs because it compares pointers. If Qt has dropped the interface, a new one is made and
    // its id replaces the old one in the map.
    QAccessibleInterface* child(int index) const override {
        const std::vector<std::int16_t> ids = PlacedTables(*plan());
        if (index < 0 || index >= static_cast<int>(ids.size())) {
            return nullptr;
        }
        const std::int16_t id = ids[static_cast<size_t>(index)];
        const auto known = m_children.find(id);
        if (known != m_children.end()) {
            if (QAccessibleInterface* child = QAccessible::accessibleInterface(known->second)) {
                return child;
            }
        }
        auto* child = new TableAccessible(plan(), id);
        // Registering hands the object to Qt, so it is later removed through its id with
        // deleteAccessibleInterface, not with delete.
        m_children[id] = QAccessible::registerAccessibleInterface(child);
        return child;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < childCount(); ++i) {
            if (this->child(i) == child) {
                return i;
            }
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint at = plan()->mapFromGlobal(QPoint(x, y)) - ClientOrigin();
        // hitTest gives an index in the plan's full list, so it is turned into an id and then into
        // a child index. In the example of tables 3, 5 and 8, a hit on index 2 is table 8 and
        // becomes child 1.
        const int hit = plan()->tables().hitTest(at.x(), at.y());
        if (hit < 0) {
            return nullptr;
        }
        const std::vector<std::int16_t> ids = PlacedTables(*plan());
        const auto found =
            std::find(ids.begin(), ids.end(), plan()->tables().at(hit).id) - ids.begin();
        return child(static_cast<int>(found));
    }

  private:
    SeatEditWindow* plan() const { return static_cast<SeatEditWindow*>(widget()); }

    // Mutable because the const child() fills it. Entries of deleted tables stay until the
    // destructor, and a table that returns under the same id finds its item again.
    mutable std::map<std::int16_t, QAccessible::Id> m_children;
    QPointer<SelectionWatcher> m_watcher;
};

// Qt tries the factories with the object's class name; nullptr leaves other classes to them. The
// cast relies on the name check, so renaming SeatEditWindow means changing the string as well.
QAccessibleInterface* SeatPlanFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("SeatEditWindow") && object && object->isWidgetType()) {
        return new SeatPlanAccessible(static_cast<SeatEditWindow*>(object));
    }
    return nullptr;
}

} // namespace

void SetSeatPlanSelectionToldForTests(std::function<void(const QString&)> told) {
    // The reset is registered on the first call only; later calls just replace the listener. An
    // empty function turns the listening off.
    static const bool registered = [] {
        RegisterTestHookReset(&g_toldForTests, [] { g_toldForTests = nullptr; });
        return true;
    }();
    (void)registered;
    g_toldForTests = std::move(told);
}

// Called from every SeatEditWindow constructor; the static makes the installation happen on the
// first call alone.
void InstallSeatPlanAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&SeatPlanFactory);
        return true;
    }();
    (void)installed;
}
