// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/NameListDialog.h"

#include "help/ShowHelp.h"
#include "store/NameOrder.h"
#include "store/Notify.h"
#include "toolkit/HelpContexts.h"
#include "toolkit/Shell.h"

#include <QApplication>
#include <QCoreApplication>
#include <QListWidget>
#include <QRawFont>
#include <QScreen>
#include <QStyledItemDelegate>

#include <algorithm>

using tmpl::namelist::Id;

namespace tmpl {
namespace {
using namespace dlg;
// Sorted only marks the list box for AddString; addItems takes no notice of it, so setupWindow
// sorts the batch itself.
const Control kNameListControls[] = {
    {namelist::List, Kind::ListBox, "", 8, 9, 145, 119, Sorted},
    {namelist::Edit, Kind::DefPushButton, "&Edit", 162, 8, 37, 14},
    {namelist::Add, Kind::PushButton, "&Add", 162, 30, 37, 14},
    {namelist::Delete, Kind::PushButton, "&Delete", 162, 51, 37, 14},
    {namelist::Help, Kind::PushButton, "&Help", 162, 72, 37, 14},
    {namelist::Close, Kind::PushButton, "&Close", 162, 94, 37, 14},
    {namelist::Print, Kind::PushButton, "&Print", 162, 116, 37, 14},
};
const Template kNameList{"NameList", "Name List",    208, 136, kNameListControls,
                         LayoutFace, LayoutPointSize};

} // namespace

const Template& NameList() {
    return kNameList;
}
} // namespace tmpl

NameListDialog::NameListDialog(QWidget* owner)
    : TemplateDialog(tmpl::NameList(), owner), m_owner(owner) {
    HelpContext = helpctx::NameList;
}

void NameListDialog::AddName(const QString& text) {
    if (!text.isEmpty()) {
        m_pending.append(text);
    }
}

int NameListDialog::lineCount() const {
    const auto* list = control<QListWidget>(Id::List);
    return static_cast<int>(m_pending.size()) + (list ? list->count() : 0);
}

void NameListDialog::setVisible(bool visible) {
    if (visible && !isVisible()) {
        placeOverOwner();
    }
    TemplateDialog::setVisible(visible);
}

namespace {

// The frame a window manager puts round a window: the window's own once it
// has one, else that of any other window that has one yet.
QMargins FrameMargins(const QWidget* window) {
    const auto margins = [](const QWidget* w) {
        const QRect frame = w->frameGeometry();
        const QRect inner = w->geometry();
        return QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                        frame.right() - inner.right(), frame.bottom() - inner.bottom());
    };
    if (!margins(window).isNull()) {
        return margins(window);
    }
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other->isVisible() && !margins(other).isNull()) {
            return margins(other);
        }
    }
    return {};
}

// Measures the name list's lines for the list box's layout. A line all of
// whose characters the list's own font draws, with no line break in it, is
// one line of that font: every such line is as tall as the first one
// measured, so its text is not laid out again for each of hundreds of lines.
// It is given no width of its own: a list box with no horizontal scroll bar
// makes every line as wide as the box anyway. Any other line (one drawn
// partly in another font, which may be taller or shorter, or one of several
// lines) is measured as the list box measures it.
class NameLineDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (option.font != m_font || !m_fontKnown) {
            m_font = option.font;
            m_fontKnown = true;
            m_raw = QRawFont::fromFont(m_font);
            m_lineHeight = -1;
        }
        if (!isOneFontLine(index.data(Qt::DisplayRole).toString())) {
            return QStyledItemDelegate::sizeHint(option, index);
        }
        if (m_lineHeight < 0) {
            m_lineHeight = QStyledItemDelegate::sizeHint(option, index).height();
        }
        return {0, m_lineHeight};
    }

  private:
    bool isOneFontLine(const QString& text) const {
        if (!m_raw.isValid()) {
            return false;
        }
        const qsizetype size = text.size();
        for (qsizetype i = 0; i < size; ++i) {
            char32_t code = text.at(i).unicode();
            if (QChar::isHighSurrogate(code) && i + 1 < size &&
                QChar::isLowSurrogate(text.at(i + 1).unicode())) {
                code = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
                ++i;
            }
            if (code < 0x20 || code == QChar::LineSeparator || code == QChar::ParagraphSeparator ||
                !m_raw.supportsCharacter(code)) {
                return false;
            }
        }
        return true;
    }

    mutable QFont m_font;
    mutable bool m_fontKnown = false;
    mutable QRawFont m_raw;
    mutable int m_lineHeight = -1;
};

} // namespace

void NameListDialog::placeOverOwner() {
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible()) {
        return; // left to the dialog's own placement
    }
    QRect area(QPoint(), size());
    area.moveCenter(owner->geometry().center());
    if (const QScreen* screen = owner->screen()) {
        // The whole frame on the screen.
        const QRect desk = screen->availableGeometry() - FrameMargins(owner);
        area.moveLeft(
            std::max(desk.left(), std::min(area.left(), desk.right() - area.width() + 1)));
        area.moveTop(std::max(desk.top(), std::min(area.top(), desk.bottom() - area.height() + 1)));
    }
    setGeometry(area);
}

void NameListDialog::setupWindow() {
    auto* list = control<QListWidget>(Id::List);
    if (!list) {
        return;
    }
    list->setItemDelegate(new NameLineDelegate(list));
    // The whole batch in one go: sorted as people sort names, equal lines
    // in the order they came, as the list box would place them one by one.
    std::stable_sort(m_pending.begin(), m_pending.end(), &NameBefore);
    if (list->count() == 0) {
        list->addItems(m_pending);
    } else {
        for (const QString& line : std::as_const(m_pending)) {
            AddString(list, line);
        }
    }
    m_pending.clear();
    // The current line is always the selected one, from the first moment and
    // after every key (also Ctrl+Space, which would only take the mark off):
    // what the keys move is what Edit, Delete and Print act on.
    const auto selectCurrent = [list] {
        QListWidgetItem* current = list->currentItem();
        if (current && !current->isSelected()) {
            current->setSelected(true);
        }
    };
    connect(list, &QListWidget::currentItemChanged, this, selectCurrent);
    connect(list, &QListWidget::itemSelectionChanged, this, selectCurrent);
    if (list->count() > 0) {
        list->setCurrentRow(0);
    }
}

void NameListDialog::choose(NameListAction action) {
    // One result for each dialog object: the flag is never taken back, so a second click or key
    // before the dialog is gone queues nothing.
    if (m_chosen) {
        return;
    }
    QString line;
    if (action == NameListAction::Edit || action == NameListAction::Delete ||
        action == NameListAction::Print) {
        const auto* list = control<QListWidget>(Id::List);
        const QListWidgetItem* item = list ? list->currentItem() : nullptr;
        if (!item || !item->isSelected()) {
            const char* verb = action == NameListAction::Edit     ? "edit"
                               : action == NameListAction::Delete ? "delete"
                                                                  : "print";
            notify::Show(
                QStringLiteral("You need to select a name to %1 first").arg(QLatin1String(verb)),
                QStringLiteral("Names..."), notify::Icon::Stop, notify::Buttons::Ok);
            // m_chosen is still false, so the user can select a line and try again.
            return;
        }
        line = item->text();
    }
    m_chosen = true;
    if (m_owner) {
        // The event queue takes over the event object, and the owner gets it when an event loop
        // next runs, not inside this call.
        QCoreApplication::postEvent(m_owner, new NameListResultEvent(action, line));
    }
    // Add, Delete, Close and Print all give Rejected, so the owner has to tell them apart by the
    // queued event and not by the result of exec.
    done(action == NameListAction::Edit ? QDialog::Accepted : QDialog::Rejected);
}

void NameListDialog::controlNotify(int id, Notify what) {
    if (what == Notify::DoubleClicked && id == Id::List) {
        choose(NameListAction::Edit);
        return;
    }
    if (what != Notify::Clicked) {
        return;
    }
    switch (id) {
    case Id::Edit:
        choose(NameListAction::Edit);
        break;
    case Id::Add:
        choose(NameListAction::Add);
        break;
    case Id::Delete:
        choose(NameListAction::Delete);
        break;
    case Id::Help:
        ShowHelp(this, MainHelpFile(), HelpContext);
        break;
    case Id::Close:
        choose(NameListAction::Close);
        break;
    case Id::Print:
        choose(NameListAction::Print);
        break;
    default:
        break;
    }
}

void NameListDialog::okPressed() {
    choose(NameListAction::Edit);
}

// Replaces the plain close of the base class, which would leave the owner without a result.
void NameListDialog::cancelPressed() {
    choose(NameListAction::Close);
}

// The shared Delete key reaches the dialog from its buttons as well as from the list, and acts on
// the current line in both cases.
bool NameListDialog::messageReceived(const post::MessageEvent& message) {
    if (message.message() == msg::DeleteKey) {
        choose(NameListAction::Delete);
        return true;
    }
    return false;
}
