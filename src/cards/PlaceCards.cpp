// SPDX-License-Identifier: GPL-3.0-or-later
#include "cards/PlaceCards.h"

#include "cards/BmpFile.h"
#include "cards/PlaceCardGraphicDialog.h"
#include "cards/PlaceCardPictures.h"
#include "print/PrintPreview.h"
#include "print/PrintSettings.h"
#include "print/ReportFont.h"
#include "print/TextFit.h"
#include "store/Errors.h"
#include "store/MissingNames.h"
#include "store/Notify.h"
#include "store/Records.h"
#include "store/Replies.h"
#include "store/Schema.h"
#include "text/FieldText.h"
#include "toolkit/Busy.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

namespace {

constexpr int kCardsPerPage = 4;
// The card count a job starts with, so that its first card opens a page.
constexpr int kNoPageYet = 9999;

// Space kept free inside a card's edges and between its picture and the
// name, in inches.
constexpr double kCardMarginInches = 0.125;
// The height the picture is printed at, in inches, whatever the printer's
// resolution.
constexpr double kPictureInches = 1.0;
// The smallest a name is printed at to fit its card (the character height in
// points); half the card's own size, still read across a table.
constexpr int kNameFloorPoints = 12;

int Inches(double inches, int dpi) {
    return static_cast<int>(std::lround(inches * dpi));
}

// The picture at kPictureInches high on the device, its proportions kept,
// and never wider than the left half of a card or taller than twice its
// distance from the card's top.
QImage CardPicture(const QImage& picture, const PrintDevice& device, int maxWidth, int maxHeight) {
    if (picture.isNull() || picture.width() < 1 || picture.height() < 1) {
        return QImage();
    }
    // Physical size first (inches), then device units across and down.
    double height = kPictureInches;
    double width = height * picture.width() / picture.height();
    const double widthLimit = double(maxWidth) / std::max(device.dpiX(), 1);
    const double heightLimit = double(maxHeight) / std::max(device.dpiY(), 1);
    const double shrink = std::min({1.0, widthLimit / width, heightLimit / height});
    width *= shrink;
    height *= shrink;
    const int w = std::max(1, Inches(width, device.dpiX()));
    const int h = std::max(1, Inches(height, device.dpiY()));
    return picture.convertToFormat(QImage::Format_ARGB32)
        .scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// What one card shows of its guest's meal: a text (the letter, or the
// number of a meal without a drawn mark) or a drawn mark; neither for a
// guest without a meal.
struct CardMeal {
    QString text;
    int markPosition = -1;
};

class CardJob {
  public:
    CardJob(PrintDevice& device, const FontDescription& reportFont, const QImage& picture)
        : m_device(device), m_width(device.printableWidth()), m_height(device.printableHeight()) {
        m_nameFont = reportFont;
        m_nameFont.height = device.dpiX() / 3;
        m_nameFont.width = 0;
        m_nameFont.escapement = m_nameFont.orientation = EscapementDown;
        m_tableFont = reportFont;
        m_tableFont.height = device.dpiX() / 6;
        m_tableFont.width = 0;
        m_tableFont.escapement = m_tableFont.orientation = EscapementUp;
        m_nameFonts = PointSteps(m_nameFont, device.dpiX(), kNameFloorPoints);
        // The meal letter: the table text's size and turn, in bold.
        m_mealFont = m_tableFont;
        m_mealFont.weight = FontWeightBold;
        // Centred on its anchor, the picture may take the card's left half
        // across and twice the anchor's distance from the card's top down.
        const CardAnchors at = PlaceCardAnchors(m_width, m_height, 0);
        m_picture = CardPicture(picture, device, 2 * at.picture.x(), 2 * at.picture.y());
    }

    // Prints the card; false when the printer refused a new page. `fitted`
    // tells how the name was made to fit.
    bool card(const QString& name, int table, const CardMeal& meal, FittedText::Outcome& fitted);

  private:
    // Prints the meal in the corner of the card whose top-right corner on
    // the page is (right, top): inside the margins, reading like the table
    // text.
    void mealCorner(const CardMeal& meal, int right, int top);

    PrintDevice& m_device;
    QImage m_picture;
    int m_width;
    int m_height;
    FontDescription m_nameFont;
    FontDescription m_tableFont;
    FontDescription m_mealFont;
    QVector<FontDescription> m_nameFonts;
    QVector<QImage> m_marks; // drawn marks made so far, by menu position
    int m_count = kNoPageYet;
};

void CardJob::mealCorner(const CardMeal& meal, int right, int top) {
    if (meal.markPosition >= 0) {
        if (m_marks.size() <= meal.markPosition) {
            m_marks.resize(meal.markPosition + 1);
        }
        QImage& mark = m_marks[meal.markPosition];
        if (mark.isNull()) {
            // As high as the table text's characters, both ways.
            const int side = m_device.metricsOf(m_tableFont).height;
            mark = MealMark(
                meal.markPosition,
                QSize(side, std::max(1, side * m_device.dpiY() / std::max(1, m_device.dpiX()))));
        }
        m_device.drawBitmap(right - mark.width(), top, mark);
        return;
    }
    if (meal.text.isEmpty()) {
        return;
    }
    // Running up the page from its reference point, the text takes its
    // height to the right and its length upwards.
    const PrintDevice::FontScope font(m_device, m_mealFont);
    const QSize extent = m_device.textExtent(meal.text);
    m_device.textOut(right - extent.height(), top + extent.width(), meal.text,
                     PrintDevice::AlignLeft | PrintDevice::AlignTop);
}

bool CardJob::card(const QString& name, int table, const CardMeal& meal,
                   FittedText::Outcome& fitted) {
    if (m_count >= kCardsPerPage) {
        if (m_device.isInPage() && !EndPageOrWarn(m_device)) {
            return false;
        }
        if (!StartPageOrWarn(m_device)) {
            return false;
        }
        m_count = 0;
    }
    const int k = m_count % kCardsPerPage;
    const CardAnchors at = PlaceCardAnchors(m_width, m_height, k);
    const int marginX = Inches(kCardMarginInches, m_device.dpiX());
    const int marginY = Inches(kCardMarginInches, m_device.dpiY());
    const int cardLeft = (k % 2) * (m_width / 2);
    const int cardTop = (k / 2) * (m_height / 2);
    const int cardBottom = k / 2 == 0 ? m_height / 2 : m_height;
    int nameTop = cardTop + marginY;
    if (!m_picture.isNull()) {
        const int left = at.picture.x() - m_picture.width() / 2;
        const int top = at.picture.y() - m_picture.height() / 2;
        m_device.drawBitmap(left, top, m_picture);
        nameTop = std::max(nameTop, top + m_picture.height() + marginY);
    }
    const unsigned topLeft = PrintDevice::AlignLeft | PrintDevice::AlignTop;
    {
        // Running down the page, the text's top faces right: the name is
        // centred on P2 across and along, kept between the picture and the
        // card's bottom, and short of the table text.
        const int tableHalf = m_device.metricsOf(m_tableFont).height / 2;
        const TextRoom room{
            2 * std::max(0, std::min(at.name.y() - nameTop, cardBottom - marginY - at.name.y())),
            2 * std::max(0, std::min(at.name.x() - cardLeft - marginX,
                                     at.table.x() - tableHalf - marginX - at.name.x()))};
        const FittedText text = FitText(m_device, m_nameFonts, QStringList{name}, room,
                                        LinePitch::Leading, Wrap::TwoLines);
        fitted = text.outcome;
        const PrintDevice::FontScope font(m_device, text.font);
        const int n = static_cast<int>(text.lines.size());
        const int h = m_device.textExtent(name).height();
        // The first line furthest right (the top line when the card is read).
        const int right =
            n == 1 ? at.name.x() + h / 2 : at.name.x() + ((n - 1) * text.pitch + h) / 2;
        for (int j = 0; j < n; ++j) {
            const QString& line = text.lines[j];
            const QSize extent = m_device.textExtent(line);
            m_device.textOut(right - j * text.pitch, at.name.y() - extent.width() / 2, line,
                             topLeft);
        }
    }
    {
        // Running up the page, the text's top faces left.
        const PrintDevice::FontScope font(m_device, m_tableFont);
        const QString text = QStringLiteral("Table ") + NumberText(table, 0);
        const QSize extent = m_device.textExtent(text);
        m_device.textOut(at.table.x() - extent.height() / 2, at.table.y() + extent.width() / 2,
                         text, topLeft);
    }
    mealCorner(meal, cardLeft + m_width / 2 - marginX, cardTop + marginY);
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

// Whether the table number names a table: the floor plan has it or
// somebody is seated at it. Seat rows and tables hold short table numbers;
// a number beyond them names none. A number that names none is shown in a
// box; false then and on a failure (shown by the engine's box).
bool TableNamed(const TableRecord& seats, int table) {
    const bool possible = table >= std::numeric_limits<std::int16_t>::min() &&
                          table <= std::numeric_limits<std::int16_t>::max();
    bool known = false;
    if (possible) {
        TableRecord plan;
        bool exists = false;
        if (!plan.openExisting(tables::Schema, exists)) {
            return false;
        }
        if (exists && !FindKey(plan, {static_cast<std::int16_t>(table)}, known)) {
            return false;
        }
        if (!known) {
            if (EngineFailed(engine::ClearRecord(seats.record())) ||
                EngineFailed(engine::PutShort(seats.record(), seat::TableID,
                                              static_cast<std::int16_t>(table)))) {
                return false;
            }
            const engine::Result found = engine::SearchField(seats.table(), seats.record(),
                                                             seat::TableID, engine::SearchFirst);
            if (!SearchEnded(found) && EngineFailed(found)) {
                return false;
            }
            known = found == engine::Ok;
        }
    }
    if (!known) {
        notify::Show(QStringLiteral("There is no table %1.").arg(table), QStringLiteral("Tables"),
                     notify::Icon::Exclamation);
    }
    return known;
}

// What the card of a member shows of the meal.
CardMeal MealOfMember(MealCorner corner, const DetailsMap& details, const Menu& menu,
                      std::int16_t family, std::int16_t member) {
    CardMeal meal;
    const auto found = details.find({family, member});
    if (corner == MealCorner::Nothing || found == details.end() || found->second.mealId == 0) {
        return meal;
    }
    const auto chosen = std::find_if(menu.begin(), menu.end(), [&](const MealRow& row) {
        return row.id == found->second.mealId;
    });
    if (chosen == menu.end()) {
        return meal; // a meal no longer on the menu
    }
    const int position = static_cast<int>(chosen - menu.begin());
    if (corner == MealCorner::FirstLetter) {
        meal.text = MealLetter(chosen->name);
    } else if (position < MealMarkShapes) {
        meal.markPosition = position;
    } else {
        meal.text = QString::number(position + 1);
    }
    return meal;
}

} // namespace

QString MealLetter(const QString& mealName) {
    for (qsizetype i = 0; i < mealName.size(); ++i) {
        const char32_t code = mealName.at(i).isHighSurrogate() && i + 1 < mealName.size()
                                  ? QChar::surrogateToUcs4(mealName.at(i), mealName.at(i + 1))
                                  : char32_t(mealName.at(i).unicode());
        if (QChar::isLetterOrNumber(code)) {
            return QString::fromUcs4(&code, 1).toUpper();
        }
        if (QChar::requiresSurrogates(code)) {
            ++i;
        }
    }
    return QString();
}

QImage MealMark(int position, QSize size) {
    if (position < 0 || position >= MealMarkShapes || size.width() < 1 || size.height() < 1) {
        return QImage();
    }
    QImage mark(size, QImage::Format_RGB32);
    mark.fill(Qt::white);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool filled = position < MealMarkShapes / 2;
    // An open shape's outline is a seventh of the mark wide, bold enough to
    // tell it from a filled one at a glance.
    const qreal pen = filled ? 0.0 : std::max(1.0, std::min(size.width(), size.height()) / 7.0);
    // An open shape's outline lies inside the mark, its corners sharp.
    const QRectF box =
        QRectF(QPointF(0, 0), QSizeF(size)).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    painter.setPen(filled ? QPen(Qt::NoPen)
                          : QPen(Qt::black, pen, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(filled ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
    QPainterPath path;
    switch (position % (MealMarkShapes / 2)) {
    case 0:
        path.addEllipse(box);
        break;
    case 1:
        path.addRect(box);
        break;
    case 2:
        // Pointing left, to the card's fold: up as the table side is read.
        path.moveTo(box.left(), box.center().y());
        path.lineTo(box.right(), box.top());
        path.lineTo(box.right(), box.bottom());
        path.closeSubpath();
        break;
    default:
        path.moveTo(box.center().x(), box.top());
        path.lineTo(box.right(), box.center().y());
        path.lineTo(box.center().x(), box.bottom());
        path.lineTo(box.left(), box.center().y());
        path.closeSubpath();
        break;
    }
    painter.drawPath(path);
    return mark;
}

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

PlaceCardsResult PrintPlaceCards(PrintDevice& device, const FontDescription& reportFont,
                                 const QString& picturePath, int table, MealCorner corner) {
    Busy busy;
    PlaceCardsResult result;
    TableRecord seats;
    TableRecord guests;
    TableRecord members;
    if (!OpenRequired(seats, seat::Schema, "There is no seating list to print", "Seating") ||
        !OpenRequired(guests, guest::Schema, "There are no guests to print", "Guests") ||
        !OpenRequired(members, names::Schema, "There are no guests to print", "Guests")) {
        return result;
    }
    if (!TableNamed(seats, table)) {
        return result;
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
    DetailsMap details;
    Menu menu;
    if (corner != MealCorner::Nothing && (!LoadDetails(details) || !LoadMenu(menu))) {
        return result;
    }
    if (!StartDocOrWarn(device, QStringLiteral("Place Cards"))) {
        return result;
    }
    CardJob job(device, reportFont, picture.image);
    bool printing = !EngineFailed(engine::ClearRecord(seats.record())) &&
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
        FittedText::Outcome fitted = FittedText::Fits;
        printing = !EngineFailed(engine::ReadRecord(seats.record())) &&
                   !EngineFailed(engine::GetShort(seats.record(), seat::FamilyID, family)) &&
                   !EngineFailed(engine::GetShort(seats.record(), seat::MemberID, member)) &&
                   NameOf(guests, {family}, guest::FamilyName, kLastNameNotFound, familyName) &&
                   NameOf(members, {family, member}, names::Name, kFirstNameNotFound, firstName);
        const QString name = firstName + QLatin1Char(' ') + familyName;
        printing =
            printing &&
            job.card(name, table, MealOfMember(corner, details, menu, family, member), fitted);
        if (printing && fitted == FittedText::Smaller) {
            result.smaller.append(name);
        } else if (printing && fitted == FittedText::Cut) {
            result.cut.append(name);
        }
    }
    if (device.isInPage()) {
        EndPageOrWarn(device);
    }
    result.printed = EndDocOrWarn(device);
    return result;
}

QString NotFittedText(const PlaceCardsResult& result) {
    return NotFittedReport(
        QStringLiteral("These names did not fit their cards and were cut:"), result.cut,
        QStringLiteral("These names were printed smaller or on two lines to fit their cards:"),
        result.smaller);
}

void PrintPlaceCardsCommand(QWidget* parent) {
    const PlaceCardChoice choice = ChoosePlaceCardGraphic(parent);
    if (!choice.confirmed || choice.graphic.isEmpty()) {
        return;
    }
    // A table number that names no table is told before the font and the
    // printer are asked for.
    {
        TableRecord seats;
        bool exists = false;
        if (!seats.openExisting(seat::Schema, exists)) {
            return;
        }
        if (exists && !TableNamed(seats, choice.table)) {
            return;
        }
    }
    // "None" is the choice of a card without a picture.
    const QString path =
        choice.graphic == QStringLiteral("None") ? QString() : PlaceCardFile(choice.graphic);
    FontDescription font;
    if (!ChooseReportFont(parent, font)) {
        return;
    }
    const std::unique_ptr<PrintDevice> device = GetPrinterDC(parent, QStringLiteral("Place Cards"));
    if (!device) {
        return;
    }
    const PlaceCardsResult result = PrintPlaceCards(*device, font, path, choice.table, choice.meal);
    // Closing the preview prints nothing: then there is nothing to tell.
    if (result.printed && WentToPrinter(*device)) {
        const QString notFitted = NotFittedText(result);
        if (!notFitted.isEmpty()) {
            notify::Show(notFitted, QStringLiteral("Place Cards"), notify::Icon::Information);
        }
    }
}
