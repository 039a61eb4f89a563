// The words for what a move did not do and where the entry is, and for a store that cannot be
// used: one text per outcome, for the dialog's messages and the console program's lines alike.
#pragma once

#include "disabled/MoveEntries.h"

#include <string>

namespace disabled {

// Why a row was not moved, as a sentence to follow its name: the reason, whether putting the entry back failed too, and where the entry is now:
// "it is no longer in the registry." or "the registry denied access. It stays enabled, in the
// registry.". `keptExisting` is the reason for KeptExisting, which each caller words for itself.
[[nodiscard]] std::wstring MoveFailureText(const MoveFailure& failure, const wchar_t* keptExisting);

// Where the store of a move is, or the sentence that says why there is none to use.
struct StoreTarget {
    std::optional<std::wstring> path;
    std::wstring trouble;  // empty when `path` can be used
};

enum class StoreFolder { Leave, Make };

// The store's path; with Make, its folder is made first when it is missing, so that the store
// can be written (the dialog's Disable does this whatever is selected).
[[nodiscard]] StoreTarget FindStoreTarget(StoreFolder folder);

} // namespace disabled
