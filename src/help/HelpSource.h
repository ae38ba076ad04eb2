// SPDX-License-Identifier: GPL-3.0-or-later
// The readable source of a help file, as kept in resources/help/, and its
// translation into a HelpFile. The build's help generator (tools/helpgen)
// runs this on every source.
//
// A source starts with header lines, then one topic after another:
//
//   Title: Orvelle's Wedding Planner Help      (the file's title; required)
//   Contents: contents                          (the contents topic; default "contents")
//
//   # Last Name {#guest-last-name 2101}
//   Text of the topic...
//
// A line "# <title> {#<name> <context numbers>}" starts a topic. Context
// numbers are written one by one or as ranges such as 3511-3520; a topic
// without numbers is reached through links only. Lines that begin with "%"
// are comments.
//
// Inside a topic, blank lines separate blocks:
//   ## Heading          a heading inside the topic
//   - item              a bulleted list (continuation lines start with spaces)
//   1. item             a numbered list
//   > text              a note set apart from the text, keeping its lines
//   anything else       a paragraph; its lines are joined
// and within the text:
//   **bold**  *italic*  [link text](#topic-name)  [link text](FILE.HLP#topic-name)
//   \* \[ \] \\ and so on for a literal character.
#pragma once

#include "help/HelpFile.h"

#include <QString>
#include <QStringList>

struct HelpSourceResult {
    HelpFile file;      // valid only when errors is empty
    QStringList errors; // "<source name>:<line>: <what is wrong>"
};

HelpSourceResult CompileHelpSource(const QString& text, const QString& sourceName);
