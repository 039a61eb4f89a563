// A stand-in for the Task Scheduler, installed for its scope: folders and tasks held in
// memory, their definitions written as Task Scheduler XML. Wine's own scheduler lists no tasks.
#pragma once

#include "win/TaskScheduler.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace testing_support {

// A task's definition as the scheduler writes it: triggers and actions given as XML.
[[nodiscard]] std::wstring TaskXml(const std::wstring& triggers, const std::wstring& actions,
                                          const std::wstring& author = L"");
[[nodiscard]] std::wstring ExecAction(const std::wstring& command, const std::wstring& arguments = L"");

class StandInScheduler : public win::TaskScheduler {
public:
    StandInScheduler() : m_scope(*this) {}

    // "\Vendor" and "Updater" make "\Vendor\Updater"; the folder is listed in the root's.
    void AddTask(const std::wstring& folder, const std::wstring& name, const std::wstring& xml, bool enabled = true);
    void AddFolder(const std::wstring& parent, const std::wstring& path);
    [[nodiscard]] win::RegisteredTask* Find(const std::wstring& path);
    void Remove(const std::wstring& path);

    HRESULT Connect(std::unique_ptr<win::TaskConnection>& connection) override;

    HRESULT connectResult = S_OK;
    int connects = 0;  // connections made
    std::map<std::wstring, win::TaskFolderContents> folders;
    std::map<std::wstring, HRESULT> refusedFolders;  // ReadFolder
    std::map<std::wstring, HRESULT> refusedTasks;    // SetEnabled
    std::function<void(const std::wstring&)> onSetEnabled;  // called before a task's flag is turned

private:
    friend class StandInConnection;
    HRESULT ReadFolder(const std::wstring& folder, win::TaskFolderContents& contents);
    HRESULT TaskXml(const std::wstring& path, std::wstring& xml);
    HRESULT SetEnabled(const std::wstring& path, bool enabled);

    win::ScopedSeam<win::TaskScheduler> m_scope;
};

} // namespace testing_support
