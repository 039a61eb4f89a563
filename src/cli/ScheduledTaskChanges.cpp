// Switching named scheduled tasks, one line each.
#include "cli/ScheduledTaskChanges.h"

#include "disabled/DisabledStore.h"
#include "disabled/TaskSwitch.h"
#include "entries/ReadTasks.h"
#include "win/Text.h"

#include <algorithm>

namespace cli {

namespace {

// The name must match a task's whole path, ignoring case; rows of other kinds are passed over. The
// result points into `listed`, so it is good only while those rows live unchanged, and is null
// when nothing matches.
const entries::PlaceRow* TaskNamed(const entries::Rows& listed, const std::wstring& name)
{
    // "Vendor\Updater" is looked up as "\Vendor\Updater". "Updater" alone becomes "\Updater", so
    // it does not find a task inside a folder.
    const std::wstring path = name.starts_with(L'\\') ? name : L'\\' + name;
    for (const entries::Row& row : listed) {
        if (const auto* place = std::get_if<entries::PlaceRow>(&row);
            place != nullptr && win::EqualsNoCase(place->name, path)) {
            return place;
        }
    }
    return nullptr;
}

} // namespace

// Works in two passes: each name is first settled from the listed rows or put in `toSwitch`, then
// all that are left go to SwitchTasks in one call.
TaskLines SwitchNamedScheduledTasks(const entries::Rows& listed, const std::vector<std::wstring>& names, bool enable,
                                    bool yes, const locations::Node& leaf)
{
    TaskLines lines;
    const wchar_t* verb = enable ? L"enabled" : L"disabled";
    // Holds paths as the rows spell them, not as typed, so "\A\B" and "a\b" are caught as one task
    // by a plain comparison.
    std::vector<std::wstring> toSwitch;
    for (const std::wstring& name : names) {
        const entries::PlaceRow* task = TaskNamed(listed, name);
        if (task == nullptr) {
            lines.failed.push_back(win::Quoted(name) + L": no scheduled task of that path in " + win::Quoted(leaf.path) +
                                   L".");
        } else if (std::find(toSwitch.begin(), toSwitch.end(), task->name) != toSwitch.end()) {
            continue;  // named twice
        } else if (task->enabled == enable) {
            lines.done.push_back(win::Quoted(task->name) + L": " + verb + L" already.");
        } else if (!enable && !yes && entries::IsWindowsTask(task->name)) {
            // Where the dialog asks first, the console needs the answer given.
            lines.failed.push_back(win::Quoted(task->name) + L": not disabled: it is one of Windows' own tasks, " +
                                   L"which Windows needs to keep itself working (give --yes to disable it anyway).");
        } else {
            toSwitch.push_back(task->name);
        }
    }
    // Must come before the store folder is asked for: names that need no switch then give no
    // failure where there is no such folder.
    if (toSwitch.empty()) {
        return lines;
    }
    const std::optional<std::wstring> store = disabled::GetDisabledStoreFolder();
    if (!store) {
        for (const std::wstring& path : toSwitch) {
            lines.failed.push_back(win::Quoted(path) + L": not " + verb +
                                   L": there is no application-data folder to keep its definition in.");
        }
        return lines;
    }
    // Results are matched to paths by position, so `toSwitch` must keep its order; the loop's two
    // bounds keep the index inside both lists.
    const std::vector<disabled::TaskSwitchResult> results = disabled::SwitchTasks(toSwitch, enable, *store);
    for (size_t at = 0; at < results.size() && at < toSwitch.size(); ++at) {
        if (results[at].outcome == disabled::TaskSwitchOutcome::Switched) {
            lines.done.push_back(win::Quoted(toSwitch[at]) + L": " + verb + L".");
        } else {
            lines.failed.push_back(win::Quoted(toSwitch[at]) + L": not " + verb + L": " +
                                   disabled::TaskSwitchPhrase(results[at]) + L".");
        }
    }
    return lines;
}

} // namespace cli
