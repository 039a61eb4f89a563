// What the user is told about Disable and Enable: the one place of these texts, for the
// dialog's commands and the console's alike.
#pragma once

#include "disabled/MoveEntries.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace disabled {

inline constexpr wchar_t kNoStoreText[] =
    L"There is no application-data folder, so the store of disabled entries cannot be used.";

[[nodiscard]] const wchar_t* NoSelectionText(MoveDirection direction);
// What is said when every selected row moved (Enable says nothing: empty), and the line that
// heads the rows that did not; Startup-folder files are told in the same words.
[[nodiscard]] const wchar_t* AllMovedText(MoveDirection direction);
[[nodiscard]] const wchar_t* NotEveryMovedText(MoveDirection direction);
// The store folder could not be made.
[[nodiscard]] std::wstring StoreFolderTroubleText(const std::wstring& folder, DWORD error);
// The question of a ReplaceQuestion, to be answered yes or no.
[[nodiscard]] std::wstring ReplaceQuestionText(const ReplaceQuestion& question);
// One row not moved, as a sentence to follow its name: the reason, whether putting it back
// failed too, and where its entry is now. `keptExisting` words the reason for KeptExisting,
// which the dialog and the console program each put in their own terms.
[[nodiscard]] std::wstring MoveFailureText(const MoveFailure& failure, const wchar_t* keptExisting);
// Enable made the key of its entries, "HIVE\\path", that was not there.
[[nodiscard]] std::wstring KeyMadeSentence(const std::wstring& key);
// The one message after a move: every row not moved with its reason and where its entry is,
// and how many others were moved, then every key Enable made. Empty when an Enable moved
// every row into keys that were there (it says nothing then).
[[nodiscard]] std::wstring MoveResultText(const MoveResult& result, MoveDirection direction);

// Rows moved beside the entries in the same command (Startup-folder files), told in the same words.
struct OtherMoves {
    size_t moved = 0;
    std::vector<std::wstring> notMoved;  // one line each, "\"name\": the reason."
};
// The one message of a move of entries and other rows together: the others' lines after the
// entries', and their count among the others moved.
[[nodiscard]] std::wstring MoveResultText(const MoveResult& result, MoveDirection direction,
                                          const OtherMoves& others);

} // namespace disabled
