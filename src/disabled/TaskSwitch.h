// Disable and Enable of a scheduled task: its own Enabled flag is turned, nothing is deleted
// and no store line is written. Before a task's first change its definition is kept beside
// the store, so that a task a later update damages can be put back by hand.
#pragma once

#include <windows.h>

#include <string>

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

// Turns the task on or off through the scheduler, after keeping its definition when none is
// kept yet (the first one kept stays: it is the task as it was before the program changed it).
[[nodiscard]] TaskSwitchResult SwitchTask(const std::wstring& taskPath, bool enable, const std::wstring& storeFolder);

} // namespace disabled
