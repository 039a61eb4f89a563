// The record of the last look, and the comparison of the present rows with it.
#include "entries/LastSeen.h"

#include "disabled/DisabledStore.h"
#include "entries/PublisherCache.h"
#include "win/Clock.h"
#include "win/Text.h"

#include <algorithm>

namespace entries {

namespace {

// None passes as an answer, so "no signer found" is compared like any signer. A publisher not
// asked for, or still being checked, is never held against the recorded one, and so a check that
// has not finished cannot make a row look changed.
bool IsAnswer(const Publisher& publisher)
{
    return publisher.state != PublisherState::NotAsked && publisher.state != PublisherState::Checking;
}

// FNV-1a over 16-bit units, each string led by its length so that no two fields run together.
// Only ever compared within one run of the program: nothing of it is written.
class Digest {
public:
    Digest& Add(std::wstring_view text)
    {
        Add(static_cast<std::uint64_t>(text.size()));
        for (const wchar_t unit : text) {
            Mix(static_cast<std::uint16_t>(unit));
        }
        return *this;
    }
    Digest& Add(std::uint64_t number)
    {
        // Four 16-bit units, the lowest first: 1 goes in as 1, 0, 0, 0. The width is fixed, so a
        // number needs no length before it.
        for (int shift = 0; shift < 64; shift += 16) {
            Mix(static_cast<std::uint16_t>(number >> shift));
        }
        return *this;
    }
    [[nodiscard]] std::uint64_t Value() const noexcept { return m_value; }

private:
    void Mix(std::uint16_t unit)
    {
        // The exclusive or comes before the multiplication, as FNV-1a has it. The product wraps
        // modulo 2^64, which unsigned arithmetic defines.
        m_value ^= unit;
        m_value *= 1099511628211ull;
    }

    std::uint64_t m_value = 14695981039346656037ull;
};

// Names compare as the registry and the file system compare them: without regard to case.
std::uint64_t KeyOf(std::wstring_view location, std::wstring_view name)
{
    // "Run" with "Tool" and "RUN" with "tool" give one key. Location goes first in each key, so
    // both overloads below must pass the two in this order.
    return Digest().Add(win::ToLower(location)).Add(win::ToLower(name)).Value();
}

std::uint64_t KeyOf(const SeenEntry& entry)
{
    return KeyOf(entry.location, entry.name);
}

// Takes location and name from the same calls SeenEntryOf fills an entry with. A row therefore has
// the key of the entry made from it, and that is what lets Find match the two.
std::uint64_t KeyOf(const Row& row)
{
    return KeyOf(LocationOf(row).path, NameOf(row));
}

// What IsChanged compares but the publisher.
std::uint64_t ContentsOf(const SeenEntry& entry)
{
    Digest digest;
    // The target is lowered because IsChanged compares it without case. The command further down
    // goes in as it is, so a change of case alone in a command counts as a change. The startup
    // switch is left out, and by itself changes nothing here.
    digest.Add(entry.isFile ? 1u : 0u).Add(win::ToLower(entry.target));
    if (entry.isFile) {
        digest.Add(entry.fileSize).Add(entry.fileTime);
    } else {
        digest.Add(entry.command).Add(static_cast<std::uint64_t>(entry.type));
    }
    return digest.Value();
}

// One string for the three fields, so that Keep can store equal publishers once. A state of value
// 2 with signer "A" and detail "B" gives "2A", a line feed, then "B".
std::wstring PublisherKey(const Publisher& publisher)
{
    return std::wstring(1, static_cast<wchar_t>(L'0' + static_cast<int>(publisher.state))) + publisher.signer +
           L'\n' + publisher.detail;
}

// Adds `hash` to the sorted `hashes`; false when it was there.
bool InsertHash(std::vector<std::uint64_t>& hashes, std::uint64_t hash)
{
    // The vector has to be sorted already. Inserting at the lower bound keeps it so, at the price
    // of moving the tail.
    const auto at = std::lower_bound(hashes.begin(), hashes.end(), hash);
    if (at != hashes.end() && *at == hash) {
        return false;
    }
    hashes.insert(at, hash);
    return true;
}

void SortUnique(std::vector<std::uint64_t>& hashes)
{
    // unique drops only neighbours that are equal, so the sort must come first: 5, 3, 5 becomes 3,
    // 5, 5 and then 3, 5.
    std::sort(hashes.begin(), hashes.end());
    hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
}

bool Holds(const std::vector<std::uint64_t>& sorted, std::uint64_t hash)
{
    return std::binary_search(sorted.begin(), sorted.end(), hash);
}

// The references point into `rows`, and hold only while that vector is neither resized nor
// destroyed.
RowRefs RefsOf(const Rows& rows)
{
    RowRefs refs;
    refs.reserve(rows.size());
    for (const Row& row : rows) {
        refs.push_back(&row);
    }
    return refs;
}

bool IsUnreadable(const std::wstring& location, const std::vector<const locations::Node*>& unreadable)
{
    return std::any_of(unreadable.begin(), unreadable.end(),
                       [&](const locations::Node* node) { return win::EqualsNoCase(node->path, location); });
}

} // namespace

std::optional<std::wstring> UserLastSeenFile()
{
    std::optional<std::wstring> folder = disabled::GetDisabledStoreFolder();
    if (!folder) {
        return std::nullopt;
    }
    // No separator is put in here, so the two parts must bring it themselves.
    return *folder + disabled::kLastSeenFileName;
}

std::optional<SeenRecord> ReadSeenRecord(const std::wstring& file)
{
    SeenRecord record;
    // All or nothing: a record cut short would show every entry it lost as new.
    if (!ReadSeenEntries(file, record.seenAt, [&record](SeenEntry&& entry) { record.entries.push_back(std::move(entry)); })) {
        return std::nullopt;
    }
    return record;
}

DWORD WriteSeenRecord(const std::wstring& file, const SeenRecord& record)
{
    return WriteSeenEntries(file, record.seenAt, [&record](const PutSeenEntry& put) {
        for (const SeenEntry& entry : record.entries) {
            if (const DWORD error = put(entry); error != 0) {
                return error;
            }
        }
        // Written as DWORD because the returns of a lambda without a declared type must agree: a
        // plain 0 would be an int beside the DWORD above.
        return DWORD{0};
    });
}

SeenEntry SeenEntryOf(const Row& row, const FILETIME& firstSeen)
{
    SeenEntry entry;
    entry.location = LocationOf(row).path;
    entry.name = NameOf(row);
    entry.target = ProgramPathOf(row);
    // A publisher without an answer is not copied, so Checking never gets into a record. An empty
    // target is taken as "no program" only once the row is complete; on a late row it merely has
    // not been looked up yet.
    if (IsAnswer(PublisherOf(row))) {
        entry.publisher = PublisherOf(row);
    } else if (entry.target.empty() && !IsLate(row)) {
        entry.publisher = {PublisherState::None, {}, {}};  // no program found: nothing to judge
    }
    entry.firstSeen = firstSeen;
    if (const auto* value = std::get_if<EntryRow>(&row)) {
        entry.command = value->command;
        entry.type = value->type;
        entry.startupSwitch = value->startupSwitch;
    } else if (const auto* place = std::get_if<PlaceRow>(&row)) {
        entry.command = place->command;
        entry.type = place->type;
    } else {
        // The last kind is fetched with std::get, which throws for any other: a new kind of row
        // needs its own branch above.
        const FileRow& file = std::get<FileRow>(row);
        entry.isFile = true;
        entry.path = file.path;
        entry.startupSwitch = file.startupSwitch;
        // Size and time are read from the disk at this moment, not from the row. Without a stamp
        // both keep their starting values, and IsChanged compares those with the recorded ones.
        if (const std::optional<FileStamp> stamp = StampOf(file.path)) {
            entry.fileSize = stamp->size;
            entry.fileTime = stamp->lastWrite;
        }
    }
    return entry;
}

// LastLook decides the same question from ContentsOf instead of the whole entry. A field added to
// this comparison must be added to that hash as well, or the two will disagree.
bool IsChanged(const SeenEntry& recorded, const SeenEntry& present)
{
    if (recorded.isFile != present.isFile || !win::EqualsNoCase(recorded.target, present.target)) {
        return true;
    }
    const bool sameSource = present.isFile ? recorded.fileSize == present.fileSize &&
                                                 recorded.fileTime == present.fileTime
                                           : recorded.command == present.command && recorded.type == present.type;
    if (!sameSource) {
        return true;
    }
    // Recorded as None and now signed is a change; recorded as None and now not asked is not.
    return IsAnswer(recorded.publisher) && IsAnswer(present.publisher) && !(recorded.publisher == present.publisher);
}

LastLook::LastLook(const std::wstring& file, const FILETIME& now) : m_now(now)
{
    std::unordered_map<std::wstring, std::uint32_t> locations;
    std::unordered_map<std::wstring, std::uint32_t> publishers;
    // Slot 0 stays blank and stands for "never known", so the first real publisher gets index 1.
    m_publishers.emplace_back();
    m_hasRecord = ReadSeenEntries(file, m_seenAt,
                                  [&](SeenEntry&& entry) { Keep(entry, locations, publishers); });
    // Entries are kept while the file is still being read, so a reading that fails midway leaves
    // some behind. They are dropped here. m_seenAt may be filled as well, but Since does not use
    // it without a record.
    if (!m_hasRecord) {
        m_pieces = {};
        m_locations = {};
        m_publishers = {};
        return;
    }
    m_file = file;
    Index();
}

LastLook::LastLook(std::optional<SeenRecord> record, const FILETIME& now) : m_now(now)
{
    if (!record) {
        return;
    }
    m_hasRecord = true;
    m_seenAt = record->seenAt;
    std::unordered_map<std::wstring, std::uint32_t> locations;
    std::unordered_map<std::wstring, std::uint32_t> publishers;
    m_publishers.emplace_back();
    for (const SeenEntry& entry : record->entries) {
        Keep(entry, locations, publishers);
    }
    // Moved only after the loop, which reads from it. m_file stays empty in this case, and
    // ForEachWhole takes the entries from here.
    m_whole = std::move(record);
    Index();
}

void LastLook::Keep(const SeenEntry& entry, std::unordered_map<std::wstring, std::uint32_t>& locations,
                    std::unordered_map<std::wstring, std::uint32_t>& publishers)
{
    // The size is taken before the push, so it is the index the new string will have: with two
    // locations held, a third gets 2. Spellings that differ in case get a slot each, and
    // IsUnreadable matches both.
    const auto location = locations.try_emplace(entry.location, static_cast<std::uint32_t>(m_locations.size()));
    if (location.second) {
        m_locations.push_back(entry.location);
    }
    std::uint32_t publisher = 0;
    if (IsAnswer(entry.publisher)) {
        const auto known = publishers.try_emplace(PublisherKey(entry.publisher),
                                                  static_cast<std::uint32_t>(m_publishers.size()));
        if (known.second) {
            m_publishers.push_back(entry.publisher);
        }
        publisher = known.first->second;
    }
    // A full piece is never grown; another is started, so entries already read are not copied.
    // 10,000 entries make pieces of 4096, 4096 and 1808.
    if (m_pieces.empty() || m_pieces.back().size() == kPieceEntries) {
        m_pieces.emplace_back().reserve(kPieceEntries);
    }
    // The order is that of Recorded's fields. The last two are both 32-bit indexes, and swapping
    // them would still compile.
    m_pieces.back().push_back(
        {KeyOf(entry), ContentsOf(entry), win::Ticks(entry.firstSeen), location.first->second, publisher});
}

// Runs once, after the last Keep: Find searches m_recorded by halves and needs it sorted by key.
void LastLook::Index()
{
    // Read in pieces and gathered into one vector of the right size, freeing each piece as it is
    // moved, and sorted where it lies: a big record is never held twice over.
    size_t count = 0;
    for (const std::vector<Recorded>& piece : m_pieces) {
        count += piece.size();
    }
    m_recorded.reserve(count);
    for (std::vector<Recorded>& piece : m_pieces) {
        m_recorded.insert(m_recorded.end(), piece.begin(), piece.end());
        piece = {};
    }
    m_pieces = {};
    // The program writes each entry once; of two of one key in a record written otherwise, either
    // may be the one found.
    std::sort(m_recorded.begin(), m_recorded.end(), [](const Recorded& a, const Recorded& b) { return a.key < b.key; });
    m_locations.shrink_to_fit();
    m_publishers.shrink_to_fit();
}

FILETIME LastLook::Since() const noexcept
{
    return m_hasRecord ? m_seenAt : m_now;
}

// The pointer leads into m_recorded, which does not change after Index, so it stays good as long
// as this object does.
const LastLook::Recorded* LastLook::Find(std::uint64_t key) const
{
    const auto found = std::lower_bound(m_recorded.begin(), m_recorded.end(), key,
                                        [](const Recorded& entry, std::uint64_t wanted) { return entry.key < wanted; });
    return found != m_recorded.end() && found->key == key ? &*found : nullptr;
}

bool LastLook::IsChanged(const Recorded& recorded, const SeenEntry& present) const
{
    // What the entry starts is known only by its hash here, while the publisher is held in full.
    // Slot 0 is not an answer, so an entry whose publisher was never known cannot differ by it.
    if (recorded.contents != ContentsOf(present)) {
        return true;
    }
    const Publisher& publisher = m_publishers[recorded.publisher];
    return IsAnswer(publisher) && IsAnswer(present.publisher) && !(publisher == present.publisher);
}

// One flag for each index in m_locations. The paths are compared once per distinct location, and
// the entries then look up their flag by index.
std::vector<bool> LastLook::UnreadableLocations(const std::vector<const locations::Node*>& unreadable) const
{
    std::vector<bool> flags(m_locations.size());
    for (size_t i = 0; i < m_locations.size(); ++i) {
        flags[i] = IsUnreadable(m_locations[i], unreadable);
    }
    return flags;
}

// `take` may have been given entries before the reading fails, so a caller must drop what it
// gathered when this returns false, as both callers do.
bool LastLook::ForEachWhole(const std::function<void(SeenEntry&&)>& take) const
{
    if (m_whole) {
        // Each entry is copied, because `take` may move from it and m_whole has to serve later
        // calls.
        for (SeenEntry entry : m_whole->entries) {
            take(std::move(entry));
        }
        return true;
    }
    // The file as it is now: another window may have replaced it since, with a later record.
    FILETIME ignored{};
    return ReadSeenEntries(m_file, ignored, take);
}

void LastLook::Look(const Rows& present, const std::vector<const locations::Node*>& unreadable)
{
    Compare(RefsOf(present), unreadable, true);
}

void LastLook::Count(const RowRefs& present, const std::vector<const locations::Node*>& unreadable)
{
    Compare(present, unreadable, false);
}

// Goes through the present rows to find what is added or changed, then through the recorded
// entries to find what is gone, and reads the record a second time only for entries that must be
// shown whole.
void LastLook::Compare(const RowRefs& present, const std::vector<const locations::Node*>& unreadable,
                       bool keepChanges)
{
    // Cleared before the test for a record, so that each call starts afresh, including what Mark
    // has counted. Without a record nothing counts as added.
    m_added.clear();
    m_changed.clear();
    m_removed.clear();
    m_changes.clear();
    if (!m_hasRecord) {
        return;
    }
    std::vector<std::uint64_t> there;
    there.reserve(present.size());
    // The changes whose earlier side is still to be read whole: by key, the change's place.
    std::vector<std::pair<std::uint64_t, size_t>> earlier;
    for (const Row* row : present) {
        const std::uint64_t key = KeyOf(*row);
        there.push_back(key);
        const Recorded* recorded = Find(key);
        if (recorded == nullptr) {
            m_added.push_back(key);
            if (keepChanges) {
                m_changes.push_back({ChangeKind::Added, std::nullopt, SeenEntryOf(*row, m_now)});
            }
            continue;
        }
        // A changed entry keeps the moment it was first seen; only an added one gets the present
        // moment.
        SeenEntry now = SeenEntryOf(*row, win::FromTicks(recorded->firstSeen));
        if (IsChanged(*recorded, now)) {
            m_changed.push_back(key);
            if (keepChanges) {
                // An index and not a pointer, since m_changes may move its elements as it grows.
                earlier.emplace_back(key, m_changes.size());
                m_changes.push_back({ChangeKind::Changed, std::nullopt, std::move(now)});
            }
        }
    }
    // Mark adds to these two through InsertHash, which needs them sorted. Rows that share a key
    // count once.
    SortUnique(m_added);
    SortUnique(m_changed);
    SortUnique(there);
    std::sort(earlier.begin(), earlier.end());

    const std::vector<bool> unreadableLocation = UnreadableLocations(unreadable);
    std::vector<std::uint64_t> gone;
    size_t goneEntries = 0;
    for (const Recorded& entry : m_recorded) {
        if (!Holds(there, entry.key) && !unreadableLocation[entry.location]) {
            gone.push_back(entry.key);
            // Entries are counted apart from keys. Two recorded entries of one key leave one hash
            // in `gone` but should give two removed entries, and the check after the second
            // reading compares with this number.
            ++goneEntries;
        }
    }
    SortUnique(gone);
    // `earlier` is filled only when changes are kept, so Count reads the record again only if
    // something is gone.
    if (gone.empty() && earlier.empty()) {
        return;
    }
    std::vector<bool> given(earlier.size());
    const bool whole = ForEachWhole([&](SeenEntry&& entry) {
        const std::uint64_t key = KeyOf(entry);
        if (Holds(gone, key) && !IsUnreadable(entry.location, unreadable)) {
            m_removed.push_back(std::move(entry));
            return;
        }
        // Place 0 is the lowest possible, so the search lands on the first change of this key. The
        // flag in `given` keeps a second recorded entry of that key from replacing the first.
        const auto at = std::lower_bound(earlier.begin(), earlier.end(), std::make_pair(key, size_t{0}));
        if (at != earlier.end() && at->first == key && !given[at - earlier.begin()]) {
            given[at - earlier.begin()] = true;
            m_changes[at->second].before = std::move(entry);
        }
    });
    // The record went between its two readings (another window replaced it with one that has
    // not these entries): each is still counted, under its location.
    if (!whole || m_removed.size() != goneEntries) {
        // Whole entries found before the mismatch are dropped first, or they would be counted
        // twice. Those rebuilt here have no name or command, as Recorded keeps only hashes of
        // them.
        m_removed.clear();
        for (const Recorded& entry : m_recorded) {
            if (!Holds(there, entry.key) && !unreadableLocation[entry.location]) {
                SeenEntry lost;
                lost.location = m_locations[entry.location];
                lost.firstSeen = win::FromTicks(entry.firstSeen);
                lost.publisher = m_publishers[entry.publisher];
                m_removed.push_back(std::move(lost));
            }
        }
    }
    for (size_t i = 0; i < earlier.size(); ++i) {
        if (!given[i]) {
            // The second reading gave no earlier side for this change. It gets what is known from
            // the present row: location, name and first-seen moment. The rest of `before` stays
            // blank.
            EntryChange& change = m_changes[earlier[i].second];
            SeenEntry& before = change.before.emplace();
            before.location = change.after->location;
            before.name = change.after->name;
            before.firstSeen = change.after->firstSeen;
        }
    }
    if (keepChanges) {
        for (const SeenEntry& entry : m_removed) {
            m_changes.push_back({ChangeKind::Removed, entry, std::nullopt});
        }
    }
}

bool LastLook::IsRecorded(const Row& row) const
{
    return Find(KeyOf(row)) != nullptr;
}

bool LastLook::Mark(Row& row)
{
    Seen& seen = SeenOf(row);
    if (!m_hasRecord) {
        // With no record to compare with, a row is marked Seen and not New, and nothing is
        // counted.
        seen = {SeenState::Seen, m_now};
        return false;
    }
    const std::uint64_t key = KeyOf(row);
    const Recorded* recorded = Find(key);
    if (recorded == nullptr) {
        seen = {SeenState::New, m_now};
        return InsertHash(m_added, key);
    }
    const FILETIME firstSeen = win::FromTicks(recorded->firstSeen);
    // For a file this reads its size and time again, so each call judges the file as it is now.
    const bool changed = IsChanged(*recorded, SeenEntryOf(row, firstSeen));
    seen = {changed ? SeenState::Changed : SeenState::Seen, firstSeen};
    // InsertHash returns false for a key that Compare or an earlier Mark has counted. A row that
    // later matches the record again is marked Seen, but its key stays counted until the next
    // Compare.
    return changed && InsertHash(m_changed, key);
}

SeenEntry LastLook::PresentEntry(const Row& row, const FILETIME& now) const
{
    const Recorded* recorded = m_hasRecord ? Find(KeyOf(row)) : nullptr;
    SeenEntry entry = SeenEntryOf(row, recorded != nullptr ? win::FromTicks(recorded->firstSeen) : now);
    // A publisher not asked this time is still the one recorded while the program is the same.
    if (!IsAnswer(entry.publisher) && recorded != nullptr && !IsChanged(*recorded, entry)) {
        entry.publisher = m_publishers[recorded->publisher];
    }
    return entry;
}

std::vector<SeenEntry> LastLook::EntriesOfUnreadable(const std::vector<const locations::Node*>& unreadable) const
{
    const std::vector<bool> flags = UnreadableLocations(unreadable);
    // When no recorded location is unreadable, the record need not be read a second time.
    if (std::find(flags.begin(), flags.end(), true) == flags.end()) {
        return {};
    }
    std::vector<SeenEntry> kept;
    // Read again whole or not at all; without them the record loses only its memory of them,
    // and they are seen as new once their location can be read.
    if (!ForEachWhole([&](SeenEntry&& entry) {
            if (IsUnreadable(entry.location, unreadable)) {
                kept.push_back(std::move(entry));
            }
        })) {
        kept.clear();
    }
    return kept;
}

SeenRecord LastLook::RecordOf(const Rows& present, const std::vector<const locations::Node*>& unreadable,
                              const FILETIME& now) const
{
    SeenRecord record;
    record.seenAt = now;
    record.entries.reserve(present.size());
    for (const Row& row : present) {
        record.entries.push_back(PresentEntry(row, now));
    }
    for (SeenEntry& entry : EntriesOfUnreadable(unreadable)) {
        record.entries.push_back(std::move(entry));
    }
    return record;
}

// This object goes on comparing with the record it was built from, even after a new one is
// written.
DWORD LastLook::Write(const std::wstring& file, const RowRefs& present,
                      const std::vector<const locations::Node*>& unreadable, const FILETIME& now) const
{
    // Collected before the writing starts, because they are read from m_file, which may be the
    // very file being replaced.
    const std::vector<SeenEntry> kept = EntriesOfUnreadable(unreadable);
    return WriteSeenEntries(file, now, [&](const PutSeenEntry& put) {
        for (const Row* row : present) {
            if (const DWORD error = put(PresentEntry(*row, now)); error != 0) {
                return error;
            }
        }
        for (const SeenEntry& entry : kept) {
            if (const DWORD error = put(entry); error != 0) {
                return error;
            }
        }
        return DWORD{0};
    });
}

} // namespace entries
