// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/TemplateDialog.h"

#include "store/NameOrder.h"
#include "text/FieldText.h"
#include "text/LineBreaks.h"
#include "toolkit/CaptionWidth.h"
#include "toolkit/DateEdit.h"
#include "toolkit/SharedControls.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTextOption>
#include <QToolTip>
#include <QValidator>
#include <QtDebug>
#include <algorithm>

namespace {

// One sink serves the dialogs of the whole process. While it is null, notifyControl leaves out the
// help lookup and still passes the notification on.
TemplateDialog::HelpContextSink g_helpSink = nullptr;

// Accepts a text only when every character is one of a set.
class CharSetValidator : public QValidator {
  public:
    CharSetValidator(const QString& allowed, QObject* parent)
        : QValidator(parent), m_allowed(allowed) {}

    // One character outside the set makes the whole input Invalid, which a QLineEdit refuses
    // outright, so a paste with a single foreign character inserts nothing. With the set
    // "0123456789", "12a" is Invalid; an empty text is Acceptable because the loop finds nothing
    // to refuse.
    State validate(QString& input, int&) const override {
        for (const QChar c : std::as_const(input)) {
            if (!m_allowed.contains(c)) {
                return Invalid;
            }
        }
        return Acceptable;
    }

  private:
    QString m_allowed;
};

// Draws list lines with their tab characters expanded to fixed tab stops.
class TabStopDelegate : public QStyledItemDelegate {
  public:
    TabStopDelegate(qreal tabStop, QObject* parent)
        : QStyledItemDelegate(parent), m_tabStop(tabStop) {}

    // Paints in two passes: the style draws the line with its text taken out, which gives the
    // background, the selection and the focus frame, and then the text is drawn here, because a
    // QTextOption can carry the tab stop distance.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        const QPalette::ColorGroup group =
            (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(group, (opt.state & QStyle::State_Selected)
                                                     ? QPalette::HighlightedText
                                                     : QPalette::Text));
        QTextOption textOption(Qt::AlignLeft | Qt::AlignVCenter);
        textOption.setTabStopDistance(m_tabStop);
        textOption.setWrapMode(QTextOption::NoWrap);
        // Without wrapping, a long line would run on past its area, so the clip cuts it off at the
        // edge.
        painter->setClipRect(area);
        painter->drawText(QRectF(area), text, textOption);
        painter->restore();
    }

  private:
    qreal m_tabStop;
};

// A list box line too long for the box shows its whole text as a tooltip
// (the part before its first tab on a list with tab stops, whose further
// columns are the program's own).
class CutLineTips : public QObject {
  public:
    // The list is the filter's parent, so the two are deleted together and the creator need not
    // keep a pointer. Item views get their tooltip events on the viewport, which is why the filter
    // sits there and not on the list.
    CutLineTips(QListWidget* list, bool tabbed) : QObject(list), m_list(list), m_tabbed(tabbed) {
        list->viewport()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip || watched != m_list->viewport()) {
            return false;
        }
        auto* help = static_cast<QHelpEvent*>(event);
        const QListWidgetItem* item = m_list->itemAt(help->pos());
        if (!item || !item->toolTip().isEmpty()) {
            return false; // nothing there, or a tip of its own
        }
        // On a tabbed list "Cake\t3\t40" is measured and shown as "Cake".
        const QString text =
            m_tabbed ? item->text().section(QLatin1Char('\t'), 0, 0) : item->text();
        // The line's text area: its place in sight, less the style's margins.
        const int margin =
            m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1;
        // An item 200 pixels wide in a viewport of 120 counts as 120; with a margin of 3 the room
        // is 114, so a text of 115 pixels gets a tip and one of 114 does not.
        const int room =
            m_list->visualItemRect(item).intersected(m_list->viewport()->rect()).width() -
            2 * margin;
        if (m_list->fontMetrics().horizontalAdvance(text) <= room) {
            // A tip left over from a neighbouring line would otherwise stay up. Returning true
            // keeps the view from answering the event itself.
            QToolTip::hideText();
            return true;
        }
        QToolTip::showText(help->globalPos(), text, m_list->viewport(),
                           m_list->visualItemRect(item));
        return true;
    }

  private:
    QListWidget* m_list;
    bool m_tabbed;
};

// Check boxes and radio buttons answer a click anywhere in their rectangle,
// not only on the box and its text.
class DialogCheckBox : public QCheckBox {
  public:
    using QCheckBox::QCheckBox;

  protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// A type of its own lets RadioAccessibleFactory tell these buttons from other radio buttons by
// dynamic_cast. It has no Q_OBJECT, so its class name for Qt stays "QRadioButton", and that is the
// name the factory compares.
class DialogRadioButton : public QRadioButton {
  public:
    using QRadioButton::QRadioButton;

  protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

QString WithoutMnemonic(const QString& text);

// The template's radio buttons are exclusive within their group by the
// dialog, not by Qt (autoExclusive is off), and Qt's accessibility layer
// would report them as check boxes: screen readers are told they are radio
// buttons.
class RadioAccessible : public QAccessibleWidget {
  public:
    explicit RadioAccessible(QRadioButton* radio)
        : QAccessibleWidget(radio, QAccessible::RadioButton) {}

    QString text(QAccessible::Text t) const override {
        // A name set with setAccessibleName wins. Otherwise the caption is read out without its
        // marks, so "&Bride" is announced as "Bride".
        if (t == QAccessible::Name) {
            return widget()->accessibleName().isEmpty() ? WithoutMnemonic(radio()->text())
                                                        : widget()->accessibleName();
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = radio()->isChecked();
        return state;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action == pressAction() && radio()->isEnabled()) {
            // click() emits clicked, through which the dialog's radioClicked unchecks the rest of
            // the group; setChecked here would leave two buttons checked.
            radio()->click();
        }
    }

  private:
    QRadioButton* radio() const { return static_cast<QRadioButton*>(widget()); }
};

// Accessibility factories are global, so this is asked about objects outside the template dialogs
// too. Null leaves such an object to the other factories and to Qt's own interface.
QAccessibleInterface* RadioAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QRadioButton") && dynamic_cast<DialogRadioButton*>(object)) {
        return new RadioAccessible(static_cast<QRadioButton*>(object));
    }
    return nullptr;
}

// toPlainText gives '\n' for a break, while a cursor's selectedText gives the paragraph separator.
// Both have to count alike, because fitted subtracts the length of one from that of the other.
bool IsLineBreak(QChar c) {
    return c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

// A label's text with its mnemonic marks taken out ("&&" stays as "&").
QString WithoutMnemonic(const QString& text) {
    // A single mark is dropped and the letter after it kept; a mark at the very end is dropped
    // too. "&Cake && Wine" becomes "Cake & Wine".
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&') {
            if (i + 1 < text.size() && text.at(i + 1) == u'&') {
                out += u'&';
                ++i;
            }
            continue;
        }
        out += text.at(i);
    }
    return out;
}

// A doubled mark is stepped over as a pair, so that its second half is not taken for the mnemonic
// of what follows. "&Cake" gives true; "Cake && Wine" and a lone mark at the end give false.
bool HasMnemonic(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&') {
            if (i + 1 < text.size() && text.at(i + 1) != u'&') {
                return true;
            }
            ++i;
        }
    }
    return false;
}

// ClickFocus counts as taking the focus, so a control kept out of the Tab order can still become a
// label's buddy.
bool TakesFocus(const QWidget* widget) {
    return widget->focusPolicy() != Qt::NoFocus;
}

} // namespace

// --- MultiLineEdit -------------------------------------------------------

MultiLineEdit::MultiLineEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A narrow margin round the text, so that an edit as high as its lines
    // shows them all without a scroll bar.
    document()->setDocumentMargin(1);
}

// A break counts as two, for the CR LF that crlfText writes, so the limit holds for the stored
// text and not for the shorter one in the document: "ab\nc" has four characters here and counts as
// 5.
int MultiLineEdit::storedLength(const QString& plainText) {
    int length = 0;
    for (const QChar c : plainText) {
        length += IsLineBreak(c) ? 2 : 1;
    }
    return length;
}

QString MultiLineEdit::crlfText() const {
    QString text = toPlainText();
    text.replace(u'\n', QLatin1String("\r\n"));
    return text;
}

// Cuts the text to the limit before showing it; a limit of zero or less means none. With a limit
// of 4, "abc\nd" is cut to "abc": the letters count 3, and the break would bring that to 5.
void MultiLineEdit::setCrlfText(const QString& text) {
    QString plain = WithLfBreaks(text);
    if (m_limit > 0) {
        int length = 0;
        qsizetype keep = 0;
        for (; keep < plain.size(); ++keep) {
            const int add = plain.at(keep) == u'\n' ? 2 : 1;
            if (length + add > m_limit) {
                break;
            }
            length += add;
        }
        plain = LeftWhole(plain, keep);
    }
    setPlainText(plain);
}

// The part of insert that fits in place of the selection.
QString MultiLineEdit::fitted(const QString& insert) const {
    const QString text = WithLfBreaks(insert);
    if (m_limit <= 0) {
        return text;
    }
    // The selection is about to be replaced, so its length is given back first. With a limit of
    // 10, a stored length of 9 and one line break selected, 7 are used and 3 are free. If the
    // document is already over its limit, the room is negative and nothing fits.
    const int used = storedLength(toPlainText()) - storedLength(textCursor().selectedText());
    int room = m_limit - used;
    qsizetype keep = 0;
    for (; keep < text.size(); ++keep) {
        const int add = text.at(keep) == u'\n' ? 2 : 1;
        if (add > room) {
            break;
        }
        room -= add;
    }
    return LeftWhole(text, keep);
}

void MultiLineEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Ctrl+Enter puts in a line break even in an edit whose plain Enter belongs to the dialog.
        const bool control = event->modifiers() & Qt::ControlModifier;
        if (!m_wantReturn && !control) {
            // Left to the dialog: its default button.
            event->ignore();
            return;
        }
        if (isReadOnly()) {
            // Accepting the key without doing anything keeps Enter in a read-only edit from
            // travelling on to the dialog and pressing its default button.
            event->accept();
            return;
        }
        // A break needs two free places, so with one place left Enter beeps although a letter
        // would still go in.
        if (fitted(QStringLiteral("\n")).isEmpty()) {
            QApplication::beep();
        } else {
            insertPlainText(QStringLiteral("\n"));
        }
        event->accept();
        return;
    }
    const QString typed = event->text();
    // Keys without printable text, such as Backspace, the arrows and Ctrl shortcuts, go on to the
    // base class even when the edit is full; otherwise a full edit could not be corrected. Pasting
    // has its own check in insertFromMimeData.
    if (!isReadOnly() && m_limit > 0 && !typed.isEmpty() && typed.at(0).isPrint() &&
        fitted(typed).size() < typed.size()) {
        QApplication::beep();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MultiLineEdit::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText() || isReadOnly()) {
        return;
    }
    const QString text = fitted(source->text());
    // Both sides are compared with LF breaks. The raw clipboard text may hold CR LF pairs, which
    // are longer, and comparing with it would beep for a text that fits whole.
    if (text.size() < WithLfBreaks(source->text()).size()) {
        QApplication::beep();
    }
    if (!text.isEmpty()) {
        insertPlainText(text);
    }
}

// Composed characters arrive here and not as key presses, so the limit needs a check of its own. A
// commit that is too long is passed on as a new event with the shortened string; the preedit text,
// attributes and replacement range are copied, so that the composition carries on.
void MultiLineEdit::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    if (m_limit > 0 && !commit.isEmpty()) {
        const QString text = fitted(commit);
        if (text.size() < commit.size()) {
            QInputMethodEvent cut(event->preeditString(), event->attributes());
            cut.setCommitString(text, event->replacementStart(), event->replacementLength());
            QPlainTextEdit::inputMethodEvent(&cut);
            return;
        }
    }
    QPlainTextEdit::inputMethodEvent(event);
}

// --- OwnerDrawButton -----------------------------------------------------

OwnerDrawButton::OwnerDrawButton(TemplateDialog* dialog, int id, QWidget* parent)
    : QAbstractButton(parent), m_dialog(dialog), m_id(id) {
    // Set outright, because a QAbstractButton otherwise takes its focus policy from the style. A
    // NoTabStop style in the template still changes it afterwards, in build.
    setFocusPolicy(Qt::StrongFocus);
}

// The button draws nothing itself: it passes its rectangle and state to the dialog, which tells
// its owner-drawn controls apart by id. Without a dialog the area stays unpainted.
void OwnerDrawButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    TemplateDialog::DrawState state;
    state.rect = rect();
    state.hasFocus = hasFocus();
    state.isDown = isDown();
    state.isEnabled = isEnabled();
    if (m_dialog) {
        m_dialog->paintOwnerDraw(m_id, painter, state);
    }
}

// --- TemplateDialog ------------------------------------------------------

void TemplateDialog::setHelpContextSink(HelpContextSink sink) {
    g_helpSink = sink;
}
TemplateDialog::HelpContextSink TemplateDialog::helpContextSink() {
    return g_helpSink;
}

// Builds the controls but leaves setupWindow to the first showEvent, since a virtual call from
// this constructor would not reach the derived dialog.
TemplateDialog::TemplateDialog(const dlg::Template& tmpl, QWidget* parent)
    : QDialog(parent), m_units(dlg::TemplateFont(tmpl)) {
    SharedControls::install();
    // The initialiser of a static runs once per process, so further dialogs do not install the
    // factory again. It stands before build because makeControl already asks for the interfaces of
    // radio buttons.
    static const bool radiosDescribed = [] {
        QAccessible::installFactory(&RadioAccessibleFactory);
        return true;
    }();
    (void)radiosDescribed;
    // Has to come before build: the controls inherit this font, and makeControl measures a combo
    // box's height and lines with it.
    setFont(dlg::TemplateFont(tmpl));
    setObjectName(QString::fromUtf8(tmpl.name ? tmpl.name : ""));
    setWindowTitle(QString::fromUtf8(tmpl.caption ? tmpl.caption : ""));
    const QSize size = m_units.toPixels(QSize(tmpl.cx, tmpl.cy));
    setFixedSize(size);
    build(tmpl);
    // A dialog narrower than its caption needs is widened, with its controls
    // in the middle, so that the title bar shows the whole caption.
    const int width = CaptionWidth(windowTitle());
    if (width > size.width()) {
        // A dialog of 200 pixels whose caption needs 261 gets a shift of 30; the odd pixel is left
        // over at the right.
        const int shift = (width - size.width()) / 2;
        for (QWidget* widget : std::as_const(m_controls)) {
            widget->move(widget->pos() + QPoint(shift, 0));
        }
        setFixedSize(width, size.height());
    }
}

TemplateDialog::~TemplateDialog() = default;

// Makes one widget for each template entry, in template order, which Qt also takes as the Tab
// order. What depends on the finished list comes after the loop: the Tab stops of the radio
// groups, the default button, the labels' buddies and the accessible names.
void TemplateDialog::build(const dlg::Template& tmpl) {
    int group = 0;
    QList<QLabel*> mnemonicLabels;
    QList<qsizetype> mnemonicIndex;
    for (const dlg::Control& c : tmpl.controls) {
        // A control with the Group style opens a new group, which lasts until the next such
        // control. Radio buttons ahead of the first one form group 0.
        if (c.styles & dlg::Group) {
            ++group;
        }
        QWidget* widget = makeControl(c);
        widget->setProperty("controlId", c.id);
        widget->setProperty("controlKind", int(c.kind));
        if (c.id != dlg::NoId) {
            widget->setObjectName(QStringLiteral("control%1").arg(c.id));
        }
        if (c.styles & dlg::Plain) {
            SharedControls::markPlain(widget);
        }
        if (c.styles & dlg::Disabled) {
            widget->setEnabled(false);
        }
        if (c.styles & dlg::Hidden) {
            widget->setVisible(false);
        }
        // Taken out of the Tab order, the control can still be focused by a click.
        if (TakesFocus(widget) && (c.styles & dlg::NoTabStop)) {
            widget->setFocusPolicy(Qt::ClickFocus);
        }
        if (c.kind == dlg::Kind::RadioButton) {
            auto* radio = static_cast<QAbstractButton*>(widget);
            m_radioGroup.insert(radio, group);
            if (c.styles & dlg::NoTabStop) {
                m_radioNoTabStop.insert(radio);
            }
            // Needed here for radio buttons without an id, which connectControl passes over.
            // Installing the same filter a second time just moves it to the front, so the events
            // do not come twice.
            radio->installEventFilter(this);
            // The toggled signal comes for clicks and for setChecked alike, so the group's Tab
            // stop follows changes made by code too.
            connect(radio, &QAbstractButton::toggled, this,
                    [this, group] { updateRadioTabStop(group); });
        }
        if (c.kind == dlg::Kind::Static) {
            auto* label = static_cast<QLabel*>(widget);
            if (HasMnemonic(label->text())) {
                mnemonicLabels.append(label);
                // The label is not in m_controls yet, so the present size is the index it is about
                // to get.
                mnemonicIndex.append(m_controls.size());
            }
        }
        if (c.help != 0) {
            m_help.insert(c.id, c.help);
        }
        m_controls.append(widget);
        // When controls share an id, control(id) finds the first of them, while m_help keeps the
        // topic of the last one that has a topic.
        if (c.id != dlg::NoId && !m_byId.contains(c.id)) {
            m_byId.insert(c.id, widget);
        }
        // Connecting last keeps the template's initial texts and states from raising notifications
        // while the dialog is still under construction.
        connectControl(widget, c.id, c.kind);
    }
    // Setting up a group in which nothing is checked raises no toggled signal, so the first Tab
    // stops are set here. A group comes up once for each of its buttons, with the same result each
    // time.
    for (const int radios : std::as_const(m_radioGroup)) {
        updateRadioTabStop(radios);
    }
    // A dialog without a default button keeps it that way: otherwise the
    // first button would be made the default when the dialog is shown, and
    // Enter in an edit (or on a drawing area) would press it instead of OK.
    const bool hasDefault = std::any_of(m_controls.cbegin(), m_controls.cend(), [](QWidget* w) {
        auto* button = qobject_cast<QPushButton*>(w);
        return button && button->isDefault();
    });
    if (!hasDefault) {
        for (QWidget* widget : std::as_const(m_controls)) {
            if (auto* button = qobject_cast<QPushButton*>(widget)) {
                button->setAutoDefault(false);
            }
        }
    }
    // A label's mnemonic moves the focus to the next control that takes it.
    for (qsizetype i = 0; i < mnemonicLabels.size(); ++i) {
        QLabel* label = mnemonicLabels.at(i);
        QWidget* buddy = nullptr;
        for (qsizetype j = mnemonicIndex.at(i) + 1; j < m_controls.size() && !buddy; ++j) {
            if (TakesFocus(m_controls.at(j))) {
                buddy = m_controls.at(j);
            }
        }
        if (buddy) {
            label->setBuddy(buddy);
        } else {
            // QLabel treats the mark as a mnemonic only when it has a buddy; without one the "&"
            // would show in the text.
            label->setText(WithoutMnemonic(label->text()));
        }
    }
    nameUnlabelledControls();
}

// Controls that show no text of their own (edits, lists, combo boxes) are
// named, for screen readers, by their label the way a sighted user finds it:
// the nearest label to their left on the same line, else a label just above
// them that overlaps them across. A dialog whose first such control has
// no label at all (a dialog that is one list or one edit) names it by its
// caption.
void TemplateDialog::nameUnlabelledControls() {
    struct Label {
        QRect rect;
        QString text;
    };
    QList<Label> labels;
    for (QWidget* widget : std::as_const(m_controls)) {
        if (static_cast<dlg::Kind>(widget->property("controlKind").toInt()) != dlg::Kind::Static) {
            continue;
        }
        // "Guest &name:" becomes "Guest name"; simplified also turns a line break in the label
        // into a space.
        QString text = WithoutMnemonic(static_cast<QLabel*>(widget)->text()).simplified();
        if (text.endsWith(QLatin1Char(':'))) {
            text.chop(1);
        }
        if (!text.isEmpty()) {
            labels.append({widget->geometry(), text});
        }
    }
    const auto labelOf = [&labels](const QRect& at) {
        const Label* best = nullptr;
        int bestGap = 0;
        for (const Label& label : labels) {
            const bool sameLine = label.rect.top() <= at.bottom() && at.top() <= label.rect.bottom();
            // QRect::right() is the last pixel inside, so a label that touches the control has a
            // gap of 1. Down to -2 is allowed, for a small overlap; a label that starts to the
            // right of the control falls well below that.
            const int gap = at.left() - label.rect.right();
            if (sameLine && gap >= -2 && (!best || gap < bestGap)) {
                best = &label;
                bestGap = gap;
            }
        }
        // A label on the same line wins over a heading above, however far to the left it stands.
        // Past this point best is still null, so the search for a heading starts afresh.
        if (best) {
            return best->text;
        }
        for (const Label& label : labels) {
            // A heading sits just above what it names.
            const bool across = label.rect.left() <= at.right() && at.left() <= label.rect.right();
            const int gap = at.top() - label.rect.bottom();
            // Below a heading 13 pixels high, the control may begin up to 26 pixels under the
            // heading's lower edge; a label farther up belongs to something else.
            if (across && gap >= -2 && gap <= 2 * label.rect.height() && (!best || gap < bestGap)) {
                best = &label;
                bestGap = gap;
            }
        }
        return best ? best->text : QString();
    };
    bool first = true;
    for (QWidget* widget : std::as_const(m_controls)) {
        switch (static_cast<dlg::Kind>(widget->property("controlKind").toInt())) {
        case dlg::Kind::Edit:
        case dlg::Kind::MultiLineEdit:
        case dlg::Kind::DateEdit:
        case dlg::Kind::ListBox:
        case dlg::Kind::ComboDropList:
        case dlg::Kind::ComboDropEdit:
        case dlg::Kind::Custom:
            break;
        default:
            continue;
        }
        QString name = labelOf(widget->geometry());
        // The caption stands in for the first such control, and just in a dialog where no label
        // has text; giving it to several controls would make them sound alike.
        if (name.isEmpty() && first && labels.isEmpty()) {
            name = windowTitle();
        }
        first = false;
        // A name that the widget already has, as one from a Custom factory may, is kept.
        if (widget->accessibleName().isEmpty() && !name.isEmpty()) {
            widget->setAccessibleName(name);
        }
        if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit()) {
            // The inner line edit is a widget with an accessible name of its own, so it is given
            // the same one.
            combo->lineEdit()->setAccessibleName(widget->accessibleName());
        }
    }
}

// Makes and places the widget for one template entry as a child of the dialog, which thereby owns
// it. Settings special to a kind are made here; the id, the common styles and the connections are
// left to build. The geometry is not const because a combo box changes its height.
QWidget* TemplateDialog::makeControl(const dlg::Control& c) {
    using dlg::Kind;
    const QString text = QString::fromUtf8(c.text ? c.text : "");
    QRect geometry = m_units.toPixels(c.x, c.y, c.cx, c.cy);
    QWidget* widget = nullptr;

    // Shared by the plain, date and combo box edits. The limit goes in ahead of the text, so that
    // the template's own text is cut to it as well.
    auto setUpLineEdit = [&](QLineEdit* edit) {
        if (c.limit > 0) {
            edit->setMaxLength(c.limit);
            // The length limit counts UTF-16 units and can keep the first
            // half of a character typed or pasted at the limit; drop it.
            QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
                // With a limit of 5, "abcd" followed by a character of two units keeps the first
                // of them, and this takes it out again. The setText below raises textChanged once
                // more; that second pass finds the length unchanged and ends.
                const QString whole = WithoutLoneSurrogates(text);
                if (whole.size() != text.size()) {
                    const int cursor = std::min(edit->cursorPosition(), int(whole.size()));
                    edit->setText(whole);
                    edit->setCursorPosition(cursor);
                }
            });
        }
        if (c.filter) {
            // setValidator does not take ownership, so the edit is made the validator's parent.
            edit->setValidator(new CharSetValidator(QString::fromUtf8(c.filter), edit));
        }
        if (c.styles & dlg::AlignCenter) {
            edit->setAlignment(Qt::AlignCenter);
        } else if (c.styles & dlg::AlignRight) {
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        edit->setReadOnly(c.styles & dlg::ReadOnly);
        edit->setText(text);
        edit->setCursorPosition(0);
    };

    switch (c.kind) {
    case Kind::PushButton:
    case Kind::DefPushButton: {
        auto* button = new QPushButton(text, this);
        // Lets Enter press the button that has the focus. When the template has no default button,
        // build switches this off again.
        button->setAutoDefault(true);
        button->setDefault(c.kind == Kind::DefPushButton);
        widget = button;
        break;
    }
    case Kind::Edit: {
        auto* edit = new QLineEdit(this);
        setUpLineEdit(edit);
        widget = edit;
        break;
    }
    case Kind::DateEdit: {
        auto* edit = new DateEdit(this);
        setUpLineEdit(edit);
        widget = edit;
        break;
    }
    case Kind::MultiLineEdit: {
        auto* edit = new MultiLineEdit(this);
        // The limit has to be known before setCrlfText below, which cuts the text to it.
        edit->setTextLimit(c.limit);
        edit->setWantReturn(c.styles & dlg::WantReturn);
        edit->setReadOnly(c.styles & dlg::ReadOnly);
        if (c.styles & (dlg::AlignCenter | dlg::AlignRight)) {
            QTextOption option = edit->document()->defaultTextOption();
            option.setAlignment((c.styles & dlg::AlignCenter) ? Qt::AlignHCenter : Qt::AlignRight);
            edit->document()->setDefaultTextOption(option);
        }
        edit->setCrlfText(text);
        widget = edit;
        break;
    }
    case Kind::Static: {
        auto* label = new QLabel(text, this);
        // Keeps a text with angle brackets, which setControlText may bring in later, from being
        // read as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(!(c.styles & dlg::NoWrap));
        Qt::Alignment align = Qt::AlignTop;
        if (c.styles & dlg::AlignCenter) {
            align |= Qt::AlignHCenter;
        } else if (c.styles & dlg::AlignRight) {
            align |= Qt::AlignRight;
        } else {
            align |= Qt::AlignLeft;
        }
        label->setAlignment(align);
        label->setFocusPolicy(Qt::NoFocus);
        widget = label;
        break;
    }
    case Kind::GroupBox: {
        auto* box = new QGroupBox(text, this);
        box->setFocusPolicy(Qt::NoFocus);
        widget = box;
        break;
    }
    case Kind::CheckBox: {
        auto* box = new DialogCheckBox(text, this);
        if (c.styles & dlg::LeftText) {
            // Reversing the direction puts the box to the right of its text.
            box->setLayoutDirection(Qt::RightToLeft);
        }
        widget = box;
        break;
    }
    case Kind::RadioButton: {
        auto* radio = new DialogRadioButton(text, this);
        // Exclusive within the template's group, not among all siblings.
        radio->setAutoExclusive(false);
        // An interface made while the button was being built (its text
        // set) is Qt's own, which calls it a check box now; the dialog's
        // replaces it.
        if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(radio);
            made && made->role() != QAccessible::RadioButton) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
        }
        if (c.styles & dlg::LeftText) {
            radio->setLayoutDirection(Qt::RightToLeft);
        }
        widget = radio;
        break;
    }
    case Kind::ListBox: {
        auto* list = new QListWidget(this);
        // With MultiSelection a plain click switches a line on or off without Ctrl and leaves the
        // other lines chosen.
        list->setSelectionMode((c.styles & dlg::MultiSelect) ? QAbstractItemView::MultiSelection
                                                             : QAbstractItemView::SingleSelection);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Just a mark for AddString, which looks for the place of a new line itself; the list's
        // own sorting stays off.
        list->setProperty("sorted", bool(c.styles & dlg::Sorted));
        if (c.styles & dlg::UseTabStops) {
            list->setItemDelegate(new TabStopDelegate(m_units.toPixelsX(32), list));
        }
        new CutLineTips(list, c.styles & dlg::UseTabStops);
        widget = list;
        break;
    }
    case Kind::ComboDropList:
    case Kind::ComboDropEdit: {
        auto* combo = new QComboBox(this);
        combo->setProperty("sorted", bool(c.styles & dlg::Sorted));
        if (c.kind == Kind::ComboDropEdit) {
            combo->setEditable(true);
            // Enter in the edit field would otherwise add the typed text to the list, and the
            // completer would fill in the rest of a word while the user types.
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->setCompleter(nullptr);
            setUpLineEdit(combo->lineEdit());
        }
        // The template's height includes the dropped-down list.
        const int height = combo->sizeHint().height();
        const int itemHeight = qMax(1, combo->fontMetrics().height() + 2);
        // With a template height of 120, a closed box of 24 and lines of 16, the list shows (120 -
        // 24) / 16 = 6 lines. A template height that leaves no room still gives one line.
        combo->setMaxVisibleItems(qMax(1, (geometry.height() - height) / itemHeight));
        geometry.setHeight(height);
        widget = combo;
        break;
    }
    case Kind::OwnerDraw:
        widget = new OwnerDrawButton(this, c.id, this);
        // The button does not paint this text, but controlText can return it, and a mnemonic in it
        // becomes the button's shortcut.
        static_cast<QAbstractButton*>(widget)->setText(text);
        break;
    case Kind::BlackFrame:
    case Kind::BlackRect: {
        auto* frame = new QFrame(this);
        QPalette palette = frame->palette();
        // A plain frame line is drawn in the WindowText colour and a filled background in the
        // Window colour, so setting both serves the two kinds.
        palette.setColor(QPalette::WindowText, Qt::black);
        palette.setColor(QPalette::Window, Qt::black);
        frame->setPalette(palette);
        if (c.kind == Kind::BlackFrame) {
            frame->setFrameStyle(QFrame::Box | QFrame::Plain);
            frame->setLineWidth(1);
        } else {
            frame->setAutoFillBackground(true);
        }
        frame->setFocusPolicy(Qt::NoFocus);
        widget = frame;
        break;
    }
    case Kind::Custom:
        widget = c.factory ? c.factory(this) : nullptr;
        if (!widget) {
            qWarning("TemplateDialog %s: control %d has no factory", c.text ? c.text : "", c.id);
            // An empty widget takes the place, so that the caller can set geometry and properties
            // without a null check and the control's id still finds something.
            widget = new QWidget(this);
        } else if (widget->parentWidget() != this) {
            widget->setParent(this);
        }
        break;
    }
    widget->setGeometry(geometry);
    if (c.kind == Kind::GroupBox || c.kind == Kind::BlackFrame || c.kind == Kind::BlackRect) {
        widget->lower(); // under the controls it frames
    }
    return widget;
}

// Ties the widget's signals to notifyControl. Clicks and typing in a line edit are reported when
// the user does them, while the selection signals of lists and combo boxes also come when code
// changes the choice.
void TemplateDialog::connectControl(QWidget* widget, int id, dlg::Kind kind) {
    if (id == dlg::NoId) {
        // Without an id there is nothing to report by, so such a control sends neither signal nor
        // focus notifications.
        return;
    }
    using dlg::Kind;
    widget->installEventFilter(this);
    // A factory's button with the id of OK or Cancel thus ends the dialog just as a template
    // button does. A widget of no kind listed here still reports its focus through the filter.
    if (kind == Kind::Custom) {
        // A made widget notifies like the kind it is.
        if (qobject_cast<QAbstractButton*>(widget)) {
            kind = Kind::PushButton;
        } else if (qobject_cast<QLineEdit*>(widget)) {
            kind = Kind::Edit;
        } else if (qobject_cast<QPlainTextEdit*>(widget)) {
            kind = Kind::MultiLineEdit;
        } else if (qobject_cast<QListWidget*>(widget)) {
            kind = Kind::ListBox;
        } else if (qobject_cast<QComboBox*>(widget)) {
            // An editable combo box may come this way too; the two combo kinds share their case
            // below, where its line edit is connected as well.
            kind = Kind::ComboDropList;
        }
    }
    switch (kind) {
    case Kind::PushButton:
    case Kind::DefPushButton:
    case Kind::OwnerDraw:
        connect(static_cast<QAbstractButton*>(widget), &QAbstractButton::clicked, this, [this, id] {
            // The notification goes first, so controlNotify can still act on OK or Cancel before
            // the dialog starts to close.
            notifyControl(id, Notify::Clicked);
            if (id == dlg::IdOk) {
                okPressed();
            } else if (id == dlg::IdCancel) {
                cancelPressed();
            }
        });
        break;
    case Kind::CheckBox:
        connect(static_cast<QAbstractButton*>(widget), &QAbstractButton::clicked, this,
                [this, id] { notifyControl(id, Notify::Clicked); });
        break;
    case Kind::RadioButton: {
        auto* radio = static_cast<QAbstractButton*>(widget);
        connect(radio, &QAbstractButton::clicked, this, [this, id, radio] {
            // Settles the group before the notification, so a handler that reads isChecked finds
            // the new choice and no second one.
            radioClicked(radio);
            notifyControl(id, Notify::Clicked);
        });
        break;
    }
    case Kind::Edit:
    case Kind::DateEdit:
        connect(static_cast<QLineEdit*>(widget), &QLineEdit::textEdited, this,
                [this, id] { notifyControl(id, Notify::Changed); });
        break;
    case Kind::MultiLineEdit:
        connect(static_cast<QPlainTextEdit*>(widget), &QPlainTextEdit::textChanged, this,
                [this, id] {
                    // A QPlainTextEdit has no signal for user edits alone. The counter that
                    // setControlText raises tells the program's changes from the user's.
                    if (m_settingText == 0) {
                        notifyControl(id, Notify::Changed);
                    }
                });
        break;
    case Kind::ListBox: {
        auto* list = static_cast<QListWidget*>(widget);
        // In a multiple selection the current row can move without the selection changing, and a
        // line can be switched without the row moving, so the selection itself is watched.
        if (list->selectionMode() == QAbstractItemView::MultiSelection) {
            connect(list, &QListWidget::itemSelectionChanged, this,
                    [this, id] { notifyControl(id, Notify::SelectionChanged); });
        } else {
            connect(list, &QListWidget::currentRowChanged, this,
                    [this, id] { notifyControl(id, Notify::SelectionChanged); });
        }
        connect(list, &QListWidget::itemDoubleClicked, this,
                [this, id] { notifyControl(id, Notify::DoubleClicked); });
        break;
    }
    case Kind::ComboDropList:
    case Kind::ComboDropEdit: {
        auto* combo = static_cast<QComboBox*>(widget);
        connect(combo, &QComboBox::currentIndexChanged, this,
                [this, id] { notifyControl(id, Notify::SelectionChanged); });
        if (combo->lineEdit()) {
            connect(combo->lineEdit(), &QLineEdit::textEdited, this,
                    [this, id] { notifyControl(id, Notify::Changed); });
        }
        break;
    }
    case Kind::Static:
    case Kind::GroupBox:
    case Kind::BlackFrame:
    case Kind::BlackRect:
    case Kind::Custom:
        break;
    }
}

// Does for one template group what Qt's own exclusion would do among all siblings. Each change of
// state raises toggled, and with it updateRadioTabStop, so the Tab stop is up to date when this
// returns.
void TemplateDialog::radioClicked(QAbstractButton* radio) {
    const int group = m_radioGroup.value(radio, -1);
    for (auto it = m_radioGroup.cbegin(); it != m_radioGroup.cend(); ++it) {
        if (it.value() == group && it.key() != radio) {
            it.key()->setChecked(false);
        }
    }
    // With autoExclusive off, a click on the checked button has just unchecked it, as on a check
    // box. This puts the mark back, so a click cannot leave the group without a choice.
    radio->setChecked(true);
}

// Goes through m_controls because m_radioGroup is keyed by pointer and does not keep the
// template's order, which the arrow keys and the choice of the Tab stop rely on.
QList<QAbstractButton*> TemplateDialog::radioGroup(int group) const {
    QList<QAbstractButton*> buttons;
    for (QWidget* widget : m_controls) {
        auto* radio = qobject_cast<QAbstractButton*>(widget);
        if (radio && m_radioGroup.value(radio, -1) == group) {
            buttons.append(radio);
        }
    }
    return buttons;
}

// A radio group is one Tab stop, as on every desktop: its checked button, or
// its first button while none is checked. The others still take a click.
void TemplateDialog::updateRadioTabStop(int group) {
    const QList<QAbstractButton*> buttons = radioGroup(group);
    QAbstractButton* stop = nullptr;
    for (QAbstractButton* radio : buttons) {
        // A checked button with the NoTabStop style is passed over, and the first button without
        // that style takes its place below. If the whole group has the style, it gets no Tab stop.
        if (radio->isChecked() && !m_radioNoTabStop.contains(radio)) {
            stop = radio;
            break;
        }
    }
    for (QAbstractButton* radio : buttons) {
        if (!stop && !m_radioNoTabStop.contains(radio)) {
            stop = radio;
        }
        radio->setFocusPolicy(radio == stop ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

// The arrow keys on a radio button move to the next (Down, Right) or the
// previous (Up, Left) button of its group that can be used, round the
// group, and choose it.
bool TemplateDialog::radioKey(QAbstractButton* radio, QKeyEvent* key) {
    // Arrow keys of the numeric keypad carry this modifier, and on macOS the ordinary ones do too;
    // they are to work like any others.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    int step = 0;
    switch (key->key()) {
    case Qt::Key_Down:
    case Qt::Key_Right:
        step = 1;
        break;
    case Qt::Key_Up:
    case Qt::Key_Left:
        step = -1;
        break;
    default:
        return false;
    }
    if (mods != Qt::NoModifier) {
        return false;
    }
    QList<QAbstractButton*> usable;
    for (QAbstractButton* button : radioGroup(m_radioGroup.value(radio, -1))) {
        // The button that got the key is kept whatever its state, so that indexOf finds it and the
        // remainder below is not taken by zero.
        if (button == radio || (button->isEnabled() && button->isVisibleTo(this))) {
            usable.append(button);
        }
    }
    const auto at = usable.indexOf(radio);
    const auto count = usable.size();
    // Adding count keeps the sum from going negative. With three buttons, Up on the first gives (0
    // - 1 + 3) % 3 = 2, the last one, and Down on the last gives (2 + 1 + 3) % 3 = 0.
    QAbstractButton* next = usable.at((at + step + count) % count);
    if (next != radio) {
        next->setFocus(Qt::TabFocusReason);
        // A click and not setChecked, so that the choice clears the others and is notified as if
        // made with the mouse.
        next->click();
    }
    // An arrow key counts as handled even when no other button can be used; passed on, it could
    // move the focus out of the group.
    return true;
}

// The help topic is set before the dialog hears of the event, so controlNotify may still replace
// it. A control without a topic of its own leaves the previous one in force. The virtual method
// runs ahead of the signal's listeners.
void TemplateDialog::notifyControl(int id, Notify what) {
    if (g_helpSink) {
        const auto help = m_help.constFind(id);
        if (help != m_help.cend()) {
            g_helpSink(help.value());
        }
    }
    controlNotify(id, what);
    emit notified(id, what);
}

void TemplateDialog::controlNotify(int, Notify) {}

QWidget* TemplateDialog::control(int id) const {
    return id == dlg::NoId ? nullptr : m_byId.value(id, nullptr);
}

// MultiLineEdit is tried before its base class QPlainTextEdit, because its text has to come back
// with CR LF breaks. Labels and buttons return their text with any mnemonic marks in it, a list
// box gives its current line, and an unknown id an empty string.
QString TemplateDialog::controlText(int id) const {
    QWidget* widget = control(id);
    if (auto* edit = qobject_cast<MultiLineEdit*>(widget)) {
        return edit->crlfText();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        return edit->text();
    }
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
        return edit->toPlainText();
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        return combo->currentText();
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return label->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return button->text();
    }
    if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        return box->title();
    }
    if (auto* list = qobject_cast<QListWidget*>(widget)) {
        return list->currentItem() ? list->currentItem()->text() : QString();
    }
    return QString();
}

// Sets a text without a Changed notification. A drop list whose choice changes still reports
// SelectionChanged. An unknown id or a list box is left as it is.
void TemplateDialog::setControlText(int id, const QString& text) {
    QWidget* widget = control(id);
    // A counter and not a flag: a handler of a signal raised below may call this method again, and
    // the end of the inner call must not end the outer one.
    ++m_settingText;
    if (auto* edit = qobject_cast<MultiLineEdit*>(widget)) {
        edit->setCrlfText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(text);
        // A text longer than the edit shows its beginning, as a user reads it.
        edit->setCursorPosition(0);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
        edit->setPlainText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        if (combo->isEditable()) {
            combo->setEditText(text);
            if (QLineEdit* edit = combo->lineEdit()) {
                edit->setCursorPosition(0);
            }
        } else {
            // findText gives -1 for a text that is not in the list, and that clears the choice.
            combo->setCurrentIndex(combo->findText(text));
        }
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(label->buddy() ? text : WithoutMnemonic(text));
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(text);
    } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        box->setTitle(text);
    }
    --m_settingText;
}

bool TemplateDialog::isChecked(int id) const {
    auto* button = control<QAbstractButton>(id);
    // An id that is missing or belongs to no button reads as unchecked.
    return button && button->isChecked();
}

void TemplateDialog::setChecked(int id, bool checked) {
    if (auto* button = control<QAbstractButton>(id)) {
        // Checking a radio button here leaves the others of its group as they are, since
        // radioClicked runs for clicks. Code that moves the choice has to uncheck the old button
        // itself.
        button->setChecked(checked);
    }
}

bool TemplateDialog::controlsCanClose() {
    for (QWidget* widget : std::as_const(m_controls)) {
        auto* date = qobject_cast<DateEdit*>(widget);
        // Stops at the first date that checkDate turns down and takes the user there; later dates
        // wait for the next attempt. A disabled edit is left out, as the user could not correct
        // it.
        if (date && date->isEnabled() && !date->checkDate()) {
            date->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

bool TemplateDialog::closeWindow(int result) {
    // The dates are checked first, so the dialog's own canClose runs with them already accepted.
    // If either check says no, the dialog stays open.
    if (!controlsCanClose() || !canClose()) {
        return false;
    }
    done(result);
    return true;
}

void TemplateDialog::okPressed() {
    closeWindow(QDialog::Accepted);
}

void TemplateDialog::cancelPressed() {
    // Goes straight to done without the two checks of closeWindow, so an unfinished date cannot
    // keep the user in the dialog.
    done(QDialog::Rejected);
}

void TemplateDialog::reject() {
    // QDialog calls reject for Escape and the close box, and both thus take the path of the Cancel
    // button. For this reason cancelPressed has to end in done: a call to reject from there would
    // come back here without end.
    cancelPressed();
}

void TemplateDialog::drawControl(int, QPainter&, const DrawState&) {}

bool TemplateDialog::commandReceived(int) {
    return false;
}

bool TemplateDialog::messageReceived(const post::MessageEvent&) {
    return false;
}

bool TemplateDialog::event(QEvent* event) {
    if (event->type() == post::CommandEvent::eventType()) {
        // The answer of commandReceived is not used: the event counts as handled either way and
        // goes no further. The same holds for messages below.
        commandReceived(static_cast<post::CommandEvent*>(event)->command());
        return true;
    }
    if (event->type() == post::MessageEvent::eventType()) {
        messageReceived(*static_cast<post::MessageEvent*>(event));
        return true;
    }
    return QDialog::event(event);
}

bool TemplateDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* radio = qobject_cast<QAbstractButton*>(watched);
        // Returning true keeps the arrow key from the button's own handling, which would move the
        // focus without keeping to the template's group.
        if (radio && m_radioGroup.contains(radio) &&
            radioKey(radio, static_cast<QKeyEvent*>(event))) {
            return true;
        }
    }
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
        watched->isWidgetType()) {
        bool ok = false;
        // A watched object without this property gives ok = false and is left to the base class.
        const int id = watched->property("controlId").toInt(&ok);
        if (ok && id != dlg::NoId) {
            // The control handles its focus first (an edit selects its text
            // on Tab), so that the dialog's answer to the notification (such
            // as collapsing that selection) comes after it.
            const Notify what =
                event->type() == QEvent::FocusIn ? Notify::FocusIn : Notify::FocusOut;
            // Handling the focus can run other code that deletes the control; the pointer is then
            // null and no notification is sent.
            const QPointer<QObject> alive(watched);
            watched->event(event); // QObject::event is public; QWidget::event is not
            if (alive) {
                notifyControl(id, what);
            }
            // The control has already had the event, and returning false would deliver it a second
            // time. Filters installed on the control before this one do not see it, because the
            // last one installed is asked first.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TemplateDialog::showEvent(QShowEvent* event) {
    if (!m_setUp) {
        // Set before the call, so that a show from within setupWindow does not start it again.
        // Hiding and showing the dialog later leaves the user's entries alone.
        m_setUp = true;
        setupWindow();
    }
    QDialog::showEvent(event);
}

void TemplateDialog::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Enter on the numeric keypad carries this modifier and is to work like Return. With Shift,
    // Ctrl or Alt held, the key goes to QDialog.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier) {
        // A push button with the focus, else the default button, else OK.
        QAbstractButton* press = qobject_cast<QPushButton*>(focusWidget());
        if (!press) {
            for (QWidget* widget : std::as_const(m_controls)) {
                auto* button = qobject_cast<QPushButton*>(widget);
                // A hidden default button is passed over, and the search then falls back to OK.
                if (button && button->isDefault() && button->isVisible()) {
                    press = button;
                    break;
                }
            }
        }
        if (!press) {
            press = control<QAbstractButton>(dlg::IdOk);
        }
        // If the chosen button is disabled, no other is tried and Enter does nothing. The key is
        // accepted all the same, so that QDialog does not look for a default button of its own.
        if (press && press->isEnabled() && press->isVisible()) {
            press->click();
        }
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// --- AddString -----------------------------------------------------------

int AddString(QWidget* listOrCombo, const QString& text) {
    if (!listOrCombo) {
        return -1;
    }
    // The mark that makeControl sets. On a widget without it this reads false, and the line goes
    // to the end.
    const bool sorted = listOrCombo->property("sorted").toBool();
    auto place = [&](int count, auto textAt) {
        if (!sorted) {
            return count;
        }
        // A binary search, which needs the present lines to be in CompareNames order already.
        // Adding "Bella" to Anna, Clara, Dora looks at Clara (high = 1), then at Anna (low = 1),
        // and gives row 1. A name that compares equal goes in after those already there.
        int low = 0;
        int high = count;
        while (low < high) {
            const int mid = (low + high) / 2;
            if (CompareNames(textAt(mid), text) <= 0) {
                low = mid + 1;
            } else {
                high = mid;
            }
        }
        return low;
    };
    if (auto* list = qobject_cast<QListWidget*>(listOrCombo)) {
        const int row = place(list->count(), [list](int i) { return list->item(i)->text(); });
        list->insertItem(row, text);
        return row;
    }
    if (auto* combo = qobject_cast<QComboBox*>(listOrCombo)) {
        const int row = place(combo->count(), [combo](int i) { return combo->itemText(i); });
        if (combo->currentIndex() >= 0) {
            // The choice stays on its line, and its index moves along when the new line goes in
            // above it.
            combo->insertItem(row, text);
            return row;
        }
        // The first line a combo box gets does not become its choice, nor
        // replace what its edit field holds.
        const QSignalBlocker blocker(combo);
        // Read before the insertion, because a combo box without a choice may take its first line
        // as the choice and write it into the edit field. The blocked signals keep that brief
        // change from being reported as SelectionChanged.
        const QString editText = combo->currentText();
        combo->insertItem(row, text);
        combo->setCurrentIndex(-1);
        if (combo->isEditable()) {
            combo->setEditText(editText);
        }
        return row;
    }
    return -1;
}
