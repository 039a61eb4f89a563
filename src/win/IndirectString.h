// The shell's indirect strings: "@file,-id", "@{package?ms-resource://...}" and the like,
// resolved to the text they stand for.
#pragma once

#include <optional>
#include <string>

namespace win {

// SHLoadIndirectString's text; nothing when it cannot resolve the source.
[[nodiscard]] std::optional<std::wstring> LoadIndirectString(const std::wstring& source);

} // namespace win
