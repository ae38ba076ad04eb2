// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmarks of the budget worksheet, each printed as a ratio against a
// baseline measured in the same run on the same Budget table:
//
//   open  loading the sheet and opening the worksheet window until it is
//         painted, against the same rows read with one SQL query into the
//         same number of static texts in a child window of the same area,
//         stopped at its first paint (target: at most 2x);
//   save  saving after every item's two amounts changed, against raw SQLite
//         updating the same rows in one transaction with the same durability
//         settings (journal_mode=DELETE, synchronous=FULL) (at most 2x);
//
// with the delivered worksheet and with a full one of 200 rows. Usage:
// bench_budget [pairs] (default and least 7): the median of alternating
// pairs counts.
// The tests' Budget tables: FullSheet and WriteBudgetTable.
#include "../tests/budget/BudgetFixture.h"

#include "budget/BudgetSheet.h"
#include "budget/BudgetWindow.h"
#include "store/Engine.h"
#include "store/Errors.h"
#include "support/BenchTools.h"
#include "support/FirstPaint.h"
#include "support/RuntimeDir.h"
#include "text/FieldText.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>

namespace {

// ---- Opening --------------------------------------------------------------------

// Loads the sheet and opens the worksheet in the area; the milliseconds to
// its sheet's first paint (negative when it failed). `controls` is set to the
// number of texts and buttons it made.
double OpenWorksheet(QMdiArea& area, int& controls) {
    QElapsedTimer timer;
    timer.start();
    auto sheet = std::make_unique<BudgetSheet>();
    if (!sheet->load()) {
        return -1;
    }
    auto* window = new BudgetWindow(std::move(sheet));
    const FirstPaintClock clock(timer, IsWidget(window->subWindow()->canvas()));
    area.addSubWindow(window);
    window->resize(560, 600);
    window->show();
    const double ms = clock.wait();
    controls = static_cast<int>(window->findChildren<QLabel*>().size() +
                                window->findChildren<QPushButton*>().size());
    delete window;
    return ms;
}

// The same rows from one query, as that many static texts, to the first
// paint of their canvas.
double OpenBaseline(QMdiArea& area, int controls) {
    QElapsedTimer timer;
    timer.start();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2("Budget.DB", &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    auto* window = new QMdiSubWindow;
    auto* canvas = new QWidget;
    window->setWidget(canvas);
    const FirstPaintClock clock(timer, IsWidget(canvas));
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT f1, f2, f3, f4 FROM records ORDER BY rowid", -1, &statement,
                       nullptr);
    int made = 0;
    int r = 0;
    while (sqlite3_step(statement) == SQLITE_ROW && made < controls) {
        const int y = r++ * 20;
        const auto* label = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
        (new QLabel(QString::fromUtf8(label ? label : ""), canvas))->setGeometry(30, y, 640, 20);
        ++made;
        for (int column : {2, 3}) {
            if (made < controls) {
                (new QLabel(QString::number(sqlite3_column_double(statement, column), 'f', 2),
                            canvas))
                    ->setGeometry(250 + 100 * (column - 2), y, 90, 20);
                ++made;
            }
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    for (; made < controls; ++made) {
        (new QLabel(QStringLiteral("0.00"), canvas))->setGeometry(10, 10, 90, 20);
    }
    area.addSubWindow(window);
    window->resize(560, 600);
    window->show();
    const double ms = clock.wait();
    delete window;
    return ms;
}

// ---- Saving ---------------------------------------------------------------------

int ItemRows(const BudgetSheet& sheet) {
    int items = 0;
    for (int r = 1; r <= sheet.rowCount(); ++r) {
        items += sheet.rowAt(r).kind == budget::Kind::Item ? 1 : 0;
    }
    return items;
}

void ChangeEveryAmount(BudgetSheet& sheet, double step) {
    for (int r = 1; r <= sheet.rowCount(); ++r) {
        BudgetRow& row = sheet.rowAt(r);
        if (row.kind == budget::Kind::Item) {
            row.budgeted += step;
            row.actual += step;
        }
    }
    sheet.setModified(true);
}

// Answers false (and says why) when a statement of the baseline failed.
bool SaveBaseline(const QVector<int>& rows, double step) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2("Budget.DB", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    const auto exec = [&](const char* sql) {
        ok = ok && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    exec("PRAGMA journal_mode=DELETE");
    exec("PRAGMA synchronous=FULL");
    exec("BEGIN");
    sqlite3_stmt* update = nullptr;
    ok = ok &&
         sqlite3_prepare_v2(db, "UPDATE records SET f3 = f3 + ?1, f4 = f4 + ?1 WHERE rowid = ?2",
                            -1, &update, nullptr) == SQLITE_OK;
    for (int row : rows) {
        if (!ok) {
            break;
        }
        sqlite3_bind_double(update, 1, step);
        sqlite3_bind_int(update, 2, row);
        ok = sqlite3_step(update) == SQLITE_DONE && sqlite3_changes(db) == 1;
        sqlite3_reset(update);
    }
    sqlite3_finalize(update);
    exec("COMMIT");
    if (!ok) {
        std::fprintf(stderr, "baseline save failed: %s\n", sqlite3_errmsg(db));
    }
    sqlite3_close(db);
    return ok;
}

struct Timings {
    int rows = 0;
    int items = 0;
    int controls = 0;
    Paired open;
    Paired save;
};

bool Measure(const QString& deliveredTable, int pairs, Timings& t) {
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path())) {
        return false;
    }
    engine::InitSession(QStringLiteral("NUPTOVA"), 2);
    EngineErrorFlag = false;
    const bool made = deliveredTable.isEmpty()
                          ? WriteBudgetTable(FullSheet(budget::MaxRows))
                          : QFile::copy(deliveredTable, dir.filePath(QStringLiteral("Budget.DB")));
    if (!made) {
        std::fprintf(stderr, "could not make the Budget table\n");
        engine::EndSession();
        return false;
    }
    QMdiArea area;
    area.resize(800, 700);
    area.show();
    QApplication::processEvents();

    t.open = MeasurePairs(
        pairs, [&] { return OpenWorksheet(area, t.controls); },
        [&] { return OpenBaseline(area, t.controls); });

    bool saved = true;
    QVector<int> itemRows;
    {
        BudgetSheet sheet;
        if (!sheet.load()) {
            engine::EndSession();
            return false;
        }
        t.rows = sheet.rowCount();
        t.items = ItemRows(sheet);
        for (int r = 1; r <= sheet.rowCount(); ++r) {
            if (sheet.rowAt(r).kind == budget::Kind::Item) {
                itemRows << r;
            }
        }
    }
    // The engine keeps its connection to the file (and a read transaction
    // while tables are open); each side writes the file while the other has
    // let go of it. Only the save itself is timed.
    engine::ReleaseTableFiles();
    bool baselineSaved = true;
    t.save = MeasurePairs(
        pairs,
        [&] {
            double ms = -1;
            {
                BudgetSheet sheet;
                if (sheet.load()) {
                    ChangeEveryAmount(sheet, 1);
                    ms = TimeMs([&] { saved = sheet.save() && saved; });
                }
            }
            engine::ReleaseTableFiles();
            return ms;
        },
        [&] {
            return TimeMs([&] { baselineSaved = SaveBaseline(itemRows, 1) && baselineSaved; });
        });
    saved = saved && baselineSaved;
    engine::EndSession();
    QDir::setCurrent(QDir::tempPath());
    if (!saved || EngineErrorFlag) {
        std::fprintf(stderr, "a save failed\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    GuiBenchmark bench(argc, argv);
    const int pairs = PairCount(argc, argv);
    const QString delivered =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/Budget.DB"));
    if (!QFile::exists(delivered)) {
        std::fprintf(stderr, "no delivered Budget.DB at %s\n", qPrintable(delivered));
        return 1;
    }
    bool ok = true;
    for (const auto& [name, source] :
         {std::pair{"delivered", delivered}, std::pair{"full", QString()}}) {
        Timings t;
        if (!Measure(source, pairs, t)) {
            return 1;
        }
        std::printf("%s worksheet: %d rows, %d items, %d texts and buttons (median of %d "
                    "alternating pairs)\n",
                    name, t.rows, t.items, t.controls, pairs);
        PrintRatio("open", t.rows, "rows", t.open, 2);
        PrintRatio("save", t.items, "items", t.save, 2);
        ok = t.open.ratio <= 2 && t.save.ratio <= 2 && ok;
    }
    return ok ? 0 : 2;
}
