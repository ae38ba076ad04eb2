// SPDX-License-Identifier: GPL-3.0-or-later
// Invitation addresses on label sheets: the sheets sold ready-cut in
// stationery shops (four common ones, or any sheet described by its figures),
// one family's address to a label.
//
// Geometry. A sheet is described in its own unit (millimetres or inches) as
// printed on its packaging: the page size, the number of rows and columns,
// the label size, the top and left margins (paper edge to the first label's
// edge) and the pitches (one label's left or top edge to the next one's).
// Labels are numbered from 1, row by row: label 1 is at the top left, label 2
// to its right. Every edge of a label is computed on its own from these
// figures and the printer's resolution, rounded to the nearest device unit,
// so that the sheet lands in the same place at any resolution and no
// rounding adds up across the sheet. The printer offsets (millimetres, right
// and down positive) move every label; the printable area's origin on the
// paper is taken off, as the device draws from there.
//
// Text. Each label holds the family's address as typed, line by line, left
// aligned, the block centred between the label's top and bottom, inside a
// small inner margin. The address starts at kStartPoints in the report font's
// face and style; a text that does not fit is made one point smaller at a time
// down to kFloorPoints, and past that its lines are cut with kCutMark (and
// lines that do not fit below are dropped, the last kept one marked), so that
// nothing is drawn outside the label.
#pragma once

#include "device/PrintDevice.h"
#include "print/TextFit.h"

#include <QPoint>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

enum class SheetUnit { Millimetres, Inches };

struct LabelSheet {
    SheetUnit unit = SheetUnit::Millimetres;
    double pageWidth = 0;
    double pageHeight = 0;
    int rows = 0;
    int columns = 0;
    double labelWidth = 0;
    double labelHeight = 0;
    double topMargin = 0;
    double leftMargin = 0;
    double horizontalPitch = 0;
    double verticalPitch = 0;

    int perSheet() const { return rows * columns; }
    // Units of the sheet to the inch.
    double unitsPerInch() const { return unit == SheetUnit::Inches ? 1.0 : 25.4; }
    bool operator==(const LabelSheet&) const = default;
};

enum class SheetPreset { Avery5160, Avery5163, AveryL7160, AveryL7163, Custom };
inline constexpr SheetPreset kPresets[] = {SheetPreset::Avery5160, SheetPreset::Avery5163,
                                           SheetPreset::AveryL7160, SheetPreset::AveryL7163};

// The figures of a preset sheet (Custom: an empty sheet).
LabelSheet PresetSheet(SheetPreset preset);
// The sheet's name as the dialog lists it, e.g. "Avery 5160: 30 per sheet, 2⅝ × 1 in".
QString PresetName(SheetPreset preset);

// Empty when the sheet can be printed on; otherwise what is wrong with it,
// as a sentence for the user.
QString SheetProblem(const LabelSheet& sheet);

// Where labels land on the device: the printer offsets and the printable
// area's top-left corner on the paper, in device units.
struct LabelPlacement {
    double horizontalOffsetMm = 0;
    double verticalOffsetMm = 0;
    QPoint printableOrigin;
};

// The rectangle of label `label` (1 to perSheet()) in device units.
PrintRect LabelRect(const LabelSheet& sheet, int label, int dpiX, int dpiY,
                    const LabelPlacement& placement = LabelPlacement());

// Where the printable area of a device starts on its paper (0,0 when the
// device does not know its paper). A device that is not a printer itself
// (the print preview) answers for the printer chosen in the print dialog.
QPoint PrintableOriginOf(const PrintDevice& device);
// The size of the device's paper in inches, when the device knows it.
std::optional<QSizeF> PaperInchesOf(const PrintDevice& device);

inline constexpr int kStartPoints = 12;
inline constexpr int kFloorPoints = 6;

// Families whose labels are printed.
enum class FamilyFilter { All, Ceremony, Reception, Announcement };

struct LabelAddress {
    QString family; // how the family is named in the box after printing, e.g. "Baker (#12)"
    QString address;
};

// The families of the Guest table that pass the filter, in FamilyName order
// (equal names in the order they were entered). Empty when there is no Guest
// table; false when the table could not be read (the engine's box was shown).
bool LabelAddresses(FamilyFilter filter, QVector<LabelAddress>& addresses);

struct LabelJob {
    LabelSheet sheet;
    LabelPlacement placement;
    // The first label used on the first sheet (1 to perSheet()).
    int startLabel = 1;
    // Face, weight and style of the addresses; its size is chosen per label.
    FontDescription font;
};

// How one label's text was laid out.
struct FittedLabel {
    enum Outcome { Fits, Smaller, Cut };
    Outcome outcome = Fits;
    int points = kStartPoints;
    QStringList lines; // as drawn (cut lines end in kCutMark)
    FontDescription font;
};

// Lays the address out in the label's rectangle on the device (which
// measures the text in its fonts).
FittedLabel FitAddress(PrintDevice& device, const FontDescription& face, const PrintRect& label,
                       const QString& address);

// The label's inner area, where its text goes.
PrintRect LabelTextArea(const PrintRect& label, int dpiX, int dpiY);

struct LabelPrintResult {
    bool printed = false; // the document was ended
    int pages = 0;
    QStringList smaller; // the families whose address was made smaller
    QStringList cut;     // the families whose address was cut
};

// Prints the addresses as the document "Address labels", one sheet a page:
// the first from job.startLabel, every later one from label 1. A refused
// document or page shows the spooler error and ends the job.
LabelPrintResult PrintAddressLabels(PrintDevice& device, const LabelJob& job,
                                    const QVector<LabelAddress>& addresses);

// The test page: one page with the outline of every label of the sheet, as
// placed with the offsets, and nothing else.
bool PrintLabelOutlines(PrintDevice& device, const LabelSheet& sheet,
                        const LabelPlacement& placement);

// The text of the box shown after printing when some addresses did not fit;
// empty when all fitted.
QString NotFittedText(const LabelPrintResult& result);
