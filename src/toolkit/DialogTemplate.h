// SPDX-License-Identifier: GPL-3.0-or-later
// Dialog templates: the description of a dialog's controls from which
// TemplateDialog builds the widgets. A dialog is written as a constant table:
//
//     using namespace dlg;
//     const Control kNameListControls[] = {
//         {101, Kind::ListBox, "", 8, 9, 145, 119, Sorted},
//         {102, Kind::DefPushButton, "&Edit", 162, 8, 37, 14},
//         {103, Kind::PushButton, "&Add", 162, 30, 37, 14},
//         ...
//     };
//     const Template kNameList{"NameList", "Name List", 208, 136, kNameListControls};
//
// Positions and sizes are dialog units: x and cx in quarters of the dialog
// font's average character width, y and cy in eighths of its height (see
// DialogUnits). Controls are created, and reached by Tab, in table order.
// The template is only read while a dialog is built; a table made at run
// time (a std::vector<Control>) only has to live that long.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <QtGlobal>
#include <span>

class QWidget;

namespace dlg {

// Control id of controls that nobody asks for (labels, frames).
inline constexpr int NoId = -1;
// The two ids every dialog gives the same meaning.
inline constexpr int IdOk = 1;
inline constexpr int IdCancel = 2;

enum class Kind {
    PushButton,    // QPushButton; id 1 is OK, id 2 is Cancel
    DefPushButton, // the default push button (pressed by Enter)
    Edit,          // single-line edit (QLineEdit)
    MultiLineEdit, // MultiLineEdit (a QPlainTextEdit), see WantReturn
    DateEdit,      // the date edit of toolkit/DateEdit.h
    Static,        // text label (QLabel); a "&" in it names the next control's mnemonic
    GroupBox,      // frame with a title (QGroupBox); not the parent of what it frames
    CheckBox,      // automatic check box
    RadioButton,   // automatic radio button, exclusive within its group (see Group)
    ListBox,       // QListWidget, single selection unless MultiSelect
    ComboDropList, // drop-down list without an edit field (QComboBox)
    ComboDropEdit, // drop-down list with an edit field (editable QComboBox)
    OwnerDraw,     // push button painted by the dialog (TemplateDialog::drawControl)
    BlackFrame,    // a one-pixel black outline
    BlackRect,     // a filled black rectangle (a bar, a rule)
    Custom,        // any widget, made by Control::factory
};

// Styles, or-ed together.
enum Style : quint32 {
    NoStyle = 0,
    TabStop = 1u << 0,   // Tab reaches the control (the default for all but labels,
                         // group boxes and frames)
    NoTabStop = 1u << 1, // Tab passes the control by; a click still focuses it
    Group = 1u << 2,     // starts a group of radio buttons; the group runs up to the
                         // next control that has Group
    Disabled = 1u << 3,
    Hidden = 1u << 4,
    ReadOnly = 1u << 5,     // edits
    AlignCenter = 1u << 6,  // edits and labels: centred text
    AlignRight = 1u << 7,   // edits and labels: right-aligned text
    LeftText = 1u << 8,     // check boxes and radio buttons: the text left of the box
    Sorted = 1u << 9,       // list boxes and combo boxes: AddString keeps the lines in
                            // alphabetical order, without regard to case
    MultiSelect = 1u << 10, // list boxes: a click toggles a line's selection
    WantReturn = 1u << 11,  // multi-line edits: Enter starts a new line (otherwise it
                            // presses the default button, and Ctrl+Enter starts a line)
    NoWrap = 1u << 12,      // labels: one line, no word wrap
    UseTabStops = 1u << 13, // list boxes: tab characters in lines move to the next tab
                            // stop (every 32 horizontal dialog units)
    Plain = 1u << 14,       // without the shared keys F1, F9 and Delete (SharedControls)
};
using Styles = quint32;

// Characters a single-line edit or a combo box's edit field accepts from the
// keyboard and from the clipboard (Control::filter). Anything else is
// refused; texts the program puts in are not filtered.
namespace filter {
inline constexpr const char* Digits = "0123456789";
inline constexpr const char* Phone = "0123456789 ()-";
inline constexpr const char* Decimal = "0123456789.";
} // namespace filter

using Factory = QWidget* (*)(QWidget* parent);

struct Control {
    int id = NoId;
    Kind kind = Kind::Static;
    const char* text = ""; // UTF-8; the label, button text or first text of an edit
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    Styles styles = NoStyle;
    // Edits and edit fields of combo boxes: the most characters the user can
    // type (0 = no limit). A multi-line edit counts a line break as two
    // characters, as it is stored (CR LF).
    int limit = 0;
    const char* filter = nullptr; // single-line edits and combo edit fields: allowed characters
    // Help context that any notification of this control makes current
    // (see TemplateDialog::setHelpContextSink); 0 = none.
    quint32 help = 0;
    Factory factory = nullptr; // Kind::Custom
};

struct Template {
    const char* name = "";    // the resource name, e.g. "YourWedding" (the dialog's objectName)
    const char* caption = ""; // UTF-8
    int cx = 0;               // client size in dialog units
    int cy = 0;
    std::span<const Control> controls;
    const char* fontFace = nullptr; // null: the application's font
    int pointSize = 0;              // 0: the face's size in the application's font
};

// The face and size that the subsystems' dialog layouts are measured for
// (Liberation Sans has the metrics of Arial); in the wider default sans faces
// of many desktops their longer labels would be cut off.
inline constexpr const char* LayoutFace = "Liberation Sans";
inline constexpr int LayoutPointSize = 8;

// The font a template's dialog uses.
QFont TemplateFont(const Template& tmpl);

// Converts dialog units to pixels for one font. The base units are the
// font's average character width (the width of "A" to "Z" and "a" to "z"
// over 52, rounded) and its height; each coordinate is scaled on its own and
// rounded to the nearest pixel.
class DialogUnits {
  public:
    explicit DialogUnits(const QFont& font);
    explicit DialogUnits(QSize baseUnits);

    QSize baseUnits() const { return m_base; }
    int toPixelsX(int x) const;
    int toPixelsY(int y) const;
    QRect toPixels(int x, int y, int cx, int cy) const;
    QSize toPixels(QSize size) const;

    // Tests may fix the base units of every dialog built afterwards (an empty
    // size goes back to the font's own).
    static void setBaseUnitsForTests(QSize baseUnits);

  private:
    QSize m_base;
};

} // namespace dlg
