// Moving registry entries into the store of disabled entries and back. At every step an entry
// is in the registry or in the store; in both only when putting things back failed, and the
// result then says so. Nothing here talks to the user: the questions go to a callback that the
// caller answers before anything is written.
#pragma once

#include "disabled/DisabledStore.h"
#include "locations/RegistryWriter.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace disabled {

// Why a row was not moved.
enum class MoveProblem {
    UnknownRoot,   // its Root names neither hive
    NotStorable,   // the store cannot hold it; see `refusal`
    ValueGone,     // its registry value is no longer there
    ValueChanged,  // its registry value no longer holds the row's command
    LineChanged,   // its store line no longer holds the row's command
    KeptExisting,  // the user chose to keep what already holds that name
    Registry,         // a registry step failed; see `registry`
    StoreUnreadable,  // the store is there but cannot be read; see `storeError`
    Store,            // the store could not be written; see `storeError`
};

// Where the entry of a row that was not moved is now.
enum class EntryPlace {
    Registry,
    Store,
    Both,
    Neither,  // it was removed meanwhile, not by us
};

struct MoveFailure {
    std::wstring name;
    MoveProblem problem = MoveProblem::Registry;
    EntryPlace place = EntryPlace::Registry;
    StoreRefusal refusal = StoreRefusal::None;
    locations::RegistryResult registry;
    DWORD storeError = 0;
};

struct MoveResult {
    std::vector<std::wstring> moved;  // names of the rows moved, in row order
    std::vector<size_t> movedRows;    // their indices into the rows given
    std::vector<MoveFailure> failed;  // every other row, in row order
};

// Asked before anything is written, when the place a row goes to already holds its name with
// another command.
struct ReplaceQuestion {
    enum class Holder { StoreLine, RegistryValue };
    Holder holder = Holder::StoreLine;
    std::wstring name;
    std::wstring existing;     // the command that is there now
    std::wstring replacement;  // the row's command, as it would be written
};
// true replaces; false leaves the row where it is.
using AskReplace = std::function<bool(const ReplaceQuestion&)>;

// Rows of enabled entries into the store: their lines are written and the new store is in
// place before any value is deleted, and a value is deleted only while it holds the row's
// command. A row whose delete fails gets its line put back as it was.
[[nodiscard]] MoveResult DisableEntries(const std::vector<locations::RegistryRow>& rows, const std::wstring& storePath,
                                        const AskReplace& ask);

// Rows of disabled entries back into the registry, each as REG_EXPAND_SZ when its command
// names a variable and REG_SZ otherwise: the values are written first, the lines removed only
// after that and only while they hold the row's command. When the store cannot be written,
// the values are put back as they were.
[[nodiscard]] MoveResult EnableEntries(const std::vector<locations::RegistryRow>& rows, const std::wstring& storePath,
                                       const AskReplace& ask);

} // namespace disabled
