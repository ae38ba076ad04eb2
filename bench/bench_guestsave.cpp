// SPDX-License-Identifier: GPL-3.0-or-later
// Adding families through the guest records against raw SQLite doing the
// same rows, each printed as a ratio measured in the same run:
//
//   records    GuestStore::addFamily for every family: the GuestID counter
//              in WeddInit, four Names rows and the Guest row, one
//              transaction (one durable commit over three table files) per
//              family;
//   baseline   one SQLite connection with the three table files attached,
//              the same counter update and rows through prepared
//              statements, one transaction per family;
//
// both with journal_mode=DELETE and synchronous=FULL, each in a fresh data
// directory. The two take turns, a run of families each, so that what the
// disk is doing meanwhile falls on both alike; each clock runs from the first
// family of its turn until that turn's last commit returned. At 200 and 2,000
// families of four members, in eight turns a side, the median of the turns'
// ratios; target: at most 1.5x, and ten times the families costing at most
// twelve times the time.
#include "support/BenchTools.h"

#include "guests/GuestRecords.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// Both sides index kFirstNames up to this count, so raising it needs more names there.
constexpr int kMembers = 4;
const char* const kFirstNames[] = {"Alice", "Benjamin", "Clara", "Daniel"};

struct Family {
    QString last;
    QString address;
    QString phone;
    std::uint16_t bits;
};

// The same number always gives the same family, so both sides store identical text. Number 7 gives
// Family7 at 17 Maple Street with a phone number ending in 0007; house numbers start again at 10
// after 990 families.
Family FamilyNumber(int i) {
    return {QStringLiteral("Family%1").arg(i),
            QStringLiteral("Mr. and Mrs. Family%1\r\n%2 Maple Street\r\nSpringfield, IL 62701")
                .arg(i)
                .arg(10 + i % 990),
            QStringLiteral("(555) 123-%1").arg(i % 10000, 4, 10, QLatin1Char('0')),
            static_cast<std::uint16_t>(guest::GuestOfBride | guest::InviteCeremony)};
}

// ---- Raw SQLite --------------------------------------------------------------------

class Raw {
  public:
    // SQLite does not close a connection that still has statements, so they are finalized first.
    // Finalizing null does nothing, which covers an open that failed halfway.
    ~Raw() {
        for (sqlite3_stmt* st : {m_begin, m_commit, m_counter, m_member, m_family}) {
            sqlite3_finalize(st);
        }
        sqlite3_close(m_db);
    }

    // The three table files in dir, laid out as the engine lays out its
    // tables: a records table of numbered columns with a unique index on the
    // key.
    bool open(const QDir& dir) {
        const QByteArray guests = dir.filePath(QStringLiteral("Guest.DB")).toUtf8();
        // The chain stops at the first failure, and its order matters: the files are attached
        // before their tables are created, and the statements come last because preparing them
        // needs those tables.
        return sqlite3_open(guests.constData(), &m_db) == SQLITE_OK &&
               exec("PRAGMA main.journal_mode=DELETE") && exec("PRAGMA main.synchronous=FULL") &&
               attach(dir.filePath(QStringLiteral("Names.DB")), "n") &&
               attach(dir.filePath(QStringLiteral("WeddInit.DB")), "w") &&
               exec("CREATE TABLE main.records (f1 INTEGER, f2 TEXT, f3 TEXT, f4 TEXT, "
                    "f5 INTEGER, f6 TEXT, f7 TEXT, f8 INTEGER, f9 TEXT, f10 TEXT, f11 INTEGER, "
                    "f12 BLOB, f13 TEXT)") &&
               exec("CREATE UNIQUE INDEX main.pk ON records (f1)") &&
               exec("CREATE TABLE n.records (f1 INTEGER, f2 INTEGER, f3 TEXT, f4 INTEGER)") &&
               exec("CREATE UNIQUE INDEX n.pk ON records (f1, f2)") &&
               exec("CREATE TABLE w.records (f1 INTEGER, f2 TEXT, f3 TEXT, f4 INTEGER, "
                    "f5 TEXT, f6 TEXT, f7 TEXT, f8 INTEGER, f9 INTEGER, f10 INTEGER, "
                    "f11 INTEGER, f12 INTEGER, f13 INTEGER)") &&
               exec("INSERT INTO w.records (f8, f9, f10, f11, f12, f13) VALUES (0, 0, 0, 0, 8, "
                    "1)") &&
               prepare("BEGIN", m_begin) && prepare("COMMIT", m_commit) &&
               prepare("UPDATE w.records SET f8 = ?1 WHERE rowid = 1", m_counter) &&
               prepare("INSERT INTO n.records (f1, f2, f3, f4) VALUES (?1, ?2, ?3, ?4)",
                       m_member) &&
               prepare("INSERT INTO main.records (f1, f2, f3, f4, f5) VALUES (?1, ?2, ?3, ?4, ?5)",
                       m_family);
    }

    // Writes one family as one transaction. On false the transaction is still open; Measure then
    // ends the run, and closing the connection rolls it back.
    bool add(int id, const Family& family) {
        if (!step(m_begin)) {
            return false;
        }
        sqlite3_bind_int(m_counter, 1, id);
        if (!step(m_counter)) {
            return false;
        }
        for (int m = 0; m < kMembers; ++m) {
            sqlite3_bind_int(m_member, 1, id);
            sqlite3_bind_int(m_member, 2, m + 1);
            sqlite3_bind_text(m_member, 3, kFirstNames[m], -1, SQLITE_STATIC);
            // Members 0 to 3 get 0x100, 0, 0x180 and 0x80: the last two are children and every
            // other one has replied, matching the flags that Measure hands to AddFamily.
            sqlite3_bind_int(m_member, 4, (m >= 2 ? 0x80 : 0) | (m % 2 == 0 ? 0x100 : 0));
            if (!step(m_member)) {
                return false;
            }
        }
        // SQLITE_STATIC makes SQLite use these bytes without copying them, so the arrays have to
        // live until the family row has been stepped. The next call binds new ones before it steps
        // the statement again.
        const QByteArray last = family.last.toUtf8();
        const QByteArray address = family.address.toUtf8();
        const QByteArray phone = family.phone.toUtf8();
        sqlite3_bind_int(m_family, 1, id);
        sqlite3_bind_text(m_family, 2, last.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(m_family, 3, address.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(m_family, 4, phone.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_int(m_family, 5, family.bits);
        // The commit runs only if the family row went in.
        return step(m_family) && step(m_commit);
    }

  private:
    bool exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "baseline: %s: %s\n", sql, error ? error : "?");
            sqlite3_free(error);
            return false;
        }
        return true;
    }
    bool attach(const QString& path, const char* schema) {
        const QByteArray file = path.toUtf8();
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = QByteArray("ATTACH DATABASE ?1 AS ") + schema;
        // The path is bound as a parameter, so quotes in it need no escaping. The schema name
        // cannot be bound and is joined into the text; the callers pass literals.
        const bool attached =
            sqlite3_prepare_v2(m_db, sql.constData(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_bind_text(st, 1, file.constData(), -1, SQLITE_STATIC) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_DONE;
        sqlite3_finalize(st);
        if (!attached) {
            return false;
        }
        // Both settings apply per schema, so each attached file needs them again besides main.
        const QByteArray journal = QByteArray("PRAGMA ") + schema + ".journal_mode=DELETE";
        const QByteArray sync = QByteArray("PRAGMA ") + schema + ".synchronous=FULL";
        return exec(journal.constData()) && exec(sync.constData());
    }
    // Writes into the member it is given, which the destructor finalizes later.
    bool prepare(const char* sql, sqlite3_stmt*& st) {
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "baseline: %s: %s\n", sql, sqlite3_errmsg(m_db));
            return false;
        }
        return true;
    }
    bool step(sqlite3_stmt* st) {
        // The reset makes the statement ready for its next use, whether the step worked or not, so
        // the result is saved first. None of these statements returns rows, so anything but
        // SQLITE_DONE is a failure.
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) {
            std::fprintf(stderr, "baseline: %s\n", sqlite3_errmsg(m_db));
            return false;
        }
        return true;
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_begin = nullptr;
    sqlite3_stmt* m_commit = nullptr;
    sqlite3_stmt* m_counter = nullptr;
    sqlite3_stmt* m_member = nullptr;
    sqlite3_stmt* m_family = nullptr;
};

// ---- Both, taking turns --------------------------------------------------------------

// Each size is added in this many turns a side, every turn a pair.
constexpr int kTurns = 8;
static_assert(kTurns >= kMinPairs);

struct Times {
    std::vector<double> records;
    std::vector<double> raw;
};

Times Measure(int families) {
    Times times;
    const int turn = std::max(1, families / kTurns);
    QTemporaryDir recordsDir;
    QTemporaryDir rawDir;
    const QString previous = QDir::currentPath();
    if (!recordsDir.isValid() || !rawDir.isValid() || !QDir::setCurrent(recordsDir.path())) {
        return times;
    }
    if (engine::InitSession(QStringLiteral("NUPTOVA"), 2) == engine::Ok) {
        EngineErrorFlag = false;
        OpenWeddingRecord();
        {
            GuestStore store;
            Raw raw;
            if (WeddingRecord.isOpen() && store.OpenGuestTables() &&
                raw.open(QDir(rawDir.path()))) {
                Times measured;
                MemberList members;
                bool ok = true;
                for (int first = 0, pair = 0; first < families && ok; first += turn, ++pair) {
                    const int last = std::min(families, first + turn);
                    const auto ours = [&] {
                        return TimeMs([&] {
                            for (int i = first; i < last && ok; ++i) {
                                const Family family = FamilyNumber(i);
                                members.clear();
                                for (int m = 0; m < kMembers; ++m) {
                                    members.push_back({QString::fromLatin1(kFirstNames[m]), m >= 2,
                                                       m % 2 == 0, 0});
                                }
                                ok = store.addFamily(family.last, family.address, family.phone,
                                                     family.bits, members);
                            }
                        });
                    };
                    const auto baseline = [&] {
                        return TimeMs([&] {
                            for (int i = first; i < last && ok; ++i) {
                                ok = raw.add(i + 1, FamilyNumber(i));
                            }
                        });
                    };
                    // The two sides take turns at going first.
                    if (pair % 2 == 0) {
                        measured.records.push_back(ours());
                        measured.raw.push_back(baseline());
                    } else {
                        measured.raw.push_back(baseline());
                        measured.records.push_back(ours());
                    }
                }
                if (ok) {
                    times = measured;
                }
            }
        }
        CloseLongLivedTables();
        engine::EndSession();
    }
    QDir::setCurrent(previous);
    return times;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int sizes[] = {200, 2000};
    double records[2] = {};
    bool ok = true;
    std::printf("Adding families of %d members, one transaction each (median of %d alternating "
                "turns):\n",
                kMembers, kTurns);
    for (int s = 0; s < 2; ++s) {
        const Times times = Measure(sizes[s]);
        const Paired paired = FromPairs(times.records, times.raw);
        if (!paired.ok()) {
            std::printf("  %5d families: a run failed\n", sizes[s]);
            return 1;
        }
        double total = 0;
        for (double ms : times.records) {
            total += ms;
        }
        records[s] = total;
        PrintRatio("add family", sizes[s], "families", paired, 1.5);
        ok = ok && paired.ratio <= 1.5;
    }
    PrintScaling("add family", sizes[0], sizes[1], "families", records[0], records[1]);
    return ok && records[1] / records[0] <= 12 ? 0 : 2;
}
