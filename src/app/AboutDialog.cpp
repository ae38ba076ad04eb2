// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AboutDialog.h"

#include "toolkit/Artwork.h"
#include "toolkit/TemplateDialog.h"

#include <QLabel>

namespace {
// Builds the About box from a constant table of controls: RunAboutDialog hands kAbout to a
// TemplateDialog and runs it, and the Custom row supplies its picture through MakeIcon.
QWidget* MakeIcon(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(AppIcon(QStringLiteral("AAMainIcon")).pixmap(32, 32));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

using namespace dlg;
const Control kAboutControls[] = {
    {NoId, Kind::Custom, "", 8, 10, 20, 20, NoStyle, 0, nullptr, 0, &MakeIcon},
    {NoId, Kind::Static, "Orvelle's Wedding Planner", 34, 10, 110, 10, AlignCenter | NoWrap},
    {NoId, Kind::Static, "Version 1.0", 34, 22, 110, 10, AlignCenter | NoWrap},
    {IdOk, Kind::DefPushButton, "OK", 64, 40, 40, 14},
};
const Template kAbout{"About", "About...", 156, 62, kAboutControls};
} // namespace

// Returns only when the box has closed, since exec runs an event loop of its own.
void RunAboutDialog(QWidget* owner) {
    TemplateDialog dialog(kAbout, owner);
    dialog.exec();
}
