// SPDX-License-Identifier: GPL-3.0-or-later
#include "checklists/Checklists.h"

#include "checklists/ChecklistStore.h"
#include "checklists/ChecklistWindow.h"
#include "toolkit/Shell.h"

#include <QMdiArea>

// Keeps a list to one window: after the table check an open window comes forward, and otherwise a
// new one is made, provided there is a main area and its data can be read.
void OpenChecklist(int list) {
    if (!ChecksAvailable()) {
        return;
    }
    if (PanelFrame* open = PanelFrame::findOpen(list)) {
        open->comeForward();
        return;
    }
    QMdiArea* area = MainMdiArea();
    if (!area) {
        return;
    }
    CheckList* window = CheckList::make(list);
    if (!window) {
        return;
    }
    area->addSubWindow(window);
    window->show();
    window->comeForward();
}
