// Reading registry keys, store sections and Startup folders into typed rows.
#include "entries/Read.h"

#include "entries/PackagedTasks.h"
#include "entries/ReadPlaces.h"
#include "folders/DisabledFiles.h"
#include "folders/StartupFolder.h"
#include "locations/RegistryReader.h"
#include "locations/WindowsStartupCell.h"
#include "win/Files.h"
#include "win/Parallel.h"
#include "win/Registry.h"
#include "win/Text.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>

namespace entries {

namespace {

std::vector<std::wstring_view> NamesOf(const locations::NameDataList& values)
{
    std::vector<std::wstring_view> names;
    names.reserve(values.size());
    for (const locations::NameData& value : values) {
        names.push_back(value.name);
    }
    return names;
}

// The names asked that the store holds.
locations::NameSet NamesHeld(const std::vector<std::wstring_view>& asked, const std::vector<bool>& has)
{
    locations::NameSet names;
    for (size_t i = 0; i < asked.size(); ++i) {
        if (has[i]) {
            names.Add(asked[i]);
        }
    }
    return names;
}

} // namespace

StoreSnapshot StoreSnapshot::Read()
{
    StoreSnapshot snapshot = ReadWhenAsked();
    (void)snapshot.Store();
    return snapshot;
}

StoreSnapshot StoreSnapshot::ReadWhenAsked()
{
    const auto path = disabled::GetDisabledStorePath();
    if (!path) {
        // Entries disabled before may be there all the same: they are not there to be read.
        return Of(std::nullopt, ERROR_PATH_NOT_FOUND);
    }
    StoreSnapshot snapshot;
    snapshot.m_unread = *path;
    return snapshot;
}

const std::optional<disabled::DisabledStore>& StoreSnapshot::Store() const
{
    if (m_unread) {
        DWORD error = 0;
        m_store = disabled::DisabledStore::Load(*m_unread, error);
        m_error = m_store ? 0 : error;
        m_unread.reset();
    }
    return m_store;
}

DWORD StoreSnapshot::Error() const
{
    (void)Store();
    return m_error;
}

std::optional<locations::NameSet> StoreSnapshot::NamesScanned(const locations::RegistryLocation& location,
                                                              const locations::NameDataList& values) const
{
    if (!m_unread) {
        return std::nullopt;
    }
    const std::vector<std::wstring_view> asked = NamesOf(values);
    const auto has = disabled::ScanStoreForLines(*m_unread, locations::StoreSection(location), asked);
    return has ? std::optional<locations::NameSet>(NamesHeld(asked, *has)) : std::nullopt;
}

StoreSnapshot StoreSnapshot::Of(std::optional<disabled::DisabledStore> store, DWORD error)
{
    StoreSnapshot snapshot;
    snapshot.m_store = std::move(store);
    snapshot.m_error = snapshot.m_store ? 0 : error;
    return snapshot;
}

locations::NameDataList StoreSnapshot::LinesNamed(const locations::RegistryLocation& location,
                                                  std::span<const std::wstring> names) const
{
    if (!Store()) {
        return {};
    }
    return Store()->LinesNamed(locations::StoreSection(location), std::vector<std::wstring_view>(names.begin(), names.end()));
}

size_t StoreSnapshot::ForEachInSection(const locations::RegistryLocation& location,
                                       const disabled::DisabledStore::LineVisit& visit) const
{
    return Store() ? Store()->ForEachInSection(locations::StoreSection(location), visit) : 0;
}

void StoreSnapshot::ForEachInSectionPart(const locations::RegistryLocation& location, size_t first, size_t end,
                                         const disabled::DisabledStore::LineVisit& visit) const
{
    if (Store()) {
        Store()->ForEachInSectionPart(locations::StoreSection(location), first, end, visit);
    }
}

disabled::StoreText::Extent StoreSnapshot::SectionExtent(const locations::RegistryLocation& location) const
{
    return Store() ? Store()->SectionExtent(locations::StoreSection(location)) : disabled::StoreText::Extent{};
}

size_t StoreSnapshot::SectionLinesAtMost(const locations::RegistryLocation& location) const
{
    return Store() ? Store()->LinesUnder(locations::StoreSection(location)) : 0;
}

RowText StoreSnapshot::TextOf(std::wstring_view part, const RowText::Keeper& owner) const
{
    if (!Store()) {
        return RowText(part);
    }
    // Not copied: rows made on several threads at once would all count this one owner.
    const std::shared_ptr<const disabled::StoreChars>& buffer = Store()->Buffer();
    const std::less<const wchar_t*> before;
    const bool inBuffer = buffer && !before(part.data(), buffer->data()) &&
                          !before(buffer->data() + buffer->size(), part.data() + part.size());
    return owner && inBuffer ? RowText::Within(owner, part) : RowText(part);
}

RowText::Keeper StoreSnapshot::TextOwner() const
{
    return Store() ? RowText::Keeper(Store()->Buffer()) : RowText::Keeper();
}

size_t StoreSnapshot::TextSize() const
{
    return Store() ? Store()->Buffer()->size() : 0;
}

locations::NameSet StoreSnapshot::NamesAlsoStored(const locations::RegistryLocation& location,
                                                  const locations::NameDataList& values) const
{
    if (!Store()) {
        return {};
    }
    const std::vector<std::wstring_view> asked = NamesOf(values);
    return NamesHeld(asked, Store()->HasLines(locations::StoreSection(location), asked));
}

namespace {


// Where a reader's rows go: each row as it is read, and first how many are coming when the
// reader knows, so that a location's rows are held in one vector of the right size.
struct RowSink {
    std::function<void(Row&&)> add;
    std::function<void(size_t)> expect = [](size_t) {};
    std::function<void(Rows&&)> addAll = {};  // rows made whole elsewhere; one by one when not set
    void operator()(Row&& row) const { add(std::move(row)); }
    void Expect(size_t count) const { expect(count); }
    // Whether rows may come whole: a reader handing rows over in chunks never holds them all.
    [[nodiscard]] bool TakesAll() const { return static_cast<bool>(addAll); }
    void All(Rows&& rows) const
    {
        if (addAll) {
            addAll(std::move(rows));
            return;
        }
        for (Row& row : rows) {
            add(std::move(row));
        }
    }
};

// From this many lines on, a section's rows are made by several threads.
constexpr size_t kStoredRowsAPartAtLeast = 32768;

// How a stored line's row holds its text: a part of the store's buffer while `owner` is set.
struct StoredText {
    const StoreSnapshot& store;
    RowText::Keeper owner;
};

// Whether a section's rows keep their text in the store's buffer: when the section is most of the
// store. A few lines beside a big section copy theirs, so that the rows of one section never keep
// an older reading of the whole store alive after the others were read again.
bool SharesStoreText(const StoreSnapshot& store, size_t sectionText)
{
    return sectionText * 2 >= store.TextSize();
}

EntryRow StoredRowOf(const locations::Node& leaf, std::wstring_view name, std::wstring_view command, DWORD type,
                     const locations::SwitchTable& switches, const locations::NameSet& otherSide,
                     const StoredText& text)
{
    EntryRow row;
    row.location = &leaf;
    row.startupSwitch = switches.Of(name);
    row.alsoOnOtherSide = otherSide.Has(name);
    row.type = type;
    row.name = text.store.TextOf(name, text.owner);
    row.command = text.store.TextOf(command, text.owner);
    row.program = ProgramOfValue(type, command);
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

// The names of the key's values that the store's section holds too. A section longer than the
// key is asked for the key's names in one pass over it that keeps none of its lines (a section of
// half a million lines beside a key of a few values would otherwise be a set of half a million
// names); a shorter one is kept as a set the values are looked up in as they are read.
// `key` is the location read under the user's root; the store names its section by the leaf's.
constexpr DWORD kNamesScannedAtMost = 4096;

// The key's values, read whole once when the marks need their names: its rows are then made from
// them, and the key is not read a second time.
struct HeldValues {
    locations::NameDataList list;
    std::optional<bool> read;  // whether every value was read, once asked
    bool Read(const locations::RegistryLocation& key)
    {
        if (!read) {
            read = locations::ReadLocationValues(key, list) == ERROR_SUCCESS;
        }
        return *read;
    }
};

locations::NameSet NamesOnBothSides(const locations::RegistryLocation& location, const locations::RegistryLocation& key,
                                    const StoreSnapshot& store, std::optional<DWORD> keyValues, HeldValues& values)
{
    // A store not read yet is not read for a few names: they are looked for in its file.
    if (keyValues && *keyValues <= kNamesScannedAtMost && values.Read(key)) {
        if (std::optional<locations::NameSet> scanned = store.NamesScanned(location, values.list)) {
            return std::move(*scanned);
        }
    }
    if (keyValues && store.SectionLinesAtMost(location) > *keyValues && values.Read(key)) {
        return store.NamesAlsoStored(location, values.list);
    }
    locations::NameSet names;
    store.ForEachInSection(location, [&names](std::wstring_view name, std::wstring_view, DWORD) { names.Add(name); });
    return names;
}

// Each value made a row as it is read, the key's values never all held at once; unless the marks
// needed their names, which a key of a few thousand values gives by reading them whole once.
DWORD LiveEntries(const locations::Node& leaf, const StoreSnapshot& store, const UserRoot& root, const RowSink& add)
{
    const locations::SwitchTable switches = SwitchesOf(leaf, root);
    const locations::RegistryLocation key = UnderRoot(*leaf.registry, root);
    std::optional<DWORD> keyValues;
    if (DWORD count = 0; locations::CountLocationValues(key, count) == ERROR_SUCCESS) {
        keyValues = count;
    }
    HeldValues values;
    const locations::NameSet otherSide = NamesOnBothSides(*leaf.registry, key, store, keyValues, values);
    if (values.read == true) {
        add.Expect(values.list.size());
        for (locations::NameData& value : values.list) {
            add(EntryRowOf(leaf, std::move(value), switches, otherSide));
        }
        return 0;
    }
    // A value added or removed meanwhile only makes the guess wrong.
    if (keyValues) {
        add.Expect(*keyValues);
    }
    return static_cast<DWORD>(locations::ForEachLocationValue(key, [&](locations::NameData&& value) {
        add(EntryRowOf(leaf, std::move(value), switches, otherSide));
    }));
}

// A section of many thousand lines made rows by a few threads, each into its share of one vector;
// what they read is only read meanwhile (the section's pairs were sorted out by its extent).
Rows StoredRowsByParts(const locations::Node& leaf, const StoreSnapshot& store, size_t lines, size_t parts,
                       const locations::SwitchTable& switches, const locations::NameSet& liveNames, bool share)
{
    switches.FoldNames();
    Rows rows;
    rows.reserve(RoomFor(lines));  // the rows of other locations join these in place
    rows.resize(lines);
    win::ForEachPart(parts, [&](size_t part) {
        const win::Share mine = win::ShareOf(lines, part, parts);
        const StoredText text{store, share ? store.TextOwner() : RowText::Keeper()};
        size_t at = mine.first;
        store.ForEachInSectionPart(*leaf.registry, mine.first, mine.end,
                                   [&](std::wstring_view name, std::wstring_view command, DWORD type) {
                                       rows[at++] = StoredRowOf(leaf, name, command, type, switches, liveNames, text);
                                   });
    });
    return rows;
}

DWORD StoredEntries(const locations::Node& leaf, const StoreSnapshot& store, const UserRoot& root, const RowSink& add)
{
    if (store.Error() != 0) {
        return store.Error();
    }
    const auto eachName = [&store, &leaf](const locations::NameVisit& visit) {
        store.ForEachInSection(*leaf.registry, [&visit](std::wstring_view name, std::wstring_view, DWORD) { visit(name); });
    };
    const disabled::StoreText::Extent extent = store.SectionExtent(*leaf.registry);
    const size_t lines = extent.pairs;
    if (lines == 0) {
        return 0;
    }
    // The live key is asked only for the section's names: the stored rows are whole without
    // it, so a key that cannot be read only leaves marks out, and the debug output says so.
    // A key of 100,000 values beside a section of a few lines is not walked.
    locations::NameSet liveNames;
    if (const LSTATUS error = locations::FindLocationNames(UnderRoot(*leaf.registry, root), lines, eachName, liveNames);
        error != ERROR_SUCCESS) {
        const std::wstring line = L"The registry key of " + win::Quoted(leaf.path) +
                                  L" could not be read for its marks: " +
                                  win::SystemErrorText(static_cast<DWORD>(error)) + L"\n";
        ::OutputDebugStringW(line.c_str());
    }
    const locations::SwitchTable switches = SwitchesOf(leaf, root);
    const bool share = SharesStoreText(store, extent.characters);
    const size_t parts = win::PartsFor(lines, kStoredRowsAPartAtLeast);
    if (parts == 1 || !add.TakesAll()) {
        const StoredText text{store, share ? store.TextOwner() : RowText::Keeper()};
        add.Expect(lines);
        // Each line becomes its row as it is met: the section is never copied whole first.
        store.ForEachInSection(*leaf.registry, [&](std::wstring_view name, std::wstring_view command, DWORD type) {
            add(StoredRowOf(leaf, name, command, type, switches, liveNames, text));
        });
        return 0;
    }
    add.All(StoredRowsByParts(leaf, store, lines, parts, switches, liveNames, share));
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
    add.Expect(files.size());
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

// Rows gathered in chunks and made one vector once their number is known: a vector grown row
// by row makes room again and again, holding its rows twice each time (a key of 100,000 values
// was held two and a half times over at the peak of its read), and so does one location's
// vector inserted into another's.
class Gathered {
public:
    // Room for this many rows in one chunk: rows beyond it go on in further chunks.
    void Expect(size_t count)
    {
        if (m_chunks.empty() || !m_chunks.back().empty()) {
            m_chunks.emplace_back();
        }
        m_chunks.back().reserve(RoomFor(count));
    }
    void Add(Row&& row)
    {
        if (m_chunks.empty() || (m_chunks.back().size() >= kChunk && m_chunks.back().size() == m_chunks.back().capacity())) {
            m_chunks.emplace_back();
        }
        m_chunks.back().push_back(std::move(row));
        ++m_count;
    }
    void Append(Rows&& rows)
    {
        m_count += rows.size();
        m_chunks.push_back(std::move(rows));
    }
    void Append(Gathered&& other)
    {
        m_count += std::exchange(other.m_count, 0);
        std::move(other.m_chunks.begin(), other.m_chunks.end(), std::back_inserter(m_chunks));
        other.m_chunks.clear();
    }
    // Every row in the order added (JoinRows).
    [[nodiscard]] Rows Take()
    {
        m_count = 0;
        std::vector<Rows*> parts;
        for (Rows& chunk : m_chunks) {
            parts.push_back(&chunk);
        }
        Rows rows = JoinRows(std::move(parts));
        m_chunks.clear();
        return rows;
    }

private:
    static constexpr size_t kChunk = 4096;
    std::vector<Rows> m_chunks;
    size_t m_count = 0;
};

// What a whole read keeps: every row, or none of a location that could not be read.
DWORD Gather(const std::function<DWORD(const RowSink&)>& read, Gathered& gathered)
{
    Gathered location;
    const DWORD error = read(RowSink{[&location](Row&& row) { location.Add(std::move(row)); },
                                     [&location](size_t count) { location.Expect(count); },
                                     [&location](Rows&& rows) { location.Append(std::move(rows)); }});
    if (error == 0) {
        gathered.Append(std::move(location));
    }
    return error;
}

LocationRead Collected(const std::function<DWORD(const RowSink&)>& read)
{
    LocationRead collected;
    Gathered gathered;
    collected.error = Gather(read, gathered);
    collected.rows = gathered.Take();
    return collected;
}

} // namespace

Program ProgramOfValue(DWORD type, std::wstring_view data)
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
        const DWORD error = LocationRows(*leaf, store, root, RowSink{[&](Row&& row) {
            chunk.push_back(std::move(row));
            if (chunk.size() == kRowChunk) {
                handOver();
            }
        }});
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
        // The lines asked for alone: a section of half a million lines is not copied for a few.
        values = store.LinesNamed(*leaf.registry, names);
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
    // Live keys alone want a few names of it, which need not read it whole.
    const bool showsStore = std::any_of(leaves.begin(), leaves.end(), [](const locations::Node* leaf) {
        return leaf->registry != nullptr && leaf->side == locations::Side::Disabled;
    });
    return showsStore ? StoreSnapshot::Read() : needsStore ? StoreSnapshot::ReadWhenAsked() : StoreSnapshot{};
}

LeafReads ReadEachLocation(const std::vector<const locations::Node*>& leaves)
{
    const StoreSnapshot store = StoreFor(leaves);
    LeafReads reads;
    reads.reserve(leaves.size());
    for (const locations::Node* leaf : leaves) {
        reads.push_back({leaf, ReadLocation(*leaf, store)});
    }
    return reads;
}

Reading ReadLocations(const std::vector<const locations::Node*>& leaves, const StoreSnapshot& store,
                      const UserRoot& root)
{
    Reading reading;
    Gathered gathered;
    for (const locations::Node* leaf : leaves) {
        DWORD error = 0;
        if (leaf->place != nullptr) {
            LocationRead read = ReadPlace(*leaf, root);  // what a place could read stands beside its error
            error = read.error;
            reading.partlyDenied = reading.partlyDenied || read.partlyDenied;
            gathered.Append(std::move(read.rows));
        } else {
            error = Gather([&](const RowSink& add) { return LocationRows(*leaf, store, root, add); }, gathered);
        }
        if (error != 0) {
            reading.errors.push_back({leaf, error});
        }
    }
    // Taken whole where there is one location's rows (a store's section of half a million rows
    // is then never moved).
    reading.rows = gathered.Take();
    reading.notes = NotesOf(leaves, root);
    if (reading.partlyDenied) {
        reading.notes.emplace_back(kPartlyDeniedNote);
    }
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
