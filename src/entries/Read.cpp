// Reading registry keys, store sections and Startup folders into typed rows.
#include "entries/Read.h"

#include "folders/DisabledFiles.h"
#include "folders/StartupFolder.h"
#include "locations/RegistryReader.h"
#include "locations/WindowsStartupCell.h"
#include "win/Files.h"
#include "win/Text.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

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

// Only a string that holds a command names a program to look for.
Program ProgramToFind(const locations::NameData& value)
{
    const bool command = locations::IsStringType(value.type) &&
                         !std::all_of(value.data.begin(), value.data.end(), win::IsBlank);
    return command ? Program::ToLookUp : Program::Found;
}

using RowSink = std::function<void(Row&&)>;

EntryRow EntryRowOf(const locations::Node& leaf, locations::NameData&& value, const locations::SwitchTable& switches,
                    const locations::NameSet& otherSide)
{
    EntryRow row;
    row.location = &leaf;
    row.startupSwitch = switches.Of(value.name);
    row.alsoOnOtherSide = otherSide.Has(value.name);
    row.program = ProgramToFind(value);
    row.type = value.type;
    row.name = std::move(value.name);
    row.command = std::move(value.data);
    return row;
}

locations::SwitchTable SwitchesOf(const locations::Node& leaf, const UserRoot& root)
{
    return locations::ReadSwitches(locations::SwitchKeyOf(UnderRoot(*leaf.registry, root)));
}

// Each value made a row as it is read: the key's values are never all held at once.
DWORD LiveEntries(const locations::Node& leaf, const StoreSnapshot& store, const UserRoot& root, const RowSink& add)
{
    const locations::SwitchTable switches = SwitchesOf(leaf, root);
    const locations::NameSet otherSide = NamesOf(store.Section(*leaf.registry));
    return static_cast<DWORD>(locations::ForEachLocationValue(
        UnderRoot(*leaf.registry, root), [&](locations::NameData&& value) {
            add(EntryRowOf(leaf, std::move(value), switches, otherSide));
        }));
}

DWORD StoredEntries(const locations::Node& leaf, const StoreSnapshot& store, const UserRoot& root, const RowSink& add)
{
    if (store.Error() != 0) {
        return store.Error();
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
    const locations::NameSet liveNames = NamesOf(live);
    live = {};
    const locations::SwitchTable switches = SwitchesOf(leaf, root);
    for (locations::NameData& value : store.Section(*leaf.registry)) {
        add(EntryRowOf(leaf, std::move(value), switches, liveNames));
    }
    return 0;
}

DWORD FolderFiles(const locations::Node& leaf, const UserRoot& root, const RowSink& add)
{
    const bool ownFolder = leaf.folder->switchHive == HKEY_CURRENT_USER;
    auto folder = ownFolder && root.startupFolder ? root.startupFolder : locations::FolderPath(*leaf.folder);
    if (!folder) {
        return 0;  // the shell has no such folder for this user: nothing starts from it
    }
    if (leaf.side == locations::Side::Disabled) {
        folder = folders::DisabledSubfolder(*folder);
    }
    std::vector<std::wstring> files;
    if (const DWORD error = folders::ListFolderFiles(*folder, files); error != 0) {
        return win::IsMissingFileError(error) ? 0 : error;
    }
    locations::SwitchKey switchKey = locations::SwitchKeyOf(*leaf.folder);
    if (ownFolder) {
        switchKey.hive = root.currentUser;
    }
    const locations::SwitchTable switches = locations::ReadSwitches(switchKey);
    for (std::wstring& path : files) {
        FileRow row;
        row.location = &leaf;
        row.name = path.substr(path.find_last_of(L'\\') + 1);
        row.startupSwitch = switches.Of(row.name);
        row.path = std::move(path);
        add(std::move(row));
    }
    return 0;
}

DWORD LocationRows(const locations::Node& leaf, const StoreSnapshot& store, const UserRoot& root, const RowSink& add)
{
    if (leaf.folder != nullptr) {
        return FolderFiles(leaf, root, add);
    }
    return leaf.side == locations::Side::Disabled ? StoredEntries(leaf, store, root, add)
                                                  : LiveEntries(leaf, store, root, add);
}

// What a whole read keeps: every row, or none of a location that could not be read.
LocationRead Collected(const std::function<DWORD(const RowSink&)>& read)
{
    LocationRead collected;
    collected.error = read([&collected](Row&& row) { collected.rows.push_back(std::move(row)); });
    if (collected.error != 0) {
        collected.rows.clear();
    }
    return collected;
}

} // namespace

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
    return Collected([&](const RowSink& add) { return LiveEntries(leaf, store, root, add); });
}

LocationRead ReadStoredEntries(const locations::Node& leaf, const StoreSnapshot& store, const UserRoot& root)
{
    return Collected([&](const RowSink& add) { return StoredEntries(leaf, store, root, add); });
}

LocationRead ReadFolderFiles(const locations::Node& leaf, const UserRoot& root)
{
    return Collected([&](const RowSink& add) { return FolderFiles(leaf, root, add); });
}

LocationRead ReadLocation(const locations::Node& leaf, const StoreSnapshot& store, const UserRoot& root)
{
    return Collected([&](const RowSink& add) { return LocationRows(leaf, store, root, add); });
}

std::vector<LocationError> ReadLocationsInChunks(const std::vector<const locations::Node*>& leaves,
                                                 const StoreSnapshot& store, const UserRoot& root,
                                                 const RowChunks& take)
{
    std::vector<LocationError> errors;
    Rows chunk;
    chunk.reserve(kRowChunk);
    const auto handOver = [&] {
        if (!chunk.empty()) {
            take(chunk);
            chunk.clear();
        }
    };
    for (const locations::Node* leaf : leaves) {
        const DWORD error = LocationRows(*leaf, store, root, [&](Row&& row) {
            chunk.push_back(std::move(row));
            if (chunk.size() == kRowChunk) {
                handOver();
            }
        });
        handOver();
        if (error != 0) {
            errors.push_back({leaf, error});
        }
    }
    return errors;
}

LocationRead ReadNamedEntries(const locations::Node& leaf, std::span<const std::wstring> names)
{
    LocationRead read;
    locations::NameDataList values;
    if (leaf.side == locations::Side::Enabled) {
        read.error = static_cast<DWORD>(locations::ReadNamedValues(*leaf.registry, names, values));
    } else {
        const StoreSnapshot store = StoreSnapshot::Read();
        read.error = store.Error();
        std::unordered_map<std::wstring, locations::NameData> section;  // by folded name, the first line of each
        for (locations::NameData& line : store.Section(*leaf.registry)) {
            std::wstring folded = win::FoldCase(line.name);
            section.emplace(std::move(folded), std::move(line));
        }
        for (const std::wstring& name : names) {
            if (const auto line = section.find(win::FoldCase(name)); line != section.end()) {
                values.push_back(std::move(line->second));
                section.erase(line);
            }
        }
    }
    if (read.error != 0) {
        return read;
    }
    const locations::SwitchTable noSwitches;
    const locations::NameSet noMarks;
    for (locations::NameData& value : values) {
        read.rows.emplace_back(EntryRowOf(leaf, std::move(value), noSwitches, noMarks));
    }
    return read;
}

StoreSnapshot StoreFor(const std::vector<const locations::Node*>& leaves)
{
    const bool needsStore = std::any_of(leaves.begin(), leaves.end(),
                                        [](const locations::Node* leaf) { return leaf->registry != nullptr; });
    return needsStore ? StoreSnapshot::Read() : StoreSnapshot{};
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
    return reading;
}

Reading ReadLocations(const std::vector<const locations::Node*>& leaves)
{
    return ReadLocations(leaves, StoreFor(leaves), UserRoot{});
}

std::wstring ErrorText(const LocationError& error)
{
    return L"Could not read " + win::Quoted(error.location->path) + L": " + win::SystemErrorText(error.error);
}

} // namespace entries
