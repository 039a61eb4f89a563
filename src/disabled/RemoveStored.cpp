// Removing stored lines of disabled entries under the store's lock.
#include "disabled/RemoveStored.h"

#include "disabled/StoreWrite.h"
#include "disabled/SwitchRecords.h"
#include "locations/Catalogue.h"

#include <optional>

namespace disabled {

namespace {

// Takes the given rows' lines out of the store under its lock and sorts every row into removed or
// failed. The lock comes first, then one write that tries each row, then the sorting by outcome,
// and last the switch records of the removed rows. When the lock or the write fails, every row
// fails with the same problem and error.
MoveFailure Failure(const std::wstring& name, MoveProblem problem, EntryPlace place, DWORD error = 0)
{
    MoveFailure failure;
    failure.name = name;
    failure.problem = problem;
    failure.place = place;
    failure.storeError = error;
    return failure;
}

StoredRemoval EveryRowFailed(const std::vector<locations::RegistryRow>& rows, MoveProblem problem, DWORD error)
{
    StoredRemoval result;
    for (const locations::RegistryRow& row : rows) {
        result.failed.push_back(Failure(row.name, problem, EntryPlace::Store, error));
    }
    return result;
}

} // namespace

// Each row lands in exactly one list: outcomes Removed, Missing, Removed put rows 0 and 2 in
// `removed` and row 1 in `failed`.
StoredRemoval RemoveStoredEntries(const std::vector<locations::RegistryRow>& rows, const std::wstring& storePath,
                                  DWORD lockWaitMs)
{
    // With no rows it returns before the lock, so an empty request neither waits nor opens the
    // lock file.
    if (rows.empty()) {
        return {};
    }
    const StoreLock lock = StoreLock::Acquire(storePath, lockWaitMs);
    if (!lock.Held()) {
        const bool busy = lock.GetState() == StoreLock::State::Busy;
        return EveryRowFailed(rows, busy ? MoveProblem::StoreBusy : MoveProblem::StoreLock, lock.Error());
    }
    std::vector<std::optional<RemoveOutcome>> outcomes;
    const StoreWrite written = WriteFresh(storePath, [&](DisabledStore& store) {
        // Cleared on entry so that each run of the callback leaves one outcome per row; the loop
        // below pairs them by index.
        outcomes.clear();
        for (const locations::RegistryRow& row : rows) {
            outcomes.push_back(store.RemoveIfHolds(locations::StoreSection(*row.location), row.name, row.command));
        }
    });
    if (!written.Ok()) {
        // `loaded` tells a store that was read but not written from one that could not be read.
        return EveryRowFailed(rows, written.loaded ? MoveProblem::Store : MoveProblem::StoreUnreadable, written.error);
    }
    StoredRemoval result;
    std::vector<locations::RegistryRow> removed;
    for (size_t i = 0; i < rows.size(); ++i) {
        switch (*outcomes[i]) {
        case RemoveOutcome::Removed:
            result.removed.push_back(rows[i].name);
            removed.push_back(rows[i]);
            break;
        case RemoveOutcome::HoldsOtherCommand:
            result.failed.push_back(Failure(rows[i].name, MoveProblem::LineChanged, EntryPlace::Store));
            break;
        case RemoveOutcome::Missing:
            result.failed.push_back(Failure(rows[i].name, MoveProblem::LineGone, EntryPlace::Neither));
            break;
        }
    }
    // The switch a removed line recorded goes with it, still under the lock; one left behind is
    // harmless, as a record holds for its entry's command only.
    if (!removed.empty() && ForgetRecords(storePath, removed) != 0) {
        ::OutputDebugStringW(L"Nolt Startup Manager: the switch records of removed entries stay in the file\n");
    }
    return result;
}

} // namespace disabled
