// SPDX-License-Identifier: GPL-3.0-or-later
// The guest list to and from a spreadsheet file against raw SQLite doing the
// same work, each printed as a ratio measured in the same run:
//
//   export    guestcsv::ExportGuests over the synthetic wedding (families
//             of four members on average, most of them seated), written to
//             a file with a temporary file renamed over it;
//   baseline  one SQL query joining the same Guest, Names and Seating table
//             files, each row formatted into the same CSV text and written
//             the same way;
//
//   import    the exported file read, checked and added with
//             guestcsv::AddFamilies (one transaction) into an empty data set
//             whose Guest and Names tables exist (empty);
//   baseline  the same file read and split into rows with the same reader,
//             the rows inserted with prepared statements into empty Guest,
//             Names and WeddInit files in one transaction.
//
// Each clock runs from the first read until the file is renamed (export) or
// the commit returned (import). At 500 and 5,000 families; target: each at
// most 2x. Usage: bench_guestcsv [pairs] (default and least 7): the median
// of alternating pairs counts.
#include "guests/GuestCsv.h"
#include "guests/GuestRecords.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Errors.h"
#include "support/BenchTools.h"
#include "support/SyntheticWedding.h"
#include "text/Csv.h"
#include "text/LineBreaks.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// Keeps the fraction of a millisecond: 1,500,000 ns gives 1.5, where QElapsedTimer's own elapsed()
// would give a whole number.
double Ms(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The three steps short-circuit, so after a failed open or a short write commit() is not reached.
// QSaveFile then drops its temporary file and whatever stood at path stays as it was.
bool WriteAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// One SQLite connection for the baselines. The file given to open() is the schema "main"; attach()
// adds further files under their own names, so one query or one transaction can span them.
// Statements from prepare() belong to the caller, who finalizes them.
class Sql {
  public:
    // Closing a null handle does nothing, so an object never opened is fine here. Closing also
    // rolls back a transaction still open, which is how a failed import is undone.
    ~Sql() { sqlite3_close(m_db); }
    // sqlite3_open creates a missing file, and BaselineImport relies on that in its empty
    // directory. The synchronous setting belongs to the connection and is not stored in the file,
    // so it has to be set at every open.
    bool open(const QString& path) {
        const QByteArray file = path.toUtf8();
        return sqlite3_open(file.constData(), &m_db) == SQLITE_OK &&
               exec("PRAGMA main.journal_mode=DELETE") && exec("PRAGMA main.synchronous=FULL");
    }
    bool attach(const QString& path, const char* schema) {
        const QByteArray file = path.toUtf8();
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = QByteArray("ATTACH DATABASE ?1 AS ") + schema;
        // SQLITE_STATIC makes SQLite use the bytes without copying them, so `file` has to live
        // until the statement is finalized.
        const bool attached =
            sqlite3_prepare_v2(m_db, sql.constData(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_bind_text(st, 1, file.constData(), -1, SQLITE_STATIC) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_DONE;
        // Reached on failure too. If the prepare failed, st is still null, which sqlite3_finalize
        // accepts.
        sqlite3_finalize(st);
        // Set by schema name, so that the attached file is written with the same journal and sync
        // settings as main; otherwise the durability of the two sides would differ.
        return attached &&
               exec((QByteArray("PRAGMA ") + schema + ".journal_mode=DELETE").constData()) &&
               exec((QByteArray("PRAGMA ") + schema + ".synchronous=FULL").constData());
    }
    // SQLite allocates the message, so it is released with sqlite3_free. It can be null even on
    // failure, hence the "?".
    bool exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "baseline: %s: %s\n", sql, error ? error : "?");
            sqlite3_free(error);
            return false;
        }
        return true;
    }
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "baseline: %s: %s\n", sql, sqlite3_errmsg(m_db));
            return nullptr;
        }
        return st;
    }
    sqlite3* db() const { return m_db; }

  private:
    sqlite3* m_db = nullptr;
};

// Gives an empty string for SQL NULL, which the LEFT JOINs yield for a family without members or a
// member without a seat. The pointer from SQLite is valid only until the next step, and fromUtf8
// copies the text before that. Numeric columns arrive converted to text.
QString Column(sqlite3_stmt* st, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    return text ? QString::fromUtf8(text) : QString();
}

QString Mark(bool mark) {
    return mark ? QStringLiteral("Yes") : QStringLiteral("No");
}

// The same CSV text from one query over the engine's table files in dir.
bool BaselineExport(const QDir& dir, const QString& out) {
    Sql sql;
    if (!sql.open(dir.filePath(QStringLiteral("Guest.DB"))) ||
        !sql.attach(dir.filePath(QStringLiteral("Names.DB")), "n") ||
        !sql.attach(dir.filePath(QStringLiteral("Seating.DB")), "s")) {
        return false;
    }
    // The LEFT JOINs keep families without members and members without a seat; plain joins would
    // lose those rows. The loop below reads the results by position, 0 for g.f1 to 10 for s.f3, so
    // a change to the select list must be matched there. Note that g.f13 comes before g.f6, at
    // position 5.
    sqlite3_stmt* st =
        sql.prepare("SELECT g.f1, g.f2, g.f3, g.f4, g.f5, g.f13, g.f6, g.f9, m.f3, m.f4, s.f3 "
                    "FROM main.records g LEFT JOIN n.records m ON m.f1 = g.f1 "
                    "LEFT JOIN s.records s ON s.f1 = m.f1 AND s.f2 = m.f2 ORDER BY g.f1, m.f2");
    if (!st) {
        return false;
    }
    // Marks the columns from the first address line to the phone for csv::Line. The loop relies on
    // these columns having consecutive numbers. The header line is written without the marks.
    QVector<bool> quoted(guestcsv::ColumnCount, false);
    for (int c = guestcsv::Address1Column; c <= guestcsv::PhoneColumn; ++c) {
        quoted[c] = true;
    }
    QString text = csv::Line(guestcsv::Headers());
    // One row is reused for every record, so empty values must be assigned as well; a skipped cell
    // would keep the text of the guest before.
    QStringList row(guestcsv::ColumnCount);
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Example: flags 0x1B has the bits 0x10, 0x8, 0x2 and 0x1, so the row says "Both", no
        // announcement, ceremony and reception "Yes", and "No" for both thanks.
        const int flags = sqlite3_column_int(st, 4);
        row[guestcsv::FamilyColumn] = QString::number(sqlite3_column_int(st, 0));
        row[guestcsv::LastNameColumn] = Column(st, 1);
        const QStringList address = AddressLines(Column(st, 2));
        // Fills all five address cells every time: an address of three lines leaves the fourth and
        // fifth empty.
        for (int k = 0; k < 5; ++k) {
            row[guestcsv::Address1Column + k] = k < address.size() ? address.at(k) : QString();
        }
        row[guestcsv::PhoneColumn] = Column(st, 3);
        const bool bride = flags & 0x2;
        const bool groom = flags & 0x1;
        row[guestcsv::GuestsOfColumn] = bride && groom ? QStringLiteral("Both")
                                        : bride        ? QStringLiteral("Bride")
                                        : groom        ? QStringLiteral("Groom")
                                                       : QString();
        row[guestcsv::AnnouncementColumn] = Mark(flags & 0x4);
        row[guestcsv::CeremonyColumn] = Mark(flags & 0x8);
        row[guestcsv::ReceptionColumn] = Mark(flags & 0x10);
        row[guestcsv::InsideColumn] = Column(st, 5);
        row[guestcsv::WeddingGiftColumn] = Column(st, 6);
        row[guestcsv::ShowerGiftColumn] = Column(st, 7);
        row[guestcsv::WeddingThanksColumn] = Mark(flags & 0x20);
        row[guestcsv::ShowerThanksColumn] = Mark(flags & 0x40);
        // For a family without members this column is NULL, which SQLite reads as 0, so both marks
        // below become "No".
        const int memberFlags = sqlite3_column_int(st, 9);
        row[guestcsv::MemberColumn] = Column(st, 8);
        row[guestcsv::ChildColumn] = Mark(memberFlags & 0x80);
        row[guestcsv::RsvpColumn] = Mark(memberFlags & 0x100);
        row[guestcsv::TableColumn] = Column(st, 10);
        text += csv::Line(row, quoted);
    }
    sqlite3_finalize(st);
    // The three bytes in front are the UTF-8 byte order mark, by which spreadsheet programs
    // recognise the encoding.
    return WriteAtomically(out, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
}

// The file's rows inserted into empty table files in dir, one transaction;
// the clock runs from the file's reading to the commit.
bool BaselineImport(const QString& file, const QDir& dir, double& ms) {
    // The directory must be fresh, since CREATE TABLE fails on a table that exists. w.records gets
    // its single row here because the counter statement below is an UPDATE without WHERE and would
    // otherwise change nothing.
    Sql sql;
    if (!sql.open(dir.filePath(QStringLiteral("Guest.DB"))) ||
        !sql.attach(dir.filePath(QStringLiteral("Names.DB")), "n") ||
        !sql.attach(dir.filePath(QStringLiteral("WeddInit.DB")), "w") ||
        !sql.exec("CREATE TABLE main.records (f1 INTEGER, f2 TEXT, f3 TEXT, f4 TEXT, f5 INTEGER, "
                  "f6 TEXT, f7 TEXT, f8 INTEGER, f9 TEXT, f10 TEXT, f11 INTEGER, f12 BLOB, "
                  "f13 TEXT)") ||
        !sql.exec("CREATE UNIQUE INDEX main.pk ON records (f1)") ||
        !sql.exec("CREATE TABLE n.records (f1 INTEGER, f2 INTEGER, f3 TEXT, f4 INTEGER)") ||
        !sql.exec("CREATE UNIQUE INDEX n.pk ON records (f1, f2)") ||
        !sql.exec("CREATE TABLE w.records (f8 INTEGER)") ||
        !sql.exec("INSERT INTO w.records (f8) VALUES (0)")) {
        return false;
    }
    // Starts after the tables are made, so creating them is not counted, while preparing the
    // statements is.
    QElapsedTimer timer;
    timer.start();
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        return false;
    }
    // mid(3) drops the byte order mark, which would otherwise become part of the first header
    // cell.
    const csv::Rows rows = csv::ParseRows(QString::fromUtf8(in.readAll().mid(3)));
    sqlite3_stmt* family = sql.prepare(
        "INSERT INTO main.records (f1, f2, f3, f4, f5, f6, f9, f13) VALUES (?1, ?2, ?3, ?4, ?5, "
        "?6, ?7, ?8)");
    sqlite3_stmt* member =
        sql.prepare("INSERT INTO n.records (f1, f2, f3, f4) VALUES (?1, ?2, ?3, ?4)");
    sqlite3_stmt* counter = sql.prepare("UPDATE w.records SET f8 = ?1");
    // BEGIN covers the attached files as well, so families, members and the counter are committed
    // together.
    if (!family || !member || !counter || !sql.exec("BEGIN")) {
        return false;
    }
    // SQLITE_TRANSIENT makes SQLite copy the text at once. That is needed because `bytes` is gone
    // when the lambda returns, before the statement is stepped.
    auto text = [](sqlite3_stmt* st, int n, const QString& value) {
        const QByteArray bytes = value.toUtf8();
        sqlite3_bind_text(st, n, bytes.constData(), static_cast<int>(bytes.size()),
                          SQLITE_TRANSIENT);
    };
    // The result is kept before the reset, which readies the statement for the next row's values.
    // A broken unique index, for example, gives something other than SQLITE_DONE and ends the
    // loop.
    auto step = [](sqlite3_stmt* st) {
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        return rc == SQLITE_DONE;
    };
    bool ok = true;
    QString previous;
    int id = 0;
    int memberId = 0;
    // Row 0 holds the headers. Rows with too few fields, such as a blank line, are skipped, so the
    // lookups by column below stay in range.
    for (qsizetype i = 1; i < rows.size() && ok; ++i) {
        const QStringList& f = rows.at(i).fields;
        if (f.size() < guestcsv::ColumnCount) {
            continue;
        }
        // A family starts where the Family cell differs from the row before, so its rows must be
        // adjacent. Ids are counted afresh: cells "7", "7", "9" with a member each give families
        // 1, 1, 2 and members 1, 2, 1.
        if (f.at(guestcsv::FamilyColumn) != previous) {
            previous = f.at(guestcsv::FamilyColumn);
            ++id;
            memberId = 0;
            QStringList address;
            for (int c = guestcsv::Address1Column; c <= guestcsv::Address5Column; ++c) {
                if (!f.at(c).isEmpty()) {
                    address << f.at(c);
                }
            }
            sqlite3_bind_int(family, 1, id);
            text(family, 2, f.at(guestcsv::LastNameColumn));
            text(family, 3, address.join(QStringLiteral("\r\n")));
            text(family, 4, f.at(guestcsv::PhoneColumn));
            sqlite3_bind_int(family, 5,
                             (f.at(guestcsv::GuestsOfColumn) == u"Bride" ? 2 : 1) |
                                 (f.at(guestcsv::CeremonyColumn) == u"Yes" ? 8 : 0));
            text(family, 6, f.at(guestcsv::WeddingGiftColumn));
            text(family, 7, f.at(guestcsv::ShowerGiftColumn));
            text(family, 8, f.at(guestcsv::InsideColumn));
            // The counter is rewritten with every family and so ends at the last id given out. It
            // is stepped only if the family's insert succeeded.
            sqlite3_bind_int(counter, 1, id);
            ok = step(family) && step(counter);
        }
        // An empty Member cell stands for a family without members and adds no row. memberId grows
        // only here, so the numbers have no gaps.
        if (ok && !f.at(guestcsv::MemberColumn).isEmpty()) {
            sqlite3_bind_int(member, 1, id);
            sqlite3_bind_int(member, 2, ++memberId);
            text(member, 3, f.at(guestcsv::MemberColumn));
            sqlite3_bind_int(member, 4,
                             (f.at(guestcsv::ChildColumn) == u"Yes" ? 0x80 : 0) |
                                 (f.at(guestcsv::RsvpColumn) == u"Yes" ? 0x100 : 0));
            ok = step(member);
        }
    }
    sqlite3_finalize(family);
    sqlite3_finalize(member);
    sqlite3_finalize(counter);
    // The clock includes the commit and its syncs. After a failed insert nothing is committed, and
    // ms is still set, so callers must go by the return value.
    ok = ok && sql.exec("COMMIT");
    ms = Ms(timer);
    return ok;
}

// Milliseconds for one pair of each kind; -1 means not measured. Measure hands back either all
// four times or, after a failure, all four at -1.
struct Times {
    double exported = -1;
    double exportBaseline = -1;
    double imported = -1;
    double importBaseline = -1;
};

// An engine session in a fresh data directory for the length of `body`.
template <class Body> bool InDataDir(const QTemporaryDir& dir, Body body) {
    // The engine session runs with the data directory as the current one, so the old directory is
    // put back at the end, also when the session could not start.
    const QString previous = QDir::currentPath();
    if (!dir.isValid() || !QDir::setCurrent(dir.path())) {
        return false;
    }
    bool ok = false;
    if (engine::InitSession(QStringLiteral("NUPTOVA"), 2) == engine::Ok) {
        EngineErrorFlag = false;
        OpenWeddingRecord();
        // A failing body only clears ok; the tables are still closed and the session ended, so the
        // next call can start its own.
        ok = WeddingRecord.isOpen() && body();
        CloseLongLivedTables();
        engine::EndSession();
    }
    QDir::setCurrent(previous);
    return ok;
}

// One pair of each: ours first when `oursFirst`, else the baseline first.
Times Measure(int families, bool oursFirst) {
    // Each pair gets four new directories, removed on return, so that no run finds tables left by
    // another. The two not checked here are checked by InDataDir.
    Times times;
    QTemporaryDir wedding;
    QTemporaryDir files;
    QTemporaryDir imported;
    QTemporaryDir rawImported;
    if (!files.isValid() || !rawImported.isValid()) {
        return times;
    }
    const QString exportFile = files.filePath(QStringLiteral("export.csv"));
    const QString baselineFile = files.filePath(QStringLiteral("baseline.csv"));
    const bool exported = InDataDir(wedding, [&] {
        SyntheticWeddingSize size;
        size.families = families;
        if (!MakeSyntheticWedding(size, nullptr)) {
            return false;
        }
        bool ok = true;
        const auto ours = [&] {
            QElapsedTimer timer;
            timer.start();
            bool written = false;
            const QByteArray bytes = guestcsv::ExportGuests(written);
            // `ok` stands last so that the export runs even if the other side has failed; it only
            // gathers the outcome of both.
            ok = written && WriteAtomically(exportFile, bytes) && ok;
            times.exported = Ms(timer);
        };
        const auto baseline = [&] {
            QElapsedTimer timer;
            timer.start();
            ok = BaselineExport(QDir(wedding.path()), baselineFile) && ok;
            times.exportBaseline = Ms(timer);
        };
        if (oursFirst) {
            ours();
            baseline();
        } else {
            baseline();
            ours();
        }
        return ok;
    });
    // Both imports read the exported file, so there is nothing to go on with. Returning {} also
    // discards export times already taken.
    if (!exported) {
        return {};
    }
    bool rawOk = true;
    // The baseline runs before or after the engine's import session, never inside it.
    if (!oursFirst) {
        rawOk = BaselineImport(exportFile, QDir(rawImported.path()), times.importBaseline);
    }
    const bool importedOk = InDataDir(imported, [&] {
        {
            // The empty tables exist already, as on the baseline's side.
            GuestStore store;
            if (!store.OpenGuestTables()) {
                return false;
            }
        }
        // The store above is destroyed before the clock starts, so opening and closing the empty
        // tables is not counted.
        QElapsedTimer timer;
        timer.start();
        QFile in(exportFile);
        if (!in.open(QIODevice::ReadOnly)) {
            return false;
        }
        const guestcsv::Import import = guestcsv::ReadGuests(in.readAll());
        // A refused row or a wrong number of families fails the run, so an incomplete import
        // cannot pass as a fast one.
        const bool ok = import.refused.isEmpty() &&
                        static_cast<int>(import.families.size()) == families &&
                        guestcsv::AddFamilies(import.families);
        times.imported = Ms(timer);
        return ok;
    });
    if (oursFirst) {
        rawOk = BaselineImport(exportFile, QDir(rawImported.path()), times.importBaseline);
    }
    if (!importedOk || !rawOk) {
        return {};
    }
    return times;
}

} // namespace

// Exits with 0 when every ratio is at most 2, with 1 when a run failed and with 2 when a target
// was missed. The scaling line is printed for information and does not change the result.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int pairs = PairCount(argc, argv);
    const int sizes[] = {500, 5000};
    bool ok = true;
    Paired exports[2];
    std::printf("Guest list to and from CSV against raw SQLite (median of %d alternating pairs):\n",
                pairs);
    for (int s = 0; s < 2; ++s) {
        std::vector<double> exported, exportBase, imported, importBase;
        for (int r = 0; r < pairs; ++r) {
            // Even rounds run the engine first. With 7 pairs it leads 4 times and the baseline 3,
            // so an advantage of going second does not always fall to the same side.
            const Times t = Measure(sizes[s], r % 2 == 0);
            // Checking these two is enough, because a failed Measure returns with all four times
            // negative.
            if (t.exported < 0 || t.imported < 0) {
                std::printf("  %5d families: a run failed\n", sizes[s]);
                return 1;
            }
            exported.push_back(t.exported);
            exportBase.push_back(t.exportBaseline);
            imported.push_back(t.imported);
            importBase.push_back(t.importBaseline);
        }
        exports[s] = FromPairs(exported, exportBase);
        const Paired imports = FromPairs(imported, importBase);
        PrintRatio("csv export", sizes[s], "families", exports[s], 2);
        PrintRatio("csv import", sizes[s], "families", imports, 2);
        ok = ok && exports[s].ratio <= 2 && imports.ratio <= 2;
    }
    PrintScaling("csv export", sizes[0], sizes[1], "families", exports[0].ours, exports[1].ours);
    return ok ? 0 : 2;
}
