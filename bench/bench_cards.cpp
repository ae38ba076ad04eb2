// Benchmarks of place cards and invitation labels, each printed as a ratio
// against a baseline measured in the same run on the same synthetic wedding:
//
//   place cards  the cards of a table of 12 into a PDF file, against the same
//                names, table texts and picture drawn with QPainter into a PDF
//                file from one SQL query (target: at most 2x);
//   labels       the label strips of every family into a PDF file, against
//                the same texts drawn with QPainter from one SQL query (at
//                most 2x).
//
// The targets hold at 2,000 families; the run at 200 families is shown for
// the scaling (ten times the families may cost at most twelve times the
// time). Usage: bench_cards [repetitions] (default 3); the best counts.
#include "support/RuntimeDir.h"
#include "support/SyntheticWedding.h"

#include "cards/Invitations.h"
#include "cards/PlaceCards.h"
#include "device/PainterDevice.h"
#include "print/ReportFont.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Errors.h"
#include "store/Records.h"
#include "text/FieldText.h"
#include "text/LineBreaks.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <vector>

namespace {

constexpr std::int16_t kTable = 1;
constexpr int kSeated = 12;

// The delivered picture, beside the program in the build's bin directory.
QString PictureFile() {
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("../bin/Couple.BMP"));
}

double Fastest(int runs, const std::function<void()>& work) {
    double fastest = std::numeric_limits<double>::max();
    while (runs-- > 0) {
        QElapsedTimer clock;
        clock.start();
        work();
        fastest = std::min(fastest, clock.nsecsElapsed() / 1e6);
    }
    return fastest;
}

// Seats the first twelve members of Names at table 1.
bool SeatTwelve() {
    TableRecord members;
    TableRecord seats;
    if (!members.open(names::Schema) || !seats.openOrCreate(seat::Schema) ||
        EngineFailed(engine::GotoFirst(members.table()))) {
        return false;
    }
    return RunInTransaction([&] {
        for (int i = 0; i < kSeated; ++i) {
            std::int16_t family = 0;
            std::int16_t member = 0;
            if ((i > 0 && EngineFailed(engine::GotoNext(members.table()))) ||
                EngineFailed(engine::ReadRecord(members.record())) ||
                EngineFailed(engine::GetShort(members.record(), names::FamilyID, family)) ||
                EngineFailed(engine::GetShort(members.record(), names::MemberID, member)) ||
                EngineFailed(engine::PutShort(seats.record(), seat::FamilyID, family)) ||
                EngineFailed(engine::PutShort(seats.record(), seat::MemberID, member)) ||
                EngineFailed(engine::PutShort(seats.record(), seat::TableID, kTable)) ||
                EngineFailed(engine::InsertRecord(seats.record()))) {
                return false;
            }
        }
        return true;
    });
}

// Every row of one query over the table files (the first one opened, the
// others attached by name), each column as text.
using RawRows = std::vector<QStringList>;
RawRows Query(const char* sql, const char* main, std::initializer_list<const char*> attached = {}) {
    RawRows rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(main, &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        for (const char* file : attached) {
            const QByteArray attach = QByteArray("ATTACH DATABASE '") + file + ".DB' AS " + file;
            sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr);
        }
        const auto collect = [](void* out, int columns, char** values, char**) {
            QStringList row;
            for (int c = 0; c < columns; ++c) {
                row << (values[c] ? QString::fromUtf8(values[c]) : QString());
            }
            static_cast<RawRows*>(out)->push_back(row);
            return 0;
        };
        if (sqlite3_exec(db, sql, collect, &rows, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "baseline query failed: %s\n", sqlite3_errmsg(db));
        }
    }
    sqlite3_close(db);
    return rows;
}

void PreparePrinter(QPrinter& printer, const QString& file) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setResolution(PainterDevice::Resolution);
    printer.setPageLayout(DefaultPdfPageLayout());
}

QFont Font(int pixelHeight) {
    QFont font(QStringLiteral("Liberation Serif"));
    font.setBold(true);
    font.setPixelSize(pixelHeight);
    return font;
}

// Text turned by `degrees` (90: running down the page) at (x, y).
void Turned(QPainter& painter, int x, int y, int degrees, const QString& text) {
    painter.save();
    painter.translate(x, y);
    painter.rotate(degrees);
    painter.drawText(0, 0, text);
    painter.restore();
}

void BaselineCards(const QString& file) {
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(printer, file);
    const QImage picture(PictureFile());
    QPainter painter(&printer);
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    const int h = page.width();
    const int v = page.height();
    int count = 0;
    for (const QStringList& row :
         Query("SELECT n.f3, g.f2 FROM records s LEFT JOIN Guest.records g ON g.f1 = s.f1 "
               "LEFT JOIN Names.records n ON n.f1 = s.f1 AND n.f2 = s.f2 WHERE s.f3 = 1 "
               "ORDER BY s.f1, s.f2",
               "Seating.DB", {"Guest", "Names"})) {
        if (count == 4) {
            printer.newPage();
            count = 0;
        }
        const int x = (count % 2) * h / 2;
        const int y = (count / 2) * v / 2;
        painter.drawImage(x + h / 8 - picture.width() / 2, y + v / 12 - picture.height() / 2,
                          picture);
        painter.setFont(Font(100));
        Turned(painter, x + h / 8, y + v / 3, 90, row[0] + QLatin1Char(' ') + row[1]);
        painter.setFont(Font(50));
        Turned(painter, x + 3 * h / 8, y + v / 4, -90, QStringLiteral("Table 1"));
        ++count;
    }
}

void BaselineLabels(const QString& file) {
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(printer, file);
    QPainter painter(&printer);
    const RawRows wedding = Query("SELECT f5, f6 FROM records", "WeddInit.DB");
    const QStringList returnLines = SplitLines(wedding.empty() ? QString() : wedding[0][0]);
    const QString initial = wedding.empty() ? QString() : wedding[0][1];
    const auto block = [&](int left, int top, const QStringList& lines, int pixels) {
        painter.setFont(Font(pixels));
        for (int j = 0; j < lines.size(); ++j) {
            Turned(painter, left + 250 - j * pixels * 3 / 2, top, 90, lines[j]);
        }
    };
    int count = 0;
    for (const QStringList& row : Query("SELECT f3, f13 FROM records ORDER BY f2", "Guest.DB")) {
        if (count == 3) {
            printer.newPage();
            count = 0;
        }
        const int c = count * 825;
        block(c, 75, SplitLines(row[0]), 90);
        block(c + 393, 1687, SplitLines(row[1]), 60);
        block(c, 1687, returnLines, 60);
        painter.setFont(Font(225));
        Turned(painter, c + 56, 2992, 90, initial);
        ++count;
    }
}

struct Timings {
    double cards = 0;
    double cardsBase = 0;
    double labels = 0;
    double labelsBase = 0;
};

bool Measure(int families, int runs, Timings& t) {
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path())) {
        return false;
    }
    engine::InitSession(QStringLiteral("NUPTOVA"), 2);
    EngineErrorFlag = false;
    OpenWeddingRecord();
    engine::PutText(WeddingRecord.record(), wedd::Address, QStringLiteral("R. Orvelle\r\nBox 5"));
    engine::PutText(WeddingRecord.record(), wedd::Initial, QStringLiteral("O"));
    engine::UpdateRecord(WeddingRecord.record());
    SyntheticWeddingCounts counts;
    if (!MakeSyntheticWedding({families, false}, &counts) || !SeatTwelve()) {
        std::fprintf(stderr, "could not make the synthetic wedding\n");
        return false;
    }
    std::printf("%5d families, %5d members, %d seated at table 1\n", counts.families,
                counts.members, kSeated);
    const FontDescription font = StartingReportFont();
    const QString ours = dir.filePath(QStringLiteral("ours.pdf"));
    const QString base = dir.filePath(QStringLiteral("base.pdf"));
    t.cards = Fastest(runs, [&] {
        PainterDevice device(PdfSetup(ours));
        PrintPlaceCards(device, font, PictureFile(), kTable);
    });
    t.cardsBase = Fastest(runs, [&] { BaselineCards(base); });
    t.labels = Fastest(runs, [&] {
        PainterDevice device(PdfSetup(ours));
        PrintInvitationAddresses(device, font, InvitationKind::Labels, 0, 0);
    });
    t.labelsBase = Fastest(runs, [&] { BaselineLabels(base); });
    CloseLongLivedTables();
    engine::EndSession();
    QDir::setCurrent(QDir::rootPath());
    return !EngineErrorFlag;
}

void Ratio(const char* name, int families, double ours, double base, bool judged) {
    const double ratio = ours / base;
    std::printf("  %-11s %5d families: %9.2f ms vs baseline %9.2f ms  ratio %5.2f  %s\n", name,
                families, ours, base, ratio,
                !judged ? "" : (ratio <= 2 ? "(target <= 2) ok" : "(target <= 2) OVER"));
}

void Scaling(const char* name, double small, double large) {
    const double ratio = large / small;
    std::printf("  %-11s ten times the families: x%5.2f  (target <= 12) %s\n", name, ratio,
                ratio <= 12 ? "ok" : "OVER");
}

} // namespace

int main(int argc, char** argv) {
    RuntimeDir runtime;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    Timings small;
    Timings large;
    if (!Measure(200, runs, small) || !Measure(2000, runs, large)) {
        return 1;
    }
    std::printf("\nRatios against the same-run baselines (best of %d):\n", runs);
    for (const auto& [families, t] : {std::pair{200, small}, std::pair{2000, large}}) {
        const bool judged = families == 2000;
        Ratio("place cards", families, t.cards, t.cardsBase, judged);
        Ratio("labels", families, t.labels, t.labelsBase, judged);
    }
    std::printf("\nScaling:\n");
    Scaling("place cards", small.cards, large.cards);
    Scaling("labels", small.labels, large.labels);
    return 0;
}
