// The words for what a move did not do and where the entry is, and for a store that cannot be
// used: one text per outcome, for the dialog's messages and the console program's lines alike.
#pragma once

#include "disabled/MoveEntries.h"

#include <string>

namespace disabled {

// Why a row was not moved, as a phrase to follow its name: "it is no longer in the registry".
// `keptExisting` is the phrase for KeptExisting, which each direction words for itself.
[[nodiscard]] std::wstring MoveFailureReason(const MoveFailure& failure, const wchar_t* keptExisting);

// "It stays enabled, in the registry.", and so on; empty for an entry that is in neither place.
[[nodiscard]] const wchar_t* EntryPlaceSentence(EntryPlace place);

// The system's text for an error code without its closing full stop, to stand inside a sentence.
[[nodiscard]] std::wstring ErrorPhrase(unsigned long code);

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
