// The switches of removed entries.
#include "locations/SwitchCleanup.h"

#include "locations/StartupSwitch.h"
#include "locations/WindowsStartupCell.h"
#include "win/Text.h"

#include <algorithm>

namespace locations {

namespace {

// Clears the startup switches that outlive their entries and gathers a message line for each one
// that had to stay. Both ForgetSwitchesOf overloads find the switch key and pass each name to
// Forget, which adds a line only when the change is not Ok. DeletedRows narrows a delete request
// to the rows that did not fail.
void Forget(const SwitchKey& key, const std::wstring& name, std::vector<std::wstring>& lines)
{
    const SwitchChange change = ForgetSwitch(key, name);
    if (change.Ok()) {
        return;
    }
    const bool unknown = change.outcome == SwitchOutcome::Unknown;
    lines.push_back(win::Quoted(name) + L": removed, but " + SwitchDescription(key, name) +
                    (unknown ? std::wstring(kUnknownSwitchLeft) : SwitchLeftUnchanged(change.error)));
}

} // namespace

std::vector<std::wstring> ForgetSwitchesOf(const std::vector<RegistryRow>& removed)
{
    std::vector<std::wstring> lines;
    for (const RegistryRow& row : removed) {
        // A location without a switch, such as RunOnce, gives no key, and its rows add no line.
        if (const auto key = SwitchKeyOf(*row.location)) {
            Forget(*key, row.name, lines);
        }
    }
    return lines;
}

std::vector<std::wstring> ForgetSwitchesOf(const FolderLocation& folder, const std::vector<std::wstring>& removedNames)
{
    std::vector<std::wstring> lines;
    const SwitchKey key = SwitchKeyOf(folder);
    for (const std::wstring& name : removedNames) {
        Forget(key, name, lines);
    }
    return lines;
}

std::vector<RegistryRow> DeletedRows(const std::vector<RegistryRow>& rows, const DeleteResult& result)
{
    std::vector<RegistryRow> deleted;
    for (size_t i = 0; i < rows.size(); ++i) {
        // A failure names its row by index, so `rows` must be in the order the delete was given.
        // With three rows and a failure at 1, rows 0 and 2 are returned.
        const bool failed = std::any_of(result.failed.begin(), result.failed.end(),
                                        [i](const RowFailure& failure) { return failure.row == i; });
        if (!failed) {
            deleted.push_back(rows[i]);
        }
    }
    return deleted;
}

} // namespace locations
