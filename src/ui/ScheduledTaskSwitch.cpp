// Switching scheduled tasks, the question before Windows' own are disabled, and the one
// message about them.
#include "ui/ScheduledTaskSwitch.h"

#include "disabled/DisabledStore.h"
#include "disabled/TaskSwitch.h"
#include "entries/ReadTasks.h"
#include "win/Text.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace {

const entries::PlaceRow* ScheduledTaskOf(const entries::Row& row)
{
    const auto* place = std::get_if<entries::PlaceRow>(&row);
    return place != nullptr && place->Place().kind == locations::PlaceKind::ScheduledTasks ? place : nullptr;
}

// The tasks left alone, grouped by why, in the order each reason is first met.
class LeftAlone {
public:
    void Add(const std::wstring& reason, const std::wstring& path)
    {
        auto group = std::find_if(m_groups.begin(), m_groups.end(),
                                  [&reason](const Group& g) { return g.reason == reason; });
        if (group == m_groups.end()) {
            m_groups.push_back({reason, {}});
            group = std::prev(m_groups.end());
        }
        group->paths.push_back(win::Quoted(path));
    }
    [[nodiscard]] std::vector<std::wstring> Sentences() const
    {
        std::vector<std::wstring> sentences;
        for (const Group& group : m_groups) {
            sentences.push_back(L"Left alone, as " + group.reason + L": " + win::Join(group.paths, L", ") + L".");
        }
        return sentences;
    }

private:
    struct Group {
        std::wstring reason;
        std::vector<std::wstring> paths;
    };
    std::vector<Group> m_groups;
};

// Windows runs these for its own upkeep; turning one off is allowed, but never by a slip of Enter.
bool MayDisableWindowsTasks(const std::vector<std::wstring>& paths, const CommandContext& context)
{
    std::vector<std::wstring> quoted;
    std::transform(paths.begin(), paths.end(), std::back_inserter(quoted), win::Quoted);
    const bool one = paths.size() == 1;
    const std::wstring text =
        (one ? quoted.front() + L" is one of Windows' own scheduled tasks."
             : L"These are Windows' own scheduled tasks: " + win::Join(quoted, L", ") + L".") +
        L" Windows runs them to keep itself working (updates, maintenance, security); with " +
        (one ? L"it" : L"them") + L" off, a part of Windows may stop working or stop being kept up to date.\n\n" +
        L"Disable " + (one ? L"it" : L"them") + L" anyway?";
    return Tell(context, text, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

std::wstring DoneSentence(const std::vector<std::wstring>& done, bool enable, const std::wstring& keptIn)
{
    std::vector<std::wstring> quoted;
    std::transform(done.begin(), done.end(), std::back_inserter(quoted), win::Quoted);
    return std::wstring(done.size() == 1 ? L"Scheduled task " : L"Scheduled tasks ") +
           (enable ? L"enabled: " : L"disabled: ") + win::Join(quoted, L", ") + L".\n" +
           L"Each definition, as it was before its first change here, is kept in " + win::Quoted(keptIn) + L".";
}

} // namespace

bool IsScheduledTaskRow(const entries::Row& row)
{
    return ScheduledTaskOf(row) != nullptr;
}

TaskSwitching SwitchScheduledTaskRows(entries::Rows& selected, bool enable, const CommandContext& context)
{
    TaskSwitching switching;
    std::vector<std::wstring> toSwitch;
    std::vector<std::wstring> windowsOwn;
    LeftAlone left;
    entries::Rows others;
    for (entries::Row& row : selected) {
        const entries::PlaceRow* task = ScheduledTaskOf(row);
        if (task == nullptr) {
            others.push_back(std::move(row));
            continue;
        }
        switching.any = true;
        if (task->enabled == enable) {
            left.Add(enable ? L"it is enabled already" : L"it is disabled already", task->name);
        } else if (!enable && entries::IsWindowsTask(task->name)) {
            windowsOwn.push_back(task->name);
        } else {
            toSwitch.push_back(task->name);
        }
    }
    selected = std::move(others);
    if (!switching.any) {
        return switching;
    }
    if (!windowsOwn.empty()) {
        const bool yes = MayDisableWindowsTasks(windowsOwn, context);
        for (std::wstring& path : windowsOwn) {
            if (yes) {
                toSwitch.push_back(std::move(path));
            } else {
                left.Add(L"it is one of Windows' own tasks (you answered No)", path);
            }
        }
    }
    const std::optional<std::wstring> store = disabled::GetDisabledStoreFolder();
    std::vector<std::wstring> done;
    if (!store) {
        for (const std::wstring& path : toSwitch) {
            left.Add(L"there is no application-data folder to keep its definition in", path);
        }
    } else if (!toSwitch.empty()) {
        const std::vector<disabled::TaskSwitchResult> results = disabled::SwitchTasks(toSwitch, enable, *store);
        for (size_t at = 0; at < results.size() && at < toSwitch.size(); ++at) {
            const disabled::TaskSwitchResult& result = results[at];
            if (result.outcome == disabled::TaskSwitchOutcome::Switched) {
                done.push_back(toSwitch[at]);
            } else {
                left.Add(disabled::TaskSwitchPhrase(result), toSwitch[at]);
            }
            switching.accessDenied = switching.accessDenied || result.outcome == disabled::TaskSwitchOutcome::AccessDenied;
        }
    }
    switching.changed = !done.empty();
    std::vector<std::wstring> sentences = left.Sentences();
    if (!done.empty()) {
        const std::wstring keptIn = win::ReplaceAll(*store + disabled::kTaskDefinitionsFolder, L"/", L"\\");
        sentences.insert(sentences.begin(), DoneSentence(done, enable, keptIn));
    }
    switching.message = win::Join(sentences, L"\n");
    return switching;
}
