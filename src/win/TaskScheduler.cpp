// The Task Scheduler 2.0 adapter: as thin as the COM interfaces allow. A connection is its
// caller's, on the caller's thread: none is shared between threads or outlives its COM scope.
#include "win/TaskScheduler.h"

#include "win/Bstr.h"
#include "win/Handles.h"

#include <oleauto.h>
#include <taskschd.h>

#include <memory>
#include <utility>

namespace win {

namespace {

// Connect is made with empty VARIANTs: this computer, the current user's token.
HRESULT ConnectedService(ComPtr<ITaskService>& service)
{
    HRESULT hr = ::CoCreateInstance(__uuidof(::TaskScheduler), nullptr, CLSCTX_INPROC_SERVER, __uuidof(ITaskService),
                                    service.put_void());
    if (FAILED(hr)) {
        return hr;
    }
    VARIANT none;
    ::VariantInit(&none);
    return service->Connect(none, none, none, none);
}

// The collections take their index as a VARIANT. A VT_I4 owns no memory, so the result can be
// passed as a temporary and needs no VariantClear.
VARIANT IndexVariant(LONG index)
{
    VARIANT at;
    ::VariantInit(&at);
    at.vt = VT_I4;
    at.lVal = index;
    return at;
}

// Appends the paths of the direct subfolders; deeper levels are not entered. The first failure
// stops the loop through `hr`, and the paths gathered before it stay in `paths`.
HRESULT ReadSubfolders(ITaskFolder& folder, std::vector<std::wstring>& paths)
{
    ComPtr<ITaskFolderCollection> folders;
    LONG count = 0;
    HRESULT hr = folder.GetFolders(0, folders.put());
    if (SUCCEEDED(hr)) {
        hr = folders->get_Count(&count);
    }
    for (LONG at = 1; SUCCEEDED(hr) && at <= count; ++at) {  // the collections count from 1
        ComPtr<ITaskFolder> sub;
        Bstr path;
        hr = folders->get_Item(IndexVariant(at), sub.put());
        if (SUCCEEDED(hr)) {
            hr = sub->get_Path(path.put());
        }
        if (SUCCEEDED(hr)) {
            paths.push_back(path.Text());
        }
    }
    return hr;
}

// The fields are assigned even when a step failed, so `read` counts only when the result is a
// success; ReadTasks drops it otherwise.
HRESULT ReadTask(IRegisteredTask& task, RegisteredTask& read)
{
    Bstr path;
    Bstr xml;
    VARIANT_BOOL enabled = VARIANT_TRUE;
    HRESULT hr = task.get_Path(path.put());
    if (SUCCEEDED(hr)) {
        hr = task.get_Xml(xml.put());
    }
    if (SUCCEEDED(hr)) {
        hr = task.get_Enabled(&enabled);
    }
    read.path = path.Text();
    read.xml = xml.Text();
    read.enabled = enabled != VARIANT_FALSE;
    return hr;
}

HRESULT ReadTasks(ITaskFolder& folder, std::vector<RegisteredTask>& tasks)
{
    ComPtr<IRegisteredTaskCollection> registered;
    LONG count = 0;
    // Without this flag the service leaves hidden tasks out of the collection.
    HRESULT hr = folder.GetTasks(TASK_ENUM_HIDDEN, registered.put());
    if (SUCCEEDED(hr)) {
        hr = registered->get_Count(&count);
    }
    // One task that cannot be read ends the listing with its error; the tasks before it remain in
    // `tasks`.
    for (LONG at = 1; SUCCEEDED(hr) && at <= count; ++at) {
        ComPtr<IRegisteredTask> task;
        hr = registered->get_Item(IndexVariant(at), task.put());
        RegisteredTask read;
        if (SUCCEEDED(hr)) {
            hr = ReadTask(*task.get(), read);
        }
        if (SUCCEEDED(hr)) {
            tasks.push_back(std::move(read));
        }
    }
    return hr;
}

// Owns a service that is already connected. Folders and tasks are opened anew by path on each
// call, so nothing read earlier is reused.
class ComConnection final : public TaskConnection {
public:
    explicit ComConnection(ComPtr<ITaskService> service) : m_service(std::move(service)) {}

    // Subfolders are read before tasks, and a failure there skips the tasks. Both lists are
    // appended to, not cleared, so `contents` should come in empty and may be partly filled on an
    // error.
    HRESULT ReadFolder(const std::wstring& folder, TaskFolderContents& contents) override
    {
        ComPtr<ITaskFolder> opened;
        HRESULT hr = OpenFolder(folder, opened);
        if (SUCCEEDED(hr)) {
            hr = ReadSubfolders(*opened.get(), contents.folders);
        }
        if (SUCCEEDED(hr)) {
            hr = ReadTasks(*opened.get(), contents.tasks);
        }
        return hr;
    }

    HRESULT TaskXml(const std::wstring& path, std::wstring& xml) override
    {
        ComPtr<IRegisteredTask> task;
        HRESULT hr = OpenTask(path, task);
        Bstr text;
        if (SUCCEEDED(hr)) {
            hr = task->get_Xml(text.put());
        }
        // Assigned on failure too, so the caller's earlier text is not kept.
        xml = text.Text();
        return hr;
    }

    HRESULT SetEnabled(const std::wstring& path, bool enabled) override
    {
        ComPtr<IRegisteredTask> task;
        const HRESULT hr = OpenTask(path, task);
        return FAILED(hr) ? hr : task->put_Enabled(enabled ? VARIANT_TRUE : VARIANT_FALSE);
    }

private:
    HRESULT OpenFolder(const std::wstring& path, ComPtr<ITaskFolder>& folder)
    {
        const Bstr name(path);
        return m_service->GetFolder(name.get(), folder.put());
    }

    // A task is reached through its folder: for \A\B\Job, the folder \A\B is opened and then asked
    // for Job. A missing folder therefore fails before the task is looked up.
    HRESULT OpenTask(const std::wstring& path, ComPtr<IRegisteredTask>& task)
    {
        ComPtr<ITaskFolder> folder;
        if (const HRESULT hr = OpenFolder(TaskFolderOf(path), folder); FAILED(hr)) {
            return hr;
        }
        const Bstr name(TaskNameOf(path));
        return folder->GetTask(name.get(), task.put());
    }

    ComPtr<ITaskService> m_service;
};

} // namespace

// COM must already be initialised on the calling thread. `connection` is replaced only on success;
// after a failure it still holds what it held before.
HRESULT TaskScheduler::Connect(std::unique_ptr<TaskConnection>& connection)
{
    ComPtr<ITaskService> service;
    const HRESULT hr = ConnectedService(service);
    if (SUCCEEDED(hr)) {
        connection = std::make_unique<ComConnection>(std::move(service));
    }
    return hr;
}

TaskScheduler& TaskScheduler::Real()
{
    static TaskScheduler real;
    return real;
}

std::wstring TaskFolderOf(const std::wstring& path)
{
    const size_t last = path.find_last_of(L'\\');
    // The root keeps its backslash: \Job has its last one at 0 and gives \, as does a bare Job
    // with none. \A\Job has it at 2 and gives \A, without a trailing backslash.
    return last == std::wstring::npos || last == 0 ? std::wstring(L"\\") : path.substr(0, last);
}

std::wstring TaskNameOf(const std::wstring& path)
{
    const size_t last = path.find_last_of(L'\\');
    // For \A\Job the name starts at 3 and is Job; a path ending in a backslash gives an empty
    // name.
    return last == std::wstring::npos ? path : path.substr(last + 1);
}

} // namespace win
