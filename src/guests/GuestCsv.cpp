// SPDX-License-Identifier: GPL-3.0-or-later
#include "guests/GuestCsv.h"

#include "guests/GuestCsvDetails.h"
#include "guests/GuestRecords.h"
#include "store/Catalogue.h"
#include "store/Errors.h"
#include "store/Records.h"
#include "text/Csv.h"
#include "text/FieldText.h"
#include "text/LineBreaks.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace guestcsv {

namespace {

// clang-format off
const char* const kHeaders[ColumnCount] = {
    "Family",          "Last name",    "Address 1",   "Address 2",
    "Address 3",       "Address 4",    "Address 5",   "Phone",
    "Guests of",       "Announcement", "Ceremony",    "Reception",
    "Inside envelope", "Member",       "Child",       "RSVP",
    "Table",           "Wedding gift", "Shower gift", "Wedding thank-you",
    "Shower thank-you",
    "Reply",           "Meal",         "Dietary needs"};
// clang-format on

constexpr int kAddressColumns = Address5Column - Address1Column + 1;
// Stands between the lines of the multi-line texts, both in those made from the file's cells and
// in the rest kept in the last address column on export.
const QString kCrLf = QStringLiteral("\r\n");

QString Yes(bool mark) {
    return mark ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Compares without regard to case but not to blanks around the word, so callers trim the text
// first.
bool Is(QStringView text, const char* word) {
    return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// The texts a mark cell may hold, without regard to case; empty is No.
bool ReadMark(const QString& cell, bool& mark) {
    const QStringView text = QStringView(cell).trimmed();
    if (text.isEmpty() || Is(text, "no") || Is(text, "n") || Is(text, "false") || Is(text, "0")) {
        mark = false;
        return true;
    }
    if (Is(text, "yes") || Is(text, "y") || Is(text, "true") || Is(text, "1") || Is(text, "x")) {
        mark = true;
        return true;
    }
    // Other words are not guessed at: mark is left alone and RowReader refuses the row, naming the
    // column.
    return false;
}

// Writes the words that ReadGuestsOf() reads back. A family of neither side gives an empty cell,
// which reads as no bits.
QString GuestsOfText(std::uint16_t flags) {
    const bool bride = (flags & guest::GuestOfBride) != 0;
    const bool groom = (flags & guest::GuestOfGroom) != 0;
    if (bride && groom) {
        return QStringLiteral("Both");
    }
    if (bride) {
        return QStringLiteral("Bride");
    }
    return groom ? QStringLiteral("Groom") : QString();
}

// On an unknown word bits is left as it was, and the caller must refuse the row.
bool ReadGuestsOf(const QString& cell, std::uint16_t& bits) {
    const QStringView text = QStringView(cell).trimmed();
    if (text.isEmpty()) {
        bits = 0;
    } else if (Is(text, "bride")) {
        bits = guest::GuestOfBride;
    } else if (Is(text, "groom")) {
        bits = guest::GuestOfGroom;
    } else if (Is(text, "both")) {
        bits = guest::GuestOfBride | guest::GuestOfGroom;
    } else {
        return false;
    }
    return true;
}

// A stored multi-line text with CR LF between its lines, whatever line
// breaks the spreadsheet used.
QString WithCrLf(const QString& text) {
    // Most cells have one line and are returned as they are, without being split and joined.
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'))) {
        return text;
    }
    // A cell "a", LF, "b" becomes "a", CR LF, "b". Addresses are compared as whole text later, so
    // the line breaks must have one form.
    return SplitLines(text).join(kCrLf);
}

// The width of a field as the schema gives it ("A20" is 20).
int Width(const schema::Table& table, engine::FieldNumber field) {
    // Fits text fields only. A type code without a number gives 0, and a width of 0 would refuse
    // each text that is not empty.
    return table.typeCode(field).mid(1).toInt();
}

// The widths the import checks, read once.
struct Widths {
    int familyName = Width(guest::Schema, guest::FamilyName);
    int address = Width(guest::Schema, guest::Address);
    int phone = Width(guest::Schema, guest::Phone);
    int inside = Width(guest::Schema, guest::Inside);
    int member = Width(names::Schema, names::Name);
    int weddingGift = Width(guest::Schema, guest::WeddingGift);
    int showerGift = Width(guest::Schema, guest::ShowerGift);
};
const Widths& FieldWidths() {
    // Filled on the first call and kept for the rest of the run.
    static const Widths widths;
    return widths;
}

// The file's text. A file that is UTF-8 (it has a byte-order mark, or any
// well-formed UTF-8 character beyond ASCII) is read as UTF-8 even when some
// of its bytes are not: damaged tells, and the rows holding them are refused
// rather than every accent of the file read wrong. A file without any UTF-8
// is an 8-bit file of an older spreadsheet program, read as Latin-1.
QString Decode(const QByteArray& bytes, bool& binary, QString& encoding, bool& damaged) {
    // Text in the accepted encodings has no zero bytes, while UTF-16 text with ASCII letters does,
    // so such a file is reported as not being text. ReadGuests() looks at this flag before it uses
    // the result.
    binary = bytes.contains('\0');
    damaged = false;
    QByteArrayView body(bytes);
    const bool bom = body.startsWith("\xEF\xBB\xBF");
    if (bom) {
        // The mark is cut off so that its bytes cannot become part of the first header's name,
        // which would then not be recognised.
        body = body.sliced(3);
    }
    // Stateless makes a character cut off at the end of the file count as an error, instead of
    // being held back for a next call that does not come.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    encoding = QStringLiteral("UTF-8");
    if (!utf8.hasError()) {
        return text;
    }
    bool anyUtf8 = bom;
    // Bytes that are not UTF-8 decode to the replacement character, so another character beyond
    // ASCII proves a well-formed sequence. A lone byte E9 leaves replacements only, and the file
    // is read as Latin-1, where it is é. With C3 A9 elsewhere in the file, é is found and the file
    // counts as damaged UTF-8.
    for (qsizetype i = 0; !anyUtf8 && i < text.size(); ++i) {
        anyUtf8 = text.at(i).unicode() >= 0x80 && text.at(i) != QChar::ReplacementCharacter;
    }
    if (anyUtf8) {
        damaged = true;
        return text;
    }
    encoding = QStringLiteral("Latin-1");
    return QString::fromLatin1(body.data(), body.size());
}

// Finds the rows hit by undecodable bytes. It means something only for a file that Decode() called
// damaged, since sound UTF-8 may hold this character itself.
bool HoldsReplacement(const QStringList& fields) {
    for (const QString& field : fields) {
        if (field.contains(QChar::ReplacementCharacter)) {
            return true;
        }
    }
    return false;
}

// One row of the file turned into its family's values and its member.
struct RowValues {
    // The family's columns are read from each row, but ReadGuests() keeps them only from the row
    // that starts a family.
    ImportedFamily family;
    // Stays false for a row with an empty Member cell, which brings a family and no guest.
    bool hasMember = false;
    ImportedMember member;
};

// Reads rows by column name. The constructor notes where each known header stands in the file, so
// the columns may come in any order, unknown ones are ignored, and absent ones read as empty
// cells. One reader serves all rows below its header.
class RowReader {
  public:
    explicit RowReader(const QStringList& header) {
        std::fill(std::begin(m_index), std::end(m_index), -1);
        QHash<QString, int> byName;
        for (int c = 0; c < ColumnCount; ++c) {
            byName.insert(QString::fromLatin1(kHeaders[c]).toLower(), c);
        }
        for (int i = 0; i < header.size(); ++i) {
            const auto found = byName.constFind(header.at(i).trimmed().toLower());
            // When a header occurs twice, the first one counts. For "Phone, Last name, Phone" the
            // phone is read from position 0 and position 2 is ignored.
            if (found != byName.constEnd() && m_index[*found] < 0) {
                m_index[*found] = i;
            }
        }
    }
    bool has(Column column) const { return m_index[column] >= 0; }

    // Fills values from the row; answers the reason when it is refused.
    QString read(const QStringList& fields, RowValues& values) const {
        // Points at the caller's list for the cell() calls below and is of use only during this
        // call. It is mutable because read() is const. On a refusal values may be half filled, so
        // the caller must drop it.
        m_fields = &fields;
        ImportedFamily& f = values.family;
        f.number = cell(FamilyColumn).trimmed();
        f.lastName = cell(LastNameColumn).trimmed();
        // The last name is the one value a row cannot do without.
        if (f.lastName.isEmpty()) {
            return QStringLiteral("the last name is missing");
        }
        QStringList address;
        for (int c = Address1Column; c <= Address5Column; ++c) {
            address << WithCrLf(cell(static_cast<Column>(c)));
        }
        // Only empty lines at the end are dropped. "1 High St", "", "Town" keeps its empty middle
        // line, so the lines below it stay in their places.
        while (!address.isEmpty() && address.last().isEmpty()) {
            address.removeLast();
        }
        f.address = address.join(kCrLf);
        f.phone = cell(PhoneColumn).trimmed();
        f.inside = WithCrLf(cell(InsideColumn));
        f.weddingGift = cell(WeddingGiftColumn);
        f.showerGift = cell(ShowerGiftColumn);
        values.member.name = cell(MemberColumn).trimmed();
        values.member.table = cell(TableColumn).trimmed();
        values.hasMember = !values.member.name.isEmpty();

        const Widths& fieldWidths = FieldWidths();
        // The texts are held by reference, so what is measured is the trimmed and joined value
        // that will be stored, not the raw cell. The address is one entry because its five columns
        // end up in one field.
        const struct {
            Column column;
            const QString& text;
            int width;
        } widths[] = {
            {LastNameColumn, f.lastName, fieldWidths.familyName},
            {Address1Column, f.address, fieldWidths.address},
            {PhoneColumn, f.phone, fieldWidths.phone},
            {InsideColumn, f.inside, fieldWidths.inside},
            {MemberColumn, values.member.name, fieldWidths.member},
            {WeddingGiftColumn, f.weddingGift, fieldWidths.weddingGift},
            {ShowerGiftColumn, f.showerGift, fieldWidths.showerGift},
        };
        for (const auto& w : widths) {
            const int width = w.width;
            // A text exactly as long as the field passes: with width 20, 20 characters are taken
            // and 21 refused. In the address each line break counts as two.
            if (w.text.size() > width) {
                const QString name = w.column == Address1Column
                                         ? QStringLiteral("the address")
                                         : QLatin1Char('"') +
                                               QString::fromLatin1(kHeaders[w.column]) +
                                               QLatin1Char('"');
                return QStringLiteral("%1 is longer than %2 characters").arg(name).arg(width);
            }
        }

        std::uint16_t guestsOf = 0;
        if (!ReadGuestsOf(cell(GuestsOfColumn), guestsOf)) {
            return QStringLiteral("\"Guests of\" is \"%1\", not Bride, Groom or Both")
                .arg(cell(GuestsOfColumn).trimmed());
        }
        // The flags start from the bride and groom bits, and the mark columns below add theirs.
        f.flags = guestsOf;
        const struct {
            Column column;
            std::uint16_t bit;
            // Tells the two kinds of mark apart: null means a bit in the family's flags, anything
            // else is the member's own yes or no, and bit is then unused.
            bool* member;
        } marks[] = {
            {AnnouncementColumn, guest::SendAnnouncement, nullptr},
            {CeremonyColumn, guest::InviteCeremony, nullptr},
            {ReceptionColumn, guest::InviteReception, nullptr},
            {WeddingThanksColumn, guest::WeddingThanksSent, nullptr},
            {ShowerThanksColumn, guest::ShowerThanksSent, nullptr},
            {ChildColumn, 0, &values.member.isChild},
            {RsvpColumn, 0, &values.member.hasRsvp},
        };
        for (const auto& m : marks) {
            bool mark = false;
            // A column the file does not have gives an empty cell, which reads as No, so a file
            // with names alone is accepted.
            if (!ReadMark(cell(m.column), mark)) {
                return QStringLiteral("\"%1\" is \"%2\", not Yes or No")
                    .arg(QString::fromLatin1(kHeaders[m.column]), cell(m.column).trimmed());
            }
            if (m.member) {
                *m.member = mark;
            } else if (mark) {
                f.flags |= m.bit;
            }
        }
        // The answer follows read()'s own rule: an empty text accepts the row, any other is the
        // reason for refusing it.
        return ReadCells({cell(ReplyColumn), cell(MealColumn), cell(DietaryNeedsColumn)}, m_menu,
                         values.member.details);
    }

  private:
    QString cell(Column column) const {
        // A row may be shorter than the header, since spreadsheets can leave out trailing cells;
        // what is missing reads as empty. UnguardCell() undoes what the export did to protect the
        // cell.
        const int index = m_index[column];
        return index >= 0 && index < m_fields->size() ? UnguardCell(m_fields->at(index))
                                                      : QString();
    }

    int m_index[ColumnCount];
    // Shared by all rows of the file, and mutable so that the const read() can hand it to
    // ReadCells().
    mutable std::optional<Menu> m_menu;
    mutable const QStringList* m_fields = nullptr;
};

bool IsBlankRow(const csv::Row& row) {
    for (const QString& field : row.fields) {
        if (!field.trimmed().isEmpty()) {
            return false;
        }
    }
    // A row that could not be parsed is not blank even if its fields are empty; it has to reach
    // the list of refused rows.
    return row.error.isEmpty();
}

// A text field as stored (blank is empty).
bool GetTextField(engine::RecordHandle record, engine::FieldNumber field, QString& text) {
    // Turned round to answer true on success, so that calls can be chained with the other readers.
    return !EngineFailed(engine::GetText(record, field, 256, text));
}

struct ExportedMember {
    std::int16_t id = 0;
    QString name;
    std::int16_t flags = 0;
};

// Packs both numbers into one hash key, the family in the upper 16 bits: family 2, member 3 gives
// 2 * 65536 + 3 = 131075. The step through quint16 keeps a negative number from spreading its sign
// bits into the other half.
quint32 SeatKey(std::int16_t family, std::int16_t member) {
    return (static_cast<quint32>(static_cast<quint16>(family)) << 16) |
           static_cast<quint16>(member);
}

} // namespace

// In the order of the Column values, which ExportGuests() also uses as positions in a row, so
// headers and cells line up.
QStringList Headers() {
    QStringList headers;
    for (const char* header : kHeaders) {
        headers << QString::fromLatin1(header);
    }
    return headers;
}

int Import::memberCount() const {
    int count = 0;
    for (const ImportedFamily& family : families) {
        count += static_cast<int>(family.members.size());
    }
    return count;
}

int Import::chosenFamilies() const {
    int count = 0;
    for (const ImportedFamily& family : families) {
        count += family.chosen ? 1 : 0;
    }
    return count;
}

// Counts only members of chosen families, the ones AddFamilies() will add; memberCount() counts
// those of the others as well.
int Import::chosenMembers() const {
    int count = 0;
    for (const ImportedFamily& family : families) {
        count += family.chosen ? static_cast<int>(family.members.size()) : 0;
    }
    return count;
}

QString SeparatorName(QChar separator) {
    if (separator == QLatin1Char(';')) {
        return QStringLiteral("semicolons");
    }
    if (separator == QLatin1Char('\t')) {
        return QStringLiteral("tabs");
    }
    return QStringLiteral("commas");
}

QString GuardCell(const QString& cell) {
    return csv::GuardCell(cell);
}

QString UnguardCell(const QString& cell) {
    return csv::UnguardCell(cell);
}

// Decodes the file, finds its separator by the header, then turns each row into a family, a
// further member of one, or an entry in refused with its line number. A bad row does not stop the
// rest. When fileError is set, no rows were read into families.
Import ReadGuests(const QByteArray& bytes) {
    Import result;
    bool binary = false;
    bool damaged = false;
    const QString text = Decode(bytes, binary, result.encoding, damaged);
    if (binary) {
        result.fileError = QStringLiteral("The file is not a text file.");
        return result;
    }
    // The separator is the one that gives the header a "Last name" column:
    // commas, or the semicolons and tabs of spreadsheets in many locales.
    csv::Rows rows;
    qsizetype first = 0;
    bool found = false;
    for (const QChar separator : {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')}) {
        // Each try parses the whole text again. "Family;Last name" split at commas is one unknown
        // header; split at semicolons it yields the column looked for.
        rows = csv::ParseRows(text, separator);
        first = 0;
        // Blank rows above the header are skipped; the first row with content must be the header.
        while (first < rows.size() && IsBlankRow(rows.at(first))) {
            ++first;
        }
        if (first >= rows.size()) {
            result.fileError = QStringLiteral("The file is empty.");
            return result;
        }
        const csv::Row& header = rows.at(first);
        if (header.error.isEmpty() && RowReader(header.fields).has(LastNameColumn)) {
            result.separator = separator;
            found = true;
            break;
        }
    }
    if (!found) {
        result.fileError = QStringLiteral("The file has no \"Last name\" column.");
        return result;
    }
    const RowReader reader(rows.at(first).fields);
    // Maps a family's number in the file to its position in result.families. Positions stay right
    // when the vector grows, where pointers would not.
    QHash<QString, qsizetype> byNumber;
    for (qsizetype i = first + 1; i < rows.size(); ++i) {
        const csv::Row& row = rows.at(i);
        if (IsBlankRow(row)) {
            continue;
        }
        if (!row.error.isEmpty()) {
            result.refused.append({row.line, row.error});
            continue;
        }
        // The damaged test comes first, so a replacement character that is really part of a sound
        // file does not cost the row.
        if (damaged && HoldsReplacement(row.fields)) {
            result.refused.append({row.line, QStringLiteral("the row holds bytes that are not "
                                                            "UTF-8 text")});
            continue;
        }
        RowValues values;
        const QString reason = reader.read(row.fields, values);
        if (!reason.isEmpty()) {
            result.refused.append({row.line, reason});
            continue;
        }
        values.member.line = row.line;
        qsizetype index = -1;
        if (!values.family.number.isEmpty()) {
            // Without a number a row cannot be tied to another one and starts a family of its own.
            // Rows "7, Lee, Ann", "7, Lee, Bob" and ", Lee, Cid" give two families: Ann and Bob in
            // one, Cid in the other.
            index = byNumber.value(values.family.number, -1);
        }
        if (index >= 0) {
            // The rows of one family repeat its columns: a row whose number
            // belongs to another last name or address is no member of it.
            const ImportedFamily& family = result.families.at(index);
            if (family.lastName != values.family.lastName ||
                family.address != values.family.address) {
                result.refused.append(
                    {row.line, QStringLiteral("family %1 is \"%2\" on line %3; this row has "
                                              "another last name or address")
                                   .arg(values.family.number, family.lastName)
                                   .arg(family.line)});
                continue;
            }
        }
        // The first row of a family supplies its phone, flags, gifts and inside text. Later rows
        // are compared by last name and address only and add just their member; differences in the
        // other family columns are ignored.
        if (index < 0) {
            values.family.line = row.line;
            result.families.append(values.family);
            index = result.families.size() - 1;
            if (!values.family.number.isEmpty()) {
                byNumber.insert(values.family.number, index);
            }
        }
        // Tested after the family is in place, so a family row without a member is still kept as a
        // family.
        if (values.hasMember) {
            result.families[index].members.append(values.member);
        }
    }
    return result;
}

// Marks the families already stored and turns table texts into table numbers. Both tables are read
// whole first, so when an engine call fails and false is returned, the import is as it was. A
// table that does not exist yet counts as empty.
bool CheckAgainstStore(Import& import) {
    TableRecord guests;
    bool guestsExist = false;
    if (!guests.openExisting(guest::Schema, guestsExist)) {
        return false;
    }
    // The last name is compared without regard to case and outer blanks, the address exactly: "LEE
    // " and "Lee" at the same address are one family. The line feed keeps the two parts apart.
    const auto key = [](const QString& lastName, const QString& address) {
        return lastName.trimmed().toCaseFolded() + QLatin1Char('\n') + address;
    };
    QSet<QString> stored;
    if (guestsExist && !ForEachReadRecord(guests, [&] {
            QString name;
            QString address;
            if (!GetTextField(guests.record(), guest::FamilyName, name) ||
                !GetTextField(guests.record(), guest::Address, address)) {
                return false;
            }
            stored.insert(key(name, address));
            return true;
        })) {
        return false;
    }
    guests.close();
    TableRecord tables;
    bool tablesExist = false;
    if (!tables.openExisting(tables::Schema, tablesExist)) {
        return false;
    }
    QSet<int> tableIds;
    if (tablesExist && !ForEachReadRecord(tables, [&] {
            std::int16_t id = 0;
            if (EngineFailed(engine::GetShort(tables.record(), tables::ID, id))) {
                return false;
            }
            tableIds.insert(id);
            return true;
        })) {
        return false;
    }
    import.unseated.clear();
    for (ImportedFamily& family : import.families) {
        family.exists = stored.contains(key(family.lastName, family.address));
        // A family that seems to be stored already is not chosen at first, which keeps a second
        // import of the same file from doubling it.
        family.chosen = !family.exists;
        for (ImportedMember& member : family.members) {
            // Reset here, as unseated is above, so that the check can be run again on the same
            // import.
            member.tableId = 0;
            if (member.table.isEmpty()) {
                continue;
            }
            bool number = false;
            const int id = member.table.toInt(&number);
            // Zero stands for no seat, so it cannot be asked for by number. The set was filled
            // from 16-bit numbers, so a number found in it fits the cast below.
            if (number && id > 0 && tableIds.contains(id)) {
                member.tableId = static_cast<std::int16_t>(id);
            } else {
                import.unseated.append(
                    {member.line, QStringLiteral("there is no table %1: %2 is added without a seat")
                                      .arg(member.table, member.name)});
            }
        }
    }
    return true;
}

// Gathers seats, members, menu and details in memory, keyed by family and member numbers, then
// walks the families and writes a row per member. On failure ok stays false, the result is empty
// and the two counts are not touched.
QByteArray ExportGuests(bool& ok, int* families, int* guests) {
    ok = false;
    int familiesWritten = 0;
    int guestsWritten = 0;
    TableRecord guestTable;
    TableRecord members;
    TableRecord seats;
    bool exists = false;
    bool membersExist = false;
    bool seated = false;
    if (!guestTable.openExisting(guest::Schema, exists) ||
        !members.openExisting(names::Schema, membersExist) ||
        !seats.openExisting(seat::Schema, seated)) {
        return {};
    }
    // The seats and the members are read in one walk each (in key order),
    // then the families.
    QHash<quint32, QString> tableOf;
    if (seated && !ForEachReadRecord(seats, [&] {
            std::int16_t family = 0;
            std::int16_t member = 0;
            bool blank = true;
            if (EngineFailed(engine::GetShort(seats.record(), seat::FamilyID, family)) ||
                EngineFailed(engine::GetShort(seats.record(), seat::MemberID, member)) ||
                EngineFailed(engine::IsBlank(seats.record(), seat::TableID, blank))) {
                return false;
            }
            std::int16_t table = 0;
            if (!blank && EngineFailed(engine::GetShort(seats.record(), seat::TableID, table))) {
                return false;
            }
            // A guest with several seat records keeps the first one met. A seat with a blank table
            // is left out, so its guest has an empty Table cell.
            if (!blank && !tableOf.contains(SeatKey(family, member))) {
                tableOf.insert(SeatKey(family, member), QString::number(table));
            }
            return true;
        })) {
        return {};
    }
    Menu menu;
    DetailsMap details;
    if (!LoadMenu(menu) || !LoadDetails(details)) {
        return {};
    }
    QHash<std::int16_t, QVector<ExportedMember>> membersOf;
    if (membersExist && !ForEachReadRecord(members, [&] {
            std::int16_t family = 0;
            ExportedMember m;
            if (EngineFailed(engine::GetShort(members.record(), names::FamilyID, family)) ||
                EngineFailed(engine::GetShort(members.record(), names::MemberID, m.id)) ||
                !GetShortOrZero(members.record(), names::Flags, m.flags) ||
                !GetTextField(members.record(), names::Name, m.name)) {
                return false;
            }
            membersOf[family].append(m);
            return true;
        })) {
        return {};
    }

    // Postal codes (in the address) and phone numbers are always quoted, so
    // that they read as text.
    QVector<bool> quoted(ColumnCount, false);
    // Relies on Phone following directly after the address columns.
    for (int c = Address1Column; c <= PhoneColumn; ++c) {
        quoted[c] = true;
    }
    QString out = csv::Line(Headers());
    const engine::RecordHandle record = guestTable.record();
    // One row is reused for the whole file, which lets a family's columns repeat for each member.
    // In return each cell has to be set or cleared for every family, or it would show the previous
    // one's value.
    QStringList row(ColumnCount);
    QString address;
    QString text;
    // Every cell is guarded, so that no spreadsheet runs a name or a gift
    // as a formula.
    const auto line = [&] {
        QStringList guarded;
        for (const QString& cell : row) {
            guarded << GuardCell(cell);
        }
        return csv::Line(guarded, quoted);
    };
    // Without a guest table there is nothing to walk, and the export succeeds with the header line
    // alone.
    const bool walked = !exists || ForEachReadRecord(guestTable, [&] {
        std::int16_t id = 0;
        std::int16_t flags = 0;
        if (EngineFailed(engine::GetShort(record, guest::ID, id)) ||
            !GetShortOrZero(record, guest::Flags, flags) ||
            !GetTextField(record, guest::FamilyName, row[LastNameColumn]) ||
            !GetTextField(record, guest::Address, address) ||
            !GetTextField(record, guest::Phone, row[PhoneColumn]) ||
            !GetTextField(record, guest::Inside, row[InsideColumn]) ||
            !GetTextField(record, guest::WeddingGift, row[WeddingGiftColumn]) ||
            !GetTextField(record, guest::ShowerGift, row[ShowerGiftColumn])) {
            return false;
        }
        const auto bits = static_cast<std::uint16_t>(flags);
        row[FamilyColumn] = QString::number(id);
        QStringList lines = AddressLines(address);
        while (lines.size() > kAddressColumns) {
            // More lines than columns: the last column keeps the rest.
            lines[kAddressColumns - 1] += kCrLf + lines.takeAt(kAddressColumns);
        }
        for (int k = 0; k < kAddressColumns; ++k) {
            // Columns beyond the last line are emptied, because they may still hold the previous
            // family's address.
            row[Address1Column + k] = k < lines.size() ? lines.at(k) : QString();
        }
        row[GuestsOfColumn] = GuestsOfText(bits);
        row[AnnouncementColumn] = Yes(bits & guest::SendAnnouncement);
        row[CeremonyColumn] = Yes(bits & guest::InviteCeremony);
        row[ReceptionColumn] = Yes(bits & guest::InviteReception);
        row[WeddingThanksColumn] = Yes(bits & guest::WeddingThanksSent);
        row[ShowerThanksColumn] = Yes(bits & guest::ShowerThanksSent);
        const auto found = membersOf.constFind(id);
        // A family without members still gets a row, with its member cells empty. ReadGuests()
        // reads that back as a family without guests.
        if (found == membersOf.constEnd() || found->isEmpty()) {
            row[MemberColumn].clear();
            row[ChildColumn].clear();
            row[RsvpColumn].clear();
            row[TableColumn].clear();
            row[ReplyColumn].clear();
            row[MealColumn].clear();
            row[DietaryNeedsColumn].clear();
            out += line();
            ++familiesWritten;
            return true;
        }
        // The family's cells stay in place and repeat on each member's row; the number in the
        // Family column is what lets ReadGuests() join the rows again.
        for (const ExportedMember& m : *found) {
            row[MemberColumn] = m.name;
            row[ChildColumn] = Yes(m.flags & names::MemberIsChild);
            row[RsvpColumn] = Yes(m.flags & names::MemberHasRSVP);
            // A guest without a seat is not in the map, and value() then gives an empty text.
            row[TableColumn] = tableOf.value(SeatKey(id, m.id));
            const auto stored = details.find({id, m.id});
            // A member without a stored details record is written like one with empty details.
            const DetailsCells cells =
                CellsOf(stored == details.end() ? MemberDetails{} : stored->second, menu);
            row[ReplyColumn] = cells.reply;
            row[MealColumn] = cells.meal;
            row[DietaryNeedsColumn] = cells.needs;
            out += line();
            ++guestsWritten;
        }
        ++familiesWritten;
        return true;
    });
    if (!walked) {
        return {};
    }
    // Set only after the whole walk succeeded, so a caller that checks it does not write a file
    // that ends part way.
    ok = true;
    if (families) {
        *families = familiesWritten;
    }
    if (guests) {
        *guests = guestsWritten;
    }
    return csv::FileBytes(out);
}

// Adds the chosen families with their members, details and seats in one transaction: either all of
// them are stored or, after a failure, none. CheckAgainstStore() has to run first, since it sets
// chosen and tableId.
bool AddFamilies(const QVector<ImportedFamily>& families) {
    GuestStore store;
    if (!store.OpenGuestTables()) {
        return false;
    }
    bool seated = false;
    for (const ImportedFamily& family : families) {
        for (const ImportedMember& m : family.members) {
            // The seat table is created and opened only when a chosen family has a guest with a
            // table; seats may be used below only under that condition.
            seated = seated || (family.chosen && m.tableId != 0);
        }
    }
    TableRecord seats;
    // Tables that may not exist yet are created here and below, before the transaction begins.
    if (seated && (!CreateTableIfMissing(seat::Schema) || !seats.open(seat::Schema))) {
        return false;
    }
    const std::uint16_t choiceBits = guest::ChoiceBits;
    const bool anyDetails = std::any_of(families.begin(), families.end(), [](const auto& f) {
        return std::any_of(f.members.begin(), f.members.end(),
                           [](const ImportedMember& m) { return !m.details.isEmpty(); });
    });
    if (anyDetails && !CreateDetailsTable()) {
        return false;
    }
    const bool added = RunInTransaction([&] {
        for (const ImportedFamily& family : families) {
            if (!family.chosen) {
                continue;
            }
            MemberList members;
            for (const ImportedMember& m : family.members) {
                MemberEntry entry;
                entry.name = m.name;
                entry.isChild = m.isChild;
                entry.hasRsvp = m.hasRsvp;
                members.push_back(entry);
            }
            // Handed to addFamily() for the fields its own parameters do not cover, to be put into
            // the guest record. PutFieldText() answers with an error, hence the negations; the
            // chain stops at the first failure.
            const auto fill = [&] {
                const engine::TableHandle table = store.guestTable();
                const engine::RecordHandle record = store.guestRecord();
                return !PutFieldText(table, record, guest::WeddingGift, family.weddingGift) &&
                       !PutFieldText(table, record, guest::ShowerGift, family.showerGift) &&
                       !PutFieldText(table, record, guest::Inside, family.inside) &&
                       !EngineFailed(
                           engine::PutShort(record, guest::Flags,
                                            static_cast<std::int16_t>(family.flags & ~choiceBits)));
            };
            if (!store.addFamily(family.lastName, family.address, family.phone,
                                 family.flags & choiceBits, members, fill)) {
                return false;
            }
            // Read only after addFamily(), when the store has moved on to the new family; the
            // details and the seats need this number.
            const std::int16_t familyId = store.currentFamilyId();
            for (qsizetype k = 0; k < family.members.size(); ++k) {
                // The entries were made without numbers, so these are the ones filled in while the
                // family was added. Both lists have the same order, so k names the same person in
                // each.
                const std::int16_t memberId = members.at(static_cast<std::size_t>(k)).memberId;
                const MemberDetails& d = family.members.at(k).details;
                // Members without a reply, meal or need get no details record, which the export
                // reads as empty details.
                if (!d.isEmpty() && !SaveMemberDetails(familyId, memberId, d)) {
                    return false;
                }
                const std::int16_t table = family.members.at(k).tableId;
                if (table == 0) {
                    continue;
                }
                // The key of family and member numbers goes in first, then the table, and the
                // record is inserted last. A failure ends the transaction's work and undoes the
                // families added before it.
                if (!SetKey(seats.record(), {familyId, memberId}) ||
                    EngineFailed(engine::PutShort(seats.record(), seat::TableID, table)) ||
                    EngineFailed(engine::InsertRecord(seats.record()))) {
                    return false;
                }
            }
        }
        return true;
    });
    if (!added && WeddingRecord.isOpen()) {
        // The rollback put the GuestID counter back in its table; the
        // wedding record's buffer still holds the numbers drawn since.
        engine::ReadRecord(WeddingRecord.record());
    }
    return added;
}

} // namespace guestcsv
