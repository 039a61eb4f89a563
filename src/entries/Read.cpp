// Reading registry keys, store sections and Startup folders into typed rows.
#include "entries/Read.h"

#include "entries/PackagedTasks.h"
#include "entries/ReadPlaces.h"
#include "folders/DisabledFiles.h"
#include "folders/StartupFolder.h"
#include "locations/RegistryReader.h"
#include "locations/WindowsStartupCell.h"
#include "win/Files.h"
#include "win/Registry.h"
#include "win/Text.h"

#include <algorithm>
#include <functional>
#include <iterator>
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

void StoreSnapshot::ForEachInSection(const locations::RegistryLocation& location,
                                     const disabled::DisabledStore::LineVisit& visit) const
{
    if (m_store) {
        (void)m_store->ForEachInSection(locations::StoreSection(location), visit);
    }
}

locations::NameSet StoreSnapshot::NamesAlsoStored(const locations::RegistryLocation& location,
                                                  const locations::NameDataList& values) const
{
    locations::NameSet names;
    if (!m_store) {
        return names;
    }
    std::vector<std::wstring_view> asked;
    asked.reserve(values.size());
    for (const locations::NameData& value : values) {
        asked.push_back(value.name);
    }
    const std::vector<bool> has = m_store->HasLines(locations::StoreSection(location), asked);
    for (size_t i = 0; i < asked.size(); ++i) {
        if (has[i]) {
            names.Add(asked[i]);
        }
    }
    return names;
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

using RowSink = std::function<void(Row&&)>;

// A stored line's row, its text copied once out of the store's buffer.
EntryRow StoredRowOf(const locations::Node& leaf, std::wstring_view name, std::wstring_view command, DWORD type,
                     const locations::SwitchTable& switches, const locations::NameSet& otherSide)
{
    EntryRow row;
    row.location = &leaf;
    row.startupSwitch = switches.Of(name);
    row.alsoOnOtherSide = otherSide.Has(name);
    row.type = type;
    row.name = name;
    row.command = command;
    row.program = ProgramOfValue(type, row.command);
    return row;
}

EntryRow EntryRowOf(const locations::Node& leaf, locations::NameData&& value, const locations::SwitchTable& switches,
                    const locations::NameSet& otherSide)
{
    EntryRow row;
    row.location = &leaf;
    row.startupSwitch = switches.Of(value.name);
    row.alsoOnOtherSide = otherSide.Has(value.name);
    row.program = ProgramOfValue(value.type, value.data);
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
    locations::NameSet otherSide;
    store.ForEachInSection(*leaf.registry,
                           [&otherSide](std::wstring_view name, std::wstring_view, DWORD) { otherSide.Add(name); });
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
    // Each line becomes its row as it is met: the section is never copied whole first.
    store.ForEachInSection(*leaf.registry, [&](std::wstring_view name, std::wstring_view command, DWORD type) {
        add(StoredRowOf(leaf, name, command, type, switches, liveNames));
    });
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
    if (leaf.place != nullptr) {
        LocationRead read = ReadPlace(leaf, root);
        for (Row& row : read.rows) {
            add(std::move(row));
        }
        return read.error;
    }
    return leaf.side == locations::Side::Disabled ? StoredEntries(leaf, store, root, add)
                                                  : LiveEntries(leaf, store, root, add);
}

// What a whole read keeps: every row, or none of a location that could not be read. The rows
// are gathered in pieces and moved once into a vector of their number: one grown row by row
// would hold up to twice its rows' room, and both its old and new room while it grows.
LocationRead Collected(const std::function<DWORD(const RowSink&)>& read)
{
    constexpr size_t kPieceRows = 4096;
    std::vector<Rows> pieces;
    size_t count = 0;
    LocationRead collected;
    collected.error = read([&](Row&& row) {
        if (pieces.empty() || pieces.back().size() == kPieceRows) {
            pieces.emplace_back().reserve(kPieceRows);
        }
        pieces.back().push_back(std::move(row));
        ++count;
    });
    if (collected.error != 0) {
        return collected;
    }
    collected.rows.reserve(count);
    for (Rows& piece : pieces) {
        std::move(piece.begin(), piece.end(), std::back_inserter(collected.rows));
        piece = Rows();
    }
    return collected;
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
    if (leaf.place != nullptr) {
        return ReadPlace(leaf, root);  // what a place could read stands beside its error
    }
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
        // Rows taken whole where they can be (a store's section of half a million rows is never
        // moved), else moved in one insertion: a vector grown row by row makes room again and
        // again and holds its rows twice each time.
        if (reading.rows.empty()) {
            reading.rows = std::move(read.rows);
        } else {
            reading.rows.insert(reading.rows.end(), std::make_move_iterator(read.rows.begin()),
                                std::make_move_iterator(read.rows.end()));
        }
    }
    reading.notes = NotesOf(leaves, root);
    return reading;
}

Reading ReadLocations(const std::vector<const locations::Node*>& leaves)
{
    return ReadLocations(leaves, StoreFor(leaves), UserRoot{});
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
        } else if (leaf->place != nullptr && leaf->place->kind == locations::PlaceKind::PackagedApps &&
                   leaves.size() == 1) {
            AddOnce(notes, kPackagedAppsNote);  // said where its rows are shown alone
        }
    }
    return notes;
}

std::wstring ErrorText(const LocationError& error)
{
    return L"Could not read " + win::Quoted(error.location->path) + L": " + win::SystemErrorText(error.error);
}

} // namespace entries
