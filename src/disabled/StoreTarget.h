// Where a move finds the store: its path, its folder made first when Disable needs it.
#pragma once

#include "disabled/MoveEntries.h"

#include <optional>
#include <string>

namespace disabled {

// Where the store of a move is, or the sentence that says why there is none to use.
struct StoreTarget {
    std::optional<std::wstring> path;
    std::wstring trouble;  // empty when `path` can be used
};

// The store's path for a move. Disable makes the store's folder first when it is missing, so
// that the store can be written (the dialog does this whatever is selected).
[[nodiscard]] StoreTarget FindStoreTarget(MoveDirection direction);

} // namespace disabled
