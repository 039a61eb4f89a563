// The scheduled tasks that start a program at logon, at boot or when a session is unlocked or
// connected: read through the Task Scheduler seam, each task's definition from its XML.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace entries {

enum class TaskStart {
    LogonOfAnyUser,
    LogonOfUser,  // the trigger names its user
    Boot,
    Unlock,
    Connect,      // a local or remote connection to the session
};

struct TaskTrigger {
    TaskStart start = TaskStart::LogonOfAnyUser;
    std::wstring user;  // LogonOfUser only
};

struct TaskRow {
    std::wstring path;       // "\Vendor\Updater"
    std::wstring command;    // the first Exec action's program, or the COM handler's CLSID
    std::wstring arguments;  // the first Exec action's arguments
    std::wstring handlerServer;  // a COM handler's server, from HKEY_CLASSES_ROOT\CLSID
    std::vector<TaskTrigger> triggers;
    std::wstring author;
    bool enabled = true;

    [[nodiscard]] bool IsComHandler() const noexcept { return !handlerServer.empty() || command.starts_with(L'{'); }
};

struct UnreadFolder {
    std::wstring path;
    HRESULT error = S_OK;
};

struct TaskReading {
    std::vector<TaskRow> rows;
    HRESULT error = S_OK;  // connecting failed: nothing could be read
    // Folders that could not be read (access denied to a standard user): their tasks are not listed.
    std::vector<UnreadFolder> unreadFolders;
    std::vector<std::wstring> unreadTasks;  // tasks whose definition could not be parsed
};

// Every task of every folder the user may read that starts at logon, boot, unlock or connect.
// COM must be initialised on the calling thread.
[[nodiscard]] TaskReading ReadScheduledTasks();

enum class TaskDefinition { Starting, NotStarting, Unreadable };
// The task's row from its definition: Starting when it has a trigger of those kinds,
// Unreadable when the XML is not a task's.
[[nodiscard]] TaskDefinition TaskRowOf(const std::wstring& path, const std::wstring& xml, bool enabled, TaskRow& row);

// "At logon of any user", "At logon of <user>", "At boot", "On unlock", "On connect", joined by ", ".
[[nodiscard]] std::wstring TriggersText(const TaskRow& row);
// The command line of the first action: program and arguments, or the CLSID and its server.
[[nodiscard]] std::wstring CommandText(const TaskRow& row);
// Whether a folder was refused for want of rights: an administrator may see more.
[[nodiscard]] bool AnyFolderDenied(const TaskReading& reading);
// Windows' own tasks live under \Microsoft\Windows\.
[[nodiscard]] bool IsWindowsTask(const std::wstring& path);

} // namespace entries
