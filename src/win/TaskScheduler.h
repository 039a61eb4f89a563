// The Task Scheduler behind one seam: the four calls the program makes of it (a connection,
// then a folder or a task named by its path, "\Folder\Name"). Wine's scheduler lists no
// tasks, so tests stand in for it here.
#pragma once

#include "win/Seam.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace win {

struct RegisteredTask {
    std::wstring path;  // "\Vendor\Updater"
    std::wstring xml;   // its definition, as Task Scheduler XML
    bool enabled = true;
};

struct TaskFolderContents {
    std::vector<std::wstring> folders;  // the paths of its subfolders
    std::vector<RegisteredTask> tasks;  // hidden ones included
};

// One connection to the scheduler, made by TaskScheduler::Connect: every call of a reading or
// of a command goes through the same one. It holds COM objects, so it must go before COM is
// uninitialised on its thread, and it is used on that thread alone.
class TaskConnection {
public:
    virtual ~TaskConnection() = default;
    // ITaskFolder::GetFolders and GetTasks(TASK_ENUM_HIDDEN) of one folder ("\" is the root).
    virtual HRESULT ReadFolder(const std::wstring& folder, TaskFolderContents& contents) = 0;
    // IRegisteredTask::get_Xml of one task.
    virtual HRESULT TaskXml(const std::wstring& path, std::wstring& xml) = 0;
    // IRegisteredTask::put_Enabled of one task.
    virtual HRESULT SetEnabled(const std::wstring& path, bool enabled) = 0;
};

class TaskScheduler {
public:
    virtual ~TaskScheduler() = default;
    // ITaskService::Connect to this computer as the current user; `connection` is set on success.
    virtual HRESULT Connect(std::unique_ptr<TaskConnection>& connection);

    // Holds no connection: each is its caller's.
    static TaskScheduler& Real();
};

inline TaskScheduler& Scheduler() { return Seam<TaskScheduler>::Get(); }

// The folder of a task path ("\Vendor" for "\Vendor\Updater", "\" for "\Updater") and its name.
[[nodiscard]] std::wstring TaskFolderOf(const std::wstring& path);
[[nodiscard]] std::wstring TaskNameOf(const std::wstring& path);

} // namespace win
