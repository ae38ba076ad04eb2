// SPDX-License-Identifier: GPL-3.0-or-later
#include "seating/SeatingChart.h"

#include "print/PrintPreview.h"
#include "print/PrintSettings.h"
#include "print/TextFit.h"
#include "seating/ChartDialog.h"
#include "seating/SeatEditWindow.h"
#include "seating/TableCursors.h"
#include "store/Catalogue.h"
#include "store/Errors.h"
#include "store/NameOrder.h"
#include "store/Notify.h"
#include "store/Records.h"
#include "text/FieldText.h"
#include "toolkit/Busy.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

namespace {

// The names' largest and smallest sizes, in points.
constexpr int kLargestPoints = 24;
constexpr int kFloorPoints = 6;
constexpr int kTitlePoints = 24;
// The largest a table is drawn, in inches: a plan of one or two tables would
// otherwise fill the page with them.
constexpr double kLargestTable = 1.25;
// The plan's tables take this part of the page's room at most, so that the
// names have room around the tables at the edge.
constexpr double kPlanShares[] = {0.9, 0.75, 0.6, 0.45};
// The tables may be drawn smaller than their places on the plan are apart,
// to leave room for their names between them.
constexpr double kTableSizes[] = {1.0, 0.6};

QString WeddingField(engine::FieldNumber field) {
    if (!WeddingRecord.isOpen()) {
        return {};
    }
    return FieldText(WeddingRecord.table(), WeddingRecord.record(), field).trimmed();
}

QString ChartTitle() {
    QStringList couple;
    for (const engine::FieldNumber field : {wedd::Bride, wedd::Groom}) {
        if (const QString name = WeddingField(field); !name.isEmpty()) {
            couple << name;
        }
    }
    QString title = couple.join(QStringLiteral(" & "));
    if (const QString date = WeddingField(wedd::Date); !date.isEmpty()) {
        title += (title.isEmpty() ? QString() : QStringLiteral(", ")) + date;
    }
    return title;
}

QString TableHeading(std::int16_t id) {
    return QStringLiteral("Table %1").arg(id);
}

bool Overlap(const PrintRect& a, const PrintRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Inside(const PrintRect& inner, const PrintRect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// The rectangles already taken on the page, kept in a coarse grid of cells
// so that a candidate place is checked against its neighbours only. The
// grid is one flat array: a chart of hundreds of tables checks hundreds of
// thousands of places at its smallest size.
class TakenRooms {
  public:
    explicit TakenRooms(const PrintRect& page)
        : m_page(page), m_cells(size_t(kCells + 1) * size_t(kCells + 1)) {
        m_cell = std::max(1, std::max(page.width(), page.height()) / kCells);
    }
    void add(const PrintRect& rect) {
        forCells(rect, [&](std::vector<PrintRect>& cell) {
            cell.push_back(rect);
            return true;
        });
    }
    bool free(const PrintRect& rect) {
        bool clear = true;
        forCells(rect, [&](const std::vector<PrintRect>& cell) {
            for (const PrintRect& taken : cell) {
                if (Overlap(taken, rect)) {
                    clear = false;
                    return false;
                }
            }
            return true;
        });
        return clear;
    }

  private:
    static constexpr int kCells = 48;
    template <typename Visit> void forCells(const PrintRect& rect, Visit visit) {
        const auto column = [&](int x) {
            return std::clamp((x - m_page.left) / m_cell, 0, kCells);
        };
        const auto row = [&](int y) { return std::clamp((y - m_page.top) / m_cell, 0, kCells); };
        const int lastRow = row(rect.bottom - 1);
        const int lastColumn = column(rect.right - 1);
        for (int r = row(rect.top); r <= lastRow; ++r) {
            for (int c = column(rect.left); c <= lastColumn; ++c) {
                if (!visit(m_cells[size_t(r) * size_t(kCells + 1) + size_t(c)])) {
                    return;
                }
            }
        }
    }
    PrintRect m_page;
    int m_cell = 1;
    // Each cell holds a copy of the rectangles reaching into it: they are
    // read far more often than added.
    std::vector<std::vector<PrintRect>> m_cells;
};

// A table's block in one size: its lines (heading first) relative to the
// block's corner.
struct Block {
    int width = 0;
    int height = 0;
    std::vector<ChartLine> lines;
};

struct Attempt {
    bool fits = true;
    std::vector<PlacedTable> tables;
    QStringList smaller;
    QStringList cut;
    QStringList leftOut;
};

int LineWidth(const PrintDevice& device, const FontDescription& font, const QString& text) {
    return device.textWidthOf(font, text);
}

int LineHeight(const PrintDevice& device, const FontDescription& font) {
    const TextMetrics metrics = device.metricsOf(font);
    return std::max(1, metrics.height + metrics.externalLeading);
}

// The block of a table in the names' font; false when a name does not fit
// its line and the size is not the last one tried (at the last size, long
// names take two lines or are cut, and are listed).
bool MakeBlock(const PrintDevice& device, const ChartTable& table, const FontDescription& heading,
               const FontDescription& names, int longest, bool last, Block& block,
               Attempt& attempt) {
    block = Block();
    const int pitch = std::max(LineHeight(device, heading), LineHeight(device, names));
    const QString title = TableHeading(table.id);
    block.lines.push_back({title, 0, 0});
    block.width = LineWidth(device, heading, title);
    int y = pitch;
    for (const QString& name : table.names) {
        const int width = LineWidth(device, names, name);
        if (width <= longest) {
            block.lines.push_back({name, 0, y});
            block.width = std::max(block.width, width);
            y += pitch;
            continue;
        }
        if (!last) {
            return false;
        }
        const FittedText fitted = FitText(device, {names}, {name}, TextRoom{longest, 2 * pitch},
                                          LinePitch::Leading, Wrap::TwoLines);
        (fitted.outcome == FittedText::Cut ? attempt.cut : attempt.smaller) << name;
        for (const QString& line : fitted.lines) {
            block.lines.push_back({line, 0, y});
            block.width = std::max(block.width, LineWidth(device, names, line));
            y += pitch;
        }
    }
    block.height = y;
    return true;
}

// Where a block may go around its table, nearest first: on each side,
// centred on the table and then slid along it, at the gap and then further
// out.
void Candidates(const PrintRect& table, int width, int height, int gap,
                std::vector<QPoint>& points) {
    points.clear();
    const int cx = (table.left + table.right) / 2;
    const int cy = (table.top + table.bottom) / 2;
    constexpr int kSlides = 4;
    for (int ring = 0; ring < 6; ++ring) {
        const int distance = gap + ring * std::max(gap, height / 4 + 1);
        for (int slide = 0; slide <= kSlides; ++slide) {
            for (const int sign : {1, -1}) {
                if (slide == 0 && sign < 0) {
                    continue;
                }
                const int down = sign * slide * (height + table.height()) / (2 * kSlides);
                const int across = sign * slide * (width + table.width()) / (2 * kSlides);
                points.emplace_back(table.right + distance, cy - height / 2 + down);
                points.emplace_back(table.left - distance - width, cy - height / 2 + down);
                points.emplace_back(cx - width / 2 + across, table.bottom + distance);
                points.emplace_back(cx - width / 2 + across, table.top - distance - height);
            }
        }
    }
}

// The blocks of every table in one size; false when a name does not fit
// its line at a size that is not the last, or when the blocks together
// would cover more than the room (`roomArea`): blocks never overlap, so no
// arrangement could place them, and the rest need not be measured.
bool MakeBlocks(const PrintDevice& device, const ChartData& data, const FontDescription& heading,
                const FontDescription& names, int longest, bool last, qint64 roomArea,
                std::vector<Block>& blocks, Attempt& attempt) {
    blocks.assign(data.tables.size(), Block());
    if (!last) {
        // A block is at least as tall as its lines and as wide as its
        // heading: when those alone cover more than the room, the size
        // fails without its names measured.
        const int pitch = std::max(LineHeight(device, heading), LineHeight(device, names));
        qint64 least = 0;
        for (const ChartTable& table : data.tables) {
            least += qint64(LineWidth(device, heading, TableHeading(table.id))) *
                     (qint64(table.names.size()) + 1) * pitch;
            if (least > roomArea) {
                return false;
            }
        }
    }
    qint64 covered = 0;
    for (size_t i = 0; i < data.tables.size(); ++i) {
        if (!MakeBlock(device, data.tables[i], heading, names, longest, last, blocks[i], attempt)) {
            return false;
        }
        covered += qint64(blocks[i].width) * blocks[i].height;
        if (!last && covered > roomArea) {
            return false;
        }
    }
    return true;
}

// Places the blocks around the tables' drawings; at the last size a block
// that finds no place is left out and the others are still placed, until
// `giveUpAt` blocks are left out: an arrangement that leaves out as many as
// a better one already did is not taken, and need not be finished.
Attempt PlaceBlocks(const ChartData& data, const std::vector<Block>& blocks,
                    const std::vector<PrintRect>& pictures, const PrintRect& room, int gap,
                    bool last, size_t giveUpAt) {
    Attempt attempt;
    TakenRooms taken(room);
    for (const PrintRect& picture : pictures) {
        taken.add(PrintRect{picture.left - gap, picture.top - gap, picture.right + gap,
                            picture.bottom + gap});
    }
    // The largest blocks first: they have the fewest places to go.
    std::vector<size_t> order(data.tables.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return blocks[a].height * blocks[a].width > blocks[b].height * blocks[b].width;
    });
    attempt.tables.resize(data.tables.size());
    std::vector<std::int16_t> leftOut;
    std::vector<QPoint> candidates;
    for (const size_t i : order) {
        const ChartTable& table = data.tables[i];
        PlacedTable& placed = attempt.tables[i];
        placed.id = table.id;
        placed.type = table.type;
        placed.picture = pictures[i];
        const Block& block = blocks[i];
        bool found = false;
        Candidates(pictures[i], block.width, block.height, gap, candidates);
        for (const QPoint& at : candidates) {
            const PrintRect rect{at.x(), at.y(), at.x() + block.width, at.y() + block.height};
            if (Inside(rect, room) && taken.free(rect)) {
                placed.block = rect;
                for (const ChartLine& line : block.lines) {
                    placed.lines.push_back({line.text, rect.left + line.x, rect.top + line.y});
                }
                taken.add(PrintRect{rect.left - gap, rect.top - gap, rect.right + gap,
                                    rect.bottom + gap});
                found = true;
                break;
            }
        }
        if (!found) {
            attempt.fits = false;
            leftOut.push_back(table.id);
            if (!last || leftOut.size() >= giveUpAt) {
                break;
            }
        }
    }
    std::sort(leftOut.begin(), leftOut.end());
    for (const std::int16_t id : leftOut) {
        attempt.leftOut << TableHeading(id);
    }
    return attempt;
}

// The tables' drawings when the plan takes `share` of the room.
std::vector<PrintRect> PlaceTables(const ChartData& data, const PrintRect& room, double share,
                                   double tableSize, int dpi) {
    QRect bounds;
    for (const ChartTable& table : data.tables) {
        bounds = bounds.united(table.plan);
    }
    std::vector<PrintRect> pictures;
    if (bounds.isEmpty()) {
        return pictures;
    }
    const double width = room.width() * share;
    const double height = room.height() * share;
    const double scale = std::min(
        {width / bounds.width(), height / bounds.height(), kLargestTable * dpi / TablePictureSize});
    const double cx = (room.left + room.right) / 2.0;
    const double cy = (room.top + room.bottom) / 2.0;
    const QPointF centre = QRectF(bounds).center();
    for (const ChartTable& table : data.tables) {
        const QPointF middle = QRectF(table.plan).center();
        const int size =
            std::max(1, static_cast<int>(std::lround(table.plan.width() * scale * tableSize)));
        const int left =
            static_cast<int>(std::lround(cx + (middle.x() - centre.x()) * scale - size / 2.0));
        const int top =
            static_cast<int>(std::lround(cy + (middle.y() - centre.y()) * scale - size / 2.0));
        pictures.push_back(PrintRect{left, top, left + size, top + size});
    }
    return pictures;
}

// The numbers' font: as large as a third of the smallest table, and narrow
// enough for the widest number to stay inside it.
FontDescription NumberFont(const PrintDevice& device, const ChartData& data,
                           const std::vector<PrintRect>& pictures) {
    int smallest = std::numeric_limits<int>::max();
    for (const PrintRect& picture : pictures) {
        smallest = std::min(smallest, picture.width());
    }
    FontDescription font = SansFont(kTitlePoints, device.dpiY(), FontWeightBold);
    font.height = std::max(1, smallest / 3);
    QString widest;
    for (const ChartTable& table : data.tables) {
        const QString number = QString::number(table.id);
        if (number.size() > widest.size()) {
            widest = number;
        }
    }
    while (font.height > 1 && LineWidth(device, font, widest) > smallest * 3 / 5) {
        --font.height;
    }
    return font;
}

// The plan's shares of the room and the tables' sizes, tried in this order.
std::vector<std::pair<double, double>> Arrangements() {
    std::vector<std::pair<double, double>> tried;
    for (const double tableSize : kTableSizes) {
        for (const double share : kPlanShares) {
            tried.emplace_back(share, tableSize);
        }
    }
    return tried;
}

// The table drawn at its size on the page, not its screen picture blown
// up (which would print in steps).
QImage PictureOf(int type, int size) {
    return TableShapeImage(DrawnTableType(type), size);
}

} // namespace

QString ChartName(const QString& member, const QString& family, ChartNameOrder order) {
    const QString first = member.trimmed();
    const QString last = family.trimmed();
    if (first.isEmpty() || last.isEmpty()) {
        return first.isEmpty() ? last : first;
    }
    return order == ChartNameOrder::FirstLast ? first + QLatin1Char(' ') + last
                                              : last + QStringLiteral(", ") + first;
}

bool LoadChartData(ChartData& data, ChartNameOrder order, const TableList* plan) {
    data = ChartData();
    TableList stored;
    if (!plan) {
        const TablesState state = LoadTables(stored);
        if (state == TablesState::Damaged) {
            return false;
        }
        plan = &stored;
    }
    bool anyPlaced = false;
    for (const TableEntry& entry : plan->entries()) {
        anyPlaced = anyPlaced || entry.placed;
    }
    if (!anyPlaced) {
        notify::Show(QStringLiteral("There are no tables defined"), QStringLiteral("Tables"),
                     notify::Icon::Stop, notify::Buttons::Ok);
        return false;
    }
    TableRecord seats;
    TableRecord guests;
    TableRecord members;
    const char* noGuests = "There are no guests to print";
    if (!OpenRequired(seats, seat::Schema, "There is no seating list to print", "Seating") ||
        !OpenRequired(guests, guest::Schema, noGuests, "Guests") ||
        !OpenRequired(members, names::Schema, noGuests, "Guests")) {
        return false;
    }
    QHash<std::int16_t, QString> families;
    QHash<quint32, QString> memberNames;
    std::int32_t count = 0;
    std::int16_t id = 0;
    std::int16_t member = 0;
    std::int16_t tableId = 0;
    std::map<std::int16_t, std::vector<std::pair<std::int16_t, std::int16_t>>> seated;
    QSet<std::int16_t> foundFamilies;
    QSet<quint32> foundMembers;
    // The seats first: only the names of those seated are taken out of
    // their records (a large guest list seats a part of its members).
    const bool read =
        ForEachRow(seats, count,
                   [&] {
                       if (EngineFailed(engine::GetShort(seats.record(), seat::FamilyID, id)) ||
                           EngineFailed(engine::GetShort(seats.record(), seat::MemberID, member)) ||
                           EngineFailed(engine::GetShort(seats.record(), seat::TableID, tableId))) {
                           return false;
                       }
                       seated[tableId].emplace_back(id, member);
                       families.insert(id, QString());
                       memberNames.insert(MemberKey(id, member), QString());
                       return true;
                   }) &&
        ForEachRow(guests, count,
                   [&] {
                       if (EngineFailed(engine::GetShort(guests.record(), guest::ID, id))) {
                           return false;
                       }
                       if (const auto family = families.find(id); family != families.end()) {
                           *family = FieldText(guests.table(), guests.record(), guest::FamilyName);
                           foundFamilies.insert(id);
                       }
                       return true;
                   }) &&
        ForEachRow(members, count, [&] {
            if (EngineFailed(engine::GetShort(members.record(), names::FamilyID, id)) ||
                EngineFailed(engine::GetShort(members.record(), names::MemberID, member))) {
                return false;
            }
            if (const auto name = memberNames.find(MemberKey(id, member));
                name != memberNames.end()) {
                *name = FieldText(members.table(), members.record(), names::Name);
                foundMembers.insert(MemberKey(id, member));
            }
            return true;
        });
    if (!read) {
        return false;
    }
    data.title = ChartTitle();
    for (const TableEntry& entry : plan->entries()) {
        if (!entry.placed) {
            continue;
        }
        ChartTable table;
        table.id = entry.id;
        table.type = entry.type;
        table.plan = QRect(entry.left, entry.top, TablePictureSize, TablePictureSize);
        std::vector<ChartGuest>& guestsHere = table.guests;
        for (const auto& [family, who] : seated[entry.id]) {
            const auto familyName = families.constFind(family);
            const auto memberName = memberNames.constFind(MemberKey(family, who));
            if (!foundFamilies.contains(family) || !foundMembers.contains(MemberKey(family, who))) {
                continue; // no longer on the guest list
            }
            guestsHere.push_back({family, who, *familyName, *memberName});
        }
        std::stable_sort(
            guestsHere.begin(), guestsHere.end(), [&](const ChartGuest& a, const ChartGuest& b) {
                if (const int byFamily = CompareNames(a.family, b.family); byFamily != 0) {
                    return byFamily < 0;
                }
                return CompareNames(a.member, b.member) < 0;
            });
        for (const ChartGuest& guest : guestsHere) {
            table.names << ChartName(guest.member, guest.family, order);
        }
        data.tables.push_back(table);
    }
    return true;
}

ChartLayout LayOutChart(const PrintDevice& device, const ChartData& data, const PrintRect& page) {
    ChartLayout layout;
    layout.page = page;
    const int dpi = device.dpiY();
    layout.titleFont = SansFont(kTitlePoints, dpi, FontWeightBold);
    layout.titleY = page.top;
    const int titleBottom = page.top + 2 * LineHeight(device, layout.titleFont);
    const PrintRect room{page.left, titleBottom, page.right, page.bottom};

    const QVector<FontDescription> steps =
        PointSteps(SansFont(kLargestPoints, dpi), dpi, kFloorPoints);
    const auto headingOf = [](FontDescription font) {
        font.weight = FontWeightBold;
        return font;
    };
    const int longest = std::max(1, room.width() * 2 / 5);
    struct Tried {
        bool fits = false;
        Attempt attempt;
        std::vector<PrintRect> pictures;
    };
    // One size: the plan as large as the names leave room for.
    const auto tryStep = [&](int step, bool last) {
        Tried tried;
        std::vector<Block> blocks;
        Attempt made;
        const FontDescription& names = steps[step];
        if (!MakeBlocks(device, data, headingOf(names), names, longest, last,
                        qint64(room.width()) * room.height(), blocks, made)) {
            return tried;
        }
        const int gap = std::max(1, LineHeight(device, names) / 3);
        bool any = false;
        for (const auto& [share, tableSize] : Arrangements()) {
            std::vector<PrintRect> pictures = PlaceTables(data, room, share, tableSize, dpi);
            const size_t giveUpAt = any ? size_t(tried.attempt.leftOut.size())
                                        : std::numeric_limits<size_t>::max();
            Attempt attempt = PlaceBlocks(data, blocks, pictures, room, gap, last, giveUpAt);
            if (attempt.fits ||
                (last && (!any || attempt.leftOut.size() < tried.attempt.leftOut.size()))) {
                any = true;
                tried.fits = attempt.fits;
                tried.attempt = std::move(attempt);
                tried.attempt.smaller = made.smaller;
                tried.attempt.cut = made.cut;
                tried.pictures = std::move(pictures);
                if (tried.fits) {
                    break;
                }
            }
        }
        return tried;
    };
    // The largest size at which everything fits, searched by halves (a size
    // that fits is followed by smaller ones that fit); when none does, the
    // smallest, with what finds no room left out.
    int fitting = -1;
    Tried best;
    for (int low = 0, high = int(steps.size()) - 1; low <= high;) {
        const int middle = (low + high) / 2;
        Tried tried = tryStep(middle, false);
        if (tried.fits) {
            fitting = middle;
            best = std::move(tried);
            high = middle - 1;
        } else {
            low = middle + 1;
        }
    }
    if (fitting < 0) {
        fitting = int(steps.size()) - 1;
        best = tryStep(fitting, true);
    }
    layout.nameFont = steps[fitting];
    std::vector<PrintRect>& bestPictures = best.pictures;
    Attempt& attemptBest = best.attempt;
    layout.headingFont = headingOf(layout.nameFont);
    layout.numberFont = NumberFont(device, data, bestPictures);
    layout.tables = std::move(attemptBest.tables);
    layout.smaller = attemptBest.smaller;
    layout.cut = attemptBest.cut;
    layout.leftOut = attemptBest.leftOut;
    return layout;
}

void DrawChart(PrintDevice& device, const ChartData& data, const ChartLayout& layout) {
    DrawChart(device, data, layout, layout.page);
}

namespace {

// The tables' drawings by shape and size, made once for all the pages of a
// poster (a document holds each picture once).
using PictureCache = std::map<std::pair<int, int>, QImage>;

void DrawChartPart(PrintDevice& device, const ChartData& data, const ChartLayout& layout,
                   const PrintRect& view, PictureCache& pictures);

} // namespace

void DrawChart(PrintDevice& device, const ChartData& data, const ChartLayout& layout,
               const PrintRect& view) {
    PictureCache pictures;
    DrawChartPart(device, data, layout, view, pictures);
}

namespace {

void DrawChartPart(PrintDevice& device, const ChartData& data, const ChartLayout& layout,
                   const PrintRect& view, PictureCache& pictures) {
    const int dx = view.left;
    const int dy = view.top;
    // Only what lies at least partly in the view is drawn, moved by its
    // corner; the paper's edge cuts what runs over it.
    const auto seen = [&](const PrintRect& box) { return Overlap(box, view); };
    const auto textBox = [&](int x, int y, const FontDescription& font, const QString& text,
                             bool centred) {
        const int width = LineWidth(device, font, text);
        const int left = centred ? x - width / 2 : x;
        return PrintRect{left, y, left + width, y + device.metricsOf(font).height};
    };
    {
        const PrintDevice::FontScope font(device, layout.titleFont);
        QString title = data.title.isEmpty() ? QStringLiteral("Seating chart") : data.title;
        const int width = layout.page.width();
        if (LineWidth(device, layout.titleFont, title) > width) {
            title = CutToWidth(device, layout.titleFont, title, width);
        }
        const int x = (layout.page.left + layout.page.right) / 2;
        if (seen(textBox(x, layout.titleY, layout.titleFont, title, true))) {
            device.textOut(x - dx, layout.titleY - dy, title,
                           PrintDevice::AlignCenter | PrintDevice::AlignTop);
        }
    }
    for (const PlacedTable& table : layout.tables) {
        if (!seen(table.picture)) {
            continue;
        }
        const int size = table.picture.width();
        QImage& picture = pictures[{DrawnTableType(table.type), size}];
        if (picture.isNull()) {
            picture = PictureOf(table.type, size);
        }
        device.drawBitmap(table.picture.left - dx, table.picture.top - dy, picture);
    }
    {
        const PrintDevice::FontScope font(device, layout.numberFont);
        const int height = device.textMetrics().height;
        for (const PlacedTable& table : layout.tables) {
            const QString number = QString::number(table.id);
            const int x = (table.picture.left + table.picture.right) / 2;
            const int y = (table.picture.top + table.picture.bottom - height) / 2;
            // The number lies inside its table: only a table the view cuts
            // needs it measured.
            if (!seen(table.picture)) {
                continue;
            }
            if (Inside(table.picture, view) ||
                seen(textBox(x, y, layout.numberFont, number, true))) {
                device.textOut(x - dx, y - dy, number,
                               PrintDevice::AlignCenter | PrintDevice::AlignTop);
            }
        }
    }
    for (const PlacedTable& table : layout.tables) {
        // A block holds its lines: one wholly in the view is drawn without
        // measuring them again, one outside it is passed over.
        if (table.lines.empty() || !seen(table.block)) {
            continue;
        }
        const bool whole = Inside(table.block, view);
        for (size_t i = 0; i < table.lines.size(); ++i) {
            const FontDescription& font = i == 0 ? layout.headingFont : layout.nameFont;
            const ChartLine& line = table.lines[i];
            if (!whole && !seen(textBox(line.x, line.y, font, line.text, false))) {
                continue;
            }
            const PrintDevice::FontScope scope(device, font);
            device.textOut(line.x - dx, line.y - dy, line.text,
                           PrintDevice::AlignLeft | PrintDevice::AlignTop);
        }
    }
}

} // namespace

bool PrintSeatingChart(PrintDevice& device, const ChartData& data, ChartLayout* laidOut) {
    return PrintSeatingChart(device, data, 1, 1, laidOut);
}

int PosterOverlap(const PrintDevice& device) {
    return device.dpiX() / 2;
}

PrintRect PosterPage(const PrintDevice& device, int column, int row) {
    const int overlap = PosterOverlap(device);
    const int width = device.printableWidth();
    const int height = device.printableHeight();
    const int left = column * (width - overlap);
    const int top = row * (height - overlap);
    return PrintRect{left, top, left + width, top + height};
}

bool PrintSeatingChart(PrintDevice& device, const ChartData& data, int across, int down,
                       ChartLayout* laidOut) {
    across = std::clamp(across, 1, kMaxPosterPages);
    down = std::clamp(down, 1, kMaxPosterPages);
    const PrintRect last = PosterPage(device, across - 1, down - 1);
    const ChartLayout layout = LayOutChart(device, data, PrintRect{0, 0, last.right, last.bottom});
    if (laidOut) {
        *laidOut = layout;
    }
    if (!StartDocOrWarn(device, QStringLiteral("Seating Chart"))) {
        return false;
    }
    const int overlap = PosterOverlap(device);
    const int width = device.printableWidth();
    const int height = device.printableHeight();
    const int mark = overlap / 2;
    PictureCache pictures;
    for (int row = 0; row < down; ++row) {
        for (int column = 0; column < across; ++column) {
            if (!StartPageOrWarn(device)) {
                return false;
            }
            DrawChartPart(device, data, layout, PosterPage(device, column, row), pictures);
            // Crop marks in the overlaps, where the sheets are cut to be
            // laid edge to edge: across the ends of each line of cutting.
            if (column + 1 < across) {
                const int x = width - overlap / 2;
                device.drawLine(x, 0, x, mark);
                device.drawLine(x, height - mark, x, height);
            }
            if (column > 0) {
                const int x = overlap / 2;
                device.drawLine(x, 0, x, mark);
                device.drawLine(x, height - mark, x, height);
            }
            if (row + 1 < down) {
                const int y = height - overlap / 2;
                device.drawLine(0, y, mark, y);
                device.drawLine(width - mark, y, width, y);
            }
            if (row > 0) {
                const int y = overlap / 2;
                device.drawLine(0, y, mark, y);
                device.drawLine(width - mark, y, width, y);
            }
            if (!EndPageOrWarn(device)) {
                return false;
            }
        }
    }
    return EndDocOrWarn(device);
}

QString ChartNotFittedReport(const ChartLayout& layout) {
    QString text = NotFittedReport(
        QStringLiteral("These names were cut to fit the chart:"), layout.cut,
        QStringLiteral("These names were put on two lines to fit:"), layout.smaller);
    if (!layout.leftOut.isEmpty()) {
        if (!text.isEmpty()) {
            text += QStringLiteral("\n\n");
        }
        text += QStringLiteral("The guests of these tables found no room on the page and are "
                               "not on the chart:\n") +
                layout.leftOut.join(QStringLiteral(", ")) +
                QStringLiteral("\n\nA poster of more pages has room for more names.");
    }
    return text;
}

bool ChartPrefersLandscape(const ChartData& data, int across, int down) {
    QRect bounds;
    for (const ChartTable& table : data.tables) {
        bounds = bounds.united(table.plan);
    }
    // The names need room across as well; a plan no taller than it is wide
    // (for the pages of a poster) goes across the page.
    return qint64(bounds.width()) * std::max(1, down) >=
           qint64(bounds.height()) * std::max(1, across);
}

void PrintSeatingChartCommand(QWidget* parent, const TableList* plan) {
    ChartDialog dialog(CurrentChartChoice(), parent);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const ChartChoice chosen = CurrentChartChoice() = dialog.choice();
    ChartData data;
    {
        Busy busy;
        if (!LoadChartData(data, chosen.order, plan)) {
            return;
        }
    }
    std::optional<PrinterChoice> choice = ChoosePrinter(parent, QStringLiteral("Seating Chart"));
    if (!choice) {
        return;
    }
    if (choice->setup.pageLayout.isValid()) {
        choice->setup.pageLayout.setOrientation(
            ChartPrefersLandscape(data, chosen.across, chosen.down) ? QPageLayout::Landscape
                                                                    : QPageLayout::Portrait);
    }
    const std::unique_ptr<PrintDevice> device = OpenPrinter(*choice, parent);
    if (!device) {
        return;
    }
    ChartLayout layout;
    if (!PrintSeatingChart(*device, data, chosen.across, chosen.down, &layout) ||
        !WentToPrinter(*device)) {
        return;
    }
    if (const QString report = ChartNotFittedReport(layout); !report.isEmpty()) {
        notify::Show(report, QStringLiteral("Seating chart"), notify::Icon::Information,
                     notify::Buttons::Ok);
    }
}
