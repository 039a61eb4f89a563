// Writing and deleting values of the Run/RunOnce keys. Plain values in, plain results out:
// nothing here talks to the user, the commands do.
//
// Every function opens the location's key in the location's own view, asks only for the rights
// its steps need, and never creates a key.
#pragma once

#include "locations/Catalogue.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace locations {

enum class RegistryOutcome {
    Done,
    NotFound,      // the value does not exist
    KeyNotFound,   // the key does not exist
    Changed,       // the value no longer holds the command it was expected to hold
    Exists,        // a value of that name is already there
    AccessDenied,  // the user may not change the key
    Failed,        // any other system error; see `error`
};

struct RegistryResult {
    RegistryOutcome outcome = RegistryOutcome::Done;
    LSTATUS error = ERROR_SUCCESS;  // the system's code behind the outcome (for its text)
    bool keyCreated = false;        // the key was not there and was made
    [[nodiscard]] bool Ok() const noexcept { return outcome == RegistryOutcome::Done; }
};

// The outcome a system code stands for: NotFound, AccessDenied, Failed, or Done for 0.
[[nodiscard]] RegistryResult RegistryResultOf(LSTATUS error);

// Writes `command` and one terminating zero, whatever its length, as value `name` (empty: the
// key's default value) of an existing key, creating or overwriting the value. `type` is
// REG_SZ or REG_EXPAND_SZ; any other type is refused (Failed, ERROR_INVALID_PARAMETER).
// Opens the key with KEY_SET_VALUE only.
[[nodiscard]] RegistryResult WriteRegistryValue(const RegistryLocation& location, const std::wstring& name,
                                                const std::wstring& command, DWORD type = REG_SZ);

// As WriteRegistryValue, but only when no value of that name exists yet (Exists otherwise),
// so an entry already in the registry is never overwritten. KEY_QUERY_VALUE | KEY_SET_VALUE.
[[nodiscard]] RegistryResult WriteNewRegistryValue(const RegistryLocation& location, const std::wstring& name,
                                                   const std::wstring& command, DWORD type = REG_SZ);
// As WriteNewRegistryValue, making the key (and missing parents) with the security it inherits
// when it is not there; the result then says keyCreated. A Run or RunOnce key that Windows or a
// cleaner removed must not keep a disabled entry from coming back.
[[nodiscard]] RegistryResult WriteNewRegistryValueMakingKey(const RegistryLocation& location,
                                                            const std::wstring& name, const std::wstring& command,
                                                            DWORD type = REG_SZ);
// Returns once what was written into the key is on the disk (RegFlushKey): Windows writes the
// registry lazily, so a value is only safe from a power cut after this.
[[nodiscard]] RegistryResult FlushRegistryKey(const RegistryLocation& location);

// As WriteRegistryValue, but only while the value still shows `expectedCommand` (ValueAsText):
// NotFound when it is gone, Changed when it holds something else. KEY_QUERY_VALUE | KEY_SET_VALUE.
[[nodiscard]] RegistryResult ReplaceRegistryValue(const RegistryLocation& location, const std::wstring& name,
                                                  const std::wstring& expectedCommand, const std::wstring& command,
                                                  DWORD type = REG_SZ);

// One value of a location's key, as a command acts on it.
struct RegistryRow {
    const RegistryLocation* location = nullptr;
    std::wstring name;     // exactly as read (not trimmed); empty for the default value
    std::wstring command;  // the data as shown (ValueAsText)
};

// Deletes the row's value from its location's key, only while the value still
// shows the row's command (Changed otherwise). Opens with KEY_QUERY_VALUE | KEY_SET_VALUE.
[[nodiscard]] RegistryResult DeleteRegistryValue(const RegistryRow& row);

struct RowFailure {
    size_t row = 0;     // index into the rows given
    std::wstring name;  // the row's Entry Name
    RegistryResult result;
};

struct DeleteResult {
    std::vector<std::wstring> deleted;  // names of the values deleted, in row order
    std::vector<RowFailure> failed;     // every row not deleted, with its reason
};

// DeleteRegistryValue for every row in order; a row that fails never stops the others.
[[nodiscard]] DeleteResult DeleteRegistryEntries(const std::vector<RegistryRow>& rows);

} // namespace locations
