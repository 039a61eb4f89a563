// Keeping a task's definition, then turning its flag.
#include "disabled/TaskSwitch.h"

#include "win/Files.h"
#include "win/Handles.h"
#include "win/TaskScheduler.h"
#include "win/Text.h"

#include <memory>
#include <string_view>

namespace disabled {

namespace {

// Turns the Enabled flag of scheduled tasks, with a copy of each definition on disk before the
// flag is touched. SwitchTasks opens one connection and passes each path to SwitchTask, which
// looks for the kept file, exports and writes the XML when there is none, and only then sets the
// flag. A step that fails ends that task alone; the next one is still tried. Scheduler errors are
// sorted into outcomes here, and TaskSwitchPhrase later words them for the user.
TaskSwitchOutcome OutcomeOf(HRESULT error)
{
    if (error == E_ACCESSDENIED) {
        return TaskSwitchOutcome::AccessDenied;
    }
    if (error == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || error == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)) {
        return TaskSwitchOutcome::Gone;
    }
    return TaskSwitchOutcome::Failed;
}

// Each folder of the path made when it is not there yet.
DWORD EnsureFoldersOf(const std::wstring& file)
{
    // The search starts at 3 to pass over a drive root such as "C:\". For C:\a\b\t.xml it makes
    // C:\a, then C:\a\b; the part after the last separator is the file's own name and is not made.
    for (size_t at = file.find_first_of(L"\\/", 3); at != std::wstring::npos; at = file.find_first_of(L"\\/", at + 1)) {
        const std::wstring folder = file.substr(0, at);
        // A folder that already exists is the usual case from the second task on, not a failure.
        if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
            return ::GetLastError();
        }
    }
    return ERROR_SUCCESS;
}

// The definition as the scheduler gave it: UTF-16 behind its byte-order mark, as its
// declaration says, so that Task Scheduler's Import takes the file as it is.
DWORD KeepDefinition(const std::wstring& file, const std::wstring& xml)
{
    if (const DWORD made = EnsureFoldersOf(file); made != ERROR_SUCCESS) {
        return made;
    }
    std::string bytes("\xFF\xFE");
    // The characters are copied as they lie in memory, two bytes each on Windows and low byte
    // first, which is the order the mark FF FE announces. Ten characters add twenty bytes.
    bytes.append(reinterpret_cast<const char*>(xml.data()), xml.size() * sizeof(wchar_t));
    return win::ReplaceWholeFile(file, bytes);
}

} // namespace

std::wstring KeptDefinitionPath(const std::wstring& storeFolder, const std::wstring& taskPath)
{
    std::wstring file = storeFolder;
    // The store folder may come with or without its closing separator. An empty one gets none,
    // which leaves the path relative instead of pointing at the drive's root.
    if (!file.empty() && file.back() != L'\\' && file.back() != L'/') {
        file += L'\\';
    }
    file += kTaskDefinitionsFolder;
    // "Updater" and "\Updater" lead to the same file, so one task does not get two kept
    // definitions.
    file += taskPath.starts_with(L'\\') ? taskPath : L'\\' + taskPath;
    return file + L".xml";
}

namespace {

TaskSwitchResult SwitchTask(win::TaskConnection& scheduler, const std::wstring& taskPath, bool enable,
                            const std::wstring& storeFolder)
{
    TaskSwitchResult result;
    const std::wstring kept = KeptDefinitionPath(storeFolder, taskPath);
    // Only the file's presence is looked at, not its content. An existing file is never written
    // over, so a later Disable or Enable cannot replace the first definition with an already
    // changed one.
    if (::GetFileAttributesW(kept.c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::wstring xml;
        if (result.error = scheduler.TaskXml(taskPath, xml); FAILED(result.error)) {
            result.outcome = OutcomeOf(result.error);
            return result;
        }
        // Returning here leaves the flag as it was: no task is changed without a definition on
        // disk.
        if (const DWORD written = KeepDefinition(kept, xml); written != ERROR_SUCCESS) {
            result.error = HRESULT_FROM_WIN32(written);
            result.outcome = TaskSwitchOutcome::NotKept;
            return result;
        }
    }
    // Set before the flag is turned, so a refused change still tells where the definition lies.
    result.keptAt = kept;
    if (result.error = scheduler.SetEnabled(taskPath, enable); FAILED(result.error)) {
        result.outcome = OutcomeOf(result.error);
        return result;
    }
    result.outcome = TaskSwitchOutcome::Switched;
    return result;
}

} // namespace

std::vector<TaskSwitchResult> SwitchTasks(const std::vector<std::wstring>& taskPaths, bool enable,
                                          const std::wstring& storeFolder)
{
    std::vector<TaskSwitchResult> results;
    const win::ComScope com;  // before the connection, which must go first
    std::unique_ptr<win::TaskConnection> connection;
    const HRESULT connected = win::Scheduler().Connect(connection);
    for (const std::wstring& path : taskPaths) {
        // `connection` is dereferenced only after a successful connect; otherwise each task gets
        // the same error and no kept file.
        if (FAILED(connected)) {
            results.push_back({OutcomeOf(connected), connected, {}});
        } else {
            results.push_back(SwitchTask(*connection, path, enable, storeFolder));
        }
    }
    return results;
}

std::wstring TaskSwitchPhrase(const TaskSwitchResult& result)
{
    // An HRESULT made from a Win32 error holds that error in its low 16 bits: 0x80070005 is looked
    // up as 5. Codes of other facilities are looked up whole.
    const bool fromSystem = HRESULT_FACILITY(result.error) == FACILITY_WIN32;
    const std::wstring reason =
        win::SystemErrorPhrase(fromSystem ? HRESULT_CODE(result.error) : static_cast<unsigned long>(result.error));
    switch (result.outcome) {
    case TaskSwitchOutcome::Switched:
        return {};
    case TaskSwitchOutcome::Gone:
        return L"it is no longer there";
    case TaskSwitchOutcome::AccessDenied:
        return L"access was denied";
    case TaskSwitchOutcome::NotKept:
        return L"its definition could not be kept first (" + reason + L")";
    case TaskSwitchOutcome::Failed:
        break;
    }
    return L"Task Scheduler refused (" + reason + L")";
}

} // namespace disabled
