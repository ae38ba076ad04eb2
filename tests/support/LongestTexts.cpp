// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/LongestTexts.h"

#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Records.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace longest {

// Cuts the leading "A" off the type code and reads the rest as a number, so "A40" gives 40. Any
// other kind of field gives 0, and FullWidth then returns an empty text for it.
int Width(const schema::Table& table, engine::FieldNumber field) {
    // A text field's type code is "A" and its width.
    const QString type = table.typeCode(field);
    return type.startsWith(QLatin1Char('A')) ? type.mid(1).toInt() : 0;
}

// Grows the text a whole repetition at a time until it reaches or passes the width, then cuts it
// back. With "Ann" and 8: "Ann Ann" has 7 characters, "Ann Ann Ann" has 11, the cut leaves "Ann
// Ann " and the result is "Ann Annx". Words already longer than the width skip the loop and are
// only cut.
QString FullWidth(const QString& words, int width) {
    QString text = words;
    while (text.size() < width) {
        text += QLatin1Char(' ') + words;
    }
    text.truncate(width);
    // A cut before a space would leave it at the end, where it is not seen.
    while (text.endsWith(QLatin1Char(' '))) {
        // Swapping the space for a letter keeps the length at exactly `width`; chopping alone
        // would leave the text one short. An "x" is not a space, so this runs at most once.
        text.chop(1);
        text += QLatin1Char('x');
    }
    return text;
}

// Only the last line is cut or filled; the lines before it stay whole and each CR LF counts as two
// characters. {"Ann", "Bob"} at 10 has a head of 5, which leaves 5 for "Bob B". The list must not
// be empty, and the head must be shorter than `width` for the total to come out right.
QString FullWidthLines(const QStringList& lines, int width) {
    QString head;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        head += lines[i] + QStringLiteral("\r\n");
    }
    return head + FullWidth(lines.last(), std::max(0, width - int(head.size())));
}

namespace {

// The widths come from the schema, so the test data follows when a field is made wider or
// narrower.
const int kName = Width(names::Schema, names::Name);
const int kFamily = Width(guest::Schema, guest::FamilyName);
const int kAddress = Width(guest::Schema, guest::Address);
const int kInside = Width(guest::Schema, guest::Inside);

// Adds one record to the table, creating the table first if needed. The numbers are passed as int
// and narrowed to 16 bits when stored, so they must fit that range.
bool Insert(const schema::Table& schema, std::initializer_list<std::pair<int, int>> shorts,
            std::initializer_list<std::pair<int, QString>> texts = {}) {
    if (!CreateTableIfMissing(schema)) {
        return false;
    }
    engine::TableHandle table = 0;
    engine::RecordHandle record = 0;
    if (engine::OpenTable(schema.name(), table) != engine::Ok) {
        return false;
    }
    bool ok = engine::OpenRecord(table, record) == engine::Ok;
    for (const auto& [field, value] : shorts) {
        // After the first failure `ok` short-circuits the remaining puts and the insert, so a
        // partly filled record is never inserted.
        ok = ok && engine::PutShort(record, engine::FieldNumber(field), std::int16_t(value)) ==
                       engine::Ok;
    }
    for (const auto& [field, text] : texts) {
        ok = ok && engine::PutText(record, engine::FieldNumber(field), text) == engine::Ok;
    }
    ok = ok && engine::InsertRecord(record) == engine::Ok;
    // Reached after failed writes too, so that a refused insert does not leave the table open. The
    // record is closed before the table it belongs to.
    engine::CloseRecord(record);
    engine::CloseTable(table);
    return ok;
}

} // namespace

// Builds the same list on each call, so a test can compare a printout with a fresh call instead of
// keeping what Write() stored.
QVector<Family> Families() {
    QVector<Family> families;
    // Every field at its full width.
    families.append(
        {1,
         FullWidth(QStringLiteral("Montgomery-Featherstonehaugh-Wellington"), kFamily),
         FullWidthLines({QStringLiteral("Bartholomew Montgomery-Featherstonehaugh"),
                         QStringLiteral("1234 Wellington Boulevard, Apt 56"),
                         QStringLiteral("Springfield MA")},
                        kAddress),
         FullWidthLines({QStringLiteral("Mr and Mrs Montgomery-Featherstonehaugh-Wellington"),
                         QStringLiteral("and their children")},
                        kInside),
         {FullWidth(QStringLiteral("Bartholomew Augustine Maximilian Alexander"), kName),
          FullWidth(QStringLiteral("Wilhelmina Josephine Anastasia Charlotte"), kName)}});
    // Accented letters, at the full width too.
    families.append({2,
                     FullWidth(QStringLiteral("Núñez-Gómez de Peñalosa"), kFamily),
                     FullWidthLines({QStringLiteral("Familia Núñez-Gómez de Peñalosa"),
                                     QStringLiteral("Calle Señora de Begoña 123, 4º Izq"),
                                     QStringLiteral("28013 Madrid España")},
                                    kAddress),
                     FullWidthLines({QStringLiteral("María José y José Ángel Núñez-Gómez"),
                                     QStringLiteral("con Íñigo, Begoña y Martín")},
                                    kInside),
                     {FullWidth(QStringLiteral("María José Concepción Núñez Ibáñez"), kName),
                      FullWidth(QStringLiteral("José Ángel Sebastián Muñoz Peñalver"), kName)}});
    // Wide characters.
    families.append({3,
                     QStringLiteral("王"),
                     QStringLiteral("王小明\r\n北京市朝阳区建国路88号\r\n100022 中国"),
                     QStringLiteral("王小明 和 李秀英"),
                     {QStringLiteral("小明"), QStringLiteral("秀英")}});
    // A family of nine, its inside text on several lines to the full width.
    families.append(
        {4,
         QStringLiteral("Papadopoulos"),
         QStringLiteral("Konstantinos and Aikaterini Papadopoulos\r\n"
                        "Odos Ermou 112\r\n10554 Athina, Greece"),
         FullWidthLines({QStringLiteral("Konstantinos and Aikaterini"),
                         QStringLiteral("Eleftheria, Dimitrios, Georgios"),
                         QStringLiteral("Panagiota, Sofia, Christos, Alexandros")},
                        kInside),
         {QStringLiteral("Konstantinos"), QStringLiteral("Aikaterini"),
          QStringLiteral("Eleftheria"), QStringLiteral("Dimitrios"), QStringLiteral("Georgios"),
          QStringLiteral("Panagiota"), QStringLiteral("Sofia"), QStringLiteral("Christos"),
          QStringLiteral("Alexandros")}});
    // One address that is only one long line.
    families.append(
        {5,
         QStringLiteral("Baker"),
         FullWidth(QStringLiteral("Ann and Bob Baker, 7 Long Lane, Little Snoring"), kAddress),
         QStringLiteral("Ann and Bob"),
         {QStringLiteral("Ann"), QStringLiteral("Bob")}});
    return families;
}

// The first two lines with their CR LF take 49 + 2 + 33 + 2 = 86 characters; the third is cut or
// repeated to fill what the field has beyond that.
QString ReturnAddress() {
    return FullWidthLines({QStringLiteral("Wilhelmina Núñez-Gómez and Bartholomew Montgomery"),
                           QStringLiteral("1234 Wellington Boulevard, Apt 56"),
                           QStringLiteral("Springfield, Massachusetts 01101-2345")},
                          Width(wedd::Schema, wedd::Address));
}

QString Initial() {
    return QStringLiteral("ÑW");
}

bool Write() {
    // Names and Seating are created up front, while Insert creates Tables and Guest on their first
    // record. The table's 20 places are enough for the 17 members of the five families.
    bool ok = CreateTableIfMissing(names::Schema) && CreateTableIfMissing(seat::Schema) &&
              Insert(tables::Schema,
                     {{tables::ID, kTable}, {tables::Type, 1}, {tables::NumOfPeople, 20}});
    // Records are only added and nothing is cleared first, so a second call would insert the same
    // IDs again. After a failure the records already inserted are not removed.
    for (const Family& family : Families()) {
        ok = ok && Insert(guest::Schema, {{guest::ID, family.id}},
                          {{guest::FamilyName, family.name},
                           {guest::Address, family.address},
                           {guest::Inside, family.inside}});
        // Member IDs count from 1 while the list counts from 0, so the family of nine gets 1 to 9.
        // The name and the seat must carry the same family and member ID, as that pair is what
        // ties them together.
        for (int m = 0; ok && m < family.members.size(); ++m) {
            ok = Insert(names::Schema, {{names::FamilyID, family.id}, {names::MemberID, m + 1}},
                        {{names::Name, family.members[m]}}) &&
                 Insert(seat::Schema, {{seat::FamilyID, family.id},
                                       {seat::MemberID, m + 1},
                                       {seat::TableID, kTable}});
        }
    }
    if (!ok || !WeddingRecord.isOpen()) {
        return false;
    }
    // Both texts are put into the open record before the one update that stores them; if either
    // put fails, the update is skipped.
    return engine::PutText(WeddingRecord.record(), wedd::Address, ReturnAddress()) == engine::Ok &&
           engine::PutText(WeddingRecord.record(), wedd::Initial, Initial()) == engine::Ok &&
           engine::UpdateRecord(WeddingRecord.record()) == engine::Ok;
}

} // namespace longest
