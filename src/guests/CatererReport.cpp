// SPDX-License-Identifier: GPL-3.0-or-later
#include "guests/CatererReport.h"

#include "device/PrintDevice.h"
#include "guests/MemberDetails.h"
#include "print/FitLine.h"
#include "print/PrintSettings.h"
#include "print/ReportPage.h"
#include "store/Errors.h"
#include "store/Notify.h"
#include "store/Records.h"
#include "text/FieldText.h"
#include "toolkit/Busy.h"
#include "toolkit/ChangedMark.h"
#include "toolkit/HelpContexts.h"
#include "toolkit/TemplateDialog.h"

#include <QHash>
#include <algorithm>
#include <map>

namespace {

// Prints a report for the caterer: meal counts and special needs per table or a line per guest,
// followed by totals for the whole reception. LoadCatererData joins the menu, family, seat,
// details and name tables into one CatererData, which CatererPrint then only reads through a
// reference, so the data must outlive the printer object. CountMeals supplies the figures both for
// single tables and for the totals. PrintCatererReport loads and checks the data before it starts
// a document, and totals() must come last because it ends the last page.
constexpr int kNameLimit = 25;

// A table that does not exist counts as an empty one and succeeds. The same TableRecord is handed
// to visit for each record, so visit must copy out what it wants to keep. Success also requires
// that the final close works.
bool ReadAll(const schema::Table& table, const std::function<bool(const TableRecord&)>& visit) {
    TableRecord stored;
    bool exists = false;
    if (!stored.openExisting(table, exists)) {
        return false;
    }
    if (!exists) {
        return true;
    }
    return ForEachReadRecord(stored, [&] { return visit(stored); }) && stored.close();
}

QString MealLine(const QString& meal, int count) {
    return meal + QStringLiteral(": ") + QString::number(count);
}

class CatererPrint {
  public:
    CatererPrint(PrintDevice& device, const CatererData& data)
        : m_page(device, QStringLiteral("Caterer's report as of ")), m_data(data) {
        // The indent is four character widths from the left margin; names() adds another four for
        // the names below a title.
        m_indent = m_page.left() + 4 * m_page.charWidth();
    }

    void byTable() {
        // The map puts the tables in ascending number order, and a table gets an entry only
        // together with its first guest, so no empty table is printed. Guests who have not replied
        // are included; only declined ones and those at table 0, meaning no table, are left out.
        // The pointers lead into m_data.guests, which stays unchanged while printing.
        std::map<std::int16_t, std::vector<const CatererGuest*>> tables;
        for (const CatererGuest& guest : m_data.guests) {
            if (guest.table != 0 && guest.details.answer != reply::Declined) {
                tables[guest.table].push_back(&guest);
            }
        }
        for (const auto& [table, guests] : tables) {
            // The lines to keep together are the heading, the meal lines and the needs. Two dishes
            // chosen, someone without a meal and one guest with needs make 1 + 3 + 1 = 5. The
            // blank line after the table is not counted.
            const MealCounts meals = CountMeals(m_data, guests);
            QStringList needs;
            for (const CatererGuest* guest : guests) {
                if (!guest->details.needs.isEmpty()) {
                    needs << guest->name + QStringLiteral(": ") + guest->details.needs;
                }
            }
            // A table's lines stay on one page, so that every count on a
            // page is under its own table's heading.
            m_page.keepTogether(1 + countLines(meals) + static_cast<int>(needs.size()));
            line(m_page.left(), QStringLiteral("Table ") + QString::number(table) +
                                    QStringLiteral(" (") + QString::number(guests.size()) +
                                    QStringLiteral(" guests)"));
            counts(meals);
            for (const QString& text : std::as_const(needs)) {
                line(m_indent, text);
            }
            m_page.advance();
        }
    }

    // Keeps the order of m_data.guests. A line has three parts, or four when there are needs, for
    // example: name, Table 4, no meal yet, no nuts.
    void byGuest() {
        for (const CatererGuest& guest : m_data.guests) {
            if (guest.details.answer == reply::Declined) {
                continue;
            }
            QStringList parts{guest.name};
            parts << (guest.table != 0 ? QStringLiteral("Table ") + QString::number(guest.table)
                                       : QStringLiteral("no table"));
            // An empty name means that the guest's meal id was not resolved through the menu, and
            // the line then says so instead of leaving a gap between commas.
            const QString meal = MealName(m_data.menu, guest.details.mealId);
            parts << (meal.isEmpty() ? QStringLiteral("no meal yet") : meal);
            if (!guest.details.needs.isEmpty()) {
                parts << guest.details.needs;
            }
            line(m_page.left(), parts.join(QStringLiteral(", ")));
        }
        m_page.advance();
    }

    // Collects everything in one pass before printing, because the number of lines must be known
    // for keepTogether.
    void totals() {
        std::vector<const CatererGuest*> all;
        int attending = 0;
        int declined = 0;
        int noReply = 0;
        QStringList withoutTable;
        QStringList withoutMeal;
        for (const CatererGuest& guest : m_data.guests) {
            // Declined guests go in as well; CountMeals skips them itself.
            all.push_back(&guest);
            switch (guest.details.answer) {
            case reply::Attending:
                ++attending;
                if (guest.table == 0) {
                    withoutTable << guest.name;
                }
                // This list covers attending guests only, while the "No meal yet" count also
                // includes those who have not replied. With one attending and two unanswered
                // guests without a meal, the report shows 1 here and 3 there.
                if (MealName(m_data.menu, guest.details.mealId).isEmpty()) {
                    withoutMeal << guest.name;
                }
                break;
            case reply::Declined:
                ++declined;
                break;
            default:
                ++noReply;
                break;
            }
        }
        // The lines to reserve are the heading, the meal lines, three reply counts, two list
        // titles and one line per listed name. With three meal lines and three names that is 1 + 3
        // + 3 + 2 + 3 = 12.
        const MealCounts meals = CountMeals(m_data, all);
        // The totals on one page too, when they fit on one.
        m_page.keepTogether(1 + countLines(meals) + 3 + 2 +
                            static_cast<int>(withoutTable.size() + withoutMeal.size()));
        line(m_page.left(), QStringLiteral("Whole reception"));
        counts(meals);
        line(m_indent, QStringLiteral("Guests attending: ") + QString::number(attending));
        line(m_indent, QStringLiteral("Declined: ") + QString::number(declined));
        line(m_indent, QStringLiteral("No reply yet: ") + QString::number(noReply));
        names(QStringLiteral("Attending without a table: "), withoutTable);
        names(QStringLiteral("Attending without a meal: "), withoutMeal);
        m_page.endLastPage();
    }

  private:
    // The lines counts() prints.
    int countLines(const MealCounts& counts) const {
        // Must apply the same tests as counts(): a line for each dish chosen at least once, and
        // one more if someone has no meal. If the two differ, keepTogether reserves the wrong
        // space.
        return static_cast<int>(std::count_if(counts.perMeal.begin(), counts.perMeal.end(),
                                              [](int count) { return count > 0; })) +
               (counts.withoutMeal > 0 ? 1 : 0);
    }
    void line(int x, const QString& text) {
        // The break has to come before y() and line() are read, so that the text is placed by the
        // position on the page it really goes to.
        m_page.breakIfNeeded();
        TextOutFitted(m_page.device(), x, m_page.y(m_page.line()), text, m_page.right() - x);
        m_page.advance();
    }
    void counts(const MealCounts& counts) {
        // perMeal runs parallel to the menu, index for index. This holds because CountMeals sizes
        // it from the same CatererData.
        for (size_t i = 0; i < m_data.menu.size(); ++i) {
            if (counts.perMeal[i] > 0) {
                line(m_indent, MealLine(m_data.menu[i].name, counts.perMeal[i]));
            }
        }
        if (counts.withoutMeal > 0) {
            line(m_indent, MealLine(QStringLiteral("No meal yet"), counts.withoutMeal));
        }
    }
    void names(const QString& title, const QStringList& list) {
        // The title is printed even for an empty list, with the number 0, which is why totals()
        // always reserves two lines for titles.
        line(m_indent, title + QString::number(list.size()));
        for (const QString& name : list) {
            line(m_indent + 4 * m_page.charWidth(), name);
        }
    }

    ReportPage m_page;
    const CatererData& m_data;
    int m_indent = 0;
};

// The choice of order.
namespace order {
// These ids link the radio buttons in the table below to the setChecked and isChecked calls of the
// dialog.
enum Id : int { ByTable = 101, ByGuest = 102 };
const dlg::Control kControls[] = {
    {dlg::NoId, dlg::Kind::GroupBox, "Order", 5, 4, 130, 44},
    {ByTable, dlg::Kind::RadioButton, "By &table", 12, 16, 110, 12, dlg::Group, 0, nullptr,
     helpctx::CmdPrintCatererReport},
    {ByGuest, dlg::Kind::RadioButton, "By &guest", 12, 30, 110, 12, dlg::NoStyle, 0, nullptr,
     helpctx::CmdPrintCatererReport},
    {dlg::IdOk, dlg::Kind::DefPushButton, "&OK", 56, 54, 37, 14},
    {dlg::IdCancel, dlg::Kind::PushButton, "&Cancel", 98, 54, 37, 14},
};
const dlg::Template kTemplate{"CatererOrder",  "Caterer's Report",  140, 74, kControls,
                              dlg::LayoutFace, dlg::LayoutPointSize};

class Dialog : public TemplateDialog {
  public:
    explicit Dialog(QWidget* parent) : TemplateDialog(kTemplate, parent) {
        CloseOnSessionEnd(this);
    }
    // Follows the buttons only once OK is pressed; read it after exec() has returned Accepted.
    CatererOrder chosen = CatererOrder::ByTable;

  protected:
    void setupWindow() override { setChecked(ByTable, true); }
    void okPressed() override {
        chosen = isChecked(ByGuest) ? CatererOrder::ByGuest : CatererOrder::ByTable;
        closeWindow(QDialog::Accepted);
    }
};
} // namespace order

} // namespace

// On false the data may be partly filled, for instance with the menu alone, so callers must not
// use it. The names are read last, since building a guest needs the families, seats and details
// already in memory.
bool LoadCatererData(CatererData& data) {
    data = {};
    if (!LoadMenu(data.menu)) {
        return false;
    }
    QHash<std::int16_t, QString> families;
    // QHash has no fixed order, so the order in which the families were read is kept separately
    // and later decides the order of the guests.
    std::vector<std::int16_t> familyOrder;
    if (!ReadAll(guest::Schema, [&](const TableRecord& t) {
            std::int16_t id = 0;
            if (!GetShortOrZero(t.record(), guest::ID, id)) {
                return false;
            }
            families.insert(id, FieldText(t.table(), t.record(), guest::FamilyName).trimmed());
            familyOrder.push_back(id);
            return true;
        })) {
        return false;
    }
    std::map<DetailsKey, std::int16_t> seats;
    if (!ReadAll(seat::Schema, [&](const TableRecord& t) {
            DetailsKey key;
            std::int16_t table = 0;
            if (!GetShortOrZero(t.record(), seat::FamilyID, key.first) ||
                !GetShortOrZero(t.record(), seat::MemberID, key.second) ||
                !GetShortOrZero(t.record(), seat::TableID, table)) {
                return false;
            }
            // emplace does not overwrite: if a family member has several seat records, the first
            // one read counts.
            seats.emplace(key, table);
            return true;
        })) {
        return false;
    }
    DetailsMap details;
    if (!LoadDetails(details)) {
        return false;
    }
    std::map<std::int16_t, std::vector<CatererGuest>> byFamily;
    if (!ReadAll(names::Schema, [&](const TableRecord& t) {
            CatererGuest guest;
            if (!GetShortOrZero(t.record(), names::FamilyID, guest.family) ||
                !GetShortOrZero(t.record(), names::MemberID, guest.member)) {
                return false;
            }
            if (!families.contains(guest.family)) {
                return true; // the members of a deleted family stay in Names
            }
            // Only the first name is limited to kNameLimit; the family name is added in full
            // afterwards.
            const QString first =
                LeftWhole(FieldText(t.table(), t.record(), names::Name).trimmed(), kNameLimit);
            const QString last = families.value(guest.family);
            guest.name = last.isEmpty() ? first : first + QLatin1Char(' ') + last;
            const DetailsKey key{guest.family, guest.member};
            // A guest without a seat or details record is still listed and keeps the initial
            // values of those fields.
            if (const auto seat = seats.find(key); seat != seats.end()) {
                guest.table = seat->second;
            }
            if (const auto found = details.find(key); found != details.end()) {
                guest.details = found->second;
            }
            byFamily[guest.family].push_back(guest);
            return true;
        })) {
        return false;
    }
    for (const std::int16_t id : familyOrder) {
        // A family without members gets an empty list here and adds nothing to the result.
        auto& members = byFamily[id];
        // Members are sorted by id within their family, and the stable sort leaves equal ids in
        // the order they were read.
        std::stable_sort(
            members.begin(), members.end(),
            [](const CatererGuest& a, const CatererGuest& b) { return a.member < b.member; });
        data.guests.insert(data.guests.end(), members.begin(), members.end());
    }
    return true;
}

// Each guest who has not declined is counted exactly once, so perMeal and withoutMeal add up to
// their number. With menu ids 3 and 7 and guests choosing 7, 7, 0 and 9, perMeal is 0, 2 and
// withoutMeal is 2, as 9 is not on the menu.
MealCounts CountMeals(const CatererData& data, const std::vector<const CatererGuest*>& guests) {
    MealCounts counts;
    counts.perMeal.assign(data.menu.size(), 0);
    for (const CatererGuest* guest : guests) {
        if (guest->details.answer == reply::Declined) {
            continue;
        }
        const auto meal = std::find_if(data.menu.begin(), data.menu.end(), [&](const MealRow& r) {
            // Id 0 stands for no choice, so it must not match even if a menu row has id 0.
            return r.id == guest->details.mealId && r.id != 0;
        });
        if (meal == data.menu.end()) {
            ++counts.withoutMeal;
        } else {
            // The distance from the start of the menu is the dish's index in perMeal.
            ++counts.perMeal[static_cast<size_t>(meal - data.menu.begin())];
        }
    }
    return counts;
}

void PrintCatererReport(PrintDevice& device, CatererOrder order) {
    Busy busy;
    CatererData data;
    if (!LoadCatererData(data)) {
        return;
    }
    if (data.guests.empty()) {
        notify::Show(QStringLiteral("There are no guests to print"), QStringLiteral("Guests"),
                     notify::Icon::Stop, notify::Buttons::Ok);
        return;
    }
    // By now the data is loaded and not empty, so neither a failed load nor an empty guest list
    // leaves a started document behind.
    if (!StartDocOrWarn(device, QStringLiteral("Caterer's Report"))) {
        return;
    }
    CatererPrint report(device, data);
    if (order == CatererOrder::ByTable) {
        report.byTable();
    } else {
        report.byGuest();
    }
    report.totals();
    EndDocOrWarn(device);
}

// Cancelling the dialog or getting no device ends the command without printing. The dialog object
// lives until the end of the function, so its choice can still be read after it has closed.
void CatererReportCommand(QWidget* parent) {
    order::Dialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const std::unique_ptr<PrintDevice> device =
        GetPrinterDC(parent, QStringLiteral("Caterer's Report"));
    if (device) {
        PrintCatererReport(*device, dialog.chosen);
    }
}
