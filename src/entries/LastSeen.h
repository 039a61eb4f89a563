// What the program last showed of every entry, kept per user in a JSON file beside the store,
// and what has been added, changed and removed since: the "Seen" marks, the window's line
// above the list and the console's changes.
#pragma once

#include "entries/Publisher.h"
#include "entries/Rows.h"
#include "entries/SeenRecordFile.h"
#include "locations/Nodes.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace entries {

// The user's record file: beside the store; nothing when there is no application-data folder.
[[nodiscard]] std::optional<std::wstring> UserLastSeenFile();

// The record in `file` whole; nothing when it is missing, cut short, not JSON or not a record of
// ours. The window never holds it so: it keeps only what LastLook needs.
[[nodiscard]] std::optional<SeenRecord> ReadSeenRecord(const std::wstring& file);
// Written an entry at a time beside the file and swapped in, as the store is; the store's folder
// is made when it is missing. Returns 0 or the system's error code; on failure the old record is
// left as it was.
[[nodiscard]] DWORD WriteSeenRecord(const std::wstring& file, const SeenRecord& record);

// A row as the record keeps it; the row must be complete.
[[nodiscard]] SeenEntry SeenEntryOf(const Row& row, const FILETIME& firstSeen);

enum class ChangeKind { Added, Removed, Changed };

struct EntryChange {
    ChangeKind kind = ChangeKind::Added;
    std::optional<SeenEntry> before;  // Removed and Changed
    std::optional<SeenEntry> after;   // Added and Changed
};

// Rows that stay where they are: the window's are in its lists and beside them.
using RowRefs = std::vector<const Row*>;

// The present rows held against the record of the last look. It keeps of each recorded entry
// only what the comparison needs (hashes of its key and of what it starts, its first-seen moment,
// its publisher, its location, these two shared among the entries); the few entries shown whole
// (the removed ones, a changed one's earlier side, those of a location that could not be read)
// are read from the record again as they are asked for.
class LastLook {
public:
    // The record in `file`; without one every row is seen for the first time, at `now`.
    LastLook(const std::wstring& file, const FILETIME& now);
    // A record already read whole.
    LastLook(std::optional<SeenRecord> record, const FILETIME& now);

    [[nodiscard]] bool HasRecord() const noexcept { return m_hasRecord; }
    // When the record was written; `now` without one.
    [[nodiscard]] FILETIME Since() const noexcept;

    // Holds every present row (complete) against the record: what is added, changed, and which
    // recorded entries are gone. A location that could not be read has lost nothing.
    void Look(const Rows& present, const std::vector<const locations::Node*>& unreadable);
    // The same counts and removed entries without Changes(): a window of a big key keeps no
    // copy of its rows. Only the rows of recorded entries need to be complete.
    void Count(const RowRefs& present, const std::vector<const locations::Node*>& unreadable);
    // The row's seen state written into it, from its cells as they are now (a publisher that
    // came in since counts). Returns whether that made a change not counted before.
    bool Mark(Row& row);

    // Whether the record holds an entry of the row's location and name.
    [[nodiscard]] bool IsRecorded(const Row& row) const;

    [[nodiscard]] size_t AddedCount() const noexcept { return m_added.size(); }
    [[nodiscard]] size_t ChangedCount() const noexcept { return m_changed.size(); }
    [[nodiscard]] const std::vector<SeenEntry>& Removed() const noexcept { return m_removed; }
    // Every change of the last Look: the present rows' in their order, then the removed ones.
    [[nodiscard]] const std::vector<EntryChange>& Changes() const noexcept { return m_changes; }

    // The record of the present rows: each with the moment it was first seen, its publisher
    // where it is known (or as recorded for an unchanged program), and the recorded entries of
    // the locations that could not be read, as they were.
    [[nodiscard]] SeenRecord RecordOf(const Rows& present, const std::vector<const locations::Node*>& unreadable,
                                      const FILETIME& now) const;
    // The same record written to `file` an entry at a time (see WriteSeenRecord), never held whole.
    [[nodiscard]] DWORD Write(const std::wstring& file, const RowRefs& present,
                              const std::vector<const locations::Node*>& unreadable, const FILETIME& now) const;

private:
    // 32 bytes an entry: a record of 100,000 entries is about 3 MB.
    struct Recorded {
        std::uint64_t key = 0;       // the hash of its location and name, as they compare
        std::uint64_t contents = 0;  // the hash of what IsChanged compares but the publisher
        std::uint64_t firstSeen = 0;
        std::uint32_t location = 0;  // in m_locations
        std::uint32_t publisher = 0; // in m_publishers; 0: never known
    };

    void Keep(const SeenEntry& entry, std::unordered_map<std::wstring, std::uint32_t>& locations,
              std::unordered_map<std::wstring, std::uint32_t>& publishers);
    void Index();
    void Compare(const RowRefs& present, const std::vector<const locations::Node*>& unreadable, bool keepChanges);
    [[nodiscard]] const Recorded* Find(std::uint64_t key) const;
    [[nodiscard]] bool IsChanged(const Recorded& recorded, const SeenEntry& present) const;
    [[nodiscard]] SeenEntry PresentEntry(const Row& row, const FILETIME& now) const;
    [[nodiscard]] std::vector<bool> UnreadableLocations(const std::vector<const locations::Node*>& unreadable) const;
    // Every recorded entry whole, in the record's order; false when the record could not be read
    // again whole.
    bool ForEachWhole(const std::function<void(SeenEntry&&)>& take) const;
    [[nodiscard]] std::vector<SeenEntry> EntriesOfUnreadable(const std::vector<const locations::Node*>& unreadable) const;

    bool m_hasRecord = false;
    FILETIME m_seenAt{};
    FILETIME m_now{};
    std::wstring m_file;                     // where the whole entries are read again
    std::optional<SeenRecord> m_whole;       // or the record itself, when it was handed over whole
    // Entries as they are read, in pieces of kPieceEntries; then m_recorded, by key.
    static constexpr size_t kPieceEntries = 4096;
    std::vector<std::vector<Recorded>> m_pieces;
    std::vector<Recorded> m_recorded;
    std::vector<std::wstring> m_locations;
    std::vector<Publisher> m_publishers;
    // The entries counted, by their keys' hashes in sorted order: 100,000 new values would
    // otherwise hold as many strings or set nodes. Two keys would have to share a 64-bit hash
    // for a count to be one short.
    std::vector<std::uint64_t> m_added;
    std::vector<std::uint64_t> m_changed;
    std::vector<SeenEntry> m_removed;
    std::vector<EntryChange> m_changes;
};

// Whether the present entry differs from the recorded one in its command, its file, its target
// or its publisher (when both publishers are known).
[[nodiscard]] bool IsChanged(const SeenEntry& recorded, const SeenEntry& present);

} // namespace entries
