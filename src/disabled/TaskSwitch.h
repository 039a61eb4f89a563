// Disable and Enable of a scheduled task: its own Enabled flag is turned, nothing is deleted
// and no store line is written. Before a task's first change its definition is kept beside
// the store, so that a task a later update damages can be put back by hand.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace disabled {

// Below the store folder: one file per task, in folders mirroring the task's path.
inline constexpr wchar_t kTaskDefinitionsFolder[] = L"Task Definitions";

enum class TaskSwitchOutcome {
    Switched,
    Gone,          // the task is no longer there
    AccessDenied,  // the user may not read or change it: elevation may help
    NotKept,       // its definition could not be kept: nothing was changed
    Failed,        // the scheduler refused for another reason (see error)
};

struct TaskSwitchResult {
    TaskSwitchOutcome outcome = TaskSwitchOutcome::Failed;
    HRESULT error = S_OK;
    std::wstring keptAt;  // the kept definition's file, once there is one
};

// "<store folder>Task Definitions\Vendor\Updater.xml" for "\Vendor\Updater".
[[nodiscard]] std::wstring KeptDefinitionPath(const std::wstring& storeFolder, const std::wstring& taskPath);

// Turns each task on or off through one connection to the scheduler, after keeping its
// definition when none is kept yet (the first one kept stays: it is the task as it was before
// the program changed it). A refused connection is every task's outcome. One result per task,
// in the order given.
[[nodiscard]] std::vector<TaskSwitchResult> SwitchTasks(const std::vector<std::wstring>& taskPaths, bool enable,
                                                        const std::wstring& storeFolder);

// Why a task was left as it was, to follow "Left alone, as" or "not disabled:": "it is no
// longer there", "access was denied", ... Empty for a task switched.
[[nodiscard]] std::wstring TaskSwitchPhrase(const TaskSwitchResult& result);

} // namespace disabled
