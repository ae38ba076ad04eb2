// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/FontsDialog.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cstdlib>

namespace {

using namespace dlg;
using namespace fontsdlg;

// Everything right of x = 232 lies outside the dialog's 226 units.
const Control kFontsControls[] = {
    {NoId, Kind::Static, "&Font:", 6, 4, 90, 9, NoWrap},
    {IdFaceList, Kind::ListBox, "", 6, 14, 96, 72, Sorted},
    {NoId, Kind::Static, "Font St&yle:", 108, 4, 64, 9, NoWrap},
    {IdStyleList, Kind::ListBox, "", 108, 14, 64, 72},
    {NoId, Kind::Static, "&Size:", 240, 4, 30, 9, NoWrap | Hidden},
    {IdSizeList, Kind::ComboDropEdit, "", 240, 14, 30, 72, Hidden},
    {IdOk, Kind::DefPushButton, "OK", 180, 6, 40, 14},
    {IdCancel, Kind::PushButton, "Cancel", 180, 24, 40, 14},
    {IdApply, Kind::PushButton, "&Apply", 180, 42, 40, 14, Hidden},
    {IdHelp, Kind::PushButton, "&Help", 180, 60, 40, 14, Hidden},
    {IdEffectsFrame, Kind::GroupBox, "Effects", 240, 92, 70, 44, Hidden},
    {IdStrikeOut, Kind::CheckBox, "Stri&keout", 246, 102, 50, 10, Hidden},
    {IdUnderline, Kind::CheckBox, "&Underline", 246, 114, 50, 10, Hidden},
    {IdColorList, Kind::ComboDropList, "", 246, 126, 50, 60, Hidden},
    {IdSampleFrame, Kind::GroupBox, "Sample", 6, 92, 166, 44},
    {IdSampleText, Kind::Static, "AaBbYyZz", 12, 103, 154, 28, AlignCenter | NoWrap},
};
const Template kFonts{"Fonts", "Select a Font", 226, 142, kFontsControls};

// Scalable faces that write Latin text (the ANSI character set): no
// symbol faces, no generic names that only stand for another face
// ("Serif", "Monospace"), each face once even when several foundries make it.
QStringList ScalableFaces() {
    QStringList faces;
    QSet<QString> seen;
    // Takes a foundry in brackets off the end of a name, with the space before it: "Courier
    // [Adobe]" becomes "Courier". Brackets elsewhere in a name stay.
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]$"));
    for (const QString& family : QFontDatabase::families(QFontDatabase::Latin)) {
        if (QFontDatabase::isPrivateFamily(family) || !QFontDatabase::isSmoothlyScalable(family) ||
            QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol)) {
            continue;
        }
        QString name = family;
        name.remove(foundry);
        // Case is folded so that two spellings of one name, or one face from two foundries, give
        // the same key and a single entry in the list.
        const QString key = name.toCaseFolded();
        if (name.isEmpty() || seen.contains(key)) {
            continue;
        }
        // Asks which face would really be used for this name. A generic name resolves to some
        // other family and is dropped below; the foundry is taken off here too, since otherwise a
        // bracketed answer would never equal the key.
        QString resolved = QFontInfo(QFont(name)).family();
        resolved.remove(foundry);
        if (resolved.toCaseFolded() != key) {
            continue;
        }
        seen.insert(key);
        faces.append(name);
    }
    return faces;
}

struct FaceStyle {
    QString name;
    int weight = FontWeightNormal;
    bool italic = false;
};

// The smoothly scalable styles of one face, empty when it has none. A scalable family can still
// hold bitmap styles, so each style is tested by itself. The order matters to fillStyles, which
// settles ties by it.
QList<FaceStyle> StylesOf(const QString& family) {
    QList<FaceStyle> styles;
    for (const QString& name : QFontDatabase::styles(family)) {
        if (!QFontDatabase::isSmoothlyScalable(family, name)) {
            continue;
        }
        styles.append(FaceStyle{name, QFontDatabase::weight(family, name),
                                QFontDatabase::italic(family, name)});
    }
    // Lightest first, the upright style before the slanted one.
    std::stable_sort(styles.begin(), styles.end(), [](const FaceStyle& a, const FaceStyle& b) {
        // For example Regular (400), Italic (400), Bold (700), Bold Italic (700). Styles equal in
        // both weight and slant keep the database's order.
        return a.weight != b.weight ? a.weight < b.weight : (!a.italic && b.italic);
    });
    return styles;
}

} // namespace

// The steps build on each other: the faces are listed, one is selected, its styles are filled in,
// and the sample is drawn from both selections.
FontsDialog::FontsDialog(const FontDescription& start, QWidget* owner)
    : TemplateDialog(kFonts, owner), m_start(start) {
    auto* faceList = control<QListWidget>(IdFaceList);
    for (const QString& face : ScalableFaces()) {
        AddString(faceList, face);
    }
    // The starting face, or the face it resolves to ("Times New Roman" is
    // served by a metric-compatible face).
    QString wanted = start.faceName;
    // MatchFixedString compares the whole name without regard to case, so a starting face spelled
    // in another case is still found.
    if (faceList->findItems(wanted, Qt::MatchFixedString).isEmpty()) {
        wanted = QFontInfo(QFont(start.faceName)).family();
    }
    const QList<QListWidgetItem*> found = faceList->findItems(wanted, Qt::MatchFixedString);
    if (!found.isEmpty()) {
        faceList->setCurrentItem(found.first());
    } else if (faceList->count() > 0) {
        faceList->setCurrentRow(0);
    }
    // A weight of 0 or less counts as normal. Passed on as 0 it would favour the lightest style:
    // Light (300) would be 300 away and Regular (400) 400 away.
    fillStyles(start.weight <= 0 ? FontWeightNormal : start.weight, start.italic);
    updateSample();
}

QStringList FontsDialog::faces() const {
    QStringList result;
    const auto* faceList = control<QListWidget>(IdFaceList);
    for (int i = 0; i < faceList->count(); ++i) {
        result.append(faceList->item(i)->text());
    }
    return result;
}

QString FontsDialog::currentFace() const {
    const QListWidgetItem* item = control<QListWidget>(IdFaceList)->currentItem();
    return item ? item->text() : QString();
}

QString FontsDialog::currentStyle() const {
    const QListWidgetItem* item = control<QListWidget>(IdStyleList)->currentItem();
    return item ? item->text() : QString();
}

// Starts from the caller's description, so the fields not set here, the size among them, pass
// through unchanged. Without a selected face the starting font comes back whole; without a
// selected style its weight and slant are kept.
FontDescription FontsDialog::chosenFont() const {
    FontDescription font = m_start;
    const QString face = currentFace();
    if (face.isEmpty()) {
        return font;
    }
    font.faceName = face;
    const QString style = currentStyle();
    if (!style.isEmpty()) {
        font.weight = QFontDatabase::weight(face, style);
        font.italic = QFontDatabase::italic(face, style);
    }
    return font;
}

// After a change of face the styles are refilled before the sample is redrawn, because the sample
// reads both lists. A change of style leaves the lists alone.
void FontsDialog::controlNotify(int id, Notify what) {
    if (what != Notify::SelectionChanged) {
        return;
    }
    if (id == IdFaceList) {
        // Keep the style as near as the new face allows.
        const FontDescription chosen = chosenFont();
        fillStyles(chosen.weight, chosen.italic);
        updateSample();
    } else if (id == IdStyleList) {
        updateSample();
    }
}

void FontsDialog::fillStyles(int wantedWeight, bool wantedItalic) {
    auto* styleList = control<QListWidget>(IdStyleList);
    // Clearing the list and selecting a row would otherwise signal selection changes while it is
    // half filled. As those signals are held back, callers must call updateSample themselves
    // afterwards.
    const QSignalBlocker blocker(styleList);
    styleList->clear();
    const QString face = currentFace();
    if (face.isEmpty()) {
        return;
    }
    int best = -1;
    int bestScore = 0;
    const QList<FaceStyle> styles = StylesOf(face);
    for (int i = 0; i < styles.size(); ++i) {
        styleList->addItem(styles[i].name);
        // The distance in weight, plus 1000 for the wrong slant; as weights run from 1 to 1000,
        // the slant outweighs them. Wanting bold italic (700) from a face with Bold and Italic
        // (400), Bold scores 0 + 1000 and Italic 300 + 0, so Italic is selected.
        const int score = std::abs(styles[i].weight - wantedWeight) +
                          (styles[i].italic != wantedItalic ? 1000 : 0);
        // The first style is taken whatever its score. A tie keeps the earlier one, which is the
        // lighter: wanting 500, a 400 and a 600 both score 100 and the 400 stays.
        if (best < 0 || score < bestScore) {
            best = i;
            bestScore = score;
        }
    }
    if (best >= 0) {
        styleList->setCurrentRow(best);
    }
}

void FontsDialog::updateSample() {
    auto* sample = control<QLabel>(IdSampleText);
    const QString face = currentFace();
    if (face.isEmpty()) {
        sample->clear();
        return;
    }
    // The sample is drawn at 14 points whatever the size of the starting font, so it shows the
    // face and style but not the size.
    QFont font = QFontDatabase::font(face, currentStyle(), 14);
    sample->setFont(font);
    sample->setText(QStringLiteral("AaBbYyZz"));
}

FontDialogAnswer FontsDialog::run(const FontDialogRequest& request) {
    FontsDialog dialog(request.font, request.owner);
    // The list is filled by the constructor, so an empty one is noticed before the dialog is
    // shown, and the caller gets an error code instead of a cancelled answer.
    if (dialog.faces().isEmpty()) {
        return FontDialogAnswer::failed(dialogerror::NoFonts);
    }
    if (dialog.exec() != QDialog::Accepted) {
        return FontDialogAnswer::cancelled();
    }
    FontDialogAnswer answer;
    answer.outcome = FontDialogAnswer::Ok;
    // The font is complete here and `relative` stays false, so RunFontDialog passes it on without
    // rebuilding it from the request.
    answer.font = dialog.chosenFont();
    return answer;
}
