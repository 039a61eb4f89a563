// The record of the last look, its file, and the comparison of the present rows with it.
#include "entries/LastSeen.h"

#include "disabled/DisabledStore.h"
#include "entries/PublisherCache.h"
#include "win/Clock.h"
#include "win/Files.h"
#include "win/Text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

namespace entries {

namespace {

// Changed whenever a field is dropped or means something else: an older program then reads
// nothing rather than something wrong.
constexpr int kRecordVersion = 1;

struct StateName {
    PublisherState state;
    const char* name;
};

constexpr std::array<StateName, 4> kPublisherStates{{
    {PublisherState::None, "none"},
    {PublisherState::Signed, "signed"},
    {PublisherState::Unsigned, "unsigned"},
    {PublisherState::NotValid, "not valid"},
}};

struct SwitchName {
    locations::SwitchState state;
    const char* name;
};

constexpr std::array<SwitchName, 4> kSwitchStates{{
    {locations::SwitchState::None, "none"},
    {locations::SwitchState::On, "on"},
    {locations::SwitchState::Off, "off"},
    {locations::SwitchState::Unknown, "unknown"},
}};

bool IsAnswer(const Publisher& publisher)
{
    return publisher.state != PublisherState::NotAsked && publisher.state != PublisherState::Checking;
}

nlohmann::json PublisherJson(const Publisher& publisher)
{
    for (const StateName& known : kPublisherStates) {
        if (known.state == publisher.state) {
            return {{"state", known.name}, {"signer", win::ToUtf8(publisher.signer)},
                    {"detail", win::ToUtf8(publisher.detail)}};
        }
    }
    return nullptr;  // never known
}

Publisher PublisherFrom(const nlohmann::json& item)
{
    if (!item.is_object()) {
        return {};
    }
    const std::string state = item.at("state").get<std::string>();
    for (const StateName& known : kPublisherStates) {
        if (state == known.name) {
            return {known.state, win::FromUtf8(item.at("signer").get<std::string>()),
                    win::FromUtf8(item.at("detail").get<std::string>())};
        }
    }
    return {};
}

const char* SwitchNameOf(locations::SwitchState state)
{
    for (const SwitchName& known : kSwitchStates) {
        if (known.state == state) {
            return known.name;
        }
    }
    return "none";
}

locations::SwitchState SwitchFrom(const std::string& name)
{
    for (const SwitchName& known : kSwitchStates) {
        if (name == known.name) {
            return known.state;
        }
    }
    return locations::SwitchState::Unknown;
}

nlohmann::json EntryJson(const SeenEntry& entry)
{
    nlohmann::json item = {{"location", win::ToUtf8(entry.location)},
                           {"name", win::ToUtf8(entry.name)},
                           {"target", win::ToUtf8(entry.target)},
                           {"switch", SwitchNameOf(entry.startupSwitch.state)},
                           {"offSince", win::Ticks(entry.startupSwitch.offSince)},
                           {"publisher", PublisherJson(entry.publisher)},
                           {"firstSeen", win::Ticks(entry.firstSeen)}};
    if (entry.isFile) {
        item["path"] = win::ToUtf8(entry.path);
        item["size"] = entry.fileSize;
        item["lastWrite"] = entry.fileTime;
    } else {
        item["command"] = win::ToUtf8(entry.command);
        item["type"] = entry.type;
    }
    return item;
}

// Throws nlohmann::json::exception for a record that is not whole.
SeenEntry EntryFrom(const nlohmann::json& item)
{
    SeenEntry entry;
    entry.location = win::FromUtf8(item.at("location").get<std::string>());
    entry.name = win::FromUtf8(item.at("name").get<std::string>());
    entry.target = win::FromUtf8(item.at("target").get<std::string>());
    entry.startupSwitch = {SwitchFrom(item.at("switch").get<std::string>()),
                           win::FromTicks(item.at("offSince").get<ULONGLONG>())};
    entry.publisher = PublisherFrom(item.at("publisher"));
    entry.firstSeen = win::FromTicks(item.at("firstSeen").get<ULONGLONG>());
    entry.isFile = item.contains("path");
    if (entry.isFile) {
        entry.path = win::FromUtf8(item.at("path").get<std::string>());
        entry.fileSize = item.at("size").get<ULONGLONG>();
        entry.fileTime = item.at("lastWrite").get<ULONGLONG>();
    } else {
        entry.command = win::FromUtf8(item.at("command").get<std::string>());
        entry.type = item.at("type").get<DWORD>();
    }
    return entry;
}

// Names compare as the registry and the file system compare them: without regard to case.
std::wstring KeyOf(const std::wstring& location, const std::wstring& name)
{
    return win::ToLower(location) + L'\n' + win::ToLower(name);
}

std::wstring KeyOf(const SeenEntry& entry)
{
    return KeyOf(entry.location, entry.name);
}

size_t HashOf(const std::wstring& key)
{
    return std::hash<std::wstring>{}(key);
}

// Adds `hash` to the sorted `hashes`; false when it was there.
bool InsertHash(std::vector<size_t>& hashes, size_t hash)
{
    const auto at = std::lower_bound(hashes.begin(), hashes.end(), hash);
    if (at != hashes.end() && *at == hash) {
        return false;
    }
    hashes.insert(at, hash);
    return true;
}

void SortUnique(std::vector<size_t>& hashes)
{
    std::sort(hashes.begin(), hashes.end());
    hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
}

RowRefs RefsOf(const Rows& rows)
{
    RowRefs refs;
    refs.reserve(rows.size());
    for (const Row& row : rows) {
        refs.push_back(&row);
    }
    return refs;
}

} // namespace

std::optional<std::wstring> UserLastSeenFile()
{
    std::optional<std::wstring> folder = disabled::GetDisabledStoreFolder();
    if (!folder) {
        return std::nullopt;
    }
    return *folder + disabled::kLastSeenFileName;
}

std::optional<SeenRecord> ReadSeenRecord(const std::wstring& file)
{
    std::string bytes;
    if (win::ReadWholeFile(file, bytes) != 0) {
        return std::nullopt;
    }
    const nlohmann::json read = nlohmann::json::parse(bytes, nullptr, false);
    // All or nothing: a record cut short would show every entry it lost as new.
    try {
        if (!read.is_object() || read.at("version").get<int>() != kRecordVersion) {
            return std::nullopt;
        }
        SeenRecord record;
        record.seenAt = win::FromTicks(read.at("seenAt").get<ULONGLONG>());
        for (const nlohmann::json& item : read.at("entries")) {
            record.entries.push_back(EntryFrom(item));
        }
        return record;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::string SeenRecordJson(const SeenRecord& record)
{
    nlohmann::json entries = nlohmann::json::array();
    for (const SeenEntry& entry : record.entries) {
        entries.push_back(EntryJson(entry));
    }
    const nlohmann::json written = {{"version", kRecordVersion},
                                    {"seenAt", win::Ticks(record.seenAt)},
                                    {"seenAtUtc", win::ToUtf8(win::IsoUtcDateTime(record.seenAt))},
                                    {"entries", std::move(entries)}};
    return written.dump(1) + "\n";
}

DWORD WriteSeenRecord(const std::wstring& file, const SeenRecord& record)
{
    if (const size_t slash = file.find_last_of(L"\\/"); slash != std::wstring::npos) {
        if (const DWORD error = disabled::EnsureDisabledStoreFolder(file.substr(0, slash + 1)); error != 0) {
            return error;
        }
    }
    return win::ReplaceWholeFile(file, SeenRecordJson(record));
}

SeenEntry SeenEntryOf(const Row& row, const FILETIME& firstSeen)
{
    SeenEntry entry;
    entry.location = LocationOf(row).path;
    entry.name = NameOf(row);
    entry.target = ProgramPathOf(row);
    entry.publisher = IsAnswer(PublisherOf(row)) ? PublisherOf(row) : Publisher{};
    entry.firstSeen = firstSeen;
    if (const auto* value = std::get_if<EntryRow>(&row)) {
        entry.command = value->command;
        entry.type = value->type;
        entry.startupSwitch = value->startupSwitch;
    } else if (const auto* place = std::get_if<PlaceRow>(&row)) {
        entry.command = place->command;
        entry.type = place->type;
    } else {
        const FileRow& file = std::get<FileRow>(row);
        entry.isFile = true;
        entry.path = file.path;
        entry.startupSwitch = file.startupSwitch;
        if (const std::optional<FileStamp> stamp = StampOf(file.path)) {
            entry.fileSize = stamp->size;
            entry.fileTime = stamp->lastWrite;
        }
    }
    return entry;
}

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
    return IsAnswer(recorded.publisher) && IsAnswer(present.publisher) && !(recorded.publisher == present.publisher);
}

LastLook::LastLook(std::optional<SeenRecord> record, const FILETIME& now) : m_record(std::move(record)), m_now(now)
{
    if (!m_record) {
        return;
    }
    for (size_t i = 0; i < m_record->entries.size(); ++i) {
        m_byKey.try_emplace(KeyOf(m_record->entries[i]), i);
    }
}

FILETIME LastLook::Since() const noexcept
{
    return m_record ? m_record->seenAt : m_now;
}

const SeenEntry* LastLook::Recorded(const std::wstring& key) const
{
    const auto found = m_byKey.find(key);
    return found == m_byKey.end() ? nullptr : &m_record->entries[found->second];
}

bool LastLook::IsUnreadable(const std::wstring& location, const std::vector<const locations::Node*>& unreadable)
{
    for (const locations::Node* node : unreadable) {
        if (win::EqualsNoCase(node->path, location)) {
            return true;
        }
    }
    return false;
}

void LastLook::Look(const Rows& present, const std::vector<const locations::Node*>& unreadable)
{
    Compare(RefsOf(present), unreadable, true);
}

void LastLook::Count(const RowRefs& present, const std::vector<const locations::Node*>& unreadable)
{
    Compare(present, unreadable, false);
}

void LastLook::Compare(const RowRefs& present, const std::vector<const locations::Node*>& unreadable,
                       bool keepChanges)
{
    m_added.clear();
    m_changed.clear();
    m_removed.clear();
    m_changes.clear();
    if (!m_record) {
        return;
    }
    std::vector<size_t> there;
    there.reserve(present.size());
    for (const Row* row : present) {
        const std::wstring key = KeyOf(LocationOf(*row).path, NameOf(*row));
        there.push_back(HashOf(key));
        const SeenEntry* recorded = Recorded(key);
        if (recorded == nullptr) {
            m_added.push_back(HashOf(key));
            if (keepChanges) {
                m_changes.push_back({ChangeKind::Added, std::nullopt, SeenEntryOf(*row, m_now)});
            }
            continue;
        }
        SeenEntry now = SeenEntryOf(*row, recorded->firstSeen);
        if (IsChanged(*recorded, now)) {
            m_changed.push_back(HashOf(key));
            if (keepChanges) {
                m_changes.push_back({ChangeKind::Changed, *recorded, std::move(now)});
            }
        }
    }
    SortUnique(m_added);
    SortUnique(m_changed);
    SortUnique(there);
    for (const SeenEntry& entry : m_record->entries) {
        if (!std::binary_search(there.begin(), there.end(), HashOf(KeyOf(entry))) &&
            !IsUnreadable(entry.location, unreadable)) {
            m_removed.push_back(entry);
            if (keepChanges) {
                m_changes.push_back({ChangeKind::Removed, entry, std::nullopt});
            }
        }
    }
}

bool LastLook::IsRecorded(const Row& row) const
{
    return Recorded(KeyOf(LocationOf(row).path, NameOf(row))) != nullptr;
}

bool LastLook::Mark(Row& row)
{
    Seen& seen = SeenOf(row);
    if (!m_record) {
        seen = {SeenState::Seen, m_now};
        return false;
    }
    const std::wstring key = KeyOf(LocationOf(row).path, NameOf(row));
    const SeenEntry* recorded = Recorded(key);
    if (recorded == nullptr) {
        seen = {SeenState::New, m_now};
        return InsertHash(m_added, HashOf(key));
    }
    const bool changed = IsChanged(*recorded, SeenEntryOf(row, recorded->firstSeen));
    seen = {changed ? SeenState::Changed : SeenState::Seen, recorded->firstSeen};
    return changed && InsertHash(m_changed, HashOf(key));
}

SeenRecord LastLook::RecordOf(const Rows& present, const std::vector<const locations::Node*>& unreadable,
                              const FILETIME& now) const
{
    return RecordOf(RefsOf(present), unreadable, now);
}

SeenRecord LastLook::RecordOf(const RowRefs& present, const std::vector<const locations::Node*>& unreadable,
                              const FILETIME& now) const
{
    SeenRecord record;
    record.seenAt = now;
    record.entries.reserve(present.size());
    for (const Row* presentRow : present) {
        const Row& row = *presentRow;
        const SeenEntry* recorded = m_record ? Recorded(KeyOf(LocationOf(row).path, NameOf(row))) : nullptr;
        SeenEntry entry = SeenEntryOf(row, recorded != nullptr ? recorded->firstSeen : now);
        // A publisher not asked this time is still the one recorded while the program is the same.
        if (!IsAnswer(entry.publisher) && recorded != nullptr && recorded->target == entry.target &&
            !IsChanged(*recorded, entry)) {
            entry.publisher = recorded->publisher;
        }
        record.entries.push_back(std::move(entry));
    }
    if (m_record) {
        for (const SeenEntry& entry : m_record->entries) {
            if (IsUnreadable(entry.location, unreadable)) {
                record.entries.push_back(entry);
            }
        }
    }
    return record;
}

} // namespace entries
