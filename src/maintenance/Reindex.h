// SPDX-License-Identifier: GPL-3.0-or-later
// Rebuilding the indexes of the tables the dialogs open on demand.
#pragma once

#include "store/Schema.h"

#include <span>

// The tables that are rebuilt, in order: Guest, Names, Tables, Seating,
// Vendor, Wishes, Payments, Replies and Meals (WeddInit and Budget have no index; Checks stays open for the
// whole run).
std::span<const schema::Table* const> ReindexTables();

// Rebuilds every index of each of those tables that exists (its primary
// index and its maintained secondary index) from the records in place, all
// tables in one transaction: a failure anywhere undoes the whole run, so the
// records never leave their own tables. Every engine result passes through
// EngineFailed; true when every table was handled.
bool RebuildIndexes();
