// SPDX-License-Identifier: GPL-3.0-or-later
// The tables delivered with the program (Checks and Budget, generated at
// build time) and their generator.
//
// The delivered tables must have the shape the checklist windows and the
// budget worksheet read them by; the generator must refuse a faulty source
// and never leave a half-made table in the program's directory.

#include "store/Engine.h"
#include "support/DataDir.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

// The shape test relies on this count together with its range check: list numbers must lie in
// 1..16, so sixteen distinct numbers mean that no list is missing.
constexpr int kLists = 16;
constexpr int kItemWidth = 79;
// Limit for the caption after the name is put in, not for the stored title. "%B" gives way to a
// name of up to 25 characters, so 64 - 25 = 39 characters may follow the template, while a title
// without one may use all 64.
constexpr int kTitleShown = 64;
constexpr int kLongestName = 25;
constexpr int kMaxRows = 200;
constexpr int kCategoryWidth = 30;
constexpr int kItemLabelWidth = 20;

// QCOMPARE returns from the enclosing function when it fails, so this fits only functions
// returning void. Inside a helper it ends just the helper; the caller goes on unless it asks
// QTest::currentTestFailed().
#define ENGINE_OK(call) QCOMPARE(int(call), int(engine::Ok))

struct CheckRecord {
    int list = 0;
    int item = 0;
    QString text;
    QString mark;
};

struct BudgetRecord {
    QString kind;
    QString label;
    // The amounts below mean something only while their flag is false. A blank field leaves the
    // amount at 0, so the flag alone tells an empty field from a stored zero.
    bool budgetedBlank = true;
    bool actualBlank = true;
    double budgeted = 0;
    double actual = 0;
};

// Copies a table file into the current data directory.
void CopyIn(const QString& from, const QString& table) {
    QVERIFY2(QFile::exists(from), qPrintable(from + " is missing"));
    // QFile::copy refuses to overwrite an existing file, so a table of the same name has to go
    // first.
    QFile::remove(table + ".DB");
    QVERIFY(QFile::copy(from, table + ".DB"));
    // QFile::copy carries the source's permissions over, and a read-only table would give a
    // read-only copy.
    QFile::setPermissions(table + ".DB", QFile::ReadOwner | QFile::WriteOwner);
}

// Engine fields are numbered from 1 and the expected codes from 0, hence f - 1. The table must
// already be open, and it stays open for the caller to close.
void CheckTypes(engine::TableHandle table, const QStringList& expected) {
    for (int f = 1; f <= expected.size(); ++f) {
        QString code;
        ENGINE_OK(engine::FieldType(table, engine::FieldNumber(f), code));
        QCOMPARE(code, expected[f - 1]);
    }
}

// Every record of Checks in key order.
void ReadChecks(QVector<CheckRecord>& out) {
    out.clear();
    engine::TableHandle table = 0;
    engine::RecordHandle rec = 0;
    ENGINE_OK(engine::OpenTable("Checks", table));
    ENGINE_OK(engine::OpenRecord(table, rec));
    std::int32_t count = 0;
    ENGINE_OK(engine::CountRecords(table, count));
    for (std::int32_t i = 0; i < count; ++i) {
        ENGINE_OK(i == 0 ? engine::GotoFirst(table) : engine::GotoNext(table));
        ENGINE_OK(engine::ReadRecord(rec));
        CheckRecord r;
        // GetShort fills 16-bit variables, while the record keeps plain ints for easy comparison
        // with sizes and test data; hence the detour through two locals.
        std::int16_t list = 0;
        std::int16_t item = 0;
        ENGINE_OK(engine::GetShort(rec, 1, list));
        ENGINE_OK(engine::GetShort(rec, 2, item));
        ENGINE_OK(engine::GetText(rec, 3, 256, r.text));
        ENGINE_OK(engine::GetText(rec, 4, 256, r.mark));
        r.list = list;
        r.item = item;
        out.push_back(r);
    }
    // One step past the last counted record must hit the end. This ties the record count to the
    // walk: a count that is too low would otherwise drop records unnoticed.
    QCOMPARE(int(engine::GotoNext(table)), int(engine::EndOfTable));
    ENGINE_OK(engine::CloseRecord(rec));
    ENGINE_OK(engine::CloseTable(table));
}

// Every record of Budget in stored order, reached by record number.
void ReadBudget(QVector<BudgetRecord>& out) {
    out.clear();
    engine::TableHandle table = 0;
    engine::RecordHandle rec = 0;
    ENGINE_OK(engine::OpenTable("Budget", table));
    ENGINE_OK(engine::OpenRecord(table, rec));
    std::int32_t count = 0;
    ENGINE_OK(engine::CountRecords(table, count));
    for (std::int32_t r = 1; r <= count; ++r) {
        ENGINE_OK(engine::GotoRecord(table, r));
        ENGINE_OK(engine::ReadRecord(rec));
        BudgetRecord b;
        ENGINE_OK(engine::GetText(rec, 1, 256, b.kind));
        ENGINE_OK(engine::GetText(rec, 2, 256, b.label));
        ENGINE_OK(engine::IsBlank(rec, 3, b.budgetedBlank));
        ENGINE_OK(engine::IsBlank(rec, 4, b.actualBlank));
        // Amounts are fetched only from fields that hold one; for a blank field the flag is the
        // whole answer.
        if (!b.budgetedBlank) {
            ENGINE_OK(engine::GetDouble(rec, 3, b.budgeted));
        }
        if (!b.actualBlank) {
            ENGINE_OK(engine::GetDouble(rec, 4, b.actual));
        }
        out.push_back(b);
    }
    ENGINE_OK(engine::CloseRecord(rec));
    ENGINE_OK(engine::CloseTable(table));
}

// What a list window shows as its caption: %B or %G at the start of the
// title stand for the bride's or the groom's name.
QString ResolveTitle(const QString& title, const QString& bride, const QString& groom) {
    if (!title.startsWith('%')) {
        return title;
    }
    QString name;
    if (title.size() > 1 && title[1] == 'B') {
        name = bride.isEmpty() ? QStringLiteral("Bride") : bride;
    } else {
        name = groom.isEmpty() ? QStringLiteral("Groom") : groom;
    }
    // Drops the two template characters. For a title that is just "%", mid(2) gives an empty
    // string and the name stands alone.
    return name + title.mid(2);
}

// ---- Synthetic sources for the generator --------------------------------------

// Checklists as title + items, one QStringList a list.
using ChecksModel = QVector<QStringList>;
// Budget rows as (kind digit, label).
using BudgetModel = QVector<QPair<QChar, QString>>;

// Sixteen lists of a title and two items, 48 source lines in all. The fault cases count their line
// numbers on this layout. The %B survives arg(), which replaces only numbered markers.
ChecksModel ValidChecks() {
    ChecksModel lists;
    for (int l = 1; l <= kLists; ++l) {
        lists.push_back({QStringLiteral("%B's list number %1").arg(l),
                         QStringLiteral("First task of list %1").arg(l),
                         QStringLiteral("Second task of list %1").arg(l)});
    }
    return lists;
}

// Three lines a list: the header at 3(l - 1) + 1, its items below.
QStringList ChecksLines(const ChecksModel& lists) {
    QStringList lines;
    for (int l = 0; l < lists.size(); ++l) {
        // The title goes in last, so a % within it is not searched for markers by a later arg().
        lines << QStringLiteral("list %1: %2").arg(l + 1).arg(lists[l][0]);
        for (int i = 1; i < lists[l].size(); ++i) {
            lines << "- " + lists[l][i];
        }
    }
    return lines;
}

// The records expected from a model, in the form Flatten gives for stored ones: "1|0|%B's list
// number 1| " for the first title. Index 0 of a list is its title and so becomes item 0; the
// closing space is the unset check mark.
QStringList ChecksRecords(const ChecksModel& lists) {
    QStringList records;
    for (int l = 0; l < lists.size(); ++l) {
        for (int i = 0; i < lists[l].size(); ++i) {
            records << QStringLiteral("%1|%2|%3| ").arg(l + 1).arg(i).arg(lists[l][i]);
        }
    }
    return records;
}

// Twelve rows whose kinds read 233451234567: a category with two items, a blank, a category with
// one item, a double line and the grand total. The generator's fault cases depend on these
// positions.
BudgetModel ValidBudget() {
    return {{'2', "Ceremony"}, {'3', "Officiant"}, {'3', "Site fee"}, {'4', ""},
            {'5', ""},         {'1', ""},          {'2', "Music"},    {'3', "Band"},
            {'4', ""},         {'5', ""},          {'6', ""},         {'7', ""}};
}

// Items are written with an indent here, while the fault cases add them without one, so both
// spellings reach the generator.
QStringList BudgetLines(const BudgetModel& rows) {
    static const QHash<QChar, QString> keyword = {
        {'1', "blank"},    {'2', "category"},   {'3', "  item"},     {'4', "underline"},
        {'5', "subtotal"}, {'6', "doubleline"}, {'7', "grandtotal"},
    };
    QStringList lines;
    for (const auto& [kind, label] : rows) {
        // A row without a label is its keyword alone, with no trailing space.
        lines << (label.isEmpty() ? keyword[kind] : keyword[kind] + " " + label);
    }
    return lines;
}

// Kind and label only, such as "2|Ceremony". The amounts are no part of this comparison;
// budgetHasItsShape checks them on the delivered table.
QStringList BudgetRecords(const BudgetModel& rows) {
    QStringList records;
    for (const auto& [kind, label] : rows) {
        records << QString(kind) + "|" + label;
    }
    return records;
}

// The last line gets its newline as well, so the text ends as an ordinary text file does.
QByteArray Source(const QStringList& lines) {
    return lines.join('\n').toUtf8() + '\n';
}

QStringList Flatten(const QVector<CheckRecord>& records) {
    QStringList out;
    for (const CheckRecord& r : records) {
        // Text and mark go in with one two-argument call, which replaces both markers in a single
        // pass. With separate calls a "%4" inside the text would be taken for the mark's place.
        out << QStringLiteral("%1|%2|%3|%4").arg(r.list).arg(r.item).arg(r.text, r.mark);
    }
    return out;
}

QStringList Flatten(const QVector<BudgetRecord>& records) {
    QStringList out;
    for (const BudgetRecord& r : records) {
        out << r.kind + "|" + r.label;
    }
    return out;
}

// An unreadable or missing file gives an empty array. Compared with known contents that is a
// mismatch, so a table that has vanished fails the test just like one that was changed.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A short write counts as a failure. The file is closed when f goes out of scope, so the bytes are
// handed over before a process started afterwards reads them.
bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// Three tests look at the delivered tables, each on a fresh copy in its own DataDir, and
// generator() runs the table maker on made-up sources. QTest calls a slot once for each row of the
// slot that bears its name with _data added.
class TestDelivered : public QObject {
    Q_OBJECT

  private slots:
    void checklistsHaveTheirShape();
    void checklistTitlesMatchTheMenu_data();
    void checklistTitlesMatchTheMenu();
    void budgetHasItsShape();
    void generator_data();
    void generator();
};

// Reads the whole table first and settles numbering and texts, then opens it again to try the
// unique key and to look the entries up as the windows do. The later steps build on the lists
// gathered by the first.
void TestDelivered::checklistsHaveTheirShape() {
    DataDir dir;
    QVERIFY(dir.ok());
    CopyIn(ProgramDir() + "/Checks.DB", "Checks");
    if (QTest::currentTestFailed()) {
        return;
    }
    {
        engine::TableHandle table = 0;
        ENGINE_OK(engine::OpenTable("Checks", table));
        CheckTypes(table, {"S", "S", "A79", "A1"});
        ENGINE_OK(engine::CloseTable(table));
        if (QTest::currentTestFailed()) {
            return;
        }
    }
    QVector<CheckRecord> records;
    ReadChecks(records);
    if (QTest::currentTestFailed()) {
        return;
    }

    // In key order: each list is its title (entry 0) and items 1..n, n >= 1.
    QMap<int, QStringList> lists;
    for (const CheckRecord& r : records) {
        const QString where = QStringLiteral("list %1 entry %2").arg(r.list).arg(r.item);
        // The range is checked before lists[] is used, because QMap's operator[] would create an
        // entry for a stray list number.
        QVERIFY2(r.list >= 1 && r.list <= kLists, qPrintable(where));
        // The entries gathered so far give the number expected next: a list's first record must be
        // item 0, the next item 1. A missing title, a gap or a repeated number therefore fails at
        // the record where it occurs.
        QCOMPARE(r.item, int(lists[r.list].size()));
        QVERIFY2(!r.text.trimmed().isEmpty(), qPrintable(where + " is empty"));
        QVERIFY2(r.text.size() <= kItemWidth, qPrintable(where + " is too long"));
        // The mark must be one space, not an empty field: the delivered lists start with nothing
        // ticked.
        QVERIFY2(r.mark == " ", qPrintable(where + " has the check mark '" + r.mark + "'"));
        lists[r.list] << r.text;
    }
    QCOMPARE(lists.size(), kLists);

    // List and item number form the table's unique primary key, which keeps
    // the items in order as they are added and renumbered.
    {
        engine::TableHandle table = 0;
        engine::RecordHandle rec = 0;
        ENGINE_OK(engine::OpenTable("Checks", table));
        ENGINE_OK(engine::OpenRecord(table, rec));
        ENGINE_OK(engine::PutShort(rec, 1, 1));
        ENGINE_OK(engine::PutShort(rec, 2, 1));
        ENGINE_OK(engine::PutText(rec, 3, "A second item 1"));
        ENGINE_OK(engine::PutText(rec, 4, " "));
        // List 1, item 1 is already there, so the key alone must make the engine refuse the
        // record, although its text differs.
        QCOMPARE(int(engine::InsertRecord(rec)), int(engine::KeyViolation));
        ENGINE_OK(engine::CloseRecord(rec));
        ENGINE_OK(engine::CloseTable(table));
    }

    const QString longName(kLongestName, 'W');
    for (auto it = lists.cbegin(); it != lists.cend(); ++it) {
        const QString& title = it.value().first();
        const QStringList items = it.value().mid(1);
        const QString where = QStringLiteral("list %1").arg(it.key());
        QVERIFY2(!items.isEmpty(), qPrintable(where + " has no items"));
        // A set keeps one copy of equal texts, so a smaller set means that an item occurs twice.
        QVERIFY2(QSet<QString>(items.cbegin(), items.cend()).size() == items.size(),
                 qPrintable(where + " repeats an item"));

        // A template name may only open the title, and with the longest names
        // the caption must still fit.
        QVERIFY2(title.indexOf('%', 1) < 0, qPrintable(where + ": stray % in " + title));
        QVERIFY2(!title.startsWith('%') || title.startsWith("%B") || title.startsWith("%G"),
                 qPrintable(where + ": unknown template " + title));
        // Both names are the longest ones, so %B and %G titles are measured alike: "%B" with 39
        // more characters gives 25 + 39 = 64 and still fits.
        const QString shown = ResolveTitle(title, longName, longName);
        QVERIFY2(shown.size() <= kTitleShown, qPrintable(where + ": too long: " + shown));
        QVERIFY(!ResolveTitle(title, "", "").trimmed().isEmpty());

        // The windows find the title and the items by key, the items by
        // numbers counted up from 1 until one is missing.
        engine::TableHandle table = 0;
        engine::RecordHandle rec = 0;
        ENGINE_OK(engine::OpenTable("Checks", table));
        ENGINE_OK(engine::OpenRecord(table, rec));
        // The record serves as the search key: its first two fields are filled in, and SearchKey
        // compares those two. ReadRecord then replaces its contents with the record found.
        ENGINE_OK(engine::PutShort(rec, 1, std::int16_t(it.key())));
        ENGINE_OK(engine::PutShort(rec, 2, 0));
        ENGINE_OK(engine::SearchKey(table, rec, 2, engine::SearchFirst));
        QString found;
        ENGINE_OK(engine::ReadRecord(rec));
        ENGINE_OK(engine::GetText(rec, 3, kItemWidth + 1, found));
        QCOMPARE(found, title);
        QStringList loaded;
        for (int n = 1;; ++n) {
            // Only the item number is set anew; the list number is still in the record from the
            // entry read last. The first search starts at the top of the table and later ones go
            // on from there, which works because the numbers rise in key order.
            ENGINE_OK(engine::PutShort(rec, 2, std::int16_t(n)));
            const engine::Result r =
                engine::SearchKey(table, rec, 2, n == 1 ? engine::SearchFirst : engine::SearchNext);
            // The normal way out: a list with n items ends at the search for n + 1. Any other
            // result but Ok is a failure.
            if (r == engine::RecordNotFound) {
                break;
            }
            ENGINE_OK(r);
            ENGINE_OK(engine::ReadRecord(rec));
            ENGINE_OK(engine::GetText(rec, 3, kItemWidth + 1, found));
            loaded << found;
        }
        // The items found by key must equal those of the sequential walk, in number and in order.
        QCOMPARE(loaded, items);
        ENGINE_OK(engine::CloseRecord(rec));
        ENGINE_OK(engine::CloseTable(table));
    }
}

void TestDelivered::checklistTitlesMatchTheMenu_data() {
    // Each menu entry opens the list of its number; its title must be about
    // what the menu names.
    QTest::addColumn<int>("list");
    QTest::addColumn<QString>("fragment");
    // The fragments are held against the stored title, so %B and %G appear here unresolved. A
    // fragment needs to match only a part of the title, and upper or lower case makes no
    // difference.
    QTest::newRow("Bride (10-24 Months)") << 1 << "%B's checklist: 10 to 24 months";
    QTest::newRow("Bride (4-6 Months)") << 2 << "%B's checklist: 4 to 6 months";
    QTest::newRow("Bride (2-4 Months)") << 3 << "%B's checklist: 2 to 4 months";
    QTest::newRow("Bride (1-2 Months)") << 4 << "%B's checklist: 1 to 2 months";
    QTest::newRow("Bride (2 Weeks)") << 5 << "%B's checklist: the last two weeks";
    QTest::newRow("Bride (1 Week)") << 6 << "%B's checklist: the week of";
    QTest::newRow("Groom") << 7 << "%G's checklist";
    QTest::newRow("Groom's Parents") << 8 << "%G's parents";
    QTest::newRow("Best Man") << 9 << "Best man";
    QTest::newRow("Reception Location") << 10 << "reception location";
    QTest::newRow("Reception Food and Drink") << 11 << "food and drink";
    QTest::newRow("Reception Miscellaneous") << 12 << "Reception finishing";
    QTest::newRow("Reception Rentals and Locations") << 13 << "rentals";
    QTest::newRow("Flowers Rehearsal Dinner") << 14 << "Flowers for the rehearsal dinner";
    QTest::newRow("Flowers Ceremony") << 15 << "Flowers for the ceremony";
    QTest::newRow("Flowers Reception") << 16 << "Flowers for the reception";
}

void TestDelivered::checklistTitlesMatchTheMenu() {
    QFETCH(int, list);
    QFETCH(QString, fragment);
    DataDir dir;
    QVERIFY(dir.ok());
    CopyIn(ProgramDir() + "/Checks.DB", "Checks");
    if (QTest::currentTestFailed()) {
        return;
    }
    QVector<CheckRecord> records;
    ReadChecks(records);
    if (QTest::currentTestFailed()) {
        return;
    }
    auto title = std::find_if(records.cbegin(), records.cend(),
                              [&](const CheckRecord& r) { return r.list == list && r.item == 0; });
    // Must come before the title is used, since a missing record leaves the iterator at the end.
    QVERIFY(title != records.cend());
    QVERIFY2(title->text.contains(fragment, Qt::CaseInsensitive), qPrintable(title->text));
}

// Each row is checked for itself while its kind is added to a string; the order of the rows is
// then judged at once by matching that string.
void TestDelivered::budgetHasItsShape() {
    DataDir dir;
    QVERIFY(dir.ok());
    CopyIn(ProgramDir() + "/Budget.DB", "Budget");
    if (QTest::currentTestFailed()) {
        return;
    }
    {
        engine::TableHandle table = 0;
        ENGINE_OK(engine::OpenTable("Budget", table));
        CheckTypes(table, {"A1", QStringLiteral("A%1").arg(kCategoryWidth), "$", "$"});
        ENGINE_OK(engine::CloseTable(table));
        if (QTest::currentTestFailed()) {
            return;
        }
    }
    QVector<BudgetRecord> rows;
    ReadBudget(rows);
    if (QTest::currentTestFailed()) {
        return;
    }
    QVERIFY(!rows.isEmpty());
    QVERIFY2(rows.size() <= kMaxRows, qPrintable(QString::number(rows.size())));

    QString kinds;
    for (int r = 0; r < rows.size(); ++r) {
        const BudgetRecord& row = rows[r];
        const QString where = QStringLiteral("row %1 (%2)").arg(r + 1).arg(row.label);
        // Exactly one digit a row keeps the string of kinds in step with the table: its nth
        // character is row n.
        QVERIFY2(QRegularExpression("^[1-7]$").match(row.kind).hasMatch(),
                 qPrintable(where + " has the kind '" + row.kind + "'"));
        kinds += row.kind;
        if (row.kind == "2") {
            QVERIFY2(!row.label.trimmed().isEmpty(), qPrintable(where + " has no name"));
            QVERIFY2(row.label.size() <= kCategoryWidth, qPrintable(where + " is too long"));
        } else if (row.kind == "3") {
            QVERIFY2(!row.label.trimmed().isEmpty(), qPrintable(where + " has no label"));
            // The entry dialog's label column holds about twenty characters.
            QVERIFY2(row.label.size() <= kItemLabelWidth, qPrintable(where + " is too long"));
            // Items must hold a stored 0 and not a blank field, which is why the flag is tested
            // along with the amount.
            QVERIFY2(!row.budgetedBlank && row.budgeted == 0.0,
                     qPrintable(where + " does not start at a budget of 0"));
            QVERIFY2(!row.actualBlank && row.actual == 0.0,
                     qPrintable(where + " does not start at an actual 0"));
        }
    }
    // Categories: heading, 1 to 10 items, one underline, the sub-total;
    // blanks and double lines only between them; one grand total after the
    // last category.
    static const QRegularExpression shape("^(?:[16]*23{1,10}45)+[16]*7[16]*$");
    QVERIFY2(shape.match(kinds).hasMatch(), qPrintable(kinds));
}

void TestDelivered::generator_data() {
    QTest::addColumn<QByteArray>("checks"); // a null array: no such file
    QTest::addColumn<QByteArray>("budget");
    QTest::addColumn<QString>("faultFile"); // empty: the sources are sound
    QTest::addColumn<int>("faultLine");     // 0: the file as a whole
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<QStringList>("checkRecords"); // what sound sources give
    QTest::addColumn<QStringList>("budgetRecords");

    const ChecksModel checks = ValidChecks();
    const BudgetModel budget = ValidBudget();
    const QByteArray goodChecks = Source(ChecksLines(checks));
    const QByteArray goodBudget = Source(BudgetLines(budget));
    // Source and expected records come from the same model, so a case cannot contradict itself.
    auto accepted = [&](const char* name, const ChecksModel& c, const BudgetModel& b) {
        QTest::newRow(name) << Source(ChecksLines(c)) << Source(BudgetLines(b)) << QString() << 0
                            << QString() << ChecksRecords(c) << BudgetRecords(b);
    };
    // The other source stays sound, so the fault reported can only come from the one under test.
    // badBudget does the same the other way round.
    auto badChecks = [&](const char* name, const QStringList& lines, int line,
                         const char* fragment) {
        QTest::newRow(name) << Source(lines) << goodBudget << "checks.txt" << line << fragment
                            << QStringList() << QStringList();
    };
    auto badBudget = [&](const char* name, const QStringList& lines, int line,
                         const char* fragment) {
        QTest::newRow(name) << goodChecks << Source(lines) << "budget.txt" << line << fragment
                            << QStringList() << QStringList();
    };

    accepted("sound sources", checks, budget);
    {
        ChecksModel c = checks;
        c[0][1] = QString(kItemWidth, 'x');
        // 79 characters of two bytes each in UTF-8, 158 bytes in all; a limit counted in bytes
        // would refuse them.
        c[1][1] = QString(kItemWidth, QChar(0xE9)); // counted in characters, not bytes
        // 2 + 39 characters as stored, 64 once a 25-character name stands in for %B.
        c[2][0] = "%B" + QString(kTitleShown - kLongestName, 't');
        c[3][0] = QString(kTitleShown, 'T');
        c[4][0] = "%G's tasks";
        accepted("texts at their limits", c, budget);
    }
    {
        BudgetModel b = budget;
        for (int i = 0; i < 8; ++i) {
            // Index 3 is just before the first underline, so the eight extra rows join the two
            // items of Ceremony and make ten, the most a category may have.
            b.insert(3, {'3', QStringLiteral("Extra item %1").arg(i)});
        }
        b[1].second = QString(kItemLabelWidth, 'i');
        b[0].second = QString(kCategoryWidth, 'c');
        accepted("ten items and labels at their limits", checks, b);
    }
    {
        BudgetModel b = budget;
        // 188 blanks join the 12 rows to make exactly 200. They go in between the two categories,
        // where blanks are allowed.
        b.insert(5, kMaxRows - budget.size(), {'1', ""});
        accepted("two hundred rows", checks, b);
    }
    {
        QStringList lines = ChecksLines(checks);
        // The later position is filled first, so that the comment line put in at the top does not
        // shift it. Neither line may change the records, which are still those of the plain model.
        lines.insert(3, "");
        lines.insert(0, "# the checklists");
        QByteArray crlf = Source(lines);
        crlf.replace("\n", "\r\n");
        QTest::newRow("comments, empty lines and CR LF")
            << crlf << goodBudget << QString() << 0 << QString() << ChecksRecords(checks)
            << BudgetRecords(budget);
    }

    QStringList lines = ChecksLines(checks);
    // Works on a copy and counts lines from 1, so the number given here is the one the error
    // message is expected to show.
    auto with = [](QStringList l, int line, const QString& text) {
        l[line - 1] = text;
        return l;
    };
    badChecks("item too long", with(lines, 2, "- " + QString(kItemWidth + 1, 'x')), 2,
              "80 characters long");
    badChecks("empty item", with(lines, 3, "-"), 3, "item is empty");
    badChecks("tab in an item", with(lines, 2, "- one\ttwo"), 2, "control character");
    // 25 + 40 = 65 characters: the message must give the length with the name put in, not the
    // stored 42.
    badChecks("title too long for a long name",
              with(lines, 1, "list 1: %B" + QString(kTitleShown - kLongestName + 1, 't')), 1,
              "65 characters long with a 25-character name");
    badChecks("plain title too long", with(lines, 4, "list 2: " + QString(kTitleShown + 1, 'T')), 4,
              "65 characters long");
    badChecks("unknown template", with(lines, 1, "list 1: %b's tasks"), 1, "%B");
    badChecks("percent inside a title", with(lines, 1, "list 1: Save 10% early"), 1,
              "only at the start");
    badChecks("empty title", with(lines, 1, "list 1:"), 1, "title is empty");
    badChecks("lists out of order", with(lines, 4, "list 3: Third"), 4,
              "list 3 where list 2 was expected");
    badChecks("unknown line", with(lines, 2, "* Book the band"), 2, "expected");
    {
        QStringList l = lines;
        // The higher index goes first, or the second removal would hit the wrong line. List 2 then
        // follows the header of list 1 directly, and the fault is reported at that header.
        l.removeAt(2);
        l.removeAt(1);
        badChecks("list without items", l, 1, "list 1 has no items");
    }
    {
        QStringList l = lines;
        l.removeLast();
        l.removeLast();
        // The header of list 16 stands at 3 * 15 + 1 = 46, and it is the last line left.
        badChecks("last list without items", l, 46, "list 16 has no items");
    }
    badChecks("a list missing", lines.mid(0, 45), 45, "after 15 of the 16 lists");
    badChecks("a seventeenth list", lines + QStringList{"list 17: More", "- Task"}, 49,
              "only 16 lists");
    badChecks("item before the first list", QStringList{"- Stray task"} + lines, 1,
              "before the first");
    // The byte E9 opens a three-byte sequence in UTF-8, but a newline follows it. The fault
    // belongs to the file as a whole, so the message carries no line number.
    QTest::newRow("not UTF-8") << QByteArray("list 1: Caf\xe9\n- Task\n") << goodBudget
                               << "checks.txt" << 0 << "UTF-8" << QStringList() << QStringList();
    // A null array, unlike an empty one, makes generator() leave the file out altogether.
    QTest::newRow("checks source missing") << QByteArray() << goodBudget << "checks.txt" << 0
                                           << "cannot be read" << QStringList() << QStringList();

    QStringList rows = BudgetLines(budget);
    // 1 category Ceremony, 2-3 items, 4 underline, 5 subtotal, 6 blank,
    // 7 category Music, 8 item, 9 underline, 10 subtotal, 11 doubleline,
    // 12 grandtotal.
    {
        QStringList l = rows;
        for (int i = 0; i < 9; ++i) {
            l.insert(3, "item More");
        }
        badBudget("eleven items", l, 12, "more than 10 items");
    }
    {
        QStringList l = rows;
        l.removeAt(3);
        badBudget("subtotal without underline", l, 4, "without its underline");
    }
    {
        QStringList l = rows;
        l.insert(4, "underline");
        badBudget("two underlines", l, 5, "second underline");
    }
    {
        QStringList l = rows;
        l.removeAt(2);
        l.removeAt(1);
        badBudget("category without items", l, 2, "has no items");
    }
    {
        QStringList l = rows;
        l.insert(6, "item Stray");
        badBudget("item between categories", l, 7, "item outside a category");
    }
    {
        QStringList l = rows;
        l.insert(3, "blank");
        badBudget("blank among the items", l, 4, "inside category \"Ceremony\"");
    }
    {
        QStringList l = rows;
        l.insert(5, "underline");
        badBudget("underline between categories", l, 6, "underline outside a category");
    }
    badBudget("no grand total", rows.mid(0, 11), 11, "no grandtotal");
    badBudget("two grand totals", rows + QStringList{"grandtotal"}, 13, "second grand total");
    {
        QStringList l = rows;
        l.insert(5, "grandtotal");
        badBudget("grand total before the last category", l, 8, "after the grand total");
    }
    badBudget("category left open", rows.mid(0, 8), 7, "not closed");
    badBudget("unknown row", with(rows, 12, "total"), 12, "unknown row \"total\"");
    badBudget("text after a plain row", with(rows, 4, "underline ------"), 4, "takes no text");
    badBudget("item label too long", with(rows, 2, "item " + QString(kItemLabelWidth + 1, 'i')), 2,
              "21 characters long");
    badBudget("category name too long",
              with(rows, 7, "category " + QString(kCategoryWidth + 1, 'c')), 7,
              "31 characters long");
    badBudget("item without a label", with(rows, 2, "item"), 2, "item label is empty");
    {
        QStringList l = rows;
        // The bound is taken from rows, which does not grow with l: 189 blanks and 12 rows make
        // 201, and the last of them is the one refused.
        for (int i = 0; i < kMaxRows - rows.size() + 1; ++i) {
            l.insert(5, "blank");
        }
        badBudget("more than two hundred rows", l, kMaxRows + 1, "more than 200 rows");
    }
    badBudget("no category at all", QStringList{"blank", "doubleline"}, 2, "no category");
}

// Writes the sources to a temporary directory, runs the generator as a separate process and judges
// its exit code, its messages and what is left in the output directory. An empty faultFile selects
// the branch for sound sources.
void TestDelivered::generator() {
    QFETCH(QByteArray, checks);
    QFETCH(QByteArray, budget);
    QFETCH(QString, faultFile);
    QFETCH(int, faultLine);
    QFETCH(QString, fragment);
    QFETCH(QStringList, checkRecords);
    QFETCH(QStringList, budgetRecords);

    QTemporaryDir work;
    QVERIFY(work.isValid());
    QDir root(work.path());
    QVERIFY(root.mkdir("sources") && root.mkdir("out"));
    const QString checksPath = root.filePath("sources/checks.txt");
    const QString budgetPath = root.filePath("sources/budget.txt");
    if (!checks.isNull()) {
        QVERIFY(WriteAll(checksPath, checks));
    }
    if (!budget.isNull()) {
        QVERIFY(WriteAll(budgetPath, budget));
    }
    // Tables of an earlier build, which a failed run must leave alone.
    const QString out = root.filePath("out");
    // These are no real tables but short known texts. After a faulty run they must be unchanged,
    // and after a sound run they must have been replaced, or the engine could not read the
    // expected records.
    QVERIFY(WriteAll(out + "/Checks.DB", "earlier checks"));
    QVERIFY(WriteAll(out + "/Budget.DB", "earlier budget"));

    QProcess run;
    run.start(QStringLiteral(MAKETABLES_PATH), {checksPath, budgetPath, out});
    // Also false when the program could not be started, which errorString() then explains. The
    // limit of a minute keeps a hanging run from blocking the test.
    QVERIFY2(run.waitForFinished(60000), qPrintable(run.errorString()));
    // Comes before any look at the exit code, which means nothing after a crash.
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    const QString errors = QString::fromLocal8Bit(run.readAllStandardError());
    // Nothing but the two tables is ever left in the output directory.
    QCOMPARE(
        QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
        QStringList({"Budget.DB", "Checks.DB"}));

    if (faultFile.isEmpty()) {
        QVERIFY2(run.exitCode() == 0, qPrintable(errors));
        // A sound run must be silent as well as successful; even a warning on standard error fails
        // it.
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
        DataDir dir;
        QVERIFY(dir.ok());
        CopyIn(out + "/Checks.DB", "Checks");
        CopyIn(out + "/Budget.DB", "Budget");
        if (QTest::currentTestFailed()) {
            return;
        }
        QVector<CheckRecord> storedChecks;
        ReadChecks(storedChecks);
        QVector<BudgetRecord> storedBudget;
        ReadBudget(storedBudget);
        // One check covers both reads, since the state of failure belongs to the running test and
        // not to a single helper.
        if (QTest::currentTestFailed()) {
            return;
        }
        QCOMPARE(Flatten(storedChecks), checkRecords);
        QCOMPARE(Flatten(storedBudget), budgetRecords);
        return;
    }

    QCOMPARE(run.exitCode(), 1);
    const QString file = root.filePath("sources/" + faultFile);
    const QString where =
        faultLine > 0 ? QStringLiteral("%1:%2: ").arg(file).arg(faultLine) : file + ": ";
    QVERIFY2(errors.contains(where), qPrintable(errors));
    QVERIFY2(errors.contains(fragment), qPrintable(errors));
    // Both tables are compared although only one source is faulty: a fault in the budget must not
    // let a new Checks table through on its own.
    QCOMPARE(ReadAll(out + "/Checks.DB"), QByteArray("earlier checks"));
    QCOMPARE(ReadAll(out + "/Budget.DB"), QByteArray("earlier budget"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file included below
// belongs here because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestDelivered)
#include "tst_delivered.moc"
