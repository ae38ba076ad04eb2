// Adding families through the guest records against raw SQLite doing the
// same rows, each printed as a ratio measured in the same run:
//
//   records    GuestStore::AddFamily for every family: the GuestID counter
//              in WeddInit, four Names rows and the Guest row, one
//              transaction (one durable commit over three table files) per
//              family;
//   baseline   one SQLite connection with the three table files attached,
//              the same counter update and rows through prepared
//              statements, one transaction per family;
//
// both with journal_mode=DELETE and synchronous=FULL, in fresh data
// directories, each clock stopped when the last family's commit returned.
// At 200 and 2,000 families of four members; target: at most 1.5x, and ten
// times the families costing at most twelve times the time.
// Usage: bench_guestsave [repetitions] (default 1); the best one counts.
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

constexpr int kMembers = 4;
const char* const kFirstNames[] = {"Alice", "Benjamin", "Clara", "Daniel"};

struct Family {
    QString last;
    QString address;
    QString phone;
    std::uint16_t bits;
};

Family FamilyNumber(int i) {
    return {QStringLiteral("Family%1").arg(i),
            QStringLiteral("Mr. and Mrs. Family%1\r\n%2 Maple Street\r\nSpringfield, IL 62701")
                .arg(i)
                .arg(10 + i % 990),
            QStringLiteral("(555) 123-%1").arg(i % 10000, 4, 10, QLatin1Char('0')),
            static_cast<std::uint16_t>(guest::GuestOfBride | guest::InviteCeremony)};
}

// A fresh data directory made current for the length of one run.
class RunDir {
  public:
    RunDir() : m_previous(QDir::currentPath()) {
        m_ok = m_dir.isValid() && QDir::setCurrent(m_dir.path());
    }
    ~RunDir() { QDir::setCurrent(m_previous); }
    RunDir(const RunDir&) = delete;
    RunDir& operator=(const RunDir&) = delete;
    bool ok() const { return m_ok; }

  private:
    QTemporaryDir m_dir;
    QString m_previous;
    bool m_ok = false;
};

// ---- Through the guest records ------------------------------------------------------

double RecordsMs(int families) {
    RunDir dir;
    if (!dir.ok() || engine::InitSession(QStringLiteral("NUPTOVA"), 2) != engine::Ok) {
        return -1;
    }
    EngineErrorFlag = false;
    double ms = -1;
    OpenWeddingRecord();
    {
        GuestStore store;
        if (WeddingRecord.isOpen() && store.OpenGuestTables()) {
            MemberList members;
            bool ok = true;
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < families && ok; ++i) {
                const Family family = FamilyNumber(i);
                members.clear();
                for (int m = 0; m < kMembers; ++m) {
                    members.push_back({QString::fromLatin1(kFirstNames[m]), m >= 2, m % 2 == 0, 0});
                }
                ok = store.AddFamily(family.last, family.address, family.phone, family.bits,
                                     members);
            }
            ms = ok ? static_cast<double>(timer.nsecsElapsed()) / 1e6 : -1;
        }
    }
    CloseLongLivedTables();
    engine::EndSession();
    return ms;
}

// ---- Raw SQLite --------------------------------------------------------------------

class Raw {
  public:
    ~Raw() {
        for (sqlite3_stmt* st : {m_begin, m_commit, m_counter, m_member, m_family}) {
            sqlite3_finalize(st);
        }
        sqlite3_close(m_db);
    }

    // The three table files, laid out as the engine lays out its tables: a
    // records table of numbered columns with a unique index on the key.
    bool Open() {
        return sqlite3_open("Guest.DB", &m_db) == SQLITE_OK &&
               Exec("PRAGMA main.journal_mode=DELETE") && Exec("PRAGMA main.synchronous=FULL") &&
               Attach("Names.DB", "n") && Attach("WeddInit.DB", "w") &&
               Exec("CREATE TABLE main.records (f1 INTEGER, f2 TEXT, f3 TEXT, f4 TEXT, "
                    "f5 INTEGER, f6 TEXT, f7 TEXT, f8 INTEGER, f9 TEXT, f10 TEXT, f11 INTEGER, "
                    "f12 BLOB, f13 TEXT)") &&
               Exec("CREATE UNIQUE INDEX main.pk ON records (f1)") &&
               Exec("CREATE TABLE n.records (f1 INTEGER, f2 INTEGER, f3 TEXT, f4 INTEGER)") &&
               Exec("CREATE UNIQUE INDEX n.pk ON records (f1, f2)") &&
               Exec("CREATE TABLE w.records (f1 INTEGER, f2 TEXT, f3 TEXT, f4 INTEGER, "
                    "f5 TEXT, f6 TEXT, f7 TEXT, f8 INTEGER, f9 INTEGER, f10 INTEGER, "
                    "f11 INTEGER, f12 INTEGER, f13 INTEGER)") &&
               Exec("INSERT INTO w.records (f8, f9, f10, f11, f12, f13) VALUES (0, 0, 0, 0, 8, "
                    "1)") &&
               Prepare("BEGIN", m_begin) && Prepare("COMMIT", m_commit) &&
               Prepare("UPDATE w.records SET f8 = ?1 WHERE rowid = 1", m_counter) &&
               Prepare("INSERT INTO n.records (f1, f2, f3, f4) VALUES (?1, ?2, ?3, ?4)",
                       m_member) &&
               Prepare("INSERT INTO main.records (f1, f2, f3, f4, f5) VALUES (?1, ?2, ?3, ?4, ?5)",
                       m_family);
    }

    bool Add(int id, const Family& family) {
        if (!Step(m_begin)) {
            return false;
        }
        sqlite3_bind_int(m_counter, 1, id);
        if (!Step(m_counter)) {
            return false;
        }
        for (int m = 0; m < kMembers; ++m) {
            sqlite3_bind_int(m_member, 1, id);
            sqlite3_bind_int(m_member, 2, m + 1);
            sqlite3_bind_text(m_member, 3, kFirstNames[m], -1, SQLITE_STATIC);
            sqlite3_bind_int(m_member, 4, (m >= 2 ? 0x80 : 0) | (m % 2 == 0 ? 0x100 : 0));
            if (!Step(m_member)) {
                return false;
            }
        }
        const QByteArray last = family.last.toUtf8();
        const QByteArray address = family.address.toUtf8();
        const QByteArray phone = family.phone.toUtf8();
        sqlite3_bind_int(m_family, 1, id);
        sqlite3_bind_text(m_family, 2, last.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(m_family, 3, address.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(m_family, 4, phone.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_int(m_family, 5, family.bits);
        return Step(m_family) && Step(m_commit);
    }

  private:
    bool Exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "baseline: %s: %s\n", sql, error ? error : "?");
            sqlite3_free(error);
            return false;
        }
        return true;
    }
    bool Attach(const char* file, const char* schema) {
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = QByteArray("ATTACH DATABASE ?1 AS ") + schema;
        const bool attached =
            sqlite3_prepare_v2(m_db, sql.constData(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_bind_text(st, 1, file, -1, SQLITE_STATIC) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_DONE;
        sqlite3_finalize(st);
        if (!attached) {
            return false;
        }
        const QByteArray journal = QByteArray("PRAGMA ") + schema + ".journal_mode=DELETE";
        const QByteArray sync = QByteArray("PRAGMA ") + schema + ".synchronous=FULL";
        return Exec(journal.constData()) && Exec(sync.constData());
    }
    bool Prepare(const char* sql, sqlite3_stmt*& st) {
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "baseline: %s: %s\n", sql, sqlite3_errmsg(m_db));
            return false;
        }
        return true;
    }
    bool Step(sqlite3_stmt* st) {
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

double RawMs(int families) {
    RunDir dir;
    if (!dir.ok()) {
        return -1;
    }
    Raw raw;
    if (!raw.Open()) {
        return -1;
    }
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < families; ++i) {
        if (!raw.Add(i + 1, FamilyNumber(i))) {
            return -1;
        }
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double Best(int repetitions, double (*run)(int), int families) {
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < repetitions; ++i) {
        const double ms = run(families);
        if (ms < 0) {
            return -1;
        }
        best = std::min(best, ms);
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 1;
    const int sizes[] = {200, 2000};
    double records[2] = {};
    bool ok = true;
    std::printf("Adding families of %d members, one transaction each (best of %d):\n", kMembers,
                repetitions);
    for (int s = 0; s < 2; ++s) {
        const double baseline = Best(repetitions, RawMs, sizes[s]);
        records[s] = Best(repetitions, RecordsMs, sizes[s]);
        if (baseline <= 0 || records[s] <= 0) {
            std::printf("  %5d families: a run failed\n", sizes[s]);
            return 1;
        }
        const double ratio = records[s] / baseline;
        const bool within = ratio <= 1.5;
        ok = ok && within;
        std::printf(
            "  %5d families: %9.1f ms vs baseline %9.1f ms  ratio %5.2f  (target <= 1.5) %s\n",
            sizes[s], records[s], baseline, ratio, within ? "ok" : "OVER");
    }
    const double scaling = records[1] / records[0];
    std::printf("Scaling: 2000 vs 200 families: x %.2f  (target <= 12) %s\n", scaling,
                scaling <= 12 ? "ok" : "OVER");
    return ok && scaling <= 12 ? 0 : 2;
}
