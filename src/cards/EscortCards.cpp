// SPDX-License-Identifier: GPL-3.0-or-later
#include "cards/EscortCards.h"

#include "print/PrintSettings.h"
#include "print/TextFit.h"
#include "store/Errors.h"
#include "store/NameOrder.h"
#include "store/Notify.h"
#include "store/Records.h"
#include "store/Schema.h"
#include "text/FieldText.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace {

// Turns the guest, member, plan and seating tables into a sorted list of cards, then draws that
// list on a print device. EscortCardList reads the tables into memory, drops seats that match
// nothing, sorts the rest and writes the name and table text of each card. PrintEscortCards takes
// that list, checks the stock before starting the document, and for each card gets a rectangle
// from EscortPlace, sizes the text with FitCard and draws it with DrawCard. Names that had to
// shrink or be cut are gathered in the result, which EscortNotFittedText words for the user.
constexpr int kTablePoints = 14;

// Visits every row of an open table, each read into its buffer first.
bool EachRow(const TableRecord& source, const std::function<bool()>& visit) {
    // False means either an engine failure or a visitor that gave up; the caller cannot tell
    // which. An empty table is a success: the loop never runs and the visitor is not called.
    std::int32_t count = 0;
    if (EngineFailed(engine::CountRecords(source.table(), count))) {
        return false;
    }
    for (std::int32_t row = 0; row < count; ++row) {
        // The move comes before ReadRecord, and both before visit(), because the visitors take
        // their fields from the record's buffer.
        const engine::Result step =
            row == 0 ? engine::GotoFirst(source.table()) : engine::GotoNext(source.table());
        if (EngineFailed(step) || EngineFailed(engine::ReadRecord(source.record())) || !visit()) {
            return false;
        }
    }
    return true;
}

quint32 Key(std::int16_t family, std::int16_t member) {
    // Family 3, member 2 gives 0x00030002. The cast through quint16 comes first so that a negative
    // member fills only the low half; sign-extended, it would overwrite the family's bits.
    return (quint32(quint16(family)) << 16) | quint16(member);
}

FontDescription Turned(FontDescription font) {
    // A half turn in tenths of a degree. Both angles are set so that the letters turn together
    // with their line.
    font.escapement = font.orientation = 1800;
    return font;
}

int Pitch(const PrintDevice& device, const FontDescription& font) {
    const TextMetrics metrics = device.metricsOf(font);
    // At least 1, so that a line always takes some height.
    return std::max(1, metrics.height + metrics.externalLeading);
}

// A card's lines laid out in a room: the name's lines, then the table's.
struct CardText {
    FittedText name;
    FontDescription tableFont;
    int tablePitch = 1;
    // The height of the name's lines and the table's line together, by which DrawCard centres the
    // block.
    int height = 0;
};

// The table's line is settled first and the name gets what is left, so a long name can never
// squeeze the table out.
CardText FitCard(const PrintDevice& device, const EscortCard& card, const PrintRect& room) {
    CardText text;
    const int dpi = device.dpiY();
    text.tableFont = SansFont(kTablePoints, dpi, FontWeightBold);
    // The table's line is never cut: on a small card it is made smaller so
    // that it takes at most a third of the card and fits across it.
    while (text.tableFont.height > 1 &&
           (Pitch(device, text.tableFont) > room.height() / 3 ||
            device.textWidthOf(text.tableFont, card.table) > room.width())) {
        // One device unit at a time, with height and width both measured again after each step. In
        // a room 300 high the line may take up to 100. The loop ends at height 1 even if the text
        // is still too wide.
        --text.tableFont.height;
    }
    // Measured again after the loop, so that the name's room is worked out from the final font.
    text.tablePitch = Pitch(device, text.tableFont);
    text.name =
        FitText(device, PointSteps(SansFont(kEscortStartPoints, dpi), dpi, kEscortFloorPoints),
                {card.name}, TextRoom{room.width(), std::max(1, room.height() - text.tablePitch)},
                LinePitch::Leading, Wrap::TwoLines);
    // With two name lines of pitch 80 and a table pitch of 60 the block is 220 high.
    text.height = int(text.name.lines.size()) * text.name.pitch + text.tablePitch;
    return text;
}

// Draws the card's lines centred in the room; turned, about the room's
// centre, so that they read from the far side.
void DrawCard(PrintDevice& device, const CardText& text, const EscortCard& card,
              const PrintRect& room, bool turned) {
    const int cx = (room.left + room.right) / 2;
    // The distance from the room's edge to the next line. A room 300 high with a block of 220
    // starts at 40; a block higher than the room starts at the edge itself.
    int dy = std::max(0, room.height() - text.height) / 2;
    const auto line = [&](const FontDescription& font, const QString& words, int pitch) {
        const PrintDevice::FontScope scope(device, turned ? Turned(font) : font);
        if (turned) {
            // The upright point mirrored through the room's centre: x becomes left + right - x,
            // and top + dy becomes bottom - dy. The turned text hangs from its top edge as before,
            // which now means up the page.
            device.textOut(room.left + room.right - cx, room.bottom - dy, words,
                           PrintDevice::AlignCenter | PrintDevice::AlignTop);
        } else {
            device.textOut(cx, room.top + dy, words,
                           PrintDevice::AlignCenter | PrintDevice::AlignTop);
        }
        // The same step serves both directions: upright lines go down the page, turned ones climb
        // it.
        dy += pitch;
    };
    for (const QString& name : text.name.lines) {
        line(text.name.font, name, text.name.pitch);
    }
    line(text.tableFont, card.table, text.tablePitch);
}

} // namespace

bool EscortCardList(EscortGrouping grouping, QVector<EscortCard>& cards) {
    // Cleared before anything can fail, so a false return leaves an empty list rather than the
    // caller's old one.
    cards.clear();
    TableRecord seats;
    TableRecord guests;
    TableRecord members;
    TableRecord plan;
    const char* noGuests = "There are no guests to print";
    if (!OpenRequired(seats, seat::Schema, "There is no seating list to print", "Seating") ||
        !OpenRequired(guests, guest::Schema, noGuests, "Guests") ||
        !OpenRequired(members, names::Schema, noGuests, "Guests") ||
        !OpenRequired(plan, tables::Schema, "There are no tables defined", "Tables")) {
        return false;
    }
    QHash<std::int16_t, QString> families;
    QHash<quint32, QString> memberNames;
    std::set<std::int16_t> tablesOnPlan;
    struct Seat {
        std::int16_t family = 0;
        std::int16_t member = 0;
        std::int16_t table = 0;
    };
    std::vector<Seat> seated;
    // These three are shared by the visitors below; each row overwrites them, so they mean
    // something only within one visit.
    std::int16_t id = 0;
    std::int16_t member = 0;
    std::int16_t table = 0;
    // The first failure stops the chain. The seats must be read last, because their visitor looks
    // each one up in the families, members and plan gathered before it.
    const bool read =
        EachRow(guests,
                [&] {
                    if (EngineFailed(engine::GetShort(guests.record(), guest::ID, id))) {
                        return false;
                    }
                    // Trimmed so that a name of blanks counts as empty when the card's name is put
                    // together. A second row with the same ID would replace the first.
                    families.insert(
                        id,
                        FieldText(guests.table(), guests.record(), guest::FamilyName).trimmed());
                    return true;
                }) &&
        EachRow(members,
                [&] {
                    if (EngineFailed(engine::GetShort(members.record(), names::FamilyID, id)) ||
                        EngineFailed(engine::GetShort(members.record(), names::MemberID, member))) {
                        return false;
                    }
                    memberNames.insert(
                        Key(id, member),
                        FieldText(members.table(), members.record(), names::Name).trimmed());
                    return true;
                }) &&
        EachRow(plan,
                [&] {
                    if (EngineFailed(engine::GetShort(plan.record(), tables::ID, id))) {
                        return false;
                    }
                    tablesOnPlan.insert(id);
                    return true;
                }) &&
        EachRow(seats, [&] {
            if (EngineFailed(engine::GetShort(seats.record(), seat::FamilyID, id)) ||
                EngineFailed(engine::GetShort(seats.record(), seat::MemberID, member)) ||
                EngineFailed(engine::GetShort(seats.record(), seat::TableID, table))) {
                return false;
            }
            // A seat that fails the test is passed over without stopping the read. The test also
            // guarantees that the sort and the card loop find every name they look up.
            if (tablesOnPlan.count(table) && families.contains(id) &&
                memberNames.contains(Key(id, member))) {
                seated.push_back({id, member, table});
            }
            return true;
        });
    if (!read) {
        return false;
    }
    std::stable_sort(seated.begin(), seated.end(), [&](const Seat& a, const Seat& b) {
        if (const int f = CompareNames(families[a.family], families[b.family]); f != 0) {
            return f < 0;
        }
        // Two families may both be called Baker. Ordering them by ID keeps each one's seats side
        // by side, which the grouping loop below depends on.
        if (a.family != b.family) {
            return a.family < b.family;
        }
        // The order within a family does not matter here, since its tables end up in a set.
        if (grouping == EscortGrouping::PerFamily) {
            return false;
        }
        // Members are ordered by name; for equal names the lower table number goes first.
        const int m = CompareNames(memberNames[Key(a.family, a.member)],
                                   memberNames[Key(b.family, b.member)]);
        return m != 0 ? m < 0 : a.table < b.table;
    });
    // The set gives the numbers in rising order and once each: seats at 4, 2 and 4 become "Tables
    // 2, 4", a single table "Table 4".
    const auto tableText = [](const std::set<std::int16_t>& at) {
        QStringList numbers;
        for (const std::int16_t number : at) {
            numbers << QString::number(number);
        }
        return (at.size() == 1 ? QStringLiteral("Table ") : QStringLiteral("Tables ")) +
               numbers.join(QStringLiteral(", "));
    };
    // The header has no increment: a guest's card moves i on by one, a family's card by the whole
    // run of its seats.
    for (size_t i = 0; i < seated.size();) {
        const Seat& first = seated[i];
        const QString& family = families[first.family];
        if (grouping == EscortGrouping::PerGuest) {
            const QString& own = memberNames[Key(first.family, first.member)];
            // A missing half leaves no stray space: "Ann" and "Baker" give "Ann Baker", while
            // either one alone stands by itself.
            const QString name = own.isEmpty()      ? family
                                 : family.isEmpty() ? own
                                                    : own + QLatin1Char(' ') + family;
            cards.append({name, tableText({first.table})});
            ++i;
            continue;
        }
        std::set<std::int16_t> at;
        // Takes the run of seats with one family ID, not one family name, so two Baker families
        // get a card each.
        for (; i < seated.size() && seated[i].family == first.family; ++i) {
            at.insert(seated[i].table);
        }
        cards.append({family, tableText(at)});
    }
    return true;
}

int EscortCardsPerSheet(const EscortJob& job) {
    switch (job.stock) {
    case EscortStock::TwoTents:
        return 2;
    case EscortStock::FourTents:
        return 4;
    case EscortStock::LabelSheet:
        break;
    }
    // Never less than 1, because PrintEscortCards clamps the start label between 1 and this
    // figure.
    return std::max(1, job.sheet.perSheet());
}

EscortCardPlace EscortPlace(const PrintDevice& device, const EscortJob& job, int n) {
    EscortCardPlace place;
    if (job.stock == EscortStock::LabelSheet) {
        place.card = LabelRect(job.sheet, n, device.dpiX(), device.dpiY(), job.placement);
        return place;
    }
    const int columns = job.stock == EscortStock::FourTents ? 2 : 1;
    // Whole-number division keeps all cards the same size; units left over stay blank at the right
    // and bottom edges.
    const int width = device.printableWidth() / columns;
    const int height = device.printableHeight() / 2;
    // n counts from 1. The third of four tents gives column 0 and row 1, the lower left; on a page
    // of 1000 by 800 that is 0 to 500 across and 400 to 800 down, folded at 600.
    const int column = (n - 1) % columns;
    const int row = (n - 1) / columns;
    place.tent = true;
    place.card = PrintRect{column * width, row * height, (column + 1) * width, (row + 1) * height};
    place.foldY = place.card.top + height / 2;
    return place;
}

QString EscortSheetProblem(const EscortJob& job) {
    if (job.stock != EscortStock::LabelSheet) {
        return QString(); // tents are cut from the printer's own paper
    }
    if (const QString problem = SheetProblem(job.sheet); !problem.isEmpty()) {
        // Only a custom sheet can be wrong: it is set up with the address labels.
        return QStringLiteral("The custom label sheet cannot be printed on. %1 It is set up under "
                              "File > Print > Address labels on a sheet.")
            .arg(problem);
    }
    return QString();
}

QString EscortStockProblem(const PrintDevice& device, const EscortJob& job) {
    // A tent job leaves here with an empty text. A label sheet goes on only once its own measures
    // are accepted, as they are compared with the paper below.
    if (const QString problem = EscortSheetProblem(job);
        !problem.isEmpty() || job.stock != EscortStock::LabelSheet) {
        return problem;
    }
    const std::optional<QSizeF> paper = PaperInchesOf(device);
    if (!paper) {
        return QString();
    }
    // Figures rounded on a packaging, or a paper size given in the other
    // unit, may differ by a little.
    constexpr double kSlackInches = 0.02;
    const double perInch = job.sheet.unitsPerInch();
    const double width = job.sheet.pageWidth / perInch;
    const double height = job.sheet.pageHeight / perInch;
    // Width is held against width and height against height, so a sheet lying the other way from
    // the paper counts as too large.
    if (width <= paper->width() + kSlackInches && height <= paper->height() + kSlackInches) {
        return QString();
    }
    // Both sizes in the sheet's own unit, as its packaging gives them.
    const bool inches = job.sheet.unit == SheetUnit::Inches;
    const auto size = [&](double w, double h) {
        // Inches are shown to hundredths and millimetres to tenths: 8.267 in reads 8.27. The 'g'
        // format drops trailing zeros, so 8.50 reads 8.5.
        const double scale = inches ? 100.0 : 10.0;
        const auto figure = [&](double value) {
            return QString::number(std::round(value * scale) / scale, 'g', 7);
        };
        return QStringLiteral("%1\u00A0\u00D7\u00A0%2\u00A0%3")
            .arg(figure(w), figure(h), inches ? QStringLiteral("in") : QStringLiteral("mm"));
    };
    return QStringLiteral("The label sheet is %1, larger than the paper chosen (%2): the cards at "
                          "its edges would be cut off. Please choose paper of the sheet's size, "
                          "or another sheet.")
        .arg(size(job.sheet.pageWidth, job.sheet.pageHeight),
             size(paper->width() * perInch, paper->height() * perInch));
}

EscortPrintResult PrintEscortCards(PrintDevice& device, const EscortJob& job,
                                   const QVector<EscortCard>& cards) {
    // printed stays false on every early return, so the caller can tell a finished document from
    // one given up midway.
    EscortPrintResult result;
    // Checked before the document starts: nothing goes to the printer (or
    // the preview) that would land off the paper.
    if (const QString problem = EscortStockProblem(device, job); !problem.isEmpty()) {
        notify::Show(problem, QStringLiteral("Escort cards"), notify::Icon::Exclamation);
        return result;
    }
    if (!StartDocOrWarn(device, QStringLiteral("Escort Cards"))) {
        return result;
    }
    const int perSheet = EscortCardsPerSheet(job);
    // A start label past the sheet's end is brought back: 12 on a sheet of 10 starts at 10. Tents
    // begin at the first place.
    int position =
        job.stock == EscortStock::LabelSheet ? std::clamp(job.startLabel, 1, perSheet) : 1;
    // A page is opened only when a card is waiting for it. So an empty list opens none, and four
    // cards at four to a sheet make one page with no blank one after it.
    bool pageOpen = false;
    for (const EscortCard& card : cards) {
        if (!pageOpen) {
            if (!StartPageOrWarn(device)) {
                return result;
            }
            pageOpen = true;
            ++result.pages;
        }
        const EscortCardPlace place = EscortPlace(device, job, position);
        if (place.tent) {
            const PrintRect& c = place.card;
            device.rectangle(c.left, c.top, c.right, c.bottom);
            device.drawLine(c.left, place.foldY, c.right, place.foldY);
            const PrintRect lower = LabelTextArea(PrintRect{c.left, place.foldY, c.right, c.bottom},
                                                  device.dpiX(), device.dpiY());
            const PrintRect upper = LabelTextArea(PrintRect{c.left, c.top, c.right, place.foldY},
                                                  device.dpiX(), device.dpiY());
            // Fitted once, in the lower half, and drawn in both, so the two sides show the same
            // lines and the name is reported once.
            const CardText text = FitCard(device, card, lower);
            DrawCard(device, text, card, upper, true);
            DrawCard(device, text, card, lower, false);
            if (text.name.outcome != FittedText::Fits) {
                (text.name.outcome == FittedText::Cut ? result.cut : result.smaller) << card.name;
            }
        } else {
            const PrintRect room = LabelTextArea(place.card, device.dpiX(), device.dpiY());
            const CardText text = FitCard(device, card, room);
            DrawCard(device, text, card, room, false);
            if (text.name.outcome != FittedText::Fits) {
                (text.name.outcome == FittedText::Cut ? result.cut : result.smaller) << card.name;
            }
        }
        // The sheet is full. The next one starts at place 1, so the start label applies to the
        // first sheet alone.
        if (++position > perSheet) {
            position = 1;
            pageOpen = false;
            if (!EndPageOrWarn(device)) {
                return result;
            }
        }
    }
    // Closes a last sheet that was only partly filled; a full one was closed in the loop.
    if (pageOpen && !EndPageOrWarn(device)) {
        return result;
    }
    result.printed = EndDocOrWarn(device);
    return result;
}

QString EscortNotFittedText(const EscortPrintResult& result) {
    return NotFittedReport(QStringLiteral("These names were cut to fit their cards:"), result.cut,
                           QStringLiteral("These names were printed smaller to fit their cards:"),
                           result.smaller);
}
