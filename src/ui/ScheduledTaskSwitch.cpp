// Switching scheduled tasks, the question before Windows' own are disabled, and the one
// message about them.
#include "ui/ScheduledTaskSwitch.h"

#include "disabled/DisabledStore.h"
#include "disabled/TaskSwitch.h"
#include "entries/ReadTasks.h"
#include "ui/ReasonGroups.h"
#include "win/Text.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// Takes the scheduled tasks out of a mixed selection, switches those that need it and tells the
// outcome in one message. PlanFor sorts the rows into a TaskPlan, AskAboutWindowsOwn empties its
// list of Windows' own tasks by the user's answer, and SwitchPlanned changes what is then left to
// switch. The plan is the shared state: each stage may add tasks it leaves alone to `left`, so the
// message can be built only after the last of them. No task is switched before the question is
// answered.
const entries::PlaceRow* ScheduledTaskOf(const entries::Row& row)
{
    const auto* place = std::get_if<entries::PlaceRow>(&row);
    return place != nullptr && place->Place().kind == locations::PlaceKind::ScheduledTasks ? place : nullptr;
}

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
    // Any answer but Yes counts as No.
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

// What a command does with the selected tasks, sorted before anything is asked or changed.
struct TaskPlan {
    // True once one task row was selected, even if none of them needs switching.
    bool any = false;
    std::vector<std::wstring> toSwitch;    // paths
    std::vector<std::wstring> windowsOwn;  // to disable only after Yes
    ReasonGroups left;
};

// Takes the scheduled tasks' rows out of `selected`.
TaskPlan PlanFor(entries::Rows& selected, bool enable)
{
    TaskPlan plan;
    entries::Rows others;
    for (entries::Row& row : selected) {
        const entries::PlaceRow* task = ScheduledTaskOf(row);
        if (task == nullptr) {
            others.push_back(std::move(row));
            continue;
        }
        plan.any = true;
        // The present state is tested first, so no question is asked about a Windows task that is
        // disabled already. Enabling one needs no Yes and goes straight to toSwitch.
        if (task->enabled == enable) {
            plan.left.Add(enable ? L"it is enabled already" : L"it is disabled already", win::Quoted(task->name));
        } else if (!enable && entries::IsWindowsTask(task->name)) {
            plan.windowsOwn.push_back(task->name);
        } else {
            plan.toSwitch.push_back(task->name);
        }
    }
    selected = std::move(others);
    return plan;
}

// One answer holds for the whole list: Yes moves the paths behind those already in toSwitch, No
// names them in `left`.
void AskAboutWindowsOwn(TaskPlan& plan, const CommandContext& context)
{
    if (plan.windowsOwn.empty()) {
        return;
    }
    const bool yes = MayDisableWindowsTasks(plan.windowsOwn, context);
    for (std::wstring& path : plan.windowsOwn) {
        if (yes) {
            plan.toSwitch.push_back(std::move(path));
        } else {
            plan.left.Add(L"it is one of Windows' own tasks (you answered No)", win::Quoted(path));
        }
    }
    plan.windowsOwn.clear();
}

// Switches the planned tasks through one connection; returns those switched.
std::vector<std::wstring> SwitchPlanned(TaskPlan& plan, bool enable, const std::wstring& store, bool& accessDenied)
{
    std::vector<std::wstring> done;
    if (plan.toSwitch.empty()) {
        return done;
    }
    const std::vector<disabled::TaskSwitchResult> results = disabled::SwitchTasks(plan.toSwitch, enable, store);
    // Results are paired with paths by position, so SwitchTasks must answer in the order it was
    // given. The double bound keeps either list from being read past its end.
    for (size_t at = 0; at < results.size() && at < plan.toSwitch.size(); ++at) {
        const disabled::TaskSwitchResult& result = results[at];
        if (result.outcome == disabled::TaskSwitchOutcome::Switched) {
            done.push_back(plan.toSwitch[at]);
        } else {
            plan.left.Add(disabled::TaskSwitchPhrase(result), win::Quoted(plan.toSwitch[at]));
        }
        // Stays true once set, so one denied task marks the whole command.
        accessDenied = accessDenied || result.outcome == disabled::TaskSwitchOutcome::AccessDenied;
    }
    return done;
}

} // namespace

bool IsScheduledTaskRow(const entries::Row& row)
{
    return ScheduledTaskOf(row) != nullptr;
}

TaskSwitching SwitchScheduledTaskRows(entries::Rows& selected, bool enable, const CommandContext& context)
{
    TaskPlan plan = PlanFor(selected, enable);
    TaskSwitching switching;
    switching.any = plan.any;
    if (!plan.any) {
        return switching;
    }
    AskAboutWindowsOwn(plan, context);
    const std::optional<std::wstring> store = disabled::GetDisabledStoreFolder();
    if (!store) {
        // With nowhere to keep a definition, no task is switched at all: each is named with this
        // reason and the list is emptied, so SwitchPlanned returns before it uses the empty folder
        // name.
        for (const std::wstring& path : plan.toSwitch) {
            plan.left.Add(L"there is no application-data folder to keep its definition in", win::Quoted(path));
        }
        plan.toSwitch.clear();
    }
    const std::vector<std::wstring> done = SwitchPlanned(plan, enable, store.value_or(L""), switching.accessDenied);
    switching.changed = !done.empty();
    // Read only now, as SwitchPlanned adds the tasks that failed.
    std::vector<std::wstring> sentences = plan.left.Sentences();
    if (!done.empty()) {
        // `store` has a value here: without one toSwitch was emptied, and nothing could be in
        // `done`.
        const std::wstring keptIn = win::ReplaceAll(*store + disabled::kTaskDefinitionsFolder, L"/", L"\\");
        // What was done is told first, before what was left alone.
        sentences.insert(sentences.begin(), DoneSentence(done, enable, keptIn));
    }
    switching.message = win::Join(sentences, L"\n");
    return switching;
}
