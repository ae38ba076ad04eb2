// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/LongFixture.h"

#include "store/Engine.h"
#include "store/Records.h"
#include "store/Schema.h"
#include "text/FieldText.h"

#include <QTest>
#include <functional>

namespace longfixture {

namespace {

// The text cut or padded to exactly `width` characters.
QString Width(const QString& text, int width) {
    // Repeats the text until it is long enough, then cuts: for a width of 20, the three characters
    // of "王小明" grow to 21 and lose one. The text must not be empty, or the loop would never end.
    // Lengths are QString's UTF-16 units, in which each of these Chinese characters is one.
    QString result = text;
    while (result.size() < width) {
        result += text;
    }
    return result.left(width);
}

// Counts as two characters towards a field's width.
const QString kCrLf = QStringLiteral("\r\n");

// Inserts one record whose fields are given as text (the fields' own forms:
// numbers, M/D/YY dates, amounts), with a memo when `notes` is set.
bool Insert(const schema::Table& schema, const QVector<QPair<int, QString>>& fields,
            engine::FieldNumber notesField = 0, const QString& notes = QString()) {
    // Lets Write() start in a directory that has no tables yet.
    if (!CreateTableIfMissing(schema)) {
        return false;
    }
    engine::TableHandle table = 0;
    engine::RecordHandle record = 0;
    if (engine::OpenTable(schema.name(), table) != engine::Ok) {
        return false;
    }
    bool ok = engine::OpenRecord(table, record) == engine::Ok &&
              engine::ClearRecord(record) == engine::Ok;
    // Once a step fails, ok stays false and the && skips the remaining puts. PutFieldText returns
    // false for success, hence the negation.
    for (const auto& [field, text] : fields) {
        ok = ok && !PutFieldText(table, record, static_cast<engine::FieldNumber>(field), text);
    }
    // A notes field of 0 means the record gets no memo. The memo has to be in the record before
    // InsertRecord stores it.
    if (ok && notesField != 0) {
        ok = WriteNotes(record, notesField, notes);
    }
    ok = ok && engine::InsertRecord(record) == engine::Ok;
    // Reached after a failure as well, so no handle is left open. The record was opened on the
    // table and is closed before it; a record still 0 was never opened.
    if (record) {
        engine::CloseRecord(record);
    }
    engine::CloseTable(table);
    return ok;
}

// Three words a round, the first numbered: Words(60) gives 180 words on one line, from
// "Núñez-Gómez0" to a last "Featherstonehaugh".
QString Words(int count) {
    QStringList words;
    for (int i = 0; i < count; ++i) {
        words << QStringLiteral("Núñez-Gómez%1").arg(i) << QStringLiteral("王小明")
              << QStringLiteral("Featherstonehaugh");
    }
    return words.join(QLatin1Char(' '));
}

} // namespace

// Three families that fill their fields in different ways: the first with long Latin text and nine
// members, the second with accented text mixed with Chinese, the third with Chinese text. Write()
// relies on the IDs: family 1 goes to table 1, the others to table 2.
QVector<Family> Families() {
    Family nine;
    nine.id = 1;
    // Cut to "Montgomery-Featherst", which the member names below then carry.
    nine.name = Width(QStringLiteral("Montgomery-Featherstonehaugh-Wellington"), 20);
    // Two lines of 39 characters: the whole 80.
    nine.address = Width(QStringLiteral("1234 Extraordinarily Long Boulevard West "), 39) + kCrLf +
                   Width(QStringLiteral("Saint-Rémy-de-Provence, Bouches-du-Rhône "), 39);
    nine.phone = QStringLiteral("(555) 555-0199");
    nine.weddingGift = Width(QStringLiteral("Hand-painted porcelain dinner service "), 40);
    nine.weddingStore = Width(QStringLiteral("Galeries Lafayette Haussmann Paris 9e "), 40);
    nine.showerGift = Width(QStringLiteral("Cast-iron enamelled casserole, Volcanic "), 40);
    nine.showerStore = Width(QStringLiteral("Williams-Sonoma Union Square Flagship "), 40);
    nine.notes = Words(60);
    const QStringList firsts{QStringLiteral("Alexandrina Wilhelmina"),
                             QStringLiteral("Maximiliano José"),
                             QStringLiteral("王小明"),
                             QStringLiteral("Bartholomew Fitzgerald"),
                             QStringLiteral("Zoë Anaïs"),
                             QStringLiteral("Christopher Jonathan"),
                             QStringLiteral("Guinevere Rosalind"),
                             QStringLiteral("Sebastián Ignacio"),
                             QStringLiteral("Anastasia Evangeline")};
    for (const QString& first : firsts) {
        // The trailing space keeps repeats apart: "王小明 Montgomery-Featherst " is 25 characters, so
        // the 40 hold it once and then its first 15, "王小明 Montgomery-".
        nine.members << Width(first + QLatin1Char(' ') + nine.name + QLatin1Char(' '), 40);
    }

    // The address adds up as three lines of 17 with a break of 2 each, 57 in all, and a last line
    // of 23, which makes 80.
    Family accents;
    accents.id = 2;
    accents.name = Width(QStringLiteral("Núñez-Gómez y Peñalver "), 20);
    // Four lines filling the 80 characters with their breaks.
    accents.address = Width(QStringLiteral("Calle de Alcalá, 1234 "), 17) + kCrLf +
                      Width(QStringLiteral("Escalera Izquierda "), 17) + kCrLf +
                      Width(QStringLiteral("28014 Madrid Centro "), 17) + kCrLf +
                      Width(QStringLiteral("España (Península) "), 23);
    accents.phone = QStringLiteral("(555) 555-0142");
    accents.weddingGift = Width(QStringLiteral("Juego de copas de cristal de Bohemia "), 40);
    accents.weddingStore = Width(QStringLiteral("El Corte Inglés, Paseo de la Castellana "), 40);
    accents.showerGift = Width(QStringLiteral("王小明的礼物 "), 40);
    accents.showerStore = Width(QStringLiteral("百货公司 "), 40);
    accents.notes = QStringLiteral("Short notes.");
    // A name of the full 40 characters, one of only three, and one unbroken run of 40 "Ñ".
    accents.members << Width(QStringLiteral("María de los Ángeles Núñez-Gómez Peñalver "), 40)
                    << QStringLiteral("王小明") << Width(QStringLiteral("Ñ"), 40);

    Family wide;
    wide.id = 3;
    wide.name = Width(QStringLiteral("王小明"), 20);
    // 80 characters with no line break or space, unlike the other two addresses.
    wide.address = Width(QStringLiteral("北京市朝阳区建国门外大街一号国贸大厦"), 80);
    wide.phone = QStringLiteral("(555) 555-0168");
    // Shower gift, shower store and notes stay unset for this family.
    wide.weddingGift = Width(QStringLiteral("茶具"), 40);
    wide.weddingStore = Width(QStringLiteral("王府井百货"), 40);
    wide.members << Width(QStringLiteral("王小明"), 40) << Width(QStringLiteral("李"), 40);
    return {nine, accents, wide};
}

QVector<Vendor> Vendors() {
    Vendor caterer;
    caterer.id = 1;
    caterer.name = Width(QStringLiteral("Montgomery-Featherstonehaugh Fine Catering "), 40);
    caterer.service = Width(QStringLiteral("Catering and Banqueting Services Worldwide "), 40);
    caterer.contact = Width(QStringLiteral("María de los Ángeles Núñez-Gómez "), 40);
    // Two lines of 58 and a break make 118, two short of the 120 that the photographer's address
    // fills.
    caterer.address =
        Width(QStringLiteral("Unit 1234, The Extraordinarily Long Industrial Estate "), 58) +
        kCrLf + Width(QStringLiteral("Saint-Rémy-de-Provence 13210 France "), 58);
    caterer.phone = QStringLiteral("(555) 555-0100");
    // Amounts and dates are text here because Insert() takes the fields' text forms. The other
    // vendor covers a quote without decimals and a date with one-digit month and day.
    caterer.quote = QStringLiteral("987654321.99");
    caterer.date = QStringLiteral("12/31/93");
    caterer.notes = Words(40);

    Vendor photographer;
    photographer.id = 2;
    photographer.name = Width(QStringLiteral("王小明摄影工作室 "), 40);
    photographer.service = Width(QStringLiteral("Photography "), 40);
    photographer.contact = Width(QStringLiteral("王小明 "), 40);
    // Four lines filling the field's 120 characters.
    photographer.address = Width(QStringLiteral("北京市朝阳区建国门外大街 "), 28) + kCrLf +
                           Width(QStringLiteral("国贸大厦 Tower 3, 88th Floor "), 28) + kCrLf +
                           Width(QStringLiteral("Chaoyang District, Beijing "), 28) + kCrLf +
                           Width(QStringLiteral("People's Republic of China "), 30);
    photographer.phone = QStringLiteral("(555) 555-0111");
    photographer.quote = QStringLiteral("123456789");
    photographer.date = QStringLiteral("1/2/94");
    return {caterer, photographer};
}

// Only the rows of kind "3" carry amounts; the others leave both at 0, and Write() does not store
// those. Rows are inserted in this order. The largest amount, 999999999999.99, has 14 significant
// digits, within the 15 a double keeps, so its two decimals survive. The first two budgeted
// amounts add up to 1123456789011.99, one digit longer than the larger of them.
QVector<BudgetRow> BudgetRows() {
    const auto row = [](const char* kind, const QString& label = QString(), double budgeted = 0,
                        double actual = 0) {
        BudgetRow r;
        r.kind = QString::fromLatin1(kind);
        r.label = label;
        r.budgeted = budgeted;
        r.actual = actual;
        return r;
    };
    return {row("2", Width(QStringLiteral("Réception at the Château "), 30)),
            row("3", Width(QStringLiteral("Hall hire, Núñez-Gómez Estate "), 30), 123456789012.0,
                987654321098.0),
            row("3", Width(QStringLiteral("王小明 "), 30), 999999999999.99, 100000000000.0),
            row("4"),
            row("5"),
            row("1"),
            row("2", Width(QStringLiteral("Flowers "), 30)),
            row("3", Width(QStringLiteral("Roses "), 30), 555555555555.55, 444444444444.44),
            row("4"),
            row("5"),
            row("6"),
            row("7")};
}

// Each item is cut to 79 characters. The last is one run of "W" without a space, so it offers no
// word boundary to break a line at.
QStringList ChecklistItems() {
    return {Width(QStringLiteral("Order the invitations from Montgomery-Featherstonehaugh "), 79),
            Width(QStringLiteral("Confirm Núñez-Gómez and 王小明 travel "), 79),
            Width(QStringLiteral("W"), 79)};
}

// The order is that of Write(): by family, then by member number, 9 + 3 + 2 = 14 names.
QStringList MemberNames() {
    QStringList names;
    for (const Family& family : Families()) {
        names << family.members;
    }
    return names;
}

// Pairs of table ID and seats. Both have room for the members Write() puts there: 9 of 10 at table
// 1, and 3 + 2 = 5 of 12 at table 2.
QVector<QPair<std::int16_t, std::int16_t>> Tables() {
    return {{1, 10}, {2, 12}};
}

bool Write() {
    bool ok = true;
    // The Insert() call is evaluated before check() runs, so later records are still tried after a
    // failure. Only the first failure is reported, and Write() then returns false.
    const auto check = [&ok](bool step, const char* what) {
        if (!step && ok) {
            QTest::qFail(what, __FILE__, __LINE__);
        }
        ok = ok && step;
    };
    const std::uint16_t allBits = guest::GuestOfGroom | guest::GuestOfBride |
                                  guest::SendAnnouncement | guest::InviteCeremony |
                                  guest::InviteReception | guest::WeddingThanksSent;
    for (const Family& f : Families()) {
        check(Insert(guest::Schema,
                     {{guest::ID, QString::number(f.id)},
                      {guest::FamilyName, f.name},
                      {guest::Address, f.address},
                      {guest::Phone, f.phone},
                      {guest::Flags, QString::number(allBits)},
                      {guest::WeddingGift, f.weddingGift},
                      {guest::WeddingStore, f.weddingStore},
                      {guest::WeddingDate, QStringLiteral("6/12/93")},
                      {guest::ShowerGift, f.showerGift},
                      {guest::ShowerStore, f.showerStore},
                      {guest::ShowerDate, QStringLiteral("5/1/93")}},
                     guest::Notes, f.notes),
              "a family");
        // Member IDs start at 1 in each family, while m starts at 0. The flags alternate: the
        // first member (m = 0) is a child, the second has the RSVP flag, the third is a child
        // again.
        for (int m = 0; m < f.members.size(); ++m) {
            check(Insert(names::Schema,
                         {{names::FamilyID, QString::number(f.id)},
                          {names::MemberID, QString::number(m + 1)},
                          {names::Name, f.members[m]},
                          {names::Flags,
                           QString::number(m % 2 ? names::MemberHasRSVP : names::MemberIsChild)}}),
                  "a member");
            check(Insert(seat::Schema,
                         {{seat::FamilyID, QString::number(f.id)},
                          {seat::MemberID, QString::number(m + 1)},
                          {seat::TableID, f.id == 1 ? QStringLiteral("1") : QStringLiteral("2")}}),
                  "a seat");
        }
    }
    // Each table is 50 wide and 50 high. Table 1 spans x from 10 to 60 and table 2 from 90 to 140,
    // which leaves 30 between them.
    int x = 10;
    for (const auto& [id, seats] : Tables()) {
        check(Insert(tables::Schema, {{tables::ID, QString::number(id)},
                                      {tables::X, QString::number(x)},
                                      {tables::Y, QStringLiteral("10")},
                                      {tables::B, QStringLiteral("60")},
                                      {tables::R, QString::number(x + 50)},
                                      {tables::Type, QStringLiteral("1")},
                                      {tables::NumOfPeople, QString::number(seats)}}),
              "a table");
        x += 80;
    }
    for (const Vendor& v : Vendors()) {
        check(Insert(vendor::Schema,
                     {{vendor::ID, QString::number(v.id)},
                      {vendor::Name, v.name},
                      {vendor::Address, v.address},
                      {vendor::Service, v.service},
                      {vendor::Phone, v.phone},
                      {vendor::Quote, v.quote},
                      {vendor::Contact, v.contact},
                      {vendor::Date, v.date}},
                     vendor::Notes, v.notes),
              "a vendor");
    }
    for (const BudgetRow& row : BudgetRows()) {
        QVector<QPair<int, QString>> fields{{budget::RowKind, row.kind},
                                            {budget::Label, row.label}};
        // The other kinds' amounts are left out of the insert instead of being stored as 0.00.
        if (row.kind == QLatin1String("3")) {
            fields.append({budget::Budgeted, NumberText(row.budgeted, 2)});
            fields.append({budget::Actual, NumberText(row.actual, 2)});
        }
        check(Insert(budget::Schema, fields), "a budget row");
    }
    return ok;
}

} // namespace longfixture
