// One edit of the store written while the file is still as it was read: the step every writer
// of the store takes under the store's lock.
#pragma once

#include "disabled/DisabledStore.h"

#include <windows.h>

#include <optional>
#include <string>
#include <utility>

namespace disabled {

// A store changed by hand between our read and our swap is read and edited again; a file
// rewritten without pause does not keep us for ever.
inline constexpr int kStoreWriteTries = 3;

struct StoreWrite {
    bool loaded = true;  // false: the store could not be read; see `error`
    DWORD error = 0;
    std::optional<DisabledStore> store;  // as it was read and edited, once written
    [[nodiscard]] bool Ok() const noexcept { return loaded && error == 0; }
};

// Reads the store afresh, lets `edit` change it and writes it while the file is still as read.
// `edit` starts from nothing each time, as it may run again on a newer file. `known`, a copy
// read before (without the lock, say), stands for the first read while the file is still the
// one it was read from: a store of many megabytes is then not read and parsed once more.
template <class Edit>
StoreWrite WriteFresh(const std::wstring& path, Edit&& edit, const DisabledStore* known = nullptr)
{
    for (int attempt = 1;; ++attempt) {
        DWORD error = 0;
        std::optional<DisabledStore> store =
            attempt == 1 && known ? known->AgainIfUnchanged(error) : std::nullopt;
        if (!store && error == 0) {
            store = DisabledStore::Load(path, error);
        }
        if (!store) {
            return {false, error, std::nullopt};
        }
        edit(*store);
        if (!store->Changed()) {
            return {true, 0, std::move(store)};
        }
        const DisabledStore::CommitResult commit = store->CommitIfUnchanged();
        if (!commit.changedMeanwhile) {
            return {true, commit.error, std::move(store)};
        }
        if (attempt == kStoreWriteTries) {
            return {true, ERROR_SHARING_VIOLATION, std::nullopt};
        }
    }
}

} // namespace disabled
