// SPDX-License-Identifier: GPL-3.0-or-later
// maketables CHECKS_SOURCE BUDGET_SOURCE OUTPUT_DIR
//
// Builds the two tables delivered with the program, Checks.DB (the sixteen
// checklists) and Budget.DB (the budget worksheet), from their text sources
// and puts them into OUTPUT_DIR. Both sources are read and checked first; the
// tables are then written into a fresh directory beside the output and only
// moved into place once both are complete, so that OUTPUT_DIR never holds a
// half-written table, and a source with a fault leaves it untouched.
//
// Exit codes: 0 done, 1 a source or the output failed (the reason is on
// standard error), 2 wrong arguments.

#include "TableSources.h"

#include "store/Engine.h"
#include "store/Errors.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

using namespace maketables;

void Complain(const QString& text) {
    std::fprintf(stderr, "maketables: %s\n", text.toLocal8Bit().constData());
}

// True when the engine call succeeded; otherwise says which step failed.
bool Done(engine::Result code, const QString& table, const char* step) {
    if (code == engine::Ok) {
        return true;
    }
    Complain(QStringLiteral("%1: %2 failed: %3 (engine code %4)")
                 .arg(table, QString::fromLatin1(step), EngineErrorText(code))
                 .arg(code));
    return false;
}

// Closes what was opened on every path out.
class TableWriter {
  public:
    explicit TableWriter(const QString& name) : m_name(name) {}
    ~TableWriter() {
        if (m_record != 0) {
            engine::CloseRecord(m_record);
        }
        if (m_table != 0) {
            engine::CloseTable(m_table);
        }
    }
    TableWriter(const TableWriter&) = delete;
    TableWriter& operator=(const TableWriter&) = delete;

    bool open() {
        return Done(engine::OpenTable(m_name, m_table), m_name, "OpenTable") &&
               Done(engine::OpenRecord(m_table, m_record), m_name, "OpenRecord");
    }
    // Closes both handles; false when either close failed.
    bool close() {
        const engine::Result recordClosed = engine::CloseRecord(m_record);
        m_record = 0;
        const engine::Result tableClosed = engine::CloseTable(m_table);
        m_table = 0;
        return Done(recordClosed, m_name, "CloseRecord") && Done(tableClosed, m_name, "CloseTable");
    }
    // The stored record count must be what was written.
    bool holds(std::int32_t expected) {
        std::int32_t count = 0;
        if (!Done(engine::CountRecords(m_table, count), m_name, "CountRecords")) {
            return false;
        }
        if (count != expected) {
            Complain(QStringLiteral("%1: %2 records stored where %3 were written")
                         .arg(m_name)
                         .arg(count)
                         .arg(expected));
            return false;
        }
        return true;
    }
    engine::RecordHandle record() const { return m_record; }
    const QString& name() const { return m_name; }

  private:
    QString m_name;
    engine::TableHandle m_table = 0;
    engine::RecordHandle m_record = 0;
};

bool WriteChecks(const QVector<Checklist>& lists) {
    const QString name = checks::Schema.name();
    if (!Done(engine::CreateIndexedTable(name, checks::Schema.fieldNames(),
                                         checks::Schema.typeCodes(),
                                         checks::Schema.keyFieldCount(), 0),
              name, "CreateIndexedTable")) {
        return false;
    }
    TableWriter table(name);
    if (!table.open()) {
        return false;
    }
    const engine::RecordHandle rec = table.record();
    std::int32_t written = 0;
    for (const Checklist& list : lists) {
        // Entry 0 is the list's title, entries 1..n its items.
        QStringList texts = list.items;
        texts.prepend(list.title);
        for (int n = 0; n < texts.size(); ++n) {
            if (!Done(engine::ClearRecord(rec), name, "ClearRecord") ||
                !Done(engine::PutShort(rec, checks::ListNumber, std::int16_t(list.number)), name,
                      "PutShort") ||
                !Done(engine::PutShort(rec, checks::ItemNumber, std::int16_t(n)), name,
                      "PutShort") ||
                !Done(engine::PutText(rec, checks::ItemText, texts[n]), name, "PutText") ||
                !Done(engine::PutText(rec, checks::CheckMark, QStringLiteral(" ")), name,
                      "PutText") ||
                !Done(engine::InsertRecord(rec), name, "InsertRecord")) {
                return false;
            }
            ++written;
        }
    }
    return table.holds(written) && table.close();
}

bool WriteBudget(const QVector<BudgetRow>& rows) {
    const QString name = budget::Schema.name();
    if (!Done(engine::CreateTable(name, budget::Schema.fieldNames(), budget::Schema.typeCodes()),
              name, "CreateTable")) {
        return false;
    }
    TableWriter table(name);
    if (!table.open()) {
        return false;
    }
    const engine::RecordHandle rec = table.record();
    for (const BudgetRow& row : rows) {
        if (!Done(engine::ClearRecord(rec), name, "ClearRecord") ||
            !Done(engine::PutText(rec, budget::RowKind, QString(QLatin1Char(char(row.kind)))), name,
                  "PutText")) {
            return false;
        }
        if ((row.kind == RowKind::Category || row.kind == RowKind::Item) &&
            !Done(engine::PutText(rec, budget::Label, row.label), name, "PutText")) {
            return false;
        }
        if (row.kind == RowKind::Item &&
            (!Done(engine::PutDouble(rec, budget::Budgeted, 0.0), name, "PutDouble") ||
             !Done(engine::PutDouble(rec, budget::Actual, 0.0), name, "PutDouble"))) {
            return false;
        }
        // Without an index the stored order is the worksheet's row order.
        if (!Done(engine::AppendRecord(rec), name, "AppendRecord")) {
            return false;
        }
    }
    return table.holds(std::int32_t(rows.size())) && table.close();
}

// Writes both tables into the current directory inside one engine session.
bool WriteTables(const QVector<Checklist>& lists, const QVector<BudgetRow>& rows) {
    if (!Done(engine::InitSession(QStringLiteral("maketables"), 0), QStringLiteral("session"),
              "InitSession")) {
        return false;
    }
    const bool written = WriteChecks(lists) && WriteBudget(rows);
    const bool ended = Done(engine::EndSession(), QStringLiteral("session"), "EndSession");
    return written && ended;
}

bool MoveIntoPlace(const QString& from, const QString& to) {
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                            std::filesystem::path(QFile::encodeName(to).toStdString()), ec);
    if (ec) {
        Complain(QStringLiteral("cannot move %1 to %2: %3")
                     .arg(from, to, QString::fromLocal8Bit(ec.message().c_str())));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: maketables CHECKS_SOURCE BUDGET_SOURCE OUTPUT_DIR\n");
        return 2;
    }
    const QString checksSource = QFileInfo(QFile::decodeName(argv[1])).absoluteFilePath();
    const QString budgetSource = QFileInfo(QFile::decodeName(argv[2])).absoluteFilePath();
    const QString outputDir = QFileInfo(QFile::decodeName(argv[3])).absoluteFilePath();

    QVector<Checklist> lists;
    QVector<BudgetRow> rows;
    SourceError error;
    if (!ReadChecklists(checksSource, lists, error) || !ReadBudget(budgetSource, rows, error)) {
        Complain(error.text());
        return 1;
    }

    if (!QDir().mkpath(outputDir)) {
        Complain(QStringLiteral("cannot create the output directory %1").arg(outputDir));
        return 1;
    }
    // The work directory lies inside the output directory, so that moving a
    // finished table into place is a rename on one file system.
    QTemporaryDir work(QDir(outputDir).filePath(QStringLiteral(".maketables-XXXXXX")));
    if (!work.isValid()) {
        Complain(QStringLiteral("cannot create a work directory in %1: %2")
                     .arg(outputDir, work.errorString()));
        return 1;
    }
    const QString previous = QDir::currentPath();
    if (!QDir::setCurrent(work.path())) {
        Complain(QStringLiteral("cannot enter the work directory %1").arg(work.path()));
        return 1;
    }
    const bool written = WriteTables(lists, rows);
    QDir::setCurrent(previous);
    if (!written) {
        return 1;
    }
    for (const QString& file : {QStringLiteral("Checks.DB"), QStringLiteral("Budget.DB")}) {
        if (!MoveIntoPlace(QDir(work.path()).filePath(file), QDir(outputDir).filePath(file))) {
            return 1;
        }
    }
    return 0;
}
