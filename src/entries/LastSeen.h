// What the program last showed of every entry, kept per user in a JSON file beside the store,
// and what has been added, changed and removed since: the "Seen" marks, the window's line
// above the list and the console's changes.
#pragma once

#include "entries/Publisher.h"
#include "entries/Rows.h"
#include "locations/Nodes.h"
#include "locations/SwitchValue.h"

#include <windows.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace entries {

// One entry as the program showed it.
struct SeenEntry {
    std::wstring location;  // its tree path
    std::wstring name;
    bool isFile = false;
    std::wstring command;   // a registry value's data as text
    DWORD type = REG_SZ;    // a registry value's type
    std::wstring path;      // a file's full path
    ULONGLONG fileSize = 0;
    ULONGLONG fileTime = 0; // a file's last write, FILETIME as one number
    std::wstring target;    // the program found: a shortcut's target, a command's program
    locations::StartupSwitch startupSwitch;
    Publisher publisher;    // NotAsked when it was never known
    FILETIME firstSeen{};   // UTC
};

struct SeenRecord {
    FILETIME seenAt{};  // UTC: when it was written
    std::vector<SeenEntry> entries;
};

// The user's record file: beside the store; nothing when there is no application-data folder.
[[nodiscard]] std::optional<std::wstring> UserLastSeenFile();

// The record in `file`; nothing when it is missing, cut short, not JSON or not a record of ours.
[[nodiscard]] std::optional<SeenRecord> ReadSeenRecord(const std::wstring& file);
[[nodiscard]] std::string SeenRecordJson(const SeenRecord& record);
// Written beside and swapped in, as the store is; the store's folder is made when it is
// missing. Returns 0 or the system's error code; on failure the old record is left as it was.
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

// The present rows held against the record of the last look.
class LastLook {
public:
    // Without a record every row is seen for the first time, at `now`.
    LastLook(std::optional<SeenRecord> record, const FILETIME& now);

    [[nodiscard]] bool HasRecord() const noexcept { return m_record.has_value(); }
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
    [[nodiscard]] SeenRecord RecordOf(const RowRefs& present, const std::vector<const locations::Node*>& unreadable,
                                      const FILETIME& now) const;

private:
    void Compare(const RowRefs& present, const std::vector<const locations::Node*>& unreadable, bool keepChanges);
    [[nodiscard]] const SeenEntry* Recorded(const std::wstring& key) const;
    [[nodiscard]] static bool IsUnreadable(const std::wstring& location,
                                           const std::vector<const locations::Node*>& unreadable);

    std::optional<SeenRecord> m_record;
    FILETIME m_now{};
    std::unordered_map<std::wstring, size_t> m_byKey;  // a recorded entry by location and name
    // The entries counted, by their keys' hashes in sorted order: 100,000 new values would
    // otherwise hold as many strings or set nodes. Two keys would have to share a 64-bit hash
    // for a count to be one short.
    std::vector<size_t> m_added;
    std::vector<size_t> m_changed;
    std::vector<SeenEntry> m_removed;
    std::vector<EntryChange> m_changes;
};

// Whether the present entry differs from the recorded one in its command, its file, its target
// or its publisher (when both publishers are known).
[[nodiscard]] bool IsChanged(const SeenEntry& recorded, const SeenEntry& present);

} // namespace entries
