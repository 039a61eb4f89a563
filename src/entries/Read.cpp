// Reading registry keys, store sections and Startup folders into typed rows.
#include "entries/Read.h"

#include "entries/ReadPlaces.h"
#include "folders/DisabledFiles.h"
#include "folders/StartupFolder.h"
#include "locations/RegistryReader.h"
#include "locations/WindowsStartupCell.h"
#include "win/Files.h"
#include "win/Registry.h"
#include "win/Text.h"

#include <algorithm>

namespace entries {

StoreSnapshot StoreSnapshot::Read()
{
    const auto path = disabled::GetDisabledStorePath();
    if (!path) {
        // Entries disabled before may be there all the same: they are not there to be read.
        return Of(std::nullopt, ERROR_PATH_NOT_FOUND);
    }
    DWORD error = 0;
    std::optional<disabled::DisabledStore> store = disabled::DisabledStore::Load(*path, error);
    return Of(std::move(store), error);
}

StoreSnapshot StoreSnapshot::Of(std::optional<disabled::DisabledStore> store, DWORD error)
{
    StoreSnapshot snapshot;
    snapshot.m_store = std::move(store);
    snapshot.m_error = snapshot.m_store ? 0 : error;
    return snapshot;
}

locations::NameDataList StoreSnapshot::Section(const locations::RegistryLocation& location) const
{
    return m_store ? m_store->ReadSection(locations::StoreSection(location)) : locations::NameDataList{};
}

namespace {

locations::NameSet NamesOf(const locations::NameDataList& values)
{
    locations::NameSet names;
    for (const locations::NameData& value : values) {
        names.Add(value.name);
    }
    return names;
}

Rows EntryRows(const locations::Node& leaf, locations::NameDataList values, const locations::NameSet& otherSide,
               const UserRoot& root)
{
    const locations::SwitchTable switches =
        locations::ReadSwitches(locations::SwitchKeyOf(UnderRoot(*leaf.registry, root)));
    Rows rows;
    rows.reserve(values.size());
    for (locations::NameData& value : values) {
        EntryRow row;
        row.location = &leaf;
        row.startupSwitch = switches.Of(value.name);
        row.alsoOnOtherSide = otherSide.Has(value.name);
        row.program = ProgramOfValue(value.type, value.data);
        row.type = value.type;
        row.name = std::move(value.name);
        row.command = std::move(value.data);
        rows.emplace_back(std::move(row));
    }
    return rows;
}

} // namespace

Program ProgramOfValue(DWORD type, const std::wstring& data)
{
    const bool command = locations::IsStringType(type) && !std::all_of(data.begin(), data.end(), win::IsBlank);
    return command ? Program::ToLookUp : Program::Found;
}

locations::RegistryLocation UnderRoot(const locations::RegistryLocation& location, const UserRoot& root)
{
    locations::RegistryLocation under = location;
    if (location.hive == HKEY_CURRENT_USER) {
        under.hive = root.currentUser;
    }
    return under;
}

LocationRead ReadLiveEntries(const locations::Node& leaf, const StoreSnapshot& store, const UserRoot& root)
{
    LocationRead read;
    locations::NameDataList values;
    read.error = static_cast<DWORD>(locations::ReadLocationValues(UnderRoot(*leaf.registry, root), values));
    if (read.error == 0) {
        read.rows = EntryRows(leaf, std::move(values), NamesOf(store.Section(*leaf.registry)), root);
    }
    return read;
}

LocationRead ReadStoredEntries(const locations::Node& leaf, const StoreSnapshot& store, const UserRoot& root)
{
    LocationRead read;
    if (store.Error() != 0) {
        read.error = store.Error();
        return read;
    }
    // The live key is read for its names alone: the stored rows are whole without it, so a key
    // that cannot be read only leaves marks out, and the debug output says so.
    locations::NameDataList live;
    if (const LSTATUS error = locations::ReadLocationValues(UnderRoot(*leaf.registry, root), live);
        error != ERROR_SUCCESS) {
        const std::wstring line = L"The registry key of " + win::Quoted(leaf.path) +
                                  L" could not be read for its marks: " +
                                  win::SystemErrorText(static_cast<DWORD>(error)) + L"\n";
        ::OutputDebugStringW(line.c_str());
    }
    read.rows = EntryRows(leaf, store.Section(*leaf.registry), NamesOf(live), root);
    return read;
}

LocationRead ReadFolderFiles(const locations::Node& leaf, const UserRoot& root)
{
    LocationRead read;
    const bool ownFolder = leaf.folder->switchHive == HKEY_CURRENT_USER;
    auto folder = ownFolder && root.startupFolder ? root.startupFolder : locations::FolderPath(*leaf.folder);
    if (!folder) {
        return read;  // the shell has no such folder for this user: nothing starts from it
    }
    if (leaf.side == locations::Side::Disabled) {
        folder = folders::DisabledSubfolder(*folder);
    }
    std::vector<std::wstring> files;
    if (const DWORD error = folders::ListFolderFiles(*folder, files); error != 0) {
        read.error = win::IsMissingFileError(error) ? 0 : error;
        return read;
    }
    locations::SwitchKey switchKey = locations::SwitchKeyOf(*leaf.folder);
    if (ownFolder) {
        switchKey.hive = root.currentUser;
    }
    const locations::SwitchTable switches = locations::ReadSwitches(switchKey);
    read.rows.reserve(files.size());
    for (std::wstring& path : files) {
        FileRow row;
        row.location = &leaf;
        row.name = path.substr(path.find_last_of(L'\\') + 1);
        row.startupSwitch = switches.Of(row.name);
        row.path = std::move(path);
        read.rows.emplace_back(std::move(row));
    }
    return read;
}

LocationRead ReadLocation(const locations::Node& leaf, const StoreSnapshot& store, const UserRoot& root)
{
    if (leaf.folder != nullptr) {
        return ReadFolderFiles(leaf, root);
    }
    if (leaf.place != nullptr) {
        return ReadPlace(leaf, root);
    }
    return leaf.side == locations::Side::Disabled ? ReadStoredEntries(leaf, store, root)
                                                  : ReadLiveEntries(leaf, store, root);
}

Reading ReadLocations(const std::vector<const locations::Node*>& leaves, const StoreSnapshot& store,
                      const UserRoot& root)
{
    Reading reading;
    for (const locations::Node* leaf : leaves) {
        LocationRead read = ReadLocation(*leaf, store, root);
        if (read.error != 0) {
            reading.errors.push_back({leaf, read.error});
        }
        std::move(read.rows.begin(), read.rows.end(), std::back_inserter(reading.rows));
    }
    reading.notes = NotesOf(leaves, root);
    return reading;
}

Reading ReadLocations(const std::vector<const locations::Node*>& leaves)
{
    const bool needsStore = std::any_of(leaves.begin(), leaves.end(),
                                        [](const locations::Node* leaf) { return leaf->registry != nullptr; });
    const StoreSnapshot store = needsStore ? StoreSnapshot::Read() : StoreSnapshot{};
    return ReadLocations(leaves, store, UserRoot{});
}

namespace {

// Whether a Policies\Explorer key holds `name` as the DWORD 1.
bool IsPolicyOn(HKEY hive, const wchar_t* name)
{
    win::UniqueKey key;
    if (win::OpenKey(hive, locations::kPolicyExplorerKey, KEY_QUERY_VALUE | KEY_WOW64_64KEY, key) != ERROR_SUCCESS) {
        return false;
    }
    win::RegistryData data;
    if (win::ReadValue(key.get(), name, data) != ERROR_SUCCESS || data.type != REG_DWORD ||
        data.bytes.size() != sizeof(DWORD)) {
        return false;
    }
    DWORD value = 0;
    std::copy(data.bytes.begin(), data.bytes.end(), reinterpret_cast<BYTE*>(&value));
    return value == 1;
}

void AddOnce(std::vector<std::wstring>& notes, std::wstring note)
{
    if (std::find(notes.begin(), notes.end(), note) == notes.end()) {
        notes.push_back(std::move(note));
    }
}

// Group Policy writes the value under the machine's key (computer settings) or the user's
// (user settings); either turns the keys off.
void AddPolicyNotes(const locations::RegistryLocation& location, const UserRoot& root, std::vector<std::wstring>& notes)
{
    const struct {
        HKEY hive;
        const wchar_t* rootText;
    } holders[] = {{root.currentUser, locations::kRootCurrentUser}, {HKEY_LOCAL_MACHINE, locations::kRootLocalMachine}};
    for (const auto& holder : holders) {
        if (IsPolicyOn(holder.hive, location.skippedByPolicyValue)) {
            AddOnce(notes, std::wstring(L"Windows ignores the ") + location.typeText + L" keys of " +
                               location.rootText + L" by policy: " + location.skippedByPolicyValue + L" is 1 under " +
                               holder.rootText + L"'s Policies\\Explorer.");
        }
    }
}

} // namespace

std::vector<std::wstring> NotesOf(const std::vector<const locations::Node*>& leaves, const UserRoot& root)
{
    std::vector<std::wstring> notes;
    // Where other rows are listed too, a command names the rows of a read-only place with the
    // reason; only a list of read-only places alone, where the changes are greyed, says it above.
    const bool readOnlyAlone = std::all_of(leaves.begin(), leaves.end(), [](const locations::Node* leaf) {
        return leaf->place != nullptr && locations::ReadOnlyReason(*leaf->place) != nullptr;
    });
    for (const locations::Node* leaf : leaves) {
        if (leaf->side != locations::Side::Enabled) {
            continue;  // stored entries are started by no one
        }
        if (leaf->registry != nullptr && leaf->registry->skippedByPolicyValue != nullptr) {
            AddPolicyNotes(*leaf->registry, root, notes);
        }
        const wchar_t* readOnly = leaf->place != nullptr ? locations::ReadOnlyReason(*leaf->place) : nullptr;
        if (readOnly != nullptr && readOnlyAlone) {
            AddOnce(notes, std::wstring(readOnly) + L".");
        }
    }
    return notes;
}

std::wstring ErrorText(const LocationError& error)
{
    return L"Could not read " + win::Quoted(error.location->path) + L": " + win::SystemErrorText(error.error);
}

} // namespace entries
