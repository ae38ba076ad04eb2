// Opening and closing the Budget table with its record buffer, and running
// the worksheet's save as one transaction.
#pragma once

#include "store/Engine.h"

#include <functional>

// Opens table "Budget" in its record order with a record buffer. False
// (after the error has been shown) when either call failed; nothing is left
// open then.
bool OpenBudgetTable(engine::TableHandle& table, engine::RecordHandle& record);
// Closes the buffer and the table when they are open and clears both.
void CloseBudgetTable(engine::TableHandle& table, engine::RecordHandle& record);

// Runs body in one transaction: committed when body answers true, rolled
// back otherwise or when the commit fails. Answers whether it was committed.
bool RunBudgetTransaction(const std::function<bool()>& body);
