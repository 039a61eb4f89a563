// Switching named packaged apps' tasks, one line each.
#include "cli/TaskChanges.h"

#include "entries/PackagedTasks.h"
#include "win/Text.h"

#include <algorithm>

namespace cli {

namespace {

using entries::PackagedTask;

// The pointers lead into `listed`, which must outlive them unchanged; their addresses also serve
// as the tasks' identity when repeats are skipped.
std::vector<const PackagedTask*> TasksOf(const entries::Rows& listed)
{
    std::vector<const PackagedTask*> tasks;
    for (const entries::Row& row : listed) {
        if (const auto* place = std::get_if<entries::PlaceRow>(&row); place != nullptr && place->task) {
            tasks.push_back(&*place->task);
        }
    }
    return tasks;
}

// By task id first: an id names one task of its package, an app's name may name several.
std::vector<const PackagedTask*> Named(const std::vector<const PackagedTask*>& tasks, const std::wstring& name)
{
    std::vector<const PackagedTask*> named;
    // All task ids are tried before any app name. If "Chat" is one task's id and another task's
    // app name, only the first is returned.
    for (const auto member : {&PackagedTask::taskId, &PackagedTask::appName}) {
        for (const PackagedTask* task : tasks) {
            if (win::EqualsNoCase(task->*member, name)) {
                named.push_back(task);
            }
        }
        if (!named.empty()) {
            break;
        }
    }
    return named;
}

// "Contoso Chat" (ChatTray)
std::wstring Label(const PackagedTask& task)
{
    // The full name stands in for a missing app name, and the brackets are left out when there is
    // no task id.
    return win::Quoted(task.appName.empty() ? task.fullName : task.appName) +
           (task.taskId.empty() ? L"" : L" (" + task.taskId + L")");
}

} // namespace

// Each task is switched as soon as its name is resolved, so a failure adds a line and the
// remaining names are still tried.
TaskLines SwitchNamedTasks(const entries::Rows& listed, const std::vector<std::wstring>& names, bool enable,
                           const locations::Node& leaf)
{
    TaskLines lines;
    const std::vector<const PackagedTask*> tasks = TasksOf(listed);
    // Holds every task tried, whether or not its switch succeeded, so a failed one is not tried
    // again under another name.
    std::vector<const PackagedTask*> done;
    const wchar_t* verb = enable ? L"enabled" : L"disabled";
    for (const std::wstring& name : names) {
        const std::vector<const PackagedTask*> named = Named(tasks, name);
        if (named.empty()) {
            lines.failed.push_back(win::Quoted(name) + L": no task id nor app of that name in " + win::Quoted(leaf.path) +
                                   L".");
        }
        for (const PackagedTask* task : named) {
            // Given "ChatTray" and then "Contoso Chat", the app's name finds ChatTray again; it is
            // skipped here and only the app's other tasks are switched.
            if (std::find(done.begin(), done.end(), task) != done.end()) {
                continue;
            }
            done.push_back(task);
            const locations::TaskChange change = entries::SetPackagedTaskEnabled(*task, enable);
            if (change.outcome == locations::TaskChangeOutcome::Done) {
                lines.done.push_back(Label(*task) + L": " + verb + L".");
                continue;
            }
            // A problem noted when the task was read takes the place of the outcome's own phrase,
            // as it tells more about the cause.
            const std::wstring reason = task->problem.empty() ? locations::TaskChangePhrase(change)
                                                              : L"its package could not be read (" + task->problem + L")";
            lines.failed.push_back(Label(*task) + L": not " + verb + L": " + reason + L".");
        }
    }
    return lines;
}

} // namespace cli
