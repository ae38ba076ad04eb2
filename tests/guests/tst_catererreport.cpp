// SPDX-License-Identifier: GPL-3.0-or-later
// The caterer's report by table and by guest: on the recording device and
// read back from a PDF file, the meal counts under each table equal a count
// made straight from the Seating and Replies tables; declined guests are in
// no count; the totals of the whole reception; the guests attending without
// a table or a meal named.
#include "guests/CatererReport.h"

#include "device/PainterDevice.h"
#include "device/RecordingDevice.h"
#include "guests/GuestRecords.h"
#include "print/PdfText.h"
#include "print/PrintDialogs.h"
#include "print/PrintPreview.h"
#include "print/PrintSettings.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Errors.h"
#include "store/TestHooks.h"
#include "support/BoxLog.h"
#include "support/DataDir.h"
#include "support/ModalScript.h"
#include "support/PreviewAnswer.h"
#include "toolkit/Commands.h"
#include "toolkit/HelpContexts.h"
#include "toolkit/Shell.h"

#include <QDeadlineTimer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <map>
#include <memory>

namespace {

// Table -> meal name -> count, and "Whole reception" under table 0.
using Counts = std::map<int, std::map<QString, int>>;

// The counts as printed: "Table n (k guests)" opens a table, "Meal: n" lines
// follow; "Whole reception" opens the totals.
Counts PrintedCounts(const QStringList& lines, const QStringList& meals) {
    static const QRegularExpression table(QStringLiteral("^Table (\\d+) \\(\\d+ guests\\)$"));
    Counts counts;
    int current = -1;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        const auto match = table.match(line);
        if (match.hasMatch()) {
            current = match.captured(1).toInt();
            continue;
        }
        if (line == QLatin1String("Whole reception")) {
            current = 0;
            continue;
        }
        for (const QString& meal : meals) {
            if (current >= 0 && line.startsWith(meal + QStringLiteral(": "))) {
                counts[current][meal] = line.mid(meal.size() + 2).toInt();
            }
        }
    }
    return counts;
}

} // namespace

class TestCatererReport : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void countsPerTableMatchTheTables();
    void byGuestListsEveryoneComing();
    void intoPdf_data();
    void intoPdf();
    void noGuestsPrintsNothing();
    void commandThroughThePreview();
    void orderChoiceHasTheReportsTopic();
    void tablesStayOnOnePage_data();
    void tablesStayOnOnePage();
    void refusedEndIsShown();

  private:
    void fill();
    Counts countedFromTables() const;

    std::unique_ptr<DataDir> m_dir;
    std::unique_ptr<BoxLog> m_boxes;
    Menu m_menu;
    QStringList m_mealNames;
};

void TestCatererReport::init() {
    m_boxes = std::make_unique<BoxLog>();
    m_dir = std::make_unique<DataDir>();
    QVERIFY(m_dir->ok());
    OpenWeddingRecord();
    QVERIFY(WeddingRecord.isOpen());
}

void TestCatererReport::cleanup() {
    ResetTestHooks();
    CloseLongLivedTables();
    m_dir.reset();
    m_boxes.reset();
}

// 30 families of three at 8 tables; meals, replies and a few allergies by
// rule; every seventh member declined, every eleventh without a table, every
// fifth without a meal.
void TestCatererReport::fill() {
    m_menu = {{0, QStringLiteral("Beef")},
              {0, QStringLiteral("Salmon")},
              {0, QStringLiteral("Vegetarian risotto")},
              {0, QStringLiteral("Child's plate")}};
    QVERIFY(SaveMenu(m_menu, {}));
    m_mealNames.clear();
    for (const MealRow& row : m_menu) {
        m_mealNames << row.name;
    }
    QVERIFY(CreateDetailsTable());
    QVERIFY(CreateTableIfMissing(seat::Schema));
    GuestStore store;
    QVERIFY(store.OpenGuestTables());
    TableRecord seats;
    QVERIFY(seats.open(seat::Schema));
    int n = 0;
    for (int f = 1; f <= 30; ++f) {
        MemberList members{{QStringLiteral("Ann"), false, false, 0},
                           {QStringLiteral("Bob"), false, false, 0},
                           {QStringLiteral("Cy"), true, false, 0}};
        QVERIFY(store.addFamily(QStringLiteral("Family%1").arg(f), {}, {}, guest::GuestOfBride,
                                members));
        const std::int16_t family = store.currentFamilyId();
        for (const MemberEntry& member : members) {
            ++n;
            if (n % 11 != 0) {
                const auto table = static_cast<std::int16_t>((f - 1) % 8 + 1);
                QVERIFY(SetKey(seats.record(), {family, member.memberId, table}));
                QCOMPARE(engine::InsertRecord(seats.record()), engine::Ok);
            }
            MemberDetails details;
            details.answer = n % 7 == 0    ? reply::Declined
                             : n % 13 == 0 ? reply::NoReply
                                           : reply::Attending;
            details.mealId = n % 5 == 0 ? 0 : m_menu[static_cast<size_t>(n % 4)].id;
            if (n % 9 == 0) {
                details.needs = QStringLiteral("nut allergy %1").arg(n);
            }
            QVERIFY(SaveMemberDetails(family, member.memberId, details));
        }
    }
}

// The same counts, straight from the tables.
Counts TestCatererReport::countedFromTables() const {
    DetailsMap details;
    if (!LoadDetails(details)) {
        return {};
    }
    Counts counts;
    TableRecord seats;
    if (!seats.open(seat::Schema)) {
        return {};
    }
    std::int32_t count = 0;
    engine::CountRecords(seats.table(), count);
    engine::GotoFirst(seats.table());
    for (std::int32_t i = 0; i < count; ++i) {
        engine::ReadRecord(seats.record());
        std::int16_t family = 0, member = 0, table = 0;
        GetShortOrZero(seats.record(), seat::FamilyID, family);
        GetShortOrZero(seats.record(), seat::MemberID, member);
        GetShortOrZero(seats.record(), seat::TableID, table);
        const MemberDetails& d = details[{family, member}];
        const QString meal = MealName(m_menu, d.mealId);
        if (d.answer != reply::Declined && !meal.isEmpty()) {
            ++counts[table][meal];
        }
        engine::GotoNext(seats.table());
    }
    for (const auto& [key, d] : details) {
        const QString meal = MealName(m_menu, d.mealId);
        if (d.answer != reply::Declined && !meal.isEmpty()) {
            ++counts[0][meal];
        }
    }
    return counts;
}

void TestCatererReport::countsPerTableMatchTheTables() {
    fill();
    RecordingDevice device;
    PrintCatererReport(device, CatererOrder::ByTable);
    QVERIFY(m_boxes->boxes.isEmpty());
    const QStringList lines = device.recording().texts();
    const Counts printed = PrintedCounts(lines, m_mealNames);
    const Counts expected = countedFromTables();
    QCOMPARE(int(expected.size()), 9); // eight tables and the whole reception
    QVERIFY2(printed == expected, qPrintable(lines.join('\n')));
    // Tables in number order, each once.
    QStringList tables = lines.filter(QRegularExpression(QStringLiteral("^Table \\d+ ")));
    QCOMPARE(tables.size(), 8);
    QVERIFY(tables.first().startsWith(QStringLiteral("Table 1 ")));
    QVERIFY(tables.last().startsWith(QStringLiteral("Table 8 ")));
    // Members 1..90: 12 declined (every seventh), of the rest 6 without a
    // reply (every thirteenth, 91 being past the end).
    QVERIFY(lines.contains(QStringLiteral("Guests attending: 72")));
    QVERIFY(lines.contains(QStringLiteral("Declined: 12")));
    QVERIFY(lines.contains(QStringLiteral("No reply yet: 6")));
    // Dietary needs under the tables, declined guests' left out (63 = 7*9).
    QVERIFY(lines.contains(QStringLiteral("Cy Family3: nut allergy 9")));
    QVERIFY(!lines.join('\n').contains(QStringLiteral("nut allergy 63")));
    QCOMPARE(device.recording().count(DeviceCall::EndDoc), 1);
}

void TestCatererReport::byGuestListsEveryoneComing() {
    fill();
    RecordingDevice device;
    PrintCatererReport(device, CatererOrder::ByGuest);
    const QStringList lines = device.recording().texts();
    // Member 1 (Ann of Family1): attending, table 1, Salmon (1 % 4).
    QVERIFY(lines.contains(QStringLiteral("Ann Family1, Table 1, Salmon")));
    // Member 7 (Ann of Family3) declined: not on the list.
    QVERIFY(lines.filter(QStringLiteral("Ann Family3,")).isEmpty());
    // Member 88 (Ann of Family30): attending without a table, named in the totals.
    QVERIFY(lines.contains(QStringLiteral("Ann Family30, no table, Beef")));
    const qsizetype withoutTable = lines.indexOf(QStringLiteral("Attending without a table: 7"));
    QVERIFY(withoutTable >= 0);
    QVERIFY(lines.mid(withoutTable + 1, 7).contains(QStringLiteral("Ann Family30")));
    QVERIFY(lines.contains(QStringLiteral("Attending without a meal: 15")));
    // Member 10 (Ann of Family4): no meal (10 % 5).
    QVERIFY(lines.contains(QStringLiteral("Ann Family4, Table 4, no meal yet")));
    // Member 11 (Bob of Family4): no table.
    QVERIFY(lines.contains(QStringLiteral("Bob Family4, no table, Child's plate")));
    // 90 members, 12 declined: 78 guest lines.
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^\\w+ Family\\d+, "))).size(), 78);
    // The whole reception's counts as by table.
    QCOMPARE(PrintedCounts(lines, m_mealNames)[0], countedFromTables()[0]);
}

void TestCatererReport::intoPdf_data() {
    QTest::addColumn<int>("order");
    QTest::newRow("by table") << int(CatererOrder::ByTable);
    QTest::newRow("by guest") << int(CatererOrder::ByGuest);
}

void TestCatererReport::intoPdf() {
    QFETCH(int, order);
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QSKIP("pdftotext is not installed");
    }
    fill();
    const QString file = m_dir->file("caterer.pdf");
    {
        PainterDevice device(PdfSetup(file));
        PrintCatererReport(device, static_cast<CatererOrder>(order));
    }
    const QStringList lines = pdftest::Lines(pdftest::Text(file));
    const Counts printed = PrintedCounts(lines, m_mealNames);
    const Counts expected = countedFromTables();
    if (order == int(CatererOrder::ByTable)) {
        QVERIFY2(printed == expected, qPrintable(lines.join('\n')));
    } else {
        QCOMPARE(int(printed.size()), 1);
        QVERIFY(printed.at(0) == expected.at(0));
    }
    QVERIFY(lines.contains(QStringLiteral("Guests attending: 72")));
}

void TestCatererReport::noGuestsPrintsNothing() {
    RecordingDevice device;
    PrintCatererReport(device, CatererOrder::ByTable);
    QCOMPARE(device.recording().count(DeviceCall::StartDoc), 0);
    QCOMPARE(m_boxes->boxes.size(), 1);
    QCOMPARE(m_boxes->boxes.first().text, QStringLiteral("There are no guests to print"));
}

void TestCatererReport::commandThroughThePreview() {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QSKIP("pdftotext is not installed");
    }
    fill();
    MarkPrintSettingsFirstUse();
    const QString file = m_dir->file("previewed.pdf");
    DialogScript dialogs;
    dialogs.answerPrint(PrintDialogAnswer::previewed(PdfSetup(file)));
    // The order by keyboard: By guest, then Enter.
    bool byGuestChecked = false;
    WhenUp(QStringLiteral("CatererOrder"), [&](TemplateDialog* d) {
        // Keys reach only the active window.
        (void)QTest::qWaitForWindowActive(d, 10000);
        QTest::keyClick(d, Qt::Key_G, Qt::AltModifier);
        // The button's key presses it the way a click does, once the press
        // has been shown.
        QDeadlineTimer deadline(10000);
        while (!d->isChecked(102) && !deadline.hasExpired()) { // the By guest button
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        byGuestChecked = d->isChecked(102);
        if (!byGuestChecked) {
            d->reject(); // fails below rather than waiting for ever
            return;
        }
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
    });
    // The preview, once the whole report is in it: Print.
    const PreviewAnswer preview("print");
    CatererReportCommand(nullptr);
    QVERIFY(byGuestChecked);
    QTRY_VERIFY(!preview.pages().isEmpty());
    QTRY_VERIFY(QFileInfo(file).size() > 0);
    QVERIFY(byGuestChecked);
    QVERIFY(MissedDialogs().isEmpty());
    QCOMPARE(dialogs.printRequests().size(), 1);
    QVERIFY(dialogs.printRequests().first().allowPreview);
    const QStringList lines = pdftest::Lines(pdftest::Text(file));
    QVERIFY2(lines.contains(QStringLiteral("Ann Family1, Table 1, Salmon")),
             qPrintable(lines.join('\n')));
    QVERIFY(PrintedCounts(lines, m_mealNames)[0] == countedFromTables()[0]);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// F1 in the choice of order opens the report's topic, as the command does.
void TestCatererReport::orderChoiceHasTheReportsTopic() {
    TemplateDialog::setHelpContextSink([](quint32 context) { HelpContext = context; });
    HelpContext = 0;
    quint32 context = 0;
    WhenUp(QStringLiteral("CatererOrder"), [&](TemplateDialog* d) {
        Click(d, 102); // By guest
        context = HelpContext;
        Click(d, dlg::IdCancel);
    });
    CatererReportCommand(nullptr);
    TemplateDialog::setHelpContextSink(nullptr);
    QCOMPARE(context, helpctx::CmdPrintCatererReport);
    QCOMPARE(helpctx::ForCommand(cmd::PrintCatererReport), helpctx::CmdPrintCatererReport);
}

void TestCatererReport::tablesStayOnOnePage_data() {
    QTest::addColumn<int>("pageHeight");
    // Lines of 62 pixels: 3150 leaves 32 lines for the tables, 2046 only 15,
    // a table of this wedding taking 6 to 9 of them.
    QTest::newRow("full page") << 3150;
    QTest::newRow("short page") << 2046;
}

// Every page after the first starts with a table's heading or the totals:
// no count is printed away from its table. Only the totals, longer than a
// page here, run on over the pages.
void TestCatererReport::tablesStayOnOnePage() {
    QFETCH(int, pageHeight);
    fill();
    RecordingSetup setup;
    setup.printableHeight = pageHeight;
    RecordingDevice device(setup);
    PrintCatererReport(device, CatererOrder::ByTable);
    QVERIFY(m_boxes->boxes.isEmpty());
    const int pages = device.recording().count(DeviceCall::StartPage);
    QVERIFY(pages > 2);
    bool inTotals = false;
    for (int page = 1; page <= pages; ++page) {
        const QStringList texts = device.recording().textsOnPage(page);
        QVERIFY(texts.size() > 2);
        const QString first = texts.at(2); // after the date and the page number
        QVERIFY2(first.startsWith(QLatin1String("Table ")) || first == "Whole reception" ||
                     inTotals,
                 qPrintable(QStringLiteral("page %1 starts with %2").arg(page).arg(first)));
        inTotals = inTotals || texts.contains(QStringLiteral("Whole reception"));
    }
    // Still every count of every table.
    QCOMPARE(PrintedCounts(device.recording().texts(), m_mealNames), countedFromTables());
}

void TestCatererReport::refusedEndIsShown() {
    fill();
    RecordingDevice device;
    device.recording().failNth(DeviceCall::EndDoc, 1);
    PrintCatererReport(device, CatererOrder::ByGuest);
    QCOMPARE(m_boxes->texts().size(), 1);
    QVERIFY2(m_boxes->texts().first().contains(QLatin1String("Unable to print")),
             qPrintable(m_boxes->texts().first()));
    QCOMPARE(device.recording().count(DeviceCall::EndDoc), 1);
}

QTEST_MAIN(TestCatererReport)
#include "tst_catererreport.moc"
