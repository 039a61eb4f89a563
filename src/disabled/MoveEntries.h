// Moving registry entries into the store of disabled entries and back. At every step an entry
// is in the registry or in the store; in both only when putting things back failed, and the
// result then says so. Nothing here talks to the user: the questions go to a callback.
//
// A move has two halves. Planning reads the store and the registry and asks its questions,
// holding nothing, for a question may stay on screen for long. Carrying out takes the store's
// lock, reads the store again, checks every planned row against what is there now (another
// window or a hand edit may have moved or changed it meanwhile), and keeps the lock through
// its registry steps to its last store write. Lines that others added or changed meanwhile
// are kept.
#pragma once

#include "disabled/DisabledStore.h"
#include "disabled/StoreLock.h"
#include "locations/RegistryReader.h"
#include "locations/RegistryWriter.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace disabled {

enum class MoveDirection { Disable, Enable };

// Why a row was not moved.
enum class MoveProblem {
    NotStorable,      // the store cannot hold it; see `refusal`
    ValueGone,        // its registry value is no longer there
    ValueChanged,     // its registry value no longer holds the row's command
    ValueHidesText,   // the value it would replace holds text after a zero character
    LineChanged,      // its store line no longer holds the row's command
    LineGone,         // its store line is no longer there
    KeptExisting,     // the user chose to keep what already holds that name
    Registry,         // a registry step failed; see `registry`
    StoreUnreadable,  // the store is there but cannot be read; see `storeError`
    Store,            // the store could not be written; see `storeError`
    StoreBusy,        // another writer held the store's lock for the whole wait
    StoreLock,        // the store's lock file could not be opened; see `storeError`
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
    bool undoFailed = false;  // a step was taken back, and that failed too
    StoreRefusal refusal = StoreRefusal::None;
    locations::RegistryResult registry;
    DWORD storeError = 0;
};

struct MoveResult {
    std::vector<std::wstring> moved;  // names of the rows moved, in row order
    std::vector<size_t> movedRows;    // their indices into the rows given
    std::vector<MoveFailure> failed;  // every other row, in row order
    // One line for every moved entry whose Windows startup switch was left as it was although
    // it should have followed (see SwitchFollowUp); the moves stand whatever became of them.
    std::vector<std::wstring> switchLines;
    std::vector<std::wstring> keysMade;  // Enable: registry keys that were not there, as "HIVE\path"
};

// Asked while planning, when the place a row goes to already holds its name with another command.
struct ReplaceQuestion {
    enum class Holder { StoreLine, RegistryValue };
    Holder holder = Holder::StoreLine;
    std::wstring name;
    std::wstring existing;     // the command that is there now
    std::wstring replacement;  // the row's command, as it would be written
};
// true replaces; false leaves the row where it is.
using AskReplace = std::function<bool(const ReplaceQuestion&)>;

// A row that planning let through, with what the user agreed to.
struct PlannedRow {
    size_t row = 0;  // index into MovePlan::rows
    std::wstring section;
    std::wstring stored;                            // the command as the store holds it
    std::optional<std::wstring> agreedLine;         // Disable: the stored command agreed to be replaced
    std::optional<locations::NameData> agreedValue; // Enable: the live value it replaces, if any
};

struct MovePlan {
    MoveDirection direction = MoveDirection::Disable;
    std::wstring storePath;
    std::vector<locations::RegistryRow> rows;
    std::vector<PlannedRow> planned;
    std::vector<std::optional<MoveFailure>> refused;  // one per row: why planning stopped it
    // The store as planning read it: carrying out reads it again only when the file changed.
    std::shared_ptr<const DisabledStore> loaded;
};

// Rows of enabled entries into the store: every line is in the store on disk before any
// value is deleted, and a value is deleted only while it holds the row's command. A row
// whose delete fails gets its line put back as it was.
[[nodiscard]] MovePlan PlanDisable(std::vector<locations::RegistryRow> rows, const std::wstring& storePath,
                                   const AskReplace& ask);
// Rows of disabled entries back into the registry, each as REG_EXPAND_SZ when its command
// names a variable and REG_SZ otherwise: the values are written first, over nothing but what
// the user was asked about (a key that is not there is made), flushed to the disk, and the
// lines removed only while they hold the row's command.
// When the store cannot be written, the values are put back as they were.
[[nodiscard]] MovePlan PlanEnable(std::vector<locations::RegistryRow> rows, const std::wstring& storePath,
                                  const AskReplace& ask);
// Takes the store's lock (waiting at most `lockWaitMs`), moves what is still as planned and
// releases the lock. Without the lock nothing is moved.
[[nodiscard]] MoveResult CarryOut(const MovePlan& plan, DWORD lockWaitMs = kStoreLockWaitMs);

[[nodiscard]] MoveResult DisableEntries(std::vector<locations::RegistryRow> rows, const std::wstring& storePath,
                                        const AskReplace& ask);
[[nodiscard]] MoveResult EnableEntries(std::vector<locations::RegistryRow> rows, const std::wstring& storePath,
                                       const AskReplace& ask);

} // namespace disabled
