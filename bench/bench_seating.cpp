// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmarks of the seating subsystem, each printed as a ratio against a
// baseline measured in the same run on the same synthetic wedding, with
// every member seated:
//
//   floor plan   opening the floor plan until its drawing area is painted,
//                against a plain window of the same size with the same
//                buttons and status line, the same rows loaded with one SQL
//                query and the same pictures drawn with QPainter, both up to
//                the first paint event of their drawing area;
//   assignments  opening the assignments dialog of a full table until both
//                lists are filled, against one SQL query into two list
//                widgets (at most 2x);
//   list/pdf     the seating list into a PDF file, against the same text
//                drawn with QPainter into a PDF file from one SQL query (at
//                most 2x);
//
// The floor plan is judged at 15, 30, 300 and 3,000 tables (at most 1.5x);
// the assignments and the list at 300 tables and 2,000 families (8,000
// members), with the run at 30 tables and 200 families shown for the scaling
// (ten times the data may cost at most twelve times the time), where the
// dialogs' fixed cost of building their windows weighs more than the rows.
// Usage: bench_seating [pairs] (default and least 7): the median of
// alternating pairs counts.
#include "support/RuntimeDir.h"
#include "support/BenchTools.h"
#include "support/FirstPaint.h"
#include "support/PdfBaseline.h"
#include "support/SyntheticWedding.h"
#include "support/WeddingDir.h"

#include "device/PainterDevice.h"
#include "seating/SeatingLayoutDialog.h"
#include "seating/SeatingListDialog.h"
#include "seating/SeatingRecords.h"
#include "seating/SeatingReport.h"
#include "seating/TableCursors.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Errors.h"
#include "text/FieldText.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <limits>
#include <vector>

namespace {

// Seats every member of the synthetic wedding, round the tables in turn,
// and stores the plan; each table seats exactly the people at it.
bool SeatEveryone(int tableCount, std::int16_t& fullTable, std::int16_t& fullSeats) {
    std::vector<SeatedMember> members;
    engine::TableHandle names = 0;
    engine::RecordHandle name = 0;
    std::int32_t count = 0;
    if (EngineFailed(engine::OpenTable(QStringLiteral("Names"), names)) ||
        EngineFailed(engine::OpenRecord(names, name)) ||
        EngineFailed(engine::CountRecords(names, count)) ||
        EngineFailed(engine::GotoFirst(names))) {
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        SeatedMember member;
        engine::ReadRecord(name);
        engine::GetShort(name, 1, member.first);
        engine::GetShort(name, 2, member.second);
        members.push_back(member);
        engine::GotoNext(names);
    }
    engine::CloseRecord(name);
    engine::CloseTable(names);

    TableList plan;
    std::vector<std::int16_t> seats(static_cast<size_t>(tableCount), 0);
    for (size_t i = 0; i < members.size(); ++i) {
        ++seats[i % seats.size()];
    }
    for (int t = 0; t < tableCount; ++t) {
        TableEntry entry;
        entry.id = NextID(wedd::TableID);
        entry.type = static_cast<std::int16_t>(1 + t % TableTypeCount);
        entry.seats = seats[static_cast<size_t>(t)];
        entry.placeAt(20 + (t % 10) * 34, 20 + (t / 10 % 6) * 36);
        plan.append(entry);
    }
    if (!SaveTables(plan)) {
        return false;
    }
    fullTable = plan.at(0).id;
    fullSeats = plan.at(0).seats;
    TableRecord seatRows;
    if (!OpenSeatingTable(seatRows)) {
        return false;
    }
    const engine::RecordHandle record = seatRows.record();
    return RunInTransaction([&] {
        for (size_t i = 0; i < members.size(); ++i) {
            const std::int16_t at = plan.at(static_cast<int>(i % seats.size())).id;
            if (EngineFailed(engine::PutShort(record, seat::FamilyID, members[i].first)) ||
                EngineFailed(engine::PutShort(record, seat::MemberID, members[i].second)) ||
                EngineFailed(engine::PutShort(record, seat::TableID, at)) ||
                EngineFailed(engine::InsertRecord(record))) {
                return false;
            }
        }
        return true;
    });
}

// ---- Baselines: the same rows through one raw SQL query ---------------------------

// What the floor plan's window shows besides its drawing area, taken once
// from a floor plan opened outside the clock: the window's size and font,
// and its buttons and status line with their texts and places.
struct PlanWindow {
    QSize size;
    QFont font;
    struct Item {
        bool button = false;
        QString text;
        QRect geometry;
    };
    std::vector<Item> items;
};

PlanWindow ReadPlanWindow() {
    PlanWindow window;
    SeatingLayoutDialog dialog(nullptr);
    window.size = dialog.size();
    window.font = dialog.font();
    for (QWidget* control : dialog.controls()) {
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            window.items.push_back({true, button->text(), button->geometry()});
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            window.items.push_back({false, label->text(), label->geometry()});
        }
    }
    return window;
}

// The drawing area: its border and the tables' pictures, read with one SQL
// query.
class PlainArea : public QWidget {
  public:
    explicit PlainArea(QWidget* parent) : QWidget(parent) {
        setGeometry(SeatEditWindow::frame());
        setAttribute(Qt::WA_OpaquePaintEvent);
        // The pictures are loaded once, as the floor plan keeps them.
        static const std::vector<QPixmap> pictures = [] {
            std::vector<QPixmap> loaded;
            for (int type = 1; type <= TableTypeCount; ++type) {
                loaded.push_back(TablePicture(type));
            }
            return loaded;
        }();
        m_pictures = &pictures;
        for (const QStringList& row :
             QueryRows("SELECT f2, f3, f6 FROM records ORDER BY f1", "Tables.DB")) {
            m_tables.push_back({row[0].toInt(), row[1].toInt(), row[2].toInt()});
        }
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setPen(Qt::black);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        for (const Table& table : m_tables) {
            painter.drawPixmap(table.x + 1, table.y + 1,
                               (*m_pictures)[static_cast<size_t>(DrawnTableType(table.type) - 1)]);
        }
    }

  private:
    struct Table {
        int x, y, type;
    };
    const std::vector<QPixmap>* m_pictures = nullptr;
    std::vector<Table> m_tables;
};

// A plain window like the floor plan's: the same size and font, plain
// buttons and a label with the same texts in the same places, then the
// drawing area (made last, as in the floor plan, so it paints last).
class PlainPlan : public QWidget {
  public:
    explicit PlainPlan(const PlanWindow& window) {
        setFixedSize(window.size);
        setFont(window.font);
        for (const PlanWindow::Item& item : window.items) {
            QWidget* control = item.button ? static_cast<QWidget*>(new QPushButton(item.text, this))
                                           : new QLabel(item.text, this);
            control->setGeometry(item.geometry);
        }
        m_area = new PlainArea(this);
    }
    QWidget* area() const { return m_area; }

  private:
    QWidget* m_area;
};

// Both floor plans are timed from before the window is made to the first
// paint event of their drawing area.
double BaselinePlan(const PlanWindow& window) {
    QElapsedTimer timer;
    timer.start();
    PlainPlan plan(window);
    const FirstPaintClock clock(timer, IsWidget(plan.area()));
    plan.show();
    return clock.wait();
}

double OpenPlan() {
    QElapsedTimer timer;
    timer.start();
    SeatingLayoutDialog dialog(nullptr);
    const FirstPaintClock clock(timer, IsWidget(dialog.area()));
    dialog.show();
    return clock.wait();
}

int BaselineAssignments(int table) {
    QListWidget unassigned;
    QListWidget seated;
    QStringList left;
    QStringList right;
    for (const QStringList& row :
         QueryRows("SELECT g.f2 || ', ' || n.f3 || char(9,9,9) || g.f1 || ',' || n.f2, s.f3 "
                   "FROM records g JOIN Names.records n ON n.f1 = g.f1 "
                   "LEFT JOIN Seating.records s ON s.f1 = n.f1 AND s.f2 = n.f2 "
                   "ORDER BY 1 COLLATE NOCASE",
                   "Guest.DB", {"Names", "Seating"})) {
        if (row[1].isNull()) {
            left << row[0];
        } else if (row[1].toInt() == table) {
            right << row[0];
        }
    }
    unassigned.addItems(left);
    seated.addItems(right);
    return seated.count();
}

int OpenAssignments(std::int16_t table, std::int16_t seats) {
    SeatingListDialog dialog(nullptr, table, seats);
    if (!dialog.openTables()) {
        return -1;
    }
    return dialog.control<QListWidget>(102)->count();
}

void BaselineList(QPrinter& printer) {
    QPainter painter(&printer);
    const ReportGrid grid = SetUpReportGrid(painter, printer);
    const int lineHeight = grid.lineHeight;
    const int pageLines = grid.pageLines;
    const int left = 8 * grid.charWidth;
    const int indent = left + 3 * grid.charWidth;
    int line = 9999;
    int page = 0;
    int lastTable = -1;
    for (const QStringList& row : QueryRows(
             "SELECT s.f3, t.f7, g.f2, n.f3 FROM records s JOIN Tables.records t ON t.f1 = s.f3 "
             "LEFT JOIN Guest.records g ON g.f1 = s.f1 "
             "LEFT JOIN Names.records n ON n.f1 = s.f1 AND n.f2 = s.f2 ORDER BY s.f3, s.f1, s.f2",
             "Seating.DB", {"Guest", "Names", "Tables"})) {
        if (line > pageLines - 12) {
            if (page > 0) {
                printer.newPage();
            }
            ++page;
            line = 6;
            painter.drawText(left, line * lineHeight,
                             QStringLiteral("Seating list as of ") + TodayText());
            painter.drawText(left + 60 * grid.charWidth, line * lineHeight,
                             QStringLiteral("Page: %1").arg(page));
            ++line;
        }
        const int table = row[0].toInt();
        if (table != lastTable) {
            ++line;
            const QString heading = QStringLiteral("Table ") + row[0] +
                                    QStringLiteral(" (maximum of ") + row[1] +
                                    QStringLiteral(" people)");
            painter.drawText(left, line * lineHeight, heading);
            painter.drawText(left, line * lineHeight, QString(heading.size(), QLatin1Char('_')));
            lastTable = table;
            ++line;
        }
        painter.drawText(indent, line * lineHeight,
                         (row[2] + QStringLiteral(", ") + row[3]).left(25));
        ++line;
    }
}

struct Timings {
    Paired plan;
    Paired assignments;
    Paired pdf;
    QString pdfSizes;
};

// The floor plan at every size; the assignments and the seating list only
// where `everything` (their largest size would take minutes a pair).
bool Measure(int families, int tables, int pairs, bool everything, Timings& t) {
    WeddingDir dir;
    if (!dir.ok()) {
        return false;
    }
    SyntheticWeddingCounts counts;
    std::int16_t fullTable = 0;
    std::int16_t fullSeats = 0;
    if (!MakeSyntheticWedding({families, false}, &counts) ||
        !SeatEveryone(tables, fullTable, fullSeats)) {
        std::fprintf(stderr, "could not make the synthetic wedding\n");
        return false;
    }
    std::printf("%5d families, %5d members, all seated at %4d tables\n", counts.families,
                counts.members, tables);

    const PlanWindow window = ReadPlanWindow();
    t.plan = MeasurePairs(pairs, OpenPlan, [&] { return BaselinePlan(window); });
    if (!t.plan.ok()) {
        std::fprintf(stderr, "a floor plan did not paint\n");
        return false;
    }
    if (!everything) {
        return !EngineErrorFlag;
    }

    int ours = 0;
    int base = 0;
    t.assignments = MeasureWorkPairs(
        pairs, [&] { ours = OpenAssignments(fullTable, fullSeats); },
        [&] { base = BaselineAssignments(fullTable); });
    if (ours != fullSeats || base != fullSeats) {
        std::fprintf(stderr, "table %d lists %d and %d people, not %d\n", fullTable, ours, base,
                     fullSeats);
        return false;
    }

    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    const QString basePdf = dir.filePath(QStringLiteral("base.pdf"));
    t.pdf = MeasureWorkPairs(
        pairs,
        [&] {
            PainterDevice device(PdfSetup(pdf));
            PrintSeatingList(device);
        },
        [&] {
            QPrinter printer(QPrinter::HighResolution);
            SetUpPdfPrinter(printer, basePdf);
            BaselineList(printer);
        });
    t.pdfSizes = PdfSizes(pdf, basePdf);
    return !EngineErrorFlag;
}

} // namespace

int main(int argc, char** argv) {
    GuiBenchmark bench(argc, argv);
    const int pairs = PairCount(argc, argv);
    Timings tiny;
    Timings small;
    Timings large;
    Timings huge;
    if (!Measure(100, 15, pairs, false, tiny) || !Measure(200, 30, pairs, true, small) ||
        !Measure(2000, 300, pairs, true, large) || !Measure(20000, 3000, pairs, false, huge)) {
        return 1;
    }
    std::printf("\nRatios against the same-run baselines (median of %d alternating pairs):\n",
                pairs);
    for (const auto& [tables, t] : {std::pair{15, tiny}, std::pair{30, small},
                                    std::pair{300, large}, std::pair{3000, huge}}) {
        PrintRatio("floor plan", tables, "tables", t.plan, 1.5);
    }
    for (const auto& [tables, t] : {std::pair{30, small}, std::pair{300, large}}) {
        const bool judged = tables == 300;
        PrintRatio("assignments", tables, "tables", t.assignments, 2, judged);
        PrintRatio("list/pdf", tables, "tables", t.pdf, 2, judged, t.pdfSizes);
    }
    std::printf("\nScaling:\n");
    PrintScaling("floor plan", 300, 3000, "tables", large.plan.ours, huge.plan.ours);
    PrintScaling("assignments", 30, 300, "tables", small.assignments.ours,
                 large.assignments.ours);
    PrintScaling("list/pdf", 30, 300, "tables", small.pdf.ours, large.pdf.ours);
    return 0;
}
