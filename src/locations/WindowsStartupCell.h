// The "Windows Startup" cell of a row: what Windows' switch says of the entry, whether its name
// is also in the other place (live and disabled at once), and whether its program is gone.
#pragma once

#include "locations/RegistryReader.h"
#include "locations/StartupSwitch.h"
#include "win/ProgramFinder.h"

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace locations {

inline constexpr wchar_t kWindowsStartupHeading[] = L"Windows Startup";

// Which mark a row gets when its name is found in the other place.
enum class NameElsewhere {
    None,
    AlsoDisabled,  // an enabled row whose name is also in the location's store section
    WrittenBack,   // a disabled row whose name is in the registry key again
};

// The time in local short form as the lists show it, or in ISO 8601 UTC as CSV and JSON write it.
enum class SwitchTime { Local, Utc };
// "On", "Off since <date and time>", "Unknown", or empty for no switch.
[[nodiscard]] std::wstring SwitchText(const StartupSwitch& value, SwitchTime time = SwitchTime::Local);

// The switch's text, then " (also disabled here)" / " (written back by its program)", then
// " — program not found", each only where it applies; in both time forms.
[[nodiscard]] WindowsStartupCell MakeWindowsStartupCell(const StartupSwitch& value, NameElsewhere elsewhere,
                                                        bool programMissing);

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
    std::unordered_set<std::wstring> m_names;
};

// The cell of every value of a registry list, in order: its switch from `switches`, the mark
// when `elsewhere` holds its name. Its program is left to look up (programToLookUp) where the
// value is a string holding a command; one that is not, or an empty one, is never marked.
[[nodiscard]] std::vector<WindowsStartupCell> RegistryStartupCells(const NameDataList& values,
                                                                   const SwitchTable& switches,
                                                                   const NameSet& elsewhere, NameElsewhere mark);

// Decides, through `finder`, the cells that RegistryStartupCells made for `values` and left
// with their program to look up.
void LookUpPrograms(std::vector<WindowsStartupCell>& cells, const NameDataList& values, win::ProgramFinder& finder);

// Looks up the program of a late row of EntryListRows through `finder`, and when it is not
// found adds " — program not found" to the row's "Windows Startup" cell and kRowProgramMissing
// to its flags.
void CompleteProgramMark(win::ListRow& row, win::ProgramFinder& finder);

} // namespace locations
