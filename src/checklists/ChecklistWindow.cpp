// SPDX-License-Identifier: GPL-3.0-or-later
#include "checklists/ChecklistWindow.h"

#include "checklists/ChecklistPrint.h"
#include "help/ShowHelp.h"
#include "print/PrintSettings.h"
#include "store/Notify.h"
#include "store/Post.h"
#include "toolkit/Artwork.h"
#include "toolkit/Busy.h"
#include "toolkit/ChangedMark.h"
#include "toolkit/Commands.h"
#include "toolkit/HelpContexts.h"
#include "toolkit/InputDialog.h"
#include "toolkit/SharedControls.h"
#include "toolkit/Shell.h"

#include <QCheckBox>
#include <QCursor>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>

namespace {

// Shows one checklist as a scrolling page of check boxes and turns clicks and button commands into
// calls of the store. CheckList::make reads the title and items and builds the frame, which hands
// them to the sheet. Commands arrive in the sheet's event() and go to sheetCommand; those it does
// not know pass on to the main frame. The loaded items stay unchanged while the boxes hold the
// current ticks, and the two are joined by index for saving and printing. An add or a delete
// stores pending ticks first, then changes the table and replaces the whole window, so an open
// sheet is never renumbered.
const char* const kControlId = "controlId";

// Item check boxes.
constexpr int kItemX = 10;
constexpr int kItemWidth = 640;
constexpr int kItemHeight = 20;
// The sheet scrolls in steps of this many pixels.
constexpr int kScrollStep = 10;

// The button bar: buttons 70 x 30 at y 3.
constexpr int kButtonY = 3;
constexpr int kButtonWidth = 70;
constexpr int kButtonHeight = 30;

// A list window's first size.
constexpr int kWindowWidth = 700;
constexpr int kWindowHeight = 420;

// An item's check box answers a click anywhere in its row, not only on its
// mark and text.
class ItemCheckBox : public QCheckBox {
  public:
    using QCheckBox::QCheckBox;

  protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// The height of one row. A font that reports no leading gets a quarter of its height instead:
// height 16 gives 20, while height 16 with leading 3 gives 19.
int DisplayLineHeight(const QFontMetrics& metrics) {
    const int height = metrics.height();
    const int leading = metrics.leading();
    return leading > 0 ? height + leading : height + height / 4;
}

} // namespace

// ---- The sheet ------------------------------------------------------------------------

SubCheckWindow::SubCheckWindow(int list, const QString& title, const QVector<ChecklistItem>& items,
                               QWidget* parent)
    : QAbstractScrollArea(parent), m_list(list), m_title(title), m_items(items),
      m_nextNumber(int(items.size()) + 1), m_lineHeight(DisplayLineHeight(fontMetrics())),
      m_page(new QWidget(viewport())),
      m_changed(
          QStringLiteral("Save changes to ") +
              (title.isEmpty() ? QStringLiteral("current checklist") : title) + QStringLiteral("?"),
          [this] { return save(); }, ChangedMark::Asker::Window) {
    setObjectName(QStringLiteral("SubCheckWindow"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar counts in units of kScrollStep, so a single step moves the page by 10 pixels.
    verticalScrollBar()->setSingleStep(1);

    // Box k belongs to item k. currentItems, itemClicked and itemAt rely on the two lists keeping
    // the same order and length.
    for (int k = 0; k < m_items.size(); ++k) {
        // An & typed into an item is shown as itself, not as a mnemonic.
        QCheckBox* box = new ItemCheckBox(
            QString(m_items[k].text).replace(QLatin1Char('&'), QStringLiteral("&&")), m_page);
        // The boxes share one id, so an item is told by its box's place in m_boxes and not by its
        // command number.
        box->setProperty(kControlId, int(ItemControl));
        box->setGeometry(kItemX, k * m_lineHeight, kItemWidth, kItemHeight);
        // setChecked does not emit clicked, so showing the stored ticks does not mark the list as
        // changed.
        box->setChecked(m_items[k].checked);
        // Item boxes keep their keys to themselves (no F1, F9 or Delete).
        SharedControls::markPlain(box);
        connect(box, &QCheckBox::clicked, this, [this, box] { itemClicked(box); });
        // The filter sees the box gain focus, which is when the sheet scrolls to it.
        box->installEventFilter(this);
        m_boxes.append(box);
    }
    // A click on the page beside or below the items ends delete mode.
    m_page->installEventFilter(this);
    m_page->show();
    updateScrolling();
}

QVector<ChecklistItem> SubCheckWindow::currentItems() const {
    // Works on a copy: m_items keeps the marks as they were loaded.
    QVector<ChecklistItem> items = m_items;
    for (int i = 0; i < items.size(); ++i) {
        items[i].checked = m_boxes[i]->isChecked();
    }
    return items;
}

int SubCheckWindow::itemAt(int pageY) const {
    // Negative heights are caught before the division, which would round -5 / 20 to row 0. With
    // rows of 20 pixels, 45 is row 2, or -1 when the list has two items.
    if (pageY < 0 || m_lineHeight <= 0) {
        return -1;
    }
    const int index = pageY / m_lineHeight;
    return index < m_items.size() ? index : -1;
}

bool SubCheckWindow::save() {
    setBusy(true);
    const bool saved = SaveChecklistItems(currentItems());
    setBusy(false);
    return saved;
}

bool SubCheckWindow::canClose() {
    return m_changed.query();
}

bool SubCheckWindow::sheetCommand(int command) {
    switch (command) {
    case CmdOk:
        m_changed.saveIfChanged();
        closeWindow();
        return true;
    case CmdCancel:
        // The ticks are dropped before closing, so the close question finds no change to ask
        // about.
        m_changed.clear();
        closeWindow();
        return true;
    case CmdHelp:
        HelpContext = helpctx::Checklist;
        ShowHelp(this, MainHelpFile(), helpctx::Checklist);
        return true;
    case CmdPrint:
        printList();
        return true;
    case CmdAdd:
        addItem();
        return true;
    case CmdDelete:
        // The button deletes nothing itself: it arms the next click on an item, and pressing it
        // again disarms it.
        setDeleteMode(!m_deleteMode);
        return true;
    case ItemControl:
        // An item's click that came without its box: the item under the
        // pointer.
        itemClicked(nullptr);
        return true;
    default:
        return false;
    }
}

void SubCheckWindow::itemClicked(QCheckBox* box) {
    if (!m_deleteMode) {
        // The box has already toggled itself; the sheet just has to note that there is something
        // to save.
        m_changed.set();
        return;
    }
    if (box) {
        // The click has toggled the box; a click in delete mode ticks nothing.
        box->setChecked(!box->isChecked());
    }
    // The mode ends before the question is asked, so one press of Delete removes at most one item,
    // and answering No leaves the mode too.
    setDeleteMode(false);
    int index = int(m_boxes.indexOf(box));
    if (index < 0) {
        // Reached for a null box. The page itself moves when scrolling, so a position mapped into
        // it already includes the scroll offset.
        index = itemAt(m_page->mapFromGlobal(QCursor::pos()).y());
    }
    if (index >= 0) {
        deleteItem(index);
    }
}

void SubCheckWindow::deleteItem(int index) {
    const ChecklistItem item = m_items[index];
    if (notify::Show(QStringLiteral("Delete the following item?\r\n") + item.text,
                     QStringLiteral("Delete?"), notify::Icon::None,
                     notify::Buttons::YesNo) != notify::AnswerYes) {
        return;
    }
    // The ticks are stored first, under the numbers they were loaded with.
    if (!m_changed.saveIfChanged()) {
        return;
    }
    setBusy(true);
    const ChecklistDelete deleted = DeleteChecklistItem(item.list, item.number);
    setBusy(false);
    // With any other answer the table still matches the sheet or the item was not there, and the
    // window stays open.
    if (deleted == ChecklistDelete::Deleted) {
        reopen();
    }
}

void SubCheckWindow::addItem() {
    bool ok = false;
    // The input is limited to the width of the text field, so what was typed fits the record.
    const QString text = InputDialog::getText(this, QStringLiteral("Add checklist item"),
                                              QStringLiteral("Enter new checklist item here:"),
                                              QString(), checks::ItemTextWidth, &ok);
    // Confirming an empty line counts as cancelling.
    if (!ok || text.isEmpty()) {
        return;
    }
    // The window is about to be replaced by one read from the table, so ticks not stored by now
    // would be lost.
    if (!m_changed.saveIfChanged()) {
        return;
    }
    setBusy(true);
    const bool added = AddChecklistItem(m_list, text);
    setBusy(false);
    if (added) {
        reopen();
    }
}

void SubCheckWindow::printList() {
    const std::unique_ptr<PrintDevice> device =
        GetPrinterDC(this, m_title.isEmpty() ? QStringLiteral("Checklist") : m_title);
    if (!device) {
        return;
    }
    setBusy(true);
    // Prints the ticks as the boxes show them, stored or not.
    PrintCheckList(*device, m_title, currentItems());
    setBusy(false);
}

void SubCheckWindow::setDeleteMode(bool on) {
    m_deleteMode = on;
    updateCursor();
}

void SubCheckWindow::setBusy(bool on) {
    m_busy = on;
    // The wait cursor while the table is written or the list printed.
    m_wait.reset(on ? new Busy : nullptr);
    updateCursor();
}

void SubCheckWindow::updateCursor() {
    // Delete mode wins over the wait cursor. A confirmed deletion still shows the wait cursor,
    // because itemClicked ends the mode before the table is written.
    if (m_deleteMode) {
        viewport()->setCursor(DeleteCursor());
    } else if (m_busy) {
        viewport()->setCursor(Qt::WaitCursor);
    } else {
        viewport()->unsetCursor();
    }
}

void SubCheckWindow::updateScrolling() {
    const int height = viewport()->height();
    // One row more than there are items, which leaves a free line below the last one. With 30
    // items of 20 pixels the content is 620; a viewport of 420 gives a range of 20 steps, or 200
    // pixels.
    const int content = m_nextNumber * m_lineHeight;
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, (content - height) / kScrollStep));
    bar->setPageStep(std::max(1, height / kScrollStep));
    // Placed after setRange, which may have pulled the value back into a smaller range. The page
    // is at least as large as the viewport, so a click below the last item still lands on it and
    // can end delete mode.
    m_page->setGeometry(0, -bar->value() * kScrollStep,
                        std::max(viewport()->width(), kItemX + kItemWidth),
                        std::max(height, content));
}

void SubCheckWindow::showItem(int index) {
    QScrollBar* bar = verticalScrollBar();
    const int top = index * m_lineHeight;
    const int bottom = top + kItemHeight;
    const int height = viewport()->height();
    if (top < bar->value() * kScrollStep) {
        // Rounded down to a whole step, so the top edge is not cut off.
        bar->setValue(top / kScrollStep);
    } else if (bottom > bar->value() * kScrollStep + height) {
        // Rounded up, so the bottom edge is not cut off: a bottom at 425 in a height of 420 needs
        // 5 pixels and gets one step of 10.
        bar->setValue((bottom - height + kScrollStep - 1) / kScrollStep);
    }
}

bool SubCheckWindow::eventFilter(QObject* watched, QEvent* event) {
    // The boxes share this filter, so the page is checked for by name: a press on a box must leave
    // delete mode on until its click arrives.
    if (watched == m_page && event->type() == QEvent::MouseButtonPress) {
        // No item there: nothing is deleted and the mode ends.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            endDeleteMode();
        }
        return false;
    }
    if (event->type() == QEvent::FocusIn) {
        // An item reached with the keyboard scrolls into sight.
        const int index = int(m_boxes.indexOf(qobject_cast<QCheckBox*>(watched)));
        if (index >= 0) {
            showItem(index);
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void SubCheckWindow::reopen() {
    // Posted, not sent, so that it runs after this window has closed. Run at once, OpenChecklist
    // could find this window still open and merely bring it forward.
    post::PostCommand(MainFrame(), cmd::ChecklistCommand(m_list));
    closeWindow();
}

void SubCheckWindow::closeWindow() {
    // The sheet sits inside the panel frame, so the window to close is found by walking up the
    // parents. Without one, nothing happens.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* window = qobject_cast<QMdiSubWindow*>(w)) {
            window->close();
            return;
        }
    }
}

bool SubCheckWindow::event(QEvent* event) {
    if (event->type() == post::CommandEvent::eventType()) {
        const int command = static_cast<post::CommandEvent*>(event)->command();
        if (!sheetCommand(command)) {
            post::SendCommand(MainFrame(), command);
        }
        return true;
    }
    return QAbstractScrollArea::event(event);
}

bool SubCheckWindow::endDeleteMode() {
    if (!m_deleteMode) {
        return false;
    }
    setDeleteMode(false);
    return true;
}

void SubCheckWindow::keyPressEvent(QKeyEvent* event) {
    // Esc is used up only when it ended delete mode; otherwise it keeps its usual meaning.
    if (event->key() == Qt::Key_Escape && endDeleteMode()) {
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void SubCheckWindow::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrolling();
}

void SubCheckWindow::scrollContentsBy(int dx, int dy) {
    Q_UNUSED(dx);
    Q_UNUSED(dy);
    // The page is one child widget, so moving it scrolls all the boxes at once; bar value 7 puts
    // its top at -70.
    m_page->move(0, -verticalScrollBar()->value() * kScrollStep);
}

// ---- The list window --------------------------------------------------------------------

CheckList* CheckList::make(int list, QWidget* parent) {
    QString title;
    QVector<ChecklistItem> items;
    if (!ReadChecklistTitle(list, title) || !LoadChecklistItems(list, items)) {
        return nullptr;
    }
    return new CheckList(list, title, items, parent);
}

CheckList::CheckList(int list, const QString& title, const QVector<ChecklistItem>& items,
                     QWidget* parent)
    : PanelFrame(parent), m_title(title) {
    setObjectName(QStringLiteral("CheckList"));
    // The panel's number is the list number, the same number OpenChecklist passes to findOpen.
    SetPanelNumber(list);
    setWindowTitle(title);
    setWindowIcon(AppIcon(QStringLiteral("CheckIcon")));

    ButtonBar* bar = makeButtonBar();
    // Buttons of 70 pixels stand 80 apart, which leaves gaps of 10.
    const struct {
        int id;
        const char* caption;
        int x;
    } buttons[] = {
        {SubCheckWindow::CmdOk, "&OK", 10},      {SubCheckWindow::CmdCancel, "&Cancel", 90},
        {SubCheckWindow::CmdHelp, "&Help", 170}, {SubCheckWindow::CmdPrint, "&Print", 250},
        {SubCheckWindow::CmdAdd, "&Add", 330},   {SubCheckWindow::CmdDelete, "&Delete", 410}};
    for (const auto& b : buttons) {
        bar->AddPanelButton(b.id, QString::fromLatin1(b.caption), b.x, kButtonY, kButtonWidth,
                            kButtonHeight, b.id == SubCheckWindow::CmdOk);
    }
    m_sheet = new SubCheckWindow(list, title, items);
    setClientArea(m_sheet);
    // The button ids are the sheet's own command numbers, so sheetCommand can take them as they
    // come.
    bar->SetButtonTarget(m_sheet);
    // The window is never dragged lower than three button bars.
    widget()->setMinimumHeight(3 * bar->barHeight());
    resize(kWindowWidth, kWindowHeight);
}

bool CheckList::canClose() {
    return m_sheet->canClose();
}

void CheckList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && m_sheet->endDeleteMode()) {
        return;
    }
    PanelFrame::keyPressEvent(event);
}
