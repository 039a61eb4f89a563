// The words messages use of Windows' switch of an entry, and the set of names that tells a row
// whose name is also on the other side (live and disabled at once).
#pragma once

#include "locations/StartupSwitch.h"

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace locations {

// "its Windows startup switch "<name>" in <key>", as messages name a switch.
[[nodiscard]] std::wstring SwitchDescription(const SwitchKey& key, const std::wstring& name);
// Follows SwitchDescription when the switch holds a value we do not understand.
inline constexpr wchar_t kUnknownSwitchLeft[] = L" holds a value of a kind we do not know, so it was left as it was.";
// Follows SwitchDescription when writing it failed for `error`.
[[nodiscard]] std::wstring SwitchLeftUnchanged(LSTATUS error);

// Names compared as the registry and the store compare them: without regard to case.
class NameSet {
public:
    void Add(std::wstring_view name);
    [[nodiscard]] bool Has(std::wstring_view name) const;

private:
    std::unordered_set<std::wstring> m_names;  // folded
    // Whether a name of each length is held: folding keeps the length, so most names asked
    // about in a set of a few are answered without being folded.
    std::vector<bool> m_lengths;
};

} // namespace locations
