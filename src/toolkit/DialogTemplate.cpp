// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/DialogTemplate.h"

#include "store/TestHooks.h"

#include <QApplication>
#include <QFontMetrics>

namespace dlg {
namespace {

// Picks a template's font, measures it into base units and scales dialog units by them. A test
// size held here replaces the measuring only in the QFont constructor, and objects already built
// keep theirs.
QSize g_testBaseUnits;

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c) {
    // Division truncates, so half of c is added away from zero first: 5 * 6 / 4 gives (30 + 2) / 4
    // = 8.
    const qint64 product = qint64(a) * b;
    const qint64 half = c / 2;
    return int(product >= 0 ? (product + half) / c : (product - half) / c);
}

QSize FontBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    // A sum of 340 pixels gives 13, then 14 / 2 = 7.
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The average of the 52 letters, rounded.
    const int width = (letters / 26 + 1) / 2;
    return QSize(qMax(1, width), qMax(1, metrics.height()));
}

} // namespace

QFont TemplateFont(const Template& tmpl) {
    QFont font = QApplication::font();
    if (tmpl.fontFace && *tmpl.fontFace) {
        font.setFamily(QString::fromUtf8(tmpl.fontFace));
    }
    if (tmpl.pointSize > 0) {
        font.setPointSize(tmpl.pointSize);
    }
    return font;
}

DialogUnits::DialogUnits(const QFont& font)
    : m_base(g_testBaseUnits.isEmpty() ? FontBaseUnits(font) : g_testBaseUnits) {}

DialogUnits::DialogUnits(QSize baseUnits) : m_base(baseUnits) {}

int DialogUnits::toPixelsX(int x) const {
    return MulDiv(x, m_base.width(), 4);
}

int DialogUnits::toPixelsY(int y) const {
    return MulDiv(y, m_base.height(), 8);
}

QRect DialogUnits::toPixels(int x, int y, int cx, int cy) const {
    // Edges round separately: at base width 6, x = 1 and cx = 1 end at 2 + 2 = 4, while
    // toPixelsX(2) is 3.
    return QRect(toPixelsX(x), toPixelsY(y), toPixelsX(cx), toPixelsY(cy));
}

QSize DialogUnits::toPixels(QSize size) const {
    return QSize(toPixelsX(size.width()), toPixelsY(size.height()));
}

void DialogUnits::setBaseUnitsForTests(QSize baseUnits) {
    RegisterTestHookReset(&g_testBaseUnits, [] { g_testBaseUnits = QSize(); });
    g_testBaseUnits = baseUnits;
}

} // namespace dlg
