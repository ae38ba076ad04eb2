// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/CaptionWidth.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace {
// The icon at the left of a title bar, the buttons (minimise, maximise,
// close) at its right, and the spaces between them, as desktops draw them.
constexpr int kTitleBarDecorations = 120;
} // namespace

int CaptionWidth(const QString& caption) {
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(caption) + kTitleBarDecorations;
}

void FitCaption(QMessageBox& box) {
    // A message box computes its own size from its layout when it is shown;
    // an empty item across the bottom of the layout makes it wide enough.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) {
        box.setMinimumWidth(CaptionWidth(box.windowTitle()));
        return;
    }
    const int margins = grid->contentsMargins().left() + grid->contentsMargins().right();
    grid->addItem(new QSpacerItem(CaptionWidth(box.windowTitle()) - margins, 0,
                                  QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}
