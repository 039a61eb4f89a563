// Scheduled tasks into rows: the folders walked from the root, each task's XML read for its
// triggers, its first action, its author.
#include "entries/ReadTasks.h"

#include "win/Registry.h"
#include "win/TaskScheduler.h"
#include "win/Text.h"
#include "win/Xml.h"
#include "locations/ValueText.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace entries {

namespace {

// Walks the scheduler's folders, turns each task's XML into a TaskRow and keeps the tasks that
// have at least one enabled trigger of the wanted kinds. ReadScheduledTasks connects,
// ReadFolderTree recurses, and TaskRowOf decides whether a task becomes a row, is left out or
// counts as unreadable. Results and failures gather in one TaskReading: only a failed connection
// sets its error, while a folder's or a task's failure is recorded beside the rows. TriggersText
// and CommandText then make display text from a finished row.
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

// An XML boolean may be written either way; any other text, empty included, is not false.
bool IsFalse(const std::wstring& text)
{
    return win::EqualsNoCase(text, L"false") || text == L"0";
}

// Every definition is in the scheduler's one namespace, bound to "t" for the XPath below.
constexpr wchar_t kTaskNamespace[] = L"xmlns:t='http://schemas.microsoft.com/windows/2004/02/mit/task'";

// Only the start of the path gets the "t:" prefix, so a longer path must prefix its later steps
// itself: "RegistrationInfo/t:Author" becomes "t:RegistrationInfo/t:Author". A missing child and
// an empty one both give empty text.
std::wstring ChildText(const win::XmlNode& node, const wchar_t* child)
{
    const std::optional<win::XmlNode> found = node.SelectOne(std::wstring(L"t:") + child);
    return found ? found->Text() : std::wstring{};
}

// A trigger turned off starts nothing.
bool IsOn(const win::XmlNode& trigger)
{
    // A trigger without an Enabled element gives empty text here, which is not false, so it counts
    // as on.
    return !IsFalse(ChildText(trigger, L"Enabled"));
}

// Logon triggers first, then boot, then the session's: the order the column says them in.
void ReadTriggers(const win::XmlNode& task, TaskRow& row)
{
    for (const win::XmlNode& trigger : task.Select(L"t:Triggers/t:LogonTrigger")) {
        if (IsOn(trigger)) {
            std::wstring user = ChildText(trigger, L"UserId");
            row.triggers.push_back(user.empty() ? TaskTrigger{TaskStart::LogonOfAnyUser, {}}
                                                : TaskTrigger{TaskStart::LogonOfUser, std::move(user)});
        }
    }
    for (const win::XmlNode& trigger : task.Select(L"t:Triggers/t:BootTrigger")) {
        if (IsOn(trigger)) {
            row.triggers.push_back({TaskStart::Boot, {}});
        }
    }
    for (const win::XmlNode& trigger : task.Select(L"t:Triggers/t:SessionStateChangeTrigger")) {
        const std::wstring change = ChildText(trigger, L"StateChange");
        // The name must match exactly; a change that is not in the table, such as SessionLock,
        // adds no trigger.
        for (const StateChange& starting : kStarting) {
            if (IsOn(trigger) && change == starting.name) {
                row.triggers.push_back({starting.start, {}});
            }
        }
    }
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
        // A key that opens but whose default value cannot be read does not end the search: the
        // next kind is still tried.
        if (win::ReadValue(key.get(), L"", data) == ERROR_SUCCESS) {
            return locations::ValueAsText(data.type, data.bytes);
        }
    }
    return {};
}

void ReadFirstAction(const win::XmlNode& task, TaskRow& row)
{
    // The union yields nodes in document order, so this is whichever of the two kinds the
    // definition lists first.
    const std::optional<win::XmlNode> action = task.SelectOne(L"t:Actions/t:Exec | t:Actions/t:ComHandler");
    if (!action) {
        return;
    }
    // The ClassId child tells a COM handler from an Exec. A handler leaves arguments empty and an
    // Exec leaves handlerServer empty, which CommandText relies on.
    if (action->SelectOne(L"t:ClassId")) {
        row.command = ChildText(*action, L"ClassId");
        row.handlerServer = ServerOf(row.command);
    } else {
        row.command = ChildText(*action, L"Command");
        row.arguments = ChildText(*action, L"Arguments");
    }
}

// The definition as UTF-16 bytes behind their byte-order mark: the scheduler gives it as text,
// and its declaration says UTF-16.
std::string DefinitionBytes(const std::wstring& xml)
{
    std::string bytes("\xFF\xFE");
    // The size is in bytes, two for each wchar_t on Windows: three characters give 2 + 6 = 8 bytes
    // with the mark.
    bytes.append(reinterpret_cast<const char*>(xml.data()), xml.size() * sizeof(wchar_t));
    return bytes;
}

// Adds a folder's own tasks, then those of its subfolders, depth first. A failure stays with its
// folder: reading.error is untouched and the walk goes on with the siblings.
void ReadFolderTree(win::TaskConnection& scheduler, const std::wstring& folder, TaskReading& reading)
{
    win::TaskFolderContents contents;
    if (const HRESULT read = scheduler.ReadFolder(folder, contents); FAILED(read)) {
        reading.unreadFolders.push_back({folder, read});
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

// The text for a named user ends in a space because TriggersText appends the user to it.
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

// An unreadable definition leaves row as it was; otherwise row is reset first, so nothing of an
// earlier task remains. With NotStarting it holds only the path and the enabled flag, and is not
// meant to be listed.
TaskDefinition TaskRowOf(const std::wstring& path, const std::wstring& xml, bool enabled, TaskRow& row)
{
    const win::XmlLoad load = win::LoadXml(DefinitionBytes(xml), kTaskNamespace);
    const std::optional<win::XmlNode> task = load.document ? load.document->SelectOne(L"/t:Task") : std::nullopt;
    if (!task) {
        return TaskDefinition::Unreadable;
    }
    row = TaskRow{};
    row.path = path;
    row.enabled = enabled;
    ReadTriggers(*task, row);
    // Checked before the action is read, so that a task that will not be listed costs no registry
    // look-up of its COM server.
    if (row.triggers.empty()) {
        return TaskDefinition::NotStarting;
    }
    row.author = ChildText(*task, L"RegistrationInfo/t:Author");
    ReadFirstAction(*task, row);
    return TaskDefinition::Starting;
}

// The connection is released on return, while the caller's COM initialisation must still be in
// force.
TaskReading ReadScheduledTasks()
{
    TaskReading reading;
    std::unique_ptr<win::TaskConnection> connection;
    reading.error = win::Scheduler().Connect(connection);
    if (SUCCEEDED(reading.error)) {
        ReadFolderTree(*connection, L"\\", reading);
    }
    return reading;
}

// Keeps the order of row.triggers: Boot, Connect, Connect gives "At boot, On connect".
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

// A handler whose server was not found falls to the last line and, having no arguments, shows its
// CLSID alone.
std::wstring CommandText(const TaskRow& row)
{
    if (!row.handlerServer.empty()) {
        return row.command + L" (" + row.handlerServer + L')';
    }
    return row.arguments.empty() ? row.command : row.command + L' ' + row.arguments;
}

bool AnyFolderDenied(const TaskReading& reading)
{
    return std::any_of(reading.unreadFolders.begin(), reading.unreadFolders.end(),
                       [](const UnreadFolder& folder) { return folder.error == E_ACCESSDENIED; });
}

// The closing backslash keeps "\Microsoft\WindowsOther\Task" out, and the path must be longer than
// the 19 characters of the prefix, so the bare folder does not count.
bool IsWindowsTask(const std::wstring& path)
{
    constexpr std::wstring_view kWindows = L"\\Microsoft\\Windows\\";
    return path.size() > kWindows.size() && win::EqualsNoCase(std::wstring_view(path).substr(0, kWindows.size()), kWindows);
}

} // namespace entries
