#include "cards/PlaceCards.h"

#include "cards/BmpFile.h"
#include "cards/PlaceCardGraphicDialog.h"
#include "cards/PlaceCardPictures.h"
#include "print/PrintSettings.h"
#include "print/ReportFont.h"
#include "store/Errors.h"
#include "store/Notify.h"
#include "store/Records.h"
#include "store/Schema.h"
#include "text/FieldText.h"
#include "toolkit/Busy.h"

#include <QDir>
#include <cstdint>
#include <limits>
#include <memory>

namespace {

constexpr int kCardsPerPage = 4;
// The card count a job starts with, so that its first card opens a page.
constexpr int kNoPageYet = 9999;

void ShowMissing(const char* text, const char* caption) {
    notify::Show(QString::fromUtf8(text), QString::fromUtf8(caption), notify::Icon::Stop);
}

// Opens a table that must exist; false (after `text` in a box, or the
// engine's box) when it does not or cannot be opened.
bool OpenRequired(TableRecord& table, const schema::Table& schema, const char* text,
                  const char* caption) {
    bool exists = false;
    if (!table.openExisting(schema, exists)) {
        return false;
    }
    if (!exists) {
        ShowMissing(text, caption);
        return false;
    }
    return true;
}

class CardJob {
  public:
    CardJob(PrintDevice& device, const FontDescription& reportFont, const QImage& picture)
        : m_device(device), m_picture(picture), m_width(device.PrintableWidth()),
          m_height(device.PrintableHeight()) {
        m_nameFont = reportFont;
        m_nameFont.height = device.DpiX() / 3;
        m_nameFont.width = 0;
        m_nameFont.escapement = m_nameFont.orientation = EscapementDown;
        m_tableFont = reportFont;
        m_tableFont.height = device.DpiX() / 6;
        m_tableFont.width = 0;
        m_tableFont.escapement = m_tableFont.orientation = EscapementUp;
    }

    // Prints the card; false when the printer refused a new page.
    bool card(const QString& name, int table);

  private:
    PrintDevice& m_device;
    QImage m_picture;
    int m_width;
    int m_height;
    FontDescription m_nameFont;
    FontDescription m_tableFont;
    int m_count = kNoPageYet;
};

bool CardJob::card(const QString& name, int table) {
    if (m_count >= kCardsPerPage) {
        if (m_device.InPage() && !EndPageOrWarn(m_device)) {
            return false;
        }
        if (!StartPageOrWarn(m_device)) {
            return false;
        }
        m_count = 0;
    }
    const CardAnchors at = PlaceCardAnchors(m_width, m_height, m_count % kCardsPerPage);
    if (!m_picture.isNull()) {
        m_device.DrawBitmap(at.picture.x() - m_picture.width() / 2,
                            at.picture.y() - m_picture.height() / 2, m_picture);
    }
    const unsigned topLeft = PrintDevice::AlignLeft | PrintDevice::AlignTop;
    {
        // Running down the page, the text's top faces right: the name is
        // centred on P2 across and along.
        const PrintDevice::FontScope font(m_device, m_nameFont);
        const QSize extent = m_device.GetTextExtent(name);
        m_device.TextOut(at.name.x() + extent.height() / 2, at.name.y() - extent.width() / 2, name,
                         topLeft);
    }
    {
        // Running up the page, the text's top faces left.
        const PrintDevice::FontScope font(m_device, m_tableFont);
        const QString text = QStringLiteral("Table ") + NumberText(table, 0);
        const QSize extent = m_device.GetTextExtent(text);
        m_device.TextOut(at.table.x() - extent.height() / 2, at.table.y() + extent.width() / 2,
                         text, topLeft);
    }
    ++m_count;
    return true;
}

// The text field of the record found by key, or `missing` when there is
// none; false on a failure.
bool NameOf(const TableRecord& table, std::initializer_list<std::int16_t> key,
            engine::FieldNumber field, const char* missing, QString& text) {
    bool found = false;
    if (!FindKey(table, key, found)) {
        return false;
    }
    if (!found) {
        text = QString::fromUtf8(missing);
        return true;
    }
    if (EngineFailed(engine::ReadRecord(table.record()))) {
        return false;
    }
    text = FieldText(table.table(), table.record(), field);
    return true;
}

} // namespace

CardAnchors PlaceCardAnchors(int width, int height, int k) {
    // Across: an eighth of the width from the card's left edge for the
    // picture and the name, three eighths for the table text. Down: a
    // twelfth, a third and a quarter of the page from the card's top.
    const int across = (k % 2) * 4;
    const bool lower = k >= 2;
    const auto x = [width](int m) { return static_cast<int>(std::int64_t(width) * m / 8); };
    const auto y = [height](int m, int d) {
        return static_cast<int>(std::int64_t(height) * m / d);
    };
    CardAnchors anchors;
    anchors.picture = QPoint(x(1 + across), lower ? y(7, 12) : y(1, 12));
    anchors.name = QPoint(x(1 + across), lower ? y(5, 6) : y(1, 3));
    anchors.table = QPoint(x(3 + across), lower ? y(3, 4) : y(1, 4));
    return anchors;
}

void PrintPlaceCards(PrintDevice& device, const FontDescription& reportFont,
                     const QString& picturePath, int table) {
    Busy busy;
    TableRecord seats;
    TableRecord guests;
    TableRecord members;
    if (!OpenRequired(seats, seat::Schema, "There is no seating list to print", "Seating") ||
        !OpenRequired(guests, guest::Schema, "There are no guests to print", "Guests") ||
        !OpenRequired(members, names::Schema, "There are no guests to print", "Guests")) {
        return;
    }
    BmpPicture picture;
    if (!picturePath.isEmpty()) {
        picture = LoadBmpFile(picturePath);
        if (picture.isNull()) {
            notify::Show(
                QStringLiteral("The picture file %1 cannot be printed. %2\n"
                               "The place cards are printed without a picture.")
                    .arg(QDir::toNativeSeparators(picturePath), BmpProblemText(picture.problem)),
                QStringLiteral("Place Cards"), notify::Icon::Exclamation);
        }
    }
    if (!StartDocOrWarn(device, QStringLiteral("Place Cards"))) {
        return;
    }
    CardJob job(device, reportFont, picture.image);
    // Seat rows hold short table numbers; a number beyond them has no seats.
    const bool possible = table >= std::numeric_limits<std::int16_t>::min() &&
                          table <= std::numeric_limits<std::int16_t>::max();
    bool printing = possible && !EngineFailed(engine::ClearRecord(seats.record())) &&
                    !EngineFailed(engine::PutShort(seats.record(), seat::TableID,
                                                   static_cast<std::int16_t>(table)));
    int mode = engine::SearchFirst;
    while (printing) {
        const engine::Result found =
            engine::SearchField(seats.table(), seats.record(), seat::TableID, mode);
        if (SearchEnded(found) || EngineFailed(found)) {
            break;
        }
        mode = engine::SearchNext;
        std::int16_t family = 0;
        std::int16_t member = 0;
        QString familyName;
        QString firstName;
        printing = !EngineFailed(engine::ReadRecord(seats.record())) &&
                   !EngineFailed(engine::GetShort(seats.record(), seat::FamilyID, family)) &&
                   !EngineFailed(engine::GetShort(seats.record(), seat::MemberID, member)) &&
                   NameOf(guests, {family}, guest::FamilyName, kLastNameNotFound, familyName) &&
                   NameOf(members, {family, member}, names::Name, kFirstNameNotFound, firstName) &&
                   job.card(firstName + QLatin1Char(' ') + familyName, table);
    }
    if (device.InPage()) {
        EndPageOrWarn(device);
    }
    EndDocOrWarn(device);
}

void PrintPlaceCardsCommand(QWidget* parent) {
    const PlaceCardChoice choice = ChoosePlaceCardGraphic(parent);
    if (!choice.confirmed || choice.graphic.isEmpty()) {
        return;
    }
    // "None" is the choice of a card without a picture.
    const QString path =
        choice.graphic == QStringLiteral("None") ? QString() : PlaceCardFile(choice.graphic);
    FontDescription font;
    if (!ChooseReportFont(parent, font)) {
        return;
    }
    if (const std::unique_ptr<PrintDevice> device =
            GetPrinterDC(parent, QStringLiteral("Place Cards"))) {
        PrintPlaceCards(*device, font, path, choice.table);
    }
}
