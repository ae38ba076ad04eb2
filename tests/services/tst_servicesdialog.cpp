// SPDX-License-Identifier: GPL-3.0-or-later
// The vendor records and the services dialog driven as a user drives them:
// the name list of vendors, the vendor screen, its checks and mends, with
// scripted message boxes.
#include "services/Services.h"
#include "services/ServicesInfoDialog.h"
#include "services/ServicesTemplates.h"
#include "services/VendorRecords.h"

#include "device/RecordingDevice.h"
#include "help/ShowHelp.h"
#include "print/PrintDialogs.h"
#include "print/PrintSettings.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Errors.h"
#include "support/DataDir.h"
#include "support/DialogSession.h"
#include "support/ModalScript.h"
#include "support/RecordingPrinter.h"
#include "support/SaveQuestion.h"
#include "text/FieldText.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Shell.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

#include <memory>

namespace {

using namespace tmpl::mainvendor;
using dlg::IdCancel;
using dlg::IdOk;

// The shared name list's controls.
enum NameListControl : int {
    // Local names for the list's controls, because the vendor screen's control names are already
    // in scope unqualified. Being an unscoped enum, they pass as plain int IDs and also serve as
    // case labels.
    NameLines = tmpl::namelist::List,
    ListEdit = tmpl::namelist::Edit,
    ListAdd = tmpl::namelist::Add,
    ListDelete = tmpl::namelist::Delete,
    ListClose = tmpl::namelist::Close,
    ListPrint = tmpl::namelist::Print
};

// An unchecked cast: valid for the "MainVendor" screen and for the parent of the name list, but
// not for the name list itself.
ServicesInfoDialog* Vendor(TemplateDialog* d) {
    return static_cast<ServicesInfoDialog*>(d);
}

// Fills the fields that most tests need; address, phone, contact and date keep their defaults and
// are stored as such.
VendorTexts Texts(const QString& name, const QString& service = {}, const QString& quote = {},
                  const QString& notes = {}) {
    VendorTexts texts;
    texts.name = name;
    texts.service = service;
    texts.quote = quote;
    texts.notes = notes;
    return texts;
}

// Types over the whole text of a single-line edit.
void Retype(TemplateDialog* d, int id, const QString& text) {
    auto* edit = d->control<QLineEdit>(id);
    QVERIFY2(edit, qPrintable(QStringLiteral("no line edit %1").arg(id)));
    edit->setFocus();
    // With everything selected, the first key typed replaces the old text. An empty text would
    // type no key and leave the old one standing.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Picks a line of the name list and presses one of its buttons.
Script::Action Choose(const QString& line, int button) {
    // The line and the button are captured by value because the script runs the action later,
    // after the arguments are gone. Some tests also call the returned action directly, right after
    // setting up a fault.
    return [line, button](TemplateDialog* d) {
        SelectLine(d, NameLines, line);
        Click(d, button);
    };
}

} // namespace

// Most tests here follow one pattern: store vendors through Add, queue the dialogs to come in a
// Script and the answers to message boxes, run the services dialog to its end, then compare what
// is stored. The session is renewed for each test and each data row, so the first vendor added has
// ID 1.
class TestServicesDialog : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    // Records
    void tableIsCreatedOnFirstUse();
    void openingFailureShowsTheCorruptedBox();
    void servicesCommand_data();
    void servicesCommand();
    void findTakesTheFirstOfOneName();
    void notesRoundTrip_data();
    void notesRoundTrip();

    // Dialog
    void firstVendorOnAnEmptyTable();
    void editStoresAChange_data();
    void editStoresAChange();
    void deleteAsksWithTheLine_data();
    void deleteAsksWithTheLine();
    void deletingTheLastVendorLeadsToANewOne();
    void twoVendorsOfOneName_data();
    void twoVendorsOfOneName();
    void loadFailureShowsSupplierCorrupted_data();
    void loadFailureShowsSupplierCorrupted();
    void dateIsCheckedBeforeSaving();
    void cancelPaths_data();
    void cancelPaths();
    void nameListEscActsAsClose();
    void focusStartsAtTheNameAfterTheList();
    void tabIntoNotesSelectsNothing();
    void sessionEndQuestion_data();
    void sessionEndQuestion();
    void controlsAndHelp_data();
    void controlsAndHelp();
    void printFromTheNameList();

    // Mended faults
    void failedSaveKeepsTheVendor_data();
    void failedSaveKeepsTheVendor();
    void emptyNameIsRefused();
    void quoteThatIsNoAmountIsRefused_data();
    void quoteThatIsNoAmountIsRefused();
    void usedUpNumbersAddNoVendor();
    void failedDeleteKeepsTheCount();

  private:
    std::int16_t Add(const VendorTexts& texts);
    // Every stored vendor in ID order, as "ID:field text".
    QStringList Stored(vendor::Field field);
    VendorTexts StoredVendor(std::int32_t number);
    void RunServices(Script& script);

    DialogSession m_session;
};

void TestServicesDialog::init() {
    m_session.begin();
}

void TestServicesDialog::cleanup() {
    m_session.end();
}

// Stores a vendor past the dialog and returns its ID, or 0 on failure.
std::int16_t TestServicesDialog::Add(const VendorTexts& texts) {
    VendorStore store;
    if (!store.open() || !store.prepareNew()) {
        return 0;
    }
    std::int16_t id = 0;
    // The ID is placed in the record buffer by prepareNew, so it can be read before the save. The
    // true passed to save means a new record; false would update the current one.
    engine::GetShort(store.record(), vendor::ID, id);
    return store.save(texts, true) ? id : 0;
}

QStringList TestServicesDialog::Stored(vendor::Field field) {
    VendorStore store;
    QStringList values;
    if (!store.open()) {
        return {"<not open>"};
    }
    // Record numbers start at 1 and follow the key, which is the ID, hence the ID order. The store
    // is opened afresh on each call, so this sees what was really stored and not what a dialog
    // holds.
    for (std::int32_t n = 1; n <= store.vendorCount(); ++n) {
        engine::GotoRecord(store.table(), n);
        engine::ReadRecord(store.record());
        values << FieldText(store.table(), store.record(), vendor::ID) + ':' +
                      FieldText(store.table(), store.record(), field);
    }
    return values;
}

VendorTexts TestServicesDialog::StoredVendor(std::int32_t number) {
    VendorStore store;
    VendorTexts texts;
    // The number is a position in the table, not an ID; the two agree while no vendor has been
    // deleted. The order matters, as load reads whichever record is current. On failure the name
    // becomes a marker that no test expects.
    if (!store.open() || engine::GotoRecord(store.table(), number) != engine::Ok ||
        !store.load(texts)) {
        texts.name = QStringLiteral("<no vendor %1>").arg(number);
    }
    return texts;
}

void TestServicesDialog::RunServices(Script& script) {
    {
        // The block ends the dialog before the script is judged and before the caller looks at the
        // table through a store of its own.
        ServicesInfoDialog dialog(nullptr);
        QVERIFY(dialog.opened());
        dialog.exec();
    }
    // An unfinished script means that an expected dialog never came up. The report tells which.
    QVERIFY2(script.done(), qPrintable(script.report()));
}

// ---- Records -------------------------------------------------------------------------

void TestServicesDialog::tableIsCreatedOnFirstUse() {
    // Starts as true, so that a call which leaves it untouched fails the check instead of passing
    // it.
    bool exists = true;
    QCOMPARE(engine::TableExists("Vendor", exists), engine::Ok);
    QVERIFY(!exists);
    {
        VendorStore store;
        QVERIFY(store.open());
        QCOMPARE(store.vendorCount(), 0);
        QVERIFY(store.prepareNew());
        std::int16_t first = 0;
        engine::GetShort(store.record(), vendor::ID, first);
        QVERIFY(store.save(Texts("Caterer"), true));
        // The key is the ID alone: a second record with the same ID is refused.
        MessageBox::setNextAnswer(notify::AnswerOk);
        // The buffer still holds the ID used a moment ago, so this is an insert with a duplicate
        // key. It has to fail with a box and leave the count at 1.
        QVERIFY(!store.save(Texts("Copy"), true));
        QCOMPARE(Boxes(), QStringList{"Paradox Error: Key violation"});
        QCOMPARE(store.vendorCount(), 1);
        QVERIFY(first > 0);
    }
    // The refused insert above was intended; its error flag is taken back before the table is
    // opened directly.
    EngineErrorFlag = false;
    engine::TableHandle table = 0;
    QCOMPARE(engine::OpenTable("Vendor", table), engine::Ok);
    QString type;
    // Paradox type codes in field order: a number after A is the width in characters, $ is a
    // currency field, D a date and M a memo. Fields count from 1 and this list from 0, hence field
    // - 1 below. A change here is a change of the stored format.
    const QStringList expected = {"S", "A40", "A120", "A40", "A14", "$", "A40", "D", "M1"};
    for (int field = 1; field <= 9; ++field) {
        engine::FieldType(table, static_cast<engine::FieldNumber>(field), type);
        QCOMPARE(type, expected[field - 1]);
    }
    engine::CloseTable(table);
}

void TestServicesDialog::openingFailureShowsTheCorruptedBox() {
    Add(Texts("Caterer"));
    // The fault is set after the vendor is stored, because Add opens the table too and would use
    // it up.
    engine::InjectFault("OpenTable", 1, engine::TableCorrupted);
    MessageBox::setNextAnswer(notify::AnswerOk);
    ServicesInfoDialog dialog(nullptr);
    QVERIFY(!dialog.opened());
    QCOMPARE(
        Boxes(),
        QStringList{"Error...: Vendor database is corrupted.\n\rPlease re-install the software."});
    QCOMPARE(MessageBox::shown()[0].icon, notify::Icon::Stop);
    // The failing path must also take back any wait cursor; one left behind would stay over the
    // whole application.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestServicesDialog::servicesCommand_data() {
    QTest::addColumn<bool>("tableOpens");
    QTest::addColumn<bool>("damagedFile");
    QTest::newRow("the dialog runs") << true << false;
    QTest::newRow("a table that cannot be opened: no dialog") << false << false;
    QTest::newRow("a damaged table file: no dialog") << false << true;
}

// Runs the command itself rather than the dialog class. A table that cannot be opened has to end
// in the box alone, whether the engine reports the fault or the file is really unreadable.
void TestServicesDialog::servicesCommand() {
    QFETCH(bool, tableOpens);
    QFETCH(bool, damagedFile);
    Add(Texts("Caterer"));
    if (damagedFile) {
        // Add has just created this file; its content is replaced with 4096 bytes that are no
        // table.
        QFile file(m_session.dir().file("Vendor.DB"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(4096, 'x'));
    }
    Script script;
    QString caption;
    if (tableOpens) {
        script.EditLine("Caterer").On("MainVendor", [&](TemplateDialog* d) {
            caption = d->windowTitle();
            Click(d, IdCancel);
        });
        script.Press("NameList", ListClose);
    } else {
        if (!damagedFile) {
            engine::InjectFault("OpenTable", 1, engine::TableCorrupted);
        }
        MessageBox::setNextAnswer(notify::AnswerOk);
    }
    RunServicesDialog(nullptr);
    QVERIFY2(script.done(), qPrintable(script.report()));
    // The caption is filled by the script's step, so a null string shows that no vendor screen
    // came up.
    QCOMPARE(caption, tableOpens ? QString("Services Info") : QString());
    QCOMPARE(Boxes(), tableOpens ? QStringList{}
                                 : QStringList{"Error...: Vendor database is corrupted.\n\r"
                                               "Please re-install the software."});
}

void TestServicesDialog::findTakesTheFirstOfOneName() {
    // The same name is stored twice with another vendor between them, so the first and the last
    // match can be told apart by their service.
    const std::int16_t first = Add(Texts("Florist", "Roses"));
    Add(Texts("Baker", "Cake"));
    Add(Texts("Florist", "Tulips"));
    VendorStore store;
    QVERIFY(store.open());
    // The store lists names in the order of their IDs; sorting them for the user is left to the
    // list on the screen.
    QCOMPARE(store.listNames(), (QStringList{"Florist", "Baker", "Florist"}));
    QVERIFY(store.find("Florist"));
    VendorTexts texts;
    QVERIFY(store.load(texts));
    QCOMPARE(texts.service, QString("Roses"));
    std::int16_t id = 0;
    engine::GetShort(store.record(), vendor::ID, id);
    // Checks the buffer as well as the texts: later steps such as a save work on the record the
    // search made current.
    QCOMPARE(id, first);
    // A name nobody has is the engine's "not found".
    MessageBox::setNextAnswer(notify::AnswerOk);
    QVERIFY(!store.find("Nobody"));
    QCOMPARE(Boxes(), QStringList{"Paradox Error: Record was not found"});
}

void TestServicesDialog::notesRoundTrip_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("short, two lines") << "Call after 5.\r\nAsk for Jo."
                                      << "Call after 5.\r\nAsk for Jo.";
    QTest::newRow("empty") << ""
                           << "";
    // Notes are cut at 2048 characters without a message: of 3000 typed, the first 2048 are
    // stored.
    QTest::newRow("longer than the buffer") << QString(3000, 'n') << QString(2048, 'n');
}

void TestServicesDialog::notesRoundTrip() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    Add(Texts("Florist", {}, {}, typed));
    QCOMPARE(StoredVendor(1).notes, shown);
    // Saving what was read stores exactly that again.
    {
        // Loads and saves the vendor without a change. Text that gained or lost a character on
        // each such pass, at the line break or at the 2048 limit, would show in the comparison
        // after the block.
        VendorStore store;
        QVERIFY(store.open());
        QVERIFY(store.find("Florist"));
        VendorTexts texts;
        QVERIFY(store.load(texts));
        QVERIFY(store.save(texts, false));
    }
    QCOMPARE(StoredVendor(1).notes, shown);
}

// ---- Dialog ----------------------------------------------------------------------------

void TestServicesDialog::firstVendorOnAnEmptyTable() {
    Script script;
    bool straightToNew = false;
    QStringList listed;
    // With no vendor stored there is nothing to list, so the vendor screen comes first and the
    // name list follows the save.
    script
        .On("MainVendor",
            [&](TemplateDialog* d) {
                straightToNew = Vendor(d)->isNew() && d->controlText(Name).isEmpty();
                Type(d, Name, "Bella Fiori");
                Type(d, Address, "12 Rose Lane");
                // Return inside the address starts a new line instead of pressing the default
                // button; the break is stored as "\r\n".
                QTest::keyClick(d->control(Address), Qt::Key_Return);
                QTest::keyClicks(d->control(Address), "Springfield");
                Type(d, Service, "Florist");
                Type(d, Phone, "5551234");
                Type(d, Contact, "Ann Rose");
                // Typed with one decimal and expected back with two: amounts are put in their full
                // form on the way to the store.
                Type(d, Quote, "1250.5");
                Type(d, Date, "6/12/93");
                Type(d, Notes, "Peonies if in season.");
                Click(d, IdOk);
            })
        .On("NameList", [&](TemplateDialog* d) {
            listed = Lines(d, NameLines);
            Click(d, ListClose);
        });
    RunServices(script);
    QVERIFY(straightToNew);
    QCOMPARE(listed, QStringList{"Bella Fiori"});
    const VendorTexts stored = StoredVendor(1);
    QCOMPARE(stored.name, QString("Bella Fiori"));
    QCOMPARE(stored.address, QString("12 Rose Lane\r\nSpringfield"));
    QCOMPARE(stored.service, QString("Florist"));
    QCOMPARE(stored.phone, QString("555-1234")); // tidied when the focus left it
    QCOMPARE(stored.contact, QString("Ann Rose"));
    QCOMPARE(stored.quote, QString("1250.50"));
    QCOMPARE(stored.date, QString("6/12/93"));
    QCOMPARE(stored.notes, QString("Peonies if in season."));
    QVERIFY(Boxes().isEmpty());
}

// The control edited and the table field checked are given separately, as the two are numbered on
// their own. One control is changed per row, so each has to mark the screen as changed by itself.
void TestServicesDialog::editStoresAChange_data() {
    QTest::addColumn<int>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("stored");
    QTest::newRow("contact only") << int(Contact) << "Jo" << int(vendor::Contact) << "Jo";
    QTest::newRow("date only") << int(Date) << "01/05/03" << int(vendor::Date) << "1/5/03";
    QTest::newRow("quote with one decimal")
        << int(Quote) << "800.5" << int(vendor::Quote) << "800.50";
    QTest::newRow("ten phone digits")
        << int(Phone) << "5551234567" << int(vendor::Phone) << "(555) 123-4567";
}

void TestServicesDialog::editStoresAChange() {
    QFETCH(int, edit);
    QFETCH(QString, typed);
    QFETCH(int, field);
    QFETCH(QString, stored);
    Add(Texts("Baker", "Cake", "300"));
    Script script;
    script.EditLine("Baker")
        .On("MainVendor",
            [&](TemplateDialog* d) {
                QCOMPARE(d->controlText(Quote), QString("300.00"));
                // Filling the controls from the record must not count as an edit, or leaving an
                // untouched vendor would look like unsaved work.
                QVERIFY(!Vendor(d)->isChanged());
                Retype(d, edit, typed);
                QVERIFY(Vendor(d)->isChanged());
                Click(d, IdOk);
            })
        .Press("NameList", ListClose);
    RunServices(script);
    QCOMPARE(Stored(static_cast<vendor::Field>(field)), QStringList{"1:" + stored});
    // The edit must not have added a second record nor touched the name.
    QCOMPARE(Stored(vendor::Name), QStringList{"1:Baker"});
}

void TestServicesDialog::deleteAsksWithTheLine_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("left");
    // The vendors are added as Florist, Caterer, Baker but listed by name, so the expected lines
    // are alphabetical even though their IDs run the other way.
    QTest::newRow("No keeps it") << int(notify::AnswerNo)
                                 << QStringList{"Baker", "Caterer", "Florist"};
    QTest::newRow("Yes deletes it") << int(notify::AnswerYes) << QStringList{"Baker", "Florist"};
}

void TestServicesDialog::deleteAsksWithTheLine() {
    QFETCH(int, answer);
    QFETCH(QStringList, left);
    Add(Texts("Florist"));
    Add(Texts("Caterer"));
    Add(Texts("Baker"));
    Script script;
    QStringList listed;
    std::int32_t count = -1;
    MessageBox::setNextAnswer(answer);
    script.On("NameList", Choose("Caterer", ListDelete)).On("NameList", [&](TemplateDialog* d) {
        listed = Lines(d, NameLines);
        // The name list is a child of the services dialog, whose store is read here while it is
        // still open. That checks the dialog's own count and not merely the table.
        count = Vendor(qobject_cast<TemplateDialog*>(d->parentWidget()))->store().vendorCount();
        Click(d, ListClose);
    });
    RunServices(script);
    QCOMPARE(Boxes(), QStringList{"Delete?: Caterer"});
    QCOMPARE(MessageBox::shown()[0].icon, notify::Icon::Question);
    QCOMPARE(MessageBox::shown()[0].buttons, notify::Buttons::YesNo);
    QCOMPARE(listed, left);
    QCOMPARE(count, std::int32_t(left.size()));
}

void TestServicesDialog::deletingTheLastVendorLeadsToANewOne() {
    Add(Texts("Caterer"));
    Script script;
    bool fresh = false;
    MessageBox::setNextAnswer(notify::AnswerYes);
    script.On("NameList", Choose("Caterer", ListDelete)).On("MainVendor", [&](TemplateDialog* d) {
        // Three conditions together: the screen is set for a new vendor, shows no old name, and
        // the store counts none. A leftover of the deleted vendor would otherwise be saved again
        // by OK.
        fresh = Vendor(d)->isNew() && d->controlText(Name).isEmpty() &&
                Vendor(d)->store().vendorCount() == 0;
        // With no vendor left Cancel closes the dialog.
        Click(d, IdCancel);
    });
    RunServices(script);
    QVERIFY(fresh);
    QCOMPARE(Stored(vendor::Name), QStringList{});
}

void TestServicesDialog::twoVendorsOfOneName_data() {
    QTest::addColumn<int>("button");
    QTest::newRow("Edit") << int(ListEdit);
    QTest::newRow("Delete") << int(ListDelete);
    QTest::newRow("Print") << int(ListPrint);
}

// The name list hands over a name, and the lookup takes the first vendor so called. Picking the
// second "Florist" therefore reaches ID 1 with "Roses" for each of the three buttons, and "Tulips"
// stays untouched.
void TestServicesDialog::twoVendorsOfOneName() {
    QFETCH(int, button);
    Add(Texts("Florist", "Roses"));
    Add(Texts("Florist", "Tulips"));
    const RecordingPrinter printer;
    const DeviceRecording& recording = printer.recording();
    DialogScript printDialog;
    // Answers are queued just where the button asks for one: a print dialog for Print, a question
    // for Delete, neither for Edit.
    if (button == ListPrint) {
        printDialog.answerPrint(
            PrintDialogAnswer::choose(PdfSetup(m_session.dir().file("sheet.pdf"))));
    }
    if (button == ListDelete) {
        MessageBox::setNextAnswer(notify::AnswerYes);
    }
    Script script;
    QStringList listed;
    QString reached;
    script.On("NameList", [&](TemplateDialog* d) {
        listed = Lines(d, NameLines);
        // The second of the two lines.
        d->control<QListWidget>(NameLines)->setCurrentRow(1);
        Click(d, button);
    });
    // Edit passes through the vendor screen before the list returns; Delete and Print go straight
    // back to it.
    if (button == int(ListEdit)) {
        script.On("MainVendor", [&](TemplateDialog* d) {
            reached = d->controlText(Service);
            Click(d, IdCancel);
        });
    }
    script.Press("NameList", ListClose);
    RunServices(script);
    QCOMPARE(listed, (QStringList{"Florist", "Florist"}));
    switch (button) {
    case ListEdit:
        QCOMPARE(reached, QString("Roses"));
        break;
    case ListDelete:
        QCOMPARE(Stored(vendor::Service), QStringList{"2:Tulips"});
        break;
    case ListPrint:
        QVERIFY(recording.texts().contains("Roses"));
        QVERIFY(!recording.texts().contains("Tulips"));
        break;
    }
}

// The first box comes from the engine and the second from the dialog. Their order is part of what
// is checked.
void TestServicesDialog::loadFailureShowsSupplierCorrupted_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QStringList>("boxes");
    const QString corrupted =
        "Error...: Supplier file corrupted.\r\nRe-install the software and try again.";
    const QString engineBox = "Paradox Error: Invalid Blob handle";
    QTest::newRow("Edit") << int(ListEdit) << QStringList{engineBox, corrupted};
    // The question still follows; the answer No keeps the vendor.
    QTest::newRow("Delete") << int(ListDelete)
                            << QStringList{engineBox, corrupted, "Delete?: Caterer"};
    QTest::newRow("Print") << int(ListPrint) << QStringList{engineBox, corrupted};
}

void TestServicesDialog::loadFailureShowsSupplierCorrupted() {
    QFETCH(int, button);
    QFETCH(QStringList, boxes);
    Add(Texts("Caterer", "Food", {}, "Notes"));
    DialogScript printDialog; // no printer is asked for: nothing is printed
    Script script;
    bool stayed = false;
    script.On("NameList", [&](TemplateDialog* d) {
        // The notes are kept in a memo, which has to be opened when the vendor is loaded, so
        // failing that call makes the load fail. Set inside the step, it cannot hit anything the
        // dialog does earlier.
        engine::InjectFault("OpenMemoRead", 1, engine::InvalidBlobHandle);
        for (int i = 0; i < boxes.size(); ++i) {
            // One answer for each box expected. The third exists for Delete alone and is its
            // question, which is answered No.
            MessageBox::setNextAnswer(i == 2 ? notify::AnswerNo : notify::AnswerOk);
        }
        Choose("Caterer", button)(d);
    });
    if (button == int(ListEdit)) {
        // The dialog stays on its screen; after the engine failure Cancel
        // closes it.
        script.On("MainVendor", [&](TemplateDialog* d) {
            stayed = d->controlText(Name).isEmpty();
            Click(d, IdCancel);
        });
    } else {
        script.Press("NameList", ListClose);
    }
    RunServices(script);
    QCOMPARE(Boxes(), boxes);
    QCOMPARE(printDialog.printRequests().size(), 0);
    // For Edit the screen appears with an empty name: the vendor that could not be read must not
    // show up half filled. For the other buttons no vendor screen is expected and the flag keeps
    // its false.
    QCOMPARE(stayed, button == int(ListEdit));
    EngineErrorFlag = false;
    QCOMPARE(Stored(vendor::Name), QStringList{"1:Caterer"});
}

void TestServicesDialog::dateIsCheckedBeforeSaving() {
    Add(Texts("Caterer"));
    Script script;
    bool stayed = false;
    script.EditLine("Caterer")
        .On("MainVendor",
            [&](TemplateDialog* d) {
                Type(d, Contact, "Jo");
                // Set directly, with no typing, so that the text reaches the check on OK as it is.
                // Month 13 makes it invalid.
                d->setControlText(Date, "13/01/93");
                MessageBox::setNextAnswer(notify::AnswerOk);
                Click(d, IdOk);
                // The changed mark must survive the refusal; without it the contact typed before
                // could be taken for saved.
                stayed = QApplication::activeModalWidget() == d && Vendor(d)->isChanged();
                // Corrected, the vendor is stored.
                d->setControlText(Date, "12/25/93");
                // The name list comes and goes inside this click, so nothing may be asked of the
                // vendor screen after it.
                Click(d, IdOk);
            })
        .Press("NameList", ListClose);
    RunServices(script);
    QVERIFY(stayed);
    QCOMPARE(Boxes(), QStringList{"Error...: Invalid date.  Type as:\r\n      MM/DD/YY"});
    QCOMPARE(Stored(vendor::Date), QStringList{"1:12/25/93"});
    QCOMPARE(Stored(vendor::Contact), QStringList{"1:Jo"});
}

// Where Cancel leads depends on two things: whether a vendor is stored to list, and whether the
// engine has failed. A failure wins, and the dialog closes although there is a vendor.
void TestServicesDialog::cancelPaths_data() {
    QTest::addColumn<bool>("vendorStored");
    QTest::addColumn<bool>("engineFailed");
    QTest::addColumn<bool>("backToList");
    QTest::newRow("vendors left: back to the name list") << true << false << true;
    QTest::newRow("no vendor: the dialog closes") << false << false << false;
    QTest::newRow("after an engine failure: the dialog closes") << true << true << false;
}

void TestServicesDialog::cancelPaths() {
    QFETCH(bool, vendorStored);
    QFETCH(bool, engineFailed);
    QFETCH(bool, backToList);
    if (vendorStored) {
        Add(Texts("Caterer", "Food"));
    }
    Script script;
    if (vendorStored) {
        script.EditLine("Caterer");
    }
    script.On("MainVendor", [&](TemplateDialog* d) {
        Type(d, Service, " and drinks");
        if (engineFailed) {
            // A failure of an earlier command of this dialog.
            MessageBox::setNextAnswer(notify::AnswerOk);
            // Shows the engine's box and sets the error flag, just as a failed command would. The
            // Cancel below then finds the flag set.
            EngineFailed(engine::DiskFull);
        }
        // Nothing is asked and nothing stored.
        Click(d, IdCancel);
    });
    if (backToList) {
        script.Press("NameList", ListClose);
    }
    RunServices(script);
    QCOMPARE(Boxes(), engineFailed ? QStringList{"Paradox Error: Not enough disk space to "
                                                 "complete operation"}
                                   : QStringList{});
    // Reset before reading the table, or the failure staged above would carry over into the check.
    EngineErrorFlag = false;
    // The service typed on was "Food and drinks"; "Food" in the table shows that Cancel dropped
    // the change.
    QCOMPARE(Stored(vendor::Service), vendorStored ? QStringList{"1:Food"} : QStringList{});
}

void TestServicesDialog::nameListEscActsAsClose() {
    Add(Texts("Caterer"));
    Script script;
    // The single step is enough: if Escape did not close the list, exec() would not return.
    script.On("NameList", [](TemplateDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
    RunServices(script);
    QVERIFY(Boxes().isEmpty());
}

void TestServicesDialog::focusStartsAtTheNameAfterTheList() {
    Add(Texts("Caterer"));
    Script script;
    bool atNameAfterEdit = false;
    bool atNameAfterAdd = false;
    script.EditLine("Caterer")
        .On("MainVendor",
            [&](TemplateDialog* d) {
                atNameAfterEdit = QApplication::focusWidget() == d->control(Name);
                // Typing the date moves the focus away from the name before saving. Finding it at
                // the name on the next visit then means that it was put there and not simply left
                // there.
                Type(d, Date, "6/12/93");
                Click(d, IdOk);
            })
        .On("NameList", [](TemplateDialog* d) { Click(d, ListAdd); })
        .On("MainVendor",
            [&](TemplateDialog* d) {
                atNameAfterAdd = QApplication::focusWidget() == d->control(Name);
                Click(d, IdCancel);
            })
        .Press("NameList", ListClose);
    RunServices(script);
    QVERIFY(atNameAfterEdit);
    QVERIFY(atNameAfterAdd);
}

void TestServicesDialog::tabIntoNotesSelectsNothing() {
    Add(Texts("Caterer", {}, {}, "First line\r\nSecond line"));
    Script script;
    // Both start at values that fail the checks, so a step that never ran cannot pass.
    int position = -1;
    bool selected = true;
    script.EditLine("Caterer")
        .On("MainVendor",
            [&](TemplateDialog* d) {
                auto* notes = d->control<QPlainTextEdit>(Notes);
                // Prepares the opposite of what is expected: the whole text selected and the
                // cursor at its end. Entering by Tab must undo both, since a key typed over a full
                // selection would wipe the notes.
                notes->moveCursor(QTextCursor::End, QTextCursor::KeepAnchor);
                d->control(Date)->setFocus();
                QTest::keyClick(d->control(Date), Qt::Key_Tab);
                position = notes->textCursor().position();
                selected = notes->textCursor().hasSelection();
                Click(d, IdCancel);
            })
        .Press("NameList", ListClose);
    RunServices(script);
    QCOMPARE(position, 0);
    QVERIFY(!selected);
}

void TestServicesDialog::sessionEndQuestion_data() {
    // The rows come from a shared helper, which gives the columns edit, answer, agrees and stored
    // fetched below, so that dialogs asking the same question are held to the same cases.
    SaveQuestionRows("Caterer");
}

void TestServicesDialog::sessionEndQuestion() {
    QFETCH(bool, edit);
    QFETCH(int, answer);
    QFETCH(bool, agrees);
    QFETCH(QString, stored);
    Add(Texts("Caterer"));
    Script script;
    // Starts as the opposite of the expected answer, so the comparison fails if the question is
    // never reached.
    bool agreed = !agrees;
    script.EditLine("Caterer")
        .On("MainVendor",
            [&](TemplateDialog* d) {
                if (edit) {
                    Append(d, Name, "Z");
                    MessageBox::setNextAnswer(answer);
                }
                agreed = Vendor(d)->queryEndSession();
                // Cancel stores nothing, so a changed name found in the table afterwards was saved
                // by the question's answer.
                Click(d, IdCancel);
            })
        .Press("NameList", ListClose);
    RunServices(script);
    QCOMPARE(agreed, agrees);
    QCOMPARE(Stored(vendor::Name), QStringList{"1:" + stored});
    CheckSaveQuestion(edit, "Attention!: Save changes to vendor?");
}

// Name and address stop at the width of their fields, 40 and 120 characters. The phone drops the
// "x" but leaves the rest as typed. The quote lets any character in, because it is judged on
// saving, where the user is told what is wrong.
void TestServicesDialog::controlsAndHelp_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("context");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("name") << int(Name) << 2501 << QString(50, 'n') << QString(40, 'n');
    QTest::newRow("address") << int(Address) << 2502 << QString(130, 'a') << QString(120, 'a');
    QTest::newRow("service") << int(Service) << 2503 << "Music"
                             << "Music";
    QTest::newRow("phone takes only its characters") << int(Phone) << 2504 << "(555) 12x3-45"
                                                     << "(555) 123-45";
    QTest::newRow("contact") << int(Contact) << 2505 << "Jo"
                             << "Jo";
    QTest::newRow("quote keeps every typed character") << int(Quote) << 2506 << "$1,250.50"
                                                       << "$1,250.50";
    QTest::newRow("date") << int(Date) << 2507 << "6/12/93"
                          << "6/12/93";
    QTest::newRow("notes") << int(Notes) << 2508 << "Call"
                           << "Call";
}

void TestServicesDialog::controlsAndHelp() {
    QFETCH(int, id);
    QFETCH(int, context);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    Script script;
    QString text;
    script.On("MainVendor", [&](TemplateDialog* d) {
        Type(d, id, typed);
        // Read before Help is pressed. Leaving the phone moves the focus, and its text would then
        // be tidied.
        text = d->controlText(id);
        // Help opens at the context of the control last used.
        Click(d, Help);
        Click(d, IdCancel);
    });
    RunServices(script);
    QCOMPARE(text, shown);
    // Comparing the whole list also shows that one press asks for help once.
    QCOMPARE(m_session.helpRequests(), QList<quint32>{quint32(context)});
}

void TestServicesDialog::printFromTheNameList() {
    Add(Texts("Caterer", "Food", "800"));
    Add(Texts("Florist", "Flowers"));
    const RecordingPrinter printer;
    const DeviceRecording& recording = printer.recording();
    DialogScript printDialog;
    // One answer for two print requests: the first prints, and the second, left without an answer,
    // counts as cancelled.
    printDialog.answerPrint(PrintDialogAnswer::choose(PdfSetup(m_session.dir().file("sheet.pdf"))));
    Script script;
    script
        .On("NameList", Choose("Caterer", ListPrint))
        // Cancel in the print dialog prints nothing; the name list comes back.
        .On("NameList", Choose("Florist", ListPrint))
        .Press("NameList", ListClose);
    RunServices(script);
    QCOMPARE(printDialog.printRequests().size(), 2);
    // A vendor is printed whole, so the print dialog offers no range of pages.
    QVERIFY(!printDialog.printRequests()[0].allowPageRange);
    QCOMPARE(recording.texts(DeviceCall::StartDoc), QStringList{"Vendor Info"});
    const QStringList texts = recording.texts();
    QVERIFY(texts.contains("Caterer"));
    QVERIFY(texts.contains("800.00"));
    QVERIFY(!texts.contains("Florist"));
    // One finished document for two requests: the cancelled one must not even start one.
    QCOMPARE(recording.count(DeviceCall::EndDoc), 1);
}

// ---- Mended faults ----------------------------------------------------------------------

void TestServicesDialog::failedSaveKeepsTheVendor_data() {
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<QString>("operation");
    QTest::newRow("new vendor, insert fails") << true << "InsertRecord";
    QTest::newRow("stored vendor, update fails") << false << "UpdateRecord";
    QTest::newRow("notes cannot be written") << false << "WriteMemo";
}

void TestServicesDialog::failedSaveKeepsTheVendor() {
    QFETCH(bool, isNew);
    QFETCH(QString, operation);
    if (!isNew) {
        Add(Texts("Caterer"));
    }
    Script script;
    bool stayed = false;
    QString kept;
    std::int32_t count = -1;
    if (!isNew) {
        script.EditLine("Caterer");
    }
    script.On("MainVendor", [&](TemplateDialog* d) {
        Append(d, Name, "Bakery");
        Type(d, Notes, "Three tiers");
        // Set after the typing and just before OK, so that the save is the first thing to meet it.
        engine::InjectFault(qPrintable(operation), 1, engine::DiskFull);
        MessageBox::setNextAnswer(notify::AnswerOk);
        Click(d, IdOk);
        // No name list: the dialog stays on the vendor, with what was typed.
        stayed = QApplication::activeModalWidget() == d && Vendor(d)->isChanged() &&
                 Vendor(d)->isNew() == isNew;
        kept = d->controlText(Name) + '|' + d->controlText(Notes);
        // A failed insert must not be counted: 0 for a new vendor, 1 for the stored one.
        count = Vendor(d)->store().vendorCount();
        // After an engine failure Cancel closes the whole dialog, which is why no step for the
        // name list follows.
        Click(d, IdCancel);
    });
    RunServices(script);
    QVERIFY(stayed);
    QCOMPARE(kept, QString(isNew ? "Bakery|Three tiers" : "CatererBakery|Three tiers"));
    QCOMPARE(count, isNew ? 0 : 1);
    QCOMPARE(Boxes(), QStringList{"Paradox Error: Not enough disk space to complete operation"});
    EngineErrorFlag = false;
    QCOMPARE(Stored(vendor::Name), isNew ? QStringList{} : QStringList{"1:Caterer"});
}

void TestServicesDialog::emptyNameIsRefused() {
    Script script;
    bool refused = false;
    script
        .On("MainVendor",
            [&](TemplateDialog* d) {
                Type(d, Service, "Music");
                // Blanks alone count as no name. They stay in the control after the refusal, so
                // "Band" is typed behind them and the stored name is "   Band": the check ignores
                // blanks, but the save does not strip them.
                Type(d, Name, "   ");
                MessageBox::setNextAnswer(notify::AnswerOk);
                Click(d, IdOk);
                // The refusal also moves the focus to the name, where the user has to type.
                refused = QApplication::activeModalWidget() == d && Vendor(d)->isChanged() &&
                          QApplication::focusWidget() == d->control(Name);
                Type(d, Name, "Band");
                Click(d, IdOk);
            })
        .Press("NameList", ListClose);
    RunServices(script);
    QVERIFY(refused);
    QCOMPARE(Boxes(), QStringList{"Error...: Please enter the vendor's name."});
    QCOMPARE(MessageBox::shown()[0].icon, notify::Icon::Stop);
    QCOMPARE(Stored(vendor::Name), QStringList{"1:   Band"});
    QCOMPARE(Stored(vendor::Service), QStringList{"1:Music"});
}

void TestServicesDialog::quoteThatIsNoAmountIsRefused_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("box"); // empty: taken
    QTest::addColumn<QString>("stored");
    const QString noAmount = "The quote is not an amount.\r\n"
                             "Type it with at most one decimal point, as 1250.50.";
    QTest::newRow("two points") << "1.250.50" << noAmount << "";
    QTest::newRow("a point alone") << "." << noAmount << "";
    QTest::newRow("an exponent") << "1e308" << noAmount << "";
    QTest::newRow("a currency mark and a thousands separator") << "$1,250.50" << noAmount << "";
    // The limit counts both cents, typed or not: 12345678901234.5 has 14 digits before the point,
    // which makes 16 and is refused. In the next row 13 digits and two cents make 15, the most
    // allowed.
    QTest::newRow("sixteen digits")
        << "12345678901234.5"
        << "\"12345678901234.5\" has more digits than an amount keeps to the cent (at most 15, "
           "the cents included)."
        << "";
    QTest::newRow("fifteen digits") << "1234567890123.45"
                                    << ""
                                    << "1234567890123.45";
    QTest::newRow("whole amount") << "1250"
                                  << ""
                                  << "1250.00";
    QTest::newRow("point first") << ".5"
                                 << ""
                                 << "0.50";
    QTest::newRow("a minus counts") << "-5"
                                    << ""
                                    << "-5.00";
    // A third decimal is rounded to the cent with halves going up: 12.345 becomes 12.35 and 0.005
    // becomes 0.01.
    QTest::newRow("three decimals: half up") << "12.345"
                                             << ""
                                             << "12.35";
    QTest::newRow("half a cent: up") << "0.005"
                                     << ""
                                     << "0.01";
    QTest::newRow("spaces around, a point at the end") << " 12. "
                                                       << ""
                                                       << "12.00";
    // Leaving the quote empty is allowed and is stored as zero, so the table does not tell "no
    // quote" from a quote of 0.00.
    QTest::newRow("no quote") << ""
                              << ""
                              << "0.00";
}

void TestServicesDialog::quoteThatIsNoAmountIsRefused() {
    QFETCH(QString, typed);
    QFETCH(QString, box);
    QFETCH(QString, stored);
    // An expected box stands for a refusal, and an empty one means that the quote is taken. The
    // rest of the test branches on this.
    const bool refused = !box.isEmpty();
    Script script;
    bool stayed = false;
    QString kept;
    script.On("MainVendor", [&](TemplateDialog* d) {
        Type(d, Name, "Band");
        Type(d, Quote, typed);
        if (refused) {
            MessageBox::setNextAnswer(notify::AnswerOk);
        }
        Click(d, IdOk);
        // Saved, the vendor's name list has come and gone inside the click.
        if (refused) {
            stayed = QApplication::activeModalWidget() == d &&
                     QApplication::focusWidget() == d->control(Quote);
            kept = d->controlText(Quote);
            Click(d, IdCancel);
        }
    });
    // A refused quote leaves the table empty, so Cancel ends the dialog and no name list comes; a
    // saved one leads to the list.
    if (!refused) {
        script.Press("NameList", ListClose);
    }
    RunServices(script);
    QCOMPARE(stayed, refused);
    QCOMPARE(Boxes(), refused ? QStringList{"Error...: " + box} : QStringList{});
    if (refused) {
        QCOMPARE(kept, typed); // nothing typed is dropped
    }
    // Refused means that no vendor at all is stored, not one with its quote left out.
    QCOMPARE(Stored(vendor::Quote), refused ? QStringList{} : QStringList{"1:" + stored});
}

// With every vendor number used, Add says so, prepares nothing and brings
// the name list back.
void TestServicesDialog::usedUpNumbersAddNoVendor() {
    // Stored first, while there are still numbers to give out. It also makes the dialog start at
    // the name list, where Add can be pressed.
    Add(Texts("Caterer"));
    DialogSession::UseUpNumbers(wedd::VendorID);
    // A check that fails inside the helper returns from the helper alone. Asking here stops the
    // test before it runs with numbers still free.
    if (QTest::currentTestFailed()) {
        return;
    }
    Script script;
    script.PressAnswered("NameList", ListAdd, notify::AnswerOk).Press("NameList", ListClose);
    RunServices(script);
    QCOMPARE(Boxes(), QStringList{"Error...: Every service number up to 32767 has been used: no "
                                  "more can be added."});
    QCOMPARE(Stored(vendor::Name), QStringList{"1:Caterer"});
}

void TestServicesDialog::failedDeleteKeepsTheCount() {
    Add(Texts("Caterer"));
    Add(Texts("Florist"));
    Script script;
    std::int32_t count = -1;
    // Answers are used in the order they are queued: Yes for the question, then OK for the
    // engine's box.
    MessageBox::setNextAnswer(notify::AnswerYes);
    MessageBox::setNextAnswer(notify::AnswerOk);
    script.On("NameList", [](TemplateDialog* d) {
        // Set in the step itself, immediately before the delete that it is meant to stop.
        engine::InjectFault("DeleteCurrent", 1, engine::TableWriteProtected);
        Choose("Caterer", ListDelete)(d);
    });
    script.On("NameList", [&](TemplateDialog* d) {
        // The count is read from the store the dialog is using. It must still be 2: lowered before
        // the delete was known to have worked, it would no longer match the table.
        count = Vendor(qobject_cast<TemplateDialog*>(d->parentWidget()))->store().vendorCount();
        Click(d, ListClose);
    });
    RunServices(script);
    QCOMPARE(count, 2);
    QCOMPARE(Boxes().size(), 2);
    QCOMPARE(Boxes()[0], QString("Delete?: Caterer"));
    QVERIFY(Boxes()[1].startsWith("Paradox Error: "));
    // Taken back before the table is read, so that the last check sees both vendors as they are
    // stored.
    EngineErrorFlag = false;
    QCOMPARE(Stored(vendor::Name), (QStringList{"1:Caterer", "2:Florist"}));
}

QTEST_MAIN(TestServicesDialog)
#include "tst_servicesdialog.moc"
