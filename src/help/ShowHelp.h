// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the program's help files in the help viewer: the call every dialog
// and the main window use for F1, the Help menu and the speed-bar buttons.
#pragma once

#include "help/HelpViewer.h"

#include <QString>
#include <QtGlobal>
#include <functional>

class QWidget;

// Set by a successful help request, cleared by a refused one; shutdown tells
// the viewer to quit only when it is set.
extern bool HelpInUse;

// The three help files in the program's directory.
QString MainHelpFile();      // NUPTOVA.HLP
QString TipsHelpFile();      // TIPS.HLP
QString EtiquetteHelpFile(); // ETIQUETT.HLP

// Shows helpFile at the topic of context, or at its contents when context is
// 0. If the viewer refuses (a missing or damaged file), nothing is shown, the
// viewer is told to quit and HelpInUse is cleared; otherwise HelpInUse is set.
// Returns whether the viewer accepted.
bool ShowHelp(QWidget* owner, const QString& helpFile, quint32 context);
// Help on the help viewer itself; HelpInUse follows as in ShowHelp.
bool ShowHelpOnHelp(QWidget* owner);
// Tells the viewer to quit (the main help file's quit request).
void QuitHelp();

// Tests: every request to the help viewer goes through this function
// instead (an empty function restores the real viewer).
using HelpRequestFunction =
    std::function<bool(const QString& helpFile, HelpViewer::Command command, quint32 context)>;
void SetHelpRequestForTests(HelpRequestFunction function);
