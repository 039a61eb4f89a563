// An entry moved to another name or location of the registry, as Edit does when the user
// renames it: the new value written and read back before the old one goes, and Windows' switch
// going with it, so that a program the user turned off stays off under its new name.
#pragma once

#include "locations/Catalogue.h"
#include "locations/RegistryWriter.h"

#include <windows.h>

#include <string>
#include <vector>

namespace locations {

struct ValueMove {
    RegistryResult written;         // the new value; on failure nothing else was done
    bool readBack = false;          // the new value reads back as written; else the old one stays
    RegistryResult oldDeleted;      // the old value; on failure the entry is now in both places
    std::vector<std::wstring> switchLines;  // one line for every switch left behind or not carried
    // The old value is not there any more: deleted, or removed meanwhile by someone else.
    [[nodiscard]] bool OldGone() const noexcept
    {
        return oldDeleted.Ok() || oldDeleted.outcome == RegistryOutcome::NotFound ||
               oldDeleted.outcome == RegistryOutcome::KeyNotFound;
    }
};

// Writes `command` as `name` at `to` (over whatever is there: the caller asked), reads it back,
// gives it the switch of `from` (the old value's own switch is deleted once the old value is
// gone), and deletes `from` only while it still holds its command.
[[nodiscard]] ValueMove MoveRegistryValue(const RegistryRow& from, const RegistryLocation& to, const std::wstring& name,
                                          const std::wstring& command, DWORD type);

} // namespace locations
