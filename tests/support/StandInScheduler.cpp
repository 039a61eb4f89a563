// The stand-in scheduler's folders and tasks, and the connection that reaches them.
#include "support/StandInScheduler.h"

#include <algorithm>

namespace testing_support {

namespace {

// Leaves the Task element open; TaskXml adds the closing tag.
const std::wstring kTaskHead =
    L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
    L"<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n";

} // namespace

// Triggers, actions and author go in as given, without escaping, so they have to be valid XML
// content already. An empty author leaves out the whole RegistrationInfo element.
std::wstring TaskXml(const std::wstring& triggers, const std::wstring& actions, const std::wstring& author)
{
    std::wstring xml = kTaskHead;
    if (!author.empty()) {
        xml += L"<RegistrationInfo><Author>" + author + L"</Author></RegistrationInfo>\n";
    }
    xml += L"<Triggers>" + triggers + L"</Triggers>\n";
    // The definition always says enabled. The state a test sets or turns is the separate flag of
    // the RegisteredTask, and SetEnabled does not rewrite this text.
    xml += L"<Settings><Enabled>true</Enabled></Settings>\n";
    xml += L"<Actions Context=\"Author\">" + actions + L"</Actions>\n</Task>\n";
    return xml;
}

std::wstring ExecAction(const std::wstring& command, const std::wstring& arguments)
{
    std::wstring xml = L"<Exec><Command>" + command + L"</Command>";
    if (!arguments.empty()) {
        xml += L"<Arguments>" + arguments + L"</Arguments>";
    }
    return xml + L"</Exec>";
}

// Holds no data of its own: each call goes to the scheduler that made it, so all connections see
// the same folders and refusals. The scheduler has to outlive them, since only a reference is
// kept.
class StandInConnection final : public win::TaskConnection {
public:
    explicit StandInConnection(StandInScheduler& scheduler) : m_scheduler(scheduler) {}
    HRESULT ReadFolder(const std::wstring& folder, win::TaskFolderContents& contents) override
    {
        return m_scheduler.ReadFolder(folder, contents);
    }
    HRESULT TaskXml(const std::wstring& path, std::wstring& xml) override { return m_scheduler.TaskXml(path, xml); }
    HRESULT SetEnabled(const std::wstring& path, bool enabled) override
    {
        return m_scheduler.SetEnabled(path, enabled);
    }

private:
    StandInScheduler& m_scheduler;
};

void StandInScheduler::AddTask(const std::wstring& folder, const std::wstring& name, const std::wstring& xml,
                               bool enabled)
{
    // The root is already a backslash and is dropped here: "\" and "Updater" give "\Updater", not
    // "\\Updater".
    const std::wstring path = (folder == L"\\" ? std::wstring() : folder) + L'\\' + name;
    // Creates the folder's entry when there is none, but does not list it in a parent; AddFolder
    // does that.
    folders[folder].tasks.push_back({path, xml, enabled});
}

void StandInScheduler::AddFolder(const std::wstring& parent, const std::wstring& path)
{
    folders[parent].folders.push_back(path);
    // Indexing the map is enough to create an empty entry, so reading the new folder succeeds
    // instead of reporting it as not found. Tasks added to it earlier are kept.
    folders[path];
}

// The path has to match exactly, including case. The pointer leads into a folder's vector, so
// adding a task to that folder or removing one from it can make the pointer invalid.
win::RegisteredTask* StandInScheduler::Find(const std::wstring& path)
{
    for (auto& [folder, contents] : folders) {
        for (win::RegisteredTask& task : contents.tasks) {
            if (task.path == path) {
                return &task;
            }
        }
    }
    return nullptr;
}

void StandInScheduler::Remove(const std::wstring& path)
{
    for (auto& [folder, contents] : folders) {
        std::erase_if(contents.tasks, [&path](const win::RegisteredTask& task) { return task.path == path; });
    }
}

HRESULT StandInScheduler::Connect(std::unique_ptr<win::TaskConnection>& connection)
{
    // Counts each call, including those that connectResult makes fail; a failed call leaves the
    // caller's connection untouched.
    ++connects;
    if (SUCCEEDED(connectResult)) {
        connection = std::make_unique<StandInConnection>(*this);
    }
    return connectResult;
}

HRESULT StandInScheduler::ReadFolder(const std::wstring& folder, win::TaskFolderContents& contents)
{
    // A refusal comes before the lookup, so a test can have a folder refused whether or not it was
    // added.
    if (const auto refused = refusedFolders.find(folder); refused != refusedFolders.end()) {
        return refused->second;
    }
    const auto found = folders.find(folder);
    if (found == folders.end()) {
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    }
    // The caller gets a copy, so later changes to the scheduler do not show in contents already
    // read.
    contents = found->second;
    return S_OK;
}

HRESULT StandInScheduler::TaskXml(const std::wstring& path, std::wstring& xml)
{
    const win::RegisteredTask* task = Find(path);
    if (task == nullptr) {
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    }
    xml = task->xml;
    return S_OK;
}

HRESULT StandInScheduler::SetEnabled(const std::wstring& path, bool enabled)
{
    if (const auto refused = refusedTasks.find(path); refused != refusedTasks.end()) {
        return refused->second;
    }
    win::RegisteredTask* task = Find(path);
    if (task == nullptr) {
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    }
    // Runs after the refusal and the lookup, so only for a task about to be changed, which still
    // has its old flag. The callback must not add or remove tasks in that folder, because the
    // pointer found above is used again afterwards.
    if (onSetEnabled) {
        onSetEnabled(path);
    }
    task->enabled = enabled;
    return S_OK;
}

} // namespace testing_support
