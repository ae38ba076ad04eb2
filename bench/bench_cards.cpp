// SPDX-License-Identifier: GPL-3.0-or-later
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
// time). Usage: bench_cards [pairs] (default and least 7): the median of
// alternating pairs counts.
#include "support/BenchTools.h"
#include "support/PdfBaseline.h"
#include "support/RuntimeDir.h"
#include "support/SyntheticWedding.h"
#include "support/WeddingDir.h"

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
    SetUpPdfPrinter(printer, file);
    const QImage picture(PictureFile());
    QPainter painter(&printer);
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    const int h = page.width();
    const int v = page.height();
    int count = 0;
    for (const QStringList& row :
         QueryRows("SELECT n.f3, g.f2 FROM records s LEFT JOIN Guest.records g ON g.f1 = s.f1 "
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
    SetUpPdfPrinter(printer, file);
    QPainter painter(&printer);
    const RawRows wedding = QueryRows("SELECT f5, f6 FROM records", "WeddInit.DB");
    const QStringList returnLines = SplitLines(wedding.empty() ? QString() : wedding[0][0]);
    const QString initial = wedding.empty() ? QString() : wedding[0][1];
    const auto block = [&](int left, int top, const QStringList& lines, int pixels) {
        painter.setFont(Font(pixels));
        for (int j = 0; j < lines.size(); ++j) {
            Turned(painter, left + 250 - j * pixels * 3 / 2, top, 90, lines[j]);
        }
    };
    int count = 0;
    for (const QStringList& row :
         QueryRows("SELECT f3, f13 FROM records ORDER BY f2", "Guest.DB")) {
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
    Paired cards;
    Paired labels;
    QString cardsSizes;
    QString labelsSizes;
};

bool Measure(int families, int pairs, Timings& t) {
    WeddingDir dir;
    if (!dir.ok()) {
        return false;
    }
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
    const QString cards = dir.filePath(QStringLiteral("cards.pdf"));
    const QString cardsBase = dir.filePath(QStringLiteral("cards-base.pdf"));
    t.cards = MeasureWorkPairs(
        pairs,
        [&] {
            PainterDevice device(PdfSetup(cards));
            PrintPlaceCards(device, font, PictureFile(), kTable);
        },
        [&] { BaselineCards(cardsBase); });
    t.cardsSizes = PdfSizes(cards, cardsBase);
    const QString labels = dir.filePath(QStringLiteral("labels.pdf"));
    const QString labelsBase = dir.filePath(QStringLiteral("labels-base.pdf"));
    t.labels = MeasureWorkPairs(
        pairs,
        [&] {
            PainterDevice device(PdfSetup(labels));
            PrintInvitationAddresses(device, font, InvitationKind::Labels, 0, 0);
        },
        [&] { BaselineLabels(labelsBase); });
    t.labelsSizes = PdfSizes(labels, labelsBase);
    return !EngineErrorFlag;
}

} // namespace

int main(int argc, char** argv) {
    GuiBenchmark bench(argc, argv);
    const int pairs = PairCount(argc, argv);
    Timings small;
    Timings large;
    if (!Measure(200, pairs, small) || !Measure(2000, pairs, large)) {
        return 1;
    }
    std::printf("\nRatios against the same-run baselines (median of %d alternating pairs):\n",
                pairs);
    for (const auto& [families, t] : {std::pair{200, small}, std::pair{2000, large}}) {
        const bool judged = families == 2000;
        PrintRatio("place cards", families, "families", t.cards, 2, judged, t.cardsSizes);
        PrintRatio("labels", families, "families", t.labels, 2, judged, t.labelsSizes);
    }
    std::printf("\nScaling:\n");
    PrintScaling("place cards", 200, 2000, "families", small.cards.ours, large.cards.ours);
    PrintScaling("labels", 200, 2000, "families", small.labels.ours, large.labels.ours);
    return 0;
}
