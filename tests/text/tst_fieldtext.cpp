// SPDX-License-Identifier: GPL-3.0-or-later
// Field values as text and back, the number readers and writers, today's
// date and the two-digit years.
#include "store/Engine.h"
#include "store/Errors.h"
#include "store/Notify.h"
#include "store/TestHooks.h"
#include "support/BoxLog.h"
#include "support/DataDir.h"
#include "text/FieldText.h"

#include <QRegularExpression>
#include <QtTest>
#include <memory>

namespace {

// The fields of the test table, one of each type.
enum Field : engine::FieldNumber { Name = 1, Count, Amount, Number, When, Notes };

// Fixes the window of two-digit years for the tests that don't set their own date: 2026 - 80 =
// 1946 up to 2026 + 19 = 2045. The rows with the years 45, 46, 1940, 2045 and 2046 depend on it.
const QDate kToday(2026, 6, 1);

} // namespace

// Each test row gets a new data directory with an empty table "Conv" and one cleared record
// buffer. The tests fill a field through the engine and read it with FieldText, or fill it with
// PutFieldText and read it through the engine, so that the two directions don't vouch for each
// other.
class TestFieldText : public QObject {
    Q_OBJECT

  private slots:
    void wholeCharactersAtACut_data();
    void wholeCharactersAtACut();
    void initTestCase();
    void init();
    void cleanup();

    void blankFields_data();
    void blankFields();
    void fieldText_data();
    void fieldText();
    void putFieldText_data();
    void putFieldText();
    void putDate_data();
    void putDate();
    void memoIsNotConverted();
    void dateRoundTrip();
    void faultInFieldText_data();
    void faultInFieldText();
    void faultInPutFieldText_data();
    void faultInPutFieldText();
    void failureIsSticky();

    void parseNumber_data();
    void parseNumber();
    void numberText_data();
    void numberText();
    void todayText_data();
    void todayText();
    void todayFollowsTheClockAgain();
    void expandTwoDigitYear_data();
    void expandTwoDigitYear();
    void typedDateValid_data();
    void typedDateValid();
    void acceptedDatesAreStoredAsChecked();
    void formatPhoneText_data();
    void formatPhoneText();

  private:
    // Shares its name with the test slot putDate() but takes an argument; as it is not a slot, Qt
    // Test doesn't run it as a test.
    void putDate(const QDate& date, engine::FieldNumber field = When);
    QDate storedDate(engine::FieldNumber field = When);
    bool blank(engine::FieldNumber field);

    // Must outlive the two handles below, so cleanup() closes them before it lets the directory
    // go.
    std::unique_ptr<DataDir> m_dir;
    engine::TableHandle m_table = 0;
    engine::RecordHandle m_record = 0;
    std::unique_ptr<BoxLog> m_log; // records every box shown
};

void TestFieldText::initTestCase() {
    // Made once, before the first init(), which already uses the log. It stays for the whole run
    // and is emptied between tests.
    m_log = std::make_unique<BoxLog>();
}

void TestFieldText::init() {
    m_dir = std::make_unique<DataDir>();
    QVERIFY(m_dir->ok());
    // The position in these lists is the field number, so names and types must stay in the order
    // of the Field enum, which starts at 1: "When" is fifth and so field 5, of type "D".
    const QStringList names{"Name", "Count", "Amount", "Number", "When", "Notes"};
    const QStringList types{"A25", "S", "$", "N", "D", "M1"};
    QCOMPARE(engine::CreateTable("Conv", names, types), engine::Ok);
    QCOMPARE(engine::OpenTable("Conv", m_table), engine::Ok);
    QCOMPARE(engine::OpenRecord(m_table, m_record), engine::Ok);
    QCOMPARE(engine::ClearRecord(m_record), engine::Ok);
    // Set for each test anew, because some tests move the date and cleanup() puts the test
    // settings back.
    SetTodayForTests(kToday);
    // The log is shared by the whole run, and the tests of failures count exactly one box.
    m_log->boxes.clear();
}

void TestFieldText::cleanup() {
    // An injected fault or a set date must not reach the next test. The sticky error flag has to
    // be clear again by then too, or the next conversions would fail without a box.
    ResetTestHooks();
    // Zero means that the handle was not opened, as when init() stopped at a failed check before
    // reaching it.
    if (m_record) {
        engine::CloseRecord(m_record);
    }
    if (m_table) {
        engine::CloseTable(m_table);
    }
    // Back to zero, so that a later cleanup() doesn't close a handle a second time.
    m_record = 0;
    m_table = 0;
    // Comes last, when the table and the record are closed and nothing in the directory is in use.
    m_dir.reset();
}

// Stores a date straight through the engine, without the text conversion under test. A failed
// check here leaves just this helper; the calling test runs on, though it is already marked as
// failed.
void TestFieldText::putDate(const QDate& date, engine::FieldNumber field) {
    engine::Date value = 0;
    // The engine takes month, day, year, while QDate's constructor takes year, month, day.
    QCOMPARE(engine::EncodeDate(date.month(), date.day(), date.year(), value), engine::Ok);
    QCOMPARE(engine::PutDate(m_record, field, value), engine::Ok);
}

// Reads the date back without FieldText. If the engine fails, the result is an invalid QDate,
// which cannot equal a valid expected date.
QDate TestFieldText::storedDate(engine::FieldNumber field) {
    engine::Date value = 0;
    int month = 0;
    int day = 0;
    int year = 0;
    if (engine::GetDate(m_record, field, value) != engine::Ok ||
        engine::DecodeDate(value, month, day, year) != engine::Ok) {
        return {};
    }
    return QDate(year, month, day);
}

// An engine failure also answers false. The tests that expect a field not to be blank therefore
// compare its value as well.
bool TestFieldText::blank(engine::FieldNumber field) {
    bool isBlank = false;
    if (engine::IsBlank(m_record, field, isBlank) != engine::Ok) {
        return false;
    }
    return isBlank;
}

// A blank field is not always an empty text: the numeric types read as zero in their own format,
// "0" for a short or a number and "0.00" for an amount, while text, date and memo read as empty.
void TestFieldText::blankFields_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text") << int(Name) << "";
    QTest::newRow("short") << int(Count) << "0";
    QTest::newRow("amount") << int(Amount) << "0.00";
    QTest::newRow("number") << int(Number) << "0";
    QTest::newRow("date") << int(When) << "";
    QTest::newRow("memo") << int(Notes) << "";
}

void TestFieldText::blankFields() {
    QFETCH(int, field);
    QFETCH(QString, expected);
    // Shows that the text below comes from a blank field and not from a stored zero, which reads
    // the same.
    QVERIFY(blank(field));
    QCOMPARE(FieldText(m_table, m_record, field), expected);
    QVERIFY(m_log->boxes.isEmpty());
}

// The value column is a QVariant because one table serves text, whole numbers, amounts and dates;
// the test converts it according to the field.
void TestFieldText::fieldText_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text") << int(Name) << QVariant("Lindqvist") << "Lindqvist";
    QTest::newRow("short") << int(Count) << QVariant(12) << "12";
    QTest::newRow("short zero") << int(Count) << QVariant(0) << "0";
    QTest::newRow("short negative") << int(Count) << QVariant(-305) << "-305";
    QTest::newRow("short largest") << int(Count) << QVariant(32767) << "32767";
    QTest::newRow("short smallest") << int(Count) << QVariant(-32768) << "-32768";
    QTest::newRow("amount two decimals") << int(Amount) << QVariant(1234.5) << "1234.50";
    QTest::newRow("amount no separators") << int(Amount) << QVariant(1250000.0) << "1250000.00";
    QTest::newRow("amount negative") << int(Amount) << QVariant(-3.25) << "-3.25";
    // Rounded to two decimals, not cut off: 19.999 gives 20.00, where cutting would give 19.99.
    QTest::newRow("amount rounded") << int(Amount) << QVariant(19.999) << "20.00";
    QTest::newRow("amount zero") << int(Amount) << QVariant(0.0) << "0.00";
    QTest::newRow("date") << int(When) << QVariant(QDate(1993, 12, 25)) << "12/25/93";
    QTest::newRow("date no leading zeros") << int(When) << QVariant(QDate(1905, 1, 5)) << "1/5/05";
    QTest::newRow("date next century") << int(When) << QVariant(QDate(2027, 6, 12)) << "6/12/27";
    QTest::newRow("date year 2000") << int(When) << QVariant(QDate(2000, 10, 1)) << "10/1/00";
}

void TestFieldText::fieldText() {
    QFETCH(int, field);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    // There is no case for Number and Notes. A row for one of them would leave the field blank and
    // stop at the check after the switch.
    switch (field) {
    case Name:
        QCOMPARE(engine::PutText(m_record, Name, value.toString()), engine::Ok);
        break;
    case Count:
        // The cast is exact for the rows above, whose ends are the limits of 16 bits, -32768 and
        // 32767.
        QCOMPARE(engine::PutShort(m_record, Count, std::int16_t(value.toInt())), engine::Ok);
        break;
    case Amount:
        QCOMPARE(engine::PutDouble(m_record, Amount, value.toDouble()), engine::Ok);
        break;
    case When:
        putDate(value.toDate());
        break;
    }
    // A stored zero is a value, not a blank, although both read as "0".
    QVERIFY(!blank(field));
    QCOMPARE(FieldText(m_table, m_record, field), expected);
    QVERIFY(m_log->boxes.isEmpty());
}

// In the expected column an empty QVariant means that the field must be blank, while QVariant(0)
// means that a zero must be stored.
void TestFieldText::putFieldText_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("text as typed")
        << int(Name) << "  Mr. & Mrs. Okafor " << QVariant("  Mr. & Mrs. Okafor ");
    // Nothing typed leaves the text field blank.
    QTest::newRow("text empty") << int(Name) << "" << QVariant();

    QTest::newRow("short") << int(Count) << "42" << QVariant(42);
    // Spaces before the number are skipped, but one after it spoils the text: "  -7" gives -7,
    // while "12 " two rows below gives 0.
    QTest::newRow("short leading spaces and sign") << int(Count) << "  -7" << QVariant(-7);
    QTest::newRow("short plus") << int(Count) << "+5" << QVariant(5);
    QTest::newRow("short trailing space") << int(Count) << "12 " << QVariant(0);
    QTest::newRow("short word") << int(Count) << "eight" << QVariant(0);
    // The fraction is not cut off to 1: a text that is not a whole number from end to end stores
    // 0.
    QTest::newRow("short decimal") << int(Count) << "1.5" << QVariant(0);
    QTest::newRow("short empty") << int(Count) << "" << QVariant(0);
    QTest::newRow("short sign only") << int(Count) << "-" << QVariant(0);
    QTest::newRow("short largest") << int(Count) << "32767" << QVariant(32767);
    // A value out of range becomes 0. It is neither held at 32767 nor wrapped round, which in 16
    // bits would make 32768 into -32768.
    QTest::newRow("short too large") << int(Count) << "32768" << QVariant(0);
    QTest::newRow("short smallest") << int(Count) << "-32768" << QVariant(-32768);
    QTest::newRow("short too small") << int(Count) << "-32769" << QVariant(0);
    QTest::newRow("short far too large") << int(Count) << "99999999999999999999" << QVariant(0);

    // Amounts follow the shorts here: a space in front is accepted, one behind gives 0.
    QTest::newRow("amount trailing space") << int(Amount) << "12.50 " << QVariant(0.0);
    QTest::newRow("amount leading space") << int(Amount) << " 12.50" << QVariant(12.5);
    QTest::newRow("amount") << int(Amount) << "1234.56" << QVariant(1234.56);
    QTest::newRow("amount negative") << int(Amount) << "-3" << QVariant(-3.0);
    QTest::newRow("amount exponent") << int(Amount) << "1E3" << QVariant(1000.0);
    QTest::newRow("amount signed exponent") << int(Amount) << "2.5E-1" << QVariant(0.25);
    // An exponent must have digits. The 1 in front is not kept on its own, so the whole text
    // counts as no number.
    QTest::newRow("amount exponent without digits") << int(Amount) << "1E" << QVariant(0.0);
    // PutFieldText refuses the separator and stores 0, whereas ParseNumber makes 1.234 of this
    // same text. The two readers are not interchangeable.
    QTest::newRow("amount thousands separator") << int(Amount) << "1,234.50" << QVariant(0.0);
    QTest::newRow("amount currency sign") << int(Amount) << "$12" << QVariant(0.0);
    QTest::newRow("amount empty") << int(Amount) << "" << QVariant(0.0);
    // The C library's strtod would read "inf" and "0x10" as numbers; a field takes neither.
    QTest::newRow("amount infinity word") << int(Amount) << "inf" << QVariant(0.0);
    QTest::newRow("amount hexadecimal") << int(Amount) << "0x10" << QVariant(0.0);
    // 1E999 lies beyond the largest double, about 1.8E308, and must store 0, not infinity.
    QTest::newRow("amount overflowing") << int(Amount) << "1E999" << QVariant(0.0);
    QTest::newRow("number") << int(Number) << "1.5E2" << QVariant(150.0);
    QTest::newRow("number trailing letter") << int(Number) << "15x" << QVariant(0.0);
}

// PutFieldText answers true on failure. A text that cannot be read as a number is no failure: it
// answers false, shows no box and stores 0.
void TestFieldText::putFieldText() {
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QVariant, expected);
    QVERIFY(!PutFieldText(m_table, m_record, field, text));
    // A QVariant holding 0 is not null, so a refused number has to leave a stored zero behind; a
    // field that was never written fails here.
    QCOMPARE(blank(field), expected.isNull());
    switch (field) {
    case Name: {
        QString stored;
        QCOMPARE(engine::GetText(m_record, Name, 256, stored), engine::Ok);
        QCOMPARE(stored, expected.toString());
        break;
    }
    case Count: {
        // Starts at -1 so that a read which set nothing could not pass for the expected 0.
        std::int16_t stored = -1;
        QCOMPARE(engine::GetShort(m_record, Count, stored), engine::Ok);
        QCOMPARE(int(stored), expected.toInt());
        break;
    }
    // Serves Amount and Number, both of which the engine hands out as doubles.
    default: {
        double stored = -1;
        QCOMPARE(engine::GetDouble(m_record, field, stored), engine::Ok);
        QCOMPARE(stored, expected.toDouble());
        break;
    }
    }
    QVERIFY(m_log->boxes.isEmpty());
}

void TestFieldText::putDate_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected"); // invalid: stored blank
    QTest::newRow("slashes") << "12/25/93" << QDate(1993, 12, 25);
    QTest::newRow("dashes") << "12-25-93" << QDate(1993, 12, 25);
    QTest::newRow("dots") << "12.25.93" << QDate(1993, 12, 25);
    QTest::newRow("single digits") << "1/5/93" << QDate(1993, 1, 5);
    QTest::newRow("leading zeros") << "01/05/93" << QDate(1993, 1, 5);
    QTest::newRow("spaces around") << "  12/25/93 " << QDate(1993, 12, 25);
    // What follows a complete year is ignored as long as it doesn't start with a digit;
    // "12/25/19931" further down is refused.
    QTest::newRow("letters after the year") << "12/25/93 noon" << QDate(1993, 12, 25);
    QTest::newRow("four-digit year") << "12/25/1993" << QDate(1993, 12, 25);
    QTest::newRow("four-digit year ahead") << "06/12/2027" << QDate(2027, 6, 12);
    QTest::newRow("two-digit year ahead") << "06/12/27" << QDate(2027, 6, 12);
    // With today in 2026, 45 is still ahead (2026 + 19 = 2045), while 46 in the next row falls
    // back a century to 1946.
    QTest::newRow("last year of the window") << "1/1/45" << QDate(2045, 1, 1);
    QTest::newRow("first year of the window") << "1/1/46" << QDate(1946, 1, 1);
    // Valid because 00 becomes 2000, a leap year; 1900 had no February 29.
    QTest::newRow("year 00") << "02/29/00" << QDate(2000, 2, 29);
    QTest::newRow("four digits, last of the window") << "7/4/2045" << QDate(2045, 7, 4);
    // A year that two digits could not show again is refused.
    QTest::newRow("four digits before the window") << "7/4/0093" << QDate();
    // FieldText would show 2046 as "46", which reads back as 1946. In the next row 1940 would
    // likewise come back as 2040.
    QTest::newRow("four digits after the window") << "7/4/2046" << QDate();
    QTest::newRow("four digits, 1940") << "12/25/1940" << QDate();
    QTest::newRow("month 13") << "13/01/93" << QDate();
    QTest::newRow("February 30") << "02/30/93" << QDate();
    QTest::newRow("February 29 of a common year") << "2/29/93" << QDate();
    QTest::newRow("word") << "Saturday" << QDate();
    QTest::newRow("empty") << "" << QDate();
    QTest::newRow("spaces only") << "   " << QDate();
    QTest::newRow("one-digit year") << "1/5/3" << QDate();
    QTest::newRow("three-digit year") << "12/25/931" << QDate();
    QTest::newRow("five-digit year") << "12/25/19931" << QDate();
    QTest::newRow("no year") << "12/25/" << QDate();
    QTest::newRow("three-digit month") << "012/25/93" << QDate();
    // Slash, dash and dot separate the parts of a date; a space does not.
    QTest::newRow("space as separator") << "12 25 93" << QDate();
    QTest::newRow("month 0") << "0/12/93" << QDate();
}

void TestFieldText::putDate() {
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    // A date is there before, so a blank result shows the field was cleared.
    putDate(QDate(2001, 2, 3));
    // A refused date is not a failure either: the call answers false, and the field is left blank.
    QVERIFY(!PutFieldText(m_table, m_record, When, text));
    if (expected.isValid()) {
        QVERIFY(!blank(When));
        QCOMPARE(storedDate(), expected);
    } else {
        QVERIFY(blank(When));
    }
    QVERIFY(m_log->boxes.isEmpty());
    QVERIFY(!EngineErrorFlag);
}

// A memo answers true like a failure, but shows no box and leaves the error flag alone, so later
// conversions still work.
void TestFieldText::memoIsNotConverted() {
    QVERIFY(PutFieldText(m_table, m_record, Notes, "a note"));
    QVERIFY(blank(Notes));
    QVERIFY(m_log->boxes.isEmpty());
    QVERIFY(!EngineErrorFlag);
}

void TestFieldText::dateRoundTrip() {
    QVERIFY(!PutFieldText(m_table, m_record, Name, "Round trip"));
    QVERIFY(!PutFieldText(m_table, m_record, When, "01/05/03"));
    // The record goes through the table rather than staying in the buffer, as it does between two
    // openings of a dialog.
    QCOMPARE(engine::InsertRecord(m_record), engine::Ok);

    // What the dialog shows when it opens the record again ...
    QCOMPARE(engine::GotoFirst(m_table), engine::Ok);
    QCOMPARE(engine::ReadRecord(m_record), engine::Ok);
    const QString shown = FieldText(m_table, m_record, When);
    // The text lost the leading zeros and the century. It still names the same day, because 03
    // expands to 2003 again.
    QCOMPARE(shown, "1/5/03");
    // ... is stored back unchanged when it is saved again.
    QVERIFY(!PutFieldText(m_table, m_record, When, shown));
    QCOMPARE(engine::UpdateRecord(m_record), engine::Ok);
    // Empties the buffer, so that the date checked below can come only from the table.
    QCOMPARE(engine::ClearRecord(m_record), engine::Ok);
    QCOMPARE(engine::GotoFirst(m_table), engine::Ok);
    QCOMPARE(engine::ReadRecord(m_record), engine::Ok);
    QCOMPARE(storedDate(), QDate(2003, 1, 5));
    QCOMPARE(FieldText(m_table, m_record, When), "1/5/03");
}

// Each row pairs an engine call with a field whose conversion makes that call. A fault in
// DecodeDate, for instance, shows up only on the date.
void TestFieldText::faultInFieldText_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("field");
    QTest::newRow("blank test") << "IsBlank" << int(Name);
    QTest::newRow("field type") << "FieldType" << int(Count);
    QTest::newRow("text") << "GetText" << int(Name);
    QTest::newRow("short") << "GetShort" << int(Count);
    QTest::newRow("amount") << "GetDouble" << int(Amount);
    QTest::newRow("date") << "GetDate" << int(When);
    QTest::newRow("date decoding") << "DecodeDate" << int(When);
}

void TestFieldText::faultInFieldText() {
    QFETCH(QString, operation);
    QFETCH(int, field);
    // The fields are filled because a blank one may be answered before its getter is called, and
    // the fault would then never be met.
    QCOMPARE(engine::PutText(m_record, Name, "Abernathy"), engine::Ok);
    QCOMPARE(engine::PutShort(m_record, Count, 9), engine::Ok);
    QCOMPARE(engine::PutDouble(m_record, Amount, 75.0), engine::Ok);
    putDate(QDate(1999, 10, 20));
    // Proves that the conversion gives a text without the fault, so the empty result below is the
    // fault's doing. It has to run before the fault is set, or it would meet the fault itself.
    QVERIFY(!FieldText(m_table, m_record, field).isEmpty());

    const QByteArray op = operation.toLatin1();
    engine::InjectFault(op.constData(), 1, engine::InvalidRecordHandle);
    QCOMPARE(FieldText(m_table, m_record, field), QString());
    QVERIFY(EngineErrorFlag);
    // One failure shows one box, carrying the engine's text for the very code that was injected.
    QCOMPARE(m_log->boxes.size(), 1);
    QCOMPARE(m_log->boxes[0].text, EngineErrorText(engine::InvalidRecordHandle));
    QCOMPARE(m_log->boxes[0].caption, "Paradox Error");
}

// An empty date and a refused one both end in blanking the field, so both rows put the fault into
// PutBlank.
void TestFieldText::faultInPutFieldText_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("field type") << "FieldType" << int(Name) << "Abernathy";
    QTest::newRow("text") << "PutText" << int(Name) << "Abernathy";
    QTest::newRow("short") << "PutShort" << int(Count) << "9";
    QTest::newRow("amount") << "PutDouble" << int(Amount) << "75.00";
    QTest::newRow("date") << "PutDate" << int(When) << "10/20/99";
    QTest::newRow("blank date") << "PutBlank" << int(When) << "";
    QTest::newRow("refused date") << "PutBlank" << int(When) << "13/01/93";
}

void TestFieldText::faultInPutFieldText() {
    QFETCH(QString, operation);
    QFETCH(int, field);
    QFETCH(QString, text);
    const QByteArray op = operation.toLatin1();
    engine::InjectFault(op.constData(), 1, engine::DiskFull);
    // True means failed. Even with a refused text it is the engine's error that counts here, and
    // it is reported.
    QVERIFY(PutFieldText(m_table, m_record, field, text));
    QVERIFY(EngineErrorFlag);
    QCOMPARE(m_log->boxes.size(), 1);
    QCOMPARE(m_log->boxes[0].text, EngineErrorText(engine::DiskFull));
    QCOMPARE(m_log->boxes[0].caption, "Paradox Error");
}

void TestFieldText::failureIsSticky() {
    // With 9 stored, an undisturbed FieldText would give "9"; the empty texts below therefore come
    // from the failure.
    QCOMPARE(engine::PutShort(m_record, Count, 9), engine::Ok);
    engine::InjectFault("GetShort", 1, engine::GeneralSystemError);
    QCOMPARE(FieldText(m_table, m_record, Count), QString());
    QCOMPARE(m_log->boxes.size(), 1);

    // Every later conversion fails too, without another box.
    QVERIFY(PutFieldText(m_table, m_record, Amount, "12.50"));
    QCOMPARE(FieldText(m_table, m_record, Count), QString());
    // The fault was never set for this field, and even a blank amount normally reads as "0.00". An
    // empty text shows that the earlier failure holds for every field.
    QCOMPARE(FieldText(m_table, m_record, Amount), QString());
    QCOMPARE(m_log->boxes.size(), 1);
}

// The rows agree with one rule: the first character that is not a digit acts as the decimal point,
// whatever it is, and the next one ends the number.
void TestFieldText::parseNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("decimal") << "12.5" << 12.5;
    QTest::newRow("integer") << "7" << 7.0;
    QTest::newRow("fraction only") << ".25" << 0.25;
    // The comma is taken as the point, 234 become decimals and the real point ends the number:
    // 1.234.
    QTest::newRow("thousands separator") << "1,234.50" << 1.234;
    // The space acts as the point, so 12 become decimals: 0.12. The minus sign in the next row
    // does the same and turns -5 into 0.5.
    QTest::newRow("leading space") << " 12" << 0.12;
    QTest::newRow("minus sign") << "-5" << 0.5;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("comma as decimal point") << "17,2" << 17.2;
    QTest::newRow("trailing point") << "3." << 3.0;
    QTest::newRow("two points") << "1.2.3" << 1.2;
    QTest::newRow("space inside") << "1 000" << 1.0;
    QTest::newRow("leading zeros") << "007" << 7.0;
    QTest::newRow("word") << "ten" << 0.0;
    // The space is the point and the "s" ends the number before a decimal was read, which leaves
    // 8.
    QTest::newRow("trailing text") << "8 seats" << 8.0;
    QTest::newRow("amount") << "1250.75" << 1250.75;
}

void TestFieldText::parseNumber() {
    QFETCH(QString, text);
    QFETCH(double, expected);
    // QCOMPARE allows doubles a tiny relative difference, so sums of decimal digits need not match
    // to the last bit.
    QCOMPARE(ParseNumber(text), expected);
}

void TestFieldText::numberText_data() {
    QTest::addColumn<double>("number");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two decimals") << 12.5 << 2 << "12.50";
    QTest::newRow("no decimals") << 8.0 << 0 << "8";
    QTest::newRow("rounded") << -3.456 << 2 << "-3.46";
    QTest::newRow("no separators") << 1234567.891 << 2 << "1234567.89";
    QTest::newRow("one decimal") << 0.26 << 1 << "0.3";
    // -0.001 rounds to zero, and the minus sign goes with it: "0.00", not "-0.00".
    QTest::newRow("rounded to zero is unsigned") << -0.001 << 2 << "0.00";
    QTest::newRow("negative whole") << -40.0 << 0 << "-40";
}

void TestFieldText::numberText() {
    QFETCH(double, number);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(NumberText(number, decimals), expected);
}

// The day has no leading zero, and the weekday is worked out from the date, so each row needs the
// true weekday of its date.
void TestFieldText::todayText_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Monday") << QDate(1993, 1, 4) << "Monday, January 4, 1993";
    QTest::newRow("Sunday") << QDate(2026, 1, 4) << "Sunday, January 4, 2026";
    QTest::newRow("Wednesday") << QDate(1999, 10, 20) << "Wednesday, October 20, 1999";
    QTest::newRow("Thursday") << QDate(2026, 12, 31) << "Thursday, December 31, 2026";
    QTest::newRow("leap day") << QDate(2024, 2, 29) << "Thursday, February 29, 2024";
}

void TestFieldText::todayText() {
    QFETCH(QDate, today);
    QFETCH(QString, expected);
    // Replaces the date that init() set; Today() and TodayText() must both follow it.
    SetTodayForTests(today);
    QCOMPARE(Today(), today);
    QCOMPARE(TodayText(), expected);
}

void TestFieldText::todayFollowsTheClockAgain() {
    // An invalid date ends the fixed date and gives the real clock back.
    SetTodayForTests(QDate());
    // Around midnight the clock may move on between the two readings.
    const QDate before = QDate::currentDate();
    const QDate today = Today();
    QVERIFY(today == before || today == QDate::currentDate());
}

// A two-digit year becomes the one year ending in those digits between 80 years back and 19 years
// ahead. That span holds exactly 100 years, so there is always one answer and never two.
void TestFieldText::expandTwoDigitYear_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("yy");
    QTest::addColumn<int>("expected");
    const QDate y2026(2026, 6, 1);
    QTest::newRow("27 is ahead") << y2026 << 27 << 2027;
    QTest::newRow("93 is behind") << y2026 << 93 << 1993;
    QTest::newRow("this year") << y2026 << 26 << 2026;
    QTest::newRow("19 years ahead") << y2026 << 45 << 2045;
    QTest::newRow("80 years behind") << y2026 << 46 << 1946;
    QTest::newRow("00") << y2026 << 0 << 2000;
    QTest::newRow("99") << y2026 << 99 << 1999;
    const QDate y2090(2090, 1, 1);
    // In 2090 the window runs from 2010 to 2109, so 10 is its first year and 09 its last.
    QTest::newRow("2090: 10 is behind") << y2090 << 10 << 2010;
    QTest::newRow("2090: 09 is ahead") << y2090 << 9 << 2109;
    QTest::newRow("2090: 93") << y2090 << 93 << 2093;
}

void TestFieldText::expandTwoDigitYear() {
    QFETCH(QDate, today);
    QFETCH(int, yy);
    QFETCH(int, expected);
    SetTodayForTests(today);
    QCOMPARE(ExpandTwoDigitYear(yy), expected);
    // Looks at the table rather than at the function: a row whose expected year lies outside the
    // window is itself wrong.
    QVERIFY(expected >= today.year() - 80 && expected <= today.year() + 19);
}

void TestFieldText::typedDateValid_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // No date at all is valid, since storing an empty text simply blanks the field.
    QTest::newRow("empty") << "" << true;
    QTest::newRow("slashes") << "12/25/93" << true;
    QTest::newRow("dots") << "12.25.93" << true;
    QTest::newRow("dashes") << "12-25-93" << true;
    QTest::newRow("letters after") << "12/25/93abc" << true;
    QTest::newRow("single digits") << "1/5/93" << true;
    QTest::newRow("four-digit year") << "12/25/1993" << true;
    QTest::newRow("year ahead") << "06/12/27" << true;
    QTest::newRow("leap day 2000") << "02/29/00" << true;
    QTest::newRow("leap day 1996") << "2/29/96" << true;
    QTest::newRow("month 13") << "13/01/93" << false;
    QTest::newRow("February 30") << "02/30/93" << false;
    QTest::newRow("February 29 of 1993") << "02/29/93" << false;
    QTest::newRow("word") << "June" << false;
    QTest::newRow("month 0") << "0/5/93" << false;
    QTest::newRow("day missing") << "12//93" << false;
    // Storing trims the text, so the check does too.
    QTest::newRow("leading space") << " 12/25/93" << true;
    QTest::newRow("spaces around") << "  12/25/93  " << true;
    QTest::newRow("tab before") << "\t1/5/93" << true;
    QTest::newRow("spaces only") << "   " << true;
    QTest::newRow("space inside") << "12/ 25/93" << false;
    // Texts a date field would not keep as the date they seem to be.
    QTest::newRow("one-digit year") << "1/5/3" << false;
    QTest::newRow("three-digit year") << "12/25/931" << false;
    QTest::newRow("space separators") << "12 25 93" << false;
    QTest::newRow("three-digit month") << "012/25/93" << false;
    QTest::newRow("month too long for a short") << "99999/1/93" << false;
}

// The check answers by its result alone. It may run on a half-typed text, so it must neither show
// a box nor set the sticky error flag.
void TestFieldText::typedDateValid() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(TypedDateValid(text), valid);
    QVERIFY(m_log->boxes.isEmpty());
    QVERIFY(!EngineErrorFlag);
}

// The date check accepts exactly the texts that storing keeps as a date, and
// every one of them is stored as the very date it checked: the month and day
// as typed, and the year as typed or expanded.
void TestFieldText::acceptedDatesAreStoredAsChecked() {
    // The lists mix good parts with bad ones: missing, zero, out of range and too long. All
    // combinations make 8 * 4 * 8 * 4 * 11 * 4 = 45056 texts.
    const QStringList months{"", "0", "1", "2", "02", "12", "13", "012"};
    const QStringList separators{"/", ".", " ", "x"};
    const QStringList days{"", "5", "05", "25", "29", "30", "31", "005"};
    const QStringList years{"", "3", "93", "27", "45", "46", "00", "931", "1993", "0093", "19931"};
    // Text before and after the date.
    const std::pair<QString, QString> affixes[] = {{"", ""}, {"", " "}, {"", "pm"}, {" ", " "}};
    // Takes the three numbers from the text independently of the code under test. It is looser
    // than the real rules, which is enough because it is applied just to texts that were kept as a
    // date.
    const QRegularExpression numbers(QStringLiteral("^\\s*(\\d+)\\D(\\d+)\\D(\\d+)"));
    int accepted = 0;
    const auto check = [&](const QString& text) {
        // Every text starts from a filled field. Without this, the date of the text before could
        // pass for one that this text stored.
        putDate(QDate(2001, 2, 3));
        QVERIFY2(!PutFieldText(m_table, m_record, When, text), qPrintable(text));
        const bool kept = !blank(When);
        // Reached when month, day and year are empty and both separators are spaces. It has its
        // own branch because here a valid text goes with a blank field.
        if (text.trimmed().isEmpty()) {
            // Stored blank, like the empty text, which is valid.
            QVERIFY(!kept && TypedDateValid(text));
            return;
        }
        // Works both ways: a text that is accepted but not stored fails, and so does one that is
        // stored but not accepted.
        QVERIFY2(TypedDateValid(text) == kept, qPrintable(text));
        if (!kept) {
            return;
        }
        ++accepted;
        const QDate stored = storedDate();
        const auto match = numbers.match(text);
        QVERIFY2(match.hasMatch(), qPrintable(text));
        QCOMPARE(stored.month(), match.captured(1).toInt());
        QCOMPARE(stored.day(), match.captured(2).toInt());
        const QString yearText = match.captured(3);
        // A four-digit year must come back exactly. For two digits the last two must agree and the
        // year must lie in the window, which together leave a single year.
        if (yearText.size() == 4) {
            QCOMPARE(stored.year(), yearText.toInt());
        } else {
            QCOMPARE(yearText.size(), 2);
            QCOMPARE(stored.year() % 100, yearText.toInt());
            QVERIFY(stored.year() >= kToday.year() - 80);
            QVERIFY(stored.year() <= kToday.year() + 19);
        }
    };
    for (const QString& m : months) {
        for (const QString& s1 : separators) {
            for (const QString& d : days) {
                for (const QString& s2 : separators) {
                    for (const QString& y : years) {
                        for (const auto& [head, tail] : affixes) {
                            check(head + m + s1 + d + s2 + y + tail);
                            // A failed check returns from the lambda alone. Without this test the
                            // sweep would run on and repeat the failure for thousands of texts.
                            if (QTest::currentTestFailed()) {
                                return;
                            }
                        }
                    }
                }
            }
        }
    }
    // The sweep holds plenty of real dates (12/25/93, 2.5.1993, ...).
    QVERIFY(accepted > 500);
    QVERIFY(m_log->boxes.isEmpty());
}

// The number of digits decides: seven or ten are set out anew, whatever stood between them, and
// other counts leave the text as typed.
void TestFieldText::formatPhoneText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("seven digits") << "5551234"
                                  << "555-1234";
    QTest::newRow("seven digits with spaces") << "5 5 5 1 2 3 4"
                                              << "555-1234";
    QTest::newRow("seven digits formatted") << "555-1234"
                                            << "555-1234";
    QTest::newRow("ten digits") << "6175551234"
                                << "(617) 555-1234";
    QTest::newRow("ten digits with dashes") << "617-555-1234"
                                            << "(617) 555-1234";
    QTest::newRow("ten digits with dots") << "617.555.1234"
                                          << "(617) 555-1234";
    QTest::newRow("eight digits") << "55512345"
                                  << "55512345";
    // A leading 1 is not taken off to reach ten digits; with eleven the text keeps its own
    // spacing.
    QTest::newRow("eleven digits") << "1 617 555 1234"
                                   << "1 617 555 1234";
    QTest::newRow("no digits") << "ask the caterer"
                               << "ask the caterer";
    QTest::newRow("empty") << ""
                           << "";
    // Seven digits of another script, which QChar::isDigit would count, stay unformatted.
    QTest::newRow("non-ASCII digits")
        << QString::fromUtf8("٥٥٥١٢٣٤") << QString::fromUtf8("٥٥٥١٢٣٤");
}

void TestFieldText::formatPhoneText() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(FormatPhoneText(text), expected);
}

// Lengths are counted in UTF-16 units, of which a character beyond the basic plane takes two. The
// third column is what LeftWhole keeps, the fourth what WithoutLoneSurrogates makes of the uncut
// text.
void TestFieldText::wholeCharactersAtACut_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("units");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("whole");
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QChar high = smile.at(0);
    const QChar low = smile.at(1);
    QTest::newRow("plain") << QStringLiteral("abcdef") << 3 << QStringLiteral("abc")
                           << QStringLiteral("abcdef");
    // Three units would hold "ab" and the first half of the pair. The half is dropped, so the
    // result is one unit shorter than allowed.
    QTest::newRow("cut inside a pair") << QStringLiteral("ab") + smile << 3 << QStringLiteral("ab")
                                       << QStringLiteral("ab") + smile;
    QTest::newRow("cut after a pair")
        << QStringLiteral("ab") + smile + QStringLiteral("c") << 4 << QStringLiteral("ab") + smile
        << QStringLiteral("ab") + smile + QStringLiteral("c");
    QTest::newRow("longer than the text") << smile << 9 << smile << smile;
    QTest::newRow("nothing") << smile << 0 << QString() << smile;
    // LeftWhole keeps a lone half that was already in the text when nothing is cut off; removing
    // it is left to WithoutLoneSurrogates.
    QTest::newRow("lone first half at the end")
        << QStringLiteral("ab") + high << 9 << QStringLiteral("ab") + high << QStringLiteral("ab");
    QTest::newRow("lone second half inside") << QStringLiteral("a") + low + QStringLiteral("b") << 1
                                             << QStringLiteral("a") << QStringLiteral("ab");
}

void TestFieldText::wholeCharactersAtACut() {
    QFETCH(QString, text);
    QFETCH(int, units);
    QFETCH(QString, left);
    QFETCH(QString, whole);
    QCOMPARE(LeftWhole(text, units), left);
    QCOMPARE(WithoutLoneSurrogates(text), whole);
}

// Needs no display: the boxes go to the log, and no window is opened.
QTEST_GUILESS_MAIN(TestFieldText)
#include "tst_fieldtext.moc"
