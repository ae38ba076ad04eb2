#include "budget/BudgetStore.h"

#include "budget/BudgetSheet.h"
#include "store/Errors.h"

bool OpenBudgetTable(engine::TableHandle& table, engine::RecordHandle& record) {
    table = 0;
    record = 0;
    if (EngineFailed(engine::OpenTable(budget::Schema.Name(), table, 0, 1))) {
        // After an earlier failure of the run the call may still have opened it.
        CloseBudgetTable(table, record);
        return false;
    }
    if (EngineFailed(engine::OpenRecord(table, record))) {
        CloseBudgetTable(table, record);
        return false;
    }
    return true;
}

void CloseBudgetTable(engine::TableHandle& table, engine::RecordHandle& record) {
    if (record != 0) {
        engine::CloseRecord(record);
        record = 0;
    }
    if (table != 0) {
        engine::CloseTable(table);
        table = 0;
    }
}

bool RunBudgetTransaction(const std::function<bool()>& body) {
    const engine::Result begun = engine::BeginTransaction();
    const bool failed = EngineFailed(begun);
    if (begun != engine::Ok) {
        return false;
    }
    if (!failed && body() && !EngineFailed(engine::CommitTransaction())) {
        return true;
    }
    // Closed by its raw result: after an earlier failure of the run
    // EngineFailed reports failure even for calls that went through.
    if (engine::InTransaction()) {
        engine::RollbackTransaction();
    }
    return false;
}
