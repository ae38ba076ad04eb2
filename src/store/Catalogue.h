// SPDX-License-Identifier: GPL-3.0-or-later
// The table catalogue and the two tables that stay open for the whole run:
// the wedding record (WeddInit) and the checklist table (Checks).
#pragma once

#include "store/Engine.h"
#include "store/Records.h"
#include "store/Schema.h"

#include <QObject>
#include <QString>
#include <QStringList>

// The sixteen table files in backup order, indexed 0..15 here (1..16 in
// the catalogue's own numbering).
const QStringList& TableFileNames();
void BuildTableFileNames();
void FreeTableFileNames();
// The table files kept beside those sixteen, which backup and restore copy
// after them: "Wishes.DB" (the seating wishes), "Payments.DB" (the vendor
// payments), "Replies.DB" (the members' replies, meals and dietary needs) and
// "Meals.DB" (the menu).
const QStringList& AddedTableFileNames();

// Open for the whole run (and closed and opened again around backup and
// restore); isOpen() is false while the table could not be opened.
extern TableRecord WeddingRecord;
extern TableRecord ChecksRecord;

// Opens the wedding record into WeddingRecord, creating the table and its one
// record on a first run. True only when it made that new record (the main
// window then opens the "Your Wedding" dialog); false when the record was
// there already or anything failed (the failure has shown its box).
bool OpenWeddingRecord();
// Opens the Checks table into ChecksRecord; "Checklist database doesn't
// exist." when it is missing.
void OpenChecks(QObject* owner);
// That box: "Checklist database doesn't exist." (caption "Error...", stop
// icon).
void ShowChecksMissing();
// Closes both long-lived tables (results not checked).
void CloseLongLivedTables();

// Draws the next identifier from a WeddInit counter and stores it at once.
// 0 when any engine call failed (its box was shown), or when the counter has
// reached 32767 (ShowCounterUsedUp was shown); a caller adds nothing then.
std::int16_t NextID(engine::FieldNumber counterField);
// "Every table number up to 32767 has been used: no more can be added." (for
// the family, service or table counter), caption "Error...", stop icon.
void ShowCounterUsedUp(engine::FieldNumber counterField);
