// Removing disabled entries for good: their lines go from the store, and nothing else. No
// registry value is read or written, so an entry of the same name that is live stays.
#pragma once

#include "disabled/MoveEntries.h"
#include "disabled/StoreLock.h"
#include "locations/RegistryWriter.h"

#include <windows.h>

#include <string>
#include <vector>

namespace disabled {

struct StoredRemoval {
    std::vector<std::wstring> removed;  // names of the rows whose lines went, in row order
    std::vector<MoveFailure> failed;    // every other row, in row order; its place is the store
                                        // (or neither, when its line was gone already)
};

// Under the store's lock (waiting at most `lockWaitMs`), removes each row's line while it still
// holds the row's command: a line changed since it was shown is somebody's entry and stays.
// The lines go in one swap of the store, so a crash leaves either all of them or none.
[[nodiscard]] StoredRemoval RemoveStoredEntries(const std::vector<locations::RegistryRow>& rows,
                                                const std::wstring& storePath, DWORD lockWaitMs = kStoreLockWaitMs);

} // namespace disabled
