// SPDX-License-Identifier: GPL-3.0-or-later
// The "Address labels" dialog and its command: the sheet figures it shows
// and takes, its refusals, the choices kept in the settings file between
// runs, and the labels or the test page printed through the print dialog.
#include "cards/LabelSheetDialog.h"
#include "device/RecordingDevice.h"
#include "guests/GuestRecords.h"
#include "print/PrintDialogs.h"
#include "print/PrintPreview.h"
#include "print/PrintSettings.h"
#include "store/Schema.h"
#include "support/DialogSession.h"
#include "support/ModalScript.h"
#include "support/PreviewAnswer.h"
#include "toolkit/HelpContexts.h"
#include "toolkit/Shell.h"
#include "support/TemporaryDirOnUse.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace tmpl::labelsheet;

// Drives the label sheet dialog and its print command, with other dialogs, boxes and the printer
// replaced by prepared answers and a recording device. One reference choice, valid in every field,
// serves the settings, refusal and OK tests, which change or retype it and compare the whole
// result. The command tests queue their answers first, because the command runs through its
// dialogs, preview and printing before it returns; only then do they look at the requests, boxes,
// drawing calls and files left behind. Each test starts from a fresh session with no settings
// file, so none depends on another's choices.
Q_DECLARE_METATYPE(LabelSheetChoice)

namespace {

// A choice that passes every check yet uses a custom sheet, non-zero offsets and the test page, so
// a field lost on the way through the settings or the dialog shows up in a comparison. Start label
// 5 lies within the sheet's 7 x 2 = 14 labels.
LabelSheetChoice SomeChoice() {
    LabelSheetChoice choice;
    choice.preset = SheetPreset::Custom;
    // In order: unit, page width and height, rows, columns, label width and height, top and left
    // margin, across and down pitch. The sheet fits its page: across, 0.15625 + 4.1875 + 4 =
    // 8.34375 of 8.5 in; down, 0.25 + 6 x 1.5 + 1.5 = 10.75 of 11 in.
    choice.custom = {SheetUnit::Inches, 8.5, 11, 7, 2, 4, 1.5, 0.25, 0.15625, 4.1875, 1.5};
    choice.families = FamilyFilter::Reception;
    choice.startLabel = 5;
    choice.horizontalOffsetMm = 1.5;
    choice.verticalOffsetMm = -0.5;
    choice.testPage = true;
    return choice;
}

} // namespace

// Qt Test runs the private slots in the order declared, with init() and cleanup() around each test
// and around each data row. A slot ending in _data fills the table for the slot of the same name
// without that ending.
class TestLabelSheetDialog : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void choicesKeptBetweenRuns();
    void unusableSettingsFallBack_data();
    void unusableSettingsFallBack();
    void presetsShownCustomEditable();
    void okRefuses_data();
    void okRefuses();
    void okTakesTheChoices();
    void helpShowsTheTopic();
    void commandPrintsTheLabels();
    void commandPrintsTheTestPage();
    void cancelPrintsNothing();
    void previewClosedPrintsNothing();
    void sheetLargerThanThePaperAsks_data();
    void sheetLargerThanThePaperAsks();

  private:
    // The path must match where NewSettings() writes below the directory set in initTestCase();
    // choicesKeptBetweenRuns() checks that a file really appears here. Without that check, the
    // missing file that cancelPrintsNothing() expects would prove nothing.
    QString settingsFile() const {
        return m_config.filePath(QStringLiteral("orvelle-wedding-planner/planner.ini"));
    }
    void addFamily(const QString& name, const QString& address, std::uint16_t bits);

    // Lasts for the whole run, while m_session is begun and ended around each test; the settings
    // file is therefore removed separately in cleanup().
    TemporaryDirOnUse m_config;
    DialogSession m_session;
};

// QSettings::setPath() affects only QSettings objects created afterwards, so it has to run before
// the first NewSettings().
void TestLabelSheetDialog::initTestCase() {
    QVERIFY(m_config.isValid());
    // The settings file of these tests lives in the test's own directory.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config.path());
}

void TestLabelSheetDialog::init() {
    m_session.begin();
    MarkPrintSettingsFirstUse();
}

// Takes back what a test may have left for the next one. The empty factory matters to
// sheetLargerThanThePaperAsks(), which needs real PDF files rather than a recording, and removing
// the settings file lets the next command open with the default choice.
void TestLabelSheetDialog::cleanup() {
    SetPrintDeviceFactoryForTests({});
    m_session.end();
    QFile::remove(settingsFile());
}

// Writes one family through a store that lives only for this call, so the test holds no store open
// when the command reads the families. The bits say which events the family is invited to; 0 means
// none.
void TestLabelSheetDialog::addFamily(const QString& name, const QString& address,
                                     std::uint16_t bits) {
    GuestStore store;
    QVERIFY(store.OpenGuestTables());
    MemberList members;
    QVERIFY(store.addFamily(name, address, {}, bits, members));
}

void TestLabelSheetDialog::choicesKeptBetweenRuns() {
    {
        // The block destroys this QSettings at its end, which writes pending changes to disk. The
        // load further down then goes through a new object, as in a second run of the program.
        const std::unique_ptr<QSettings> settings(NewSettings());
        // With nothing stored yet, loading yields the default choice.
        QCOMPARE(LoadLabelSheetChoice(*settings), LabelSheetChoice());
        SaveLabelSheetChoice(*settings, SomeChoice());
    }
    QVERIFY(QFile::exists(settingsFile()));
    const std::unique_ptr<QSettings> settings(NewSettings());
    QCOMPARE(LoadLabelSheetChoice(*settings), SomeChoice());
}

// Each row spoils one key of a saved SomeChoice() and gives the choice expected back. Only what
// depends on the bad key returns to its default; the remaining fields keep their saved values.
void TestLabelSheetDialog::unusableSettingsFallBack_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // QFETCH can carry this type only because it is declared as a metatype at the top.
    QTest::addColumn<LabelSheetChoice>("expected");
    LabelSheetChoice expected = SomeChoice();
    // One bad figure discards the whole custom sheet, and the preset with it, since Custom would
    // have no usable figures. Start label 5 survives because the Avery 5160 has 30 labels.
    expected.preset = SheetPreset::Avery5160;
    expected.custom = LabelSheetChoice().custom;
    QTest::newRow("custom sheet not whole") << "Rows"
                                            << "0" << expected;
    QTest::newRow("labels off the page") << "LabelWidth"
                                         << "40" << expected;
    // An unknown preset number leaves the custom figures intact: they are valid on their own and
    // stay ready for the next time Custom is picked.
    expected = SomeChoice();
    expected.preset = SheetPreset::Avery5160;
    QTest::newRow("no such sheet") << "Sheet"
                                   << "9" << expected;
    // The start label is checked against the sheet loaded with it: the custom sheet has 14 labels,
    // so 15 falls back to 1, although it would do on a sheet of 30.
    expected = SomeChoice();
    expected.startLabel = 1;
    QTest::newRow("start past the sheet") << "StartLabel"
                                          << "15" << expected;
    QTest::newRow("start not a number") << "StartLabel"
                                        << "seven" << expected;
    // The two offsets are judged separately: 35 mm is beyond the 20 mm limit and becomes 0, while
    // the down offset of -0.5 stays. The text "nan" must be refused too, as a NaN converts as a
    // number but fails every ordinary range comparison.
    expected = SomeChoice();
    expected.horizontalOffsetMm = 0;
    QTest::newRow("offset too far") << "AcrossOffset"
                                    << "35" << expected;
    QTest::newRow("offset not a number") << "AcrossOffset"
                                         << "nan" << expected;
    expected = SomeChoice();
    expected.families = FamilyFilter::All;
    QTest::newRow("no such families") << "Families"
                                      << "4" << expected;
}

void TestLabelSheetDialog::unusableSettingsFallBack() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(LabelSheetChoice, expected);
    const std::unique_ptr<QSettings> settings(NewSettings());
    SaveLabelSheetChoice(*settings, SomeChoice());
    // Overwrites a single key after a complete valid save, so the fallback can come from nothing
    // but that key.
    settings->setValue(QStringLiteral("AddressLabels/") + key, value);
    QCOMPARE(LoadLabelSheetChoice(*settings), expected);
}

// Picking a preset fills the fields with its figures and unit and locks them. The custom figures
// are held apart meanwhile: they come back unchanged after two presets have been shown.
void TestLabelSheetDialog::presetsShownCustomEditable() {
    LabelSheetChoice choice;
    choice.preset = SheetPreset::AveryL7163;
    choice.custom = SomeChoice().custom;
    LabelSheetDialog dialog(choice);
    auto* sheets = dialog.control<QComboBox>(Sheet);
    QCOMPARE(sheets->count(), 5);
    QCOMPARE(sheets->currentText(),
             QStringLiteral("Avery L7163: 14 per sheet, 99.1 \u00D7 38.1 mm"));
    QCOMPARE(sheets->itemText(4), QStringLiteral("Custom"));
    QCOMPARE(dialog.controlText(LeftMargin), QStringLiteral("4.65"));
    QCOMPARE(dialog.controlText(AcrossPitch), QStringLiteral("101.6"));
    QVERIFY(dialog.isChecked(Millimetres));
    QVERIFY(!dialog.control(PageWidth)->isEnabled());

    sheets->setCurrentIndex(0);
    QCOMPARE(dialog.controlText(LabelWidth), QStringLiteral("2.625"));
    QCOMPARE(dialog.controlText(LeftMargin), QStringLiteral("0.1875"));
    QCOMPARE(dialog.controlText(Rows), QStringLiteral("10"));
    QVERIFY(dialog.isChecked(Inches));

    // The 7 rows and the 1.5 in height are those passed in with the choice, not the 5160 figures
    // on show just before.
    sheets->setCurrentIndex(4);
    QVERIFY(dialog.control(PageWidth)->isEnabled());
    QVERIFY(dialog.control(Inches)->isEnabled());
    QCOMPARE(dialog.controlText(Rows), QStringLiteral("7"));
    QCOMPARE(dialog.controlText(LabelHeight), QStringLiteral("1.5"));
}

// The sheet column is an index in the combo box: 0 is Avery 5160 with 30 labels, 3 is Avery L7163
// with 14 and 4 is Custom. The control ids are cast because a value streamed into a row must have
// exactly the column's type.
void TestLabelSheetDialog::okRefuses_data() {
    QTest::addColumn<int>("sheet");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("box");
    QTest::newRow("start 0") << 0 << int(StartLabel) << "0"
                             << "Please enter a start label from 1 to 30.";
    QTest::newRow("start 31") << 0 << int(StartLabel) << "31"
                              << "Please enter a start label from 1 to 30.";
    QTest::newRow("start 15 of 14") << 3 << int(StartLabel) << "15"
                                    << "Please enter a start label from 1 to 14.";
    QTest::newRow("offset") << 0 << int(DownOffset) << "-21"
                            << "Please enter offsets from -20 to 20 mm.";
    QTest::newRow("offset text") << 0 << int(AcrossOffset) << "1.2.3"
                                 << "Please enter offsets from -20 to 20 mm.";
    // Two labels of 4 3/16 in at a pitch of 4 3/16 in from 5/32 in reach 8.53 in.
    QTest::newRow("custom too wide") << 4 << int(LabelWidth) << "4.1875"
                                     << "The labels do not fit on the page.";
    // At 4.5 in the labels overlap, being wider than the 4.1875 in pitch, and also run off the
    // page: 0.15625 + 4.1875 + 4.5 = 8.84 in. Expecting this text alone fixes the order of the
    // checks, overlap before fit. The row above uses a width equal to the pitch, so only the fit
    // can fail there.
    QTest::newRow("custom overlapping")
        << 4 << int(LabelWidth) << "4.5"
        << "The pitches must be at least the label's width and height, or the labels would "
           "overlap.";
    QTest::newRow("custom no columns") << 4 << int(Columns) << ""
                                       << "Please enter from 1 to 100 rows and columns.";
}

void TestLabelSheetDialog::okRefuses() {
    QFETCH(int, sheet);
    QFETCH(int, id);
    QFETCH(QString, text);
    QFETCH(QString, box);
    LabelSheetChoice choice;
    choice.custom = SomeChoice().custom;
    LabelSheetDialog dialog(choice);
    // The sheet comes first, because changing it refills the figures and would wipe out the text
    // typed next.
    dialog.control<QComboBox>(Sheet)->setCurrentIndex(sheet);
    dialog.setControlText(id, text);
    // The answer must be waiting before the click, since the refusal box opens while OK is being
    // handled.
    MessageBox::setNextAnswer(notify::AnswerOk);
    Click(&dialog, dlg::IdOk);
    QCOMPARE(Boxes(), QStringList{QStringLiteral("Address labels: ") + box});
    QVERIFY(dialog.result() != QDialog::Accepted);
    // A refused OK leaves the choice as it was passed in, including the sheet picked above and the
    // fields that were valid.
    QCOMPARE(dialog.choice(), choice);
    MessageBox::reset();
}

// Help asks for the topic with the command's own context number and leaves the dialog open, so it
// must not end with a result of accepted.
void TestLabelSheetDialog::helpShowsTheTopic() {
    LabelSheetDialog dialog{LabelSheetChoice()};
    auto* help = dialog.control<QPushButton>(Help);
    QVERIFY(help);
    QCOMPARE(help->text(), QStringLiteral("&Help"));
    Click(&dialog, Help);
    QCOMPARE(m_session.helpRequests(), QList<quint32>{helpctx::CmdPrintAddressLabels});
    QCOMPARE(HelpContext, quint32(helpctx::CmdPrintAddressLabels));
    QVERIFY(dialog.result() != QDialog::Accepted);
}

void TestLabelSheetDialog::okTakesTheChoices() {
    LabelSheetDialog dialog{LabelSheetChoice()};
    // Custom has to be chosen before typing: the figures are locked for a preset, and changing the
    // sheet would replace them.
    dialog.control<QComboBox>(Sheet)->setCurrentIndex(4);
    const LabelSheet custom = SomeChoice().custom;
    dialog.setChecked(Millimetres, false);
    dialog.setChecked(Inches, true);
    dialog.setControlText(PageWidth, "8.5");
    dialog.setControlText(PageHeight, "11");
    dialog.setControlText(Rows, "7");
    dialog.setControlText(Columns, "2");
    dialog.setControlText(LabelWidth, "4");
    dialog.setControlText(LabelHeight, "1.5");
    dialog.setControlText(TopMargin, "0.25");
    dialog.setControlText(LeftMargin, "0.15625");
    dialog.setControlText(AcrossPitch, "4.1875");
    dialog.setControlText(DownPitch, "1.5");
    dialog.setChecked(AllFamilies, false);
    dialog.setChecked(Reception, true);
    dialog.setControlText(StartLabel, "5");
    dialog.setControlText(AcrossOffset, "1.5");
    dialog.setControlText(DownOffset, "-0.5");
    dialog.setChecked(TestPage, true);
    Click(&dialog, dlg::IdOk);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.choice().custom, custom);
    // Compares every field at once, so the values typed above must stay in step with SomeChoice().
    QCOMPARE(dialog.choice(), SomeChoice());
}

// Labels from label 7 of an Avery 5160 sheet: the dialog, the report font,
// the printer; the choice is kept; the address too long for its label is
// listed in the box afterwards.
void TestLabelSheetDialog::commandPrintsTheLabels() {
    addFamily("Baker", "The Bakers\r\n9 Mill Road", guest::InviteCeremony);
    // An address holds at most 80 characters: in one line they are 800 units
    // wide at 6 points, more than the label's 750.
    addFamily("Adams", QString(80, QLatin1Char('w')), guest::InviteCeremony);
    addFamily("Carter", "Ms Carter", guest::InviteReception);
    auto recording = std::make_shared<DeviceRecording>();
    // The lambda holds its own share of the recording, as does each device made from it, so the
    // calls can still be read once the command has destroyed its device.
    SetPrintDeviceFactoryForTests([recording](const PrinterSetup&) -> std::unique_ptr<PrintDevice> {
        return std::make_unique<RecordingDevice>(recording);
    });
    DialogScript dialogs;
    dialogs.answerFont(FontDialogAnswer::choose(QStringLiteral("Liberation Sans")));
    dialogs.answerPrint(PrintDialogAnswer::choose(PdfSetup(m_session.dir().file("labels.pdf"))));
    Script script;
    script.On("AddressLabels", [](TemplateDialog* dialog) {
        dialog->setControlText(StartLabel, QStringLiteral("7"));
        Click(dialog, Ceremony);
        // Set before OK is clicked, because the command then runs on to the closing box without
        // returning to the test.
        MessageBox::setNextAnswer(notify::AnswerOk); // the box after printing
        Click(dialog, dlg::IdOk);
    });
    PreviewAnswer preview("print");
    PrintAddressLabelsCommand(nullptr);
    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY(!preview.pages().isEmpty()); // the pages went through the preview
    QCOMPARE(dialogs.fontRequests().size(), 1);
    QCOMPARE(dialogs.printRequests().size(), 1);
    QCOMPARE(recording->texts(DeviceCall::StartDoc), QStringList{"Address labels"});
    // 80 letters at 800 units are 10 units each, so a 750-unit line has room for 75. Cutting to 74
    // letters leaves 10 units for the mark.
    const DeviceCall* adams = recording->findText(QString(74, QLatin1Char('w')) + kCutMark);
    const DeviceCall* baker = recording->findText(QStringLiteral("The Bakers"));
    QVERIFY(adams && baker);
    QVERIFY(!recording->findText(QStringLiteral("Ms Carter")));
    QCOMPARE(adams->font->faceName, QStringLiteral("Liberation Sans"));
    // Adams on label 7 (left 56, top 750), Baker on label 8 (left 881), on
    // the paper; the PDF printer chosen prints from 1/8 in (38) inside it.
    QCOMPARE(adams->point.x(), 56 - 38 + 19);
    QVERIFY(adams->point.y() > 750 - 38 && adams->point.y() < 1050 - 38);
    QCOMPARE(baker->point.x(), 881 - 38 + 19);
    // Adams was the second family added, hence #2, though it is printed first.
    QCOMPARE(Boxes(), QStringList{QStringLiteral(
                          "Address labels: These addresses did not fit their labels and were "
                          "cut:\nAdams (#2)")});
    const std::unique_ptr<QSettings> settings(NewSettings());
    const LabelSheetChoice kept = LoadLabelSheetChoice(*settings);
    QCOMPARE(kept.startLabel, 7);
    QCOMPARE(kept.families, FamilyFilter::Ceremony);
    MessageBox::reset();
}

// The test page asks for no font and prints only outlines, with the offsets.
void TestLabelSheetDialog::commandPrintsTheTestPage() {
    auto recording = std::make_shared<DeviceRecording>();
    SetPrintDeviceFactoryForTests([recording](const PrinterSetup&) -> std::unique_ptr<PrintDevice> {
        return std::make_unique<RecordingDevice>(recording);
    });
    DialogScript dialogs;
    dialogs.answerPrint(PrintDialogAnswer::choose(PdfSetup(m_session.dir().file("test.pdf"))));
    Script script;
    script.On("AddressLabels", [](TemplateDialog* dialog) {
        dialog->control<QComboBox>(Sheet)->setCurrentIndex(1); // Avery 5163
        Click(dialog, TestPage);
        dialog->setControlText(AcrossOffset, QStringLiteral("2"));
        Click(dialog, dlg::IdOk);
    });
    PreviewAnswer preview("print");
    PrintAddressLabelsCommand(nullptr);
    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY(!preview.pages().isEmpty());
    QVERIFY(dialogs.fontRequests().isEmpty());
    QCOMPARE(recording->count(DeviceCall::StartPage), 1);
    QCOMPARE(recording->count(DeviceCall::TextOut), 0);
    const QVector<DeviceCall> outlines = recording->callsOf(DeviceCall::Rectangle);
    // The Avery 5163 holds 10 labels, and the test page outlines all of them on one page.
    QCOMPARE(outlines.size(), 10);
    // 5/32 in + 2 mm = 0.23499 in: 70.5 at 300 dpi; (4 5/32 in + 2 mm) = 1270.5;
    // less the PDF printer's margin of 1/8 in (38).
    QCOMPARE(outlines.first().rect, (PrintRect{70 - 38, 150 - 38, 1270 - 38, 750 - 38}));
}

void TestLabelSheetDialog::cancelPrintsNothing() {
    addFamily("Baker", "The Bakers", 0);
    DialogScript dialogs;
    Script script;
    script.Press("AddressLabels", dlg::IdCancel);
    PrintAddressLabelsCommand(nullptr);
    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY(dialogs.fontRequests().isEmpty());
    QVERIFY(dialogs.printRequests().isEmpty());
    // The choice is stored only once the dialog is accepted. The check relies on cleanup() having
    // removed the file after the test before.
    QVERIFY(!QFile::exists(settingsFile()));
}

void TestLabelSheetDialog::sheetLargerThanThePaperAsks_data() {
    QTest::addColumn<int>("answer");
    // Says what the second print dialog gets: empty means none may appear, "cancel" cancels it,
    // and anything else is the file to print to on Letter paper. An empty printedInto means that
    // nothing is printed.
    QTest::addColumn<QString>("then");
    QTest::addColumn<QString>("printedInto");
    QTest::newRow("yes") << int(notify::AnswerYes) << ""
                         << "a4.pdf";
    // No: the print dialog comes back, for paper the sheet fits.
    QTest::newRow("no, then Letter") << int(notify::AnswerNo) << "letter.pdf"
                                     << "letter.pdf";
    QTest::newRow("no, then cancel") << int(notify::AnswerNo) << "cancel"
                                     << "";
}

// An Avery 5160 sheet (US Letter) on A4 paper: its right column would run
// past the paper's edge.
void TestLabelSheetDialog::sheetLargerThanThePaperAsks() {
    QFETCH(int, answer);
    QFETCH(QString, then);
    QFETCH(QString, printedInto);
    const QString file = m_session.dir().file("a4.pdf");
    PrinterSetup a4 = PdfSetup(file);
    a4.pageLayout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                QMarginsF(0.125, 0.125, 0.125, 0.125), QPageLayout::Inch);
    DialogScript dialogs;
    dialogs.answerPrint(PrintDialogAnswer::choose(a4));
    if (then == "cancel") {
        dialogs.answerPrint(PrintDialogAnswer::cancelled());
    } else if (!then.isEmpty()) {
        dialogs.answerPrint(PrintDialogAnswer::choose(PdfSetup(m_session.dir().file(then))));
    }
    Script script;
    script.On("AddressLabels", [answer](TemplateDialog* dialog) {
        dialog->setChecked(TestPage, true);
        // One answer is enough in every row: Letter paper fits the sheet and raises no second
        // question, and a cancelled print dialog ends the command.
        MessageBox::setNextAnswer(answer);
        Click(dialog, dlg::IdOk);
    });
    PreviewAnswer preview("print");
    PrintAddressLabelsCommand(nullptr);
    QVERIFY2(script.done(), qPrintable(script.report()));
    QCOMPARE(dialogs.printRequests().size(), then.isEmpty() ? 1 : 2);
    // Every prepared print answer must have been used, so a No that failed to bring the dialog
    // back would show here as well.
    QCOMPARE(dialogs.pendingAnswers(), 0);
    // The preview opens only once the paper is settled; after the cancelled second dialog there
    // are no pages.
    QCOMPARE(preview.pages().isEmpty(), printedInto.isEmpty());
    // Each figure is held to its unit: the box never breaks "8.5 x 11 in".
    QCOMPARE(Boxes(), QStringList{QStringLiteral(
                          "Address labels: The label sheet is 8.5\u00A0\u00D7\u00A011\u00A0in, "
                          "larger than the paper chosen (8.27\u00A0\u00D7\u00A011.69\u00A0in): "
                          "labels at its edges would be cut off.\nPrint anyway?")});
    // Checks both names in each row, so that after a No nothing is left in the A4 file chosen
    // first.
    for (const QString& name : {QStringLiteral("a4.pdf"), QStringLiteral("letter.pdf")}) {
        QCOMPARE(QFile::exists(m_session.dir().file(name)), name == printedInto);
    }
    MessageBox::reset();
}

// Closing the preview prints nothing, and no box follows.
void TestLabelSheetDialog::previewClosedPrintsNothing() {
    addFamily("Adams", QString(80, QLatin1Char('w')), 0);
    auto recording = std::make_shared<DeviceRecording>();
    SetPrintDeviceFactoryForTests([recording](const PrinterSetup&) -> std::unique_ptr<PrintDevice> {
        return std::make_unique<RecordingDevice>(recording);
    });
    DialogScript dialogs;
    dialogs.answerFont(FontDialogAnswer::accept());
    dialogs.answerPrint(PrintDialogAnswer::choose(PdfSetup(m_session.dir().file("none.pdf"))));
    Script script;
    script.Press("AddressLabels", dlg::IdOk);
    PreviewAnswer preview("close");
    PrintAddressLabelsCommand(nullptr);
    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY(!preview.pages().isEmpty());
    // Not even a document may be started on the printer: the device must have received no call at
    // all.
    QVERIFY(recording->calls.isEmpty());
    QVERIFY(Boxes().isEmpty());
}

// Supplies main(), which runs the slots of the class. The .moc include below is needed because a
// Q_OBJECT class defined in a .cpp file has its generated code compiled in there.
QTEST_MAIN(TestLabelSheetDialog)
#include "tst_labelsheetdialog.moc"
