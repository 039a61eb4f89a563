// Scheduled tasks into rows: the folders walked from the root, each task's XML read for its
// triggers, its first action, its author.
#include "entries/ReadTasks.h"

#include "win/Registry.h"
#include "win/TaskScheduler.h"
#include "win/Text.h"
#include "win/Xml.h"
#include "locations/ValueText.h"

#include <optional>

namespace entries {

namespace {

struct StateChange {
    const wchar_t* name;  // SessionStateChangeTrigger's StateChange
    TaskStart start;
};

// Locking and disconnecting end a user's work rather than start it: they are left out.
constexpr StateChange kStarting[] = {
    {L"SessionUnlock", TaskStart::Unlock},
    {L"ConsoleConnect", TaskStart::Connect},
    {L"RemoteConnect", TaskStart::Connect},
};

bool IsFalse(const std::wstring& text)
{
    return win::EqualsNoCase(text, L"false") || text == L"0";
}

std::optional<TaskTrigger> TriggerOf(const win::XmlElement& element)
{
    // A trigger turned off starts nothing.
    if (IsFalse(element.ChildText(L"Enabled"))) {
        return std::nullopt;
    }
    const std::wstring kind = element.LocalName();
    if (kind == L"LogonTrigger") {
        std::wstring user = element.ChildText(L"UserId");
        return user.empty() ? TaskTrigger{TaskStart::LogonOfAnyUser, {}} : TaskTrigger{TaskStart::LogonOfUser, user};
    }
    if (kind == L"BootTrigger") {
        return TaskTrigger{TaskStart::Boot, {}};
    }
    if (kind == L"SessionStateChangeTrigger") {
        const std::wstring change = element.ChildText(L"StateChange");
        for (const StateChange& starting : kStarting) {
            if (change == starting.name) {
                return TaskTrigger{starting.start, {}};
            }
        }
    }
    return std::nullopt;
}

// The server of a COM class as HKEY_CLASSES_ROOT\CLSID names it: in-process first.
std::wstring ServerOf(const std::wstring& clsid)
{
    for (const wchar_t* kind : {L"InprocServer32", L"LocalServer32"}) {
        win::UniqueKey key;
        if (win::OpenKey(HKEY_CLASSES_ROOT, L"CLSID\\" + clsid + L'\\' + kind, KEY_QUERY_VALUE, key) != ERROR_SUCCESS) {
            continue;
        }
        win::RegistryData data;
        if (win::ReadValue(key.get(), L"", data) == ERROR_SUCCESS) {
            return locations::ValueAsText(data.type, data.bytes);
        }
    }
    return {};
}

void ReadFirstAction(const win::XmlElement& task, TaskRow& row)
{
    const std::optional<win::XmlElement> actions = task.Child(L"Actions");
    if (!actions) {
        return;
    }
    for (const win::XmlElement& action : actions->Children()) {
        if (action.LocalName() == L"Exec") {
            row.command = action.ChildText(L"Command");
            row.arguments = action.ChildText(L"Arguments");
            return;
        }
        if (action.LocalName() == L"ComHandler") {
            row.command = action.ChildText(L"ClassId");
            row.handlerServer = ServerOf(row.command);
            return;
        }
    }
}

void ReadFolderTree(win::TaskScheduler& scheduler, const std::wstring& folder, TaskReading& reading)
{
    win::TaskFolderContents contents;
    if (FAILED(scheduler.ReadFolder(folder, contents))) {
        reading.unreadFolders.push_back(folder);
        // What was read before the failure is still listed.
    }
    for (const win::RegisteredTask& task : contents.tasks) {
        TaskRow row;
        switch (TaskRowOf(task.path, task.xml, task.enabled, row)) {
        case TaskDefinition::Starting:
            reading.rows.push_back(std::move(row));
            break;
        case TaskDefinition::Unreadable:
            reading.unreadTasks.push_back(task.path);
            break;
        case TaskDefinition::NotStarting:
            break;
        }
    }
    for (const std::wstring& sub : contents.folders) {
        ReadFolderTree(scheduler, sub, reading);
    }
}

const wchar_t* StartText(TaskStart start)
{
    switch (start) {
    case TaskStart::LogonOfAnyUser:
        return L"At logon of any user";
    case TaskStart::LogonOfUser:
        return L"At logon of ";
    case TaskStart::Boot:
        return L"At boot";
    case TaskStart::Unlock:
        return L"On unlock";
    case TaskStart::Connect:
        return L"On connect";
    }
    return L"";
}

} // namespace

TaskDefinition TaskRowOf(const std::wstring& path, const std::wstring& xml, bool enabled, TaskRow& row)
{
    const win::XmlParse parse = win::ParseXml(xml);
    if (!parse.root || parse.root->LocalName() != L"Task") {
        return TaskDefinition::Unreadable;
    }
    row = TaskRow{};
    row.path = path;
    row.enabled = enabled;
    if (const std::optional<win::XmlElement> triggers = parse.root->Child(L"Triggers")) {
        for (const win::XmlElement& element : triggers->Children()) {
            if (std::optional<TaskTrigger> trigger = TriggerOf(element)) {
                row.triggers.push_back(std::move(*trigger));
            }
        }
    }
    if (row.triggers.empty()) {
        return TaskDefinition::NotStarting;
    }
    if (const std::optional<win::XmlElement> info = parse.root->Child(L"RegistrationInfo")) {
        row.author = info->ChildText(L"Author");
    }
    ReadFirstAction(*parse.root, row);
    return TaskDefinition::Starting;
}

TaskReading ReadScheduledTasks()
{
    TaskReading reading;
    win::TaskScheduler& scheduler = win::Scheduler();
    reading.error = scheduler.Connect();
    if (SUCCEEDED(reading.error)) {
        ReadFolderTree(scheduler, L"\\", reading);
    }
    return reading;
}

std::wstring TriggersText(const TaskRow& row)
{
    std::wstring text;
    for (const TaskTrigger& trigger : row.triggers) {
        std::wstring one = StartText(trigger.start);
        if (trigger.start == TaskStart::LogonOfUser) {
            one += trigger.user;
        }
        // Two triggers of one kind (two connect kinds) are said once.
        if (text.find(one) == std::wstring::npos) {
            text += text.empty() ? one : L", " + one;
        }
    }
    return text;
}

std::wstring CommandText(const TaskRow& row)
{
    if (!row.handlerServer.empty()) {
        return row.command + L" (" + row.handlerServer + L')';
    }
    return row.arguments.empty() ? row.command : row.command + L' ' + row.arguments;
}

bool IsWindowsTask(const std::wstring& path)
{
    constexpr std::wstring_view kWindows = L"\\Microsoft\\Windows\\";
    return path.size() > kWindows.size() && win::EqualsNoCase(std::wstring_view(path).substr(0, kWindows.size()), kWindows);
}

} // namespace entries
