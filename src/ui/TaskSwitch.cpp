// Switching packaged apps' startup tasks, and the one message about them.
#include "ui/TaskSwitch.h"

#include "entries/PackagedTasks.h"
#include "ui/ReasonGroups.h"
#include "win/Text.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// "Contoso Chat" (ChatTray): the app and the task, since an app may declare several.
std::wstring TaskLabel(const entries::PackagedTask& task)
{
    // A row whose package could not be read may carry no task id, so the full name stands alone.
    return task.taskId.empty() ? win::Quoted(task.fullName) : win::Quoted(task.appName) + L" (" + task.taskId + L")";
}

// Joins one line for the tasks in `done`, if there are any, with the sentences of `left`. Two
// tasks switched on give "Startup tasks enabled: " with both labels, then one line for each
// sentence about those left alone.
std::wstring Sentences(const std::vector<std::wstring>& done, const ReasonGroups& left, bool enable)
{
    std::vector<std::wstring> sentences;
    if (!done.empty()) {
        sentences.push_back(std::wstring(done.size() == 1 ? L"Startup task " : L"Startup tasks ") +
                            (enable ? L"enabled: " : L"disabled: ") + win::Join(done, L", ") + L".");
    }
    const std::vector<std::wstring> leftAlone = left.Sentences();
    sentences.insert(sentences.end(), leftAlone.begin(), leftAlone.end());
    return win::Join(sentences, L"\n");
}

} // namespace

// True only for a PlaceRow that carries a task, which lets SwitchTaskRows take both without
// checking again.
bool IsTaskRow(const entries::Row& row)
{
    const auto* place = std::get_if<entries::PlaceRow>(&row);
    return place != nullptr && place->task.has_value();
}

TaskSwitching SwitchTaskRows(entries::Rows& selected, bool enable)
{
    TaskSwitching switching;
    std::vector<std::wstring> done;
    ReasonGroups left;
    entries::Rows others;
    for (entries::Row& row : selected) {
        if (!IsTaskRow(row)) {
            // Moving out of `selected` is fine here: the loop is done with this row, and the whole
            // vector is replaced afterwards.
            others.push_back(std::move(row));
            continue;
        }
        switching.any = true;
        const entries::PackagedTask& task = *std::get<entries::PlaceRow>(row).task;
        const locations::TaskChange change = entries::SetPackagedTaskEnabled(task, enable);
        if (change.outcome == locations::TaskChangeOutcome::Done) {
            done.push_back(TaskLabel(task));
        } else {
            // A package that could not be read explains the failure better than the outcome does,
            // so its problem goes first.
            const std::wstring reason = task.problem.empty() ? locations::TaskChangePhrase(change)
                                                             : L"its package could not be read (" + task.problem + L")";
            left.Add(reason, TaskLabel(task));
        }
        // A write that could not be confirmed may still have changed the state: read it again.
        switching.changed = switching.changed || change.outcome == locations::TaskChangeOutcome::Done ||
                            change.outcome == locations::TaskChangeOutcome::NotConfirmed;
        // One refused task sets this for the whole selection, even when others were switched.
        switching.accessDenied = switching.accessDenied || change.outcome == locations::TaskChangeOutcome::AccessDenied;
    }
    // Needed even when no task was found, since the other rows were moved out and come back here
    // in their old order.
    selected = std::move(others);
    if (switching.any) {
        switching.message = Sentences(done, left, enable);
    }
    return switching;
}
