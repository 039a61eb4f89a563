// Reading Winlogon, Active Setup and RunOnceEx into place rows.
#include "entries/ReadPlaces.h"

#include "entries/PackagedTasks.h"
#include "entries/ReadTasks.h"
#include "locations/RegistryReader.h"
#include "locations/ValueText.h"
#include "win/Handles.h"
#include "win/Registry.h"
#include "win/TaskScheduler.h"
#include "win/Text.h"

#include <cwctype>
#include <functional>
#include <vector>

namespace entries {

namespace {

using locations::OtherPlace;
using locations::PlaceKind;

struct WinlogonValue {
    HKEY hive;
    const wchar_t* name;
};

// Windows reads Userinit from the machine only; Shell from the user first, then the machine.
const WinlogonValue kWinlogonValues[] = {
    {HKEY_CURRENT_USER, L"Shell"},
    {HKEY_LOCAL_MACHINE, L"Shell"},
    {HKEY_LOCAL_MACHINE, L"Userinit"},
};

HKEY HiveOf(const OtherPlace& place, const UserRoot& root)
{
    return place.hive == HKEY_CURRENT_USER ? root.currentUser : place.hive;
}

REGSAM ViewOf(const OtherPlace& place)
{
    return place.view == locations::RegistryView::Bit32 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
}

// A missing key is a place with nothing in it; every other failure is the location's error.
LSTATUS OpenPlaceKey(HKEY hive, const std::wstring& path, REGSAM view, win::UniqueKey& key)
{
    return win::OpenKey(hive, path, KEY_READ | view, key);
}

void KeepFirstError(DWORD& kept, LSTATUS error)
{
    if (kept == 0 && error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND) {
        kept = static_cast<DWORD>(error);
    }
}

struct Value {
    DWORD type = REG_NONE;
    std::wstring text;
    std::vector<BYTE> bytes;
};

LSTATUS ReadOne(HKEY key, const std::wstring& name, Value& value)
{
    win::RegistryData data;
    const LSTATUS error = win::ReadValue(key, name, data);
    if (error == ERROR_SUCCESS) {
        value.type = data.type;
        value.text = locations::ValueAsText(data.type, data.bytes);
        value.bytes = std::move(data.bytes);
    }
    return error;
}

PlaceRow RowAt(const locations::Node& leaf, std::wstring name, const std::wstring& keyPath, const Value& value)
{
    PlaceRow row;
    row.location = &leaf;
    row.name = std::move(name);
    row.command = value.text;
    row.type = value.type;
    row.details.Edit().keyPath = keyPath;
    row.program = ProgramOfValue(value.type, value.text);
    return row;
}

void ReadWinlogon(const locations::Node& leaf, const UserRoot& root, LocationRead& read)
{
    const OtherPlace& place = *leaf.place;
    win::UniqueKey key;
    const LSTATUS opened = OpenPlaceKey(HiveOf(place, root), place.keyPath, ViewOf(place), key);
    if (opened != ERROR_SUCCESS) {
        KeepFirstError(read.error, opened);
        return;
    }
    for (const WinlogonValue& wanted : kWinlogonValues) {
        if (wanted.hive != place.hive) {
            continue;
        }
        Value value;
        if (const LSTATUS error = ReadOne(key.get(), wanted.name, value); error != ERROR_SUCCESS) {
            KeepFirstError(read.error, error);
            continue;
        }
        PlaceRow row = RowAt(leaf, wanted.name, place.keyPath, value);
        row.notWindowsDefault = !win::EqualsNoCase(row.command, WinlogonDefault(row.name));
        // Userinit is a list of programs ended by commas: not one command line to look up.
        if (row.name == L"Userinit") {
            row.program = Program::Found;
        }
        read.rows.emplace_back(std::move(row));
    }
}

std::wstring IsInstalledText(LSTATUS error, const Value& value)
{
    // Windows takes a component without IsInstalled as installed.
    if (error == ERROR_FILE_NOT_FOUND) {
        return L"Yes";
    }
    if (value.type == REG_DWORD && value.bytes.size() == sizeof(DWORD)) {
        DWORD number = 0;
        std::copy(value.bytes.begin(), value.bytes.end(), reinterpret_cast<BYTE*>(&number));
        if (number <= 1) {
            return number == 1 ? L"Yes" : L"No";
        }
    }
    return value.text;
}

// The user's own record of the component: whether Windows has run its StubPath for them.
void ReadUserRecord(const UserRoot& root, const std::wstring& component, PlaceRow& row)
{
    win::UniqueKey key;
    if (win::OpenKey(root.currentUser, std::wstring(kUserActiveSetupKey) + L'\\' + component, KEY_QUERY_VALUE, key) !=
        ERROR_SUCCESS) {
        row.details.Edit().userRan = UserRan::No;
        return;
    }
    Value version;
    if (ReadOne(key.get(), L"Version", version) != ERROR_SUCCESS || !locations::IsStringType(version.type)) {
        // Without a machine's version Windows runs a component once, and the key records it.
        row.details.Edit().userRan = row.details->version.empty() ? UserRan::Yes : UserRan::No;
        return;
    }
    PlaceDetails& details = row.details.Edit();
    details.userVersion = version.text;
    details.userRan = IsVersionAtLeast(version.text, details.version) ? UserRan::Yes : UserRan::Older;
}

// Each subkey of the place's key opened in turn, with its path below the hive; a subkey that
// cannot be opened is the location's error, and the others are still visited.
void ForEachSubkey(const OtherPlace& place, LocationRead& read,
                   const std::function<void(const std::wstring& name, const std::wstring& path, HKEY sub)>& visit)
{
    win::UniqueKey key;
    const LSTATUS opened = OpenPlaceKey(place.hive, place.keyPath, ViewOf(place), key);
    std::vector<std::wstring> names;
    const LSTATUS listed = opened == ERROR_SUCCESS ? win::SubkeyNames(key.get(), names) : opened;
    if (listed != ERROR_SUCCESS) {
        KeepFirstError(read.error, listed);
        return;
    }
    for (const std::wstring& name : names) {
        win::UniqueKey sub;
        if (const LSTATUS error = win::OpenKey(key.get(), name, KEY_READ, sub); error != ERROR_SUCCESS) {
            KeepFirstError(read.error, error);
            continue;
        }
        visit(name, std::wstring(place.keyPath) + L'\\' + name, sub.get());
    }
}

void ReadActiveSetup(const locations::Node& leaf, const UserRoot& root, LocationRead& read)
{
    ForEachSubkey(*leaf.place, read, [&](const std::wstring& component, const std::wstring& path, HKEY sub) {
        Value stub;
        if (const LSTATUS error = ReadOne(sub, L"StubPath", stub); error != ERROR_SUCCESS) {
            KeepFirstError(read.error, error);  // a component without a StubPath starts nothing
            return;
        }
        PlaceRow row = RowAt(leaf, component, path, stub);
        Value text;
        if (ReadOne(sub, L"", text) == ERROR_SUCCESS) {
            row.details.Edit().component = text.text;
        }
        Value installed;
        row.details.Edit().isInstalled = IsInstalledText(ReadOne(sub, L"IsInstalled", installed), installed);
        Value version;
        if (ReadOne(sub, L"Version", version) == ERROR_SUCCESS) {
            row.details.Edit().version = version.text;
        }
        ReadUserRecord(root, component, row);
        read.rows.emplace_back(std::move(row));
    });
}

void ReadRunOnceEx(const locations::Node& leaf, LocationRead& read)
{
    ForEachSubkey(*leaf.place, read, [&](const std::wstring& list, const std::wstring& path, HKEY sub) {
        const LSTATUS walked = win::ForEachValue(sub, [&](const win::ValueView& view) {
            // A list's default value is its title, shown while Windows runs it: no command.
            if (view.name.empty()) {
                return;
            }
            Value value;
            value.type = view.type;
            value.text = locations::ValueAsText(view.type, view.bytes);
            read.rows.emplace_back(RowAt(leaf, list + L'\\' + std::wstring(view.name), path, value));
        });
        KeepFirstError(read.error, walked);
    });
}

// A COM handler's program is its server; a task whose server is not registered has none to look for.
PlaceRow TaskPlaceRow(const locations::Node& leaf, const TaskRow& task)
{
    PlaceRow row;
    row.location = &leaf;
    row.name = task.path;
    row.command = CommandText(task);
    row.details.Edit().keyPath = win::TaskFolderOf(task.path);
    PlaceDetails& details = row.details.Edit();
    details.triggers = TriggersText(task);
    details.author = task.author;
    row.enabled = task.enabled;
    const std::wstring& program = task.IsComHandler() ? task.handlerServer : row.command;
    row.program = program.empty() ? Program::Found : ProgramOfValue(REG_SZ, program);
    return row;
}

// Only a refused connection is the place's error: a folder a user may not read leaves the
// others listed.
void ReadTasks(const locations::Node& leaf, LocationRead& read)
{
    const win::ComScope com;
    const TaskReading tasks = ReadScheduledTasks();
    if (FAILED(tasks.error)) {
        read.error = static_cast<DWORD>(tasks.error);
        return;
    }
    for (const TaskRow& task : tasks.rows) {
        read.rows.emplace_back(TaskPlaceRow(leaf, task));
    }
    read.partlyDenied = AnyFolderDenied(tasks);
    // Wine lists no folder at all; a folder or a task left out is told to the debugger alone.
    for (const UnreadFolder& folder : tasks.unreadFolders) {
        ::OutputDebugStringW((L"Scheduled tasks not listed in " + win::Quoted(folder.path) + L": " +
                              win::SystemErrorTextOf(folder.error) + L"\n").c_str());
    }
    for (const std::wstring& task : tasks.unreadTasks) {
        ::OutputDebugStringW((L"Scheduled task not understood: " + win::Quoted(task) + L"\n").c_str());
    }
}

// The parts of a version as numbers; a part that is not a number counts as 0.
std::vector<unsigned long> VersionParts(const std::wstring& version)
{
    std::vector<unsigned long> parts;
    unsigned long part = 0;
    for (const wchar_t c : version + L',') {
        if (c == L',' || c == L'.') {
            parts.push_back(part);
            part = 0;
        } else if (std::iswdigit(c) != 0) {
            part = part * 10 + static_cast<unsigned long>(c - L'0');
        }
    }
    return parts;
}

} // namespace

bool IsVersionAtLeast(const std::wstring& version, const std::wstring& wanted)
{
    std::vector<unsigned long> have = VersionParts(version);
    std::vector<unsigned long> want = VersionParts(wanted);
    const size_t count = std::max(have.size(), want.size());
    have.resize(count, 0);
    want.resize(count, 0);
    return have >= want;
}

std::wstring WinlogonDefault(const std::wstring& name)
{
    if (win::EqualsNoCase(name, L"Shell")) {
        return L"explorer.exe";
    }
    const UINT length = ::GetSystemDirectoryW(nullptr, 0);
    std::wstring folder(length, L'\0');
    folder.resize(::GetSystemDirectoryW(folder.data(), length));
    return folder + L"\\userinit.exe,";
}

LocationRead ReadPlace(const locations::Node& leaf, const UserRoot& root)
{
    LocationRead read;
    switch (leaf.place->kind) {
    case PlaceKind::Winlogon:
        ReadWinlogon(leaf, root, read);
        break;
    case PlaceKind::ActiveSetup:
        ReadActiveSetup(leaf, root, read);
        break;
    case PlaceKind::RunOnceEx:
        ReadRunOnceEx(leaf, read);
        break;
    case PlaceKind::PackagedApps:
        return ReadPackagedTaskRows(leaf, root);
    case PlaceKind::ScheduledTasks:
        ReadTasks(leaf, read);
        break;
    }
    return read;
}

} // namespace entries
