// Test data of the reception's printouts: ten tables of every shape with 38
// guests, and a recording device that measures with the printer's fonts.
#pragma once

#include "device/PainterDevice.h"
#include "device/RecordingDevice.h"
#include "seating/SeatingRecords.h"

#include "SeatingData.h"

#include <QPageLayout>
#include <QPageSize>
#include <QStringList>
#include <QtTest>

namespace chartdata {

using namespace seatdata;

inline QPageLayout Paper(const QString& name, QPageLayout::Orientation orientation) {
    const QPageSize size(name == "A4" ? QPageSize::A4 : QPageSize::Letter);
    return QPageLayout(size, orientation, QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
}

// A recording device at any resolution whose fonts measure as the
// printer's (a PainterDevice on a PDF file that is never written).
class MeasuredDevice : public RecordingDevice {
  public:
    MeasuredDevice(const QPageLayout& layout, int dpi, const QString& unwritten)
        : RecordingDevice(SetupFor(layout, dpi)), m_measure(Measuring(layout, unwritten)) {}

  protected:
    TextMetrics FontMetrics(const std::optional<FontDescription>& font) const override {
        return m_measure.MetricsOf(font);
    }
    int TextWidth(const std::optional<FontDescription>& font, const QString& text) const override {
        return m_measure.TextWidthOf(font, text);
    }

  private:
    static RecordingSetup SetupFor(const QPageLayout& layout, int dpi) {
        RecordingSetup setup;
        setup.dpiX = setup.dpiY = dpi;
        const QRect paint = layout.paintRectPixels(dpi);
        setup.printableWidth = paint.width();
        setup.printableHeight = paint.height();
        return setup;
    }
    static PrinterSetup Measuring(const QPageLayout& layout, const QString& file) {
        PrinterSetup setup = PdfSetup(file);
        setup.pageLayout = layout;
        return setup;
    }
    PainterDevice m_measure;
};

// Ten tables of every shape around the room, 38 guests at them (one with a
// member's name of the field's full 40 characters), table 10 empty. Answers
// the guests' names as "First Last".
inline QStringList TenTables() {
    StorePlan({Entry(1, 10, 10, 1), Entry(2, 80, 10, 2), Entry(3, 150, 10, 3), Entry(4, 220, 10, 4),
               Entry(5, 300, 10, 5), Entry(6, 10, 100, 6), Entry(7, 120, 100, 1),
               Entry(8, 250, 110, 2), Entry(9, 60, 190, 3), Entry(10, 300, 190, 4)});
    const QString forty = QStringLiteral("Maximiliana Wilhelmina Bartholomew-Smyth");
    [&] { QCOMPARE(forty.size(), 40); }();
    const QStringList first{"Ann", "Bob", "Cy", "Dee", "Eve", "Fay", "Gus", "Hal", "Ida", "Jo"};
    const QStringList families{"Baker", "Cole", "Ávila", "Østergaard", "Dunn", "Eng", "Ford"};
    QStringList names;
    int guest = 0;
    for (int f = 0; f < families.size(); ++f) {
        QStringList members;
        const int size = f == 0 ? 8 : 5;
        for (int m = 0; m < size; ++m) {
            members << (f == 1 && m == 0 ? forty : first[(m + f) % first.size()]);
        }
        AddFamily(std::int16_t(f + 1), families[f], members);
        for (int m = 0; m < size; ++m) {
            Seat(std::int16_t(f + 1), std::int16_t(m + 1), std::int16_t(guest % 9 + 1));
            names << members[m] + ' ' + families[f];
            ++guest;
        }
    }
    [&] { QCOMPARE(names.size(), 38); }();
    return names;
}

} // namespace chartdata
