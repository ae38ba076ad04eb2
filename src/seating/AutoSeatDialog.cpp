// SPDX-License-Identifier: GPL-3.0-or-later
#include "seating/AutoSeatDialog.h"

#include "help/ShowHelp.h"
#include "seating/DeclinedGuests.h"
#include "seating/SeatingRecords.h"
#include "store/Errors.h"
#include "store/Records.h"
#include "text/FieldText.h"
#include "toolkit/Busy.h"
#include "toolkit/HelpContexts.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Settings.h"
#include "toolkit/Shell.h"

#include <QComboBox>
#include <QListWidget>
#include <QResizeEvent>
#include <QScreen>
#include <QSettings>

#include <algorithm>
#include <map>
#include <memory>

namespace tmpl {

using namespace dlg;

namespace {

// Seats guests at tables by a computed plan that the user sees before it is stored. RunAutoSeating
// checks that there are guests and tables, then loads and runs AutoSeatDialog, which collects the
// options and the wishes between pairs of families. Its Preview button saves changed wishes,
// builds a request, has it planned and opens AutoSeatPreview on the result. Apply there hands the
// plan to ApplySeating, and its success closes the preview, then the dialog, and makes
// RunAutoSeating return true. The control arrays describe both windows, and the code reaches the
// controls by the ids given in them.
const Control kAutoSeatControls[] = {
    {NoId, Kind::GroupBox, "Guests to place", 8, 4, 240, 38},
    {seatguests::Unseated, Kind::RadioButton, "&Only guests not yet seated", 14, 15, 200, 10,
     Group},
    {seatguests::Everyone, Kind::RadioButton, "&Everyone (replaces the current seats)", 14, 28, 200,
     10},
    {seatguests::SidesShare, Kind::CheckBox,
     "The &bride's and the groom's guests may share a table", 8, 48, 240, 10, Group},
    {NoId, Kind::Static, "&Wishes:", 8, 64, 60, 8},
    {seatguests::Wishes, Kind::ListBox, "", 8, 74, 240, 52},
    {seatguests::First, Kind::ComboDropList, "", 8, 130, 82, 80, Sorted},
    {seatguests::KindOfWish, Kind::ComboDropList, "", 94, 130, 70, 40},
    {seatguests::Second, Kind::ComboDropList, "", 168, 130, 80, 80, Sorted},
    {seatguests::AddWish, Kind::PushButton, "&Add Wish", 8, 148, 50, 14},
    {seatguests::RemoveWish, Kind::PushButton, "&Remove Wish", 62, 148, 56, 14},
    {seatguests::Preview, Kind::DefPushButton, "&Preview...", 256, 8, 46, 14},
    {IdCancel, Kind::PushButton, "&Cancel", 256, 28, 46, 14},
    {seatguests::Help, Kind::PushButton, "&Help", 256, 48, 46, 14},
    {seatguests::LeaveOutDeclined, Kind::CheckBox, "Leave out guests who have &declined", 8, 168,
     240, 10},
};
const Template kAutoSeat{
    "AutoSeat",     "Seat Guests Automatically", 310, 184, kAutoSeatControls, LayoutFace,
    LayoutPointSize};

const Control kSeatPreviewControls[] = {
    {NoId, Kind::Static, "Seating:", 8, 4, 100, 8},
    {seatpreview::Seating, Kind::ListBox, "", 8, 14, 220, 130, NoStyle},
    {NoId, Kind::Static, "Could not be met:", 8, 148, 100, 8},
    {seatpreview::Problems, Kind::ListBox, "", 8, 158, 220, 48, NoStyle},
    {IdOk, Kind::DefPushButton, "&Apply", 236, 14, 40, 14},
    {IdCancel, Kind::PushButton, "&Cancel", 236, 34, 40, 14},
};
const Template kSeatPreview{"SeatPreview", "Seating Preview", 284, 212, kSeatPreviewControls,
                            LayoutFace,    LayoutPointSize};

} // namespace

const Template& AutoSeat() {
    return kAutoSeat;
}
const Template& SeatPreview() {
    return kSeatPreview;
}

} // namespace tmpl

using namespace tmpl::seatguests;

namespace {

const QString kCaption = QStringLiteral("Seat Guests Automatically");
const QString kPreviewSizeKey = QStringLiteral("SeatingPreview/size");

// Any kind other than KeepApart reads as "Keep together".
QString KindText(std::int16_t kind) {
    return kind == wish::KeepApart ? QStringLiteral("Keep apart") : QStringLiteral("Keep together");
}

// Returns 0 when nothing is selected, which addWish treats as no family chosen.
std::int16_t ComboFamily(QComboBox* combo) {
    return combo && combo->currentIndex() >= 0
               ? static_cast<std::int16_t>(combo->currentData().toInt())
               : std::int16_t(0);
}

} // namespace

// Sets what needs no stored data. The family lists stay empty until load() has run, and load()
// also replaces the choice of sides made here with the stored one.
AutoSeatDialog::AutoSeatDialog(QWidget* parent) : TemplateDialog(tmpl::AutoSeat(), parent) {
    setChecked(Unseated, true);
    setChecked(SidesShare, true);
    control(First)->setAccessibleName(QStringLiteral("First family"));
    control(KindOfWish)->setAccessibleName(QStringLiteral("Kind of wish"));
    control(Second)->setAccessibleName(QStringLiteral("Second family"));
    // Unlike the choice of sides, this one is not saved by preview(), so it starts checked each
    // time the dialog is built.
    setChecked(tmpl::seatguests::LeaveOutDeclined, true);
    auto* kind = control<QComboBox>(KindOfWish);
    // The kind travels as item data, so addWish does not depend on the wording of the entries.
    kind->addItem(KindText(wish::KeepTogether), int(wish::KeepTogether));
    kind->addItem(KindText(wish::KeepApart), int(wish::KeepApart));
}

// Has to succeed before the dialog is run; on false the caller gives up. The names are read first
// because the family lists, the check of the wishes and the wish lines all look families up in
// m_names.
bool AutoSeatDialog::load() {
    Busy busy;
    TableRecord guests;
    bool exists = false;
    if (!guests.openExisting(guest::Schema, exists)) {
        return false;
    }
    std::int32_t count = 0;
    if (exists && !ForEachRow(guests, count, [&] {
            std::int16_t id = 0;
            if (!GetShortOrZero(guests.record(), guest::ID, id)) {
                return false;
            }
            m_names.insert(id, FieldText(guests.table(), guests.record(), guest::FamilyName));
            return true;
        })) {
        return false;
    }
    // The boxes are sorted, so the position of a new entry is taken from AddString instead of
    // being counted. The number in the text, as in "Smith (#12)", tells families of the same name
    // apart, and the item data carries the id to ComboFamily.
    for (auto* combo : {control<QComboBox>(First), control<QComboBox>(Second)}) {
        for (auto it = m_names.constBegin(); it != m_names.constEnd(); ++it) {
            const int at =
                AddString(combo, QStringLiteral("%1 (#%2)").arg(it.value()).arg(it.key()));
            combo->setItemData(at, int(it.key()));
        }
        combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    }
    if (!LoadWishes(m_wishes, m_storedSidesShare)) {
        return false;
    }
    setChecked(SidesShare, m_storedSidesShare);
    // Wishes of families no longer on file are of no use.
    const auto gone = [&](const WishRow& w) {
        return !m_names.contains(w.first) || !m_names.contains(w.second);
    };
    // Checked before the erase, while the outdated wishes are still in the list. A list shortened
    // here then counts as changed, and the next preview stores it.
    m_wishesChanged = std::any_of(m_wishes.begin(), m_wishes.end(), gone);
    m_wishes.erase(std::remove_if(m_wishes.begin(), m_wishes.end(), gone), m_wishes.end());
    showWishes();
    return true;
}

QString AutoSeatDialog::wishLine(const WishRow& wish) const {
    return QStringLiteral("%1: %2 and %3")
        .arg(KindText(wish.kind), m_names.value(wish.first), m_names.value(wish.second));
}

// Rebuilds the whole list from m_wishes. removeWish uses the row as an index into that vector, so
// the lines must stand in the same order.
void AutoSeatDialog::showWishes() {
    auto* list = control<QListWidget>(Wishes);
    list->clear();
    for (const WishRow& wish : m_wishes) {
        AddString(list, wishLine(wish));
    }
}

void AutoSeatDialog::addWish() {
    std::int16_t first = ComboFamily(control<QComboBox>(First));
    std::int16_t second = ComboFamily(control<QComboBox>(Second));
    const auto kind =
        static_cast<std::int16_t>(control<QComboBox>(KindOfWish)->currentData().toInt());
    // 0 stands for no selection. A family cannot be paired with itself, so equal ids are turned
    // away as well.
    if (first == 0 || second == 0 || first == second) {
        MessageBox::show(QStringLiteral("Please choose two different families."), kCaption,
                         notify::Icon::Exclamation);
        return;
    }
    // Pairs are kept with the smaller id first: 7 and 3 are stored as 3 and 7, so the search below
    // finds the pair whichever box each family was chosen in.
    if (first > second) {
        std::swap(first, second);
    }
    // One wish per pair: a new one for a pair replaces the old.
    const auto same = std::find_if(m_wishes.begin(), m_wishes.end(), [&](const WishRow& w) {
        return w.first == first && w.second == second;
    });
    if (same != m_wishes.end()) {
        // The same wish again changes nothing, so the list is not marked as changed and no
        // question is asked.
        if (same->kind == kind) {
            return;
        }
        // The question names the wish on file, which is the opposite of the new kind. Any answer
        // but Yes keeps the old wish.
        const QString question =
            kind == wish::KeepTogether
                ? QStringLiteral("%1 and %2 are to be kept apart.\r\nKeep them together instead?")
                : QStringLiteral("%1 and %2 are to be kept together.\r\nKeep them apart instead?");
        if (MessageBox::show(question.arg(m_names.value(first), m_names.value(second)), kCaption,
                             notify::Icon::Question,
                             notify::Buttons::YesNo) != notify::AnswerYes) {
            return;
        }
        same->kind = kind;
    } else {
        m_wishes.push_back({first, second, kind});
    }
    m_wishesChanged = true;
    showWishes();
}

void AutoSeatDialog::removeWish() {
    const int row = control<QListWidget>(Wishes)->currentRow();
    // The row is -1 when no wish is selected; the button and a double click both come through
    // here.
    if (row < 0 || row >= static_cast<int>(m_wishes.size())) {
        return;
    }
    m_wishes.erase(m_wishes.begin() + row);
    m_wishesChanged = true;
    showWishes();
}

// Returns true only when the plan was applied. A failed save or load and a cancelled preview all
// return false, and the dialog then stays open.
bool AutoSeatDialog::preview() {
    // The wishes and the choice of sides are kept for the next run as soon
    // as they are used.
    const bool sidesShare = isChecked(SidesShare);
    // Writes only when something differs from what is stored, and brings the flags up to date
    // after a successful save, so a second preview without changes does not write again. Wishes
    // saved here stay saved when the preview is cancelled; changes made without a later preview
    // are lost with the dialog.
    if (m_wishesChanged || sidesShare != m_storedSidesShare) {
        if (!SaveWishes(m_wishes, sidesShare)) {
            return false;
        }
        m_wishesChanged = false;
        m_storedSidesShare = sidesShare;
    }
    const SeatWhom whom = isChecked(Everyone) ? SeatWhom::Everyone : SeatWhom::Unseated;
    autoseat::Request request;
    autoseat::Plan plan;
    {
        // The block ends the busy state before the preview opens and waits for the user.
        Busy busy;
        // The order matters: declined guests are taken out of a request that has just been loaded,
        // and both steps come before planning. The leading :: picks the function, since the
        // control id of the same name is also visible here.
        if (!LoadAutoSeatRequest(whom, sidesShare, request) ||
            (isChecked(tmpl::seatguests::LeaveOutDeclined) && !::LeaveOutDeclined(request))) {
            return false;
        }
        plan = autoseat::PlanSeating(request);
    }
    AutoSeatPreview preview(this, whom, request, plan);
    return preview.exec() == QDialog::Accepted;
}

// Closes the dialog only after seats were applied. Otherwise the user can change options or wishes
// and plan again with the same dialog.
void AutoSeatDialog::okPressed() {
    if (preview()) {
        done(Accepted);
    }
}

void AutoSeatDialog::controlNotify(int id, Notify what) {
    if (what == Notify::DoubleClicked && id == Wishes) {
        removeWish();
        return;
    }
    if (what != Notify::Clicked) {
        return;
    }
    switch (id) {
    case AddWish:
        addWish();
        break;
    case RemoveWish:
        removeWish();
        break;
    case Preview:
        // Takes the same path as okPressed, so the button also closes the dialog once the plan is
        // applied.
        okPressed();
        break;
    case Help:
        HelpContext = helpctx::AutoSeat;
        ShowHelp(this, MainHelpFile(), HelpContext);
        break;
    default:
        break;
    }
}

AutoSeatPreview::AutoSeatPreview(QWidget* parent, SeatWhom whom, const autoseat::Request& request,
                                 const autoseat::Plan& plan)
    : TemplateDialog(tmpl::SeatPreview(), parent), m_whom(whom), m_plan(plan) {
    auto* seating = control<QListWidget>(tmpl::seatpreview::Seating);
    for (const QString& line : seatingLines(request, plan)) {
        seating->addItem(line);
    }
    auto* problems = control<QListWidget>(tmpl::seatpreview::Problems);
    // An empty box could be taken for a missing result, so success is spelled out.
    if (plan.problems.isEmpty()) {
        problems->addItem(QStringLiteral("Nothing: every wish is met."));
    }
    for (const QString& line : plan.problems) {
        problems->addItem(line);
    }
    // Without a single seat there is nothing to apply; the list of problems can still be read.
    if (plan.seats.empty()) {
        control(dlg::IdOk)->setEnabled(false);
    }
    // Long lists are easier to read in a larger window: the template's size
    // is the smallest, and the size the user gave it last time comes back.
    m_smallest = size();
    // The original places are recorded before the window grows. resizeEvent works from them each
    // time, so repeated resizing adds up no rounding errors.
    for (QWidget* widget : controls()) {
        m_placed.insert(widget, widget->geometry());
    }
    setMinimumSize(m_smallest);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setSizeGripEnabled(true);
    const std::unique_ptr<QSettings> settings(NewSettings());
    QSize last = settings->value(kPreviewSizeKey).toSize();
    if (last.isValid()) {
        // The screen limit comes first and the template size last, so on a very small screen the
        // template size wins. Without a stored size the value is invalid and the window keeps its
        // size.
        if (const QScreen* screen = this->screen()) {
            last = last.boundedTo(screen->availableGeometry().size());
        }
        resize(last.expandedTo(m_smallest));
    }
}

void AutoSeatPreview::resizeEvent(QResizeEvent* event) {
    TemplateDialog::resizeEvent(event);
    // Resize events can arrive before the constructor has recorded the places; there is nothing to
    // move then.
    if (m_placed.isEmpty()) {
        return;
    }
    // The seating list takes two thirds of the height gained, the list of
    // what could not be met the rest; the buttons stay at the right.
    const int wider = std::max(0, width() - m_smallest.width());
    const int taller = std::max(0, height() - m_smallest.height());
    // For 90 pixels gained, the seating list grows by 60. The problems list starts 60 lower and
    // ends 90 lower, so it gains 30.
    const int seatingTaller = taller * 2 / 3;
    QWidget* seating = control(tmpl::seatpreview::Seating);
    QWidget* problems = control(tmpl::seatpreview::Problems);
    const QRect seatingAt = m_placed.value(seating);
    for (auto it = m_placed.constBegin(); it != m_placed.constEnd(); ++it) {
        const QRect at = it.value();
        if (it.key() == seating) {
            it.key()->setGeometry(at.adjusted(0, 0, wider, seatingTaller));
        } else if (it.key() == problems) {
            it.key()->setGeometry(at.adjusted(0, seatingTaller, wider, taller));
        } else if (at.left() >= seatingAt.right()) {
            // Tested before the case below, so a control to the right of the list moves sideways
            // only, whatever its height.
            it.key()->move(at.topLeft() + QPoint(wider, 0));
        } else if (at.top() >= seatingAt.bottom()) {
            // Moves the label between the lists down with the problems list. The label above the
            // seating list matches no case and stays.
            it.key()->move(at.topLeft() + QPoint(0, seatingTaller));
        }
    }
}

// Applying and cancelling both end here, so the window size is remembered either way.
void AutoSeatPreview::done(int result) {
    const std::unique_ptr<QSettings> settings(NewSettings());
    settings->setValue(kPreviewSizeKey, size());
    TemplateDialog::done(result);
}

QStringList AutoSeatPreview::seatingLines(const autoseat::Request& request,
                                          const autoseat::Plan& plan) {
    std::map<std::pair<std::int16_t, std::int16_t>, QString> names;
    // Names are keyed by family and member id together, the same pair that a seat in the plan
    // carries.
    for (const autoseat::Family& family : request.families) {
        for (const autoseat::Member& member : family.toSeat) {
            names[{family.id, member.id}] = family.name + QStringLiteral(", ") + member.name;
        }
    }
    QStringList lines;
    for (const autoseat::TableUse& table : plan.tables) {
        lines << QStringLiteral("Table %1: %2 of %3 seats")
                     .arg(table.id)
                     .arg(table.used)
                     .arg(table.seats);
        // Goes through all seats once per table, which groups the guests under their table, as in
        // "Table 3: 6 of 8 seats", and keeps the plan's order within it.
        for (const autoseat::Seat& seat : plan.seats) {
            if (seat.tableId == table.id) {
                lines << QStringLiteral("    ") + names[{seat.familyId, seat.memberId}];
            }
        }
    }
    return lines;
}

void AutoSeatPreview::okPressed() {
    // Asked only for Everyone, the choice that replaces current seats. Any answer but Yes returns
    // to the open preview with nothing applied.
    if (m_whom == SeatWhom::Everyone &&
        MessageBox::show(QStringLiteral("Replace the current seats?\r\n"
                                        "Every guest gets the seat shown here."),
                         QStringLiteral("Attention!"), notify::Icon::Question,
                         notify::Buttons::YesNo) != notify::AnswerYes) {
        return;
    }
    // If applying fails the preview stays open, and neither window reports acceptance.
    if (ApplySeating(m_whom, m_plan)) {
        done(Accepted);
    }
}

// Returns true only when a plan was applied. The checks run before the dialog is built, so a user
// without guests or tables gets a message instead of empty lists; with neither, the one about
// guests comes first.
bool RunAutoSeating(QWidget* parent) {
    bool exists = false;
    if (EngineFailed(engine::TableExists(guest::Schema.name(), exists))) {
        return false;
    }
    if (!exists) {
        MessageBox::show(QStringLiteral("There are no guests on file yet.\r\n"
                                        "Please add some guests first."),
                         kCaption);
        return false;
    }
    TableList plan;
    const TablesState state = LoadTables(plan);
    if (state == TablesState::Damaged) {
        return false;
    }
    // The list is loaded just for this check; the dialog does not receive it.
    if (plan.empty()) {
        MessageBox::show(QStringLiteral("There are no tables in the saved seating layout.\r\n"
                                        "Please add some tables first."),
                         kCaption);
        return false;
    }
    AutoSeatDialog dialog(parent);
    if (!dialog.load()) {
        return false;
    }
    return dialog.exec() == QDialog::Accepted;
}
