// SPDX-License-Identifier: GPL-3.0-or-later
// Address labels on label sheets: where every label lands on the device at
// two resolutions, the start label and the sheet breaks, the printer offsets,
// the families chosen, long addresses made smaller and cut, the outline test
// page, and the PDF each preset prints.
#include "cards/LabelSheets.h"
#include "device/PainterDevice.h"
#include "device/RecordingDevice.h"
#include "guests/GuestRecords.h"
#include "print/PdfText.h"
#include "print/PrintSettings.h"
#include "store/Catalogue.h"
#include "store/Notify.h"
#include "store/Schema.h"
#include "support/DataDir.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

RecordingDevice::Setup AtDpi(int dpi) {
    RecordingDevice::Setup setup;
    setup.dpiX = setup.dpiY = dpi;
    setup.printableWidth = 8 * dpi;
    setup.printableHeight = 11 * dpi;
    return setup;
}

QVector<LabelAddress> Families(int count) {
    QVector<LabelAddress> families;
    for (int n = 1; n <= count; ++n) {
        families.append({QStringLiteral("Family%1 (#%1)").arg(n),
                         QStringLiteral("Family %1\r\n%1 Main St").arg(n)});
    }
    return families;
}

LabelJob JobOn(SheetPreset preset, int start = 1) {
    LabelJob job;
    job.sheet = PresetSheet(preset);
    job.startLabel = start;
    job.font.faceName = QStringLiteral("Times New Roman");
    return job;
}

QStringList g_boxes;
int RecordBox(const QString& text, const QString&, notify::Icon, notify::Buttons) {
    g_boxes << text;
    return notify::AnswerOk;
}

} // namespace

Q_DECLARE_METATYPE(SheetPreset)
Q_DECLARE_METATYPE(LabelSheet)
Q_DECLARE_METATYPE(FamilyFilter)
Q_DECLARE_METATYPE(PrintRect)

class TestLabelSheets : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void presetRectangles_data();
    void presetRectangles();
    void presetsFillTheirPages();
    void customSheetProblems_data();
    void customSheetProblems();
    void offsetsAndPrintableOrigin_data();
    void offsetsAndPrintableOrigin();
    void paperOfTheChosenPrinter();
    void startLabelAndSheetBreaks_data();
    void startLabelAndSheetBreaks();
    void familiesFilter_data();
    void familiesFilter();
    void noGuestTable();
    void longAddressesShrinkThenCut_data();
    void longAddressesShrinkThenCut();
    void notFittedBox();
    void refusedPageEndsTheJob();
    void outlineTestPage();
    void presetPdfs_data();
    void presetPdfs();

  private:
    std::unique_ptr<DataDir> m_dir;
};

void TestLabelSheets::init() {
    g_boxes.clear();
    notify::SetHandler(RecordBox);
}

void TestLabelSheets::cleanup() {
    CloseLongLivedTables();
    m_dir.reset();
    notify::SetHandler(nullptr);
}

// Positions worked out by hand from the sheets' published figures, to the
// nearest device unit. For example Avery 5160 label 14 (row 5, column 2):
// left 3/16 + 2.75 = 2.9375 in, 881.25 at 300 dpi; top 0.5 + 4 = 4.5 in.
// Avery L7160 label 11 (row 4, column 2): left 7.25 + 66.04 = 73.29 mm =
// 2.88543 in, 865.6 at 300 dpi; top 15.15 + 3 x 38.1 = 129.45 mm = 5.09646 in,
// 1528.9 at 300 dpi.
void TestLabelSheets::presetRectangles_data() {
    QTest::addColumn<SheetPreset>("preset");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("label");
    QTest::addColumn<PrintRect>("rect");
    struct Row {
        const char* name;
        SheetPreset preset;
        int dpi;
        int label;
        PrintRect rect;
    };
    const Row rows[] = {
        {"5160 first 300", SheetPreset::Avery5160, 300, 1, {56, 150, 844, 450}},
        {"5160 middle 300", SheetPreset::Avery5160, 300, 14, {881, 1350, 1669, 1650}},
        {"5160 last 300", SheetPreset::Avery5160, 300, 30, {1706, 2850, 2494, 3150}},
        {"5160 first 600", SheetPreset::Avery5160, 600, 1, {113, 300, 1688, 900}},
        {"5160 middle 600", SheetPreset::Avery5160, 600, 14, {1763, 2700, 3338, 3300}},
        {"5160 last 600", SheetPreset::Avery5160, 600, 30, {3413, 5700, 4988, 6300}},
        {"5163 first 300", SheetPreset::Avery5163, 300, 1, {47, 150, 1247, 750}},
        {"5163 middle 300", SheetPreset::Avery5163, 300, 6, {1303, 1350, 2503, 1950}},
        {"5163 last 300", SheetPreset::Avery5163, 300, 10, {1303, 2550, 2503, 3150}},
        {"5163 first 600", SheetPreset::Avery5163, 600, 1, {94, 300, 2494, 1500}},
        {"5163 middle 600", SheetPreset::Avery5163, 600, 6, {2606, 2700, 5006, 3900}},
        {"5163 last 600", SheetPreset::Avery5163, 600, 10, {2606, 5100, 5006, 6300}},
        {"L7160 first 300", SheetPreset::AveryL7160, 300, 1, {86, 179, 836, 629}},
        {"L7160 middle 300", SheetPreset::AveryL7160, 300, 11, {866, 1529, 1616, 1979}},
        {"L7160 last 300", SheetPreset::AveryL7160, 300, 21, {1646, 2879, 2396, 3329}},
        {"L7160 first 600", SheetPreset::AveryL7160, 600, 1, {171, 358, 1671, 1258}},
        {"L7160 middle 600", SheetPreset::AveryL7160, 600, 11, {1731, 3058, 3231, 3958}},
        {"L7160 last 600", SheetPreset::AveryL7160, 600, 21, {3291, 5758, 4791, 6658}},
        {"L7163 first 300", SheetPreset::AveryL7163, 300, 1, {55, 179, 1225, 629}},
        {"L7163 middle 300", SheetPreset::AveryL7163, 300, 8, {1255, 1529, 2425, 1979}},
        {"L7163 last 300", SheetPreset::AveryL7163, 300, 14, {1255, 2879, 2425, 3329}},
        {"L7163 first 600", SheetPreset::AveryL7163, 600, 1, {110, 358, 2451, 1258}},
        {"L7163 middle 600", SheetPreset::AveryL7163, 600, 8, {2510, 3058, 4851, 3958}},
        {"L7163 last 600", SheetPreset::AveryL7163, 600, 14, {2510, 5758, 4851, 6658}},
    };
    for (const Row& row : rows) {
        QTest::newRow(row.name) << row.preset << row.dpi << row.label << row.rect;
    }
}

void TestLabelSheets::presetRectangles() {
    QFETCH(SheetPreset, preset);
    QFETCH(int, dpi);
    QFETCH(int, label);
    QFETCH(PrintRect, rect);
    const PrintRect got = LabelRect(PresetSheet(preset), label, dpi, dpi);
    QCOMPARE(got.left, rect.left);
    QCOMPARE(got.top, rect.top);
    QCOMPARE(got.right, rect.right);
    QCOMPARE(got.bottom, rect.bottom);
}

// Every preset is a sheet the checks accept, with as many labels as its name
// says, and its last label ends where the page's bottom margin begins.
void TestLabelSheets::presetsFillTheirPages() {
    const int perSheet[] = {30, 10, 21, 14};
    int n = 0;
    for (const SheetPreset preset : kPresets) {
        const LabelSheet sheet = PresetSheet(preset);
        QVERIFY2(SheetProblem(sheet).isEmpty(), qPrintable(PresetName(preset)));
        QCOMPARE(sheet.perSheet(), perSheet[n++]);
        QVERIFY(PresetName(preset).contains(QString::number(sheet.perSheet()) +
                                            QStringLiteral(" per sheet")));
        const double bottom = sheet.pageHeight - sheet.topMargin -
                              (sheet.rows - 1) * sheet.verticalPitch - sheet.labelHeight;
        QVERIFY2(qAbs(bottom - sheet.topMargin) < 1e-9, qPrintable(PresetName(preset)));
    }
    QCOMPARE(PresetName(SheetPreset::Avery5160),
             QStringLiteral("Avery 5160: 30 per sheet, 2\u215C \u00D7 1 in"));
    QVERIFY(!SheetProblem(PresetSheet(SheetPreset::Custom)).isEmpty());
}

void TestLabelSheets::customSheetProblems_data() {
    QTest::addColumn<LabelSheet>("sheet");
    QTest::addColumn<bool>("accepted");
    const LabelSheet good{SheetUnit::Millimetres, 210, 297, 8, 3, 70, 36, 4.5, 0, 70, 36};
    QTest::newRow("edge to edge") << good << true;
    LabelSheet sheet = good;
    sheet.labelWidth = 71; // three of them are wider than the page
    QTest::newRow("overlapping") << sheet << false;
    sheet = good;
    sheet.horizontalPitch = 71;
    QTest::newRow("off the page") << sheet << false;
    sheet = good;
    sheet.rows = 0;
    QTest::newRow("no rows") << sheet << false;
    sheet = good;
    sheet.labelHeight = 0;
    QTest::newRow("no height") << sheet << false;
    sheet = good;
    sheet.topMargin = -1;
    QTest::newRow("negative margin") << sheet << false;
    sheet = good;
    sheet.rows = 1;
    sheet.verticalPitch = 0; // one row needs no pitch
    QTest::newRow("one row") << sheet << true;
    sheet = PresetSheet(SheetPreset::Avery5160);
    sheet.unit = SheetUnit::Millimetres; // inch figures read as millimetres still fit
    QTest::newRow("unit") << sheet << true;
}

void TestLabelSheets::customSheetProblems() {
    QFETCH(LabelSheet, sheet);
    QFETCH(bool, accepted);
    QCOMPARE(SheetProblem(sheet).isEmpty(), accepted);
}

void TestLabelSheets::offsetsAndPrintableOrigin_data() {
    QTest::addColumn<int>("dpi");
    QTest::addColumn<double>("across");
    QTest::addColumn<double>("down");
    QTest::addColumn<QPoint>("origin");
    QTest::addColumn<PrintRect>("rect");
    // Avery 5160 label 1. 2 mm = 0.07874 in, -1.5 mm = -0.05906 in:
    // left (0.1875 + 0.07874) x 300 = 79.87, top (0.5 - 0.05906) x 300 = 132.28,
    // right (2.8125 + 0.07874) x 300 = 867.37, bottom (1.5 - 0.05906) x 300 = 432.28.
    QTest::newRow("300") << 300 << 2.0 << -1.5 << QPoint(0, 0) << PrintRect{80, 132, 867, 432};
    QTest::newRow("300 margins") << 300 << 2.0 << -1.5 << QPoint(38, 38)
                                 << PrintRect{42, 94, 829, 394};
    // At 600 dpi: 159.74, 264.57, 1734.74, 864.57.
    QTest::newRow("600") << 600 << 2.0 << -1.5 << QPoint(0, 0) << PrintRect{160, 265, 1735, 865};
    // Left and up: (0.1875 - 0.19685) x 300 = -2.8: the label starts off the area.
    QTest::newRow("negative") << 300 << -5.0 << 0.0 << QPoint(0, 0) << PrintRect{-3, 150, 785, 450};
}

void TestLabelSheets::offsetsAndPrintableOrigin() {
    QFETCH(int, dpi);
    QFETCH(double, across);
    QFETCH(double, down);
    QFETCH(QPoint, origin);
    QFETCH(PrintRect, rect);
    const LabelPlacement placement{across, down, origin};
    const PrintRect got = LabelRect(PresetSheet(SheetPreset::Avery5160), 1, dpi, dpi, placement);
    QCOMPARE(got.left, rect.left);
    QCOMPARE(got.top, rect.top);
    QCOMPARE(got.right, rect.right);
    QCOMPARE(got.bottom, rect.bottom);
}

// A device that is not the printer itself (the print preview stands in for
// it) answers with the paper of the printer the print dialog chose.
void TestLabelSheets::paperOfTheChosenPrinter() {
    RecordingDevice device(AtDpi(300));
    ThePrintSettings().device.reset();
    QCOMPARE(PrintableOriginOf(device), QPoint());
    QVERIFY(!PaperInchesOf(device));
    PrinterSetup chosen = PdfSetup(QStringLiteral("unused.pdf"));
    chosen.pageLayout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                    QMarginsF(0.25, 0.5, 0.25, 0.5), QPageLayout::Inch);
    ThePrintSettings().device = chosen;
    const QPoint origin = PrintableOriginOf(device);
    const std::optional<QSizeF> paper = PaperInchesOf(device);
    ThePrintSettings().device.reset();
    QCOMPARE(origin, QPoint(75, 150)); // 1/4 and 1/2 in at 300 dpi
    QVERIFY(paper);
    QCOMPARE(qRound(paper->width() * 100), 827);   // 210 mm
    QCOMPARE(qRound(paper->height() * 100), 1169); // 297 mm
}

void TestLabelSheets::startLabelAndSheetBreaks_data() {
    QTest::addColumn<int>("families");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("firstOfSecondPage"); // the family that opens page 2, 0: none
    QTest::newRow("40 from 7") << 40 << 7 << 2 << 25;
    QTest::newRow("24 from 7 fill the sheet") << 24 << 7 << 1 << 0;
    QTest::newRow("25 from 7") << 25 << 7 << 2 << 25;
    QTest::newRow("30 from 1") << 30 << 1 << 1 << 0;
    QTest::newRow("61 from 1") << 61 << 1 << 3 << 31;
    QTest::newRow("1 from 30") << 1 << 30 << 1 << 0;
}

void TestLabelSheets::startLabelAndSheetBreaks() {
    QFETCH(int, families);
    QFETCH(int, start);
    QFETCH(int, pages);
    QFETCH(int, firstOfSecondPage);
    RecordingDevice device(AtDpi(300));
    const LabelJob job = JobOn(SheetPreset::Avery5160, start);
    const LabelPrintResult result = PrintAddressLabels(device, job, Families(families));
    QVERIFY(result.printed);
    QCOMPARE(result.pages, pages);
    const DeviceRecording& recording = device.recording();
    QCOMPARE(recording.count(DeviceCall::StartPage), pages);
    QCOMPARE(recording.count(DeviceCall::EndPage), pages);
    QCOMPARE(recording.count(DeviceCall::EndDoc), 1);
    QCOMPARE(recording.texts(DeviceCall::StartDoc), QStringList{QStringLiteral("Address labels")});
    QCOMPARE(recording.count(DeviceCall::TextOut), 2 * families);
    // The first family sits on the start label: label 7 is the first of the
    // third row (top 0.5 + 2 = 2.5 in = 750), its text inside a margin of
    // 1/16 in (19 units) from the left edge at 56.
    const DeviceCall* first = recording.findText(QStringLiteral("Family 1"));
    QVERIFY(first);
    QCOMPARE(first->page, 1);
    const PrintRect startRect = LabelRect(job.sheet, start, 300, 300);
    QCOMPARE(first->point.x(), startRect.left + 19);
    QVERIFY(first->point.y() > startRect.top && first->point.y() < startRect.bottom);
    if (start == 7) {
        QCOMPARE(startRect.left, 56);
        QCOMPARE(startRect.top, 750);
    }
    for (const DeviceCall& call : recording.callsOf(DeviceCall::TextOut)) {
        QVERIFY(call.inPage);
    }
    if (firstOfSecondPage != 0) {
        const DeviceCall* opening =
            recording.findText(QStringLiteral("Family %1").arg(firstOfSecondPage));
        QVERIFY(opening);
        QCOMPARE(opening->page, 2);
        QCOMPARE(opening->point.x(), 56 + 19); // label 1 again
        QVERIFY(opening->point.y() > 150 && opening->point.y() < 450);
        const DeviceCall* before =
            recording.findText(QStringLiteral("Family %1").arg(firstOfSecondPage - 1));
        QVERIFY(before);
        QCOMPARE(before->page, 1);
        QCOMPARE(before->point.x(), 1706 + 19); // label 30, the last of the sheet
        QVERIFY(before->point.y() > 2850 && before->point.y() < 3150);
    }
}

void TestLabelSheets::familiesFilter_data() {
    QTest::addColumn<FamilyFilter>("filter");
    QTest::addColumn<QStringList>("families");
    // Entered as: 1 Carter (ceremony), 2 Adams (reception, announcement),
    // 3 Baker (none), 4 Adams (ceremony, reception), 5 Ávila (none); listed
    // by last name as people sort them, equal names in the order entered.
    QTest::newRow("all") << FamilyFilter::All
                         << QStringList{"Adams (#2)", "Adams (#4)", "Ávila (#5)", "Baker (#3)",
                                        "Carter (#1)"};
    QTest::newRow("ceremony") << FamilyFilter::Ceremony << QStringList{"Adams (#4)", "Carter (#1)"};
    QTest::newRow("reception") << FamilyFilter::Reception
                               << QStringList{"Adams (#2)", "Adams (#4)"};
    QTest::newRow("announcement") << FamilyFilter::Announcement << QStringList{"Adams (#2)"};
}

void TestLabelSheets::familiesFilter() {
    QFETCH(FamilyFilter, filter);
    QFETCH(QStringList, families);
    m_dir = std::make_unique<DataDir>();
    QVERIFY(m_dir->ok());
    QVERIFY(OpenWeddingRecord());
    {
        GuestStore store;
        QVERIFY(store.OpenGuestTables());
        const struct {
            const char* name;
            std::uint16_t bits;
        } entered[] = {
            {"Carter", guest::InviteCeremony},
            {"Adams", guest::InviteReception | guest::SendAnnouncement},
            {"Baker", guest::GuestOfBride},
            {"Adams", guest::InviteCeremony | guest::InviteReception},
            {"Ávila", guest::GuestOfGroom},
        };
        for (const auto& family : entered) {
            MemberList members;
            const QString name = QString::fromUtf8(family.name);
            QVERIFY(store.addFamily(name, name + QStringLiteral(" family\r\n1 Elm St"), {},
                                    family.bits, members));
        }
    }
    QVector<LabelAddress> addresses;
    QVERIFY(LabelAddresses(filter, addresses));
    QStringList names;
    for (const LabelAddress& address : addresses) {
        names << address.family;
        QCOMPARE(address.address, address.family.section(QLatin1Char(' '), 0, 0) +
                                      QStringLiteral(" family\r\n1 Elm St"));
    }
    QCOMPARE(names, families);
    QVERIFY(g_boxes.isEmpty());
}

void TestLabelSheets::noGuestTable() {
    m_dir = std::make_unique<DataDir>();
    QVERIFY(m_dir->ok());
    QVector<LabelAddress> addresses{{QStringLiteral("left over"), QString()}};
    QVERIFY(LabelAddresses(FamilyFilter::All, addresses));
    QVERIFY(addresses.isEmpty());
    QVERIFY(!QFile::exists(m_dir->file(QStringLiteral("Guest.DB"))));
    QVERIFY(g_boxes.isEmpty());
}

// On Avery 5160 label 1 at 300 dpi the text area runs from 75 to 825 across
// (750 units) and from 169 to 431 down (262 units). The recording device's
// fonts are monospaced: n points are n/72 x 300 units high, rounded (12: 50,
// 11: 46, 10: 42, 6: 25), each character 2/5 of that wide (20, 18, 16, 10).
void TestLabelSheets::longAddressesShrinkThenCut_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("points");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("firstY");
    const QString ellipsis = kCutMark;
    QTest::newRow("fits") << QStringLiteral("Ana Baker\r\n12 Main St\r\nSpringfield")
                          << int(FittedLabel::Fits) << 12
                          << QStringList{"Ana Baker", "12 Main St", "Springfield"}
                          << 169 + (262 - 3 * 50) / 2;
    // 45 characters: 900 at 12 points, 810 at 11, 720 at 10.
    QTest::newRow("wide line") << QString(45, QLatin1Char('x')) << int(FittedLabel::Smaller) << 10
                               << QStringList{QString(45, QLatin1Char('x'))}
                               << 169 + (262 - 42) / 2;
    // Six lines: 300 high at 12 points, 276 at 11, 252 at 10.
    QTest::newRow("six lines") << QStringLiteral("a\r\nb\r\nc\r\nd\r\ne\r\nf")
                               << int(FittedLabel::Smaller) << 10
                               << QStringList{"a", "b", "c", "d", "e", "f"} << 169 + 5;
    // 100 characters are 1000 wide even at 6 points: 74 of them and the mark.
    QTest::newRow("cut across") << QString(100, QLatin1Char('y')) << int(FittedLabel::Cut) << 6
                                << QStringList{QString(74, QLatin1Char('y')) + ellipsis}
                                << 169 + (262 - 25) / 2;
    // The cut never splits a character of two units: 74 units would end in
    // half of the emoji, so 73 are kept.
    const QString emoji = QStringLiteral("\U0001F600");
    QTest::newRow("cut whole characters")
        << QString(73, QLatin1Char('y')) + emoji + QString(30, QLatin1Char('y'))
        << int(FittedLabel::Cut) << 6 << QStringList{QString(73, QLatin1Char('y')) + ellipsis}
        << 169 + (262 - 25) / 2;
    // Twelve lines at 6 points: room for ten (250 of 262), the tenth marked.
    QStringList twelve;
    for (int n = 1; n <= 12; ++n) {
        twelve << QStringLiteral("L%1").arg(n);
    }
    QStringList ten = twelve.mid(0, 10);
    ten.last() += ellipsis;
    QTest::newRow("cut down") << twelve.join(QStringLiteral("\r\n")) << int(FittedLabel::Cut) << 6
                              << ten << 169 + 6;
}

void TestLabelSheets::longAddressesShrinkThenCut() {
    QFETCH(QString, address);
    QFETCH(int, outcome);
    QFETCH(int, points);
    QFETCH(QStringList, lines);
    QFETCH(int, firstY);
    RecordingDevice device(AtDpi(300));
    const LabelJob job = JobOn(SheetPreset::Avery5160);
    const QVector<LabelAddress> families{{QStringLiteral("Long (#1)"), address},
                                         {QStringLiteral("Next (#2)"), QStringLiteral("N")}};
    const LabelPrintResult result = PrintAddressLabels(device, job, families);
    QVERIFY(result.printed);
    QCOMPARE(result.smaller,
             outcome == FittedLabel::Smaller ? QStringList{"Long (#1)"} : QStringList());
    QCOMPARE(result.cut, outcome == FittedLabel::Cut ? QStringList{"Long (#1)"} : QStringList());

    const QVector<DeviceCall> texts = device.recording().callsOf(DeviceCall::TextOut);
    QCOMPARE(texts.size(), lines.size() + 1);
    const PrintRect area{75, 169, 825, 431};
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const DeviceCall& call = texts[i];
        QCOMPARE(call.text, lines[i]);
        QVERIFY(call.font.has_value());
        QCOMPARE(call.font->height, -qRound(points * 300 / 72.0));
        QCOMPARE(call.font->faceName, QStringLiteral("Times New Roman"));
        const int height = std::abs(call.font->height);
        const int width = static_cast<int>(call.text.size()) * (height * 2 / 5);
        QCOMPARE(call.point.x(), area.left);
        QCOMPARE(call.point.y(), firstY + static_cast<int>(i) * height);
        // Nothing reaches past the label's text area.
        QVERIFY2(call.point.x() + width <= area.right, qPrintable(call.describe()));
        QVERIFY2(call.point.y() + height <= area.bottom, qPrintable(call.describe()));
    }
    // The next family is on label 2, in the full size again.
    QCOMPARE(texts.last().text, QStringLiteral("N"));
    QCOMPARE(texts.last().point.x(), 881 + 19); // label 2: 2.9375 in = 881
    QCOMPARE(texts.last().font->height, -50);
}

void TestLabelSheets::notFittedBox() {
    LabelPrintResult result;
    QVERIFY(NotFittedText(result).isEmpty());
    result.cut = QStringList{"Baker (#12)"};
    result.smaller = QStringList{"Adams (#3)", "Carter (#7)"};
    QCOMPARE(NotFittedText(result),
             QStringLiteral("These addresses did not fit their labels and were cut:\n"
                            "Baker (#12)\n\n"
                            "These addresses were printed smaller to fit their labels:\n"
                            "Adams (#3)\nCarter (#7)"));
}

// A page the printer refuses shows the spooler error and abandons the
// document; the families after it are not drawn.
void TestLabelSheets::refusedPageEndsTheJob() {
    RecordingDevice device(AtDpi(300));
    device.recording().failNth(DeviceCall::StartPage, 2);
    const LabelPrintResult result =
        PrintAddressLabels(device, JobOn(SheetPreset::Avery5163), Families(15));
    QVERIFY(!result.printed);
    QCOMPARE(g_boxes, QStringList{QStringLiteral("Spooler error.  Unable to print.")});
    QCOMPARE(device.recording().count(DeviceCall::AbortDoc), 1);
    QCOMPARE(device.recording().count(DeviceCall::EndDoc), 0);
    QCOMPARE(device.recording().count(DeviceCall::TextOut), 2 * 10);
}

void TestLabelSheets::outlineTestPage() {
    RecordingDevice device(AtDpi(600));
    const LabelPlacement placement{1.0, 0.0, QPoint(75, 75)};
    QVERIFY(PrintLabelOutlines(device, PresetSheet(SheetPreset::AveryL7163), placement));
    const DeviceRecording& recording = device.recording();
    QCOMPARE(recording.count(DeviceCall::StartPage), 1);
    QCOMPARE(recording.count(DeviceCall::EndDoc), 1);
    QCOMPARE(recording.count(DeviceCall::TextOut), 0);
    QCOMPARE(recording.count(DeviceCall::DrawText), 0);
    const QVector<DeviceCall> outlines = recording.callsOf(DeviceCall::Rectangle);
    QCOMPARE(outlines.size(), 14);
    // Label 1: (4.65 + 1) mm = 0.22244 in, 133.46 at 600 dpi, less 75; top
    // 358 - 75; right (103.75 + 1) mm = 4.12402 in = 2474.4; bottom 1258 - 75.
    QCOMPARE(outlines.first().rect, (PrintRect{133 - 75, 358 - 75, 2474 - 75, 1258 - 75}));
    // Label 14: (106.25 + 1) mm = 4.22244 in = 2533.46; (205.35 + 1) mm = 8.12402 in = 4874.4.
    QCOMPARE(outlines.last().rect, (PrintRect{2533 - 75, 5758 - 75, 4874 - 75, 6658 - 75}));
    for (const DeviceCall& call : outlines) {
        QVERIFY(call.inPage);
    }
}

void TestLabelSheets::presetPdfs_data() {
    QTest::addColumn<SheetPreset>("preset");
    QTest::addColumn<bool>("a4");
    QTest::newRow("5160") << SheetPreset::Avery5160 << false;
    QTest::newRow("5163") << SheetPreset::Avery5163 << false;
    QTest::newRow("L7160") << SheetPreset::AveryL7160 << true;
    QTest::newRow("L7163") << SheetPreset::AveryL7163 << true;
}

// Each preset to a PDF file: the addresses read back with pdftotext, and the
// test page looked at: its outlines lie where the sheet's figures put them
// on the paper (the PDF's printable area starts 1/8 in inside the paper).
void TestLabelSheets::presetPdfs() {
    QFETCH(SheetPreset, preset);
    QFETCH(bool, a4);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) {
        QSKIP("poppler-utils (pdftotext, pdftoppm) is not installed");
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto setupFor = [&](const QString& name) {
        PrinterSetup setup = PdfSetup(dir.filePath(name));
        if (a4) {
            setup.pageLayout =
                QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                            QMarginsF(0.125, 0.125, 0.125, 0.125), QPageLayout::Inch);
        }
        return setup;
    };
    const LabelSheet sheet = PresetSheet(preset);
    {
        PainterDevice device(setupFor(QStringLiteral("labels.pdf")));
        LabelJob job = JobOn(preset, 2);
        job.placement.printableOrigin = PrintableOriginOf(device);
        QCOMPARE(job.placement.printableOrigin, QPoint(38, 38)); // 1/8 in at 300 dpi: 37.5
        const QVector<LabelAddress> families{
            {QStringLiteral("Adams (#1)"), QStringLiteral("Mr and Mrs Adams\r\n4 Rose Lane")},
            {QStringLiteral("Baker (#2)"), QStringLiteral("The Bakers\r\n9 Mill Road")},
            {QStringLiteral("Carter (#3)"), QStringLiteral("Ms Carter\r\n1 High Street")}};
        const LabelPrintResult result = PrintAddressLabels(device, job, families);
        QVERIFY(result.printed);
        QVERIFY(result.cut.isEmpty() && result.smaller.isEmpty());
    }
    const QString labels = dir.filePath(QStringLiteral("labels.pdf"));
    QCOMPARE(pdftest::PageCount(labels), 1);
    const QStringList lines = pdftest::Lines(pdftest::Text(labels));
    for (const char* line : {"Mr and Mrs Adams", "4 Rose Lane", "The Bakers", "9 Mill Road",
                             "Ms Carter", "1 High Street"}) {
        QVERIFY2(lines.contains(QString::fromLatin1(line)), qPrintable(lines.join(" | ")));
    }

    {
        PainterDevice device(setupFor(QStringLiteral("outlines.pdf")));
        LabelPlacement placement;
        placement.printableOrigin = PrintableOriginOf(device);
        QVERIFY(PrintLabelOutlines(device, sheet, placement));
    }
    const QImage page = pdftest::PageImage(dir.filePath(QStringLiteral("outlines.pdf")), 1, 100);
    QVERIFY(!page.isNull());
    // 100 pixels to the inch on the paper, from its own top-left corner (A4,
    // 8.27 x 11.69 in, comes out with its part pixels filled up).
    QCOMPARE(page.size(), a4 ? QSize(827, 1170) : QSize(850, 1100));
    const double perInch = sheet.unitsPerInch();
    const auto dark = [&](double x, double y) {
        const int px = qBound(0, int(x * 100), page.width() - 1);
        const int py = qBound(0, int(y * 100), page.height() - 1);
        int darkest = 255;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint p(qBound(0, px + dx, page.width() - 1),
                               qBound(0, py + dy, page.height() - 1));
                darkest = std::min(darkest, qGray(page.pixel(p)));
            }
        }
        return darkest < 160;
    };
    const double left = sheet.leftMargin / perInch;
    const double top = sheet.topMargin / perInch;
    const double width = sheet.labelWidth / perInch;
    const double height = sheet.labelHeight / perInch;
    // The first label's top and left edges at their middles; the last label's
    // bottom and right edges; nothing in the middle of a label.
    QVERIFY(dark(left + width / 2, top));
    QVERIFY(dark(left, top + height / 2));
    const double lastLeft = left + (sheet.columns - 1) * sheet.horizontalPitch / perInch;
    const double lastTop = top + (sheet.rows - 1) * sheet.verticalPitch / perInch;
    QVERIFY(dark(lastLeft + width, lastTop + height / 2));
    QVERIFY(dark(lastLeft + width / 2, lastTop + height));
    QVERIFY(!dark(left + width / 2, top + height / 2));
    QVERIFY(!dark(left + width / 2, top - 0.1));
}

QTEST_MAIN(TestLabelSheets)
#include "tst_labelsheets.moc"
