// SPDX-License-Identifier: GPL-3.0-or-later
#include "budget/BudgetWindow.h"

#include "budget/Budget.h"

#include "budget/BudgetChartWindow.h"
#include "budget/BudgetCsv.h"
#include "budget/BudgetEntryDialog.h"
#include "budget/BudgetPrint.h"
#include "help/ShowHelp.h"
#include "store/Post.h"
#include "toolkit/Artwork.h"
#include "toolkit/HelpContexts.h"
#include "toolkit/Shell.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

using budget::Kind;

namespace budgetwin {

// Shows a loaded budget sheet as a window with a title strip for the two totals, a scrolled canvas
// with one line per row, and a bar of buttons. OpenBudgetWorksheet loads the sheet and hands it to
// the window, whose title strip and canvas work on that one sheet. A click on a category button
// sends a command number up to the frame; panelCommand turns it back into a row, and openCategory
// runs the entry dialog, has the sheet recompute and refreshes the labels. Labels are created once
// and afterwards just take new texts.
int LineHeight() {
    const QFontMetrics metrics(QApplication::font());
    const int height = metrics.height();
    // A height of 16 with a leading of 3 gives 19; without leading a quarter of the height is
    // added instead, giving 20.
    return metrics.leading() > 0 ? height + metrics.leading() : height + height / 4;
}

} // namespace budgetwin

namespace {

// The property under which the total labels and the category buttons carry their number.
const char* const kControlId = "controlId";

// The sheet and the strip are white like a page, with black text.
void PaintWhite(QWidget* widget) {
    // A plain child widget does not paint its palette's background by itself; without this the
    // white would not show.
    widget->setAutoFillBackground(true);
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, Qt::white);
    // Set together with the white, and inherited by the child labels, so that a desktop theme with
    // light text does not leave white on white.
    p.setColor(QPalette::WindowText, Qt::black);
    widget->setPalette(p);
}

QLabel* MakeText(QWidget* parent, const QString& text, int x, int y, int width, int height,
                 Qt::Alignment align) {
    auto* label = new QLabel(text, parent);
    // Labels come from the table; as plain text, one that looks like markup is shown letter for
    // letter.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(align | Qt::AlignTop);
    label->setGeometry(x, y, width, height);
    return label;
}

// Shows an amount in its right-aligned box. An amount wider than the box is
// shown in a smaller font, as small as it must be, rather than losing its
// first digits to the box's left edge.
void SetAmount(QLabel* label, const QString& text) {
    label->setText(text);
    // Starts from the parent's font, not the label's own, which an earlier long amount may have
    // made smaller. A shorter amount thus returns to full size.
    QFont font = label->parentWidget() ? label->parentWidget()->font() : label->font();
    const int room = label->contentsRect().width();
    // A font set in pixels reports a point size of -1, so each of the two units needs its own way
    // of shrinking.
    const bool points = font.pointSizeF() > 0;
    // A 10-point font can go down to 2.5 in 15 steps of 0.5; the limit of 64 steps bounds the loop
    // for very large fonts.
    for (int step = 0; step < 64 && QFontMetrics(font).horizontalAdvance(text) > room; ++step) {
        if (points && font.pointSizeF() > 2.5) {
            font.setPointSizeF(font.pointSizeF() - 0.5);
        } else if (!points && font.pixelSize() > 3) {
            font.setPixelSize(font.pixelSize() - 1);
        } else {
            break;
        }
    }
    label->setFont(font);
}

// The widest the canvas needs to be: the item texts reach x 670.
constexpr int kCanvasWidth = 670;

} // namespace

// ---- BudgetTitleWindow ------------------------------------------------------------

BudgetTitleWindow::BudgetTitleWindow(int lineHeight, QWidget* parent)
    : QFrame(parent), m_lineHeight(lineHeight) {
    setObjectName(QStringLiteral("BudgetTitleWindow"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    PaintWhite(this);
    // Positions here count from the outside of the frame, while the sheet's canvas starts inside
    // its own frame. Adding the frame width puts the amounts at 250 and 350 in line with the
    // canvas columns below.
    const int b = frameWidth();
    const int top = b + lineHeight / 2;
    const int h = lineHeight;
    MakeText(this, QStringLiteral("Budget Items"), b + 10, top, 250, h, Qt::AlignLeft);
    MakeText(this, QStringLiteral("Budgeted"), b + 250, top, 90, h, Qt::AlignRight);
    MakeText(this, QStringLiteral("Actual"), b + 350, top, 90, h, Qt::AlignRight);
    // The zeros stand until BudgetSubWindow's first refresh calls setTotals.
    m_budgeted = MakeText(this, QStringLiteral("0.00"), b + 250, top + h, 90, h, Qt::AlignRight);
    m_budgeted->setProperty(kControlId, budgetwin::TotalBudgeted);
    m_actual = MakeText(this, QStringLiteral("0.00"), b + 350, top + h, 90, h, Qt::AlignRight);
    m_actual->setProperty(kControlId, budgetwin::TotalActual);
}

void BudgetTitleWindow::setTotals(const QString& budgeted, const QString& actual) {
    SetAmount(m_budgeted, budgeted);
    SetAmount(m_actual, actual);
    // The number alone would not tell a screen reader which total it is.
    m_budgeted->setAccessibleName(QStringLiteral("Total budgeted: ") + budgeted);
    m_actual->setAccessibleName(QStringLiteral("Total actual: ") + actual);
}

QLabel* BudgetTitleWindow::totalLabel(int id) const {
    return id == budgetwin::TotalBudgeted ? m_budgeted
           : id == budgetwin::TotalActual ? m_actual
                                          : nullptr;
}

// ---- BudgetSubWindow ----------------------------------------------------------------

BudgetSubWindow::BudgetSubWindow(BudgetSheet& sheet, BudgetTitleWindow& title, int lineHeight,
                                 QWidget* parent)
    : QFrame(parent), m_sheet(sheet), m_title(title), m_lineHeight(lineHeight) {
    setObjectName(QStringLiteral("BudgetSubWindow"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    PaintWhite(this);
    m_scroll = new QScrollBar(Qt::Vertical, this);
    // One step of the bar is ScrollStep pixels, as scrolled multiplies the value by it.
    m_scroll->setSingleStep(1);
    connect(m_scroll, &QScrollBar::valueChanged, this, &BudgetSubWindow::scrolled);
    // The canvas lies in a viewport that clips it to the sheet's inside.
    auto* viewport = new QWidget(this);
    viewport->setObjectName(QStringLiteral("BudgetViewport"));
    m_canvas = new QWidget(viewport);
    m_canvas->setObjectName(QStringLiteral("BudgetCanvas"));
    // The labels must exist before refresh can fill them. refresh also writes the title strip, so
    // the title has to be built before this window.
    makeRows();
    refresh();
}

QLabel* BudgetSubWindow::makeLabel(const QString& text, int x, int y, int width,
                                   Qt::Alignment align) {
    return MakeText(m_canvas, text, x, y, width, m_lineHeight, align);
}

void BudgetSubWindow::makeRows() {
    const int rows = m_sheet.rowCount();
    // The lists have one entry for each row, at index r - 1. Rows without amounts or without a
    // button keep null there, which refresh and the lookups by row rely on.
    m_budgeted.fill(nullptr, rows);
    m_actual.fill(nullptr, rows);
    m_buttons.fill(nullptr, rows);
    m_rowNames.fill(QString(), rows);
    // The heading last passed; the item and sub-total rows after it take it into their accessible
    // names.
    QString category;
    const QFontMetrics metrics(font());
    const int sixSpaces = metrics.horizontalAdvance(QStringLiteral("      "));
    const auto amounts = [this](int r, int y) {
        m_budgeted[r - 1] = makeLabel(QString(), 250, y, 90, Qt::AlignRight);
        m_actual[r - 1] = makeLabel(QString(), 350, y, 90, Qt::AlignRight);
    };
    for (int r = 1; r <= rows; ++r) {
        const BudgetRow& row = m_sheet.rowAt(r);
        // With a line height of 20, row 1 lies at 0 and row 4 at 60. Rows of other kinds keep
        // their empty line too.
        const int y = (r - 1) * m_lineHeight;
        switch (row.kind) {
        case Kind::Category: {
            category = row.label;
            auto* button = new QPushButton(row.label, m_canvas);
            button->setObjectName(QStringLiteral("BudgetCategory"));
            button->setProperty(kControlId, budgetwin::FirstCategory + r);
            button->setAutoDefault(false);
            button->setGeometry(10, y - 4, metrics.horizontalAdvance(row.label) + sixSpaces,
                                m_lineHeight + 2);
            int first = 0;
            int last = 0;
            // A category that checkShape did not accept is shown but cannot be clicked.
            button->setEnabled(m_sheet.categoryItems(r, first, last));
            connect(button, &QPushButton::clicked, this,
                    [this, r] { sendToFrame(budgetwin::FirstCategory + r); });
            m_buttons[r - 1] = button;
            break;
        }
        case Kind::Item:
            makeLabel(row.label, 30, y, 640, Qt::AlignLeft);
            amounts(r, y);
            m_rowNames[r - 1] = category + QStringLiteral(", ") + row.label;
            break;
        case Kind::Underline:
            makeLabel(QStringLiteral("____________"), 250, y, 90, Qt::AlignLeft);
            makeLabel(QStringLiteral("____________"), 350, y, 90, Qt::AlignLeft);
            break;
        case Kind::SubTotal:
            makeLabel(QStringLiteral("Sub-total"), 50, y, 640, Qt::AlignLeft);
            amounts(r, y);
            m_rowNames[r - 1] = category + QStringLiteral(", Sub-total");
            break;
        case Kind::DoubleLine:
            makeLabel(QStringLiteral("==========="), 250, y, 90, Qt::AlignLeft);
            makeLabel(QStringLiteral("==========="), 350, y, 90, Qt::AlignLeft);
            break;
        case Kind::GrandTotal:
            makeLabel(QStringLiteral("*** Grand-total ==>"), 30, y, 640, Qt::AlignLeft);
            amounts(r, y);
            m_rowNames[r - 1] = QStringLiteral("Grand-total");
            break;
        default:
            break;
        }
    }
    // At least one line high, so that an empty table does not give a canvas without height.
    m_canvas->resize(kCanvasWidth, std::max(rows, 1) * m_lineHeight);
}

// The canvas lies several parents below the frame, so the way up is searched for the first
// PanelFrame instead of counting levels.
void BudgetSubWindow::sendToFrame(int command) {
    QWidget* frame = parentWidget();
    while (frame && !qobject_cast<PanelFrame*>(frame)) {
        frame = frame->parentWidget();
    }
    post::SendCommand(frame, command);
}

// Goes over every row, not just one category, because a change also moves the grand-total row and
// the title strip. The sheet's texts must already be recomputed.
void BudgetSubWindow::refresh() {
    for (int r = 1; r <= m_sheet.rowCount(); ++r) {
        const BudgetRow& row = m_sheet.rowAt(r);
        // Screen readers read each amount with its category and row.
        if (QLabel* budgeted = m_budgeted.value(r - 1)) {
            SetAmount(budgeted, row.budgetedText);
            budgeted->setAccessibleName(m_rowNames.value(r - 1) + QStringLiteral(", budgeted: ") +
                                        row.budgetedText);
        }
        if (QLabel* actual = m_actual.value(r - 1)) {
            SetAmount(actual, row.actualText);
            actual->setAccessibleName(m_rowNames.value(r - 1) + QStringLiteral(", actual: ") +
                                      row.actualText);
        }
    }
    m_title.setTotals(m_sheet.totalBudgetedText(), m_sheet.totalActualText());
}

// Null for a row that is no category, and also for a number outside the sheet, since value()
// answers a bad index with a default instead of failing.
QPushButton* BudgetSubWindow::categoryButton(int row) const {
    return m_buttons.value(row - 1);
}

QLabel* BudgetSubWindow::budgetedLabel(int row) const {
    return m_budgeted.value(row - 1);
}

QLabel* BudgetSubWindow::actualLabel(int row) const {
    return m_actual.value(row - 1);
}

void BudgetSubWindow::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    const QRect inside = contentsRect();
    const int bar = m_scroll->sizeHint().width();
    // QRect::right() is the last pixel inside, hence the + 1: with inside from 1 to 600 and a bar
    // 16 wide, the bar starts at 585 and ends at 600.
    m_scroll->setGeometry(inside.right() + 1 - bar, inside.top(), bar, inside.height());
    QWidget* viewport = m_canvas->parentWidget();
    viewport->setGeometry(inside.left(), inside.top(), inside.width() - bar, inside.height());
    // The canvas grows with a wide window but does not go below the width its texts need; its
    // height stays as makeRows set it.
    m_canvas->resize(std::max(kCanvasWidth, viewport->width()), m_canvas->height());
    // The range leaves one step more than the rows need, so that the last
    // row comes fully into view.
    const std::int32_t range = (std::int32_t(m_sheet.rowCount()) * m_lineHeight - inside.height()) /
                                   budgetwin::ScrollStep +
                               1;
    // Rows that take far less room than the sheet give a negative range, which becomes 0 and
    // leaves nothing to scroll.
    m_scroll->setRange(0, std::max<std::int32_t>(range, 0));
    m_scroll->setPageStep(std::max(1, inside.height() / budgetwin::ScrollStep));
    // setRange signals only when it has to move the value; this call places the canvas in either
    // case.
    scrolled(m_scroll->value());
}

void BudgetSubWindow::wheelEvent(QWheelEvent* event) {
    // A wheel notch is 120 units: a delta of 240 is 2 notches and moves 6 steps towards the top.
    // setValue keeps the result within the bar's range.
    const int notches = event->angleDelta().y() / 120;
    if (notches != 0) {
        m_scroll->setValue(m_scroll->value() - 3 * notches);
    }
    event->accept();
}

void BudgetSubWindow::scrolled(int value) {
    m_canvas->move(0, -value * budgetwin::ScrollStep);
}

// ---- BudgetWindow -------------------------------------------------------------------

BudgetWindow::BudgetWindow(std::unique_ptr<BudgetSheet> sheet, QWidget* parent)
    : PanelFrame(parent), m_sheet(std::move(sheet)) {
    setObjectName(QStringLiteral("BudgetWindow"));
    SetPanelNumber(budgetwin::PanelNumber);
    setWindowTitle(QStringLiteral("Budget Worksheet"));
    setWindowIcon(AppIcon(QStringLiteral("BudgetIcon")));

    const int lineHeight = budgetwin::LineHeight();
    QWidget* body = widget();
    // The title comes before the sheet's window, whose constructor already writes the totals into
    // it. Both get the same line height.
    m_title = new BudgetTitleWindow(lineHeight, body);
    m_sub = new BudgetSubWindow(*m_sheet, *m_title, lineHeight, body);
    m_buttons = new ButtonBar(body);
    m_buttons->AddPanelButton(budgetwin::Ok, QStringLiteral("&OK"), 10, 3, 70, 30, true);
    m_buttons->AddPanelButton(budgetwin::Cancel, QStringLiteral("&Cancel"), 90, 3, 70, 30, false);
    m_buttons->AddPanelButton(budgetwin::Help, QStringLiteral("&Help"), 170, 3, 70, 30, false);
    m_buttons->AddPanelButton(budgetwin::Print, QStringLiteral("&Print"), 250, 3, 70, 30, false);
    m_buttons->AddPanelButton(budgetwin::Chart, QStringLiteral("Ch&art"), 330, 3, 70, 30, false);
    m_buttons->AddPanelButton(budgetwin::Export, QStringLiteral("E&xport..."), 410, 3, 76, 30,
                              false);
    m_buttons->SetButtonTarget(this);
    // Neighbouring parts overlap by one pixel line; raised, the bar and the title draw their edges
    // over the sheet's.
    m_buttons->raise();
    m_title->raise();
    // The parts are placed by hand, so they have to follow each resize of the body; the filter
    // sees these, and the call to layoutWindow below does the first placing.
    body->installEventFilter(this);
    setMinimumSize(500, 6 * m_buttons->barHeight());
    layoutWindow(body->width(), body->height());
    // The desktop session ends only when the worksheet may close.
    OnSessionEnd(this, [this] { return canClose(); });
}

BudgetWindow::~BudgetWindow() = default;

// With h 400, t 60 and p 36, the title covers lines -1 to 59, the sheet 59 to 365 and the buttons
// 365 to 400, so that each pair shares one border line. The extra pixel at the left and right puts
// the side borders outside the body.
void BudgetWindow::layoutWindow(int w, int h) {
    const int t = m_title->stripHeight();
    const int p = m_buttons->barHeight();
    m_title->setGeometry(-1, -1, w + 2, t + 1);
    m_buttons->setGeometry(-1, h - p + 1, w + 2, p);
    m_sub->setGeometry(-1, t - 1, w + 2, h - t - p + 3);
}

bool BudgetWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget() && event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        layoutWindow(size.width(), size.height());
    }
    // The resize is passed on, not swallowed, so the frame's own filtering still takes place.
    return PanelFrame::eventFilter(watched, event);
}

void BudgetWindow::openCategory(int row) {
    int first = 0;
    int last = 0;
    if (!m_sheet->categoryItems(row, first, last)) {
        return;
    }
    // The callback keeps the amounts being typed in m_typed and signals, so that chartData can
    // include them before they are in the sheet.
    RunBudgetEntry(this, m_sheet->rowAt(row).label, *m_sheet, row,
                   [this](const TypedItemAmounts& typed) {
                       m_typed = typed;
                       emit amountsChanged();
                   });
    // The typed amounts are dropped before the last signal; whoever then asks for chartData gets
    // the recomputed sheet alone.
    m_typed.clear();
    m_sheet->RecomputeCategory(row);
    m_sub->refresh();
    emit amountsChanged();
}

BudgetChartData BudgetWindow::chartData() const {
    return BudgetChartOf(*m_sheet, m_typed);
}

bool BudgetWindow::panelCommand(int command) {
    switch (command) {
    case budgetwin::Ok:
        // A save that fails leaves the sheet modified, so canClose still finds changes to ask
        // about.
        if (m_sheet->isModified()) {
            m_sheet->save();
        }
        close();
        return true;
    case budgetwin::Cancel:
        // Cleared before closing, so that canClose finds nothing to ask about and the changes go
        // with the window.
        m_sheet->setModified(false);
        close();
        return true;
    case budgetwin::Help:
        HelpContext = helpctx::BudgetWorksheet;
        ShowHelp(this, MainHelpFile(), helpctx::BudgetWorksheet);
        return true;
    case budgetwin::Print:
        PrintBudgetWorksheet(this, *m_sheet);
        return true;
    case budgetwin::Chart:
        OpenBudgetChart(this);
        return true;
    case budgetwin::Export:
        ExportBudgetWorksheetCommand(this, *m_sheet);
        return true;
    default:
        break;
    }
    // FirstCategory + 7 gives row 7, the reverse of what makeRows assigned. Numbers outside the
    // sheet are answered with false, and openCategory itself refuses a row that is no editable
    // category.
    const int row = command - budgetwin::FirstCategory;
    if (row >= 1 && row <= m_sheet->rowCount()) {
        openCategory(row);
        return true;
    }
    return false;
}

// The sheet's own flag is what counts; m_changed is brought into line with it just before asking,
// as edits and saves do not touch m_changed.
bool BudgetWindow::canClose() {
    if (m_sheet->isModified()) {
        m_changed.set();
    } else {
        m_changed.clear();
    }
    return m_changed.query();
}

void OpenBudgetWorksheet(QWidget* mainWindow) {
    Q_UNUSED(mainWindow);
    // A second request brings the open worksheet forward and does not load again, so its unsaved
    // changes stay.
    if (PanelFrame* open = PanelFrame::findOpen(budgetwin::PanelNumber)) {
        open->comeForward();
        return;
    }
    QMdiArea* area = MainMdiArea();
    if (!area) {
        return;
    }
    auto sheet = std::make_unique<BudgetSheet>();
    // load has already told the user what failed, and no window has been made yet.
    if (!sheet->load()) {
        return;
    }
    auto* window = new BudgetWindow(std::move(sheet));
    area->addSubWindow(window);
    const QSize room = area->viewport()->size();
    // In an area of 1200 by 800 the window becomes 800 by 720. An area 720 wide gives 520 instead
    // of 480, and one 500 wide gives 500, since the width does not exceed the area.
    window->resize(std::min(std::max(room.width() * 2 / 3, 520), room.width()),
                   std::max(room.height() * 9 / 10, window->minimumHeight()));
    window->show();
    window->comeForward();
}
